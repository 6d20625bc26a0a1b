// The combo box control: simple, drop-down and drop-down list combo boxes, owner-drawn ones,
// their edit and list. The program's messages never notify the parent; the user's clicks and
// keys do.
#include "user/control-private.h"

#include <algorithm>

namespace platform::user {

namespace {

// The id of a combo box's edit and list, as the system gives them.
constexpr int kEditId = 1001;
// Only a simple combo box's list carries this id. The drop-down list is a pop-up window, for which
// that CreateWindowExW argument means a menu, so it is given none.
constexpr int kListId = 1000;
// The selection field is this much higher than its text.
constexpr int kFieldPadding = 6;

// What one combo box keeps between messages, reached through ControlState. `edit` stays null for a
// drop-down list, and `list` is null before Create and again after WM_DESTROY, so code that uses
// either has to allow for null. `dropped` stays false for a simple combo box, whose list is always
// in view.
struct ComboState {
  HWND edit = nullptr;
  HWND list = nullptr;
  HFONT font = nullptr;
  // Includes kFieldPadding. A drop-down combo box's window is held to exactly this height.
  int fieldHeight = 0;
  // Field and list together, as the program sizes them: with 120 here and a field of 22, the list
  // gets 98 pixels.
  int droppedHeight = 0;
  // A lower bound for the dropped list's width; at 0 the list is as wide as the combo box.
  int droppedWidth = 0;
  bool dropped = false;
  bool focused = false;
  bool arrowPushed = false;
  bool settingText = false;  // the program sets the edit's text: no CBN_EDIT* for it
  bool extendedUi = false;
};

DWORD StyleOf(HWND window) { return static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE)); }
// The two low style bits are a number, not flags: CBS_SIMPLE is 1, CBS_DROPDOWN 2 and
// CBS_DROPDOWNLIST 3. Compare the result for equality, because testing a single bit would also
// match CBS_DROPDOWNLIST.
UINT KindOf(HWND window) { return StyleOf(window) & 3; }
bool IsOwnerDrawn(HWND window) {
  return (StyleOf(window) & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) != 0;
}
// An owner-drawn combo box without CBS_HASSTRINGS holds only the program's item data, so there is
// no text to put into its field.
bool HasStrings(HWND window) { return !IsOwnerDrawn(window) || (StyleOf(window) & CBS_HASSTRINGS); }

// The items and the selection live in the list alone; the combo box keeps no copy and asks here
// each time. Without a list the answer is CB_ERR, which has the same value as LB_ERR, so callers
// need one test for both cases.
LRESULT ToList(const ComboState& state, UINT message, WPARAM wParam, LPARAM lParam) {
  return state.list ? SendMessageW(state.list, message, wParam, lParam) : CB_ERR;
}

RECT FieldRect(HWND window, const ComboState& state) {
  RECT client = ClientRectOf(window);
  return MakeRect(0, 0, client.right, state.fieldHeight);
}

// The button lies inside the field's 2-pixel edge, as wide as a vertical scroll bar. In a field
// 100 wide with a 17-pixel scroll bar it spans 81 to 98. Painting and hit testing both use this
// rectangle, so they agree.
RECT ArrowRect(HWND window, const ComboState& state) {
  RECT field = FieldRect(window, state);
  int width = GetSystemMetrics(SM_CXVSCROLL);
  return MakeRect(field.right - 2 - width, 2, field.right - 2, field.bottom - 2);
}

// Where the selection's text (or the edit) stands in the field.
RECT TextRect(HWND window, const ComboState& state) {
  RECT field = Shrunk(FieldRect(window, state), 3, 3);
  // A simple combo box has no arrow, so its text may use the full width; the other kinds stop one
  // pixel short of the button.
  if (KindOf(window) != CBS_SIMPLE) field.right = ArrowRect(window, state).left - 1;
  return field;
}

// Asks for the length first, then reads the text into a buffer a few characters longer, which
// leaves room for the terminator, and trims it to the length reported by the second call. An index
// the list refuses gives an empty string.
std::u16string ItemText(const ComboState& state, int index) {
  LRESULT length = ToList(state, LB_GETTEXTLEN, index, 0);
  if (length < 0) return {};
  std::u16string text(static_cast<size_t>(length) + sizeof(ULONG_PTR), u'\0');
  length = ToList(state, LB_GETTEXT, index, reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<size_t>(std::max<LRESULT>(0, length)));
  return text;
}

int CurrentIndex(const ComboState& state) {
  return static_cast<int>(ToList(state, LB_GETCURSEL, 0, 0));
}

