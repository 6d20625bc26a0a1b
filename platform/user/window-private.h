// The window system's core state: classes, windows, the queues of threads and the input they
// share. Everything here is guarded by one lock, LockUser(); no window procedure, hook or timer
// procedure is ever called with it held, because the procedure may call into the window system
// again or wait for another thread that does.
#ifndef VELMAR_PLATFORM_USER_WINDOW_PRIVATE_H
#define VELMAR_PLATFORM_USER_WINDOW_PRIVATE_H

#include <windows.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <platform/handle-table.h>

#include "user/user-private.h"

namespace platform::user {

// WM_WINDOWPOSCHANGED's flags for a client area that did not move or change size, from which
// DefWindowProcW knows whether to send WM_MOVE and WM_SIZE.
constexpr UINT kNoClientSize = 0x0800;
constexpr UINT kNoClientMove = 0x1000;

// The lock of the whole window system.
std::unique_lock<std::mutex> LockUser();

// ---- Classes (window-class.cpp) ----

struct WindowClass {
  ATOM atom = 0;
  std::u16string name;
  UINT style = 0;
  WNDPROC procedure = nullptr;
  HINSTANCE instance = nullptr;
  HICON icon = nullptr;
  HICON smallIcon = nullptr;
  HCURSOR cursor = nullptr;
  HBRUSH background = nullptr;
  // The menu's name, or its number as an integer resource (menuName empty).
  std::u16string menuName;
  WORD menuId = 0;
  int windowExtraBytes = 0;
  std::vector<BYTE> extraBytes;
  bool system = false;
  int windows = 0;  // windows of the class that exist
};

// The class CreateWindowExW takes for a name (a string or an atom): the instance's own, then a
// global one, then a system class. Locked.
std::shared_ptr<WindowClass> FindClassLocked(LPCWSTR name, HINSTANCE instance);

// The atom of a name in the window system's atom table (class names and registered messages
// share it), added when `add`; 0 when absent. "#123" is the integer atom 123. Locked.
ATOM NameAtomLocked(std::u16string_view name, bool add);

// ---- Windows (window-create.cpp and the others) ----

struct WindowProperty {
  std::u16string name;  // empty for a property named by an integer atom
  ATOM atom = 0;
  HANDLE data = nullptr;
};

struct Window : HandleObject {
  Window() : HandleObject(HandleKind::Window) {}

  HWND handle = nullptr;
  std::shared_ptr<WindowClass> windowClass;
  DWORD threadId = 0;
  DWORD style = 0;
  DWORD exStyle = 0;
  WNDPROC procedure = nullptr;
  HINSTANCE instance = nullptr;
  HWND parent = nullptr;  // the desktop for a top-level window
  HWND owner = nullptr;
  std::vector<HWND> children;  // in z-order, top first
  RECT rect{};        // the window's rectangle in its parent's client coordinates, as placed
  RECT client{};      // the client area in the window's own coordinates
  RECT normalRect{};  // where a minimised or maximised window is restored to
  UINT_PTR id = 0;    // a child's id; a top-level window's menu
  LONG_PTR userData = 0;
  std::vector<BYTE> extraBytes;
  std::u16string text;
  std::vector<WindowProperty> properties;
  HWND lastActivePopup = nullptr;
  DWORD contextHelpId = 0;  // SetWindowContextHelpId's, carried by WM_HELP
  bool destroying = false;  // DestroyWindow has begun
};

using WindowPtr = std::shared_ptr<Window>;

// The window behind a handle, or null (ERROR_INVALID_WINDOW_HANDLE is not set).
WindowPtr FindWindowObject(HWND window);
// The same, setting ERROR_INVALID_WINDOW_HANDLE when there is none.
WindowPtr CheckWindow(HWND window);

// The desktop window, made on first use.
HWND DesktopWindow();
bool IsDesktop(HWND window);

// The window's top-level ancestor (itself for a top-level window). Locked.
HWND RootWindowLocked(const Window& window);

// The windows of a thread at the top level, top first. Locked.
std::vector<HWND> TopLevelWindowsLocked(DWORD threadId);

// Rectangles in screen coordinates, a mirrored parent placing its children from its right edge.
RECT ScreenRectLocked(const Window& window);
RECT ClientScreenRectLocked(const Window& window);
// Client coordinates to screen coordinates and back; a WS_EX_LAYOUTRTL window's client x runs
// from its right edge.
POINT ClientToScreenLocked(const Window& window, POINT point);
POINT ScreenToClientLocked(const Window& window, POINT point);

// Calls the window's procedure on the calling thread (the window's own); 0 for a window that is
// gone.
LRESULT CallWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The first child of `parent` (null: the desktop) after `after` (null: from the first) whose
// class (a name or an atom; null: any) and text (null: any) match (window-relation.cpp).
HWND FindChildWindow(HWND parent, HWND after, LPCWSTR className, LPCWSTR text);

// ---- Windows of the root's other processes (window-process.cpp) ----
// Starts this process's window service, once, so that the root's other processes find its
// top-level windows and send them messages.
void OfferWindowsToOtherProcesses();
// The first top-level window of another process of the root after `after` (a window of another
// process, or null: from the first) that matches; null when none does.
HWND FindForeignTopLevelWindow(HWND after, LPCWSTR className, LPCWSTR title);
bool IsForeignWindow(HWND window);
// Sends a message without pointers to a window of another process and waits for its answer, at
// most `*timeout` milliseconds beyond the request's own round trip (null: as long as it takes).
// False, with the last error, when it was not answered.
bool SendToForeignWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT flags,
                         const UINT* timeout, LRESULT* result);

