// The list box control: single, multiple and extended selection, sorted lists, tab stops,
// several columns, owner-drawn items of fixed or variable height, and the list a combo box shows.
// The program's messages never notify the parent; the user's clicks and keys do (LBS_NOTIFY).
#include "user/control-private.h"

#include <algorithm>

namespace platform::user {

namespace {

// One of these belongs to each list window: WM_NCCREATE makes it and WM_NCDESTROY frees it, and
// the helpers below work on it rather than on globals.
struct ListBoxState {
  ListItems items;
  HFONT font = nullptr;
  // Pixels, at least 1. It is the height of all items in a fixed list, and in a variable one the
  // fallback for an item that has no height of its own.
  int itemHeight = 16;
  bool focused = false;
  // True from a press on an item until the button is released or the capture is lost; only then do
  // mouse moves select.
  bool tracking = false;
  std::vector<int> tabStops;  // pixels
  // Pixels; zero or less makes each column half the client area wide.
  int columnWidth = 0;
  // Pixels. In a list of one column, an extent larger than the client area widens the items'
  // rectangles.
  int horizontalExtent = 0;
  int scrollX = 0;
  HWND combo = nullptr;  // the combo box whose list this is
  // The scroll bars the list was created with; each is shown only while there is something to
  // scroll (always with LBS_DISABLENOSCROLL).
  bool verticalBar = false;
  bool horizontalBar = false;
};

DWORD StyleOf(HWND window) { return static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE)); }
bool IsOwnerDrawn(HWND window) {
  return (StyleOf(window) & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0;
}
bool IsVariable(HWND window) { return (StyleOf(window) & LBS_OWNERDRAWVARIABLE) != 0; }
// Owner-drawn lists without LBS_HASSTRINGS keep only the items' data.
bool HasStrings(HWND window) { return !IsOwnerDrawn(window) || (StyleOf(window) & LBS_HASSTRINGS); }
bool IsMultiColumn(HWND window) { return (StyleOf(window) & LBS_MULTICOLUMN) != 0; }

// Owner-draw messages and notifications go to the combo box's parent about the combo box for a
// combo box's list, else to the parent about the list box.
HWND OwnerOf(HWND window, const ListBoxState& state) {
  // For a combo box's list this is the parent of the combo box, so the program's window gets the
  // owner-draw messages as if the combo box had sent them.
  return GetParent(state.combo ? state.combo : window);
}
HWND ItemWindowOf(HWND window, const ListBoxState& state) {
  return state.combo ? state.combo : window;
}
UINT ControlType(const ListBoxState& state) { return state.combo ? ODT_COMBOBOX : ODT_LISTBOX; }
UINT ControlId(HWND window, const ListBoxState& state) {
  return static_cast<UINT>(GetWindowLongPtrW(ItemWindowOf(window, state), GWLP_ID));
}

void Notify(HWND window, const ListBoxState& state, WORD code) {
  if (state.combo) {
    // The combo box hears of its list's events and tells its parent what it means.
    SendMessageW(state.combo, WM_COMMAND, MAKEWPARAM(GetWindowLongPtrW(window, GWLP_ID), code),
                 reinterpret_cast<LPARAM>(window));
    // A combo box's list never reaches the LBS_NOTIFY test below: the combo box needs its events
    // whatever the list's style.
    return;
  }
  // Focus changes and lack of space are told even without LBS_NOTIFY. LBN_ERRSPACE is a negative
  // number, so it has to be cut to a WORD before it can equal the unsigned code.
  bool always = code == LBN_SETFOCUS || code == LBN_KILLFOCUS ||
                code == static_cast<WORD>(LBN_ERRSPACE);
  if (always || (StyleOf(window) & LBS_NOTIFY)) NotifyParent(window, code);
}

// An index that is not valid gets the common height instead of failing; LB_GETITEMRECT on an empty
// list depends on that.
int ItemHeightOf(HWND window, const ListBoxState& state, int index) {
  if (IsVariable(window) && state.items.Valid(index) && state.items.Item(index).height > 0) {
    return state.items.Item(index).height;
  }
  return state.itemHeight;
}

int RowsPerColumn(HWND window, const ListBoxState& state) {
  RECT client = ClientRectOf(window);
  // Only whole rows count: a client area 100 high with items of 16 has 6 rows. The result is at
  // least 1, so callers can divide by it even when the window has no height.
  return std::max(1, static_cast<int>(client.bottom - client.top) / std::max(1, state.itemHeight));
}

int ColumnWidth(HWND window, const ListBoxState& state) {
  if (state.columnWidth > 0) return state.columnWidth;
  RECT client = ClientRectOf(window);
  return std::max(1, static_cast<int>(client.right - client.left) / 2);
}

// The item's rectangle in client coordinates (it may lie outside the client area).
RECT ItemRect(HWND window, const ListBoxState& state, int index) {
  RECT client = ClientRectOf(window);
  int top = state.items.TopIndex();
  if (IsMultiColumn(window)) {
    int rows = RowsPerColumn(window, state);
    int width = ColumnWidth(window, state);
    // The division has to round down for items before the top one as well, which plain integer
    // division does not do. With 5 rows and top 10, item 8 gives -1 - (10 - 8 - 1) / 5 = -1, then
    // row 8 - 10 + 5 = 3: the fourth row of the column left of the client area.
    int column = (index - top) >= 0 ? (index - top) / rows : -1 - (top - index - 1) / rows;
    int row = index - top - column * rows;
    return MakeRect(column * width, row * state.itemHeight, (column + 1) * width,
                    (row + 1) * state.itemHeight);
  }
  // Heights may differ from item to item, so the position is summed from the top item, whose y is
  // 0. The cost grows with the distance from the top item.
  int y = 0;
  if (index >= top) {
    for (int other = top; other < index; ++other) y += ItemHeightOf(window, state, other);
  } else {
    // Items above the top one get negative positions, one height for each item in between.
    for (int other = index; other < top; ++other) y -= ItemHeightOf(window, state, other);
  }
  // An item is at least as wide as the client area, so the highlight reaches the right edge even
  // behind a short text.
  int right = std::max(static_cast<int>(client.right), state.horizontalExtent);
  return MakeRect(-state.scrollX, y, right - state.scrollX, y + ItemHeightOf(window, state, index));
}

int ItemAt(HWND window, const ListBoxState& state, POINT point) {
  // Starts at the top item, so items scrolled out above are never hit. A point beyond the last
  // item gives -1.
  for (int index = state.items.TopIndex(); index < state.items.Count(); ++index) {
    RECT rect = ItemRect(window, state, index);
    // In a single column all later items lie lower still. With several columns the next item may
    // start again at the top, so the search goes on.
    if (rect.top > ClientRectOf(window).bottom && !IsMultiColumn(window)) break;
    if (Contains(rect, point)) return index;
  }
  return -1;
}

// How many whole items the client area shows from the top one.
int VisibleCount(HWND window, const ListBoxState& state) {
  // With several columns this is the room there is, whole columns times rows, however many items
  // exist. It is a multiple of the rows, which ShowItem and Scroll need to keep columns aligned.
  if (IsMultiColumn(window)) {
    RECT client = ClientRectOf(window);
    int columns =
        std::max(1, static_cast<int>(client.right - client.left) / ColumnWidth(window, state));
    return columns * RowsPerColumn(window, state);
  }
  // In a single column the items themselves are counted, so the result depends on the current top
  // item. Heights of 20, 30 and 40 in a client area of 60 add up to 20, 50 and 90, which makes 2.
  RECT client = ClientRectOf(window);
  int height = 0, count = 0;
  for (int index = state.items.TopIndex(); index < state.items.Count(); ++index) {
    height += ItemHeightOf(window, state, index);
    if (height > client.bottom - client.top) break;
    ++count;
  }
  // At least 1, even for an empty list or a top item taller than the client area, so that pages
  // are never empty.
  return std::max(1, count);
}

void UpdateScrollBar(HWND window, ListBoxState& state) {
  bool multiColumn = IsMultiColumn(window);
  // A list of several columns scrolls sideways and uses only its horizontal bar, any other list
  // only its vertical one. A list created without the bar it would use gets none.
  if (!(multiColumn ? state.horizontalBar : state.verticalBar)) return;
  SCROLLINFO info = {sizeof info, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 0, 0, 0, 0};
  // With this style a bar that has nothing to scroll is disabled instead of hidden.
  if (StyleOf(window) & LBS_DISABLENOSCROLL) info.fMask |= SIF_DISABLENOSCROLL;
  if (multiColumn) {
    int rows = RowsPerColumn(window, state);
    // Here the bar counts columns, not items. 11 items in 5 rows give (11 + 4) / 5 - 1 = 2, the
    // columns 0 to 2; an empty list would give -1, hence the lower limit of 0.
    info.nMax = std::max(0, (state.items.Count() + rows - 1) / rows - 1);
    info.nPage = static_cast<UINT>(std::max(1, VisibleCount(window, state) / rows));
    info.nPos = state.items.TopIndex() / rows;
  } else {
    // The farthest position of a bar is nMax - nPage + 1. With 10 items of which 4 are visible it
    // is 9 - 4 + 1 = 6, the same limit that Scroll sets for the top item.
    info.nMax = std::max(0, state.items.Count() - 1);
    info.nPage = static_cast<UINT>(VisibleCount(window, state));
    info.nPos = state.items.TopIndex();
  }
  SetScrollInfo(window, multiColumn ? SB_HORZ : SB_VERT, &info, TRUE);
}

void Repaint(HWND window) { InvalidateRect(window, nullptr, TRUE); }

void ListChanged(HWND window, ListBoxState& state) {
  // To be called after any change to the number of items, their heights or the top item, as all
  // three go into the bar's range, page or position.
  UpdateScrollBar(window, state);
  Repaint(window);
}

// Scrolls so that the item is shown whole.
void ShowItem(HWND window, ListBoxState& state, int index) {
  // The caret may be -1 when nothing has been chosen yet; there is nothing to show then.
  if (!state.items.Valid(index)) return;
  int top = state.items.TopIndex();
  if (IsMultiColumn(window)) {
    int rows = RowsPerColumn(window, state);
    int visible = VisibleCount(window, state);
    // Rounds down to the first item of the column: with 5 rows, item 8 makes item 5 the top one.
    if (index < top) state.items.SetTopIndex(index / rows * rows);
    // Makes the item's column the last visible one. With 5 rows, 10 visible and top 0, item 12
    // gives (2 + 1) * 5 - 10 = 5, so columns 1 and 2 are shown. The top index stays a multiple of
    // the rows.
    if (index >= top + visible) state.items.SetTopIndex((index / rows + 1) * rows - visible);
  } else {
    if (index < top) {
      state.items.SetTopIndex(index);
    } else {
      // Moves on one item at a time, because with variable heights the number of visible items
      // changes with each new top item. It ends at the latest when the item itself is the top one,
      // even if it is too tall to fit.
      while (index >= state.items.TopIndex() + VisibleCount(window, state) &&
             state.items.TopIndex() < index) {
        state.items.SetTopIndex(state.items.TopIndex() + 1);
      }
    }
  }
  // Repaints only when the list really scrolled; callers that changed the selection or the caret
  // repaint for themselves.
  if (state.items.TopIndex() != top) ListChanged(window, state);
}

// ---- Owner drawing ----

void MeasureItem(HWND window, ListBoxState& state, int index) {
  MEASUREITEMSTRUCT measure = {};
  measure.CtlType = ControlType(state);
  measure.CtlID = ControlId(window, state);
  measure.itemID = static_cast<UINT>(index);
  // The current height is filled in beforehand, so an owner that does not answer leaves it as it
  // is.
  measure.itemHeight = static_cast<UINT>(state.itemHeight);
  measure.itemWidth = static_cast<UINT>(ClientRectOf(window).right);
  // WM_CREATE asks for the height before there are any items, so the data is 0 in that case.
  measure.itemData = state.items.Valid(index) ? state.items.Item(index).data : 0;
  if (HWND owner = OwnerOf(window, state)) {
    SendMessageW(owner, WM_MEASUREITEM, measure.CtlID, reinterpret_cast<LPARAM>(&measure));
  }
  // The answer belongs to one item in a variable list, else to the whole list. It is raised to at
  // least 1: a height of 0 in an item would mean that it has none, and the common height is used
  // as a divisor.
  if (state.items.Valid(index) && IsVariable(window)) {
    state.items.Item(index).height = std::max(1, static_cast<int>(measure.itemHeight));
  } else {
    state.itemHeight = std::max(1, static_cast<int>(measure.itemHeight));
  }
}

// Has to run while the item is still in the list, since its data is read from there. The index
// must be valid; it is not checked here.
void DeleteItemData(HWND window, const ListBoxState& state, int index) {
  if (!IsOwnerDrawn(window)) return;
  DELETEITEMSTRUCT remove = {};
  remove.CtlType = ControlType(state);
  remove.CtlID = ControlId(window, state);
  remove.itemID = static_cast<UINT>(index);
  remove.hwndItem = ItemWindowOf(window, state);
  remove.itemData = state.items.Item(index).data;
  if (HWND owner = OwnerOf(window, state)) {
    SendMessageW(owner, WM_DELETEITEM, remove.CtlID, reinterpret_cast<LPARAM>(&remove));
  }
}

// ---- Painting ----

// The index-th tab stop: the ones set, then more at the default spacing; a single one set is
// the spacing of them all.
int TabStopAt(const std::vector<int>& stops, int index, int defaultSpacing) {
  int count = static_cast<int>(stops.size());
  // Stops are pixels counted from the start of the text, not from the edge of the window.
  if (count == 0) return defaultSpacing * (index + 1);
  // A single stop of 30 gives 30, 60, 90 and so on. The minimum of 1 keeps the stops growing,
  // without which the search in DrawItemText would not end.
  if (count == 1) return std::max(1, stops[0]) * (index + 1);
  if (index < count) return stops[index];
  // With stops 40 and 100 and a default spacing of 56, index 2 gives 100 + 56 * 1 = 156 and index
  // 3 gives 212.
  return stops.back() + defaultSpacing * (index - count + 1);
}

void DrawItemText(HWND window, const ListBoxState& state, HDC dc, const std::u16string& text,
                  const RECT& rect) {
  int x = rect.left + 2;
  bool tabs = (StyleOf(window) & LBS_USETABSTOPS) != 0;
  size_t start = 0;
  int stop = 0;
  TEXTMETRICW metrics = {};
  GetTextMetricsW(dc, &metrics);
  // Centers the line in the item; a font taller than the item starts at its top edge instead of
  // above it.
  int y = rect.top + std::max(0, static_cast<int>(rect.bottom - rect.top - metrics.tmHeight) / 2);
  while (true) {
    // Without LBS_USETABSTOPS the whole text is drawn in one piece, tab characters included.
    size_t tab = tabs ? text.find(u'\t', start) : std::u16string::npos;
    size_t end = tab == std::u16string::npos ? text.size() : tab;
    TextOutW(dc, x, y, text.c_str() + start, static_cast<int>(end - start));
    if (tab == std::u16string::npos) break;
    SIZE extent = {};
    GetTextExtentPoint32W(dc, text.c_str() + start, static_cast<int>(end - start), &extent);
    // Measured from the start of the text, as the tab stops are.
    int reached = x + extent.cx - (rect.left + 2);
    // Without stops of its own a list has one every eight average characters: 56 pixels for an
    // average width of 7.
    int spacing = 8 * std::max(1, static_cast<int>(metrics.tmAveCharWidth));
    // Stops the text has already reached are passed over. With stops at 40, 80 and 120, a first
    // part 50 wide continues at 80, and the next tab looks from 120 on because the counter is
    // kept. A part ending exactly on a stop goes to the one after it.
    int next = TabStopAt(state.tabStops, stop++, spacing);
    while (next <= reached) next = TabStopAt(state.tabStops, stop++, spacing);
    x = rect.left + 2 + next;
    start = tab + 1;
  }
}

void DrawItem(HWND window, const ListBoxState& state, HDC dc, int index, UINT action) {
  RECT rect = ItemRect(window, state, index);
  bool selected = state.items.IsSelected(index);
  bool focus = state.focused && index == state.items.CaretIndex();
  // For a combo box's list it is the combo box that counts as enabled or disabled, not the list.
  bool enabled = IsWindowEnabled(ItemWindowOf(window, state)) != FALSE;
  // The owner draws the whole item, selection and focus included; nothing is drawn here before or
  // after it.
  if (IsOwnerDrawn(window)) {
    DRAWITEMSTRUCT item = {};
    item.CtlType = ControlType(state);
    item.CtlID = ControlId(window, state);
    item.itemID = static_cast<UINT>(index);
    item.itemAction = action;
    if (selected) item.itemState |= ODS_SELECTED;
    if (focus) item.itemState |= ODS_FOCUS;
    if (!enabled) item.itemState |= ODS_DISABLED;
    // The list window itself, also for a combo box's list, where CtlID is the combo box's: the
    // rectangle below is in the list's client coordinates.
    item.hwndItem = window;
    item.hDC = dc;
    item.rcItem = rect;
    item.itemData = state.items.Item(index).data;
    if (HWND owner = OwnerOf(window, state)) {
      SendMessageW(owner, WM_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item));
    }
    return;
  }
  COLORREF oldText = GetTextColor(dc);
  if (selected) {
    FillRect(dc, &rect, GetSysColorBrush(COLOR_HIGHLIGHT));
    SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
  }
  // Comes after the highlight so that the gray text wins for a selected item in a disabled list.
  if (!enabled) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  // An opaque background would paint the text's own background color over the highlight.
  int oldMode = SetBkMode(dc, TRANSPARENT);
  DrawItemText(window, state, dc, state.items.Item(index).text, rect);
  SetBkMode(dc, oldMode);
  SetTextColor(dc, oldText);
  if (focus) DrawFocusRect(dc, &rect);
}

