// Small TrueType (sfnt) files built in memory for tests: a chosen glyph count, simple and
// composite glyphs, cmap formats 4 and 2, optional tables, padding, truncation and collections.
//
//   std::vector<BYTE> font = TrueTypeBuilder(10)
//                                .Map(u'A', 3)               // cmap: code 'A' -> glyph 3
//                                .Composite(5, {{3}, {4}})   // glyph 5 = glyph 3 + glyph 4
//                                .Os2()                      // with an OS/2 table
//                                .Build();
//
// Defaults: unitsPerEm 2048, head box (0, -400)-(1800, 1600), every glyph a simple one-contour
// triangle of its own size (glyph 0 included), advance 1000 + 10 x glyph for each glyph (every
// glyph a long metric), long loca offsets, one cmap subtable (platform 3, encoding 1, format 4)
// holding the Map() entries, tables head, hhea, maxp, loca, glyf, hmtx, cmap, post. The table
// checksums are computed; head's checkSumAdjustment stays 0.
#ifndef VELMAR_PCL_TESTING_TRUETYPE_BUILDER_H
#define VELMAR_PCL_TESTING_TRUETYPE_BUILDER_H

#include <windows.h>

#include <map>
#include <string>
#include <vector>

// Composite component flags (the glyf table's).
constexpr USHORT kComponentArgsAreWords = 0x0001;
constexpr USHORT kComponentScale = 0x0008;
constexpr USHORT kComponentXYScale = 0x0040;
constexpr USHORT kComponentTwoByTwo = 0x0080;

struct TrueTypeTestComponent {
  USHORT glyph;
  USHORT flags = 0;  // kComponent*; the builder sets MORE_COMPONENTS itself
};

struct TrueTypeTestCmap {
  USHORT platform;
  USHORT encoding;
  // 4, 2 or 12 (format 2: codes below 256 single bytes, others by their high byte; format 12:
  // every code, 32-bit)
  USHORT format;
};

class TrueTypeBuilder {
 public:
  explicit TrueTypeBuilder(USHORT glyphCount);

  // cmap entries, shared by every subtable; glyph 0 leaves the code unmapped.
  TrueTypeBuilder& Map(ULONG code, USHORT glyph);
  // Codes first..last mapped to glyphs firstGlyph, firstGlyph + 1, ...
  TrueTypeBuilder& MapRange(ULONG first, ULONG last, USHORT firstGlyph);
  // Replaces the subtables, in this order in the cmap's encoding list.
  TrueTypeBuilder& Cmaps(std::vector<TrueTypeTestCmap> subtables);

  // Glyph data.
  TrueTypeBuilder& Empty(USHORT glyph);  // zero length in loca
  TrueTypeBuilder& Composite(USHORT glyph, std::vector<TrueTypeTestComponent> components);
  TrueTypeBuilder& GlyphBytes(USHORT glyph, std::vector<BYTE> bytes);  // as stored in glyf

  // Metrics and formats.
  TrueTypeBuilder& UnitsPerEm(USHORT unitsPerEm);
  TrueTypeBuilder& Box(SHORT xMin, SHORT yMin, SHORT xMax, SHORT yMax);
  TrueTypeBuilder& FontRevision(LONG fixed);  // 16.16
  TrueTypeBuilder& Advance(USHORT glyph, USHORT advance);
  TrueTypeBuilder& LongMetrics(USHORT count);  // hhea numberOfHMetrics (fewer than the glyphs)
  TrueTypeBuilder& ShortLoca(bool shortOffsets = true);

  // Optional tables.
  TrueTypeBuilder& Os2(SHORT xAvgCharWidth = 1024, SHORT sTypoLineGap = 200,
                       std::vector<BYTE> panose = {2, 11, 6, 4, 2, 2, 2, 2, 2, 4});
  TrueTypeBuilder& Name(const std::u16string& family, const std::u16string& fullName = u"");
  // A PCLT table of these fields (big-endian, or stored little-endian with version 00 00 01 00).
  TrueTypeBuilder& Pclt(ULONG fontNumber, USHORT xHeight, USHORT capHeight, USHORT style,
                        CHAR strokeWeight, CHAR widthType, BYTE serifStyle,
                        bool littleEndian = false);
  // A VDMX table of one ratio (x, yStart, yEnd) per group; each group is its records
  // {yPelHeight, yMax, yMin}.
  struct VdmxRatio {
    BYTE x, yStart, yEnd;
    std::vector<std::vector<SHORT>> records;  // each {yPelHeight, yMax, yMin}
  };
  TrueTypeBuilder& Vdmx(std::vector<VdmxRatio> ratios);
  // Any table by tag, replacing the builder's own ("cvt ", "fpgm", "prep", or a corrupt "cmap").
  TrueTypeBuilder& Table(const std::string& tag, std::vector<BYTE> bytes);
  // A table of `size` zero bytes (to make a header large: "cvt " or "fpgm").
  TrueTypeBuilder& Padding(const std::string& tag, size_t size);
  TrueTypeBuilder& Without(const std::string& tag);

  // Corruption: the table's data cut to `length` bytes, the directory giving that length.
  TrueTypeBuilder& Truncate(const std::string& tag, ULONG length);
  // The directory's length of the table set to `length`, its data unchanged (past the end).
  TrueTypeBuilder& DirectoryLength(const std::string& tag, ULONG length);

  std::vector<BYTE> Build() const;

 private:
  std::vector<BYTE> BuildCmap() const;
  std::vector<BYTE> BuildGlyph(USHORT glyph) const;

  USHORT glyphCount_;
  USHORT unitsPerEm_ = 2048;
  SHORT box_[4] = {0, -400, 1800, 1600};
  LONG fontRevision_ = 0x00010000;
  USHORT longMetrics_;
  bool shortLoca_ = false;
  std::map<ULONG, USHORT> codes_;
  std::vector<TrueTypeTestCmap> cmaps_ = {{3, 1, 4}};
  std::map<USHORT, std::vector<BYTE>> glyphs_;  // replaced glyph data (empty: no outline)
  std::map<USHORT, USHORT> advances_;
  std::map<std::string, std::vector<BYTE>> extraTables_;
  std::vector<std::string> removed_;
  std::map<std::string, ULONG> truncated_;
  std::map<std::string, ULONG> directoryLengths_;
};

// A collection ("ttcf", version 1.0) of the fonts, in order.
std::vector<BYTE> BuildTrueTypeCollection(const std::vector<std::vector<BYTE>>& fonts);

// Where a table of a built file lies (the first font of a collection's directory is not
// searched: give `fontOffset`); FALSE when absent.
bool FindTestTable(const std::vector<BYTE>& file, const std::string& tag, ULONG* offset,
                   ULONG* length, ULONG fontOffset = 0);
// Big-endian writes into a built file, for corrupting a field.
void PutBigEndian16(std::vector<BYTE>& file, size_t offset, USHORT value);
void PutBigEndian32(std::vector<BYTE>& file, size_t offset, ULONG value);

#endif
