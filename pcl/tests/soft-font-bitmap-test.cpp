// Bitmap soft fonts on a hand-built device: the sub-font header, the character blocks, their
// codes, class and advance, read back from the bytes sent.
#include <platform/engine-objects.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "pcl/soft-font-private.h"
#include "pcl/tests/text-fixture.h"
#include "pcl/truetype-private.h"

using text_tests::TextDevice;

namespace {

constexpr ULONG kGlyphCount = 600;  // three sub-fonts

// A bitmap-only record of kGlyphCount glyphs whose IDs start at the map's first bit.
class TestRecord {
 public:
  TestRecord() {
    ULONG glyphBytes = (kGlyphCount + 7) / 8;
    ULONG subFontBytes = (SubFontCount(kGlyphCount) + 7) / 8;
    block_.assign((sizeof(SoftFontRecord) + glyphBytes + subFontBytes) / sizeof(ULONG_PTR) + 1, 0);
    SoftFontRecord* record = get();
    record->recordSize = ULONG(block_.size() * sizeof(ULONG_PTR));
    record->idBase = 1;
    record->flags = kSoftFontBitmapOnly;
    record->glyphIndexMode = 1;
    record->glyphCount = kGlyphCount;
    record->glyphBits = reinterpret_cast<BYTE*>(record + 1);
    record->subFontBits = record->glyphBits + glyphBytes;
    metrics_.cjThis = sizeof metrics_;
    metrics_.jWinPitchAndFamily = 2 | FF_SWISS;  // variable pitch
    metrics_.fwdUnitsPerEm = 2048;
    metrics_.fwdWinAscender = 1854;
    metrics_.fwdAveCharWidth = 1000;
    metrics_.fwdMaxCharInc = 2000;
    metrics_.rclFontBox = {0, 1854, 2000, -434};
    record->metrics = &metrics_;
  }
  SoftFontRecord* get() { return reinterpret_cast<SoftFontRecord*>(block_.data()); }
  SoftFontRecord* operator->() { return get(); }
  IFIMETRICS& Metrics() { return metrics_; }

 private:
  std::vector<ULONG_PTR> block_;
  IFIMETRICS metrics_{};
};

// A glyph image of `width` x `height` with the origin at (-2, -(height - 5)); row r holds `fill`
// bytes, alternating with their complement when `alternate`, so that no two rows repeat.
class TestImage {
 public:
  TestImage(LONG width, LONG height, BYTE fill = 0x55, bool alternate = true) {
    LONG rowBytes = (width + 7) / 8;
    size_t size = sizeof(GLYPHBITS) + size_t(rowBytes) * size_t(height > 0 ? height : 0);
    storage_.assign(size / sizeof(ULONG_PTR) + 1, 0);
    GLYPHBITS* bits = get();
    bits->ptlOrigin = {-2, -(height - 5)};
    bits->sizlBitmap = {width, height};
    for (LONG r = 0; r < height; ++r)
      for (LONG i = 0; i < rowBytes; ++i)
        bits->aj[size_t(r) * size_t(rowBytes) + size_t(i)] = alternate && (r % 2) ? BYTE(~fill)
                                                                                  : fill;
  }
  GLYPHBITS* get() { return reinterpret_cast<GLYPHBITS*>(storage_.data()); }

