// The TrueType file of a downloaded font: its tables found and checked, glyphs looked up through
// its cmap, glyph data and advances read. The file is outside input: every read is checked
// against its table and the file.
#include "pcl/soft-font-private.h"
#include "pcl/truetype-private.h"

#include <cstring>

#include "pcl/pcl-private.h"

namespace {

// The tags of the table positions, in TrueTypeTable order.
constexpr ULONG kTableTags[kTrueTypeTableCount] = {
    TrueTypeTag("head"), TrueTypeTag("hhea"), TrueTypeTag("loca"), TrueTypeTag("maxp"),
    TrueTypeTag("cvt "), TrueTypeTag("prep"), TrueTypeTag("glyf"), TrueTypeTag("hmtx"),
    TrueTypeTag("cmap"), TrueTypeTag("fpgm"), TrueTypeTag("name"), TrueTypeTag("kern"),
    TrueTypeTag("hdmx"), TrueTypeTag("OS/2"), TrueTypeTag("post"), TrueTypeTag("PCLT"),
    TrueTypeTag("VDMX"),
};
// The tables without which a font cannot be downloaded as outlines.
constexpr ULONG kRequiredTables[] = {kTableHead, kTableHhea, kTableLoca, kTableMaxp,
                                     kTableGlyf, kTableHmtx, kTableCmap};

constexpr ULONG kCollectionTag = TrueTypeTag("ttcf");
// Sizes in bytes: the offset table is a version and four 16-bit words, and each directory entry is
// four 32-bit words (tag, checksum, offset, length).
constexpr ULONG kOffsetTableSize = 12;
constexpr ULONG kDirectoryEntrySize = 16;
constexpr ULONG kPlatformMicrosoft = 3;

// Composite glyph flags.
constexpr USHORT kArg1And2AreWords = 0x0001;
constexpr USHORT kWeHaveAScale = 0x0008;
constexpr USHORT kMoreComponents = 0x0020;
constexpr USHORT kWeHaveAnXAndYScale = 0x0040;
constexpr USHORT kWeHaveATwoByTwo = 0x0080;

TrueTypeSpan FileSpan(const TrueTypeFont* font) { return {font->file, font->fileSize}; }

// A table of the font whose offset table is at `fontOffset`, found in its directory; null when
// absent or not inside the file.
TrueTypeSpan FindDirectoryTable(TrueTypeSpan file, ULONG fontOffset, ULONG tag) {
  USHORT numTables;
  if (!ReadTrueTypeU16(file, fontOffset + 4, &numTables)) return {};
  for (ULONG index = 0; index < numTables; ++index) {
    ULONG entry = fontOffset + kOffsetTableSize + index * kDirectoryEntrySize;
    ULONG entryTag, offset, length;
    if (!ReadTrueTypeU32(file, entry, &entryTag) || !ReadTrueTypeU32(file, entry + 8, &offset) ||
        !ReadTrueTypeU32(file, entry + 12, &length)) {
      // A directory that runs past the file ends the search as if the table were absent, so
      // callers handle one failure only.
      return {};
    }
    // The first entry with the tag decides, even when it is unusable. A zero length gives the same
    // empty span as a missing table, and TrueTypeSubspan rejects a range that leaves the file. The
    // offset counts from the start of the file, not from fontOffset.
    if (entryTag == tag) return length ? TrueTypeSubspan(file, offset, length) : TrueTypeSpan{};
  }
  return {};
}

// The offset of the font to parse: 0 for a single font; in a collection the first font whose
// name matches, else its first font. FALSE for a malformed collection header.
BOOL ChooseCollectionFont(TrueTypeSpan file, const WCHAR* faceName, ULONG* fontOffset) {
  *fontOffset = 0;
  ULONG tag, version, fontCount;
  if (!ReadTrueTypeU32(file, 0, &tag)) return FALSE;
  if (tag != kCollectionTag) return TRUE;
  // Versions 1.0 and 2.0 share the offset list; 2.0 only adds a signature after it.
  if (!ReadTrueTypeU32(file, 4, &version) || !ReadTrueTypeU32(file, 8, &fontCount)) return FALSE;
  if ((version != 0x00010000 && version != 0x00020000) || fontCount == 0) return FALSE;
  // The reads above prove that the file has at least 12 bytes, so the subtraction cannot wrap. A
  // 20-byte file, for example, has room for (20 - 12) / 4 = 2 font offsets, and a count of 3 is
  // refused.
  if (fontCount > (file.length - 12) / 4) return FALSE;
  ULONG first;
  if (!ReadTrueTypeU32(file, 12, &first)) return FALSE;
  *fontOffset = first;
  if (!faceName) return TRUE;
  for (ULONG index = 0; index < fontCount; ++index) {
    ULONG offset;
    if (!ReadTrueTypeU32(file, 12 + index * 4, &offset)) return FALSE;
    // The name is looked up in the candidate's own directory, before any font is parsed. If no
    // candidate matches, the offset of the first font, stored above, stays in place.
    if (TrueTypeFaceMatches(file.data, file.length, offset, faceName)) {
      *fontOffset = offset;
      break;
    }
  }
  return TRUE;
}

// The platform-3 subtables of the cmap: the mask of their encodings and the chosen one, the
// last of them whose format can be looked up (4 or 2), else the last of them. So a font that
// adds a full-repertoire subtable (format 12) after its format-4 one keeps its lookups. FALSE
// when the cmap is unusable, not of version 0, or has no usable platform-3 subtable.
BOOL ChooseCmapSubtable(TrueTypeFont* font) {
  // The font's cmap fields must still be zero here, since the encodings are only ORed in and the
  // final test reads the length. ParseTrueTypeImage clears them beforehand.
  TrueTypeSpan cmap = TrueTypeTableData(font, kTableCmap);
  USHORT version, count;
  if (!ReadTrueTypeU16(cmap, 0, &version) || !ReadTrueTypeU16(cmap, 2, &count) || version != 0) {
    return FALSE;
  }
  BOOL chosenReadable = FALSE;
  for (ULONG index = 0; index < count; ++index) {
    USHORT platform, encoding, format;
    ULONG offset;
    ULONG record = 4 + index * 8;
    if (!ReadTrueTypeU16(cmap, record, &platform) ||
        !ReadTrueTypeU16(cmap, record + 2, &encoding) ||
        !ReadTrueTypeU32(cmap, record + 4, &offset)) {
      return FALSE;
    }
    // A subtable must hold at least its format word inside the cmap.
    if (platform != kPlatformMicrosoft || !ReadTrueTypeU16(cmap, offset, &format)) continue;
    // The mask has 32 bits, so encoding numbers wrap: encoding 1 sets 0x2, encoding 10 sets 0x400,
    // and encoding 33 would share the bit of encoding 1.
    font->encodings |= 1u << (encoding % 32);
    BOOL readable = format == 4 || format == 2;
    // Once a format 4 or 2 subtable is held, only another one of these replaces it. Formats 4 then
    // 12 keep the 4, formats 12 then 4 take the 4, and formats 12 then 6 take the 6, which at
    // least fills the encoding mask and the subtable fields.
    if (chosenReadable && !readable) continue;
    chosenReadable = readable;
    // Kept relative to the file, because ChosenSubtable cuts it out of the whole file and not out
    // of the cmap.
    font->cmapSubtable = font->tables[kTableCmap].offset + offset;
    // The limit is the end of the cmap; the subtable's own length field is not consulted. The
    // format word was readable at this offset, so the length is at least 2, and a nonzero length
    // can mean "a subtable was chosen" below.
    font->cmapSubtableLength = cmap.length - offset;
  }
  return font->cmapSubtableLength != 0;
}

TrueTypeSpan ChosenSubtable(const TrueTypeFont* font) {
  return TrueTypeSubspan(FileSpan(font), font->cmapSubtable, font->cmapSubtableLength);
}

// A format-4 subtable with its four segment arrays checked to lie inside it.
struct Format4 {
  // ReadFormat4 fills both fields. After it succeeds there is at least one segment, and each read
  // through Format4Value for a segment below `segments` lies inside the subtable.
  TrueTypeSpan subtable;
  ULONG segments;
};
constexpr ULONG kFormat4EndCodes = 14;

BOOL ReadFormat4(const TrueTypeFont* font, Format4* table) {
  table->subtable = ChosenSubtable(font);
  USHORT format, doubledSegments;
  if (!ReadTrueTypeU16(table->subtable, 0, &format) || format != 4 ||
      !ReadTrueTypeU16(table->subtable, 6, &doubledSegments)) {
    return FALSE;
  }
  // The file stores twice the segment count. A stored 8 means 4 segments, whose four arrays end at
  // 14 + 2 + 4 * 2 * 4 = 48, so the subtable must have at least 48 bytes.
  table->segments = doubledSegments / 2;
  // End codes, a reserved word, start codes, deltas and range offsets.
  ULONG arrays = kFormat4EndCodes + 2 + 4 * 2 * table->segments;
  return table->segments != 0 && arrays <= table->subtable.length;
}

// Arrays are numbered in file order: 0 end codes, 1 start codes, 2 deltas, 3 range offsets. With 4
// segments, the start code of segment 1 lies at 14 + 8 + 2 + 2 = 26.
USHORT Format4Value(const Format4& table, ULONG array, ULONG segment) {
  // Array 0 holds the end codes; the reserved word stands between it and the others.
  ULONG offset = kFormat4EndCodes + array * 2 * table.segments + (array ? 2 : 0) + segment * 2;
  USHORT value = 0;
  ReadTrueTypeU16(table.subtable, offset, &value);
  return value;
}
USHORT EndCode(const Format4& table, ULONG segment) { return Format4Value(table, 0, segment); }
USHORT StartCode(const Format4& table, ULONG segment) { return Format4Value(table, 1, segment); }

// One segment's fields, read once for all the codes it maps.
struct Format4Segment {
  ULONG start;
  ULONG end;
  USHORT delta;
  USHORT rangeOffset;
  ULONG rangeOffsetAt;  // where the range offset lies: its glyph index array entries count from it
};

// The last field is the position of array 3's entry for this segment, by the same arithmetic as
// Format4Value: with 4 segments, 14 + 2 + 24 = 40 for segment 0 and 42 for segment 1.
Format4Segment ReadFormat4Segment(const Format4& table, ULONG segment) {
  return {StartCode(table, segment), EndCode(table, segment), Format4Value(table, 2, segment),
          Format4Value(table, 3, segment),
          kFormat4EndCodes + 2 + 3 * 2 * table.segments + segment * 2};
}

// The glyph of a code inside a segment; 0 when none or when the glyph index array entry lies
// outside the subtable.
ULONG Format4SegmentGlyph(const Format4& table, const Format4Segment& segment, ULONG code) {
  // The delta works modulo 65536, which lets it act as a negative number: code 65 with delta
  // 0xFFE2 (-30) gives 0x10023, masked to glyph 35.
  if (segment.rangeOffset == 0) return (code + segment.delta) & 0xFFFF;
  // The code must not be below the segment's start, or the difference wraps; both callers ensure
  // that. With the range offset word at 44, a range offset of 4 and the second code of the
  // segment, the entry is at 44 + 4 + 2 = 50.
  ULONG at = segment.rangeOffsetAt + segment.rangeOffset + 2 * (code - segment.start);
  USHORT glyph;
  // A zero entry means no glyph and must be caught before the delta is added, which would turn it
  // into the number of an unrelated glyph.
  if (!ReadTrueTypeU16(table.subtable, at, &glyph) || glyph == 0) return 0;
  return (glyph + segment.delta) & 0xFFFF;
}

ULONG Format4Glyph(const Format4& table, ULONG segment, ULONG code) {
  return Format4SegmentGlyph(table, ReadFormat4Segment(table, segment), code);
}

// The first segment whose end code is not below the code; `segments` when none.
ULONG FindFormat4Segment(const Format4& table, ULONG code) {
  // A binary search that relies on ascending end codes: segments before `low` end below the code,
  // and segments from `high` on end at or after it. With end codes 0x7E, 0xFF and 0xFFFF, code
  // 0xA0 first lowers `high` to 1, then raises `low` to 1, and segment 1 is the answer.
  ULONG low = 0, high = table.segments;
  while (low < high) {
    ULONG middle = low + (high - low) / 2;
    if (EndCode(table, middle) < code) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return low;
}

ULONG LookupFormat4(const Format4& table, ULONG code) {
  if (code > 0xFFFF) return 0;
  ULONG segment = FindFormat4Segment(table, code);
  // The search compares end codes only, so a code in the gap between two segments lands on the
  // later one; the start code rules it out.
  if (segment == table.segments || code < StartCode(table, segment)) return 0;
  return Format4Glyph(table, segment, code);
}

// Format 2: the high byte chooses a subheader (key 0: a single-byte code of subheader 0), the
// low byte indexes it.
ULONG LookupFormat2(TrueTypeSpan subtable, ULONG code) {
  constexpr ULONG kKeys = 6;
  // A 6-byte header and 256 two-byte keys come first, so the subheaders start at 518.
  constexpr ULONG kSubheaders = kKeys + 256 * 2;
  if (code > 0xFFFF) return 0;
  ULONG high = code >> 8, low = code & 0xFF;
  USHORT key;
  if (!ReadTrueTypeU16(subtable, kKeys + (high ? high : low) * 2, &key)) return 0;
  // A key is the subheader's number times 8, the size of a subheader. Key 16 means subheader 2, at
  // 518 + 16 = 534.
  ULONG subheader = key / 8;
  // A single byte must not be a lead byte, and a lead byte must have a subheader of its own.
  if (high ? subheader == 0 : subheader != 0) return 0;
  ULONG at = kSubheaders + subheader * 8;
  USHORT firstCode, entryCount, delta, rangeOffset;
  if (!ReadTrueTypeU16(subtable, at, &firstCode) ||
      !ReadTrueTypeU16(subtable, at + 2, &entryCount) ||
      !ReadTrueTypeU16(subtable, at + 4, &delta) ||
      !ReadTrueTypeU16(subtable, at + 6, &rangeOffset)) {
    return 0;
  }
  if (low < firstCode || low - firstCode >= entryCount) return 0;
  USHORT glyph;
  // The range offset counts from its own word, the fourth of the subheader, hence the 6. For a
  // subheader at 534, a range offset of 10 and a low byte one above firstCode, the glyph is read
  // at 534 + 6 + 10 + 2 = 552.
  if (!ReadTrueTypeU16(subtable, at + 6 + rangeOffset + 2 * (low - firstCode), &glyph) ||
      glyph == 0) {
    return 0;
  }
  return (glyph + delta) & 0xFFFF;
}

// The composite walk below one glyph; `path` holds the composite ancestors, `depth` of them.
BOOL WalkComponentsBelow(const TrueTypeFont* font, ULONG glyph, ULONG* path, ULONG depth,
                         TrueTypeComponentVisitor visitor, void* context) {
  // Depth first, each component reported before its own components. FALSE means damaged data,
  // nesting that is too deep, a cycle or a visitor that stopped, and it ends the whole walk at
  // every level.
  TrueTypeSpan data;
  SHORT contours;
  // An empty glyph or a simple one has no components.
  if (!TrueTypeGlyphData(font, glyph, &data)) return TRUE;
  if (!ReadTrueTypeS16(data, 0, &contours)) return FALSE;
  // A negative contour count marks a composite glyph.
  if (contours >= 0) return TRUE;
  // Tested before the write below, as the path has exactly this many slots. A simple glyph at that
  // depth has already returned, so only a further composite fails.
  if (depth == kTrueTypeComponentDepth) return FALSE;
  path[depth] = glyph;
  // The components follow the contour count and the four words of the bounding box.
  ULONG at = 10;
  USHORT flags;
  do {
    USHORT component;
    if (!ReadTrueTypeU16(data, at, &flags) || !ReadTrueTypeU16(data, at + 2, &component)) {
      return FALSE;
    }
    // A record has flags and a glyph index (4 bytes), two arguments (4 bytes as words, 2 as bytes)
    // and then an optional transform of 8, 4 or 2 bytes. Word arguments with a two-by-two matrix
    // make 4 + 4 + 8 = 16 bytes.
    ULONG size = 4 + ((flags & kArg1And2AreWords) ? 4 : 2);
    if (flags & kWeHaveATwoByTwo) {
      size += 8;
    } else if (flags & kWeHaveAnXAndYScale) {
      size += 4;
    } else if (flags & kWeHaveAScale) {
      size += 2;
    }
    // The reads at `at` have succeeded, so `at` is below the data's length and the subtraction
    // cannot wrap.
    if (size > data.length - at || component >= font->glyphCount) return FALSE;
    // A component that is also one of its own ancestors, or the glyph itself, would recurse
    // endlessly. Only the current path is searched, so the same component may still appear twice
    // side by side.
    for (ULONG ancestor = 0; ancestor <= depth; ++ancestor) {
      if (path[ancestor] == component) return FALSE;
    }
    if (!visitor(context, component, depth + 1) ||
        !WalkComponentsBelow(font, component, path, depth + 1, visitor, context)) {
      return FALSE;
    }
    at += size;
  } while (flags & kMoreComponents);
  return TRUE;
}

// Search state for VisitReverseLookup. `visited` counts the codes seen before the current one, and
// `code` and `position` are meaningful only once `found` is set.
struct ReverseLookup {
  ULONG glyph;
  ULONG visited;
  BOOL found;
  ULONG code;
  ULONG position;
};

BOOL VisitReverseLookup(void* context, ULONG code, ULONG glyph) {
  auto* lookup = static_cast<ReverseLookup*>(context);
  if (glyph == lookup->glyph) {
    lookup->found = TRUE;
    lookup->code = code;
    lookup->position = lookup->visited;
    // The first code that maps to the glyph is the answer, so the walk is stopped. It then returns
    // FALSE although the search succeeded, which is why the caller tests `found`.
    return FALSE;
  }
  ++lookup->visited;
  return TRUE;
}

// Walk state for VisitReverseMap, counted in the same way as in ReverseLookup, so that the map and
// the single search give equal positions.
struct ReverseMapFill {
  TrueTypeReverseMap* map;
  ULONG visited;
};

BOOL VisitReverseMap(void* context, ULONG code, ULONG glyph) {
  auto* fill = static_cast<ReverseMapFill*>(context);
  TrueTypeReverseMap* map = fill->map;
  // The first code of a glyph wins, as in VisitReverseLookup. A default or break character without
  // a glyph arrives as glyph 0: it gets no entry, yet is counted below, because it takes up a
  // position.
  if (glyph != 0 && glyph < map->glyphCount && map->entries[glyph].position == kNoReversePosition) {
    map->entries[glyph] = {code, fill->visited};
  }
  ++fill->visited;
  return TRUE;
}

// A PCLT or other value stored in either byte order.
USHORT ReadOrdered16(TrueTypeSpan span, ULONG offset, BOOL littleEndian) {
  // A failed read leaves its target untouched, so the initial 0 is the result for an offset
  // outside the span.
  USHORT value = 0;
  ReadTrueTypeU16(span, offset, &value);
  // The plain reader takes the high byte first. Bytes 34 12 are read as 0x3412, and swapping gives
  // the 0x1234 that a little-endian writer meant.
  return littleEndian ? USHORT(value >> 8 | value << 8) : value;
}
ULONG ReadOrdered32(TrueTypeSpan span, ULONG offset, BOOL littleEndian) {
  ULONG value = 0;
  ReadTrueTypeU32(span, offset, &value);
  if (!littleEndian) return value;
  return value >> 24 | (value >> 8 & 0xFF00) | (value << 8 & 0xFF0000) | value << 24;
}

// Bytes of a span as stored; what lies outside it reads as 0.
void CopyBytes(void* target, TrueTypeSpan span, ULONG offset, ULONG length) {
  auto* bytes = static_cast<BYTE*>(target);
  for (ULONG at = 0; at < length; ++at) {
    // Cleared first, since the reader stores nothing for an offset outside the span.
    bytes[at] = 0;
    ReadTrueTypeU8(span, offset + at, &bytes[at]);
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Readers

TrueTypeSpan TrueTypeSubspan(TrueTypeSpan span, ULONG offset, ULONG length) {
  // The length is compared with what remains after the offset, never added to it, because a sum of
  // two values from the file could wrap. In a span of 100 bytes, offset 90 with length 20 fails as
  // 20 > 10. An empty range at the very end is accepted and has a non-null pointer.
  if (!span.data || offset > span.length || length > span.length - offset) return {};
  return {span.data + offset, length};
}

BOOL ReadTrueTypeU8(TrueTypeSpan span, ULONG offset, BYTE* value) {
  if (!span.data || offset >= span.length) return FALSE;
  *value = span.data[offset];
  return TRUE;
}

BOOL ReadTrueTypeU16(TrueTypeSpan span, ULONG offset, USHORT* value) {
  // The test subtracts from the length instead of adding to the offset, so an offset near the top
  // of the range cannot wrap into a valid one. The size test before it keeps that subtraction from
  // wrapping. On failure the value is left unchanged, and callers rely on that for their defaults.
  if (!span.data || span.length < 2 || offset > span.length - 2) return FALSE;
  *value = USHORT(span.data[offset] << 8 | span.data[offset + 1]);
  return TRUE;
}

BOOL ReadTrueTypeS16(TrueTypeSpan span, ULONG offset, SHORT* value) {
  USHORT word;
  if (!ReadTrueTypeU16(span, offset, &word)) return FALSE;
  *value = SHORT(word);
  return TRUE;
}

BOOL ReadTrueTypeU32(TrueTypeSpan span, ULONG offset, ULONG* value) {
  if (!span.data || span.length < 4 || offset > span.length - 4) return FALSE;
  const BYTE* at = span.data + offset;
  *value = ULONG(at[0]) << 24 | ULONG(at[1]) << 16 | ULONG(at[2]) << 8 | ULONG(at[3]);
  return TRUE;
}

TrueTypeSpan TrueTypeTableData(const TrueTypeFont* font, ULONG table) {
  // Parsing starts from cleared table positions, so length 0 stands for an absent table. An
  // optional table that lies outside the file also comes back empty, because its range is checked
  // here at each use and not while parsing.
  if (!font || table >= kTrueTypeTableCount || font->tables[table].length == 0) return {};
  return TrueTypeSubspan(FileSpan(font), font->tables[table].offset, font->tables[table].length);
}

// ---------------------------------------------------------------------------------------------
// Parsing

BOOL TrueTypeFaceMatches(const BYTE* file, ULONG fileSize, ULONG fontOffset,
                         const WCHAR* faceName) {
  if (!faceName) return FALSE;
  // Works on the raw file instead of a parsed font, because ChooseCollectionFont calls it to
  // decide which font to parse.
  TrueTypeSpan name = FindDirectoryTable({file, fileSize}, fontOffset, TrueTypeTag("name"));
  USHORT count, stringsAt;
  if (!ReadTrueTypeU16(name, 2, &count) || !ReadTrueTypeU16(name, 4, &stringsAt)) return FALSE;
  ULONG faceLength = 0;
  while (faceName[faceLength]) ++faceLength;
  for (ULONG index = 0; index < count; ++index) {
    // The records start after a 6-byte header and take 12 bytes each. Encoding and language are
    // not read, so a name in one of several languages is enough for a match.
    ULONG record = 6 + index * 12;
    USHORT platform, nameId, length, offset;
    if (!ReadTrueTypeU16(name, record, &platform) || !ReadTrueTypeU16(name, record + 6, &nameId) ||
        !ReadTrueTypeU16(name, record + 8, &length) ||
        !ReadTrueTypeU16(name, record + 10, &offset)) {
      return FALSE;
    }
    // Name 1 is the family name and name 4 the full name, so either identifies the font.
    if (platform != kPlatformMicrosoft || (nameId != 1 && nameId != 4)) continue;
    TrueTypeSpan text = TrueTypeSubspan(name, ULONG(stringsAt) + offset, length);
    // Record lengths are in bytes and the face name is counted in 16-bit units: a 5-letter name
    // needs a 10-byte record. The comparison is exact, including case. A string outside the table
    // skips only its record.
    if (!text.data || length != faceLength * 2) continue;
    ULONG at = 0;
    USHORT unit;
    while (at < faceLength && ReadTrueTypeU16(text, at * 2, &unit) && unit == faceName[at]) ++at;
    if (at == faceLength) return TRUE;
  }
  return FALSE;
}

BOOL ParseTrueTypeImage(const BYTE* file, ULONG fileSize, const WCHAR* faceName,
                        TrueTypeFont** font) {
  *font = nullptr;
  // The parsed font points into these bytes and does not copy them, so the file must stay in
  // memory, unchanged, as long as the font is used.
  TrueTypeSpan whole = {file, fileSize};
  ULONG fontOffset;
  if (!file || !ChooseCollectionFont(whole, faceName, &fontOffset)) return FALSE;
  TrueTypeOffsetTable offsetTable;
  if (!ReadTrueTypeU32(whole, fontOffset, &offsetTable.version) ||
      !ReadTrueTypeU16(whole, fontOffset + 4, &offsetTable.numTables) ||
      !ReadTrueTypeU16(whole, fontOffset + 6, &offsetTable.searchRange) ||
      !ReadTrueTypeU16(whole, fontOffset + 8, &offsetTable.entrySelector) ||
      !ReadTrueTypeU16(whole, fontOffset + 10, &offsetTable.rangeShift)) {
    return FALSE;
  }
  // Only TrueType outlines can be downloaded.
  if (offsetTable.version != 0x00010000 && offsetTable.version != TrueTypeTag("true")) {
    return FALSE;
  }
  ULONG directoryAt = fontOffset + kOffsetTableSize;
  // With the whole directory checked here, the reads in the loop below cannot run past the file,
  // and their results need no test.
  if (!TrueTypeSubspan(whole, directoryAt, offsetTable.numTables * kDirectoryEntrySize).data) {
    return FALSE;
  }
  // One block holds the font and, right behind it, its directory, so a single free releases both.
  auto* parsed = static_cast<TrueTypeFont*>(
      pdlAlloc(sizeof(TrueTypeFont) + offsetTable.numTables * sizeof(TrueTypeTableEntry)));
  if (!parsed) return FALSE;
  // Clears the font only; the loop fills every directory entry. The zero tags mark table positions
  // not yet taken, and the zero lengths mark absent tables.
  memset(parsed, 0, sizeof *parsed);
  parsed->file = file;
  parsed->fileSize = fileSize;
  parsed->fontOffset = fontOffset;
  parsed->offsetTable = offsetTable;
  auto* directory = reinterpret_cast<TrueTypeTableEntry*>(parsed + 1);
  parsed->directory = directory;
  for (ULONG index = 0; index < offsetTable.numTables; ++index) {
    TrueTypeTableEntry& entry = directory[index];
    ULONG at = directoryAt + index * kDirectoryEntrySize;
    ReadTrueTypeU32(whole, at, &entry.tag);
    ReadTrueTypeU32(whole, at + 4, &entry.checksum);
    ReadTrueTypeU32(whole, at + 8, &entry.offset);
    ReadTrueTypeU32(whole, at + 12, &entry.length);
    for (ULONG table = 0; table < kTrueTypeTableCount; ++table) {
      // The first entry of a tag counts.
      if (entry.tag == kTableTags[table] && parsed->tables[table].tag == 0) {
        parsed->tables[table] = entry;
      }
    }
  }
  BOOL usable = TRUE;
  for (ULONG table : kRequiredTables) usable = usable && TrueTypeTableData(parsed, table).data;
  TrueTypeHead head;
  USHORT glyphCount = 0;
  // The order of the chain matters: `head` is uninitialized until ReadTrueTypeHead succeeds, and
  // the terms after it are skipped otherwise. Format 0 has 16-bit glyph locations and format 1 has
  // 32-bit ones. The glyph count is at offset 4 of maxp.
  usable = usable && ReadTrueTypeHead(parsed, &head) && head.indexToLocFormat >= 0 &&
           head.indexToLocFormat <= 1 &&
           ReadTrueTypeU16(TrueTypeTableData(parsed, kTableMaxp), 4, &glyphCount) &&
           glyphCount != 0;
  parsed->locaFormat = usable ? ULONG(head.indexToLocFormat) : 0;
  parsed->glyphCount = glyphCount;
  // The cmap comes last, because its choice is written into the parsed font. Either failure
  // releases the font, and the caller's pointer remains null.
  if (!usable || !ChooseCmapSubtable(parsed)) {
    FreeTrueTypeFont(parsed);
    return FALSE;
  }
  *font = parsed;
  return TRUE;
}

void FreeTrueTypeFont(TrueTypeFont* font) { pdlFree(font); }

// ---------------------------------------------------------------------------------------------
// Glyphs

BOOL LookupTrueTypeGlyph(const TrueTypeFont* font, ULONG code, ULONG* glyph) {
  if (!font) return FALSE;
  // FALSE covers a null font, an unsupported format, an unmapped code, and a glyph number beyond
  // the font's count. The output is written on success only.
  TrueTypeSpan subtable = ChosenSubtable(font);
  USHORT format;
  if (!ReadTrueTypeU16(subtable, 0, &format)) return FALSE;
  ULONG found = 0;
  Format4 table;
  if (format == 4 && ReadFormat4(font, &table)) {
    found = LookupFormat4(table, code);
  } else if (format == 2) {
    found = LookupFormat2(subtable, code);
  }
  if (found == 0 || found >= font->glyphCount) return FALSE;
  *glyph = found;
  return TRUE;
}

BOOL TrueTypeGlyphData(const TrueTypeFont* font, ULONG glyph, TrueTypeSpan* data) {
  if (!font || glyph >= font->glyphCount) return FALSE;
  TrueTypeSpan loca = TrueTypeTableData(font, kTableLoca);
  ULONG start, end;
  if (font->locaFormat == 0) {
    USHORT first, next;
    // Each glyph ends where the next one starts, so two neighbouring locations are read. The short
    // form stores halved offsets: 50 and 80 mean bytes 100 to 160 of glyf, 60 bytes of data.
    if (!ReadTrueTypeU16(loca, glyph * 2, &first) || !ReadTrueTypeU16(loca, glyph * 2 + 2, &next)) {
      return FALSE;
    }
    start = ULONG(first) * 2;
    end = ULONG(next) * 2;
  } else if (!ReadTrueTypeU32(loca, glyph * 4, &start) ||
             !ReadTrueTypeU32(loca, glyph * 4 + 4, &end)) {
    return FALSE;
  }
  // Equal offsets are the normal form of a glyph without an outline, such as a space. It gives
  // FALSE like damaged data does, and callers cannot tell the two apart.
  if (end <= start) return FALSE;
  TrueTypeSpan found = TrueTypeSubspan(TrueTypeTableData(font, kTableGlyf), start, end - start);
  if (!found.data) return FALSE;
  *data = found;
  return TRUE;
}

BOOL TrueTypeGlyphAdvance(const TrueTypeFont* font, ULONG glyph, USHORT* advance) {
  USHORT longMetrics;
  if (!font || glyph >= font->glyphCount ||
      !ReadTrueTypeU16(TrueTypeTableData(font, kTableHhea), 34, &longMetrics) || longMetrics == 0) {
    return FALSE;
  }
  // Only the first longMetrics glyphs have an advance of their own; later ones share the last.
  // With 3 metrics, glyph 5 uses metric 2, at byte 8, as each metric is an advance and a side
  // bearing of 2 bytes each.
  ULONG metric = glyph < longMetrics ? glyph : longMetrics - 1u;
  return ReadTrueTypeU16(TrueTypeTableData(font, kTableHmtx), metric * 4, advance);
}

BOOL WalkTrueTypeComponents(const TrueTypeFont* font, ULONG glyph, TrueTypeComponentVisitor visitor,
                            void* context) {
  // The starting glyph itself is not reported to the visitor. Its direct components have depth 1,
  // and a simple glyph gives TRUE with no visit.
  ULONG path[kTrueTypeComponentDepth];
  return font && WalkComponentsBelow(font, glyph, path, 0, visitor, context);
}

BOOL WalkTrueTypeCodes(const TrueTypeFont* font, ULONG defaultCode, ULONG breakCode,
                       TrueTypeCodeVisitor visitor, void* context) {
  Format4 table;
  // Only format 4 can be walked, so a font with a format 2 subtable answers lookups but fails
  // here. FALSE also results when the visitor stops the walk.
  if (!font || !ReadFormat4(font, &table)) return FALSE;
  // The default and break characters in code order, each once.
  ULONG special[2] = {defaultCode < breakCode ? defaultCode : breakCode,
                      defaultCode < breakCode ? breakCode : defaultCode};
  ULONG specialCount = special[0] == special[1] ? 1 : 2;
  ULONG nextSpecial = 0;
  // Codes above `next - 1` are still to come; segments out of order cannot visit a code twice.
  ULONG next = 0;
  auto visit = [&](ULONG code, ULONG glyph) -> BOOL {
    // Before a code is reported, a special character that the segments passed over is reported
    // with glyph 0, which keeps the order ascending. With default 0x1F unmapped and a segment
    // starting at 0x20, 0x1F comes first. A special equal to the code is only stepped over, since
    // the code's own visit below covers it.
    for (; nextSpecial < specialCount && special[nextSpecial] <= code; ++nextSpecial) {
      if (special[nextSpecial] < code && special[nextSpecial] >= next &&
          !visitor(context, special[nextSpecial], 0)) {
        return FALSE;
      }
    }
    BOOL isSpecial = code == defaultCode || code == breakCode;
    if (glyph >= font->glyphCount) glyph = 0;
    // Codes without a glyph are dropped unless they are the default or break character. A glyph
    // number outside the font was just turned into 0 and counts as none.
    if ((glyph != 0 || isSpecial) && !visitor(context, code, glyph)) return FALSE;
    next = code + 1;
    return TRUE;
  };
  for (ULONG segment = 0; segment < table.segments; ++segment) {
    Format4Segment fields = ReadFormat4Segment(table, segment);
    // Starting at `next` skips what an earlier, overlapping segment already covered. The counter
    // must be wider than 16 bits: a segment may end at 0xFFFF, and a 16-bit counter would wrap to
    // 0 and loop forever.
    for (ULONG code = fields.start > next ? fields.start : next; code <= fields.end; ++code) {
      if (!visit(code, Format4SegmentGlyph(table, fields, code))) return FALSE;
    }
  }
  // Special characters beyond the last segment are still due. Those above 0xFFFF cannot be
  // expressed in format 4 and are left out.
  for (; nextSpecial < specialCount; ++nextSpecial) {
    if (special[nextSpecial] >= next && special[nextSpecial] <= 0xFFFF &&
        !visitor(context, special[nextSpecial], 0)) {
      return FALSE;
    }
  }
  return TRUE;
}

BOOL ReverseLookupTrueTypeGlyph(const TrueTypeFont* font, ULONG glyph, ULONG defaultCode,
                                ULONG breakCode, ULONG* code, ULONG* position) {
  // Glyph 0 stands for "no glyph" in the walk.
  if (glyph == 0) return FALSE;
  ReverseLookup lookup = {glyph, 0, FALSE, 0, 0};
  // The position is the number of codes visited earlier, unmapped special characters included. If
  // 0x1F (default, unmapped), 0x20 and 0x21 are visited first, the glyph of 0x21 has position 2.
  // Each call walks from the start; BuildTrueTypeReverseMap suits many lookups better.
  WalkTrueTypeCodes(font, defaultCode, breakCode, VisitReverseLookup, &lookup);
  if (!lookup.found) return FALSE;
  *code = lookup.code;
  *position = lookup.position;
  return TRUE;
}

BOOL BuildTrueTypeReverseMap(const TrueTypeFont* font, ULONG defaultCode, ULONG breakCode,
                             TrueTypeReverseMap* map) {
  *map = {};
  // A missing font is no failure: the map stays empty and its lookups find nothing. FALSE means
  // only that memory ran out. An earlier map is overwritten, not released, so the caller must free
  // it first.
  if (!font || font->glyphCount == 0) return TRUE;
  auto* entries = static_cast<TrueTypeReverseEntry*>(
      pdlAlloc(font->glyphCount * ULONG(sizeof(TrueTypeReverseEntry))));
  if (!entries) return FALSE;
  for (ULONG glyph = 0; glyph < font->glyphCount; ++glyph) {
    // The marker tells VisitReverseMap that the glyph has no code yet, and tells the lookup that
    // it never got one.
    entries[glyph] = {0, kNoReversePosition};
  }
  *map = {font->glyphCount, entries};
  ReverseMapFill fill{map, 0};
  // The result is ignored on purpose of the contract: a font that cannot be walked leaves every
  // entry marked as unused. The map had to be set before, because the visitor reads its count and
  // entries.
  WalkTrueTypeCodes(font, defaultCode, breakCode, VisitReverseMap, &fill);
  return TRUE;
}

void FreeTrueTypeReverseMap(TrueTypeReverseMap* map) {
  pdlFree(map->entries);
  *map = {};
}

BOOL LookupTrueTypeReverseMap(const TrueTypeReverseMap& map, ULONG glyph, ULONG* code,
                              ULONG* position) {
  // The range test must come before the entry is touched; in an empty map the count is 0, so the
  // null entries are never read.
  if (glyph == 0 || glyph >= map.glyphCount || map.entries[glyph].position == kNoReversePosition) {
    return FALSE;
  }
  *code = map.entries[glyph].code;
  *position = map.entries[glyph].position;
  return TRUE;
}

// ---------------------------------------------------------------------------------------------
// Table fields

BOOL ReadTrueTypePclt(const TrueTypeFont* font, TrueTypePclt* pclt) {
  TrueTypeSpan table = TrueTypeTableData(font, kTablePclt);
  // An absent table has length 0 and fails here too. The test covers each offset used below, so
  // the direct reads of `table.data` stay inside the table.
  if (table.length < 54) return FALSE;
  // Version 1.0 is stored as 00 01 00 00 in the standard byte order. The bytes 00 00 01 00 are the
  // same number written little-endian, so the table's other numbers are swapped as well. Byte
  // strings and single-byte fields have no order and are taken as stored.
  BOOL little = table.data[0] == 0 && table.data[1] == 0 && table.data[2] == 1 &&
                table.data[3] == 0;
  pclt->version = ReadOrdered32(table, 0, little);
  pclt->fontNumber = ReadOrdered32(table, 4, little);
  pclt->pitch = ReadOrdered16(table, 8, little);
  pclt->xHeight = ReadOrdered16(table, 10, little);
  pclt->style = ReadOrdered16(table, 12, little);
  pclt->typeFamily = ReadOrdered16(table, 14, little);
  pclt->capHeight = ReadOrdered16(table, 16, little);
  pclt->symbolSet = ReadOrdered16(table, 18, little);
  CopyBytes(pclt->typeface, table, 20, sizeof pclt->typeface);
  CopyBytes(pclt->characterComplement, table, 36, sizeof pclt->characterComplement);
  CopyBytes(pclt->fileName, table, 44, sizeof pclt->fileName);
  pclt->strokeWeight = CHAR(table.data[50]);
  pclt->widthType = CHAR(table.data[51]);
  pclt->serifStyle = table.data[52];
  return TRUE;
}

BOOL ReadTrueTypeOs2(const TrueTypeFont* font, TrueTypeOs2* os2) {
  TrueTypeSpan table = TrueTypeTableData(font, kTableOs2);
  // The minimum length covers the last field read, at 72, so the reads that follow need no test of
  // their own.
  if (table.length < 78) return FALSE;
  ReadTrueTypeS16(table, 2, &os2->xAvgCharWidth);
  ReadTrueTypeU16(table, 4, &os2->usWeightClass);
  CopyBytes(os2->panose, table, 32, sizeof os2->panose);
  ReadTrueTypeS16(table, 72, &os2->sTypoLineGap);
  return TRUE;
}

BOOL ReadTrueTypeHead(const TrueTypeFont* font, TrueTypeHead* head) {
  TrueTypeSpan table = TrueTypeTableData(font, kTableHead);
  if (table.length < 54) return FALSE;
  ULONG revision;
  ReadTrueTypeU32(table, 4, &revision);
  // The revision is a signed 16.16 fixed-point number, read as raw bits and then reinterpreted.
  head->fontRevision = LONG(revision);
  ReadTrueTypeU16(table, 18, &head->unitsPerEm);
  ReadTrueTypeS16(table, 36, &head->xMin);
  ReadTrueTypeS16(table, 38, &head->yMin);
  ReadTrueTypeS16(table, 40, &head->xMax);
  ReadTrueTypeS16(table, 42, &head->yMax);
  ReadTrueTypeS16(table, 50, &head->indexToLocFormat);
  return TRUE;
}

ULONG ReadTrueTypeVdmxGroup(const TrueTypeFont* font, BYTE* out, ULONG capacity) {
  // Returns the size of the group, or 0 when there is no usable one. A caller can pass a null
  // buffer to learn the size, then call again with enough room.
  TrueTypeSpan table = TrueTypeTableData(font, kTableVdmx);
  USHORT ratios;
  if (!ReadTrueTypeU16(table, 4, &ratios)) return 0;
  for (ULONG ratio = 0; ratio < ratios; ++ratio) {
    BYTE x, yStart, yEnd;
    ULONG at = 6 + ratio * 4;
    if (!ReadTrueTypeU8(table, at + 1, &x) || !ReadTrueTypeU8(table, at + 2, &yStart) ||
        !ReadTrueTypeU8(table, at + 3, &yEnd)) {
      return 0;
    }
    // The group must suit square pixels: either the ratio range includes 1:1, or all three values
    // are 0, which stands for every ratio. The first match is used.
    BOOL unitRatio = x == 1 && yStart <= 1 && yEnd >= 1;
    BOOL anyRatio = x == 0 && yStart == 0 && yEnd == 0;
    if (!unitRatio && !anyRatio) continue;
    USHORT groupAt, records;
    BYTE first, last;
    // The group offsets follow the 4-byte ratio records, one word per ratio. With 2 ratios, the
    // offset for ratio 1 is at 6 + 8 + 2 = 16; it counts from the start of the table.
    if (!ReadTrueTypeU16(table, 6 + ratios * 4 + ratio * 2, &groupAt) ||
        !ReadTrueTypeU16(table, groupAt, &records) ||
        !ReadTrueTypeU8(table, groupAt + 2u, &first) ||
        !ReadTrueTypeU8(table, groupAt + 3u, &last)) {
      return 0;
    }
    TrueTypeSpan entries = TrueTypeSubspan(table, groupAt + 4u, records * 6u);
    if (!entries.data) return 0;
    ULONG size = 4 + records * 6u;
    // Nothing is written when the buffer is too small, and the returned size exceeds the capacity,
    // which is how the caller can tell.
    if (!out || capacity < size) return size;
    // Words go out in the host's byte order, not in the file's, so the group cannot be copied in
    // one piece. Ten records take 4 + 60 = 64 bytes, written as 30 converted words after the
    // 4-byte header.
    memcpy(out, &records, 2);
    out[2] = first;
    out[3] = last;
    for (ULONG record = 0; record < records * 3u; ++record) {
      USHORT value = 0;
      ReadTrueTypeU16(entries, record * 2, &value);
      memcpy(out + 4 + record * 2, &value, 2);
    }
    return size;
  }
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Record level

BOOL ParseTrueTypeFile(PclPdev* device, SoftFontRecord* record, const WCHAR* faceName) {
  record->owner = device;
  // The record keeps the build it has when there is no device or the device supplies none.
  if (device && device->softFonts.build) record->build = device->softFonts.build;
  // A record can be parsed again: the old font is released and the pointer cleared before the new
  // attempt, so a failure leaves neither a stale font nor stale encodings.
  FreeTrueTypeFont(record->trueType);
  record->trueType = nullptr;
  record->encodings = 0;
  if (!ParseTrueTypeImage(record->fontFile, record->fontFileSize, faceName, &record->trueType)) {
    return FALSE;
  }
  record->encodings = record->trueType->encodings;
  return TRUE;
}

BOOL LookupGlyph(const SoftFontRecord* record, ULONG code, ULONG* glyph) {
  LONG bias = record->metrics ? record->metrics->lCharBias : 0;
  // Symbol fonts keep their characters in a shifted range. With a bias of 0xF000, code 0x41 is
  // looked up as 0xF041, while 0xF041 itself is above the bias and passes unchanged.
  if (bias > 0 && code <= ULONG(bias)) code += ULONG(bias);
  return LookupTrueTypeGlyph(record->trueType, code, glyph);
}

ULONG RemapSymbolGlyph(SoftFontRecord* record, ULONG handle, WCHAR character) {
  USHORT oemCodePage, ansiCodePage;
  EngGetCurrentCodePage(&oemCodePage, &ansiCodePage);
  ULONG glyph = handle;
  BOOL found = FALSE;
  // Code page 1255 is the Hebrew one. There the character's byte in that code page is tried as the
  // code, before the handle is.
  if (ansiCodePage == 1255 && character != kNoRunCharacter) {
    CHAR byte;
    ULONG written = 0;
    EngUnicodeToMultiByteN(&byte, 1, &written, &character, sizeof character);
    // The cast to BYTE keeps values from 0x80 up positive; a sign-extended byte would become a
    // huge code and never be found.
    found = written == 1 && LookupGlyph(record, BYTE(byte), &glyph);
  }
  // The handle is next tried as a character code, and if that finds nothing it is returned as it
  // came.
  if (!found && !LookupGlyph(record, handle, &glyph)) glyph = handle;
  // The flag is only ever set here, so it records that at least one glyph of the font was
  // remapped.
  if (glyph != handle) record->codeChanged = 1;
  return glyph;
}
