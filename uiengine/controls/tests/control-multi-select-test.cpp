// The multi-select list type on the controls page with the host double as the host that lists
// the entries through the fill event's callback: the block's slots, entry 0's exclusivity, the
// limit of the value's length, stored values chosen again and the block's room.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "uiengine/controls/control-type-internal.h"
#include "uiengine/controls/control-multi-select-internal.h"
#include "uiengine/controls/tests/control-page-fixture.h"
#include "uiengine/sheet/value-store-internal.h"

namespace {

// Slot i of the record's value is the LONG at kValue + 4 * i, so a length of 3 uses the offsets
// 0x100, 0x104 and 0x108.
constexpr LONG kValue = 0x100;
const UIListEntry kNothingChosen[] = {{kNothingChosenText, 0}};

using EntryCallback = LONG_PTR(CALLBACK*)(MultiSelectFillEvent*, const MultiSelectHostEntry*);

// Open builds the page, the block and the first fill. Toggle plays the user, Store bypasses the
// list, and Stored and Selected read the two sides that must agree: the value's slots and the
// list's selection.
class MultiSelectTest : public ControlPageTest {
 protected:
  void SetUp() override {
    ControlPageTest::SetUp();
    host_.onEvent = [this](UIHostEvent* event) -> LONG_PTR {
      // The answer travels in event->result; the handler itself returns 1 even when that answer is
      // 0.
      if (event->code == UIEV_QUERYFILL) return event->result = queryAnswer_, 1;
      if (event->code != UIEV_FILL) return 0;
      auto callback = reinterpret_cast<EntryCallback>(host_.eventContext);
      EXPECT_NE(callback, nullptr);
      // The fill event must carry the address of the sheet state, so state_ has to be set before
      // the first fill runs.
      EXPECT_EQ(event->readOnly, reinterpret_cast<LONG_PTR>(state_));
      for (const auto& [value, text] : hostEntries_) {
        // An entry is a LONG followed directly by zero-terminated UTF-16 text: "Stapler" takes 4 +
        // 8 * 2 = 20 bytes. The zeroed buffer supplies the terminator, and it dies with this pass
        // of the loop, so a pointer into it is good only during the callback.
        std::vector<BYTE> entry(sizeof(LONG) + (text.size() + 1) * sizeof(WCHAR), 0);
        memcpy(entry.data(), &value, sizeof value);
        memcpy(entry.data() + sizeof(LONG), text.c_str(), text.size() * sizeof(WCHAR));
        taken_ += static_cast<int>(callback(reinterpret_cast<MultiSelectFillEvent*>(event),
                                            reinterpret_cast<MultiSelectHostEntry*>(entry.data())));
      }
      return 1;
    };
  }
  void Open(LONG_PTR length, bool withEntry = true) {
    UIControlRecord record = MakeRecord(14, kMultiSelectList);
    record.iValueOffset = kValue;
    record.iLength = length;
    record.fHasValue = 1;
    record.nEntries = withEntry ? 1 : 0;
    record.pEntries = withEntry ? kNothingChosen : nullptr;
    OpenSheet({record}, kControlsPage);
    // The block must exist before Refresh, because a list without it does not fill.
    EXPECT_EQ(AllocMultiSelectBuffer(Control(kMultiSelectList)), 1);
    state_ = Lock();
    Unlock();
    Refresh();
  }
  // The user toggles an item of the list, which then tells its parent.
  LONG_PTR Toggle(int index) {
    HWND list = Control(kMultiSelectList);
    // LB_GETSEL gives a positive number for a selected item, so the comparison yields the opposite
    // state. LB_SETSEL sends no LBN_SELCHANGE by itself, which is why the command is passed on by
    // hand below.
    SendMessageW(list, LB_SETSEL, SendMessageW(list, LB_GETSEL, index, 0) <= 0, index);
    UISheetState* state = Lock();
    LONG_PTR result =
        ControlCommand(dialog_, &records_[0], state, kMultiSelectList, LBN_SELCHANGE, 0);
    Unlock();
    return result;
  }
  std::vector<LONG> Stored() {
    std::vector<LONG> values;
    UISheetState* state = Lock();
    for (LONG_PTR i = 0; i < records_[0].iLength; ++i)
      values.push_back(ReadValue(state, kValue + 4 * i));
    Unlock();
    return values;
  }
  // Writes the slots behind the list's back; the selection follows at the next Refresh. The caller
  // must not pass more values than the record's length.
  void Store(std::vector<LONG> values) {
    UISheetState* state = Lock();
    for (size_t i = 0; i < values.size(); ++i)
      WriteValue(state, kValue + 4 * static_cast<LONG>(i), values[i]);
    Unlock();
  }
  std::vector<int> Selected() {
    std::vector<int> selected;
    HWND list = Control(kMultiSelectList);
    LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
    for (int i = 0; i < count; ++i)
      if (SendMessageW(list, LB_GETSEL, i, 0) > 0) selected.push_back(i);
    return selected;
  }

