// The engine's own text drawing on a one-bit bitmap: glyph images where the glyph positions put
// them, the opaque box beneath, the clip, the extra rectangles up to the all-zero one, and the
// refusal of a device font.
#include <gtest/gtest.h>
#include <windows.h>
#include <winddi.h>

#include <cstring>
#include <vector>

#include <platform/engine-drawing.h>
#include <platform/engine-fonts.h>
#include <platform/engine-objects.h>

#include "engine/bitmap-private.h"

namespace {

using namespace platform::engine;

// Pixel values on the one-bit surface are indexes into the palette SetUp makes, where entry 0 is
// 0x000000 and entry 1 is 0xFFFFFF; reordering that palette would swap these two.
constexpr ULONG kBlack = 0, kWhite = 1;
// A MIX holds the foreground mix in its low byte and the background mix in the next. R2_COPYPEN is
// 13, so this is 0x0D0D: both brushes simply replace what is there.
constexpr MIX kCopy = R2_COPYPEN | R2_COPYPEN << 8;

// Each test gets a fresh white page of 120 by 80 pixels and Liberation Sans at 40 pixels to the
// em, so whatever is not white afterwards was drawn by the test.
class EngineText : public ::testing::Test {
 protected:
  void SetUp() override {
    ULONG blackWhite[2] = {0x000000, 0xFFFFFF};
    palette_ = EngCreatePalette(PAL_INDEXED, 2, blackWhite, 0, 0, 0);
    handle_ =
        reinterpret_cast<HSURF>(EngCreateBitmap(SIZEL{120, 80}, 0, BMF_1BPP, BMF_TOPDOWN, nullptr));
    surface_ = EngLockSurface(handle_);
    // 120 one-bit pixels fill exactly 15 bytes, and all bits set is index 1, white.
    for (LONG y = 0; y < 80; ++y) memset(ScanLine(surface_, y), 0xFF, 15);  // white
    // The list lives only as long as SetUp, so the matching face is copied into sans_ rather than
    // pointed at.
    std::vector<FontFace> faces = EngineFontFaces();
    for (const FontFace& face : faces)
      if (face.FaceName() == u"Liberation Sans") sans_ = face;
    // Checked before the scale below reads through the metrics. A fatal failure in SetUp keeps the
    // test body from running.
    ASSERT_TRUE(sans_.Metrics());
    FontRealization realization;
    float scale = 40.0f / sans_.Metrics()->fwdUnitsPerEm;  // 40 pixels to the em
    realization.transform = {scale, 0, 0, scale, 0, 0};
    font_ = RealizeFont(sans_, nullptr, realization);
    ASSERT_TRUE(font_);
  }
  void TearDown() override {
    // The font goes first, and the lock is given back before the surface is deleted. TearDown runs
    // even when SetUp failed, when font_ may still be null.
    font_.reset();
    EngUnlockSurface(surface_);
    EngDeleteSurface(handle_);
    EngDeletePalette(palette_);
  }

