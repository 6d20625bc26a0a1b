// The virtual keyboard and mouse: a key goes to the focus window (the active window when none has
// the focus) of the foreground thread as WM_KEYDOWN/WM_SYSKEYDOWN with its repeat, scan code,
// Alt and transition bits; a mouse event to the capture or the window under the cursor, as a
// client or non-client message by its WM_NCHITTEST answer, a second click within the double-click
// time and box as a double click for CS_DBLCLKS. Key state as the thread read it (GetKeyState)
// and as it is now (GetAsyncKeyState); TranslateMessage with a US keyboard layout.
#include <windows.h>

#include <cstdlib>
#include <cstring>

#include <platform/user.h>

#include "user/window-private.h"

namespace platform::user {
namespace {

// One key of the table: its virtual key, its scan code and the characters it gives. The extended
// flag is part of a key's identity, because two keys can share a scan code: 0x47 is Home when
// extended and keypad 7 when not.
struct KeyRow {
  UINT virtualKey;
  UINT scanCode;
  bool extended;
  char16_t plain;    // the character without Shift, 0 for none
  char16_t shifted;  // with Shift
};

// A US keyboard. Letters are listed by their lower-case characters.
constexpr KeyRow kKeys[] = {
    {VK_ESCAPE, 0x01, false, 0x1B, 0x1B},
    {'1', 0x02, false, u'1', u'!'},
    {'2', 0x03, false, u'2', u'@'},
    {'3', 0x04, false, u'3', u'#'},
    {'4', 0x05, false, u'4', u'$'},
    {'5', 0x06, false, u'5', u'%'},
    {'6', 0x07, false, u'6', u'^'},
    {'7', 0x08, false, u'7', u'&'},
    {'8', 0x09, false, u'8', u'*'},
    {'9', 0x0A, false, u'9', u'('},
    {'0', 0x0B, false, u'0', u')'},
    {VK_OEM_MINUS, 0x0C, false, u'-', u'_'},
    {VK_OEM_PLUS, 0x0D, false, u'=', u'+'},
    {VK_BACK, 0x0E, false, 0x08, 0x08},
    {VK_TAB, 0x0F, false, u'\t', u'\t'},
    {'Q', 0x10, false, u'q', u'Q'},
    {'W', 0x11, false, u'w', u'W'},
    {'E', 0x12, false, u'e', u'E'},
    {'R', 0x13, false, u'r', u'R'},
    {'T', 0x14, false, u't', u'T'},
    {'Y', 0x15, false, u'y', u'Y'},
    {'U', 0x16, false, u'u', u'U'},
    {'I', 0x17, false, u'i', u'I'},
    {'O', 0x18, false, u'o', u'O'},
    {'P', 0x19, false, u'p', u'P'},
    {0xDB, 0x1A, false, u'[', u'{'},
    {0xDD, 0x1B, false, u']', u'}'},
    {VK_RETURN, 0x1C, false, u'\r', u'\r'},
    {VK_CONTROL, 0x1D, false, 0, 0},
    {VK_LCONTROL, 0x1D, false, 0, 0},
    {VK_RCONTROL, 0x1D, true, 0, 0},
    {'A', 0x1E, false, u'a', u'A'},
    {'S', 0x1F, false, u's', u'S'},
    {'D', 0x20, false, u'd', u'D'},
    {'F', 0x21, false, u'f', u'F'},
    {'G', 0x22, false, u'g', u'G'},
    {'H', 0x23, false, u'h', u'H'},
    {'J', 0x24, false, u'j', u'J'},
    {'K', 0x25, false, u'k', u'K'},
    {'L', 0x26, false, u'l', u'L'},
    {VK_OEM_1, 0x27, false, u';', u':'},
    {0xDE, 0x28, false, u'\'', u'"'},
    {VK_OEM_3, 0x29, false, u'`', u'~'},
    {VK_SHIFT, 0x2A, false, 0, 0},
    {VK_LSHIFT, 0x2A, false, 0, 0},
    {0xDC, 0x2B, false, u'\\', u'|'},
    {'Z', 0x2C, false, u'z', u'Z'},
    {'X', 0x2D, false, u'x', u'X'},
    {'C', 0x2E, false, u'c', u'C'},
    {'V', 0x2F, false, u'v', u'V'},
    {'B', 0x30, false, u'b', u'B'},
    {'N', 0x31, false, u'n', u'N'},
    {'M', 0x32, false, u'm', u'M'},
    {VK_OEM_COMMA, 0x33, false, u',', u'<'},
    {VK_OEM_PERIOD, 0x34, false, u'.', u'>'},
    {VK_OEM_2, 0x35, false, u'/', u'?'},
    {VK_RSHIFT, 0x36, false, 0, 0},
    {VK_MULTIPLY, 0x37, false, u'*', u'*'},
    {VK_MENU, 0x38, false, 0, 0},
    {VK_LMENU, 0x38, false, 0, 0},
    {VK_RMENU, 0x38, true, 0, 0},
    {VK_SPACE, 0x39, false, u' ', u' '},
    {VK_CAPITAL, 0x3A, false, 0, 0},
    {VK_F1, 0x3B, false, 0, 0},
    {VK_F2, 0x3C, false, 0, 0},
    {VK_F3, 0x3D, false, 0, 0},
    {VK_F4, 0x3E, false, 0, 0},
    {VK_F5, 0x3F, false, 0, 0},
    {VK_F6, 0x40, false, 0, 0},
    {VK_F7, 0x41, false, 0, 0},
    {VK_F8, 0x42, false, 0, 0},
    {VK_F9, 0x43, false, 0, 0},
    {VK_F10, 0x44, false, 0, 0},
    {VK_NUMLOCK, 0x45, false, 0, 0},
    {VK_SCROLL, 0x46, false, 0, 0},
    {VK_HOME, 0x47, true, 0, 0},
    {VK_UP, 0x48, true, 0, 0},
    {VK_PRIOR, 0x49, true, 0, 0},
    {VK_SUBTRACT, 0x4A, false, u'-', u'-'},
    {VK_LEFT, 0x4B, true, 0, 0},
    {VK_RIGHT, 0x4D, true, 0, 0},
    {VK_ADD, 0x4E, false, u'+', u'+'},
    {VK_END, 0x4F, true, 0, 0},
    {VK_DOWN, 0x50, true, 0, 0},
    {VK_NEXT, 0x51, true, 0, 0},
    {VK_INSERT, 0x52, true, 0, 0},
    {VK_DELETE, 0x53, true, 0, 0},
    {VK_NUMPAD7, 0x47, false, u'7', u'7'},
    {VK_NUMPAD8, 0x48, false, u'8', u'8'},
    {VK_NUMPAD9, 0x49, false, u'9', u'9'},
    {VK_NUMPAD4, 0x4B, false, u'4', u'4'},
    {VK_NUMPAD5, 0x4C, false, u'5', u'5'},
    {VK_NUMPAD6, 0x4D, false, u'6', u'6'},
    {VK_NUMPAD1, 0x4F, false, u'1', u'1'},
    {VK_NUMPAD2, 0x50, false, u'2', u'2'},
    {VK_NUMPAD3, 0x51, false, u'3', u'3'},
    {VK_NUMPAD0, 0x52, false, u'0', u'0'},
    {VK_DECIMAL, 0x53, false, u'.', u'.'},
    {VK_DIVIDE, 0x35, true, u'/', u'/'},
    {VK_F11, 0x57, false, 0, 0},
    {VK_F12, 0x58, false, 0, 0},
    {VK_LWIN, 0x5B, true, 0, 0},
    {VK_RWIN, 0x5C, true, 0, 0},
    {VK_APPS, 0x5D, true, 0, 0},
};

// Scans the table from the top and returns the row itself, which lives as long as the program.
// Keys that have no row, such as the mouse buttons, give null, so callers must check.
const KeyRow* RowOfKey(UINT virtualKey) {
  for (const KeyRow& row : kKeys)
    if (row.virtualKey == virtualKey) return &row;
  return nullptr;
}

// Guarded by LockUser().
BYTE asyncKeys[256];
// In screen coordinates. MoveMouse sets it, and each queued message takes a copy as its point.
POINT cursor{};
// One cursor for all threads, not one per queue.
HCURSOR currentCursor = nullptr;
// The last press that could still become the first half of a double click. It is cleared once a
// double click has been made of it.
struct LastClick {
  bool valid = false;
  UINT button = 0;
  HWND window = nullptr;
  DWORD time = 0;
  POINT point{};
} lastClick;

// The generic key a left or right one stands for, and back.
UINT GenericKey(UINT key) {
  // A key that has no left and right forms comes back unchanged, so comparing the result with the
  // argument tells whether the key is a sided one.
  switch (key) {
    case VK_LSHIFT:
    case VK_RSHIFT:
      return VK_SHIFT;
    case VK_LCONTROL:
    case VK_RCONTROL:
      return VK_CONTROL;
    case VK_LMENU:
    case VK_RMENU:
      return VK_MENU;
  }
  return key;
}

// Only the three generic modifiers have a left form. The 0 for other keys serves callers as a test
// for "not a generic modifier".
UINT LeftKey(UINT generic) {
  switch (generic) {
    case VK_SHIFT:
      return VK_LSHIFT;
    case VK_CONTROL:
      return VK_LCONTROL;
    case VK_MENU:
      return VK_LMENU;
  }
  return 0;
}

// Bit 0x80 means down and bit 0x01 is the toggle. From 0x00 a press gives 0x81 and the release
// 0x01; the next press gives 0x80 and its release 0x00. A repeated press while the key is down
// changes nothing, so auto-repeat does not flip Caps Lock.
void SetKey(BYTE* keys, UINT key, bool down) {
  if (down && !(keys[key] & 0x80)) keys[key] ^= 0x01;  // each press toggles
  keys[key] = BYTE(down ? (keys[key] | 0x80) : (keys[key] & ~0x80));
}

// The key and its generic and left forms, pressed or released.
void ApplyKey(BYTE* keys, UINT key, bool down) {
  // The mask keeps the index inside the 256-byte table.
  UINT generic = GenericKey(key & 0xFF);
  SetKey(keys, key & 0xFF, down);
  if (generic != (key & 0xFF)) {
    // The generic key stays down while either side is.
    bool other = false;
    // The key's own bit was already updated above, so on a release only the opposite side can keep
    // the generic key down. With both Shift keys held, releasing the left one leaves VK_SHIFT down
    // until the right one is released as well.
    for (UINT side : {VK_LSHIFT, VK_RSHIFT, VK_LCONTROL, VK_RCONTROL, VK_LMENU, VK_RMENU})
      if (GenericKey(side) == generic && (keys[side] & 0x80)) other = true;
    SetKey(keys, generic, down || other);
  } else if (UINT left = LeftKey(generic)) {
    // A press given only as VK_SHIFT, VK_CONTROL or VK_MENU counts as the left key, so code asking
    // for the side still sees one down.
    SetKey(keys, left, down);
  }
}

// Puts an input message into the window's thread's queue, or, with no window to take it, only
// changes the key state of every thread.
void QueueInputLocked(HWND window, UINT message, WPARAM wParam, LPARAM lParam, int hitTest) {
  // The caller must hold LockUser(), since the queues, the key table and the cursor are all read
  // here.
  WindowPtr object = FindWindowObject(window);
  ThreadQueue* queue = object ? QueueOfLocked(object->threadId) : nullptr;
  if (!queue || !queue->alive) {
    // No message will carry the new key state to a thread, so it is copied straight into each
    // thread's input state. Otherwise a key released with no target would stay down for
    // GetKeyState.
    for (ThreadQueue* q : AllQueuesLocked()) std::memcpy(q->inputState->keys, asyncKeys, 256);
    return;
  }
  // The message takes a snapshot of all keys with it, so it keeps the state of its own moment even
  // if more keys change before the thread reads it.
  QueuedInput input;
  input.message = MSG{window, message, wParam, lParam, ClockNowLocked(), cursor};
  input.hitTest = hitTest;
  std::memcpy(input.keys, asyncKeys, 256);
  // Moves not yet read are one move.
  if (message == WM_MOUSEMOVE || message == WM_NCMOUSEMOVE)
    if (!queue->input.empty() && queue->input.back().message.message == message &&
        queue->input.back().message.hwnd == window)
      queue->input.pop_back();
  // Only the last entry can be replaced by a new move. A press between two moves therefore keeps
  // both, and the order of moves and clicks survives.
  queue->input.push_back(input);
  // Counted before the wake-up, so that a waiting thread finds the change when it looks.
  ++queue->changes;
  queue->wake.notify_all();
}

// Updates the live key table first and then builds the message from the new state. The target is
// null when there is no foreground input or it has neither a focus nor an active window;
// QueueInputLocked then only spreads the key state.
void Key(UINT virtualKey, bool down) {
  virtualKey &= 0xFF;
  auto lock = LockUser();
  // Must be read before ApplyKey, which overwrites the bit; it is what tells an auto-repeat from a
  // first press.
  bool wasDown = (asyncKeys[virtualKey] & 0x80) != 0;
  ApplyKey(asyncKeys, virtualKey, down);
  std::shared_ptr<InputState> input = ForegroundInputLocked();
  HWND target = input ? (input->focus ? input->focus : input->active) : nullptr;
  // Read after ApplyKey, so pressing Alt already counts as Alt held, while releasing it does not.
  // The release is still a system key because the key itself is compared with VK_MENU below.
  bool alt = (asyncKeys[VK_MENU] & 0x80) != 0;
  bool control = (asyncKeys[VK_CONTROL] & 0x80) != 0;
  // Keys with Alt (but not AltGr's Ctrl+Alt), F10, and keys to an active window that has no
  // focus window are system keys.
  bool system = (alt && !control) || GenericKey(virtualKey) == VK_MENU || virtualKey == VK_F10 ||
                (input && !input->focus);
  // A key without a row is still sent, with scan code 0.
  const KeyRow* row = RowOfKey(virtualKey);
  // Bits 0-15 hold the repeat count, here 1, bits 16-23 the scan code and bit 24 the extended
  // flag. Pressing the Left arrow (0x4B, extended) gives 0x014B0001, and its release, with bits 30
  // and 31 added, 0xC14B0001.
  LPARAM lParam = 1;
  if (row) lParam |= LPARAM(row->scanCode) << 16 | (row->extended ? LPARAM(1) << 24 : 0);
  // Bit 29 says that Alt is held. F10 alone, or a key sent without a focus window, is a system key
  // without this bit.
  if (alt && system) lParam |= LPARAM(1) << 29;
  // Bit 30 is the previous state: set for an auto-repeat and for each release, clear for a first
  // press.
  if (wasDown || !down) lParam |= LPARAM(1) << 30;
  if (!down) lParam |= LPARAM(1) << 31;
  UINT message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
  // The message names the generic key, VK_SHIFT for VK_LSHIFT. The side can still be found in the
  // key snapshot that goes with it.
  QueueInputLocked(target, message, GenericKey(virtualKey), LPARAM(DWORD(lParam)), HTCLIENT);
}

struct MouseMessages {
  UINT down, up, doubleClick;
};

// Any value other than the right or middle button gives the left button's messages. That includes
// the 0 of a move, for which Mouse does not use them.
MouseMessages ClientMessagesOf(UINT button) {
  switch (button) {
    case VK_RBUTTON:
      return {WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK};
    case VK_MBUTTON:
      return {WM_MBUTTONDOWN, WM_MBUTTONUP, WM_MBUTTONDBLCLK};
  }
  return {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK};
}

// Mouse applies a press or release to the table before this runs, so a left press reports
// MK_LBUTTON and its release does not.
WPARAM MouseKeysLocked() {
  WPARAM keys = 0;
  if (asyncKeys[VK_LBUTTON] & 0x80) keys |= MK_LBUTTON;
  if (asyncKeys[VK_RBUTTON] & 0x80) keys |= MK_RBUTTON;
  if (asyncKeys[VK_MBUTTON] & 0x80) keys |= MK_MBUTTON;
  if (asyncKeys[VK_SHIFT] & 0x80) keys |= MK_SHIFT;
  if (asyncKeys[VK_CONTROL] & 0x80) keys |= MK_CONTROL;
  return keys;
}

// Sends a mouse event to the capture or the window under the cursor. `kind` is 0 for a move, 1
// for a press, 2 for a release.
void Mouse(UINT button, int kind) {
  HWND capture = nullptr;
  POINT point;
  {
    // This lock ends before WindowAtPoint is called, because finding the hit-test answer can
    // involve window procedures. The capture and the point are copied out for use after it.
    auto lock = LockUser();
    if (kind) ApplyKey(asyncKeys, button, kind == 1);
    std::shared_ptr<InputState> input = ForegroundInputLocked();
    capture = input ? input->capture : nullptr;
    point = cursor;
  }
  // With a capture no hit test is made and the answer stays HTCLIENT, so the capturing window gets
  // client messages even for points outside it, where its client coordinates may be negative.
  int hitTest = HTCLIENT;
  HWND target = capture && IsWindow(capture) ? capture : WindowAtPoint(point, &hitTest);
  auto lock = LockUser();
  // Looked up again under the new lock, since the window may have gone in between. With no window
  // the button change still has to reach the threads' key states.
  WindowPtr window = FindWindowObject(target);
  if (!window) {
    QueueInputLocked(nullptr, 0, 0, 0, HTNOWHERE);
    return;
  }
  bool client = hitTest == HTCLIENT;
  MouseMessages messages = ClientMessagesOf(button);
  UINT message = kind == 0 ? WM_MOUSEMOVE : kind == 1 ? messages.down : messages.up;
  if (kind == 1) {
    UINT doubleClickTime = DoubleClickTimeLocked();
    DWORD now = ClockNowLocked();
    // Non-client double clicks, such as one on a caption, do not depend on the class style.
    bool wantsDouble = !client || (window->windowClass->style & CS_DBLCLKS);
    // The unsigned subtraction stays right when the clock wraps: from 0xFFFFFFF0 to 0x10 is 32.
    // The box reaches 2 pixels each way, so after a press at (100, 100) one at (102, 99) can be a
    // double click and one at (103, 100) cannot.
    if (lastClick.valid && lastClick.button == button && lastClick.window == target &&
        now - lastClick.time <= doubleClickTime && std::abs(point.x - lastClick.point.x) <= 2 &&
        std::abs(point.y - lastClick.point.y) <= 2 && wantsDouble) {
      message = messages.doubleClick;
      // Forgetting the press makes a third quick click an ordinary one that starts a new pair, not
      // a second double click.
      lastClick.valid = false;
    } else {
      lastClick = LastClick{true, button, target, now, point};
    }
  }
  WPARAM wParam;
  LPARAM lParam;
  if (client) {
    POINT at = ScreenToClientLocked(*window, point);
    wParam = MouseKeysLocked();
    lParam = MAKELPARAM(at.x, at.y);
  } else {
    // Client and non-client mouse messages run in the same order, so one offset maps them:
    // WM_LBUTTONDOWN 0x201 becomes WM_NCLBUTTONDOWN 0xA1. Non-client messages carry the hit-test
    // code and screen coordinates instead of key flags and client coordinates.
    message += WM_NCMOUSEMOVE - WM_MOUSEMOVE;
    wParam = WPARAM(hitTest);
    lParam = MAKELPARAM(point.x, point.y);
  }
  QueueInputLocked(target, message, wParam, lParam, hitTest);
}

// Double clicks count as presses, because each one stands in the place of a button-down message.
bool IsButtonDown(UINT message) {
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
    case WM_NCMBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
    case WM_NCRBUTTONDBLCLK:
    case WM_NCMBUTTONDBLCLK:
      return true;
  }
  return false;
}

bool IsButtonUp(UINT message) {
  switch (message) {
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
    case WM_NCLBUTTONUP:
    case WM_NCRBUTTONUP:
    case WM_NCMBUTTONUP:
      return true;
  }
  return false;
}

// The client and non-client messages form two separate number ranges.
bool IsMouseMessage(UINT message) {
  return (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) ||
         (message >= WM_NCMOUSEMOVE && message <= WM_NCMBUTTONDBLCLK);
}

// WM_PARENTNOTIFY of a press in a child: to its parent, with the point in the parent's client
// coordinates, and on up while the window passed to is a child that asks for it.
void NotifyParentsOfClick(HWND window, UINT message, POINT screenPoint) {
  for (HWND child = window;;) {
    HWND parent;
    POINT at;
    {
      // The lock covers only one step of the walk and is free while the message is sent, as the
      // parent's procedure may call back into the window functions. Each step looks its window up
      // again, so the walk ends if a procedure destroyed it.
      auto lock = LockUser();
      WindowPtr object = FindWindowObject(child);
      if (!object || !(object->style & WS_CHILD) || (object->exStyle & WS_EX_NOPARENTNOTIFY))
        return;
      WindowPtr parentObject = FindWindowObject(object->parent);
      if (!parentObject || IsDesktop(parentObject->handle)) return;
      parent = parentObject->handle;
      at = ScreenToClientLocked(*parentObject, screenPoint);
    }
    SendMessageW(parent, WM_PARENTNOTIFY, MAKEWPARAM(message, 0), MAKELPARAM(at.x, at.y));
    child = parent;
  }
}

}  // namespace

