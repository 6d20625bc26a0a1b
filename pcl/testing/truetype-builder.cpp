// The test font builder: sfnt files laid out as the format defines them, tables sorted by tag and
// aligned to 4 bytes, with their checksums.
#include "pcl/testing/truetype-builder.h"

#include <algorithm>
#include <utility>

namespace {

// Flag bits of a composite glyph's component record. The first marks the two arguments as an
// offset, the second says that another component follows.
constexpr USHORT kComponentArgsAreXYValues = 0x0002;
constexpr USHORT kComponentMore = 0x0020;

// Writes the low 16 bits, high byte first, and drops what lies above them. Callers rely on this
// for negative values cast to USHORT and for the halves Put32 passes in.
void Put16(std::vector<BYTE>& out, ULONG value) {
  out.push_back(BYTE(value >> 8));
  out.push_back(BYTE(value));
}
void Put32(std::vector<BYTE>& out, ULONG value) {
  Put16(out, value >> 16);
  Put16(out, value & 0xFFFF);
}
void PadTo4(std::vector<BYTE>& out) {
  while (out.size() % 4) out.push_back(0);
}
std::vector<BYTE> Zeros(size_t size) { return std::vector<BYTE>(size, 0); }

// Adds the table up as big-endian 32-bit words. Bytes missing from the last word count as zero, so
// the sum is the same before and after padding: a tail of 01 02 adds 0x01020000.
ULONG Checksum(const std::vector<BYTE>& table) {
  ULONG sum = 0;
  for (size_t at = 0; at < table.size(); at += 4) {
    ULONG word = 0;
    for (size_t byte = 0; byte < 4; ++byte) {
      word = word << 8 | (at + byte < table.size() ? table[at + byte] : 0);
    }
    sum += word;
  }
  return sum;
}

// searchRange, entrySelector and rangeShift for `count` units of `unitSize` bytes.
void PutSearchFields(std::vector<BYTE>& out, ULONG count, ULONG unitSize) {
  // Finds the largest power of two that fits in count. For 10 units of 16 bytes that is 8, which
  // gives a searchRange of 128, an entrySelector of 3 and a rangeShift of 160 - 128 = 32.
  ULONG power = 1, selector = 0;
  while (power * 2 <= count) {
    power *= 2;
    ++selector;
  }
  Put16(out, power * unitSize);
  Put16(out, selector);
  Put16(out, count * unitSize - power * unitSize);
}

// A position past the end reads as 0, here and in Read16, so a cut-off directory gives zero fields
// instead of a read outside the vector.
ULONG Read32(const std::vector<BYTE>& file, size_t at) {
  if (at + 4 > file.size()) return 0;
  return ULONG(file[at]) << 24 | ULONG(file[at + 1]) << 16 | ULONG(file[at + 2]) << 8 |
         file[at + 3];
}
USHORT Read16(const std::vector<BYTE>& file, size_t at) {
  if (at + 2 > file.size()) return 0;
  return USHORT(file[at] << 8 | file[at + 1]);
}

// Packs four characters high byte first. A shorter tag is filled up with spaces and a longer one
// is cut to four.
ULONG TagValue(const std::string& tag) {
  ULONG value = 0;
  for (size_t at = 0; at < 4; ++at) value = value << 8 | BYTE(at < tag.size() ? tag[at] : ' ');
  return value;
}

// Both ends are inclusive, and glyphs[i] belongs to code start + i.
struct Segment {
  ULONG start, end;
  std::vector<USHORT> glyphs;
};

// Runs of consecutive codes.
std::vector<Segment> Segments(const std::map<ULONG, USHORT>& codes, ULONG limit) {
  // The map hands out codes in ascending order, so comparing with the last segment is enough.
  // Codes mapped to glyph 0 are left out and split a run: 0x41, 0x42 and 0x44 give two segments.
  std::vector<Segment> segments;
  for (const auto& [code, glyph] : codes) {
    if (code > limit || glyph == 0) continue;
    if (segments.empty() || segments.back().end + 1 != code) {
      segments.push_back({code, code, {}});
    }
    segments.back().end = code;
    segments.back().glyphs.push_back(glyph);
  }
  return segments;
}

std::vector<BYTE> BuildFormat4(const std::map<ULONG, USHORT>& codes) {
  // The limit keeps 0xFFFF out of the ordinary segments, because format 4 needs a closing segment
  // for exactly that code.
  std::vector<Segment> segments = Segments(codes, 0xFFFE);
  segments.push_back({0xFFFF, 0xFFFF, {0}});
  ULONG count = ULONG(segments.size());
  // Segments whose glyphs follow their codes use a delta; the others the glyph index array.
  std::vector<SHORT> deltas(count, 0);
  std::vector<bool> useArray(count, false);
  // Leaves out the closing segment, whose delta is set below. A segment whose glyphs all keep one
  // distance from their codes stores it: glyph 3 at code 0x41 gives 3 - 65 = -62. Keeping the low
  // 16 bits of the delta is enough, since readers add it modulo 65536.
  for (ULONG index = 0; index + 1 < count; ++index) {
    const Segment& segment = segments[index];
    LONG delta = LONG(segment.glyphs[0]) - LONG(segment.start);
    for (ULONG at = 0; at < segment.glyphs.size(); ++at) {
      if (LONG(segment.glyphs[at]) - LONG(segment.start + at) != delta) useArray[index] = true;
    }
    if (!useArray[index]) deltas[index] = SHORT(delta);
  }
  // 0xFFFF + 1 wraps to 0, so the closing code maps to the missing glyph.
  deltas[count - 1] = 1;
  std::vector<BYTE> out;
  Put16(out, 4);
  Put16(out, 0);  // length, below
  Put16(out, 0);  // language
  // The segment count is stored doubled, and the search fields count units of 2 bytes to match the
  // arrays that follow.
  Put16(out, count * 2);
  PutSearchFields(out, count, 2);
  for (const Segment& segment : segments) Put16(out, segment.end);
  // The reserved word that the format puts between the end codes and the start codes.
  Put16(out, 0);
  for (const Segment& segment : segments) Put16(out, segment.start);
  for (SHORT delta : deltas) Put16(out, USHORT(delta));
  size_t rangeOffsets = out.size();
  ULONG arrayEntries = 0;
  for (ULONG index = 0; index < count; ++index) {
    if (!useArray[index]) {
      Put16(out, 0);
      continue;
    }
    size_t field = rangeOffsets + index * 2;
    size_t target = rangeOffsets + count * 2 + arrayEntries * 2;
    // The offset counts from the field that holds it, not from the start of the table. With 3
    // segments, where the second is the first to use the array, the field is 2 bytes into the
    // offsets and the target 6, so 4 is stored.
    Put16(out, ULONG(target - field));
    arrayEntries += ULONG(segments[index].glyphs.size());
  }
  // Writes the glyphs in the same segment order in which the offsets above reserved their places;
  // another order would send lookups to the wrong glyphs.
  for (ULONG index = 0; index < count; ++index) {
    if (!useArray[index]) continue;
    for (USHORT glyph : segments[index].glyphs) Put16(out, glyph);
  }
  // Fills in the length now that the size is known. The field has 16 bits.
  out[2] = BYTE(out.size() >> 8);
  out[3] = BYTE(out.size());
  return out;
}

std::vector<BYTE> BuildFormat2(const std::map<ULONG, USHORT>& codes) {
  // Subheader 0 holds the single bytes, one subheader of 256 entries per lead byte.
  std::vector<ULONG> leads;
  for (const auto& [code, glyph] : codes) {
    if (code >= 0x100 && code <= 0xFFFF && glyph &&
        std::find(leads.begin(), leads.end(), code >> 8) == leads.end()) {
      leads.push_back(code >> 8);
    }
  }
  // Array 0 serves the single bytes, and array n + 1 serves the lead byte at leads[n].
  std::vector<std::vector<USHORT>> arrays(leads.size() + 1, std::vector<USHORT>(256, 0));
  for (const auto& [code, glyph] : codes) {
    if (code < 0x100) {
      // A byte that serves as a lead byte can't be a character of its own as well, so its
      // single-byte mapping is dropped.
      if (std::find(leads.begin(), leads.end(), code) == leads.end()) arrays[0][code] = glyph;
    } else if (code <= 0xFFFF) {
      size_t lead = std::find(leads.begin(), leads.end(), code >> 8) - leads.begin();
      arrays[lead + 1][code & 0xFF] = glyph;
    }
  }
  std::vector<BYTE> out;
  Put16(out, 2);
  Put16(out, 0);  // length, below
  Put16(out, 0);
  for (ULONG high = 0; high < 256; ++high) {
    size_t lead = std::find(leads.begin(), leads.end(), high) - leads.begin();
    // A key is the subheader's index times 8, the size of a subheader. Key 0 marks a byte that
    // stands alone.
    Put16(out, lead < leads.size() ? ULONG(lead + 1) * 8 : 0);
  }
  size_t subheaders = out.size();
  size_t arraysAt = subheaders + arrays.size() * 8;
  for (size_t index = 0; index < arrays.size(); ++index) {
    // A first code of 0 with 256 entries covers all second bytes, so the arrays need no trimming.
    // Unmapped entries stay glyph 0.
    Put16(out, 0);    // firstCode
    Put16(out, 256);  // entryCount
    Put16(out, 0);    // idDelta
    size_t field = subheaders + index * 8 + 6;
    // This offset also counts from its own field. With two subheaders, the first field is 6 bytes
    // in and its array 16, giving 10; the second gives 16 + 512 - 14 = 514.
    Put16(out, ULONG(arraysAt + index * 512 - field));
  }
  for (const auto& array : arrays) {
    for (USHORT glyph : array) Put16(out, glyph);
  }
  out[2] = BYTE(out.size() >> 8);
  out[3] = BYTE(out.size());
  return out;
}

// Format 12: sequential groups of 32-bit codes.
std::vector<BYTE> BuildFormat12(const std::map<ULONG, USHORT>& codes) {
  std::vector<std::pair<ULONG, ULONG>> groups;  // {start code, glyph} with its end below
  std::vector<ULONG> ends;
  for (const auto& [code, glyph] : codes) {
    if (glyph == 0) continue;
    // A group grows only while code and glyph both go up by one. 0x41 to glyph 3 and 0x42 to glyph
    // 4 share a group; 0x43 to glyph 9 opens another.
    if (!groups.empty() && ends.back() + 1 == code &&
        groups.back().second + (code - groups.back().first) == glyph) {
      ends.back() = code;
      continue;
    }
    groups.push_back({code, glyph});
    ends.push_back(code);
  }
  std::vector<BYTE> out;
  Put16(out, 12);
  Put16(out, 0);
  // Format 12 has a 32-bit length, known in advance: 16 bytes of header and 12 for each group, so
  // 40 for two groups.
  Put32(out, ULONG(16 + 12 * groups.size()));
  Put32(out, 0);  // language
  Put32(out, ULONG(groups.size()));
  for (size_t index = 0; index < groups.size(); ++index) {
    Put32(out, groups[index].first);
    Put32(out, ends[index]);
    Put32(out, groups[index].second);
  }
  return out;
}

}  // namespace

