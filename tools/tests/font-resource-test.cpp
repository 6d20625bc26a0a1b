// VelmarX as the PCL core reads it: mapped with EngLoadModule, its glyph sets and resident fonts
// found with EngFindResource; their contents against the published symbol-set charts and the
// free fonts their metrics come from.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include <gtest/gtest.h>
#include <stdlib.h>
#include <windows.h>
#include <winddi.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <platform/testing.h>

#include "shared/font-resource-format.h"

namespace {

// EngLoadModule takes a writable LPWSTR, so SetUp casts the const away from this path. The fixture
// loads the module anew for each test and frees it afterwards.
constexpr char16_t kVelmarX[] = u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\VelmarX.DLL";
// With the count below, the font test tries ids 101 to 146. The range may have gaps: an id without
// a record is passed over, and the test asks for at least 13 that are there.
constexpr WORD kFirstFontId = 101;
constexpr WORD kFontIdCount = 46;

// Copies the value out instead of casting the pointer, because a structure at a byte offset in a
// resource need not be aligned for its type. T must be trivially copyable, and the caller must
// know that sizeof(T) bytes lie at `at`, since nothing is checked here.
template <class T>
T Read(const BYTE* at) {
  T value;
  memcpy(&value, at, sizeof value);
  return value;
}

// A view into the mapped module, not a copy: it owns nothing and must not be used after TearDown
// frees the module. A null `data` means that no such resource was found.
struct Resource {
  const BYTE* data = nullptr;
  ULONG size = 0;
};

// A single-symbol-set glyph set: its designation and Unicode value to code.
struct SymbolSetCodes {
  std::string id;
  DWORD maskLow = 0;
  DWORD maskHigh = 0;
  // Keyed by Unicode value and so kept in ascending order. Looking for a code rather than a
  // character means walking all the entries, as the blank-code test does.
  std::map<char16_t, BYTE> codes;
};

class FontResourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    module_ = EngLoadModule(const_cast<LPWSTR>(kVelmarX));
    // A fatal failure here ends SetUp and gtest skips the test body, but TearDown still runs,
    // which is why that one checks module_ for null.
    ASSERT_NE(module_, nullptr);
    // Glyph sets are numbered from 1 without gaps, so the first id that is not found ends the
    // list. Set n stands at glyphSets_[n - 1].
    for (int id = 1;; ++id) {
      Resource set = Find(id, kGlyphSetResourceType);
      if (!set.data) break;
      glyphSets_.push_back(set);
    }
  }
  void TearDown() override {
    if (module_) EngFreeModule(module_);
  }

  Resource Find(int id, int type) {
    Resource resource;
    resource.data = static_cast<const BYTE*>(EngFindResource(module_, id, type, &resource.size));
    return resource;
  }

  // The characters of a kind-0 glyph set through its runs and byte codes.
  static SymbolSetCodes CodesOf(const Resource& set) {
    // The offsets in the header count bytes from the start of the record. A glyph's index is its
    // run's firstGlyph plus its distance from firstUnicode, and that index picks its byte code: in
    // a run from U+0041 with firstGlyph 33, U+0043 is glyph 35 and takes byteCodes[35].
    GlyphSetResource header = Read<GlyphSetResource>(set.data);
    SymbolSetEntry entry = Read<SymbolSetEntry>(set.data + header.symbolSets);
    SymbolSetCodes codes{entry.id, header.maskLow, header.maskHigh, {}};
    for (WORD r = 0; r < header.runCount; ++r) {
      GlyphRun run = Read<GlyphRun>(set.data + header.runs + r * sizeof(GlyphRun));
      // The counter is an int so that a run ending at U+FFFF still finishes; a 16-bit counter
      // would wrap to 0 and never pass lastUnicode.
      for (int u = run.firstUnicode; u <= run.lastUnicode; ++u)
        codes.codes[static_cast<char16_t>(u)] =
            set.data[header.byteCodes + run.firstGlyph + (u - run.firstUnicode)];
    }
    return codes;
  }

  // Decodes all glyph sets on the first call and searches the kept copies after that. The returned
  // pointer goes into sets_, which is not added to again once filled, so it stays good for the
  // whole test.
  const SymbolSetCodes* SymbolSet(const std::string& id) {
    if (sets_.empty())
      for (const Resource& set : glyphSets_) sets_.push_back(CodesOf(set));
    // The id alone is not enough: the substitution set is also called "19U" but has its mask bit
    // in the high half. Asking for an empty high mask picks the real Windows Latin 1 set, whatever
    // the order of the two.
    for (const SymbolSetCodes& set : sets_)
      if (set.id == id && set.maskHigh == 0) return &set;
    return nullptr;
  }

  // The glyph set the PCL core merges for a font's masks: the Unicode values of every set whose
  // masks share a bit with them, ascending; and the union of those sets' masks.
  std::vector<char16_t> MergedUnicodes(DWORD low, DWORD high, DWORD* unionLow, DWORD* unionHigh) {
    // The std::set does two jobs: a character held by several symbol sets counts once, and the
    // result comes out ascending. Both matter, because a character's place in this list is its
    // index in a font's width table.
    std::set<char16_t> unicodes;
    *unionLow = *unionHigh = 0;
    for (const Resource& resource : glyphSets_) {
      SymbolSetCodes set = CodesOf(resource);
      // One shared bit in either half brings the whole set in. With both masks zero nothing
      // matches, and the result and both unions stay empty.
      if (!(set.maskLow & low) && !(set.maskHigh & high)) continue;
      *unionLow |= set.maskLow;
      *unionHigh |= set.maskHigh;
      for (const auto& entry : set.codes) unicodes.insert(entry.first);
    }
    return {unicodes.begin(), unicodes.end()};
  }

  HANDLE module_ = nullptr;
  std::vector<Resource> glyphSets_;
  // Empty until the first SymbolSet call. Code that walks it directly has to call SymbolSet
  // before.
  std::vector<SymbolSetCodes> sets_;
};