void Repaint(HWND window) { InvalidateRect(window, nullptr, FALSE); }

// The edit sends EN_UPDATE and EN_CHANGE while it handles WM_SETTEXT, before SendMessageW comes
// back. `settingText` is up for exactly that time, so ChildCommand does not report the program's
// text as the user's typing.
void SetEditText(ComboState& state, const std::u16string& text) {
  if (!state.edit) return;
  state.settingText = true;
  SendMessageW(state.edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
  state.settingText = false;
}

// The field shows the list's selection.
void UpdateField(HWND window, ComboState& state) {
  int current = CurrentIndex(state);
  // With no selection, or with items that have no strings, the field is emptied instead of keeping
  // the previous item's text.
  std::u16string text = current >= 0 && HasStrings(window) ? ItemText(state, current) : u"";
  if (state.edit) {
    SetEditText(state, text);
    if (GetFocus() == state.edit) SendMessageW(state.edit, EM_SETSEL, 0, -1);
  }
  // Goes to DefWindowProcW directly, because a WM_SETTEXT sent to the window would run the combo
  // box's own case, which searches the list and calls UpdateField again.
  DefWindowProcW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
  Repaint(window);
}

// Puts the edit into the text rectangle and a simple combo box's list under the field. It reads
// `fieldHeight`, so a new height must be stored first. With a client area of 100 by 120 and a
// field of 22, the simple list becomes 100 by 98.
void LayOut(HWND window, ComboState& state) {
  RECT client = ClientRectOf(window);
  if (state.edit) {
    RECT text = TextRect(window, state);
    MoveWindow(state.edit, text.left, text.top, text.right - text.left, text.bottom - text.top,
               TRUE);
  }
  if (KindOf(window) == CBS_SIMPLE && state.list) {
    MoveWindow(state.list, 0, state.fieldHeight, client.right,
               std::max(0, static_cast<int>(client.bottom) - state.fieldHeight), TRUE);
  }
}

// A drop-down combo box's own window is as high as its field; the rest is the list's.
void FitToField(HWND window, const ComboState& state) {
  if (KindOf(window) == CBS_SIMPLE) return;
  RECT rect = {};
  GetWindowRect(window, &rect);
  // The height passed equals `fieldHeight`, so the WM_WINDOWPOSCHANGING case does not mistake this
  // call for a new dropped height and `droppedHeight` survives.
  SetWindowPos(window, nullptr, 0, 0, rect.right - rect.left, state.fieldHeight,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Starts from the font's line height and lets the parent of an owner-drawn combo box change it
// through WM_MEASUREITEM, where item -1 means the field. The padding comes last: a measured height
// of 16 gives a field of 22.
void MeasureField(HWND window, ComboState& state) {
  int height = FontLineHeight(state.font);
  if (IsOwnerDrawn(window)) {
    MEASUREITEMSTRUCT measure = {};
    measure.CtlType = ODT_COMBOBOX;
    measure.CtlID = static_cast<UINT>(GetWindowLongPtrW(window, GWLP_ID));
    measure.itemID = static_cast<UINT>(-1);
    measure.itemHeight = static_cast<UINT>(height);
    if (HWND parent = GetParent(window)) {
      SendMessageW(parent, WM_MEASUREITEM, measure.CtlID, reinterpret_cast<LPARAM>(&measure));
    }
    height = static_cast<int>(measure.itemHeight);
  }
  state.fieldHeight = height + kFieldPadding;
}

// ---- Dropping the list ----

void ShowList(HWND window, ComboState& state, bool byUser) {
  if (KindOf(window) == CBS_SIMPLE || state.dropped || !state.list) return;
  // Sent before anything is measured or shown, so a parent that fills the list in answer to
  // CBN_DROPDOWN has its items in place when the list appears.
  if (byUser) NotifyParent(window, CBN_DROPDOWN);
  RECT rect = {};
  GetWindowRect(window, &rect);
  int width = std::max(static_cast<int>(rect.right - rect.left), state.droppedWidth);
  // The list gets what the field leaves of the dropped height, but at least one item and two
  // pixels for its border. With 120 and a field of 22 it is 98 high; with a dropped height of 30
  // and items of 16 it is 18, not 8.
  int height = std::max(state.droppedHeight - state.fieldHeight,
                        static_cast<int>(ToList(state, LB_GETITEMHEIGHT, 0, 0)) + 2);
  state.dropped = true;
  // The list is a pop-up, so it is placed in screen coordinates, directly under the window
  // rectangle. SWP_NOACTIVATE leaves the activation and the focus with the combo box, whose loss
  // of focus would close the list again.
  SetWindowPos(state.list, HWND_TOP, rect.left, rect.bottom, width, height,
               SWP_SHOWWINDOW | SWP_NOACTIVATE);
  int current = CurrentIndex(state);
  // Moves the list's caret to the selected item, so that the list opens at the current choice.
  if (current >= 0) ToList(state, LB_SETCARETINDEX, current, 0);
  Repaint(window);
}

// Closes the list: chosen (Enter, a click on an item) or cancelled (Escape, the focus leaving).
void CloseList(HWND window, ComboState& state, bool byUser, bool chosen) {
  if (!state.dropped) return;
  // Cleared before the window is hidden and the parent is told, so a nested call from one of those
  // steps ends at the test above and nothing is sent twice.
  state.dropped = false;
  ShowWindow(state.list, SW_HIDE);
  Repaint(window);
  if (!byUser) return;
  // `chosen` decides only which of the two codes goes out; the list's selection is left as it is.
  // CBN_CLOSEUP follows either one.
  NotifyParent(window, chosen ? CBN_SELENDOK : CBN_SELENDCANCEL);
  NotifyParent(window, CBN_CLOSEUP);
}

void ToggleList(HWND window, ComboState& state) {
  if (state.dropped) {
    // Closing by the arrow, F4 or Alt+arrow counts as choosing, so the parent gets CBN_SELENDOK.
    CloseList(window, state, true, true);
  } else {
    ShowList(window, state, true);
  }
}

// A key on the combo box (or its edit): the list's keys change the selection, F4 and Alt+arrow
// drop or close it, Enter and Escape close it. True when the key was the combo box's.
bool ComboKey(HWND window, ComboState& state, UINT key) {
  if (KindOf(window) == CBS_SIMPLE) {
    if (key == VK_UP || key == VK_DOWN || key == VK_PRIOR || key == VK_NEXT) {
      // The list moves its own selection and reports LBN_SELCHANGE, and ChildCommand then updates
      // the field and tells the parent. This path holds for the other kinds below too, even while
      // their list is hidden.
      SendMessageW(state.list, WM_KEYDOWN, key, 0);
      return true;
    }
    return false;
  }
  bool alt = IsKeyHeld(VK_MENU);
  if (key == VK_F4 || (alt && (key == VK_UP || key == VK_DOWN))) {
    ToggleList(window, state);
    return true;
  }
  if (state.dropped && (key == VK_RETURN || key == VK_ESCAPE)) {
    CloseList(window, state, true, key == VK_RETURN);
    return true;
  }
  // With the extended interface the Down key opens a closed list instead of moving the selection.
  // The test has to come before the switch, which would hand the key to the list.
  if (state.extendedUi && !state.dropped && key == VK_DOWN) {
    ShowList(window, state, true);
    return true;
  }
  switch (key) {
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT:
      SendMessageW(state.list, WM_KEYDOWN, key, 0);
      return true;
    case VK_HOME:
    case VK_END:
      if (state.edit) return false;  // the edit's caret moves
      SendMessageW(state.list, WM_KEYDOWN, key, 0);
      return true;
  }
  return false;
}

// ---- Painting ----

void DrawFieldItem(HWND window, const ComboState& state, HDC dc) {
  RECT text = TextRect(window, state);
  int current = CurrentIndex(state);
  bool enabled = IsWindowEnabled(window) != FALSE;
  bool highlighted = state.focused && !state.dropped && enabled;
  if (IsOwnerDrawn(window)) {
    DRAWITEMSTRUCT item = {};
    item.CtlType = ODT_COMBOBOX;
    item.CtlID = static_cast<UINT>(GetWindowLongPtrW(window, GWLP_ID));
    // With no selection this is -1 and the item data below is 0, so an owner that draws items must
    // be ready for an item that does not exist.
    item.itemID = static_cast<UINT>(current);
    item.itemAction = ODA_DRAWENTIRE;
    item.itemState = ODS_COMBOBOXEDIT;
    if (highlighted) item.itemState |= ODS_SELECTED | ODS_FOCUS;
    if (!enabled) item.itemState |= ODS_DISABLED;
    item.hwndItem = window;
    item.hDC = dc;
    item.rcItem = text;
    item.itemData = current >= 0 ? static_cast<ULONG_PTR>(ToList(state, LB_GETITEMDATA, current, 0))
                                 : 0;
    if (HWND parent = GetParent(window)) {
      SendMessageW(parent, WM_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item));
    }
    return;
  }
  if (highlighted) FillRect(dc, &text, GetSysColorBrush(COLOR_HIGHLIGHT));
  COLORREF oldColor = GetTextColor(dc);
  if (highlighted) SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
  std::u16string shown = current >= 0 ? ItemText(state, current) : u"";
  RECT inner = Shrunk(text, 2, 0);
  DrawControlText(dc, shown, &inner, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX, enabled);
  SetTextColor(dc, oldColor);
  if (highlighted) DrawFocusRect(dc, &text);
}

// Fills the inside of the field, then draws the edge, the arrow and, for a drop-down list, the
// selected item. The other kinds have an edit as a child window, which paints its own text over
// the field.
void Paint(HWND window, HDC dc, const ComboState& state) {
  bool enabled = IsWindowEnabled(window) != FALSE;
  RECT field = FieldRect(window, state);
  HBRUSH brush = ControlColorBrush(window, dc, enabled ? WM_CTLCOLOREDIT : WM_CTLCOLORSTATIC);
  HGDIOBJ oldFont = SelectObject(dc, ControlFont(state.font));
  RECT inside = Shrunk(field, 2, 2);
  FillRect(dc, &inside, brush);
  DrawEdge(dc, &field, EDGE_SUNKEN, BF_RECT);
  if (KindOf(window) != CBS_SIMPLE) {
    RECT arrow = ArrowRect(window, state);
    UINT flags = DFCS_SCROLLCOMBOBOX;
    if (state.arrowPushed || state.dropped) flags |= DFCS_PUSHED | DFCS_FLAT;
    if (!enabled) flags |= DFCS_INACTIVE;
    DrawFrameControl(dc, &arrow, DFC_SCROLL, flags);
  }
  if (KindOf(window) == CBS_DROPDOWNLIST) DrawFieldItem(window, state, dc);
  SelectObject(dc, oldFont);
}

// ---- Creation ----

void Create(HWND window, ComboState& state, const CREATESTRUCTW& create) {
  DWORD style = static_cast<DWORD>(create.style);
  UINT kind = style & 3;
  // The list's position, its height and the edit's rectangle are all computed from `fieldHeight`,
  // so the measuring has to come before either window is made.
  MeasureField(window, state);
  // The height given at creation covers field and list. It is kept here because FitToField later
  // shrinks the window of a drop-down combo box to the field alone.
  state.droppedHeight = create.cy;
  // LBS_NOTIFY makes the list report the user's choices, on which ChildCommand depends. The combo
  // box styles that concern items are then translated one by one to their list box counterparts.
  DWORD listStyle = LBS_COMBOBOX | LBS_NOTIFY | WS_VSCROLL;
  if (style & CBS_OWNERDRAWFIXED) listStyle |= LBS_OWNERDRAWFIXED;
  if (style & CBS_OWNERDRAWVARIABLE) listStyle |= LBS_OWNERDRAWVARIABLE;
  if (style & CBS_HASSTRINGS) listStyle |= LBS_HASSTRINGS;
  if (style & CBS_SORT) listStyle |= LBS_SORT;
  if (style & CBS_DISABLENOSCROLL) listStyle |= LBS_DISABLENOSCROLL;
  if (style & CBS_NOINTEGRALHEIGHT) listStyle |= LBS_NOINTEGRALHEIGHT;
  HINSTANCE instance = create.hInstance;
  if (kind == CBS_SIMPLE) {
    // A simple combo box's list is a field of its own, with the sunken edge.
    state.list = CreateWindowExW(WS_EX_CLIENTEDGE, kComboListClass, nullptr,
                                 WS_CHILD | WS_VISIBLE | listStyle, 0, state.fieldHeight, create.cx,
                                 std::max(0, create.cy - state.fieldHeight), window,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(kListId)), instance,
                                 window);
  } else {
    // The drop-down list is a pop-up of the combo box's top-level window, hidden until dropped.
    HWND owner = GetAncestor(window, GA_ROOT);
    state.list = CreateWindowExW(WS_EX_TOOLWINDOW, kComboListClass, nullptr,
                                 WS_POPUP | WS_BORDER | listStyle, 0, 0, create.cx,
                                 std::max(1, create.cy - state.fieldHeight), owner ? owner : window,
                                 nullptr, instance, window);
  }
  // A drop-down list gets no edit, and the null `edit` is what later selects its own handling of
  // focus, text and the Home and End keys.
  if (kind != CBS_DROPDOWNLIST) {
    DWORD editStyle = WS_CHILD | WS_VISIBLE;
    if (style & CBS_AUTOHSCROLL) editStyle |= ES_AUTOHSCROLL;
    if (style & CBS_UPPERCASE) editStyle |= ES_UPPERCASE;
    if (style & CBS_LOWERCASE) editStyle |= ES_LOWERCASE;
    RECT text = TextRect(window, state);
    state.edit = CreateWindowExW(0, u"Edit", nullptr, editStyle, text.left, text.top,
                                 text.right - text.left, text.bottom - text.top, window,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(kEditId)), instance,
                                 nullptr);
  }
}