void Paint(HWND window, HDC dc, const ListBoxState& state) {
  RECT client = ClientRectOf(window);
  HWND colorWindow = ItemWindowOf(window, state);
  HBRUSH brush = ControlColorBrush(colorWindow, dc, WM_CTLCOLORLISTBOX);
  FillRect(dc, &client, brush);
  // Selected before any item is drawn, because DrawItemText measures with the font in the device
  // context and owners draw with it too. It is put back at the end.
  HGDIOBJ oldFont = SelectObject(dc, ControlFont(state.font));
  for (int index = state.items.TopIndex(); index < state.items.Count(); ++index) {
    RECT rect = ItemRect(window, state, index);
    // Items run downward and then to the right, so with several columns only an item past the
    // right edge ends the painting; one that is merely too low is skipped.
    if (rect.left >= client.right || rect.top >= client.bottom) {
      if (!IsMultiColumn(window) || rect.left >= client.right) break;
      continue;
    }
    DrawItem(window, state, dc, index, ODA_DRAWENTIRE);
  }
  // An empty focused list shows the focus on its first line.
  if (state.focused && state.items.Count() == 0) {
    RECT focus = MakeRect(0, 0, client.right, state.itemHeight);
    DrawFocusRect(dc, &focus);
  }
  SelectObject(dc, oldFont);
}

