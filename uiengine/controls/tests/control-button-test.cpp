// The static, group box, radio group, check box and push button types on the controls page of
// the test language module, driven through the type table's dispatchers with the host double:
// captions by condition, the radio group's refresh, press counting and check-box clicks.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "shared/rule-stream.h"
#include "uiengine/controls/control-button-private.h"
#include "uiengine/controls/control-type-internal.h"
#include "uiengine/classes/class-owner-button-internal.h"
#include "uiengine/controls/tests/control-page-fixture.h"
#include "uiengine/sheet/value-store-internal.h"

namespace {

constexpr LONG kValue = 0x100;
// A rule that is just a constant: 0 never holds, and the 1 in kAlwaysByRule holds. This keeps a
// condition that holds by rule apart from the plain number -1.
const ModelRuleStream kNever[] = {0, kRuleEnd};
const ModelRuleStream kAlwaysByRule[] = {1, kRuleEnd};
LONG_PTR Rule(const ModelRuleStream* rule) { return reinterpret_cast<LONG_PTR>(rule); }
const LONG_PTR kNeverRule = Rule(kNever);
const LONG_PTR kHoldsRule = Rule(kAlwaysByRule);

// Sends init, refresh and command calls to the records of an open page under the state's lock, and
// reads the single value at kValue that the records are bound to.
class ButtonControlTest : public ControlPageTest {
 protected:
  template <class Action>
  void ForEach(Action action) {
    // One lock spans the whole walk, so the action gets a valid state for each record.
    UISheetState* state = Lock();
    for (const UIControlRecord& record : records_) action(record, state);
    Unlock();
  }
  // Repeats the init with first set to 0; the page has already made one init call for each record
  // while opening.
  void InitLater() {
    ForEach([&](const UIControlRecord& r, UISheetState* s) { ControlInit(dialog_, &r, s, 0); });
  }
  LONG_PTR Command(LONG_PTR controlId, LONG_PTR code) {
    UISheetState* state = Lock();
    // The command goes to the first record only, whichever control id is given.
    LONG_PTR result = ControlCommand(dialog_, &records_[0], state, controlId, code, 0);
    Unlock();
    return result;
  }
  LONG Value() { return Get(kValue); }
  void SetValue(LONG value) { Set(kValue, value); }
  // The checked button of the radio group (-1 none).
  int CheckedRadio() {
    // The buttons of the group have consecutive ids, so the index k is also the value that the
    // group stores.
    for (int k = 0; k < 3; ++k)
      if (IsDlgButtonChecked(dialog_, kFirstRadio + k) == BST_CHECKED) return k;
    return -1;
  }
};

// The first entry whose condition holds supplies the caption. Condition 0 counts as holding for a
// static and a group box but not for a push button, which needs -1 or a rule that holds. When no
// entry holds, the text from the dialog template stays, as with "Default caption" and "Count".
TEST_F(ButtonControlTest, CaptionsOfEntriesAndTheEmptyTemplateText) {
  const struct {
    const char* name;
    LONG_PTR type;
    LONG_PTR controlId;
    LONG_PTR firstCondition;
    LONG_PTR secondCondition;
    std::u16string expected;
  } cases[] = {
      {"empty static, entries fail", 0, kEmptyStatic, kNeverRule, kNeverRule, u""},
      {"static with a text, entries fail", 0, kCaptionStatic, kNeverRule, kNeverRule,
       u"Default caption"},
      {"empty static, second holds", 0, kEmptyStatic, kNeverRule, kHoldsRule, u"Second caption"},
      {"condition 0 gives a static its caption", 0, kCaptionStatic, 0, kHoldsRule,
       u"First caption"},
      {"condition 0 gives a group box its caption", 3, kEmptyGroupBox, 0, kNeverRule,
       u"First caption"},
      {"condition 0 never gives a push button its caption", 19, kPushButton, 0, kNeverRule,
       u"Count"},
      {"condition -1 gives a push button its caption", 19, kPushButton, -1, kNeverRule,
       u"First caption"},
      {"empty push button, condition 0 only", 24, kEmptyPushButton, 0, kNeverRule, u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The record points to these entries, so the page has to be closed before the iteration ends;
    // the TearDown below does that.
    UIListEntry entries[] = {{kFirstCaption, c.firstCondition},
                             {kSecondCaption, c.secondCondition}};
    UIControlRecord record = MakeRecord(c.type, c.controlId);
    record.nEntries = 2;
    record.pEntries = entries;
    Open({record});
    InitLater();
    EXPECT_EQ(WindowTextOf(Control(static_cast<int>(c.controlId))), c.expected);
    TearDown();
    // Each case gets a fresh page. The SetUp after the last one leaves a page for the framework's
    // own TearDown.
    SetUp();
  }
}

TEST_F(ButtonControlTest, NoDefaultCaptionMarkComesAndGoes) {
  UIListEntry entries[] = {{kFirstCaption, kNeverRule}};
  UIControlRecord record = MakeRecord(0, kEmptyStatic);
  record.nEntries = 1;
  record.pEntries = entries;
  // A hide rule that never holds leaves the control visible, yet gives the record a condition.
  record.iHideCond = kNeverRule;
  Open({record});
  HWND control = Control(kEmptyStatic);
  // The property marks a control that had no entry to take a caption from and no text in the
  // template.
  EXPECT_NE(GetPropW(control, kNoDefaultTextProperty), nullptr);
  // Once an entry held the caption stays as long as one holds, and the mark is gone.
  entries[0].condition = -1;
  // The entry is changed in place: the record holds its address, so the next refresh sees the new
  // condition.
  Refresh();
  EXPECT_EQ(WindowTextOf(control), u"First caption");
  EXPECT_EQ(GetPropW(control, kNoDefaultTextProperty), nullptr);
  entries[0].condition = kNeverRule;
  Refresh();
  EXPECT_EQ(WindowTextOf(control), u"First caption");
  // A static without conditions or entries is left as it is by Refresh.
  UISheetState* state = Lock();
  // This record is not one of the page's own. It is passed directly to the dispatcher to see a
  // refresh that has nothing to work on.
  UIControlRecord plain = MakeRecord(0, kCaptionStatic);
  SetWindowTextW(Control(kCaptionStatic), u"Changed");
  ControlRefresh(dialog_, &plain, state);
  Unlock();
  EXPECT_EQ(WindowTextOf(Control(kCaptionStatic)), u"Changed");
  state = Lock();
  ControlDestroy(dialog_, &records_[0], state);
  Unlock();
}

// The record has no entries and no later init is made, so the new text can only come from opening
// the page.
TEST_F(ButtonControlTest, HashTextIsResolvedAtTheFirstInit) {
  Open({MakeRecord(0, kHashStatic)});
  EXPECT_EQ(WindowTextOf(Control(kHashStatic)), u"Second caption");
}

// One row of the refresh table: the stored value and the conditions before the refresh, then the
// checked button, the value and the change flag after it.
struct RadioCase {
  const char* name;
  LONG stored;
  LONG_PTR conditions[3];
  LONG_PTR disableCondition;
  LONG_PTR disabledValue;
  LONG_PTR hideCondition;
  LONG_PTR hiddenValue;
  LONG_PTR providerFound;
  LONG providerValue;
  bool locked;
  int checked;
  LONG storedAfter;
  bool changed;
  // Compared only in rows whose hide condition is 0; a hidden group is checked for its visibility
  // instead.
  bool enabled[3];
};

// An allowed value is kept. A disallowed one gives way to the host's value if that names an
// enabled button, and otherwise to the first enabled one. With only button 2 enabled, stored 1 and
// host value 0, both are refused and 2 is checked and stored. With no button enabled nothing is
// checked and the stored 1 remains. A forced disabled or hidden value replaces the stored one,
// except -2, which only clears the checks.
TEST_F(ButtonControlTest, RadioGroupRefresh) {
  const LONG_PTR N = kNeverRule;
  // clang-format off
  const RadioCase cases[] = {
      // stored, entry conditions, disable condition and value, hide condition and value,
      // host value found and value, locked; checked, stored after, changed, enabled buttons
      {"allowed value stays",
       1, {-1, -1, -1}, 0, -1, 0, -1, 0, 0, false, 1, 1, false, {true, true, true}},
      {"disallowed value: the host's value when its button is enabled",
       1, {-1, N, -1}, 0, -1, 0, -1, 1, 2, false, 2, 2, true, {true, false, true}},
      {"disallowed value: the host's value is disallowed too, so the first enabled",
       1, {N, N, -1}, 0, -1, 0, -1, 1, 0, false, 2, 2, true, {false, false, true}},
      {"disallowed value without a host value: the first enabled",
       0, {N, -1, -1}, 0, -1, 0, -1, 0, 0, false, 1, 1, true, {false, true, true}},
      {"a host value naming no button counts as none",
       0, {N, -1, -1}, 0, -1, 0, -1, 1, 7, false, 1, 1, true, {false, true, true}},
      {"all disallowed: none checked, value unchanged",
       1, {N, N, N}, 0, -1, 0, -1, 1, 0, false, -1, 1, false, {false, false, false}},
      {"disabled value -2 unchecks all while disabled",
       1, {-1, -1, -1}, -1, -2, 0, -1, 0, 0, false, -1, 1, false, {false, false, false}},
      {"disabled value forced",
       0, {-1, -1, -1}, -1, 2, 0, -1, 0, 0, false, 2, 2, true, {false, false, false}},
      {"hidden value forced",
       0, {-1, -1, -1}, 0, -1, -1, 1, 0, 0, false, 1, 1, true, {true, true, true}},
      {"locked group keeps its value, disabled",
       2, {-1, N, -1}, 0, -1, 0, -1, 0, 0, true, 2, 2, false, {false, false, false}},
  };
  // clang-format on
  for (const RadioCase& c : cases) {
    SCOPED_TRACE(c.name);
    UIListEntry entries[3];
    // All three buttons share one caption, since only the conditions matter here.
    for (int k = 0; k < 3; ++k) entries[k] = {kFirstCaption, c.conditions[k]};
    UIControlRecord record = MakeRecord(4, kFirstRadio);
    record.nEntries = 3;
    record.pEntries = entries;
    record.iValueOffset = kValue;
    record.iDisableCond = c.disableCondition;
    record.iDisabledValue = c.disabledValue;
    record.iHideCond = c.hideCondition;
    record.iHiddenValue = c.hiddenValue;
    // The first field says whether the host knows a value at all, the second is that value. Found
    // with 7 names no button and is treated like not found.
    host_.answers[9] = c.providerFound;
    host_.providerValue = c.providerValue;
    Open({record});
    SetValue(c.stored);
    if (c.locked) {
      UISheetState* state = Lock();
      // The lock has to be in place before the refresh, because that is where the group is
      // disabled and its stored value kept.
      AddLockedControl(state, kFirstRadio);
      Unlock();
    }
    // Reading the change flag also clears it, so the check after the refresh sees only what the
    // refresh did.
    Changed();
    Refresh();
    EXPECT_EQ(CheckedRadio(), c.checked);
    EXPECT_EQ(Value(), c.storedAfter);
    EXPECT_EQ(Changed(), c.changed);
    // Enabled states are compared for visible groups; for the hidden row it is enough that the
    // first button is not shown.
    if (c.hideCondition == 0) {
      for (int k = 0; k < 3; ++k)
        EXPECT_EQ(IsWindowEnabled(Control(kFirstRadio + k)) != FALSE, c.enabled[k]) << k;
    } else {
      EXPECT_FALSE(IsWindowVisible(Control(kFirstRadio)));
    }
    TearDown();
    SetUp();
  }
}

TEST_F(ButtonControlTest, RadioClicksHelpAndOwnership) {
  UIControlRecord record = MakeRecord(4, kFirstRadio);
  record.nEntries = 3;
  record.iValueOffset = kValue;
  record.iHelpStringId = kRadioHelp;
  Open({record});
  Refresh();
  Changed();
  // Puts the focus on another button first, so that the check below shows the click moving it.
  SetFocus(Control(kFirstRadio));
  EXPECT_EQ(Command(1112, BN_CLICKED), 1);
  // 1112 is the third button of the group that starts at 1110, hence the value 2.
  EXPECT_EQ(Value(), 2);
  EXPECT_TRUE(Changed());
  EXPECT_EQ(CheckedRadio(), 2);
  EXPECT_EQ(GetFocus(), Control(1112));
  // The value is already 2, so a second click changes nothing and answers 0. A focus notification
  // is ignored too.
  EXPECT_EQ(Command(1112, BN_CLICKED), 0);
  EXPECT_EQ(Command(1111, BN_SETFOCUS), 0);
  EXPECT_FALSE(Changed());
  UISheetState* state = Lock();
  // Three entries make the group own the ids 1110 to 1112; 1113 is the first one past it.
  EXPECT_EQ(ControlOwnsControl(&records_[0], state, 1112), 1);
  EXPECT_EQ(ControlOwnsControl(&records_[0], state, 1113), 0);
  // Each button has its own help string, found by adding its index: 1111 is index 1.
  EXPECT_EQ(ControlGetHelpText(dialog_, &records_[0], state, 1111, nullptr), kRadioHelp + 1);
  UIControlRecord noHelp = records_[0];
  // With this id no index is added, and the answer is 0 for no help.
  noHelp.iHelpStringId = 0xFFFE;
  EXPECT_EQ(ControlGetHelpText(dialog_, &noHelp, state, 1111, nullptr), 0);
  Unlock();
}

TEST_F(ButtonControlTest, RadioClickWithAnEventGoesToTheHostWithTheClickedId) {
  UIControlRecord record = MakeRecord(4, kFirstRadio, 31);
  record.nEntries = 3;
  record.iValueOffset = kValue;
  LONG_PTR clicked = 0;
  host_.onEvent = [&](UIHostEvent* event) {
    // Opening and refreshing raise other events as well; answering 0 leaves those to the type.
    if (event->code != UIEV_CHANGED) return LONG_PTR{0};
    // For the radio group the pointer itself carries the clicked id, while controlId stays that of
    // the first button.
    clicked = reinterpret_cast<LONG_PTR>(event->extra);
    EXPECT_EQ(event->controlId, kFirstRadio);
    // The host asks for the default handling.
    return DefaultControlEvent(event);
  };
  Open({record});
  Changed();
  Command(1111, BN_CLICKED);
  EXPECT_EQ(clicked, 1111);
  // The default handling turned the clicked id into a value: 1111 less 1110.
  EXPECT_EQ(Value(), 1);
  EXPECT_TRUE(Changed());
}

// Without an event id each of the listed types counts the click itself. With one, the count
// depends on the host asking for the default handling, and type 19 does not count even then.
TEST_F(ButtonControlTest, PressCounting) {
  const struct {
    const char* name;
    LONG_PTR type;
    LONG_PTR eventId;
    bool hostAsksDefault;
    LONG afterClick;
  } cases[] = {
      {"19 without an event id counts", 19, 0, false, 1},
      {"19 with an event id never counts", 19, 40, true, 0},
      {"24 without an event id counts", 24, 0, false, 1},
      {"24 with an event id counts as the default", 24, 40, true, 1},
      {"24 with an event id the host takes", 24, 40, false, 0},
      {"25 with an event id counts as the default", 25, 40, true, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each type is tried on its own button of the page.
    LONG_PTR id = c.type == 25 ? kBitmapButton : c.type == 24 ? kCountButton : kPushButton;
    UIControlRecord record = MakeRecord(c.type, id, c.eventId);
    record.iValueOffset = kValue;
    host_.onEvent = [&](UIHostEvent* event) -> LONG_PTR {
      if (event->code != UIEV_CHANGED) return 0;
      EXPECT_EQ(reinterpret_cast<LONG_PTR>(event->extra), id);
      // The comma expression stores 0 as the result and returns 1, so the host has taken the event
      // and nothing is counted.
      if (!c.hostAsksDefault) return event->result = 0, 1;
      return DefaultControlEvent(event);
    };
    Open({record});
    Changed();
    Command(id, BN_CLICKED);
    EXPECT_EQ(Value(), c.afterClick);
    // The change flag has to go along with the count: set after a counted click and clear after
    // any other.
    EXPECT_EQ(Changed(), c.afterClick != 0);
    // Other notifications never count.
    Command(id, BN_SETFOCUS);
    EXPECT_EQ(Value(), c.afterClick);
    TearDown();
    SetUp();
  }
}

TEST_F(ButtonControlTest, ButtonEventsApplyDefaultAndDestroy) {
  UIControlRecord record = MakeRecord(19, kPushButton, 41);
  host_.onEvent = [](UIHostEvent* event) { return event->result = 1, LONG_PTR{1}; };
  Open({record});
  UISheetState* state = Lock();
  EXPECT_EQ(ControlApply(dialog_, &records_[0], state), 1);
  // Phase 0 answers 0 without asking the host, while phase 1 passes on the host's 1. That is why
  // the loop below finds the default event only once although the reset was called twice.
  EXPECT_EQ(ControlResetToDefault(dialog_, &records_[0], state, 0, nullptr), 0);
  EXPECT_EQ(ControlResetToDefault(dialog_, &records_[0], state, 1, nullptr), 1);
  ControlDestroy(dialog_, &records_[0], state);
  Unlock();
  // The init event was raised by opening the page, the other three by the calls above.
  for (LONG_PTR code : {UIEV_INIT, UIEV_APPLY, UIEV_DEFAULT, UIEV_DESTROY})
    EXPECT_EQ(host_.EventCount(41, code), 1) << code;
}

// Without an event id the click compares the check mark with the stored value, and stores and
// reports only a difference. With an event id the host's result becomes the answer and decides the
// change flag, and the type does not write the value: in the row where the host answers 1, the
// value stays 0 although the flag is set.
TEST_F(ButtonControlTest, CheckBoxClicksAndValues) {
  const struct {
    const char* name;
    LONG stored;
    bool checkedByUser;
    LONG_PTR eventId;
    LONG_PTR hostResult;
    LONG_PTR result;
    LONG after;
    bool changed;
  } cases[] = {
      {"checking stores 1", 0, true, 0, 0, 1, 1, true},
      {"unchecking stores 0", 1, false, 0, 0, 1, 0, true},
      {"no change", 1, true, 0, 0, 0, 1, false},
      {"with an event id the host decides", 0, true, 50, 1, 1, 0, true},
      {"with an event id the host refuses", 0, true, 50, 0, 0, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    UIControlRecord record = MakeRecord(7, kCheckBox, c.eventId);
    record.iValueOffset = kValue;
    host_.onEvent = [&](UIHostEvent* event) -> LONG_PTR {
      if (event->code != UIEV_CHANGED) return 0;
      // Here extra points to the control id and must be dereferenced; the radio group and the push
      // buttons put the id into the pointer itself.
      EXPECT_EQ(*static_cast<const LONG_PTR*>(event->extra), kCheckBox);
      event->result = c.hostResult;
      return 1;
    };
    Open({record});
    SetValue(c.stored);
    Refresh();
    EXPECT_EQ(IsDlgButtonChecked(dialog_, kCheckBox), c.stored ? BST_CHECKED : BST_UNCHECKED);
    // Sets the check mark without raising a notification, so the click that follows finds the box
    // as a user would have left it.
    CheckDlgButton(dialog_, kCheckBox, c.checkedByUser ? BST_CHECKED : BST_UNCHECKED);
    Changed();
    EXPECT_EQ(Command(kCheckBox, BN_CLICKED), c.result);
    EXPECT_EQ(Value(), c.after);
    EXPECT_EQ(Changed(), c.changed);
    TearDown();
    SetUp();
  }
}

TEST_F(ButtonControlTest, DisabledCheckBoxStillShowsItsValue) {
  UIControlRecord record = MakeRecord(7, kCheckBox);
  record.iValueOffset = kValue;
  // The condition -1 holds at every refresh, so the box is disabled; its mark must still follow
  // the value.
  record.iDisableCond = -1;
  Open({record});
  SetValue(1);
  Refresh();
  EXPECT_EQ(IsDlgButtonChecked(dialog_, kCheckBox), BST_CHECKED);
  EXPECT_FALSE(IsWindowEnabled(Control(kCheckBox)));
}

TEST_F(ButtonControlTest, BitmapButtonSendsItsBitmapListOrAsksTheHost) {
  // The first list is refused by its rule, so the bitmaps must come from the second.
  UIListEntry entries[] = {{kTwoButtonBitmaps, kNeverRule}, {kButtonBitmaps, -1}};
  UIControlRecord record = MakeRecord(25, kBitmapButton);
  record.nEntries = 2;
  record.pEntries = entries;
  Open({record});
  InitLater();
  // The button class keeps the pointer to its state in the window's extra bytes at offset 0.
  auto* button = reinterpret_cast<OwnerButtonState*>(GetWindowLongPtrW(Control(kBitmapButton), 0));
  ASSERT_NE(button, nullptr);
  EXPECT_NE(button->normal, nullptr);
  EXPECT_NE(button->pressed, nullptr);
  EXPECT_NE(button->focusedBitmap, nullptr);
  // A new page gives a new button window, so no bitmap of the first half can be mistaken for one
  // of the second.
  TearDown();
  SetUp();
  record.iEventId = 60;
  Open({record});
  InitLater();
  // At the page's creation and at the later Init.
  EXPECT_EQ(host_.EventCount(60, UIEV_FILL), 2);
  button = reinterpret_cast<OwnerButtonState*>(GetWindowLongPtrW(Control(kBitmapButton), 0));
  // The record still has its bitmap list, but with an event id the host is asked instead, and this
  // one sets nothing.
  EXPECT_EQ(button->normal, nullptr);
}

}  // namespace
