// The spinner window class in a parent of the test's own beside its buddy edit and an up-down
// partner: its configuration, private messages, stepping by mouse, keys and the auto-repeat on
// the virtual clock, the partner's messages, painting in both modes, and its end.
#include <gtest/gtest.h>
#include <commctrl.h>
#include <windows.h>

#include <shared/spinner-messages.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <platform/testing-png.h>
#include <platform/testing.h>
#include <platform/user.h>

#include "uiengine/classes/class-spinner-internal.h"
#include "uiengine/classes/class-spinner-private.h"
#include "uiengine/core/process-state-internal.h"
#include "uiengine/testing/sheet-fixture.h"

namespace {

using platform::testing::PngImage;
using platform::testing::ReadPng;

// The configuration texts spell these ids out in decimal, as in "2009,2011", so a changed constant
// needs the same change in each text that names it.
constexpr int kEditId = 2009;
constexpr int kSpinnerId = 2010;
constexpr int kPartnerId = 2011;

// What the partner was sent.
struct PartnerMessage {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  // Filled for UDM_SETACCEL alone and zero otherwise. It is a copy, because the pointer in lParam
  // need only be good while the message is being sent.
  UDACCEL acceleration;
};
// Global because a window procedure has no way to the fixture. PartnerProc appends to it in the
// order the messages arrive, and SetUp empties it for each test.
std::vector<PartnerMessage> partnerLog;

// Messages from UDM_SETRANGE to UDM_GETPOS32 are logged and answered with 0, so this partner keeps
// no range or position of its own. A test that needs real answers has to use the system's up-down
// control.
LRESULT CALLBACK PartnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message >= UDM_SETRANGE && message <= UDM_GETPOS32) {
    PartnerMessage logged{message, wParam, lParam, {}};
    if (message == UDM_SETACCEL && lParam)
      logged.acceleration = *reinterpret_cast<UDACCEL*>(lParam);
    partnerLog.push_back(logged);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

class SpinnerTest : public SheetTest {
 protected:
  void SetUp() override {
    SheetTest::SetUp();
    partnerLog.clear();
    WNDCLASSW partnerClass{};
    partnerClass.lpfnWndProc = &PartnerProc;
    partnerClass.lpszClassName = u"SpinnerTestPartner";
    RegisterClassW(&partnerClass);
    OpenParent({u"Spinners", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 240, 120, COLOR_BTNFACE, nullptr});
    className_ = std::u16string(uiCoreProcess.classPrefix) + kSpinnerSuffix;
  }
  void TearDown() override {
    UnregisterClassW(u"SpinnerTestPartner", nullptr);
    // The expected texts, such as "20.0" and "0.05", need a point as the decimal separator.
    // Writing it back here keeps a test that changes the setting from altering the ones after it.
    WriteProfileStringW(u"Intl", u"sDecimal", u".");
    SheetTest::TearDown();
  }
  // Make the edit before the spinner whose configuration names it: the spinner looks its buddy up
  // while it is being created. A second edit needs an id of its own.
  HWND MakeEdit(int id = kEditId) {
    return CreateWindowExW(0, u"EDIT", u"", WS_CHILD | WS_VISIBLE | WS_BORDER, 20, 20, 60, 20,
                           parent_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr,
                           nullptr);
  }
  // Made without WS_VISIBLE, so it receives messages but leaves no mark in a picture of the
  // parent.
  HWND MakePartner() {
    return CreateWindowExW(0, u"SpinnerTestPartner", u"", WS_CHILD, 120, 20, 16, 20, parent_,
                           reinterpret_cast<HMENU>(kPartnerId), nullptr, nullptr);
  }
  // The window text carries the configuration. The spinner starts at x = 80, exactly where the
  // edit from MakeEdit ends (20 + 60), and is 20 pixels high, so a click at y = 2 is in the upper
  // half and one at y = 18 in the lower.
  HWND MakeSpinner(LPCWSTR configuration, LONG style = 0, LPCWSTR className = nullptr) {
    HWND spinner = CreateWindowExW(0, className ? className : className_.c_str(), configuration,
                                   WS_CHILD | WS_VISIBLE | style, 80, 20, 14, 20, parent_,
                                   reinterpret_cast<HMENU>(kSpinnerId), nullptr, nullptr);
    EXPECT_NE(spinner, nullptr);
    return spinner;
  }
  // The state's address is kept in the window's extra bytes at offset 0. The pointer is borrowed
  // from the spinner: read what you need before the window is destroyed.
  static SpinnerState* StateOf(HWND spinner) {
    return reinterpret_cast<SpinnerState*>(GetWindowLongPtrW(spinner, 0));
  }
  static LONG Number(HWND spinner) {
    return static_cast<LONG>(SendMessageW(spinner, kSpinnerGetNumber, 0, 0));
  }
  static std::u16string Text(HWND window) {
    WCHAR text[64] = {};
    GetWindowTextW(window, text, 64);
    return text;
  }
  // Takes what is queued and returns once the queue is empty, so it cannot block. Timer messages
  // arrive through the queue, so moving the clock has no effect on a spinner until this runs.
  static void Pump() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  // The clock moved one millisecond at a time; the times (from the start) at which the number
  // changed.
  static std::vector<DWORD> StepTimes(HWND spinner, DWORD milliseconds) {
    // The number is compared once per millisecond, so two steps within the same millisecond would
    // be recorded as one. Steps 200 and then 190 ms apart give {200, 390}.
    std::vector<DWORD> times;
    LONG last = Number(spinner);
    for (DWORD t = 1; t <= milliseconds; ++t) {
      platform::user::AdvanceClock(1);
      Pump();
      if (Number(spinner) != last) {
        last = Number(spinner);
        times.push_back(t);
      }
    }
    return times;
  }
  // Saves the parent as a PNG and reads that file back, so the pixels checked are the ones left on
  // disk for a person to look at. The name becomes part of the file name, and a repeated name
  // overwrites the earlier picture.
  PngImage Picture(const char* name) {
    std::string mkdir = "mkdir -p " + platform::testing::ShellQuoted(VELMAR_UIENGINE_SCREENSHOTS);
    EXPECT_EQ(system(mkdir.c_str()), 0);
    std::string path = std::string(VELMAR_UIENGINE_SCREENSHOTS) + "/spinner-" + name + ".png";
    EXPECT_TRUE(platform::user::SavePng(parent_, path));
    PngImage image;
    EXPECT_TRUE(ReadPng(path, &image));
    return image;
  }
  // A window's rectangle in the parent window's picture.
  RECT PlaceInPicture(HWND window) {
    // The picture begins at the parent's outer corner, caption and border included. Both
    // rectangles are therefore taken in screen coordinates and subtracted; client coordinates
    // would be off by the height of the caption.
    RECT frame, rect;
    GetWindowRect(parent_, &frame);
    GetWindowRect(window, &rect);
    OffsetRect(&rect, -frame.left, -frame.top);
    return rect;
  }

  std::u16string className_;
};

TEST_F(SpinnerTest, SixAndSevenNumberTextsConfigureIt) {
  const struct {
    const char16_t* text;
    LONG minimum, maximum, step, decimals, freeTyping;
    // Whether the ids in the text are expected to lead to a window. Both windows exist in every
    // row, so false means that the text names no such id or one that no window has.
    bool buddy, partner;
  } cases[] = {
      {u"25,400,1,0,0,2009", 25, 400, 1, 0, 0, true, false},
      {u"-100,100,1,0,0,1531", -100, 100, 1, 0, 0, false, false},  // no window 1531
      {u"-50,200,5,2,1,2009,2011;", -50, 200, 5, 2, 1, true, true},
      {u"0,9,0,7", 0, 9, 1, 3, 0, false, false},  // step 0 is 1, decimals above 3 are 3
      {u"", 0, 100, 1, 0, 0, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)));
    HWND edit = MakeEdit();
    HWND partner = MakePartner();
    HWND spinner = MakeSpinner(c.text);
    SpinnerState* state = StateOf(spinner);
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->minimum, c.minimum);
    EXPECT_EQ(state->maximum, c.maximum);
    EXPECT_EQ(state->step, c.step);
    EXPECT_EQ(state->decimals, c.decimals);
    EXPECT_EQ(state->freeTyping, c.freeTyping);
    // The number starts at 1 whatever the range is, even for 25 to 400, where it lies below the
    // minimum. The configuration does not clamp it.
    EXPECT_EQ(state->number, 1);
    EXPECT_EQ(state->rangeInForce, 1);
    EXPECT_EQ(state->edit, c.buddy ? edit : nullptr);
    EXPECT_EQ(SendMessageW(spinner, kSpinnerGetPartner, 0, 0),
              c.partner ? reinterpret_cast<LRESULT>(partner) : 0);
    // The edit carries the same state pointer as a window property, which ties it to its spinner.
    // Without a buddy the property must not be there.
    EXPECT_EQ(GetPropW(edit, u"EditControl"), c.buddy ? static_cast<HANDLE>(state) : nullptr);
    // All three windows go before the next row, which makes new ones with the same ids. A leftover
    // edit 2009 could otherwise be found in place of the new one.
    DestroyWindow(spinner);
    DestroyWindow(partner);
    DestroyWindow(edit);
  }
}

