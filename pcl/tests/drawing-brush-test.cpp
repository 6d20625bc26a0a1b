// Brushes: the pixels of realised brush records, their download as PCL user-defined patterns
// (scaled, and halftoned when coloured), the hatch cache and the shade the downloads forget.
#include <cstring>
#include <vector>

#include "pcl/drawing-private.h"
#include "pcl/tests/drawing-fixture.h"

using namespace drawing_tests;

namespace {

// A realised brush record laid out as the realisation lays it out: `rows` top row first, each of
// the record's row size, stored bottom row first unless `topDown`.
class BrushRecord {
 public:
  // The row size isn't passed but derived: 8 rows in 32 bytes give 4. `height` must therefore be
  // non-zero and divide the byte count.
  BrushRecord(ULONG width, ULONG height, ULONG format, bool topDown, std::vector<BYTE> rows,
              std::vector<ULONG> palette = {}, ULONG hatch = kStandardHatchCount) {
    ULONG rowSize = ULONG(rows.size()) / height;
    ULONG bitsSize = ULONG(rows.size());
    // Dividing by 4 and adding 1 rounds the byte count up to whole ULONGs. The zero fill gives the
    // fields not set below a known value. The sum header + 4 + bits is also the palette offset
    // further down, so the two must change together.
    storage_.assign((kRealizedBrushHeaderSize + 4 + bitsSize + 4 * palette.size()) / 4 + 1, 0);
    auto* brush = reinterpret_cast<RealizedBrush*>(storage_.data());
    brush->width = width;
    brush->height = height;
    brush->format = format;
    brush->flags = topDown ? BMF_TOPDOWN : 0;
    // A negative stride marks a bottom-up record. `bits` still points at the lowest address, so
    // the sign has to agree with the placing of the rows in the loop below.
    brush->stride = topDown ? LONG(rowSize) : -LONG(rowSize);
    brush->paletteCount = ULONG(palette.size());
    brush->paletteOffset = kRealizedBrushHeaderSize + 4 + bitsSize;
    brush->hatchStyle = hatch;
    // For a bottom-up record of two rows, row 0 is copied to offset `rowSize` and row 1 to offset
    // 0, so the top row ends up last in memory.
    for (ULONG r = 0; r < height; ++r)
      memcpy(brush->bits + (topDown ? r : height - 1 - r) * rowSize, rows.data() + r * rowSize,
             rowSize);
    // The palette is found through its offset, not as a member, because it starts where the
    // variable-length bits end.
    if (!palette.empty())
      memcpy(reinterpret_cast<BYTE*>(brush) + brush->paletteOffset, palette.data(),
             4 * palette.size());
  }
  // The pointer leads into `storage_`, so it is good only while this object lives.
  const RealizedBrush* get() const {
    return reinterpret_cast<const RealizedBrush*>(storage_.data());
  }

 private:
  // Elements of ULONG rather than BYTE keep the record's 32-bit fields aligned.
  std::vector<ULONG> storage_;
};

// The 8 x 8 horizontal hatch in black on white.
BrushRecord Hatch(ULONG style = 0, std::vector<ULONG> palette = {0xFFFFFF, 0x000000}) {
  // Eight one-bit pixels fill one byte and the other three bytes of a row are padding. The first
  // byte, 0xFF, sets the whole top row, and set bits pick palette entry 1.
  std::vector<BYTE> rows(8 * 4, 0);
  rows[0] = 0xFF;
  return BrushRecord(8, 8, BMF_1BPP, true, rows, palette, style);
}

// `y` counts from the top row whatever the storage order. `expected` is the raw index, or the
// palette's colour when `asColour` is set.
struct PixelCase {
  const char* name;
  ULONG format;
  LONG x;
  LONG y;
  BOOL asColour;
  ULONG expected;
};

TEST(BrushPixel, EachFormatTopRowFirstWhicheverWayItIsStored) {
  // Two rows of four bytes: {0x40 0x12 0xAB 0xCD} above {0x01 0x02 0x03 0x04}.
  const std::vector<BYTE> rows = {0x40, 0x12, 0xAB, 0xCD, 0x01, 0x02, 0x03, 0x04};
  const std::vector<ULONG> palette = {0x111111, 0x222222, 0x333333};
  // Worked from the bytes: 0x40 has its second bit set, so pixel 1 is 1; 0x12 holds the 4-bit
  // pixels 2 and 3. Index 2 at (1, 1) picks 0x333333. The 24-bit pixel 01 02 03 has its first byte
  // lowest, hence 0x030201. Index 0xA has no entry in a palette of three, so the index itself
  // comes back even though a colour was asked for.
  const PixelCase cases[] = {
      {"1 bit", BMF_1BPP, 1, 0, FALSE, 1},
      {"1 bit as colour", BMF_1BPP, 1, 0, TRUE, 0x222222},
      {"4 bits high nibble", BMF_4BPP, 2, 0, FALSE, 1},
      {"4 bits low nibble", BMF_4BPP, 3, 0, FALSE, 2},
      {"4 bits past the palette", BMF_4BPP, 4, 0, TRUE, 0xA},
      {"8 bits", BMF_8BPP, 3, 1, FALSE, 4},
      {"8 bits as colour", BMF_8BPP, 1, 1, TRUE, 0x333333},
      {"24 bits", BMF_24BPP, 0, 1, TRUE, 0x030201},
  };
  for (const PixelCase& c : cases) {
    for (bool topDown : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (topDown ? " top-down" : " bottom-up"));
      // The record says width 4 for all formats, yet four bytes hold eight 4-bit pixels, so x = 4
      // still lands inside the row, on the high nibble of 0xAB.
      BrushRecord brush(4, 2, c.format, topDown, rows, palette);
      EXPECT_EQ(pdlGetBrushPixel(brush.get(), c.x, c.y, c.asColour), c.expected);
    }
  }
}

