// The up-down control: two arrow buttons that step a position within a range, optionally
// showing it in a buddy window's text, with auto-repeat that speeds up on the virtual clock.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <platform/user.h>

#include "comctl/comctl-private.h"

namespace platform::comctl {

namespace {

enum class Arrow { None, Up, Down };

// The range may run either way, so bounds are tested through Lowest and Highest, while Step
// compares minimum with maximum to learn which way up goes.
struct UpDownState {
  int minimum = 100;  // the system's default range runs from 100 down to 0
  int maximum = 0;
  int position = 0;
  // Stays 10 or 16, since UDM_SETBASE refuses other values; parsing and formatting rely on that.
  int base = 10;
  // A borrowed window that may be destroyed before the control, so ReleaseBuddy checks it with
  // IsWindow before touching it.
  HWND buddy = nullptr;
  // Pairs of seconds held and increment: steps of 1 at once, of 5 from two seconds and of 20 from
  // five. CurrentIncrement expects them in ascending order of time.
  std::vector<UDACCEL> accelerators = {{0, 1}, {2, 5}, {5, 20}};
  Arrow pressed = Arrow::None;
  DWORD pressedAt = 0;  // the virtual clock when the arrow was pressed
};

constexpr UINT_PTR kRepeatTimer = 1;
// Milliseconds. The wait before the first repeat is longer than the later ones, so a short click
// makes a single step.
constexpr UINT kRepeatFirstDelay = 500;
constexpr UINT kRepeatDelay = 100;

// The buddy's subclass for UDS_ARROWKEYS: its up-down control and its own procedure.
constexpr const char16_t* kBuddyUpDownProperty = u"UpDownOfBuddy";
// Its presence also marks the buddy as already subclassed, which SetBuddy tests before installing
// BuddyWindowProc.
constexpr const char16_t* kBuddyProcedureProperty = u"UpDownBuddyProcedure";

DWORD StyleOf(HWND window) { return static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE)); }
bool IsHorizontal(HWND window) { return (StyleOf(window) & UDS_HORZ) != 0; }

// The arrows' rectangles: up above down, or with UDS_HORZ down (left) beside up (right).
RECT ArrowRect(HWND window, Arrow arrow) {
  // Both halves share the middle coordinate. A client 21 high splits at 10 into 0..10 and 10..21,
  // and as PtInRect leaves out the bottom and right edges, a point at 10 belongs to one arrow.
  RECT client = {};
  GetClientRect(window, &client);
  RECT rect = client;
  if (IsHorizontal(window)) {
    int middle = (client.left + client.right) / 2;
    (arrow == Arrow::Up ? rect.left : rect.right) = middle;
  } else {
    int middle = (client.top + client.bottom) / 2;
    (arrow == Arrow::Up ? rect.bottom : rect.top) = middle;
  }
  return rect;
}

Arrow ArrowAt(HWND window, POINT point) {
  for (Arrow arrow : {Arrow::Up, Arrow::Down}) {
    RECT rect = ArrowRect(window, arrow);
    if (PtInRect(&rect, point)) return arrow;
  }
  return Arrow::None;
}

void Paint(HWND window, HDC dc, const UpDownState& state) {
  bool enabled = IsWindowEnabled(window) != FALSE;
  bool horizontal = IsHorizontal(window);
  for (Arrow arrow : {Arrow::Up, Arrow::Down}) {
    RECT rect = ArrowRect(window, arrow);
    UINT flags = arrow == Arrow::Up ? (horizontal ? DFCS_SCROLLRIGHT : DFCS_SCROLLUP)
                                    : (horizontal ? DFCS_SCROLLLEFT : DFCS_SCROLLDOWN);
    if (!enabled) flags |= DFCS_INACTIVE;
    if (state.pressed == arrow) flags |= DFCS_PUSHED;
    DrawFrameControl(dc, &rect, DFC_SCROLL, flags);
  }
}