// A combo box's edit: the combo box takes the keys that move its selection or drop its list.
LRESULT CALLBACK ComboEditWindowProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
  // Runs in place of EditWindowProc for the combo box's edit, and passes on whatever it does not
  // take. The state belongs to the parent window, so it is looked up there and used only when this
  // edit is the one recorded in it.
  HWND combo = GetParent(edit);
  ComboState* state = combo ? ControlState<ComboState>(combo) : nullptr;
  if (state && state->edit == edit) {
    if (message == WM_KEYDOWN && ComboKey(combo, *state, static_cast<UINT>(wParam))) return 0;
    // Of the system keys, only Up and Down with Alt are offered to the combo box. Others, such as
    // Alt+F4, go on to the edit's procedure and keep their usual meaning.
    if (message == WM_SYSKEYDOWN && (wParam == VK_UP || wParam == VK_DOWN) &&
        ComboKey(combo, *state, static_cast<UINT>(wParam))) {
      return 0;
    }
    if (message == WM_CHAR && (wParam == u'\r' || wParam == 0x1B) && state->dropped) return 0;
    if (message == WM_GETDLGCODE) {
      LRESULT code = EditWindowProc(edit, message, wParam, lParam);
      // While the list is down, Enter and Escape close it instead of the dialog.
      if (state->dropped) code |= DLGC_WANTMESSAGE;
      return code;
    }
  }
  return EditWindowProc(edit, message, wParam, lParam);
}

