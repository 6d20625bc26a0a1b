// The position types on the numbers page: the configuration and the range it sets, the position
// step with its clamping, right-to-left mirroring on a system without native mirroring, the value
// texts and the companions that follow the scroll and track values.
#include <gtest/gtest.h>
#include <commctrl.h>
#include <windows.h>

#include <string>
#include <vector>

#include "uiengine/controls/control-scroll-private.h"
#include "uiengine/controls/tests/control-page-fixture.h"
#include "uiengine/core/process-state-internal.h"
#include "uiengine/sheet/right-to-left-internal.h"
#include "uiengine/sheet/sheet-frame-internal.h"
#include "uiengine/testing/control-records.h"

namespace {

// Runs scroll bars and trackbars on a real dialog page and compares the value store with what the
// control shows. Set puts a value in the store and Refresh carries it to the control; in the other
// direction Scroll hands a scroll code to the type's command handler and Get reads what was
// stored. The sheet state is used between Lock and Unlock. Right-to-left cases open the page with
// OpenRightToLeft, which puts the helper in the frame data before it sets up the controls.
constexpr LONG kBarValue = 0x8130;
constexpr LONG kScaleValue = 0x8134;
constexpr LONG kDarknessValue = 0x8138;
constexpr LONG kTicksValue = 0x813C;
constexpr LONG kVerticalValue = 0x8140;

// The trackbar messages a control was sent, by a subclass in front of it.
std::vector<UINT> trackbarMessages;
// The procedure the recorder replaced. Each message is passed on to it, so the trackbar keeps
// working while it is watched.
WNDPROC trackbarProcedure = nullptr;
// Trackbar messages are numbered from WM_USER, so the range test keeps these and drops painting
// and other window messages. The test's own TBM_GET queries are recorded too, so the list has to
// be compared before they are sent.
LRESULT CALLBACK RecordingTrackbarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message >= WM_USER && message < WM_USER + 100) trackbarMessages.push_back(message);
  return CallWindowProcW(trackbarProcedure, window, message, wParam, lParam);
}

class ScrollControlTest : public ControlPageTest {
 protected:
  void SetUp() override {
    ControlPageTest::SetUp();
    // ICC_BAR_CLASSES registers the trackbar class, which must exist before a page that holds
    // trackbars is created.
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
    // The list is at file scope and outlives a test, so each one starts by emptying it.
    trackbarMessages.clear();
  }
  // The frame part runs only after OpenRightToLeft got as far as setting frameMade_. Its order
  // matters: the controls go first, while helper and frame data still exist, then the helper is
  // unhooked from the frame data, and it is destroyed last, when nothing points to it.
  void TearDown() override {
    if (frameMade_) {
      UISheetState* state = Lock();
      for (const UIControlRecord& record : records_) ControlDestroy(dialog_, &record, state);
      Unlock();
      if (SheetFrameData* data = GetSheetFrameData(dialog_, nullptr)) {
        data->rightToLeft = nullptr;
        ReleaseSheetFrameData(dialog_);
      }
      DestroySheetFrameData(dialog_);
      DestroyRightToLeftHelper(helper_);
      frameMade_ = false;
    }
    uiCoreProcess.osKind = osKind_;
    ControlPageTest::TearDown();
  }
  // The page as a right-to-left sheet of NT 4.0 (host slots 111 and 112), opened with `records`.
  void OpenRightToLeft(std::vector<UIControlRecord> records) {
    // The system kind is process-wide, so it is kept here for TearDown to put back.
    osKind_ = uiCoreProcess.osKind;
    uiCoreProcess.osKind = kOsKindNt4;
    host_.answers[111] = 1;
    host_.answers[112] = 1;
    OpenSheet(std::move(records), kNumbersPage);
    UISheetState* state = Lock();
    helper_ = CreateRightToLeftHelper(state);
    ASSERT_NE(helper_, nullptr);
    // The mirrored positions expected later rest on this: without native mirroring the control
    // types have to turn the steps round themselves.
    EXPECT_FALSE(helper_->nativeMirroring);
    SheetFrameData* data = GetSheetFrameData(dialog_, &entry_);
    ASSERT_NE(data, nullptr);
    data->rightToLeft = helper_;
    ReleaseSheetFrameData(dialog_);
    frameMade_ = true;
    // The helper is already in the frame data here, so a type can find it while it sets its
    // control up.
    for (const UIControlRecord& record : records_) ControlInit(dialog_, &record, state, 1);
    Unlock();
  }
  // The result is 1 when the step changed the value and 0 when it did not. The thumb position is a
  // WORD, as in the real scroll messages, so a negative position arrives as a large unsigned
  // number.
  LONG_PTR Scroll(const UIControlRecord& record, LONG_PTR code, WORD thumb = 0) {
    UISheetState* state = Lock();
    LONG_PTR result = ControlCommand(dialog_, &record, state, record.iCtrlId, code, thumb);
    Unlock();
    return result;
  }
  // Calls the type's Disable directly, with no condition or Refresh involved.
  void Disable(const UIControlRecord& record) {
    UISheetState* state = Lock();
    ControlDisable(dialog_, &record, state);
    Unlock();
  }