TEST_F(FontResourceTest, GlyphSetsAreContiguousSingleSymbolSetsWithTheirSizes) {
  ASSERT_GE(glyphSets_.size(), 10u);
  EXPECT_EQ(Find(static_cast<int>(glyphSets_.size()) + 1, kGlyphSetResourceType).data, nullptr);
  for (const Resource& set : glyphSets_) {
    GlyphSetResource header = Read<GlyphSetResource>(set.data);
    EXPECT_EQ(header.kind, kGlyphSetSingleByte);
    EXPECT_EQ(header.size, set.size);
    EXPECT_EQ(header.symbolSetCount, 1);
    // The three checks from here keep the run table, the byte codes and the symbol-set entry
    // inside the record: each adds the table's length in bytes to its offset and may at most reach
    // the record's end.
    EXPECT_LE(header.runs + header.runCount * sizeof(GlyphRun), set.size);
    EXPECT_LE(header.byteCodes + header.glyphCount, set.size);
    EXPECT_LE(header.symbolSets + sizeof(SymbolSetEntry), set.size);
    // One mask bit, the one of its symbol-set entry; the runs number every glyph once.
    SymbolSetEntry entry = Read<SymbolSetEntry>(set.data + header.symbolSets);
    EXPECT_EQ(entry.maskLow, header.maskLow);
    EXPECT_EQ(entry.maskHigh, header.maskHigh);
    EXPECT_EQ(__builtin_popcount(header.maskLow) + __builtin_popcount(header.maskHigh), 1);
    std::string id = entry.id;
    // The PCL value of a symbol set is its number times 32 plus its letter's ASCII code less 64.
    // For "19U" that is 19 * 32 + 85 - 64 = 629, for "0N" it is 14. std::stoi stops at the letter,
    // so it gives just the number.
    EXPECT_EQ(entry.value, std::stoi(id) * 32 + id.back() - 64) << id;
    // Counts the glyphs of the runs passed so far, which is the firstGlyph the next run must have.
    // A run from U+0020 to U+007E adds 95; after the last run the sum must be the header's glyph
    // count.
    WORD next = 0;
    for (WORD r = 0; r < header.runCount; ++r) {
      GlyphRun run = Read<GlyphRun>(set.data + header.runs + r * sizeof(GlyphRun));
      EXPECT_EQ(run.firstGlyph, next);
      next = static_cast<WORD>(next + run.lastUnicode - run.firstUnicode + 1);
    }
    EXPECT_EQ(next, header.glyphCount);
  }
  EXPECT_EQ(Find(1, kFontCartridgeResourceType).data, nullptr);
}