// Starts with one full metric per glyph; LongMetrics can lower that count later.
TrueTypeBuilder::TrueTypeBuilder(USHORT glyphCount)
    : glyphCount_(glyphCount), longMetrics_(glyphCount) {}

// A second mapping of the same code replaces the first. All cmap subtables are built from this one
// map, whatever their format.
TrueTypeBuilder& TrueTypeBuilder::Map(ULONG code, USHORT glyph) {
  codes_[code] = glyph;
  return *this;
}

// Glyphs count up with the codes: from 0x41 to 0x5A starting at glyph 3, the last code gets glyph
// 28.
TrueTypeBuilder& TrueTypeBuilder::MapRange(ULONG first, ULONG last, USHORT firstGlyph) {
  for (ULONG code = first; code <= last; ++code) codes_[code] = USHORT(firstGlyph + code - first);
  return *this;
}

TrueTypeBuilder& TrueTypeBuilder::Cmaps(std::vector<TrueTypeTestCmap> subtables) {
  cmaps_ = std::move(subtables);
  return *this;
}

// Stores a replacement of no bytes, which BuildGlyph returns in place of the triangle. The glyph's
// two loca entries are then equal, the mark of a glyph without an outline.
TrueTypeBuilder& TrueTypeBuilder::Empty(USHORT glyph) {
  glyphs_[glyph] = {};
  return *this;
}

