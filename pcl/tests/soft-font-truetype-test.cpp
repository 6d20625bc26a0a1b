// The TrueType download on enabled devices: the character codes of bound and unbound fonts, the
// font header's fields, segments and checksum, the characters, the sub-font headers of a bound
// font, the height command, and a font rebuilt from what the printer received.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include <gtest/gtest.h>
#include <windows.h>
#include <winddi.h>

#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <platform/engine-objects.h>
#include <platform/root.h>

#include "pcl/pcl-private.h"
#include "pcl/soft-font-private.h"
#include "pcl/testing/job-fixture.h"
#include "pcl/testing/text-decoder.h"
#include "pcl/testing/truetype-builder.h"
#include "pcl/truetype-private.h"

namespace {

using job_tests::JobDevice;
using platform::engine::ClipObject;
using platform::engine::FontObject;
using platform::engine::FontRealization;
using platform::engine::StringDescription;
using platform::engine::StringObject;
using platform::engine::TransformObject;

// One download command of a printer stream.
struct DownloadBlock {
  char kind;   // 'H' font header "\e)s#W", 'C' character "\e(s#W"
  int fontId;  // the last "\e*c#D" before it
  int code;    // the last "\e*c#E" before a character
  std::string data;
};

// The font and character downloads of `stream` and its other commands ("\e(s10.25V", ...), in
// order. Data of "\e)s#W" and "\e(s#W" is taken by its count; every other block of data
// ("\e*b#W", "\e(f#W", "\e&p#X") is passed over.
struct DownloadStream {
  std::vector<DownloadBlock> blocks;
  std::vector<std::string> commands;
  // Becomes false when the stream ends inside a command, or when a data count runs past the end of
  // the stream. The blocks read up to then are kept.
  bool wellFormed = true;
  // The blocks of one kind.
  std::vector<DownloadBlock> Blocks(char kind) const {
    std::vector<DownloadBlock> out;
    for (const DownloadBlock& block : blocks)
      if (block.kind == kind) out.push_back(block);
    return out;
  }
};

// One pass with two remembered values: the last font ID and the last character code stay in force
// until another command changes them, as in the printer, and are copied into the blocks that
// follow.
DownloadStream ReadDownloads(const std::string& stream) {
  DownloadStream out;
  int fontId = -1, code = -1;
  size_t at = 0;
  while (at < stream.size()) {
    if (stream[at] != '\x1b') {
      ++at;
      continue;
    }
    size_t start = at++;
    if (at + 1 >= stream.size()) break;
    char group = stream[at++];
    char sub = 0;
    if (group == ')' || group == '(' || group == '*' || group == '&') {
      if (stream[at] >= 0x60 && stream[at] <= 0x7E) sub = stream[at++];
    } else {
      // Sequences outside these four groups have no parameters to read here. Their remaining bytes
      // are passed over as text until the next escape.
      continue;
    }
    // Parameters: value letter, value letter, ... up to an upper-case letter.
    for (;;) {
      size_t valueStart = at;
      while (at < stream.size() && (isdigit(BYTE(stream[at])) || stream[at] == '.' ||
                                    stream[at] == '-' || stream[at] == '+'))
        ++at;
      if (at >= stream.size()) {
        out.wellFormed = false;
        return out;
      }
      std::string value = stream.substr(valueStart, at - valueStart);
      char letter = stream[at++];
      // A letter from '@' to '^' ends the sequence, while a lower-case one lets another value
      // follow under the same prefix. In "\e(s1p10.25V" the "p" goes on and the "V" ends it.
      bool last = letter >= '@' && letter <= '^';
      // Comparing in upper case makes the combined form work: "\e*c5d65E" sets the font ID to 5
      // and the code to 65, just as two separate commands would.
      char upper = char(toupper(BYTE(letter)));
      int number = atoi(value.c_str());
      std::string command = stream.substr(start, at - start);
      if (upper == 'W' || (group == '&' && sub == 'p' && upper == 'X')) {
        if (at + size_t(number) > stream.size()) {
          out.wellFormed = false;
          return out;
        }
        // Data has to be stepped over by its count, because glyph bytes may contain 0x1B and would
        // otherwise be read as commands.
        std::string data = stream.substr(at, size_t(number));
        at += size_t(number);
        if (group == ')' && sub == 's') out.blocks.push_back({'H', fontId, -1, data});
        if (group == '(' && sub == 's') out.blocks.push_back({'C', fontId, code, data});
      } else if (group == '*' && sub == 'c' && upper == 'D') {
        fontId = number;
      } else if (group == '*' && sub == 'c' && upper == 'E') {
        code = number;
      } else if (last) {
        // Only the parameter that ends a sequence is recorded. After a combined one the text
        // starts at its own value, "10.25V" without the "\e(s", because start has moved on.
        out.commands.push_back(command);
      }
      if (last) break;
      start = at;
    }
  }
  return out;
}

// High byte first. The casts matter where char is signed: without them a low byte of 0xFF would
// become -1 and fill the whole result with ones.
int U16(const std::string& bytes, size_t at) { return BYTE(bytes[at]) << 8 | BYTE(bytes[at + 1]); }

// One byte for a value, whatever the length of the list; a value above 127 or below 0 keeps its
// low eight bits.
std::string Bytes10(std::initializer_list<int> values) {
  std::string bytes;
  for (int value : values) bytes += char(value);
  return bytes;
}

// A record with just the fields the character code rules need; the rest is zero, so there is no
// font file and no metrics behind it.
SoftFontRecord BoundRecord(ULONG glyphs, ULONG unbound = 0, USHORT space = 3) {
  SoftFontRecord record{};
  record.glyphCount = glyphs;
  record.unbound = unbound;
  record.spaceGlyph = space;
  return record;
}

// A bound sub-font holds 253 glyphs, the 256 codes without 0, 32 and 160. With r = glyph % 253 the
// code is r + 1 up to 30, r + 2 up to 157 and r + 3 after that. Glyph 284 has r = 31 and so gets
// code 33 in sub-font 1.
TEST(TrueTypeCodes, BoundGlyphsTakeCodesAroundTheControlAndSpacePositions) {
  JobDevice device;
  SoftFontRecord record = BoundRecord(600);
  const struct {
    ULONG glyph;
    ULONG code;
  } cases[] = {{0, 1},     {30, 31}, {31, 33},  {157, 159}, {158, 161},
               {252, 255}, {253, 1}, {284, 33}, {505, 255}, {506, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.glyph);
    EXPECT_EQ(SoftFontCharCode(device.device(), &record, c.glyph), c.code);
    EXPECT_EQ(SubFontOf(&record, c.glyph), c.glyph / 253);
  }
}

// An unbound font is not divided, so the codes run on past 255. They are glyph + 33 up to glyph
// 126 and glyph + 34 from 127 on, which leaves out 160. The space glyph gets 32 instead, unless
// the feature flag gives it its ordinary code, 3 + 33 = 36.
TEST(TrueTypeCodes, UnboundGlyphsCountFrom33AndTheSpaceGlyphIs32) {
  JobDevice device;
  SoftFontRecord record = BoundRecord(600, 1, 3);
  const struct {
    ULONG glyph;
    ULONG code;
    ULONG_PTR features;
  } cases[] = {{0, 33, 0},    {3, 32, 0},    {3, 36, kFeatureUnmappedSpace},
               {126, 159, 0}, {127, 161, 0}, {599, 633, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.glyph);
    device.device()->featureFlags = c.features;
    EXPECT_EQ(SoftFontCharCode(device.device(), &record, c.glyph), c.code);
    EXPECT_EQ(SubFontOf(&record, c.glyph), 0u);
  }
}

// 1000 units at 100 / 2048 are 48.8 pixels and become 49. The rotated transform has no diagonal
// terms, yet still gives 62.5 and so 63, so the length must not be taken from one matrix element
// alone. An exact 100 stays 100.
TEST(TrueTypeCodes, ScaledLengthsRoundUpThroughTheFontTransform) {
  const struct {
    XFORML transform;
    LONG units;
    LONG pixels;
  } cases[] = {
      {{100.0f / 2048, 0, 0, 100.0f / 2048, 0, 0}, 2048, 100},
      {{100.0f / 2048, 0, 0, 100.0f / 2048, 0, 0}, 1000, 49},
      {{0, -0.0625f, 0.0625f, 0, 0, 0}, 1000, 63},
      {{0.1f, 0, 0, 0.1f, 0, 0}, 0, 0},
  };
  for (const auto& c : cases) {
    TransformObject transform(c.transform);
    EXPECT_EQ(ScaledFontLength(transform.Get(), c.units), c.pixels);
  }
}

// A record over a parsed built font, as the download reads it: bound unless `unbound`, with
// metrics of its own (average width 900, weight 400, upright, break character the space).
class ParsedRecord {
 public:
  explicit ParsedRecord(std::vector<BYTE> file, ULONG unbound = 0) : file_(std::move(file)) {
    metrics_.cjThis = sizeof metrics_;
    metrics_.fwdAveCharWidth = 900;
    metrics_.usWinWeight = 400;
    metrics_.wcBreakChar = ' ';
    metrics_.rclFontBox = {0, 1600, 1800, -400};
    // Parses file_ in place rather than the argument, which has been moved from. The parsed font
    // refers to this image, so file_ must stay unchanged as long as font_ is in use.
    parsed_ = ParseTrueTypeImage(file_.data(), ULONG(file_.size()), nullptr, &font_);
    record_.trueType = font_;
    record_.metrics = &metrics_;
    record_.glyphCount = font_ ? font_->glyphCount : 0;
    record_.unbound = unbound;
    record_.glyphIndexMode = 1;
  }
  ~ParsedRecord() { FreeTrueTypeFont(font_); }
  // record_ points at metrics_ of the same object, and the destructor frees font_, so a copy would
  // share the first and free the second twice.
  ParsedRecord(const ParsedRecord&) = delete;
  ParsedRecord& operator=(const ParsedRecord&) = delete;

