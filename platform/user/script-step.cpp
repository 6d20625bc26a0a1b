// A script's steps done as a user does them: through the virtual mouse and keyboard, the menus
// and the message boxes' buttons.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstring>
#include <mutex>

#include <platform/text.h>

#include "user/menu-private.h"
#include "user/script-private.h"

namespace platform::user {
namespace {

// The modifiers a `hold` step holds down, until the next one lets them go.
std::mutex heldLock;
std::vector<UINT> heldKeys;  // guarded by heldLock

// A property sheet's tab control, beside its buttons OK (1), Cancel (2), Apply (12321) and
// Help (9).
constexpr int kSheetTabControlId = 12320;

std::string Quoted(HWND window) {
  return std::string("\"") + Utf16ToUtf8(WindowTextOf(window)) + "\"";
}

// The control the step names, or null after reporting that it is missing.
HWND StepControl(const ScriptStep& step, HWND target) {
  HWND control = target ? FindControl(target, step.control) : nullptr;
  if (!control)
    ReportScriptProblem(step, "no control " + std::to_string(step.control) +
                                  (target ? " in " + Quoted(target) : std::string(" (no window)")));
  return control;
}

POINT CentreOf(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

void ClickAt(POINT screenPoint, bool release) {
  MoveMouse(screenPoint);
  MouseButtonDown(VK_LBUTTON);
  if (release) MouseButtonUp(VK_LBUTTON);
}

// The focus moves to the control as Tab would move it there: in a dialog through WM_NEXTDLGCTL, so
// that the default button follows.
void FocusControl(HWND control) {
  HWND focus = GetFocus();
  if (focus == control || IsChild(control, focus)) return;
  HWND parent = GetParent(control);
  if (parent && EqualNoCase(ClassNameOf(parent), u"#32770"))
    SendMessageW(parent, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control), TRUE);
  focus = GetFocus();
  if (focus != control && !IsChild(control, focus)) SetFocus(control);
}

void PressKey(UINT key) {
  KeyDown(key);
  KeyUp(key);
}

void SelectItem(const ScriptStep& step, HWND control) {
  std::u16string className = ClassNameOf(control);
  bool listBox = EqualNoCase(className, u"ListBox");
  if (!listBox && !EqualNoCase(className, u"ComboBox")) {
    ReportScriptProblem(step, "control " + std::to_string(step.control) + " is a " +
                                  Utf16ToUtf8(className) + ", no list box or combo box");
    return;
  }
  LRESULT count = SendMessageW(control, listBox ? LB_GETCOUNT : CB_GETCOUNT, 0, 0);
  LRESULT index = step.index;
  if (!step.text.empty())
    index = SendMessageW(control, listBox ? LB_FINDSTRINGEXACT : CB_FINDSTRINGEXACT, WPARAM(-1),
                         reinterpret_cast<LPARAM>(step.text.c_str()));
  if (index < 0 || index >= count) {
    ReportScriptProblem(step, "control " + std::to_string(step.control) + " has no item " +
                                  (step.text.empty()
                                       ? std::to_string(step.index)
                                       : std::string("\"") + Utf16ToUtf8(step.text) + "\""));
    return;
  }
  if (listBox) {
    // The item scrolled into view and clicked.
    SendMessageW(control, LB_SETTOPINDEX, static_cast<WPARAM>(index), 0);
    RECT item{};
    SendMessageW(control, LB_GETITEMRECT, static_cast<WPARAM>(index),
                 reinterpret_cast<LPARAM>(&item));
    POINT centre{(item.left + item.right) / 2, (item.top + item.bottom) / 2};
    ClientToScreen(control, &centre);
    ClickAt(centre, true);
    return;
  }
  // A combo box: its selection moved with the keyboard, item by item from the first.
  FocusControl(control);
  LRESULT current = SendMessageW(control, CB_GETCURSEL, 0, 0);
  if (current < 0 || index < current) {
    PressKey(VK_HOME);
    current = 0;
  }
  for (; current < index; ++current) PressKey(VK_DOWN);
}

// Whether the control is of the class the step needs; reports it when not.
bool IsControlOf(const ScriptStep& step, HWND control, const char16_t* className,
                 const char* kind) {
  std::u16string actual = ClassNameOf(control);
  if (EqualNoCase(actual, className)) return true;
  ReportScriptProblem(step, "control " + std::to_string(step.control) + " is a " +
                                Utf16ToUtf8(actual) + ", no " + kind);
  return false;
}

// The input the virtual mouse queued, delivered now, so that the next move of the step sees
// what it did (a user looks before moving on).
void DeliverInput() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

void ClickAndLook(POINT screenPoint) {
  MoveMouse(screenPoint);
  DeliverInput();
  MouseButtonDown(VK_LBUTTON);
  DeliverInput();
  MouseButtonUp(VK_LBUTTON);
  DeliverInput();
}

POINT ClientToScreenPoint(HWND window, POINT point) {
  ClientToScreen(window, &point);
  return point;
}

std::u16string TreeItemText(HWND tree, HTREEITEM item) {
  char16_t text[260] = {};
  TVITEMW fields = {};
  fields.mask = TVIF_TEXT | TVIF_HANDLE;
  fields.hItem = item;
  fields.pszText = text;
  fields.cchTextMax = 260;
  SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&fields));
  return text;
}