// ---- Adding and removing ----

std::u16string StringOf(LPARAM lParam) {
  // A null pointer counts as an empty string.
  const auto* text = reinterpret_cast<const char16_t*>(lParam);
  return text ? std::u16string(text) : std::u16string();
}

// The place a sorted owner-drawn list without strings gives an item: asked of the owner.
int ComparedPlace(HWND window, const ListBoxState& state, ULONG_PTR data) {
  HWND owner = OwnerOf(window, state);
  // The new item goes before the first item it sorts ahead of, or to the end if there is none.
  // Items that compare equal keep the order they were added in: a new 20 among 10, 20, 20, 30
  // lands at index 3.
  int place = state.items.Count();
  for (int index = 0; index < state.items.Count(); ++index) {
    COMPAREITEMSTRUCT compare = {};
    compare.CtlType = ControlType(state);
    compare.CtlID = ControlId(window, state);
    compare.hwndItem = ItemWindowOf(window, state);
    // The new item is not in the list yet, so it has no index to give.
    compare.itemID1 = static_cast<UINT>(-1);
    compare.itemData1 = data;
    compare.itemID2 = static_cast<UINT>(index);
    compare.itemData2 = state.items.Item(index).data;
    compare.dwLocaleId = GetUserDefaultLCID();
    // Without an owner each comparison says "after", which puts the item at the end.
    LRESULT order = owner ? SendMessageW(owner, WM_COMPAREITEM, compare.CtlID,
                                         reinterpret_cast<LPARAM>(&compare))
                          : 1;
    // Cut to int so that a 32-bit -1 still counts as negative when it arrives without its sign in
    // the wider LRESULT.
    if (static_cast<int>(order) < 0) {
      place = index;
      break;
    }
  }
  return place;
}