TEST_F(SpinnerTest, ClassNamesCompareWithoutCase) {
  std::u16string upper = std::u16string(uiCoreProcess.classPrefix) + u"_SPINNER";
  // The maximum of 5 shows more than a window being made: the text was parsed, so the spinner's
  // own procedure ran under the name in capitals.
  HWND spinner = MakeSpinner(u"1,5,1,0,0", 0, upper.c_str());
  ASSERT_NE(StateOf(spinner), nullptr);
  EXPECT_EQ(StateOf(spinner)->maximum, 5);
}

TEST_F(SpinnerTest, TheFirstMessageTakesTheNumberUnclampedUnlessARangeComes) {
  HWND edit = MakeEdit();
  HWND spinner = MakeSpinner(u"10,20,1,0,0,2009");
  // A zero lParam brings no range, so 500 stands although the configured maximum is 20. The next
  // message brings -50 to 200 along, and the same 500 is cut to 200.
  SendMessageW(spinner, kSpinnerSetNumberAndRange, 500, 0);
  EXPECT_EQ(Number(spinner), 500);
  SendMessageW(spinner, kSpinnerSetNumberAndRange, 500, SpinnerRange(-50, 200));
  EXPECT_EQ(Number(spinner), 200);
  EXPECT_EQ(SendMessageW(spinner, kSpinnerGetRange, 0, 0), SpinnerRange(-50, 200));
  EXPECT_EQ(SendMessageW(spinner, kSpinnerGetMinimum, 0, 0), -50);
  EXPECT_EQ(SendMessageW(spinner, kSpinnerGetMaximum, 0, 0), 200);
  EXPECT_EQ(SendMessageW(edit, EM_GETLIMITTEXT, 0, 0), 4);
  SendMessageW(spinner, kSpinnerSetDecimals, 1, 1);
  EXPECT_EQ(SendMessageW(spinner, kSpinnerGetDecimals, 0, 0), 1);
  EXPECT_EQ(SendMessageW(edit, EM_GETLIMITTEXT, 0, 0), 5);
  // Decimals only place the point: the number is still 200 and is shown as 20.0. The point takes
  // up a character, hence the limit going from 4 to 5.
  EXPECT_EQ(Text(edit), u"20.0");
  // An upside-down range is not in force: nothing is clamped to it.
  SendMessageW(spinner, kSpinnerSetRange, 30, 10);
  SendMessageW(spinner, kSpinnerSetNumber, 5, 0);
  EXPECT_EQ(Number(spinner), 5);
  SendMessageW(spinner, kSpinnerSetRange, 0, 5);
  SendMessageW(spinner, kSpinnerSetDecimals, 2, 0);
  // The largest number, 5, has one digit, but with two decimals it is written "0.05". A limit
  // counted from the digits and the point alone would be too short for the leading zeros.
  EXPECT_GE(SendMessageW(edit, EM_GETLIMITTEXT, 0, 0), 4);  // "0.05"
  SendMessageW(spinner, kSpinnerSetNumber, 9, 1);
  EXPECT_EQ(Number(spinner), 5);
  EXPECT_EQ(Text(edit), u"0.05");
  // The flags and the step; unlisted private messages answer 0.
  SendMessageW(spinner, kSpinnerSetFreeTyping, 1, 0);
  EXPECT_EQ(SendMessageW(spinner, kSpinnerGetFreeTyping, 0, 0), 1);
  SendMessageW(spinner, kSpinnerSetEditHoldsNumber, 1, 0);
  EXPECT_EQ(SendMessageW(spinner, kSpinnerGetEditHoldsNumber, 0, 0), 1);
  // A step of 0 is turned into 1 here just as in the configuration text; with a real 0 no click or
  // key could move the number.
  SendMessageW(spinner, kSpinnerSetStep, 0, 0);
  EXPECT_EQ(SendMessageW(spinner, kSpinnerGetStep, 0, 0), 1);
  EXPECT_EQ(SendMessageW(spinner, kSpinnerGetEditVariant, 0, 0), 0);
  EXPECT_EQ(SendMessageW(spinner, 1027, 0, 0), 0);
  EXPECT_EQ(SendMessageW(spinner, 5000, 0, 0), 0);
}

