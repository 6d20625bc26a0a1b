// Relations between windows: parents and owners (GetParent gives a pop-up's owner), ancestors,
// siblings in z-order, enumeration and finding by class and text.
#include <windows.h>

#include <platform/text.h>

#include "user/window-private.h"

namespace platform::user {
namespace {

// Answers questions about window relations from the parent, owner and children fields of the
// window objects, which are read and changed under LockUser(). A children list is in z-order with
// its front at the top, and the desktop's list holds the top-level windows, so a null parent here
// means the desktop. Enumerations and searches work on a copy of the list made under the lock. The
// lock is let go before a caller's procedure runs, because that procedure may call back into
// functions that take the same mutex.
std::vector<HWND> Children(HWND parent) {
  WindowPtr window = FindWindowObject(parent ? parent : DesktopWindow());
  if (!window) return {};
  auto lock = LockUser();
  return window->children;
}

// Calls the procedure for the windows, and each one's descendants after it, while it answers
// TRUE.
bool EnumerateDescendants(HWND parent, WNDENUMPROC procedure, LPARAM lParam) {
  // The loop runs over a copy, so the procedure may create, destroy or reorder windows meanwhile;
  // a sibling created during the walk is not visited.
  for (HWND child : Children(parent)) {
    // The procedure may have destroyed this window while it handled an earlier one.
    if (!IsWindow(child)) continue;
    if (!procedure(child, lParam)) return false;
    // The child's own list is read after its callback, so children made in that callback are
    // visited too. A false answer passes up through the recursion and ends the whole walk.
    if (!EnumerateDescendants(child, procedure, lParam)) return false;
  }
  return true;
}

// A null class or text matches anything, while an empty text matches just windows whose text is
// empty. The class name is compared without regard to case, the text exactly.
bool ClassAndTextMatch(HWND window, LPCWSTR className, LPCWSTR text) {
  WindowPtr object = FindWindowObject(window);
  if (!object) return false;
  auto lock = LockUser();
  if (className) {
    // A class may be given as an atom in the pointer's low 16 bits: 0xC001 is compared as a
    // number. This test must come before the name comparison, which would read that value as an
    // address.
    if (IS_INTRESOURCE(className)) {
      if (object->windowClass->atom != ATOM(reinterpret_cast<ULONG_PTR>(className))) return false;
    } else if (!EqualNoCase(object->windowClass->name, className)) {
      return false;
    }
  }
  return !text || object->text == text;
}

}  // namespace

}  // namespace platform::user

using namespace platform;
using namespace platform::user;

// WS_CHILD is tested before WS_POPUP, so a window with both styles gives its parent. A window with
// neither style gives null, even if it has an owner.
extern "C" HWND WINAPI GetParent(HWND hWnd) {
  WindowPtr window = CheckWindow(hWnd);
  if (!window) return nullptr;
  auto lock = LockUser();
  if (window->style & WS_CHILD) return IsDesktop(window->parent) ? nullptr : window->parent;
  if (window->style & WS_POPUP) return window->owner;
  return nullptr;
}

// Moves the window to the top of the new parent's children and returns the parent it had. A null
// new parent means the desktop. The style bits stay as they are, so the caller changes WS_CHILD or
// WS_POPUP itself.
extern "C" HWND WINAPI SetParent(HWND hWndChild, HWND hWndNewParent) {
  WindowPtr window = CheckWindow(hWndChild);
  if (!window || IsDesktop(hWndChild)) return nullptr;
  HWND newParent = hWndNewParent ? hWndNewParent : DesktopWindow();
  WindowPtr parent = CheckWindow(newParent);
  if (!parent) return nullptr;
  HWND old;
  {
    // One lock spans the ancestor check and the relinking, so no other thread can make the check
    // stale. The climb starts at the new parent itself, which also refuses a window as its own
    // parent.
    auto lock = LockUser();
    // A window cannot become its own descendant.
    for (WindowPtr w = parent; w; w = FindWindowObject(w->parent))
      if (w->handle == hWndChild) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
      }
    old = window->parent;
    if (WindowPtr oldParent = FindWindowObject(old)) {
      auto& siblings = oldParent->children;
      // Removal comes before the insertion, so a window given the parent it already has stays
      // listed once: with children A, B, C, moving C gives C, A, B.
      siblings.erase(std::remove(siblings.begin(), siblings.end(), hWndChild), siblings.end());
    }
    window->parent = newParent;
    parent->children.insert(parent->children.begin(), hWndChild);
  }
  return IsDesktop(old) ? DesktopWindow() : old;
}

// Unlike GetParent, GA_PARENT ignores styles and owners, so a top-level window gives the desktop.
extern "C" HWND WINAPI GetAncestor(HWND hwnd, UINT gaFlags) {
  WindowPtr window = CheckWindow(hwnd);
  if (!window || IsDesktop(hwnd)) return nullptr;
  auto lock = LockUser();
  switch (gaFlags) {
    case GA_PARENT:
      return window->parent;
    case GA_ROOT:
      return RootWindowLocked(*window);
    case GA_ROOTOWNER: {
      HWND root = RootWindowLocked(*window);
      // Follows owners up from the root: for a dialog owned by a tool window that the main window
      // owns, root becomes the tool window, then the main window, which has no owner and ends the
      // loop.
      for (WindowPtr w = FindWindowObject(root); w && w->owner; w = FindWindowObject(w->owner))
        root = w->owner;
      return root;
    }
  }
  return nullptr;
}

