// The frames of windows: where the border, caption, its buttons, the menu bar, the scroll bars and
// the client area lie for a style, which WM_NCCALCSIZE, WM_NCHITTEST, AdjustWindowRectEx and the
// painting of the non-client area all take from here.
#include <windows.h>

#include "user/paint-private.h"
#include "user/window-private.h"

namespace platform::user {

// The values are matched to the fields by position, so their order must follow the declaration of
// FrameSizes.
FrameSizes CurrentFrameSizes() {
  return FrameSizes{GetSystemMetrics(SM_CXBORDER),   GetSystemMetrics(SM_CXEDGE),
                    GetSystemMetrics(SM_CXDLGFRAME), GetSystemMetrics(SM_CXFRAME),
                    GetSystemMetrics(SM_CYCAPTION),  GetSystemMetrics(SM_CYSMCAPTION),
                    GetSystemMetrics(SM_CYMENU),     GetSystemMetrics(SM_CXVSCROLL),
                    GetSystemMetrics(SM_CYHSCROLL),  GetSystemMetrics(SM_CXSIZE),
                    GetSystemMetrics(SM_CYSIZE),     GetSystemMetrics(SM_CXSMSIZE),
                    GetSystemMetrics(SM_CYSMSIZE)};
}

RECT DesktopRectangle() {
  SIZE size = DesktopSize();
  return RECT{0, 0, size.cx, size.cy};
}

namespace {

// The widest kind of frame wins, and the order of the tests matters: WS_CAPTION contains WS_BORDER
// and WS_DLGFRAME, so a captioned window without a sizing frame gets the fixed one.
int FrameWidth(DWORD style, DWORD exStyle) {
  const FrameSizes sizes = CurrentFrameSizes();
  if (style & WS_THICKFRAME) return sizes.sizingFrame;
  if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME)) return sizes.fixedFrame;
  if (style & WS_BORDER) return sizes.border;
  return 0;
}

// WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME. Testing for any of them would give a caption
// to a window that has just a border.
bool HasCaption(DWORD style) { return (style & WS_CAPTION) == WS_CAPTION; }

}  // namespace

