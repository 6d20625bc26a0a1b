// The sheet plan of journals of every finishing kind, each compared as its one-line description:
// cells' recorded pages, side flags, repeat, side and sheet numbers.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "player/testing/player-fixture.h"

namespace player_tests {
namespace {

using player::PlayerContext;

struct PlanCase {
  const char* name;
  int pages;
  std::function<void(TestJournal*)> setUp;
  const char* plan;
};
// A case by its name, in the test's name as ctest lists it (never the struct's bytes, which change
// from build to build).
void PrintTo(const PlanCase& plan, std::ostream* out) { *out << plan.name; }

// A signature of 0 puts the whole job into one signature: 5 pages are filled up to 8, so two
// sheets carry -,1 and 2,- and then -,3 and 4,5.
void Booklet(TestJournal* journal, WORD signature = 0) {
  journal->duplex = DMDUP_VERTICAL;
  journal->finishing.fBooklet = 1;
  journal->finishing.wJFMode = kJFModeBooklet;
  journal->finishing.wBookletC = signature;
}

void Multiple(TestJournal* journal, WORD columns, WORD rows) {
  journal->finishing.wFlags |= kFinishingMultiplePages;
  journal->finishing.wJFMode = kJFModeMultiple;
  journal->finishing.wColumns = columns;
  journal->finishing.wRows = rows;
}

const PlanCase kPlans[] = {
    {"booklet of 5", 5, [](TestJournal* j) { Booklet(j); },
     "-,1 r0 s1 h0 | 2,- B r0 s2 h0 | -,3 r0 s3 h1 | 4,5 B r0 s4 h1"},
    {"booklet of 10 with signatures of 8", 10,
     [](TestJournal* j) {
       // Pages 9 and 10 open a second signature that is also filled to 8 pages, so its inner sheet
       // is planned although both its sides are blank.
       Booklet(j, 8);
       j->finishing.wFlags |= kFinishingSignatures;
     },
     "8,1 r0 s1 h0 | 2,7 B r0 s2 h0 | 6,3 r0 s3 h1 | 4,5 B r0 s4 h1 | "
     "-,9 r0 s5 h2 | 10,- B r0 s6 h2 | blank r0 s7 h3 | blank B r0 s8 h3"},
    {"booklet of 10 right to left in signatures of 8", 10,
     [](TestJournal* j) {
       // Here wBookletC alone sets the size. Pages 9 and 10 take one sheet instead of two, that
       // sheet comes first, and the pairs are mirrored: 1,8 where the case above has 8,1.
       Booklet(j, 8);
       j->finishing.wFlags |= kFinishingRightToLeft;
     },
     "9,- r0 s1 h0 | -,10 B r0 s2 h0 | 1,8 r0 s3 h1 | 7,2 B r0 s4 h1 | "
     "3,6 r0 s5 h2 | 5,4 B r0 s6 h2"},
    {"2-up duplex with 5 pages", 5,
     [](TestJournal* j) {
       // Five pages at two to a side fill two sides and half of a third; the blank back completes
       // the second sheet.
       j->duplex = DMDUP_VERTICAL;
       Multiple(j, 1, 2);
     },
     "1,2 r0 s1 h0 | 3,4 B r0 s2 h0 | 5 r0 s3 h1 | blank B r0 s4 h1"},
    {"both covers with blank backs", 4,
     [](TestJournal* j) {
       j->duplex = DMDUP_VERTICAL;
       // The position -1 counts from the end, so the back cover is page 4. Both cover pages also
       // stay in the body: page 1 is printed on sheets 0 and 1, page 4 on sheets 2 and 3.
       j->inserts = {{kInsertFront, 1, 1, 1}, {kInsertBack, -1, 1, 1}};
     },
     "1 r0 s1 h0 | blank B r0 s2 h0 | 1 r0 s3 h1 | 2 B r0 s4 h1 | 3 r0 s5 h2 | 4 B r0 s6 h2 | "
     "blank r0 s7 h3 | 4 B r0 s8 h3"},
    {"a back cover not kept in the body", 3,
     [](TestJournal* j) {
       // With the last two fields 0, page 3 appears once, as the cover, and not a second time in
       // the body.
       j->inserts = {{kInsertBack, -1, 0, 0}};
     },
     "1 r0 s1 h0 | 2 r0 s2 h1 | 3 r0 s3 h2"},
    {"two held pages in duplex", 4,
     [](TestJournal* j) {
       j->duplex = DMDUP_VERTICAL;
       // Held pages carry side number 0 and do not advance the count, so page 3 starts at side 1
       // of sheet 0.
       j->finishing.bHeldPages = 2;
     },
     "1 I r0 s0 h0 | 2 I r0 s0 h0 | 3 r0 s1 h0 | 4 B r0 s2 h0"},
    {"three held pages in duplex", 4,
     [](TestJournal* j) {
       j->duplex = DMDUP_VERTICAL;
       // An odd number of held pages gets a blank after it, so that page 4 starts on a front and
       // not on the back of page 3.
       j->finishing.bHeldPages = 3;
     },
     "1 I r0 s0 h0 | 2 I r0 s0 h0 | 3 I r0 s0 h0 | blank I r0 s0 h0 | 4 r0 s1 h0"},
    {"record 4 copies 3 in duplex", 2,
     [](TestJournal* j) {
       j->duplex = DMDUP_VERTICAL;
       j->finishing.wFlags |= kFinishingCopyCount;
       // Copies made by the record raise r, restart the side numbers and go on counting sheets;
       // copies from dmCopies in the next case leave r at 0.
       j->copyCount = 3;
     },
     "1 r0 s1 h0 | 2 B r0 s2 h0 | 1 C r1 s1 h1 | 2 BC r1 s2 h1 | 1 C r2 s1 h2 | 2 BC r2 s2 h2"},
    {"collated with dmCopies 2", 2,
     [](TestJournal* j) {
       j->copies = 2;
       j->finishing.wFlags |= kFinishingCollate;
     },
     "1 r0 s1 h0 | 2 r0 s2 h1 | 1 C r0 s1 h2 | 2 C r0 s2 h3"},
    {"manual duplex with 6 sides", 6,
     [](TestJournal* j) { j->finishing.wFlags |= kFinishingManualDuplex; },
     "1 r0 s1 h0 | 3 r0 s3 h2 | 5 r0 s5 h4 | 2 P r0 s2 h1 | 4 r0 s4 h3 | 6 r0 s6 h5"},
    {"manual duplex with 6 sides, second pass reversed", 6,
     [](TestJournal* j) {
       // Reversal affects the second pass only, and P moves with its start, from page 2 to page 6.
       j->finishing.wFlags |= kFinishingManualDuplex | kFinishingManualDuplexReverse;
     },
     "1 r0 s1 h0 | 3 r0 s3 h2 | 5 r0 s5 h4 | 6 P r0 s6 h5 | 4 r0 s4 h3 | 2 r0 s2 h1"},
    {"2 x 2 with a paper change after page 3", 5,
     [](TestJournal* j) {
       Multiple(j, 2, 2);
       j->finishing.wPageChange |= kPageChangeSidePaperSize;
       // The indexes count from 0, so these are pages 4 and 5. Only page 4 is marked as bringing a
       // new devmode; page 5 goes on with it. The change closes the first side after three of its
       // four cells.
       j->pages[3].paper = j->pages[4].paper = DMPAPER_LETTER;
       j->pages[3].newDevmode = true;
     },
     "1,2,3,- r0 s1 h0 | 4,5,-,- r0 s2 h1"},
    {"a trailing blank dropped", 3,
     [](TestJournal* j) {
       j->duplex = DMDUP_VERTICAL;
       // Page 3 ends the plan as a front without a back, where the 2-up duplex case ends with a
       // blank one.
       j->finishing.wFlags |= kFinishingDropBlankBack;
     },
     "1 r0 s1 h0 | 2 B r0 s2 h0 | 3 r0 s3 h1"},
    {"sheets reversed", 6,
     [](TestJournal* j) {
       j->duplex = DMDUP_VERTICAL;
       // Sheets change places but the front still precedes its back, and side and sheet numbers
       // follow the output order.
       j->finishing.wOutputOrder = kOutputOrderReverseSheets;
     },
     "5 r0 s1 h0 | 6 B r0 s2 h0 | 3 r0 s3 h1 | 4 B r0 s4 h1 | 1 r0 s5 h2 | 2 B r0 s6 h2"},
    {"each page repeated twice", 2,
     [](TestJournal* j) {
       j->finishing.wFlags |= kFinishingRepeatCount;
       // A repeat puts the page again right after itself, without the C flag and with r still 0,
       // unlike a copy.
       j->repeatCount = 2;
     },
     "1 r0 s1 h0 | 1 r0 s2 h1 | 2 r0 s3 h2 | 2 r0 s4 h3"},
};

class SheetPlanTest : public testing::TestWithParam<PlanCase> {
 protected:
  void SetUp() override { InstallPrinter(); }
};

TEST_P(SheetPlanTest, GivesTheSideChain) {
  const PlanCase& plan = GetParam();
  TestJournal journal = PagesAtNaturalSize(plan.pages);
  // The settings must be in the journal before the context is built from it.
  plan.setUp(&journal);
  OpenContext open(journal);
  ASSERT_TRUE(open.Plan()) << "error " << open.context.error;
  EXPECT_EQ(DescribePlan(open.context), plan.plan);
  // The information context of the measures is gone.
  EXPECT_EQ(open.context.printerDC, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Plans, SheetPlanTest, testing::ValuesIn(kPlans),
                         [](const testing::TestParamInfo<PlanCase>& info) {
                           // Google Test accepts only letters, digits and underscores here, and
                           // the names must stay distinct after the replacement: "2-up" and "2 up"
                           // would clash.
                           std::string name;
                           for (const char* c = info.param.name; *c; ++c)
                             name += isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                           return name;
                         });

class SheetTotalsTest : public testing::Test {
 protected:
  void SetUp() override { InstallPrinter(); }
};

TEST_F(SheetTotalsTest, CountSidesWithCopiesAndPagesOfOneCopy) {
  TestJournal journal = PagesAtNaturalSize(2);
  journal.finishing.wFlags |= kFinishingCopyCount;
  journal.copyCount = 3;
  OpenContext open(journal);
  ASSERT_TRUE(open.Plan());
  // Two pages in three copies make 6 sides, while the page count stays that of one copy.
  EXPECT_EQ(open.context.sideCount, 6u);
  EXPECT_EQ(open.context.pageCount, 2u);
}

// A booklet signature's creep is the sheet's place in its signature as planned: every copy of a
// sheet shifts alike.
TEST_F(SheetTotalsTest, BookletCreepFollowsTheSignatureSheet) {
  TestJournal journal = PagesAtNaturalSize(16);
  Booklet(&journal, 16);
  journal.finishing.wFlags |= kFinishingCopyCount;
  journal.copyCount = 2;
  journal.finishing.wBookletA = 40;  // gutter, 1/100 inch
  journal.finishing.wBookletB = 10;  // creep per sheet
  OpenContext open(journal);
  ASSERT_TRUE(open.Plan());
  std::vector<LONG> shifts;
  for (const player::SheetSide* side : open.context.chain) {
    // A side with fewer than two cells has no left and right page to compare, and cells[1] would
    // not exist.
    if (side->cells.size() < 2) continue;
    POINT right = player::GutterShift(&open.context, side, side->cells[1]);
    POINT left = player::GutterShift(&open.context, side, side->cells[0]);
    // The two pages beside the fold move apart by the same amount.
    EXPECT_EQ(left.x, -right.x);
    // In 1/100 inch at the printer's 100 dots per inch.
    shifts.push_back(right.x);
  }
  // Sixteen pages make four sheets; two sides in two copies give four equal values per sheet. The
  // values fit half the gutter, 20, plus 10 for each sheet lying inside: 20 + 3 x 10 = 50 for the
  // outermost, 20 for the innermost.
  EXPECT_EQ(shifts,
            (std::vector<LONG>{50, 50, 50, 50, 40, 40, 40, 40, 30, 30, 30, 30, 20, 20, 20, 20}));
}

TEST_F(SheetTotalsTest, MalformedJournalsFailThePlan) {
  TestJournal journal = PagesAtNaturalSize(2);
  std::string bytes = journal.Bytes();
  // The trailer's page count beyond the index.
  std::string counted = bytes;
  DWORD pages = 1000000;
  // The trailer ends the journal and its page count lies 4 bytes in; memcpy writes it without
  // regard to alignment.
  memcpy(counted.data() + counted.size() - sizeof(JournalTrailer) + 4, &pages, 4);
  OpenContext wrongCount(counted);
  EXPECT_FALSE(wrongCount.Plan());
  EXPECT_EQ(wrongCount.context.error, player::kPlayFailed);
  // A repeat value that would make millions of sides.
  TestJournal repeated = PagesAtNaturalSize(100);
  repeated.finishing.wFlags |= kFinishingRepeatCount | kFinishingCopyCount;
  // 100 pages x 60000 repeats would be 6,000,000 sides.
  repeated.repeatCount = 60000;
  repeated.copyCount = 1;
  OpenContext tooMany(repeated);
  EXPECT_FALSE(tooMany.Plan());
  EXPECT_EQ(tooMany.context.error, player::kPlayFailed);
}

// The blank cells that end an N-up side at a paper change, or fill the last side, are as many
// as a journal's cells per side ask for: past the plan's bound the plan fails, before memory is
// exhausted.
TEST_F(SheetTotalsTest, BlankCellsPastTheBoundFailThePlan) {
  // The first pair asks for 398,458,880 cells per side. The second gives 4,294,836,225, which fits
  // 32 unsigned bits but not a signed int. The third leaves 999,997 blanks after the three pages.
  struct {
    WORD columns, rows;
    bool paperChange;
  } cases[] = {{20480, 19456, true}, {65535, 65535, true}, {1000, 1000, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.columns << " x " << c.rows);
    TestJournal journal = PagesAtNaturalSize(3);
    Multiple(&journal, c.columns, c.rows);
    journal.finishing.wPageChange |= kPageChangeSidePaperSize;
    if (c.paperChange) {
      journal.pages[1].paper = journal.pages[2].paper = DMPAPER_LETTER;
      journal.pages[1].newDevmode = true;
    } else {
      // No change: only the last side is filled.
      journal.finishing.wPageChange |= kPageChangeSideOrientation;
    }
    OpenContext open(journal);
    EXPECT_FALSE(open.Plan());
    EXPECT_EQ(open.context.error, player::kPlayFailed);
  }
}

}  // namespace
}  // namespace player_tests
