// Hit testing: the window under a point through WM_NCHITTEST (HTTRANSPARENT passing the point
// on to the windows below), WindowFromPoint, ChildWindowFromPoint(Ex), and DefWindowProcW's
// answer from the frame's layout.
#include <windows.h>

#include "user/window-private.h"

namespace platform::user {
namespace {

// The right and bottom edges are outside, so touching rectangles never both claim a point, and an
// empty one contains none.
bool Contains(const RECT& r, POINT p) {
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// A copy of what hit testing needs from one window. It lets the search send messages without the
// lock and keeps the list of children steady while handlers run.
struct Placement {
  std::vector<HWND> children;
  RECT screen{};
  RECT clientScreen{};
  DWORD style = 0;
  DWORD exStyle = 0;
};

bool PlacementOf(HWND window, Placement* placement) {
  WindowPtr object = FindWindowObject(window);
  if (!object) return false;
  auto lock = LockUser();
  placement->children = object->children;
  placement->screen = ScreenRectLocked(*object);
  placement->clientScreen = ClientScreenRectLocked(*object);
  placement->style = object->style;
  placement->exStyle = object->exStyle;
  return true;
}

// The deepest window at the point inside `window`: its children first (visible ones, enabled
// ones unless `includeDisabled`), then the window itself unless it answers HTTRANSPARENT (when
// `askWindows`).
HWND Descend(HWND window, POINT point, bool askWindows, bool includeDisabled, int* hitTest) {
  Placement placement;
  if (!PlacementOf(window, &placement)) return nullptr;
  // Children are searched only if the point is in the client area. On the frame the window itself
  // is the candidate.
  if (Contains(placement.clientScreen, point))
    for (HWND child : placement.children) {
      Placement c;
      if (!PlacementOf(child, &c) || !(c.style & WS_VISIBLE) || !Contains(c.screen, point))
        continue;
      // A disabled child is passed over with all its descendants, and the point goes on to its
      // siblings and then to the parent.
      if (!includeDisabled && (c.style & WS_DISABLED)) continue;
      // Null means the child let the point through, so the next sibling gets its turn.
      if (HWND found = Descend(child, point, askWindows, includeDisabled, hitTest)) return found;
    }
  if (askWindows) {
    LRESULT answer = SendMessageW(window, WM_NCHITTEST, 0, MAKELPARAM(point.x, point.y));
    if (answer == HTTRANSPARENT) return nullptr;
    // Only a window that accepts the point writes its answer, so `hitTest` always belongs to the
    // window returned.
    if (hitTest) *hitTest = int(answer);
  }
  return window;
}

std::vector<HWND> TopLevelWindows() {
  auto lock = LockUser();
  return TopLevelWindowsLocked(0);
}

}  // namespace

// A disabled top-level window can be returned here, since Descend checks that style on children
// only. If nothing is found, `hitTest` is left untouched.
HWND WindowAtPoint(POINT screenPoint, int* hitTest) {
  for (HWND top : TopLevelWindows()) {
    Placement placement;
    if (!PlacementOf(top, &placement) || !(placement.style & WS_VISIBLE) ||
        !Contains(placement.screen, screenPoint))
      continue;
    if (HWND found = Descend(top, screenPoint, true, false, hitTest)) return found;
  }
  return nullptr;
}

// Sends no messages and counts disabled children. The root itself need not be visible.
HWND DeepestWindowAt(HWND root, POINT screenPoint) {
  Placement placement;
  if (!PlacementOf(root, &placement) || !Contains(placement.screen, screenPoint)) return nullptr;
  return Descend(root, screenPoint, false, true, nullptr);
}

int HitTestFrame(HWND window, POINT screenPoint) {
  Placement placement;
  if (!PlacementOf(window, &placement) || !Contains(placement.screen, screenPoint))
    return HTNOWHERE;
  NonClientLayout layout = WindowNonClientLayout(window);
  int width = placement.screen.right - placement.screen.left;
  // A mirrored window's frame is laid out from its right edge.
  POINT p{screenPoint.x - placement.screen.left, screenPoint.y - placement.screen.top};
  // The point is mirrored instead of every rectangle. Pixels count from 0, hence the 1: in a width
  // of 200, x = 5 becomes 194.
  if (placement.exStyle & WS_EX_LAYOUTRTL) p.x = width - 1 - p.x;
  if (Contains(layout.client, p)) return HTCLIENT;
  if (Contains(layout.verticalScrollBar, p)) return HTVSCROLL;
  if (Contains(layout.horizontalScrollBar, p)) return HTHSCROLL;
  // The corner between the scroll bars resizes only a window with a sizing frame.
  if (Contains(layout.sizeBox, p)) return (placement.style & WS_THICKFRAME) ? HTSIZE : HTNOWHERE;
  if (Contains(layout.menuBar, p)) return HTMENU;
  if (Contains(layout.caption, p)) {
    // The buttons and the system menu lie inside the caption, so they must be tested before
    // HTCAPTION is returned.
    if (Contains(layout.closeButton, p)) return HTCLOSE;
    if (Contains(layout.helpButton, p)) return HTHELP;
    if (Contains(layout.minimizeButton, p)) return HTMINBUTTON;
    if (Contains(layout.maximizeButton, p)) return HTMAXBUTTON;
    if (Contains(layout.systemMenu, p)) return HTSYSMENU;
    return HTCAPTION;
  }
  if ((placement.style & WS_THICKFRAME) && !(placement.style & WS_MINIMIZE) && layout.frame) {
    int height = placement.screen.bottom - placement.screen.top;
    // Corners reach further along the edge than the frame is thick. With a frame of 4 and a corner
    // of 18, the point (10,2) is HTTOPLEFT and (30,2) is HTTOP.
    int corner = CurrentFrameSizes().captionButtonWidth;
    bool left = p.x < layout.frame, right = p.x >= width - layout.frame;
    bool top = p.y < layout.frame, bottom = p.y >= height - layout.frame;
    bool nearLeft = p.x < corner, nearRight = p.x >= width - corner;
    bool nearTop = p.y < corner, nearBottom = p.y >= height - corner;
    // Corners come before edges, because a corner point also satisfies one of the edge tests.
    if ((top && nearLeft) || (left && nearTop)) return HTTOPLEFT;
    if ((top && nearRight) || (right && nearTop)) return HTTOPRIGHT;
    if ((bottom && nearLeft) || (left && nearBottom)) return HTBOTTOMLEFT;
    if ((bottom && nearRight) || (right && nearBottom)) return HTBOTTOMRIGHT;
    if (left) return HTLEFT;
    if (right) return HTRIGHT;
    if (top) return HTTOP;
    if (bottom) return HTBOTTOM;
  }
  // What is left is a fixed frame, the client edge or the row below the caption.
  return HTBORDER;
}

}  // namespace platform::user

using namespace platform;
using namespace platform::user;

extern "C" HWND WINAPI WindowFromPoint(POINT Point) {
  HWND window = WindowAtPoint(Point, nullptr);
  // Disabled children were already skipped in the search, so this catches a disabled top-level
  // window and gives null for it.
  return window && IsWindowEnabled(window) ? window : nullptr;
}

// Looks at direct children only and does not ask them with WM_NCHITTEST. A point outside the
// client area gives null, and one inside it that hits no child gives the parent itself.
extern "C" HWND WINAPI ChildWindowFromPointEx(HWND hwnd, POINT pt, UINT flags) {
  Placement placement;
  if (!PlacementOf(hwnd, &placement)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  WindowPtr parent = FindWindowObject(hwnd);
  POINT screen;
  {
    auto lock = LockUser();
    // `pt` is in the parent's client coordinates, while the placements are in screen coordinates.
    screen = ClientToScreenLocked(*parent, pt);
  }
  if (!Contains(placement.clientScreen, screen) && !IsDesktop(hwnd)) return nullptr;
  for (HWND child : placement.children) {
    Placement c;
    if (!PlacementOf(child, &c) || !Contains(c.screen, screen)) continue;
    if ((flags & CWP_SKIPINVISIBLE) && !(c.style & WS_VISIBLE)) continue;
    if ((flags & CWP_SKIPDISABLED) && (c.style & WS_DISABLED)) continue;
    if ((flags & CWP_SKIPTRANSPARENT) && (c.exStyle & WS_EX_TRANSPARENT)) continue;
    return child;
  }
  return hwnd;
}

extern "C" HWND WINAPI ChildWindowFromPoint(HWND hWndParent, POINT Point) {
  // CWP_ALL sets no skip flag, so hidden, disabled and transparent children are found as well.
  return ChildWindowFromPointEx(hWndParent, Point, CWP_ALL);
}
