// Windows: the desktop, CreateWindowExW (HCBT_CREATEWND, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE,
// WM_SIZE, WM_MOVE, WM_PARENTNOTIFY, then showing) and DestroyWindow (owned windows first,
// WM_DESTROY parent before children, WM_NCDESTROY children first; focus, capture and activation
// move away).
#include <windows.h>

#include <algorithm>

#include <platform/fault-injection.h>

#include "user/control-private.h"
#include "user/window-private.h"

namespace platform::user {
namespace {

// Guarded by LockUser().
int defaultPlacements = 0;  // top-level windows placed at CW_USEDEFAULT so far

// The desktop's class is built by hand and not added to the registered classes. The desktop has no
// WS_CHILD style and serves as the parent of the top-level windows, whose front-to-back order is
// its children list.
WindowPtr MakeDesktop() {
  auto windowClass = std::make_shared<WindowClass>();
  windowClass->atom = 32769;
  windowClass->name = u"#32769";
  windowClass->procedure = DefWindowProcW;
  windowClass->system = true;
  auto desktop = std::make_shared<Window>();
  desktop->windowClass = windowClass;
  desktop->procedure = DefWindowProcW;
  desktop->style = WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
  desktop->rect = desktop->client = DesktopRectangle();
  desktop->handle = HandleFromValue<HWND>(InsertHandle(desktop));
  return desktop;
}

WindowPtr Desktop() {
  // A function-local static is initialised once, on first use, even when several threads arrive
  // together; the desktop then lives as long as the process.
  static WindowPtr desktop = MakeDesktop();
  return desktop;
}

// Where an overlapped window given CW_USEDEFAULT goes: cascading down from the top left corner
// of the desktop, three quarters of it in size.
void PlaceByDefault(int* x, int* y, int* width, int* height, bool position, bool size) {
  RECT desktop = DesktopRectangle();
  if (position) {
    auto lock = LockUser();
    // The offset runs 0, 26, 52 up to 182 and then starts again at 0 with the ninth window. The
    // lock protects the shared counter, so the caller must not rely on holding it already.
    int step = 26 * (defaultPlacements++ % 8);
    *x = desktop.left + step;
    *y = desktop.top + step;
  }
  // Position and size are defaulted independently, each as a pair. On a 1920 by 1080 desktop the
  // size becomes 1440 by 810.
  if (size) {
    *width = (desktop.right - desktop.left) * 3 / 4;
    *height = (desktop.bottom - desktop.top) * 3 / 4;
  }
}

// Inserts a new window among its siblings: a child at the bottom (children keep their creation
// order), a top-level window at the top of its band (topmost windows above the others). Locked.
void LinkLocked(Window& parent, const Window& window) {
  // The front of the children list is the top of the order, so appending puts a child beneath its
  // siblings.
  if (window.style & WS_CHILD) {
    parent.children.push_back(window.handle);
    return;
  }
  auto at = parent.children.begin();
  if (!(window.exStyle & WS_EX_TOPMOST))
    while (at != parent.children.end()) {
      // Steps past the leading topmost windows: a plain window D added to [T1, T2, A] gives [T1,
      // T2, D, A]. A new topmost window skips this loop and goes to the very front.
      WindowPtr sibling = FindWindowObject(*at);
      if (!sibling || !(sibling->exStyle & WS_EX_TOPMOST)) break;
      ++at;
    }
  parent.children.insert(at, window.handle);
}

// Drops a window's handle, its links and whatever is queued for it.
void FreeWindow(HWND window) {
  WindowPtr object = FindWindowObject(window);
  // The handle is already gone, so a second call does nothing.
  if (!object) return;
  // Painting and menus are told first, while the handle still resolves, and before the lock is
  // taken.
  PaintWindowDestroyed(window);
  MenuWindowDestroyed(window);
  auto lock = LockUser();
  KillWindowTimersLocked(window);
  if (WindowPtr parent = FindWindowObject(object->parent)) {
    auto& siblings = parent->children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), window), siblings.end());
  }
  // The queues of all threads are cleared, since any thread may have posted to this window.
  // Otherwise a message loop could still be handed a message for a window that no longer exists.
  for (ThreadQueue* queue : AllQueuesLocked()) {
    auto& posted = queue->posted;
    posted.erase(std::remove_if(posted.begin(), posted.end(),
                                [window](const MSG& m) { return m.hwnd == window; }),
                 posted.end());
    auto& input = queue->input;
    input.erase(std::remove_if(input.begin(), input.end(),
                               [window](const QueuedInput& i) { return i.message.hwnd == window; }),
                input.end());
    if (queue->helpModeWindow == window) queue->helpModeWindow = nullptr;
    if (queue->trackedCaptionWindow == window) queue->trackedCaptionWindow = nullptr;
  }
  // An owner or parent that goes first leaves its windows pointing nowhere.
  for (HWND other : TopLevelWindowsLocked(0))
    if (WindowPtr o = FindWindowObject(other)) {
      if (o->owner == window) o->owner = nullptr;
      if (o->lastActivePopup == window) o->lastActivePopup = nullptr;
    }
  // Balances the increment in CreateWindowExW; UnregisterClassW refuses the class until this count
  // is back at 0.
  object->windowClass->windows--;
  object->properties.clear();
  // Done last, because the clean-up above depends on the handle. The local shared pointer keeps
  // the record itself alive until this function returns.
  RemoveHandle(HandleValue(window), HandleKind::Window);
}