// Codes from the published charts, where the symbol sets differ.
TEST_F(FontResourceTest, SymbolSetsHoldTheirCharactersAtThePublishedCodes) {
  struct Case {
    const char* set;
    char16_t unicode;
    int code;  // -1: not in the set
  } cases[] = {
      {"19U", 0x20AC, 0x80},
      {"19U", 0x00E9, 0xE9},
      {"19U", 0x2019, 0x92},
      {"19U", 0x2500, -1},
      {"0N", 0x00E9, 0xE9},
      {"0N", 0x20AC, -1},
      {"0N", 0x00A0, 0xA0},
      {"8U", 0x00E9, 0xC5},
      {"8U", 0x00C0, 0xA1},
      {"8U", 0x00FF, 0xEF},
      {"8U", 0x25A0, 0xFC},
      {"8U", 0x20AC, -1},
      {"10U", 0x00E9, 0x82},
      {"10U", 0x2500, 0xC4},
      {"10U", 0x00A2, 0x9B},
      {"10U", 0x00F8, -1},
      {"11U", 0x00F8, 0x9B},
      {"11U", 0x00D8, 0x9D},
      {"11U", 0x00A2, -1},
      {"12U", 0x00D8, 0x9D},
      {"17U", 0x0150, 0x8A},
      {"9E", 0x0150, 0xD5},
      {"2N", 0x0150, 0xD5},
      {"5T", 0x011E, 0xD0},
      {"5N", 0x011E, 0xD0},
      {"12J", 0x00C4, 0x80},
      {"12J", 0x2020, 0xA0},
      {"0U", 0x007E, 0x7E},
      {"0U", 0x00E9, -1},
      {"7J", 0x0041, 0x41},
      {"7J", 0x00B6, 0xA1},
      {"7J", 0x2122, 0xA7},
      {"7J", 0x2105, 0xA8},
      {"7J", 0xFB01, 0xAD},
      {"7J", 0xFB02, 0xAE},
      {"7J", 0x25CF, 0xB5},
      {"7J", 0x2212, 0xC0},
      {"7J", 0x0141, 0xE9},
      {"7J", 0x0131, 0xFE},
      {"7J", 0x20AC, -1},
      // Desktop's typographic quotes take the ASCII codes of the apostrophe and the grave accent.
      {"7J", 0x2019, 0x27},
      {"7J", 0x2018, 0x60},
      {"7J", 0x0027, 0xBC},
      {"7J", 0x0060, 0xF1},
      {"7J", 0x2592, 0x7F},
      // PC-8 D/N where it differs from code page 865, and its graphic characters at control codes.
      {"11U", 0x013F, 0x9E},
      {"11U", 0x00F5, 0xA6},
      {"11U", 0x00C3, 0xAA},
      {"11U", 0x2113, 0xAB},
      {"11U", 0x0149, 0xAC},
      {"11U", 0x00B3, 0xAE},
      {"11U", 0x00A4, 0xAF},
      {"11U", 0x0192, -1},
      {"11U", 0x00BD, -1},
      {"11U", 0x00AB, -1},
      {"11U", 0x00A0, -1},
      {"11U", 0x263A, 0x01},
      {"11U", 0x2302, 0x7F},
      {"11U", 0x25BC, 0x1F},
  };
  for (const Case& c : cases) {
    const SymbolSetCodes* set = SymbolSet(c.set);
    ASSERT_NE(set, nullptr) << c.set;
    auto found = set->codes.find(c.unicode);
    // The byte code is promoted to int beside the -1, so "not in the set" cannot be confused with
    // code 0xFF.
    EXPECT_EQ(found == set->codes.end() ? -1 : found->second, c.code)
        << c.set << " U+" << std::hex << int(c.unicode);
  }
}

