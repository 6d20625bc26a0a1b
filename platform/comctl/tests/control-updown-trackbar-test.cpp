// The up-down control and the trackbar as their callers use them: ranges and positions,
// notifications and their order, buddies, acceleration on the virtual clock, keys, drags and
// page clicks, and a right-to-left trackbar.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include <platform/user.h>

#include "comctl/tests/comctl-test-support.h"

namespace {

using platform::comctl::testing::ComctlTest;
using platform::comctl::testing::Heard;

// Exercises an up-down control, alone and beside an edit control, and a trackbar in both
// directions and mirrored. Settings go in by message and input comes from simulated clicks, keys
// and waiting on the virtual clock. The results are read from the controls themselves and from
// heard_, which holds notifications and scroll messages in one sequence, so that their order can
// be checked. A press that is not released keeps repeating while Wait moves the clock, until
// Release ends it. TextOf reads the buddy's text, and the fixtures find arrows, thumb and channel
// from the controls' own rectangles.
std::u16string TextOf(HWND window) {
  char16_t text[64] = {};
  GetWindowTextW(window, text, 64);
  return text;
}

// Sent straight to the window, so the focus does not matter. The release is part of it because a
// trackbar reports TB_ENDTRACK when the key comes up.
void PressKey(HWND window, UINT key) {
  SendMessageW(window, WM_KEYDOWN, key, 0);
  SendMessageW(window, WM_KEYUP, key, 0);
}

// Holds the points to click for an up-down control standing upright, where the upper half is one
// arrow and the lower half the other.
class UpDown : public ComctlTest {
 protected:
  HWND MakeUpDown(DWORD style = 0) { return Create(UPDOWN_CLASSW, style, 30, 100, 10, 16, 24); }
  // A quarter of the way down lands in the middle of the upper half: with a client height of 24
  // that is y = 6, and 18 for the lower arrow.
  static POINT UpArrow(HWND upDown) {
    RECT client = {};
    GetClientRect(upDown, &client);
    return POINT{client.right / 2, client.bottom / 4};
  }
  static POINT DownArrow(HWND upDown) {
    RECT client = {};
    GetClientRect(upDown, &client);
    return POINT{client.right / 2, client.bottom * 3 / 4};
  }
};

TEST(CommonControls, InitCommonControlsExChecksTheRecordsSize) {
  INITCOMMONCONTROLSEX init = {sizeof init, ICC_BAR_CLASSES};
  EXPECT_TRUE(InitCommonControlsEx(&init));
  // The record is two DWORDs, 8 bytes, so 12 is a wrong size. The last error is set to 0 first, so
  // that the code checked below must come from this call.
  init.dwSize = 12;
  SetLastError(0);
  EXPECT_FALSE(InitCommonControlsEx(&init));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(InitCommonControlsEx(nullptr));
}

TEST_F(UpDown, TheRangePacksTheMaximumInTheLowWordAndPositionsClampToIt) {
  HWND upDown = MakeUpDown();
  EXPECT_EQ(SendMessageW(upDown, UDM_GETRANGE, 0, 0), MAKELONG(0, 100));  // the default 100..0
  // MAKELONG takes the low word first, so this sets a maximum of 50 and a minimum of -5. The
  // 32-bit form used further down takes them the other way round, minimum first.
  SendMessageW(upDown, UDM_SETRANGE, 0, MAKELONG(50, -5));
  int minimum = 0, maximum = 0;
  SendMessageW(upDown, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&minimum),
               reinterpret_cast<LPARAM>(&maximum));
  EXPECT_EQ(minimum, -5);
  EXPECT_EQ(maximum, 50);
  EXPECT_EQ(SendMessageW(upDown, UDM_GETRANGE, 0, 0), MAKELONG(50, static_cast<WORD>(-5)));
  SendMessageW(upDown, UDM_SETPOS, 0, MAKELONG(70, 0));
  EXPECT_EQ(LOWORD(SendMessageW(upDown, UDM_GETPOS, 0, 0)), 50);
  // The request for -9 answers with the earlier position, 50, and is then clamped to the minimum,
  // -5.
  EXPECT_EQ(SendMessageW(upDown, UDM_SETPOS32, 0, -9), 50);  // the old position
  // Starts as TRUE so that the check below proves the control cleared it.
  BOOL error = TRUE;
  EXPECT_EQ(SendMessageW(upDown, UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&error)), -5);
  EXPECT_FALSE(error);
  // These numbers do not fit in 16 bits, so they show that the 32-bit messages do not pass through
  // the packed form.
  SendMessageW(upDown, UDM_SETRANGE32, 100000, 200000);
  SendMessageW(upDown, UDM_SETPOS32, 0, 150000);
  EXPECT_EQ(SendMessageW(upDown, UDM_GETPOS32, 0, 0), 150000);
  EXPECT_TRUE(heard_.empty());  // messages are silent
}

