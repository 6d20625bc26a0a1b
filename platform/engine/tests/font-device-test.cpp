// A driver's device fonts through the engine: the faces its font queries describe, a device
// font's realisation answered through DrvQueryFontTree, DrvQueryAdvanceWidths and
// DrvQueryFontData, strings through DrvTextOut, and strings on a banding page, replayed on the
// bands they touch.
#include <gtest/gtest.h>
#include <windows.h>
#include <winddi.h>

#include <cstring>
#include <string>
#include <vector>

#include <platform/engine-drawing.h>
#include <platform/engine-fonts.h>
#include <platform/engine-objects.h>
#include <platform/engine.h>
#include <platform/testing-dispatch-fixture.h>
#include <platform/testing-fixture-events.h>

#include "engine/tests/dispatch-device.h"

namespace {

using namespace platform::engine;

constexpr MIX kCopy = R2_COPYPEN | R2_COPYPEN << 8;

std::vector<std::string> TextEvents() {
  std::vector<std::string> found;
  for (const std::string& event : FixtureEvents())
    if (event.rfind("DrvTextOut", 0) == 0 || event.rfind("DrvNextBand", 0) == 0)
      found.push_back(event);
  return found;
}

// A device font at 300 dpi, 50 pixels to the em (0.05 pixels per unit).
FontRealization FiftyPixels() {
  FontRealization realization;
  realization.transform = {0.05f, 0, 0, 0.05f, 0, 0};
  return realization;
}

TEST(DeviceFonts, TheDriversFacesAreListed) {
  DispatchFixtureSettings settings;
  settings.deviceFonts = 2;
  auto device = EnableDispatchDevice(settings);
  ASSERT_TRUE(device);
  std::vector<FontFace> faces = DeviceFontFaces(device->Handle());
  ASSERT_EQ(faces.size(), 2u);
  EXPECT_EQ(faces[0].kind, FontFace::Kind::Device);
  EXPECT_EQ(faces[0].index, 1u);
  EXPECT_EQ(faces[0].FaceName(), u"Fixture Roman");
  EXPECT_EQ(faces[1].FaceName(), u"Fixture Mono");
  EXPECT_EQ(faces[1].Metrics()->jWinPitchAndFamily, FF_MODERN | FIXED_PITCH);

  settings.deviceFonts = 0;
  auto plain = EnableDispatchDevice(settings);
  ASSERT_TRUE(plain);
  EXPECT_TRUE(DeviceFontFaces(plain->Handle()).empty());
  EXPECT_TRUE(DeviceFontFaces(nullptr).empty());
}

TEST(DeviceFonts, ARealisationIsAnsweredByTheDriver) {
  DispatchFixtureSettings settings;
  settings.deviceFonts = 2;
  auto device = EnableDispatchDevice(settings);
  ASSERT_TRUE(device);
  std::vector<FontFace> faces = DeviceFontFaces(device->Handle());
  ASSERT_EQ(faces.size(), 2u);
  auto roman = RealizeFont(faces[0], device->Handle(), FiftyPixels());
  auto mono = RealizeFont(faces[1], device->Handle(), FiftyPixels());
  ASSERT_TRUE(roman && mono);
  EXPECT_EQ(roman->Get()->flFontType, ULONG(FO_TYPE_DEVICE));
  EXPECT_EQ(roman->Get()->iFace, 1u);
  EXPECT_EQ(roman->Get()->sizLogResPpi.cx, 300);  // the device's

  // Characters through the driver's glyph sets: handles of their own, or the codes themselves.
  bool present = false;
  EXPECT_EQ(GlyphOfCharacter(roman->Get(), u'C', &present), 3u);
  EXPECT_TRUE(present);
  EXPECT_EQ(GlyphOfCharacter(roman->Get(), u'c', &present), 24u);  // the default "X"
  EXPECT_FALSE(present);
  EXPECT_EQ(GlyphOfCharacter(mono->Get(), u'c'), HGLYPH(u'c'));
  EXPECT_EQ(FONTOBJ_cGetAllGlyphHandles(roman->Get(), nullptr), 26u);

  // Widths from DrvQueryAdvanceWidths: glyph 3 advances 530 units, 26.5 pixels.
  HGLYPH glyphs[2] = {3, 5};
  FIX widths[2] = {};
  ASSERT_TRUE(AdvanceWidths(roman->Get(), glyphs, 2, widths));
  EXPECT_EQ(widths[0], 530 * 16 / 20);
  EXPECT_EQ(widths[1], 500 * 16 / 20);
  GLYPHDATA data{};
  ASSERT_TRUE(GlyphMetrics(mono->Get(), u'A', &data));
  EXPECT_EQ(data.fxD, 600 * 16 / 20);
  EXPECT_EQ(data.gdf.pgb, nullptr);

  // The device metrics from FD_DEVICEMETRICS: 40 pixels up, 10 down, 5 of external leading.
  RealizedMetrics metrics;
  ASSERT_TRUE(FontMetrics(roman->Get(), &metrics));
  EXPECT_EQ(metrics.ascent, 40);
  EXPECT_EQ(metrics.descent, 10);
  EXPECT_EQ(metrics.internalLeading, 0);
  EXPECT_EQ(metrics.externalLeading, 5);
  EXPECT_EQ(metrics.maxWidth, 30);
  EXPECT_EQ(metrics.averageWidth, 26);

  // A device font has no image or outline the engine could give.
  GlyphContours contours;
  EXPECT_FALSE(GlyphOutline(roman->Get(), 3, OutlineSpace::Device, &contours));
}

TEST(DeviceFonts, StringsGoToDrvTextOutWhenTheSurfaceHooksIt) {
  DispatchFixtureSettings settings;
  settings.deviceFonts = 2;
  settings.hooks = HOOK_TEXTOUT;
  auto device = EnableDispatchDevice(settings);
  ASSERT_TRUE(device);
  ASSERT_TRUE(device->StartPage());
  std::vector<FontFace> faces = DeviceFontFaces(device->Handle());
  auto roman = RealizeFont(faces[0], device->Handle(), FiftyPixels());
  StringDescription description;
  description.glyphs = {3, 1};
  description.positions = {{5, 40}, {32, 40}};
  StringObject string(description, roman->Get());
  SURFOBJ* surface = device->Surface();
  BrushObject black(BrushDescription{},
                    BrushTarget{surface, device->Information().hpalDefault, device.get()});
  ClipObject clip(RECTL{0, 0, 64, 48});
  ASSERT_TRUE(DrawTextOut(surface, string.Get(), roman->Get(), clip.Get(), nullptr, nullptr,
                          black.Get(), nullptr, nullptr, kCopy));
  std::vector<std::string> expected = {"DrvTextOut face=1 type=2 glyphs=2 first=3 at=5,40 clip=0"};
  EXPECT_EQ(TextEvents(), expected);

  // Unhooked, a device font's string cannot be drawn by the engine.
  settings.hooks = 0;
  auto unhooked = EnableDispatchDevice(settings);
  ASSERT_TRUE(unhooked);
  auto again =
      RealizeFont(DeviceFontFaces(unhooked->Handle())[0], unhooked->Handle(), FiftyPixels());
  StringObject other(description, again->Get());
  EXPECT_FALSE(DrawTextOut(unhooked->Surface(), other.Get(), again->Get(), clip.Get(), nullptr,
                           nullptr, black.Get(), nullptr, nullptr, kCopy));
  EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
}

TEST(DeviceFonts, StringsCarryTheGlyphDataTheDriverAsksFor) {
  const FontFace* sans = nullptr;
  std::vector<FontFace> faces = EngineFontFaces();
  for (const FontFace& face : faces)
    if (face.FaceName() == u"Liberation Sans") sans = &face;
  ASSERT_NE(sans, nullptr);
  for (ULONG mode : {ULONG(FO_GLYPHBITS), ULONG(FO_PATHOBJ)}) {
    DispatchFixtureSettings settings;
    settings.glyphMode = mode;
    auto device = EnableDispatchDevice(settings);
    ASSERT_TRUE(device);
    auto font = RealizeFont(*sans, device->Handle(), FiftyPixels());
    ASSERT_TRUE(font);
    StringDescription description;
    description.glyphs = {GlyphOfCharacter(font->Get(), u'o')};
    description.positions = {{5, 40}};
    StringObject string(description, font->Get());
    ASSERT_NE(string.Get()->pgp, nullptr);
    ASSERT_NE(string.Get()->pgp[0].pgdf, nullptr);
    if (mode == FO_PATHOBJ) {
      RECTFX bounds{};
      PATHOBJ_vGetBounds(string.Get()->pgp[0].pgdf->ppo, &bounds);
      EXPECT_LT(bounds.yTop, 0);  // above the baseline, in 28.4
    } else {
      EXPECT_GT(string.Get()->pgp[0].pgdf->pgb->sizlBitmap.cx, 1);
    }
  }
}

// A string of Liberation Sans, 40 pixels to the em, whose glyphs reach from row 12 to row 41.
struct SansString {
  std::unique_ptr<FontObject> font;
  std::unique_ptr<StringObject> string;
  explicit SansString(LONG baseline) {
    for (const FontFace& face : EngineFontFaces()) {
      if (face.FaceName() != u"Liberation Sans") continue;
      FontRealization realization;
      float scale = 40.0f / face.Metrics()->fwdUnitsPerEm;
      realization.transform = {scale, 0, 0, scale, 0, 0};
      font = RealizeFont(face, nullptr, realization);
    }
    if (!font) return;
    StringDescription description;
    LONG x = 2;
    for (char16_t c : std::u16string(u"Hg")) {
      description.glyphs.push_back(GlyphOfCharacter(font->Get(), c));
      description.positions.push_back({x, baseline});
      x += 26;
    }
    description.background = {2, baseline - 30, 60, baseline + 10};
    string = std::make_unique<StringObject>(description, font->Get());
  }
};

std::vector<BYTE> PrintString(DispatchFixtureSettings settings, bool deleteFontFirst) {
  auto device = EnableDispatchDevice(settings);
  EXPECT_TRUE(device);
  if (!device) return {};
  EXPECT_TRUE(device->StartPage());
  {
    auto text = std::make_unique<SansString>(38);
    EXPECT_TRUE(text->string);
    SURFOBJ* surface = device->Surface();
    BrushObject black(BrushDescription{},
                      BrushTarget{surface, device->Information().hpalDefault, device.get()});
    ClipObject clip(RECTL{0, 0, settings.width, settings.height});
    RECTL underline[2] = {{2, 42, 50, 44}, {0, 0, 0, 0}};
    EXPECT_TRUE(DrawTextOut(surface, text->string->Get(), text->font->Get(), clip.Get(), underline,
                            nullptr, black.Get(), nullptr, nullptr, kCopy));
    // The page's record keeps what it needs: the caller's objects may go before the page ends.
    if (deleteFontFirst) text.reset();
  }
  EXPECT_TRUE(device->SendPage());
  std::vector<BYTE> page(size_t(settings.width + 7) / 8 * size_t(settings.height));
  bool answered = false;
  device->Escape(kDispatchFixturePageEscape, 0, nullptr, ULONG(page.size()), page.data(),
                 &answered);
  return page;
}

TEST(DeviceFonts, ABandingPageReplaysAStringOnEveryBandItTouches) {
  DispatchFixtureSettings settings;
  settings.hooks = HOOK_TEXTOUT;
  std::vector<BYTE> whole = PrintString(settings, false);
  size_t black = 0;
  for (BYTE byte : whole) black += static_cast<size_t>(8 - __builtin_popcount(byte));
  EXPECT_GT(black, 200u);

  // Bands of 16 rows: the string's box (rows 8 to 48) reaches the bands at 0, 16 and 32, whose
  // DrvTextOut get it relative to the band; the page is the one drawn whole.
  settings.bandHeight = 16;
  settings.height = 64;
  std::vector<BYTE> banded = PrintString(settings, true);
  whole.resize(banded.size(), 0xFF);
  EXPECT_EQ(banded, whole);
  std::vector<std::string> expected = {
      "DrvTextOut face=1 type=4 glyphs=2 first=43 at=2,38 clip=0",  // the page drawn whole
      "DrvTextOut face=1 type=4 glyphs=2 first=43 at=2,38 clip=1",
      "DrvNextBand top=0",
      "DrvTextOut face=1 type=4 glyphs=2 first=43 at=2,22 clip=1",
      "DrvNextBand top=16",
      "DrvTextOut face=1 type=4 glyphs=2 first=43 at=2,6 clip=1",
      "DrvNextBand top=32",
      "DrvNextBand top=48"};
  EXPECT_EQ(TextEvents(), expected);
}

}  // namespace