// The thousands separator of the user's locale.
std::u16string ThousandsSeparator() {
  char16_t text[8] = {};
  // The returned length counts the terminator, so 1 is an empty separator and 0 a failure; both
  // fall back to the comma.
  if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, text, 8) <= 1) return u",";
  return text;
}

// Base 16 gives at least four digits (255 becomes 0x00FF); base 10 builds the digits without a
// sign, groups them and puts the minus in front last, so the sign never counts as a digit in the
// grouping.
std::u16string FormatPosition(HWND window, const UpDownState& state) {
  if (state.base == 16) {
    char text[16];
    snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(state.position));
    return std::u16string(text, text + strlen(text));
  }
  // Widened before the negation, because the lowest int has no positive counterpart in an int.
  std::string digits =
      std::to_string(state.position < 0 ? -static_cast<long long>(state.position) : state.position);
  std::u16string separator = (StyleOf(window) & UDS_NOTHOUSANDS) ? u"" : ThousandsSeparator();
  std::u16string text;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A separator goes in where the digits still to come are a multiple of three: 1234567 gets one
    // at i = 1 (six left) and i = 4 (three left), giving 1,234,567. The test on i keeps one from
    // leading 123456.
    if (i > 0 && (digits.size() - i) % 3 == 0) text += separator;
    text += static_cast<char16_t>(digits[i]);
  }
  return state.position < 0 ? u"-" + text : text;
}

// The buddy's text as a position (separators and spaces skipped); false when it is none.
bool ParseBuddyText(HWND buddy, const UpDownState& state, int* position) {
  char16_t text[64] = {};
  GetWindowTextW(buddy, text, 64);
  std::u16string separator = ThousandsSeparator();
  long long value = 0;
  bool negative = false, digits = false;
  const char16_t* at = text;
  // The prefix has to be skipped here, as the loop would refuse its x.
  if (state.base == 16 && at[0] == u'0' && (at[1] == u'x' || at[1] == u'X')) at += 2;
  for (; *at; ++at) {
    char16_t c = *at;
    int digit = -1;
    if (c >= u'0' && c <= u'9')
      digit = c - u'0';
    else if (state.base == 16 && c >= u'a' && c <= u'f')
      digit = c - u'a' + 10;
    else if (state.base == 16 && c >= u'A' && c <= u'F')
      digit = c - u'A' + 10;
    if (digit >= 0) {
      value = value * state.base + digit;
      digits = true;
      // Tested after each digit, so value is at most 0x7FFFFFFF before the next multiplication,
      // which therefore cannot overflow a long long, and the result fits an int with either sign.
      if (value > 0x7FFFFFFFLL) return false;
    } else if (c == u'-' && !digits && !negative && state.base == 10) {
      // A minus counts once, ahead of the digits and in base 10; elsewhere it falls to the next
      // test, which refuses it unless it is part of the separator.
      negative = true;
    } else if (c != u' ' && separator.find(c) == std::u16string::npos) {
      return false;
    }
  }
  // Empty text, or text of just spaces, separators or a minus, is no number; the caller's position
  // is left untouched.
  if (!digits) return false;
  *position = static_cast<int>(negative ? -value : value);
  return true;
}

int Lowest(const UpDownState& state) { return std::min(state.minimum, state.maximum); }
int Highest(const UpDownState& state) { return std::max(state.minimum, state.maximum); }

void UpdateBuddyText(HWND window, const UpDownState& state) {
  if (state.buddy && (StyleOf(window) & UDS_SETBUDDYINT))
    SetWindowTextW(state.buddy, FormatPosition(window, state).c_str());
}

// With UDS_SETBUDDYINT the buddy's text is the position, as the user may have typed it.
void ReadBuddyText(HWND window, UpDownState& state) {
  // Text that does not parse or lies outside the range changes nothing, so stepping goes on from
  // the last stored position.
  int position = 0;
  if (state.buddy && (StyleOf(window) & UDS_SETBUDDYINT) &&
      ParseBuddyText(state.buddy, state, &position) && position >= Lowest(state) &&
      position <= Highest(state))
    state.position = position;
}

