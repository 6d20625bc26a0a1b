// The tests' HP-GL/2 reader on hand-written streams: what it paints for fills, strokes, curves,
// rectangles, clipping, colours and logical operations, the line types it reads, and the streams
// it rejects.
#include <gtest/gtest.h>

#include <string>

#include "pcl/testing/hpgl-decoder.h"

using hpgl_tests::HpglPage;

namespace {

// Encodes a single value, which the streams below use as PE's fractional-bits count or as an
// unfinished coordinate; Pair encodes a whole x,y point.
std::string Encoded(int v) { return hpgl_tests::EncodePE(v); }
std::string Pair(int x, int y) { return hpgl_tests::EncodePE(x, y); }

// "=" makes the point absolute and "<" lifts the pen for it. Both hold for this one point, so PE
// data that follows is relative and drawn with the pen down.
std::string MoveTo(int x, int y) { return "PE=<" + Pair(x, y) + ";"; }

// Switches into HP-GL/2 and back to PCL. Commands outside such a pair are PCL data to the reader
// and paint nothing.
const std::string kEnter = "\x1b%0B";
const std::string kLeave = "\x1b%0A";

// The polygon of a rectangle drawn with PE offsets from its top-left corner.
std::string RectanglePolygon(int left, int top, int right, int bottom) {
  // The move comes before PM, so the pen position becomes the first vertex. For (10, 20, 110, 70)
  // the offsets are (100,0), (0,50), (-100,0) and (0,-50), which add up to zero and close the
  // outline. PM2 ends the definition without painting, so a caller appends FP to fill or EP to
  // edge.
  return MoveTo(left, top) + "PMPE" + Pair(right - left, 0) + Pair(0, bottom - top) +
         Pair(left - right, 0) + Pair(0, top - bottom) + ";PM2";
}

// Right and bottom are exclusive, as with the fills: the box 10, 20, 110, 70 covers 100 x 50 =
// 5000 pixels.
int CountIn(const HpglPage& page, int left, int top, int right, int bottom) {
  int count = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) count += page.Marked(x, y);
  // Marked adds 1 for a marked pixel and 0 for a blank one.
  return count;
}