extern "C" HWND WINAPI GetWindow(HWND hWnd, UINT uCmd) {
  WindowPtr window = CheckWindow(hWnd);
  if (!window) return nullptr;
  auto lock = LockUser();
  if (uCmd == GW_CHILD) return window->children.empty() ? nullptr : window->children.front();
  if (uCmd == GW_OWNER) return window->owner;
  if (uCmd == GW_ENABLEDPOPUP) {
    // Takes the first window in the list that hWnd owns directly and that is both visible and
    // enabled.
    for (HWND other : TopLevelWindowsLocked(0)) {
      WindowPtr o = FindWindowObject(other);
      if (o && o->owner == hWnd && (o->style & WS_VISIBLE) && !(o->style & WS_DISABLED))
        return other;
    }
    return nullptr;
  }
  WindowPtr parent = FindWindowObject(window->parent);
  if (!parent) return nullptr;
  const auto& siblings = parent->children;
  auto at = std::find(siblings.begin(), siblings.end(), hWnd);
  switch (uCmd) {
    case GW_HWNDFIRST:
      return siblings.front();
    case GW_HWNDLAST:
      return siblings.back();
    case GW_HWNDNEXT:
      // The end test comes first because at + 1 is not valid on an end iterator. With siblings A,
      // B, C, the next of B is C and the next of C is null.
      return at == siblings.end() || at + 1 == siblings.end() ? nullptr : *(at + 1);
    case GW_HWNDPREV:
      return at == siblings.begin() || at == siblings.end() ? nullptr : *(at - 1);
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return nullptr;
}

extern "C" HWND WINAPI GetTopWindow(HWND hWnd) {
  std::vector<HWND> children = Children(hWnd);
  return children.empty() ? nullptr : children.front();
}

// Climbs parent by parent and stops at the first window without WS_CHILD, so ownership does not
// count, and a window is not its own child.
extern "C" BOOL WINAPI IsChild(HWND hWndParent, HWND hWnd) {
  WindowPtr window = FindWindowObject(hWnd);
  auto lock = LockUser();
  while (window && (window->style & WS_CHILD)) {
    if (window->parent == hWndParent) return TRUE;
    window = FindWindowObject(window->parent);
  }
  return FALSE;
}

extern "C" BOOL WINAPI EnumChildWindows(HWND hWndParent, WNDENUMPROC lpEnumFunc, LPARAM lParam) {
  if (!lpEnumFunc) return FALSE;
  return EnumerateDescendants(hWndParent, lpEnumFunc, lParam);
}

extern "C" BOOL WINAPI EnumWindows(WNDENUMPROC lpEnumFunc, LPARAM lParam) {
  if (!lpEnumFunc) return FALSE;
  for (HWND window : Children(nullptr))
    if (IsWindow(window) && !lpEnumFunc(window, lParam)) return FALSE;
  return TRUE;
}

// Returns TRUE when at least one live window was offered and the procedure refused none. Thread 0
// leaves the list empty and so gives FALSE.
extern "C" BOOL WINAPI EnumThreadWindows(DWORD dwThreadId, WNDENUMPROC lpfn, LPARAM lParam) {
  if (!lpfn) return FALSE;
  std::vector<HWND> windows;
  {
    auto lock = LockUser();
    if (dwThreadId) windows = TopLevelWindowsLocked(dwThreadId);
  }
  bool any = false;
  for (HWND window : windows) {
    if (!IsWindow(window)) continue;
    any = true;
    if (!lpfn(window, lParam)) return FALSE;
  }
  return any;
}

namespace platform::user {

// The search starts just below `after`, so passing the last result finds the next match. An
// `after` that is not a direct child of the parent ends the search with null.
HWND FindChildWindow(HWND parent, HWND after, LPCWSTR className, LPCWSTR text) {
  std::vector<HWND> children = Children(parent);
  auto it = children.begin();
  if (after) {
    it = std::find(children.begin(), children.end(), after);
    if (it == children.end()) return nullptr;
    ++it;
  }
  for (; it != children.end(); ++it)
    if (ClassAndTextMatch(*it, className, text)) return *it;
  return nullptr;
}

}  // namespace platform::user

extern "C" HWND WINAPI FindWindowExW(HWND hWndParent, HWND hWndChildAfter, LPCWSTR lpszClass,
                                     LPCWSTR lpszWindow) {
  // The top level holds this process's windows, then those of the root's other processes.
  bool topLevel = !hWndParent || IsDesktop(hWndParent);
  // This process's windows come first in the combined order, so a foreign starting point means
  // they have been passed already.
  if (topLevel && IsForeignWindow(hWndChildAfter))
    return FindForeignTopLevelWindow(hWndChildAfter, lpszClass, lpszWindow);
  if (HWND found = FindChildWindow(hWndParent, hWndChildAfter, lpszClass, lpszWindow)) return found;
  return topLevel ? FindForeignTopLevelWindow(nullptr, lpszClass, lpszWindow) : nullptr;
}

extern "C" HWND WINAPI FindWindowW(LPCWSTR lpClassName, LPCWSTR lpWindowName) {
  return FindWindowExW(nullptr, nullptr, lpClassName, lpWindowName);
}

// The remembered popup may have been destroyed, hidden, disabled or given another owner since, so
// it is checked again; failing that, the answer is the window itself.
extern "C" HWND WINAPI GetLastActivePopup(HWND hWnd) {
  WindowPtr window = CheckWindow(hWnd);
  if (!window) return nullptr;
  auto lock = LockUser();
  WindowPtr popup = FindWindowObject(window->lastActivePopup);
  if (popup && popup->owner == hWnd && (popup->style & WS_VISIBLE) && !(popup->style & WS_DISABLED))
    return popup->handle;
  return hWnd;
}

extern "C" DWORD WINAPI GetWindowThreadProcessId(HWND hWnd, LPDWORD lpdwProcessId) {
  WindowPtr window = CheckWindow(hWnd);
  if (!window) return 0;
  if (lpdwProcessId) *lpdwProcessId = GetCurrentProcessId();
  return window->threadId;
}