POINT CursorPosLocked() { return cursor; }

void CopyAsyncKeysLocked(BYTE* keys) { std::memcpy(keys, asyncKeys, sizeof asyncKeys); }

// Does what has to happen when the current thread takes an input message, before its window sees
// it: help mode, activation, parent notification and the cursor. False means the event was used up
// here. The lock is held only for the queue flags, since the rest sends messages.
bool DeliverInput(QueuedInput& input) {
  MSG& message = input.message;
  HWND window = message.hwnd;
  HWND helpWindow = nullptr;
  bool eatUp = false;
  {
    auto lock = LockUser();
    ThreadQueue& queue = CurrentQueueLocked();
    if (message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN)
      queue.lastKeyDown = UINT(message.wParam);
    // Both outcomes are only noted in locals here and acted on once the lock is released.
    if (queue.helpModeWindow) {
      // Help mode: Escape leaves it, the next click asks the clicked window for help.
      if (message.message == WM_KEYDOWN && message.wParam == VK_ESCAPE) {
        queue.helpModeWindow = nullptr;
        return false;
      }
      if (IsButtonDown(message.message)) {
        helpWindow = queue.helpModeWindow;
        queue.helpModeWindow = nullptr;
        // The press is swallowed, so its release must be too, or the window would get a button-up
        // without a button-down.
        queue.eatButtonUp = true;
      }
    } else if (queue.eatButtonUp && IsButtonUp(message.message)) {
      queue.eatButtonUp = false;
      eatUp = true;
    }
  }
  if (eatUp) return false;
  if (helpWindow) {
    POINT point = message.pt;
    // Only windows under the same root as the help-mode window are asked. If none is at the point,
    // the click is still used up.
    HWND clicked = DeepestWindowAt(GetAncestor(helpWindow, GA_ROOT), point);
    if (clicked) {
      HELPINFO help = WindowHelpInfo(clicked, point);
      SendMessageW(clicked, WM_HELP, 0, reinterpret_cast<LPARAM>(&help));
    }
    return false;
  }
  // Keyboard messages need nothing more and are passed on.
  if (!IsMouseMessage(message.message) || !IsWindow(window)) return true;
  // Read before any message is sent, so a capture taken by a handler below does not cancel the
  // WM_SETCURSOR of this event.
  HWND capture = GetCapture();
  if (IsButtonDown(message.message)) {
    HWND root = GetAncestor(window, GA_ROOT);
    // The window is asked about activation only when its root is not the active window yet. A
    // press on a disabled root is dropped without asking.
    if (root && root != GetActiveWindow()) {
      if (!IsWindowEnabled(root)) return false;
      LRESULT answer = SendMessageW(window, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(root),
                                    MAKELPARAM(input.hitTest, message.message));
      // An answer of 0 counts as MA_ACTIVATE. MA_NOACTIVATE leaves the activation alone but lets
      // the press through; the two "eat" answers drop the press.
      if (answer == MA_ACTIVATE || answer == MA_ACTIVATEANDEAT || answer == 0)
        ActivateWindow(root, true);
      if (answer == MA_ACTIVATEANDEAT || answer == MA_NOACTIVATEANDEAT) return false;
    }
  }
  // Only single client presses are reported to parents, not double clicks or non-client presses.
  if (message.message == WM_LBUTTONDOWN || message.message == WM_RBUTTONDOWN ||
      message.message == WM_MBUTTONDOWN)
    NotifyParentsOfClick(window, message.message, message.pt);
  if (!capture && IsWindow(window)) {
    UINT mouseMessage = message.message;
    // WM_SETCURSOR gets the client form of the message in its high word: 0xA1 becomes 0x201.
    if (mouseMessage >= WM_NCMOUSEMOVE && mouseMessage <= WM_NCMBUTTONDBLCLK)
      mouseMessage += WM_MOUSEMOVE - WM_NCMOUSEMOVE;
    SendMessageW(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window),
                 MAKELPARAM(input.hitTest, mouseMessage));
  }
  // The handlers called above may have destroyed the window; the message is then dropped.
  return IsWindow(window);
}