// WM_PARENTNOTIFY to the parent, and on up while the window passed to is itself a child that
// asks for it.
void NotifyParents(HWND window, UINT event) {
  HWND child = window;
  for (;;) {
    WindowPtr object = FindWindowObject(child);
    // The test is repeated at each level on the window just notified. For a button in a child
    // panel of a dialog, the panel is told, then the dialog, and there it stops because the dialog
    // is no child.
    if (!object || !(object->style & WS_CHILD) || (object->exStyle & WS_EX_NOPARENTNOTIFY)) return;
    HWND parent;
    UINT_PTR id;
    {
      auto lock = LockUser();
      parent = object->parent;
      id = FindWindowObject(window)->id;
    }
    if (IsDesktop(parent)) return;
    // Sent with the lock released, because the parent's procedure runs here and may call back into
    // the window system. The handle passed is always the original window's, not that of the level
    // in between.
    SendMessageW(parent, WM_PARENTNOTIFY, MAKEWPARAM(event, id), reinterpret_cast<LPARAM>(window));
    child = parent;
  }
}

std::vector<HWND> ChildrenOf(HWND window) {
  WindowPtr object = FindWindowObject(window);
  if (!object) return {};
  auto lock = LockUser();
  // Returns a copy made under the lock, so callers can walk it while window procedures create or
  // destroy children.
  return object->children;
}

void SendDestroy(HWND window) {
  SendMessageW(window, WM_DESTROY, 0, 0);
  // The list is taken after the parent has handled WM_DESTROY, so children it destroyed itself are
  // not in it. Each handle is checked again because one child's handler may destroy another.
  for (HWND child : ChildrenOf(window))
    if (IsWindow(child)) SendDestroy(child);
}

void SendNonClientDestroyAndFree(HWND window) {
  // Children are freed before their parent, so a parent's handle is still valid while its children
  // handle WM_NCDESTROY.
  for (HWND child : ChildrenOf(window))
    if (IsWindow(child)) SendNonClientDestroyAndFree(child);
  SendMessageW(window, WM_NCDESTROY, 0, 0);
  // Must follow WM_NCDESTROY, whose handler may still use the bars, and precede the loss of the
  // handle.
  ForgetWindowScrollBars(window);
  FreeWindow(window);
}

// The menu a class names (by text or number), loaded from the class's instance; null when the
// class names none or the instance has no such menu.
HMENU LoadClassMenu(const WindowClass& windowClass) {
  if (windowClass.menuName.empty() && !windowClass.menuId) return nullptr;
  LPCWSTR name = windowClass.menuName.empty() ? MAKEINTRESOURCEW(windowClass.menuId)
                                              : windowClass.menuName.c_str();
  DWORD error = GetLastError();
  HMENU menu = LoadMenuW(windowClass.instance, name);
  SetLastError(error);  // a class menu that is missing leaves the window without one
  return menu;
}

}  // namespace

WindowPtr FindWindowObject(HWND window) {
  return LookupHandleAs<Window>(window, HandleKind::Window);
}

// The form for entry points that report failure: it sets the last error for a bad handle, where
// FindWindowObject leaves that to its caller.
WindowPtr CheckWindow(HWND window) {
  WindowPtr object = FindWindowObject(window);
  if (!object) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return object;
}

HWND DesktopWindow() { return Desktop()->handle; }

