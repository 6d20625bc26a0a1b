// The spinner window class: its state and configuration, the buddy edit and the up-down partner,
// its private messages, stepping by mouse, keys and the auto-repeat timer, and its painting.
#include "uiengine/classes/class-spinner-internal.h"

#include <commctrl.h>
#include <windows.h>

#include <shared/spinner-messages.h>

#include <string>

#include "uiengine/classes/class-registration-private.h"
#include "uiengine/classes/class-spinner-private.h"
#include "uiengine/controls/control-type-internal.h"
#include "uiengine/core/look-frame-internal.h"
#include "uiengine/core/number-text-internal.h"
#include "uiengine/core/process-state-internal.h"
#include "uiengine/core/text-lookup-internal.h"

namespace {

// Turns mouse presses, arrow keys and timer ticks into steps of one number and keeps a buddy edit
// and an up-down partner in line with it. WM_NCCREATE puts a SpinnerState in the window's extra
// slot, WM_CREATE fills it from the window's text, WM_DESTROY lets go of the edit and WM_NCDESTROY
// frees the state. Input goes through Step, which clamps, repaints, writes the edit and tells the
// partner, while the private messages set the same fields directly. A press consists of a half's
// flag, the mouse capture and the timer, and these have to end together.
constexpr size_t kConfigurationChars = 128;
// Milliseconds. A held button ticks first after 200, and each tick inside the half takes 10 off
// (190, 180 and so on) until 10 is reached after 19 ticks and kept.
constexpr UINT kFirstInterval = 200;
constexpr UINT kIntervalStep = 10;
constexpr UINT kShortestInterval = 10;
constexpr size_t kEditLineChars = 31;
constexpr UINT kLastPrivateMessage = 32767;

// Null before WM_NCCREATE stores the state and again after WM_NCDESTROY clears the slot; messages
// can arrive at both times, so the window procedure tests the result.
SpinnerState* StateOf(HWND window) {
  return reinterpret_cast<SpinnerState*>(GetWindowLongPtrW(window, 0));
}

// Id 0 stands for none. The handle is looked up on each call, so a sibling that is gone gives null
// instead of a stale handle.
HWND Sibling(HWND window, LONG id) {
  return id ? GetDlgItem(GetParent(window), static_cast<int>(id)) : nullptr;
}

HWND PartnerOf(const SpinnerState* state) { return Sibling(state->window, state->partnerId); }

// Keeps the low 16 bits, which preserves the sign of a small number: -5 is 0xFFFFFFFB, its word is
// 0xFFFB, and read as a signed short that is -5 again.
WORD Word16(LONG value) { return static_cast<WORD>(static_cast<ULONG>(value) & 0xFFFFu); }

void PartnerRange(const SpinnerState* state) {
  // UDM_SETRANGE takes the maximum in the low word and the minimum in the high word, the reverse
  // of the lParam of kSpinnerSetNumberAndRange.
  if (HWND partner = PartnerOf(state))
    SendMessageW(partner, UDM_SETRANGE, 0,
                 MAKELPARAM(Word16(state->maximum), Word16(state->minimum)));
}

void PartnerPosition(const SpinnerState* state) {
  if (HWND partner = PartnerOf(state))
    SendMessageW(partner, UDM_SETPOS, 0, MAKELPARAM(Word16(state->number), 0));
}

void PartnerAcceleration(const SpinnerState* state) {
  if (HWND partner = PartnerOf(state)) {
    // A local is enough here, because SendMessageW returns only after the partner has handled the
    // message.
    UDACCEL acceleration = {1, static_cast<UINT>(state->step)};
    SendMessageW(partner, UDM_SETACCEL, 1, reinterpret_cast<LPARAM>(&acceleration));
  }
}

// The limit is worked out from the range and the decimals, so whatever changes one of them has to
// call this again.
void LimitEdit(const SpinnerState* state) {
  if (!state->edit) return;
  SendMessageW(state->edit, EM_LIMITTEXT,
               NumberTextLimit(state->minimum, state->maximum, state->decimals), 0);
}

// The extra character is room for the terminating null. Longer text is cut to `most`, and a failed
// read gives an empty string just as an empty window does.
std::u16string WindowText(HWND window, size_t most) {
  std::u16string text(most + 1, u'\0');
  int length = GetWindowTextW(window, text.data(), static_cast<int>(most + 1));
  text.resize(length > 0 ? static_cast<size_t>(length) : 0);
  return text;
}

// The formatted number into the edit when it differs, unless the number lies outside the range.
void WriteEditText(const SpinnerState* state) {
  if (!state->edit || OutsideRange(state, state->number)) return;
  std::u16string text = FormatSignedNumber(state->number, state->decimals);
  std::u16string line = WindowText(state->edit, kEditLineChars);
  size_t end = line.find_first_of(u"\r\n");
  if (end != std::u16string::npos) line.resize(end);
  // The second read asks for one character more than the number has, so an edit holding the number
  // plus further text or lines counts as different. Writing an equal text again would only move
  // the user's caret to the start.
  if (line == text && WindowText(state->edit, text.size() + 1) == text) return;
  SetWindowTextW(state->edit, text.c_str());
}

// An odd height gives the spare row to the lower half: with 21 rows the upper is 0 to 9 and the
// lower 10 to 20, which includes the dividing line that Paint draws at row 10.
RECT HalfRect(HWND window, bool upper) {
  RECT client;
  GetClientRect(window, &client);
  int middle = (client.bottom - client.top) / 2;
  if (upper)
    client.bottom = middle;
  else
    client.top = middle;
  return client;
}

void RepaintHalf(HWND window, bool upper) {
  RECT half = HalfRect(window, upper);
  InvalidateRect(window, &half, FALSE);
}

void Repaint(HWND window) { InvalidateRect(window, nullptr, FALSE); }

bool AtBound(const SpinnerState* state, LONG number) {
  return number == state->minimum || number == state->maximum;
}

// One step up or down; true when the number changed (the spinner is repainted and the edit
// written).
bool Step(SpinnerState* state, bool up, bool repaintHalfOnly) {
  LONG old = state->number;
  // The sum is made in 64 bits so that a number near the limits of LONG cannot wrap before it is
  // clamped. With a maximum of 100 and a step of 10, 95 becomes 105 and then 100.
  long long stepped = old;
  if (up && old < state->maximum) stepped += state->step;
  if (!up && old > state->minimum) stepped -= state->step;
  state->number = ClampToRange(state, stepped);
  if (state->number == old) return false;
  // Leaving a bound also changes the other half, whose arrow Paint draws in the highlight colour
  // there: going from 0 to 1 in a range of 0 to 100 must give the lower arrow its text colour
  // back.
  if (!repaintHalfOnly || AtBound(state, old))
    Repaint(state->window);
  else
    RepaintHalf(state->window, up);
  WriteEditText(state);
  PartnerPosition(state);
  return true;
}

void StartTimer(SpinnerState* state, UINT interval) {
  state->interval = interval;
  // Setting a timer with an id already in use on the window replaces it, so a running timer simply
  // gets the new interval.
  SetTimer(state->window, static_cast<UINT_PTR>(GetDlgCtrlID(state->window)), interval, nullptr);
  state->timerRunning = 1;
}

void StopTimer(SpinnerState* state) {
  KillTimer(state->window, static_cast<UINT_PTR>(GetDlgCtrlID(state->window)));
  state->timerRunning = 0;
}

LONG PressedHalf(const SpinnerState* state) {
  return state->flags & (kSpinnerUpperPressed | kSpinnerLowerPressed);
}

// Release, WM_CANCELMODE and the right button: nothing pressed, no timer, no capture.
void Reset(SpinnerState* state) {
  // The flags go first: ReleaseCapture sends WM_CAPTURECHANGED before it returns, and that handler
  // would treat a half still marked as pressed as a press taken away by another window.
  state->flags &= ~(kSpinnerOutside | kSpinnerUpperPressed | kSpinnerLowerPressed);
  StopTimer(state);
  if (GetCapture() == state->window) ReleaseCapture();
}

void Configure(SpinnerState* state, HWND window) {
  state->window = window;
  state->style = GetWindowLongW(window, GWL_STYLE);
  state->interval = kFirstInterval;
  state->minimum = 0;
  state->maximum = 100;
  state->decimals = 0;
  // This start value is not fitted to the configured range. With a range of 10 to 20, the first
  // step up makes 2, which the clamp raises to 10.
  state->number = 1;
  state->step = 1;
  state->digitEditor = (state->style & kSpinnerDigitEditor) ? 1 : 0;
  state->styleBit1 = state->style & 0x01;
  state->rangeInForce = 1;
  LONG buddyId = 0;
  // The window's text is the configuration: "0,500,5,0,1,101,102" means 0 to 500 in steps of 5, no
  // decimals, free typing, buddy 101 and partner 102. An empty text keeps the values above and has
  // no buddy.
  std::u16string configuration = WindowText(window, kConfigurationChars);
  if (!configuration.empty()) {
    // minimum, maximum, step, decimals, free typing, buddy, partner; the text's end (or a ";")
    // ends the last, and a missing number is 0.
    LPCWSTR cursor = configuration.c_str();
    state->minimum = ParseSignedNumber(&cursor, u',');
    state->maximum = ParseSignedNumber(&cursor, u',');
    state->step = ParseNumber(&cursor, u',');
    state->decimals = ClampDecimals(ParseNumber(&cursor, u','));
    state->freeTyping = ParseNumber(&cursor, u',') != 0;
    buddyId = ParseNumber(&cursor, u',');
    state->partnerId = ParseNumber(&cursor, u',');
  }
  // A missing step parses as 0, which would never move the number, and a negative one would turn
  // up into down.
  if (state->step <= 0) state->step = 1;
  // GetDlgItem finds only windows that exist already, so the buddy and the partner must be created
  // before the spinner. The hook needs digitEditor, set above, to choose its variant, and has to
  // come before LimitEdit and UDM_SETBUDDY, which both read state->edit.
  if (HWND edit = Sibling(window, buddyId)) {
    HookNumericEdit(state, edit);
    LimitEdit(state);
  }
  if (HWND partner = PartnerOf(state)) {
    SendMessageW(partner, UDM_SETBUDDY, reinterpret_cast<WPARAM>(state->edit), 0);
    // The range goes before the position, since an up-down control forces a position into the
    // range it has at that moment.
    PartnerRange(state);
    PartnerAcceleration(state);
    PartnerPosition(state);
  }
}

void MouseDown(SpinnerState* state, LPARAM lParam) {
  RECT client;
  GetClientRect(state->window, &client);
  int y = static_cast<short>(HIWORD(lParam));
  bool upper = y <= (client.bottom - client.top) / 2;
  state->flags &= ~(kSpinnerOutside | kSpinnerUpperPressed | kSpinnerLowerPressed);
  state->flags |= upper ? kSpinnerUpperPressed : kSpinnerLowerPressed;
  // The capture and the timer come before the step: a modal window that the change brings up
  // (the page's confirmation) runs its own loop, and the button's release it dispatches must
  // reach the spinner and end the press, or the spinner would go on stepping once it closes.
  SetCapture(state->window);
  if (state->edit) SetFocus(state->edit);
  StartTimer(state, kFirstInterval);
  // At a bound the number stays and Step repaints nothing, so the pressed look needs its own
  // repaint.
  if (!Step(state, upper, true)) RepaintHalf(state->window, upper);
  // SetFocus runs other windows' handlers before the timer starts. If one of them ended the press,
  // StartTimer has just set a timer for a press that no longer exists, and it is stopped here.
  if (!PressedHalf(state) && state->timerRunning) Reset(state);
}

void Tick(SpinnerState* state) {
  // Also ends the timer that the last line of Tick sets again when the press was ended during
  // Step, for example by a window that the change brought up.
  if (GetCapture() != state->window || !PressedHalf(state)) {
    StopTimer(state);
    return;
  }
  // Outside the half the press is only paused: the timer keeps running at the first interval, so
  // stepping resumes slowly when the mouse comes back.
  if (state->flags & kSpinnerOutside) {
    if (state->interval != kFirstInterval) StartTimer(state, kFirstInterval);
    return;
  }
  bool upper = (state->flags & kSpinnerUpperPressed) != 0;
  Step(state, upper, true);
  if (AtBound(state, state->number)) RepaintHalf(state->window, upper);
  UINT interval = state->interval > kShortestInterval ? state->interval - kIntervalStep
                                                      : state->interval;
  StartTimer(state, interval);
}

void MouseMove(SpinnerState* state, LPARAM lParam) {
  LONG pressed = PressedHalf(state);
  if (!pressed) return;
  bool upper = (pressed & kSpinnerUpperPressed) != 0;
  RECT half = HalfRect(state->window, upper);
  // Under capture the mouse can be left of or above the window, where coordinates are negative: -3
  // arrives as 0xFFFD and would read as 65533 without the cast to short.
  POINT point = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  LONG outside = PtInRect(&half, point) ? 0 : kSpinnerOutside;
  // Only crossing the half's edge matters; without this test each mouse move would repaint.
  if ((state->flags & kSpinnerOutside) == outside) return;
  state->flags = (state->flags & ~kSpinnerOutside) | outside;
  RepaintHalf(state->window, upper);
}

// ---- Painting ----

void Fill(HDC dc, int left, int top, int right, int bottom, int colour) {
  // Right and bottom are exclusive. The brush belongs to the system and is not deleted, unlike the
  // one FillColour creates.
  if (right <= left || bottom <= top) return;
  RECT rect = {left, top, right, bottom};
  FillRect(dc, &rect, GetSysColorBrush(colour));
}

void FillColour(HDC dc, int left, int top, int right, int bottom, COLORREF colour) {
  if (right <= left || bottom <= top) return;
  HBRUSH brush = CreateSolidBrush(colour);
  RECT rect = {left, top, right, bottom};
  FillRect(dc, &rect, brush);
  DeleteObject(brush);
}

// A half's bevel inside `half`: raised two lines deep, or sunken by one shadow line.
void Bevel(HDC dc, const RECT& half, bool sunken) {
  if (sunken) {
    Fill(dc, half.left, half.top, half.right, half.top + 1, COLOR_BTNSHADOW);
    Fill(dc, half.left, half.top, half.left + 1, half.bottom, COLOR_BTNSHADOW);
    return;
  }
  // The order settles the corners: the highlight lines stop one pixel short, so the frame colour
  // owns the whole right and bottom edges, and the shadow lies one pixel inside them.
  Fill(dc, half.left, half.top, half.right - 1, half.top + 1, COLOR_BTNHIGHLIGHT);
  Fill(dc, half.left, half.top, half.left + 1, half.bottom - 1, COLOR_BTNHIGHLIGHT);
  Fill(dc, half.left, half.bottom - 1, half.right, half.bottom, COLOR_WINDOWFRAME);
  Fill(dc, half.right - 1, half.top, half.right, half.bottom, COLOR_WINDOWFRAME);
  Fill(dc, half.left + 1, half.bottom - 2, half.right - 1, half.bottom - 1, COLOR_BTNSHADOW);
  Fill(dc, half.right - 2, half.top + 1, half.right - 1, half.bottom - 1, COLOR_BTNSHADOW);
}

// A triangle 7 pixels wide and 4 high centred in `half`, pointing up or down: filled, or as an
// outline only.
void Arrow(HDC dc, const RECT& half, bool up, bool sunken, COLORREF colour, bool outline) {
  // A sunken half moves its arrow one pixel right and down, so that it seems to go in with the
  // button.
  int centreX = (half.left + half.right) / 2 + (sunken ? 1 : 0);
  int top = (half.top + half.bottom) / 2 - 2 + (sunken ? 1 : 0);
  for (int row = 0; row < 4; ++row) {
    // Pixels on each side of the centre: pointing up, the reaches 0, 1, 2, 3 give rows 1, 3, 5 and
    // 7 wide; pointing down, the same rows come in reverse.
    int reach = up ? row : 3 - row;
    int y = top + row;
    bool base = (up && row == 3) || (!up && row == 0);
    // An outline draws just the two end pixels of a row, but the widest row is filled in full to
    // close the triangle.
    if (outline && !base) {
      FillColour(dc, centreX - reach, y, centreX - reach + 1, y + 1, colour);
      FillColour(dc, centreX + reach, y, centreX + reach + 1, y + 1, colour);
    } else {
      FillColour(dc, centreX - reach, y, centreX + reach + 1, y + 1, colour);
    }
  }
}

void Paint(HWND window, HDC dc, const SpinnerState* state) {
  RECT client;
  GetClientRect(window, &client);
  int width = client.right, height = client.bottom, middle = height / 2;
  Fill(dc, 0, 0, width, height, COLOR_BTNFACE);
  FrameRect(dc, &client, GetSysColorBrush(COLOR_WINDOWFRAME));
  if (uiCoreProcess.unicodeShell) {
    // These lines go over the frame drawn above, so three sides change colour and only the left
    // one keeps the window frame's.
    Fill(dc, 0, middle, width, middle + 1, COLOR_BTNSHADOW);
    Fill(dc, 0, 0, width, 1, COLOR_BTNSHADOW);
    Fill(dc, width - 1, 0, width, height, COLOR_BTNHIGHLIGHT);
    Fill(dc, 0, height - 1, width, height, COLOR_BTNHIGHLIGHT);
  } else {
    Fill(dc, 0, middle, width, middle + 1, COLOR_WINDOWFRAME);
  }
  // Both halves stay inside the border and clear of the dividing line: with a height of 21 the
  // upper covers rows 1 to 9, the line is row 10 and the lower covers rows 11 to 19.
  RECT upper = {1, 1, width - 1, middle};
  RECT lower = {1, middle + 1, width - 1, height - 1};
  bool inside = !(state->flags & kSpinnerOutside);
  bool upperSunken = (state->flags & kSpinnerUpperPressed) && inside &&
                     state->number > state->minimum;
  bool lowerSunken = (state->flags & kSpinnerLowerPressed) && inside &&
                     state->number < state->maximum;
  Bevel(dc, upper, upperSunken);
  Bevel(dc, lower, lowerSunken);
  COLORREF text = GetSysColor(COLOR_BTNTEXT), highlight = GetSysColor(COLOR_BTNHIGHLIGHT);
  if (state->flags & kSpinnerDisabled) {
    COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
    // The etched look is a highlight outline one pixel right and down with the shadow outline over
    // it. The shadow must come last, or the highlight would cover it where they meet.
    RECT upperEtch = upper, lowerEtch = lower;
    OffsetRect(&upperEtch, 1, 1);
    OffsetRect(&lowerEtch, 1, 1);
    Arrow(dc, upperEtch, true, false, highlight, true);
    Arrow(dc, lowerEtch, false, false, highlight, true);
    Arrow(dc, upper, true, false, shadow, true);
    Arrow(dc, lower, false, false, shadow, true);
    return;
  }
  Arrow(dc, upper, true, upperSunken, state->number == state->maximum ? highlight : text, false);
  Arrow(dc, lower, false, lowerSunken, state->number == state->minimum ? highlight : text, false);
}

// 1024-1041; other private messages answer 0.
LRESULT PrivateMessage(SpinnerState* state, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND window = state->window;
  switch (message) {
    case kSpinnerSetNumberAndRange: {
      LONG oldNumber = state->number, oldMinimum = state->minimum, oldMaximum = state->maximum;
      state->number = static_cast<LONG>(wParam);
      // An lParam of 0 keeps the old range, so this message cannot set 0 to 0. Otherwise the low
      // word is the minimum and the high word the maximum, both signed: 0x0064FFFB means -5 to
      // 100.
      if (lParam) {
        auto range = static_cast<ULONG>(lParam);
        state->minimum = static_cast<SHORT>(LOWORD(range));
        state->maximum = static_cast<SHORT>(HIWORD(range));
        // An empty or reversed range is stored all the same, but the number is then left as it is.
        state->rangeInForce = state->minimum < state->maximum;
        if (state->rangeInForce) state->number = ClampToRange(state, state->number);
      }
      PartnerRange(state);
      PartnerPosition(state);
      LimitEdit(state);
      if (oldNumber != state->number || oldMinimum != state->minimum ||
          oldMaximum != state->maximum)
        Repaint(window);
      return 0;
    }
    case kSpinnerGetRange:
      return SpinnerRange(state->minimum, state->maximum);
    case kSpinnerGetNumber:
      return state->number;
    case kSpinnerSetNumber: {
      LONG old = state->number;
      state->number = static_cast<LONG>(wParam);
      if (state->rangeInForce) state->number = ClampToRange(state, state->number);
      // With an lParam of 0 the number changes while the edit's text stays, so the two may differ
      // until the next write.
      if (lParam) WriteEditText(state);
      PartnerPosition(state);
      if (old != state->number) Repaint(window);
      return 0;
    }
    case kSpinnerGetDecimals:
      return state->decimals;
    case kSpinnerGetFreeTyping:
      return state->freeTyping;
    case kSpinnerSetFreeTyping:
      state->freeTyping = wParam != 0;
      return 0;
    case kSpinnerGetEditHoldsNumber:
      return state->editHoldsNumber;
    case kSpinnerSetEditHoldsNumber:
      state->editHoldsNumber = wParam != 0;
      return 0;
    case kSpinnerSetDecimals: {
      LONG old = state->decimals;
      state->decimals = ClampDecimals(static_cast<LONG>(wParam));
      if (lParam) WriteEditText(state);
      LimitEdit(state);
      if (old != state->decimals) Repaint(window);
      return 0;
    }
    case kSpinnerGetEditVariant:
      return state->digitEditor;
    case kSpinnerGetPartner:
      return reinterpret_cast<LRESULT>(PartnerOf(state));
    case kSpinnerGetStep:
      return state->step;
    case kSpinnerSetStep:
      state->step = static_cast<LONG>(wParam) > 0 ? static_cast<LONG>(wParam) : 1;
      PartnerAcceleration(state);
      return 0;
    case kSpinnerSetRange: {
      LONG oldNumber = state->number, oldMinimum = state->minimum, oldMaximum = state->maximum;
      // Full 32-bit bounds, for ranges that do not fit the two words of kSpinnerSetNumberAndRange.
      state->minimum = static_cast<LONG>(wParam);
      state->maximum = static_cast<LONG>(lParam);
      state->rangeInForce = state->minimum < state->maximum;
      if (state->rangeInForce) state->number = ClampToRange(state, state->number);
      PartnerRange(state);
      LimitEdit(state);
      if (oldNumber != state->number || oldMinimum != state->minimum ||
          oldMaximum != state->maximum)
        Repaint(window);
      return 0;
    }
    case kSpinnerGetMinimum:
      return state->minimum;
    case kSpinnerGetMaximum:
      return state->maximum;
    default:
      return 0;
  }
}

}  // namespace