TEST_F(SpinnerTest, ThePartnerGetsTheBuddyRangeAccelerationAndPosition) {
  HWND edit = MakeEdit();
  MakePartner();
  HWND spinner = MakeSpinner(u"-5,300,7,0,0,2009,2011");
  // Creating the spinner sends exactly these four, and the order counts: an up-down control holds
  // a position against its range, so the range has to be there before the position. The check is
  // fatal because the lines below index the log.
  ASSERT_EQ(partnerLog.size(), 4u);
  EXPECT_EQ(partnerLog[0].message, static_cast<UINT>(UDM_SETBUDDY));
  EXPECT_EQ(partnerLog[0].wParam, reinterpret_cast<WPARAM>(edit));
  EXPECT_EQ(partnerLog[1].message, static_cast<UINT>(UDM_SETRANGE));
  // UDM_SETRANGE packs the maximum into the low word and the minimum into the high word, 16 bits
  // each; -5 travels as 0xFFFB.
  EXPECT_EQ(partnerLog[1].lParam, MAKELPARAM(300, static_cast<WORD>(-5)));
  EXPECT_EQ(partnerLog[2].message, static_cast<UINT>(UDM_SETACCEL));
  EXPECT_EQ(partnerLog[2].wParam, 1u);
  EXPECT_EQ(partnerLog[2].acceleration.nSec, 1u);
  EXPECT_EQ(partnerLog[2].acceleration.nInc, 7u);
  EXPECT_EQ(partnerLog[3].message, static_cast<UINT>(UDM_SETPOS));
  EXPECT_EQ(partnerLog[3].lParam, MAKELPARAM(1, 0));
  partnerLog.clear();
  SendMessageW(spinner, kSpinnerSetStep, 3, 0);
  SendMessageW(spinner, kSpinnerSetRange, 10, 20);
  SendMessageW(spinner, kSpinnerSetNumber, 15, 0);
  // One message for each change and no more. The new range of 10 to 20 leaves the number 1
  // outside, yet no position is sent until the number itself is set.
  ASSERT_EQ(partnerLog.size(), 3u);
  EXPECT_EQ(partnerLog[0].acceleration.nInc, 3u);
  EXPECT_EQ(partnerLog[1].lParam, MAKELPARAM(20, 10));
  EXPECT_EQ(partnerLog[2].lParam, MAKELPARAM(15, 0));
}