// ---- Sizes a window may take (window-position.cpp) ----

// Whether a window of this style is asked for its sizes (WM_GETMINMAXINFO): an overlapped window
// or one with a sizing frame.
bool AsksMinMaxInfo(DWORD style);
// The window's maximised place and size and its tracking sizes: the defaults, as the window's
// WM_GETMINMAXINFO changes them.
MINMAXINFO WindowMinMaxInfo(HWND window);
// A size kept within the tracking sizes.
void LimitToTrackSize(const MINMAXINFO& info, int* width, int* height);
// DefWindowProcW's WM_WINDOWPOSCHANGING: a new size of a window that is asked is kept within its
// tracking sizes.
void LimitWindowPosToTrackSize(WINDOWPOS* position);

// ---- Threads' queues and the input they share (window-message.cpp, window-input.cpp) ----

// What a group of threads attached by AttachThreadInput shares.
struct InputState {
  HWND focus = nullptr;
  HWND active = nullptr;
  HWND capture = nullptr;
  BYTE keys[256] = {};  // the key state as of the input messages the threads have read
};

struct SentMessage {
  HWND window = nullptr;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  std::function<void()> call;  // run on the thread instead of a message, when set
  LRESULT result = 0;
  bool done = false;
  bool replied = false;
  bool noReply = false;  // SendNotifyMessageW: nobody waits
  DWORD senderThread = 0;
};

struct QueuedInput {
  MSG message{};
  int hitTest = HTCLIENT;
  BYTE keys[256];       // the key state right after this input
  bool hooked = false;  // the keyboard hooks were called for it with HC_NOREMOVE
};

struct Timer {
  HWND window = nullptr;
  UINT_PTR id = 0;
  UINT elapse = 0;
  TIMERPROC procedure = nullptr;
  DWORD due = 0;
};

struct ThreadQueue {
  DWORD threadId = 0;
  bool alive = true;
  std::condition_variable wake;
  unsigned changes = 0;  // counts the wake-ups, so that a wait misses none
  std::deque<std::shared_ptr<SentMessage>> sent;
  std::deque<MSG> posted;
  std::deque<QueuedInput> input;
  bool quit = false;
  int quitCode = 0;
  std::vector<Timer> timers;
  std::shared_ptr<InputState> inputState = std::make_shared<InputState>();
  std::vector<std::shared_ptr<SentMessage>>
      receiving;  // sent messages being handled, innermost last
  DWORD messageTime = 0;
  POINT messagePos{};
  UINT lastKeyDown = 0;           // for the Alt and F10 rules of DefWindowProcW
  HWND helpModeWindow = nullptr;  // SC_CONTEXTHELP: the next click asks for help
  bool eatButtonUp = false;
  HWND trackedCaptionWindow = nullptr;  // a caption button pressed, waiting for its release
  int trackedCaptionHit = 0;
  // Whether the thread answers: whether it has looked at its queue yet (a thread starting up is
  // never hung), when it last looked (virtual clock), and how many waits for messages or calls
  // of GetMessageW/PeekMessageW it is in now.
  bool looked = false;
  DWORD lastLooked = 0;
  int waitingForMessages = 0;
};