// Without a palette a set bit means white, the reverse of `Hatch`, whose palette makes set bits
// black.
TEST(BrushPixel, AOneBitBrushWithoutPaletteIsBlackAndWhite) {
  BrushRecord brush(8, 1, BMF_1BPP, true, {0x80, 0, 0, 0});
  EXPECT_EQ(pdlGetBrushPixel(brush.get(), 0, 0, TRUE), 0xFFFFFFu);
  EXPECT_EQ(pdlGetBrushPixel(brush.get(), 1, 0, TRUE), 0u);
}

// The result carries no sign, as -4 and 6 give 12, and a zero on either side gives 0 instead of a
// division by zero.
TEST(LeastCommonMultiple, OfSignedValues) {
  const LONG cases[][3] = {{0, 0, 0},   {10, 8, 40}, {6, 8, 24}, {32, 16, 32},
                           {-4, 6, 12}, {0, 5, 0},   {7, 7, 7}};
  for (const auto& c : cases)
    EXPECT_EQ(pdlLeastCommonMultiple(c[0], c[1]), c[2]) << c[0] << "," << c[1];
}

// Scaled by 4 the 8 x 8 cell becomes 32 x 32: 4 bytes by 32 rows is 128, and the 12-byte header
// makes the 140 of the command. The single hatch row turns into the first four rows.
TEST(BrushPattern, ABlackAndWhiteHatchIsScaledToTheDevice) {
  DrawingDevice device;
  device.UseSettings(1, 1);  // 600 dpi, vector graphics: scale 4
  BrushRecord hatch = Hatch();
  EXPECT_EQ(pdlGetHatchPatternId(device.get(), hatch.get()), 256);
  std::string expected = "\x1b*c256g140W" + PatternHeader(32, 32, 600, 600);
  for (int r = 0; r < 32; ++r) expected += r < 4 ? std::string(4, '\xFF') : std::string(4, '\0');
  EXPECT_EQ(device.Take(), expected);
}

// At scale 1 a row shrinks to one byte, since the padding of the stored 4-byte rows isn't sent: 12
// + 8 = 20.
TEST(BrushPattern, RasterGraphicsDoNotScale) {
  DrawingDevice device;
  device.UseSettings(1, 0);
  BrushRecord hatch = Hatch();
  pdlDownloadBrushPattern(device.get(), hatch.get(), 256);
  std::string expected = "\x1b*c256g20W" + PatternHeader(8, 8, 600, 600) + "\xFF" +
                         std::string(7, '\0');
  EXPECT_EQ(device.Take(), expected);
}

TEST(BrushPattern, AColouredHatchIsHalftonedOverBothCells) {
  DrawingDevice device;
  device.UseSettings(1, 1);  // the 16 x 16 set
  // Colours keep red in the low byte, so 0x0000FF is red.
  BrushRecord hatch = Hatch(0, {0xFFFFFF, 0x0000FF});
  pdlDownloadBrushPattern(device.get(), hatch.get(), 256);
  std::string written = device.Take();
  // The command takes 11 characters and the header 12, so pattern rows start at offset 23. The
  // assertions stop the test before the loop could index a shorter string.
  ASSERT_EQ(written.substr(0, 11), "\x1b*c256g140W");
  EXPECT_EQ(written.substr(11, 12), PatternHeader(32, 32, 600, 600));
  // Red rows carry red's shade, white rows nothing.
  const BYTE* red = pdlGetShadeBits(device.get(), pdlColorToDarkness(device.get(), 0x0000FF));
  std::string rows = written.substr(23);
  ASSERT_EQ(rows.size(), 32u * 4);
  for (int r = 0; r < 32; ++r) {
    for (int b = 0; b < 4; ++b) {
      // A 16-pixel shade row is two bytes, so the shade repeats across the four bytes of a pattern
      // row through `b % 2`.
      BYTE expected = r < 4 ? red[(r % 16) * 2 + b % 2] : 0;
      EXPECT_EQ(BYTE(rows[r * 4 + b]), expected) << r << "," << b;
    }
  }
}

