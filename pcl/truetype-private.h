// The TrueType (sfnt) file of a downloaded font: its parse state and the readers that the TrueType
// download and the font-file build use. The file is outside input: every reader checks what it
// reads against its table's length and the file, and answers "none" (FALSE, 0 or null) rather
// than reading past either. Values are big-endian in the file and native here.
#ifndef VELMAR_PCL_TRUETYPE_PRIVATE_H
#define VELMAR_PCL_TRUETYPE_PRIVATE_H

#include <windows.h>

struct PclPdev;
struct SoftFontRecord;

// The tables the core reads, at their fixed positions in TrueTypeFont::tables.
enum TrueTypeTable : ULONG {
  kTableHead = 0,
  kTableHhea = 1,
  kTableLoca = 2,
  kTableMaxp = 3,
  kTableCvt = 4,
  kTablePrep = 5,
  kTableGlyf = 6,
  kTableHmtx = 7,
  kTableCmap = 8,
  kTableFpgm = 9,
  kTableName = 10,
  kTableKern = 11,
  kTableHdmx = 12,
  kTableOs2 = 13,
  kTablePost = 14,
  kTablePclt = 15,
  kTableVdmx = 16,
  kTrueTypeTableCount = 17,
};

// A four-character table tag as the directory stores it ("cvt " keeps its space).
constexpr ULONG TrueTypeTag(const char (&tag)[5]) {
  return ULONG(BYTE(tag[0])) << 24 | ULONG(BYTE(tag[1])) << 16 | ULONG(BYTE(tag[2])) << 8 |
         ULONG(BYTE(tag[3]));
}

// One table directory entry. An absent table has length 0.
struct TrueTypeTableEntry {
  ULONG tag;
  ULONG checksum;
  ULONG offset;  // from the start of the file (of the collection, for a font in one)
  ULONG length;
};

// The offset table at the head of a font.
struct TrueTypeOffsetTable {
  ULONG version;
  USHORT numTables;
  USHORT searchRange;
  USHORT entrySelector;
  USHORT rangeShift;
};

// The parse state of a font's file: one core-heap block, this head followed by the copy of the
// directory (offsetTable.numTables entries). The file image is the engine's (not owned).
struct TrueTypeFont {
  const BYTE* file;
  ULONG fileSize;
  ULONG fontOffset;  // the offset table's position: non-zero within a collection
  TrueTypeOffsetTable offsetTable;
  const TrueTypeTableEntry* directory;  // every entry in file order, into this block
  TrueTypeTableEntry tables[kTrueTypeTableCount];
  ULONG locaFormat;          // head indexToLocFormat: 0 short offsets, 1 long offsets
  ULONG glyphCount;          // maxp numGlyphs
  ULONG cmapSubtable;        // file offset of the chosen platform-3 subtable: the last
                             // of format 4 or 2, else the last
  ULONG cmapSubtableLength;  // its bytes up to the end of the cmap table
  ULONG encodings;           // bit n (mod 32): a platform-3 subtable of encoding n
};

// A checked stretch of the file.
struct TrueTypeSpan {
  const BYTE* data;  // null when none
  ULONG length;
};

// ---------------------------------------------------------------------------------------------
// Parsing

// Parses the font of `file` (for a collection, the first font whose name table carries
// `faceName`, else the first font) into a new parse state from the core heap. FALSE (and
// `*font` null) when the file is malformed, holds no TrueType outlines, lacks a usable head,
// hhea, loca, maxp, glyf or hmtx table or a usable version-0 cmap with a platform-3 subtable, or
// no memory can be had.
BOOL ParseTrueTypeImage(const BYTE* file, ULONG fileSize, const WCHAR* faceName,
                        TrueTypeFont** font);
// Frees a parse state; ignores null.
void FreeTrueTypeFont(TrueTypeFont* font);
// Whether the name table of the font at `fontOffset` in `file` has a platform-3 record of name
// id 1 (family) or 4 (full name) whose UTF-16BE string equals `faceName` exactly.
BOOL TrueTypeFaceMatches(const BYTE* file, ULONG fileSize, ULONG fontOffset, const WCHAR* faceName);

// ---------------------------------------------------------------------------------------------
// Readers

// The bytes of a table: null unless its length is non-zero and it lies inside the file.
TrueTypeSpan TrueTypeTableData(const TrueTypeFont* font, ULONG table);
// Big-endian values at `offset` of a span; FALSE when they do not lie wholly inside it.
BOOL ReadTrueTypeU8(TrueTypeSpan span, ULONG offset, BYTE* value);
BOOL ReadTrueTypeU16(TrueTypeSpan span, ULONG offset, USHORT* value);
BOOL ReadTrueTypeS16(TrueTypeSpan span, ULONG offset, SHORT* value);
BOOL ReadTrueTypeU32(TrueTypeSpan span, ULONG offset, ULONG* value);
// The part of a span from `offset` on, `length` bytes long; null when it does not lie inside.
TrueTypeSpan TrueTypeSubspan(TrueTypeSpan span, ULONG offset, ULONG length);

// The glyph of a character code through the chosen cmap subtable (formats 4 and 2; other
// formats find nothing). No bias is applied. FALSE when none or the glyph is not below the
// glyph count; glyph 0 (the missing glyph) counts as none.
BOOL LookupTrueTypeGlyph(const TrueTypeFont* font, ULONG code, ULONG* glyph);
// A glyph's data in glyf through loca. FALSE for a glyph not below the glyph count, a zero
// length or data outside glyf.
BOOL TrueTypeGlyphData(const TrueTypeFont* font, ULONG glyph, TrueTypeSpan* data);
// A glyph's hmtx advance (the last long metric for glyphs at or beyond numberOfHMetrics).
// FALSE when hhea or hmtx cannot give it.
BOOL TrueTypeGlyphAdvance(const TrueTypeFont* font, ULONG glyph, USHORT* advance);

