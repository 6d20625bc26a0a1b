// The control-record logic the control types share: conditions through the host's real rule
// evaluator, hiding and disabling with forced values, the locked-control set, DeferWindowPos
// batching, the change test, host events and help text.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "shared/rule-stream.h"
#include "uiengine/controls/control-record-internal.h"
#include "uiengine/controls/control-type-internal.h"
#include "uiengine/testing/sheet-fixture.h"
#include "uiengine/sheet/value-store-internal.h"

namespace {

// Holds when the value at byte 0x100 is 1.
const ModelRuleStream kDuplexOn[] = {0x8100, 1, kRuleEqual, kRuleEnd};
// Conditions are integers in which 0 and -1 have meanings of their own; other values, as here, are
// the address of a rule.
LONG_PTR Rule(const ModelRuleStream* rule) { return reinterpret_cast<LONG_PTR>(rule); }

class ControlRecordTest : public SheetTest {
 protected:
  void SetValue(LONG offset, LONG value) {
    UISheetState* state = Lock();
    WriteValue(state, offset, value);
    Unlock();
  }
  // The record is the caller's own object, not the copy the sheet holds, and its address is what
  // the host's events carry.
  void Apply(const UIControlRecord& record) {
    UISheetState* state = Lock();
    ApplyControlConditions(dialog_, &record, state);
    Unlock();
  }
};

TEST_F(ControlRecordTest, ConditionsZeroAndMinusOneHoldWithoutAskingTheHost) {
  OpenSheet();
  UISheetState* state = Lock();
  // Drops the calls made while the sheet opened, so the counts below belong to the conditions
  // alone.
  host_.calls.clear();
  EXPECT_TRUE(EvaluateCondition(0, state));
  EXPECT_TRUE(EvaluateCondition(-1, state));
  EXPECT_EQ(host_.CallCount(1), 0);
  EXPECT_FALSE(EvaluateCondition(Rule(kDuplexOn), state));
  // Written at 0x100, the value is read by the rule through its operand 0x8100.
  WriteValue(state, 0x100, 1);
  EXPECT_TRUE(EvaluateCondition(Rule(kDuplexOn), state));
  // One call for each of the two evaluations: the first result is not reused, which matters
  // because the value changed in between.
  EXPECT_EQ(host_.CallCount(1), 2);
  Unlock();
}

TEST_F(ControlRecordTest, AlwaysHiddenForcesItsValueAndMarksTheSheetChanged) {
  // Start 3 already equals the forced value: the control is still hidden and the event still sent,
  // but the sheet must not be marked changed. Start 0 is overwritten with 3 and does mark it.
  for (LONG start : {0, 3}) {
    SCOPED_TRACE(start);
    UIControlRecord record = MakeRecord(1001, kSampleDuplexBox, 21);
    // -1 as a hide condition holds without a rule, so the control is hidden whatever the values
    // are.
    record.iHideCond = -1;
    record.iHiddenValue = 3;
    record.iValueOffset = 0x104;
    OpenSheet({record});
    SetValue(0x104, start);
    Apply(record);
    EXPECT_FALSE(IsWindowVisible(Control(kSampleDuplexBox)));
    UISheetState* state = Lock();
    EXPECT_EQ(ReadValue(state, 0x104), 3);
    EXPECT_EQ((state->flags & kSheetChanged) != 0, start != 3);
    Unlock();
    EXPECT_EQ(host_.EventCount(21, UIEV_HIDDEN), 1);
    // Applied again, nothing more happens.
    Apply(record);
    // The event follows the change of visibility, not the condition, so a control that is already
    // hidden sends no second one.
    EXPECT_EQ(host_.EventCount(21, UIEV_HIDDEN), 1);
    // Each round opens its own sheet, so this one is taken down by hand and dialog_ cleared to
    // leave no destroyed handle behind. The events go too, since the next round expects a count of
    // 1 again.
    DestroySheetState(dialog_);
    DestroyWindow(dialog_);
    dialog_ = nullptr;
    host_.events.clear();
  }
}

TEST_F(ControlRecordTest, ARuleHidesAndShowsAndDisablesAndEnables) {
  UIControlRecord record = MakeRecord(1001, kSampleStapleBox, 22);
  // One rule drives both records, hiding the first and disabling the second, so a single write to
  // 0x100 switches the two together.
  record.iHideCond = Rule(kDuplexOn);
  UIControlRecord second = MakeRecord(1001, kSampleCopiesEdit, 23);
  second.iDisableCond = Rule(kDuplexOn);
  second.iDisabledValue = 1;
  second.iValueOffset = 0x108;
  OpenSheet({record, second});
  Apply(record);
  Apply(second);
  EXPECT_TRUE(IsWindowVisible(Control(kSampleStapleBox)));
  EXPECT_TRUE(IsWindowEnabled(Control(kSampleCopiesEdit)));
  // The windows already match their conditions, so applying them reports nothing.
  EXPECT_TRUE(host_.events.empty());
  SetValue(0x100, 1);
  Apply(record);
  Apply(second);
  EXPECT_FALSE(IsWindowVisible(Control(kSampleStapleBox)));
  EXPECT_FALSE(IsWindowEnabled(Control(kSampleCopiesEdit)));
  EXPECT_EQ(host_.EventCount(22, UIEV_HIDDEN), 1);
  EXPECT_EQ(host_.EventCount(23, UIEV_DISABLED), 1);
  // Disabling stores iDisabledValue, 1, at the record's value offset; the value there was 0
  // before.
  EXPECT_EQ(GetControlValue(dialog_, 0x108, 0), 1);
  SetValue(0x100, 0);
  Apply(record);
  Apply(second);
  EXPECT_TRUE(IsWindowVisible(Control(kSampleStapleBox)));
  EXPECT_TRUE(IsWindowEnabled(Control(kSampleCopiesEdit)));
  EXPECT_EQ(host_.EventCount(22, UIEV_SHOWN), 1);
  EXPECT_EQ(host_.EventCount(23, UIEV_ENABLED), 1);
  // The events carry the control, its window and the working values.
  const UIHostEvent& shown = host_.events.back();
  EXPECT_EQ(shown.window, Control(kSampleCopiesEdit));
  EXPECT_EQ(shown.controlId, kSampleCopiesEdit);
  EXPECT_EQ(shown.controlRecord, &second);
  UISheetState* state = Lock();
  EXPECT_EQ(shown.workingValues, WorkingValues(state));
  Unlock();
}

TEST_F(ControlRecordTest, NeverDisabledIsReEnabledUnlessLocked) {
  UIControlRecord record = MakeRecord(1001, kSampleDuplexBox);
  OpenSheet({record});
  // Disabled behind the sheet's back, to show that applying the record corrects the window's state
  // and not just its own earlier changes.
  EnableWindow(Control(kSampleDuplexBox), FALSE);
  Apply(record);
  EXPECT_TRUE(IsWindowEnabled(Control(kSampleDuplexBox)));
  EXPECT_TRUE(host_.events.empty());  // no event id, no events
  UISheetState* state = Lock();
  // From here the lock outweighs the record: the same Apply that enabled the box now disables it.
  AddLockedControl(state, kSampleDuplexBox);
  Unlock();
  Apply(record);
  EXPECT_FALSE(IsWindowEnabled(Control(kSampleDuplexBox)));
}

TEST_F(ControlRecordTest, ShowingAndHidingGoThroughTheOpenBatch) {
  UIControlRecord hidden = MakeRecord(1001, kSampleDuplexBox);
  hidden.iHideCond = -1;
  UIControlRecord alsoHidden = MakeRecord(1001, kSampleStapleBox);
  alsoHidden.iHideCond = -1;
  OpenSheet({hidden, alsoHidden});
  UISheetState* state = Lock();
  // While deferBatch is set, visibility changes are queued in it instead of being made at once.
  // The 2 is only the initial room for windows.
  state->deferBatch = BeginDeferWindowPos(2);
  ApplyControlConditions(dialog_, &hidden, state);
  ApplyControlConditions(dialog_, &alsoHidden, state);
  EXPECT_TRUE(IsWindowVisible(Control(kSampleDuplexBox)));  // not yet
  EXPECT_TRUE(IsWindowVisible(Control(kSampleStapleBox)));
  // The handle is read back from the state because DeferWindowPos may return a different one on
  // each call, and only the latest is valid.
  EXPECT_TRUE(EndDeferWindowPos(state->deferBatch));
  // The ended batch must not be used again; null sends later changes straight to the windows.
  state->deferBatch = nullptr;
  Unlock();
  EXPECT_FALSE(IsWindowVisible(Control(kSampleDuplexBox)));
  EXPECT_FALSE(IsWindowVisible(Control(kSampleStapleBox)));
}

TEST_F(ControlRecordTest, DependentsChangedComparesTheTwoCopies) {
  // Two offsets and the closing -1. The one written below is the second, so the comparison has to
  // go on past an equal first value.
  const LONG_PTR dependents[] = {0x100, 0x4010, -1};
  UIControlRecord record = MakeRecord(1001, kSampleDuplexBox);
  OpenSheet({record});
  UISheetState* state = Lock();
  EXPECT_EQ(DependentsChanged(&record, state), 0);  // none
  // Only the local record gets the list. The functions work on the record they are passed, so the
  // sheet need not be opened again.
  record.pDependOffsets = dependents;
  EXPECT_EQ(DependentsChanged(&record, state), 0);
  WriteValue(state, 0x4010, 8);
  EXPECT_EQ(DependentsChanged(&record, state), 1);
  EXPECT_EQ(ControlIsChanged(&record, state), 1);
  // Committing makes the two copies equal, so the same list reports no change although 0x4010
  // still holds 8.
  CommitValues(state);
  EXPECT_EQ(DependentsChanged(&record, state), 0);
  Unlock();
}

TEST_F(ControlRecordTest, HostEventsCarryTheSheetsValuesAndReadOnlyFlag) {
  // Answer 94 makes the sheet read-only for the host's events, which carry it as -1.
  host_.answers[94] = 1;
  UIControlRecord record = MakeRecord(1001, kSampleDuplexBox, 30);
  OpenSheet({record});
  host_.onEvent = [](UIHostEvent* event) -> LONG_PTR {
    // The result is made from the code, so a returned number proves which event was sent: 20
    // stands for code 2, 130 for 13 and 150 for 15.
    event->result = event->code * 10;
    return 1;
  };
  UISheetState* state = Lock();
  const UIListEntry entry{7005, 0};
  EXPECT_EQ(SendHostEvent(dialog_, state, 1001, 4, 30, UIEV_CHANGED, &record, nullptr), 20);
  EXPECT_EQ(SendHostEventNoValues(dialog_, state, 1001, 0, 30, UIEV_DRAWITEM, &record, nullptr),
            130);
  EXPECT_EQ(SendListEntryEvent(dialog_, &record, state, 2, &entry), 150);
  // An ASSERT, because the checks below index the events and must not run with fewer than three.
  ASSERT_EQ(host_.events.size(), 3u);
  EXPECT_EQ(host_.events[0].value, 4);
  EXPECT_EQ(host_.events[0].readOnly, -1);
  EXPECT_EQ(host_.events[0].workingValues, WorkingValues(state));
  // The variant without values also leaves readOnly at 0, although the sheet is read-only.
  EXPECT_EQ(host_.events[1].workingValues, nullptr);
  EXPECT_EQ(host_.events[1].readOnly, 0);
  EXPECT_EQ(host_.events[2].extra, &entry);
  // The list entry event takes its control id from the record, as the call passes none.
  EXPECT_EQ(host_.events[2].controlId, kSampleDuplexBox);
  Unlock();
}

TEST_F(ControlRecordTest, HelpTextComesFromTheHostOrTheRecord) {
  static const char16_t kHostText[] = u"Text from the host";
  UIControlRecord asking = MakeRecord(1001, kSampleDuplexBox, 40);
  asking.iHelpStringId = 500;
  UIControlRecord silent = MakeRecord(1001, kSampleStapleBox);
  silent.iHelpStringId = 500;
  OpenSheet({asking, silent});
  // Captured by reference, so the loop below can change the host's reply without setting the
  // handler again.
  LONG_PTR answer = 0;
  host_.onEvent = [&answer](UIHostEvent* event) -> LONG_PTR {
    EXPECT_EQ(event->code, UIEV_HELPTEXT);
    // For UIEV_HELPTEXT the event is the larger help record, and the reply goes into its text
    // field instead of result.
    reinterpret_cast<UIHostHelpTextEvent*>(event)->text = answer;
    return 1;
  };
  // One field carries either a string id or an address. Windows maps nothing below 0x10000, so
  // smaller numbers cannot be pointers: 7006 is loaded as a string, 0 falls back to the record's
  // id 500, and 0xFFFF suppresses the text.
  const struct {
    LONG_PTR answer;
    const char16_t* text;  // null: none
  } cases[] = {
      {reinterpret_cast<LONG_PTR>(kHostText), kHostText},  // 0x10000 and above: the text
      {7006, u"Tray 2"},                                   // a string id
      {0, u"Prints on both sides of the paper"},           // the record's id
      {0xFFFF, nullptr},                                   // no text
  };
  UISheetState* state = Lock();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    answer = c.answer;
    LPCWSTR text = ControlHelpText(dialog_, &asking, state, kSampleDuplexBox, nullptr);
    if (!c.text) {
      EXPECT_EQ(text, nullptr);
    } else {
      ASSERT_NE(text, nullptr);
      EXPECT_EQ(std::u16string(text), c.text);
    }
  }
  // The count is compared with itself after the call, because the cases above have already added
  // events.
  size_t asked = host_.events.size();
  LPCWSTR text = ControlHelpText(dialog_, &silent, state, kSampleStapleBox, nullptr);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::u16string(text), u"Prints on both sides of the paper");
  EXPECT_EQ(host_.events.size(), asked);  // no event id: the host is not asked
  Unlock();
}

TEST_F(ControlRecordTest, ARecordIsFoundByTheControlIdsItOwns) {
  UIControlRecord first = MakeRecord(1001, kSampleDuplexBox);
  UIControlRecord second = MakeRecord(1001, kSampleStapleBox);
  OpenSheet({first, second});
  UISheetState* state = Lock();
  // The result points into the sheet's own array, not to a copy, so it is compared by address with
  // the second element.
  EXPECT_EQ(FindControlRecord(nullptr, state, &page_, kSampleStapleBox), &records_[1]);
  // An id that no record owns yields null, which callers must check.
  EXPECT_EQ(FindControlRecord(nullptr, state, &page_, 4711), nullptr);
  const UIControlRecord* records;
  // The return value is the number of records, and the array comes back through the last argument.
  EXPECT_EQ(GetPageControlRecords(nullptr, state, &page_, &records), 2);
  EXPECT_EQ(records, records_.data());
  Unlock();
}

}  // namespace