// An insertAt of -2 is the mark LB_ADDSTRING passes for "let the list choose the place". Only then
// does LBS_SORT matter; LB_INSERTSTRING puts the item where it is told, even in a sorted list.
LRESULT AddItem(HWND window, ListBoxState& state, int insertAt, LPARAM lParam) {
  bool strings = HasStrings(window);
  std::u16string text = strings ? StringOf(lParam) : std::u16string();
  // In a list without strings lParam is the item's data itself and must not be read as a pointer
  // to text.
  ULONG_PTR data = strings ? 0 : static_cast<ULONG_PTR>(lParam);
  int index;
  if (insertAt == -2) {  // LB_ADDSTRING
    if ((StyleOf(window) & LBS_SORT) && !strings) {
      index = state.items.Insert(ComparedPlace(window, state, data), std::move(text), data);
    } else if (StyleOf(window) & LBS_SORT) {
      index = state.items.Add(std::move(text), data);
    } else {
      // An index of -1 appends.
      index = state.items.Insert(-1, std::move(text), data);
    }
  } else {
    index = state.items.Insert(insertAt, std::move(text), data);
  }
  if (index < 0) return LB_ERR;
  // Only after the insertion, because the owner is given the item's index and data and its answer
  // is stored in the item.
  if (IsVariable(window)) MeasureItem(window, state, index);
  ListChanged(window, state);
  return index;
}