bool TreeItemExpanded(HWND tree, HTREEITEM item) {
  TVITEMW fields = {};
  fields.mask = TVIF_STATE | TVIF_HANDLE;
  fields.hItem = item;
  fields.stateMask = TVIS_EXPANDED;
  SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&fields));
  return (fields.state & TVIS_EXPANDED) != 0;
}

// Opens a collapsed item as a user does: a click on its button, or without one a double click
// on its text.
void OpenTreeItem(HWND tree, HTREEITEM item) {
  SendMessageW(tree, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(item));
  RECT text = {};
  std::memcpy(&text, &item, sizeof(HTREEITEM));
  if (!SendMessageW(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&text))) return;
  int middle = (text.top + text.bottom) / 2;
  for (int x = 0; x < text.left; ++x) {
    TVHITTESTINFO hit = {};
    hit.pt = POINT{x, middle};
    if (reinterpret_cast<HTREEITEM>(
            SendMessageW(tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit))) == item &&
        (hit.flags & TVHT_ONITEMBUTTON)) {
      ClickAndLook(ClientToScreenPoint(tree, POINT{x + 2, middle}));
      return;
    }
  }
  POINT centre = ClientToScreenPoint(tree, POINT{(text.left + text.right) / 2, middle});
  ClickAndLook(centre);
  ClickAndLook(centre);
}

// `tree ID "A/B"`: the item found by its texts from the top level down, its collapsed parents
// opened, then its text clicked.
void ClickTreeItem(const ScriptStep& step, HWND tree) {
  if (!IsControlOf(step, tree, WC_TREEVIEWW, "tree view")) return;
  HTREEITEM parent = nullptr;
  HTREEITEM item = nullptr;
  std::u16string_view rest = step.text;
  while (true) {
    size_t slash = rest.find(u'/');
    std::u16string_view part = rest.substr(0, slash);
    if (parent && !TreeItemExpanded(tree, parent)) OpenTreeItem(tree, parent);
    item = reinterpret_cast<HTREEITEM>(SendMessageW(
        tree, TVM_GETNEXTITEM, parent ? TVGN_CHILD : TVGN_ROOT, reinterpret_cast<LPARAM>(parent)));
    while (item && !EqualNoCase(TreeItemText(tree, item), part))
      item = reinterpret_cast<HTREEITEM>(
          SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item)));
    if (!item) {
      ReportScriptProblem(step, "tree " + std::to_string(step.control) + " has no item \"" +
                                    Utf16ToUtf8(step.text) + "\"");
      return;
    }
    if (slash == std::u16string_view::npos) break;
    parent = item;
    rest = rest.substr(slash + 1);
  }
  SendMessageW(tree, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(item));
  RECT text = {};
  std::memcpy(&text, &item, sizeof(HTREEITEM));
  if (!SendMessageW(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&text))) {
    ReportScriptProblem(step, "the item \"" + Utf16ToUtf8(step.text) + "\" cannot be shown");
    return;
  }
  ClickAndLook(
      ClientToScreenPoint(tree, POINT{(text.left + text.right) / 2, (text.top + text.bottom) / 2}));
}