LRESULT CALLBACK SpinnerWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  SpinnerState* state = StateOf(window);
  if (message >= WM_USER && message <= kLastPrivateMessage)
    return state ? PrivateMessage(state, message, wParam, lParam) : 0;
  switch (message) {
    case WM_NCCREATE: {
      // A spinner without its state could neither keep nor step a number: its creation fails.
      void* made = AllocControlState(sizeof(SpinnerState));
      if (!made) return FALSE;
      SetWindowLongPtrW(window, 0, reinterpret_cast<LONG_PTR>(made));
      // DefWindowProcW stores the creation text as the window's text here, and Configure reads it
      // in WM_CREATE; without this call it would find an empty configuration.
      return DefWindowProcW(window, message, wParam, lParam);
    }
    case WM_CREATE:
      if (!state) return -1;
      Configure(state, window);
      return 0;
    case WM_ERASEBKGND:
      // Paint fills the whole client area itself, so erasing first would only make it flicker.
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window, &paint);
      if (state) Paint(window, dc, state);
      EndPaint(window, &paint);
      if (state && uiCoreProcess.own3DLook && IsWindowVisible(window))
        DrawSunkenFrameAround(window, state->edit != nullptr);
      return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (state) MouseDown(state, lParam);
      return 0;
    case WM_MOUSEMOVE:
      if (state) MouseMove(state, lParam);
      return 0;
    case WM_LBUTTONUP:
      if (state && PressedHalf(state)) {
        // Read before Reset clears the flag, or the lower half would be repainted for a press on
        // the upper.
        bool upper = (state->flags & kSpinnerUpperPressed) != 0;
        Reset(state);
        RepaintHalf(window, upper);
      }
      return 0;
    case WM_TIMER:
      if (state) Tick(state);
      return 0;
    case WM_CAPTURECHANGED:
      // Another window took the mouse: the press ends without a release.
      if (state && PressedHalf(state) && reinterpret_cast<HWND>(lParam) != window) {
        // Unlike Reset this does not touch the capture, which has already gone elsewhere.
        state->flags &= ~(kSpinnerOutside | kSpinnerUpperPressed | kSpinnerLowerPressed);
        StopTimer(state);
        Repaint(window);
      }
      return 0;
    case WM_CANCELMODE:
    case WM_RBUTTONDOWN:
      if (state) {
        Reset(state);
        Repaint(window);
      }
      return 0;
    case WM_KEYDOWN:
      if (state && (wParam == VK_UP || wParam == VK_DOWN)) Step(state, wParam == VK_UP, false);
      return 0;
    case WM_ENABLE:
      if (state) {
        LONG disabled = wParam ? 0 : kSpinnerDisabled;
        // Repeating the current state causes no repaint.
        if ((state->flags & kSpinnerDisabled) != disabled) {
          state->flags = (state->flags & ~kSpinnerDisabled) | disabled;
          Repaint(window);
        }
      }
      return 0;
    case WM_SHOWWINDOW:
      if (state) state->flags = (state->flags & ~kSpinnerHidden) | (wParam ? 0 : kSpinnerHidden);
      return DefWindowProcW(window, message, wParam, lParam);
    case WM_WINDOWPOSCHANGED: {
      auto* position = reinterpret_cast<const WINDOWPOS*>(lParam);
      if (state && uiCoreProcess.own3DLook && position && (position->flags & SWP_HIDEWINDOW))
        EraseSunkenFrameAround(window);
      return DefWindowProcW(window, message, wParam, lParam);
    }
    case WM_DESTROY:
      if (state) {
        if (state->timerRunning) StopTimer(state);
        // The edit refers to the state while attached, so it has to be let go before WM_NCDESTROY
        // frees that memory.
        UnhookNumericEdit(state);
      }
      return 0;
    case WM_NCDESTROY:
      if (state) {
        LocalFree(state);
        // Messages that still come, including what DefWindowProcW does next, then find a null
        // state instead of freed memory.
        SetWindowLongPtrW(window, 0, 0);
      }
      return DefWindowProcW(window, message, wParam, lParam);
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

LONG_PTR RegisterSpinnerClass(HMODULE module, LPCWSTR classPrefix) {
  return RegisterCoreWindowClass(module, classPrefix, kSpinnerSuffix, &SpinnerWndProc);
}

LONG_PTR UnregisterSpinnerClass(HMODULE module, LPCWSTR classPrefix) {
  return UnregisterCoreWindowClass(module, classPrefix, kSpinnerSuffix);
}
