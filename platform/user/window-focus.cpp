// Focus, activation, the foreground window and the capture: SetFocus (WM_KILLFOCUS, WM_SETFOCUS,
// HCBT_SETFOCUS), SetActiveWindow and SetForegroundWindow (WM_NCACTIVATE, WM_ACTIVATE,
// HCBT_ACTIVATE), SetCapture/ReleaseCapture (WM_CAPTURECHANGED), AttachThreadInput, and where they
// go when a window is destroyed, hidden or disabled.
#include <windows.h>

#include <algorithm>

#include "user/window-private.h"

namespace platform::user {
namespace {

// Guarded by LockUser().
HWND foreground = nullptr;

// The state is looked up anew under each lock and not kept across an unlock, because
// AttachThreadInput can give the thread another InputState in between.
InputState& CurrentInputLocked() { return *CurrentQueueLocked().inputState; }

// Whether `window` is `ancestor` or lies inside it. Locked.
bool IsInsideLocked(HWND window, HWND ancestor) {
  // The handle is compared before the style, so a top-level window still matches itself. The walk
  // ends at the first window that is not a child, so a dialog does not count as inside its owner.
  for (WindowPtr w = FindWindowObject(window); w; w = FindWindowObject(w->parent)) {
    if (w->handle == ancestor) return true;
    if (!(w->style & WS_CHILD)) return false;
  }
  return false;
}

// Whether the window takes its input through the calling thread's input state. Locked.
bool SharesInputLocked(const Window& window) {
  ThreadQueue* queue = QueueOfLocked(window.threadId);
  // Attached threads hold the same InputState object, so comparing the pointers is enough. A
  // thread without a queue shares nothing.
  return queue && queue->inputState == CurrentQueueLocked().inputState;
}

// `excluded` is the window being left. It has to be ruled out by handle, since its style may still
// make it look fit.
bool CanBeActivatedLocked(const Window& window, HWND excluded) {
  return window.handle != excluded && (window.style & WS_VISIBLE) &&
         !(window.style & (WS_DISABLED | WS_MINIMIZE | WS_CHILD)) && !window.destroying;
}

// The window that becomes active after `leaving`: its owner, else the thread's topmost window
// that can be. Locked.
HWND SuccessorLocked(const Window& leaving) {
  // Trying the owner first makes a closing dialog hand activation back to the window that owns it.
  WindowPtr owner = FindWindowObject(leaving.owner);
  if (owner && CanBeActivatedLocked(*owner, leaving.handle)) return owner->handle;
  for (HWND other : TopLevelWindowsLocked(leaving.threadId)) {
    WindowPtr o = FindWindowObject(other);
    if (o && CanBeActivatedLocked(*o, leaving.handle)) return other;
  }
  return nullptr;
}

}  // namespace

// The shared pointer keeps the state alive for the caller even if its thread is attached elsewhere
// afterwards. The result is null if the foreground window or its thread's queue is gone.
std::shared_ptr<InputState> ForegroundInputLocked() {
  WindowPtr window = FindWindowObject(foreground);
  if (!window) return nullptr;
  ThreadQueue* queue = QueueOfLocked(window->threadId);
  return queue ? queue->inputState : nullptr;
}

// Works on the calling thread's input state and returns the window active before, or null when a
// hook refuses. Every message is sent with the lock released, so handlers may change the state,
// and it is checked again after them. A null `window` only deactivates the old one.
HWND ActivateWindow(HWND window, bool byMouse) {
  WindowPtr object = window ? FindWindowObject(window) : nullptr;
  HWND old;
  {
    auto lock = LockUser();
    if (object) window = RootWindowLocked(*object);
    old = CurrentInputLocked().active;
    // Being active already costs no messages, only the foreground may change. This also ends the
    // recursion when a WM_ACTIVATE handler calls SetFocus on the window just activated.
    if (old == window) {
      if (window) foreground = window;
      return old;
    }
  }
  if (window && HasHooks(WH_CBT)) {
    CBTACTIVATESTRUCT activation{byMouse, old};
    // A nonzero answer refuses the activation. Nothing has been changed or sent by then, so there
    // is nothing to undo.
    if (CallHooks(WH_CBT, HCBT_ACTIVATE, reinterpret_cast<WPARAM>(window),
                  reinterpret_cast<LPARAM>(&activation)))
      return nullptr;
  }
  if (old && IsWindow(old)) {
    // The old window is told while it is still recorded as active, so GetActiveWindow in these
    // handlers returns it.
    SendMessageW(old, WM_NCACTIVATE, FALSE, 0);
    SendMessageW(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, IsIconic(old)),
                 reinterpret_cast<LPARAM>(window));
  }
  HWND lostFocus = nullptr;
  {
    auto lock = LockUser();
    InputState& input = CurrentInputLocked();
    if (input.active != old) return old;  // the old window activated another meanwhile
    input.active = window;
    // Only a focus inside the old window is taken away. If a handler has already moved it
    // elsewhere, it stays.
    if (input.focus && old && IsInsideLocked(input.focus, old)) {
      lostFocus = input.focus;
      input.focus = nullptr;
    }
    if (window) {
      foreground = window;
      // The owners remember their newest active pop-up.
      for (WindowPtr owner = FindWindowObject(FindWindowObject(window)->owner); owner;
           owner = FindWindowObject(owner->owner))
        owner->lastActivePopup = window;
    } else if (foreground == old) {
      // The foreground is cleared only if it was the old window, so another thread's foreground
      // window is left in place.
      foreground = nullptr;
    }
  }
  if (lostFocus && IsWindow(lostFocus)) SendMessageW(lostFocus, WM_KILLFOCUS, 0, 0);
  // The messages so far may have destroyed the new window.
  if (!window || !IsWindow(window)) return old;
  // SWP_NOACTIVATE keeps this raise from starting another activation.
  SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  SendMessageW(window, WM_NCACTIVATE, TRUE, 0);
  SendMessageW(window, WM_ACTIVATE,
               MAKEWPARAM(byMouse ? WA_CLICKACTIVE : WA_ACTIVE, IsIconic(window)),
               reinterpret_cast<LPARAM>(old));
  return old;
}