// Turns the notifications of the edit and the list into the combo box's own. The sender is told
// apart by the handle in lParam and the code is in the high word of wParam; codes not named here
// are dropped.
void ChildCommand(HWND window, ComboState& state, WPARAM wParam, LPARAM lParam) {
  HWND child = reinterpret_cast<HWND>(lParam);
  WORD code = HIWORD(wParam);
  if (child == state.edit) {
    switch (code) {
      case EN_UPDATE:
        if (!state.settingText) NotifyParent(window, CBN_EDITUPDATE);
        break;
      case EN_CHANGE:
        if (!state.settingText) {
          // The combo box's own text follows what the user typed.
          int length = GetWindowTextLengthW(state.edit);
          std::u16string text(static_cast<size_t>(length) + 1, u'\0');
          GetWindowTextW(state.edit, text.data(), length + 1);
          // Updated before CBN_EDITCHANGE, so that the stored window text already matches when the
          // parent reacts. The list's selection does not change with typing.
          DefWindowProcW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
          NotifyParent(window, CBN_EDITCHANGE);
        }
        break;
      case EN_SETFOCUS:
        state.focused = true;
        NotifyParent(window, CBN_SETFOCUS);
        break;
      case EN_KILLFOCUS:
        state.focused = false;
        // The list closes as cancelled first, so the parent sees CBN_SELENDCANCEL and CBN_CLOSEUP
        // before CBN_KILLFOCUS.
        CloseList(window, state, true, false);
        NotifyParent(window, CBN_KILLFOCUS);
        break;
    }
    return;
  }
  if (child == state.list) {
    switch (code) {
      case LBN_SELCHANGE:
        // The user chose in the list (a click, a key).
        UpdateField(window, state);
        // Follows UpdateField, so a parent that reads the combo box's text in answer to
        // CBN_SELCHANGE finds the new item's.
        NotifyParent(window, CBN_SELCHANGE);
        break;
      case LBN_DBLCLK:
        // With the list down this code means a final choice, so the list closes as chosen. A
        // simple combo box never sets `dropped` and passes the double click on to its parent.
        if (state.dropped) {
          CloseList(window, state, true, true);
        } else {
          NotifyParent(window, CBN_DBLCLK);
        }
        break;
    }
  }
}