 private:
  std::vector<ULONG_PTR> storage_;
};

// A character as sent: its code and the byte counts and contents of its "\e(s#W" blocks.
struct SentCharacter {
  LONG code = -1;
  std::vector<std::string> blocks;
};

// The number after `prefix` at `at` and its terminating letter; npos when the prefix is not there.
size_t ReadCommand(const std::string& bytes, size_t at, const std::string& prefix, char letter,
                   LONG* value) {
  if (bytes.compare(at, prefix.size(), prefix) != 0) return std::string::npos;
  size_t digits = at + prefix.size();
  size_t end = bytes.find(letter, digits);
  if (end == std::string::npos) return end;
  *value = std::atol(bytes.substr(digits, end - digits).c_str());
  return end + 1;
}

// Every character of the bytes, in order.
std::vector<SentCharacter> Characters(const std::string& bytes) {
  std::vector<SentCharacter> characters;
  for (size_t at = bytes.find("\x1b*c"); at != std::string::npos;
       at = bytes.find("\x1b*c", at + 1)) {
    LONG code;
    size_t next = ReadCommand(bytes, at, "\x1b*c", 'E', &code);
    if (next == std::string::npos || bytes.find_first_not_of("0123456789", at + 3) != next - 1)
      continue;
    SentCharacter character;
    character.code = code;
    LONG count;
    size_t after;
    while ((after = ReadCommand(bytes, next, "\x1b(s", 'W', &count)) != std::string::npos) {
      character.blocks.push_back(bytes.substr(after, size_t(count)));
      next = after + size_t(count);
    }
    characters.push_back(character);
  }
  return characters;
}

// The sub-font headers of the bytes ("\e)s68W" and 68 bytes).
std::vector<std::string> Headers(const std::string& bytes) {
  std::vector<std::string> headers;
  const std::string command = "\x1b)s68W";
  for (size_t at = bytes.find(command); at != std::string::npos; at = bytes.find(command, at + 1))
    headers.push_back(bytes.substr(at + command.size(), 68));
  return headers;
}

LONG Word(const std::string& bytes, size_t at) {
  return LONG(SHORT((BYTE(bytes[at]) << 8) | BYTE(bytes[at + 1])));
}

class BitmapDevice : public TextDevice {
 public:
  explicit BitmapDevice(LONG dpi = 600)
      : TextDevice(dpi), transform_({FLOATL(100.0 / 2048), 0, 0, FLOATL(100.0 / 2048), 0, 0}) {
    Compress(false);
    (*this)->printerMemory = 1 << 20;
  }
  void Compress(bool on) { (*this)->pdev.pSettings->fCompressBitmapFonts = on ? 1 : 0; }
  BOOL Download(TestRecord& record, TestImage& image, ULONG glyph) {
    return DownloadBitmapImage(get(), &font, transform_.Get(), image.get(), glyph, record.get());
  }
  FONTOBJ font{};

 private:
  platform::engine::TransformObject transform_;
};

TEST(BitmapDownload, TheFirstCharacterSendsItsSubFontHeader) {
  BitmapDevice device;
  TestRecord record;
  TestImage image(40, 600);
  ASSERT_TRUE(device.Download(record, image, 31));
  std::string sent = device.Take();
  std::vector<std::string> headers = Headers(sent);
  ASSERT_EQ(headers.size(), 1u);
  const std::string& header = headers[0];
  EXPECT_EQ(Word(header, 0), 68);
  EXPECT_EQ(header[2], 20);
  EXPECT_EQ(header[3], 2);
  // The metrics at 100 pixels to the em of 2048 units, rounded up.
  EXPECT_EQ(Word(header, 6), 91);       // baseline: the ascender
  EXPECT_EQ(Word(header, 8), 98);       // cell width: the largest advance
  EXPECT_EQ(Word(header, 10), 112);     // cell height: the font box
  EXPECT_EQ(header[13], 1);             // proportional
  EXPECT_EQ(Word(header, 16), 49 * 4);  // pitch: the average width in quarter dots
  EXPECT_EQ(Word(header, 18), 112);     // height
  EXPECT_EQ(Word(header, 20), 112);     // x-height: the box without one of its own
  EXPECT_EQ(BYTE(header[25]), 0xFF);    // typeface 16383: the first sub-font's ID
  EXPECT_EQ(BYTE(header[26]), 0x3F);
  EXPECT_EQ(Word(header, 36), 0);
  EXPECT_EQ(Word(header, 38), 255);  // the codes run to 255
  EXPECT_EQ(header.substr(48, 16),
            std::string(reinterpret_cast<const char*>(kSoftFontHeaderName), 16));
  EXPECT_EQ(Word(header, 64), 600);
  EXPECT_EQ(Word(header, 66), 600);
  EXPECT_TRUE(SubFontDownloaded(record.get(), 0));
  EXPECT_LT(sent.find("\x1b)s68W"), sent.find("\x1b*c33E"));

  // A second character of the same sub-font sends no header.
  TestImage other(8, 8);
  ASSERT_TRUE(device.Download(record, other, 40));
  EXPECT_TRUE(Headers(device.Take()).empty());
}

TEST(BitmapDownload, AGlyphImageGoesInBlocksOfAtMost16384Bytes) {
  struct BlockCase {
    LONG width;
    LONG height;
    std::vector<size_t> blockSizes;
    LONG charged;  // the character's share of the printer memory
  };
  const BlockCase cases[] = {
      {40, 600, {3016}, 3016},            // 3,000 bytes in one block
      {160, 1000, {16400, 3618}, 20032},  // 20,000 bytes: 16,384 + 16, then 3,616 + 2
  };
  for (const BlockCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    BitmapDevice device;
    TestRecord record;
    TestImage image(c.width, c.height);
    ASSERT_TRUE(device.Download(record, image, 0));
    EXPECT_EQ(record->memoryHeld, 68 + c.charged);
    EXPECT_EQ(device->printerMemory, (1 << 20) - 68 - c.charged);
    std::vector<SentCharacter> characters = Characters(device.Take());
    ASSERT_EQ(characters.size(), 1u);
    std::vector<size_t> sizes;
    for (const std::string& block : characters[0].blocks) sizes.push_back(block.size());
    EXPECT_EQ(sizes, c.blockSizes);
    const std::string& first = characters[0].blocks[0];
    EXPECT_EQ(first.substr(0, 6), drawing_tests::Bytes({4, 0, 14, 1, 0, 0}));
    EXPECT_EQ(Word(first, 6), -2);            // left offset: the origin's x
    EXPECT_EQ(Word(first, 8), c.height - 5);  // top offset: minus the origin's y
    EXPECT_EQ(Word(first, 10), c.width);
    EXPECT_EQ(Word(first, 12), c.height);
    const BYTE* bits = image.get()->aj;
    EXPECT_EQ(first.substr(16, 4), std::string(bits, bits + 4));
    for (size_t i = 1; i < characters[0].blocks.size(); ++i)
      EXPECT_EQ(characters[0].blocks[i].substr(0, 2), drawing_tests::Bytes({4, 1}));
  }
}

TEST(BitmapDownload, APrinterMemoryResetSendsTheSubFontHeaderAgain) {
  BitmapDevice device;
  device->printerMemory = 150;
  TestRecord record;
  TestImage small(8, 8);  // 68 + 8 + 16 charged
  ASSERT_TRUE(device.Download(record, small, 0));
  device.Take();
  // 50 + 16 more do not fit beside the 92 held: the record's own downloads go, the header is
  // sent again, and both fit then.
  TestImage wider(40, 10);
  ASSERT_TRUE(device.Download(record, wider, 1));
  std::string sent = device.Take();
  EXPECT_EQ(Headers(sent).size(), 1u);
  EXPECT_NE(sent.find("\x1b*c2F"), std::string::npos);
  EXPECT_LT(sent.find("\x1b*c2F"), sent.find("\x1b)s68W"));
  EXPECT_EQ(record->memoryHeld, 68 + 66);
  EXPECT_TRUE(SubFontDownloaded(record.get(), 0));
  // More than the whole budget: the glyph is not sent and nothing stays charged.
  TestImage huge(400, 400);
  EXPECT_FALSE(device.Download(record, huge, 2));
  EXPECT_TRUE(Characters(device.Take()).empty());
  EXPECT_EQ(device->printerMemory, 150 - record->memoryHeld);
}

TEST(BitmapDownload, TheAdvanceIsInQuarterDotsWithThe300DpiRule) {
  struct AdvanceCase {
    LONG dpi;
    bool flag;
    LONG deltaX;
  };
  const AdvanceCase cases[] = {
      {400, true, 120}, {400, false, 160}, {200, true, 240}, {600, true, 160}, {300, true, 160},
  };
  for (const AdvanceCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.dpi) + (c.flag ? " with the flag" : ""));
    BitmapDevice device(c.dpi);
    if (c.flag) device->featureFlags |= kFeature300DpiAdvances;
    TestRecord record;
    TestImage image(40, 10);
    ASSERT_TRUE(device.Download(record, image, 0));
    std::vector<SentCharacter> characters = Characters(device.Take());
    ASSERT_EQ(characters.size(), 1u);
    EXPECT_EQ(Word(characters[0].blocks[0], 14), c.deltaX);
  }
}

