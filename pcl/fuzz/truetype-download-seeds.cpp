// Writes the seeds of fuzz-truetype-download into a directory: fonts of the tests' TrueType
// builder, each behind the three choice bytes and the glyph handles that the target's header
// describes, chosen so that every road of the download starts from one seed.
//
//   pcl-truetype-download-seeds DIRECTORY
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "pcl/testing/truetype-builder.h"

namespace {

// Choice byte 0.
constexpr BYTE kBitmaps = 0x01;
// Each value is the mask the target tests in its first byte, so changing one side alone silently
// turns a seed into another case.
constexpr BYTE kBound = 0x02;
constexpr BYTE kLargeHeaders = 0x04;
constexpr BYTE kUnmappedSpace = 0x08;
constexpr BYTE kMacroMode = 0x10;
constexpr BYTE kHpglText = 0x20;
constexpr BYTE kTightMemory = 0x40;
constexpr BYTE kBuildFirst = 0x80;
// Choice byte 1: the size (100 pixels to the em), the turn, the string's flags.
constexpr BYTE kSize100 = 4;
// The turn is an index in bits 3 and 4 into the target's table of degrees: 1 picks 90 and 3 picks
// 30. With the size, a turn of 30 gives 0x18 | 4 = 0x1C.
constexpr BYTE kTurn90 = 1 << 3;
constexpr BYTE kTurn30 = 3 << 3;
constexpr BYTE kItalic = 0x20;
constexpr BYTE kUnicode = 0x40;
constexpr BYTE kGlyphIndices = 0x80;
// Choice byte 2 beside the glyph count.
constexpr BYTE kBatches = 0x20;
constexpr BYTE kSecondFont = 0x40;
// The target falls back to face 0 when a file has no second face, so this bit only matters with a
// collection.
constexpr BYTE kSecondFace = 0x80;

// The fields stand in the order they are written to the file, after the name, which becomes the
// file's name and so must be unique.
struct Seed {
  const char* name;
  BYTE device;
  BYTE realization;
  // Flags for bits 5 to 7 only; main fills the low five bits with the glyph count.
  BYTE string;
  std::vector<USHORT> glyphs;
  std::vector<BYTE> font;
};

std::vector<BYTE> SeedSans() {
  return TrueTypeBuilder(8).Map(' ', 1).MapRange('A', 'E', 2).Os2().Name(u"Seed Sans").Build();
}

// A post table (version 3.0) that marks the font fixed pitch.
std::vector<BYTE> FixedPitchPost() {
  // The table is big-endian: the version is the 16.16 number 00 03 00 00, and isFixedPitch is a
  // 32-bit field at offset 12, whose low byte is at 15.
  std::vector<BYTE> post(32, 0);
  post[1] = 3;   // version 3.0
  post[15] = 1;  // isFixedPitch
  return post;
}

// The seed font and a second one, in a collection.
std::vector<BYTE> SeedCollection() {
  // This face has fewer glyphs than the first, so a seed that selects it keeps its handles below
  // 4.
  std::vector<BYTE> second =
      TrueTypeBuilder(4).Map(' ', 1).MapRange('a', 'b', 2).Os2().Name(u"Seed Second").Build();
  return BuildTrueTypeCollection({SeedSans(), second});
}

// The glyph lists hold handles, not characters, and may name glyphs that no character maps to,
// such as 599 in the font of 600 glyphs.
std::vector<Seed> Seeds() {
  return {
      {"unbound-outlines", 0, kSize100 | kUnicode, kSecondFont, {2, 3, 1, 4, 2}, SeedSans()},
      {"unbound-composites",
       0,
       kSize100,
       0,
       {6, 2, 1, 8},
       TrueTypeBuilder(10)
           .Map(' ', 1)
           .MapRange('A', 'C', 2)
           .Composite(6, {{2}, {7, kComponentArgsAreWords | kComponentScale}})
           .Composite(8, {{6}, {3, kComponentXYScale}})
           .Map('a', 6)
           .Map('b', 8)
           .Os2()
           .Name(u"Seed Composite")
           .Build()},
      {"bound-sub-fonts",
       kBound,
       kSize100,
       kSecondFont,
       {0, 1, 2, 252, 253, 254, 505, 506, 599},
       TrueTypeBuilder(600).Map(' ', 1).MapRange('A', 'Z', 2).Os2().Name(u"Seed Six").Build()},
      {"bitmaps", kBitmaps, kSize100 | kUnicode, kSecondFont, {2, 3, 1, 4}, SeedSans()},
      {"large-header-format-16",
       kLargeHeaders,
       kSize100,
       0,
       {2, 3},
       TrueTypeBuilder(8)
           .Map(' ', 1)
           .MapRange('A', 'C', 2)
           .Os2()
           .Name(u"Seed Large")
           .Padding("fpgm", 32800)
           .Build()},
      {"pclt-vdmx-bound-build-first",
       kBound | kBuildFirst,
       kSize100,
       0,
       {2, 3, 4},
       TrueTypeBuilder(8)
           .Map(' ', 1)
           .MapRange('A', 'D', 2)
           .Os2()
           .Pclt(77, 1050, 1400, 0x0102, -3, 2, 9)
           .Vdmx({{1, 1, 1, {{10, 9, -2}, {12, 11, -3}}}})
           .Name(u"Seed Pclt")
           .Build()},
      {"symbol-cmap",
       0,
       kSize100 | kUnicode,
       0,
       {2, 3, 1, 7},
       TrueTypeBuilder(8)
           .Cmaps({{3, 0, 4}})
           .Map(0xF020, 1)
           .MapRange(0xF041, 0xF045, 2)
           .Composite(7, {{2}, {3}})
           .Map(0xF061, 7)
           .Os2()
           .Name(u"Seed Symbol")
           .Build()},
      {"format-2-short-loca",
       kBound,
       kSize100,
       0,
       {1, 2, 3, 5},
       TrueTypeBuilder(8)
           .Cmaps({{3, 1, 2}})
           .Map(' ', 1)
           .MapRange('A', 'C', 2)
           .ShortLoca()
           .LongMetrics(3)
           .Empty(4)
           .Os2()
           .Name(u"Seed Format Two")
           .Build()},
      {"turned-30-hpgl-labels", kHpglText, kSize100 | kTurn30 | kUnicode, 0, {2, 3, 1}, SeedSans()},
      {"turned-90-italic", 0, kSize100 | kTurn90 | kItalic, 0, {2, 3}, SeedSans()},
      {"tight-memory-bound",
       kTightMemory | kBound,
       kSize100,
       kSecondFont,
       {2, 300, 2, 550},
       TrueTypeBuilder(600).Map(' ', 1).Os2().Name(u"Seed Tight").Build()},
      {"macro-mode-unmapped-space",
       kMacroMode | kUnmappedSpace,
       kSize100 | kGlyphIndices,
       0,
       {1, 2, 1},
       SeedSans()},
      {"fixed-pitch",
       kBound,
       kSize100,
       0,
       {2, 3, 1},
       TrueTypeBuilder(8)
           .Map(' ', 1)
           .MapRange('A', 'D', 2)
           .Os2()
           .Table("post", FixedPitchPost())
           .Name(u"Seed Mono")
           .Build()},
      {"collection", 0, kSize100, kBatches, {2, 3, 4, 5, 6, 1, 2}, SeedCollection()},
      {"collection-second-face", 0, kSize100, kSecondFace, {1, 2, 3, 1}, SeedCollection()},
  };
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s DIRECTORY\n", argv[0]);
    return 2;
  }
  for (const Seed& seed : Seeds()) {
    // The count shares its byte with the flags, so a list may hold at most 31 glyphs; 32 would set
    // the batches bit. The first seed, with five glyphs, starts 00 44 45.
    std::vector<BYTE> bytes = {seed.device, seed.realization,
                               BYTE(seed.string | seed.glyphs.size())};
    // Low byte first, as the target reads them: handle 300 (0x012C) becomes 2C 01.
    for (USHORT glyph : seed.glyphs) {
      bytes.push_back(BYTE(glyph));
      bytes.push_back(BYTE(glyph >> 8));
    }
    // No length precedes the font, since the target takes everything after the last handle as the
    // file.
    bytes.insert(bytes.end(), seed.font.begin(), seed.font.end());
    std::string path = std::string(argv[1]) + "/" + seed.name;
    // The directory must already exist, and a file of the same name is overwritten. Binary mode
    // keeps a 0x0A byte of the font from being expanded on Windows.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // A failed open also ends here, because writing to an unopened stream leaves it in a failed
    // state. Seeds written before the failure stay in the directory.
    if (!out) {
      fprintf(stderr, "%s: cannot write\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
