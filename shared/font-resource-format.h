// The stored records of the printer's fonts: the resident fonts, glyph sets and font cartridges
// of the font resource module (VelmarX), the records of font lists (font files, the font database,
// cartridges) and of the fonts the PCL core builds for downloads.
//
// Every field is little-endian; offsets are from the start of the record that holds them. The
// records are read where they lie (a resource, a font list), so a reader checks every offset and
// length against the record's size before use.
#ifndef VELMAR_SHARED_FONT_RESOURCE_FORMAT_H
#define VELMAR_SHARED_FONT_RESOURCE_FORMAT_H

#include <windows.h>

#include <cstddef>

// Resource types of the font resource module.
constexpr int kDeviceFontResourceType = 259;  // one DeviceFontResource; ids from the model's range
constexpr int kGlyphSetResourceType = 263;    // one GlyphSetResource; ids 1, 2, 3, ...
constexpr int kFontCartridgeResourceType = 264;  // one font list; id = the negated cartridge value

// DeviceFontResource flags.
constexpr DWORD kDeviceFontBitmap = 0x04;      // fixed sizes; metrics in design-resolution units
constexpr DWORD kDeviceFontFixedPitch = 0x08;  // selected by pitch, not height
constexpr DWORD kDeviceFontOwnCodes = 0x10;  // addressed by its own codes (break/default at 72/73)
constexpr DWORD kDeviceFontTwoByte = 0x20;   // needs the model's two-byte capability

// Symbol-set masks: a low and a high word, one bit per PCL symbol set.
constexpr DWORD kSymbolSetMaskUseDefault = 0x10000000;  // high word: use the default glyph set
constexpr DWORD kDefaultSymbolSetMaskLow = 0x05803816;
constexpr DWORD kDefaultSymbolSetMaskHigh = 0x08000000;

// GlyphSetResource kinds.
constexpr DWORD kGlyphSetSingleByte = 0;  // one symbol set, a byte code table
constexpr DWORD kGlyphSetMerged = 1;      // several symbol sets, GlyphCodeEntry per glyph
constexpr DWORD kGlyphSetTwoByte = 2;     // a u16 code table

constexpr WORD kMergedGlyphSetFormat = 0x0100;

#pragma pack(push, 1)

// A font the printer can print with: 136 bytes of header, then the tables its offsets name.
struct DeviceFontResource {
  DWORD size;                     // 0: the whole record
  DWORD version;                  // 4: 1 to 3; above 1 glyphExtents is valid, above 2 heightMetrics
  DWORD flags;                    // 8: kDeviceFont*
  DWORD reserved12;               // 12
  DWORD symbolSetMaskLow;         // 16
  DWORD symbolSetMaskHigh;        // 20: kSymbolSetMaskUseDefault asks for the default glyph set
  WORD designResolution;          // 24: dots per inch
  WORD widthUnits;                // 26: units per inch of the width table (7200: 1/7200 inch)
  DWORD pclTemplate;              // 28: the PCL selection template, NUL-terminated text
  DWORD hpglTemplate;             // 32: the HP-GL/2 template of an installed soft font, 0 if none
  DWORD reserved36;               // 36
  DWORD kerningPairCount;         // 40
  DWORD kerningPairs;             // 44: FD_KERNINGPAIR array
  DWORD widthTable;               // 48: u16 per glyph index (per code 0-255 without a glyph set)
  DWORD metrics;                  // 52: the font's IFIMETRICS
  DWORD runTable;                 // 56: installed fonts: u16 run count, then GlyphRun records
  WORD widthCount;                // 60: width-table entries; 0 = indexed without a bound
  WORD softFontId;                // 62: soft-font identifier of an installed font
  DWORD downloadSize;             // 64: bytes of an installed or downloaded font's download
  DWORD reserved68;               // 68
  BYTE breakCode;                 // 72: own-code fonts: the code of the break (space) character
  BYTE defaultCode;               // 73: own-code fonts: the code printed for codes of 256 and above
  DWORD extendedTextMetrics[13];  // 74: the font's extended text metrics (52 bytes)
  BYTE reserved126[2];            // 126
  DWORD glyphExtents;             // 128: per glyph {i16 A, i16 B}, notional units
  DWORD heightMetrics;            // 132: HeightMetricsTable
};