// Codes where the published chart shows no character hold none.
TEST_F(FontResourceTest, BlankCodesOfTheChartsPrintNothing) {
  struct Case {
    const char* set;
    int code;
  } cases[] = {{"7J", 0xAF}, {"7J", 0xCE}, {"7J", 0xCF}, {"7J", 0xFF}, {"11U", 0xFF}};
  for (const Case& c : cases) {
    const SymbolSetCodes* set = SymbolSet(c.set);
    ASSERT_NE(set, nullptr) << c.set;
    for (const auto& entry : set->codes)
      EXPECT_NE(entry.second, c.code) << c.set << " U+" << std::hex << int(entry.first);
  }
}

TEST_F(FontResourceTest, TheSubstitutionSetAddsLookAlikesOfWindowsLatin1) {
  // This call also fills sets_, which the loop below searches. The substitution set has to be
  // found by its mask there, since SymbolSet passes over sets with a high mask bit.
  const SymbolSetCodes* windows = SymbolSet("19U");
  ASSERT_NE(windows, nullptr);
  const SymbolSetCodes* substitution = nullptr;
  for (const SymbolSetCodes& set : sets_)
    if (set.maskHigh == 0x08000000 && set.maskLow == 0) substitution = &set;
  ASSERT_NE(substitution, nullptr);
  EXPECT_EQ(substitution->id, "19U");
  EXPECT_EQ(substitution->codes.at(0x2212), '-');   // minus sign
  EXPECT_EQ(substitution->codes.at(0xFF21), 'A');   // full-width A
  EXPECT_EQ(substitution->codes.at(0x2012), 0x96);  // figure dash as the en dash
  // Every code it prints is a character of 19U.
  std::set<BYTE> windowsCodes;
  for (const auto& entry : windows->codes) windowsCodes.insert(entry.second);
  for (const auto& entry : substitution->codes) EXPECT_TRUE(windowsCodes.count(entry.second));
}

TEST_F(FontResourceTest, TheDefaultMasksAreRebuiltFromTheirGlyphSets) {
  DWORD low = 0, high = 0;
  // The size check at the end allows 22 bytes for each character and 216 for the header and ten
  // symbol sets, so it holds up to 2969 characters: 22 * 2969 + 216 = 65534.
  std::vector<char16_t> unicodes =
      MergedUnicodes(kDefaultSymbolSetMaskLow, kDefaultSymbolSetMaskHigh, &low, &high);
  // Each glyph set carries a single mask bit, so the union cannot gain bits that were not asked
  // for. It differs from the default masks only if one of their bits has no glyph set.
  EXPECT_EQ(low, kDefaultSymbolSetMaskLow);
  EXPECT_EQ(high, kDefaultSymbolSetMaskHigh);
  // The merged set fits the core's 16-bit size: header, runs, glyph entries, symbol sets.
  EXPECT_LT(56 + 6 * unicodes.size() + 16 * unicodes.size() + 16 * 10, 65536u);
}