LRESULT GetText(const ListBoxState& state, HWND window, int index, LPARAM buffer) {
  if (!state.items.Valid(index) || !buffer) return LB_ERR;
  if (!HasStrings(window)) {
    *reinterpret_cast<ULONG_PTR*>(buffer) = state.items.Item(index).data;
    // The caller's buffer receives the data value, and the length matches what LB_GETTEXTLEN
    // answers for such a list.
    return sizeof(ULONG_PTR);
  }
  const std::u16string& text = state.items.Item(index).text;
  auto* out = reinterpret_cast<char16_t*>(buffer);
  std::copy(text.begin(), text.end(), out);
  // The buffer must hold one character more than LB_GETTEXTLEN tells: the terminator is written
  // but not counted in the result.
  out[text.size()] = u'\0';
  return static_cast<LRESULT>(text.size());
}

// ---- What the user does ----

void UserSelected(HWND window, ListBoxState& state, bool changed) {
  // Keys, typed characters and clicks all end here. The list is scrolled and marked for repainting
  // even if only the caret moved, but the parent hears only of a changed selection, and hears of
  // it last, when the list is already up to date.
  ShowItem(window, state, state.items.CaretIndex());
  Repaint(window);
  if (changed) Notify(window, state, LBN_SELCHANGE);
}

void KeyDown(HWND window, ListBoxState& state, UINT key) {
  if (StyleOf(window) & LBS_WANTKEYBOARDINPUT) {
    if (HWND owner = OwnerOf(window, state)) {
      // The owner may take over the key: -2 means it has dealt with it, 0 or more names the item
      // to move to, and -1 leaves the key to the code below.
      LRESULT answer = SendMessageW(owner, WM_VKEYTOITEM, MAKEWPARAM(key, state.items.CaretIndex()),
                                    reinterpret_cast<LPARAM>(window));
      if (answer == -2) return;
      if (answer >= 0) {
        bool changed = state.items.MoveByKey(static_cast<int>(answer), false, false);
        UserSelected(window, state, changed);
        return;
      }
    }
  }
  int count = state.items.Count();
  if (count == 0) return;
  int caret = std::max(0, state.items.CaretIndex());
  // One item less than fits, so that an item of the old page stays in view: 8 visible items make a
  // step of 7.
  int page = std::max(1, VisibleCount(window, state) - 1);
  int rows = IsMultiColumn(window) ? RowsPerColumn(window, state) : 1;
  int target = -1;
  switch (key) {
    case VK_UP:
      target = caret - 1;
      break;
    case VK_DOWN:
      // Without a caret the first Down goes to item 0; counting from the substituted 0 would skip
      // it.
      target = state.items.CaretIndex() < 0 ? 0 : caret + 1;
      break;
    case VK_LEFT:
      // With several columns the item beside this one is a whole column of rows away.
      target = IsMultiColumn(window) ? caret - rows : caret - 1;
      break;
    case VK_RIGHT:
      target = IsMultiColumn(window) ? caret + rows : caret + 1;
      break;
    case VK_PRIOR:
      target = caret - page;
      break;
    case VK_NEXT:
      target = caret + page;
      break;
    case VK_HOME:
      target = 0;
      break;
    case VK_END:
      target = count - 1;
      break;
    case VK_SPACE:
      // Space acts on the caret item without moving, so it must not go on to the move below.
      if (state.items.ToggleCaret()) UserSelected(window, state, true);
      return;
    default:
      return;
  }
  // Steps past either end stop at the end: from item 8 of 10, a page of 7 gives 15, which becomes
  // 9.
  target = std::clamp(target, 0, count - 1);
  bool changed = state.items.MoveByKey(target, IsKeyHeld(VK_SHIFT), IsKeyHeld(VK_CONTROL));
  UserSelected(window, state, changed);
}

// A typed character moves to the next item beginning with it.
void TypedCharacter(HWND window, ListBoxState& state, char16_t character) {
  // Control characters such as Enter, Tab and Backspace also arrive as WM_CHAR and must not start
  // a search.
  if (character < 0x20 || !HasStrings(window)) return;
  char16_t prefix[] = {character, 0};
  // The search starts from the caret rather than the top of the list, so typing a letter again can
  // go on from the item just found.
  int found = state.items.Find(state.items.CaretIndex(), prefix, false);
  if (found < 0) return;
  bool changed = state.items.MoveByKey(found, false, false);
  UserSelected(window, state, changed);
}

void Scroll(HWND window, ListBoxState& state, WORD code, int thumb) {
  int rows = IsMultiColumn(window) ? RowsPerColumn(window, state) : 1;
  int top = state.items.TopIndex();
  // With several columns a page is the whole visible area, already a multiple of the rows; taking
  // one off would break the alignment.
  int page = std::max(1, VisibleCount(window, state) - (IsMultiColumn(window) ? 0 : 1));
  int target = top;
  switch (code) {
    case SB_LINEUP:
      target = top - rows;
      break;
    case SB_LINEDOWN:
      target = top + rows;
      break;
    case SB_PAGEUP:
      target = top - page;
      break;
    case SB_PAGEDOWN:
      target = top + page;
      break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
      // With several columns the bar's position is a column number, so this reverses the division
      // in UpdateScrollBar.
      target = thumb * rows;
      break;
    case SB_TOP:
      target = 0;
      break;
    case SB_BOTTOM:
      // Deliberately past the end; the limit below brings it back to the last full page.
      target = state.items.Count();
      break;
    default:
      return;
  }
  // The last top index that still fills the view. With several columns it is rounded up to the
  // start of a column: 23 items, 5 rows and 10 visible give 13, which becomes 15, and columns 3
  // and 4 show the items up to 22.
  int highest = std::max(0, state.items.Count() - VisibleCount(window, state));
  if (IsMultiColumn(window)) highest = (highest + rows - 1) / rows * rows;
  target = std::clamp(target, 0, highest);
  if (target != top) {
    state.items.SetTopIndex(target);
    ListChanged(window, state);
  }
}

