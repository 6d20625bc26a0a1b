// The tests' PCL text reader on hand-written streams: the PJL header and data-carrying sequences
// passed over, cursor moves, font selections, transparent data, pages and HP-GL/2 labels, and
// the streams it rejects.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pcl/testing/hpgl-decoder.h"
#include "pcl/testing/text-decoder.h"

namespace {

using text_tests::PrintedChar;
using text_tests::PrintedLine;
using text_tests::PrintedText;

const std::string kJobStart =
    "\x1b%-12345X@PJL JOB NAME=\"t\"\r\n@PJL SET RESOLUTION=600\r\n"
    "@PJL ENTER LANGUAGE=PCL\r\n\x1b"
    "E\x1b&u600D";
const std::string kCourier = "\x1b(19U\x1b(s0p10.00h12.00v0s0b4099T";  // 10 pitch: 60 dots

PrintedText Decoded(const std::string& stream) {
  PrintedText text;
  EXPECT_TRUE(text.Decode(stream)) << text.error();
  return text;
}

TEST(TextDecoder, SkipsThePjlHeaderAndReadsTheFontSelection) {
  PrintedText text = Decoded(kJobStart + kCourier + "\x1b*p100x200YAB");
  ASSERT_EQ(text.Text(), "AB");
  const PrintedChar& a = text.characters[0];
  EXPECT_EQ(a.x, 100);
  EXPECT_EQ(a.y, 200);
  EXPECT_EQ(text.characters[1].x, 160);
  EXPECT_EQ(a.font.symbolSet, "19U");
  EXPECT_EQ(a.font.spacing, 0);
  EXPECT_DOUBLE_EQ(a.font.pitch, 10);
  EXPECT_DOUBLE_EQ(a.font.height, 12);
  EXPECT_EQ(a.font.style, 0);
  EXPECT_EQ(a.font.strokeWeight, 0);
  EXPECT_EQ(a.font.typeface, 4099);
  EXPECT_EQ(a.font.fontId, -1);
  EXPECT_FALSE(a.transparent);
  EXPECT_FALSE(a.label);
}

TEST(TextDecoder, FollowsTheCursor) {
  struct Case {
    const char* name;
    std::string moves;  // after kCourier and a cursor at (1000, 1000)
    int x;
    int y;
  };
  const Case cases[] = {
      {"absolute dots", "\x1b*p40x50Y", 40, 50},
      {"relative dots", "\x1b*p+40x-50Y", 1040, 950},
      {"decipoints", "\x1b&a720h-72V", 600, 940},
      {"columns and rows", "\x1b&a2c+1R", 120, 1100},
      {"carriage return", "\r", 0, 1000},
      {"line feed at 6 lines per inch", "\n", 1000, 1100},
      {"line feed at 8 lines per inch", "\x1b&l6C\n", 1000, 1075},
      {"lines per inch", "\x1b&l4D\n", 1000, 1150},
      {"backspace after a character", "Q\b", 1000, 1000},
      {"tab to the next stop of 8 columns", "\t", 1440, 1000},
      {"horizontal motion index", "\x1b&k6HQ", 1030, 1000},
      {"form feed", "\f", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PrintedText text = Decoded(kJobStart + kCourier + "\x1b*p1000x1000Y" + c.moves + "Z");
    ASSERT_FALSE(text.characters.empty());
    EXPECT_EQ(text.characters.back().x, c.x);
    EXPECT_EQ(text.characters.back().y, c.y);
  }
}

TEST(TextDecoder, PassesOverDataAndPrintsTransparentData) {
  // A raster row and a font header whose bytes would read as text, then transparent data that
  // prints control codes.
  PrintedText text = Decoded(kJobStart + kCourier + "\x1b*r1A\x1b*b3WABC\x1b*rB" +
                             "\x1b)s4WDEFG\x1b*p0x0Y" + "a\x1b&p2X\r\nb");
  ASSERT_EQ(text.Text(), "a\r\nb");
  EXPECT_FALSE(text.characters[0].transparent);
  EXPECT_TRUE(text.characters[1].transparent);
  EXPECT_TRUE(text.characters[2].transparent);
  EXPECT_EQ(text.characters[2].x, 120);  // transparent characters advance like any other
  EXPECT_EQ(text.characters[3].x, 180);
  EXPECT_FALSE(text.characters[3].transparent);
}

TEST(TextDecoder, ReadsSoftFontSelectionDirectionAndPages) {
  PrintedText text =
      Decoded(kJobStart + "\x1b*c16383D\x1b(16383Xa\x1b&a90Pb\f" + "\x1b(s1p12v3b5T\x1b&a0Pc");
  ASSERT_EQ(text.Text(), "abc");
  EXPECT_EQ(text.characters[0].font.fontId, 16383);
  EXPECT_EQ(text.characters[0].font.assignedId, 16383);
  EXPECT_EQ(text.characters[0].page, 0);
  EXPECT_EQ(text.characters[1].direction, 90);
  const PrintedChar& c = text.characters[2];
  EXPECT_EQ(c.page, 1);
  EXPECT_EQ(c.direction, 0);
  EXPECT_EQ(c.font.fontId, -1);  // chosen by characteristics again
  EXPECT_EQ(c.font.spacing, 1);
  EXPECT_EQ(c.font.strokeWeight, 3);
  EXPECT_EQ(c.font.typeface, 5);
  EXPECT_EQ(text.formFeeds, 1);
}

TEST(TextDecoder, GivesHpglLabelsInStreamOrderWithTheirPenPositions) {
  PrintedText text = Decoded(kJobStart + kCourier + "\x1b*p0x0Yx\x1b%1BIN;SP1;PE=<" +
                             hpgl_tests::EncodePE(300, 400) + ";LBHi\x03SB;\x1b%1Ay");
  ASSERT_EQ(text.Text(), "xHiy");
  EXPECT_TRUE(text.characters[1].label);
  EXPECT_EQ(text.characters[1].x, 300);
  EXPECT_EQ(text.characters[2].y, 400);
  EXPECT_FALSE(text.characters[3].label);
  // The label's bytes (I, N, S, P ...) are no PCL text, and PCL text resumes where it was.
  EXPECT_EQ(text.characters[3].x, 60);
}

TEST(TextDecoder, GroupsCharactersIntoLines) {
  PrintedText text =
      Decoded(kJobStart + kCourier + "\x1b*p0x100YAb\x1b*p300x100Yc\x1b*p0x200Yde\fF");
  std::vector<PrintedLine> lines = text.Lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].text, "Abc");
  EXPECT_EQ(lines[0].y, 100);
  EXPECT_EQ(lines[1].text, "de");
  EXPECT_EQ(lines[1].y, 200);
  EXPECT_EQ(lines[2].text, "F");
  EXPECT_EQ(lines[2].page, 1);
}

TEST(TextDecoder, RejectsBrokenStreams) {
  const char* const cases[] = {
      "\x1b*p10",       // a sequence cut off
      "\x1b&p5Xab",     // transparent data past the end
      "\x1b*b9Wxy",     // a transfer past the end
      "\x1b*p1\x01Y",   // a stray byte in a sequence
      "\x1b%1BLBopen",  // a label without its terminator
  };
  for (const char* stream : cases) {
    SCOPED_TRACE(stream);
    PrintedText text;
    EXPECT_FALSE(text.Decode(stream));
    EXPECT_FALSE(text.error().empty());
  }
}

}  // namespace