// The step the arrow held so long makes: the last accelerator whose time has come.
int CurrentIncrement(const UpDownState& state) {
  // Whole seconds: an arrow held for 1999 ms still counts as one second, so the two-second
  // accelerator has not begun.
  DWORD heldSeconds = (platform::user::ClockNow() - state.pressedAt) / 1000;
  // Used when no accelerator's time has come yet, as with a list whose first entry starts at three
  // seconds.
  UINT increment = 1;
  // The loop does not stop at a match, so later entries override earlier ones: after three seconds
  // the default list passes 1, takes 5 and skips 20.
  for (const UDACCEL& accelerator : state.accelerators)
    if (accelerator.nSec <= heldSeconds) increment = accelerator.nInc;
  return static_cast<int>(increment);
}

// The message has room for the low 16 bits of the position alone, so 70000 arrives as 4464. A
// parent with a wider range has to ask with UDM_GETPOS32.
void SendScroll(HWND window, const UpDownState& state, int code) {
  HWND parent = GetParent(window);
  if (!parent) return;
  SendMessageW(parent, IsHorizontal(window) ? WM_HSCROLL : WM_VSCROLL,
               MAKEWPARAM(code, static_cast<WORD>(state.position)),
               reinterpret_cast<LPARAM>(window));
}

// One step of the arrow: UDN_DELTAPOS (which may veto it), the move, the buddy's text and the
// parent's scroll message.
void Step(HWND window, UpDownState& state, Arrow arrow, int increment) {
  // Must come first, so that the step starts from a number the user has just typed and not from
  // the older stored one.
  ReadBuddyText(window, state);
  // Up moves toward the maximum, which may lie below the minimum.
  int direction = (arrow == Arrow::Up) == (state.maximum >= state.minimum) ? 1 : -1;
  NMUPDOWN notification = {};
  notification.iPos = state.position;
  // Signed: with the default range of 100 down to 0, the up arrow gives -1 and so lowers the
  // position.
  notification.iDelta = direction * increment;
  if (NotifyParent(window, UDN_DELTAPOS, &notification.hdr)) return;
  // iDelta is read back after the notification, so a change the parent makes to it takes effect.
  // The sum is done in long long so that a large delta cannot overflow before the range test.
  long long target = static_cast<long long>(state.position) + notification.iDelta;
  int lowest = Lowest(state), highest = Highest(state);
  if (target > highest || target < lowest) {
    // Wrapping lands on the opposite end and drops the excess: in 0..100, a step of 5 from 98
    // reaches 103 and becomes 0. Without the style it stops at 100.
    if (StyleOf(window) & UDS_WRAP)
      target = target > highest ? lowest : highest;
    else
      target = std::clamp<long long>(target, lowest, highest);
  }
  state.position = static_cast<int>(target);
  // The position and the text are both up to date before the parent hears of the move, so its
  // handler may read either.
  UpdateBuddyText(window, state);
  SendScroll(window, state, SB_THUMBPOSITION);
}

LRESULT CALLBACK BuddyWindowProc(HWND buddy, UINT message, WPARAM wParam, LPARAM lParam) {
  auto upDown = static_cast<HWND>(GetPropW(buddy, kBuddyUpDownProperty));
  auto procedure = reinterpret_cast<WNDPROC>(GetPropW(buddy, kBuddyProcedureProperty));
  if (!procedure) return DefWindowProcW(buddy, message, wParam, lParam);
  // Up and down go to the control and are kept from the buddy's own procedure, which would
  // otherwise act on them too.
  if (message == WM_KEYDOWN && (wParam == VK_UP || wParam == VK_DOWN) && upDown) {
    SendMessageW(upDown, WM_KEYDOWN, wParam, lParam);
    return 0;
  }
  if (message == WM_KEYUP && (wParam == VK_UP || wParam == VK_DOWN) && upDown) {
    SendMessageW(upDown, WM_KEYUP, wParam, lParam);
    return 0;
  }
  // The last message a window gets: the subclass is undone here, and the procedure read above
  // still receives the message below.
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(buddy, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(procedure));
    RemovePropW(buddy, kBuddyUpDownProperty);
    RemovePropW(buddy, kBuddyProcedureProperty);
  }
  return CallWindowProcW(procedure, buddy, message, wParam, lParam);
}