TrueTypeBuilder& TrueTypeBuilder::Composite(USHORT glyph,
                                            std::vector<TrueTypeTestComponent> components) {
  // The bytes are made here and not in Build, so they carry the box set at this moment. Call Box
  // first if the composite should have it.
  std::vector<BYTE> data;
  Put16(data, 0xFFFF);  // numberOfContours -1
  for (SHORT value : box_) Put16(data, USHORT(value));
  for (size_t index = 0; index < components.size(); ++index) {
    const TrueTypeTestComponent& component = components[index];
    // The arguments are marked as offsets whatever the caller's flags say, and "more" is set on
    // each component but the last. The caller's flags still choose the argument size and the scale
    // form.
    USHORT flags = USHORT(component.flags | kComponentArgsAreXYValues);
    if (index + 1 < components.size()) flags |= kComponentMore;
    Put16(data, flags);
    Put16(data, component.glyph);
    if (flags & kComponentArgsAreWords) {
      Put16(data, 10);
      Put16(data, 20);
    } else {
      data.push_back(10);
      data.push_back(20);
    }
    // The number of scale values must agree with the flags, as a reader finds the next component
    // by stepping over them. If several scale flags are set, the largest form wins.
    int scales = (flags & kComponentTwoByTwo)  ? 4
                 : (flags & kComponentXYScale) ? 2
                 : (flags & kComponentScale)   ? 1
                                               : 0;
    for (int scale = 0; scale < scales; ++scale) Put16(data, 0x4000);  // 1.0 in 2.14
  }
  glyphs_[glyph] = std::move(data);
  return *this;
}