  RightToLeftHelper* helper_ = nullptr;
  bool frameMade_ = false;
  UIOsKind osKind_ = kOsKindUnknown;
};

TEST_F(ScrollControlTest, TheConfigurationSetsTheRangeAndOnlyAGivenTickFrequency) {
  Open({ValueRecord(39, kTickFreeTrackbar, kTicksValue),
        ValueRecord(40, kTrackValue, kDarknessValue)},
       kNumbersPage);
  // The recorder goes in after Open, so the messages of the set-up are not in the list, only those
  // of the Refresh below.
  trackbarProcedure = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(Control(kTickFreeTrackbar), GWLP_WNDPROC,
                        reinterpret_cast<LONG_PTR>(&RecordingTrackbarProc)));
  Set(kTicksValue, 20);
  Refresh();
  // The comparison is exact in content and order. TBM_SETTICFREQ lies in the recorded range, so
  // its absence shows that a trackbar configured without a tick frequency is not sent one.
  std::vector<UINT> expected = {TBM_SETRANGE, TBM_SETPAGESIZE, TBM_SETPOS};
  EXPECT_EQ(trackbarMessages, expected);
  EXPECT_EQ(SendMessageW(Control(kTickFreeTrackbar), TBM_GETRANGEMIN, 0, 0), 0);
  EXPECT_EQ(SendMessageW(Control(kTickFreeTrackbar), TBM_GETRANGEMAX, 0, 0), 50);
  EXPECT_EQ(SendMessageW(Control(kTickFreeTrackbar), TBM_GETPAGESIZE, 0, 0), 5);
  EXPECT_EQ(SendMessageW(Control(kTickFreeTrackbar), TBM_GETPOS, 0, 0), 20);
  EXPECT_EQ(SendMessageW(Control(kTrackValue), TBM_GETRANGEMAX, 0, 0), 100);
  EXPECT_EQ(SendMessageW(Control(kTrackValue), TBM_GETPAGESIZE, 0, 0), 10);
  // The parsed configuration hangs on the control as a window property. This trackbar does have a
  // tick frequency, and its two companions are the value text and the label.
  auto* settings =
      static_cast<const ScrollSettings*>(GetPropW(Control(kTrackValue), kScrollSettingsProperty));
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(settings->tickFrequency, 10);
  EXPECT_EQ(settings->companions[0], kTrackValueText);
  EXPECT_EQ(settings->companions[1], kTrackValueLabel);
  EXPECT_EQ(settings->suffix, u'%');
}

