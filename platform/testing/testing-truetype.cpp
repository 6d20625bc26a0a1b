// Test TrueType fonts: the tables head, hhea, maxp, OS/2, hmtx, cmap (format 4), loca (short),
// glyf, name and post (format 3), each padded to four bytes, with their checksums and the head's
// checksum adjustment.
#include <platform/testing-truetype.h>

#include <map>
#include <vector>

namespace platform::testing {
namespace {

// Builds a table field by field, high byte first as TrueType requires; each write keeps only the
// low bits of its width.
class Bytes {
 public:
  void U8(unsigned value) { data_.push_back(char(value)); }
  void U16(unsigned value) {
    U8(value >> 8);
    U8(value);
  }
  void U32(unsigned long value) {
    U16(unsigned(value >> 16));
    U16(unsigned(value & 0xFFFF));
  }
  void Text(const std::string& text) { data_ += text; }
  std::string& data() { return data_; }

 private:
  std::string data_;
};

struct Range {
  unsigned first, last;
};
// The characters the font has, each its own glyph after glyph 0.
constexpr Range kRanges[] = {{0x20, 0x7E}, {0x391, 0x3A9}, {0x3B1, 0x3C9}};
constexpr unsigned kUnitsPerEm = 1000;

// Glyph 0 plus one glyph for each character: 1 + 95 + 25 + 25 = 146.
unsigned GlyphCount() {
  unsigned count = 1;
  for (const Range& range : kRanges) count += range.last - range.first + 1;
  return count;
}

// The outline shared by every glyph but 0. Its size is 34 bytes, and must stay even because the
// short loca table stores offsets divided by two.
std::string Square() {
  Bytes glyph;
  glyph.U16(1);  // one contour
  glyph.U16(100);
  glyph.U16(0);
  glyph.U16(700);
  glyph.U16(700);
  glyph.U16(3);                                            // its last point
  glyph.U16(0);                                            // no instructions
  for (int point = 0; point < 4; ++point) glyph.U8(0x01);  // on the curve, 16-bit deltas
  // Each coordinate is relative to the point before, so the corners are (100,0), (700,0),
  // (700,700) and (100,700), matching the bounds above.
  for (int x : {100, 600, 0, -600}) glyph.U16(unsigned(x) & 0xFFFF);
  for (int y : {0, 0, 700, 0}) glyph.U16(unsigned(y) & 0xFFFF);
  return glyph.data();
}

std::string Cmap() {
  Bytes table;
  table.U16(0);
  table.U16(1);
  table.U16(3);
  table.U16(1);
  table.U32(12);
  // One more than the ranges, for the closing 0xFFFF segment that format 4 requires.
  unsigned segments = unsigned(std::size(kRanges)) + 1;
  Bytes sub;
  unsigned searchRange = 2, selector = 0;
  // Finds twice the largest power of two not above the segment count: 4 segments give searchRange
  // 8, selector 2 and a remainder of 0.
  while (searchRange * 2 <= segments * 2) {
    searchRange *= 2;
    ++selector;
  }
  sub.U16(4);
  sub.U16(16 + 8 * segments);
  sub.U16(0);
  sub.U16(segments * 2);
  sub.U16(searchRange);
  sub.U16(selector);
  sub.U16(segments * 2 - searchRange);
  for (const Range& range : kRanges) sub.U16(range.last);
  sub.U16(0xFFFF);
  sub.U16(0);
  for (const Range& range : kRanges) sub.U16(range.first);
  sub.U16(0xFFFF);
  unsigned glyph = 1;
  for (const Range& range : kRanges) {
    // The delta is added to the character modulo 65536 to give its glyph. For the first range it
    // is 1 - 0x20 = 0xFFE1, so 0x41 becomes glyph 34. Glyphs are numbered in the order of kRanges.
    sub.U16((glyph - range.first) & 0xFFFF);
    glyph += range.last - range.first + 1;
  }
  // The closing segment's delta: 0xFFFF + 1 wraps to 0, the missing glyph.
  sub.U16(1);
  // Zero range offsets mean that the glyph comes from the delta alone, with no glyph array.
  for (unsigned at = 0; at < segments; ++at) sub.U16(0);
  table.Text(sub.data());
  return table.data();
}

// Family "Test Sans" with style "Bold" gives the full name "Test Sans Bold", unless one is set,
// and the PostScript name "TestSans-Bold", which may hold no spaces.
std::string Name(const TrueTypeNames& names) {
  std::u16string full = names.fullName.empty()
                            ? names.family + (names.style == u"Regular" ? u"" : u" " + names.style)
                            : names.fullName;
  std::u16string postscript;
  for (char16_t c : names.family + u"-" + names.style)
    if (c != u' ') postscript += c;
  const std::pair<unsigned, std::u16string> ids[] = {{1, names.family},
                                                     {2, names.style},
                                                     {4, full},
                                                     {6, postscript}};
  struct Record {
    unsigned platform, encoding, language, id;
    std::string text;
  };
  std::vector<Record> records;
  // The Macintosh records go first because name records are sorted by platform, then by encoding,
  // language and id. They take one byte a character, so only ASCII names come through unchanged.
  if (names.macintoshNames)
    for (const auto& [id, text] : ids) {
      std::string bytes;
      for (char16_t c : text) bytes += char(c);
      records.push_back({1, 0, 0, id, bytes});
    }
  for (const auto& [id, text] : ids) {
    std::string bytes;
    for (char16_t c : text) {
      bytes += char(c >> 8);
      bytes += char(c & 0xFF);
    }
    records.push_back({3, 1, 0x409, id, bytes});
  }
  Bytes table, storage;
  table.U16(0);
  table.U16(unsigned(records.size()));
  // Where the strings start: a 6-byte header and 12 bytes a record, so 54 for four records and 102
  // for eight.
  table.U16(unsigned(6 + 12 * records.size()));
  for (const Record& record : records) {
    table.U16(record.platform);
    table.U16(record.encoding);
    table.U16(record.language);
    table.U16(record.id);
    table.U16(unsigned(record.text.size()));
    // The offset is relative to the string storage, so it is taken before this record's text is
    // appended.
    table.U16(unsigned(storage.data().size()));
    storage.Text(record.text);
  }
  table.Text(storage.data());
  return table.data();
}

// Sums the table as big-endian 32-bit words modulo 2^32. The mask is needed where unsigned long
// has 64 bits, and the BYTE casts keep bytes above 0x7F from being sign-extended.
unsigned long Checksum(const std::string& table) {
  std::string padded = table;
  while (padded.size() % 4) padded += '\0';
  unsigned long sum = 0;
  for (size_t at = 0; at < padded.size(); at += 4)
    sum = (sum + (static_cast<unsigned long>(BYTE(padded[at])) << 24 |
                  static_cast<unsigned long>(BYTE(padded[at + 1])) << 16 |
                  static_cast<unsigned long>(BYTE(padded[at + 2])) << 8 | BYTE(padded[at + 3]))) &
          0xFFFFFFFF;
  return sum;
}

}  // namespace

std::string MakeTrueTypeFont(const TrueTypeOptions& options) {
  unsigned glyphs = GlyphCount();
  std::map<std::string, std::string> tables;
  Bytes head;
  head.U32(0x00010000);
  head.U32(0x00010000);
  head.U32(0);  // checksum adjustment, set below
  head.U32(0x5F0F3CF5);
  head.U16(0x000B);
  head.U16(kUnitsPerEm);
  for (int word = 0; word < 4; ++word) head.U32(0);  // created, modified
  head.U16(100);
  head.U16(0);
  head.U16(700);
  head.U16(700);
  // The bold flag here, the weight and the selection bits in OS/2 all follow options.weight and
  // must agree.
  head.U16(options.weight >= FW_BOLD ? 1 : 0);
  head.U16(8);
  head.U16(2);
  head.U16(0);  // short loca
  head.U16(0);
  tables["head"] = head.data();

  Bytes hhea;
  hhea.U32(0x00010000);
  hhea.U16(800);
  hhea.U16(unsigned(-200) & 0xFFFF);
  hhea.U16(0);
  hhea.U16(800);
  hhea.U16(100);
  hhea.U16(100);
  hhea.U16(700);
  hhea.U16(1);
  hhea.U16(0);
  hhea.U16(0);
  for (int word = 0; word < 4; ++word) hhea.U16(0);
  hhea.U16(0);
  // The number of full metrics in hmtx: one for each glyph, so hmtx needs no trailing list of
  // bearings.
  hhea.U16(glyphs);
  tables["hhea"] = hhea.data();

  Bytes maxp;
  maxp.U32(0x00010000);
  maxp.U16(glyphs);
  maxp.U16(4);
  maxp.U16(1);
  maxp.U16(0);
  maxp.U16(0);
  maxp.U16(2);
  for (int word = 0; word < 8; ++word) maxp.U16(0);
  maxp.U16(0);
  tables["maxp"] = maxp.data();

  Bytes os2;
  os2.U16(1);
  os2.U16(800);
  os2.U16(options.weight);
  os2.U16(5);
  os2.U16(0);  // installable embedding
  for (int field = 0; field < 10; ++field) os2.U16(field == 8 ? 50 : field == 9 ? 250 : 300);
  os2.U16(0);
  for (int byte = 0; byte < 10; ++byte) os2.U8(byte == 0 ? 2 : 0);     // panose: text
  for (int word = 0; word < 4; ++word) os2.U32(word == 0 ? 0x81 : 0);  // Basic Latin, Greek
  os2.Text("TEST");
  os2.U16(options.weight >= FW_BOLD ? 0x20 : 0x40);
  // The first and last characters, to be kept in step with kRanges.
  os2.U16(0x20);
  os2.U16(0x3C9);
  os2.U16(800);
  os2.U16(unsigned(-200) & 0xFFFF);
  os2.U16(0);
  os2.U16(800);
  os2.U16(200);
  os2.U32(options.codePages);
  os2.U32(0);
  tables["OS/2"] = os2.data();

  Bytes hmtx;
  for (unsigned glyph = 0; glyph < glyphs; ++glyph) {
    hmtx.U16(800);
    // The left side bearing equals the square's left edge; the empty glyph 0 has none.
    hmtx.U16(glyph ? 100 : 0);
  }
  tables["hmtx"] = hmtx.data();

  std::string square = Square();
  Bytes loca, glyf;
  loca.U16(0);
  for (unsigned glyph = 1; glyph < glyphs; ++glyph) {
    // Offsets are in units of two bytes: glyphs 1, 2 and 3 start at 0, 17 and 34. The entry after
    // the loop closes the last glyph, so loca has one more entry than there are glyphs.
    loca.U16(unsigned(glyf.data().size() / 2));
    glyf.Text(square);
  }
  loca.U16(unsigned(glyf.data().size() / 2));
  // Glyph 0 (the missing glyph) is empty: its two offsets are the same.
  tables["loca"] = loca.data();
  tables["glyf"] = glyf.data();
  tables["cmap"] = Cmap();
  tables["name"] = Name(options.names);

  Bytes post;
  post.U32(0x00030000);
  post.U32(0);
  post.U16(unsigned(-100) & 0xFFFF);
  post.U16(50);
  for (int word = 0; word < 5; ++word) post.U32(0);
  tables["post"] = post.data();

  // The directory, tables in tag order (the map's), each at a four-byte boundary.
  unsigned count = unsigned(tables.size());
  unsigned searchRange = 1, selector = 0;
  // For the 10 tables this stops at 8 with selector 3, so the fields written are 128, 3 and 32.
  while (searchRange * 2 <= count) {
    searchRange *= 2;
    ++selector;
  }
  Bytes file;
  file.U32(0x00010000);
  file.U16(count);
  file.U16(searchRange * 16);
  file.U16(selector);
  file.U16(count * 16 - searchRange * 16);
  // Table data starts after the 12-byte header and 16 bytes for each directory entry: 172 for 10
  // tables.
  size_t offset = 12 + 16 * count;
  std::string body;
  size_t headOffset = 0;
  for (const auto& [tag, table] : tables) {
    file.Text(tag);
    file.U32(Checksum(table));
    file.U32(offset);
    // The directory holds the length without padding, while the offset moves on by the padded
    // size.
    file.U32(table.size());
    if (tag == "head") headOffset = offset;
    std::string padded = table;
    while (padded.size() % 4) padded += '\0';
    body += padded;
    offset += padded.size();
  }
  std::string bytes = file.data() + body;
  // Computed over the whole file while the adjustment field is still zero, as is head's own
  // checksum in the directory; the field lies 8 bytes into head.
  unsigned long adjustment = (0xB1B0AFBA - Checksum(bytes)) & 0xFFFFFFFF;
  for (int at = 0; at < 4; ++at) bytes[headOffset + 8 + at] = char(adjustment >> (24 - 8 * at));
  return bytes;
}

}  // namespace platform::testing