// Takes the bytes as they are, with no check, so a test can plant glyph data of its choice.
TrueTypeBuilder& TrueTypeBuilder::GlyphBytes(USHORT glyph, std::vector<BYTE> bytes) {
  glyphs_[glyph] = std::move(bytes);
  return *this;
}

TrueTypeBuilder& TrueTypeBuilder::UnitsPerEm(USHORT unitsPerEm) {
  unitsPerEm_ = unitsPerEm;
  return *this;
}

// Build uses these four values for head's box and takes hhea's ascender and descender from yMax
// and yMin. A composite copies them when it is added.
TrueTypeBuilder& TrueTypeBuilder::Box(SHORT xMin, SHORT yMin, SHORT xMax, SHORT yMax) {
  box_[0] = xMin;
  box_[1] = yMin;
  box_[2] = xMax;
  box_[3] = yMax;
  return *this;
}

TrueTypeBuilder& TrueTypeBuilder::FontRevision(LONG fixed) {
  fontRevision_ = fixed;
  return *this;
}

// Takes effect for glyphs below the long metrics count; hmtx has no advance for the others.
TrueTypeBuilder& TrueTypeBuilder::Advance(USHORT glyph, USHORT advance) {
  advances_[glyph] = advance;
  return *this;
}

// Sets the count in hhea and the shape of hmtx together. From this glyph on, hmtx holds just the
// side bearing.
TrueTypeBuilder& TrueTypeBuilder::LongMetrics(USHORT count) {
  longMetrics_ = count;
  return *this;
}

TrueTypeBuilder& TrueTypeBuilder::ShortLoca(bool shortOffsets) {
  shortLoca_ = shortOffsets;
  return *this;
}

TrueTypeBuilder& TrueTypeBuilder::Os2(SHORT xAvgCharWidth, SHORT sTypoLineGap,
                                      std::vector<BYTE> panose) {
  // A version 0 table is 78 bytes long. Fields not set here stay zero, and numbers are stored high
  // byte first.
  std::vector<BYTE> table = Zeros(78);
  table[1] = 0;  // version 0
  table[2] = BYTE(USHORT(xAvgCharWidth) >> 8);
  table[3] = BYTE(xAvgCharWidth);
  table[4] = 400 >> 8;  // usWeightClass
  table[5] = 400 & 0xFF;
  // Takes at most the 10 bytes the field has. A shorter list leaves the rest zero.
  for (size_t at = 0; at < 10 && at < panose.size(); ++at) table[32 + at] = panose[at];
  table[72] = BYTE(USHORT(sTypoLineGap) >> 8);
  table[73] = BYTE(sTypoLineGap);
  return Table("OS/2", std::move(table));
}