  bool parsed() const { return parsed_; }
  SoftFontRecord* record() { return &record_; }
  IFIMETRICS& metrics() { return metrics_; }
  // The header bytes for `request`, empty when none can be made.
  std::string Header(const TrueTypeHeaderRequest& request) {
    // The first call, without a buffer, only asks for the size, and 0 means that no header can be
    // made. The second call must fill exactly that many bytes.
    ULONG size = BuildTrueTypeHeader(&record_, &request, nullptr, 0);
    std::string bytes(size, '\0');
    if (size) {
      EXPECT_EQ(BuildTrueTypeHeader(&record_, &request, Out(bytes), size), size);
    }
    return bytes;
  }
  std::string Character(ULONG glyph) {
    // Sized and then filled in the same way as a header; an empty string means that the glyph has
    // no character.
    ULONG size = BuildTrueTypeCharacter(&record_, glyph, nullptr, 0);
    std::string bytes(size, '\0');
    if (size) {
      EXPECT_EQ(BuildTrueTypeCharacter(&record_, glyph, Out(bytes), size), size);
    }
    return bytes;
  }

 private:
  static BYTE* Out(std::string& bytes) { return reinterpret_cast<BYTE*>(bytes.data()); }
  std::vector<BYTE> file_;
  IFIMETRICS metrics_{};
  SoftFontRecord record_{};
  TrueTypeFont* font_ = nullptr;
  bool parsed_ = false;
};

// A bound header carries the value of a symbol set, 277 for "8U", where an unbound one carries 0.
// The typeface is the font ID that ends up in bytes 25 and 26.
TrueTypeHeaderRequest Bound(ULONG typeface = 16383) {
  return {kTrueTypeDownloadForm, typeface, FALSE, 277, FALSE};
}
TrueTypeHeaderRequest Unbound(BOOL largeHeaders = FALSE) {
  return {kTrueTypeDownloadForm, 16383, TRUE, 0, largeHeaders};
}

// The segments after the 72 descriptor bytes: id and data, up to the null segment.
struct Segment {
  int id;
  std::string data;
};
// Reads an id of two bytes, then a size of two bytes, or four in the large format, then the data.
// Reading with the wrong width puts every later segment out of step. The null segment is part of
// the result, so the counts in the tests include it.
std::vector<Segment> Segments(const std::string& header, bool large) {
  std::vector<Segment> segments;
  size_t at = 72;
  while (at + (large ? 6 : 4) <= header.size()) {
    int id = U16(header, at);
    size_t size = large ? size_t(U16(header, at + 2)) << 16 | size_t(U16(header, at + 4))
                        : size_t(U16(header, at + 2));
    at += large ? 6 : 4;
    // A size that points past the end stops the walk before the segment is added, so a broken
    // header shows up as too few segments.
    if (at + size > header.size()) break;
    segments.push_back({id, header.substr(at, size)});
    at += size;
    if (id == 0xFFFF) break;
  }
  return segments;
}

// Without OS/2 and PCLT tables the values come from the em of 2048 units and from the font box in
// the metrics, 1600 + 400 = 2000 high. The divisions cut off: three quarters of 2000 is 1500, and
// 2048 x 12 / 10 is 2457, which added to 2048 gives 4505.
TEST(TrueTypeHeader, AnOs2LessFontTakesItsTextHeightAndWidthFromTheEm) {
  ParsedRecord font(TrueTypeBuilder(4).Map(' ', 1).Map('A', 2).Build());
  ASSERT_TRUE(font.parsed());
  std::string header = font.Header(Bound());
  EXPECT_EQ(U16(header, 0), 72);
  EXPECT_EQ(BYTE(header[2]), 15);
  EXPECT_EQ(BYTE(header[3]), 2);
  EXPECT_EQ(U16(header, 8), 1800);   // head box width
  EXPECT_EQ(U16(header, 10), 2000);  // and height
  EXPECT_EQ(U16(header, 14), 277);   // the default glyph set's symbol set
  EXPECT_EQ(U16(header, 16), 1010);  // the advance of the space, glyph 1
  EXPECT_EQ(U16(header, 20), 1500);  // three quarters of the font box
  EXPECT_EQ(BYTE(header[24]), 0);    // weight 400: stroke weight 0
  // The typeface goes low byte first, unlike the other two-byte fields: 16383 is 0xFF followed by
  // 0x3F.
  EXPECT_EQ(BYTE(header[25]) | BYTE(header[26]) << 8, 16383);
  EXPECT_EQ(BYTE(header[28]), 2);    // quality without PCLT
  EXPECT_EQ(U16(header, 32), 4505);  // 2048 + 2048 x 12 / 10
  EXPECT_EQ(U16(header, 34), 1024);  // 2048 / 2
  EXPECT_EQ(U16(header, 38), 255);
  EXPECT_EQ(U16(header, 42), 2000);  // the font box height
  EXPECT_EQ(header.substr(48, 16), std::string(reinterpret_cast<const char*>(kSoftFontHeaderName),
                                               sizeof kSoftFontHeaderName));
  EXPECT_EQ(U16(header, 64), 2048);
  // A fifth of the em below the baseline, 2048 / 5 = 409, negative and so read back as a signed
  // short. The next field is a twentieth of the em, 102.
  EXPECT_EQ(short(U16(header, 66)), -409);
  EXPECT_EQ(U16(header, 68), 102);
  EXPECT_EQ(BYTE(header[70]), 1);
  std::vector<Segment> segments = Segments(header, false);
  ASSERT_EQ(segments.size(), 3u);
  // The two ids spell "PA" and "GT" in ASCII. The ten bytes of the first are zero when the font
  // has no OS/2 table to take them from.
  EXPECT_EQ(segments[0].id, 0x5041);
  EXPECT_EQ(segments[0].data, std::string(10, '\0'));
  EXPECT_EQ(segments[1].id, 0x4754);
  EXPECT_EQ(segments[2].id, 0xFFFF);
}

// The arguments are all different, so a field written from the wrong source shows at once. The
// style 0x0102 is split over two places, its high byte at 4 and its low byte at 23.
TEST(TrueTypeHeader, PcltAndOs2FieldsFillTheHeader) {
  ParsedRecord font(
      TrueTypeBuilder(4).Map(' ', 1).Os2(1100, 300).Pclt(77, 1050, 1400, 0x0102, -3, 2, 9).Build());
  ASSERT_TRUE(font.parsed());
  std::string header = font.Header(Bound());
  EXPECT_EQ(BYTE(header[4]), 0x01);   // style MSB
  EXPECT_EQ(U16(header, 20), 1050);   // x-height
  EXPECT_EQ(BYTE(header[22]), 2);     // width type
  EXPECT_EQ(BYTE(header[23]), 0x02);  // style LSB
  // The weight is one signed byte, so -3 is stored as 0xFD and has to be read back through signed
  // char.
  EXPECT_EQ(static_cast<signed char>(header[24]), -3);
  EXPECT_EQ(BYTE(header[27]), 9);
  EXPECT_EQ(BYTE(header[28]), 0);
  EXPECT_EQ(U16(header, 32), 2048 + 300);
  EXPECT_EQ(U16(header, 34), 1100);
  EXPECT_EQ(U16(header, 42), 1400);
  EXPECT_EQ(U16(header, 46), 77);
  EXPECT_EQ(Segments(header, false)[0].data, Bytes10({2, 11, 6, 4, 2, 2, 2, 2, 2, 4}));
}

TEST(TrueTypeHeader, TheChecksumMakesTheTrailingBytesAddUpToZero) {
  // Table lengths of 37, 5 and 3 are not multiples of four, so the sum is checked with padding
  // bytes in the data as well.
  const std::vector<BYTE> files[] = {
      TrueTypeBuilder(4).Map(' ', 1).Build(),
      TrueTypeBuilder(9).Map(' ', 1).Os2().Padding("cvt ", 37).Padding("fpgm", 5).Build(),
      TrueTypeBuilder(9).Map(' ', 1).Padding("prep", 3).Build(),
  };
  for (const auto& file : files) {
    for (ULONG unbound : {0u, 1u}) {
      ParsedRecord font(file, unbound);
      std::string header = font.Header(unbound ? Unbound() : Bound());
      ASSERT_GT(header.size(), 72u);
      int sum = 0;
      // The sum starts at 64, right after the 16-byte name at 48, and includes the checksum itself
      // in the last byte. A change to any earlier byte does not affect it.
      for (size_t i = 64; i < header.size(); ++i) sum += BYTE(header[i]);
      EXPECT_EQ(sum % 256, 0);
      EXPECT_EQ(BYTE(header[header.size() - 2]), 0);  // the reserved byte
    }
  }
}

TEST(TrueTypeHeader, TheGlobalDataCopiesTheTablesAlignedInTheirOrder) {
  std::vector<BYTE> file =
      TrueTypeBuilder(4).Map(' ', 1).Padding("cvt ", 6).Padding("prep", 3).Build();
  ParsedRecord font(file, 1);
  std::string header = font.Header(Unbound());
  std::vector<Segment> segments = Segments(header, false);
  ASSERT_EQ(segments.size(), 4u);
  EXPECT_EQ(segments[0].id, 0x4343);
  EXPECT_EQ(segments[0].data, Bytes10({0, 0, 0xFF, 0xFF, 0, 0, 0xFF, 0xFE}).substr(0, 8));
  const std::string& gt = segments[2].data;
  // The fixed part is 72 descriptor bytes, 4 + 8 and 4 + 10 for the first two segments, 4 for the
  // head of the third, 4 for the null segment, and 2 for the reserved byte and the checksum: 108
  // in all.
  EXPECT_EQ(header.size(), 96 + 12 + gt.size());
  EXPECT_EQ(U16(gt, 4), 7);  // cvt, gdir, head, hhea, hmtx, maxp, prep
  const char* tags[] = {"cvt ", "gdir", "head", "hhea", "hmtx", "maxp", "prep"};
  // The table data begins after the 12-byte head and seven directory entries of 16 bytes, at 124.
  size_t expected = 12 + 7 * 16;
  for (int i = 0; i < 7; ++i) {
    SCOPED_TRACE(tags[i]);
    std::string entry = gt.substr(12 + 16 * i, 16);
    EXPECT_EQ(entry.substr(0, 4), tags[i]);
    ULONG offset = ULONG(U16(entry, 8)) << 16 | U16(entry, 10);
    ULONG length = ULONG(U16(entry, 12)) << 16 | U16(entry, 14);
    // The "gdir" entry is listed with no data, so it must not move the expected offset of the
    // tables after it.
    if (i == 1) {
      EXPECT_EQ(offset, 0u);
      EXPECT_EQ(length, 0u);
      continue;
    }
    EXPECT_EQ(offset, expected);
    EXPECT_EQ(offset % 4, 0u);
    ULONG at = 0, size = 0;
    ASSERT_TRUE(FindTestTable(file, tags[i], &at, &size));
    EXPECT_EQ(length, size);
    EXPECT_EQ(gt.substr(offset, length),
              std::string(reinterpret_cast<const char*>(file.data()) + at, size));
    // Offsets advance by the padded length while the directory keeps the real one: "cvt " has 6
    // bytes at 124, so the next table starts at 132. The last table is padded too, as the total
    // size below shows.
    expected += (length + 3) & ~3u;
  }
  EXPECT_EQ(gt.size(), expected);
}

// The limit lies below what a two-byte size could state, since 40000 would still fit. Past it a
// header exists only in format 16, and that takes both an unbound font and the caller's
// permission.
TEST(TrueTypeHeader, A40000ByteHeaderGoesInFormat16OnlyUnboundAndAllowed) {
  std::vector<BYTE> file = TrueTypeBuilder(4).Map(' ', 1).Padding("fpgm", 40000).Build();
  const struct {
    const char* name;
    ULONG unbound;
    BOOL allowed;
    bool sent;
  } cases[] = {{"unbound, allowed", 1, TRUE, true},
               {"unbound, not allowed", 1, FALSE, false},
               {"bound, allowed", 0, TRUE, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ParsedRecord font(file, c.unbound);
    TrueTypeHeaderRequest request = c.unbound ? Unbound(c.allowed) : Bound();
    // Bound() leaves large headers off, so the flag is set here for the bound case too; otherwise
    // that row would not show that permission alone is not enough.
    request.largeHeaders = c.allowed;
    std::string header = font.Header(request);
    EXPECT_EQ(!header.empty(), c.sent);
    if (header.empty()) continue;
    EXPECT_EQ(BYTE(header[2]), 16);
    std::vector<Segment> segments = Segments(header, true);
    ASSERT_EQ(segments.size(), 4u);
    // Eight bytes more than the 108 of the small format, because each of the four segments has a
    // size field two bytes wider.
    EXPECT_EQ(header.size(), 96 + 12 + 8 + segments[2].data.size());
    int sum = 0;
    for (size_t i = 64; i < header.size(); ++i) sum += BYTE(header[i]);
    EXPECT_EQ(sum % 256, 0);
  }
}

TEST(TrueTypeHeader, TheFontFileBuildNamesTheFamilyAndTakesStyleFromTheMetrics) {
  ParsedRecord font(TrueTypeBuilder(4).Map(' ', 1).Pclt(77, 1050, 1400, 0x0102, -3, 2, 9).Build());
  IFIMETRICS& metrics = font.metrics();
  // The family name after the metrics, in a block of its own.
  struct {
    IFIMETRICS metrics;
    WCHAR family[24];
  } block{};
  block.metrics = metrics;
  block.metrics.cjThis = sizeof block;
  // The family name is found by its offset from the start of the metrics, so both must lie in one
  // block and cjThis must cover the name.
  block.metrics.dpwszFamilyName = offsetof(decltype(block), family);
  memcpy(block.family, u"A Very Long Family Name", 24 * sizeof(WCHAR));
  block.metrics.jWinPitchAndFamily = FIXED_PITCH;
  block.metrics.fsSelection = FM_SEL_ITALIC;
  block.metrics.usWinWeight = 700;
  font.record()->metrics = &block.metrics;
  std::string header = font.Header({kTrueTypeBuildForm, 3000, FALSE, 277, FALSE});
  ASSERT_FALSE(header.empty());
  EXPECT_EQ(BYTE(header[13]), 0);  // fixed pitch
  EXPECT_EQ(BYTE(header[4]), 0);   // no PCLT style in a build
  EXPECT_EQ(BYTE(header[22]), 0);
  EXPECT_EQ(BYTE(header[23]), 1);  // italic
  // The product is 2100, and 2100 / 600 is cut from 3.5 to 3.
  EXPECT_EQ(BYTE(header[24]), 3);  // (700 - 400) x 7 / 600
  EXPECT_EQ(BYTE(header[27]), 0);
  EXPECT_EQ(BYTE(header[28]), 0);  // PCLT's quality and heights still apply
  EXPECT_EQ(U16(header, 20), 1050);
  EXPECT_EQ(BYTE(header[25]) | BYTE(header[26]) << 8, 3000);
  // The name field holds 15 characters and a closing zero, so a longer family name is cut and not
  // left without its end.
  EXPECT_EQ(header.substr(48, 16), std::string("A Very Long Fam") + '\0');
}

// The leading "@" of the family name is what marks the font as vertical; the file itself is the
// same simple one that gives a header elsewhere.
TEST(TrueTypeHeader, AVerticalFontHasNoHeader) {
  ParsedRecord font(TrueTypeBuilder(4).Map(' ', 1).Build());
  struct {
    IFIMETRICS metrics;
    WCHAR family[8];
  } block{};
  block.metrics = font.metrics();
  block.metrics.cjThis = sizeof block;
  block.metrics.dpwszFamilyName = offsetof(decltype(block), family);
  memcpy(block.family, u"@Mincho", 8 * sizeof(WCHAR));
  font.record()->metrics = &block.metrics;
  EXPECT_TRUE(font.Header(Bound()).empty());
}

TEST(TrueTypeCharacter, ACharacterCarriesItsGlyphDataAndChecksum) {
  std::vector<BYTE> file = TrueTypeBuilder(6).Map(' ', 1).Empty(4).Build();
  ParsedRecord font(file);
  TrueTypeSpan glyph{};
  ASSERT_TRUE(TrueTypeGlyphData(font.record()->trueType, 3, &glyph));
  std::string character = font.Character(3);
  // The ten extra bytes are a four-byte head, the size, the glyph number, a reserved byte and the
  // checksum.
  ASSERT_EQ(character.size(), glyph.length + 10);
  EXPECT_EQ(character.substr(0, 4), Bytes10({15, 0, 2, 15}).substr(0, 4));
  // The size counts itself, the glyph number and the glyph data, so it is the data length plus 4;
  // the reserved byte and the checksum are not in it.
  EXPECT_EQ(U16(character, 4), int(glyph.length + 4));
  EXPECT_EQ(U16(character, 6), 3);
  EXPECT_EQ(character.substr(8, glyph.length),
            std::string(reinterpret_cast<const char*>(glyph.data), glyph.length));
  EXPECT_EQ(BYTE(character[8 + glyph.length]), 0);
  // Unlike the header's, this sum starts at the size field, at byte 4, and runs through the
  // checksum.
  int sum = 0;
  for (size_t i = 4; i < character.size(); ++i) sum += BYTE(character[i]);
  EXPECT_EQ(sum % 256, 0);
  // An empty glyph and a glyph beyond the font have no character.
  EXPECT_TRUE(font.Character(4).empty());
  EXPECT_TRUE(font.Character(6).empty());
}

// An enabled device printing strings in engine TrueType fonts.
class DownloadDevice : public JobDevice {
 public:
  DownloadDevice() { settings()->dm.dmTTOption = DMTT_DOWNLOAD_OUTLINE; }
  // A font file of the root's C:\WINDOWS\Fonts, for the engine's font objects.
  static void Install(const std::u16string& name, const std::vector<BYTE>& bytes) {
    // The Windows path is mapped to a file of the host, which must be written before Font() asks
    // the engine for the same name. The tests use different file and family names, because the
    // folder is shared.
    std::string path = platform::MapWindowsPath(u"C:\\WINDOWS\\Fonts\\" + name).hostPath;
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  // A realisation `pixels` to the em of 2048 units.
  FONTOBJ* Font(const std::u16string& file, double pixels, double unitsPerEm = 2048) {
    FontRealization realization;
    // With 100 pixels to the em the scale is 100 / 2048, so the transform takes font units
    // straight to pixels.
    FLOATL scale = FLOATL(pixels / unitsPerEm);
    realization.transform = {scale, 0, 0, scale, 0, 0};
    realization.resolution = {600, 600};
    // The object is kept with the device, because a soft-font record goes on referring to the font
    // after the text call that created it.
    fonts_.push_back(FontObject::TrueTypeFont(file, 0, realization));
    EXPECT_TRUE(fonts_.back());
    return fonts_.back() ? fonts_.back()->Get() : nullptr;
  }
  // Glyphs from `first` on, 40 pixels apart.
  BOOL Print(FONTOBJ* font, std::vector<HGLYPH> glyphs) {
    StringDescription description;
    description.glyphs = glyphs;
    for (size_t i = 0; i < glyphs.size(); ++i)
      description.positions.push_back({LONG(100 + 40 * i), 300});
    description.background = {100, 200, LONG(100 + 40 * glyphs.size()), 320};
    // The string is built with the font it is printed in, and must outlive the call below, which
    // only gets a pointer to it.
    StringObject string(description, font);
    ClipObject clip({0, 0, 5000, 7000});
    BRUSHOBJ brush = {0, nullptr, 0};
    POINTL origin = {0, 0};
    return pdlTextOut(surface(), string.Get(), font, clip.Get(), nullptr, nullptr, &brush, nullptr,
                      &origin, 0x0D0D);
  }
  std::string Sent() {
    // Buffered bytes have to be flushed before they can be taken. Taking them empties the store,
    // so the next call returns only what was sent since.
    pdlFlushOutput(device());
    return TakeWritten();
  }

 private:
  std::vector<std::unique_ptr<FontObject>> fonts_;
};

// Both ends are included: 0 to 253 gives 254 glyphs.
std::vector<HGLYPH> GlyphRange(HGLYPH first, HGLYPH last) {
  std::vector<HGLYPH> glyphs;
  for (HGLYPH g = first; g <= last; ++g) glyphs.push_back(g);
  return glyphs;
}

TEST(TrueTypeDownload, ABound600GlyphFontFillsSubFontZeroThenStartsSubFontOne) {
  DownloadDevice::Install(u"Six Hundred.ttf",
                          TrueTypeBuilder(600).Map(' ', 1).Os2().Name(u"Six Hundred").Build());
  DownloadDevice device;
  device.device()->featureFlags |= kFeatureEightBitFonts;
  FONTOBJ* font = device.Font(u"Six Hundred.ttf", 100);
  ASSERT_TRUE(font);
  // Glyphs 0 to 252 fill the 253 places of sub-font 0, and glyph 253 alone falls into sub-font 1,
  // with the next lower font ID.
  ASSERT_TRUE(device.Print(font, GlyphRange(0, 253)));
  DownloadStream stream = ReadDownloads(device.Sent());
  ASSERT_TRUE(stream.wellFormed);
  std::vector<DownloadBlock> headers = stream.Blocks('H'), characters = stream.Blocks('C');
  ASSERT_EQ(headers.size(), 2u);
  EXPECT_EQ(headers[0].fontId, 16383);
  EXPECT_EQ(BYTE(headers[0].data[3]), 2);
  EXPECT_EQ(BYTE(headers[0].data[25]) | BYTE(headers[0].data[26]) << 8, 16383);
  EXPECT_EQ(headers[1].fontId, 16382);
  EXPECT_EQ(BYTE(headers[1].data[25]) | BYTE(headers[1].data[26]) << 8, 16382);
  ASSERT_EQ(characters.size(), 254u);
  for (ULONG g = 0; g < 254; ++g) {
    SCOPED_TRACE(g);
    // The same code rule as for SoftFontCharCode above, written out so that the stream is checked
    // without calling the code under test.
    ULONG r = g % 253;
    int code = int(r <= 30 ? r + 1 : r <= 157 ? r + 2 : r + 3);
    EXPECT_EQ(characters[g].code, code);
    EXPECT_EQ(characters[g].fontId, g < 253 ? 16383 : 16382);
    // The glyph number inside the data runs through the whole font, while the code before it
    // starts again in the second sub-font: glyph 253 has code 1.
    EXPECT_EQ(U16(characters[g].data, 6), int(g));
  }
  // Sub-font 1's header goes before its first character.
  size_t secondHeader = 0, lastCharacter = 0;
  for (size_t i = 0; i < stream.blocks.size(); ++i) {
    if (stream.blocks[i].kind == 'H') secondHeader = i;
    if (stream.blocks[i].kind == 'C') lastCharacter = i;
  }
  // Sub-font 1 has a single character, so its header must be the last block but one.
  EXPECT_EQ(secondHeader + 1, lastCharacter);
  // A second string sends no download again.
  ASSERT_TRUE(device.Print(font, GlyphRange(250, 253)));
  EXPECT_TRUE(ReadDownloads(device.Sent()).blocks.empty());
}

TEST(TrueTypeDownload, AHeaderTooLargeForItsFormatMakesABitmapFont) {
  DownloadDevice::Install(
      u"Large.ttf",
      TrueTypeBuilder(8).Map(' ', 1).Os2().Name(u"Large").Padding("fpgm", 40000).Build());
  // Only the first row meets both conditions for a format 16 outline header. The other two must
  // still print the text, from a font downloaded as bitmaps with a format 20 header.
  const struct {
    const char* name;
    ULONG_PTR features;
    int headerFormat;  // of the header sent
  } cases[] = {{"unbound, large headers allowed", kFeatureLargeFontHeaders, 16},
               {"unbound", 0, 20},
               {"bound, large headers allowed", kFeatureLargeFontHeaders | kFeatureEightBitFonts,
                20}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DownloadDevice device;
    device.device()->featureFlags |= c.features;
    FONTOBJ* font = device.Font(u"Large.ttf", 100);
    ASSERT_TRUE(font);
    ASSERT_TRUE(device.Print(font, {3, 4}));
    DownloadStream stream = ReadDownloads(device.Sent());
    std::vector<DownloadBlock> headers = stream.Blocks('H');
    ASSERT_EQ(headers.size(), 1u);
    EXPECT_EQ(BYTE(headers[0].data[2]), c.headerFormat);
    // Bitmap characters are format 4, outline characters format 15.
    std::vector<DownloadBlock> characters = stream.Blocks('C');
    ASSERT_FALSE(characters.empty());
    EXPECT_EQ(BYTE(characters[0].data[0]), c.headerFormat == 16 ? 15 : 4);
  }
}

TEST(TrueTypeDownload, TheHeightGoesRoundedToAQuarterPointOnce) {
  DownloadDevice::Install(u"Height.ttf",
                          TrueTypeBuilder(8).Map(' ', 1).Os2().Name(u"Height").Build());
  DownloadDevice device;
  // 1037 pixels to the em at 7200 lines per inch: 10.37 points.
  device.device()->resolutionY = 7200;
  FONTOBJ* font = device.Font(u"Height.ttf", 1037);
  ASSERT_TRUE(font);
  ASSERT_TRUE(device.Print(font, {3, 4}));
  ASSERT_TRUE(device.Print(font, {5}));
  std::vector<std::string> heights;
  for (const std::string& command : ReadDownloads(device.Sent()).commands)
    if (command.rfind("\x1b(s", 0) == 0 && command.back() == 'V') heights.push_back(command);
  // 1037 pixels at 7200 / 72 = 100 pixels to the point are 10.37 points; 10.25 is 0.12 away and
  // 10.5 is 0.13. Two strings were printed, and the one entry shows that the height was not
  // repeated.
  EXPECT_EQ(heights, std::vector<std::string>{"\x1b(s10.25V"});
}

TEST(TrueTypeText, ABoundFontPrintsEachCharacterInItsSubFont) {
  DownloadDevice::Install(u"Printed.ttf",
                          TrueTypeBuilder(300).Map(' ', 1).Os2().Name(u"Printed").Empty(1).Build());
  DownloadDevice device;
  device.device()->featureFlags |= kFeatureEightBitFonts;
  FONTOBJ* font = device.Font(u"Printed.ttf", 100);
  ASSERT_TRUE(font);
  // Glyph 1 is the space: no outline, nothing printed, no image.
  ASSERT_TRUE(device.Print(font, {2, 1, 40, 260}));
  std::string sent = device.Sent();
  EXPECT_EQ(sent.find("\x1b*v1N"), std::string::npos);
  text_tests::PrintedText printed;
  ASSERT_TRUE(printed.Decode(sent)) << printed.error();
  ASSERT_EQ(printed.characters.size(), 3u);
  const struct {
    int code;
    int fontId;
  } expected[] = {{3, 16383}, {42, 16383}, {8, 16382}};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(printed.characters[i].code, expected[i].code);
    EXPECT_EQ(printed.characters[i].font.fontId, expected[i].fontId);
  }
}

TEST(TrueTypeText, GlyphsThePrinterMemoryCannotHoldPrintAsImages) {
  DownloadDevice::Install(u"Tight.ttf",
                          TrueTypeBuilder(8).Map(' ', 1).Os2().Name(u"Tight").Build());
  DownloadDevice device;
  device.device()->featureFlags |= kFeatureEightBitFonts;
  // Less than any header.
  device.device()->printerMemory = 50;
  FONTOBJ* font = device.Font(u"Tight.ttf", 100);
  ASSERT_TRUE(font);
  ASSERT_TRUE(device.Print(font, {3, 4}));
  std::string sent = device.Sent();
  // Not even a bitmap font is downloaded: with too little memory for a header, the text goes out
  // as raster data and the decoder finds no characters.
  EXPECT_TRUE(ReadDownloads(sent).blocks.empty());
  EXPECT_NE(sent.find("\x1b*v1N"), std::string::npos);
  EXPECT_NE(sent.find("\x1b*r"), std::string::npos);
  text_tests::PrintedText printed;
  ASSERT_TRUE(printed.Decode(sent)) << printed.error();
  EXPECT_TRUE(printed.characters.empty());
}

TEST(TrueTypeText, AFontWhoseDownloadsTheMemoryDeletedSendsThemAgainBeforePrinting) {
  DownloadDevice::Install(u"Reset.ttf",
                          TrueTypeBuilder(8).Map(' ', 1).Os2().Name(u"Reset").Build());
  DownloadDevice device;
  device.device()->featureFlags |= kFeatureEightBitFonts;
  FONTOBJ* font = device.Font(u"Reset.ttf", 100);
  ASSERT_TRUE(font);
  ASSERT_TRUE(device.Print(font, {3, 5, 6}));
  // Throws away the output of the first string, so that the header found below can only come from
  // the second download.
  device.Sent();
  // No room for another glyph: the font's own downloads are deleted to make it.
  device.device()->printerMemory = 1;
  ASSERT_TRUE(device.Print(font, {4}));
  std::string sent = device.Sent();
  EXPECT_NE(sent.find("\x1b*c16383D\x1b*c2F"), std::string::npos);
  EXPECT_EQ(sent.find("\x1b*v1N"), std::string::npos);
  DownloadStream stream = ReadDownloads(sent);
  ASSERT_GE(stream.blocks.size(), 2u);
  // The header again, then the glyph, in the printer before the text.
  const DownloadBlock& last = stream.blocks.back();
  EXPECT_EQ(last.kind, 'C');
  EXPECT_EQ(U16(last.data, 6), 4);
  EXPECT_EQ(stream.blocks[stream.blocks.size() - 2].kind, 'H');
  text_tests::PrintedText printed;
  ASSERT_TRUE(printed.Decode(sent)) << printed.error();
  ASSERT_EQ(printed.characters.size(), 1u);
  // Glyph 4 has code 4 + 1 in a bound font. The deletion changes what the printer holds but not
  // the codes.
  EXPECT_EQ(printed.characters[0].code, 5);
}

// The outlines of this file are the reference, and its glyph numbers are passed to the engine's
// font as handles, so both must be the same font.
constexpr char kLiberationSans[] =
    "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";

// Bits above the low sixteen are dropped by the conversion to char, so a caller with a larger
// value has to split it as PutU32 does.
void PutU16(std::string& out, ULONG value) {
  out += char(value >> 8);
  out += char(value);
}
void PutU32(std::string& out, ULONG value) {
  PutU16(out, value >> 16);
  PutU16(out, value & 0xFFFF);
}
ULONG U32(const std::string& bytes, size_t at) {
  return ULONG(U16(bytes, at)) << 16 | ULONG(U16(bytes, at + 2));
}

// A TrueType file made of what the printer received: the tables of a header's GT segment, and
// glyf and loca from the characters' glyph data (glyphs not sent are empty).
std::string RebuildFont(const std::string& header, const std::vector<DownloadBlock>& characters) {
  bool large = BYTE(header[2]) == 16;
  std::string gt;
  for (const Segment& segment : Segments(header, large))
    if (segment.id == 0x4754) gt = segment.data;
  std::map<std::string, std::string> tables;
  for (int i = 0; i < U16(gt, 4); ++i) {
    std::string entry = gt.substr(12 + 16 * size_t(i), 16);
    ULONG length = U32(entry, 12);
    // Entries without data, such as "gdir", are left out, since they would become empty tables in
    // the new file.
    if (length) tables[entry.substr(0, 4)] = gt.substr(U32(entry, 8), length);
  }
  // The glyph count stands at byte 4 of maxp. It is the count of the whole font and not of the
  // glyphs received, so the original glyph numbers stay valid.
  int glyphCount = U16(tables["maxp"], 4);
  std::map<int, std::string> glyphs;
  for (const DownloadBlock& character : characters) {
    int size = U16(character.data, 4);
    // The data starts after the eight bytes of head, size and glyph number. The size includes four
    // of those bytes, which are taken off again.
    glyphs[U16(character.data, 6)] = character.data.substr(8, size_t(size - 4));
  }
  std::string glyf, loca;
  for (int g = 0; g < glyphCount; ++g) {
    PutU32(loca, ULONG(glyf.size()));
    // A glyph that was not received yields an empty string, so its offset equals the next one, and
    // that is how loca expresses an empty glyph.
    glyf += glyphs[g];
    while (glyf.size() % 4) glyf += '\0';
  }
  // One offset more than there are glyphs, since the length of a glyph is the difference of two
  // neighbours.
  PutU32(loca, ULONG(glyf.size()));
  tables["glyf"] = glyf;
  tables["loca"] = loca;
  // The loca table written here has four-byte offsets whatever the original file used, so head
  // must say so or the offsets would be read in halves.
  tables["head"][50] = 0;  // long loca offsets
  tables["head"][51] = 1;
  std::string file;
  PutU32(file, 0x00010000);
  PutU16(file, ULONG(tables.size()));
  PutU16(file, 0);
  PutU16(file, 0);
  PutU16(file, 0);
  ULONG offset = 12 + 16 * ULONG(tables.size());
  std::string data;
  // The map yields the tags in ascending order, as a TrueType directory requires. The checksums
  // are left at zero.
  for (const auto& [tag, bytes] : tables) {
    file += tag;
    PutU32(file, 0);
    // The offset is taken before the table is appended, and the length leaves out the padding that
    // follows it.
    PutU32(file, offset + ULONG(data.size()));
    PutU32(file, ULONG(bytes.size()));
    data += bytes;
    while (data.size() % 4) data += '\0';
  }
  return file + data;
}

// A glyph's outline in font units as FreeType reads it.
struct Outline {
  std::vector<FT_Vector> points;
  std::vector<short> contours;
  std::vector<char> tags;
};
bool LoadOutline(FT_Face face, FT_UInt glyph, Outline* out) {
  // Without scaling the coordinates are whole font units, so two faces can be compared exactly.
  // The arrays are copied because the next load into this face overwrites its glyph slot. A
  // nonzero result is FreeType's error.
  if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING)) return false;
  const FT_Outline& outline = face->glyph->outline;
  out->points.assign(outline.points, outline.points + outline.n_points);
  out->contours.assign(outline.contours, outline.contours + outline.n_contours);
  out->tags.assign(outline.tags, outline.tags + outline.n_points);
  return true;
}