void KeyDown(UINT virtualKey) { Key(virtualKey, true); }
void KeyUp(UINT virtualKey) { Key(virtualKey, false); }

// Types through real key events, so the text appears as WM_CHAR only once the receiving thread
// calls TranslateMessage. For '!' the row of '1' matches by its shifted character: Shift down, 1
// down, 1 up, Shift up.
void TypeCharacter(char16_t character) {
  if (character == u'\n') character = u'\r';
  for (const KeyRow& row : kKeys) {
    bool plain = row.plain == character, shifted = row.shifted == character;
    // Rows without a character are skipped first, and so are the keypad keys, so digits and signs
    // come from the main keyboard.
    if (!row.plain || (!plain && !shifted) ||
        (row.virtualKey >= VK_NUMPAD0 && row.virtualKey <= VK_DIVIDE))
      continue;
    bool needShift = !plain && shifted;
    bool shiftHeld;
    {
      auto lock = LockUser();
      shiftHeld = (asyncKeys[VK_SHIFT] & 0x80) != 0;
    }
    // Shift is pressed and released only if it was not held already, so a Shift the caller holds
    // stays held.
    if (needShift && !shiftHeld) KeyDown(VK_SHIFT);
    KeyDown(row.virtualKey);
    KeyUp(row.virtualKey);
    if (needShift && !shiftHeld) KeyUp(VK_SHIFT);
    return;
  }
  // A character no key gives arrives as it is.
  auto lock = LockUser();
  // The target is chosen as in Key: the focus window, or else the active one. The 1 is a repeat
  // count without a scan code.
  std::shared_ptr<InputState> input = ForegroundInputLocked();
  HWND target = input ? (input->focus ? input->focus : input->active) : nullptr;
  QueueInputLocked(target, WM_CHAR, character, 1, HTCLIENT);
}

