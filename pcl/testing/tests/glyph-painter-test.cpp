// The tests' painter of downloaded TrueType text on hand-written streams: a font of one square
// glyph, downloaded as a format 15 header and a class 15 character, painted where labels and PCL
// text print it, at the size and in the direction they give, through a user-defined symbol set,
// and the downloads it refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "pcl/testing/glyph-painter.h"

using glyph_tests::GlyphPage;

namespace {

constexpr int kFontId = 5;
constexpr int kUnitsPerEm = 1000;
// The square glyph: 500 units wide, 700 high, on the baseline; its advance 600 units.
constexpr int kSquareWidth = 500;
constexpr int kSquareHeight = 700;
constexpr int kAdvance = 600;
constexpr int kPitch = 800;  // the header's pitch, a missing character's advance

std::string U16(int value) { return {char(value >> 8 & 0xFF), char(value & 0xFF)}; }
std::string U32(uint32_t value) { return U16(int(value >> 16)) + U16(int(value & 0xFFFF)); }

// A GT segment: the offset table and directory of `tables`, each padded to 4 bytes.
std::string GtSegment(const std::vector<std::pair<std::string, std::string>>& tables) {
  std::string out = U32(0x00010000) + U16(int(tables.size())) + U16(0) + U16(0) + U16(0);
  size_t offset = 12 + 16 * tables.size();
  std::string data;
  for (const auto& [tag, bytes] : tables) {
    out += tag + U32(0) + U32(uint32_t(offset + data.size())) + U32(uint32_t(bytes.size()));
    data += bytes + std::string((4 - bytes.size() % 4) % 4, '\0');
  }
  return out + data;
}

// A format 15 font header of font type `type` whose GT segment holds `tables` (head, hhea,
// hmtx of one glyph by default).
std::string FontHeader(int type = 11, std::string gt = {}) {
  if (gt.empty()) {
    std::string head(54, '\0');
    head.replace(18, 2, U16(kUnitsPerEm));
    std::string hhea(36, '\0');
    hhea.replace(34, 2, U16(2));  // glyphs 0 and 1 have their own metrics
    std::string hmtx = U16(0) + U16(0) + U16(kAdvance) + U16(0);
    gt = GtSegment({{"head", head}, {"hhea", hhea}, {"hmtx", hmtx}});
  }
  std::string descriptor(72, '\0');
  descriptor.replace(0, 2, U16(72));
  descriptor[2] = 15;
  descriptor[3] = char(type);
  descriptor.replace(16, 2, U16(kPitch));
  return descriptor + U16(0x4754) + U16(int(gt.size())) + gt + U16(0xFFFF) + U16(0) + '\0' + '\0';
}

// The glyph data of the square: one contour of four on-curve points.
std::string SquareGlyph() {
  std::string glyph = U16(1) + U16(0) + U16(0) + U16(kSquareWidth) + U16(kSquareHeight);
  glyph += U16(3) + U16(0);         // the contour ends at point 3; no instructions
  glyph += std::string(4, '\x01');  // four on-curve points with word coordinates
  glyph += U16(0) + U16(kSquareWidth) + U16(0) + U16(-kSquareWidth & 0xFFFF);  // x deltas
  glyph += U16(0) + U16(0) + U16(kSquareHeight) + U16(0);                      // y deltas
  return glyph;
}

// A class 15 character block of glyph `glyphId` with `glyph` as its data.
std::string Character(int glyphId, const std::string& glyph) {
  return std::string{15, 0, 2, 15} + U16(int(glyph.size()) + 4) + U16(glyphId) + glyph + '\0' +
         '\0';
}

std::string Escape(const std::string& command, const std::string& data = {}) {
  return "\x1b" + command + (data.empty() ? "" : std::to_string(data.size()) + "W") + data;
}

// The font downloaded with the square as character 65 (glyph 1).
std::string Download(int type = 11) {
  return Escape("*c" + std::to_string(kFontId) + "D") + Escape(")s", FontHeader(type)) +
         Escape("*c65E") + Escape("(s", Character(1, SquareGlyph()));
}

// The marks inside a box.
int CountIn(const GlyphPage& page, int left, int top, int right, int bottom) {
  int count = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) count += page.Marked(x, y);
  return count;
}

struct Box {
  int left, top, right, bottom;
  int Area() const { return (right - left) * (bottom - top); }
};