// `drag ID POS`: the trackbar's thumb taken at its centre and moved, pixel by pixel near the
// end, until the trackbar shows the position; then let go.
void DragThumb(const ScriptStep& step, HWND trackbar) {
  if (!IsControlOf(step, trackbar, TRACKBAR_CLASSW, "trackbar")) return;
  int minimum = static_cast<int>(SendMessageW(trackbar, TBM_GETRANGEMIN, 0, 0));
  int maximum = static_cast<int>(SendMessageW(trackbar, TBM_GETRANGEMAX, 0, 0));
  if (step.index < minimum || step.index > maximum) {
    ReportScriptProblem(step, "trackbar " + std::to_string(step.control) + " runs from " +
                                  std::to_string(minimum) + " to " + std::to_string(maximum) +
                                  ", not to " + std::to_string(step.index));
    return;
  }
  bool vertical = (GetWindowLongPtrW(trackbar, GWL_STYLE) & TBS_VERT) != 0;
  RECT thumb = {}, channel = {};
  SendMessageW(trackbar, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
  SendMessageW(trackbar, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&channel));
  POINT at = {(thumb.left + thumb.right) / 2, (thumb.top + thumb.bottom) / 2};
  MoveMouse(ClientToScreenPoint(trackbar, at));
  DeliverInput();
  MouseButtonDown(VK_LBUTTON);
  DeliverInput();
  LONG& along = vertical ? at.y : at.x;
  int start = vertical ? channel.top : channel.left;
  int length = (vertical ? channel.bottom - channel.top : channel.right - channel.left) - 1;
  if (maximum > minimum)
    along = start + static_cast<LONG>(static_cast<long long>(step.index - minimum) * length /
                                      (maximum - minimum));
  MoveMouse(ClientToScreenPoint(trackbar, at));
  DeliverInput();
  for (int tries = 0; tries < 2 * length + 2; ++tries) {
    int position = static_cast<int>(SendMessageW(trackbar, TBM_GETPOS, 0, 0));
    if (position == step.index) break;
    along += position < step.index ? 1 : -1;
    MoveMouse(ClientToScreenPoint(trackbar, at));
    DeliverInput();
  }
  MouseButtonUp(VK_LBUTTON);
  DeliverInput();
  if (SendMessageW(trackbar, TBM_GETPOS, 0, 0) != step.index)
    ReportScriptProblem(step, "the thumb of trackbar " + std::to_string(step.control) +
                                  " does not reach " + std::to_string(step.index));
}

// `step ID up|down [N]`: the arrow clicked N times.
void StepUpDown(const ScriptStep& step, HWND upDown) {
  if (!IsControlOf(step, upDown, UPDOWN_CLASSW, "up-down control")) return;
  RECT client = {};
  GetClientRect(upDown, &client);
  bool up = step.text == u"up";
  bool horizontal = (GetWindowLongPtrW(upDown, GWL_STYLE) & UDS_HORZ) != 0;
  POINT at = horizontal ? POINT{up ? client.right * 3 / 4 : client.right / 4, client.bottom / 2}
                        : POINT{client.right / 2, up ? client.bottom / 4 : client.bottom * 3 / 4};
  for (int i = 0; i < step.index; ++i) ClickAndLook(ClientToScreenPoint(upDown, at));
}

// The command a menu step names in `menu`: its id, or the item whose label (without & and the
// shortcut) is the step's text; 0 when none.
UINT StepCommand(const ScriptStep& step, HMENU menu) {
  if (step.text.empty()) return step.command;
  std::lock_guard<std::mutex> guard(MenuLock());
  std::vector<HMENU> pending{menu};
  while (!pending.empty()) {
    std::vector<MenuItem>* items = MenuItems(pending.back());
    pending.pop_back();
    if (!items) continue;
    for (const MenuItem& item : *items) {
      if (item.popup)
        pending.push_back(item.popup);
      else if (!(item.type & MFT_SEPARATOR) && EqualNoCase(MenuItemLabel(item.text), step.text))
        return item.id;
    }
  }
  return 0;
}

std::string StepItemName(const ScriptStep& step) {
  return step.text.empty() ? std::to_string(step.command)
                           : std::string("\"") + Utf16ToUtf8(step.text) + "\"";
}