TEST_F(ScrollControlTest, StepsClampToTheRangeAndTheEndCodeChangesNothing) {
  UIControlRecord bar = ValueRecord(11, kScrollBar, kBarValue);
  Open({bar}, kNumbersPage);
  Set(kBarValue, 40);
  Refresh();
  EXPECT_EQ(GetScrollPos(Control(kScrollBar), SB_CTL), 40);
  Changed();
  // Each case is a start value, a code, a thumb position and the expected value. Results past an
  // end are cut: a page down from 95 would give 105 and stops at 100, a page up from 5 would give
  // -5 and stops at 0, and a thumb at 300 gives 100.
  const struct {
    LONG from;
    LONG_PTR code;
    WORD thumb;
    LONG to;
  } cases[] = {
      {40, SB_LINEDOWN, 0, 41},    {40, SB_LINEUP, 0, 39},
      {95, SB_PAGEDOWN, 0, 100},   {5, SB_PAGEUP, 0, 0},
      {40, SB_TOP, 0, 0},          {40, SB_BOTTOM, 0, 100},
      {40, SB_THUMBTRACK, 70, 70}, {40, SB_THUMBPOSITION, 300, 100},
      {40, SB_ENDSCROLL, 0, 40},   {100, SB_LINEDOWN, 0, 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " code " << c.code);
    Set(kBarValue, c.from);
    // Reading the change flag also clears it, so the check below sees the step alone.
    Changed();
    EXPECT_EQ(Scroll(bar, c.code, c.thumb), c.to != c.from ? 1 : 0);
    EXPECT_EQ(Get(kBarValue), c.to);
    EXPECT_EQ(Changed(), c.to != c.from);
    // Set does not move the bar, so after a step without effect it may still stand where an
    // earlier case left it. The SB_ENDSCROLL case, for one, starts from a stored 40 while the bar
    // is at 100.
    if (c.to != c.from) {
      EXPECT_EQ(GetScrollPos(Control(kScrollBar), SB_CTL), c.to);
    }
  }
}

TEST_F(ScrollControlTest, ValueTextsShowTheSignOnceAndTheSuffix) {
  UIControlRecord scale = ValueRecord(22, kScrollValue, kScaleValue);
  UIControlRecord darkness = ValueRecord(40, kTrackValue, kDarknessValue);
  Open({scale, darkness}, kNumbersPage);
  // Positions count tenths, so 125 reads 12.5. The sign needs care in integer arithmetic: -5 / 10
  // is 0 and loses it, while -125 gives -12 and -5 and would show it twice.
  const struct {
    LONG position;
    std::u16string text;
  } cases[] = {{125, u"12.5%"}, {-125, u"-12.5%"}, {-5, u"-0.5%"}, {0, u"0.0%"}};
  for (const auto& c : cases) {
    Set(kScaleValue, c.position);
    Refresh();
    EXPECT_EQ(WindowTextOf(Control(kScrollValueText)), c.text);
  }
  Set(kDarknessValue, 30);
  Refresh();
  EXPECT_EQ(WindowTextOf(Control(kTrackValueText)), u"30%");
  // A step rewrites the text; a thumb at a negative position comes as its unsigned word.
  Scroll(scale, SB_THUMBTRACK, static_cast<WORD>(-10));
  // The cast turns -10 into 65526, and only reading the word as a signed 16-bit number gives -10
  // back.
  EXPECT_EQ(Get(kScaleValue), -10);
  EXPECT_EQ(WindowTextOf(Control(kScrollValueText)), u"-1.0%");
}

TEST_F(ScrollControlTest, CompanionsFollowTheScrollAndTrackValues) {
  UIControlRecord darkness = ValueRecord(40, kTrackValue, kDarknessValue);
  // A condition of -1 holds and one of 0 does not, so this record is disabled from the first
  // Refresh.
  darkness.iDisableCond = -1;
  darkness.iDisabledValue = 50;
  UIControlRecord scale = ValueRecord(22, kScrollValue, kScaleValue);
  scale.iHideCond = -1;
  scale.iHiddenValue = 7;
  Open({darkness, scale}, kNumbersPage);
  Set(kDarknessValue, 10);
  Refresh();
  EXPECT_FALSE(IsWindowEnabled(Control(kTrackValue)));
  EXPECT_FALSE(IsWindowEnabled(Control(kTrackValueText)));
  EXPECT_FALSE(IsWindowEnabled(Control(kTrackValueLabel)));
  // Disabling replaces the stored 10 with the record's disabled value, and the trackbar moves
  // along with it. The hidden scroll value below gets its 7 in the same way.
  EXPECT_EQ(Get(kDarknessValue), 50);
  EXPECT_EQ(SendMessageW(Control(kTrackValue), TBM_GETPOS, 0, 0), 50);
  EXPECT_FALSE(IsWindowVisible(Control(kScrollValue)));
  EXPECT_FALSE(IsWindowVisible(Control(kScrollValueText)));
  EXPECT_FALSE(IsWindowVisible(Control(kScrollValueLabel)));
  EXPECT_EQ(Get(kScaleValue), 7);
  // The page works on the fixture's copies, so the change has to be made in records_; the local
  // records no longer matter.
  records_[0].iDisableCond = 0;
  records_[1].iHideCond = 0;
  Refresh();
  EXPECT_TRUE(IsWindowEnabled(Control(kTrackValueLabel)));
  EXPECT_TRUE(IsWindowVisible(Control(kScrollValueLabel)));
  // The type's Disable slot takes the companions along.
  Disable(records_[1]);
  EXPECT_FALSE(IsWindowEnabled(Control(kScrollValue)));
  EXPECT_FALSE(IsWindowEnabled(Control(kScrollValueText)));
  EXPECT_FALSE(IsWindowEnabled(Control(kScrollValueLabel)));
}