void ReleaseBuddy(HWND window, UpDownState& state) {
  HWND buddy = state.buddy;
  state.buddy = nullptr;
  // The property names the control that installed the subclass. A buddy taken without
  // UDS_ARROWKEYS, or subclassed for another control, is left as it is.
  if (!buddy || !IsWindow(buddy) || GetPropW(buddy, kBuddyUpDownProperty) != window) return;
  auto procedure = reinterpret_cast<WNDPROC>(GetPropW(buddy, kBuddyProcedureProperty));
  if (procedure &&
      GetWindowLongPtrW(buddy, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(BuddyWindowProc))
    SetWindowLongPtrW(buddy, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(procedure));
  RemovePropW(buddy, kBuddyUpDownProperty);
  RemovePropW(buddy, kBuddyProcedureProperty);
}

// The control placed beside its buddy (UDS_ALIGNRIGHT, UDS_ALIGNLEFT): as high as the buddy,
// which gives up the control's width.
void AlignToBuddy(HWND window, HWND buddy) {
  DWORD style = StyleOf(window);
  if (!(style & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT))) return;
  HWND parent = GetParent(window);
  RECT buddyRect = {}, ownRect = {};
  GetWindowRect(buddy, &buddyRect);
  GetWindowRect(window, &ownRect);
  // SetWindowPos takes a child's place in its parent's client coordinates, while GetWindowRect
  // answers in screen ones; the rectangle is mapped as two points.
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&buddyRect), 2);
  int width = ownRect.right - ownRect.left;
  int buddyWidth = std::max(0, static_cast<int>(buddyRect.right - buddyRect.left) - width);
  int height = buddyRect.bottom - buddyRect.top;
  bool right = (style & UDS_ALIGNRIGHT) != 0;
  // With a buddy from 10 to 110 and a control 16 wide, right alignment leaves the buddy at 10 with
  // width 84 and puts the control at 94; left alignment puts the control at 10 and the buddy at
  // 26.
  int buddyLeft = right ? buddyRect.left : buddyRect.left + width;
  int ownLeft = right ? buddyLeft + buddyWidth : buddyRect.left;
  SetWindowPos(buddy, nullptr, buddyLeft, buddyRect.top, buddyWidth, height,
               SWP_NOZORDER | SWP_NOACTIVATE);
  SetWindowPos(window, nullptr, ownLeft, buddyRect.top, width, height,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

HWND SetBuddy(HWND window, UpDownState& state, HWND buddy) {
  // Read before ReleaseBuddy clears it, as the old buddy is the answer, also when a null window
  // just detaches it.
  HWND old = state.buddy;
  ReleaseBuddy(window, state);
  if (!buddy || !IsWindow(buddy)) return old;
  state.buddy = buddy;
  // A second subclassing would save BuddyWindowProc as the buddy's own procedure, and it would
  // then call itself without end.
  if ((StyleOf(window) & UDS_ARROWKEYS) && !GetPropW(buddy, kBuddyProcedureProperty)) {
    // Both properties are set before the procedure is swapped, since BuddyWindowProc looks them up
    // on its first message.
    SetPropW(buddy, kBuddyUpDownProperty, window);
    SetPropW(buddy, kBuddyProcedureProperty,
             reinterpret_cast<HANDLE>(GetWindowLongPtrW(buddy, GWLP_WNDPROC)));
    SetWindowLongPtrW(buddy, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(BuddyWindowProc));
  }
  AlignToBuddy(window, buddy);
  UpdateBuddyText(window, state);
  return old;
}

// A position set by the program is clamped, never wrapped, and sends neither UDN_DELTAPOS nor a
// scroll message, unlike Step.
void SetPosition(HWND window, UpDownState& state, int position) {
  state.position = std::clamp(position, Lowest(state), Highest(state));
  UpdateBuddyText(window, state);
}

void EndPress(HWND window, UpDownState& state) {
  if (state.pressed == Arrow::None) return;
  // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED and so enters this function
  // again; the test above then ends that inner call, and the parent gets one SB_ENDSCROLL.
  state.pressed = Arrow::None;
  KillTimer(window, kRepeatTimer);
  if (GetCapture() == window) ReleaseCapture();
  SendScroll(window, state, SB_ENDSCROLL);
  InvalidateRect(window, nullptr, FALSE);
}

}  // namespace