// A menu item chosen: in the menu loop open now, else from the window's menu bar or system menu,
// opened as a user opens it (WM_INITMENU and WM_INITMENUPOPUP, so that the window can update the
// items first).
void ChooseMenuItem(const ScriptStep& step, HWND target) {
  bool system = step.action == ScriptAction::SystemMenu;
  HWND window = target ? GetAncestor(target, GA_ROOT) : nullptr;
  if (MenuLoopRunning()) {
    UINT command = StepCommand(step, MenuLoopMenu());
    if (!command || !ChooseInMenuLoop(command))
      ReportScriptProblem(step, "the open menu has no enabled item " + StepItemName(step));
    return;
  }
  HMENU menu = !window ? nullptr : system ? GetSystemMenu(window, FALSE) : GetMenu(window);
  if (!menu) {
    ReportScriptProblem(step,
                        window ? Quoted(window) + " has no " + (system ? "system menu" : "menu bar")
                               : std::string("no window"));
    return;
  }
  UINT command = StepCommand(step, menu);
  SendMessageW(window, WM_INITMENU, reinterpret_cast<WPARAM>(menu), 0);
  if (system)
    SendMessageW(window, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), MAKELPARAM(0, 1));
  std::vector<HMENU> path;
  // The popups on the way open one after the other, each updated before the next is looked at.
  for (size_t opened = 0;; ++opened) {
    path.clear();
    if (!command || !MenuHoldsCommand(menu, command, &path)) {
      ReportScriptProblem(step, Quoted(window) + "'s " + (system ? "system menu" : "menu bar") +
                                    " has no enabled item " + StepItemName(step));
      return;
    }
    if (opened == path.size()) break;
    SendMessageW(window, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(path[opened]),
                 MAKELPARAM(opened, system ? 1 : 0));
  }
  PostMessageW(window, system ? WM_SYSCOMMAND : WM_COMMAND, command, 0);
}

// A message box answered: the one open now by its button, or a later one.
void Answer(const ScriptStep& step, HWND target) {
  HWND box = InnermostModalLoop(ModalLoop::MessageBox);
  if (box && box == target && (!step.caption.empty() || !step.message.empty())) {
    // The box showing now is the last one recorded without an answer yet.
    std::u16string text;
    for (const RecordedMessageBox& shown : RecordedMessageBoxes())
      if (!shown.answer) text = shown.text;
    if ((!step.caption.empty() && step.caption != WindowTextOf(box)) ||
        (!step.message.empty() && step.message != text))
      box = nullptr;
  }
  if (!box || box != target) {
    AddMessageBoxAnswer({step.caption, step.message, step.answer});
    return;
  }
  HWND button = FindControl(box, step.answer);
  if (!button) {
    ReportScriptProblem(step, "the message box " + Quoted(box) + " has no button " +
                                  Utf16ToUtf8(step.text));
    return;
  }
  ClickAt(CentreOf(button), true);
}

void Hold(const std::vector<UINT>& keys) {
  std::lock_guard<std::mutex> guard(heldLock);
  for (UINT key : heldKeys)
    if (std::find(keys.begin(), keys.end(), key) == keys.end()) KeyUp(key);
  for (UINT key : keys)
    if (std::find(heldKeys.begin(), heldKeys.end(), key) == heldKeys.end()) KeyDown(key);
  heldKeys = keys;
}

// The tab clicked where it shows, as a user clicks it.
void ClickTab(const ScriptStep& step, HWND tab, int index) {
  RECT item{};
  if (!IsWindowVisible(tab)) {
    ReportScriptProblem(step, "the tab control is hidden");
    return;
  }
  if (index < 0 || !SendMessageW(tab, TCM_GETITEMRECT, static_cast<WPARAM>(index),
                                 reinterpret_cast<LPARAM>(&item))) {
    ReportScriptProblem(step, "the tab control has no tab " +
                                  (step.text.empty()
                                       ? std::to_string(step.index)
                                       : std::string("\"") + Utf16ToUtf8(step.text) + "\""));
    return;
  }
  POINT centre{(item.left + item.right) / 2, (item.top + item.bottom) / 2};
  ClientToScreen(tab, &centre);
  ClickAt(centre, true);
}

// A property sheet's own window: its tab control and buttons are children of the frame.
HWND SheetChild(const ScriptStep& step, HWND target, int id) {
  HWND child = target ? GetDlgItem(target, id) : nullptr;
  if (!child)
    ReportScriptProblem(step, "no property sheet" + (target ? " in " + Quoted(target) : ""));
  return child;
}

