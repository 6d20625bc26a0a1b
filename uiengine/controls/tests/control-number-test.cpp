// The numeric types on the numbers page: the paper width and height at 300 per inch in both
// display units, the number with the character filter, the up-down partner's steps, the edit
// holding what the user typed, the edit's notifications while the page refreshes, and the spin
// edit.
#include <gtest/gtest.h>
#include <commctrl.h>
#include <windows.h>

#include <shared/spinner-messages.h>

#include <cstdlib>
#include <string>

#include <platform/testing-png.h>
#include <platform/testing.h>
#include <platform/user.h>

#include "uiengine/controls/control-number-private.h"
#include "uiengine/controls/tests/control-page-fixture.h"
#include "uiengine/testing/control-records.h"

namespace {

// The offsets lie four bytes apart, so the LONG values do not overlap and one page can hold
// several fields.
constexpr LONG kWidthValue = 0x8110;
constexpr LONG kHeightValue = 0x8114;
constexpr LONG kCopiesValue = 0x8118;
constexpr LONG kSetsValue = 0x811C;
constexpr LONG kPagesValue = 0x8120;

// Tests run the fields in two directions: Set and Refresh carry a stored value to the spinner and
// the edit, while TypeText and PartnerClick carry the user's input back to the store, where Get
// reads it. Some tests call TearDown and SetUp in the middle to open another page, which puts the
// host's default answers back.
class NumberControlTest : public ControlPageTest {
 protected:
  void SetUp() override {
    ControlPageTest::SetUp();
    // The up-down and trackbar window classes have to be registered before a page that contains
    // such controls is created.
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_UPDOWN_CLASS | ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
    // The model's limits at 300 per inch: widths 1182-3900 (100.1-330.2 mm, 3.94-13.00 in),
    // heights 1500-5100.
    host_.answers[33] = 300;
    // The keys alternate between the directions: 27 and 29 bound the width, 28 and 30 the height.
    host_.answers[27] = 1182;
    host_.answers[29] = 3900;
    host_.answers[28] = 1500;
    host_.answers[30] = 5100;
  }
  void OpenNumbers(std::vector<UIControlRecord> records) { Open(std::move(records), kNumbersPage); }
  LRESULT Ask(int id, UINT message) { return SendMessageW(Control(id), message, 0, 0); }
  // The edit's text as the user types it, and its EN_CHANGE to the record.
  LONG_PTR TypeText(const UIControlRecord& record, LPCWSTR text) {
    SetWindowTextW(Control(static_cast<int>(record.iCtrlId)), text);
    return Command(record, EN_CHANGE);
  }
  // Takes the lock itself, so callers release theirs first. The answer is 1 when the stored value
  // changed and 0 when it stayed.
  LONG_PTR Command(const UIControlRecord& record, LONG_PTR code) {
    UISheetState* state = Lock();
    LONG_PTR result = ControlCommand(dialog_, &record, state, record.iCtrlId, code, 0);
    Unlock();
    return result;
  }
  // The partner's id is the edit's id plus 2. A nonzero from replaces just idFrom, while hwndFrom
  // still names the partner. iPos stays 0, so a correct step has to start from the stored value
  // and not from the notification.
  LONG_PTR PartnerClick(const UIControlRecord& record, int delta, LONG_PTR from = 0) {
    NMUPDOWN step{};
    step.hdr.hwndFrom = Control(static_cast<int>(record.iCtrlId + 2));
    step.hdr.idFrom = static_cast<UINT_PTR>(from ? from : record.iCtrlId + 2);
    step.hdr.code = UDN_DELTAPOS;
    step.iDelta = delta;
    UISheetState* state = Lock();
    LONG_PTR result = ControlNotify(dialog_, &record, state, &step.hdr);
    Unlock();
    return result;
  }
};

TEST_F(NumberControlTest, PaperWidthsShowInTenthsOfAMillimetreAndHundredthsOfAnInch) {
  // The shown number is stored / 300 * 254 in tenths of a millimetre, or stored / 300 * 100 in
  // hundredths of an inch, rounded to nearest: 2480 gives 2099.7, so 2100, and 1182 gives 394.
  const struct {
    LONG inches;
    LONG decimals;
    LONG stored;
    LONG shown;
    std::u16string text;
    LONG minimum, maximum;
  } cases[] = {
      {0, 1, 2480, 2100, u"210.0", 1001, 3302}, {0, 1, 1182, 1001, u"100.1", 1001, 3302},
      {0, 1, 100, 1001, u"100.1", 1001, 3302},  // below the model's minimum
      {1, 2, 3900, 1300, u"13.00", 394, 1300},  {1, 2, 2550, 850, u"8.50", 394, 1300},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    host_.answers[23] = c.inches;
    UIControlRecord width = ValueRecord(33, kWidthEdit, kWidthValue);
    OpenNumbers({width});
    // The spinner's decimals place the point in the text, 2100 with one decimal being "210.0", so
    // they are set before the refresh writes the edit.
    SendMessageW(Control(kWidthSpinner), kSpinnerSetDecimals, c.decimals, 0);
    Set(kWidthValue, c.stored);
    Refresh();
    EXPECT_EQ(Ask(kWidthSpinner, kSpinnerGetNumber), c.shown);
    EXPECT_EQ(Ask(kWidthSpinner, kSpinnerGetMinimum), c.minimum);
    EXPECT_EQ(Ask(kWidthSpinner, kSpinnerGetMaximum), c.maximum);
    EXPECT_EQ(WindowTextOf(Control(kWidthEdit)), c.text);
    // The stored value is what is shown, clamped to the model's limits.
    EXPECT_EQ(Get(kWidthValue), c.stored < 1182 ? 1182 : c.stored);
    // Each case needs a new page with its own unit. The last SetUp is matched by the fixture's own
    // TearDown.
    TearDown();
    SetUp();
  }
}

TEST_F(NumberControlTest, TypedWidthsAreStoredInTheModelsUnit) {
  UIControlRecord width = ValueRecord(33, kWidthEdit, kWidthValue);
  OpenNumbers({width});
  // Starts from a width other than 2480, so that typing 210.0 is a real change.
  Set(kWidthValue, 2000);
  Refresh();
  Changed();
  EXPECT_EQ(TypeText(width, u"210.0"), 1);
  // 2100 * 300 / 254 is 2480.3, stored as 2480, which converts back to 2100; the round trip is
  // stable.
  EXPECT_EQ(Get(kWidthValue), 2480);
  EXPECT_TRUE(Changed());
  EXPECT_EQ(Ask(kWidthSpinner, kSpinnerGetNumber), 2100);
  // The same number again stores nothing.
  EXPECT_EQ(TypeText(width, u"210.0"), 0);
  // Below the model's minimum the minimum is stored.
  TypeText(width, u"50.0");
  EXPECT_EQ(Get(kWidthValue), 1182);
  // During a refresh the edit's notifications store nothing.
  UISheetState* state = Lock();
  // The flag is set under the lock, which is released again because TypeText takes it. 300.0 mm
  // would be 3543, inside the limits, so it is the flag alone that keeps the value at 1182.
  state->flags |= kSheetUpdating;
  Unlock();
  TypeText(width, u"300.0");
  EXPECT_EQ(Get(kWidthValue), 1182);
  state = Lock();
  state->flags &= ~kSheetUpdating;
  Unlock();
}

TEST_F(NumberControlTest, APaperUnitOfZeroIsTakenAs300PerInch) {
  // Replaces the 300 from SetUp before the page opens. The direct conversions below show the same
  // fallback for a negative unit.
  host_.answers[33] = 0;
  UIControlRecord width = ValueRecord(33, kWidthEdit, kWidthValue);
  OpenNumbers({width});
  Set(kWidthValue, 2480);
  Refresh();
  EXPECT_EQ(Ask(kWidthSpinner, kSpinnerGetNumber), 2100);
  EXPECT_EQ(PaperToDisplay(2480, 0, false), 2100);
  EXPECT_EQ(PaperToDisplay(2480, -5, false), 2100);
  EXPECT_EQ(PaperToInternal(2100, 0, false), 2480);
}

TEST_F(NumberControlTest, TheSizeRangeShowsTheWidthFieldsInchLimits) {
  host_.answers[23] = 1;
  // 16 / 300 * 100 is 5.3 and shows as 5; 1182 gives 394. The small minimum catches a range text
  // and a field that round differently.
  for (LONG minimum : {16, 1182}) {
    SCOPED_TRACE(minimum);
    host_.answers[27] = minimum;
    OpenNumbers({ValueRecord(33, kWidthEdit, kWidthValue)});
    Refresh();
    // The limits are copied out because this page is closed before the one with the range texts
    // opens.
    LONG fieldMinimum = static_cast<LONG>(Ask(kWidthSpinner, kSpinnerGetMinimum));
    LONG fieldMaximum = static_cast<LONG>(Ask(kWidthSpinner, kSpinnerGetMaximum));
    TearDown();
    SetUp();
    // SetUp has put the default answers back, so the unit and the minimum are set a second time.
    host_.answers[23] = 1;
    host_.answers[27] = minimum;
    Open(MakeRecord(32, kWidthMinimum));
    Refresh();
    BOOL read = FALSE;
    // GetDlgItemInt returns 0 when it cannot read a number, which matches neither 5 nor 394, so a
    // missing text fails here without a look at read.
    EXPECT_EQ(static_cast<LONG>(GetDlgItemInt(dialog_, kWidthMinimum, &read, FALSE)), fieldMinimum);
    EXPECT_EQ(static_cast<LONG>(GetDlgItemInt(dialog_, kWidthMaximum, &read, FALSE)), fieldMaximum);
    EXPECT_EQ(fieldMinimum, minimum == 16 ? 5 : 394);
    TearDown();
    SetUp();
  }
}

TEST_F(NumberControlTest, TheNumberWithTheFilterIsWrittenByItsSpinner) {
  UIControlRecord copies = ValueRecord(9, kNumberEdit, kCopiesValue);
  OpenNumbers({copies});
  Set(kCopiesValue, 35);
  Refresh();
  EXPECT_EQ(WindowTextOf(Control(kNumberEdit)), u"35");
  EXPECT_EQ(Ask(kNumberSpinner, kSpinnerGetNumber), 35);
  EXPECT_EQ(Ask(kNumberSpinner, kSpinnerGetEditHoldsNumber), 1);
  // Outside the spinner's range the minimum is shown and stored.
  Set(kCopiesValue, 900);
  Refresh();
  EXPECT_EQ(WindowTextOf(Control(kNumberEdit)), u"0");
  EXPECT_EQ(Get(kCopiesValue), 0);
  EXPECT_EQ(TypeText(copies, u"120"), 1);
  EXPECT_EQ(Get(kCopiesValue), 120);
  EXPECT_EQ(Ask(kNumberSpinner, kSpinnerGetNumber), 120);
  // Init clears the mark (no free typing), and a reset's first phase too.
  UISheetState* state = Lock();
  ControlInit(dialog_, &records_[0], state, 1);
  EXPECT_EQ(Ask(kNumberSpinner, kSpinnerGetEditHoldsNumber), 0);
  // Init has just cleared the mark, so it is set by hand to let the reset's own clearing show.
  SendMessageW(Control(kNumberSpinner), kSpinnerSetEditHoldsNumber, 1, 0);
  EXPECT_EQ(ControlResetToDefault(dialog_, &records_[0], state, 1, nullptr), 1);
  EXPECT_EQ(Ask(kNumberSpinner, kSpinnerGetEditHoldsNumber), 0);
  EXPECT_EQ(ControlResetToDefault(dialog_, &records_[0], state, 0, nullptr), 0);
  Unlock();
}

TEST_F(NumberControlTest, ARefreshKeepsWhatTheUserTypedWhileTheEditHoldsIt) {
  UIControlRecord height = ValueRecord(31, kHeightEdit, kHeightValue);
  OpenNumbers({height});
  // 3000 / 300 * 254 is 2540, shown as 254.0.
  Set(kHeightValue, 3000);
  Refresh();
  EXPECT_EQ(WindowTextOf(Control(kHeightEdit)), u"254.0");
  // Free typing: Init leaves the mark, and the refresh keeps the text.
  SetWindowTextW(Control(kHeightEdit), u"300.5");
  SendMessageW(Control(kHeightSpinner), kSpinnerSetEditHoldsNumber, 1, 0);
  Refresh();
  EXPECT_EQ(WindowTextOf(Control(kHeightEdit)), u"300.5");
  // 300.5 mm would be 3549, so the unchanged 3000 shows that the refresh leaves the typed text
  // alone and does not store it either.
  EXPECT_EQ(Get(kHeightValue), 3000);
}

TEST_F(NumberControlTest, APartnerClickStepsTheStoredValueOnce) {
  UIControlRecord sets = ValueRecord(9, kPartneredEdit, kSetsValue);
  OpenNumbers({sets});
  Set(kSetsValue, 5);
  Refresh();
  Changed();
  EXPECT_EQ(PartnerClick(sets, 1), 1);
  EXPECT_EQ(Get(kSetsValue), 6);
  EXPECT_TRUE(Changed());
  // A notification from another control, or while refreshing, does nothing.
  EXPECT_EQ(PartnerClick(sets, 1, kPartneredSpinner), 0);
  EXPECT_EQ(Get(kSetsValue), 6);
  // At the maximum nothing changes.
  Set(kSetsValue, 99);
  EXPECT_EQ(PartnerClick(sets, 1), 0);
  EXPECT_EQ(Get(kSetsValue), 99);
  // The spinner takes the number posted to it.
  Set(kSetsValue, 5);
  PartnerClick(sets, -1);
  // The new number reaches the spinner as a posted message, so the queue is emptied before the
  // spinner is asked.
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
  EXPECT_EQ(Ask(kPartneredSpinner, kSpinnerGetNumber), 4);
  // UDM_GETPOS returns the position in the low word and an error flag in the high word.
  EXPECT_EQ(LOWORD(SendMessageW(Control(kPartnerUpDown), UDM_GETPOS, 0, 0)), 4);
}

TEST_F(NumberControlTest, APartnerClickWithAnEventGoesThroughTheHost) {
  // The last argument gives the record an event, which sends the click through the host's handler
  // before the value is stepped.
  UIControlRecord sets = ValueRecord(9, kPartneredEdit, kSetsValue, 77);
  OpenNumbers({sets});
  Set(kSetsValue, 5);
  LONG_PTR seenValue = 0;
  host_.onEvent = [&](UIHostEvent* event) -> LONG_PTR {
    if (event->code != UIEV_CHANGED) return 0;
    seenValue = event->value;
    return DefaultControlEvent(event);  // the default handling steps
  };
  EXPECT_EQ(PartnerClick(sets, 2), 1);
  // The event carries a code for the kind of change, not the new number; the stored value ends at
  // 5 + 2 = 7, so the step is taken once.
  EXPECT_EQ(seenValue, kNumberPartnerStep);
  EXPECT_EQ(Get(kSetsValue), 7);
}

TEST_F(NumberControlTest, AShownFieldShowsItsPartnerInsteadOfItsSpinner) {
  UIControlRecord sets = ValueRecord(9, kPartneredEdit, kSetsValue);
  sets.iHideCond = -1;
  OpenNumbers({sets});
  Refresh();
  EXPECT_FALSE(IsWindowVisible(Control(kPartneredEdit)));
  EXPECT_FALSE(IsWindowVisible(Control(kPartnerUpDown)));
  // The page works on records_, a copy of the local record, so changing sets here would have no
  // effect.
  records_[0].iHideCond = 0;
  Refresh();
  EXPECT_TRUE(IsWindowVisible(Control(kPartneredEdit)));
  EXPECT_TRUE(IsWindowVisible(Control(kPartnerUpDown)));
  EXPECT_FALSE(IsWindowVisible(Control(kPartneredSpinner)));
}

TEST_F(NumberControlTest, DisablingShowsTheDisabledValue) {
  UIControlRecord copies = ValueRecord(9, kNumberEdit, kCopiesValue);
  copies.iDisableCond = -1;
  // Disabling does more than grey the field: the refresh replaces the stored 20 with 250.
  copies.iDisabledValue = 250;
  OpenNumbers({copies});
  Set(kCopiesValue, 20);
  Refresh();
  EXPECT_FALSE(IsWindowEnabled(Control(kNumberEdit)));
  EXPECT_FALSE(IsWindowEnabled(Control(kNumberSpinner)));
  EXPECT_EQ(WindowTextOf(Control(kNumberEdit)), u"250");
  EXPECT_EQ(Get(kCopiesValue), 250);
}

TEST_F(NumberControlTest, TheSpinEditWritesAndReadsUnsignedNumbers) {
  UIControlRecord pages = ValueRecord(21, kSpinEditField, kPagesValue);
  // The field and its spinner are separate records on the same offset, so one stored 17 has to
  // reach both windows.
  UIControlRecord spinner = ValueRecord(21, kSpinEditSpinner, kPagesValue);
  OpenNumbers({pages, spinner});
  Set(kPagesValue, 17);
  Refresh();
  EXPECT_EQ(WindowTextOf(Control(kSpinEditField)), u"17");
  EXPECT_EQ(Ask(kSpinEditSpinner, kSpinnerGetNumber), 17);
  SetWindowTextW(Control(kSpinEditField), u"42");
  EXPECT_EQ(Command(pages, EN_CHANGE), 1);
  EXPECT_EQ(Get(kPagesValue), 42);
  EXPECT_EQ(Command(pages, EN_CHANGE), 0);
  // An empty edit stores nothing, not 0, so a user who clears the field before typing keeps 42
  // meanwhile.
  SetWindowTextW(Control(kSpinEditField), u"");
  EXPECT_EQ(Command(pages, EN_CHANGE), 0);
  EXPECT_EQ(Get(kPagesValue), 42);
}

}  // namespace

