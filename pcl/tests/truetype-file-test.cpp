// The TrueType file reader: installed free fonts against FreeType, built fonts for the cmap
// formats, composites, collections and table fields, and malformed files that must be refused or
// answered "none" without a read past the file.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <platform/root-settings.h>
#include <platform/testing.h>

#include "pcl/pcl-private.h"
#include "pcl/soft-font-private.h"
#include "pcl/testing/truetype-builder.h"
#include "pcl/truetype-private.h"

namespace {

// The tests over installed fonts read these absolute paths, so the fonts must be present on the
// machine. The sans and mono faces also serve as a pair: the collection test needs them to differ
// in glyph count and in the advance of A to tell which one was chosen.
constexpr char kLiberationSans[] =
    "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";
constexpr char kLiberationMono[] =
    "/usr/share/fonts/truetype/liberation/LiberationMono-Regular.ttf";

std::vector<BYTE> FontFileBytes(const char* path) {
  std::string bytes = platform::testing::ReadHostFile(path);
  return std::vector<BYTE>(bytes.begin(), bytes.end());
}

// A parse state that frees itself; the bytes stay alive beside it.
struct ParsedFont {
  // The parse is given a pointer into this vector rather than a copy, so the vector must not be
  // resized or replaced while font is in use. The destructor body frees font first, and the bytes
  // go afterwards as a member.
  std::vector<BYTE> bytes;
  TrueTypeFont* font = nullptr;
  BOOL parsed = FALSE;
  ParsedFont(std::vector<BYTE> file, const WCHAR* face = nullptr) : bytes(std::move(file)) {
    // Runs in the constructor body, after bytes has taken over the file, so the pointer refers to
    // the storage that stays. Failure is recorded in parsed rather than thrown; a test has to
    // check it before it touches font.
    parsed = ParseTrueTypeImage(bytes.data(), ULONG(bytes.size()), face, &font);
  }
  // Also runs after a refused parse, when font is null. Copying is deleted because two copies
  // would free the same parse state.
  ~ParsedFont() { FreeTrueTypeFont(font); }
  ParsedFont(const ParsedFont&) = delete;
  ParsedFont& operator=(const ParsedFont&) = delete;
};

// Folds "no glyph" into glyph 0, the answer FT_Get_Char_Index gives for an unmapped code, so the
// two can be compared directly. A test that must tell a failed lookup from a mapping to glyph 0
// has to call the lookup itself.
ULONG GlyphOf(const TrueTypeFont* font, ULONG code) {
  ULONG glyph = 0;
  return LookupTrueTypeGlyph(font, code, &glyph) ? glyph : 0;
}

// One step of either walk, flattened to two numbers so that whole walks can be compared as
// vectors, order and duplicates included.
struct Visit {
  ULONG value;  // component glyph, or code
  ULONG other;  // depth, or glyph
  bool operator==(const Visit& o) const { return value == o.value && other == o.other; }
};

// Answers FALSE from the 1000th visit on, which asks the walk to stop. The bound keeps a broken
// cycle check from filling memory; the composites built here stay far below it.
BOOL CollectComponent(void* context, ULONG component, ULONG depth) {
  auto* visits = static_cast<std::vector<Visit>*>(context);
  visits->push_back({component, depth});
  return visits->size() < 1000;
}

BOOL CollectCode(void* context, ULONG code, ULONG glyph) {
  static_cast<std::vector<Visit>*>(context)->push_back({code, glyph});
  return TRUE;
}

// The visits gathered before a refusal are still returned, with *complete FALSE. Callers therefore
// check both: an empty list with TRUE is a simple glyph, an empty list with FALSE a composite
// refused at its first component.
std::vector<Visit> ComponentsOf(const TrueTypeFont* font, ULONG glyph, BOOL* complete) {
  std::vector<Visit> visits;
  *complete = WalkTrueTypeComponents(font, glyph, CollectComponent, &visits);
  return visits;
}

// The two codes are reported with glyph 0 where no segment covers them, so the result can hold
// codes the font does not map. Passing the same code twice yields one such visit at most.
std::vector<Visit> CodesOf(const TrueTypeFont* font, ULONG defaultCode, ULONG breakCode,
                           BOOL* complete) {
  std::vector<Visit> visits;
  *complete = WalkTrueTypeCodes(font, defaultCode, breakCode, CollectCode, &visits);
  return visits;
}

// Every reader over every glyph and a spread of codes: under ASan a read past the file shows.
void ReadEverything(const TrueTypeFont* font, ULONG codeStep = 7) {
  // Goes two past the end, so glyphCount and glyphCount + 1 exercise the range checks as well as
  // the valid glyphs.
  for (ULONG glyph = 0; glyph < font->glyphCount + 2; ++glyph) {
    TrueTypeSpan data;
    USHORT advance;
    TrueTypeGlyphData(font, glyph, &data);
    TrueTypeGlyphAdvance(font, glyph, &advance);
    // The callback accepts everything and never asks to stop, so the walk has to end by its own
    // limits even when corrupted components form a loop.
    WalkTrueTypeComponents(
        font, glyph, [](void*, ULONG, ULONG) -> BOOL { return TRUE; }, nullptr);
  }
  for (ULONG code = 0; code < 0x10000; code += codeStep) GlyphOf(font, code);
  BOOL complete;
  CodesOf(font, 0x20, 0x7F, &complete);
  ULONG code, position;
  ReverseLookupTrueTypeGlyph(font, 1, 0x20, 0x7F, &code, &position);
  TrueTypePclt pclt;
  TrueTypeOs2 os2;
  TrueTypeHead head;
  ReadTrueTypePclt(font, &pclt);
  ReadTrueTypeOs2(font, &os2);
  ReadTrueTypeHead(font, &head);
  BYTE vdmx[256];
  ReadTrueTypeVdmxGroup(font, vdmx, sizeof vdmx);
}

class TrueTypeFile : public ::testing::Test {
 protected:
  // The parse state lives on this private heap, so it must exist before a test builds its first
  // font.
  void SetUp() override { pdlInitHeap(); }
  void TearDown() override {
    // Locals of the test body are already destroyed here, so ParsedFont objects have freed their
    // state, and a block still in use is a leak. State held outside a ParsedFont, such as a
    // reverse map or a record's font, must be freed by the test itself. The count has to be taken
    // before the heap is destroyed.
    EXPECT_EQ(pdlHeapBlocksInUse(), 0);
    pdlDestroyHeap();
  }
};

// ---------------------------------------------------------------------------------------------
// Installed fonts

TEST_F(TrueTypeFile, LiberationSansMatchesFreeType) {
  ParsedFont sans(FontFileBytes(kLiberationSans));
  ASSERT_TRUE(sans.parsed);
  FT_Library library;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  FT_Face face;
  // FreeType reads from this buffer without copying it, so sans.bytes must outlive the face. It
  // does, because the face is released before the test body ends.
  ASSERT_EQ(FT_New_Memory_Face(library, sans.bytes.data(), FT_Long(sans.bytes.size()), 0, &face),
            0);
  EXPECT_EQ(sans.font->glyphCount, ULONG(face->num_glyphs));
  for (ULONG table :
       {kTableHead, kTableHhea, kTableLoca, kTableMaxp, kTableCvt, kTablePrep, kTableGlyf,
        kTableHmtx, kTableCmap, kTableFpgm, kTableName, kTableOs2, kTablePost}) {
    EXPECT_NE(TrueTypeTableData(sans.font, table).data, nullptr) << table;
  }
  EXPECT_TRUE(sans.font->encodings & (1u << 1));  // Unicode BMP
  TrueTypeHead head;
  ASSERT_TRUE(ReadTrueTypeHead(sans.font, &head));
  // Both sides are in font units, which the later advance comparison depends on too.
  EXPECT_EQ(head.unitsPerEm, face->units_per_EM);
  // The sample runs from basic Latin through an accented letter and the euro sign to Cyrillic, so
  // it touches separate parts of the cmap.
  for (ULONG code : {0x41u, 0x7Au, 0x20u, 0xE9u, 0x20ACu, 0x0416u}) {
    ULONG glyph = GlyphOf(sans.font, code);
    EXPECT_EQ(glyph, FT_Get_Char_Index(face, code)) << code;
    // Without this, a code missing from the font would pass as 0 == 0 and prove nothing.
    ASSERT_NE(glyph, 0u) << code;
    // FT_LOAD_NO_SCALE leaves the metrics in font units. A scaled load would give 26.6 pixel
    // values that cannot be compared with the hmtx entry.
    ASSERT_EQ(FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE), 0);
    USHORT advance;
    ASSERT_TRUE(TrueTypeGlyphAdvance(sans.font, glyph, &advance));
    EXPECT_EQ(advance, face->glyph->metrics.horiAdvance) << code;
    TrueTypeSpan data;
    EXPECT_TRUE(TrueTypeGlyphData(sans.font, glyph, &data) || code == 0x20) << code;
  }
  // The space has no outline.
  TrueTypeSpan data;
  EXPECT_FALSE(TrueTypeGlyphData(sans.font, GlyphOf(sans.font, 0x20), &data));
  // The face belongs to the library, so it is released first; after FT_Done_FreeType the handle
  // would be dangling.
  FT_Done_Face(face);
  FT_Done_FreeType(library);
}