TEST(BitmapDownload, GlyphsTakeTheCodesOfTheirSubFonts) {
  struct CodeCase {
    ULONG glyph;
    LONG code;
    ULONG subFont;
  };
  const CodeCase cases[] = {
      {0, 1, 0},     {30, 31, 0},   {31, 33, 0}, {157, 159, 0},
      {158, 161, 0}, {252, 255, 0}, {253, 1, 1}, {506, 1, 2},
  };
  for (const CodeCase& c : cases) {
    SCOPED_TRACE(c.glyph);
    BitmapDevice device;
    TestRecord record;
    TestImage image(8, 8);
    ASSERT_TRUE(device.Download(record, image, c.glyph));
    std::vector<SentCharacter> characters = Characters(device.Take());
    ASSERT_EQ(characters.size(), 1u);
    EXPECT_EQ(characters[0].code, c.code);
    for (ULONG subFont = 0; subFont < SubFontCount(kGlyphCount); ++subFont)
      EXPECT_EQ(SubFontDownloaded(record.get(), subFont), subFont == c.subFont);
  }
}

TEST(BitmapDownload, CompressesWhenTheModelSaysSoAndItIsSmaller) {
  struct ClassCase {
    bool compress;
    BYTE fill;
    bool alternate;
    BYTE characterClass;
    size_t blockSize;
  };
  const ClassCase cases[] = {
      {false, 0x00, false, 1, 16 + 6},  // 16 x 3 white, plain
      {true, 0x00, false, 2, 16 + 2},   // 16 x 3 white: one group of one run
      {true, 0x55, true, 1, 16 + 6},    // alternating pixels: larger compressed, sent plain
  };
  for (const ClassCase& c : cases) {
    SCOPED_TRACE(c.compress ? "compressed" : "plain");
    BitmapDevice device;
    device.Compress(c.compress);
    ASSERT_EQ(pdlCompressBitmapFonts(device->pdev.pInstance, device->pdev.pSettings),
              c.compress ? 1 : 0);
    TestRecord record;
    TestImage image(16, 3, c.fill, c.alternate);
    ASSERT_TRUE(device.Download(record, image, 0));
    std::vector<SentCharacter> characters = Characters(device.Take());
    ASSERT_EQ(characters.size(), 1u);
    ASSERT_EQ(characters[0].blocks.size(), 1u);
    EXPECT_EQ(BYTE(characters[0].blocks[0][3]), c.characterClass);
    EXPECT_EQ(characters[0].blocks[0].size(), c.blockSize);
  }
}