TEST_F(UpDown, AClickSendsDeltaPosThenMovesThenScrollsAndEndsAtRelease) {
  HWND upDown = MakeUpDown();
  SendMessageW(upDown, UDM_SETRANGE32, 0, 10);
  SendMessageW(upDown, UDM_SETPOS32, 0, 4);
  ClickAt(upDown, UpArrow(upDown));
  ASSERT_EQ(heard_.size(), 3u);
  EXPECT_EQ(heard_[0].code, static_cast<int>(UDN_DELTAPOS));
  // The notification is sent before the move: it carries the old position 4 and the step of 1, and
  // the scroll message after it already has 5.
  EXPECT_EQ(heard_[0].upDownPos, 4);
  EXPECT_EQ(heard_[0].upDownDelta, 1);
  EXPECT_EQ(heard_[1].message, static_cast<UINT>(WM_VSCROLL));
  EXPECT_EQ(heard_[1].code, SB_THUMBPOSITION);
  EXPECT_EQ(heard_[1].position, 5);
  EXPECT_EQ(heard_[1].from, upDown);
  EXPECT_EQ(heard_[2].code, SB_ENDSCROLL);
  // A veto keeps the position and sends nothing more than the end.
  heard_.clear();
  answer_ = [](const NMHDR& header) -> LRESULT { return header.code == UDN_DELTAPOS; };
  ClickAt(upDown, DownArrow(upDown));
  // The veto came before the move, so the position is still the 5 left by the first click.
  EXPECT_EQ(SendMessageW(upDown, UDM_GETPOS32, 0, 0), 5);
  ASSERT_EQ(heard_.size(), 2u);
  EXPECT_EQ(heard_[0].upDownDelta, -1);
  EXPECT_EQ(heard_[1].code, SB_ENDSCROLL);
}

TEST_F(UpDown, UpMovesTowardTheMaximumEvenBelowTheMinimumAndHorzUsesWmHScroll) {
  HWND upDown = MakeUpDown(UDS_HORZ);
  // The minimum is 10 and the maximum 0. Up goes toward the maximum, so it takes 5 to 4 and the
  // step is -1.
  SendMessageW(upDown, UDM_SETRANGE32, 10, 0);  // up counts down
  SendMessageW(upDown, UDM_SETPOS32, 0, 5);
  RECT client = {};
  GetClientRect(upDown, &client);
  ClickAt(upDown, POINT{client.right * 3 / 4, client.bottom / 2});  // the right arrow is up
  EXPECT_EQ(SendMessageW(upDown, UDM_GETPOS32, 0, 0), 4);
  ASSERT_GE(heard_.size(), 2u);
  EXPECT_EQ(heard_[0].upDownDelta, -1);
  EXPECT_EQ(heard_[1].message, static_cast<UINT>(WM_HSCROLL));
}

TEST_F(UpDown, WrapGoesAroundAndWithoutItThePositionStopsAtTheEnd) {
  struct Case {
    DWORD style;
    int start;
    bool up;
    int expected;
  } cases[] = {
      {UDS_WRAP, 3, true, 0},
      {UDS_WRAP, 0, false, 3},
      {0, 3, true, 3},
      {0, 0, false, 0},
  };
  for (const Case& c : cases) {
    HWND upDown = MakeUpDown(c.style);
    SendMessageW(upDown, UDM_SETRANGE32, 0, 3);
    SendMessageW(upDown, UDM_SETPOS32, 0, c.start);
    ClickAt(upDown, c.up ? UpArrow(upDown) : DownArrow(upDown));
    EXPECT_EQ(SendMessageW(upDown, UDM_GETPOS32, 0, 0), c.expected)
        << "style " << c.style << " from " << c.start;
    // Every case makes its control at the same place, so the old one has to go before the next is
    // clicked.
    DestroyWindow(upDown);
  }
}

