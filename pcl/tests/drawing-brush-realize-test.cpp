// Brush realisation: the record built in the brush's memory from a hatch or a pattern surface of
// 1 to 32 bits, with the translation's palette; direct colours read through the translation.
#include <cstring>
#include <vector>

#include <platform/engine-objects.h>

#include "pcl/drawing-private.h"
#include "pcl/tests/drawing-fixture.h"

using namespace drawing_tests;
using platform::engine::BrushDescription;
using platform::engine::BrushObject;
using platform::engine::BrushTarget;
using platform::engine::PaletteDescription;
using platform::engine::Translation;

namespace {

// A pattern surface over `rows` (scan order from the first), `delta` bytes a row.
SURFOBJ Pattern(LONG width, LONG height, ULONG format, std::vector<BYTE>& rows, LONG delta,
                bool topDown) {
  // The surface borrows the rows, so the vector must outlive it and must not be resized meanwhile.
  // For bottom-up surfaces pvScan0 is the last row in memory and lDelta is negative: three rows of
  // 4 bytes start at offset 8 and step back to 4 and 0.
  SURFOBJ surface = {};
  surface.sizlBitmap = {width, height};
  surface.iBitmapFormat = format;
  surface.fjBitmap = topDown ? BMF_TOPDOWN : 0;
  surface.lDelta = topDown ? delta : -delta;
  surface.pvBits = rows.data();
  surface.pvScan0 = topDown ? rows.data() : rows.data() + size_t(delta) * size_t(height - 1);
  surface.iUniq = 77;
  surface.iType = STYPE_BITMAP;
  return surface;
}

// Holds what one realisation needs: a device, a brush, and a target surface that is tied to the
// device through dhpdev. The record lies in the brush's memory, so a pointer from Record must not
// be used after this object is gone.
class Realization {
 public:
  Realization() : brush_(BrushDescription{}, BrushTarget{}) {
    target_.dhpdev = reinterpret_cast<DHPDEV>(device_.pdev());
  }
  BOOL Realize(SURFOBJ* pattern, XLATEOBJ* translation, ULONG hatch) {
    return pdlRealizeBrush(brush_.Get(), &target_, pattern, nullptr, translation, hatch);
  }
  const RealizedBrush* Record() {
    return static_cast<const RealizedBrush*>(brush_.Get()->pvRbrush);
  }
  SURFOBJ* Target() { return &target_; }
  BRUSHOBJ* Brush() { return brush_.Get(); }

