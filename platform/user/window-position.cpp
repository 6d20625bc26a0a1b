// Places, sizes and states of windows: SetWindowPos (WM_WINDOWPOSCHANGING, WM_NCCALCSIZE,
// WM_WINDOWPOSCHANGED and so WM_MOVE and WM_SIZE), MoveWindow, the deferred form applied at
// EndDeferWindowPos, ShowWindow with the minimised and maximised states (WM_QUERYOPEN before a
// minimised window is restored), EnableWindow, the rectangles and the mapping of points, a
// WS_EX_LAYOUTRTL parent placing its children from its right edge.
#include <windows.h>

#include <algorithm>

#include "user/window-private.h"

namespace platform::user {
namespace {

int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

// In such a window x counts leftwards from the right edge of the client area, so code that turns
// its coordinates into screen ones subtracts x from the right edge.
bool Mirrored(const Window& window) { return (window.exStyle & WS_EX_LAYOUTRTL) != 0; }

// Moves a window within its siblings' z-order. Locked.
void ReorderLocked(Window& window, HWND after) {
  // The parent's children run from top to bottom: index 0 is the front, and HWND_BOTTOM appends.
  // Without a parent object there is no list to reorder.
  WindowPtr parent = FindWindowObject(window.parent);
  if (!parent) return;
  auto& siblings = parent->children;
  // Taken out first, so that the handle stands in the list once and the iterators found below stay
  // valid until the insertion.
  siblings.erase(std::remove(siblings.begin(), siblings.end(), window.handle), siblings.end());
  bool topLevel = IsDesktop(parent->handle);
  // The style changes before the band is measured, because the place of HWND_TOPMOST and
  // HWND_NOTOPMOST depends on the new style. Children of ordinary windows have no topmost band.
  if (topLevel && after == HWND_TOPMOST) window.exStyle |= WS_EX_TOPMOST;
  if (topLevel && after == HWND_NOTOPMOST) window.exStyle &= ~WS_EX_TOPMOST;
  // Topmost windows lead the list, and an ordinary top-level window starts after them. With
  // topmost A and B before C, an ordinary D sent to HWND_TOP gets index 2: A, B, D, C. A topmost
  // window or a child gets index 0.
  auto bandStart = siblings.begin();
  if (topLevel && !(window.exStyle & WS_EX_TOPMOST))
    while (bandStart != siblings.end()) {
      WindowPtr s = FindWindowObject(*bandStart);
      if (!s || !(s->exStyle & WS_EX_TOPMOST)) break;
      ++bandStart;
    }
  if (after == HWND_BOTTOM) {
    siblings.push_back(window.handle);
  } else if (after == HWND_TOP || after == HWND_TOPMOST || after == HWND_NOTOPMOST) {
    siblings.insert(bandStart, window.handle);
  } else {
    // The window goes directly behind the named sibling. A handle that is no sibling, or the
    // window itself since it was just removed, acts like HWND_TOP.
    auto at = std::find(siblings.begin(), siblings.end(), after);
    siblings.insert(at == siblings.end() ? bandStart : at + 1, window.handle);
  }
}

// The window's position as SetWindowPos applies it, on the window's own thread.
BOOL ApplyWindowPos(HWND hWnd, HWND after, int x, int y, int cx, int cy, UINT flags) {
  // Every message here is sent with the user lock released: the lock is a plain std::mutex, and a
  // handler on this thread takes it again as soon as it asks about a window.
  WindowPtr window = CheckWindow(hWnd);
  if (!window) return FALSE;
  WINDOWPOS position{hWnd, after, x, y, cx, cy, flags};
  RECT oldRect, oldClient, oldScreen;
  bool wasVisible;
  {
    auto lock = LockUser();
    oldRect = window->rect;
    oldClient = window->client;
    // The screen rectangle must be read before window->rect is overwritten; PaintWindowMoved needs
    // the place the window left.
    oldScreen = ScreenRectLocked(*window);
    wasVisible = (window->style & WS_VISIBLE) != 0;
  }
  // Unused arguments are replaced by the current values, so a WM_WINDOWPOSCHANGING handler sees
  // real numbers and the new rectangle can be built from position alone.
  if (flags & SWP_NOMOVE) position.x = oldRect.left, position.y = oldRect.top;
  if (flags & SWP_NOSIZE) position.cx = Width(oldRect), position.cy = Height(oldRect);
  if (!(flags & SWP_NOSENDCHANGING))
    SendMessageW(hWnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&position));
  // The handler may have destroyed the window. Nothing has been applied yet, hence FALSE; the same
  // test after WM_WINDOWPOSCHANGED returns TRUE, as the change was made by then.
  if (!IsWindow(hWnd)) return FALSE;
  if (position.cx < 0) position.cx = 0;
  if (position.cy < 0) position.cy = 0;
  // Built from position, not from the arguments, so that what the handler wrote counts. A cx of -5
  // at x 10 was raised to 0 and gives an empty rectangle from 10 to 10.
  RECT newRect{position.x, position.y, position.x + position.cx, position.y + position.cy};
  bool moved = newRect.left != oldRect.left || newRect.top != oldRect.top;
  bool sized = Width(newRect) != Width(oldRect) || Height(newRect) != Height(oldRect);
  RECT newClient{oldClient.left, oldClient.top, oldClient.right, oldClient.bottom};
  {
    // Stored before WM_NCCALCSIZE goes out, so a handler that asks for the window's rectangle gets
    // the new one.
    auto lock = LockUser();
    window->rect = newRect;
  }
  // The client rectangle is kept relative to the window's top left corner, so a mere move leaves
  // it valid and needs no calculation.
  if (sized || (position.flags & SWP_FRAMECHANGED)) {
    NCCALCSIZE_PARAMS params{};
    // The first rectangle goes in as the new window and comes back as the new client area; the
    // other two are the old window and old client area. All are in the parent's coordinates.
    params.rgrc[0] = newRect;
    params.rgrc[1] = oldRect;
    params.rgrc[2] = RECT{oldRect.left + oldClient.left, oldRect.top + oldClient.top,
                          oldRect.left + oldClient.right, oldRect.top + oldClient.bottom};
    params.lppos = &position;
    SendMessageW(hWnd, WM_NCCALCSIZE, TRUE, reinterpret_cast<LPARAM>(&params));
    // Back to offsets from the window's corner: with newRect.left at 100 and a returned left of
    // 108, client.left becomes 8.
    newClient = RECT{params.rgrc[0].left - newRect.left, params.rgrc[0].top - newRect.top,
                     params.rgrc[0].right - newRect.left, params.rgrc[0].bottom - newRect.top};
  }
  bool visible;
  {
    // Order and visibility follow position.flags, so the handler's changes to the flags and to
    // hwndInsertAfter take effect.
    auto lock = LockUser();
    window->client = newClient;
    if (!(position.flags & SWP_NOZORDER)) ReorderLocked(*window, position.hwndInsertAfter);
    if (position.flags & SWP_SHOWWINDOW) window->style |= WS_VISIBLE;
    if (position.flags & SWP_HIDEWINDOW) window->style &= ~WS_VISIBLE;
    visible = (window->style & WS_VISIBLE) != 0;
  }
  // From here the flags tell the receiver of WM_WINDOWPOSCHANGED what really changed. The client
  // area counts as moved if the window moved or if its offset inside the window changed; asking
  // for the place it already has adds SWP_NOMOVE.
  if (!moved && newClient.left == oldClient.left && newClient.top == oldClient.top)
    position.flags |= kNoClientMove;
  if (Width(newClient) == Width(oldClient) && Height(newClient) == Height(oldClient))
    position.flags |= kNoClientSize;
  if (!moved) position.flags |= SWP_NOMOVE;
  if (!sized) position.flags |= SWP_NOSIZE;
  if (moved || sized) PaintWindowMoved(hWnd, oldScreen);
  if (visible != wasVisible) PaintWindowShown(hWnd, visible);
  SendMessageW(hWnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&position));
  if (!IsWindow(hWnd)) return TRUE;
  bool child = (window->style & WS_CHILD) != 0;
  // This looks at the caller's flags, not at those the handler may have edited. A visible
  // top-level window is activated when it is shown or when its order was to change: SWP_NOMOVE |
  // SWP_NOSIZE activates it, adding SWP_NOZORDER does not.
  if (!child && visible && !(flags & (SWP_NOACTIVATE | SWP_HIDEWINDOW)) &&
      ((flags & SWP_SHOWWINDOW) || !(flags & SWP_NOZORDER)))
    ActivateWindow(hWnd, false);
  if (!visible && wasVisible) WindowLeavesInput(hWnd, InputLoss::Hidden);
  return TRUE;
}