// Null is tested first, so asking about no window does not bring the desktop into being.
bool IsDesktop(HWND window) { return window && window == DesktopWindow(); }

// Climbs from a child to the top-level window that contains it. A window without WS_CHILD is its
// own root, and a child whose parent is gone ends the climb at itself.
HWND RootWindowLocked(const Window& window) {
  const Window* w = &window;
  while (w->style & WS_CHILD) {
    WindowPtr parent = FindWindowObject(w->parent);
    if (!parent || IsDesktop(parent->handle)) break;
    // The raw pointer outlives the local shared pointer, so it relies on the handle table keeping
    // the record. FreeWindow removes handles under the same lock, which is why the caller must
    // hold it.
    w = parent.get();
  }
  return w->handle;
}

// Thread 0 stands for all threads. The result is a copy in front-to-back order, and the caller
// holds the lock.
std::vector<HWND> TopLevelWindowsLocked(DWORD threadId) {
  std::vector<HWND> windows;
  for (HWND window : Desktop()->children) {
    WindowPtr object = FindWindowObject(window);
    if (object && (!threadId || object->threadId == threadId)) windows.push_back(window);
  }
  return windows;
}

}  // namespace platform::user

using namespace platform;
using namespace platform::user;

extern "C" HWND WINAPI GetDesktopWindow(void) { return DesktopWindow(); }