TEST_F(ScrollControlTest, AStepWithAnEventGoesToTheHostWithThePosition) {
  UIControlRecord bar = ValueRecord(11, kScrollBar, kBarValue, 55);
  Open({bar}, kNumbersPage);
  LONG_PTR code = -1;
  LONG thumb = 0;
  // The scroll code comes in the event's value and the position as a LONG behind extra. The
  // handler passes the event on to DefaultControlEvent and returns its result, and the step still
  // ends with 33 stored.
  host_.onEvent = [&](UIHostEvent* event) -> LONG_PTR {
    if (event->code != UIEV_CHANGED) return 0;
    code = event->value;
    thumb = *static_cast<const LONG*>(event->extra);
    return DefaultControlEvent(event);
  };
  Set(kBarValue, 10);
  EXPECT_EQ(Scroll(bar, SB_THUMBPOSITION, 33), 1);
  EXPECT_EQ(code, SB_THUMBPOSITION);
  EXPECT_EQ(thumb, 33);
  EXPECT_EQ(Get(kBarValue), 33);
}

TEST_F(ScrollControlTest, RightToLeftMirrorsOnlyHorizontalControls) {
  UIControlRecord bar = ValueRecord(11, kScrollBar, kBarValue);
  UIControlRecord vertical = ValueRecord(11, kVerticalScrollBar, kVerticalValue);
  UIControlRecord ticks = ValueRecord(39, kTickFreeTrackbar, kTicksValue);
  OpenRightToLeft({bar, vertical, ticks});
  // The property marks a subclassed scroll bar. Only the horizontal one has it, since a vertical
  // bar has no left and right to exchange.
  EXPECT_NE(GetPropW(Control(kScrollBar), u"KrelOLDSBPROC"), nullptr);
  EXPECT_EQ(GetPropW(Control(kVerticalScrollBar), u"KrelOLDSBPROC"), nullptr);
  Set(kBarValue, 40);
  Set(kVerticalValue, 40);
  Set(kTicksValue, 10);
  Refresh();
  const struct {
    const UIControlRecord* record;
    LONG offset;
    LONG_PTR code;
    WORD thumb;
    LONG to;
  } cases[] = {
      {&bar, kBarValue, SB_LINEDOWN, 0, 39},
      {&bar, kBarValue, SB_PAGEDOWN, 0, 30},
      {&bar, kBarValue, SB_THUMBTRACK, 70, 30},  // minimum + maximum - t
      {&vertical, kVerticalValue, SB_LINEDOWN, 0, 41},
      {&vertical, kVerticalValue, SB_THUMBTRACK, 70, 70},
      {&ticks, kTicksValue, TB_LINEDOWN, 0, 9},
      {&ticks, kTicksValue, TB_THUMBTRACK, 15, 35},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.record->iCtrlId << " code " << c.code);
    // The bars start at 40 and the trackbar at 10. A mirrored thumb is measured from the far end:
    // 0 + 100 - 70 is 30 for the bar and 0 + 50 - 15 is 35 for the trackbar, while the vertical
    // bar keeps 70.
    Set(c.offset, 40 - (c.record == &ticks ? 30 : 0));
    Scroll(*c.record, c.code, c.thumb);
    EXPECT_EQ(Get(c.offset), c.to);
  }
  // A mirrored trackbar at its end already is put back where the value is.
  Set(kTicksValue, 0);
  SendMessageW(Control(kTickFreeTrackbar), TBM_SETPOS, TRUE, 0);
  // The value is 0 before and after, so the step reports no change.
  EXPECT_EQ(Scroll(ticks, TB_TOP), 0);
  EXPECT_EQ(SendMessageW(Control(kTickFreeTrackbar), TBM_GETPOS, 0, 0), 0);
}

}  // namespace