TEST(TrueTypeDownload, AFontRebuiltFromThePrinterStreamHasTheOriginalOutlines) {
  DownloadDevice device;
  FONTOBJ* font = device.Font(u"LiberationSans-Regular.ttf", 100);
  ASSERT_TRUE(font);
  FT_Library library;
  ASSERT_FALSE(FT_Init_FreeType(&library));
  FT_Face original;
  ASSERT_FALSE(FT_New_Face(library, kLiberationSans, 0, &original));
  // Simple glyphs, and composites ("\u00c5", "\u00e9", "\u00fc") whose components are never
  // printed themselves.
  const std::u16string text = u"Hello, W\u00c5rld \u00e9\u00fc";
  std::vector<HGLYPH> handles;
  for (char16_t c : text) handles.push_back(FT_Get_Char_Index(original, c));
  ASSERT_TRUE(device.Print(font, handles));
  DownloadStream stream = ReadDownloads(device.Sent());
  ASSERT_TRUE(stream.wellFormed);
  std::vector<DownloadBlock> headers = stream.Blocks('H'), characters = stream.Blocks('C');
  ASSERT_EQ(headers.size(), 1u);
  EXPECT_EQ(BYTE(headers[0].data[3]), 11);  // unbound
  std::string rebuilt = RebuildFont(headers[0].data, characters);
  FT_Face copy;
  // FreeType does not copy the memory, so rebuilt must stay alive and unchanged until the face is
  // closed.
  ASSERT_FALSE(FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(rebuilt.data()),
                                  FT_Long(rebuilt.size()), 0, &copy));
  EXPECT_EQ(copy->units_per_EM, original->units_per_EM);
  // The composites went out, with their components.
  int composites = 0;
  for (const DownloadBlock& character : characters)
    if (short(U16(character.data, 8)) < 0) ++composites;
  EXPECT_GE(composites, 3);
  // Eleven distinct glyphs with outlines (the space has none), and the components.
  EXPECT_GT(characters.size(), 11u);
  for (HGLYPH handle : handles) {
    SCOPED_TRACE(handle);
    Outline expected, actual;
    ASSERT_TRUE(LoadOutline(original, FT_UInt(handle), &expected));
    ASSERT_TRUE(LoadOutline(copy, FT_UInt(handle), &actual));
    // Each face still holds the glyph just loaded into it, so the advances, which come from the
    // metrics tables of the header, are compared along with the outline.
    EXPECT_EQ(copy->glyph->metrics.horiAdvance, original->glyph->metrics.horiAdvance);
    ASSERT_EQ(actual.points.size(), expected.points.size());
    for (size_t i = 0; i < expected.points.size(); ++i) {
      EXPECT_EQ(actual.points[i].x, expected.points[i].x);
      EXPECT_EQ(actual.points[i].y, expected.points[i].y);
    }
    EXPECT_EQ(actual.contours, expected.contours);
    EXPECT_EQ(actual.tags, expected.tags);
  }
  // Both faces are closed before the library they belong to.
  FT_Done_Face(copy);
  FT_Done_Face(original);
  FT_Done_FreeType(library);
}

}  // namespace