// Takes focus, capture and activation away from a window and what lies inside it. It uses the
// input state of the window's own thread, changes that state under the lock, and sends the
// messages afterwards. A disabled window loses focus and capture but stays active.
void WindowLeavesInput(HWND window, InputLoss loss) {
  WindowPtr object = FindWindowObject(window);
  if (!object) return;
  HWND lostFocus = nullptr, newFocus = nullptr, lostCapture = nullptr, successor = nullptr;
  bool wasActive = false;
  {
    auto lock = LockUser();
    ThreadQueue* queue = QueueOfLocked(object->threadId);
    if (!queue) return;
    InputState& input = *queue->inputState;
    if (input.focus && IsInsideLocked(input.focus, window)) {
      lostFocus = input.focus;
      // A child's focus goes to its parent; a top-level window's leaves with its activation.
      if ((object->style & WS_CHILD) && loss != InputLoss::Disabled) {
        WindowPtr parent = FindWindowObject(object->parent);
        // The desktop gets no focus. For it, for a top-level window and for a disabled one,
        // `newFocus` stays null and nothing has the focus.
        if (parent && !IsDesktop(parent->handle)) newFocus = parent->handle;
      }
      input.focus = newFocus;
    }
    if (input.capture && IsInsideLocked(input.capture, window)) {
      lostCapture = input.capture;
      input.capture = nullptr;
    }
    if (input.active == window && loss != InputLoss::Disabled) {
      wasActive = true;
      // The successor is chosen now, under the same lock, but `active` is changed only by
      // ActivateWindow below.
      successor = SuccessorLocked(*object);
    }
  }
  if (lostCapture && IsWindow(lostCapture)) SendMessageW(lostCapture, WM_CAPTURECHANGED, 0, 0);
  if (lostFocus && IsWindow(lostFocus))
    SendMessageW(lostFocus, WM_KILLFOCUS, reinterpret_cast<WPARAM>(newFocus), 0);
  if (newFocus && IsWindow(newFocus))
    SendMessageW(newFocus, WM_SETFOCUS, reinterpret_cast<WPARAM>(lostFocus), 0);
  // ActivateWindow acts on the calling thread's input, so it may run only if that thread owns the
  // window.
  if (wasActive && object->threadId == GetCurrentThreadId()) ActivateWindow(successor, false);
}

}  // namespace platform::user

using namespace platform;
using namespace platform::user;

extern "C" HWND WINAPI SetFocus(HWND hWnd) {
  HWND old;
  if (!hWnd) {
    {
      auto lock = LockUser();
      InputState& input = CurrentInputLocked();
      old = input.focus;
      // Giving up the focus asks no hook and leaves the activation as it is.
      input.focus = nullptr;
    }
    if (old && IsWindow(old)) SendMessageW(old, WM_KILLFOCUS, 0, 0);
    return old;
  }
  WindowPtr window = CheckWindow(hWnd);
  if (!window || IsDesktop(hWnd)) return nullptr;
  HWND root;
  {
    auto lock = LockUser();
    // A window of another thread is accepted only after AttachThreadInput has joined the two
    // inputs.
    if (!SharesInputLocked(*window)) {
      SetLastError(ERROR_ACCESS_DENIED);
      return nullptr;
    }
    old = CurrentInputLocked().focus;
    root = RootWindowLocked(*window);
  }
  if (HasHooks(WH_CBT) && CallHooks(WH_CBT, HCBT_SETFOCUS, reinterpret_cast<WPARAM>(hWnd),
                                    reinterpret_cast<LPARAM>(old)))
    return nullptr;
  // Activation comes first, so that the focus lies within the active window. It can move the focus
  // itself, as DefWindowProcW focuses the root on WM_ACTIVATE, so `old` is read again below.
  if (GetActiveWindow() != root) ActivateWindow(root, false);
  {
    auto lock = LockUser();
    old = CurrentInputLocked().focus;
    // A WM_ACTIVATE handler may already have focused this very window, and then it must not be
    // told twice.
    if (old == hWnd) return old;
  }
  if (old && IsWindow(old)) SendMessageW(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hWnd), 0);
  // The WM_KILLFOCUS handler may have destroyed the window, and a dead handle must not be stored
  // as the focus.
  if (!IsWindow(hWnd)) return old;
  {
    auto lock = LockUser();
    CurrentInputLocked().focus = hWnd;
  }
  SendMessageW(hWnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
  return old;
}