void Create(HWND window, ListBoxState& state, const CREATESTRUCTW& create) {
  DWORD style = static_cast<DWORD>(create.style);
  ListSelection selection = ListSelection::Single;
  // The order settles combined styles: LBS_NOSEL wins over the others, and LBS_EXTENDEDSEL over
  // LBS_MULTIPLESEL.
  if (style & LBS_NOSEL) {
    selection = ListSelection::None;
  } else if (style & LBS_EXTENDEDSEL) {
    selection = ListSelection::Extended;
  } else if (style & LBS_MULTIPLESEL) {
    selection = ListSelection::Multiple;
  }
  state.items = ListItems(selection, (style & LBS_SORT) != 0);
  // Kept from creation, so that a bar hidden for lack of items is still known to belong to the
  // list.
  state.verticalBar = (style & WS_VSCROLL) != 0;
  state.horizontalBar = (style & WS_HSCROLL) != 0;
  // No font has been set yet, so the height is that of the default one; an owner-drawn list
  // replaces it when it measures.
  state.itemHeight = FontLineHeight(nullptr);
  // A combo box's list is created with the combo box as its creation data.
  if (style & LBS_COMBOBOX) state.combo = static_cast<HWND>(create.lpCreateParams);
  (void)window;
}

// The items' height follows the font unless the owner draws them.
constexpr ControlDrawing kListBoxDrawing = {
    .paint = [](HWND window, HDC dc) { Paint(window, dc, *ControlState<ListBoxState>(window)); },
    .repaint = Repaint,
    .fontChanged =
        [](HWND window, BOOL) {
          ListBoxState& state = *ControlState<ListBoxState>(window);
          // An owner-drawn list keeps the height its owner gave. The bar is updated in either
          // case, since a new height changes how many items fit.
          if (!IsOwnerDrawn(window)) state.itemHeight = FontLineHeight(state.font);
          UpdateScrollBar(window, state);
        },
    .ownScrollBars = true};

}  // namespace