TEST_F(FontResourceTest, ResidentFontsLieWithinTheirRecordsAndNameTheirGlyphSets) {
  int present = 0;
  for (WORD id = kFirstFontId; id < kFirstFontId + kFontIdCount; ++id) {
    SCOPED_TRACE(id);
    Resource font = Find(id, kDeviceFontResourceType);
    if (!font.data) continue;
    ++present;
    DeviceFontResource header = Read<DeviceFontResource>(font.data);
    // Fatal, since the bounds below are all measured against font.size. In this loop an ASSERT
    // ends the whole test, so the fonts after a failing one are not looked at; the EXPECTs let the
    // loop go on.
    ASSERT_EQ(header.size, font.size);
    EXPECT_EQ(header.version, 2u);
    EXPECT_EQ(header.symbolSetMaskHigh & kSymbolSetMaskUseDefault, 0u);
    EXPECT_EQ(header.widthUnits, 7200);
    // Template, widths, extents, kerning pairs and metrics inside the record.
    ASSERT_LT(header.pclTemplate, font.size);
    const BYTE* end = font.data + font.size;
    // Looks for the terminator within the record first, because the std::string built below reads
    // on until it meets a zero. The ASSERT_LT on the template's offset keeps the length given here
    // from wrapping below zero.
    const BYTE* nul = static_cast<const BYTE*>(
        memchr(font.data + header.pclTemplate, 0, font.size - header.pclTemplate));
    ASSERT_NE(nul, nullptr);
    std::string text(reinterpret_cast<const char*>(font.data + header.pclTemplate));
    EXPECT_EQ(text.compare(0, 1, "\x1b"), 0);
    EXPECT_NE(text.find("%d.%d%d"), std::string::npos);
    ASSERT_GT(header.widthCount, 0);
    EXPECT_LE(header.widthTable + header.widthCount * 2u, font.size);
    EXPECT_LE(header.glyphExtents + header.widthCount * 4u, font.size);
    // Room for one pair more than the count: the driver interface ends a kerning array with a
    // zeroed pair.
    EXPECT_LE(header.kerningPairs + (header.kerningPairCount + 1) * sizeof(FD_KERNINGPAIR),
              font.size);
    // Checked in two steps: the fixed structure must fit before cjThis can be read from it, and
    // then cjThis, which also covers the names behind the structure, must fit too.
    ASSERT_LE(header.metrics + sizeof(IFIMETRICS), font.size);
    IFIMETRICS metrics = Read<IFIMETRICS>(font.data + header.metrics);
    ASSERT_LE(header.metrics + metrics.cjThis, font.size);
    for (PTRDIFF32 name : {metrics.dpwszFamilyName, metrics.dpwszStyleName, metrics.dpwszFaceName,
                           metrics.dpwszUniqueName}) {
      // Name offsets count from the start of the IFIMETRICS, so a name cannot begin inside the
      // structure. The comparison is signed and comes first, so a negative offset fails here
      // before the cast to ULONG turns it into a large number.
      ASSERT_GE(name, PTRDIFF32(sizeof(IFIMETRICS)));
      ASSERT_LT(ULONG(name), metrics.cjThis);
      const BYTE* at = font.data + header.metrics + name;
      bool terminated = false;
      // Steps through UTF-16 units; `at + 1 < end` makes sure that both bytes of a unit lie in the
      // record before it is read.
      for (; at + 1 < end && !terminated; at += 2) terminated = Read<char16_t>(at) == 0;
      EXPECT_TRUE(terminated);
    }
    EXPECT_EQ(metrics.cKerningPairs, header.kerningPairCount);

    if (metrics.jWinCharSet == 2) {  // a symbol font: codes 0-255, no glyph set
      EXPECT_EQ(header.symbolSetMaskLow | header.symbolSetMaskHigh, 0u);
      EXPECT_EQ(header.widthCount, 256);
      // The merge below would give no characters for empty masks, which cannot agree with the 256
      // widths of a symbol font.
      continue;
    }
    // Every symbol set of its masks has a glyph set, and the merge gives its masks exactly,
    // with one width per merged glyph.
    DWORD low = 0, high = 0;
    std::vector<char16_t> unicodes =
        MergedUnicodes(header.symbolSetMaskLow, header.symbolSetMaskHigh, &low, &high);
    EXPECT_EQ(low, header.symbolSetMaskLow);
    EXPECT_EQ(high, header.symbolSetMaskHigh);
    EXPECT_EQ(header.widthCount, unicodes.size());
  }
  EXPECT_GE(present, 13);  // at least Arial, CG Times, Courier, Times New and Symbol
}

