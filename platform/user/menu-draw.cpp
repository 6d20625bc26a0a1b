// Menus as the user sees them, in the classic look: the menu bar's items in a window's frame and
// the popup menu windows of the system class "#32768" (items, separators, check marks, submenu
// arrows, the highlighted item), and where their items lie for painting and for the mouse.
#include <windows.h>

#include <algorithm>

#include "user/menu-private.h"
#include "user/paint-private.h"
#include "user/user-private.h"

namespace platform::user {
namespace {

constexpr int kPopupBorder = 3;     // the raised edge and a ring of the menu colour inside it
constexpr int kBarItemPadding = 6;  // each side of a menu bar item's text
constexpr int kCheckColumn = 18;    // the check mark's column left of a popup item's text
constexpr int kArrowColumn = 18;    // the submenu arrow's column right of it
constexpr int kShortcutGap = 16;    // between an item's text and its shortcut

// What drawing needs of an item, copied out of the menu under its lock.
struct DrawnItem {
  UINT type = 0;
  UINT state = 0;
  bool popup = false;
  std::u16string label;     // up to the tab, with its & marks
  std::u16string shortcut;  // after the tab
};

std::vector<DrawnItem> CopyItems(HMENU menu) {
  std::vector<DrawnItem> copied;
  std::lock_guard<std::mutex> guard(MenuLock());
  std::vector<MenuItem>* items = MenuItems(menu);
  if (!items) return copied;
  for (const MenuItem& item : *items) {
    DrawnItem drawn;
    drawn.type = item.type;
    drawn.state = item.state;
    drawn.popup = item.popup != nullptr;
    size_t tab = item.text.find(u'\t');
    drawn.label = item.text.substr(0, tab);
    if (tab != std::u16string::npos) drawn.shortcut = item.text.substr(tab + 1);
    copied.push_back(std::move(drawn));
  }
  return copied;
}

bool IsSeparator(const DrawnItem& item) { return (item.type & MFT_SEPARATOR) != 0; }

// The menu font selected into a DC for as long as it lives.
class MenuFont {
 public:
  explicit MenuFont(HDC dc)
      : dc_(dc),
        font_(CreateFontIndirectW(&NonClientMetrics().lfMenuFont)),
        old_(SelectObject(dc, font_)) {}
  ~MenuFont() {
    SelectObject(dc_, old_);
    DeleteObject(font_);
  }
  MenuFont(const MenuFont&) = delete;
  MenuFont& operator=(const MenuFont&) = delete;

 private:
  HDC dc_;
  HFONT font_;
  HGDIOBJ old_;
};

// A DC to measure texts with before there is a window to draw on.
class ScreenDC {
 public:
  ScreenDC() : dc_(GetDC(nullptr)) {}
  ~ScreenDC() { ReleaseDC(nullptr, dc_); }
  ScreenDC(const ScreenDC&) = delete;
  ScreenDC& operator=(const ScreenDC&) = delete;
  HDC get() const { return dc_; }

 private:
  HDC dc_;
};

int TextWidth(HDC dc, const std::u16string& text, UINT prefix) {
  RECT rect{0, 0, 0, 0};
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &rect,
            DT_CALCRECT | DT_SINGLELINE | prefix);
  return rect.right - rect.left;
}

int PopupItemHeight(const DrawnItem& item) {
  return IsSeparator(item) ? GetSystemMetrics(SM_CYMENU) / 2 : GetSystemMetrics(SM_CYMENUSIZE);
}

// A text in the item's colours: greyed text embossed (a highlight copy below and right of a
// shadow copy) unless it lies on the highlight.
void DrawItemText(HDC dc, const std::u16string& text, RECT rect, UINT format, const DrawnItem& item,
                  bool highlighted) {
  SetBkMode(dc, TRANSPARENT);
  bool grayed = (item.state & (MFS_GRAYED | MF_DISABLED)) != 0;
  auto draw = [&](int color, int offset) {
    SetTextColor(dc, GetSysColor(color));
    RECT at = rect;
    OffsetRect(&at, offset, offset);
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &at, format);
  };
  if (grayed && !highlighted) {
    draw(COLOR_3DHILIGHT, 1);
    draw(COLOR_3DSHADOW, 0);
  } else {
    draw(grayed ? COLOR_GRAYTEXT : highlighted ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT, 0);
  }
}