TEST(BrushPattern, AColourBitmapRepeatsBrushAndCell) {
  DrawingDevice device;
  device.UseSettings(0, 1);          // 300 dpi: scale 2, the 8 x 8 set
  std::vector<BYTE> rows(3 * 8, 0);  // 5 x 3 at 8 bits, rows of 8 bytes
  // Zeroed rows make all pixels index 0, a mid grey, which takes the brush down the halftone path.
  BrushRecord brush(5, 3, BMF_8BPP, false, rows, {0x808080});
  EXPECT_EQ(pdlDownloadLargePattern(device.get(), brush.get(), 300), 300);
  std::string written = device.Take();
  EXPECT_EQ(written.substr(0, 11), "\x1b*c300g132W");  // W = lcm(10, 8) = 40, H = lcm(6, 8) = 24
  EXPECT_EQ(written.substr(11, 12), PatternHeader(24, 40, 300, 300));
  // 40 pixels are 5 bytes, so 24 rows make 120; with the header that is the 132 in the command.
  EXPECT_EQ(written.size(), 23u + 5 * 24);
}

// Using a fresh device for each direction keeps anything the first download remembers from
// changing the second.
TEST(BrushPattern, BottomUpAndTopDownDownloadAlike) {
  const std::vector<BYTE> rows = {0xC0, 0, 0, 0, 0x30, 0, 0, 0, 0x0C, 0, 0, 0};
  std::string downloads[2];
  for (int i = 0; i < 2; ++i) {
    DrawingDevice device;
    device.UseSettings(1, 1);
    BrushRecord brush(8, 3, BMF_1BPP, i == 0, rows);
    pdlDownloadBrushPattern(device.get(), brush.get(), 300);
    downloads[i] = device.Take();
  }
  EXPECT_EQ(downloads[0], downloads[1]);
  // Without this, two downloads that both wrote nothing would pass as equal.
  EXPECT_FALSE(downloads[0].empty());
}

TEST(HatchCache, AKnownHatchIsNotSentAgainAndThe33rdReusesTheFirstId) {
  DrawingDevice device;
  device.UseSettings(1, 1);
  BrushRecord first = Hatch(0);
  EXPECT_EQ(pdlGetHatchPatternId(device.get(), first.get()), 256);
  // Drops the first download, so the next `Take` shows only what the repeated request writes.
  device.Take();
  EXPECT_EQ(pdlGetHatchPatternId(device.get(), first.get()), 256);
  EXPECT_EQ(device.Take(), "");
  // 31 more different keys (colours differ) fill the cache.
  for (ULONG i = 1; i < 32; ++i) {
    // The styles repeat after six, so style 1 comes back at i = 7; the colour `i` is what keeps
    // the keys different.
    BrushRecord other = Hatch(i % 6, {0xFFFFFF, i});
    EXPECT_EQ(pdlGetHatchPatternId(device.get(), other.get()), 256 + i);
  }
  // Ids 256 to 287 are now in use, so this new key wraps round to the first slot and pushes out
  // `first`.
  BrushRecord thirtyThird = Hatch(5, {0xFFFFFF, 0x777777});
  EXPECT_EQ(pdlGetHatchPatternId(device.get(), thirtyThird.get()), 256);
  device.Take();
  // The first hatch lost its entry and goes again, into the next slot.
  EXPECT_EQ(pdlGetHatchPatternId(device.get(), first.get()), 257);
  EXPECT_NE(device.Take(), "");
}

TEST(HatchCache, APrinterStateResetForgetsIt) {
  DrawingDevice device;
  device.UseSettings(1, 1);
  BrushRecord hatch = Hatch();
  pdlGetHatchPatternId(device.get(), hatch.get());
  pdlGetHatchPatternId(device.get(), hatch.get());
  // The reset drops the entry and also takes the next free slot back to the start: the hatch is
  // sent again, yet under 256 and not 257.
  pdlResetPrinterState(device.get());
  device.Take();
  EXPECT_EQ(pdlGetHatchPatternId(device.get(), hatch.get()), 256);
  EXPECT_NE(device.Take(), "");
}

// A download begins by setting a pattern id, the same setting a grey shade is selected through, so
// the selected shade can't be relied on afterwards. Black and white are selected without an id and
// survive.
TEST(BrushPattern, EveryDownloadForgetsASelectedShadePatternButNotBlackOrWhite) {
  struct Case {
    USHORT selected;
    USHORT after;
  };
  const Case cases[] = {
      {1, kUnknownShade},         {127, kUnknownShade},           {kShadeBlack, kShadeBlack},
      {kShadeWhite, kShadeWhite}, {kUnknownShade, kUnknownShade},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.selected);
    // Both routes to a download are tried: the hatch cache on a miss, and the direct large
    // pattern.
    for (bool large : {false, true}) {
      DrawingDevice device;
      device.UseSettings(1, 1);  // 129 patterns: ids 1 to 127
      device->brushes.pclShade = c.selected;
      BrushRecord hatch = Hatch();
      if (large)
        pdlDownloadLargePattern(device.get(), hatch.get(), 301);
      else
        pdlGetHatchPatternId(device.get(), hatch.get());
      EXPECT_EQ(device->brushes.pclShade, c.after);
    }
  }
}

}  // namespace