TrueTypeBuilder& TrueTypeBuilder::Name(const std::u16string& family,
                                       const std::u16string& fullName) {
  std::vector<std::pair<USHORT, std::u16string>> names = {{1, family}};
  if (!fullName.empty()) names.push_back({4, fullName});
  std::vector<BYTE> table, strings;
  Put16(table, 0);
  Put16(table, ULONG(names.size()));
  // Where the strings begin: 6 bytes of header plus 12 for each record, so 30 with both names.
  Put16(table, ULONG(6 + 12 * names.size()));
  for (const auto& [id, text] : names) {
    // Platform 3, encoding 1 and language 0x409 mark Windows Unicode strings in US English, which
    // is why the text is stored as big-endian UTF-16.
    Put16(table, 3);
    Put16(table, 1);
    Put16(table, 0x409);
    Put16(table, id);
    Put16(table, ULONG(text.size() * 2));
    // Offset within the string area, taken before this name's own characters are added.
    Put16(table, ULONG(strings.size()));
    for (char16_t unit : text) Put16(strings, unit);
  }
  table.insert(table.end(), strings.begin(), strings.end());
  return Table("name", std::move(table));
}

TrueTypeBuilder& TrueTypeBuilder::Pclt(ULONG fontNumber, USHORT xHeight, USHORT capHeight,
                                       USHORT style, CHAR strokeWeight, CHAR widthType,
                                       BYTE serifStyle, bool littleEndian) {
  // The two helpers swap the bytes of the numeric fields when littleEndian is set. Text and
  // single-byte fields go in unchanged. Either way the table comes to 54 bytes.
  std::vector<BYTE> table;
  auto put16 = [&](ULONG value) {
    if (littleEndian) {
      table.push_back(BYTE(value));
      table.push_back(BYTE(value >> 8));
    } else {
      Put16(table, value);
    }
  };
  auto put32 = [&](ULONG value) {
    if (littleEndian) {
      // The low half goes first, and put16 swaps the bytes inside each half, which gives a full
      // 32-bit reversal.
      put16(value & 0xFFFF);
      put16(value >> 16);
    } else {
      Put32(table, value);
    }
  };
  put32(0x00010000);  // version: 00 00 01 00 when stored little-endian
  put32(fontNumber);
  put16(500);  // pitch
  put16(xHeight);
  put16(style);
  put16(4);  // typeFamily
  put16(capHeight);
  put16(277);  // symbolSet
  // The name is padded with spaces to its fixed 16 bytes; a change of length would shift the
  // fields behind it.
  for (char letter : std::string("Test Face       ")) table.push_back(BYTE(letter));
  for (int at = 0; at < 8; ++at) table.push_back(0xFF);
  for (char letter : std::string("TEST00")) table.push_back(BYTE(letter));
  table.push_back(BYTE(strokeWeight));
  table.push_back(BYTE(widthType));
  table.push_back(serifStyle);
  table.push_back(0);
  return Table("PCLT", std::move(table));
}