TEST_F(FontResourceTest, MetricsAreThoseOfTheFreeFontWithTheSameMetrics) {
  Resource font = Find(106, kDeviceFontResourceType);  // Arial (W1), Liberation Sans
  ASSERT_NE(font.data, nullptr);
  DeviceFontResource header = Read<DeviceFontResource>(font.data);
  IFIMETRICS metrics = Read<IFIMETRICS>(font.data + header.metrics);
  auto name = [&](PTRDIFF32 offset) {
    return std::u16string(reinterpret_cast<const char16_t*>(font.data + header.metrics + offset));
  };
  EXPECT_EQ(name(metrics.dpwszFamilyName), u"Arial (W1)");
  EXPECT_EQ(name(metrics.dpwszStyleName), u"Regular");
  EXPECT_EQ(name(metrics.dpwszFaceName), u"Arial (W1)");
  EXPECT_EQ(metrics.jWinCharSet, 0);
  EXPECT_EQ(metrics.jWinPitchAndFamily, 0x22);  // FF_SWISS, variable pitch
  EXPECT_EQ(metrics.fsSelection, FM_SEL_REGULAR);
  EXPECT_EQ(metrics.dpFontSim, 0);
  std::string text(reinterpret_cast<const char*>(font.data + header.pclTemplate));
  // In the PCL sequence 1p asks for proportional spacing and v takes the height in points, where a
  // fixed-pitch font has h for its pitch. The three %d make a number with two decimals: 12, 5 and
  // 0 give 12.50.
  EXPECT_EQ(text, "\x1b(s1p%d.%d%dv0s0b16602T");

  FT_Library library;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  FT_Face face;
  ASSERT_EQ(FT_New_Face(library, "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
                        0, &face),
            0);
  // The three tables belong to the face: they are not freed here and may be used until
  // FT_Done_Face. A font without one of them gives null, which the ASSERT below catches.
  auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  auto* hhea = static_cast<TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
  auto* post = static_cast<TT_Postscript*>(FT_Get_Sfnt_Table(face, FT_SFNT_POST));
  ASSERT_TRUE(os2 && hhea && post);
  EXPECT_EQ(metrics.fwdUnitsPerEm, face->units_per_EM);
  EXPECT_EQ(metrics.fwdWinAscender, os2->usWinAscent);
  EXPECT_EQ(metrics.fwdWinDescender, os2->usWinDescent);
  EXPECT_EQ(metrics.fwdMacAscender, hhea->Ascender);
  EXPECT_EQ(metrics.fwdMacDescender, hhea->Descender);
  EXPECT_EQ(metrics.fwdAveCharWidth, os2->xAvgCharWidth);
  // The widest of the characters in the record, not of the whole font. The font's own
  // advance_Width_Max also counts glyphs outside the symbol sets, so it is only an upper limit.
  WORD widest = 0;
  for (WORD i = 0; i < header.widthCount; ++i)
    widest = std::max(widest, Read<WORD>(font.data + header.widthTable + i * 2));
  EXPECT_EQ(metrics.fwdMaxCharInc, widest);
  EXPECT_LE(widest, hhea->advance_Width_Max);
  EXPECT_EQ(metrics.fwdXHeight, os2->sxHeight);
  EXPECT_EQ(metrics.fwdUnderscorePosition, post->underlinePosition);
  EXPECT_EQ(metrics.fwdStrikeoutPosition, os2->yStrikeoutPosition);
  EXPECT_EQ(metrics.usWinWeight, os2->usWeightClass);
  EXPECT_EQ(metrics.rclFontBox.left, face->bbox.xMin);
  // Font coordinates grow upwards, so the top of the box is yMax and the bottom yMin.
  EXPECT_EQ(metrics.rclFontBox.top, face->bbox.yMax);
  EXPECT_EQ(metrics.rclFontBox.right, face->bbox.xMax);
  EXPECT_EQ(metrics.rclFontBox.bottom, face->bbox.yMin);
  EXPECT_EQ(memcmp(&metrics.panose, os2->panose, 10), 0);
  // The extended text metrics: EXTTEXTMETRIC's 26 fields, one em the master height.
  const BYTE* extended = font.data + offsetof(DeviceFontResource, extendedTextMetrics);
  // The 26 fields are two bytes each, hence 52, and the offsets below are twice the field's index.
  // The underline offset changes sign: the post table gives a position below the baseline as
  // negative, EXTTEXTMETRIC as a positive distance.
  EXPECT_EQ(Read<SHORT>(extended), 52);                             // etmSize
  EXPECT_EQ(Read<SHORT>(extended + 6), face->units_per_EM);         // etmMasterHeight
  EXPECT_EQ(Read<SHORT>(extended + 12), face->units_per_EM);        // etmMasterUnits
  EXPECT_EQ(Read<SHORT>(extended + 16), os2->sxHeight);             // etmXHeight
  EXPECT_EQ(Read<SHORT>(extended + 32), -post->underlinePosition);  // etmUnderlineOffset
  EXPECT_EQ(Read<WORD>(extended + 48), header.kerningPairCount);    // etmKernPairs

  // Widths by merged glyph index: 'A', 'W', the euro and a full-width A printed as 'A'.
  DWORD low, high;
  std::vector<char16_t> unicodes =
      MergedUnicodes(header.symbolSetMaskLow, header.symbolSetMaskHigh, &low, &high);
  // The width table holds no character codes. A character's index is its place in the ascending
  // merged list, so the list must be built from this font's own masks.
  auto widthOf = [&](char16_t unicode) {
    size_t index = 0;
    while (index < unicodes.size() && unicodes[index] != unicode) ++index;
    EXPECT_LT(index, unicodes.size());
    return Read<WORD>(font.data + header.widthTable + index * 2);
  };
  auto advanceOf = [&](char16_t unicode) {
    // FT_LOAD_NO_SCALE leaves the advance in font units, the units of the width table, and needs
    // no character size to be set.
    EXPECT_EQ(FT_Load_Char(face, unicode, FT_LOAD_NO_SCALE), 0);
    return face->glyph->metrics.horiAdvance;
  };
  for (char16_t unicode : {u'A', u'W', u'\u20AC'}) EXPECT_EQ(widthOf(unicode), advanceOf(unicode));
  // U+FF21 comes from the substitution set, which prints it with the code of 'A', so it must take
  // the width of 'A' and not that of a full-width glyph.
  EXPECT_EQ(widthOf(0xFF21), advanceOf(u'A'));
  // Kerning pairs are sorted and lie in the font's characters.
  ASSERT_GT(header.kerningPairCount, 0u);
  for (DWORD i = 0; i < header.kerningPairCount; ++i) {
    FD_KERNINGPAIR pair =
        Read<FD_KERNINGPAIR>(font.data + header.kerningPairs + i * sizeof(FD_KERNINGPAIR));
    EXPECT_NE(pair.fwdKern, 0);
    FT_Vector kern;
    // FreeType kerns glyph indices, not characters, so both are mapped first. The unscaled mode
    // gives font units, as fwdKern has them.
    FT_Get_Kerning(face, FT_Get_Char_Index(face, pair.wcFirst),
                   FT_Get_Char_Index(face, pair.wcSecond), FT_KERNING_UNSCALED, &kern);
    EXPECT_EQ(pair.fwdKern, kern.x);
  }
  FT_Done_Face(face);
  FT_Done_FreeType(library);
}