void ClickSheetTab(const ScriptStep& step, HWND target) {
  HWND tab = SheetChild(step, target, kSheetTabControlId);
  if (!tab) return;
  int index = step.index;
  if (!step.text.empty()) {
    LRESULT count = SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0);
    for (int i = 0; i < count && index < 0; ++i) {
      WCHAR text[256] = {};
      TCITEMW item{};
      item.mask = TCIF_TEXT;
      item.pszText = text;
      item.cchTextMax = 256;
      LPARAM itemAddress = reinterpret_cast<LPARAM>(&item);
      if (SendMessageW(tab, TCM_GETITEMW, static_cast<WPARAM>(i), itemAddress) &&
          EqualNoCase(text, step.text))
        index = i;
    }
  }
  ClickTab(step, tab, index);
}

void ClickSheetButton(const ScriptStep& step, HWND target) {
  HWND button = SheetChild(step, target, step.index);
  if (!button) return;
  if (!IsWindowVisible(button) || !IsWindowEnabled(button)) {
    ReportScriptProblem(step, "the sheet's button " + Quoted(button) + " is " +
                                  (IsWindowVisible(button) ? "disabled" : "hidden"));
    return;
  }
  ClickAt(CentreOf(button), true);
}

// The common dialogs' controls the shortcuts fill (their standard ids).
constexpr int kFileNameEdit = 0x0480;  // edt1
constexpr int kFaceCombo = 0x0470;     // cmb1
constexpr int kStyleCombo = 0x0471;    // cmb2
constexpr int kSizeCombo = 0x0472;     // cmb3
constexpr int kRedEdit = 706;
constexpr int kGreenEdit = 707;
constexpr int kBlueEdit = 708;

// A control of the dialog open now that a shortcut needs; null after reporting that the dialog
// is none of the kind.
HWND DialogControl(const ScriptStep& step, HWND target, int id, const char* kind) {
  HWND control = target ? GetDlgItem(target, id) : nullptr;
  if (!control)
    ReportScriptProblem(step, std::string("no ") + kind + " open" +
                                  (target ? " (the active window is " + Quoted(target) + ")" : ""));
  return control;
}

// A combo box of a dialog given a text: the item that shows it chosen (the dialog told, as a
// user's choice tells it), else the text put in its box.
void ChooseComboText(HWND dialog, HWND combo, const std::u16string& text) {
  LRESULT index =
      SendMessageW(combo, CB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>(text.c_str()));
  if (index >= 0) {
    SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(combo), CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(combo));
  }
  SetWindowTextW(combo, text.c_str());
}

// A shortcut's last move: the dialog's button clicked as a user clicks it.
void ClickDialogButton(const ScriptStep& step, HWND target, int id) {
  HWND button = target ? GetDlgItem(target, id) : nullptr;
  if (!button || !IsWindowVisible(button) || !IsWindowEnabled(button)) {
    ReportScriptProblem(step, (target ? Quoted(target) : std::string("no window")) + " has no " +
                                  (id == IDOK ? "OK" : "Cancel") + " button to click");
    return;
  }
  ClickAt(CentreOf(button), true);
}

void AnswerCommonDialog(const ScriptStep& step, HWND target) {
  switch (step.action) {
    case ScriptAction::AnswerFile: {
      HWND edit = DialogControl(step, target, kFileNameEdit, "file dialog");
      if (!edit) return;
      SetWindowTextW(edit, step.text.c_str());
      break;
    }
    case ScriptAction::AnswerColor: {
      HWND red = DialogControl(step, target, kRedEdit, "colour dialog");
      if (!red) return;
      const std::pair<int, BYTE> values[] = {{kRedEdit, GetRValue(step.command)},
                                             {kGreenEdit, GetGValue(step.command)},
                                             {kBlueEdit, GetBValue(step.command)}};
      for (const auto& [id, value] : values) SetDlgItemInt(target, id, value, FALSE);
      break;
    }
    case ScriptAction::AnswerFont: {
      HWND face = DialogControl(step, target, kFaceCombo, "font dialog");
      if (!face) return;
      ChooseComboText(target, face, step.text);
      if (HWND style = GetDlgItem(target, kStyleCombo))
        ChooseComboText(target, style, step.message);
      if (HWND size = GetDlgItem(target, kSizeCombo))
        ChooseComboText(target, size, Utf8ToUtf16(std::to_string(step.index)));
      break;
    }
    case ScriptAction::AnswerError: {
      static const UINT errorMessage = RegisterWindowMessageW(kCommonDialogErrorMessage);
      if (!target || !SendMessageW(target, errorMessage, step.command, 0)) {
        ReportScriptProblem(step, "no common dialog open" +
                                      (target ? " (the active window is " + Quoted(target) + ")"
                                              : std::string()));
        return;
      }
      // The dialog ended while its loop waits for a message: one wakes it to see the end.
      PostMessageW(target, WM_NULL, 0, 0);
      return;
    }
    default:
      break;
  }
  ClickDialogButton(step, target, step.action == ScriptAction::AnswerCancel ? IDCANCEL : IDOK);
}

}  // namespace