// How long a thread may leave its queue unlooked at before it counts as hung (IsHungAppWindow's
// interval), on the virtual clock.
constexpr DWORD kHungInterval = 5000;

// The calling thread's queue, made on first use. Locked.
ThreadQueue& CurrentQueueLocked();
// A thread's queue, or null when the thread has none. Locked.
ThreadQueue* QueueOfLocked(DWORD threadId);
// Whether a queued message's window passes a GetMessageW filter: null takes every message of
// the thread, -1 only thread messages, a window its own messages and its children's. Locked.
bool PassesWindowFilterLocked(HWND messageWindow, HWND filter);
// Every queue. Locked.
std::vector<ThreadQueue*> AllQueuesLocked();

// Runs `call` on the thread and waits for it, as SendMessageW would (directly for the calling
// thread); false when the thread has no queue.
bool RunOnThread(DWORD threadId, std::function<void()> call);

// ---- The virtual clock and timers (window-timer.cpp) ----

DWORD ClockNowLocked();
UINT DoubleClickTimeLocked();
// Where the cursor is, in screen coordinates. Locked.
POINT CursorPosLocked();
// A timer of the thread whose time has come and that matches the filter, taken as a WM_TIMER
// (its next time set), or false. Locked.
bool TakeDueTimerLocked(ThreadQueue& queue, HWND filter, bool remove, MSG* message);
// Whether a WM_TIMER's lParam is the procedure of a timer of the window. Locked.
bool IsTimerProcedureLocked(const ThreadQueue& queue, HWND window, UINT_PTR id, LPARAM procedure);
void KillWindowTimersLocked(HWND window);

// ---- Hooks (window-hook.cpp) ----

// Calls the thread's hooks of a kind, newest first; the first's answer, 0 when there are none.
LRESULT CallHooks(int kind, int code, WPARAM wParam, LPARAM lParam);
bool HasHooks(int kind);

// ---- Input, focus and activation (window-input.cpp, window-focus.cpp) ----

// The keys as they are now, for a new queue's key state. Locked.
void CopyAsyncKeysLocked(BYTE* keys);
// The foreground window's input state, or null. Locked.
std::shared_ptr<InputState> ForegroundInputLocked();
// What the queue does as it hands out an input message (key state, activation by a click,
// WM_SETCURSOR, help mode); false when the message is eaten. Unlocked.
bool DeliverInput(QueuedInput& input);
// Why a window stops taking input.
enum class InputLoss { Destroyed, Hidden, Minimized, Disabled };
// The focus and capture leave a window and its children that go away, are hidden, minimised or
// disabled: a child's focus goes to its parent, but a disabled window's focus goes nowhere; an
// active window that goes, is hidden or minimised hands the activation on (a disabled one keeps
// it, as the owner of a modal dialog does until the dialog is shown).
void WindowLeavesInput(HWND window, InputLoss loss);
// Activates a top-level window of the calling thread (WM_NCACTIVATE, WM_ACTIVATE, HCBT_ACTIVATE).
HWND ActivateWindow(HWND window, bool byMouse);

// ---- Hit testing and the frame (window-hittest.cpp, window-frame.cpp) ----

// The deepest visible, enabled window under a screen point that does not answer HTTRANSPARENT,
// with its WM_NCHITTEST answer.
HWND WindowAtPoint(POINT screenPoint, int* hitTest);
// The deepest visible window under a screen point inside `root` (disabled and transparent ones
// included), `root` itself when no child is there, null outside it.
HWND DeepestWindowAt(HWND root, POINT screenPoint);
// DefWindowProcW's WM_NCHITTEST: the part of the window's frame under a screen point.
int HitTestFrame(HWND window, POINT screenPoint);

// ---- Help (window-default.cpp) ----

// The WM_HELP a window asks for about `item` (a control, or the window itself), the mouse at a
// screen point: HELPINFO_WINDOW with the item's id and its help context.
HELPINFO WindowHelpInfo(HWND item, POINT point);

}  // namespace platform::user

#endif