TEST_F(UpDown, TheBuddyShowsThePositionAndShrinksBesideTheControl) {
  HWND edit = Create(u"Edit", WS_BORDER, 20, 10, 10, 80, 22);
  // UDS_AUTOBUDDY picks the window that comes just before in the z-order, so the edit must be
  // created first and nothing may be created in between.
  HWND upDown =
      Create(UPDOWN_CLASSW, UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_AUTOBUDDY, 30, 0, 0, 16, 10);
  EXPECT_EQ(reinterpret_cast<HWND>(SendMessageW(upDown, UDM_GETBUDDY, 0, 0)), edit);
  RECT editRect = {}, ownRect = {};
  GetWindowRect(edit, &editRect);
  GetWindowRect(upDown, &ownRect);
  // The control takes its 16 pixels out of the buddy's width, 80 - 16 = 64, and the buddy's height
  // of 22 replaces the 10 it was created with.
  EXPECT_EQ(editRect.right - editRect.left, 64);
  EXPECT_EQ(ownRect.left, editRect.right);
  EXPECT_EQ(ownRect.top, editRect.top);
  EXPECT_EQ(ownRect.bottom - ownRect.top, 22);
  SendMessageW(upDown, UDM_SETRANGE32, 0, 5000);
  SendMessageW(upDown, UDM_SETPOS32, 0, 1234);
  EXPECT_EQ(TextOf(edit), u"1,234");
  // What the user typed is where the next step starts.
  SetWindowTextW(edit, u"999");
  ClickAt(upDown, UpArrow(upDown));
  EXPECT_EQ(TextOf(edit), u"1,000");
  SetWindowTextW(edit, u"oops");
  BOOL error = FALSE;
  // A text that is no number is reported in two ways: by the error flag here, and by the high word
  // of the 16-bit message below.
  SendMessageW(upDown, UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&error));
  EXPECT_TRUE(error);
  EXPECT_EQ(HIWORD(SendMessageW(upDown, UDM_GETPOS, 0, 0)), 1);
  // The answer is the base used so far. The unreadable text is replaced by the position the
  // control still held, 1000, which is 3E8 in base 16.
  EXPECT_EQ(SendMessageW(upDown, UDM_SETBASE, 16, 0), 10);
  EXPECT_EQ(TextOf(edit), u"0x03E8");
  EXPECT_EQ(SendMessageW(upDown, UDM_SETBASE, 8, 0), 0);  // only 10 and 16
}

TEST_F(UpDown, AlignLeftPutsTheControlAtTheBuddysLeftEdge) {
  HWND edit = Create(u"Edit", WS_BORDER, 20, 40, 10, 80, 22);
  HWND upDown = Create(UPDOWN_CLASSW, UDS_ALIGNLEFT, 30, 0, 0, 16, 10);
  // The buddy is given by message this time, after both windows exist. The control takes the
  // buddy's left 16 pixels, from 40 to 56, and the edit keeps 56 to 120.
  SendMessageW(upDown, UDM_SETBUDDY, reinterpret_cast<WPARAM>(edit), 0);
  RECT editRect = {}, ownRect = {};
  GetWindowRect(edit, &editRect);
  GetWindowRect(upDown, &ownRect);
  // GetWindowRect answers in screen coordinates, so comparing with the 40 passed to Create relies
  // on the parent's client area starting at the screen's left edge.
  EXPECT_EQ(ownRect.left, 40);
  EXPECT_EQ(ownRect.right, editRect.left);
  EXPECT_EQ(editRect.right, 120);
  EXPECT_EQ(ownRect.bottom - ownRect.top, 22);
}

TEST_F(UpDown, NoThousandsAndArrowKeysOfTheBuddy) {
  HWND edit = Create(u"Edit", WS_BORDER, 20, 10, 10, 80, 22);
  HWND upDown =
      Create(UPDOWN_CLASSW, UDS_SETBUDDYINT | UDS_NOTHOUSANDS | UDS_ARROWKEYS, 30, 100, 10, 16, 22);
  SendMessageW(upDown, UDM_SETBUDDY, reinterpret_cast<WPARAM>(edit), 0);
  SendMessageW(upDown, UDM_SETRANGE32, 0, 5000);
  SendMessageW(upDown, UDM_SETPOS32, 0, 1234);
  EXPECT_EQ(TextOf(edit), u"1234");
  // With UDS_ARROWKEYS the up-down control handles the arrow keys that reach its buddy, which is
  // why the key goes to the edit and not to the control.
  PressKey(edit, VK_UP);
  EXPECT_EQ(TextOf(edit), u"1235");
  PressKey(edit, VK_DOWN);
  PressKey(edit, VK_DOWN);
  EXPECT_EQ(TextOf(edit), u"1233");
  // Releasing the buddy gives the edit its own procedure back.
  SendMessageW(upDown, UDM_SETBUDDY, 0, 0);
  PressKey(edit, VK_UP);
  EXPECT_EQ(TextOf(edit), u"1233");
}