TEST_F(SpinnerTest, ClicksStepWithinTheRangeAndWriteTheEdit) {
  HWND edit = MakeEdit();
  HWND spinner = MakeSpinner(u"25,400,1,0,0,2009");
  // The default number 1 lies below the minimum: the first step lands on it.
  SendMessageW(spinner, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 2));
  SendMessageW(spinner, WM_LBUTTONUP, 0, MAKELPARAM(5, 2));
  // 1 + 1 is 2, which is raised to the minimum of 25. The second click then counts on from there
  // to 26.
  EXPECT_EQ(Text(edit), u"25");
  EXPECT_EQ(GetFocus(), edit);
  EXPECT_EQ(GetCapture(), nullptr);
  SendMessageW(spinner, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 2));
  SendMessageW(spinner, WM_LBUTTONUP, 0, MAKELPARAM(5, 2));
  EXPECT_EQ(Text(edit), u"26");
  SendMessageW(spinner, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 18));
  SendMessageW(spinner, WM_LBUTTONUP, 0, MAKELPARAM(5, 18));
  EXPECT_EQ(Text(edit), u"25");
  SendMessageW(spinner, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 18));
  SendMessageW(spinner, WM_LBUTTONUP, 0, MAKELPARAM(5, 18));
  EXPECT_EQ(Number(spinner), 25);
  // Keys: the spinner's own and those the edit passes on.
  SendMessageW(spinner, WM_KEYDOWN, VK_UP, 0);
  EXPECT_EQ(Text(edit), u"26");
  // Sent to the edit, not to the spinner: the procedure the spinner put on its buddy hands the
  // arrow keys over. The key's release must not step again, so the number is 27 and not 28.
  SendMessageW(edit, WM_KEYDOWN, VK_UP, 0);
  SendMessageW(edit, WM_KEYUP, VK_UP, 0);
  EXPECT_EQ(Number(spinner), 27);
  SendMessageW(edit, WM_KEYDOWN, VK_DOWN, 0);
  EXPECT_EQ(Number(spinner), 26);
  // Steps computed wide: no overflow next to the largest number.
  SendMessageW(spinner, kSpinnerSetRange, 0, 2147483647);
  SendMessageW(spinner, kSpinnerSetStep, 1000, 0);
  SendMessageW(spinner, kSpinnerSetNumber, 2147483000, 1);
  // 2147483000 + 1000 is 353 above the largest 32-bit number. A 32-bit sum would wrap to a
  // negative one and end at the minimum; the wide sum is cut to the maximum.
  SendMessageW(spinner, WM_KEYDOWN, VK_UP, 0);
  EXPECT_EQ(Number(spinner), 2147483647);
}