bool StepNeedsWindow(const ScriptStep& step) {
  switch (step.action) {
    case ScriptAction::Hold:
    case ScriptAction::KeyDown:
    case ScriptAction::KeyUp:
    case ScriptAction::Wait:
      return false;
    default:
      return true;
  }
}

void RunScriptStep(const ScriptStep& step, HWND target) {
  switch (step.action) {
    case ScriptAction::Click:
    case ScriptAction::Press:
    case ScriptAction::Move: {
      POINT point = step.point;
      if (step.atPoint) {
        if (!target) {
          ReportScriptProblem(step, "no window to click in");
          return;
        }
        ClientToScreen(target, &point);
      } else {
        HWND control = StepControl(step, target);
        if (!control) return;
        point = CentreOf(control);
      }
      if (step.action == ScriptAction::Move)
        MoveMouse(point);  // WM_MOUSEMOVE and WM_SETCURSOR to the window under it
      else
        ClickAt(point, step.action == ScriptAction::Click);
      return;
    }
    case ScriptAction::Release:
      MouseButtonUp(VK_LBUTTON);
      return;
    case ScriptAction::Key:
      for (UINT key : step.keys) KeyDown(key);
      for (auto key = step.keys.rbegin(); key != step.keys.rend(); ++key) KeyUp(*key);
      return;
    case ScriptAction::KeyDown:
      KeyDown(step.keys.front());
      return;
    case ScriptAction::KeyUp:
      KeyUp(step.keys.front());
      return;
    case ScriptAction::Type:
      if (step.control >= 0) {
        HWND control = StepControl(step, target);
        if (!control) return;
        FocusControl(control);
      }
      for (char16_t character : step.text) TypeCharacter(character);
      return;
    case ScriptAction::Hold:
      Hold(step.keys);
      return;
    case ScriptAction::Select:
      if (HWND control = StepControl(step, target)) SelectItem(step, control);
      return;
    case ScriptAction::Menu:
    case ScriptAction::SystemMenu:
      ChooseMenuItem(step, target);
      return;
    case ScriptAction::Answer:
      Answer(step, target);
      return;
    case ScriptAction::Wait:
      AdvanceClock(step.milliseconds);
      return;
    case ScriptAction::Tree:
      if (HWND control = StepControl(step, target)) ClickTreeItem(step, control);
      return;
    case ScriptAction::Drag:
      if (HWND control = StepControl(step, target)) DragThumb(step, control);
      return;
    case ScriptAction::Step:
      if (HWND control = StepControl(step, target)) StepUpDown(step, control);
      return;
    case ScriptAction::SheetTab:
      ClickSheetTab(step, target);
      return;
    case ScriptAction::Tab:
      if (HWND control = StepControl(step, target)) {
        // The system's tab control, or another that answers its query for a tab's place.
        RECT first{};
        if (EqualNoCase(ClassNameOf(control), WC_TABCONTROLW) ||
            SendMessageW(control, TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first)))
          ClickTab(step, control, step.index);
        else
          ReportScriptProblem(step, "control " + std::to_string(step.control) + " is a " +
                                        Utf16ToUtf8(ClassNameOf(control)) + ", no tab control");
      }
      return;
    case ScriptAction::SheetButton:
      ClickSheetButton(step, target);
      return;
    case ScriptAction::AnswerFile:
    case ScriptAction::AnswerColor:
    case ScriptAction::AnswerFont:
    case ScriptAction::AnswerCancel:
    case ScriptAction::AnswerError:
      AnswerCommonDialog(step, target);
      return;
    case ScriptAction::Png:
      if (!target)
        ReportScriptProblem(step, "no window to take a picture of");
      else if (!SavePng(target, Utf16ToUtf8(step.text)))
        ReportScriptProblem(step, "cannot write " + Utf16ToUtf8(step.text));
      return;
    case ScriptAction::PngDesktop:
      if (!SaveDesktopPng(Utf16ToUtf8(step.text)))
        ReportScriptProblem(step, "cannot write " + Utf16ToUtf8(step.text));
      return;
  }
}

}  // namespace platform::user