// Works from the outside inwards: frame, caption, menu bar, client edge, scroll bars, and what
// remains is the client area. All rectangles are relative to the window's top left corner and not
// mirrored. Callers deal with WS_EX_LAYOUTRTL themselves.
NonClientLayout LayoutNonClient(DWORD style, DWORD exStyle, bool hasMenuBar, int width,
                                int height) {
  const FrameSizes sizes = CurrentFrameSizes();
  NonClientLayout layout;
  layout.frame = FrameWidth(style, exStyle);
  // The two edge styles add up if both are set.
  if (exStyle & WS_EX_STATICEDGE) layout.clientEdge += sizes.border;
  if (exStyle & WS_EX_CLIENTEDGE) layout.clientEdge += sizes.edge;
  int top = layout.frame;
  if (HasCaption(style)) {
    bool tool = (exStyle & WS_EX_TOOLWINDOW) != 0;
    int height = tool ? sizes.smallCaption : sizes.caption;
    // The caption rectangle is one row shorter than the space it takes. With a frame of 3 and a
    // caption height of 19 it covers rows 3 to 20, and the next part starts at 22. Row 21 belongs
    // to neither.
    layout.caption = RECT{layout.frame, top, width - layout.frame, top + height - 1};
    top += height;
    if (style & WS_SYSMENU) {
      // Buttons are placed from the right. With a button size of 18 they are 16 wide and 14 high.
      // If the caption ends at 197, close spans 179-195, then after a gap of 2 maximize spans
      // 161-177 and minimize 145-161.
      int buttonWidth = (tool ? sizes.smallCaptionButtonWidth : sizes.captionButtonWidth) - 2;
      int buttonHeight = (tool ? sizes.smallCaptionButtonHeight : sizes.captionButtonHeight) - 4;
      int buttonTop = layout.caption.top + 2;
      int right = layout.caption.right - 2;
      layout.closeButton = RECT{right - buttonWidth, buttonTop, right, buttonTop + buttonHeight};
      right = layout.closeButton.left - 2;
      // Either box style reserves both rectangles and leaves no room for the help button.
      if (!tool && (style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX))) {
        layout.maximizeButton =
            RECT{right - buttonWidth, buttonTop, right, buttonTop + buttonHeight};
        right -= buttonWidth;
        layout.minimizeButton =
            RECT{right - buttonWidth, buttonTop, right, buttonTop + buttonHeight};
      } else if (exStyle & WS_EX_CONTEXTHELP) {
        layout.helpButton = RECT{right - buttonWidth, buttonTop, right, buttonTop + buttonHeight};
      }
      if (!tool && !(exStyle & WS_EX_DLGMODALFRAME)) {
        // The system menu is a square as high as the caption, at its left end.
        int side = layout.caption.bottom - layout.caption.top;
        layout.systemMenu = RECT{layout.caption.left, layout.caption.top,
                                 layout.caption.left + side, layout.caption.bottom};
      }
    }
  }
  if (hasMenuBar && !(style & WS_CHILD)) {
    layout.menuBar = RECT{layout.frame, top, width - layout.frame, top + sizes.menuBar};
    top += sizes.menuBar;
  }
  RECT client{layout.frame + layout.clientEdge, top + layout.clientEdge,
              width - layout.frame - layout.clientEdge, height - layout.frame - layout.clientEdge};
  // The bars are cut out of the client area, so they lie inside the client edge.
  bool vertical = (style & WS_VSCROLL) != 0, horizontal = (style & WS_HSCROLL) != 0;
  if (vertical) {
    if (exStyle & WS_EX_LEFTSCROLLBAR) {
      layout.verticalScrollBar =
          RECT{client.left, client.top, client.left + sizes.scrollBarWidth, client.bottom};
      client.left += sizes.scrollBarWidth;
    } else {
      layout.verticalScrollBar =
          RECT{client.right - sizes.scrollBarWidth, client.top, client.right, client.bottom};
      client.right -= sizes.scrollBarWidth;
    }
  }
  if (horizontal) {
    // The vertical bar has already narrowed the client, and now it is shortened in turn, which
    // leaves the corner to the size box. With a client of 100 by 80 and bars of 16, the bars are
    // (84,0)-(100,64) and (0,64)-(84,80), and the box is (84,64)-(100,80).
    layout.horizontalScrollBar =
        RECT{client.left, client.bottom - sizes.scrollBarHeight, client.right, client.bottom};
    client.bottom -= sizes.scrollBarHeight;
    if (vertical) {
      layout.verticalScrollBar.bottom = client.bottom;
      layout.sizeBox = RECT{layout.verticalScrollBar.left, client.bottom,
                            layout.verticalScrollBar.right, client.bottom + sizes.scrollBarHeight};
    }
  }
  // In a window smaller than its frame the client becomes empty instead of inverted.
  if (client.right < client.left) client.right = client.left;
  if (client.bottom < client.top) client.bottom = client.top;
  layout.client = client;
  return layout;
}

NonClientLayout WindowNonClientLayout(HWND window) {
  WindowPtr object = FindWindowObject(window);
  if (!object) return NonClientLayout{};
  auto lock = LockUser();
  bool menu = !(object->style & WS_CHILD) && object->id != 0;
  return LayoutNonClient(object->style, object->exStyle, menu,
                         object->rect.right - object->rect.left,
                         object->rect.bottom - object->rect.top);
}

}  // namespace platform::user

using namespace platform;
using namespace platform::user;

extern "C" BOOL WINAPI AdjustWindowRectEx(LPRECT lpRect, DWORD dwStyle, BOOL bMenu,
                                          DWORD dwExStyle) {
  if (!lpRect) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The insets do not depend on the size for any style but a scroll-bar corner; lay out a
  // window large enough that nothing is clamped.
  const int size = 10000;
  NonClientLayout layout = LayoutNonClient(dwStyle, dwExStyle, bMenu != 0, size, size);
  // The insets are moved outwards. With a frame of 3 and a caption of 19 the client starts at
  // (3,22) and ends 3 short of the right and bottom, so (0,0)-(100,50) becomes (-3,-22)-(103,53).
  lpRect->left -= layout.client.left;
  lpRect->top -= layout.client.top;
  lpRect->right += size - layout.client.right;
  lpRect->bottom += size - layout.client.bottom;
  return TRUE;
}