TEST_F(SpinnerTest, HoldingAHalfRepeatsFasterAndLeavingItPauses) {
  HWND edit = MakeEdit();
  HWND spinner = MakeSpinner(u"0,1000,1,0,0,2009");
  SendMessageW(spinner, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 2));
  // The press itself makes the first step, from 1 to 2, before the clock has moved. The times
  // below cover only the repeats.
  EXPECT_EQ(Number(spinner), 2);
  EXPECT_EQ(GetCapture(), spinner);
  // 200, 190, ... 20, 10 ms apart, then every 10 ms.
  std::vector<DWORD> times = StepTimes(spinner, 2100 + 30);
  std::vector<DWORD> expected;
  DWORD at = 0;
  // The intervals add up to 2100 ms (200 + 190 + ... + 10), giving 20 steps at 200, 390, 570 and
  // so on. The 30 ms more in the call above leave room for three further steps at the shortest
  // interval.
  for (DWORD interval = 200; interval >= 10; interval -= 10) expected.push_back(at += interval);
  expected.push_back(at += 10);
  expected.push_back(at += 10);
  expected.push_back(at += 10);
  EXPECT_EQ(times, expected);
  // Outside the half nothing steps; back inside the steps start again 200 ms apart.
  SendMessageW(spinner, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(5, 18));
  // The pointer is now over the lower half with the button still down. That neither goes on
  // stepping up nor starts stepping down: a press belongs to the half it began in.
  EXPECT_TRUE(StepTimes(spinner, 500).empty());
  SendMessageW(spinner, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(5, 2));
  std::vector<DWORD> again = StepTimes(spinner, 390);
  // 390 ms is just enough for intervals of 200 and 190. The gap of 190 shows that the speeding up
  // began anew; the first step may come sooner than 200 ms, so it has only an upper bound.
  ASSERT_EQ(again.size(), 2u);
  EXPECT_EQ(again[1] - again[0], 190u);
  EXPECT_LE(again[0], 200u);
  // Releasing stops the timer.
  SendMessageW(spinner, WM_LBUTTONUP, 0, MAKELPARAM(5, 2));
  EXPECT_EQ(StateOf(spinner)->timerRunning, 0);
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_TRUE(StepTimes(spinner, 400).empty());
  // WM_CANCELMODE resets the same way.
  SendMessageW(spinner, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 18));
  SendMessageW(spinner, WM_CANCELMODE, 0, 0);
  // No button release came here, so the cancel message alone has to clear the pressed flags, give
  // up the capture and stop the timer.
  EXPECT_EQ(StateOf(spinner)->flags & (kSpinnerUpperPressed | kSpinnerLowerPressed), 0);
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_TRUE(StepTimes(spinner, 400).empty());
  (void)edit;
}

