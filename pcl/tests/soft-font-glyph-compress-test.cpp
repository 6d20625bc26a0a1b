// Glyph bitmap compression: class-2 character data of small glyphs, the repeat counts of
// identical rows and the capacity bound.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pcl/pcl-private.h"
#include "pcl/soft-font-private.h"

namespace {

// A glyph of `height` rows, each row the bytes of `row` (stride = their count), optionally with a
// different last row.
struct TestGlyph {
  // The bitmap points into these bytes, so this object must outlive any GlyphBitmap copied from
  // it.
  std::vector<BYTE> bits;
  GlyphBitmap bitmap{};

  TestGlyph(LONG width, LONG height, const std::vector<BYTE>& row,
            const std::vector<BYTE>& lastRow = {}) {
    bits.resize(row.size() * size_t(height));
    for (LONG r = 0; r < height; ++r) {
      // An empty lastRow leaves the final row like the others; a given one must be at least as
      // long as row.
      const std::vector<BYTE>& source = (r + 1 == height && !lastRow.empty()) ? lastRow : row;
      for (size_t i = 0; i < row.size(); ++i) bits[size_t(r) * row.size() + i] = source[i];
    }
    bitmap = {0, width, height, LONG(row.size()), 1, 1, bits.data()};
  }
};

std::vector<BYTE> Compress(const GlyphBitmap& bitmap, LONG capacity) {
  // A capacity of zero or less still gets one byte, so data() has storage behind it.
  std::vector<BYTE> out(capacity > 0 ? size_t(capacity) : 1, 0xEE);
  LONG written = pdlCompressGlyphBitmap(&bitmap, out.data(), capacity);
  out.resize(size_t(written));
  return out;
}

struct CompressCase {
  const char* name;
  LONG width;
  LONG height;
  std::vector<BYTE> row;
  std::vector<BYTE> lastRow;
  std::vector<BYTE> encoded;
};

TEST(GlyphCompress, EncodesRunsAndRepeatedRows) {
  // The first byte counts the further rows equal to this one, then run lengths alternate, starting
  // with white. 0xF0 0x0F gives 0 repeats, 0 white, 4 black, 8 white, 4 black. A run over 255 is
  // split by an empty run of the other colour, so 300 white is 255, 0, 45. 300 equal rows take two
  // groups, 1 + 255 and 1 + 43.
  const CompressCase cases[] = {
      {"16x3 white", 16, 3, {0x00, 0x00}, {}, {0x02, 0x10}},
      {"0xF0 0x0F", 16, 1, {0xF0, 0x0F}, {}, {0x00, 0, 4, 8, 4}},
      {"300-pixel white row", 300, 1, std::vector<BYTE>(38, 0x00), {}, {0x00, 255, 0, 45}},
      {"black run of exactly 255 then white",
       256,
       1,
       [] {
         std::vector<BYTE> row(32, 0xFF);
         row[31] = 0xFE;
         return row;
       }(),
       {},
       {0x00, 0, 255, 1}},
      {"width 12 with 0xFF 0xFF", 12, 1, {0xFF, 0xFF}, {}, {0x00, 0, 12}},
      {"300 identical rows", 8, 300, {0x3C}, {}, {255, 2, 4, 2, 43, 2, 4, 2}},
      {"low bits beyond the width", 12, 2, {0x80, 0x00}, {0x80, 0x0F}, {0x01, 0, 1, 11}},
      {"last row differs", 8, 3, {0x00}, {0x80}, {0x01, 8, 0x00, 0, 1, 7}},
  };
  for (const CompressCase& c : cases) {
    SCOPED_TRACE(c.name);
    TestGlyph glyph(c.width, c.height, c.row, c.lastRow);
    // Bits past the width count neither in comparing rows nor in the runs: at width 12, 0x80 0x0F
    // repeats 0x80 0x00.
    EXPECT_EQ(Compress(glyph.bitmap, 1024), c.encoded);
  }
}

TEST(GlyphCompress, CapacityOneShortGivesNothing) {
  TestGlyph glyph(16, 1, {0xF0, 0x0F});
  // One repeat byte and four run bytes fit five exactly; with four the result is 0, not a cut-off
  // row.
  EXPECT_EQ(Compress(glyph.bitmap, 5).size(), 5u);
  EXPECT_EQ(Compress(glyph.bitmap, 4).size(), 0u);
}

TEST(GlyphCompress, RefusesWhatIsNotAOneBitGlyph) {
  TestGlyph glyph(16, 2, {0x00, 0x00});
  GlyphBitmap planes = glyph.bitmap;
  planes.planes = 2;
  GlyphBitmap depth = glyph.bitmap;
  depth.bitsPerPixel = 8;
  GlyphBitmap empty = glyph.bitmap;
  empty.height = 0;
  GlyphBitmap narrowStride = glyph.bitmap;
  // Sixteen pixels need two bytes a row, so a stride of one cannot hold the width.
  narrowStride.widthBytes = 1;
  BYTE out[16];
  EXPECT_EQ(pdlCompressGlyphBitmap(nullptr, out, 16), 0);
  for (const GlyphBitmap* bad : {&planes, &depth, &empty, &narrowStride})
    EXPECT_EQ(pdlCompressGlyphBitmap(bad, out, 16), 0);
}

TEST(GlyphCompress, CountsRepeatsFromAnyRowUpTo255) {
  TestGlyph glyph(8, 300, {0x18});
  EXPECT_EQ(pdlCountRepeatedRows(&glyph.bitmap, 0), 255);
  // Rows 257 to 299 follow row 256, which makes 43.
  EXPECT_EQ(pdlCountRepeatedRows(&glyph.bitmap, 256), 43);
  EXPECT_EQ(pdlCountRepeatedRows(&glyph.bitmap, 299), 0);
  EXPECT_EQ(pdlCountRepeatedRows(&glyph.bitmap, 300), 0);
}

}  // namespace
