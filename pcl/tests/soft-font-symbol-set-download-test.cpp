// Unicode symbol sets: 16-bit characters of device fonts through the default glyph set or a
// symbol set the core defines per high byte, and a whole text call in an installed font.
#include <platform/engine-objects.h>

#include <memory>
#include <string>
#include <vector>

#include "pcl/font-private.h"
#include "pcl/soft-font-private.h"
#include "pcl/tests/font-fixture.h"
#include "pcl/tests/text-fixture.h"
#include "pcl/text-private.h"

using text_tests::TextDevice;

namespace {

// The default glyph set of the tests: "8U" with A-C at their ASCII codes.
std::vector<BYTE> DefaultSet() {
  // 277 is the value of "8U": 8 x 32 plus 21, the place of U in the alphabet. The other set values
  // follow the same rule, so "50G" is 50 x 32 + 7 = 1607.
  return font_fixture::SingleByteGlyphSet("8U", 277, 1, 0, {{'A', 'A'}, {'B', 'B'}, {'C', 'C'}});
}

// A text device with DefaultSet() as its default glyph set. The device only points into those
// bytes, so the object keeps them in set_ as long as it exists.
class UnicodeDevice : public TextDevice {
 public:
  UnicodeDevice() : set_(DefaultSet()) {
    // The symbol set entries stand at a byte offset within the same block, so resizing set_ would
    // leave both pointers dangling. Slot 0 is the PCL selection and slot 1 that of HP-GL/2; both
    // start unknown, so the first character has to select a set.
    auto* set = reinterpret_cast<const GlyphSetResource*>(set_.data());
    (*this)->fonts.defaultGlyphSet = set;
    (*this)->fonts.defaultSymbolSets =
        reinterpret_cast<const SymbolSetEntry*>(set_.data() + set->symbolSets);
    (*this)->fonts.selectedSymbolSet[0] = kUnknownSymbolSet;
    (*this)->fonts.selectedSymbolSet[1] = kUnknownSymbolSet;
  }

