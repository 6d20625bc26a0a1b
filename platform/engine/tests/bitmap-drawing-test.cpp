// The engine's drawing on its own bitmaps: pixels of each depth, EngBitBlt's ROP4 against a
// table of expected pixels, hatch brushes, EngPaint, and EngStretchBlt shrinking, growing,
// mirrored and halftoned onto one bit.
#include <gtest/gtest.h>
#include <windows.h>
#include <winddi.h>

#include <string>
#include <vector>

#include <platform/engine-objects.h>

#include "engine/bitmap-private.h"

namespace {

using namespace platform::engine;

// An engine bitmap, locked for the test.
struct Bitmap {
  HSURF handle;
  SURFOBJ* surface;
  Bitmap(LONG cx, LONG cy, ULONG format, FLONG flags = BMF_TOPDOWN)
      : handle(reinterpret_cast<HSURF>(EngCreateBitmap(SIZEL{cx, cy}, 0, format, flags, nullptr))),
        surface(EngLockSurface(handle)) {}
  ~Bitmap() {
    EngUnlockSurface(surface);
    EngDeleteSurface(handle);
  }
  SURFOBJ* Get() const { return surface; }
  ULONG At(LONG x, LONG y = 0) const { return ReadPixel(surface, x, y); }
  void Set(LONG x, LONG y, ULONG value) { WritePixel(surface, x, y, value); }
  // Row y's pixels as digits ("0101...") for one-bit and four-bit bitmaps.
  std::string Row(LONG y = 0) const {
    std::string row;
    for (LONG x = 0; x < surface->sizlBitmap.cx; ++x)
      row += static_cast<char>(At(x, y) < 10 ? '0' + At(x, y) : 'A' + At(x, y) - 10);
    return row;
  }
};

struct Palettes {
  HPALETTE rgb = EngCreatePalette(PAL_RGB, 0, nullptr, 0, 0, 0);
  HPALETTE mono;
  Palettes() {
    ULONG blackWhite[2] = {0x000000, 0xFFFFFF};
    mono = EngCreatePalette(PAL_INDEXED, 2, blackWhite, 0, 0, 0);
  }
  ~Palettes() {
    EngDeletePalette(rgb);
    EngDeletePalette(mono);
  }
};

TEST(BitmapPixels, EachDepthKeepsItsNeighboursAndLayout) {
  struct Case {
    ULONG format;
    ULONG value;
    std::vector<BYTE> bytes;  // the first bytes of the row after writing pixel 1
  } cases[] = {
      {BMF_1BPP, 1, {0x40}},
      {BMF_4BPP, 0xA, {0x0A}},
      {BMF_8BPP, 0xC3, {0x00, 0xC3}},
      {BMF_16BPP, 0x1234, {0x00, 0x00, 0x34, 0x12}},
      {BMF_24BPP, 0x123456, {0, 0, 0, 0x56, 0x34, 0x12}},
      {BMF_32BPP, 0x89ABCDEF, {0, 0, 0, 0, 0xEF, 0xCD, 0xAB, 0x89}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.format);
    for (FLONG flags : {FLONG{BMF_TOPDOWN}, FLONG{0}}) {
      Bitmap bitmap(5, 3, test.format, flags);
      bitmap.Set(1, 2, test.value);
      EXPECT_EQ(bitmap.At(1, 2), test.value);
      EXPECT_EQ(bitmap.At(0, 2), 0u);
      EXPECT_EQ(bitmap.At(2, 2), 0u);
      EXPECT_EQ(bitmap.At(1, 1), 0u);
      const BYTE* row = ScanLine(bitmap.Get(), 2);
      EXPECT_EQ(std::vector<BYTE>(row, row + test.bytes.size()), test.bytes);
      // The bottom row lies first in memory in a bottom-up bitmap.
      EXPECT_EQ(row == bitmap.Get()->pvBits, flags == 0);
      bitmap.Set(1, 2, 0);
      EXPECT_EQ(bitmap.At(1, 2), 0u);
    }
  }
}

// The ROP3 table: pixel i of the row has destination bit i & 1, source bit (i >> 1) & 1 and
// pattern bit (i >> 2) & 1, so the expected row spells the operation's result for each input.
struct RopCase {
  ULONG rop3;
  const char* pixels;
};
const RopCase kRops[] = {
    {0x00, "00000000"},  // BLACKNESS
    {0x11, "10001000"},  // NOTSRCERASE
    {0x33, "11001100"},  // NOTSRCCOPY
    {0x44, "00100010"},  // SRCERASE
    {0x55, "10101010"},  // DSTINVERT
    {0x5A, "01011010"},  // PATINVERT
    {0x66, "01100110"},  // SRCINVERT
    {0x88, "00010001"},  // SRCAND
    {0xB8, "00011101"},  // source chooses between destination and pattern
    {0xBB, "11011101"},  // MERGEPAINT
    {0xC0, "00000011"},  // MERGECOPY
    {0xCC, "00110011"},  // SRCCOPY
    {0xEE, "01110111"},  // SRCPAINT
    {0xF0, "00001111"},  // PATCOPY
    {0xFB, "11011111"},  // PATPAINT
    {0xFF, "11111111"},  // WHITENESS
};

// Fills a row of eight pixels with `on` where bit `shift` of the pixel's index is set.
void FillInputs(Bitmap& bitmap, int shift, ULONG on) {
  for (LONG i = 0; i < 8; ++i) bitmap.Set(i, 0, (i >> shift) & 1 ? on : 0);
}

TEST(EngBitBlt, Rop3OnOneBitAndTwentyFourBitSurfaces) {
  Palettes palettes;
  struct Depth {
    ULONG format;
    ULONG on;
    HPALETTE palette;
  } depths[] = {{BMF_1BPP, 1, palettes.mono}, {BMF_24BPP, 0xFFFFFF, palettes.rgb}};
  for (const Depth& depth : depths) {
    Bitmap source(8, 1, depth.format), pattern(8, 1, depth.format);
    FillInputs(source, 1, depth.on);
    FillInputs(pattern, 2, depth.on);
    BrushDescription description{BrushDescription::Style::Pattern};
    description.pattern = pattern.handle;
    description.patternPalette = depth.palette;
    for (const RopCase& test : kRops) {
      SCOPED_TRACE(test.rop3);
      Bitmap target(8, 1, depth.format);
      FillInputs(target, 0, depth.on);
      BrushObject brush(description, {target.Get(), depth.palette, nullptr});
      RECTL area{0, 0, 8, 1};
      POINTL origin{0, 0};
      ASSERT_TRUE(EngBitBlt(target.Get(), source.Get(), nullptr, nullptr, nullptr, &area, &origin,
                            nullptr, brush.Get(), &origin, test.rop3 | test.rop3 << 8));
      std::string row;
      for (LONG i = 0; i < 8; ++i) row += target.At(i) == depth.on ? '1' : target.At(i) ? '?' : '0';
      EXPECT_EQ(row, test.pixels);
    }
  }
}

TEST(EngBitBlt, Rop3WorksOnEveryBitOfAColour) {
  Palettes palettes;
  struct Case {
    ULONG rop3;
    ULONG result;
  } cases[] = {{0x5A, 0xC39669}, {0xEE, 0x3F6F9F}, {0x88, 0x030609}, {0xC0, 0x000000},
               {0xB8, 0xF3F6F9}, {0xFB, 0xF3F6F9}, {0x33, 0xF0F0F0}, {0x55, 0xCC9966}};
  for (const Case& test : cases) {
    Bitmap target(1, 1, BMF_24BPP), source(1, 1, BMF_24BPP);
    target.Set(0, 0, 0x336699);
    source.Set(0, 0, 0x0F0F0F);
    BrushObject brush({BrushDescription::Style::Solid, 0xF0F0F0},
                      {target.Get(), palettes.rgb, nullptr});
    RECTL area{0, 0, 1, 1};
    POINTL origin{0, 0};
    ASSERT_TRUE(EngBitBlt(target.Get(), source.Get(), nullptr, nullptr, nullptr, &area, &origin,
                          nullptr, brush.Get(), nullptr, test.rop3 | test.rop3 << 8));
    EXPECT_EQ(target.At(0), test.result) << std::hex << test.rop3;
  }
}

// A ROP3 is its own truth table: applied to the pattern 0xF0, the source 0xCC and the destination
// 0xAA it gives back its code, whether it is one of the operations taken at once or not.
TEST(EngBitBlt, EveryRop3IsItsTruthTable) {
  for (ULONG rop3 = 0; rop3 < 256; ++rop3) {
    EXPECT_EQ(ApplyRop3(rop3, 0xF0, 0xCC, 0xAA) & 0xFF, rop3) << std::hex << rop3;
    EXPECT_EQ(ApplyRop3(rop3, 0xF0F0F000, 0xCCCCCC00, 0xAAAAAA00) >> 8,
              (rop3 | rop3 << 8 | rop3 << 16))
        << std::hex << rop3;
  }
}

TEST(EngBitBlt, MaskChoosesForegroundOrBackground) {
  // SRCCOPY where the mask is 1, DSTINVERT where it is 0.
  Bitmap target(8, 1, BMF_1BPP), source(8, 1, BMF_1BPP), mask(8, 1, BMF_1BPP);
  for (LONG i = 0; i < 8; ++i) {
    target.Set(i, 0, i & 1);
    source.Set(i, 0, 1);
    mask.Set(i, 0, i < 4);
  }
  RECTL area{0, 0, 8, 1};
  POINTL origin{0, 0};
  ASSERT_TRUE(EngBitBlt(target.Get(), source.Get(), mask.Get(), nullptr, nullptr, &area, &origin,
                        &origin, nullptr, nullptr, 0x55CC));
  EXPECT_EQ(target.Row(), "11111010");
}

// Without a mask surface a hatch brush is its own mask: its lines take the foreground ROP3
// (PATCOPY), the pixels between them the background one (here the destination, left as it was).
TEST(EngBitBlt, WithoutAMaskAHatchBrushMasksItself) {
  Palettes palettes;
  struct Case {
    ULONG format;
    HPALETTE Palettes::*palette;
    ULONG before[2];  // the target's pixels, alternating
    ULONG line;       // the hatch lines' value
  };
  const Case cases[] = {{BMF_1BPP, &Palettes::mono, {0, 1}, 0},
                        {BMF_24BPP, &Palettes::rgb, {0x00FF00, 0x0000FF}, 0x000000}};
  for (const Case& test : cases) {
    SCOPED_TRACE(test.format);
    Bitmap target(10, 1, test.format);
    for (LONG x = 0; x < 10; ++x) target.Set(x, 0, test.before[x & 1]);
    BrushObject vertical({BrushDescription::Style::Hatch, 0x000000, HS_VERTICAL, 0xFFFFFF},
                         {target.Get(), palettes.*test.palette, nullptr});
    RECTL area{0, 0, 10, 1};
    POINTL origin{0, 0};
    ASSERT_TRUE(EngBitBlt(target.Get(), nullptr, nullptr, nullptr, nullptr, &area, nullptr, nullptr,
                          vertical.Get(), &origin, 0xAAF0));
    for (LONG x = 0; x < 10; ++x)
      EXPECT_EQ(target.At(x), x % 8 == 0 ? test.line : test.before[x & 1]) << x;
  }
}

TEST(EngBitBlt, ClipSourceOffsetTranslationAndOverlap) {
  Palettes palettes;
  Bitmap target(6, 2, BMF_8BPP), source(4, 1, BMF_1BPP);
  source.Set(1, 0, 1);
  source.Set(3, 0, 1);
  // A one-bit black and white source onto an 8-bit target whose white is 0xFF.
  ULONG grey[256];
  for (ULONG i = 0; i < 256; ++i) grey[i] = i * 0x010101;
  HPALETTE greys = EngCreatePalette(PAL_INDEXED, 256, grey, 0, 0, 0);
  Translation translation(palettes.mono, greys);
  ClipObject clip(RECTL{0, 0, 6, 2}, {RECTL{0, 0, 2, 2}, RECTL{3, 0, 6, 1}});
  RECTL area{1, 0, 5, 2};  // the source (1-bit, 4 x 1) reaches only the first row
  POINTL from{0, 0};
  ASSERT_TRUE(EngBitBlt(target.Get(), source.Get(), nullptr, clip.Get(), translation.Get(), &area,
                        &from, nullptr, nullptr, nullptr, 0xCCCC));
  std::vector<ULONG> row;
  for (LONG x = 0; x < 6; ++x) row.push_back(target.At(x));
  EXPECT_EQ(row, (std::vector<ULONG>{0, 0, 0, 0, 0xFF, 0}));  // x = 2 is clipped away
  EXPECT_EQ(target.At(1, 1), 0u);
  EngDeletePalette(greys);

  // Overlapping source and target on one bitmap: the source is read before it is overwritten.
  Bitmap strip(6, 1, BMF_8BPP);
  for (LONG x = 0; x < 6; ++x) strip.Set(x, 0, x + 1);
  RECTL right{2, 0, 6, 1};
  POINTL left{0, 0};
  ASSERT_TRUE(EngCopyBits(strip.Get(), strip.Get(), nullptr, nullptr, &right, &left));
  std::vector<ULONG> shifted;
  for (LONG x = 0; x < 6; ++x) shifted.push_back(strip.At(x));
  EXPECT_EQ(shifted, (std::vector<ULONG>{1, 2, 1, 2, 3, 4}));
}

TEST(EngBitBlt, RefusesWhatItCannotDraw) {
  Bitmap target(4, 4, BMF_8BPP);
  RECTL area{0, 0, 4, 4};
  POINTL origin{0, 0};
  EXPECT_FALSE(EngBitBlt(target.Get(), nullptr, nullptr, nullptr, nullptr, &area, &origin, nullptr,
                         nullptr, nullptr, 0xCCCC));  // SRCCOPY without a source
  EXPECT_FALSE(EngBitBlt(target.Get(), nullptr, nullptr, nullptr, nullptr, &area, nullptr, nullptr,
                         nullptr, nullptr, 0xF0F0));  // PATCOPY without a brush
  BRUSHOBJ foreignPattern{0xFFFFFFFF, nullptr, 0};
  EXPECT_FALSE(EngBitBlt(target.Get(), nullptr, nullptr, nullptr, nullptr, &area, nullptr, nullptr,
                         &foreignPattern, nullptr, 0xF0F0));
  BRUSHOBJ foreignSolid{7, nullptr, 0};  // a driver's own solid brush is fine
  EXPECT_TRUE(EngBitBlt(target.Get(), nullptr, nullptr, nullptr, nullptr, &area, nullptr, nullptr,
                        &foreignSolid, nullptr, 0xF0F0));
  EXPECT_EQ(target.At(3, 3), 7u);
}

TEST(EngBitBlt, FillsOfEachDepthStopAtTheirEdges) {
  for (ULONG format : {BMF_1BPP, BMF_4BPP, BMF_8BPP, BMF_16BPP, BMF_24BPP, BMF_32BPP}) {
    SCOPED_TRACE(format);
    ULONG bits = BitsPerPixel(format);
    ULONG value = bits >= 32 ? 0x89ABCDEF : (1u << bits) - 1 - (bits > 1 ? 1 : 0);
    Bitmap target(21, 2, format);
    BRUSHOBJ solid{value, nullptr, 0};
    RECTL area{3, 1, 19, 2};
    ASSERT_TRUE(EngBitBlt(target.Get(), nullptr, nullptr, nullptr, nullptr, &area, nullptr, nullptr,
                          &solid, nullptr, 0xF0F0));
    for (LONG x = 0; x < 21; ++x) {
      EXPECT_EQ(target.At(x, 1), x >= 3 && x < 19 ? value : 0u) << x;
      EXPECT_EQ(target.At(x, 0), 0u) << x;
    }
  }
}

TEST(HatchBrush, EachStyleDrawsItsPatternAtTheBrushOrigin) {
  Palettes palettes;
  const char* kRows[6][8] = {
      {"11111111", "00000000", "00000000", "00000000", "00000000", "00000000", "00000000",
       "00000000"},
      {"10000000", "10000000", "10000000", "10000000", "10000000", "10000000", "10000000",
       "10000000"},
      {"10000000", "01000000", "00100000", "00010000", "00001000", "00000100", "00000010",
       "00000001"},
      {"00000001", "00000010", "00000100", "00001000", "00010000", "00100000", "01000000",
       "10000000"},
      {"00001000", "00001000", "00001000", "00001000", "11111111", "00001000", "00001000",
       "00001000"},
      {"00000001", "10000010", "01000100", "00101000", "00010000", "00101000", "01000100",
       "10000010"},
  };
  for (ULONG style = HS_HORIZONTAL; style <= HS_DIAGCROSS; ++style) {
    SCOPED_TRACE(style);
    Bitmap target(8, 8, BMF_1BPP);
    // Black lines on white: the hatch colour is black, the background white.
    BrushDescription hatch{BrushDescription::Style::Hatch, 0x000000, style, 0xFFFFFF};
    BrushObject brush(hatch, {target.Get(), palettes.mono, nullptr});
    ClipObject clip(RECTL{0, 0, 8, 8});
    POINTL origin{0, 0};
    ASSERT_TRUE(
        EngPaint(target.Get(), clip.Get(), brush.Get(), &origin, R2_COPYPEN | R2_COPYPEN << 8));
    for (LONG y = 0; y < 8; ++y) {
      std::string expected = kRows[style][y];
      for (char& c : expected) c = c == '1' ? '0' : '1';  // lines are black (0)
      EXPECT_EQ(target.Row(y), expected) << y;
    }
  }
  // The brush origin moves the pattern: a vertical hatch from x = 3.
  Bitmap target(8, 1, BMF_1BPP);
  BrushObject vertical({BrushDescription::Style::Hatch, 0xFFFFFF, HS_VERTICAL, 0x000000},
                       {target.Get(), palettes.mono, nullptr});
  POINTL origin{3, 0};
  ASSERT_TRUE(EngPaint(target.Get(), nullptr, vertical.Get(), &origin, R2_COPYPEN));
  EXPECT_EQ(target.Row(), "00010000");
}

TEST(EngPaint, MixesCombineBrushAndDestination) {
  Palettes palettes;
  struct Case {
    MIX mix;
    const char* row;  // on a row of 0011 painted with a white (1) brush
  } cases[] = {{R2_BLACK, "0000"},     {R2_WHITE, "1111"},   {R2_NOP, "0011"},
               {R2_NOT, "1100"},       {R2_COPYPEN, "1111"}, {R2_NOTCOPYPEN, "0000"},
               {R2_XORPEN, "1100"},    {R2_MASKPEN, "0011"}, {R2_MERGEPENNOT, "1111"},
               {R2_MASKNOTPEN, "0000"}};
  for (const Case& test : cases) {
    Bitmap target(4, 1, BMF_1BPP);
    target.Set(2, 0, 1);
    target.Set(3, 0, 1);
    BrushObject white({BrushDescription::Style::Solid, 0xFFFFFF},
                      {target.Get(), palettes.mono, nullptr});
    ClipObject clip(RECTL{0, 0, 4, 1}, {RECTL{0, 0, 4, 1}});
    ASSERT_TRUE(EngPaint(target.Get(), clip.Get(), white.Get(), nullptr, test.mix));
    EXPECT_EQ(target.Row(), test.row) << test.mix;
  }
  Bitmap target(4, 1, BMF_1BPP);
  BRUSHOBJ solid{1, nullptr, 0};
  EXPECT_FALSE(EngPaint(target.Get(), nullptr, &solid, nullptr, 0));
}

TEST(EngStretchBlt, ShrinksGrowsAndMirrors) {
  Bitmap source(4, 1, BMF_8BPP);
  for (LONG x = 0; x < 4; ++x) source.Set(x, 0, 10 + x);
  struct Case {
    RECTL target;
    RECTL from;
    std::vector<ULONG> row;  // the target row of eight pixels, starting at 0
  } cases[] = {
      {{0, 0, 8, 1}, {0, 0, 4, 1}, {10, 10, 11, 11, 12, 12, 13, 13}},  // growing
      {{0, 0, 2, 1}, {0, 0, 4, 1}, {11, 13, 0, 0, 0, 0, 0, 0}},        // shrinking drops pixels
      {{4, 0, 0, 1}, {0, 0, 4, 1}, {13, 12, 11, 10, 0, 0, 0, 0}},      // a mirrored target
      {{0, 0, 4, 1}, {4, 0, 0, 1}, {13, 12, 11, 10, 0, 0, 0, 0}},      // a mirrored source
      {{2, 1, 6, 0}, {0, 0, 4, 1}, {0, 0, 10, 11, 12, 13, 0, 0}},      // flipped upside down only
  };
  for (const Case& test : cases) {
    Bitmap target(8, 1, BMF_8BPP);
    RECTL to = test.target, from = test.from;
    ASSERT_TRUE(EngStretchBlt(target.Get(), source.Get(), nullptr, nullptr, nullptr, nullptr,
                              nullptr, &to, &from, nullptr, COLORONCOLOR));
    std::vector<ULONG> row;
    for (LONG x = 0; x < 8; ++x) row.push_back(target.At(x));
    EXPECT_EQ(row, test.row) << to.left << "," << to.right;
  }
}

TEST(EngStretchBlt, ShrinkingModesKeepBlackOrWhite) {
  Bitmap source(4, 1, BMF_1BPP);
  source.Set(1, 0, 1);  // 0100
  struct Case {
    ULONG mode;
    const char* row;
  } cases[] = {{BLACKONWHITE, "00"}, {WHITEONBLACK, "10"}, {COLORONCOLOR, "10"}};
  for (const Case& test : cases) {
    Bitmap target(2, 1, BMF_1BPP);
    RECTL to{0, 0, 2, 1}, from{0, 0, 4, 1};
    ASSERT_TRUE(EngStretchBlt(target.Get(), source.Get(), nullptr, nullptr, nullptr, nullptr,
                              nullptr, &to, &from, nullptr, test.mode));
    EXPECT_EQ(target.Row(), test.row) << test.mode;
  }
}

TEST(EngStretchBlt, HalftoneOntoOneBitDithersGreyToItsLevel) {
  Palettes palettes;
  Bitmap source(2, 2, BMF_24BPP);
  for (LONG y = 0; y < 2; ++y)
    for (LONG x = 0; x < 2; ++x) source.Set(x, y, 0x808080);  // mid grey
  Translation translation(palettes.rgb, palettes.mono);
  auto whiteShare = [&](const COLORADJUSTMENT* adjustment, POINTL origin, Bitmap& target) {
    RECTL to{0, 0, 16, 16}, from{0, 0, 2, 2};
    EXPECT_TRUE(EngStretchBlt(target.Get(), source.Get(), nullptr, nullptr, translation.Get(),
                              const_cast<COLORADJUSTMENT*>(adjustment), &origin, &to, &from,
                              nullptr, HALFTONE));
    int white = 0;
    for (LONG y = 0; y < 16; ++y)
      for (LONG x = 0; x < 16; ++x) white += static_cast<int>(target.At(x, y));
    return white;
  };
  Bitmap plain(16, 16, BMF_1BPP);
  int half = whiteShare(nullptr, POINTL{0, 0}, plain);
  EXPECT_GT(half, 256 * 4 / 10);
  EXPECT_LT(half, 256 * 6 / 10);
  // The halftone origin moves the dither: the same level, shifted by one pixel.
  Bitmap moved(16, 16, BMF_1BPP);
  EXPECT_EQ(whiteShare(nullptr, POINTL{1, 0}, moved), half);
  for (LONG x = 0; x < 15; ++x) EXPECT_EQ(moved.At(x + 1, 3), plain.At(x, 3)) << x;
  // A negative colour adjustment turns the grey's lightness around.
  COLORADJUSTMENT negative{
      sizeof(COLORADJUSTMENT), CA_NEGATIVE, 0, 10000, 10000, 10000, 0, 10000, 0, 0, 0, 0};
  Bitmap inverted(16, 16, BMF_1BPP);
  int invertedWhite = whiteShare(&negative, POINTL{0, 0}, inverted);
  EXPECT_GT(invertedWhite, 256 * 4 / 10);
  EXPECT_LT(invertedWhite, 256 * 6 / 10);
  COLORADJUSTMENT brighter = negative;
  brighter.caFlags = 0;
  brighter.caBrightness = 50;
  Bitmap bright(16, 16, BMF_1BPP);
  EXPECT_GT(whiteShare(&brighter, POINTL{0, 0}, bright), half + 50);
}

}  // namespace