TEST(BitmapDownload, AnEmptyImageFailsWithNothingSent) {
  for (auto size : {std::make_pair(0, 10), std::make_pair(10, 0)}) {
    BitmapDevice device;
    TestRecord record;
    TestImage image(size.first, size.second);
    EXPECT_FALSE(device.Download(record, image, 0));
    EXPECT_EQ(device.Take(), "");
    EXPECT_FALSE(SubFontDownloaded(record.get(), 0));
  }
}

// The bold hook of a model that widens every simulated bold glyph to 24 x 2 pixels.
LONG_PTR WideningBoldHook(DriverInstance*, void*, CompleteDevmode*, int hook, void* data,
                          LONG_PTR) {
  if (hook != kModelHookBoldGlyph) return 0;
  auto* block = static_cast<BoldGlyphHookBlock*>(data);
  auto* wide =
      static_cast<GLYPHBITS*>(EngAllocMem(FL_ZERO_MEMORY, sizeof(GLYPHBITS) + 6, 0x74736554));
  wide->ptlOrigin = block->image->ptlOrigin;
  wide->sizlBitmap = {24, 2};
  block->replacement = wide;
  return 1;
}

TEST(BitmapDownload, SimulatedBoldGlyphsAreOfferedToTheModelHook) {
  for (FLONG type : {FLONG(0), FLONG(FO_SIM_BOLD)}) {
    SCOPED_TRACE(type);
    BitmapDevice device;
    device->pdev.pInstance->callModelHook = WideningBoldHook;
    device.font.flFontType = FO_TYPE_TRUETYPE | type;
    TestRecord record;
    TestImage image(8, 8);
    ASSERT_TRUE(device.Download(record, image, 0));
    std::vector<SentCharacter> characters = Characters(device.Take());
    ASSERT_EQ(characters.size(), 1u);
    EXPECT_EQ(Word(characters[0].blocks[0], 10), type ? 24 : 8);
    device->pdev.pInstance->callModelHook = nullptr;
  }
}

TEST(BitmapDownload, AGlyphOfAnEngineFontIsSentAsTheEngineRendersIt) {
  BitmapDevice device;
  platform::engine::FontRealization realization;
  realization.transform = {FLOATL(100.0 / 2048), 0, 0, FLOATL(100.0 / 2048), 0, 0};
  auto font =
      platform::engine::FontObject::TrueTypeFont(u"LiberationSans-Regular.ttf", 0, realization);
  ASSERT_TRUE(font);
  TestRecord record;
  record->metrics = FONTOBJ_pifi(font->Get());
  HGLYPH glyph = 36;  // "A"
  GLYPHDATA* data = nullptr;
  ASSERT_EQ(FONTOBJ_cGetGlyphs(font->Get(), FO_GLYPHBITS, 1, &glyph,
                               reinterpret_cast<PVOID*>(&data)),
            1u);
  SIZEL size = data->gdf.pgb->sizlBitmap;
  ASSERT_GT(size.cx, 0);
  ASSERT_TRUE(DownloadBitmapGlyph(device.get(), font->Get(), FONTOBJ_pxoGetXform(font->Get()),
                                  glyph, 31, record.get()));
  std::vector<SentCharacter> characters = Characters(device.Take());
  ASSERT_EQ(characters.size(), 1u);
  EXPECT_EQ(characters[0].code, 33);
  EXPECT_EQ(Word(characters[0].blocks[0], 10), size.cx);
  EXPECT_EQ(Word(characters[0].blocks[0], 12), size.cy);
  EXPECT_EQ(characters[0].blocks[0].size(), 16 + size_t((size.cx + 7) / 8) * size_t(size.cy));
}

}  // namespace