// Where a window goes while minimised: out of sight, as large as a minimised window is.
RECT MinimizedRect() {
  return RECT{-32000, -32000, -32000 + GetSystemMetrics(SM_CXMINIMIZED),
              -32000 + GetSystemMetrics(SM_CYMINIMIZED)};
}

RECT MaximizedRect(const Window& window) {
  RECT desktop = DesktopRectangle();
  // The rectangle exceeds the desktop by the frame on each side, so the borders fall outside. With
  // a frame of 8 and a desktop of 1024 by 768 it runs from -8, -8 to 1032, 776.
  int frame = LayoutNonClient(window.style, window.exStyle, false, 200, 200).frame;
  return RECT{desktop.left - frame, desktop.top - frame, desktop.right + frame,
              desktop.bottom + frame};
}

// Runs on the window's own thread. The state is read once at the start, and the helpers below
// decide by that snapshot even after their messages have run handlers.
BOOL ApplyShowWindow(HWND hWnd, int command) {
  WindowPtr window = CheckWindow(hWnd);
  if (!window) return FALSE;
  bool wasVisible, iconic, zoomed, child;
  {
    auto lock = LockUser();
    wasVisible = (window->style & WS_VISIBLE) != 0;
    iconic = (window->style & WS_MINIMIZE) != 0;
    zoomed = (window->style & WS_MAXIMIZE) != 0;
    child = (window->style & WS_CHILD) != 0;
  }
  // A child is never activated, and showing it keeps its place among its siblings (the order
  // a dialog's Tab key follows).
  UINT noActivate = child ? SWP_NOACTIVATE | SWP_NOZORDER : 0;
  auto show = [&](UINT flags) {
    // WM_SHOWWINDOW announces only a change from hidden to visible. Its handler may destroy the
    // window, so the handle is tested again before use.
    if (!wasVisible) SendMessageW(hWnd, WM_SHOWWINDOW, TRUE, 0);
    if (!IsWindow(hWnd)) return;
    SetWindowPos(hWnd, HWND_TOP, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | flags);
  };
  // A new state: the rectangle saved or restored, WS_MINIMIZE and WS_MAXIMIZE set to match.
  auto changeState = [&](DWORD stateStyle, UINT flags) {
    RECT target;
    MINMAXINFO sizes{};
    // Asked before the lock is taken, since WindowMinMaxInfo locks by itself and sends a message.
    if (stateStyle == WS_MAXIMIZE) sizes = WindowMinMaxInfo(hWnd);
    {
      auto lock = LockUser();
      // Only a normal window's rectangle is saved. A window at 50, 50 that is maximised, then
      // minimised, then restored returns to 50, 50, because the second change does not overwrite
      // it with the maximised place.
      if (!iconic && !zoomed) window->normalRect = window->rect;
      // Both bits are cleared before the new one is set, so the states exclude each other; a
      // stateStyle of 0 means normal. The style is in place before SetWindowPos sends its
      // messages.
      window->style = (window->style & ~(WS_MINIMIZE | WS_MAXIMIZE)) | stateStyle;
      target = stateStyle == WS_MINIMIZE   ? MinimizedRect()
               : stateStyle == WS_MAXIMIZE ? RECT{sizes.ptMaxPosition.x, sizes.ptMaxPosition.y,
                                                  sizes.ptMaxPosition.x + sizes.ptMaxSize.x,
                                                  sizes.ptMaxPosition.y + sizes.ptMaxSize.y}
                                           : window->normalRect;
    }
    if (!wasVisible) SendMessageW(hWnd, WM_SHOWWINDOW, TRUE, 0);
    if (!IsWindow(hWnd)) return;
    // SWP_FRAMECHANGED forces a new client calculation even when the size happens to stay the
    // same.
    SetWindowPos(hWnd, HWND_TOP, target.left, target.top, Width(target), Height(target),
                 SWP_SHOWWINDOW | SWP_FRAMECHANGED | flags);
  };
  // Restoring a minimised window asks it first; 0 keeps it minimised.
  auto restore = [&](UINT flags) {
    // A refusal leaves a visible window untouched, while a hidden one is still shown, in its
    // minimised state.
    if (iconic && !SendMessageW(hWnd, WM_QUERYOPEN, 0, 0)) {
      if (!wasVisible) show(flags);
      return;
    }
    if (iconic || zoomed)
      changeState(0, flags);
    else
      show(flags);
  };
  switch (command) {
    case SW_HIDE:
      // Hiding a hidden window sends no message.
      if (!wasVisible) return FALSE;
      SendMessageW(hWnd, WM_SHOWWINDOW, FALSE, 0);
      if (IsWindow(hWnd))
        SetWindowPos(hWnd, nullptr, 0, 0, 0, 0,
                     SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      break;
    case SW_SHOWMINIMIZED:
      changeState(WS_MINIMIZE, noActivate);
      break;
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
    case SW_FORCEMINIMIZE:
      changeState(WS_MINIMIZE, SWP_NOACTIVATE | SWP_NOZORDER);
      // Of these three commands only SW_MINIMIZE reports the window as leaving input, and only
      // after its state has changed.
      if (command == SW_MINIMIZE) WindowLeavesInput(hWnd, InputLoss::Minimized);
      break;
    case SW_SHOWMAXIMIZED:
      changeState(WS_MAXIMIZE, noActivate);
      break;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
    case SW_SHOWDEFAULT:
      restore(noActivate);
      break;
    case SW_SHOWNOACTIVATE:
      restore(SWP_NOACTIVATE | SWP_NOZORDER);
      break;
    case SW_SHOW:
      show(noActivate);
      break;
    case SW_SHOWNA:
      show(SWP_NOACTIVATE | SWP_NOZORDER);
      break;
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
  }
  // The result is the earlier visibility, not success: showing a hidden window for the first time
  // returns FALSE.
  return wasVisible;
}

// The maximised place and size and the tracking sizes a window has before it is asked.
MINMAXINFO DefaultMinMaxInfo(const Window& window) {
  RECT maximized = MaximizedRect(window);
  MINMAXINFO info{};
  info.ptMaxSize = POINT{Width(maximized), Height(maximized)};
  info.ptMaxPosition = POINT{maximized.left, maximized.top};
  info.ptMinTrackSize = POINT{GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
  info.ptMaxTrackSize = POINT{GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)};
  return info;
}

// The deferred positions of BeginDeferWindowPos.
struct DeferredPositions : HandleObject {
  DeferredPositions() : HandleObject(HandleKind::WindowPositions) {}
  std::vector<WINDOWPOS> positions;
};

}  // namespace