TEST_F(UpDown, HoldingAnArrowRepeatsAndSpeedsUpByTheAcceleratorsOnTheVirtualClock) {
  HWND upDown = MakeUpDown();
  SendMessageW(upDown, UDM_SETRANGE32, 0, 10000);
  // Each pair is a number of seconds held and the step used from then on: 1 at first, 10 after one
  // second and 100 after three.
  UDACCEL accelerators[] = {{0, 1}, {1, 10}, {3, 100}};
  EXPECT_TRUE(SendMessageW(upDown, UDM_SETACCEL, 3, reinterpret_cast<LPARAM>(accelerators)));
  UDACCEL read[4] = {};
  EXPECT_EQ(SendMessageW(upDown, UDM_GETACCEL, 4, reinterpret_cast<LPARAM>(read)), 3);
  EXPECT_EQ(read[2].nInc, 100u);
  // The button stays down after this click, so the waits below count as holding it. The press
  // itself already makes the first step.
  ClickAt(upDown, UpArrow(upDown), false);
  EXPECT_EQ(SendMessageW(upDown, UDM_GETPOS32, 0, 0), 1);
  Wait(500);  // the first repeat, still within the first second
  EXPECT_EQ(SendMessageW(upDown, UDM_GETPOS32, 0, 0), 2);
  Wait(500);  // one second held: steps of 10
  int afterOneSecond = static_cast<int>(SendMessageW(upDown, UDM_GETPOS32, 0, 0));
  EXPECT_GT(afterOneSecond, 2);
  // How many repeats fit into the wait is left open; a distance from 2 that is a multiple of 10
  // shows that steps of 10 were used.
  EXPECT_EQ((afterOneSecond - 2) % 10, 0);
  Wait(2000);  // three seconds: steps of 100
  std::vector<int> deltas;
  for (const Heard& heard : heard_)
    if (heard.code == static_cast<int>(UDN_DELTAPOS)) deltas.push_back(heard.upDownDelta);
  EXPECT_EQ(deltas.front(), 1);
  EXPECT_EQ(deltas.back(), 100);
  // After the release the clock runs on for another second, and the unchanged position shows that
  // the repeat has stopped.
  Release();
  EXPECT_EQ(heard_.back().code, SB_ENDSCROLL);
  int released = static_cast<int>(SendMessageW(upDown, UDM_GETPOS32, 0, 0));
  Wait(1000);
  EXPECT_EQ(SendMessageW(upDown, UDM_GETPOS32, 0, 0), released);
}

// ---- The trackbar ----

class Trackbar : public ComctlTest {
 protected:
  // The window is 220 by 32 pixels, a shape for a horizontal trackbar; the vertical test makes its
  // own.
  HWND MakeTrackbar(DWORD style = 0, DWORD exStyle = 0) {
    return Create(TRACKBAR_CLASSW, style, 40, 10, 10, 220, 32, exStyle);
  }
  static RECT Thumb(HWND trackbar) {
    RECT thumb = {};
    SendMessageW(trackbar, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
    return thumb;
  }
  static RECT Channel(HWND trackbar) {
    RECT channel = {};
    SendMessageW(trackbar, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&channel));
    return channel;
  }
  // Pairs each scroll code with trackbarPosition and not with position, since a trackbar's message
  // carries a position only for the two thumb codes. Both scroll messages are accepted, so a test
  // that cares about the direction checks the message itself.
  std::vector<std::pair<int, int>> Scrolls() const {
    std::vector<std::pair<int, int>> scrolls;
    for (const Heard& heard : heard_)
      if (heard.message == WM_HSCROLL || heard.message == WM_VSCROLL)
        scrolls.push_back({heard.code, heard.trackbarPosition});
    return scrolls;
  }
};

