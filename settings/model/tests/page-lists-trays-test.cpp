// The page lists by tray: the tables, emptying a tray's lists, the in-use fields and the media
// the printer reports.
#include <gtest/gtest.h>

#include <cstring>

#include "settings/model/tests/page-list-fixture.h"

namespace {

// The two tray tables count differently. In UdpTrayTable row 0 has no list, and row 4 leads to
// list 3 and UDefTray4InUse. ChapterTrayTable starts with a real tray, so row 6 leads to
// ChapterTray7InUse. Mixing up the two numberings shifts the tray by one.
TEST(PageListTables, NameTheTraysInUseFields) {
  EXPECT_EQ(UdpTrayTable[0].listIndex, kNoTableIndex);
  EXPECT_EQ(UdpTrayTable[0].inUseOffset, kNoSettingField);
  EXPECT_EQ(UdpTrayTable[0].printerTrayIndex, -1);
  EXPECT_EQ(UdpTrayTable[4].listIndex, 3u);
  EXPECT_EQ(UdpTrayTable[4].inUseOffset, offsetof(CompleteDevmode, UDefTray4InUse));
  EXPECT_EQ(UdpTrayTable[7].printerTrayIndex, 6);
  EXPECT_EQ(ChapterTrayTable[0].nameId, 7383u);
  EXPECT_EQ(ChapterTrayTable[6].nameId, 7389u);
  EXPECT_EQ(ChapterTrayTable[6].inUseOffset, offsetof(CompleteDevmode, ChapterTray7InUse));
  EXPECT_EQ(ChapterTrayTable[8].inUseOffset, kNoSettingField);
  EXPECT_EQ(UdpMediaTable[20].shortNameId, 7357u);
  EXPECT_EQ(UdpMediaTable[23].mediaCode, 0x80000Au);

  EXPECT_EQ(FindUdpMediaRow(23), &UdpMediaTable[23]);
  EXPECT_EQ(FindUdpMediaRow(24), nullptr);
  EXPECT_EQ(FindUdpMediaRow(-1), nullptr);
  EXPECT_EQ(FindChapterTrayRow(8), &ChapterTrayTable[8]);
  EXPECT_EQ(FindChapterTrayRow(9), nullptr);
}

TEST(UserDefTrays, ClearingATrayEmptiesItsListAndMarksItUnused) {
  PageListFixture fixture;
  CompleteDevmode* settings = fixture.settings();
  fixture.part()->lists[3] = MakeUdpList({2, 0x8009}, 4);
  // Set by hand, because writing to the list directly does not touch this field. The reset to
  // kTrayNotInUse can then be seen at the end.
  settings->UDefTray4InUse = 4;
  struct Step {
    int row;
    int hadPages;
    int cleared;
  };
  // The second step repeats row 4 to show that clearing an empty list reports 0. Rows 0, 8 and -1
  // have no list behind them and must be ignored.
  const Step steps[] = {{4, 1, 1}, {4, 0, 0}, {0, 0, 0}, {8, 0, 0}, {-1, 0, 0}};
  for (const Step& step : steps) {
    EXPECT_EQ(HasUserDefPages(fixture.instance(), settings, step.row), step.hadPages);
    EXPECT_EQ(ClearUserDefTrayList(fixture.instance(), settings, step.row), step.cleared);
  }
  EXPECT_EQ(fixture.part()->lists[3].count, 0);
  EXPECT_EQ(fixture.part()->lists[3].medium, 0);
  EXPECT_EQ(settings->UDefTray4InUse, kTrayNotInUse);
}

TEST(UserDefTrays, WithoutTheAddOnNothingIsReadOrWrittenInTheModulePart) {
  InstanceOptions shortPart;
  shortPart.addOns = {ShortPageListLikeAddOn()};
  InstanceFixture fixture(shortPart);
  CompleteDevmode* settings = fixture.NewRecord();
  BYTE* part = reinterpret_cast<BYTE*>(settings) + kModelDevmodeSize;
  const ULONG partSize = static_cast<ULONG>(ShortPageListLikeAddOn()->cbDevmodePart);
  // The part is there but too short to be used. Filling it with a pattern makes a write into it
  // show up, even one that only stores zeros.
  memset(part, 0x11, partSize);
  EXPECT_EQ(HasUserDefPages(fixture.instance(), settings, 1), 0);
  EXPECT_EQ(ClearUserDefTrayList(fixture.instance(), settings, 1), 0);
  EXPECT_EQ(IsChapterTrayUsed(fixture.instance(), settings, 1), 0);
  EXPECT_EQ(RemoveChapterTrayEntries(fixture.instance(), settings, 1), 0);
  PrinterTrayRecord trays[7] = {};
  EXPECT_EQ(UpdateUserDefMediaFromPrinter(fixture.instance(), settings, trays, 7), 0);
  for (ULONG i = 0; i < partSize; ++i) ASSERT_EQ(part[i], 0x11) << i;
  // The model's own in-use fields still say that the trays carry no pages.
  EXPECT_EQ(settings->UDefTray1InUse, kTrayNotInUse);
  EXPECT_EQ(settings->ChapterTray2InUse, kTrayNotInUse);
}

// The value is stored as given and the result tells whether the row has a field. Rows 1 and 7 are
// the ends of the valid range, so 0 and 8 are refused, as is a null record.
TEST(UserDefTrays, InUseFieldsByRow) {
  PageListFixture fixture;
  CompleteDevmode* settings = fixture.settings();
  EXPECT_EQ(SetUserDefTrayInUse(settings, 7, 10), 1);
  EXPECT_EQ(settings->UDefTray7InUse, 10);
  EXPECT_EQ(SetUserDefTrayInUse(settings, 1, 3), 1);
  EXPECT_EQ(settings->UDefTray1InUse, 3);
  EXPECT_EQ(SetUserDefTrayInUse(settings, 0, 3), 0);
  EXPECT_EQ(SetUserDefTrayInUse(settings, 8, 3), 0);
  EXPECT_EQ(SetUserDefTrayInUse(nullptr, 1, 3), 0);
}

TEST(UserDefTrays, MediaFollowWhatThePrinterReports) {
  PageListFixture fixture;
  PageListPart* part = fixture.part();
  // Medium 9 is not the result of any code below, so a 9 left afterwards means that the list was
  // not touched.
  for (int i = 0; i < kUdpListCount; ++i) part->lists[i].medium = 9;
  PrinterTrayRecord trays[7] = {};
  const LONG codes[7] = {0x800, -1, 0x12345, 0x80000A, 0x1, 0x400, 0x40};
  for (int i = 0; i < 7; ++i) trays[i].mediaCode = codes[i];

  EXPECT_EQ(UpdateUserDefMediaFromPrinter(fixture.instance(), fixture.settings(), trays, 7), 1);
  // A known code becomes its row in the media table, as 0x80000A becomes 23. The code -1 leaves
  // the medium as it was, while the unlisted 0x12345 sets it to 0.
  const BYTE media[7] = {4, 9, 0, 23, 0, 14, 11};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(part->lists[i].medium, media[i]) << i;

  // Trays the printer does not report keep their media.
  for (int i = 0; i < kUdpListCount; ++i) part->lists[i].medium = 9;
  EXPECT_EQ(UpdateUserDefMediaFromPrinter(fixture.instance(), fixture.settings(), trays, 1), 1);
  EXPECT_EQ(part->lists[0].medium, 4);
  EXPECT_EQ(part->lists[2].medium, 9);
  // The single record passed here has code -1, so nothing is updated and the result is 0.
  EXPECT_EQ(UpdateUserDefMediaFromPrinter(fixture.instance(), fixture.settings(), trays + 1, 1), 0);
  EXPECT_EQ(UpdateUserDefMediaFromPrinter(fixture.instance(), fixture.settings(), nullptr, 7), 0);
}

TEST(ChapterTrays, RemovingATraysEntriesRebuildsTheSlots) {
  PageListFixture fixture;
  CompleteDevmode* settings = fixture.settings();
  ChapterPageList* chapters = &fixture.part()->chapters;
  // The arguments are the page, the mode and the tray. Tray 3 is named for pages 2, 6 and 8, but
  // page 8 is a lead page, which does not count as using the tray.
  ASSERT_EQ(AddChapterEntry(chapters, 2, kChapterBlankSlipSheet, 3), 0);
  ASSERT_EQ(AddChapterEntry(chapters, 4, kChapterBothSidedSlipSheet, 1), 0);
  ASSERT_EQ(AddChapterEntry(chapters, 6, kChapterSingleSidedSlipSheet, 3), 0);
  ASSERT_EQ(AddChapterEntry(chapters, 8, kChapterLeadPage, 3), 0);
  ASSERT_EQ(AddChapterEntry(chapters, 9, kChapterBlankSlipSheet, 7), 0);
  // Tray numbers here are rows of ChapterTrayTable, so tray 3 belongs to the field of tray 4.
  settings->ChapterTray4InUse = 1;

  struct Case {
    int tray;
    int used;
  };
  const Case uses[] = {{3, 1}, {1, 1}, {7, 1}, {0, 0}, {8, 0}, {9, 0}, {-1, 0}};
  for (const Case& c : uses) {
    EXPECT_EQ(IsChapterTrayUsed(fixture.instance(), settings, c.tray), c.used) << c.tray;
  }

  EXPECT_EQ(RemoveChapterTrayEntries(fixture.instance(), settings, 3), 1);
  EXPECT_EQ(settings->ChapterTray4InUse, kTrayNotInUse);
  ASSERT_EQ(CountChapterEntries(chapters), 3);
  // Pages 2 and 6 are gone. Page 8 stays although it was added with tray 3, because of its
  // lead-page mode.
  const int pages[] = {4, 8, 9};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(chapters->entries[i].page, pages[i]);
  EXPECT_EQ(chapters->slotCount, 2u);
  // A slot joins the mode bits with the tray number: 0x40 | 1 is the both-sided slip sheet from
  // tray 1, and 0x80 | 7 the blank one from tray 7. The lead page has no slot.
  EXPECT_EQ(chapters->slots[0], 0x40 | 1);
  EXPECT_EQ(chapters->slots[1], 0x80 | 7);
  // Entries refer to slots by index, so a rebuild has to renumber them too. Page 9 must now point
  // to slot 1, or it would print with another entry's mode and tray.
  EXPECT_EQ(ChapterEntrySlot(chapters->entries[2]), 1);

  // The remaining lead page does not make tray 3 count as used, so a second removal finds nothing.
  EXPECT_EQ(RemoveChapterTrayEntries(fixture.instance(), settings, 3), 0);
  EXPECT_EQ(RemoveChapterTrayEntries(fixture.instance(), settings, 7), 1);
  EXPECT_EQ(RemoveChapterTrayEntries(fixture.instance(), settings, 9), 0);
  EXPECT_EQ(CountChapterEntries(chapters), 2);
}

}  // namespace