void MoveMouse(POINT screenPoint) {
  {
    // The position must be stored first, because Mouse reads it back for the hit test and the
    // message.
    auto lock = LockUser();
    cursor = screenPoint;
  }
  Mouse(0, 0);
}

void MouseButtonDown(UINT button) { Mouse(button, 1); }
void MouseButtonUp(UINT button) { Mouse(button, 2); }

}  // namespace platform::user

using namespace platform;
using namespace platform::user;

// Answers from the thread's own input state, not from the live table. The down bit moves to the
// sign bit, so a held key gives a negative result; bit 0 is the toggle, as for Caps Lock.
extern "C" SHORT WINAPI GetKeyState(int nVirtKey) {
  auto lock = LockUser();
  BYTE state = CurrentQueueLocked().inputState->keys[nVirtKey & 0xFF];
  return SHORT((state & 0x80 ? 0x8000 : 0) | (state & 0x01));
}

// Reads the live table, so it can be ahead of messages the thread has not read yet. The result is
// either the down bit or 0.
extern "C" SHORT WINAPI GetAsyncKeyState(int vKey) {
  auto lock = LockUser();
  return SHORT(asyncKeys[vKey & 0xFF] & 0x80 ? 0x8000 : 0);
}

// The buffer must have room for 256 bytes; they are copied as stored, with 0x80 for down and 0x01
// for the toggle.
extern "C" BOOL WINAPI GetKeyboardState(PBYTE lpKeyState) {
  if (!lpKeyState) return FALSE;
  auto lock = LockUser();
  std::memcpy(lpKeyState, CurrentQueueLocked().inputState->keys, 256);
  return TRUE;
}