TrueTypeBuilder& TrueTypeBuilder::Vdmx(std::vector<VdmxRatio> ratios) {
  std::vector<BYTE> table;
  Put16(table, 1);
  Put16(table, ULONG(ratios.size()));
  Put16(table, ULONG(ratios.size()));
  for (const VdmxRatio& ratio : ratios) {
    table.push_back(1);
    table.push_back(ratio.x);
    table.push_back(ratio.yStart);
    table.push_back(ratio.yEnd);
  }
  // The groups start after the header, the ratios and one 16-bit offset per ratio: 6 + 8 + 4 = 18
  // bytes for two ratios. The offsets are still to be written, so their size is added by hand.
  size_t groupsAt = table.size() + ratios.size() * 2;
  std::vector<BYTE> groups;
  for (const VdmxRatio& ratio : ratios) {
    Put16(table, ULONG(groupsAt + groups.size()));
    Put16(groups, ULONG(ratio.records.size()));
    // The size range comes from the first value of the first and last record, so records should be
    // given in ascending order. Without records both bounds are 0.
    groups.push_back(ratio.records.empty() ? 0 : BYTE(ratio.records.front()[0]));
    groups.push_back(ratio.records.empty() ? 0 : BYTE(ratio.records.back()[0]));
    for (const auto& record : ratio.records) {
      for (SHORT value : record) Put16(groups, USHORT(value));
    }
  }
  table.insert(table.end(), groups.begin(), groups.end());
  return Table("VDMX", std::move(table));
}

TrueTypeBuilder& TrueTypeBuilder::Table(const std::string& tag, std::vector<BYTE> bytes) {
  // Takes back an earlier Without for this tag, so the later of the two calls decides.
  removed_.erase(std::remove(removed_.begin(), removed_.end(), tag), removed_.end());
  extraTables_[tag] = std::move(bytes);
  return *this;
}

TrueTypeBuilder& TrueTypeBuilder::Padding(const std::string& tag, size_t size) {
  return Table(tag, Zeros(size));
}

TrueTypeBuilder& TrueTypeBuilder::Without(const std::string& tag) {
  // Drops a table the caller supplied and also keeps Build from putting in its own.
  extraTables_.erase(tag);
  removed_.push_back(tag);
  return *this;
}

TrueTypeBuilder& TrueTypeBuilder::Truncate(const std::string& tag, ULONG length) {
  // Applied in Build after replacements and removals, so it cuts supplied tables too, whatever the
  // order of the calls.
  truncated_[tag] = length;
  return *this;
}

TrueTypeBuilder& TrueTypeBuilder::DirectoryLength(const std::string& tag, ULONG length) {
  // Changes nothing but the length in the directory. The table's bytes, its checksum and the
  // offsets of later tables stay as they are.
  directoryLengths_[tag] = length;
  return *this;
}

std::vector<BYTE> TrueTypeBuilder::BuildGlyph(USHORT glyph) const {
  // A replacement counts even when it is empty, which is how Empty works.
  auto replaced = glyphs_.find(glyph);
  if (replaced != glyphs_.end()) return replaced->second;
  // A triangle of the glyph's own size, so that every glyph's data differs.
  std::vector<BYTE> data;
  // Glyph 5 is 105 wide and 205 high.
  SHORT width = SHORT(100 + glyph), height = SHORT(200 + glyph);
  Put16(data, 1);
  for (SHORT value : {SHORT(0), SHORT(0), width, height}) Put16(data, USHORT(value));
  Put16(data, 2);                                                // endPtsOfContours
  Put16(data, 0);                                                // instructionLength
  for (int point = 0; point < 3; ++point) data.push_back(0x01);  // on curve, word deltas
  // Coordinates are deltas from the point before. For glyph 5 the x deltas 0, 105 and -52 and the
  // y deltas 0, 0 and 205 give the points (0, 0), (105, 0) and (53, 205).
  for (SHORT x : {SHORT(0), width, SHORT(-width / 2)}) Put16(data, USHORT(x));
  for (SHORT y : {SHORT(0), SHORT(0), height}) Put16(data, USHORT(y));
  return data;
}

std::vector<BYTE> TrueTypeBuilder::BuildCmap() const {
  std::vector<BYTE> header, subtables;
  Put16(header, 0);
  Put16(header, ULONG(cmaps_.size()));
  // Subtable offsets count from the start of the cmap table, so the 4-byte header and 8 bytes for
  // each record are added in front.
  size_t subtablesAt = 4 + 8 * cmaps_.size();
  for (const TrueTypeTestCmap& cmap : cmaps_) {
    Put16(header, cmap.platform);
    Put16(header, cmap.encoding);
    Put32(header, ULONG(subtablesAt + subtables.size()));
    // Formats other than 2 and 12 fall back to format 4.
    std::vector<BYTE> subtable = cmap.format == 2    ? BuildFormat2(codes_)
                                 : cmap.format == 12 ? BuildFormat12(codes_)
                                                     : BuildFormat4(codes_);
    subtables.insert(subtables.end(), subtable.begin(), subtable.end());
  }
  header.insert(header.end(), subtables.begin(), subtables.end());
  return header;
}

