// Run-time edits: string overrides, list edits on the sheet's copy of a page's records, new
// conditions and the dependent offsets rebuilt from them; the host's records and other sheets
// stay as they were.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include <platform/testing.h>

#include "shared/rule-stream.h"
#include "uiengine/core/core-heap-internal.h"
#include "uiengine/controls/control-record-internal.h"
#include "uiengine/controls/control-type-internal.h"
#include "uiengine/sheet/list-edit-internal.h"
#include "uiengine/testing/sheet-fixture.h"
#include "uiengine/core/text-lookup-internal.h"
#include "uiengine/sheet/value-store-internal.h"

namespace {

// Edits control records of an open sheet at run time and checks three things: what the edit
// answers, what the sheet's own copy then holds, and that the host's arrays are unchanged. The
// fixture opens a sheet on two records, and several tests add a third whose entries have another
// layout. Edits take the dialog window, while the checks lock the sheet's state, look at the
// copied records and unlock again. Rules in the entries matter because the settings they read end
// up in offset lists closed by -1. One test feeds rules straight to the collector of those
// offsets, and the last covers string overrides.
const ModelRuleStream kReads4010[] = {0x4010, 2, kRuleEqual, kRuleEnd};
// Operands come before their operator: two settings, then the And. A list rebuilt from this rule
// must therefore hold 0x8100 and 0x8104, in that order.
const ModelRuleStream kReads100[] = {0x8100, 0x8104, kRuleAnd, kRuleEnd};
// An entry keeps its condition in an integer field, so the rule's address is stored as a number. 0
// in that field stands for no rule. The rule must outlive the entries that refer to it.
LONG_PTR Rule(const ModelRuleStream* rule) { return reinterpret_cast<LONG_PTR>(rule); }

// Only the entry with id 2 carries a rule. The ids 1, 2, 3 make the order after an edit easy to
// read, and the array's address is compared later to show that the host's record still points
// here.
const UIListEntry kThree[] = {{1, 0}, {2, Rule(kReads100)}, {3, 0}};

// Opens a sheet on records_[0], the duplex box with the three entries, and records_[1], the staple
// box with an empty list. No edit has been made when a test body starts, so a test can still
// change the host's records before its first edit.
class ListEditTest : public SheetTest {
 protected:
  void SetUp() override {
    // The base fixture is set up first, since making the records and opening the sheet build on
    // it.
    SheetTest::SetUp();
    UIControlRecord list = MakeRecord(1001, kSampleDuplexBox);
    list.nEntries = 3;
    list.pEntries = kThree;
    UIControlRecord empty = MakeRecord(1001, kSampleStapleBox);
    OpenSheet({list, empty});
  }
  // The string ids of the sheet's copy of a record's list.
  std::vector<LONG_PTR> EditedIds(int controlId) {
    // The ids are copied into the vector while the sheet is locked, because the records belong to
    // its state. A control that is not on the page matches no record and gives an empty vector, as
    // the last case of the table test expects.
    UISheetState* state = Lock();
    UIControlRecord* records;
    LONG_PTR count = GetEditablePageRecords(state, kSampleDialog, &records);
    std::vector<LONG_PTR> ids;
    for (LONG_PTR i = 0; i < count; ++i) {
      if (records[i].iCtrlId != controlId) continue;
      auto* entries = static_cast<const UIListEntry*>(records[i].pEntries);
      for (LONG_PTR j = 0; j < records[i].nEntries; ++j) ids.push_back(entries[j].stringId);
    }
    Unlock();
    return ids;
  }
};

// Positions count from 0, and the edits treat the ends differently. Insert appends for -1 and for
// a position past the end. Replace needs an existing entry. Delete fails at -1 but answers 1 past
// the end and changes nothing.
TEST_F(ListEditTest, ListEditsWorkOnTheSheetsCopy) {
  const UIListEntry added{9, 0};
  enum Edit { kInsert, kReplace, kDelete };
  const struct {
    const char* what;
    Edit edit;
    int control;
    LONG position;
    LONG_PTR answer;
    // The whole list expected after the edit, also when the edit fails. For an insert of 9 at
    // position 1, the entries 1, 2, 3 become 1, 9, 2, 3.
    std::vector<LONG_PTR> ids;
  } cases[] = {
      {"insert into an empty list", kInsert, kSampleStapleBox, 0, 1, {9}},
      {"insert at -1 appends", kInsert, kSampleDuplexBox, -1, 1, {1, 2, 3, 9}},
      {"insert before the second", kInsert, kSampleDuplexBox, 1, 1, {1, 9, 2, 3}},
      {"insert past the end appends", kInsert, kSampleDuplexBox, 7, 1, {1, 2, 3, 9}},
      {"replace the second", kReplace, kSampleDuplexBox, 1, 1, {1, 9, 3}},
      {"replace past the end fails", kReplace, kSampleDuplexBox, 3, 0, {1, 2, 3}},
      {"replace at -1 fails", kReplace, kSampleDuplexBox, -1, 0, {1, 2, 3}},
      {"delete the first", kDelete, kSampleDuplexBox, 0, 1, {2, 3}},
      {"delete the last", kDelete, kSampleDuplexBox, 2, 1, {1, 2}},
      {"delete past the end changes nothing", kDelete, kSampleDuplexBox, 5, 1, {1, 2, 3}},
      {"delete at -1 fails", kDelete, kSampleDuplexBox, -1, 0, {1, 2, 3}},
      {"an unknown control", kInsert, 4711, 0, 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Throws the sheet's state away and makes a new one from the entry, so the case starts from
    // the host's list again. Otherwise edits would add up: the second insert into the duplex box
    // would begin with 1, 2, 3, 9.
    DestroySheetState(dialog_);
    ASSERT_NE(GetSheetState(dialog_, &entry_), nullptr);
    // Pairs with the GetSheetState call above, which was needed only to create the state. The
    // edits below find it through the window.
    ReleaseSheetState(dialog_);
    // The 0 before the position selects the control's own list, as opposed to a sub-list of one of
    // its entries.
    LONG_PTR answer =
        c.edit == kInsert
            ? InsertControlListEntry(dialog_, kSampleDialog, c.control, 0, c.position, &added)
        : c.edit == kReplace
            ? ReplaceControlListEntry(dialog_, kSampleDialog, c.control, 0, c.position, &added)
            : DeleteControlListEntry(dialog_, kSampleDialog, c.control, 0, c.position);
    EXPECT_EQ(answer, c.answer);
    EXPECT_EQ(EditedIds(c.control), c.ids);
  }
  // The host's records are as they were.
  EXPECT_EQ(records_[0].nEntries, 3);
  // The address is compared too, because an edit must give the copy a new array and leave the
  // host's pointer alone.
  EXPECT_EQ(records_[0].pEntries, kThree);
  EXPECT_EQ(records_[1].pEntries, nullptr);
}

// A window without a sheet, a template id the sheet does not know and a control id missing from
// the page each make an edit answer 0.
TEST_F(ListEditTest, EditsNeedASheetAKnownPageAndAControl) {
  const UIListEntry added{9, 0};
  // This window never gets a sheet state, so the edit has nothing to work on although page and
  // control ids are good.
  HWND lonely = CreateWindowExW(0, u"STATIC", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                nullptr, nullptr);
  EXPECT_EQ(InsertControlListEntry(lonely, kSampleDialog, kSampleDuplexBox, 0, 0, &added), 0);
  EXPECT_EQ(InsertControlListEntry(dialog_, 4242, kSampleDuplexBox, 0, 0, &added), 0);
  EXPECT_EQ(SetControlHideCondition(dialog_, kSampleDialog, 4711, 0, nullptr), 0);
  EXPECT_EQ(HideAndDisableControl(dialog_, 4242, kSampleDuplexBox), 0);
  DestroyWindow(lonely);
}

TEST_F(ListEditTest, ADialogOfTheDialogListIsEditedToo) {
  UIControlRecord dialogRecord = MakeRecord(1001, 77);
  PageDescriptor dialog{};
  dialog.page.templateId = 0x20033;
  dialog.page.controlCount = 1;
  dialog.page.controls = &dialogRecord;
  // The template 0x20033 is offered through the host's dialog list and is not the sheet's own
  // page, so the edit has to look there as well.
  host_.dialogList = {1, &dialog, 0, nullptr};
  EXPECT_EQ(HideAndDisableControl(dialog_, 0x20033, 77), 1);
  EXPECT_EQ(dialogRecord.iHideCond, 0);  // the host's record untouched
  UISheetState* state = Lock();
  const UIControlRecord* records;
  // The lookup is given the host's page, whose pointer still leads to the untouched record, yet it
  // must return the sheet's copy, where the hide condition is now -1.
  EXPECT_EQ(GetPageControlRecords(nullptr, state, &dialog.page, &records), 1);
  EXPECT_EQ(records[0].iHideCond, -1);
  Unlock();
}

// Sub-list 0 means the record's own list, so sub-list 1 is groups[1], and 2 is past the end of the
// two groups. Traced through: 11, 12 becomes 13, 11, 12 by the insert at 0, the delete at 5 fails,
// and the replace at 2 leaves 13, 11, 13.
TEST_F(ListEditTest, SubListsEditTheItemsOfOneGroupedEntry) {
  const UIListEntry items[] = {{11, 0}, {12, 0}};
  UIGroupedListEntry groups[2] = {};
  groups[0] = {2, items, -1, 0, {}};
  groups[1] = {2, items, -1, 0, {}};
  UIControlRecord view = MakeRecord(12, kSampleCopiesEdit);
  view.nEntries = 2;
  view.pEntries = groups;
  records_.push_back(view);
  // The push may have moved the vector's storage, so the descriptor needs the new address as well
  // as the new count. This has to happen before the first edit, which copies the page's records.
  descriptor_.page.controlCount = 3;
  descriptor_.page.controls = records_.data();
  const UIListEntry added{13, Rule(kReads4010)};
  // The own list of a grouped record holds the groups themselves, not pairs.
  EXPECT_EQ(InsertControlListEntry(dialog_, kSampleDialog, kSampleCopiesEdit, 0, 0, &added), 0);
  EXPECT_EQ(InsertControlListEntry(dialog_, kSampleDialog, kSampleCopiesEdit, 1, 0, &added), 1);
  EXPECT_EQ(InsertControlListEntry(dialog_, kSampleDialog, kSampleCopiesEdit, 2, 0, &added), 0);
  // Unlike a delete past the end of a plain control list, which answers 1, this one answers 0.
  EXPECT_EQ(DeleteControlListEntry(dialog_, kSampleDialog, kSampleCopiesEdit, 1, 5), 0);
  EXPECT_EQ(ReplaceControlListEntry(dialog_, kSampleDialog, kSampleCopiesEdit, 1, 2, &added), 1);
  UISheetState* state = Lock();
  UIControlRecord* records;
  ASSERT_EQ(GetEditablePageRecords(state, kSampleDialog, &records), 3);
  auto* edited = static_cast<const UIGroupedListEntry*>(records[2].pEntries);
  ASSERT_EQ(edited[1].itemCount, 3);
  auto* editedItems = static_cast<const UIListEntry*>(edited[1].items);
  EXPECT_EQ(editedItems[0].stringId, 13);
  EXPECT_EQ(editedItems[1].stringId, 11);
  EXPECT_EQ(editedItems[2].stringId, 13);
  // The group that was not edited still shares the host's item array; only the edited group got a
  // list of its own.
  EXPECT_EQ(edited[0].items, items);
  // The item's rule made its offset a dependent of the record.
  ASSERT_NE(records[2].pDependOffsets, nullptr);
  // Two items now carry the rule that reads 0x4010, the inserted one and the replacement, but the
  // offset is listed once before the closing -1.
  EXPECT_EQ(records[2].pDependOffsets[0], 0x4010);
  EXPECT_EQ(records[2].pDependOffsets[1], -1);
  // And of the edited group's own list, in its fifth field; the other group reads nothing.
  auto* own = reinterpret_cast<const LONG_PTR*>(edited[1].typeFields[0]);
  // The field is an integer that holds the list's address, hence the cast. 0 stands for no list,
  // as in the other group.
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own[0], 0x4010);
  EXPECT_EQ(own[1], -1);
  EXPECT_EQ(edited[0].typeFields[0], 0);
  Unlock();
  // The count in the host's array is still 2 while the copy has 3, so the groups themselves were
  // copied and not just the items.
  EXPECT_EQ(groups[1].itemCount, 2);
}

// An option list's entries are options whose string pairs carry no conditions: sub-list k edits
// option k's pairs, and the dependents come from the options' conditions alone, the options' own
// offset lists staying as authored.
TEST_F(ListEditTest, AnOptionListsSubListsAreItsOptionsStringPairs) {
  // The second fields look like a rule and an offset on purpose. If they were taken for
  // conditions, 0x8100 and 0x8104 would turn up among the dependents checked below.
  const UIListEntry strings[] = {{11, Rule(kReads100)}, {12, 0x8200}};
  const LONG_PTR authored[] = {0x8300, -1};
  OptionEntry options[2] = {};
  options[0].stringCount = 2;
  options[0].strings = strings;
  options[0].condition = Rule(kReads4010);
  options[0].dependentOffsets = authored;
  options[1].stringCount = 2;
  options[1].strings = strings;
  // A condition of -1 is no address of a rule, so this option adds no offset and the record's list
  // comes from the first option alone.
  options[1].condition = -1;
  UIControlRecord tree = MakeRecord(35, kSampleCopiesEdit);
  tree.nEntries = 2;
  tree.pEntries = options;
  records_.push_back(tree);
  descriptor_.page.controlCount = 3;
  descriptor_.page.controls = records_.data();
  const UIListEntry added{13, Rule(kReads100)};
  EXPECT_EQ(InsertControlListEntry(dialog_, kSampleDialog, kSampleCopiesEdit, 0, 0, &added), 0);
  // Position 2 is just past the two pairs of options[1], so the new pair becomes the third.
  EXPECT_EQ(InsertControlListEntry(dialog_, kSampleDialog, kSampleCopiesEdit, 1, 2, &added), 1);
  // A null condition is accepted and answers 1. It brings no offset of its own, so 0x4010 remains
  // the only dependent.
  EXPECT_EQ(SetControlHideCondition(dialog_, kSampleDialog, kSampleCopiesEdit, 0, nullptr), 1);
  UISheetState* state = Lock();
  UIControlRecord* records;
  ASSERT_EQ(GetEditablePageRecords(state, kSampleDialog, &records), 3);
  auto* edited = static_cast<const OptionEntry*>(records[2].pEntries);
  ASSERT_EQ(edited[1].stringCount, 3);
  EXPECT_EQ(edited[1].strings[2].stringId, 13);
  EXPECT_EQ(edited[0].strings, strings);
  ASSERT_NE(records[2].pDependOffsets, nullptr);
  EXPECT_EQ(records[2].pDependOffsets[0], 0x4010);
  EXPECT_EQ(records[2].pDependOffsets[1], -1);
  EXPECT_EQ(edited[0].dependentOffsets, authored);
  // Editing the option's strings does not create an offset list for it, in contrast to a grouped
  // entry, which gets one.
  EXPECT_EQ(edited[1].dependentOffsets, nullptr);
  Unlock();
}

// The HTML view's entries hold nodes whose children are no pairs: no sub-list of it is edited.
TEST_F(ListEditTest, NoSubListOfAnHtmlViewIsEdited) {
  const UIListEntry items[] = {{11, 0}, {12, 0}};
  UIGroupedListEntry groups[2] = {};
  groups[0] = {2, items, -1, 0, {}};
  groups[1] = {2, items, -1, 0, {}};
  // The groups are built just as in the grouped test above, so the refusal comes from the record's
  // type, 45 here and 12 there.
  UIControlRecord view = MakeRecord(45, kSampleCopiesEdit);
  view.nEntries = 2;
  view.pEntries = groups;
  records_.push_back(view);
  descriptor_.page.controlCount = 3;
  descriptor_.page.controls = records_.data();
  const UIListEntry added{13, 0};
  for (LONG subList : {0, 1})
    EXPECT_EQ(InsertControlListEntry(dialog_, kSampleDialog, kSampleCopiesEdit, subList, 0, &added),
              0);
  // Position 0 exists in groups[1], so it is not the position that makes this fail.
  EXPECT_EQ(DeleteControlListEntry(dialog_, kSampleDialog, kSampleCopiesEdit, 1, 0), 0);
}

TEST_F(ListEditTest, ANewHideConditionMakesItsSettingADependent) {
  EXPECT_EQ(SetControlHideCondition(dialog_, kSampleDialog, kSampleStapleBox, 0, kReads4010), 1);
  UISheetState* state = Lock();
  const UIControlRecord* record = FindControlRecord(nullptr, state, &page_, kSampleStapleBox);
  ASSERT_NE(record, nullptr);
  EXPECT_NE(record, &records_[1]);
  // Checked before the write, to show that the change reported afterwards comes from the setting
  // the rule reads.
  EXPECT_EQ(ControlIsChanged(record, state), 0);
  // Writing 2 does two jobs: it changes a dependent setting, and it makes the rule, 0x4010 equal
  // to 2, true so that the control gets hidden.
  WriteValue(state, 0x4010, 2);
  EXPECT_EQ(ControlIsChanged(record, state), 1);
  // And the rule now hides the control.
  ApplyControlConditions(dialog_, record, state);
  Unlock();
  EXPECT_FALSE(IsWindowVisible(Control(kSampleStapleBox)));
  EXPECT_EQ(records_[1].pDependOffsets, nullptr);
}

TEST_F(ListEditTest, HideAndDisableForcesTheValueWhenHidden) {
  // Set before the first edit, so that the sheet's copy of the record takes over the hidden value
  // and its offset.
  records_[1].iHiddenValue = 2;
  records_[1].iValueOffset = 0x10C;
  descriptor_.page.controls = records_.data();
  EXPECT_EQ(HideAndDisableControl(dialog_, kSampleDialog, kSampleStapleBox), 1);
  UISheetState* state = Lock();
  const UIControlRecord* record = FindControlRecord(nullptr, state, &page_, kSampleStapleBox);
  ApplyControlConditions(dialog_, record, state);
  // The forced hide condition alone is enough: applying the conditions stores the hidden value 2
  // at 0x10C, besides hiding and disabling the control.
  EXPECT_EQ(ReadValue(state, 0x10C), 2);
  Unlock();
  EXPECT_FALSE(IsWindowVisible(Control(kSampleStapleBox)));
  EXPECT_FALSE(IsWindowEnabled(Control(kSampleStapleBox)));
}

TEST_F(ListEditTest, ASecondSheetKeepsTheHostsRecords) {
  const UIListEntry added{9, 0};
  ASSERT_EQ(InsertControlListEntry(dialog_, kSampleDialog, kSampleDuplexBox, 0, 0, &added), 1);
  HWND other = CreateWindowExW(0, u"STATIC", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                               nullptr);
  // Passing the entry creates the second sheet's state from the same host data. The later call
  // with a null entry just finds it again.
  ASSERT_NE(GetSheetState(other, &entry_), nullptr);
  ReleaseSheetState(other);
  UISheetState* state = GetSheetState(other, nullptr);
  const UIControlRecord* record = FindControlRecord(nullptr, state, &page_, kSampleDuplexBox);
  // The second sheet has no edits, so the lookup returns the host's own record, the very address
  // and not an equal copy.
  EXPECT_EQ(record, &records_[0]);
  EXPECT_EQ(record->nEntries, 3);
  ReleaseSheetState(other);
  DestroySheetState(other);
  DestroyWindow(other);
  // Looked at after the other sheet is gone, so the first sheet's edit must not depend on it. The
  // 9 stands in front because it was inserted at position 0.
  EXPECT_EQ(EditedIds(kSampleDuplexBox), (std::vector<LONG_PTR>{9, 1, 2, 3}));
}

// The entry with id 2 and the appended one share a rule, so the offsets 0x8100 and 0x8104 are met
// twice. The list must hold them once, followed by -1.
TEST_F(ListEditTest, EntryConditionsBecomeDependentsWithoutDuplicates) {
  const UIListEntry added{9, Rule(kReads100)};
  ASSERT_EQ(InsertControlListEntry(dialog_, kSampleDialog, kSampleDuplexBox, 0, -1, &added), 1);
  UISheetState* state = Lock();
  const UIControlRecord* record = FindControlRecord(nullptr, state, &page_, kSampleDuplexBox);
  ASSERT_NE(record->pDependOffsets, nullptr);
  EXPECT_EQ(record->pDependOffsets[0], 0x8100);
  EXPECT_EQ(record->pDependOffsets[1], 0x8104);
  EXPECT_EQ(record->pDependOffsets[2], -1);
  Unlock();
}

TEST_F(ListEditTest, AFailedCopyLeavesTheRecordAsItWas) {
  using platform::testing::FaultSite;
  using platform::testing::ScopedFailNth;
  // Lists too long for the heap's free space, so that their copies make it grow.
  std::vector<UIListEntry> many(40000, UIListEntry{5, 0});
  UIGroupedListEntry groups[2] = {};
  groups[1] = {LONG_PTR(many.size()), many.data(), -1, 0, {}};
  UIControlRecord view = MakeRecord(12, kSampleCopiesEdit);
  view.nEntries = 2;
  view.pEntries = groups;
  records_[0].nEntries = LONG_PTR(many.size());
  records_[0].pEntries = many.data();
  records_.push_back(view);
  descriptor_.page.controlCount = 3;
  descriptor_.page.controls = records_.data();
  const UIListEntry added{9, 0};
  // The page's copy first, then the edits whose copies cannot be made.
  ASSERT_EQ(HideAndDisableControl(dialog_, kSampleDialog, kSampleStapleBox), 1);
  // Counted after the page's copy was made, so that its blocks belong to the starting figure and
  // only what a failed edit leaves behind would change it.
  int usedBlocks = CountCoreHeap(&uiCoreHeap).usedBlocks;
  {
    // The first commit of memory fails, so the heap cannot grow for the long list and the edit
    // answers 0. The fault ends with this block, and the next edit sets its own.
    ScopedFailNth fault(FaultSite::VirtualCommit, 1);
    EXPECT_EQ(InsertControlListEntry(dialog_, kSampleDialog, kSampleDuplexBox, 0, 0, &added), 0);
  }
  {
    ScopedFailNth fault(FaultSite::VirtualCommit, 1);
    // A sub-list edit needs copies of both the group array and the long item list. If the short
    // array is already copied when the long list fails, it has to be freed again.
    EXPECT_EQ(InsertControlListEntry(dialog_, kSampleDialog, kSampleCopiesEdit, 1, 0, &added), 0);
  }
  EXPECT_EQ(CountCoreHeap(&uiCoreHeap).usedBlocks, usedBlocks);  // no partial copy kept
  UISheetState* state = Lock();
  UIControlRecord* records;
  ASSERT_EQ(GetEditablePageRecords(state, kSampleDialog, &records), 3);
  // The records are the sheet's copy, but their entry pointers must still be the host's arrays. A
  // failed edit may not leave a pointer to a half-made list.
  EXPECT_EQ(records[0].pEntries, many.data());
  EXPECT_EQ(records[2].pEntries, groups);
  Unlock();
  // Without the fault the same edit succeeds.
  EXPECT_EQ(InsertControlListEntry(dialog_, kSampleDialog, kSampleCopiesEdit, 1, 0, &added), 1);
}

TEST(CollectRuleOffsets, TheRuleFormatsOperandsAreFollowed) {
  const ModelRuleStream settingAndLiteral[] = {0x8100, 7, kRuleEqual, kRuleEnd};
  // The literal token takes the next value as its operand, so 0x8200 is passed over even though it
  // would count as a setting on its own.
  const ModelRuleStream literalOperand[] = {kRuleLiteral, 0x8200, kRuleEnd};
  // These two operators stand before their operand, and that operand names a setting, so both
  // offsets are collected.
  const ModelRuleStream lengthAndStore[] = {kRuleWideLength, 0x8300, kRuleStore, 0x8304, kRuleEnd};
  // A literal -10 after -41 does not end the rule.
  const ModelRuleStream literalEnd[] = {kRuleLiteral, kRuleEnd, 0x8400, kRuleEnd};
  const ModelRuleStream duplicates[] = {0x4010, 0xC008, 0x4010, kRuleOr, kRuleEnd};
  // The unknown token is passed over by itself, without an operand, so the 0x8500 after it still
  // counts as a setting.
  const ModelRuleStream unknownNegative[] = {-30, 0x8500, kRuleEnd};
  const struct {
    const char* what;
    const ModelRuleStream* rule;
    std::vector<LONG_PTR> offsets;
  } cases[] = {
      {"a setting and a literal", settingAndLiteral, {0x8100}},
      {"-41's operand is a literal", literalOperand, {}},
      {"-13 and -22 name settings", lengthAndStore, {0x8300, 0x8304}},
      {"a literal -10", literalEnd, {0x8400}},
      {"duplicates", duplicates, {0x4010, 0xC008}},
      {"a token that is no operator", unknownNegative, {0x8500}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Starts as an empty list, which is a lone -1 in the first place. The end mark must be there
    // before the collector is called.
    LONG_PTR list[16] = {-1};
    int count = CollectRuleOffsets(c.rule, list, 16, true);
    EXPECT_EQ(std::vector<LONG_PTR>(list, list + count), c.offsets);
    EXPECT_EQ(list[count], -1);
  }
  // The list stops one entry short of its capacity and always ends with -1.
  const ModelRuleStream many[] = {0x8000, 0x8004, 0x8008, 0x800C, kRuleEnd};
  // Four settings meet three places. Two offsets fit, the third place is kept for -1, and the rest
  // are dropped without writing past the array.
  LONG_PTR list[3] = {-1, 0, 0};
  EXPECT_EQ(CollectRuleOffsets(many, list, 3, false), 2);
  EXPECT_EQ(list[2], -1);
}

// Add refuses an id that already has an override, while Set replaces it or adds a new one. Set
// with a null text removes, and answers 0 if there was nothing to remove, just as a second Remove
// does.
TEST_F(ListEditTest, StringOverridesAreAddedReplacedAndRemoved) {
  std::u16string caller = u"First";
  EXPECT_EQ(AddStringOverride(dialog_, 500, caller.c_str()), 1);
  EXPECT_EQ(AddStringOverride(dialog_, 500, u"Again"), 0);
  caller = u"Changed by the caller";  // the sheet kept its own copy
  UISheetState* state = Lock();
  EXPECT_EQ(std::u16string(FindStringOverride(state, 500)), u"First");
  Unlock();
  EXPECT_EQ(SetStringOverride(dialog_, 500, u"Second"), 1);
  EXPECT_EQ(SetStringOverride(dialog_, 501, nullptr), 0);  // nothing to remove
  EXPECT_EQ(SetStringOverride(dialog_, 502, u"Added"), 1);
  // The text is looked up again after the edits, since the pointer found earlier belonged to the
  // text that was replaced.
  state = Lock();
  EXPECT_EQ(std::u16string(FindStringOverride(state, 500)), u"Second");
  EXPECT_EQ(std::u16string(FindStringOverride(state, 502)), u"Added");
  Unlock();
  EXPECT_EQ(SetStringOverride(dialog_, 502, nullptr), 1);
  EXPECT_EQ(RemoveStringOverride(dialog_, 500), 1);
  EXPECT_EQ(RemoveStringOverride(dialog_, 500), 0);
  state = Lock();
  EXPECT_EQ(FindStringOverride(state, 500), nullptr);
  EXPECT_EQ(FindStringOverride(state, 502), nullptr);
  Unlock();
}

}  // namespace