extern "C" BOOL WINAPI GetCursorPos(LPPOINT lpPoint) {
  if (!lpPoint) return FALSE;
  auto lock = LockUser();
  *lpPoint = cursor;
  return TRUE;
}

// Goes the same way as a real move, so the window under the new position gets a mouse message.
extern "C" BOOL WINAPI SetCursorPos(int X, int Y) {
  MoveMouse(POINT{X, Y});
  return TRUE;
}

extern "C" HCURSOR WINAPI SetCursor(HCURSOR hCursor) {
  auto lock = LockUser();
  HCURSOR old = currentCursor;
  currentCursor = hCursor;
  return old;
}

extern "C" HCURSOR WINAPI GetCursor(void) {
  auto lock = LockUser();
  return currentCursor;
}

extern "C" UINT WINAPI MapVirtualKeyW(UINT uCode, UINT uMapType) {
  switch (uMapType) {
    case 0:  // MAPVK_VK_TO_VSC
      if (const KeyRow* row = RowOfKey(uCode)) return row->scanCode;
      return 0;
    // Several rows can share a scan code. Extended ones are passed over, so 0x47 gives VK_NUMPAD7
    // and not VK_HOME. For 0x2A, type 1 gives VK_SHIFT and type 3 VK_LSHIFT.
    case 1:  // MAPVK_VSC_TO_VK
    case 3:  // MAPVK_VSC_TO_VK_EX
      for (const KeyRow& row : kKeys)
        if (row.scanCode == uCode && !row.extended &&
            (uMapType == 3
                 ? row.virtualKey != GenericKey(row.virtualKey) || !LeftKey(row.virtualKey)
                 : row.virtualKey == GenericKey(row.virtualKey)))
          return row.virtualKey;
      return 0;
    case 2:  // MAPVK_VK_TO_CHAR
      if (const KeyRow* row = RowOfKey(uCode)) {
        // Letters are reported in upper case, 'a' 0x61 as 'A' 0x41; a key without a character
        // gives 0.
        char16_t c = row->plain;
        return c >= u'a' && c <= u'z' ? UINT(c - 0x20) : UINT(c);
      }
      return 0;
  }
  return 0;
}