bool AsksMinMaxInfo(DWORD style) {
  // WS_OVERLAPPED has no bit of its own, so it is recognised by the absence of WS_POPUP and
  // WS_CHILD. A popup or child is asked only if it has a sizing frame.
  bool overlapped = !(style & (WS_POPUP | WS_CHILD));
  return overlapped || (style & WS_THICKFRAME);
}

MINMAXINFO WindowMinMaxInfo(HWND window) {
  WindowPtr object = FindWindowObject(window);
  if (!object) return MINMAXINFO{};
  MINMAXINFO info;
  {
    auto lock = LockUser();
    info = DefaultMinMaxInfo(*object);
  }
  // The handler edits the defaults in place, so fields it leaves alone keep them. The lock must be
  // free here.
  SendMessageW(window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  return info;
}

// The minimum is applied last and wins over a smaller maximum. With limits 100 and 1000, a width
// of 50 becomes 100 and 2000 becomes 1000.
void LimitToTrackSize(const MINMAXINFO& info, int* width, int* height) {
  *width = std::max(std::min(*width, int(info.ptMaxTrackSize.x)), int(info.ptMinTrackSize.x));
  *height = std::max(std::min(*height, int(info.ptMaxTrackSize.y)), int(info.ptMinTrackSize.y));
}

void LimitWindowPosToTrackSize(WINDOWPOS* position) {
  WindowPtr window = FindWindowObject(position->hwnd);
  if (!window || (position->flags & SWP_NOSIZE)) return;
  DWORD style;
  {
    auto lock = LockUser();
    style = window->style;
  }
  // A minimised window keeps the size of its icon.
  if (!AsksMinMaxInfo(style) || (style & WS_MINIMIZE)) return;
  // This sends WM_GETMINMAXINFO, so callers must not hold the user lock.
  MINMAXINFO info = WindowMinMaxInfo(position->hwnd);
  LimitToTrackSize(info, &position->cx, &position->cy);
}

RECT ScreenRectLocked(const Window& window) {
  WindowPtr parent = FindWindowObject(window.parent);
  // ScreenRectLocked and ClientScreenRectLocked call each other up the parent chain; it ends here,
  // where rect is already in screen coordinates. The caller holds the lock throughout.
  if (!parent || IsDesktop(parent->handle)) return window.rect;
  RECT area = ClientScreenRectLocked(*parent);
  const RECT& r = window.rect;
  // Left and right trade places: in a parent whose client area ends at 500, a child from 10 to 110
  // covers 390 to 490 on the screen.
  if (Mirrored(*parent))
    return RECT{area.right - r.right, area.top + r.top, area.right - r.left, area.top + r.bottom};
  return RECT{area.left + r.left, area.top + r.top, area.left + r.right, area.top + r.bottom};
}

RECT ClientScreenRectLocked(const Window& window) {
  RECT outer = ScreenRectLocked(window);
  const RECT& c = window.client;
  // The client offsets are mirrored inside the window too. An outer rectangle from 100 to 300 with
  // a client from 8 to 180 gives 120 to 292.
  if (Mirrored(window)) {
    int width = Width(outer);
    return RECT{outer.left + width - c.right, outer.top + c.top, outer.left + width - c.left,
                outer.top + c.bottom};
  }
  return RECT{outer.left + c.left, outer.top + c.top, outer.left + c.right, outer.top + c.bottom};
}

POINT ClientToScreenLocked(const Window& window, POINT point) {
  RECT area = ClientScreenRectLocked(window);
  if (Mirrored(window)) return POINT{area.right - point.x, area.top + point.y};
  return POINT{area.left + point.x, area.top + point.y};
}

POINT ScreenToClientLocked(const Window& window, POINT point) {
  RECT area = ClientScreenRectLocked(window);
  // Subtracting from the right edge is its own inverse: with the edge at 300, client x 30 is
  // screen x 270, and 270 maps back to 30.
  if (Mirrored(window)) return POINT{area.right - point.x, point.y - area.top};
  return POINT{point.x - area.left, point.y - area.top};
}

}  // namespace platform::user