TEST_F(Trackbar, RangesPagesAndSilentSetPos) {
  HWND trackbar = MakeTrackbar();
  EXPECT_EQ(SendMessageW(trackbar, TBM_GETRANGEMAX, 0, 0), 100);
  EXPECT_EQ(SendMessageW(trackbar, TBM_GETPAGESIZE, 0, 0), 20);  // a fifth of the range
  EXPECT_EQ(SendMessageW(trackbar, TBM_GETLINESIZE, 0, 0), 1);
  // Here the low word is the minimum, the reverse of UDM_SETRANGE. The range of 50 makes the
  // default page 50 / 5 = 10, and the position 0 is pulled up to 10.
  SendMessageW(trackbar, TBM_SETRANGE, TRUE, MAKELONG(10, 60));
  EXPECT_EQ(SendMessageW(trackbar, TBM_GETRANGEMIN, 0, 0), 10);
  EXPECT_EQ(SendMessageW(trackbar, TBM_GETPOS, 0, 0), 10);  // clamped into the range
  EXPECT_EQ(SendMessageW(trackbar, TBM_GETPAGESIZE, 0, 0), 10);
  // Answers the page size used before, and the page no longer follows from the range once it is
  // set.
  EXPECT_EQ(SendMessageW(trackbar, TBM_SETPAGESIZE, 0, 7), 10);
  EXPECT_EQ(SendMessageW(trackbar, TBM_GETPAGESIZE, 0, 0), 7);
  SendMessageW(trackbar, TBM_SETRANGEMAX, FALSE, 200);
  EXPECT_EQ(SendMessageW(trackbar, TBM_GETRANGEMAX, 0, 0), 200);
  SendMessageW(trackbar, TBM_SETPOS, TRUE, 500);
  EXPECT_EQ(SendMessageW(trackbar, TBM_GETPOS, 0, 0), 200);
  SendMessageW(trackbar, TBM_SETPOS, FALSE, 50);
  EXPECT_EQ(SendMessageW(trackbar, TBM_GETPOS, 0, 0), 50);
  EXPECT_TRUE(heard_.empty());
  // Ticks: both ends, then those set; outside the range is refused.
  EXPECT_EQ(SendMessageW(trackbar, TBM_GETNUMTICS, 0, 0), 2);
  EXPECT_TRUE(SendMessageW(trackbar, TBM_SETTIC, 0, 30));
  EXPECT_FALSE(SendMessageW(trackbar, TBM_SETTIC, 0, 300));
  EXPECT_EQ(SendMessageW(trackbar, TBM_GETNUMTICS, 0, 0), 3);
  // The tick at 30 goes, but the two at the ends stay, so the count returns to 2.
  SendMessageW(trackbar, TBM_CLEARTICS, TRUE, 0);
  EXPECT_EQ(SendMessageW(trackbar, TBM_GETNUMTICS, 0, 0), 2);
}

TEST_F(Trackbar, KeysGiveTheirCodesAfterThePositionMovedAndReleaseEndsTheTrack) {
  HWND trackbar = MakeTrackbar();
  SendMessageW(trackbar, TBM_SETPOS, FALSE, 50);
  struct Case {
    UINT key;
    int code;
    int position;
  } cases[] = {
      {VK_LEFT, TB_LINEUP, 49},   {VK_UP, TB_LINEUP, 48},    {VK_RIGHT, TB_LINEDOWN, 49},
      {VK_DOWN, TB_LINEDOWN, 50}, {VK_PRIOR, TB_PAGEUP, 30}, {VK_NEXT, TB_PAGEDOWN, 50},
      {VK_HOME, TB_TOP, 0},       {VK_END, TB_BOTTOM, 100},  {VK_NEXT, TB_PAGEDOWN, 100},
  };
  for (const Case& c : cases) {
    heard_.clear();
    PressKey(trackbar, c.key);
    EXPECT_EQ(Scrolls(),
              (std::vector<std::pair<int, int>>{{c.code, c.position}, {TB_ENDTRACK, c.position}}))
        << "key " << c.key;
    EXPECT_EQ(heard_.front().message, static_cast<UINT>(WM_HSCROLL));
    EXPECT_EQ(heard_.front().from, trackbar);
  }
}