// What a modal confirmation does that the change brings up: its loop dispatches the release.
HWND releasedSpinner = nullptr;
// The release is sent from inside the press: the step writes the edit, the edit notifies its
// parent with EN_CHANGE, and the spinner gets WM_LBUTTONUP before its handling of WM_LBUTTONDOWN
// has returned.
LRESULT CALLBACK ConfirmingParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND && HIWORD(wParam) == EN_CHANGE && releasedSpinner)
    SendMessageW(releasedSpinner, WM_LBUTTONUP, 0, MAKELPARAM(5, 2));
  return DefWindowProcW(window, message, wParam, lParam);
}

TEST_F(SpinnerTest, AReleaseDuringTheStepEndsThePress) {
  SetWindowLongPtrW(parent_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ConfirmingParentProc));
  MakeEdit();
  HWND spinner = MakeSpinner(u"0,100,1,0,0,2009");
  // Set only around the press, so that a change of the edit at any other time, such as while the
  // spinner is being made, sends no release.
  releasedSpinner = spinner;
  SendMessageW(spinner, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 2));
  releasedSpinner = nullptr;
  EXPECT_EQ(Number(spinner), 2);
  EXPECT_EQ(GetCapture(), nullptr);
  // After the step the press has to notice that it is already over. If it started the timer
  // regardless, the number would run on with no button down and no release still to come.
  EXPECT_EQ(StateOf(spinner)->timerRunning, 0);
  EXPECT_TRUE(StepTimes(spinner, 400).empty());
  // Another window taking the mouse ends a press too.
  SendMessageW(spinner, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 2));
  // The system tells the spinner of the loss with WM_CAPTURECHANGED during this call, so the timer
  // can be checked straight away.
  SetCapture(parent_);
  EXPECT_EQ(StateOf(spinner)->timerRunning, 0);
  EXPECT_TRUE(StepTimes(spinner, 400).empty());
  ReleaseCapture();
  SetWindowLongPtrW(parent_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&DefWindowProcW));
}

TEST_F(SpinnerTest, TheArrowAtItsBoundIsInTheHighlightColour) {
  MakeEdit();
  HWND spinner = MakeSpinner(u"0,10,1,0,0,2009");
  RECT place = PlaceInPicture(spinner);
  // The two areas are inset from the spinner's sides and from its middle, so that button edges
  // drawn in the same system colours are not counted as part of an arrow.
  RECT upperArrow = {place.left + 3, place.top + 2, place.right - 3, place.top + 9};
  RECT lowerArrow = {place.left + 3, place.top + 11, place.right - 3, place.bottom - 2};
  COLORREF text = GetSysColor(COLOR_BTNTEXT), highlight = GetSysColor(COLOR_BTNHIGHLIGHT);
  // The number is still 1, which is neither bound of 0 to 10, so both arrows must be in the text
  // colour. This is the picture the next two are measured against.
  PngImage middle = Picture("middle");
  EXPECT_GT(middle.Count(upperArrow, text), 8);
  EXPECT_GT(middle.Count(lowerArrow, text), 8);
  SendMessageW(spinner, kSpinnerSetNumber, 10, 1);
  PngImage top = Picture("at-maximum");
  EXPECT_EQ(top.Count(upperArrow, text), 0);
  EXPECT_GE(top.Count(upperArrow, highlight), 16);
  EXPECT_GT(top.Count(lowerArrow, text), 8);
  SendMessageW(spinner, kSpinnerSetNumber, 0, 1);
  PngImage bottom = Picture("at-minimum");
  EXPECT_GT(bottom.Count(upperArrow, text), 8);
  EXPECT_EQ(bottom.Count(lowerArrow, text), 0);
  // Disabled: no arrow in the text colour.
  EnableWindow(spinner, FALSE);
  PngImage disabled = Picture("disabled");
  EXPECT_EQ(disabled.Count(upperArrow, text) + disabled.Count(lowerArrow, text), 0);
  EXPECT_GT(disabled.Count(upperArrow, GetSysColor(COLOR_BTNSHADOW)), 4);
}