  // With the record's own entry at index 0, the host's entry at index i has the value 10 * i.
  std::vector<std::pair<LONG, std::u16string>> hostEntries_ = {
      {10, u"Stapler"}, {20, u"Puncher"}, {30, u"Folder"}, {40, u"Binder"}, {50, u"Trimmer"}};
  LONG_PTR queryAnswer_ = 0;
  int taken_ = 0;
  UISheetState* state_ = nullptr;
};

TEST_F(MultiSelectTest, TheBlocksSlotsNeedASheet) {
  HWND lonely = CreateWindowExW(0, u"STATIC", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                nullptr, nullptr);
  EXPECT_EQ(AllocMultiSelectBuffer(lonely), 0);
  EXPECT_EQ(FreeMultiSelectBuffer(lonely), 0);
  DestroyWindow(lonely);
  Open(3);
  UISheetState* state = Lock();
  auto* block = static_cast<MultiSelectBlock*>(state->multiSelectBlock);
  Unlock();
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block->stateWord, 1);
  // Asking again through the dialog's handle instead of the list's reuses the block and moves
  // stateWord from 1 to 2.
  EXPECT_EQ(AllocMultiSelectBuffer(dialog_), 1);
  state = Lock();
  EXPECT_EQ(state->multiSelectBlock, block);
  Unlock();
  EXPECT_EQ(block->stateWord, 2);
  // One call empties the slot although stateWord is 2, so frees need not match allocations. The
  // block pointer is not read after this.
  EXPECT_EQ(FreeMultiSelectBuffer(dialog_), 1);
  state = Lock();
  EXPECT_EQ(state->multiSelectBlock, nullptr);
  Unlock();
  // Without the block the list neither fills nor answers.
  EXPECT_EQ(Toggle(1), 0);
}

TEST_F(MultiSelectTest, EntryZeroIsExclusiveBothWays) {
  Open(3);
  EXPECT_EQ(SendMessageW(Control(kMultiSelectList), LB_GETCOUNT, 0, 0), 6);
  EXPECT_EQ(Selected(), (std::vector<int>{0}));
  // Choosing Puncher beside entry 0 deselects entry 0; the unused slots behind 20 are zero.
  EXPECT_EQ(Toggle(2), 1);
  EXPECT_EQ(Selected(), (std::vector<int>{2}));
  EXPECT_EQ(Stored(), (std::vector<LONG>{20, 0, 0}));
  EXPECT_EQ(Toggle(4), 1);
  EXPECT_EQ(Stored(), (std::vector<LONG>{20, 40, 0}));
  EXPECT_EQ(Toggle(0), 1);
  EXPECT_EQ(Selected(), (std::vector<int>{0}));
  EXPECT_EQ(Stored(), (std::vector<LONG>{0, 0, 0}));
}