// A check mark, radio bullet or submenu arrow in the item's text colour, centred in `column`.
void DrawMark(HDC dc, const RECT& column, UINT kind, bool highlighted) {
  int size = GetSystemMetrics(SM_CXMENUCHECK);
  RECT mark{column.left + (column.right - column.left - size) / 2,
            column.top + (column.bottom - column.top - size) / 2, 0, 0};
  mark.right = mark.left + size;
  mark.bottom = mark.top + size;
  SetTextColor(dc, GetSysColor(highlighted ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
  DrawFrameControl(dc, &mark, DFC_MENU, kind);
}

HMENU PopupWindowMenu(HWND window) { return reinterpret_cast<HMENU>(GetWindowLongPtrW(window, 0)); }

void PaintPopup(HWND window, HDC dc) {
  RECT client;
  GetClientRect(window, &client);
  FillRect(dc, &client, GetSysColorBrush(COLOR_MENU));
  RECT edge = client;
  DrawEdge(dc, &edge, EDGE_RAISED, BF_RECT);
  std::vector<DrawnItem> items = CopyItems(PopupWindowMenu(window));
  std::vector<RECT> places = PopupItemRects(PopupWindowMenu(window));
  MenuFont font(dc);
  for (size_t i = 0; i < items.size() && i < places.size(); ++i) {
    const DrawnItem& item = items[i];
    RECT place = places[i];
    if (IsSeparator(item)) {
      RECT line{place.left + 1, (place.top + place.bottom) / 2 - 1, place.right - 1, 0};
      line.bottom = line.top + 2;
      DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
      continue;
    }
    bool highlighted = (item.state & MFS_HILITE) != 0;
    if (highlighted) FillRect(dc, &place, GetSysColorBrush(COLOR_HIGHLIGHT));
    if (item.state & MFS_CHECKED)
      DrawMark(dc, RECT{place.left, place.top, place.left + kCheckColumn, place.bottom},
               (item.type & MFT_RADIOCHECK) ? DFCS_MENUBULLET : DFCS_MENUCHECK, highlighted);
    RECT text{place.left + kCheckColumn, place.top, place.right - kArrowColumn, place.bottom};
    DrawItemText(dc, item.label, text, DT_SINGLELINE | DT_VCENTER | DT_LEFT, item, highlighted);
    if (!item.shortcut.empty())
      DrawItemText(dc, item.shortcut, text, DT_SINGLELINE | DT_VCENTER | DT_RIGHT | DT_NOPREFIX,
                   item, highlighted);
    if (item.popup)
      DrawMark(dc, RECT{place.right - kArrowColumn, place.top, place.right, place.bottom},
               DFCS_MENUARROW, highlighted);
  }
}

}  // namespace

std::vector<RECT> PopupItemRects(HMENU menu) {
  std::vector<DrawnItem> items = CopyItems(menu);
  ScreenDC screen;
  MenuFont font(screen.get());
  int label = 0, shortcut = 0;
  for (const DrawnItem& item : items) {
    if (IsSeparator(item)) continue;
    label = std::max(label, TextWidth(screen.get(), item.label, 0));
    if (!item.shortcut.empty())
      shortcut = std::max(shortcut, TextWidth(screen.get(), item.shortcut, DT_NOPREFIX));
  }
  int width = kCheckColumn + label + (shortcut ? kShortcutGap + shortcut : 0) + kArrowColumn;
  std::vector<RECT> places;
  int top = kPopupBorder;
  for (const DrawnItem& item : items) {
    int height = PopupItemHeight(item);
    places.push_back(RECT{kPopupBorder, top, kPopupBorder + width, top + height});
    top += height;
  }
  return places;
}

SIZE PopupMenuSize(HMENU menu) {
  std::vector<RECT> places = PopupItemRects(menu);
  // An empty menu still shows its frame, as wide as the marks' columns.
  int right = places.empty() ? kPopupBorder + kCheckColumn + kArrowColumn : places.back().right;
  int bottom = places.empty() ? kPopupBorder + GetSystemMetrics(SM_CYMENU) / 2
                              : places.back().bottom;
  return SIZE{right + kPopupBorder, bottom + kPopupBorder};
}

std::vector<RECT> MenuBarItemRects(HWND window) {
  std::vector<RECT> places;
  HMENU bar = GetMenu(window);
  RECT area = WindowNonClientLayout(window).menuBar;
  if (!bar || IsRectEmpty(&area)) return places;
  ScreenDC screen;
  MenuFont font(screen.get());
  int left = area.left;
  for (const DrawnItem& item : CopyItems(bar)) {
    int width = IsSeparator(item) ? kBarItemPadding
                                  : TextWidth(screen.get(), item.label, 0) + 2 * kBarItemPadding;
    // A checked item's mark stands before its text.
    if (item.state & MFS_CHECKED) width += GetSystemMetrics(SM_CXMENUCHECK);
    places.push_back(RECT{left, area.top, left + width, area.bottom});
    left += width;
  }
  return places;
}

int MenuBarItemAt(HWND window, POINT screenPoint) {
  RECT windowRect;
  if (!GetWindowRect(window, &windowRect)) return -1;
  POINT at{screenPoint.x - windowRect.left, screenPoint.y - windowRect.top};
  std::vector<RECT> places = MenuBarItemRects(window);
  for (size_t i = 0; i < places.size(); ++i)
    if (PtInRect(&places[i], at)) return static_cast<int>(i);
  return -1;
}

void PaintMenuBar(HWND window, HDC dc, const RECT& area) {
  FillRect(dc, &area, GetSysColorBrush(COLOR_MENU));
  HMENU bar = GetMenu(window);
  if (!bar) return;
  std::vector<DrawnItem> items = CopyItems(bar);
  std::vector<RECT> places = MenuBarItemRects(window);
  MenuFont font(dc);
  for (size_t i = 0; i < items.size() && i < places.size(); ++i) {
    const DrawnItem& item = items[i];
    if (IsSeparator(item)) continue;
    bool highlighted = (item.state & MFS_HILITE) != 0;
    RECT place = places[i];
    if (highlighted) FillRect(dc, &place, GetSysColorBrush(COLOR_HIGHLIGHT));
    if (item.state & MFS_CHECKED) {
      int mark = GetSystemMetrics(SM_CXMENUCHECK);
      DrawMark(dc,
               RECT{place.left + kBarItemPadding / 2, place.top,
                    place.left + kBarItemPadding / 2 + mark, place.bottom},
               (item.type & MFT_RADIOCHECK) ? DFCS_MENUBULLET : DFCS_MENUCHECK, highlighted);
      place.left += mark;
    }
    DrawItemText(dc, item.label, place, DT_SINGLELINE | DT_VCENTER | DT_CENTER, item, highlighted);
  }
}

int PopupMenuItemAt(HWND popup, POINT clientPoint) {
  std::vector<RECT> places = PopupItemRects(PopupWindowMenu(popup));
  for (size_t i = 0; i < places.size(); ++i)
    if (PtInRect(&places[i], clientPoint)) return static_cast<int>(i);
  return -1;
}

HWND CreatePopupMenuWindow(HMENU menu, HWND owner, POINT at) {
  SIZE size = PopupMenuSize(menu);
  // The whole popup stays on the desktop: one that would run past its right or bottom edge
  // moves left or up.
  RECT desktop = DesktopRectangle();
  at.x = std::max(desktop.left, std::min(at.x, desktop.right - size.cx));
  at.y = std::max(desktop.top, std::min(at.y, desktop.bottom - size.cy));
  HWND window = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, kPopupMenuClass, nullptr,
                                WS_POPUP | WS_CLIPSIBLINGS, at.x, at.y, size.cx, size.cy, owner,
                                nullptr, nullptr, nullptr);
  if (!window) return nullptr;
  SetWindowLongPtrW(window, 0, reinterpret_cast<LONG_PTR>(menu));
  ShowWindow(window, SW_SHOWNA);
  return window;
}

LRESULT CALLBACK PopupMenuWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window, &paint);
      PaintPopup(window, dc);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_PRINTCLIENT:
      PaintPopup(window, reinterpret_cast<HDC>(wParam));
      return 0;
    case WM_ERASEBKGND:
      return 1;  // WM_PAINT fills it all
    case WM_MOUSEACTIVATE:
      return MA_NOACTIVATE;  // the window the menu belongs to stays active
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace platform::user