// Composite glyphs: the walk visits every component of `glyph` depth first, in record order,
// components of components included (a component that is itself composite is visited, then its
// own components); a component used twice is visited twice. The walk stops, answering FALSE,
// when the visitor answers FALSE, at a malformed record, beyond kTrueTypeComponentDepth levels
// and on a cycle (a component that is the glyph itself or one of its composite ancestors);
// what was visited before stays visited. A simple glyph has no components (TRUE). `depth` is 1
// for the glyph's own components.
constexpr ULONG kTrueTypeComponentDepth = 8;
typedef BOOL (*TrueTypeComponentVisitor)(void* context, ULONG component, ULONG depth);
BOOL WalkTrueTypeComponents(const TrueTypeFont* font, ULONG glyph, TrueTypeComponentVisitor visitor,
                            void* context);

// The format-4 code walk: visits, in ascending code order and each once, every code of the chosen
// subtable that has a glyph, and `defaultCode` and `breakCode` also where they fall in a gap
// between segments (with glyph 0 there). Codes are as the cmap holds them (no bias). FALSE when
// the subtable is not format 4, is malformed, or the visitor answers FALSE.
typedef BOOL (*TrueTypeCodeVisitor)(void* context, ULONG code, ULONG glyph);
BOOL WalkTrueTypeCodes(const TrueTypeFont* font, ULONG defaultCode, ULONG breakCode,
                       TrueTypeCodeVisitor visitor, void* context);
// The reverse lookup: the first code of that walk whose glyph is `glyph`, and its position in
// the walk (0 for the first code visited). FALSE when none, and always for glyph 0.
BOOL ReverseLookupTrueTypeGlyph(const TrueTypeFont* font, ULONG glyph, ULONG defaultCode,
                                ULONG breakCode, ULONG* code, ULONG* position);
// The same answers for every glyph at once: one walk fills, per glyph below the font's glyph
// count, the first code whose glyph it is and its position, so that a build asking for many
// glyphs (the components of composites) costs one walk rather than one per glyph.
struct TrueTypeReverseEntry {
  ULONG code;
  ULONG position;  // kNoReversePosition when no code of the walk has the glyph
};
constexpr ULONG kNoReversePosition = 0xFFFFFFFF;
struct TrueTypeReverseMap {
  ULONG glyphCount;
  TrueTypeReverseEntry* entries;  // glyphCount entries from the core heap
};
// FALSE (and an empty map) only when the core heap has no room; a subtable the walk cannot read
// gives a map in which no glyph has a code.
BOOL BuildTrueTypeReverseMap(const TrueTypeFont* font, ULONG defaultCode, ULONG breakCode,
                             TrueTypeReverseMap* map);
void FreeTrueTypeReverseMap(TrueTypeReverseMap* map);
BOOL LookupTrueTypeReverseMap(const TrueTypeReverseMap& map, ULONG glyph, ULONG* code,
                              ULONG* position);

// The PCLT table, native order. A table whose version bytes read 00 00 01 00 was stored
// little-endian and is read so.
struct TrueTypePclt {
  ULONG version;
  ULONG fontNumber;
  USHORT pitch;
  USHORT xHeight;
  USHORT style;
  USHORT typeFamily;
  USHORT capHeight;
  USHORT symbolSet;
  CHAR typeface[16];
  CHAR characterComplement[8];
  CHAR fileName[6];
  CHAR strokeWeight;
  CHAR widthType;
  BYTE serifStyle;
};
BOOL ReadTrueTypePclt(const TrueTypeFont* font, TrueTypePclt* pclt);

// The OS/2 fields the header uses; FALSE without an OS/2 table of at least 78 bytes.
struct TrueTypeOs2 {
  SHORT xAvgCharWidth;
  USHORT usWeightClass;
  BYTE panose[10];
  SHORT sTypoLineGap;
};
BOOL ReadTrueTypeOs2(const TrueTypeFont* font, TrueTypeOs2* os2);

// The head fields the header uses; FALSE without a head table of at least 54 bytes.
struct TrueTypeHead {
  LONG fontRevision;  // 16.16 fixed
  USHORT unitsPerEm;
  SHORT xMin;
  SHORT yMin;
  SHORT xMax;
  SHORT yMax;
  SHORT indexToLocFormat;
};
BOOL ReadTrueTypeHead(const TrueTypeFont* font, TrueTypeHead* head);

// The chosen VDMX group (the group of the first ratio with x ratio 1 and a y range that holds 1,
// or with the ratio 0:0-0) converted to native order: u16 record count, u8 first and u8 last
// pixel height, then per record u16 yPelHeight, s16 yMax, s16 yMin. Returns its size in bytes
// (4 + 6 per record) and writes it to `out` when `out` is given and `capacity` holds it; 0
// without a usable VDMX.
ULONG ReadTrueTypeVdmxGroup(const TrueTypeFont* font, BYTE* out, ULONG capacity);

// ---------------------------------------------------------------------------------------------
// Record level

// The glyph of a symbol font's glyph handle (records in glyph-index mode 0): the handle is a
// character code. Under system code page 1255 the run's character converted to that code page
// is looked up first; else, or when that finds nothing, the handle itself; when nothing is found
// the handle stays. A result other than the handle sets the record's code-changed flag.
// `character` 65535 means the run carries none.
ULONG RemapSymbolGlyph(SoftFontRecord* record, ULONG handle, WCHAR character);

#endif
