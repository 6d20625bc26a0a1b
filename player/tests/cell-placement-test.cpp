// Where the cells of a side land for each kind of plan, on the tests' printer (A4 at 100 dots per
// inch: 827 x 1169 dots of paper, a 25-dot margin all round), and the alignment on back sides.
#include <gtest/gtest.h>

#include "player/testing/player-fixture.h"

namespace player_tests {
namespace {

using player::LogicalPage;
using player::SheetSide;

class CellPlacementTest : public testing::Test {
 protected:
  void SetUp() override { InstallPrinter(); }
};

void Multiple(TestJournal* journal, WORD columns, WORD rows,
              WORD layout = kPageLayoutAcrossThenDown) {
  journal->finishing.wFlags |= kFinishingMultiplePages;
  journal->finishing.wJFMode = kJFModeMultiple;
  journal->finishing.wColumns = columns;
  journal->finishing.wRows = rows;
  journal->finishing.wPageLayout = layout;
}

TEST_F(CellPlacementTest, TwoUpOfPortraitPagesTurnsTheSheet) {
  TestJournal journal = PagesAtNaturalSize(2);
  Multiple(&journal, 1, 2);
  OpenContext open(journal);
  ASSERT_TRUE(open.Plan());
  ASSERT_EQ(open.context.chain.size(), 1u);
  const SheetSide* side = open.context.chain[0];
  EXPECT_EQ(side->orientation, DMORIENT_LANDSCAPE);
  EXPECT_EQ(side->metrics.printable.cx, 1169 - 50);
  ASSERT_EQ(side->cells.size(), 2u);
  const LogicalPage* left = side->cells[0];
  const LogicalPage* right = side->cells[1];
  // Left then right, each an unturned portrait page shrunk into half the sheet.
  EXPECT_EQ(left->viewportOrigin.y, right->viewportOrigin.y);
  EXPECT_GE(right->viewportOrigin.x, side->metrics.printable.cx / 2);
  EXPECT_LT(left->viewportOrigin.x + left->viewportExtent.cx, side->metrics.printable.cx / 2);
  EXPECT_EQ(left->cellFlags & player::kCellQuarterTurn, 0u);
  EXPECT_GT(left->viewportExtent.cy, left->viewportExtent.cx);
  EXPECT_GT(left->scaleX, 600);
  EXPECT_LT(left->scaleX, 720);
  // The page keeps its proportions: its paper is fitted into half the sheet and its printable
  // area keeps its place on that paper.
  for (const LogicalPage* cell : {left, right}) {
    EXPECT_NEAR(double(cell->viewportExtent.cx) / cell->windowExtent.cx,
                double(cell->viewportExtent.cy) / cell->windowExtent.cy, 0.002);
  }
}

TEST_F(CellPlacementTest, FourUpInItsOrders) {
  struct Order {
    const char* name;
    WORD layout;
    bool rightToLeft;
    int column[4], row[4];
  } kOrders[] = {
      {"across then down", kPageLayoutAcrossThenDown, false, {0, 1, 0, 1}, {0, 0, 1, 1}},
      {"down then across", kPageLayoutDownThenAcross, false, {0, 0, 1, 1}, {0, 1, 0, 1}},
      {"up then across", kPageLayoutUpThenAcross, false, {0, 0, 1, 1}, {1, 0, 1, 0}},
      {"right to left", kPageLayoutAcrossThenDown, true, {1, 0, 1, 0}, {0, 0, 1, 1}},
  };
  for (const Order& order : kOrders) {
    SCOPED_TRACE(order.name);
    TestJournal journal = PagesAtNaturalSize(4);
    Multiple(&journal, 2, 2, order.layout);
    if (order.rightToLeft) journal.finishing.wFlags |= kFinishingRightToLeft;
    OpenContext open(journal);
    ASSERT_TRUE(open.Plan());
    const SheetSide* side = open.context.chain[0];
    EXPECT_EQ(side->orientation, DMORIENT_PORTRAIT);
    for (int i = 0; i < 4; ++i) {
      const LogicalPage* cell = side->cells[size_t(i)];
      EXPECT_EQ(cell->viewportOrigin.x / side->grid.width, order.column[i]) << "cell " << i;
      EXPECT_EQ(cell->viewportOrigin.y / side->grid.height, order.row[i]) << "cell " << i;
    }
  }
}

TEST_F(CellPlacementTest, BookletPagesMeetAtTheCentreLine) {
  for (WORD mode : {kJFModeNatural, kJFModeBooklet}) {
    SCOPED_TRACE(mode);
    TestJournal journal = PagesAtNaturalSize(4);
    journal.duplex = DMDUP_VERTICAL;
    journal.finishing.fBooklet = 1;
    journal.finishing.wJFMode = mode;
    OpenContext open(journal);
    ASSERT_TRUE(open.Plan());
    ASSERT_EQ(open.context.chain.size(), 2u);
    for (const SheetSide* side : open.context.chain) {
      EXPECT_EQ(side->orientation, DMORIENT_LANDSCAPE);
      EXPECT_TRUE(side->flags & player::kSideForcedLandscape);
      const LogicalPage* left = side->cells[0];
      const LogicalPage* right = side->cells[1];
      LONG centre = side->metrics.paper.cx / 2 - side->metrics.margins.left;
      EXPECT_LE(left->viewportOrigin.x + left->viewportExtent.cx, centre);
      EXPECT_GE(right->viewportOrigin.x, centre);
      if (mode == kJFModeBooklet) {
        // Shrunk into half the sheet less the gutter.
        EXPECT_LE(right->viewportExtent.cx, side->metrics.printable.cx / 2);
        EXPECT_GE(left->viewportOrigin.x, 0);
        EXPECT_LE(right->viewportOrigin.x + right->viewportExtent.cx, side->metrics.printable.cx);
      } else {
        EXPECT_EQ(right->viewportExtent.cx, 827 - 50);  // natural size
      }
    }
  }
}

// A booklet's page-index entries carry the sheet's orientation (the recorder maps portrait pages
// to the landscape sheet); the pages themselves stay upright, side by side: a cell turns only
// for a page whose own orientation is the side's.
TEST_F(CellPlacementTest, BookletPagesStayUprightWhateverTheirEntriesSay) {
  for (WORD mode : {kJFModeNatural, kJFModeBooklet}) {
    SCOPED_TRACE(mode);
    TestJournal journal = PagesAtNaturalSize(4);
    journal.duplex = DMDUP_VERTICAL;
    journal.finishing.fBooklet = 1;
    journal.finishing.wJFMode = mode;
    for (auto& page : journal.pages) page.entryOrientation = DMORIENT_LANDSCAPE;
    journal.pages[3].orientation = DMORIENT_LANDSCAPE;
    journal.pages[3].newDevmode = true;
    OpenContext open(journal);
    ASSERT_TRUE(open.Plan());
    for (const SheetSide* side : open.context.chain) {
      EXPECT_EQ(side->orientation, DMORIENT_LANDSCAPE);
      for (const LogicalPage* cell : side->cells) {
        const bool landscapePage = cell->orientation == DMORIENT_LANDSCAPE;
        EXPECT_EQ((cell->cellFlags & player::kCellQuarterTurn) != 0, landscapePage)
            << "page " << cell->bodyPageNumber;
      }
    }
  }
}

TEST_F(CellPlacementTest, APosterAt250PercentHasThreeByThreeTiles) {
  TestJournal journal = PagesAtNaturalSize(1);
  journal.finishing.wJFMode = kJFModePoster;
  journal.finishing.wScalePercent = 250;
  OpenContext open(journal);
  ASSERT_TRUE(open.Plan());
  ASSERT_EQ(open.context.chain.size(), 9u);
  for (size_t t = 0; t < 9; ++t) {
    const SheetSide* side = open.context.chain[t];
    EXPECT_EQ(side->posterTiles, 9);
    const LogicalPage* tile = side->cells[0];
    EXPECT_EQ(tile->tileIndex, LONG(t));
    EXPECT_EQ(tile->viewportExtent.cx, (827 - 50) * 250 / 100);
    EXPECT_EQ(tile->viewportOrigin.x, -LONG(t % 3) * (827 - 50));
    EXPECT_EQ(tile->viewportOrigin.y, -LONG(t / 3) * (1169 - 50));
  }
}

TEST_F(CellPlacementTest, AnOverlapOfTheWholePageStillEnds) {
  TestJournal journal = PagesAtNaturalSize(1);
  journal.finishing.wJFMode = kJFModePoster;
  journal.finishing.wScalePercent = 150;
  journal.finishing.wPosterOverlap = 2000;  // 20 inches
  OpenContext open(journal);
  ASSERT_TRUE(open.Plan());
  // Held at half the page, the overlap adds no tile: 2 x 2.
  EXPECT_EQ(open.context.chain.size(), 4u);
}

// The back rule: a back side of the front's orientation mirrors the alignment across the edge
// the sheet turns over.
TEST(AlignOffset, BackSidesMirrorTheAlignment) {
  const struct {
    SHORT duplex;
    LONG x, y;
  } kTurns[] = {{DMDUP_VERTICAL, 100, 0}, {DMDUP_HORIZONTAL, 0, 50}};
  for (const auto& turn : kTurns) {
    SCOPED_TRACE(turn.duplex);
    player::PlayerContext context;
    context.finishing.wScalePosition = 0x11;  // top left
    SheetSide front, back;
    front.orientation = back.orientation = DMORIENT_PORTRAIT;
    front.duplex = turn.duplex;
    back.flags = player::kSideBack;
    context.sheets.push_back({&front, &back, 0});
    POINT onFront = player::AlignOffset(&context, &front, nullptr, 300, 400, 200, 350, true);
    EXPECT_EQ(onFront.x, 0);
    EXPECT_EQ(onFront.y, 0);
    POINT onBack = player::AlignOffset(&context, &back, nullptr, 300, 400, 200, 350, true);
    EXPECT_EQ(onBack.x, turn.x);
    EXPECT_EQ(onBack.y, turn.y);
  }
}

TEST(AlignOffset, QuarterTurnsAndMirrors) {
  EXPECT_EQ(player::QuarterTurnAlignment(0x11, true), 0x12);
  EXPECT_EQ(player::QuarterTurnAlignment(0x11, false), 0x41);
  EXPECT_EQ(player::QuarterTurnAlignment(0x24, true), 0x24);
  EXPECT_EQ(player::QuarterTurnAlignment(0x33, true), 0x33);  // not in the table
  EXPECT_EQ(player::MirrorHorizontally(0x11), 0x12);
  EXPECT_EQ(player::MirrorHorizontally(0x18), 0x14);
  EXPECT_EQ(player::MirrorVertically(0x41), 0x11);
  EXPECT_EQ(player::MirrorVertically(0x21), 0x21);
}

}  // namespace
}  // namespace player_tests