TEST_F(FontResourceTest, FixedPitchFontsHaveOneWidth) {
  Resource font = Find(120, kDeviceFontResourceType);  // Courier (W1)
  ASSERT_NE(font.data, nullptr);
  DeviceFontResource header = Read<DeviceFontResource>(font.data);
  EXPECT_EQ(header.flags & kDeviceFontFixedPitch, kDeviceFontFixedPitch);
  IFIMETRICS metrics = Read<IFIMETRICS>(font.data + header.metrics);
  EXPECT_EQ(metrics.jWinPitchAndFamily, 0x31);  // FF_MODERN, fixed pitch
  EXPECT_NE(metrics.flInfo & FM_INFO_CONSTANT_WIDTH, 0u);
  EXPECT_EQ(metrics.fwdAveCharWidth, metrics.fwdMaxCharInc);
  // Courier's pitch, 0.6 em (to a unit), for every glyph.
  WORD width = Read<WORD>(font.data + header.widthTable);
  EXPECT_EQ(metrics.fwdMaxCharInc, width);
  // Both sides are ten times the width, so the tolerance of 10 is one font unit. With 2048 units
  // to the em, 0.6 em is 1228.8; a width of 1229 gives 12290 against 12288.
  EXPECT_NEAR(width * 10, metrics.fwdUnitsPerEm * 6, 10);
  for (WORD i = 0; i < header.widthCount; ++i)
    ASSERT_EQ(Read<WORD>(font.data + header.widthTable + i * 2), width) << i;
  std::string text(reinterpret_cast<const char*>(font.data + header.pclTemplate));
  // A fixed-pitch font is scaled by its pitch, so the number goes before h, in characters per
  // inch, and 0p asks for fixed spacing.
  EXPECT_EQ(text, "\x1b(s0p%d.%d%dh0s0b4099T");
}

