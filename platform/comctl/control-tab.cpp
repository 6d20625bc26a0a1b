// The tab control: a strip of tabs (on one row, or on several with TCS_MULTILINE) above the body
// its owner puts its pages in, drawn in the classic look. A click or an arrow key changes the
// selection with TCN_SELCHANGING (which the owner can refuse) and TCN_SELCHANGE; TCM_SETCURSEL
// changes it silently.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "comctl/comctl-private.h"

namespace platform::comctl {

namespace {

struct TabItem {
  std::u16string text;
  int image = -1;
  LPARAM parameter = 0;
  DWORD state = 0;
  bool rightToLeft = false;
  RECT rect{};  // in the control's client area, as the item stands unselected
};

struct TabState {
  std::vector<TabItem> items;
  int selected = -1;
  int rows = 1;
  HFONT font = nullptr;
  HIMAGELIST images = nullptr;
};

TabState* StateOf(HWND window) { return ControlState<TabState>(window); }

HFONT FontOf(const TabState& state) {
  return state.font ? state.font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

int TextHeightOf(HWND window, const TabState& state) {
  HDC dc = GetDC(window);
  HGDIOBJ old = SelectObject(dc, FontOf(state));
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  SelectObject(dc, old);
  ReleaseDC(window, dc);
  return metrics.tmHeight;
}

// The strip starts below the top so that the selected tab can stand out above the others.
constexpr int kStripTop = 2;
constexpr int kStripLeft = 2;
constexpr int kTextPadding = 6;  // on each side of a tab's text
constexpr int kTabExtraHeight = 6;
constexpr int kBodyInset = 4;  // from the body's edge to the display area

int TabHeightOf(HWND window, const TabState& state) {
  return TextHeightOf(window, state) + kTabExtraHeight;
}

int ImageWidthOf(const TabState& state, const TabItem& item);

// The items' rectangles and the row count, from the texts, the font and the control's width.
void Layout(HWND window, TabState* state) {
  RECT client{};
  GetClientRect(window, &client);
  int height = TabHeightOf(window, *state);
  bool multiline = GetWindowLongPtrW(window, GWL_STYLE) & TCS_MULTILINE;
  HDC dc = GetDC(window);
  HGDIOBJ old = SelectObject(dc, FontOf(*state));
  int x = kStripLeft, row = 0;
  for (TabItem& item : state->items) {
    SIZE extent{};
    GetTextExtentPoint32W(dc, item.text.c_str(), static_cast<int>(item.text.size()), &extent);
    int width = extent.cx + 2 * kTextPadding + ImageWidthOf(*state, item);
    if (multiline && x > kStripLeft && x + width > client.right - kStripLeft) {
      x = kStripLeft;
      ++row;
    }
    item.rect = {x, kStripTop + row * height, x + width, kStripTop + (row + 1) * height};
    x += width;
  }
  SelectObject(dc, old);
  ReleaseDC(window, dc);
  state->rows = row + 1;
}

// The room a tab's image takes before its text, with the space after it; 0 without one.
constexpr int kImageGap = 3;
int ImageWidthOf(const TabState& state, const TabItem& item) {
  int width = 0, height = 0;
  if (!state.images || item.image < 0 || !ImageList_GetIconSize(state.images, &width, &height))
    return 0;
  return width + kImageGap;
}

int BodyTopOf(HWND window, const TabState& state) {
  return kStripTop + state.rows * TabHeightOf(window, state);
}

LRESULT Notify(HWND window, UINT code) {
  NMHDR header{window, static_cast<UINT_PTR>(GetDlgCtrlID(window)), code};
  return SendMessageW(GetParent(window), WM_NOTIFY, header.idFrom,
                      reinterpret_cast<LPARAM>(&header));
}

void Select(HWND window, TabState* state, int index) {
  state->selected = index;
  InvalidateRect(window, nullptr, TRUE);
}

// A selection the user makes: the owner may refuse it before, and hears of it after.
void SelectByUser(HWND window, TabState* state, int index) {
  if (index == state->selected) return;
  if (Notify(window, TCN_SELCHANGING)) return;
  if (!IsWindow(window)) return;
  Select(window, state, index);
  Notify(window, TCN_SELCHANGE);
}

int HitTest(const TabState& state, POINT point) {
  // The selected tab stands out over its neighbours, so it is tried first.
  if (state.selected >= 0) {
    RECT rect = state.items[static_cast<size_t>(state.selected)].rect;
    InflateRect(&rect, 2, 0);
    rect.top -= 2;
    if (PtInRect(&rect, point)) return state.selected;
  }
  for (size_t i = 0; i < state.items.size(); ++i)
    if (PtInRect(&state.items[i].rect, point)) return static_cast<int>(i);
  return -1;
}

// ---- Drawing ----

void FillColour(HDC dc, int left, int top, int right, int bottom, int colour) {
  RECT rect{left, top, right, bottom};
  FillRect(dc, &rect, GetSysColorBrush(colour));
}

// The body: a raised frame below the strip.
void DrawBody(HDC dc, const RECT& body) {
  FillColour(dc, body.left, body.top, body.right, body.top + 1, COLOR_BTNHIGHLIGHT);
  FillColour(dc, body.left, body.top, body.left + 1, body.bottom, COLOR_BTNHIGHLIGHT);
  FillColour(dc, body.right - 1, body.top, body.right, body.bottom, COLOR_3DDKSHADOW);
  FillColour(dc, body.left, body.bottom - 1, body.right, body.bottom, COLOR_3DDKSHADOW);
  FillColour(dc, body.right - 2, body.top + 1, body.right - 1, body.bottom - 1, COLOR_BTNSHADOW);
  FillColour(dc, body.left + 1, body.bottom - 2, body.right - 1, body.bottom - 1, COLOR_BTNSHADOW);
}

// A tab: highlight on the left and the top with cut corners, shadows on the right; open at the
// bottom, where the selected tab runs into the body.
void DrawTab(HDC dc, const RECT& tab) {
  FillColour(dc, tab.left, tab.top, tab.right, tab.bottom, COLOR_BTNFACE);
  FillColour(dc, tab.left, tab.top + 2, tab.left + 1, tab.bottom, COLOR_BTNHIGHLIGHT);
  FillColour(dc, tab.left + 1, tab.top + 1, tab.left + 2, tab.top + 2, COLOR_BTNHIGHLIGHT);
  FillColour(dc, tab.left + 2, tab.top, tab.right - 2, tab.top + 1, COLOR_BTNHIGHLIGHT);
  FillColour(dc, tab.right - 2, tab.top + 1, tab.right - 1, tab.bottom, COLOR_BTNSHADOW);
  FillColour(dc, tab.right - 1, tab.top + 2, tab.right, tab.bottom, COLOR_3DDKSHADOW);
}

// The tab's image, when it has one, then its text, centred together in the tab.
void DrawTabContents(HWND window, HDC dc, const TabState& state, const TabItem& item, RECT rect) {
  int imageWidth = ImageWidthOf(state, item);
  if (imageWidth) {
    int width = 0, height = 0;
    ImageList_GetIconSize(state.images, &width, &height);
    ImageList_Draw(state.images, item.image, dc, rect.left + kTextPadding,
                   (rect.top + rect.bottom - height) / 2, ILD_TRANSPARENT);
    rect.left += imageWidth;
  }
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(IsWindowEnabled(window) ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
  UINT format = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
  if (item.rightToLeft) format |= DT_RTLREADING;
  DrawTextW(dc, item.text.c_str(), static_cast<int>(item.text.size()), &rect, format);
}

void Paint(HWND window, HDC dc, TabState* state) {
  RECT client{};
  GetClientRect(window, &client);
  FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
  RECT body{client.left, BodyTopOf(window, *state), client.right, client.bottom};
  DrawBody(dc, body);
  HGDIOBJ old = SelectObject(dc, FontOf(*state));
  for (size_t i = 0; i < state->items.size(); ++i) {
    if (static_cast<int>(i) == state->selected) continue;
    const TabItem& item = state->items[i];
    DrawTab(dc, item.rect);
    DrawTabContents(window, dc, *state, item, item.rect);
  }
  if (state->selected >= 0) {
    const TabItem& item = state->items[static_cast<size_t>(state->selected)];
    RECT tab = item.rect;
    InflateRect(&tab, 2, 0);
    tab.top -= 2;
    tab.bottom += 1;  // over the body's top line
    DrawTab(dc, tab);
    RECT text = item.rect;
    OffsetRect(&text, 0, -1);
    DrawTabContents(window, dc, *state, item, text);
    if (GetFocus() == window) {
      InflateRect(&text, -3, -3);
      DrawFocusRect(dc, &text);
    }
  }
  SelectObject(dc, old);
}

// ---- The items ----

void CopyItemIn(TabItem* item, const TCITEMW& description) {
  if (description.mask & TCIF_TEXT)
    item->text = description.pszText ? std::u16string(description.pszText) : std::u16string();
  if (description.mask & TCIF_IMAGE) item->image = description.iImage;
  if (description.mask & TCIF_PARAM) item->parameter = description.lParam;
  if (description.mask & TCIF_RTLREADING) item->rightToLeft = true;
  if (description.mask & TCIF_STATE)
    item->state = (item->state & ~description.dwStateMask) |
                  (description.dwState & description.dwStateMask);
}

void CopyItemOut(const TabItem& item, TCITEMW* description) {
  if ((description->mask & TCIF_TEXT) && description->pszText && description->cchTextMax > 0) {
    size_t length = std::min(item.text.size(), static_cast<size_t>(description->cchTextMax - 1));
    item.text.copy(description->pszText, length);
    description->pszText[length] = u'\0';
  }
  if (description->mask & TCIF_IMAGE) description->iImage = item.image;
  if (description->mask & TCIF_PARAM) description->lParam = item.parameter;
  if (description->mask & TCIF_STATE) description->dwState = item.state & description->dwStateMask;
}

bool ValidIndex(const TabState& state, WPARAM index) {
  return static_cast<INT_PTR>(index) >= 0 && index < state.items.size();
}

LRESULT InsertItem(HWND window, TabState* state, WPARAM wParam, const TCITEMW* description) {
  INT_PTR index = static_cast<INT_PTR>(wParam);
  if (!description || index < 0) return -1;
  if (static_cast<size_t>(index) > state->items.size())
    index = static_cast<INT_PTR>(state->items.size());
  TabItem item;
  CopyItemIn(&item, *description);
  state->items.insert(state->items.begin() + index, item);
  // The first tab becomes the selected one; one inserted before the selection moves it along.
  if (state->selected < 0 && state->items.size() == 1)
    state->selected = 0;
  else if (state->selected >= index)
    ++state->selected;
  Layout(window, state);
  InvalidateRect(window, nullptr, TRUE);
  return index;
}

LRESULT DeleteItem(HWND window, TabState* state, WPARAM index) {
  if (!ValidIndex(*state, index)) return FALSE;
  state->items.erase(state->items.begin() + static_cast<INT_PTR>(index));
  int deleted = static_cast<int>(index);
  if (state->selected == deleted)
    state->selected = -1;
  else if (state->selected > deleted)
    --state->selected;
  Layout(window, state);
  InvalidateRect(window, nullptr, TRUE);
  return TRUE;
}

// The display area of a window rectangle (or, with `larger`, the window rectangle of a display
// area), in the caller's coordinates.
void AdjustRect(HWND window, const TabState& state, bool larger, RECT* rect) {
  int top = BodyTopOf(window, state) + kBodyInset;
  int sign = larger ? -1 : 1;
  rect->left += sign * kBodyInset;
  rect->top += sign * top;
  rect->right -= sign * kBodyInset;
  rect->bottom -= sign * kBodyInset;
}

// An arrow key moves the selection to the neighbouring tab, as a click there would.
void KeyDown(HWND window, TabState* state, WPARAM key) {
  NMTCKEYDOWN keyDown{};
  keyDown.hdr = {window, static_cast<UINT_PTR>(GetDlgCtrlID(window)), TCN_KEYDOWN};
  keyDown.wVKey = static_cast<WORD>(key);
  SendMessageW(GetParent(window), WM_NOTIFY, keyDown.hdr.idFrom,
               reinterpret_cast<LPARAM>(&keyDown));
  if (!IsWindow(window) || state->items.empty()) return;
  int last = static_cast<int>(state->items.size()) - 1;
  int target = state->selected;
  if (key == VK_LEFT || key == VK_UP)
    target = target > 0 ? target - 1 : 0;
  else if (key == VK_RIGHT || key == VK_DOWN)
    target = target < last ? target + 1 : last;
  else
    return;
  SelectByUser(window, state, target);
}

}  // namespace

LRESULT CALLBACK TabControlWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // WM_PAINT fills the whole control; a new font lays the tabs out again.
  static const ControlDrawing kDrawing{[](HWND w, HDC dc) { Paint(w, dc, StateOf(w)); },
                                       [](HWND w) { InvalidateRect(w, nullptr, TRUE); },
                                       [](HWND w, BOOL) { Layout(w, StateOf(w)); }};
  TabState* state = nullptr;
  LRESULT answer = 0;
  if (SharedControlMessage(window, message, wParam, lParam, kDrawing, &state, &answer))
    return answer;
  switch (message) {
    case WM_NCCREATE:
      CreateControlState<TabState>(window);
      return DefWindowProcW(window, message, wParam, lParam);
    case WM_NCDESTROY:
      DestroyControlState<TabState>(window);
      return DefWindowProcW(window, message, wParam, lParam);
    case WM_SIZE:
      Layout(window, state);
      InvalidateRect(window, nullptr, TRUE);
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_ENABLE:
      InvalidateRect(window, nullptr, TRUE);
      return 0;
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS;
    case WM_NCHITTEST: {
      // Outside its tabs the control lets the point through, to the pages its owner puts over
      // its body.
      POINT point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      ScreenToClient(window, &point);
      return HitTest(*state, point) < 0 ? HTTRANSPARENT : HTCLIENT;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      POINT point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      int index = HitTest(*state, point);
      if (index < 0) return 0;
      if (!(GetWindowLongPtrW(window, GWL_STYLE) & TCS_FOCUSNEVER)) SetFocus(window);
      SelectByUser(window, state, index);
      if (IsWindow(window)) Notify(window, NM_CLICK);
      return 0;
    }
    case WM_KEYDOWN:
      KeyDown(window, state, wParam);
      return 0;
    case TCM_GETITEMCOUNT:
      return static_cast<LRESULT>(state->items.size());
    case TCM_INSERTITEMW:
      return InsertItem(window, state, wParam, reinterpret_cast<const TCITEMW*>(lParam));
    case TCM_GETITEMW:
      if (!ValidIndex(*state, wParam) || !lParam) return FALSE;
      CopyItemOut(state->items[wParam], reinterpret_cast<TCITEMW*>(lParam));
      return TRUE;
    case TCM_SETITEMW:
      if (!ValidIndex(*state, wParam) || !lParam) return FALSE;
      CopyItemIn(&state->items[wParam], *reinterpret_cast<const TCITEMW*>(lParam));
      Layout(window, state);
      InvalidateRect(window, nullptr, TRUE);
      return TRUE;
    case TCM_DELETEITEM:
      return DeleteItem(window, state, wParam);
    case TCM_DELETEALLITEMS:
      state->items.clear();
      state->selected = -1;
      Layout(window, state);
      InvalidateRect(window, nullptr, TRUE);
      return TRUE;
    case TCM_GETCURSEL:
      return state->selected;
    case TCM_SETCURSEL: {
      if (!ValidIndex(*state, wParam)) return -1;
      int previous = state->selected;
      Select(window, state, static_cast<int>(wParam));
      return previous;
    }
    case TCM_GETITEMRECT:
      if (!ValidIndex(*state, wParam) || !lParam) return FALSE;
      *reinterpret_cast<RECT*>(lParam) = state->items[wParam].rect;
      return TRUE;
    case TCM_HITTEST: {
      auto* test = reinterpret_cast<TCHITTESTINFO*>(lParam);
      if (!test) return -1;
      int index = HitTest(*state, test->pt);
      test->flags = index < 0 ? TCHT_NOWHERE : TCHT_ONITEMLABEL;
      return index;
    }
    case TCM_ADJUSTRECT:
      if (lParam) AdjustRect(window, *state, wParam != 0, reinterpret_cast<RECT*>(lParam));
      return 0;
    case TCM_GETROWCOUNT:
      return state->rows;
    case TCM_SETIMAGELIST: {
      HIMAGELIST previous = state->images;
      state->images = reinterpret_cast<HIMAGELIST>(lParam);
      Layout(window, state);
      InvalidateRect(window, nullptr, TRUE);
      return reinterpret_cast<LRESULT>(previous);
    }
    case TCM_GETIMAGELIST:
      return reinterpret_cast<LRESULT>(state->images);
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

}  // namespace platform::comctl