TEST(GlyphPainter, PaintsTheGlyphsWhereTheTextPrintsThem) {
  // In labels at 72 points the em is 600 pixels: the square 300 x 420, advancing 360; at 36
  // points in PCL text half that.
  const std::string label = "\x1b%0BIN;FI5;SS;SD4,72;PA1000,2000;";
  struct Case {
    const char* name;
    std::string stream;
    std::vector<Box> squares;  // every glyph painted, the page's only marks
    size_t glyphs = 0;         // the characters painted, when more than the squares
  };
  const Case cases[] = {
      {"a label",
       Download() + label + "LBAA\x03\x1b%0A",
       {{1000, 1580, 1300, 2000}, {1360, 1580, 1660, 2000}}},
      {"a label sized by SI (cap height 0.7 em, width half an em)",
       Download() + label + "SI1.27,1.778;LBA\x03\x1b%0A",
       {{1000, 1580, 1300, 2000}}},
      {"a label up the page",
       Download() + label + "DI0,1;LBAA\x03\x1b%0A",
       {{580, 1700, 1000, 2000}, {580, 1340, 1000, 1640}}},
      {"a carriage return in a label",
       Download() + label + "LBA\rA\x03\x1b%0A",
       {{1000, 1580, 1300, 2000}},
       2},
      {"PCL text",
       Download() + "\x1b&u600D\x1b(5X\x1b(s36V\x1b*p100x3000YAA",
       {{100, 2790, 250, 3000}, {280, 2790, 430, 3000}}},
      {"PCL text in decipoints",
       Download() + "\x1b(5X\x1b(s36V\x1b&a120h360VA",
       {{100, 90, 250, 300}}},
      {"the first page only",
       Download() + "\x1b&u600D\x1b(5X\x1b(s36V\x1b*p100x300YA\f\x1b*p100x300YA",
       {{100, 90, 250, 300}}},
      {"a bound font by its bytes",
       Download(2) + label + "LBA\x03\x1b%0A",
       {{1000, 1580, 1300, 2000}}},
      {"a label in no downloaded font", Download() + "\x1b%0BIN;SD4,72;PA1000,2000;LBA\x03", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GlyphPage page(2000, 4000);
    ASSERT_TRUE(page.Decode(c.stream)) << page.error();
    int area = 0;
    for (const Box& box : c.squares) {
      EXPECT_EQ(CountIn(page, box.left, box.top, box.right, box.bottom), box.Area())
          << box.left << "," << box.top;
      area += box.Area();
    }
    EXPECT_EQ(page.MarkedCount(), area);
    EXPECT_EQ(page.glyphs.size(), std::max(c.glyphs, c.squares.size()));
  }
}

// A user-defined symbol set maps the label's bytes onto the font's character codes; a byte it
// maps to no character, or to one the font lacks, paints nothing and advances by the header's
// pitch.
TEST(GlyphPainter, MapsBytesThroughTheSelectedSymbolSet) {
  // Codes 65 to 67: 'A' to nothing (0xFFFF), 'B' to 65, 'C' to 66, which the font lacks.
  std::string set = U16(18) + U16(1604) + std::string{3, 1} + U16(65) + U16(67) +
                    std::string(8, '\0') + U16(0xFFFF) + U16(65) + U16(66);
  std::string stream = Download() + Escape("*c1604R") + Escape("(f", set) +
                       "\x1b%0BIN;FI5;SS;SD1,1604,4,72;PA1000,2000;LBCBAB\x03\x1b%0A";
  GlyphPage page(3000, 3000);
  ASSERT_TRUE(page.Decode(stream)) << page.error();
  ASSERT_EQ(page.glyphs.size(), 4u);
  EXPECT_EQ(page.glyphs[0].code, 66);
  EXPECT_EQ(page.glyphs[0].glyphId, -1);
  EXPECT_EQ(page.glyphs[1].code, 65);
  EXPECT_EQ(page.glyphs[1].glyphId, 1);
  EXPECT_EQ(page.glyphs[2].code, -1);
  // 'C' advanced by the pitch (480 pixels), 'B' by the glyph's 360, 'A' by the pitch.
  EXPECT_DOUBLE_EQ(page.glyphs[1].x, 1480);
  EXPECT_DOUBLE_EQ(page.glyphs[3].x, 1480 + 360 + 480);
  EXPECT_EQ(page.MarkedCount(), 2 * 300 * 420);
}

// A composite glyph takes its component by glyph ID, placed by its offset.
TEST(GlyphPainter, PaintsACompositeFromItsComponents) {
  std::string composite = U16(0xFFFF) + U16(0) + U16(0) + U16(1500) + U16(kSquareHeight);
  composite += U16(0x0001 | 0x0002 | 0x0020) + U16(1) + U16(0) + U16(0);  // the square at 0
  composite += U16(0x0001 | 0x0002) + U16(1) + U16(1000) + U16(0);        // and at 1000 units
  std::string stream = Download() + Escape("*c66E") + Escape("(s", Character(2, composite)) +
                       "\x1b%0BIN;FI5;SS;SD4,72;PA100,1000;LBB\x03\x1b%0A";
  GlyphPage page(2000, 2000);
  ASSERT_TRUE(page.Decode(stream)) << page.error();
  EXPECT_EQ(CountIn(page, 100, 580, 400, 1000), 300 * 420);
  EXPECT_EQ(CountIn(page, 700, 580, 1000, 1000), 300 * 420);
  EXPECT_EQ(page.MarkedCount(), 2 * 300 * 420);
}

TEST(GlyphPainter, RefusesMalformedDownloads) {
  std::string head(54, '\0');
  head.replace(18, 2, U16(kUnitsPerEm));
  std::string outside = GtSegment({{"head", head}});
  outside.replace(12 + 8, 4, U32(4096));  // the table's offset past the segment
  const std::string print = "\x1b%0BIN;FI5;SS;SD4,72;PA100,1000;LBA\x03\x1b%0A";
  auto withCharacter = [&](const std::string& glyph) {
    return Escape("*c5D") + Escape(")s", FontHeader()) + Escape("*c65E") +
           Escape("(s", Character(1, glyph)) + print;
  };
  struct Case {
    const char* name;
    std::string stream;
    const char* error;
  };
  const Case cases[] = {
      {"a header shorter than its descriptor",
       Escape("*c5D") + Escape(")s", FontHeader().substr(0, 40)),
       "a font header shorter than its descriptor"},
      {"a table outside its segment", Escape("*c5D") + Escape(")s", FontHeader(11, outside)),
       "font 5: table head out of its segment"},
      {"a header without head", Escape("*c5D") + Escape(")s", FontHeader(11, GtSegment({}))),
       "font 5: no head table"},
      {"a segment running past the header",
       Escape("*c5D") + Escape(")s", FontHeader().substr(0, 80)), "font 5: a segment overruns"},
      {"a glyph's coordinates cut off", withCharacter(SquareGlyph().substr(0, 24)),
       "glyph 1: coordinates cut off"},
      {"a composite of a glyph not downloaded",
       withCharacter(U16(0xFFFF) + std::string(8, '\0') + U16(0x0003) + U16(7) + U16(0) + U16(0)),
       "glyph 7 was not downloaded"},
      {"a continuation without its first block",
       Escape("*c5D") + Escape(")s", FontHeader()) + Escape("*c65E") +
           Escape("(s", std::string{15, 1, 0, 0, 0, 0}),
       "a continued character block without its first block"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GlyphPage page(2000, 2000);
    EXPECT_FALSE(page.Decode(c.stream));
    EXPECT_EQ(page.error(), c.error);
  }
}

// A glyph's data split over a character block and its continuation paints as one.
TEST(GlyphPainter, JoinsAContinuedCharacter) {
  std::string glyph = SquareGlyph();
  std::string first = Character(1, glyph);
  std::string block = first.substr(0, 8 + 10) + '\0' + '\0';  // the first 10 bytes of the glyph
  std::string rest = std::string{15, 1} + glyph.substr(10) + '\0' + '\0';
  std::string stream = Escape("*c5D") + Escape(")s", FontHeader()) + Escape("*c65E") +
                       Escape("(s", block) + Escape("(s", rest) +
                       "\x1b%0BIN;FI5;SS;SD4,72;PA100,1000;LBA\x03\x1b%0A";
  GlyphPage page(2000, 2000);
  ASSERT_TRUE(page.Decode(stream)) << page.error();
  EXPECT_EQ(page.MarkedCount(), 300 * 420);
  EXPECT_EQ(page.fonts.at(kFontId).characters.at(65).glyph, glyph);
}

// The page as PBM: its header and one bit a pixel, marks set, rows padded to whole bytes.
TEST(GlyphPainter, WritesThePageAsPbm) {
  GlyphPage page(10, 2);
  std::string stream = Download() + "\x1b(5X\x1b(s1.2V\x1b*p0x1YA";  // a 10-pixel em: 5 x 7
  ASSERT_TRUE(page.Decode(stream)) << page.error();
  EXPECT_EQ(page.Pbm(), std::string("P4\n10 2\n") + std::string("\xF8\x00\xF8\x00", 4));
}

}  // namespace