extern "C" HWND WINAPI GetFocus(void) {
  auto lock = LockUser();
  return CurrentInputLocked().focus;
}

extern "C" HWND WINAPI SetActiveWindow(HWND hWnd) {
  if (hWnd) {
    WindowPtr window = CheckWindow(hWnd);
    if (!window) return nullptr;
    // The lock's scope ends with this block, so it is not held while ActivateWindow sends its
    // messages.
    auto lock = LockUser();
    if (!SharesInputLocked(*window)) {
      SetLastError(ERROR_ACCESS_DENIED);
      return nullptr;
    }
  }
  return ActivateWindow(hWnd, false);
}

extern "C" HWND WINAPI GetActiveWindow(void) {
  auto lock = LockUser();
  return CurrentInputLocked().active;
}

extern "C" BOOL WINAPI SetForegroundWindow(HWND hWnd) {
  WindowPtr window = CheckWindow(hWnd);
  if (!window || IsDesktop(hWnd)) return FALSE;
  bool shares;
  {
    auto lock = LockUser();
    shares = SharesInputLocked(*window);
  }
  if (shares) {
    ActivateWindow(hWnd, false);
  } else {
    // ActivateWindow changes the input of the thread it runs on, so for a foreign window it has to
    // run on that window's thread.
    RunOnThread(window->threadId, [hWnd] { ActivateWindow(hWnd, false); });
  }
  return TRUE;
}

extern "C" HWND WINAPI GetForegroundWindow(void) {
  auto lock = LockUser();
  // The stored handle can outlive its window, so it is returned only while the window exists.
  return FindWindowObject(foreground) ? foreground : nullptr;
}

extern "C" BOOL WINAPI AttachThreadInput(DWORD idAttach, DWORD idAttachTo, BOOL fAttach) {
  auto lock = LockUser();
  if (idAttach == GetCurrentThreadId() || idAttachTo == GetCurrentThreadId()) CurrentQueueLocked();
  ThreadQueue* from = QueueOfLocked(idAttach);
  ThreadQueue* to = QueueOfLocked(idAttachTo);
  if (!from || !to || idAttach == idAttachTo) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (fAttach) {
    // Attaching only replaces the pointer: the thread's former focus, activation and key state are
    // not merged into the shared state.
    from->inputState = to->inputState;
    return TRUE;
  }
  if (from->inputState != to->inputState) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The detached thread keeps the key state and what of focus and activation is its own.
  auto own = std::make_shared<InputState>(*from->inputState);
  // Yields the handle only if its window belongs to the thread being detached, else null.
  auto ownWindow = [&](HWND w) {
    WindowPtr o = FindWindowObject(w);
    return o && o->threadId == idAttach ? w : nullptr;
  };
  own->focus = ownWindow(own->focus);
  own->active = ownWindow(own->active);
  own->capture = ownWindow(own->capture);
  // Focus, activation and capture each end up on one side. If the focus is in the detached
  // thread's window and the active window is the other's, the copy keeps the focus with no active
  // window, and the shared state keeps the active window with no focus.
  InputState& shared = *to->inputState;
  if (ownWindow(shared.focus)) shared.focus = nullptr;
  if (ownWindow(shared.active)) shared.active = nullptr;
  if (ownWindow(shared.capture)) shared.capture = nullptr;
  from->inputState = own;
  return TRUE;
}

extern "C" HWND WINAPI SetCapture(HWND hWnd) {
  if (!CheckWindow(hWnd)) return nullptr;
  HWND old;
  {
    auto lock = LockUser();
    InputState& input = CurrentInputLocked();
    old = input.capture;
    input.capture = hWnd;
  }
  // The loser learns the new owner from lParam. Capturing again for the same window sends nothing.
  if (old && old != hWnd && IsWindow(old))
    SendMessageW(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hWnd));
  return old;
}

extern "C" BOOL WINAPI ReleaseCapture(void) {
  HWND old;
  {
    auto lock = LockUser();
    InputState& input = CurrentInputLocked();
    old = input.capture;
    // The capture is cleared before the message goes out, so GetCapture in the handler already
    // returns null.
    input.capture = nullptr;
  }
  if (old && IsWindow(old)) SendMessageW(old, WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}

extern "C" HWND WINAPI GetCapture(void) {
  auto lock = LockUser();
  return CurrentInputLocked().capture;
}