namespace {

TEST_F(NumberControlTest, TheNumbersPageShowsItsFieldsWithTheirArrows) {
  host_.answers[23] = 0;
  OpenNumbers({ValueRecord(9, kNumberEdit, kCopiesValue), ValueRecord(33, kWidthEdit, kWidthValue),
               ValueRecord(31, kHeightEdit, kHeightValue),
               ValueRecord(9, kPartneredEdit, kSetsValue),
               ValueRecord(21, kSpinEditField, kPagesValue), ValueRecord(11, kScrollBar, 0x8130),
               ValueRecord(22, kScrollValue, 0x8134), ValueRecord(40, kTrackValue, 0x8138),
               ValueRecord(39, kTickFreeTrackbar, 0x813C)});
  Set(kCopiesValue, 25);
  Set(kWidthValue, 2480);
  // 3508 / 300 * 254 is 2970.1, shown as 297.0.
  Set(kHeightValue, 3508);
  Set(kSetsValue, 3);
  Set(kPagesValue, 12);
  Set(0x8130, 30);
  Set(0x8134, 125);
  Set(0x8138, 70);
  Set(0x813C, 20);
  Refresh();
  EXPECT_EQ(WindowTextOf(Control(kNumberEdit)), u"25");
  EXPECT_EQ(WindowTextOf(Control(kWidthEdit)), u"210.0");
  EXPECT_EQ(WindowTextOf(Control(kHeightEdit)), u"297.0");
  EXPECT_EQ(WindowTextOf(Control(kPartneredEdit)), u"3");
  EXPECT_EQ(WindowTextOf(Control(kScrollValueText)), u"12.5%");
  EXPECT_EQ(WindowTextOf(Control(kTrackValueText)), u"70%");
  // With -p the command also succeeds when the directory exists, and the quoting keeps a path with
  // spaces in one piece.
  std::string mkdir = "mkdir -p " + platform::testing::ShellQuoted(VELMAR_UIENGINE_SCREENSHOTS);
  ASSERT_EQ(system(mkdir.c_str()), 0);
  std::string path = std::string(VELMAR_UIENGINE_SCREENSHOTS) + "/numbers-page.png";
  ASSERT_TRUE(platform::user::SavePng(dialog_, path));
  platform::testing::PngImage picture;
  ASSERT_TRUE(platform::testing::ReadPng(path, &picture));
  // Each visible spinner draws its arrows in the button text colour.
  RECT frame;
  GetWindowRect(dialog_, &frame);
  // The partnered field's spinner is left out because its up-down partner is shown in its place.
  for (int id : {kNumberSpinner, kWidthSpinner, kHeightSpinner}) {
    RECT place;
    GetWindowRect(Control(id), &place);
    // The picture starts at the dialog's top left corner, so screen coordinates are shifted by the
    // frame's origin.
    OffsetRect(&place, -frame.left, -frame.top);
    // Two pixels are cut from each side so that the spinner's border does not count towards the
    // arrows.
    InflateRect(&place, -2, -2);
    EXPECT_GT(picture.Count(place, GetSysColor(COLOR_BTNTEXT)), 8) << id;
  }
}

}  // namespace