// The record is registered and linked before the first message, so the window procedure can use
// the handle from the start. Hooks and procedures run without the lock and may destroy the window,
// hence the repeated IsWindow checks; the local shared pointer keeps the record readable
// meanwhile.
extern "C" HWND WINAPI CreateWindowExW(DWORD dwExStyle, LPCWSTR lpClassName, LPCWSTR lpWindowName,
                                       DWORD dwStyle, int X, int Y, int nWidth, int nHeight,
                                       HWND hWndParent, HMENU hMenu, HINSTANCE hInstance,
                                       LPVOID lpParam) {
  HWND desktop = DesktopWindow();
  WindowPtr parent;
  HWND owner = nullptr;
  // A message-only parent is treated as none, giving an ordinary top-level window, or a failure
  // below when WS_CHILD is set.
  if (hWndParent == HWND_MESSAGE) hWndParent = nullptr;
  if (dwStyle & WS_CHILD) {
    if (!hWndParent) {
      SetLastError(ERROR_TLW_WITH_WSCHILD);
      return nullptr;
    }
    parent = CheckWindow(hWndParent);
    if (!parent) return nullptr;
  } else {
    parent = FindWindowObject(desktop);
    if (hWndParent && !IsDesktop(hWndParent)) {
      WindowPtr given = CheckWindow(hWndParent);
      if (!given) return nullptr;
      auto lock = LockUser();
      // Only top-level windows own others: when a button inside a dialog is given, the dialog
      // becomes the owner.
      owner = RootWindowLocked(*given);
    }
  }
  bool child = (dwStyle & WS_CHILD) != 0;
  bool overlapped = !child && !(dwStyle & WS_POPUP);
  // An overlapped window always has a caption and clips its siblings.
  DWORD style = dwStyle & ~WS_VISIBLE;
  if (overlapped) style |= WS_CAPTION | WS_CLIPSIBLINGS;
  DWORD exStyle = dwExStyle;
  if (overlapped && (style & WS_CAPTION)) exStyle |= WS_EX_WINDOWEDGE;
  if (child && (parent->exStyle & WS_EX_LAYOUTRTL) && !(parent->exStyle & WS_EX_NOINHERITLAYOUT))
    exStyle |= WS_EX_LAYOUTRTL;
  if (overlapped) {
    // Only X and nWidth are tested; Y and nHeight are replaced along with them, whatever they
    // hold.
    bool position = X == CW_USEDEFAULT, size = nWidth == CW_USEDEFAULT;
    if (position || size) PlaceByDefault(&X, &Y, &nWidth, &nHeight, position, size);
  } else {
    // CW_USEDEFAULT is the most negative int, so it must be replaced before the rectangle
    // arithmetic below. Children and pop-ups get 0 instead of a cascaded place.
    if (X == CW_USEDEFAULT) X = Y = 0;
    if (nWidth == CW_USEDEFAULT) nWidth = nHeight = 0;
  }
  // Keeps the right and bottom edges from lying before the left and top ones.
  if (nWidth < 0) nWidth = 0;
  if (nHeight < 0) nHeight = 0;

  auto window = std::make_shared<Window>();
  {
    auto lock = LockUser();
    // Looked up under the same lock that later raises the class's window count, so the class
    // cannot be unregistered in between.
    window->windowClass = FindClassLocked(lpClassName, hInstance);
    if (!window->windowClass) {
      SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
      return nullptr;
    }
    // Placed before the handle, the count and the links exist, so there is nothing to undo.
    if (InjectedFault(FaultSite::WindowCreation)) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
    window->threadId = GetCurrentThreadId();
    CurrentQueueLocked();
    window->style = style;
    window->exStyle = exStyle;
    window->procedure = window->windowClass->procedure;
    window->instance = hInstance;
    window->parent = parent->handle;
    window->owner = owner;
    // One field serves two purposes: a child's control id, or a top-level window's menu.
    window->id = reinterpret_cast<UINT_PTR>(hMenu);
    window->extraBytes.assign(size_t(window->windowClass->windowExtraBytes), 0);
    window->rect = RECT{X, Y, X + nWidth, Y + nHeight};
    // The client area is stored relative to the window's own corner and covers the whole window
    // until WM_NCCALCSIZE is answered.
    window->client = RECT{0, 0, nWidth, nHeight};
    window->handle = HandleFromValue<HWND>(InsertHandle(window));
    if (!window->handle) {
      SetLastError(ERROR_NO_SYSTEM_RESOURCES);
      return nullptr;
    }
    window->windowClass->windows++;
    LinkLocked(*parent, *window);
  }
  HWND handle = window->handle;
  if (!child) OfferWindowsToOtherProcesses();
  // A pop-up or overlapped window given no menu gets its class's menu bar.
  if (!child && !hMenu) {
    // The menu is loaded without the lock. hMenu is updated as well, so that the creation
    // structure below carries the class's menu.
    hMenu = LoadClassMenu(*window->windowClass);
    auto lock = LockUser();
    window->id = reinterpret_cast<UINT_PTR>(hMenu);
  }
  PaintWindowCreated(handle);

  // Carries the caller's original styles, WS_VISIBLE included, but the resolved position and size.
  // The same structure goes to the hook, WM_NCCREATE and WM_CREATE.
  CREATESTRUCTW create{lpParam, hInstance, hMenu,         hWndParent,   nHeight,     nWidth,
                       Y,       X,         LONG(dwStyle), lpWindowName, lpClassName, dwExStyle};
  if (HasHooks(WH_CBT)) {
    CBT_CREATEWNDW cbt{&create, HWND_TOP};
    if (CallHooks(WH_CBT, HCBT_CREATEWND, reinterpret_cast<WPARAM>(handle),
                  reinterpret_cast<LPARAM>(&cbt))) {
      // The window has not had WM_NCCREATE yet, so it is freed without any destruction messages.
      FreeWindow(handle);
      return nullptr;
    }
    // A hook may have moved the window.
    auto lock = LockUser();
    // Hooks write through the pointer in cbt, so their changes arrive in create. Only the position
    // and size are taken from it.
    window->rect = RECT{create.x, create.y, create.x + create.cx, create.y + create.cy};
    window->client = RECT{0, 0, create.cx, create.cy};
  }

  // A window that is asked for its sizes is made no smaller or larger than it says.
  if (AsksMinMaxInfo(style) && !(style & WS_MINIMIZE)) {
    MINMAXINFO sizes = WindowMinMaxInfo(handle);
    if (!IsWindow(handle)) return nullptr;
    // Limits the sizes inside create, so WM_NCCREATE and WM_CREATE report what the window really
    // gets. With x 100, a width of 50 raised to a minimum of 120 puts the right edge at 220.
    LimitToTrackSize(sizes, &create.cx, &create.cy);
    auto lock = LockUser();
    window->rect = RECT{create.x, create.y, create.x + create.cx, create.y + create.cy};
    window->client = RECT{0, 0, create.cx, create.cy};
  }
  if (!SendMessageW(handle, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&create))) {
    // A refusal here is answered with WM_NCDESTROY but no WM_DESTROY, since the window never
    // reached WM_CREATE.
    if (IsWindow(handle)) SendNonClientDestroyAndFree(handle);
    return nullptr;
  }
  RECT rect;
  {
    auto lock = LockUser();
    // Read again because the WM_NCCREATE handler may have moved or resized the window.
    rect = window->rect;
  }
  RECT clientRect = rect;
  SendMessageW(handle, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&clientRect));
  {
    auto lock = LockUser();
    // Turns the answer into window-relative coordinates: a window at (100, 100, 500, 400) with
    // client area (104, 130, 496, 396) stores (4, 30, 396, 296).
    window->client = RECT{clientRect.left - rect.left, clientRect.top - rect.top,
                          clientRect.right - rect.left, clientRect.bottom - rect.top};
  }
  // Only -1 refuses creation, unlike WM_NCCREATE, where 0 does. The window then goes through the
  // whole of DestroyWindow, WM_DESTROY included.
  if (SendMessageW(handle, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
    if (IsWindow(handle)) DestroyWindow(handle);
    return nullptr;
  }
  if (!IsWindow(handle)) return nullptr;
  SendMessageW(handle, WM_SIZE, SIZE_RESTORED,
               MAKELPARAM(clientRect.right - clientRect.left, clientRect.bottom - clientRect.top));
  SendMessageW(handle, WM_MOVE, 0, MAKELPARAM(clientRect.left, clientRect.top));
  NotifyParents(handle, WM_CREATE);
  if (!IsWindow(handle)) return nullptr;
  if (dwStyle & WS_MINIMIZE)
    ShowWindow(handle, (dwStyle & WS_VISIBLE) ? SW_SHOWMINNOACTIVE : SW_MINIMIZE);
  // WS_VISIBLE was held back from the stored style so that showing happens here, after the window
  // is set up. A child is shown without being activated.
  if (dwStyle & WS_VISIBLE) ShowWindow(handle, child ? SW_SHOWNA : SW_SHOW);
  // Showing sends messages too, so the window may be gone by now; the caller then gets null rather
  // than a dead handle.
  return IsWindow(handle) ? handle : nullptr;
}

