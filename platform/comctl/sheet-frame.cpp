// The modal property sheet: its frame (a dialog of OK, Cancel, Apply, Help and the tab control,
// laid out around the largest page), the page switches and the apply, cancel and help rounds of
// notifications, the sheet's messages and its keys. The frame's behaviour is in its dialog
// procedure, so that a subclass of its window procedure sees every message first.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstring>

#include "comctl/comctl-private.h"

namespace platform::comctl {

namespace {

constexpr int kTabControlId = 12320;
constexpr int kApplyId = 12321;
constexpr int kHelpId = 9;
constexpr int kButtonIds[] = {IDOK, IDCANCEL, kApplyId, kHelpId};

// The frame's layout in dialog units: the margin around the tab control and the buttons, the
// buttons' size and the space between them.
constexpr int kMarginX = 4, kMarginY = 4;
constexpr int kButtonWidth = 50, kButtonHeight = 14;
constexpr int kButtonGap = 4;

unsigned sheetSerial = 0;

// ---- The frame's template ----

class TemplateWriter {
 public:
  void Word(WORD value) { words_.push_back(value); }
  void Dword(DWORD value) {
    Word(LOWORD(value));
    Word(HIWORD(value));
  }
  void Text(const char16_t* text) {
    for (; *text; ++text) Word(*text);
    Word(0);
  }
  void AlignToDword() {
    if (words_.size() % 2) Word(0);
  }
  void Item(DWORD style, short x, short y, short cx, short cy, WORD id, const char16_t* className,
            const char16_t* text) {
    AlignToDword();
    Dword(style | WS_CHILD);
    Dword(0);
    for (short value : {x, y, cx, cy}) Word(static_cast<WORD>(value));
    Word(id);
    Text(className);
    Text(text);
    Word(0);  // no creation data
  }
  std::vector<WORD>& words() { return words_; }