LRESULT CALLBACK UpDownWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  static const ControlDrawing kDrawing{
      [](HWND w, HDC dc) { Paint(w, dc, *ControlState<UpDownState>(w)); }};
  UpDownState* state = nullptr;
  LRESULT answer = 0;
  if (SharedControlMessage(window, message, wParam, lParam, kDrawing, &state, &answer))
    return answer;
  switch (message) {
    case WM_NCCREATE:
      CreateControlState<UpDownState>(window);
      return DefWindowProcW(window, message, wParam, lParam);
    case WM_CREATE:
      if (StyleOf(window) & UDS_AUTOBUDDY) {
        // The sibling just before the control in the Z order, usually the one created before it in
        // a dialog.
        if (HWND previous = GetWindow(window, GW_HWNDPREV)) SetBuddy(window, *state, previous);
      }
      return 0;
    // The buddy is let go while the state still exists; WM_NCDESTROY frees that state afterwards.
    case WM_DESTROY:
      ReleaseBuddy(window, *state);
      return 0;
    case WM_NCDESTROY:
      DestroyControlState<UpDownState>(window);
      return DefWindowProcW(window, message, wParam, lParam);
    case WM_GETDLGCODE:
      // Keeps a dialog from using the arrow keys to move the focus.
      return DLGC_WANTARROWS;
    case WM_ENABLE:
      InvalidateRect(window, nullptr, FALSE);
      return 0;
    case WM_LBUTTONDOWN:
    // A quick second click may arrive as a double click and has to step like the first.
    case WM_LBUTTONDBLCLK: {
      Arrow arrow = ArrowAt(window, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      if (arrow == Arrow::None || !IsWindowEnabled(window)) return 0;
      if (state->buddy && IsWindowEnabled(state->buddy)) SetFocus(state->buddy);
      // With the capture, the button's release reaches this window even when the pointer has left
      // it.
      SetCapture(window);
      state->pressed = arrow;
      // Set before CurrentIncrement is asked, so that the first step counts as held for zero
      // seconds.
      state->pressedAt = platform::user::ClockNow();
      InvalidateRect(window, nullptr, FALSE);
      Step(window, *state, arrow, CurrentIncrement(*state));
      SetTimer(window, kRepeatTimer, kRepeatFirstDelay, nullptr);
      return 0;
    }
    case WM_TIMER:
      if (wParam == kRepeatTimer && state->pressed != Arrow::None) {
        Step(window, *state, state->pressed, CurrentIncrement(*state));
        // Setting the same timer again replaces its period, so after the first 500 ms wait the
        // steps come about 100 ms apart.
        SetTimer(window, kRepeatTimer, kRepeatDelay, nullptr);
      }
      return 0;
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED:
      EndPress(window, *state);
      return 0;
    case WM_KEYDOWN:
      if ((wParam == VK_UP || wParam == VK_DOWN) && (StyleOf(window) & UDS_ARROWKEYS)) {
        // Unless the mouse holds an arrow, each key message restarts the clock, so a step by key
        // takes the increment for zero seconds.
        if (state->pressed == Arrow::None) state->pressedAt = platform::user::ClockNow();
        Step(window, *state, wParam == VK_UP ? Arrow::Up : Arrow::Down, CurrentIncrement(*state));
      }
      return 0;
    case WM_KEYUP:
      if ((wParam == VK_UP || wParam == VK_DOWN) && (StyleOf(window) & UDS_ARROWKEYS))
        SendScroll(window, *state, SB_ENDSCROLL);
      return 0;
    case UDM_SETRANGE:
      // The maximum is in the low word and the minimum in the high one, both signed 16-bit: 0xFFFF
      // is -1. UDM_SETRANGE32 takes the minimum first.
      state->maximum = static_cast<short>(LOWORD(lParam));
      state->minimum = static_cast<short>(HIWORD(lParam));
      return 0;
    case UDM_GETRANGE:
      return MAKELONG(static_cast<WORD>(state->maximum), static_cast<WORD>(state->minimum));
    case UDM_SETRANGE32:
      state->minimum = static_cast<int>(wParam);
      state->maximum = static_cast<int>(lParam);
      return 0;
    case UDM_GETRANGE32:
      if (wParam) *reinterpret_cast<int*>(wParam) = state->minimum;
      if (lParam) *reinterpret_cast<int*>(lParam) = state->maximum;
      return 0;
    case UDM_SETPOS:
    case UDM_SETPOS32: {
      int old = state->position;
      SetPosition(window, *state,
                  message == UDM_SETPOS ? static_cast<short>(LOWORD(lParam))
                                        : static_cast<int>(lParam));
      return message == UDM_SETPOS ? static_cast<WORD>(old) : old;
    }
    case UDM_GETPOS:
    case UDM_GETPOS32: {
      // With a buddy whose text is no position in range, the answer carries an error.
      bool error = false;
      if (state->buddy && (StyleOf(window) & UDS_SETBUDDYINT)) {
        int position = 0;
        error = !ParseBuddyText(state->buddy, *state, &position) || position < Lowest(*state) ||
                position > Highest(*state);
        // A valid typed number becomes the stored position; with an error, the answer below
        // carries the last stored one.
        if (!error) state->position = position;
      }
      if (message == UDM_GETPOS32) {
        if (lParam) *reinterpret_cast<BOOL*>(lParam) = error;
        return state->position;
      }
      return MAKELONG(static_cast<WORD>(state->position), error ? 1 : 0);
    }
    case UDM_SETBUDDY:
      return reinterpret_cast<LRESULT>(SetBuddy(window, *state, reinterpret_cast<HWND>(wParam)));
    case UDM_GETBUDDY:
      return reinterpret_cast<LRESULT>(state->buddy);
    case UDM_SETACCEL: {
      const auto* accelerators = reinterpret_cast<const UDACCEL*>(lParam);
      if (!accelerators || wParam == 0) return FALSE;
      // The entries are copied, so the caller's array need not outlive the message. An empty list
      // was refused above.
      state->accelerators.assign(accelerators, accelerators + wParam);
      return TRUE;
    }
    case UDM_GETACCEL: {
      auto* accelerators = reinterpret_cast<UDACCEL*>(lParam);
      // Copies no more than the caller has room for but returns the full number, so a call with a
      // count of zero can ask for the size.
      size_t count = std::min<size_t>(wParam, state->accelerators.size());
      if (accelerators) std::copy_n(state->accelerators.begin(), count, accelerators);
      return static_cast<LRESULT>(state->accelerators.size());
    }
    case UDM_SETBASE: {
      // Zero can mean refusal because the previous base, returned on success, is 10 or 16.
      if (wParam != 10 && wParam != 16) return 0;
      int old = state->base;
      state->base = static_cast<int>(wParam);
      UpdateBuddyText(window, *state);
      return old;
    }
    case UDM_GETBASE:
      return state->base;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

}  // namespace platform::comctl
