// Whole text calls: a string of the engine in a device font of the device's table, as PCL text
// in a print direction or as HP-GL/2 labels, with its colour, opaque box and extra rectangles.
#include <platform/engine-objects.h>

#include <memory>
#include <string>
#include <vector>

#include "pcl/font-private.h"
#include "pcl/soft-font-private.h"
#include "pcl/tests/text-fixture.h"
#include "pcl/truetype-private.h"

using namespace text_tests;
using platform::engine::BrushDescription;
using platform::engine::BrushObject;
using platform::engine::ClipObject;
using platform::engine::FontObject;
using platform::engine::FontRealization;
using platform::engine::StringDescription;
using platform::engine::StringObject;

namespace {

constexpr int kAllTextToBlackItem = 1107;
constexpr int kUseHpglTextItem = 1109;

// 12 points at 600 dpi: 100 pixels to the em of 2048 units; a character of 1000 units is 49
// pixels wide.
constexpr FLOATL kScale = 100.0f / 2048;
constexpr LONG kAdvance = 49;

// A device with one device font in its table and a surface for the text calls.
class TextCallDevice : public TextDevice {
 public:
  explicit TextCallDevice(const FontDescription& description = FixedPitch()) : font_(description) {
    entries_[0] = {font_.Font(), FALSE, nullptr, 0, kDeviceFontUnscaled, nullptr};
    (*this)->fonts.entries = entries_;
    (*this)->fonts.deviceFontCount = 1;
    surface_.dhpdev = reinterpret_cast<DHPDEV>(get());
    (*this)->printerState.sourceTransparency = 0;
  }
  ~TextCallDevice() { (*this)->fonts.entries = nullptr; }
  static FontDescription FixedPitch() {
    FontDescription description;
    description.flags = kDeviceFontFixedPitch;
    description.pclTemplate = "\x1b(s0p%d.%d%dh0s0b4099T";
    return description;
  }
  void Set(int item, LONG value) {
    drawing_tests::WriteSetting((*this)->pdev.pInstance, (*this)->pdev.pSettings, item, value);
  }
  std::unique_ptr<FontObject> Font(const XFORML& transform, ULONG face = 1) {
    FontRealization realization;
    realization.transform = transform;
    realization.uniq = 42;
    return FontObject::DeviceFont(nullptr, face, font_.Metrics(), realization);
  }
  BOOL Draw(FONTOBJ* font, STROBJ* string, CLIPOBJ* clip, BRUSHOBJ* brush, RECTL* extra = nullptr,
            RECTL* opaque = nullptr, BRUSHOBJ* opaqueBrush = nullptr) {
    POINTL origin = {0, 0};
    return pdlTextOut(&surface_, string, font, clip, extra, opaque, brush, opaqueBrush, &origin,
                      0x0D0D);
  }
  BRUSHOBJ* Solid(COLORREF colour) {
    brush_ = {colour, nullptr, 0};
    return &brush_;
  }