TEST_F(SpinnerTest, TheOwnLookFramesAVisibleSpinnerAndFillsWhereAHiddenOneWas) {
  // The setting belongs to the whole process and is put back at the end of the test. Keep the
  // checks in between non-fatal: an ASSERT that failed would return early and leave the look
  // switched on for later tests.
  bool ownLook = uiCoreProcess.own3DLook;
  uiCoreProcess.own3DLook = true;
  HWND edit = MakeEdit();
  HWND spinner = MakeSpinner(u"0,10,1,0,0,2009");
  // A spinner whose text names no buddy, set apart from the edit, for comparison with the one
  // beside its buddy.
  HWND alone = CreateWindowExW(0, className_.c_str(), u"0,10", WS_CHILD | WS_VISIBLE, 160, 20, 14,
                               20, parent_, reinterpret_cast<HMENU>(3000), nullptr, nullptr);
  PngImage framed = Picture("own-look");
  RECT beside = PlaceInPicture(spinner), free = PlaceInPicture(alone);
  COLORREF frame = GetSysColor(COLOR_WINDOWFRAME);
  for (const RECT& r : {beside, free}) {
    int x = (r.left + r.right) / 2;
    EXPECT_EQ(framed.At(x, r.top), frame);                   // inner top
    // The outer line lies one pixel outside the spinner's own rectangle, on the parent's surface.
    // The samples are taken near the middle of each side, away from the corners where two edges
    // meet.
    EXPECT_EQ(framed.At(x, r.top - 1), RGB(128, 128, 128));  // outer top
    EXPECT_EQ(framed.At(r.right - 1, r.top + 10), RGB(192, 192, 192));
    EXPECT_EQ(framed.At(r.right, r.top + 10), RGB(255, 255, 255));
    EXPECT_EQ(framed.At(x, r.bottom), RGB(255, 255, 255));
  }
  // Beside a buddy the left edges are left out; alone they are drawn.
  EXPECT_EQ(framed.At(free.left - 1, free.top + 10), RGB(128, 128, 128));
  // The column left of this spinner is x = 79, the last one of the edit. A left edge drawn there
  // would paint over the buddy.
  EXPECT_NE(framed.At(beside.left - 1, beside.top + 10), RGB(128, 128, 128));
  // Hidden, its place and the frame's are the button face.
  ShowWindow(alone, SW_HIDE);
  PngImage hidden = Picture("own-look-hidden");
  RECT around = free;
  InflateRect(&around, 1, 1);
  // All 16 by 22 pixels have to match: the 14 by 20 window and the one-pixel ring around it.
  // Clearing only the window's own rectangle would leave the outer frame standing on the parent.
  EXPECT_EQ(hidden.Count(around, GetSysColor(COLOR_BTNFACE)),
            (around.right - around.left) * (around.bottom - around.top));
  uiCoreProcess.own3DLook = ownLook;
  (void)edit;
}

TEST_F(SpinnerTest, ASpinnerWithoutRoomForItsStateIsNotMade) {
  platform::testing::ScopedFailNth fault(platform::testing::FaultSite::ControlStateAllocation, 1);
  // Created directly, since MakeSpinner reports a null window as a failure and here null is the
  // right answer. The count of 1 below shows that the allocation was reached and not tried again.
  EXPECT_EQ(CreateWindowExW(0, className_.c_str(), u"1,5", WS_CHILD, 0, 0, 14, 20, parent_,
                            reinterpret_cast<HMENU>(kSpinnerId), nullptr, nullptr),
            nullptr);
  EXPECT_EQ(fault.Calls(), 1);
}