 private:
  std::vector<WORD> words_;
};

bool AnyPageHasHelp(const Sheet& sheet) {
  for (const SheetPage& page : sheet.pages)
    if (page.handle->record->dwFlags & PSP_HASHELP) return true;
  return false;
}

bool HelpShown(const Sheet& sheet) {
  return (sheet.header.dwFlags & PSH_HASHELP) || AnyPageHasHelp(sheet);
}

// "#32770" in "MS Shell Dlg" 8, its buttons and tab control first laid out in dialog units around
// the largest page; WM_INITDIALOG lays them out again in pixels.
std::vector<WORD> FrameTemplate(const Sheet& sheet) {
  short pageWidth = 0, pageHeight = 0;
  for (const SheetPage& page : sheet.pages) {
    pageWidth = std::max(pageWidth, page.pageTemplate.cx);
    pageHeight = std::max(pageHeight, page.pageTemplate.cy);
  }
  short tabWidth = static_cast<short>(pageWidth + 8),
        tabHeight = static_cast<short>(pageHeight + 20);
  short buttonsTop = static_cast<short>(kMarginY + tabHeight + kMarginY);
  short width = static_cast<short>(kMarginX + tabWidth + kMarginX);
  short height = static_cast<short>(buttonsTop + kButtonHeight + kMarginY);
  DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_3DLOOK | DS_SETFONT |
                DS_CENTER;
  if (!(sheet.header.dwFlags & PSH_NOCONTEXTHELP)) style |= DS_CONTEXTHELP;
  TemplateWriter writer;
  writer.Dword(style);
  writer.Dword(sheet.header.dwFlags & PSH_RTLREADING ? WS_EX_RTLREADING : 0);
  writer.Word(5);
  for (short value : {short(0), short(0), width, height}) writer.Word(static_cast<WORD>(value));
  writer.Word(0);  // no menu
  writer.Word(0);  // the dialog class
  writer.Word(0);  // the caption is set at WM_INITDIALOG
  writer.Word(8);
  writer.Text(u"MS Shell Dlg");
  struct Button {
    WORD id;
    const char16_t* text;
    DWORD style;
  };
  DWORD visible = WS_VISIBLE | WS_TABSTOP;
  const Button buttons[] = {
      {IDOK, u"OK", DWORD(BS_DEFPUSHBUTTON) | visible},
      {IDCANCEL, u"Cancel", DWORD(BS_PUSHBUTTON) | visible},
      {kApplyId, u"&Apply",
       DWORD(BS_PUSHBUTTON | WS_DISABLED) |
           (sheet.header.dwFlags & PSH_NOAPPLYNOW ? DWORD(WS_TABSTOP) : visible)},
      {kHelpId, u"Help", DWORD(BS_PUSHBUTTON) | (HelpShown(sheet) ? visible : DWORD(WS_TABSTOP))},
  };
  short x = static_cast<short>(width - kMarginX - kButtonWidth);
  for (const Button& button : buttons)
    writer.Item(button.style, x, buttonsTop, kButtonWidth, kButtonHeight, button.id, u"BUTTON",
                button.text);
  writer.Item(WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS | TCS_MULTILINE, kMarginX, kMarginY,
              tabWidth, tabHeight, kTabControlId, WC_TABCONTROLW, u"");
  return writer.words();
}

// ---- Layout ----

RECT DialogRect(HWND frame, int left, int top, int right, int bottom) {
  RECT rect{left, top, right, bottom};
  MapDialogRect(frame, &rect);
  return rect;
}

// The display area of the tab control, in the frame's client coordinates: where pages go.
RECT PageArea(const Sheet& sheet) {
  RECT rect{};
  GetWindowRect(sheet.tab, &rect);
  MapWindowPoints(nullptr, sheet.frame, reinterpret_cast<POINT*>(&rect), 2);
  SendMessageW(sheet.tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&rect));
  return rect;
}

void PlacePage(const Sheet& sheet, const SheetPage& page) {
  RECT area = PageArea(sheet);
  SetWindowPos(page.window, nullptr, area.left, area.top, area.right - area.left,
               area.bottom - area.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

// The tab control fits the largest page; the visible buttons stand in a row below it, aligned
// to the right, with no place kept for a hidden one.
void LayOutFrame(Sheet* sheet) {
  HWND frame = sheet->frame;
  RECT margin = DialogRect(frame, kMarginX, kMarginY, kButtonWidth, kButtonHeight);
  int marginX = margin.left, marginY = margin.top;
  int buttonWidth = margin.right, buttonHeight = margin.bottom;
  int gap = DialogRect(frame, kButtonGap, 0, 0, 0).left;
  int pageWidth = 0, pageHeight = 0;
  for (const SheetPage& page : sheet->pages) {
    RECT size = DialogRect(frame, 0, 0, page.pageTemplate.cx, page.pageTemplate.cy);
    pageWidth = std::max<int>(pageWidth, size.right);
    pageHeight = std::max<int>(pageHeight, size.bottom);
  }
  RECT tab{0, 0, pageWidth, pageHeight};
  SendMessageW(sheet->tab, TCM_ADJUSTRECT, TRUE, reinterpret_cast<LPARAM>(&tab));
  // The row of visible buttons may ask for more width than the pages: the tab control widens.
  int buttonsWidth = -gap;
  for (int id : kButtonIds) {
    HWND button = GetDlgItem(frame, id);
    if (button && (GetWindowLongPtrW(button, GWL_STYLE) & WS_VISIBLE))
      buttonsWidth += buttonWidth + gap;
  }
  int tabWidth = std::max<int>(tab.right - tab.left, buttonsWidth);
  // The rows of a multi-line strip follow from the width; the height follows from the rows.
  SetWindowPos(sheet->tab, nullptr, marginX, marginY, tabWidth, tab.bottom - tab.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
  tab = {0, 0, 0, pageHeight};
  SendMessageW(sheet->tab, TCM_ADJUSTRECT, TRUE, reinterpret_cast<LPARAM>(&tab));
  int tabHeight = tab.bottom - tab.top;
  SetWindowPos(sheet->tab, nullptr, marginX, marginY, tabWidth, tabHeight,
               SWP_NOZORDER | SWP_NOACTIVATE);
  int width = marginX + tabWidth + marginX;
  int buttonsTop = marginY + tabHeight + marginY;
  int right = width - marginX;
  for (auto id = std::rbegin(kButtonIds); id != std::rend(kButtonIds); ++id) {
    HWND button = GetDlgItem(frame, *id);
    if (!(GetWindowLongPtrW(button, GWL_STYLE) & WS_VISIBLE)) continue;
    SetWindowPos(button, nullptr, right - buttonWidth, buttonsTop, buttonWidth, buttonHeight,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    right -= buttonWidth + gap;
  }
  RECT window{0, 0, width, buttonsTop + buttonHeight + marginY};
  AdjustWindowRectEx(&window, static_cast<DWORD>(GetWindowLongPtrW(frame, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongPtrW(frame, GWL_EXSTYLE)));
  int frameWidth = window.right - window.left, frameHeight = window.bottom - window.top;
  // Centred on the owner, or on the screen.
  RECT around{};
  HWND owner = GetWindow(frame, GW_OWNER);
  GetWindowRect(owner ? owner : GetDesktopWindow(), &around);
  SetWindowPos(frame, nullptr, (around.left + around.right - frameWidth) / 2,
               (around.top + around.bottom - frameHeight) / 2, frameWidth, frameHeight,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

// ---- Texts ----

std::u16string TextOrString(HINSTANCE module, LPCWSTR text) {
  if (!text) return std::u16string();
  if (!IS_INTRESOURCE(text)) return text;
  WCHAR buffer[256] = {};
  LoadStringW(module, static_cast<UINT>(reinterpret_cast<ULONG_PTR>(text)), buffer, 256);
  return buffer;
}

void SetTitle(Sheet* sheet, DWORD style, LPCWSTR text) {
  std::u16string title = TextOrString(sheet->header.hInstance, text);
  if (style & PSH_PROPTITLE) title += u" Properties";
  SetWindowTextW(sheet->frame, title.c_str());
}

void SetIcon(Sheet* sheet) {
  HICON icon = nullptr;
  if (sheet->header.dwFlags & PSH_USEHICON)
    icon = sheet->header.hIcon;
  else if (sheet->header.dwFlags & PSH_USEICONID)
    icon = LoadIconW(sheet->header.hInstance, sheet->header.pszIcon);
  if (icon) SendMessageW(sheet->frame, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
}

// ---- Pages ----

// The tab's icon of a page with PSP_USEHICON or PSP_USEICONID, copied into the sheet's image
// list (made with the first icon); -1 for none.
int AddPageIcon(Sheet* sheet, const PROPSHEETPAGEW& page) {
  HICON icon = nullptr;
  if (page.dwFlags & PSP_USEHICON)
    icon = page.hIcon;
  else if (page.dwFlags & PSP_USEICONID)
    icon = LoadIconW(page.hInstance, page.pszIcon);
  if (!icon) return -1;
  if (!sheet->icons) {
    sheet->icons = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 4, 4);
    if (!sheet->icons) return -1;
    SendMessageW(sheet->tab, TCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(sheet->icons));
  }
  return ImageList_AddIcon(sheet->icons, icon);
}

int PageOfWindow(const Sheet& sheet, HWND window) {
  for (size_t i = 0; i < sheet.pages.size(); ++i)
    if (window && sheet.pages[i].window == window) return static_cast<int>(i);
  return -1;
}

int PageOfHandle(const Sheet& sheet, HPROPSHEETPAGE handle) {
  for (size_t i = 0; i < sheet.pages.size(); ++i)
    if (sheet.pages[i].handle == handle) return static_cast<int>(i);
  return -1;
}

void UpdateButtons(Sheet* sheet) {
  bool changed = false;
  for (const SheetPage& page : sheet->pages) changed = changed || page.changed;
  EnableWindow(GetDlgItem(sheet->frame, kApplyId), changed);
  bool help =
      sheet->active >= 0 &&
      (sheet->pages[static_cast<size_t>(sheet->active)].handle->record->dwFlags & PSP_HASHELP);
  EnableWindow(GetDlgItem(sheet->frame, kHelpId), help);
}

// A page that its callback refuses leaves the sheet: its tab goes and its record is released.
void RemovePage(Sheet* sheet, int index) {
  SendMessageW(sheet->tab, TCM_DELETEITEM, static_cast<WPARAM>(index), 0);
  DestroyPropertySheetPage(sheet->pages[static_cast<size_t>(index)].handle);
  sheet->pages.erase(sheet->pages.begin() + index);
  if (sheet->active > index) --sheet->active;
}

// The active page asked whether it may be left: PSN_KILLACTIVE, where TRUE keeps it.
bool LeaveActivePage(Sheet* sheet) {
  if (sheet->active < 0) return true;
  return !NotifyPage(sheet, sheet->active, PSN_KILLACTIVE, 0);
}

// The page becomes the active one: made when it is new, told with PSN_SETACTIVE, then shown in
// place of the old one. A page refused by its callback gives its place to the next.
void EnterPage(Sheet* sheet, int index) {
  while (!sheet->pages.empty()) {
    index = std::min(index, static_cast<int>(sheet->pages.size()) - 1);
    if (EnsurePageWindow(sheet, index)) break;
  }
  if (sheet->pages.empty()) return;
  HWND focus = GetFocus();
  HWND old = sheet->active >= 0 && sheet->active != index
                 ? sheet->pages[static_cast<size_t>(sheet->active)].window
                 : nullptr;
  bool focusInOldPage = old && (focus == old || IsChild(old, focus));
  sheet->active = index;
  SendMessageW(sheet->tab, TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
  NotifyPage(sheet, index, PSN_SETACTIVE, 0);
  const SheetPage& page = sheet->pages[static_cast<size_t>(index)];
  if (old) ShowWindow(old, SW_HIDE);
  PlacePage(*sheet, page);
  ShowWindow(page.window, SW_SHOW);
  UpdateButtons(sheet);
  if (focusInOldPage || !focus || focus == sheet->frame) {
    HWND first = GetNextDlgTabItem(page.window, nullptr, FALSE);
    SetFocus(first && IsChild(page.window, first) ? first : sheet->tab);
  }
}

// A switch as the user asks for it (a key, PSM_SETCURSEL): the old page may refuse.
bool SwitchTo(Sheet* sheet, int index) {
  if (index < 0 || index >= static_cast<int>(sheet->pages.size())) return false;
  if (index == sheet->active) return true;
  if (!LeaveActivePage(sheet)) return false;
  EnterPage(sheet, index);
  return true;
}

// ---- Rounds ----

void EndSheet(Sheet* sheet) {
  SheetEnding(sheet);
  INT_PTR result = sheet->restart ? sheet->restart : sheet->applied ? 1 : 0;
  EndDialog(sheet->frame, result);
}

// OK and Apply: PSN_KILLACTIVE to the active page, then PSN_APPLY to every page made, in order.
bool ApplyRound(Sheet* sheet, bool ok) {
  if (!LeaveActivePage(sheet)) return false;
  for (size_t i = 0; i < sheet->pages.size(); ++i) {
    if (!sheet->pages[i].window) continue;
    LRESULT answer = NotifyPage(sheet, static_cast<int>(i), PSN_APPLY, ok);
    if (answer == PSNRET_INVALID) {
      if (static_cast<int>(i) == sheet->active)
        NotifyPage(sheet, sheet->active, PSN_SETACTIVE, 0);
      else
        EnterPage(sheet, static_cast<int>(i));
      return false;
    }
    if (answer == PSNRET_INVALID_NOCHANGEPAGE) return false;
  }
  sheet->applied = true;
  for (SheetPage& page : sheet->pages) page.changed = false;
  return true;
}

void PressOk(Sheet* sheet) {
  if (ApplyRound(sheet, true)) EndSheet(sheet);
}

void PressApply(Sheet* sheet) {
  if (!ApplyRound(sheet, false)) return;
  UpdateButtons(sheet);
  if (sheet->active >= 0) NotifyPage(sheet, sheet->active, PSN_SETACTIVE, 0);
}

// Cancel, Escape and the close box: PSN_QUERYCANCEL to the active page, then PSN_RESET to every
// page made (lParam TRUE for the close box).
void PressCancel(Sheet* sheet, bool closeBox) {
  if (sheet->active >= 0 && NotifyPage(sheet, sheet->active, PSN_QUERYCANCEL, 0)) return;
  for (size_t i = 0; i < sheet->pages.size(); ++i)
    if (sheet->pages[i].window) NotifyPage(sheet, static_cast<int>(i), PSN_RESET, closeBox);
  EndSheet(sheet);
}

void PressHelp(Sheet* sheet) {
  if (sheet->active >= 0) NotifyPage(sheet, sheet->active, PSN_HELP, 0);
}

// A button's action, once at a time: a round that a page's handler starts again is not run
// inside the first.
void Press(Sheet* sheet, int id) {
  if (sheet->inRound) return;
  sheet->inRound = true;
  switch (id) {
    case IDOK:
      PressOk(sheet);
      break;
    case IDCANCEL:
      PressCancel(sheet, false);
      break;
    case kApplyId:
      PressApply(sheet);
      break;
    case kHelpId:
      PressHelp(sheet);
      break;
    default:
      break;
  }
  sheet->inRound = false;
}

// ---- Keys ----

// Ctrl+Tab and Ctrl+PgDn go to the next page, Ctrl+Shift+Tab and Ctrl+PgUp to the previous one,
// wherever the focus is in the sheet.
// After PSM_CANCELTOCLOSE, Escape closes the sheet as its close box does, so that the disabled
// Cancel never leaves the sheet without a key to end it.
LRESULT CALLBACK SheetKeyboardHook(int code, WPARAM key, LPARAM flags) {
  bool pressed = !(flags & 0x80000000);
  if (code == HC_ACTION && pressed && key == VK_ESCAPE && !OpenSheets().empty()) {
    Sheet* sheet = OpenSheets().back();
    HWND focus = GetFocus();
    if (focus && (focus == sheet->frame || IsChild(sheet->frame, focus)) && !sheet->inRound &&
        !IsWindowEnabled(GetDlgItem(sheet->frame, IDCANCEL))) {
      PostMessageW(sheet->frame, WM_CLOSE, 0, 0);
      return 1;
    }
  }
  if (code == HC_ACTION && pressed && GetKeyState(VK_CONTROL) < 0 &&
      (key == VK_TAB || key == VK_PRIOR || key == VK_NEXT) && !OpenSheets().empty()) {
    Sheet* sheet = OpenSheets().back();
    HWND focus = GetFocus();
    int count = static_cast<int>(sheet->pages.size());
    if (count && focus && (focus == sheet->frame || IsChild(sheet->frame, focus)) &&
        !sheet->inRound) {
      bool back = key == VK_PRIOR || (key == VK_TAB && GetKeyState(VK_SHIFT) < 0);
      SwitchTo(sheet, (sheet->active + (back ? count - 1 : 1)) % count);
      return 1;
    }
  }
  return CallNextHookEx(nullptr, code, key, flags);
}

// ---- The frame's dialog procedure ----

INT_PTR Answer(HWND frame, LRESULT value) {
  SetWindowLongPtrW(frame, DWLP_MSGRESULT, value);
  return TRUE;
}

bool InitializeFrame(HWND frame, Sheet* sheet) {
  sheet->frame = frame;
  sheet->tab = GetDlgItem(frame, kTabControlId);
  OpenSheets().push_back(sheet);
  sheet->keyboardHook =
      SetWindowsHookExW(WH_KEYBOARD, SheetKeyboardHook, nullptr, GetCurrentThreadId());
  SetTitle(sheet, sheet->header.dwFlags, sheet->header.pszCaption);
  SetIcon(sheet);
  for (size_t i = 0; i < sheet->pages.size(); ++i) {
    const SheetPage& page = sheet->pages[i];
    TCITEMW item{};
    item.mask = TCIF_TEXT | TCIF_PARAM | TCIF_IMAGE;
    item.iImage = AddPageIcon(sheet, *page.handle->record);
    if (page.handle->record->dwFlags & PSP_RTLREADING) item.mask |= TCIF_RTLREADING;
    item.pszText = const_cast<LPWSTR>(page.title.c_str());
    item.lParam = static_cast<LPARAM>(i);
    SendMessageW(sheet->tab, TCM_INSERTITEMW, i, reinterpret_cast<LPARAM>(&item));
  }
  LayOutFrame(sheet);
  int start = 0;
  if (sheet->header.dwFlags & PSH_USEPSTARTPAGE) {
    std::u16string wanted = TextOrString(sheet->header.hInstance, sheet->header.pStartPage);
    for (size_t i = 0; i < sheet->pages.size(); ++i)
      if (sheet->pages[i].title == wanted) start = static_cast<int>(i);
  } else if (sheet->header.nStartPage < sheet->pages.size()) {
    start = static_cast<int>(sheet->header.nStartPage);
  }
  // Pages marked premature are made at the start, in order.
  for (int i = 0; i < static_cast<int>(sheet->pages.size()); ++i) {
    if (!(sheet->pages[static_cast<size_t>(i)].handle->record->dwFlags & PSP_PREMATURE)) continue;
    if (!EnsurePageWindow(sheet, i)) {
      if (start > i) --start;
      --i;
    }
  }
  EnterPage(sheet, start);
  if (sheet->pages.empty()) return false;
  if ((sheet->header.dwFlags & PSH_USECALLBACK) && sheet->header.pfnCallback)
    sheet->header.pfnCallback(frame, PSCB_INITIALIZED, 0);
  return true;
}

void FinishFrame(Sheet* sheet) {
  if (sheet->icons) ImageList_Destroy(sheet->icons);
  sheet->icons = nullptr;
  if (sheet->keyboardHook) UnhookWindowsHookEx(sheet->keyboardHook);
  sheet->keyboardHook = nullptr;
  std::vector<Sheet*>& open = OpenSheets();
  open.erase(std::remove(open.begin(), open.end(), sheet), open.end());
}

INT_PTR CALLBACK FrameDialogProc(HWND frame, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* sheet = reinterpret_cast<Sheet*>(lParam);
    if (!InitializeFrame(frame, sheet)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      EndDialog(frame, -1);
    }
    return FALSE;  // the focus is in the page
  }
  Sheet* sheet = SheetOfFrame(frame);
  if (!sheet) return FALSE;
  switch (message) {
    case WM_DESTROY:
      FinishFrame(sheet);
      return FALSE;
    case WM_COMMAND: {
      int id = LOWORD(wParam);
      if (HIWORD(wParam) != BN_CLICKED) return FALSE;
      if (id == IDOK || id == IDCANCEL || id == kApplyId || id == kHelpId) {
        Press(sheet, id);
        return TRUE;
      }
      return FALSE;
    }
    case WM_CLOSE:
      if (!sheet->inRound) {
        sheet->inRound = true;
        PressCancel(sheet, true);
        sheet->inRound = false;
      }
      return TRUE;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (!header || header->hwndFrom != sheet->tab) return FALSE;
      if (header->code == TCN_SELCHANGING) return Answer(frame, !LeaveActivePage(sheet));
      if (header->code == TCN_SELCHANGE) {
        EnterPage(sheet, static_cast<int>(SendMessageW(sheet->tab, TCM_GETCURSEL, 0, 0)));
        return Answer(frame, 0);
      }
      return FALSE;
    }
    case PSM_SETCURSEL: {
      int index = lParam ? PageOfHandle(*sheet, reinterpret_cast<HPROPSHEETPAGE>(lParam))
                         : static_cast<int>(wParam);
      return Answer(frame, SwitchTo(sheet, index));
    }
    case PSM_CHANGED:
    case PSM_UNCHANGED: {
      int index = PageOfWindow(*sheet, reinterpret_cast<HWND>(wParam));
      if (index >= 0) sheet->pages[static_cast<size_t>(index)].changed = message == PSM_CHANGED;
      UpdateButtons(sheet);
      return Answer(frame, 0);
    }
    case PSM_PRESSBUTTON: {
      static constexpr int kPressed[] = {IDOK, kApplyId, IDCANCEL, kHelpId};
      if (wParam < PSBTN_OK || wParam > PSBTN_HELP) return Answer(frame, FALSE);
      int id = kPressed[wParam - PSBTN_OK];
      // A hidden button still acts; a disabled one does not.
      if (!IsWindowEnabled(GetDlgItem(frame, id))) return Answer(frame, FALSE);
      Press(sheet, id);
      return Answer(frame, TRUE);
    }
    case PSM_QUERYSIBLINGS:
      for (const SheetPage& page : sheet->pages) {
        if (!page.window) continue;
        if (LRESULT answer = SendMessageW(page.window, PSM_QUERYSIBLINGS, wParam, lParam))
          return Answer(frame, answer);
      }
      return Answer(frame, 0);
    case PSM_CANCELTOCLOSE:
      EnableWindow(GetDlgItem(frame, IDCANCEL), FALSE);
      SetWindowTextW(GetDlgItem(frame, IDOK), u"Close");
      return Answer(frame, 0);
    case PSM_GETTABCONTROL:
      return Answer(frame, reinterpret_cast<LRESULT>(sheet->tab));
    case PSM_GETCURRENTPAGEHWND:
      return Answer(frame,
                    reinterpret_cast<LRESULT>(
                        sheet->active >= 0 ? sheet->pages[static_cast<size_t>(sheet->active)].window
                                           : nullptr));
    case PSM_SETTITLEW:
      SetTitle(sheet, static_cast<DWORD>(wParam), reinterpret_cast<LPCWSTR>(lParam));
      return Answer(frame, 0);
    case PSM_RESTARTWINDOWS:
      if (sheet->restart != ID_PSREBOOTSYSTEM) sheet->restart = ID_PSRESTARTWINDOWS;
      return Answer(frame, 0);
    case PSM_REBOOTSYSTEM:
      sheet->restart = ID_PSREBOOTSYSTEM;
      return Answer(frame, 0);
    default:
      return FALSE;
  }
}

// The pages of the header: its handles, or records made into pages for the sheet's length.
bool CollectPages(const PROPSHEETHEADERW& header, Sheet* sheet, std::vector<HPROPSHEETPAGE>* made) {
  // The records of a PSH_PROPSHEETPAGE array follow each other, each as long as its dwSize.
  const BYTE* nextRecord = reinterpret_cast<const BYTE*>(header.ppsp);
  for (UINT i = 0; i < header.nPages; ++i) {
    HPROPSHEETPAGE handle = nullptr;
    if (header.dwFlags & PSH_PROPSHEETPAGE) {
      const auto* record = reinterpret_cast<LPCPROPSHEETPAGEW>(nextRecord);
      nextRecord += record->dwSize;
      handle = CreatePropertySheetPageW(record);
      if (!handle) return false;
      made->push_back(handle);
    } else {
      handle = header.phpage[i];
      if (!handle) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
      }
    }
    SheetPage page;
    page.handle = handle;
    page.pageTemplate = LoadPageTemplate(*handle->record);
    page.title = PageTitle(*handle->record, page.pageTemplate);
    sheet->pages.push_back(std::move(page));
  }
  return true;
}

}  // namespace

bool EnsurePageWindow(Sheet* sheet, int index) {
  SheetPage& page = sheet->pages[static_cast<size_t>(index)];
  if (page.window) return true;
  page.window = CreatePageWindow(page.handle, page.pageTemplate, page.title, sheet->frame);
  if (!page.window) {
    RemovePage(sheet, index);
    return false;
  }
  PlacePage(*sheet, page);
  return true;
}

std::vector<Sheet*>& OpenSheets() {
  thread_local std::vector<Sheet*> open;
  return open;
}

Sheet* SheetOfFrame(HWND frame) {
  for (Sheet* sheet : OpenSheets())
    if (sheet->frame == frame) return sheet;
  return nullptr;
}

}  // namespace platform::comctl

using namespace platform::comctl;

extern "C" INT_PTR WINAPI PropertySheetW(LPCPROPSHEETHEADERW header) {
  if (!header || header->dwSize < sizeof(PROPSHEETHEADERW) || !header->nPages ||
      (!header->phpage)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  if (header->nPages > MAXPROPPAGES) {
    SetLastError(0);
    return -1;
  }
  Sheet sheet;
  sheet.serial = ++sheetSerial;
  std::memcpy(&sheet.header, header, sizeof sheet.header);
  std::vector<HPROPSHEETPAGE> made;
  bool collected = CollectPages(*header, &sheet, &made);
  INT_PTR result = -1;
  if (collected) {
    std::vector<WORD> frameTemplate = FrameTemplate(sheet);
    if ((header->dwFlags & PSH_USECALLBACK) && header->pfnCallback)
      header->pfnCallback(nullptr, PSCB_PRECREATE, reinterpret_cast<LPARAM>(frameTemplate.data()));
    result = DialogBoxIndirectParamW(header->hInstance,
                                     reinterpret_cast<LPCDLGTEMPLATEW>(frameTemplate.data()),
                                     header->hwndParent, FrameDialogProc,
                                     reinterpret_cast<LPARAM>(&sheet));
    // The sheet's pages go with it, made from records or handed over as handles.
    for (const SheetPage& page : sheet.pages) DestroyPropertySheetPage(page.handle);
  } else {
    for (HPROPSHEETPAGE handle : made) DestroyPropertySheetPage(handle);
  }
  FinishFrame(&sheet);
  return result;
}