// Runs each fragment on a fresh page and compares two counts. The total finds marks that landed
// outside the box, and the box count finds marks in the wrong place.
TEST(HpglDecoder, PaintsWhatTheStreamDraws) {
  struct Case {
    const char* name;
    std::string hpgl;
    // 0 leaves the page total unchecked, as in the wide stroke case, which tests its box alone.
    int marked;                           // marks on the whole page
    int left, top, right, bottom, inBox;  // marks inside one box
  };
  // The counts follow from the areas. The window leaves 40 x 20 = 800 of the fill; the white fill
  // takes 100 from 400; the even-odd hole takes 400 from 1600. A thin line of 10 units marks 11
  // pixels because both ends count, and EP's square marks the rim of an 11 x 11 box, 121 - 81 =
  // 40. The white stroke clears 20 of 400. With the inverting merge the second fill clears 50 of
  // the first one's 100. One fractional bit halves 20,20 to 10,10.
  const Case cases[] = {
      {"a rectangle polygon fills its pixels, right and bottom edges open",
       RectanglePolygon(10, 20, 110, 70) + "FP;", 5000, 10, 20, 110, 70, 5000},
      {"RR fills from the pen by its extent", MoveTo(10, 20) + "RR100,50;", 5000, 10, 20, 110, 70,
       5000},
      {"the input window cuts the fill", "IW0,0,50,40;" + MoveTo(10, 20) + "RR100,50;", 800, 10, 20,
       50, 40, 800},
      {"IW without values restores the whole page", "IW0,0,5,5;IW;" + MoveTo(0, 0) + "RR10,10;",
       100, 0, 0, 10, 10, 100},
      {"a white fill erases", MoveTo(0, 0) + "RR20,20;FT10,0;" + MoveTo(5, 5) + "RR10,10;FT1;", 300,
       5, 5, 15, 15, 0},
      {"PM0 starts the polygon buffer afresh",
       RectanglePolygon(0, 0, 40, 40) + RectanglePolygon(10, 10, 30, 30) + "FP;", 400, 10, 10, 30,
       30, 400},
      {"PM1 starts a second sub-polygon; even-odd keeps the hole",
       MoveTo(0, 0) + "PMPE" + Pair(40, 0) + Pair(0, 40) + Pair(-40, 0) + Pair(0, -40) + ";PM1" +
           MoveTo(10, 10) + "PE" + Pair(20, 0) + Pair(0, 20) + Pair(-20, 0) + Pair(0, -20) +
           ";PM2FP",
       1200, 10, 10, 30, 30, 0},
      {"non-zero winding fills it",
       MoveTo(0, 0) + "PMPE" + Pair(40, 0) + Pair(0, 40) + Pair(-40, 0) + Pair(0, -40) + ";PM1" +
           MoveTo(10, 10) + "PE" + Pair(20, 0) + Pair(0, 20) + Pair(-20, 0) + Pair(0, -20) +
           ";PM2FP1",
       1600, 10, 10, 30, 30, 400},
      {"a thin stroke marks the pixels from end to end",
       "PW0.043;" + MoveTo(0, 5) + "PE" + Pair(10, 0) + ";PU;", 11, 0, 5, 11, 6, 11},
      {"a pen-up point inside PE draws nothing",
       "PW0.043;" + MoveTo(0, 5) + "PE<" + Pair(10, 0) + Pair(0, 3) + ";PU;", 4, 10, 5, 11, 9, 4},
      {"a wide stroke covers its width", "PW0.254;" + MoveTo(10, 10) + "PE" + Pair(20, 0) + ";", 0,
       10, 8, 31, 13, 105},
      {"a straight Bezier curve draws the line",
       "PW0.043;" + MoveTo(0, 0) + "PDBZ10,0,20,0,30,0;PU;", 31, 0, 0, 31, 1, 31},
      {"a white screen erases a stroke",
       MoveTo(0, 0) + "RR20,20;PW0.043;SV1,0;" + MoveTo(0, 5) + "PE" + Pair(19, 0) + ";SV0;", 380,
       0, 5, 20, 6, 0},
      {"an inverting merge clears what a second fill covers",
       "MC1,85;" + MoveTo(0, 0) + "RR10,10;RR10,5;MC0;", 50, 0, 5, 10, 10, 50},
      {"EP edges the polygon buffer", "PW0.043;" + RectanglePolygon(0, 0, 10, 10) + "EP;", 40, 0, 0,
       11, 11, 40},
      {"fractional PE data is scaled", "PE>" + Encoded(1) + "=<" + Pair(20, 20) + ";RR10,10;", 100,
       10, 10, 20, 20, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HpglPage page(200, 100);
    // The literal is split after the escape because E is a hex digit and "\x1bE" would be read as
    // one longer hex escape. ASSERT ends the test when decoding fails, so no pixels of a half-read
    // page are compared.
    ASSERT_TRUE(
        page.Decode("\x1b"
                    "E" +
                    kEnter + "IN;" + c.hpgl + kLeave))
        << page.error();
    if (c.marked) {
      EXPECT_EQ(page.MarkedCount(), c.marked);
    }
    EXPECT_EQ(CountIn(page, c.left, c.top, c.right, c.bottom), c.inBox);
  }
}

TEST(HpglDecoder, ReadsOnlyTheHpglParts) {
  // PCL data that looks like HP-GL/2 is skipped, with the bytes of a transfer.
  std::string fake = kEnter + "RR5,5";
  // The fake block is 4 + 5 = 9 bytes, and that count goes into the transfer's header. If the
  // reader looked inside the data it would enter HP-GL/2 there and paint a 5 x 5 square. The plain
  // "RR9,9;" and the "RR50,50;" after the switch back to PCL are further decoys.
  std::string stream = "\x1b*b" + std::to_string(fake.size()) + "W" + fake + "RR9,9;" + kEnter +
                       MoveTo(1, 1) + "RR2,2;" + "\x1b%1A" + "RR50,50;" + "\x1b%1B" + "FT1;";
  HpglPage page(100, 100);
  ASSERT_TRUE(page.Decode(stream)) << page.error();
  // Just the 2 x 2 square at (1, 1) may remain, which gives columns 1 and 2 of row 1.
  EXPECT_EQ(page.MarkedCount(), 4);
  EXPECT_EQ(page.Row(1).substr(0, 4), ".##.");
  // The list runs on across both HP-GL/2 blocks and holds none of the decoys' RR commands.
  EXPECT_EQ(page.commands, (std::vector<std::string>{"PE", "RR", "FT"}));
}

// UL defines a pattern as shares, and LT selects it with a length and a mode, where 1 means
// millimetres. Shares are divided by their sum: 1,1,2 over 8 mm gives 2, 2 and 4 mm, and 25,75
// over a kept 5 mm gives 1.25 and 3.75.
TEST(HpglDecoder, LineTypesGiveTheirDashesInMillimetres) {
  const struct {
    const char* name;
    std::string hpgl;
    int type;
    // Empty when no dash lengths can be given in millimetres: a relative length, a predefined or
    // undefined type, or a solid line.
    std::vector<double> lengthsMm;  // of the last line type selected
  } cases[] = {
      {"UL's shares of LT's absolute length", "UL8,60,40LT8,5.0,1", 8, {3.0, 2.0}},
      {"shares in proportion to their sum", "UL7,1,1,2LT7,8,1", 7, {2.0, 2.0, 4.0}},
      {"a type without length keeps the last length and mode",
       "UL8,50,50LT8,5,1UL7,25,75LT7",
       7,
       {1.25, 3.75}},
      {"an adaptive type takes the shares of its type", "UL8,50,50LT-8,4,1", -8, {2.0, 2.0}},
      {"a length relative to the plotting area is not known", "UL8,50,50LT8,4", 8, {}},
      {"a relative length after an absolute one", "UL8,50,50LT8,4,1LT8,4,0", 8, {}},
      {"a predefined type has no shares", "LT3,5,1", 3, {}},
      {"UL with an index only undefines the type", "UL8,50,50UL8LT8,5,1", 8, {}},
      {"a length of 0 is ignored", "UL8,50,50LT8,5,1LT8,0,1", 8, {2.5, 2.5}},
      {"LT alone is solid", "UL8,50,50LT8,5,1LT", 0, {}},
      {"IN forgets the definitions", "UL8,50,50INLT8,5,1", 8, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HpglPage page(10, 10);
    ASSERT_TRUE(page.Decode(kEnter + c.hpgl)) << page.error();
    // back() on an empty vector is undefined, so this has to stop the test first.
    ASSERT_FALSE(page.lineTypes.empty());
    const HpglPage::LineType& last = page.lineTypes.back();
    EXPECT_EQ(last.type, c.type);
    // Also an ASSERT, since the loop below indexes both vectors with the same i.
    ASSERT_EQ(last.lengthsMm.size(), c.lengthsMm.size());
    for (size_t i = 0; i < c.lengthsMm.size(); ++i)
      EXPECT_NEAR(last.lengthsMm[i], c.lengthsMm[i], 1e-9) << i;
  }
}

// A stroke has to keep the line type in force when it was drawn, even though LT changes it later
// in the stream.
TEST(HpglDecoder, StrokesKeepTheLineTypeTheyWereDrawnIn) {
  HpglPage page(100, 100);
  // The first PE draws from (10, 10) to (60, 10) in type 8. After LT alone, the second goes down
  // from there to (60, 30) as a solid line. The polygon edged at the end adds no stroke.
  ASSERT_TRUE(page.Decode(kEnter + "UL8,60,40LT8,5.0,1" + MoveTo(10, 10) + "PE" + Pair(50, 0) +
                          ";LT" + "PE" + Pair(0, 20) + ";" + MoveTo(0, 0) + "PMPE" + Pair(10, 0) +
                          Pair(0, 10) + ";PM2EP"))
      << page.error();
  // Polygon edges are not strokes of the pen.
  ASSERT_EQ(page.strokes.size(), 2u);
  EXPECT_EQ(page.strokes[0].x0, 10);
  EXPECT_EQ(page.strokes[0].x1, 60);
  EXPECT_EQ(page.strokes[0].lineType.type, 8);
  // The pattern length is the sum of the dashes, 3.0 + 2.0 mm.
  EXPECT_NEAR(page.strokes[0].lineType.PatternMm(), 5.0, 1e-9);
  EXPECT_EQ(page.strokes[1].y1, 30);
  EXPECT_EQ(page.strokes[1].lineType.type, 0);
  EXPECT_TRUE(page.strokes[1].lineType.lengthsMm.empty());
}

// Each stream must both fail and leave a description, so that a failing decode elsewhere can print
// its reason.
TEST(HpglDecoder, RejectsBrokenStreams) {
  const struct {
    const char* name;
    std::string stream;
  } cases[] = {
      {"a PE cut off by the end", kEnter + "PE=<" + Encoded(5)},
      {"a PE cut off by an escape", kEnter + "PE" + Encoded(5) + kLeave},
      {"a stray byte in PE", kEnter + "PE" + Encoded(5) + "!" + Encoded(5) + ";"},
      {"an undefined fill kind", kEnter + "FT7;"},
      {"a user line type out of range", kEnter + "UL9,50,50;"},
      {"an odd number of coordinates", kEnter + "PD1,2,3;"},
      {"a font ID left out", kEnter + "FI;"},
      {"a font definition's kind without its value", kEnter + "SD1,277,4;"},
      {"a direction of no length", kEnter + "DI0,0;"},
      {"a transfer longer than the stream", "\x1b*b10Wabc"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new page for each stream, so that an error left by an earlier case can't satisfy the check
    // on error().
    HpglPage page(10, 10);
    EXPECT_FALSE(page.Decode(c.stream));
    EXPECT_FALSE(page.error().empty());
  }
}

}  // namespace

namespace {

// Each label carries the label font in force where it stands: FI's or FN's font ID as SS or SA
// selects, SD's and AD's symbol set and height (a later SD naming only the height keeping the
// font ID), SI's size and DI's direction, IN restoring the defaults.
TEST(HpglDecoder, GivesEachLabelItsFont) {
  // FI7 ties font 7 to the standard font and FN9 ties font 9 to the alternate one. SD4,30 changes
  // the standard height from 12 to 30 and leaves symbol set 277 in place. SI and DI with values
  // apply to label c; without values they return to the defaults before d.
  const std::string stream = kEnter +
                             "IN;LBa\x03"
                             "SD1,277,4,12;FI7;FN9;AD4,20;SS;SD4,30;LBb\x03"
                             "SA;SI0.5,0.7;DI0,1;LBc\x03"
                             "SS;SI;DI;LBd\x03"
                             "IN;LBe\x03" +
                             kLeave;
  HpglPage page(100, 100);
  ASSERT_TRUE(page.Decode(stream)) << page.error();
  struct Expected {
    const char* text;
    int fontId, symbolSet;
    double points, widthCm, heightCm, run, rise;
  };
  // -1 and 0 stand for values the stream has not set, and run 1 with rise 0 is the default
  // horizontal direction. Label c has no symbol set because AD named just the height.
  const Expected expected[] = {
      {"a", -1, -1, 0, 0, 0, 1, 0},     {"b", 7, 277, 30, 0, 0, 1, 0},
      {"c", 9, -1, 20, 0.5, 0.7, 0, 1}, {"d", 7, 277, 30, 0, 0, 1, 0},
      {"e", -1, -1, 0, 0, 0, 1, 0},
  };
  // The loop runs over the labels and indexes expected with the same i, so a surplus label would
  // read past its end.
  ASSERT_EQ(page.labels.size(), std::size(expected));
  for (size_t i = 0; i < page.labels.size(); ++i) {
    const HpglPage::Label& label = page.labels[i];
    const Expected& e = expected[i];
    SCOPED_TRACE(e.text);
    EXPECT_EQ(label.text, e.text);
    EXPECT_EQ(label.font.fontId, e.fontId);
    EXPECT_EQ(label.font.symbolSet, e.symbolSet);
    EXPECT_DOUBLE_EQ(label.font.points, e.points);
    EXPECT_DOUBLE_EQ(label.font.widthCm, e.widthCm);
    EXPECT_DOUBLE_EQ(label.font.heightCm, e.heightCm);
    EXPECT_DOUBLE_EQ(label.font.run, e.run);
    EXPECT_DOUBLE_EQ(label.font.rise, e.rise);
  }
}

}  // namespace