extern "C" BOOL WINAPI DestroyWindow(HWND hWnd) {
  WindowPtr window = CheckWindow(hWnd);
  if (!window) return FALSE;
  // A window can be destroyed only by the thread that created it, and the desktop not at all.
  if (IsDesktop(hWnd) || window->threadId != GetCurrentThreadId()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  {
    auto lock = LockUser();
    // A handler that calls DestroyWindow again on its own window gets TRUE at once, and the
    // destruction under way carries on.
    if (window->destroying) return TRUE;
  }
  // The hook is asked before the window is marked, so a window whose destruction it prevents can
  // still be destroyed later.
  if (HasHooks(WH_CBT) && CallHooks(WH_CBT, HCBT_DESTROYWND, reinterpret_cast<WPARAM>(hWnd), 0))
    return FALSE;
  bool child;
  std::vector<HWND> owned;
  {
    auto lock = LockUser();
    window->destroying = true;
    child = (window->style & WS_CHILD) != 0;
    // Owned windows are gathered under the lock and destroyed after it is released, because
    // destroying them runs their procedures. Those of other threads are refused by the nested call
    // and survive; FreeWindow then clears their owner.
    if (!child)
      for (HWND other : TopLevelWindowsLocked(0))
        if (WindowPtr o = FindWindowObject(other); o && o->owner == hWnd) owned.push_back(other);
  }
  for (HWND other : owned)
    if (IsWindow(other)) DestroyWindow(other);
  // The parent hears of it while the window and its children are still intact.
  if (child) NotifyParents(hWnd, WM_DESTROY);
  // The style is tested as well because a window inside a hidden parent is not visible, yet still
  // has WS_VISIBLE to be cleared.
  if (IsWindowVisible(hWnd) || (window->style & WS_VISIBLE))
    SetWindowPos(hWnd, nullptr, 0, 0, 0, 0,
                 SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  // Input is moved away before WM_DESTROY, while the window can still answer messages about losing
  // it.
  WindowLeavesInput(hWnd, InputLoss::Destroyed);
  // Each stage runs window procedures that may have finished the window off already, so the handle
  // is checked before each one.
  if (IsWindow(hWnd)) SendDestroy(hWnd);
  if (IsWindow(hWnd)) SendNonClientDestroyAndFree(hWnd);
  return TRUE;
}

extern "C" BOOL WINAPI IsWindow(HWND hWnd) { return FindWindowObject(hWnd) != nullptr; }

// No character set is recorded per window, so each valid window answers TRUE and any other handle
// FALSE.
extern "C" BOOL WINAPI IsWindowUnicode(HWND hWnd) { return IsWindow(hWnd); }