// Messages common to the controls are handled first, and that call also fetches the state. The
// cases below use the state without checking it, so it has to exist from WM_NCCREATE, which makes
// it, until WM_NCDESTROY.
LRESULT CALLBACK ListBoxWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  ListBoxState* state = nullptr;
  LRESULT shared = 0;
  if (SharedControlMessage(window, message, wParam, lParam, kListBoxDrawing, &state, &shared))
    return shared;
  switch (message) {
    case WM_NCCREATE:
      Create(window, *CreateControlState<ListBoxState>(window),
             *reinterpret_cast<const CREATESTRUCTW*>(lParam));
      return DefWindowProcW(window, message, wParam, lParam);
    case WM_CREATE:
      // A fixed owner-drawn list asks its owner once for the items' height.
      if (IsOwnerDrawn(window) && !IsVariable(window)) MeasureItem(window, *state, 0);
      UpdateScrollBar(window, *state);
      return 0;
    case WM_NCDESTROY:
      DestroyControlState<ListBoxState>(window);
      return DefWindowProcW(window, message, wParam, lParam);
    case WM_DESTROY:
      // The owner is told of each item here, while the state still exists; WM_NCDESTROY comes
      // later and frees it.
      for (int index = 0; index < state->items.Count(); ++index)
        DeleteItemData(window, *state, index);
      return 0;
    case WM_GETDLGCODE:
      // Keeps a dialog from using the arrow keys and characters for its own navigation.
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SIZE:
      UpdateScrollBar(window, *state);
      return 0;
    case WM_ENABLE:
      Repaint(window);
      return 0;
    case WM_SETFOCUS:
      state->focused = true;
      Repaint(window);
      Notify(window, *state, LBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      state->focused = false;
      Repaint(window);
      Notify(window, *state, LBN_KILLFOCUS);
      return 0;
    case WM_LBUTTONDOWN: {
      // A combo box's list leaves the focus where it is.
      if (!state->combo && GetFocus() != window) SetFocus(window);
      int index = ItemAt(window, *state, PointOf(lParam));
      if (index < 0) return 0;
      state->tracking = true;
      // With the capture the release arrives even if the mouse has left the window, so tracking
      // cannot stay on by mistake.
      SetCapture(window);
      bool changed =
          state->items.Click(index, (wParam & MK_SHIFT) != 0, (wParam & MK_CONTROL) != 0);
      UserSelected(window, *state, changed);
      return 0;
    }
    case WM_MOUSEMOVE:
      // Dragging moves the selection only in a single-selection list; in the other kinds only the
      // press counts.
      if (state->tracking && state->items.Selection() == ListSelection::Single) {
        int index = ItemAt(window, *state, PointOf(lParam));
        // Without this test each small movement over the same item would click it again.
        if (index >= 0 && index != state->items.Current()) {
          bool changed = state->items.Click(index, false, false);
          UserSelected(window, *state, changed);
        }
      }
      return 0;
    case WM_LBUTTONUP:
      if (state->tracking) {
        // Cleared before the capture is released, which itself sends WM_CAPTURECHANGED to this
        // window.
        state->tracking = false;
        if (GetCapture() == window) ReleaseCapture();
        // A combo box's list closes when the user lets go over an item.
        if (state->combo && ItemAt(window, *state, PointOf(lParam)) >= 0) {
          Notify(window, *state, LBN_DBLCLK);
        }
      }
      return 0;
    case WM_CAPTURECHANGED:
      // Another window may take the capture before the button is released; the drag ends without a
      // notification.
      state->tracking = false;
      return 0;
    case WM_LBUTTONDBLCLK:
      // The second press of a double click is a press like the first (in a multiple-selection
      // list it toggles the item again) before the double click is told; a combo box's list
      // only tells it.
      if (!state->combo) ListBoxWindowProc(window, WM_LBUTTONDOWN, wParam, lParam);
      // A double click on the empty area below the items is not told.
      if (ItemAt(window, *state, PointOf(lParam)) >= 0) Notify(window, *state, LBN_DBLCLK);
      return 0;
    case WM_KEYDOWN:
      KeyDown(window, *state, static_cast<UINT>(wParam));
      return 0;
    case WM_CHAR:
      TypedCharacter(window, *state, static_cast<char16_t>(wParam));
      return 0;
    case WM_VSCROLL:
    case WM_HSCROLL:
      Scroll(window, *state, LOWORD(wParam), HIWORD(wParam));
      return 0;

    case LB_ADDSTRING:
      return AddItem(window, *state, -2, lParam);
    case LB_INSERTSTRING:
      return AddItem(window, *state, static_cast<int>(wParam), lParam);
    case LB_DELETESTRING: {
      int index = static_cast<int>(wParam);
      if (!state->items.Valid(index)) return LB_ERR;
      // Before the deletion, because the owner is sent the item's data.
      DeleteItemData(window, *state, index);
      state->items.Delete(index);
      ListChanged(window, *state);
      return state->items.Count();
    }
    case LB_RESETCONTENT:
      for (int index = 0; index < state->items.Count(); ++index)
        DeleteItemData(window, *state, index);
      state->items.Clear();
      ListChanged(window, *state);
      return LB_OKAY;
    case LB_INITSTORAGE:
      // Nothing is reserved; the answer simply confirms the number of items asked for.
      return static_cast<LRESULT>(wParam);
    case LB_GETCOUNT:
      return state->items.Count();
    case LB_GETTEXT:
      return GetText(*state, window, static_cast<int>(wParam), lParam);
    case LB_GETTEXTLEN: {
      int index = static_cast<int>(wParam);
      if (!state->items.Valid(index)) return LB_ERR;
      return HasStrings(window) ? static_cast<LRESULT>(state->items.Item(index).text.size())
                                : static_cast<LRESULT>(sizeof(ULONG_PTR));
    }
    case LB_GETITEMDATA: {
      int index = static_cast<int>(wParam);
      if (!state->items.Valid(index)) return LB_ERR;
      return static_cast<LRESULT>(state->items.Item(index).data);
    }
    case LB_SETITEMDATA: {
      int index = static_cast<int>(wParam);
      if (!state->items.Valid(index)) return LB_ERR;
      // The list is neither sorted again nor repainted.
      state->items.Item(index).data = static_cast<ULONG_PTR>(lParam);
      return TRUE;
    }
    case LB_SETCURSEL: {
      int index = static_cast<int>(wParam);
      if (state->items.Selection() != ListSelection::Single) return LB_ERR;
      state->items.SetCurrent(index);
      // An invalid index such as -1 has been handed to SetCurrent all the same; ShowItem ignores
      // it and the answer is LB_ERR. The parent is not notified.
      ShowItem(window, *state, index);
      Repaint(window);
      return state->items.Valid(index) ? index : LB_ERR;
    }
    case LB_GETCURSEL:
      return state->items.Current() >= 0 ? state->items.Current() : LB_ERR;
    case LB_SETSEL: {
      if (!state->items.SetSelected(static_cast<int>(lParam), wParam != 0)) return LB_ERR;
      // The index is in lParam and the new state in wParam. A negative index stands for all items
      // and leaves the caret where it is.
      if (static_cast<int>(lParam) >= 0) state->items.SetCaretIndex(static_cast<int>(lParam));
      Repaint(window);
      return LB_OKAY;
    }
    case LB_GETSEL: {
      int index = static_cast<int>(wParam);
      if (!state->items.Valid(index)) return LB_ERR;
      return state->items.IsSelected(index) ? 1 : 0;
    }
    case LB_GETSELCOUNT:
      if (state->items.Selection() == ListSelection::Single) return LB_ERR;
      return state->items.SelectedCount();
    case LB_GETSELITEMS: {
      if (state->items.Selection() == ListSelection::Single || !lParam) return LB_ERR;
      std::vector<int> selected = state->items.SelectedIndices();
      // Never writes more than the caller has room for: 5 selected items and room for 3 give the
      // first 3 and the answer 3.
      size_t count = std::min(selected.size(), static_cast<size_t>(wParam));
      std::copy_n(selected.begin(), count, reinterpret_cast<int*>(lParam));
      return static_cast<LRESULT>(count);
    }
    case LB_SELITEMRANGE:
    case LB_SELITEMRANGEEX: {
      if (state->items.Selection() == ListSelection::Single ||
          state->items.Selection() == ListSelection::None) {
        return LB_ERR;
      }
      int first, last;
      bool select;
      if (message == LB_SELITEMRANGE) {
        select = wParam != 0;
        // Both ends share lParam here, 16 bits each; LB_SELITEMRANGEEX has a whole parameter for
        // each.
        first = LOWORD(lParam);
        last = HIWORD(lParam);
      } else {
        // A first index above the last deselects the range.
        first = static_cast<int>(wParam);
        last = static_cast<int>(lParam);
        // First 7 and last 3 deselect items 3 to 7; the swap below then puts the ends in order.
        select = first <= last;
      }
      if (first > last) std::swap(first, last);
      // Both ends are included, and whatever lies outside the list is left out without an error.
      for (int index = std::max(0, first); index <= last && index < state->items.Count(); ++index) {
        state->items.SetSelected(index, select);
      }
      Repaint(window);
      return LB_OKAY;
    }
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT:
    case LB_SELECTSTRING: {
      if (!HasStrings(window)) {
        // Without strings the items' data are compared.
        for (int index = 0; index < state->items.Count(); ++index) {
          if (state->items.Item(index).data == static_cast<ULONG_PTR>(lParam)) return index;
        }
        return LB_ERR;
      }
      int found = state->items.Find(static_cast<int>(wParam), StringOf(lParam),
                                    message == LB_FINDSTRINGEXACT);
      if (found < 0) return LB_ERR;
      if (message == LB_SELECTSTRING) {
        if (state->items.Selection() == ListSelection::Single) {
          state->items.SetCurrent(found);
        } else {
          // With multiple selection only the caret moves to the found item, with no call to select
          // it.
          state->items.SetCaretIndex(found);
        }
        ShowItem(window, *state, found);
        Repaint(window);
      }
      return found;
    }
    case LB_GETTOPINDEX:
      return state->items.TopIndex();
    case LB_SETTOPINDEX:
      // 0 is accepted even when it is not a valid index, so that it works on an empty list.
      if (!state->items.Valid(static_cast<int>(wParam)) && wParam != 0) return LB_ERR;
      state->items.SetTopIndex(static_cast<int>(wParam));
      ListChanged(window, *state);
      return LB_OKAY;
    case LB_GETCARETINDEX:
      // A list without a caret also answers 0, so this cannot be told from a caret on the first
      // item.
      return state->items.CaretIndex() >= 0 ? state->items.CaretIndex() : 0;
    case LB_SETCARETINDEX:
      if (!state->items.Valid(static_cast<int>(wParam))) return LB_ERR;
      state->items.SetCaretIndex(static_cast<int>(wParam));
      ShowItem(window, *state, static_cast<int>(wParam));
      Repaint(window);
      return LB_OKAY;
    case LB_GETANCHORINDEX:
      return state->items.AnchorIndex();
    case LB_SETANCHORINDEX:
      if (!state->items.Valid(static_cast<int>(wParam))) return LB_ERR;
      state->items.SetAnchorIndex(static_cast<int>(wParam));
      return LB_OKAY;
    case LB_SETITEMHEIGHT: {
      int height = LOWORD(lParam);
      // Heights from 1 to 255 are accepted.
      if (height <= 0 || height > 255) return LB_ERR;
      int index = static_cast<int>(wParam);
      // Only a variable list looks at the index; otherwise the height applies to all items.
      if (IsVariable(window)) {
        if (!state->items.Valid(index)) return LB_ERR;
        state->items.Item(index).height = height;
      } else {
        state->itemHeight = height;
      }
      ListChanged(window, *state);
      return LB_OKAY;
    }
    case LB_GETITEMHEIGHT: {
      int index = static_cast<int>(wParam);
      if (IsVariable(window) && !state->items.Valid(index)) return LB_ERR;
      return ItemHeightOf(window, *state, index);
    }
    case LB_GETITEMRECT: {
      int index = static_cast<int>(wParam);
      // An empty list still answers for index 0, with the rectangle its first item would have at
      // the common height.
      if (!lParam || (!state->items.Valid(index) && !(index == 0 && state->items.Count() == 0))) {
        return LB_ERR;
      }
      *reinterpret_cast<RECT*>(lParam) = ItemRect(window, *state, index);
      return 1;
    }
    case LB_ITEMFROMPOINT: {
      POINT point = PointOf(lParam);
      int index = ItemAt(window, *state, point);
      bool outside = index < 0;
      // A point on no item names the last one and sets the high word to 1; an empty list gives
      // index 0 with the same mark.
      if (outside) index = std::max(0, state->items.Count() - 1);
      return MAKELRESULT(index, outside ? 1 : 0);
    }
    case LB_SETTABSTOPS: {
      // Tab stops come in dialog template units: a quarter of the font's average width.
      HDC dc = CreateCompatibleDC(nullptr);
      HGDIOBJ old = SelectObject(dc, ControlFont(state->font));
      SIZE extent = {};
      GetTextExtentPoint32W(dc, u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52,
                            &extent);
      SelectObject(dc, old);
      DeleteDC(dc);
      // The 52 letters' width divided by 26 is twice their average; adding 1 before halving rounds
      // it. A width of 364 gives 14, then 15 / 2 = 7.
      int baseUnit = (extent.cx / 26 + 1) / 2;
      state->tabStops.clear();
      const int* stops = reinterpret_cast<const int*>(lParam);
      // Without stops they are two units apart.
      if (wParam == 0 || !stops) {
        // One entry is enough, since TabStopAt repeats a single stop. With a base unit of 7 it is
        // (14 + 2) / 4 = 4 pixels.
        state->tabStops.push_back((2 * baseUnit + 2) / 4);
      } else {
        for (WPARAM index = 0; index < wParam; ++index) {
          // Adding 2 rounds to the nearest pixel: a stop of 32 units with a base unit of 7 gives
          // (224 + 2) / 4 = 56.
          state->tabStops.push_back((stops[index] * baseUnit + 2) / 4);
        }
      }
      Repaint(window);
      return TRUE;
    }
    case LB_SETCOLUMNWIDTH:
      state->columnWidth = static_cast<int>(wParam);
      // The width decides how many columns fit, so the bar's page changes with it.
      ListChanged(window, *state);
      return 0;
    case LB_GETHORIZONTALEXTENT:
      return state->horizontalExtent;
    case LB_SETHORIZONTALEXTENT:
      state->horizontalExtent = static_cast<int>(wParam);
      if (StyleOf(window) & WS_HSCROLL) {
        SCROLLINFO info = {sizeof info,
                           SIF_RANGE | SIF_PAGE,
                           0,
                           std::max(0, state->horizontalExtent - 1),
                           static_cast<UINT>(ClientRectOf(window).right),
                           0,
                           0};
        SetScrollInfo(window, SB_HORZ, &info, TRUE);
      }
      Repaint(window);
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

}  // namespace platform::user