std::vector<BYTE> TrueTypeBuilder::Build() const {
  std::map<std::string, std::vector<BYTE>> tables;

  std::vector<BYTE> glyf, loca;
  // Runs one step past the last glyph, because loca has an extra entry that marks the end of the
  // last glyph's data.
  for (ULONG glyph = 0; glyph <= glyphCount_; ++glyph) {
    if (shortLoca_) {
      // Short offsets are stored halved, which loses nothing because PadTo4 keeps each glyph's
      // start a multiple of 4. A triangle's 29 bytes take up 32.
      Put16(loca, ULONG(glyf.size() / 2));
    } else {
      Put32(loca, ULONG(glyf.size()));
    }
    if (glyph == glyphCount_) break;
    std::vector<BYTE> data = BuildGlyph(USHORT(glyph));
    glyf.insert(glyf.end(), data.begin(), data.end());
    PadTo4(glyf);
  }
  tables["glyf"] = glyf;
  tables["loca"] = loca;

  std::vector<BYTE> head;
  Put32(head, 0x00010000);
  Put32(head, ULONG(fontRevision_));
  Put32(head, 0);  // checkSumAdjustment
  Put32(head, 0x5F0F3CF5);
  Put16(head, 0x000B);  // flags
  Put16(head, unitsPerEm_);
  for (int word = 0; word < 4; ++word) Put32(head, 0);  // created, modified
  for (SHORT value : box_) Put16(head, USHORT(value));
  Put16(head, 0);  // macStyle
  Put16(head, 8);  // lowestRecPPEM
  Put16(head, 2);  // fontDirectionHint
  // Tells readers which loca form was written above, so both must follow the same flag.
  Put16(head, shortLoca_ ? 0 : 1);
  Put16(head, 0);  // glyphDataFormat
  tables["head"] = head;

  std::vector<BYTE> hhea;
  Put32(hhea, 0x00010000);
  Put16(hhea, USHORT(box_[3]));                         // ascender
  Put16(hhea, USHORT(box_[1]));                         // descender
  Put16(hhea, 0);                                       // lineGap
  Put16(hhea, 2000);                                    // advanceWidthMax
  for (int word = 0; word < 3; ++word) Put16(hhea, 0);  // minLSB, minRSB, xMaxExtent
  Put16(hhea, 1);                                       // caretSlopeRise
  for (int word = 0; word < 7; ++word) Put16(hhea, 0);  // run, offset, reserved, format
  // Must be the count the hmtx loop uses, or readers would look for the side bearings in the wrong
  // place.
  Put16(hhea, longMetrics_);
  tables["hhea"] = hhea;

  std::vector<BYTE> hmtx;
  for (ULONG glyph = 0; glyph < glyphCount_; ++glyph) {
    auto advance = advances_.find(USHORT(glyph));
    if (glyph < longMetrics_) {
      // Without a value from Advance each glyph gets its own width, 1030 for glyph 3, so a
      // mixed-up index shows.
      Put16(hmtx, advance != advances_.end() ? advance->second : 1000 + 10 * glyph);
    }
    Put16(hmtx, 0);  // left side bearing
  }
  tables["hmtx"] = hmtx;

  std::vector<BYTE> maxp;
  Put32(maxp, 0x00010000);
  Put16(maxp, glyphCount_);
  for (int word = 0; word < 13; ++word) Put16(maxp, 0);
  tables["maxp"] = maxp;

  std::vector<BYTE> post;
  // Version 3 of post carries no glyph names, so the fixed 32-byte header is the whole table.
  Put32(post, 0x00030000);
  for (int word = 0; word < 7; ++word) Put32(post, 0);
  tables["post"] = post;

  tables["cmap"] = BuildCmap();
  // The order matters: supplied tables replace the built ones, then removals apply, then
  // truncation. All of it comes before the directory is written, so checksums and offsets describe
  // the final bytes.
  for (const auto& [tag, bytes] : extraTables_) tables[tag] = bytes;
  for (const std::string& tag : removed_) tables.erase(tag);
  for (const auto& [tag, length] : truncated_) {
    auto table = tables.find(tag);
    // Truncation only shortens; a length beyond the table's size leaves it alone.
    if (table != tables.end() && table->second.size() > length) table->second.resize(length);
  }

  // std::map orders the tags by their bytes, as the directory wants them.
  ULONG count = ULONG(tables.size());
  std::vector<BYTE> file;
  Put32(file, 0x00010000);
  Put16(file, count);
  PutSearchFields(file, count, 16);
  // The first table follows the 12-byte header and 16 bytes for each directory entry, at 140 with
  // 8 tables.
  ULONG offset = 12 + 16 * count;
  for (const auto& [tag, bytes] : tables) {
    auto length = directoryLengths_.find(tag);
    Put32(file, TagValue(tag));
    Put32(file, Checksum(bytes));
    Put32(file, offset);
    Put32(file, length != directoryLengths_.end() ? length->second : ULONG(bytes.size()));
    // Rounds up to a multiple of 4 as PadTo4 does below: 29 becomes 32. The two must agree, or the
    // directory would point beside the tables.
    offset += (ULONG(bytes.size()) + 3) & ~3u;
  }
  // Goes through the same map as the directory loop, so the tables land in the order their offsets
  // were given out.
  for (const auto& entry : tables) {
    file.insert(file.end(), entry.second.begin(), entry.second.end());
    PadTo4(file);
  }
  return file;
}