// Turns a key-down into a character message for the calling thread. The result says that the
// message was a key message, not that a character came of it.
extern "C" BOOL WINAPI TranslateMessage(const MSG* lpMsg) {
  if (!lpMsg) return FALSE;
  UINT message = lpMsg->message;
  if (message == WM_KEYUP || message == WM_SYSKEYUP) return TRUE;
  if (message != WM_KEYDOWN && message != WM_SYSKEYDOWN) return FALSE;
  const KeyRow* row = RowOfKey(UINT(lpMsg->wParam));
  auto lock = LockUser();
  ThreadQueue& queue = CurrentQueueLocked();
  const BYTE* keys = queue.inputState->keys;
  // The thread's own state is used, not the live one, so a Shift released since the key was
  // pressed does not change the character.
  bool shift = keys[VK_SHIFT] & 0x80, control = keys[VK_CONTROL] & 0x80;
  bool alt = keys[VK_MENU] & 0x80, caps = keys[VK_CAPITAL] & 0x01;
  char16_t character = 0;
  if (row && row->plain) {
    bool letter = row->plain >= u'a' && row->plain <= u'z';
    // Ctrl with a letter gives its place in the alphabet, so Ctrl+C is 3. Ctrl+Alt is AltGr and
    // takes the ordinary path. Other keys not listed here give no character with Ctrl.
    if (control && !alt) {
      if (letter)
        character = char16_t(row->plain - u'a' + 1);
      else if (row->virtualKey == VK_RETURN)
        character = 0x0A;
      else if (row->virtualKey == VK_BACK)
        character = 0x7F;
      else if (row->virtualKey == VK_SPACE || row->virtualKey == VK_ESCAPE)
        character = row->plain;
      else if (row->virtualKey == 0xDB)
        character = 0x1B;
      else if (row->virtualKey == 0xDD)
        character = 0x1D;
      else if (row->virtualKey == 0xDC)
        character = 0x1C;
    } else {
      // For letters Shift and Caps Lock cancel each other, so both together give lower case. Caps
      // Lock does not affect other keys: with it on, the 1 key still gives '1'.
      character = (letter ? shift != caps : shift) ? row->shifted : row->plain;
    }
  }
  if (!character) return TRUE;
  // Put at the front, so the character comes before messages already posted and stays next to its
  // key-down.
  queue.posted.push_front(MSG{lpMsg->hwnd,
                              message == WM_SYSKEYDOWN ? UINT(WM_SYSCHAR) : UINT(WM_CHAR),
                              character, lpMsg->lParam, lpMsg->time, lpMsg->pt});
  ++queue.changes;
  return TRUE;
}