TEST_F(Trackbar, ADragTracksThenSetsThePositionAndAChannelClickPagesTowardIt) {
  HWND trackbar = MakeTrackbar(TBS_AUTOTICKS);
  RECT thumb = Thumb(trackbar);
  RECT channel = Channel(trackbar);
  // The thumb reaches 5 pixels past the channel at either end, so that its middle can stand on the
  // first and the last position.
  EXPECT_EQ(thumb.left, channel.left - 5);  // at the minimum, centred on the channel's start
  POINT grab = {(thumb.left + thumb.right) / 2, (thumb.top + thumb.bottom) / 2};
  ClickAt(trackbar, grab, false);
  POINT to = grab;
  // Finds the pixel for position 40 along the channel, whose last pixel is its width less one. The
  // thumb is held by its middle, so moving the mouse there moves the thumb's middle there too.
  to.x = channel.left + (channel.right - channel.left - 1) * 40 / 100;
  MoveTo(trackbar, to);
  Release();
  EXPECT_EQ(SendMessageW(trackbar, TBM_GETPOS, 0, 0), 40);
  ASSERT_EQ(heard_.size(), 3u);
  EXPECT_EQ(heard_[0].code, TB_THUMBTRACK);
  EXPECT_EQ(heard_[0].position, 40);
  EXPECT_EQ(heard_[1].code, TB_THUMBPOSITION);
  EXPECT_EQ(heard_[1].position, 40);
  EXPECT_EQ(heard_[2].code, TB_ENDTRACK);
  // A click right of the thumb pages down once; one left of it pages up.
  heard_.clear();
  // The drag left the thumb at 40 and the page is 20, so this click goes to 60 and the one at the
  // left end returns to 40.
  ClickAt(trackbar, POINT{channel.right - 2, grab.y});
  EXPECT_EQ(Scrolls(), (std::vector<std::pair<int, int>>{{TB_PAGEDOWN, 60}, {TB_ENDTRACK, 60}}));
  heard_.clear();
  ClickAt(trackbar, POINT{channel.left + 1, grab.y});
  EXPECT_EQ(Scrolls(), (std::vector<std::pair<int, int>>{{TB_PAGEUP, 40}, {TB_ENDTRACK, 40}}));
  // Held, it pages on until the thumb reaches the point.
  heard_.clear();
  ClickAt(trackbar, POINT{channel.right - 2, grab.y}, false);
  // Going from 40 to 100 takes three pages. Ten waits of half a second leave ample time for the
  // repeats, so the check is that the paging ends at the maximum.
  for (int i = 0; i < 10; ++i) Wait(500);
  Release();
  EXPECT_EQ(SendMessageW(trackbar, TBM_GETPOS, 0, 0), 100);
  EXPECT_EQ(Scrolls().back(), (std::pair<int, int>{TB_ENDTRACK, 100}));
}

TEST_F(Trackbar, VerticalRunsDownwardAndSendsWmVScroll) {
  HWND trackbar = Create(TRACKBAR_CLASSW, TBS_VERT, 41, 10, 10, 32, 200);
  SendMessageW(trackbar, TBM_SETPOS, FALSE, 100);
  RECT thumb = Thumb(trackbar), channel = Channel(trackbar);
  // The maximum is at the bottom, so at 100 the thumb reaches past the channel's lower end. Up
  // goes to a smaller value, 99.
  EXPECT_EQ(thumb.bottom, channel.bottom + 5);
  PressKey(trackbar, VK_UP);
  ASSERT_FALSE(heard_.empty());
  EXPECT_EQ(heard_.front().message, static_cast<UINT>(WM_VSCROLL));
  EXPECT_EQ(SendMessageW(trackbar, TBM_GETPOS, 0, 0), 99);
}

// Gives the parent the right-to-left style before the base set-up runs. The trackbar is created
// without that style and takes it over from its parent, as the test checks first.
class RightToLeftTrackbar : public Trackbar {
 protected:
  void SetUp() override {
    parentExStyle_ = WS_EX_LAYOUTRTL;
    Trackbar::SetUp();
  }
};

TEST_F(RightToLeftTrackbar, TheMinimumIsOnTheRight) {
  HWND trackbar = MakeTrackbar();
  EXPECT_TRUE(GetWindowLongPtrW(trackbar, GWL_EXSTYLE) & WS_EX_LAYOUTRTL);
  RECT window = {};
  GetWindowRect(trackbar, &window);
  // The thumb at the minimum: on screen, near the right edge.
  RECT thumb = Thumb(trackbar);
  // Passing the rectangle as two points lets the mapping out of a mirrored window swap its left
  // and right edges, so that left is still the smaller one on screen.
  MapWindowPoints(trackbar, nullptr, reinterpret_cast<POINT*>(&thumb), 2);
  EXPECT_GT(thumb.left, (window.left + window.right) / 2);
  // A click on the screen's left part of the channel pages toward the maximum.
  POINT left = {window.left + 12, (window.top + window.bottom) / 2};
  // The mouse is moved in screen coordinates, because client coordinates are mirrored in this
  // window. One click pages from 0 to 20.
  platform::user::MoveMouse(left);
  Pump();
  platform::user::MouseButtonDown(VK_LBUTTON);
  Pump();
  Release();
  EXPECT_EQ(SendMessageW(trackbar, TBM_GETPOS, 0, 0), 20);
}

}  // namespace