using namespace platform;
using namespace platform::user;

extern "C" BOOL WINAPI SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy,
                                    UINT uFlags) {
  WindowPtr window = CheckWindow(hWnd);
  if (!window || IsDesktop(hWnd)) return FALSE;
  // The change runs on the thread that owns the window, so the handlers run there. From another
  // thread RunOnThread waits for it; if that thread has no live queue, nothing runs and the result
  // stays FALSE.
  if (window->threadId == GetCurrentThreadId())
    return ApplyWindowPos(hWnd, hWndInsertAfter, X, Y, cx, cy, uFlags);
  BOOL result = FALSE;
  RunOnThread(window->threadId,
              [&] { result = ApplyWindowPos(hWnd, hWndInsertAfter, X, Y, cx, cy, uFlags); });
  return result;
}

extern "C" BOOL WINAPI MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL bRepaint) {
  return SetWindowPos(hWnd, nullptr, X, Y, nWidth, nHeight,
                      SWP_NOZORDER | SWP_NOACTIVATE | (bRepaint ? 0 : SWP_NOREDRAW));
}

extern "C" BOOL WINAPI BringWindowToTop(HWND hWnd) {
  // Without SWP_NOACTIVATE this also activates a visible top-level window.
  return SetWindowPos(hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

extern "C" HDWP WINAPI BeginDeferWindowPos(int nNumWindows) {
  if (nNumWindows < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto positions = std::make_shared<DeferredPositions>();
  // The count only reserves room; DeferWindowPos can add more entries than announced.
  positions->positions.reserve(size_t(nNumWindows));
  return HandleFromValue<HDWP>(InsertHandle(positions));
}

extern "C" HDWP WINAPI DeferWindowPos(HDWP hWinPosInfo, HWND hWnd, HWND hWndInsertAfter, int x,
                                      int y, int cx, int cy, UINT uFlags) {
  auto positions = LookupHandleAs<DeferredPositions>(hWinPosInfo, HandleKind::WindowPositions);
  if (!positions) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (!CheckWindow(hWnd)) {
    // A failed entry ends the whole set, as the caller will not end it.
    RemoveHandle(HandleValue(hWinPosInfo), HandleKind::WindowPositions);
    return nullptr;
  }
  auto lock = LockUser();
  for (WINDOWPOS& position : positions->positions)
    if (position.hwnd == hWnd) {
      // A second entry for a window merges into its first.
      if (!(uFlags & SWP_NOMOVE)) position.x = x, position.y = y, position.flags &= ~SWP_NOMOVE;
      // An entry that only moves followed by one that only sizes ends up doing both: each part
      // given clears its "no" flag, and a part not given keeps the earlier value.
      if (!(uFlags & SWP_NOSIZE)) position.cx = cx, position.cy = cy, position.flags &= ~SWP_NOSIZE;
      if (!(uFlags & SWP_NOZORDER))
        position.hwndInsertAfter = hWndInsertAfter, position.flags &= ~SWP_NOZORDER;
      // The other flags add up, so SWP_NOACTIVATE from either entry holds for the merged one.
      position.flags |= uFlags & ~(SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
      return hWinPosInfo;
    }
  positions->positions.push_back(WINDOWPOS{hWnd, hWndInsertAfter, x, y, cx, cy, uFlags});
  return hWinPosInfo;
}

extern "C" BOOL WINAPI EndDeferWindowPos(HDWP hWinPosInfo) {
  auto positions = LookupHandleAs<DeferredPositions>(hWinPosInfo, HandleKind::WindowPositions);
  if (!positions) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The handle goes before the first window is moved, so a handler run by SetWindowPos cannot add
  // to the set while it is walked.
  RemoveHandle(HandleValue(hWinPosInfo), HandleKind::WindowPositions);
  BOOL all = TRUE;
  // Applied one after another in the order of first entry. A failure turns the result to FALSE but
  // does not stop the rest.
  for (const WINDOWPOS& p : positions->positions)
    if (!SetWindowPos(p.hwnd, p.hwndInsertAfter, p.x, p.y, p.cx, p.cy, p.flags)) all = FALSE;
  return all;
}

extern "C" BOOL WINAPI ShowWindow(HWND hWnd, int nCmdShow) {
  WindowPtr window = CheckWindow(hWnd);
  if (!window || IsDesktop(hWnd)) return FALSE;
  if (window->threadId == GetCurrentThreadId()) return ApplyShowWindow(hWnd, nCmdShow);
  BOOL result = FALSE;
  RunOnThread(window->threadId, [&] { result = ApplyShowWindow(hWnd, nCmdShow); });
  return result;
}

extern "C" BOOL WINAPI IsIconic(HWND hWnd) {
  WindowPtr window = FindWindowObject(hWnd);
  if (!window) return FALSE;
  auto lock = LockUser();
  return (window->style & WS_MINIMIZE) != 0;
}

extern "C" BOOL WINAPI IsZoomed(HWND hWnd) {
  WindowPtr window = FindWindowObject(hWnd);
  if (!window) return FALSE;
  auto lock = LockUser();
  return (window->style & WS_MAXIMIZE) != 0;
}

extern "C" BOOL WINAPI IsWindowVisible(HWND hWnd) {
  WindowPtr window = FindWindowObject(hWnd);
  auto lock = LockUser();
  // Climbs through the parents up to the first window that is no child; one hidden ancestor on the
  // way makes a visible child count as not visible.
  while (window) {
    if (!(window->style & WS_VISIBLE)) return FALSE;
    if (!(window->style & WS_CHILD)) return TRUE;
    window = FindWindowObject(window->parent);
  }
  return FALSE;
}

extern "C" BOOL WINAPI IsWindowEnabled(HWND hWnd) {
  WindowPtr window = FindWindowObject(hWnd);
  if (!window) return FALSE;
  auto lock = LockUser();
  return !(window->style & WS_DISABLED);
}

extern "C" BOOL WINAPI EnableWindow(HWND hWnd, BOOL bEnable) {
  WindowPtr window = CheckWindow(hWnd);
  if (!window) return FALSE;
  bool wasDisabled;
  {
    auto lock = LockUser();
    wasDisabled = (window->style & WS_DISABLED) != 0;
  }
  // Nothing changes and no message is sent if the state already fits: enabling an enabled window
  // compares false with false. The result tells whether the window was disabled before.
  if (wasDisabled == !bEnable) return wasDisabled;
  if (!bEnable) {
    // Sent while the window is still enabled; the style bit and the loss of input follow.
    SendMessageW(hWnd, WM_CANCELMODE, 0, 0);
    {
      auto lock = LockUser();
      window->style |= WS_DISABLED;
    }
    WindowLeavesInput(hWnd, InputLoss::Disabled);
  } else {
    auto lock = LockUser();
    window->style &= ~WS_DISABLED;
  }
  // Sent after the style has changed, so a handler that calls IsWindowEnabled gets the new state.
  SendMessageW(hWnd, WM_ENABLE, bEnable ? TRUE : FALSE, 0);
  return wasDisabled;
}

extern "C" BOOL WINAPI GetWindowRect(HWND hWnd, LPRECT lpRect) {
  WindowPtr window = CheckWindow(hWnd);
  if (!window || !lpRect) return FALSE;
  auto lock = LockUser();
  *lpRect = ScreenRectLocked(*window);
  return TRUE;
}

extern "C" BOOL WINAPI GetClientRect(HWND hWnd, LPRECT lpRect) {
  WindowPtr window = CheckWindow(hWnd);
  if (!window || !lpRect) return FALSE;
  // The stored client rectangle is an offset within the window; callers get only its size, with
  // the corner at 0, 0.
  auto lock = LockUser();
  *lpRect = RECT{0, 0, Width(window->client), Height(window->client)};
  return TRUE;
}

extern "C" BOOL WINAPI ClientToScreen(HWND hWnd, LPPOINT lpPoint) {
  WindowPtr window = CheckWindow(hWnd);
  if (!window || !lpPoint) return FALSE;
  auto lock = LockUser();
  *lpPoint = ClientToScreenLocked(*window, *lpPoint);
  return TRUE;
}

extern "C" BOOL WINAPI ScreenToClient(HWND hWnd, LPPOINT lpPoint) {
  WindowPtr window = CheckWindow(hWnd);
  if (!window || !lpPoint) return FALSE;
  auto lock = LockUser();
  *lpPoint = ScreenToClientLocked(*window, *lpPoint);
  return TRUE;
}

extern "C" int WINAPI MapWindowPoints(HWND hWndFrom, HWND hWndTo, LPPOINT lpPoints, UINT cPoints) {
  WindowPtr from, to;
  // A null handle or the desktop leaves the pointer empty, which means screen coordinates on that
  // side.
  if (hWndFrom && !IsDesktop(hWndFrom) && !(from = CheckWindow(hWndFrom))) return 0;
  if (hWndTo && !IsDesktop(hWndTo) && !(to = CheckWindow(hWndTo))) return 0;
  auto lock = LockUser();
  auto map = [&](POINT p) {
    if (from) p = ClientToScreenLocked(*from, p);
    if (to) p = ScreenToClientLocked(*to, p);
    return p;
  };
  // The result packs how far the origin shifts, 16 bits for each axis. From a client origin at
  // 110, 130 to one at 10, 30 it is 100, 100. It is computed even with no points.
  POINT origin = map(POINT{0, 0});
  for (UINT i = 0; lpPoints && i < cPoints; ++i) lpPoints[i] = map(lpPoints[i]);
  // Two points through a mirrored window are a rectangle whose left and right swapped.
  bool mirrored = (from && Mirrored(*from)) || (to && Mirrored(*to));
  if (mirrored && cPoints == 2 && lpPoints && lpPoints[0].x > lpPoints[1].x)
    std::swap(lpPoints[0].x, lpPoints[1].x);
  // Equal origins also return 0, so the last error is cleared to mark success.
  SetLastError(0);
  return MAKELONG(origin.x, origin.y);
}