  std::unique_ptr<BrushObject> Brush(COLORREF color) {
    BrushDescription description;
    description.color = color;
    BrushTarget target;
    target.surface = surface_;
    target.palette = palette_;
    return std::make_unique<BrushObject>(description, target);
  }
  // Lays the text out from left to right with `at` as the pen: each glyph stands where the rounded
  // advances before it lead, all on one baseline.
  StringDescription String(std::u16string text, POINTL at) {
    StringDescription description;
    std::vector<FIX> widths(text.size());
    // All the glyph handles are collected first because AdvanceWidths takes them as one array.
    for (char16_t c : text) description.glyphs.push_back(GlyphOfCharacter(font_->Get(), c));
    AdvanceWidths(font_->Get(), description.glyphs.data(), static_cast<ULONG>(text.size()),
                  widths.data());
    // Widths are 28.4 fixed point, so adding 8 and shifting by 4 rounds to the nearest pixel: 462
    // (28.9 pixels) becomes 470 >> 4 = 29. Each advance is rounded by itself and no fraction is
    // carried on.
    for (FIX width : widths) {
      description.positions.push_back(at);
      at.x += (width + 8) >> 4;
    }
    description.text = text;
    return description;
  }
  // Whether glyph `glyph`'s image covers pixel (x, y) when the glyph stands at `at`.
  bool Ink(HGLYPH glyph, POINTL at, LONG x, LONG y) {
    GLYPHDATA* data = nullptr;
    // EXPECT rather than ASSERT, since a fatal assertion can't return from a function that gives
    // back a bool.
    EXPECT_EQ(FONTOBJ_cGetGlyphs(font_->Get(), FO_GLYPHBITS, 1, &glyph,
                                 reinterpret_cast<PVOID*>(&data)),
              1u);
    const GLYPHBITS* bits = data->gdf.pgb;
    // ptlOrigin leads from the glyph's position to the image's top left pixel, with y negative
    // above the baseline. With `at` (10, 50) and an origin of (3, -28), the image starts at (13,
    // 22), so page pixel (15, 24) is column 2, row 2.
    LONG column = x - at.x - bits->ptlOrigin.x, row = y - at.y - bits->ptlOrigin.y;
    // Callers ask about every pixel of the page, so most fall outside the image and must be turned
    // away before the bits are indexed.
    if (column < 0 || row < 0 || column >= bits->sizlBitmap.cx || row >= bits->sizlBitmap.cy)
      return false;
    // Rows are padded to whole bytes only, with the leftmost pixel in the top bit: an image 25
    // wide has 4 bytes a row, and column 10 is bit 0x20 of the second byte.
    LONG rowBytes = (bits->sizlBitmap.cx + 7) / 8;
    return (bits->aj[row * rowBytes + column / 8] & (0x80 >> (column % 8))) != 0;
  }
  ULONG At(LONG x, LONG y) { return ReadPixel(surface_, x, y); }