TEST_F(MultiSelectTest, TheLengthLimitsTheChoiceAndTheLastDeselectedChoosesNothing) {
  Open(3);
  for (int index : {1, 2, 3}) Toggle(index);
  EXPECT_EQ(Stored(), (std::vector<LONG>{10, 20, 30}));
  // A fourth choice does not fit three slots: 10 leaves the front, the rest move up and 40 takes
  // the last slot.
  Toggle(4);
  EXPECT_EQ(Stored(), (std::vector<LONG>{20, 30, 40}));
  EXPECT_EQ(Selected(), (std::vector<int>{2, 3, 4}));
  for (int index : {2, 3}) Toggle(index);
  EXPECT_EQ(Stored(), (std::vector<LONG>{40, 0, 0}));
  EXPECT_EQ(Toggle(4), 1);
  EXPECT_EQ(Stored(), (std::vector<LONG>{0, 0, 0}));
  EXPECT_EQ(Selected(), (std::vector<int>{0}));
  EXPECT_EQ(Toggle(0), 0);  // deselecting entry 0 chooses it again
  EXPECT_EQ(Selected(), (std::vector<int>{0}));
}

TEST_F(MultiSelectTest, StoredValuesTheHostNoLongerListsAreDropped) {
  Open(4);
  // 99 matches no entry. The refresh selects indices 3 and 1 and leaves the slots alone; the next
  // toggle rewrites them, keeping 30 before 10 as stored, not in list order, and appending 50.
  Store({30, 99, 10, 0});
  Refresh();
  EXPECT_EQ(Selected(), (std::vector<int>{1, 3}));
  EXPECT_EQ(Stored(), (std::vector<LONG>{30, 99, 10, 0}));
  Toggle(5);
  EXPECT_EQ(Stored(), (std::vector<LONG>{30, 10, 50, 0}));
}

TEST_F(MultiSelectTest, ANonzeroQueryKeepsTheEntries) {
  Open(3);
  EXPECT_EQ(host_.EventCount(0, UIEV_FILL), 1);
  queryAnswer_ = 1;
  // The changed entries would show as a count of 2 if a refresh refilled the list while the answer
  // is nonzero.
  hostEntries_ = {{70, u"Other"}};
  Refresh();
  Refresh();
  EXPECT_EQ(host_.EventCount(0, UIEV_FILL), 1);
  EXPECT_EQ(SendMessageW(Control(kMultiSelectList), LB_GETCOUNT, 0, 0), 6);
  // A zero answer rebuilds: once at this refresh, and without asking at the next.
  queryAnswer_ = 0;
  Refresh();
  EXPECT_EQ(host_.EventCount(0, UIEV_FILL), 2);
  EXPECT_EQ(SendMessageW(Control(kMultiSelectList), LB_GETCOUNT, 0, 0), 2);
}

TEST_F(MultiSelectTest, TheBlockHoldsTwoHundredFiftySixEntries) {
  hostEntries_.clear();
  for (LONG i = 1; i <= 300; ++i)
    hostEntries_.push_back({i, u"An entry text that is longer than forty-one characters " +
                                   std::u16string(1, static_cast<WCHAR>(u'A' + i % 26))});
  // The length of 300 keeps the value from being the limit, and without the record's own entry the
  // host's entries have the block's 256 places to themselves.
  Open(300, false);
  EXPECT_EQ(taken_, 256);
  EXPECT_EQ(SendMessageW(Control(kMultiSelectList), LB_GETCOUNT, 0, 0), 256);
  // The full text has 56 characters, so even an uncut one would fit here and fail the check rather
  // than overrun the buffer.
  WCHAR text[64] = {};
  SendMessageW(Control(kMultiSelectList), LB_GETTEXT, 0, reinterpret_cast<LPARAM>(text));
  EXPECT_EQ(std::u16string(text).size(), 41u);
}

TEST_F(MultiSelectTest, DefaultsReplaceTheChosenValues) {
  Open(3);
  Toggle(1);
  UISheetState* state = Lock();
  EXPECT_EQ(ControlResetToDefault(dialog_, &records_[0], state, 1, nullptr), 0);
  // The phase with 0 turns {10, 0, 0} into zeros and answers 1; repeated, it finds nothing to
  // change and answers 0.
  EXPECT_EQ(ControlResetToDefault(dialog_, &records_[0], state, 0, nullptr), 1);
  EXPECT_EQ(ControlResetToDefault(dialog_, &records_[0], state, 0, nullptr), 0);
  Unlock();
  EXPECT_EQ(Stored(), (std::vector<LONG>{0, 0, 0}));
}

}  // namespace