TEST_F(FontResourceTest, TheSymbolFontSelectsItsOwnSymbolSet) {
  Resource font = Find(133, kDeviceFontResourceType);  // Symbol (AS)
  ASSERT_NE(font.data, nullptr);
  DeviceFontResource header = Read<DeviceFontResource>(font.data);
  std::string text(reinterpret_cast<const char*>(font.data + header.pclTemplate));
  // The sequence designates symbol set 19M before the typeface. The font has no glyph set to
  // choose a symbol set by, so its template has to do it.
  EXPECT_EQ(text, "\x1b(19M\x1b(s1p%d.%d%dv0s0b16686T");
  // Code 0x61 is alpha, 0x20 the space; codes below 0x20 print nothing.
  EXPECT_GT(Read<WORD>(font.data + header.widthTable + 0x61 * 2), 0);
  // Without a glyph set the character code itself is the index into the 256 widths.
  EXPECT_GT(Read<WORD>(font.data + header.widthTable + 0x20 * 2), 0);
  EXPECT_EQ(Read<WORD>(font.data + header.widthTable + 0x05 * 2), 0);
}

std::vector<char> FileBytes(const std::string& path) {
  std::string bytes = platform::testing::ReadHostFile(path);
  return {bytes.begin(), bytes.end()};
}

TEST(FontResourceGenerator, TheSameFontsGiveTheSameResources) {
  std::string directories[2];
  for (std::string& directory : directories) {
    // mkdtemp writes the directory's name over the X's, so this must be a writable array, made
    // afresh for each of the two runs.
    char pattern[] = "/tmp/velmar-font-resources-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    directory = pattern;
    std::string command = std::string(VELMAR_FONT_RESOURCES) + " " + directory;
    ASSERT_EQ(system(command.c_str()), 0);
  }
  for (const char* file : {"glyph-set-1.bin", "glyph-set-7.bin", "device-font-106.bin",
                           "device-font-114.bin", "device-font-133.bin"}) {
    std::vector<char> first = FileBytes(directories[0] + "/" + file);
    // Two empty results would compare equal below, so the first must be shown to hold something.
    EXPECT_FALSE(first.empty()) << file;
    EXPECT_EQ(first, FileBytes(directories[1] + "/" + file)) << file;
  }
  // The file comparisons above are EXPECTs, so the directories are removed even when one of them
  // fails.
  for (const std::string& directory : directories)
    ASSERT_EQ(system(("rm -rf " + directory).c_str()), 0);
}

}  // namespace