// The edit and the list take the combo box's font; the field's height follows it unless the owner
// draws the items.
constexpr ControlDrawing kComboBoxDrawing = {
    .paint = [](HWND window, HDC dc) { Paint(window, dc, *ControlState<ComboState>(window)); },
    .repaint = Repaint,
    .fontChanged =
        [](HWND window, BOOL redraw) {
          ComboState& state = *ControlState<ComboState>(window);
          WPARAM font = reinterpret_cast<WPARAM>(state.font);
          if (state.edit) SendMessageW(state.edit, WM_SETFONT, font, redraw);
          if (state.list) SendMessageW(state.list, WM_SETFONT, font, redraw);
          if (!IsOwnerDrawn(window)) {
            MeasureField(window, state);
            FitToField(window, state);
          }
          // Needed even when FitToField resized nothing, because the text rectangle depends on the
          // field height just measured.
          LayOut(window, state);
        }};

}  // namespace

LRESULT CALLBACK ComboBoxWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  ComboState* state = nullptr;
  LRESULT shared = 0;
  // Messages common to the controls are answered here, and `state` is filled in for the rest. The
  // cases below use it unchecked, apart from WM_NCCREATE, which is where the state is made.
  if (SharedControlMessage(window, message, wParam, lParam, kComboBoxDrawing, &state, &shared))
    return shared;
  switch (message) {
    case WM_NCCREATE: {
      CreateControlState<ComboState>(window);
      // Scroll bar styles are for the list, which always has its bar: the combo box's frame
      // makes no room for one of its own. A border is the list's too: the combo box draws its
      // field's sunken edge itself.
      LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
      SetWindowLongPtrW(window, GWL_STYLE,
                        style & ~static_cast<LONG_PTR>(WS_VSCROLL | WS_HSCROLL | WS_BORDER));
      return DefWindowProcW(window, message, wParam, lParam);
    }
    case WM_CREATE: {
      const auto& create = *reinterpret_cast<const CREATESTRUCTW*>(lParam);
      Create(window, *state, create);
      // The edit is created with the standard class and redirected here, once `state->edit` is
      // set, since ComboEditWindowProc compares its window with that field.
      if (state->edit)
        SetWindowLongPtrW(state->edit, GWLP_WNDPROC,
                          reinterpret_cast<LONG_PTR>(ComboEditWindowProc));
      FitToField(window, *state);
      LayOut(window, *state);
      return 0;
    }
    case WM_DESTROY:
      // The drop-down list is a pop-up owned by the top-level window and would outlive the combo
      // box, so it is destroyed by hand; a simple combo box's list goes with its parent. Clearing
      // the handle makes later ToList calls answer CB_ERR.
      if (state->list && KindOf(window) != CBS_SIMPLE) DestroyWindow(state->list);
      state->list = nullptr;
      return 0;
    case WM_NCDESTROY:
      DestroyControlState<ComboState>(window);
      return DefWindowProcW(window, message, wParam, lParam);
    case WM_WINDOWPOSCHANGING: {
      // A new height of a drop-down combo box is its list's; the window keeps the field's.
      auto* position = reinterpret_cast<WINDOWPOS*>(lParam);
      if (KindOf(window) != CBS_SIMPLE && !(position->flags & SWP_NOSIZE) &&
          position->cy != state->fieldHeight) {
        // For a field of 22, a request for a height of 150 stores 150 and leaves the window at 22,
        // so the next ShowList makes the list 128 high.
        state->droppedHeight = position->cy;
        position->cy = state->fieldHeight;
      }
      return DefWindowProcW(window, message, wParam, lParam);
    }
    case WM_SIZE:
      LayOut(window, *state);
      return 0;
    case WM_GETDLGCODE: {
      LRESULT code = DLGC_WANTARROWS | DLGC_WANTCHARS;
      if (state->dropped) code |= DLGC_WANTMESSAGE;
      return code;
    }
    case WM_ENABLE:
      if (state->edit) EnableWindow(state->edit, static_cast<BOOL>(wParam));
      if (state->list) EnableWindow(state->list, static_cast<BOOL>(wParam));
      Repaint(window);
      return 0;
    case WM_SETFOCUS:
      // The edit takes the focus over and its EN_SETFOCUS sends CBN_SETFOCUS. The combo box itself
      // then gets WM_KILLFOCUS, which is ignored when there is an edit, so the parent sees one
      // gain and no false loss.
      if (state->edit) {
        SetFocus(state->edit);
        SendMessageW(state->edit, EM_SETSEL, 0, -1);
        return 0;
      }
      state->focused = true;
      Repaint(window);
      NotifyParent(window, CBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      if (state->edit) return 0;
      state->focused = false;
      CloseList(window, *state, true, false);
      Repaint(window);
      NotifyParent(window, CBN_KILLFOCUS);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      POINT point = PointOf(lParam);
      // A drop-down list opens on a click anywhere in its field, a drop-down combo box only on its
      // arrow, since the rest belongs to the edit. The focus is moved before the toggle, so that
      // opening the list is not followed by a change of focus.
      if (KindOf(window) == CBS_DROPDOWNLIST) {
        if (GetFocus() != window) SetFocus(window);
        if (Contains(FieldRect(window, *state), point)) ToggleList(window, *state);
      } else if (KindOf(window) == CBS_DROPDOWN) {
        if (GetFocus() != state->edit) SetFocus(state->edit);
        if (Contains(ArrowRect(window, *state), point)) ToggleList(window, *state);
      }
      return 0;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      if (ComboKey(window, *state, static_cast<UINT>(wParam))) return 0;
      return DefWindowProcW(window, message, wParam, lParam);
    case WM_CHAR:
      // A drop-down list moves to the item beginning with a typed character.
      if (KindOf(window) == CBS_DROPDOWNLIST && state->list) {
        SendMessageW(state->list, WM_CHAR, wParam, lParam);
      }
      return 0;
    case WM_COMMAND:
      ChildCommand(window, *state, wParam, lParam);
      return 0;
    case WM_SETTEXT: {
      const auto* text = reinterpret_cast<const char16_t*>(lParam);
      std::u16string value = text ? text : u"";
      if (state->edit) {
        SetEditText(*state, value);
        DefWindowProcW(window, WM_SETTEXT, 0, lParam);
        return TRUE;
      }
      // A drop-down list shows only its items: the text selects the item that has it.
      int found = static_cast<int>(ToList(*state, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                          reinterpret_cast<LPARAM>(value.c_str())));
      // Text that matches no item leaves the selection and the field as they were.
      if (found < 0) return CB_ERR;
      ToList(*state, LB_SETCURSEL, found, 0);
      UpdateField(window, *state);
      return TRUE;
    }
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH: {
      if (state->edit) return SendMessageW(state->edit, message, wParam, lParam);
      int current = CurrentIndex(*state);
      std::u16string text = current >= 0 ? ItemText(*state, current) : u"";
      if (message == WM_GETTEXTLENGTH) return static_cast<LRESULT>(text.size());
      if (wParam == 0 || !lParam) return 0;
      // One character of the buffer is kept for the terminator: a buffer of 4 takes "App" from
      // "Apple", and the result is 3.
      size_t copied = std::min(text.size(), static_cast<size_t>(wParam) - 1);
      auto* buffer = reinterpret_cast<char16_t*>(lParam);
      std::copy_n(text.begin(), copied, buffer);
      buffer[copied] = u'\0';
      return static_cast<LRESULT>(copied);
    }

    case CB_ADDSTRING:
      return ToList(*state, LB_ADDSTRING, wParam, lParam);
    case CB_INSERTSTRING:
      return ToList(*state, LB_INSERTSTRING, wParam, lParam);
    case CB_DELETESTRING: {
      // Compared before the deletion, because afterwards the list's selection no longer tells
      // whether this item was the current one.
      bool wasCurrent = static_cast<int>(wParam) == CurrentIndex(*state);
      LRESULT result = ToList(*state, LB_DELETESTRING, wParam, lParam);
      if (wasCurrent && result != LB_ERR) UpdateField(window, *state);
      return result;
    }
    case CB_RESETCONTENT:
      ToList(*state, LB_RESETCONTENT, 0, 0);
      UpdateField(window, *state);
      return CB_OKAY;
    case CB_GETCOUNT:
      return ToList(*state, LB_GETCOUNT, 0, 0);
    case CB_GETLBTEXT:
      return ToList(*state, LB_GETTEXT, wParam, lParam);
    case CB_GETLBTEXTLEN:
      return ToList(*state, LB_GETTEXTLEN, wParam, lParam);
    case CB_GETITEMDATA:
      return ToList(*state, LB_GETITEMDATA, wParam, lParam);
    case CB_SETITEMDATA:
      return ToList(*state, LB_SETITEMDATA, wParam, lParam);
    case CB_FINDSTRING:
      return ToList(*state, LB_FINDSTRING, wParam, lParam);
    case CB_FINDSTRINGEXACT:
      return ToList(*state, LB_FINDSTRINGEXACT, wParam, lParam);
    case CB_GETTOPINDEX:
      return ToList(*state, LB_GETTOPINDEX, 0, 0);
    case CB_SETTOPINDEX:
      return ToList(*state, LB_SETTOPINDEX, wParam, 0) == LB_ERR ? CB_ERR : CB_OKAY;
    case CB_INITSTORAGE:
      return ToList(*state, LB_INITSTORAGE, wParam, lParam);
    case CB_GETHORIZONTALEXTENT:
      return ToList(*state, LB_GETHORIZONTALEXTENT, 0, 0);
    case CB_SETHORIZONTALEXTENT:
      return ToList(*state, LB_SETHORIZONTALEXTENT, wParam, 0);
    case CB_SETCURSEL: {
      LRESULT result = ToList(*state, LB_SETCURSEL, wParam, 0);
      // Runs whatever the result is: setting -1 removes the selection and answers LB_ERR, yet the
      // field still has to be emptied.
      UpdateField(window, *state);
      return result;
    }
    case CB_GETCURSEL:
      return ToList(*state, LB_GETCURSEL, 0, 0);
    case CB_SELECTSTRING: {
      LRESULT found = ToList(*state, LB_FINDSTRING, wParam, lParam);
      if (found < 0) return CB_ERR;
      ToList(*state, LB_SETCURSEL, static_cast<WPARAM>(found), 0);
      UpdateField(window, *state);
      return found;
    }
    case CB_SHOWDROPDOWN:
      if (wParam) {
        // A list opened or closed by the program sends the parent none of the drop-down or
        // close-up notifications, hence `byUser` is false in both calls.
        ShowList(window, *state, false);
      } else {
        CloseList(window, *state, false, false);
      }
      return TRUE;
    case CB_GETDROPPEDSTATE:
      return state->dropped;
    case CB_GETDROPPEDCONTROLRECT: {
      if (!lParam) return CB_ERR;
      RECT rect = {};
      GetWindowRect(window, &rect);
      if (KindOf(window) != CBS_SIMPLE)
        rect.bottom = rect.top + std::max(state->droppedHeight, state->fieldHeight);
      *reinterpret_cast<RECT*>(lParam) = rect;
      return TRUE;
    }
    case CB_SETITEMHEIGHT: {
      int height = static_cast<int>(lParam);
      if (height <= 0 || height > 255) return CB_ERR;
      // -1 is the selection field.
      if (static_cast<int>(wParam) == -1) {
        // The program's height is for the text alone, so 20 makes a field of 26. CB_GETITEMHEIGHT
        // takes the padding off again and answers 20.
        state->fieldHeight = height + kFieldPadding;
        FitToField(window, *state);
        LayOut(window, *state);
        Repaint(window);
        return CB_OKAY;
      }
      return ToList(*state, LB_SETITEMHEIGHT, wParam, lParam);
    }
    case CB_GETITEMHEIGHT:
      if (static_cast<int>(wParam) == -1) return state->fieldHeight - kFieldPadding;
      return ToList(*state, LB_GETITEMHEIGHT, wParam, 0);
    case CB_LIMITTEXT:
      if (state->edit) SendMessageW(state->edit, EM_LIMITTEXT, wParam, 0);
      return TRUE;
    case CB_GETEDITSEL:
      if (!state->edit) return CB_ERR;
      return SendMessageW(state->edit, EM_GETSEL, wParam, lParam);
    case CB_SETEDITSEL:
      if (!state->edit) return CB_ERR;
      // Both ends are packed as 16-bit values. Going through short keeps 0xFFFF as -1, so a start
      // of 0 with an end of -1 selects all the text instead of stopping at 65535.
      SendMessageW(state->edit, EM_SETSEL, static_cast<WPARAM>(static_cast<short>(LOWORD(lParam))),
                   static_cast<LPARAM>(static_cast<short>(HIWORD(lParam))));
      return TRUE;
    case CB_SETEXTENDEDUI:
      state->extendedUi = wParam != 0;
      return CB_OKAY;
    case CB_GETEXTENDEDUI:
      return state->extendedUi;
    case CB_SETDROPPEDWIDTH:
      // Only stored here; ShowList applies it the next time the list drops, and only if it exceeds
      // the combo box's own width.
      state->droppedWidth = static_cast<int>(wParam);
      return state->droppedWidth;
    case CB_GETDROPPEDWIDTH: {
      RECT rect = {};
      GetWindowRect(window, &rect);
      return std::max(state->droppedWidth, static_cast<int>(rect.right - rect.left));
    }
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

}  // namespace platform::user