// Every code, every advance, the code walk and the composites of installed fonts, as FreeType
// reads them.
TEST_F(TrueTypeFile, InstalledFontsReadAsFreeTypeReadsThem) {
  FT_Library library;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  for (const char* path :
       {kLiberationSans, kLiberationMono, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"}) {
    ParsedFont parsed(FontFileBytes(path));
    ASSERT_TRUE(parsed.parsed) << path;
    FT_Face face;
    ASSERT_EQ(FT_New_Memory_Face(library, parsed.bytes.data(), FT_Long(parsed.bytes.size()), 0,
                                 &face),
              0);
    // Selecting the Unicode charmap explicitly makes both the code lookups and the iteration below
    // use the same mapping on the FreeType side.
    ASSERT_EQ(FT_Select_Charmap(face, FT_ENCODING_UNICODE), 0);
    for (ULONG code = 0; code < 0x10000; ++code) {
      // ASSERT rather than EXPECT: a broken lookup stops at its first wrong code instead of
      // reporting up to 65536 failures per font.
      ASSERT_EQ(GlyphOf(parsed.font, code), FT_Get_Char_Index(face, code)) << path << " " << code;
    }
    // The walk visits what FreeType's charmap iteration does, plus the gap visits.
    std::vector<Visit> expected;
    FT_UInt glyph;
    // FreeType ends its iteration by setting the glyph to 0 and moves in ascending code order, the
    // order the code walk has to match.
    for (FT_ULong code = FT_Get_First_Char(face, &glyph); glyph != 0;
         code = FT_Get_Next_Char(face, code, &glyph)) {
      // The Unicode charmap may reach beyond the basic plane, while the lookup under test works on
      // 16-bit codes, so higher codes are dropped from the expectation.
      if (code < 0x10000) expected.push_back({ULONG(code), glyph});
    }
    BOOL complete;
    // 0x20 is mapped in these fonts, so naming it as both default and break code adds no gap
    // visit. The walk must then equal FreeType's list exactly, with no glyph 0 entries to filter
    // out.
    EXPECT_EQ(CodesOf(parsed.font, 0x20, 0x20, &complete), expected) << path;
    EXPECT_TRUE(complete);
    ULONG composites = 0;
    for (ULONG glyphIndex = 0; glyphIndex < parsed.font->glyphCount; ++glyphIndex) {
      // FT_LOAD_NO_RECURSE keeps a composite as a list of subglyphs instead of merging their
      // outlines. Only then does num_subglyphs hold the direct components; a simple glyph reports
      // 0.
      ASSERT_EQ(FT_Load_Glyph(face, glyphIndex, FT_LOAD_NO_SCALE | FT_LOAD_NO_RECURSE), 0);
      USHORT advance;
      ASSERT_TRUE(TrueTypeGlyphAdvance(parsed.font, glyphIndex, &advance));
      EXPECT_EQ(advance, face->glyph->metrics.horiAdvance) << path << " " << glyphIndex;
      std::vector<Visit> direct;
      for (FT_UInt sub = 0; sub < face->glyph->num_subglyphs; ++sub) {
        FT_Int index, arg1, arg2;
        FT_UInt flags;
        FT_Matrix matrix;
        ASSERT_EQ(FT_Get_SubGlyph_Info(face->glyph, sub, &index, &flags, &arg1, &arg2, &matrix), 0);
        // Depth 1 is what the walk gives direct components, so these entries can be compared with
        // its visits as they are.
        direct.push_back({ULONG(index), 1});
      }
      std::vector<Visit> visits = ComponentsOf(parsed.font, glyphIndex, &complete);
      EXPECT_TRUE(complete) << path << " " << glyphIndex;
      std::vector<Visit> ownComponents;
      for (const Visit& visit : visits) {
        // The walk also descends into nested composites, which FreeType does not list here.
        // Keeping depth 1 leaves the glyph's own components in file order.
        if (visit.other == 1) ownComponents.push_back(visit);
      }
      EXPECT_EQ(ownComponents, direct) << path << " " << glyphIndex;
      composites += !direct.empty();
    }
    // Guards against a vacuous pass: if no composite were seen, the comparisons above would only
    // have matched empty lists.
    EXPECT_GT(composites, 0u) << path;
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);
}

TEST_F(TrueTypeFile, LiberationCollectionChoosesTheFaceByName) {
  std::vector<BYTE> sans = FontFileBytes(kLiberationSans), mono = FontFileBytes(kLiberationMono);
  ParsedFont sansAlone(sans), monoAlone(mono);
  ASSERT_TRUE(sansAlone.parsed && monoAlone.parsed);
  // The glyph count is what identifies the chosen face below, so it has to differ between the two
  // fonts.
  ASSERT_NE(sansAlone.font->glyphCount, monoAlone.font->glyphCount);
  std::vector<BYTE> collection = BuildTrueTypeCollection({sans, mono});
  // A name that matches neither font, or no name, selects the first font rather than failing the
  // parse.
  struct Case {
    const WCHAR* face;
    ULONG glyphCount;
    bool second;
  } cases[] = {
      {u"Liberation Mono", monoAlone.font->glyphCount, true},
      {u"Liberation Sans", sansAlone.font->glyphCount, false},
      {u"Nothing Like It", sansAlone.font->glyphCount, false},
      {nullptr, sansAlone.font->glyphCount, false},
  };
  for (const Case& c : cases) {
    ParsedFont parsed(collection, c.face);
    ASSERT_TRUE(parsed.parsed);
    EXPECT_EQ(parsed.font->glyphCount, c.glyphCount);
    // The collection header takes 12 bytes and its two font offsets 4 bytes apiece, so the first
    // font begins at 20. A different offset means the second font was taken.
    EXPECT_EQ(parsed.font->fontOffset != 12 + 2 * 4, c.second);
    EXPECT_EQ(GlyphOf(parsed.font, 'A'),
              c.second ? GlyphOf(monoAlone.font, 'A') : GlyphOf(sansAlone.font, 'A'));
    USHORT advance;
    ASSERT_TRUE(TrueTypeGlyphAdvance(parsed.font, GlyphOf(parsed.font, 'A'), &advance));
    // The two advances differ, which shows that hmtx is read from the chosen font and not from the
    // first one in the file.
    EXPECT_EQ(advance, c.second ? 1229 : 1366);
  }
}

// ---------------------------------------------------------------------------------------------
// Built fonts: parse, cmap, glyphs

TEST_F(TrueTypeFile, BuiltFontParsesIntoItsTablePositions) {
  ParsedFont parsed(TrueTypeBuilder(12).Map('A', 3).Padding("cvt ", 40).Padding("fpgm", 8).Build());
  ASSERT_TRUE(parsed.parsed);
  const TrueTypeFont* font = parsed.font;
  EXPECT_EQ(font->glyphCount, 12u);
  EXPECT_EQ(font->locaFormat, 1u);
  EXPECT_EQ(font->fontOffset, 0u);
  EXPECT_EQ(font->offsetTable.version, 0x00010000u);
  // Ten is the two Padding tables plus eight others that the builder writes.
  EXPECT_EQ(font->offsetTable.numTables, 10u);
  // The directory holds records in sequence, while tables is indexed by the kTable constants, so a
  // table is found there wherever its record stands in the file.
  EXPECT_EQ(font->directory[0].tag, TrueTypeTag("cmap"));
  EXPECT_EQ(font->tables[kTableCvt].tag, TrueTypeTag("cvt "));
  EXPECT_EQ(font->tables[kTableCvt].length, 40u);
  EXPECT_EQ(font->tables[kTableFpgm].length, 8u);
  // An absent table keeps a zero length in its slot, and asking for its data yields a null
  // pointer. Readers can test for absence that way without searching the directory.
  EXPECT_EQ(font->tables[kTablePclt].length, 0u);
  EXPECT_EQ(TrueTypeTableData(font, kTablePclt).data, nullptr);
  EXPECT_EQ(font->encodings, 1u << 1);
  EXPECT_EQ(GlyphOf(font, 'A'), 3u);
  EXPECT_EQ(GlyphOf(font, 'B'), 0u);
}

TEST_F(TrueTypeFile, CmapSubtableChoiceAndEncodings) {
  // Bit n of encodings stands for a platform-3 subtable with encoding ID n. Encodings 0, 1 and 10
  // together give 1 + 2 + 0x400 = 0x403. Subtables of other platforms set no bit, and a font with
  // only those is refused.
  struct Case {
    std::vector<TrueTypeTestCmap> cmaps;
    BOOL parses;
    ULONG encodings;
  } cases[] = {
      {{{3, 1, 4}}, TRUE, 1u << 1},
      {{{3, 0, 4}, {3, 1, 4}, {3, 10, 4}}, TRUE, 1u << 0 | 1u << 1 | 1u << 10},
      {{{1, 0, 4}}, FALSE, 0},             // no platform-3 subtable: bitmaps only
      {{{0, 3, 4}, {1, 0, 4}}, FALSE, 0},  // Unicode and Macintosh only
      {{}, FALSE, 0},
  };
  for (const Case& c : cases) {
    ParsedFont parsed(TrueTypeBuilder(4).Map('a', 1).Cmaps(c.cmaps).Build());
    EXPECT_EQ(parsed.parsed, c.parses);
    if (parsed.parsed) {
      EXPECT_EQ(parsed.font->encodings, c.encodings);
    } else {
      // A refused parse must leave the caller's pointer null, since ParsedFont hands it to the
      // free function regardless.
      EXPECT_EQ(parsed.font, nullptr);
    }
  }
  // The last platform-3 subtable is the one looked up, unless its format cannot be: then the
  // last of format 4 or 2.
  struct Choice {
    std::vector<TrueTypeTestCmap> cmaps;
    USHORT format;
    ULONG glyphOfA;
  } choices[] = {
      {{{3, 1, 4}, {3, 2, 2}}, 2, 1},   {{{3, 1, 2}, {3, 1, 4}}, 4, 1},
      {{{3, 1, 4}, {3, 10, 12}}, 4, 1}, {{{3, 10, 12}, {3, 1, 4}, {1, 0, 4}}, 4, 1},
      {{{3, 10, 12}}, 12, 0},  // no lookups, but the font still parses
  };
  for (const Choice& c : choices) {
    ParsedFont parsed(TrueTypeBuilder(4).Map('A', 1).Cmaps(c.cmaps).Build());
    ASSERT_TRUE(parsed.parsed);
    USHORT format;
    // cmapSubtable counts from the start of the file, not from the cmap table, and the first 16
    // bits there are the subtable's format.
    ReadTrueTypeU16({parsed.bytes.data() + parsed.font->cmapSubtable, 2}, 0, &format);
    EXPECT_EQ(format, c.format);
    EXPECT_EQ(GlyphOf(parsed.font, 'A'), c.glyphOfA);
  }
}

TEST_F(TrueTypeFile, Format4Lookup) {
  TrueTypeBuilder builder(400);
  builder.MapRange(0x20, 0x7E, 1);                       // a delta segment
  builder.Map(0xA0, 200).Map(0xA1, 150).Map(0xA2, 399);  // an array segment
  // Maps every other code from 0x400 to 0x47E, 64 codes with a gap after each one. This gives the
  // segment search many boundaries, and a code such as 0x401 lies between two mapped neighbours.
  for (ULONG code = 0x400; code < 0x480; code += 2) builder.Map(code, USHORT(code - 0x300));
  builder.Map(0xF000, 399);
  ParsedFont parsed(builder.Build());
  ASSERT_TRUE(parsed.parsed);
  // In the delta range 0x41 gives 0x41 - 0x20 + 1 = 34. Codes just outside a range, such as 0x1F,
  // 0x7F and 0xA3, must give 0. 0x10041 must not be cut to 16 bits, or it would answer as 0x41.
  struct Case {
    ULONG code;
    ULONG glyph;
  } cases[] = {
      {0x20, 1},   {0x41, 34},     {0x7E, 95},    {0x7F, 0},   {0x1F, 0},
      {0xA0, 200}, {0xA1, 150},    {0xA2, 399},   {0xA3, 0},   {0x400, 0x100},
      {0x401, 0},  {0x47E, 0x17E}, {0xF000, 399}, {0xFFFF, 0}, {0x10041, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(GlyphOf(parsed.font, c.code), c.glyph) << c.code;
}

TEST_F(TrueTypeFile, Format2Lookup) {
  ParsedFont parsed(TrueTypeBuilder(10)
                        .Map('A', 1)
                        .Map('B', 2)
                        .Map(0x8140, 5)
                        .Map(0x81FF, 6)
                        .Map(0x9F40, 7)
                        .Cmaps({{3, 2, 2}})
                        .Build());
  ASSERT_TRUE(parsed.parsed);
  // In format 2 the high byte selects how the low byte is read: 0x8140 is lead byte 0x81 with
  // trail byte 0x40. Unlisted trail bytes give 0, as 0x8141 shows.
  struct Case {
    ULONG code;
    ULONG glyph;
  } cases[] = {
      {'A', 1},     {'B', 2},    {'C', 0},    {0x8140, 5},
      {0x81FF, 6},  {0x9F40, 7}, {0x8141, 0}, {0x81, 0},  // a lead byte alone is no character
      {0x4141, 0},                                        // a single byte is no lead byte
      {0x10000, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(GlyphOf(parsed.font, c.code), c.glyph) << c.code;
}

TEST_F(TrueTypeFile, GlyphDataAndAdvances) {
  // The short loca stores half the offset in 16 bits, the long one the full offset in 32. Glyph
  // data must come out the same from both, so the expectations below do not depend on the format.
  for (bool shortLoca : {false, true}) {
    ParsedFont parsed(
        TrueTypeBuilder(6).ShortLoca(shortLoca).Empty(2).LongMetrics(3).Advance(2, 555).Build());
    ASSERT_TRUE(parsed.parsed);
    EXPECT_EQ(parsed.font->locaFormat, shortLoca ? 0u : 1u);
    TrueTypeSpan data;
    ASSERT_TRUE(TrueTypeGlyphData(parsed.font, 1, &data));
    EXPECT_EQ(data.length, 32u);  // 29 bytes, padded to 4
    SHORT contours, xMax;
    // The glyph header begins with the contour count, followed by xMin, yMin, xMax and yMax as
    // 16-bit values, which puts xMax at byte 6.
    ReadTrueTypeS16(data, 0, &contours);
    ReadTrueTypeS16(data, 6, &xMax);
    EXPECT_EQ(contours, 1);
    EXPECT_EQ(xMax, 101);
    EXPECT_FALSE(TrueTypeGlyphData(parsed.font, 2, &data));  // empty
    EXPECT_TRUE(TrueTypeGlyphData(parsed.font, 5, &data));
    EXPECT_FALSE(TrueTypeGlyphData(parsed.font, 6, &data));  // not below the glyph count
    // With three long metrics only glyphs 0 to 2 carry an advance of their own. Glyphs 3 and 5
    // repeat that of glyph 2, so changing it to 555 changes theirs as well. Glyph 6 equals the
    // glyph count and must be refused.
    struct Case {
      ULONG glyph;
      BOOL found;
      USHORT advance;
    } cases[] = {{0, TRUE, 1000}, {1, TRUE, 1010},
                 {2, TRUE, 555},  {3, TRUE, 555},  // beyond numberOfHMetrics: the last long metric
                 {5, TRUE, 555},  {6, FALSE, 0}};
    for (const Case& c : cases) {
      USHORT advance = 0;
      EXPECT_EQ(TrueTypeGlyphAdvance(parsed.font, c.glyph, &advance), c.found) << c.glyph;
      if (c.found) {
        EXPECT_EQ(advance, c.advance) << c.glyph;
      }
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Composites

TEST_F(TrueTypeFile, CompositeWalkVisitsNestedComponentsInOrder) {
  ParsedFont parsed(TrueTypeBuilder(10)
                        .Composite(6, {{2, kComponentArgsAreWords}, {3, kComponentScale}})
                        .Composite(7, {{6, kComponentXYScale}, {1, kComponentTwoByTwo}, {2}})
                        .Composite(8, {{1}, {1}})
                        .Build());
  ASSERT_TRUE(parsed.parsed);
  // A component is reported before its own components, which follow one level deeper. Glyph 7
  // gives 6 at depth 1, then 2 and 3 at depth 2, then its remaining 1 and 2. The word arguments
  // and the three kinds of scale change a record's length, so a wrong size would misplace the
  // record after it.
  struct Case {
    ULONG glyph;
    std::vector<Visit> visits;
  } cases[] = {
      {7, {{6, 1}, {2, 2}, {3, 2}, {1, 1}, {2, 1}}},
      {6, {{2, 1}, {3, 1}}},
      {8, {{1, 1}, {1, 1}}},  // a component used twice is visited twice
      {1, {}},                // simple
      {9, {}},
  };
  for (const Case& c : cases) {
    BOOL complete;
    EXPECT_EQ(ComponentsOf(parsed.font, c.glyph, &complete), c.visits) << c.glyph;
    EXPECT_TRUE(complete) << c.glyph;
  }
}

TEST_F(TrueTypeFile, CompositeWalkStopsOnCyclesDepthAndBadRecords) {
  TrueTypeBuilder builder(20);
  builder.Composite(1, {{1}});       // itself
  builder.Composite(2, {{4}, {3}});  // 3 -> 2
  builder.Composite(3, {{2}});
  builder.Composite(5, {{25}});  // past the glyph count
  // Builds the chain 10 -> 11 -> ... -> 18 -> 19, in which glyph 19 is simple. Starting one glyph
  // later shortens the walk by one level, which lets the test probe both sides of the depth limit.
  for (USHORT glyph = 10; glyph < 19; ++glyph) builder.Composite(glyph, {{USHORT(glyph + 1)}});
  // A contour count of -1 marks a composite, and the 8 bytes of box follow. The data then ends
  // right after the flags word, before the component's glyph index.
  builder.GlyphBytes(6, {0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x21});  // cut record
  ParsedFont parsed(builder.Build());
  ASSERT_TRUE(parsed.parsed);
  // A component that cannot be followed is refused before it is reported. From glyph 2 the walk
  // visits 4 and 3, then meets 2 again and stops, so 2 does not appear. Glyph 25 is likewise left
  // out of the walk from 5.
  struct Case {
    ULONG glyph;
    std::vector<Visit> visits;
  } cases[] = {
      {1, {}},
      {2, {{4, 1}, {3, 1}}},
      {3, {{2, 1}, {4, 2}}},
      {5, {}},
      {6, {}},
      // 10 -> 11 -> ... : eight levels of composites, then refused.
      {10, {{11, 1}, {12, 2}, {13, 3}, {14, 4}, {15, 5}, {16, 6}, {17, 7}, {18, 8}}},
  };
  for (const Case& c : cases) {
    BOOL complete;
    EXPECT_EQ(ComponentsOf(parsed.font, c.glyph, &complete), c.visits) << c.glyph;
    // Visits made before the bad component are kept, but the walk must say that it is not
    // complete.
    EXPECT_FALSE(complete) << c.glyph;
  }
  BOOL complete;
  // From 11 the visits are glyphs 12 to 19 at depths 1 to 8, just within the limit. From 10, glyph
  // 19 would lie at depth 9.
  EXPECT_EQ(ComponentsOf(parsed.font, 11, &complete).size(), 8u);
  EXPECT_TRUE(complete);  // seven composite levels below 11, then the simple glyph 19
}

// ---------------------------------------------------------------------------------------------
// The code walk and the reverse lookup

TEST_F(TrueTypeFile, CodeWalkInCodeOrderWithGapVisits) {
  // Segments 0x41-0x43 (delta), 0x61-0x62 (array), 0x100.
  TrueTypeBuilder builder(10);
  // 0x61 and 0x62 map to 9 and 5, which no single delta can express, so they need the glyph array.
  // The walk thus passes through both kinds of segment.
  builder.MapRange(0x41, 0x43, 1).Map(0x61, 9).Map(0x62, 5).Map(0x100, 4);
  ParsedFont parsed(builder.Build());
  ASSERT_TRUE(parsed.parsed);
  // A default or break code in a gap is slipped in at its place in code order with glyph 0: 0x50
  // comes between 0x43 and 0x61. The order of the two arguments does not matter, as 0x200 with
  // 0x41 shows.
  struct Case {
    ULONG defaultCode, breakCode;
    std::vector<Visit> visits;
  } cases[] = {
      {0x20,
       0x50,
       {{0x20, 0}, {0x41, 1}, {0x42, 2}, {0x43, 3}, {0x50, 0}, {0x61, 9}, {0x62, 5}, {0x100, 4}}},
      // In a segment: visited once, with its glyph; after the last segment: at the end.
      {0x42, 0x42, {{0x41, 1}, {0x42, 2}, {0x43, 3}, {0x61, 9}, {0x62, 5}, {0x100, 4}}},
      {0x200,
       0x41,
       {{0x41, 1}, {0x42, 2}, {0x43, 3}, {0x61, 9}, {0x62, 5}, {0x100, 4}, {0x200, 0}}},
      {0x1F,
       0x20,
       {{0x1F, 0}, {0x20, 0}, {0x41, 1}, {0x42, 2}, {0x43, 3}, {0x61, 9}, {0x62, 5}, {0x100, 4}}},
  };
  for (const Case& c : cases) {
    BOOL complete;
    EXPECT_EQ(CodesOf(parsed.font, c.defaultCode, c.breakCode, &complete), c.visits)
        << c.defaultCode << " " << c.breakCode;
    EXPECT_TRUE(complete);
  }
  // Format 2 yields no codes.
  ParsedFont format2(TrueTypeBuilder(4).Map('A', 1).Cmaps({{3, 1, 2}}).Build());
  ASSERT_TRUE(format2.parsed);
  BOOL complete;
  EXPECT_TRUE(CodesOf(format2.font, 0x20, 0x20, &complete).empty());
  // The walk reports FALSE for a format it cannot enumerate, which tells this case from a walk
  // that finished.
  EXPECT_FALSE(complete);
}

TEST_F(TrueTypeFile, ReverseLookupFindsTheFirstCodeOfAGlyph) {
  TrueTypeBuilder builder(10);
  builder.Map(0x30, 4).Map(0x41, 5).Map(0x42, 4).Map(0x60, 6);
  ParsedFont parsed(builder.Build());
  ASSERT_TRUE(parsed.parsed);
  // Position is the index in the code walk, gap visit included: 0x20, 0x30, 0x41, 0x42, 0x60 stand
  // at 0 to 4. Glyph 4 is mapped from both 0x30 and 0x42, and the lower code wins. The second
  // mapping still takes position 3, so glyph 6 is at 4.
  struct Case {
    ULONG glyph;
    BOOL found;
    ULONG code, position;
  } cases[] = {
      {4, TRUE, 0x30, 1},  // position 0 is the default character 0x20 in its gap
      {5, TRUE, 0x41, 2}, {6, TRUE, 0x60, 4},
      {7, FALSE, 0, 0},   {0, FALSE, 0, 0},  // not the default character in its gap
  };
  TrueTypeReverseMap map;
  // The map must be built with the same default and break codes as the direct lookups; other codes
  // could add or remove gap visits and shift the positions.
  ASSERT_TRUE(BuildTrueTypeReverseMap(parsed.font, 0x20, 0x20, &map));
  for (const Case& c : cases) {
    ULONG code = 0, position = 0;
    EXPECT_EQ(ReverseLookupTrueTypeGlyph(parsed.font, c.glyph, 0x20, 0x20, &code, &position),
              c.found)
        << c.glyph;
    if (c.found) {
      EXPECT_EQ(code, c.code);
      EXPECT_EQ(position, c.position);
    }
    // The map built in one walk answers alike.
    code = position = 0;
    // One walk fills the map, after which a lookup needs no further walk. Running the same rows
    // through both keeps the two answers from drifting apart.
    EXPECT_EQ(LookupTrueTypeReverseMap(map, c.glyph, &code, &position), c.found) << c.glyph;
    if (c.found) {
      EXPECT_EQ(code, c.code);
      EXPECT_EQ(position, c.position);
    }
  }
  EXPECT_FALSE(LookupTrueTypeReverseMap(map, 10, nullptr, nullptr));  // beyond the glyph count
  // The map owns heap memory and has no destructor to release it, so it has to go before TearDown
  // counts the blocks.
  FreeTrueTypeReverseMap(&map);
}

// ---------------------------------------------------------------------------------------------
// Table fields

TEST_F(TrueTypeFile, HeadOs2AndPcltFields) {
  // The PCLT table is written in either byte order while the reader is not told which. A version
  // of 0x00010000 is stored as 00 01 00 00 in big-endian order and as 00 00 01 00 in little-endian
  // order; the fields must come out the same both ways.
  for (bool littleEndian : {false, true}) {
    ParsedFont parsed(TrueTypeBuilder(4)
                          .UnitsPerEm(1000)
                          .Box(-50, -200, 900, 800)
                          .FontRevision(0x00018000)
                          .Os2(480, 90)
                          .Pclt(0x12345678, 530, 700, 0x0102, -3, 2, 0x40, littleEndian)
                          .Build());
    ASSERT_TRUE(parsed.parsed);
    TrueTypeHead head;
    ASSERT_TRUE(ReadTrueTypeHead(parsed.font, &head));
    EXPECT_EQ(head.unitsPerEm, 1000);
    EXPECT_EQ(head.xMin, -50);
    EXPECT_EQ(head.yMin, -200);
    EXPECT_EQ(head.xMax, 900);
    EXPECT_EQ(head.yMax, 800);
    // A 16.16 fixed-point value: 0x00018000 is 1.5.
    EXPECT_EQ(head.fontRevision, 0x00018000);
    EXPECT_EQ(head.indexToLocFormat, 1);
    TrueTypeOs2 os2;
    ASSERT_TRUE(ReadTrueTypeOs2(parsed.font, &os2));
    EXPECT_EQ(os2.xAvgCharWidth, 480);
    EXPECT_EQ(os2.sTypoLineGap, 90);
    EXPECT_EQ(os2.usWeightClass, 400);
    const BYTE panose[10] = {2, 11, 6, 4, 2, 2, 2, 2, 2, 4};
    EXPECT_EQ(memcmp(os2.panose, panose, 10), 0);
    TrueTypePclt pclt;
    ASSERT_TRUE(ReadTrueTypePclt(parsed.font, &pclt)) << littleEndian;
    EXPECT_EQ(pclt.version, 0x00010000u);
    EXPECT_EQ(pclt.fontNumber, 0x12345678u);
    EXPECT_EQ(pclt.xHeight, 530);
    EXPECT_EQ(pclt.capHeight, 700);
    EXPECT_EQ(pclt.style, 0x0102);
    EXPECT_EQ(pclt.symbolSet, 277);
    // A negative value checks that the field is widened with its sign.
    EXPECT_EQ(pclt.strokeWeight, -3);
    EXPECT_EQ(pclt.widthType, 2);
    EXPECT_EQ(pclt.serifStyle, 0x40);
    // The typeface is a fixed field of 16 bytes padded with spaces, with no terminator to rely on,
    // so the length is given explicitly.
    EXPECT_EQ(std::string(pclt.typeface, 16), "Test Face       ");
  }
  ParsedFont bare(TrueTypeBuilder(4).Os2().Truncate("OS/2", 77).Build());
  ASSERT_TRUE(bare.parsed);
  TrueTypeOs2 os2;
  TrueTypePclt pclt;
  // The shortest OS/2 table, version 0, is 78 bytes long, so 77 is one byte too few and the whole
  // table is refused instead of being filled in part. The PCLT table was not added to this font at
  // all.
  EXPECT_FALSE(ReadTrueTypeOs2(bare.font, &os2));
  EXPECT_FALSE(ReadTrueTypePclt(bare.font, &pclt));
}

TEST_F(TrueTypeFile, VdmxGroupOfTheFirstFittingRatio) {
  using Ratio = TrueTypeBuilder::VdmxRatio;
  std::vector<SHORT> r8 = {8, 7, -2}, r9 = {9, 8, -2}, r20 = {20, 17, -4};
  // A ratio fits when it is 1:1, that is x is 1 and 1 lies within the y range, or when its values
  // are all zero. The first fitting ratio wins: 1:0-2 is taken although a 0:0-0 entry follows,
  // whereas 1:2-3 is passed over.
  struct Case {
    std::vector<Ratio> ratios;
    std::vector<std::vector<SHORT>> chosen;  // empty: no group
  } cases[] = {
      {{{2, 1, 1, {r20}}, {1, 1, 1, {r8, r9}}}, {r8, r9}},
      {{{1, 0, 2, {r9}}, {0, 0, 0, {r20}}}, {r9}},   // y range 0-2 holds 1
      {{{1, 2, 3, {r8}}, {0, 0, 0, {r20}}}, {r20}},  // 0:0-0 takes any ratio
      {{{2, 1, 1, {r8}}}, {}},
      {{}, {}},
  };
  for (const Case& c : cases) {
    ParsedFont parsed(TrueTypeBuilder(4).Vdmx(c.ratios).Build());
    ASSERT_TRUE(parsed.parsed);
    BYTE out[64] = {};
    ULONG size = ReadTrueTypeVdmxGroup(parsed.font, out, sizeof out);
    // A group is a 4-byte header and 6 bytes per record, so the two records of r8 and r9 make 4 +
    // 6 * 2 = 16 bytes. No fitting group gives size 0.
    ASSERT_EQ(size, c.chosen.empty() ? 0u : 4 + 6 * c.chosen.size());
    if (c.chosen.empty()) continue;
    // A null buffer of size 0 asks only for the size, so a caller can measure the group before
    // allocating.
    EXPECT_EQ(ReadTrueTypeVdmxGroup(parsed.font, nullptr, 0), size);
    USHORT count;
    // The output is in host byte order, converted from the big-endian file. memcpy reads it out of
    // a byte array without assuming alignment.
    memcpy(&count, out, 2);
    EXPECT_EQ(count, c.chosen.size());
    // Bytes 2 and 3 of the header hold the smallest and largest pixel height, which are the first
    // fields of the first and last records.
    EXPECT_EQ(out[2], c.chosen.front()[0]);
    EXPECT_EQ(out[3], c.chosen.back()[0]);
    for (size_t record = 0; record < c.chosen.size(); ++record) {
      for (size_t field = 0; field < 3; ++field) {
        SHORT value;
        memcpy(&value, out + 4 + record * 6 + field * 2, 2);
        EXPECT_EQ(value, c.chosen[record][field]);
      }
    }
  }
  // A group that runs past the table is no group.
  ParsedFont cut(TrueTypeBuilder(4).Vdmx({{1, 1, 1, {r8, r9}}}).Truncate("VDMX", 20).Build());
  ASSERT_TRUE(cut.parsed);
  // With one ratio the group starts at byte 12, after 6 bytes of header, 4 of ratio and 2 of
  // offset. It needs 16 bytes and would end at 28, beyond the 20 left. The size query refuses it
  // too.
  EXPECT_EQ(ReadTrueTypeVdmxGroup(cut.font, nullptr, 0), 0u);
}

// ---------------------------------------------------------------------------------------------
// Collections of built fonts

TEST_F(TrueTypeFile, BuiltCollectionByFamilyOrFullName) {
  // The glyph counts 3, 4 and 5 identify the fonts in the results. Beta has a full name that
  // differs from its family name, so each of the two can be tried alone.
  std::vector<BYTE> collection = BuildTrueTypeCollection({
      TrueTypeBuilder(3).Name(u"Alpha").Build(),
      TrueTypeBuilder(4).Name(u"Beta", u"Beta Bold").Build(),
      TrueTypeBuilder(5).Name(u"Gamma").Build(),
  });
  // Matching is exact: a difference in case or a mere prefix is no match, and the first font
  // answers with 3 glyphs.
  struct Case {
    const WCHAR* face;
    ULONG glyphCount;
  } cases[] = {
      {u"Beta", 4}, {u"Beta Bold", 4}, {u"Gamma", 5}, {u"Alpha", 3},
      {u"beta", 3}, {u"Bet", 3},       {u"", 3},
  };
  for (const Case& c : cases) {
    ParsedFont parsed(collection, c.face);
    ASSERT_TRUE(parsed.parsed);
    EXPECT_EQ(parsed.font->glyphCount, c.glyphCount);
  }
}

// ---------------------------------------------------------------------------------------------
// Malformed files

TEST_F(TrueTypeFile, MalformedFilesAreRefusedOrAnswerNone) {
  // Returns a builder rather than a file, so a row can damage it further before Build. A to D take
  // glyphs 1 to 4 by delta; a and b take 7 and 6, a descending pair that needs the glyph array.
  // Damage to one segment can therefore leave the other working.
  auto font = [] { return TrueTypeBuilder(8).MapRange('A', 'D', 1).Map('a', 7).Map('b', 6); };
  // Takes the file by value, so patching a row leaves the shared good file unchanged. The position
  // counts from the start of the named table; a width other than 2 writes four bytes.
  auto patched = [](std::vector<BYTE> file, const std::string& tag, ULONG at, ULONG value,
                    int width) {
    ULONG offset = 0, length = 0;
    FindTestTable(file, tag, &offset, &length);
    if (width == 2) {
      PutBigEndian16(file, offset + at, USHORT(value));
    } else {
      PutBigEndian32(file, offset + at, value);
    }
    return file;
  };
  auto truncatedFile = [](std::vector<BYTE> file, size_t size) {
    file.resize(size);
    return file;
  };
  std::vector<BYTE> good = font().Build();
  ULONG cmapAt, cmapLength;
  FindTestTable(good, "cmap", &cmapAt, &cmapLength);
  // The format-4 subtable starts at 12 in the cmap; 2 segments of codes plus 0xFFFF.
  const ULONG subtable = 12, segments = 3;
  // The segment arrays for end code, start code and delta take 2 bytes per segment, after a
  // 14-byte header and with 2 bytes of padding. So idRangeOffset starts at 12 + 16 + 18 = 46.
  // Adding 2 reaches the entry of the a-b segment; adding 8 passes the three entries and the glyph
  // of a, and reaches the glyph of b.
  const ULONG rangeOffsets = subtable + 16 + 3 * 2 * segments;
  // Rows with parses FALSE end at that check, and their glyph columns are not read. Rows with TRUE
  // show that damage stays local: a cut hmtx or loca still leaves both code lookups at 1 and 6,
  // while a bad range offset loses only b.
  struct Case {
    const char* what;
    std::vector<BYTE> file;
    BOOL parses;
    ULONG glyphOfA, glyphOfb;  // what lookups still answer
  } cases[] = {
      {"sound", good, TRUE, 1, 6},
      {"empty", {}, FALSE, 0, 0},
      {"offset table cut", truncatedFile(good, 10), FALSE, 0, 0},
      {"directory cut", truncatedFile(good, 12 + 16 * 3), FALSE, 0, 0},
      {"numTables too large",
       [&] {
         std::vector<BYTE> file = good;
         // The table count sits at byte 4 of the offset table. 0x4000 records of 16 bytes would
         // need 256 KB of directory, far more than the file holds.
         PutBigEndian16(file, 4, 0x4000);
         return file;
       }(),
       FALSE, 0, 0},
      {"file cut inside glyf", truncatedFile(good, good.size() - 40), FALSE, 0, 0},
      {"OpenType outlines",
       [&] {
         std::vector<BYTE> file = good;
         PutBigEndian32(file, 0, TrueTypeTag("OTTO"));
         return file;
       }(),
       FALSE, 0, 0},
      {"head cut", font().Truncate("head", 40).Build(), FALSE, 0, 0},
      {"maxp cut", font().Truncate("maxp", 5).Build(), FALSE, 0, 0},
      {"cmap cut to its header", font().Truncate("cmap", 3).Build(), FALSE, 0, 0},
      {"cmap record cut", font().Truncate("cmap", 10).Build(), FALSE, 0, 0},
      {"cmap version 1", patched(good, "cmap", 0, 1, 2), FALSE, 0, 0},
      {"cmap subtable offset past the cmap", patched(good, "cmap", 8, 0x7FFFFFF0, 4), FALSE, 0, 0},
      {"cmap past the file", font().DirectoryLength("cmap", 0x10000000).Build(), FALSE, 0, 0},
      {"loca absent", font().Without("loca").Build(), FALSE, 0, 0},
      {"glyf absent", font().Without("glyf").Build(), FALSE, 0, 0},
      {"hmtx offset past the file", font().DirectoryLength("hmtx", 0xFFFFFFF0).Build(), FALSE, 0,
       0},
      {"loca format 2", patched(good, "head", 50, 2, 2), FALSE, 0, 0},
      {"no glyphs", patched(good, "maxp", 4, 0, 2), FALSE, 0, 0},
      {"format 4 segment arrays past the cmap", patched(good, "cmap", subtable + 6, 0x2000, 2),
       TRUE, 0, 0},
      {"format 4 arrays cut", font().Truncate("cmap", subtable + 30).Build(), TRUE, 0, 0},
      {"idRangeOffset out of range", patched(good, "cmap", rangeOffsets + 2, 0xFFF0, 2), TRUE, 1,
       0},
      {"glyph index past the glyph count", patched(good, "cmap", rangeOffsets + 8, 0x100, 2), TRUE,
       1, 0},
      {"format 2 subheader key out of range",
       [&] {
         std::vector<BYTE> file = font().Cmaps({{3, 1, 2}}).Build();
         // The 256 subheader keys start 6 bytes into the subtable, 2 bytes each, so this changes
         // only the key for byte A. Keys are multiples of 8 and 0xFFF8 is one too, so it is the
         // range check that must catch it. The lookup of b does not use this key and still gives
         // 6.
         return patched(file, "cmap", subtable + 6 + 'A' * 2, 0xFFF8, 2);
       }(),
       TRUE, 0, 6},
      {"unknown subtable format", patched(good, "cmap", subtable, 12, 2), TRUE, 0, 0},
      {"hmtx cut", font().Truncate("hmtx", 6).Build(), TRUE, 1, 6},
      {"hhea cut", font().Truncate("hhea", 30).Build(), TRUE, 1, 6},
      {"loca past glyf", patched(good, "loca", 4 * 3, 0x00FFFFFF, 4), TRUE, 1, 6},
      {"loca cut", font().Truncate("loca", 10).Build(), TRUE, 1, 6},
      {"loca backwards", patched(good, "loca", 4 * 4, 0, 4), TRUE, 1, 6},
      {"PCLT, OS/2 and VDMX cut",
       font()
           .Os2()
           .Pclt(1, 2, 3, 4, 5, 6, 7)
           .Vdmx({{1, 1, 1, {{8, 7, -2}}}})
           .Truncate("OS/2", 50)
           .Truncate("PCLT", 40)
           .Truncate("VDMX", 9)
           .Build(),
       TRUE, 1, 6},
      {"collection offset past the file",
       [&] {
         std::vector<BYTE> file = BuildTrueTypeCollection({good});
         // The first font offset follows the 12-byte collection header. This value plus 16 wraps
         // to 0 in 32 bits, so a bounds check that simply adds a length to the offset could let it
         // through.
         PutBigEndian32(file, 12, 0xFFFFFFF0);
         return file;
       }(),
       FALSE, 0, 0},
      {"collection count too large",
       [&] {
         std::vector<BYTE> file = BuildTrueTypeCollection({good});
         // 0x40000000 offsets of 4 bytes make exactly 2^32, which is 0 in 32-bit arithmetic, so a
         // size computed that way would appear to fit.
         PutBigEndian32(file, 8, 0x40000000);
         return file;
       }(),
       FALSE, 0, 0},
      {"collection version 3",
       [&] {
         std::vector<BYTE> file = BuildTrueTypeCollection({good});
         PutBigEndian32(file, 4, 0x00030000);
         return file;
       }(),
       FALSE, 0, 0},
      {"collection header cut", truncatedFile(BuildTrueTypeCollection({good}), 14), FALSE, 0, 0},
  };
  for (const Case& c : cases) {
    ParsedFont parsed(c.file, u"Face");
    EXPECT_EQ(parsed.parsed, c.parses) << c.what;
    if (!parsed.parsed) continue;
    // Runs the other readers over the damaged font as well, not just the two lookups that the row
    // states.
    ReadEverything(parsed.font);
    EXPECT_EQ(GlyphOf(parsed.font, 'A'), c.glyphOfA) << c.what;
    EXPECT_EQ(GlyphOf(parsed.font, 'b'), c.glyphOfb) << c.what;
  }
}

TEST_F(TrueTypeFile, EveryTableCutShortIsSafe) {
  std::vector<BYTE> full = TrueTypeBuilder(8)
                               .MapRange('A', 'D', 1)
                               .Map('a', 7)
                               .Composite(5, {{1}, {2}})
                               .Os2()
                               .Pclt(1, 2, 3, 4, 5, 6, 7)
                               .Vdmx({{1, 1, 1, {{8, 7, -2}}}})
                               .Name(u"Face")
                               .Padding("cvt ", 8)
                               .Build();
  for (const char* tag : {"OS/2", "PCLT", "VDMX", "cmap", "cvt ", "glyf", "head", "hhea", "hmtx",
                          "loca", "maxp", "name", "post"}) {
    ULONG offset, length;
    // Makes sure the tag is really in the file; otherwise the loop below would cut nothing and the
    // table would go untested.
    ASSERT_TRUE(FindTestTable(full, tag, &offset, &length)) << tag;
    // Tables of up to 64 bytes are cut at each possible length, longer ones at every seventh,
    // which keeps the number of parses down. The uncut length is left out.
    for (ULONG cut = 0; cut < length; cut += (length > 64 ? 7 : 1)) {
      // The file itself ends inside the table, or the directory says the table is shorter.
      std::vector<BYTE> ended(full.begin(), full.begin() + offset + cut);
      std::vector<BYTE> shortened = full;
      std::vector<BYTE> copies[] = {ended, shortened};
      for (int which = 0; which < 2; ++which) {
        std::vector<BYTE>& file = copies[which];
        if (which == 1) {
          // The builder's record order is not assumed, so the tag is searched for. Sixteen slots
          // are enough for the thirteen tags listed above, and the size check keeps the search
          // inside the file.
          for (ULONG table = 0; table < 16; ++table) {
            size_t at = 12 + table * 16;
            if (at + 16 <= file.size() && memcmp(file.data() + at, tag, 4) == 0) {
              // The length is the last of a directory record's four 32-bit fields, after tag,
              // checksum and offset. The table's bytes remain in place; only the directory's claim
              // about them shrinks.
              PutBigEndian32(file, at + 12, cut);
            }
          }
        }
        ParsedFont parsed(file, u"Face");
        // Nothing is expected of the parse result, since a cut may or may not leave a usable font.
        // The test passes when the readers return without a fault.
        if (parsed.parsed) ReadEverything(parsed.font);
      }
    }
  }
}

TEST_F(TrueTypeFile, EveryByteCorruptedIsSafe) {
  // Glyph 5 contains glyph 4, itself a composite, so a changed component index can produce loops
  // and out-of-range glyphs. The second file adds a format 2 cmap, whose lookup takes a different
  // path.
  std::vector<BYTE> full = TrueTypeBuilder(6)
                               .MapRange('A', 'C', 1)
                               .Map('a', 5)
                               .Map('b', 4)
                               .Composite(4, {{1}, {2, kComponentArgsAreWords}})
                               .Composite(5, {{4, kComponentTwoByTwo}})
                               .Os2()
                               .Vdmx({{1, 1, 1, {{8, 7, -2}}}})
                               .Build();
  std::vector<BYTE> format2 =
      TrueTypeBuilder(6).Map('A', 1).Map(0x8140, 2).Cmaps({{3, 1, 2}}).Build();
  for (const std::vector<BYTE>* original : {&full, &format2}) {
    for (size_t at = 0; at < original->size(); ++at) {
      // 0xFF gives huge or negative values, 0x80 sets just the top bit, and 0x01 gives small
      // counts and offsets that are plausible but wrong.
      for (BYTE value : {BYTE(0xFF), BYTE(0x80), BYTE(0x01)}) {
        std::vector<BYTE> file = *original;
        file[at] = value;
        ParsedFont parsed(file);
        // The step of 251 tries 262 codes per file instead of 9363, because this line can run
        // three times for every byte of both files.
        if (parsed.parsed) ReadEverything(parsed.font, 251);
      }
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Record level

// A record of the font file as record creation leaves it before the parse.
SoftFontRecord RecordOf(const std::vector<BYTE>& file, const IFIMETRICS* metrics) {
  // Zeroing the record leaves trueType null, so the first parse finds no earlier state to replace.
  SoftFontRecord record = {};
  // The record borrows both the file and the metrics, so the caller must keep them alive for as
  // long as the record is used.
  record.fontFile = file.data();
  record.fontFileSize = ULONG(file.size());
  record.metrics = metrics;
  return record;
}

TEST_F(TrueTypeFile, RecordParseAndBiasedLookup) {
  std::vector<BYTE> file =
      TrueTypeBuilder(8).Map(0xF041, 3).Map(0xF020, 1).Map(0x41, 5).Cmaps({{3, 0, 4}}).Build();
  IFIMETRICS metrics = {};
  SoftFontRecord record = RecordOf(file, &metrics);
  ASSERT_TRUE(ParseTrueTypeFile(nullptr, &record, u"Face"));
  ASSERT_NE(record.trueType, nullptr);
  // Bit 0 is encoding 0 of platform 3, the symbol encoding, and is the only subtable in this font.
  EXPECT_EQ(record.encodings, 1u);
  // With bias 0xF000 the code 0x41 becomes 0xF041 and gives glyph 3, even though 0x41 itself is
  // mapped to 5. With bias 0 the same code gives 5. A code equal to the bias is not mapped here
  // and is not found.
  struct Case {
    LONG bias;
    ULONG code;
    BOOL found;
    ULONG glyph;
  } cases[] = {
      {0xF000, 0x41, TRUE, 3},    // below the bias: biased
      {0xF000, 0xF041, TRUE, 3},  // above: as it is
      {0xF000, 0xF000, FALSE, 0}, {0, 0x41, TRUE, 5}, {0, 0xF041, TRUE, 3}, {0, 0x42, FALSE, 0},
  };
  for (const Case& c : cases) {
    // The record points at metrics instead of holding a copy, so a new bias takes effect at the
    // next lookup without another parse.
    metrics.lCharBias = c.bias;
    ULONG glyph = 0;
    EXPECT_EQ(LookupGlyph(&record, c.code, &glyph), c.found) << c.bias << " " << c.code;
    if (c.found) {
      EXPECT_EQ(glyph, c.glyph);
    }
  }
  // A second parse replaces the first; a file that cannot serve leaves none.
  ASSERT_TRUE(ParseTrueTypeFile(nullptr, &record, u"Face"));
  // Twenty bytes cover the offset table and only part of the first directory record, so the parse
  // must fail and also clear what the previous one left in the record.
  record.fontFileSize = 20;
  EXPECT_FALSE(ParseTrueTypeFile(nullptr, &record, u"Face"));
  EXPECT_EQ(record.trueType, nullptr);
  EXPECT_EQ(record.encodings, 0u);
  ULONG glyph;
  // Looking up in a record with no parsed font must fail, not follow the null pointer.
  EXPECT_FALSE(LookupGlyph(&record, 0x41, &glyph));
}

TEST_F(TrueTypeFile, SymbolRemapping) {
  // Code page 1255 bytes 0xA4 and 0xE0 are U+20AA (new sheqel sign) and U+05D0 (alef).
  std::vector<BYTE> file =
      TrueTypeBuilder(8).Map(0xF041, 3).Map(0xF0A4, 6).Map(0xF0E0, 7).Cmaps({{3, 0, 4}}).Build();
  IFIMETRICS metrics = {};
  metrics.lCharBias = 0xF000;
  SoftFontRecord record = RecordOf(file, &metrics);
  ASSERT_TRUE(ParseTrueTypeFile(nullptr, &record, nullptr));
  // Under 1255 the character U+20AA becomes byte 0xA4, the bias makes it 0xF0A4, and that gives
  // glyph 6. If the character leads to no glyph, the handle is tried the same way: 0x41 becomes
  // 0xF041 and gives 3. If both fail, the handle itself is returned and codeChanged stays 0.
  struct Case {
    const char16_t* codePage;
    ULONG handle;
    WCHAR character;
    ULONG glyph;
    ULONG changed;
  } cases[] = {
      {u"1252", 0x41, 0xFFFF, 3, 1},
      {u"1252", 0x41, 0x20AA, 3, 1},     // the character only counts under 1255
      {u"1252", 0x42, 0xFFFF, 0x42, 0},  // nothing found: the handle stays
      {u"1255", 0x41, 0x20AA, 6, 1},     // the character's code-page byte first
      {u"1255", 0x41, 0x05D0, 7, 1},
      {u"1255", 0x41, 0x4E00, 3, 1},  // not in the code page: the handle
      {u"1255", 0x41, 0xFFFF, 3, 1},
      {u"1255", 0x43, 0x0042, 0x43, 0},
  };
  for (const Case& c : cases) {
    // The code page is a root setting shared by the process, not part of the record, so every row
    // sets it again before remapping.
    ASSERT_TRUE(platform::SetRootSetting("AnsiCodePage", c.codePage));
    // The record is reused for every row. Without the reset, a 1 left by an earlier row would hide
    // whether this call set the flag.
    record.codeChanged = 0;
    EXPECT_EQ(RemapSymbolGlyph(&record, c.handle, c.character), c.glyph) << c.handle;
    EXPECT_EQ(record.codeChanged, c.changed) << c.handle;
  }
  // The record has no destructor that frees its font, so this has to happen before TearDown counts
  // the heap blocks. The previous test ends with a failed parse that leaves nothing to free.
  FreeTrueTypeFont(record.trueType);
}

}  // namespace