TEST_F(SpinnerTest, TheEditGetsItsProcedureBackOnlyWhileItIsTheNumericEdits) {
  HWND edit = MakeEdit();
  auto original = GetWindowLongPtrW(edit, GWLP_WNDPROC);
  HWND spinner = MakeSpinner(u"0,10,1,0,0,2009");
  EXPECT_NE(GetWindowLongPtrW(edit, GWLP_WNDPROC), original);
  DestroyWindow(spinner);
  EXPECT_EQ(GetWindowLongPtrW(edit, GWLP_WNDPROC), original);
  EXPECT_EQ(GetPropW(edit, u"EditControl"), nullptr);

  // A subclass on top stays; the numeric edit under it forwards without a state.
  spinner = MakeSpinner(u"0,10,1,0,0,2009");
  // Static so that the lambda can use it without a capture; only a lambda without captures
  // converts to a plain window procedure, which the unary plus below asks for.
  static WNDPROC below = nullptr;
  below = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(edit, GWLP_WNDPROC));
  auto above = [](HWND window, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
    return CallWindowProcW(below, window, message, wParam, lParam);
  };
  SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+above));
  DestroyWindow(spinner);
  // The procedure on top is not the one the spinner installed, so the spinner must leave it in
  // place. Restoring the original would cut the upper subclass out of the chain.
  EXPECT_EQ(GetWindowLongPtrW(edit, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(+above));
  // The character goes through the upper procedure and then the numeric edit's, whose state is
  // gone by now. Reaching the edit as "x" proves that the whole chain still forwards.
  SendMessageW(edit, WM_CHAR, u'x', 0);
  EXPECT_EQ(Text(edit), u"x");

  // An edit destroyed first leaves the spinner without a buddy.
  HWND edit2 = MakeEdit(2020);
  HWND spinner2 = CreateWindowExW(0, className_.c_str(), u"0,10,1,0,0,2020", WS_CHILD, 0, 0, 14, 20,
                                  parent_, reinterpret_cast<HMENU>(2021), nullptr, nullptr);
  ASSERT_EQ(StateOf(spinner2)->edit, edit2);
  DestroyWindow(edit2);
  // The spinner has to forget the handle when the edit goes. The number and key messages that
  // follow still work, 4 going to 5, with no window to write to.
  EXPECT_EQ(StateOf(spinner2)->edit, nullptr);
  SendMessageW(spinner2, kSpinnerSetNumber, 4, 1);
  SendMessageW(spinner2, WM_KEYDOWN, VK_UP, 0);
  EXPECT_EQ(Number(spinner2), 5);
  DestroyWindow(spinner2);
}

TEST_F(SpinnerTest, ARealUpDownPartnerWithArrowKeysEndsCleanly) {
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_UPDOWN_CLASS};
  InitCommonControlsEx(&controls);
  HWND edit = MakeEdit();
  // With UDS_ARROWKEYS the up-down control subclasses its buddy too, so the edit ends up with two
  // foreign procedures, the spinner's and this one.
  HWND upDown = CreateWindowExW(0, UPDOWN_CLASSW, u"", WS_CHILD | WS_VISIBLE | UDS_ARROWKEYS, 120,
                                20, 16, 20, parent_, reinterpret_cast<HMENU>(kPartnerId), nullptr,
                                nullptr);
  ASSERT_NE(upDown, nullptr);
  HWND spinner = MakeSpinner(u"1,50,2,0,0,2009,2011");
  EXPECT_EQ(SendMessageW(upDown, UDM_GETBUDDY, 0, 0), reinterpret_cast<LRESULT>(edit));
  EXPECT_EQ(SendMessageW(upDown, UDM_GETRANGE, 0, 0), MAKELONG(50, 1));
  UDACCEL acceleration{};
  EXPECT_EQ(SendMessageW(upDown, UDM_GETACCEL, 1, reinterpret_cast<LPARAM>(&acceleration)), 1);
  EXPECT_EQ(acceleration.nInc, 2u);
  SendMessageW(spinner, kSpinnerSetNumber, 7, 1);
  // Only the low word is the position; the high word of the answer reports an error.
  EXPECT_EQ(LOWORD(SendMessageW(upDown, UDM_GETPOS, 0, 0)), 7);
  // The page ends: the window system destroys the children in order.
  DestroyWindow(parent_);
  EXPECT_FALSE(IsWindow(edit));
}

}  // namespace