 private:
  DrawingDevice device_;
  BrushObject brush_;
  SURFOBJ target_{};
};

TEST(RealizeBrush, AHatchUsesTheStandardPatternAndTheTranslationsColours) {
  Realization realization;
  // The surface's bits are all zero, so the diagonal of set pixels found below can only come from
  // the standard hatch pattern.
  std::vector<BYTE> rows(8 * 4, 0);
  SURFOBJ pattern = Pattern(8, 8, BMF_1BPP, rows, 4, true);
  Translation translation(PaletteDescription{PAL_INDEXED, {0x00FF0000, 0x00FFFFFF}},
                          PaletteDescription{PAL_RGB, {}});
  ASSERT_TRUE(realization.Realize(&pattern, translation.Get(), HS_FDIAGONAL));
  const RealizedBrush* brush = realization.Record();
  ASSERT_NE(brush, nullptr);
  EXPECT_EQ(brush->width, 8u);
  EXPECT_EQ(brush->height, 8u);
  EXPECT_EQ(brush->format, ULONG(BMF_1BPP));
  EXPECT_EQ(brush->flags, ULONG(BMF_TOPDOWN));
  EXPECT_EQ(brush->stride, 1);
  EXPECT_EQ(brush->hatchStyle, ULONG(HS_FDIAGONAL));
  EXPECT_EQ(brush->patternIdentity, 77u);
  EXPECT_EQ(brush->paletteCount, 2u);
  // The offset counts bytes from the start of the record, which is why the palette is reached
  // through a byte pointer. Eight rows with a stride of 1 account for the 8.
  EXPECT_EQ(brush->paletteOffset, 8u + 40);
  for (LONG y = 0; y < 8; ++y)
    for (LONG x = 0; x < 8; ++x)
      EXPECT_EQ(pdlGetBrushPixel(brush, x, y, FALSE), x == y ? 1u : 0u) << x << "," << y;
  const ULONG* palette =
      reinterpret_cast<const ULONG*>(reinterpret_cast<const BYTE*>(brush) + brush->paletteOffset);
  EXPECT_EQ(palette[1], translation.Get()->pulXlate[1]);
}

struct DirectCase {
  const char* name;
  ULONG format;
  // Values are stored low byte first: 0x7C00 lies as 00 7C, and the 24-bit 0xFF0000 as 00 00 FF.
  // The zeros at the end fill the row to 8 bytes.
  std::vector<BYTE> row;  // two pixels as the surface stores them
  ULONG values[2];        // the same pixels as values
};

TEST(RealizeBrush, DirectColoursAreTranslatedIntoRedGreenBlueBytes) {
  const DirectCase cases[] = {
      {"16 bits", BMF_16BPP, {0x00, 0x7C, 0x1F, 0x00, 0, 0, 0, 0}, {0x7C00, 0x001F}},
      {"24 bits", BMF_24BPP, {0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0, 0}, {0xFF0000, 0x0000FF}},
      {"32 bits",
       BMF_32BPP,
       {0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0x00, 0x00},
       {0xFF0000, 0x0000FF}},
  };
  for (const DirectCase& c : cases) {
    SCOPED_TRACE(c.name);
    Realization realization;
    std::vector<BYTE> rows = c.row;
    SURFOBJ pattern = Pattern(2, 1, c.format, rows, LONG(rows.size()), false);
    PaletteDescription source;
    source.mode = c.format == BMF_16BPP ? PAL_BITFIELDS : PAL_BGR;
    // The masks give five bits to each colour, so 0x7C00 is full red and 0x001F full blue.
    if (c.format == BMF_16BPP) source.red = 0x7C00, source.green = 0x03E0, source.blue = 0x001F;
    Translation translation(source, PaletteDescription{PAL_RGB, {}});
    // Hatch styles end at 5, so 6 selects the pattern surface instead of a standard hatch.
    ASSERT_TRUE(realization.Realize(&pattern, translation.Get(), 6));
    const RealizedBrush* brush = realization.Record();
    EXPECT_EQ(brush->format, ULONG(BMF_24BPP));
    // The source is bottom-up, yet the translated record is top-down with a positive stride. Only
    // indexed rows keep the direction of their source.
    EXPECT_TRUE(brush->flags & BMF_TOPDOWN);
    EXPECT_EQ(brush->stride, 8);  // 2 x 3 bytes padded to 8
    for (LONG x = 0; x < 2; ++x)
      EXPECT_EQ(pdlGetBrushPixel(brush, x, 0, TRUE),
                XLATEOBJ_iXlate(translation.Get(), c.values[x]) & 0xFFFFFF);
    // Red first, then blue, as colours with red in the low byte.
    if (c.format != BMF_16BPP) {
      // The source value 0xFF0000 has red in its high byte; after translation red is in the low
      // byte, giving 0x0000FF.
      EXPECT_EQ(pdlGetBrushPixel(brush, 0, 0, TRUE), 0x0000FFu);
      EXPECT_EQ(pdlGetBrushPixel(brush, 1, 0, TRUE), 0xFF0000u);
    }
  }
}

TEST(RealizeBrush, IndexedRowsAreCopiedAsTheyLieBottomUpOrTopDown) {
  for (bool topDown : {true, false}) {
    SCOPED_TRACE(topDown);
    Realization realization;
    // Three rows of 3 pixels at 8 bits, 4 bytes a row, in scan order: 1 2 3 / 4 5 6 / 7 8 9.
    std::vector<BYTE> scan = {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0};
    std::vector<BYTE> memory = scan;
    // Bottom-up memory starts with the last scan row, so both arrangements describe the same
    // picture and must give the same pixels.
    if (!topDown) memory = {7, 8, 9, 0, 4, 5, 6, 0, 1, 2, 3, 0};
    SURFOBJ pattern = Pattern(3, 3, BMF_8BPP, memory, 4, topDown);
    ASSERT_TRUE(realization.Realize(&pattern, nullptr, 6));
    const RealizedBrush* brush = realization.Record();
    EXPECT_EQ(brush->format, ULONG(BMF_8BPP));
    // The sign of the stride carries the direction, since the rows are not reordered. Row 0 must
    // still read 1 2 3, though in the bottom-up case these bytes come last.
    EXPECT_EQ(brush->stride, topDown ? 4 : -4);
    EXPECT_EQ(brush->paletteCount, 0u);
    for (LONG y = 0; y < 3; ++y)
      for (LONG x = 0; x < 3; ++x)
        EXPECT_EQ(pdlGetBrushPixel(brush, x, y, FALSE), ULONG(scan[y * 4 + x]));
  }
}

TEST(RealizeBrush, RefusesWhatItCannotRead) {
  Realization realization;
  std::vector<BYTE> rows(16, 0);
  // The size and rows would suit a plain 8-bit surface, so the run-length format is the only
  // reason for refusal.
  SURFOBJ compressed = Pattern(4, 4, BMF_8RLE, rows, 4, true);
  EngSetLastError(0);
  EXPECT_FALSE(realization.Realize(&compressed, nullptr, 6));
  EXPECT_EQ(EngGetLastError(), 87u);
  // The last error is cleared before each attempt, so each 87, ERROR_INVALID_PARAMETER, comes from
  // the call just made.
  EngSetLastError(0);
  EXPECT_FALSE(realization.Realize(nullptr, nullptr, 0));
  EXPECT_EQ(EngGetLastError(), 87u);
  // This pattern is readable, which leaves the target without a device as the cause. The call
  // bypasses Realize because that would pass the valid target.
  SURFOBJ pattern = Pattern(4, 4, BMF_8BPP, rows, 4, true);
  SURFOBJ foreign = {};
  EngSetLastError(0);
  EXPECT_FALSE(pdlRealizeBrush(realization.Brush(), &foreign, &pattern, nullptr, nullptr, 6));
  EXPECT_EQ(EngGetLastError(), 87u);
}

}  // namespace
