// The chapter page list and its tray-setting slots.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "settings/model/page-lists-private.h"

namespace {

// The bound comes from CountChapterEntries and not from the raw count, which may be larger than
// the entry array.
std::vector<int> Pages(const ChapterPageList& list) {
  std::vector<int> pages;
  for (int i = 0; i < CountChapterEntries(&list); ++i) pages.push_back(list.entries[i].page);
  return pages;
}

std::vector<int> Slots(const ChapterPageList& list) {
  return std::vector<int>(list.slots, list.slots + kChapterSlotCount);
}

TEST(ChapterList, KeepsEntriesSortedByPage) {
  ChapterPageList list = {};
  // The pages are added out of order on purpose: 9, 3, 5 must be stored as 3, 5, 9. The results of
  // FindChapterPage are therefore positions in the sorted list, 1 for page 5.
  for (int page : {9, 3, 5}) ASSERT_EQ(AddChapterEntry(&list, page, kChapterLeadPage, 0), 0);
  EXPECT_EQ(Pages(list), (std::vector<int>{3, 5, 9}));
  EXPECT_EQ(FindChapterPage(&list, 5), 1);
  EXPECT_EQ(FindChapterPage(&list, 4), kNoChapterEntry);
  EXPECT_EQ(ChapterEntryMode(list.entries[0]), kChapterLeadPage);
  EXPECT_EQ(ChapterEntrySlot(list.entries[0]), kNoChapterSlot);
  EXPECT_EQ(list.slotCount, 0u) << "lead chapter pages use no slot";
}

TEST(ChapterList, RefusesEntriesItCannotHold) {
  ChapterPageList full = {};
  for (int page = 1; page <= kChapterEntryCount; ++page) {
    ASSERT_EQ(AddChapterEntry(&full, page, kChapterLeadPage, 0), kChapterOk);
  }
  ChapterPageList overCounted = {};
  overCounted.count = 5000;  // written by an application: read as 100 entries

  ChapterPageList some = {};
  ASSERT_EQ(AddChapterEntry(&some, 7, kChapterBlankSlipSheet, 2), kChapterOk);
  struct Case {
    ChapterPageList* list;
    int page;
    int mode;
    int tray;
    int result;
  };
  // The rows cover each reason for a refusal. Valid pages run from 1 to 32767, a page may be
  // defined once, and for a slip sheet both the mode and the tray must lie inside their tables.
  const Case cases[] = {
      {&full, 101, kChapterLeadPage, 0, kChapterListFull},
      {&overCounted, 1, kChapterLeadPage, 0, kChapterListFull},
      {&some, 0, kChapterBlankSlipSheet, 0, kChapterInvalidPage},
      {&some, 32768, kChapterBlankSlipSheet, 0, kChapterInvalidPage},
      {&some, -3, kChapterBlankSlipSheet, 0, kChapterInvalidPage},
      {&some, 7, kChapterBothSidedSlipSheet, 1, kChapterPageDefined},
      {&some, 8, 4, 1, kChapterInvalidIndex},
      {&some, 8, kChapterSingleSidedSlipSheet, kChapterTrayCount, kChapterInvalidIndex},
      {&some, 8, kChapterBlankSlipSheet, -1, kChapterInvalidIndex},
  };
  for (const Case& c : cases) {
    // The whole list is compared, slots and counters included, so a refusal must come before
    // anything is written.
    ChapterPageList before = *c.list;
    EXPECT_EQ(AddChapterEntry(c.list, c.page, c.mode, c.tray), c.result) << c.page;
    EXPECT_EQ(memcmp(&before, c.list, sizeof(before)), 0) << "a refused entry changes nothing";
  }
  EXPECT_EQ(AddChapterEntry(&some, 32767, kChapterLeadPage, 200), kChapterOk);
  EXPECT_EQ(some.entries[1].tray, 0) << "a lead page's tray outside the table is stored as 0";
}

TEST(ChapterSlots, ShareOneSlotPerTrayAndPrintedKind) {
  ChapterPageList list = {};
  ASSERT_EQ(AddChapterEntry(&list, 1, kChapterBlankSlipSheet, 1), 0);
  ASSERT_EQ(AddChapterEntry(&list, 2, kChapterSingleSidedSlipSheet, 1), 0);
  ASSERT_EQ(AddChapterEntry(&list, 3, kChapterBothSidedSlipSheet, 1), 0);
  ASSERT_EQ(AddChapterEntry(&list, 4, kChapterBlankSlipSheet, 1), 0);
  ASSERT_EQ(AddChapterEntry(&list, 5, kChapterBothSidedSlipSheet, 4), 0);
  // A slot byte holds the tray in its low bits and the kinds of sheet in its high ones. A blank
  // and a single-sided sheet from tray 1 share 0x80 | 0x20 | 1 = 0xA1. The both-sided sheet can't
  // join them, because a slot takes one printed kind, so it gets 0x40 | 1 = 0x41.
  EXPECT_EQ(Slots(list), (std::vector<int>{0x80 | 0x20 | 1, 0x40 | 1, 0x40 | 4, 0, 0, 0, 0, 0}));
  EXPECT_EQ(list.slotCount, 3u);
  // Page 4 is a second blank sheet from tray 1 and reuses slot 0, so five entries need three
  // slots.
  const int slots[] = {0, 0, 1, 0, 2};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(ChapterEntrySlot(list.entries[i]), slots[i]) << i;
  EXPECT_EQ(FindChapterSlot(&list, kChapterSingleSidedSlipSheet, 1), 0);
  EXPECT_EQ(FindChapterSlot(&list, kChapterBothSidedSlipSheet, 1), 1);
  EXPECT_EQ(FindChapterSlot(&list, kChapterSingleSidedSlipSheet, 4), kNoChapterSlot);
  EXPECT_EQ(FindChapterSlot(&list, kChapterLeadPage, 1), kNoChapterSlot);

  // Deleting the last entry that used a slot frees it; the others move up.
  ASSERT_EQ(RemoveChapterPage(&list, 3), 0);
  EXPECT_EQ(Slots(list), (std::vector<int>{0x80 | 0x20 | 1, 0x40 | 4, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(list.slotCount, 2u);
  EXPECT_EQ(ChapterEntrySlot(list.entries[3]), 1) << "page 5 follows its slot";
  EXPECT_EQ(RemoveChapterPage(&list, 3), kChapterPageNotDefined);
  // Four entries are left, so index 4 is the first one past the end.
  EXPECT_EQ(DeleteChapterEntry(&list, 4), kChapterInvalidIndex);
  EXPECT_EQ(DeleteChapterEntry(&list, -1), kChapterInvalidIndex);
}

TEST(ChapterSlots, RefuseANinthSlot) {
  ChapterPageList list = {};
  for (int tray = 0; tray < kChapterSlotCount; ++tray) {
    ASSERT_EQ(AddChapterEntry(&list, 10 + tray, kChapterBlankSlipSheet, tray), 0);
  }
  EXPECT_EQ(list.slotCount, 8u);
  ChapterPageList before = list;
  // Trays 0 to 7 have taken all eight slots, so a slip sheet from tray 8 finds none.
  EXPECT_EQ(AddChapterEntry(&list, 50, kChapterBlankSlipSheet, 8), kChapterSlotsFull);
  EXPECT_EQ(AddChapterEntry(&list, 50, kChapterBothSidedSlipSheet, 0), 0)
      << "tray 1's slot still takes a printed slip sheet";
  // Tray 0's slot now holds a blank and a both-sided sheet. A single-sided one would need a slot
  // of its own, and none is left.
  EXPECT_EQ(AddChapterEntry(&list, 51, kChapterSingleSidedSlipSheet, 0), kChapterSlotsFull);
  // A lead page uses no slot, so it is accepted even with the slots full.
  EXPECT_EQ(AddChapterEntry(&list, 51, kChapterLeadPage, 8), 0);
  EXPECT_EQ(DeleteChapterEntry(&list, FindChapterPage(&list, 50)), 0);
  EXPECT_EQ(DeleteChapterEntry(&list, FindChapterPage(&list, 51)), 0);
  // Deleting must undo an addition completely: the both-sided mark leaves slot 0 while its blank
  // mark stays, and the vacated entries are zero again.
  EXPECT_EQ(memcmp(&before, &list, sizeof(list)), 0);
}

TEST(ChapterSlots, RebuildRepairsWhatAnApplicationWrote) {
  ChapterPageList list = {};
  list.count = 4;
  // An entry consists of the page, a byte with the mode in its high half and the slot in its low
  // half, and the tray. 0x0F is thus mode 0 with slot 15.
  list.entries[0] = {3, 0x0F, 2};   // blank slip sheet claiming slot 15
  list.entries[1] = {4, 0x53, 1};   // print mode 5
  list.entries[2] = {5, 0x20, 12};  // a tray the table does not have
  list.entries[3] = {6, 0x17, 2};   // single-sided slip sheet, tray 3
  list.slotCount = 200;
  for (ChapterTraySlot& slot : list.slots) slot = 0xFF;
  // The slots are worked out again from the modes and trays, whatever the old slot numbers and
  // slot count say. Entries 0 and 3 both use tray index 2 and share slot 0; the two unusable
  // entries stay in the list without a slot.
  RebuildChapterSlots(&list);
  EXPECT_EQ(Slots(list), (std::vector<int>{0x80 | 0x20 | 2, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(list.slotCount, 1u);
  const int slots[] = {0, kNoChapterSlot, kNoChapterSlot, 0};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(ChapterEntrySlot(list.entries[i]), slots[i]) << i;
  EXPECT_EQ(ChapterEntrySlot(ChapterEntry{1, 0x0C, 0}), kNoChapterSlot)
      << "a slot nibble past the slots reads as none";

  // An entry count past 100 is read as 100 and a delete writes back a count that fits.
  ChapterPageList over = {};
  for (int page = 1; page <= kChapterEntryCount; ++page) over.entries[page - 1].page = page;
  // The array is full with pages 1 to 100, and the count is far beyond it.
  over.count = 0xFFFFFFFF;
  EXPECT_EQ(CountChapterEntries(&over), kChapterEntryCount);
  EXPECT_EQ(FindChapterPage(&over, 100), 99);
  EXPECT_EQ(DeleteChapterEntry(&over, 0), 0);
  // The new count is 100 - 1 = 99, taken from the limited count and not from the stored one. The
  // last entry is cleared once the others have moved down.
  EXPECT_EQ(over.count, 99u);
  EXPECT_EQ(over.entries[99].page, 0);
}

}  // namespace