 private:
  TestFont font_;
  DeviceFontEntry entries_[1];
  SURFOBJ surface_{};
  BRUSHOBJ brush_{};
};

// Glyphs of the codes of `text`, each `step` from the one before.
StringDescription Glyphs(const std::string& text, POINTL start, POINTL step) {
  StringDescription description;
  POINTL at = start;
  for (char c : text) {
    description.glyphs.push_back(HGLYPH(BYTE(c)));
    description.positions.push_back(at);
    description.text.push_back(char16_t(BYTE(c)));
    at.x += step.x;
    at.y += step.y;
  }
  description.accelerators = SO_FLAG_DEFAULT_PLACEMENT | SO_HORIZONTAL;
  description.background = {start.x - 10, start.y - 200, start.x + 2000, start.y + 200};
  return description;
}

const RECTL kPage = {0, 0, 5000, 7000};

TEST(TextCall, AnInvalidFaceFailsWithNothingWritten) {
  for (ULONG face : {0u, 2u}) {
    SCOPED_TRACE(face);
    TextCallDevice device;
    auto font = device.Font({kScale, 0, 0, kScale, 0, 0}, 1);
    ASSERT_TRUE(font);
    font->Get()->iFace = face;
    StringObject string(Glyphs("AB", {100, 100}, {kAdvance, 0}));
    ClipObject clip(kPage);
    EngSetLastError(0);
    EXPECT_FALSE(device.Draw(font->Get(), string.Get(), clip.Get(), device.Solid(0)));
    EXPECT_EQ(EngGetLastError(), ULONG(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(device.Take(), "");
  }
}

TEST(TextCall, AnUprightStringIsOneRunAfterItsFont) {
  TextCallDevice device;
  auto font = device.Font({kScale, 0, 0, kScale, 0, 0});
  StringObject string(Glyphs("Hello", {100, 200}, {kAdvance, 0}));
  ClipObject clip(kPage);
  EXPECT_TRUE(device.Draw(font->Get(), string.Get(), clip.Get(), device.Solid(0)));
  EXPECT_EQ(device.Take(), "\x1b(s0p12.24h0s0b4099T\x1b*l252O\x1b*l1R\x1b*v0T\x1b*p100x200YHello");
  // The same font again: no font command.
  StringObject again(Glyphs("Hi", {100, 400}, {kAdvance, 0}));
  EXPECT_TRUE(device.Draw(font->Get(), again.Get(), clip.Get(), device.Solid(0)));
  EXPECT_EQ(device.Take(), "\x1b*p100x400YHi");
}

TEST(TextCall, A90DegreeStringGoesUpThePageInPrintDirection90) {
  TextCallDevice device;
  // (1, 0) goes to (0, -1): the text runs up the page.
  auto font = device.Font({0, -kScale, kScale, 0, 0, 0});
  StringObject string(Glyphs("ABC", {1000, 1000}, {0, -kAdvance}));
  ClipObject clip(kPage);
  EXPECT_TRUE(device.Draw(font->Get(), string.Get(), clip.Get(), device.Solid(0)));
  std::string sent = device.Take();
  EXPECT_NE(sent.find("\x1b*p1000x1000Y\x1b&a90PABC"), std::string::npos) << sent;
  // The direction goes back to 0 after the string.
  EXPECT_EQ(sent.substr(sent.size() - 5), "\x1b&a0P");
}

struct SlantCase {
  LONG hpglText;
  std::vector<std::string> present;
  std::vector<std::string> absent;
};

TEST(TextCall, A45DegreeStringIsALabelOrPclAtTheEnginesPositions) {
  const SlantCase cases[] = {
      {1, {"DI35,35", "LBA\x03", "LBB\x03"}, {"\x1b&a"}},
      // Without HP-GL/2 text: PCL at direction 0, each character where the engine put it.
      {0, {"\x1b*p1000x1000YA\x1b*p1035x965YB"}, {"LB", "\x1b&a"}},
  };
  for (const SlantCase& c : cases) {
    SCOPED_TRACE(c.hpglText);
    TextCallDevice device;
    device.Set(kUseHpglTextItem, c.hpglText);
    FLOATL r = kScale * 0.70710678f;
    auto font = device.Font({r, -r, r, r, 0, 0});
    StringObject string(Glyphs("AB", {1000, 1000}, {35, -35}));
    ClipObject clip(kPage);
    EXPECT_TRUE(device.Draw(font->Get(), string.Get(), clip.Get(), device.Solid(0)));
    std::string sent = device.Take();
    for (const std::string& part : c.present) EXPECT_NE(sent.find(part), std::string::npos) << sent;
    for (const std::string& part : c.absent) EXPECT_EQ(sent.find(part), std::string::npos) << sent;
  }
}

TEST(TextCall, AllTextToBlackPrintsARedStringBlack) {
  for (LONG toBlack : {0, 1}) {
    SCOPED_TRACE(toBlack);
    TextCallDevice device;
    device.UseSettings(1, 1);
    device.Set(kAllTextToBlackItem, toBlack);
    auto font = device.Font({kScale, 0, 0, kScale, 0, 0});
    StringObject string(Glyphs("R", {100, 100}, {kAdvance, 0}));
    ClipObject clip(kPage);
    EXPECT_TRUE(device.Draw(font->Get(), string.Get(), clip.Get(), device.Solid(0x0000FF)));
    std::string sent = device.Take();
    EXPECT_EQ(sent.find("\x1b*v0T") != std::string::npos, toBlack == 1) << sent;
    EXPECT_EQ(sent.find("\x1b*v4T") != std::string::npos, toBlack == 0) << sent;
  }
}

// A symbol font prints each character as one byte: through the string's code page, else its
// low byte when the string asks not to substitute device fonts, else through the ANSI code page.
TEST(TextCall, ASymbolFontPrintsCharactersThroughTheStringsCodePage) {
  struct Case {
    std::u16string text;
    DWORD codePage;
    FLONG extraAccelerators;
    std::string bytes;
  } cases[] = {
      {u"\u03b1\u03a9", 1253, 0, "\xe1\xd9"},  // alpha, omega in Greek
      {u"\u03b1", 1253, SO_DO_NOT_SUBSTITUTE_DEVICE_FONT, "\xe1"},
      {u"\u0416\u044f", 1251, 0, "\xc6\xff"},                           // zhe, ya in Cyrillic
      {u"\u0141\u03a9", 0, SO_DO_NOT_SUBSTITUTE_DEVICE_FONT, "A\xa9"},  // the low bytes
      // Through 1252; the euro's code goes as transparent data (its low bits are a control code).
      {u"\u20ac", 0, 0, "\x1b&p1X\x80"},
      {u"\uf061\uf0d9", 1251, 0, "a\xd9"},  // the symbol area: the low byte in any case
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.codePage);
    FontDescription description;
    description.charSet = 2;
    description.pclTemplate = "\x1b(19M\x1b(s1p%d.%d%dv0s0b16686T";
    TextCallDevice device(description);
    auto font = device.Font({kScale, 0, 0, kScale, 0, 0});
    StringDescription glyphs = Glyphs(std::string(c.text.size(), 'x'), {100, 200}, {kAdvance, 0});
    glyphs.text = c.text;
    glyphs.codePage = c.codePage;
    glyphs.accelerators |= c.extraAccelerators;
    StringObject string(glyphs);
    ClipObject clip(kPage);
    EXPECT_TRUE(device.Draw(font->Get(), string.Get(), clip.Get(), device.Solid(0)));
    std::string sent = device.Take();
    std::string run = "\x1b*p100x200Y" + c.bytes;
    ASSERT_GE(sent.size(), run.size()) << sent;
    EXPECT_EQ(sent.substr(sent.size() - run.size()), run) << sent;
  }
}

TEST(TextCall, ExtraRectanglesEndAtTheFirstAllZeroOne) {
  TextCallDevice device;
  auto font = device.Font({kScale, 0, 0, kScale, 0, 0});
  StringObject string(Glyphs("U", {100, 100}, {kAdvance, 0}));
  ClipObject clip(kPage);
  RECTL extra[] = {{100, 110, 150, 112}, {100, 80, 150, 82}, {0, 0, 0, 0}, {1, 1, 500, 500}};
  EXPECT_TRUE(device.Draw(font->Get(), string.Get(), clip.Get(), device.Solid(0), extra));
  std::string sent = device.Take();
  EXPECT_NE(sent.find("\x1b*c50a2b0P"), std::string::npos) << sent;
  size_t first = sent.find("\x1b*c50a2b0P");
  EXPECT_NE(sent.find("\x1b*c50a2b0P", first + 1), std::string::npos) << sent;
  EXPECT_EQ(sent.find("\x1b*c499a499b0P"), std::string::npos) << sent;
}

TEST(TextCall, AStringThePrinterMustClipGoesAsLabelsInTheClip) {
  TextCallDevice device;
  device.Set(kUseHpglTextItem, 1);
  auto font = device.Font({kScale, 0, 0, kScale, 0, 0});
  StringObject string(Glyphs("AB", {100, 100}, {kAdvance, 0}));
  ClipObject clip(kPage, {{0, 0, 130, 300}});
  EXPECT_TRUE(device.Draw(font->Get(), string.Get(), clip.Get(), device.Solid(0)));
  std::string sent = device.Take();
  EXPECT_NE(sent.find("IW0,0,130,300"), std::string::npos) << sent;
  EXPECT_NE(sent.find("LBA"), std::string::npos) << sent;
}

// A glyph of the engine's TrueType font, for the strings drawn as images.
constexpr HGLYPH kTrueTypeGlyph = 36;

std::unique_ptr<FontObject> TrueTypeFont(FLONG simulations = 0) {
  FontRealization realization;
  realization.transform = {kScale, 0, 0, kScale, 0, 0};
  realization.simulations = simulations;
  realization.resolution = {600, 600};
  return FontObject::TrueTypeFont(u"LiberationSans-Regular.ttf", 0, realization);
}

StringDescription TrueTypeGlyphs(POINTL at) {
  StringDescription description;
  description.glyphs = {kTrueTypeGlyph, kTrueTypeGlyph};
  description.positions = {at, {at.x + 60, at.y}};
  description.background = {at.x, at.y - 100, at.x + 200, at.y + 30};
  return description;
}

TEST(TextCall, AnEngineFontInVectorModeGoesAsGlyphImagesOverTheText) {
  TextCallDevice device;
  // TrueType printed as graphics.
  device->pdev.pSettings->dm.dmTTOption = DMTT_BITMAP;
  auto font = TrueTypeFont();
  ASSERT_TRUE(font);
  StringObject string(TrueTypeGlyphs({300, 300}), font->Get());
  ClipObject clip(kPage);
  EXPECT_TRUE(device.Draw(font->Get(), string.Get(), clip.Get(), device.Solid(0)));
  std::string sent = device.Take();
  // Source transparent, the glyph's own logical operation, and its rows as raster graphics.
  EXPECT_EQ(sent.find("\x1b*v1N\x1b*l184O"), 0u) << sent;
  EXPECT_NE(sent.find("\x1b*r"), std::string::npos) << sent;
  EXPECT_EQ(sent.find("\x1b(s"), std::string::npos) << sent;
  // The next run of printer text makes the source opaque again.
  auto deviceFont = device.Font({kScale, 0, 0, kScale, 0, 0});
  StringObject text(Glyphs("A", {100, 100}, {kAdvance, 0}));
  EXPECT_TRUE(device.Draw(deviceFont->Get(), text.Get(), clip.Get(), device.Solid(0)));
  sent = device.Take();
  EXPECT_NE(sent.find("\x1b*v0N"), std::string::npos) << sent;
}

TEST(TextCall, ASimulatedBoldEngineFontIsFilledAndEdgedAsOutlines) {
  TextCallDevice device;
  // TrueType printed as graphics.
  device->pdev.pSettings->dm.dmTTOption = DMTT_BITMAP;
  auto font = TrueTypeFont(FO_SIM_BOLD);
  ASSERT_TRUE(font);
  StringObject string(TrueTypeGlyphs({300, 300}), font->Get());
  ClipObject clip(kPage);
  EXPECT_TRUE(device.Draw(font->Get(), string.Get(), clip.Get(), device.Solid(0)));
  std::string sent = device.Take();
  // Square ends, mitred joins at a limit of 5, and each outline filled and edged.
  EXPECT_NE(sent.find("LA1,2,2,1"), std::string::npos) << sent;
  EXPECT_NE(sent.find("LA3,5.00"), std::string::npos) << sent;
  size_t first = sent.find("FP1EP");
  ASSERT_NE(first, std::string::npos) << sent;
  EXPECT_NE(sent.find("FP1EP", first + 1), std::string::npos) << sent;
  EXPECT_EQ(sent.find("\x1b*v1N"), std::string::npos) << sent;
}

struct EngineDrawnCase {
  const char* name;
  ULONG colour;  // the band's palette index of the text
  LONG allTextToBlack;
  bool blackGlyphs;
};

TEST(TextCall, AnEngineFontInRasterModeIsDrawnByTheEngineWithBoxAndUnderline) {
  const EngineDrawnCase cases[] = {
      {"black", 0, 0, true},
      {"white", 1, 0, false},
      {"white made black", 1, 1, true},
  };
  for (const EngineDrawnCase& c : cases) {
    SCOPED_TRACE(c.name);
    TextCallDevice device;
    device.Set(kAllTextToBlackItem, c.allTextToBlack);
    // TrueType printed as graphics: the engine draws it into the band.
    device->pdev.pSettings->dm.dmTTOption = DMTT_BITMAP;
    device->rasterMode = TRUE;
    constexpr LONG kWidth = 800, kHeight = 600;
    HBITMAP bitmap = EngCreateBitmap({kWidth, kHeight}, kWidth / 8, BMF_1BPP, BMF_TOPDOWN, nullptr);
    SURFOBJ* band = EngLockSurface(reinterpret_cast<HSURF>(bitmap));
    ASSERT_NE(band, nullptr);
    memset(band->pvScan0, 0xFF, size_t(kWidth / 8) * kHeight);
    band->dhpdev = reinterpret_cast<DHPDEV>(device.get());
    auto font = TrueTypeFont();
    ASSERT_TRUE(font);
    StringObject string(TrueTypeGlyphs({300, 300}), font->Get());
    ClipObject clip({0, 0, kWidth, kHeight});
    RECTL opaque = {300, 200, 500, 330};
    RECTL extra[] = {{300, 340, 420, 343}, {0, 0, 0, 0}};
    BRUSHOBJ white = {1, nullptr, 0};
    BRUSHOBJ text = {c.colour, nullptr, 0};
    POINTL origin = {0, 0};
    EXPECT_TRUE(pdlTextOut(band, string.Get(), font->Get(), clip.Get(), extra, &opaque, &text,
                           &white, &origin, 0x0D0D));
    EXPECT_EQ(device.Take(), "");
    auto black = [&](LONG x, LONG y) {
      const BYTE* row = static_cast<const BYTE*>(band->pvScan0) + LONG_PTR(y) * band->lDelta;
      return !(row[x / 8] & (0x80 >> (x % 8)));
    };
    int glyphPixels = 0;
    for (LONG y = 200; y < 330; ++y)
      for (LONG x = 300; x < 500; ++x) glyphPixels += black(x, y);
    EXPECT_EQ(glyphPixels > 0, c.blackGlyphs) << glyphPixels;
    EXPECT_EQ(black(350, 341), c.blackGlyphs);
    EngUnlockSurface(band);
    EngDeleteSurface(reinterpret_cast<HSURF>(bitmap));
  }
}

}  // namespace