  HPALETTE palette_ = nullptr;
  HSURF handle_ = nullptr;
  SURFOBJ* surface_ = nullptr;
  FontFace sans_;
  std::unique_ptr<FontObject> font_;
};

TEST_F(EngineText, GlyphsAreDrawnWhereTheirPositionsPutThem) {
  StringDescription description = String(u"Hi", {10, 50});
  StringObject string(description, font_->Get());
  auto black = Brush(0x000000);
  RECTL page{0, 0, 120, 80};
  ClipObject clip(page);
  // With no extra rectangles and no opaque box, only the glyphs' ink may change the page.
  ASSERT_TRUE(EngTextOut(surface_, string.Get(), font_->Get(), clip.Get(), nullptr, nullptr,
                         black->Get(), nullptr, nullptr, kCopy));
  int inked = 0;
  for (LONG y = 0; y < 80; ++y) {
    for (LONG x = 0; x < 120; ++x) {
      // The expected page is built from the glyph images themselves, so the test checks placement
      // and not the shapes.
      bool ink = Ink(description.glyphs[0], description.positions[0], x, y) ||
                 Ink(description.glyphs[1], description.positions[1], x, y);
      inked += ink;
      ASSERT_EQ(At(x, y), ink ? kBlack : kWhite) << x << "," << y;
    }
  }
  // Without this, empty glyph images would match an untouched page and the loop would pass.
  EXPECT_GT(inked, 100);
}

TEST_F(EngineText, OpaqueBoxClipAndExtraRectangles) {
  StringDescription description = String(u"H", {20, 50});
  description.background = {15, 15, 60, 60};
  StringObject string(description, font_->Get());
  auto black = Brush(0x000000);
  auto white = Brush(0xFFFFFF);
  // Clipped to the left half of the page: nothing right of x = 30.
  ClipObject clip(RECTL{0, 0, 120, 80}, {RECTL{0, 0, 30, 80}});
  RECTL opaque = description.background;
  // An underline below the baseline; the all-zero rectangle ends the list, so the third one is
  // not drawn.
  RECTL extra[3] = {{15, 55, 60, 57}, {0, 0, 0, 0}, {0, 70, 30, 75}};
  // White is the foreground brush, for the glyph and the extra rectangles; black fills the opaque
  // box beneath them.
  ASSERT_TRUE(EngTextOut(surface_, string.Get(), font_->Get(), clip.Get(), extra, &opaque,
                         white->Get(), black->Get(), nullptr, kCopy));
  HGLYPH glyph = description.glyphs[0];
  for (LONG y = 0; y < 80; ++y) {
    for (LONG x = 0; x < 120; ++x) {
      // The cases follow the painting order, each overriding the one before: page, box, glyph,
      // underline. From x = 30 on the page stays white, though box and underline reach to 60.
      ULONG expected = kWhite;  // the page
      bool clipped = x >= 30;
      if (!clipped) {
        if (x >= 15 && x < 60 && y >= 15 && y < 60) expected = kBlack;  // the opaque box
        if (Ink(glyph, description.positions[0], x, y)) expected = kWhite;
        if (x >= 15 && x < 60 && y >= 55 && y < 57) expected = kWhite;  // the underline
      }
      ASSERT_EQ(At(x, y), expected) << x << "," << y;
    }
  }
}

TEST_F(EngineText, FixedPitchStringsStepFromTheFirstGlyph) {
  // The glyph positions after the first are not read: each glyph stands ulCharInc further on.
  StringDescription description = String(u"ll", {10, 50});
  description.charInc = 40;
  // The second glyph should stand at 10 + 40 = 50; this position differs from that, so reading it
  // would move the glyph and fail the comparison.
  description.positions[1] = {0, 0};
  StringObject string(description, font_->Get());
  auto black = Brush(0x000000);
  ClipObject clip(RECTL{0, 0, 120, 80});
  ASSERT_TRUE(EngTextOut(surface_, string.Get(), font_->Get(), clip.Get(), nullptr, nullptr,
                         black->Get(), nullptr, nullptr, kCopy));
  for (LONG y = 0; y < 80; ++y)
    for (LONG x = 0; x < 120; ++x)
      ASSERT_EQ(At(x, y), Ink(description.glyphs[0], {10, 50}, x, y) ||
                                  Ink(description.glyphs[1], {50, 50}, x, y)
                              ? kBlack
                              : kWhite)
          << x << "," << y;
}

TEST_F(EngineText, ADeviceFontIsRefusedAndNothingIsDrawn) {
  IFIMETRICS metrics{};
  metrics.cjThis = sizeof metrics;
  metrics.fwdUnitsPerEm = 1000;
  auto device = FontObject::DeviceFont(nullptr, 1, &metrics, FontRealization{});
  StringDescription description;
  description.glyphs = {1};
  description.positions = {{10, 10}};
  StringObject string(description, device->Get());
  auto black = Brush(0x000000);
  RECTL opaque{0, 0, 50, 50};
  ClipObject clip(RECTL{0, 0, 120, 80});
  // Cleared so that the error checked below can only have been set by the call.
  SetLastError(ERROR_SUCCESS);
  EXPECT_FALSE(EngTextOut(surface_, string.Get(), device->Get(), clip.Get(), nullptr, &opaque,
                          black->Get(), black->Get(), nullptr, kCopy));
  EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
  // (5, 5) lies inside the opaque box, which would have turned it black, so the refusal has to
  // come before the box is filled.
  EXPECT_EQ(At(5, 5), kWhite);
  // Through the drawing dispatch the same: a bitmap of no device is the engine's to draw.
  EXPECT_FALSE(DrawTextOut(surface_, string.Get(), device->Get(), clip.Get(), nullptr, &opaque,
                           black->Get(), black->Get(), nullptr, kCopy));
  EXPECT_EQ(At(5, 5), kWhite);
}

}  // namespace