std::vector<BYTE> BuildTrueTypeCollection(const std::vector<std::vector<BYTE>>& fonts) {
  std::vector<BYTE> file;
  Put32(file, TagValue("ttcf"));
  Put32(file, 0x00010000);
  Put32(file, ULONG(fonts.size()));
  size_t offsets = file.size();
  // Placeholders, filled in below when each font's start is known.
  for (size_t index = 0; index < fonts.size(); ++index) Put32(file, 0);
  for (size_t index = 0; index < fonts.size(); ++index) {
    PadTo4(file);
    ULONG base = ULONG(file.size());
    PutBigEndian32(file, offsets + index * 4, base);
    file.insert(file.end(), fonts[index].begin(), fonts[index].end());
    // Table offsets count from the start of the collection.
    USHORT count = Read16(fonts[index], 4);
    for (ULONG table = 0; table < count; ++table) {
      // An entry's offset field lies 8 bytes into its 16-byte record, after the font's 12-byte
      // header. In a collection of two fonts the first starts at 20, so a table offset of 140
      // becomes 160. Table bytes don't change, so their checksums still hold.
      size_t at = base + 12 + table * 16 + 8;
      PutBigEndian32(file, at, Read32(file, at) + base);
    }
  }
  return file;
}

bool FindTestTable(const std::vector<BYTE>& file, const std::string& tag, ULONG* offset,
                   ULONG* length, ULONG fontOffset) {
  // fontOffset is where a font's header starts, which in a collection is not 0. The offset handed
  // back is the directory's own value. When the tag isn't found, *offset and *length keep what
  // they had.
  USHORT count = Read16(file, fontOffset + 4);
  for (ULONG table = 0; table < count; ++table) {
    size_t at = fontOffset + 12 + table * 16;
    if (Read32(file, at) == TagValue(tag)) {
      *offset = Read32(file, at + 8);
      *length = Read32(file, at + 12);
      return true;
    }
  }
  return false;
}

// A write that would pass the end is dropped without a sign, so the file never grows; a test that
// patches a font has to get the offset right itself.
void PutBigEndian16(std::vector<BYTE>& file, size_t offset, USHORT value) {
  if (offset + 2 > file.size()) return;
  file[offset] = BYTE(value >> 8);
  file[offset + 1] = BYTE(value);
}

void PutBigEndian32(std::vector<BYTE>& file, size_t offset, ULONG value) {
  PutBigEndian16(file, offset, USHORT(value >> 16));
  PutBigEndian16(file, offset + 2, USHORT(value));
}