 private:
  std::vector<BYTE> set_;
};

// The definition of the set of high byte `high` with value `value`, as sent.
std::string Definition(int high, int value) {
  // 530 is the 18 header bytes plus 256 codes of two bytes. The value goes in high byte first, so
  // 1607 becomes 6 and 71.
  std::string bytes = "\x1b*c" + std::to_string(value) + "R\x1b(f530W";
  bytes += drawing_tests::Bytes(
      {0, 18, value >> 8, value & 0xFF, 3, 2, 0, 0, 0, 0xFF, 0, 0, 0, 0, 0, 0, 0, 1});
  // Code c stands for the character (high << 8) | c: with high 3, code 0xA9 is U+03A9. That is why
  // the mapping returns just the low byte of a character.
  for (int c = 0; c < 256; ++c) bytes += drawing_tests::Bytes({high, c});
  return bytes;
}

TEST(UnicodeSymbolSet, ACharacterOutsideTheDefaultSetDefinesItsSetOnce) {
  UnicodeDevice device;
  EXPECT_EQ(MapDeviceFontChar(device.get(), u'\u03A9', FALSE), 0xA9u);
  EXPECT_EQ(device.Take(), Definition(3, 1607) + "\x1b(50G");
  EXPECT_EQ(device->fonts.selectedSymbolSet[0], 1607);
  EXPECT_EQ(device->fonts.selectedSymbolSet[1], kUnknownSymbolSet);
  // Another Greek character: the set is selected already.
  EXPECT_EQ(MapDeviceFontChar(device.get(), u'\u03B1', FALSE), 0xB1u);
  EXPECT_EQ(device.Take(), "");
  // Selected again after something else, without a second definition.
  EXPECT_EQ(MapDeviceFontChar(device.get(), u'A', FALSE), ULONG('A'));
  EXPECT_EQ(device.Take(), "\x1b(8U");
  EXPECT_EQ(MapDeviceFontChar(device.get(), u'\u03B1', FALSE), 0xB1u);
  EXPECT_EQ(device.Take(), "\x1b(50G");
  // The end of the document forgets the definitions.
  ForgetUnicodeSymbolSets(device.get());
  // The selection is kept apart from the definitions, so it is cleared here too; the next Greek
  // character then has to select 1607 and finds it undefined.
  device->fonts.selectedSymbolSet[0] = kUnknownSymbolSet;
  EXPECT_EQ(MapDeviceFontChar(device.get(), u'\u03B1', FALSE), 0xB1u);
  EXPECT_EQ(device.Take(), Definition(3, 1607) + "\x1b(50G");
}

TEST(UnicodeSymbolSet, EachHighByteHasItsDesignation) {
  struct SetCase {
    char16_t character;
    int high;
    int value;
    const char* designation;
  };
  const SetCase cases[] = {
      {u'\u0041', 0, 1604, "50D"},  // with the glyph set bypassed
      {u'\u1E00', 30, 1646, "51N"},
      {u'\u2013', 32, 1648, "51P"},
      {u'\uFF21', 255, 2003, "62S"},
  };
  for (const SetCase& c : cases) {
    SCOPED_TRACE(c.designation);
    UnicodeDevice device;
    device->featureFlags |= kFeatureBypassGlyphSet;
    EXPECT_EQ(MapDeviceFontChar(device.get(), c.character, FALSE), ULONG(c.character & 0xFF));
    std::string sent = device.Take();
    // Cuts the designation off the end, two bytes for the escape and the parenthesis plus the
    // name, 5 for "50D", so that what is left must be the definition alone.
    EXPECT_EQ(sent.substr(0, sent.size() - (2 + strlen(c.designation))),
              Definition(c.high, c.value));
    EXPECT_EQ(device->fonts.selectedSymbolSet[0], c.value);
  }
}

TEST(UnicodeSymbolSet, HpglTextSelectsTheSetAgainWithSD) {
  UnicodeDevice device;
  EXPECT_EQ(MapDeviceFontChar(device.get(), u'\u03A9', FALSE), 0xA9u);
  device.Take();
  device->text.hpglFont = 77;
  // The PCL call before has defined set 1607, and both modes share the definitions, so HP-GL/2
  // only names it with SD. The PCL selection becomes unknown, so later PCL text has to select
  // again.
  EXPECT_EQ(MapDeviceFontChar(device.get(), u'\u03A9', TRUE), 0xA9u);
  std::string sent = device.Take();
  EXPECT_NE(sent.find("SD1,1607"), std::string::npos);
  EXPECT_EQ(sent.find("\x1b*c1607R"), std::string::npos);
  EXPECT_EQ(device->fonts.selectedSymbolSet[1], 1607);
  EXPECT_EQ(device->fonts.selectedSymbolSet[0], kUnknownSymbolSet);
  EXPECT_EQ(device->text.hpglFont, 0u);
}

TEST(UnicodeSymbolSet, TheDefaultGlyphSetServesWhatItHolds) {
  UnicodeDevice device;
  // 99 is an arbitrary font number: a change of symbol set must clear it, while 'C', in the set
  // just selected, must leave it and send nothing.
  device->text.pclFont = 99;
  EXPECT_EQ(MapDeviceFontChar(device.get(), u'B', FALSE), ULONG('B'));
  EXPECT_EQ(device.Take(), "\x1b(8U");
  EXPECT_EQ(device->text.pclFont, 0u);  // the printer chooses its font anew
  device->text.pclFont = 99;
  EXPECT_EQ(MapDeviceFontChar(device.get(), u'C', FALSE), ULONG('C'));
  EXPECT_EQ(device.Take(), "");
  EXPECT_EQ(device->text.pclFont, 99u);
}

TEST(UnicodeSymbolSet, TheDefinitionGoesToThePrinterDataStream) {
  output_tests::OutputDevice device;  // tagged
  device.Open();
  device->pdev.languageMode = LANG_PCL;
  device->fonts.selectedSymbolSet[0] = kUnknownSymbolSet;
  pdlWriteString(device.get(), LANG_PCL, "x");
  SelectUnicodeSymbolSet(device.get(), u'\u03A9', FALSE);
  pdlWriteString(device.get(), LANG_PCL, "y");
  pdlFlushOutput(device.get());
  std::string written = device.AllWritten();
  std::string definition = Definition(3, 1607);
  // The definition is 8 + 7 + 530 = 545 bytes of printer data. The 6 bytes of the last block are
  // the five of the selection and the "y", so the selection already counts as job data.
  EXPECT_EQ(written, output_tests::Header(STREAM_OP_JOB_DATA, 1) + "x" +
                         output_tests::Header(STREAM_OP_PRINTER_DATA, ULONG(definition.size())) +
                         definition + output_tests::Header(STREAM_OP_JOB_DATA, 6) + "\x1b(50Gy");
}

TEST(UnicodeSymbolSet, AnInstalledFontPrintsThroughTheSymbolSets) {
  UnicodeDevice device;
  DeviceFontEntry entry{};
  text_tests::FontDescription description;
  description.pclTemplate = "\x1b(s1p%d.%d%dv0s0b4148T";
  text_tests::TestFont font(description);
  entry = {font.Font(), FALSE, nullptr, 0, kDeviceFontUnscaled | kDeviceFontInstalled, nullptr};
  device->fonts.entries = &entry;
  device->fonts.deviceFontCount = 1;
  device->printerState.sourceTransparency = 0;
  SURFOBJ surface{};
  surface.dhpdev = reinterpret_cast<DHPDEV>(device.get());
  platform::engine::FontRealization realization;
  realization.transform = {100.0f / 2048, 0, 0, 100.0f / 2048, 0, 0};
  realization.uniq = 42;
  auto fontObject =
      platform::engine::FontObject::DeviceFont(nullptr, 1, font.Metrics(), realization);
  ASSERT_TRUE(fontObject);
  platform::engine::StringDescription text;
  text.glyphs = {1, 2};
  text.positions = {{100, 200}, {149, 200}};
  text.text = u"A\u03A9";
  text.accelerators = SO_HORIZONTAL;
  text.background = {90, 0, 2000, 400};
  platform::engine::StringObject string(text);
  platform::engine::ClipObject clip(RECTL{0, 0, 5000, 7000});
  BRUSHOBJ brush{0, nullptr, 0};
  POINTL origin{0, 0};
  ASSERT_TRUE(pdlTextOut(&surface, string.Get(), fontObject->Get(), clip.Get(), nullptr, nullptr,
                         &brush, nullptr, &origin, 0x0D0D));
  std::string sent = device.Take();
  size_t eightU = sent.find("\x1b(8U");
  size_t a = sent.find("A", eightU);
  size_t definition = sent.find(Definition(3, 1607));
  size_t greek = sent.find("\x1b(50G");
  ASSERT_NE(eightU, std::string::npos);
  ASSERT_NE(greek, std::string::npos);
  // std::string::npos is the largest size_t, so a definition that was not found fails the second
  // comparison.
  EXPECT_LT(a, definition);
  EXPECT_LT(definition, greek);
  EXPECT_NE(sent.find("\xA9", greek), std::string::npos);
  // entry is declared after the device and so is destroyed before it; the device must not keep the
  // pointer.
  device->fonts.entries = nullptr;
}

}  // namespace