// The height-metrics table: the second word is 1, the fourth the offset (from the table's start)
// of a HeightMetricsGroup.
struct HeightMetricsTable {
  DWORD reserved0;
  DWORD version;  // 1
  DWORD dataSize;
  DWORD groupOffset;
};

// One group of heights, the layout of a group of a TrueType "VDMX" table; entries follow.
struct HeightMetricsGroup {
  WORD entryCount;
  BYTE firstSize;
  BYTE lastSize;
};

struct HeightMetricsEntry {
  WORD pixelHeight;
  SHORT highestY;
  SHORT lowestY;
};

// A run of consecutive Unicode values and the glyph index of its first value. Glyph indexes run
// consecutively through a set's runs.
struct GlyphRun {
  WORD firstUnicode;
  WORD lastUnicode;
  WORD firstGlyph;
};

// A PCL symbol set a glyph set selects: its designation ("8U"), its value (number x 32 + letter
// - 64, so "8U" is 277) and its mask bit.
struct SymbolSetEntry {
  char id[6];
  WORD value;
  DWORD maskLow;
  DWORD maskHigh;
};

// A character of a merged glyph set: the symbol sets that hold it at `code`.
struct GlyphCodeEntry {
  DWORD maskLow;
  DWORD maskHigh;
  WORD unicode;
  BYTE code;
  BYTE reserved[5];
};

// Unicode to a printer's symbol sets: 52 bytes of header, then the tables its offsets name
// (merged sets built in memory have a 56-byte header with the same fields).
struct GlyphSetResource {
  DWORD kind;              // 0: kGlyphSet*
  WORD format;             // 4
  WORD reserved6;          // 6
  DWORD size;              // 8: the whole record
  WORD symbolSetCount;     // 12
  WORD reserved14;         // 14
  DWORD maskLow;           // 16
  DWORD maskHigh;          // 20
  WORD textParsingMethod;  // 24: two-byte sets, 0 otherwise
  WORD runCount;           // 26
  DWORD runs;              // 28: GlyphRun array
  WORD glyphCount;         // 32
  WORD reserved34;         // 34
  DWORD codeEntries;       // 36: GlyphCodeEntry array (merged)
  DWORD wordCodes;         // 40: u16 per glyph (two-byte)
  DWORD byteCodes;         // 44: byte per glyph (single-byte)
  DWORD symbolSets;        // 48: SymbolSetEntry array
};

constexpr ULONG kMergedGlyphSetHeaderSize = 56;

// A font list (font file, font database, cartridge): bytes 0-11 are not read; the first entry's
// offset at 12 (0: none) and the tag "FONT" (list at least 20 bytes) or "FNTX" (at least 24).
struct FontListHeader {
  BYTE unread[12];
  DWORD firstEntry;
  char tag[4];
};

// An entry of a font list: the next entry's offset (0: the last), the font record's size, 288
// bytes not read, then the DeviceFontResource at the entry's offset + 296.
struct FontListEntry {
  DWORD nextEntry;
  DWORD recordSize;
  BYTE unread[288];
};

#pragma pack(pop)

static_assert(sizeof(DeviceFontResource) == 136);
static_assert(offsetof(DeviceFontResource, designResolution) == 24);
static_assert(offsetof(DeviceFontResource, widthCount) == 60);
static_assert(offsetof(DeviceFontResource, breakCode) == 72);
static_assert(offsetof(DeviceFontResource, extendedTextMetrics) == 74);
static_assert(offsetof(DeviceFontResource, glyphExtents) == 128);
static_assert(sizeof(HeightMetricsTable) == 16);
static_assert(sizeof(HeightMetricsEntry) == 6);
static_assert(sizeof(GlyphRun) == 6);
static_assert(sizeof(SymbolSetEntry) == 16);
static_assert(offsetof(SymbolSetEntry, value) == 6);
static_assert(sizeof(GlyphCodeEntry) == 16);
static_assert(offsetof(GlyphCodeEntry, code) == 10);
static_assert(sizeof(GlyphSetResource) == 52);
static_assert(offsetof(GlyphSetResource, runCount) == 26);
static_assert(offsetof(GlyphSetResource, glyphCount) == 32);
static_assert(offsetof(GlyphSetResource, symbolSets) == 48);
static_assert(sizeof(FontListHeader) == 20);
static_assert(sizeof(FontListEntry) == 296);

#endif
