// The TrueType download on enabled devices: the character codes of bound and unbound fonts, the
// font header's fields, segments and checksum, the characters, the sub-font headers of a bound
// font, the height command, and a font rebuilt from what the printer received.
#include <gtest/gtest.h>
#include <windows.h>
#include <winddi.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <platform/engine-objects.h>

#include "pcl/pcl-private.h"
#include "pcl/tests/job-fixture.h"

namespace {

using job_tests::JobDevice;
using platform::engine::FontObject;
using platform::engine::FontRealization;
using platform::engine::StringDescription;
using platform::engine::StringObject;
using platform::engine::TransformObject;

// One download command of a printer stream.
struct DownloadBlock {
  char kind;          // 'H' font header "\e)s#W", 'C' character "\e(s#W"
  int fontId;         // the last "\e*c#D" before it
  int code;           // the last "\e*c#E" before a character
  std::string data;
};

// The font and character downloads of `stream` and its other commands ("\e(s10.25V", ...), in
// order. Data of "\e)s#W" and "\e(s#W" is taken by its count; every other block of data
// ("\e*b#W", "\e(f#W", "\e&p#X") is passed over.
struct DownloadStream {
  std::vector<DownloadBlock> blocks;
  std::vector<std::string> commands;
  bool wellFormed = true;
};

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
      continue;
    }
    // Parameters: value letter, value letter, ... up to an upper-case letter.
    for (;;) {
      size_t valueStart = at;
      while (at < stream.size() &&
             (isdigit(BYTE(stream[at])) || stream[at] == '.' || stream[at] == '-' ||
              stream[at] == '+'))
        ++at;
      if (at >= stream.size()) {
        out.wellFormed = false;
        return out;
      }
      std::string value = stream.substr(valueStart, at - valueStart);
      char letter = stream[at++];
      bool last = letter >= '@' && letter <= '^';
      char upper = char(toupper(BYTE(letter)));
      int number = atoi(value.c_str());
      std::string command = stream.substr(start, at - start);
      if (upper == 'W' || (group == '&' && sub == 'p' && upper == 'X')) {
        if (at + size_t(number) > stream.size()) {
          out.wellFormed = false;
          return out;
        }
        std::string data = stream.substr(at, size_t(number));
        at += size_t(number);
        if (group == ')' && sub == 's') out.blocks.push_back({'H', fontId, -1, data});
        if (group == '(' && sub == 's') out.blocks.push_back({'C', fontId, code, data});
      } else if (group == '*' && sub == 'c' && upper == 'D') {
        fontId = number;
      } else if (group == '*' && sub == 'c' && upper == 'E') {
        code = number;
      } else if (last) {
        out.commands.push_back(command);
      }
      if (last) break;
      start = at;
    }
  }
  return out;
}

int U16(const std::string& bytes, size_t at) {
  return BYTE(bytes[at]) << 8 | BYTE(bytes[at + 1]);
}

SoftFontRecord BoundRecord(ULONG glyphs, ULONG unbound = 0, USHORT space = 3) {
  SoftFontRecord record{};
  record.glyphCount = glyphs;
  record.unbound = unbound;
  record.spaceGlyph = space;
  return record;
}

TEST(TrueTypeCodes, BoundGlyphsTakeCodesAroundTheControlAndSpacePositions) {
  JobDevice device;
  SoftFontRecord record = BoundRecord(600);
  const struct {
    ULONG glyph;
    ULONG code;
  } cases[] = {{0, 1},    {30, 31},  {31, 33},  {157, 159}, {158, 161},
               {252, 255}, {253, 1}, {284, 33}, {505, 255}, {506, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.glyph);
    EXPECT_EQ(SoftFontCharCode(device.device(), &record, c.glyph), c.code);
    EXPECT_EQ(SubFontOf(&record, c.glyph), c.glyph / 253);
  }
}

TEST(TrueTypeCodes, UnboundGlyphsCountFrom33AndTheSpaceGlyphIs32) {
  JobDevice device;
  SoftFontRecord record = BoundRecord(600, 1, 3);
  const struct {
    ULONG glyph;
    ULONG code;
    ULONG_PTR features;
  } cases[] = {{0, 33, 0},     {3, 32, 0}, {3, 36, kFeatureUnmappedSpace}, {126, 159, 0},
               {127, 161, 0},  {599, 633, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.glyph);
    device.device()->featureFlags = c.features;
    EXPECT_EQ(SoftFontCharCode(device.device(), &record, c.glyph), c.code);
    EXPECT_EQ(SubFontOf(&record, c.glyph), 0u);
  }
}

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

}  // namespace
