/*
 * Turns a parsed journal into plain text, one line for each item. ListJournal first cuts the
 * journal out of the end of the file, has the journal reader parse it, and then writes the
 * sections in journal order, each one only if the reader got through that part. Record lines are
 * built by TypeName and Fields. Fields goes back to the raw bytes at the record's offset, so it
 * must be given the same cut bytes that were parsed, not the whole file. Small helpers do the
 * formatting, the bounds-checked reads and the spelling of references between records.
 */
#include "tools/journal-listing.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "shared/journal-reader.h"

namespace tools {

namespace {

using journal_reader::Journal;
using journal_reader::JournalRecord;
using journal_reader::Value;

// The attribute has the compiler check each call's arguments against its format string, which is
// argument 1, with the values from argument 2 on.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
  // The result holds at most 511 characters; vsnprintf drops the rest and still ends the text with
  // a null.
  char line[512];
  va_list arguments;
  va_start(arguments, format);
  vsnprintf(line, sizeof line, format, arguments);
  va_end(arguments);
  return line;
}

// Keeps printable ASCII and puts one '?' for each other UTF-16 unit, so a character stored as a
// surrogate pair shows as two.
std::string Narrow(const std::u16string& text) {
  std::string narrow;
  for (char16_t c : text) narrow += c >= 0x20 && c < 0x7F ? char(c) : '?';
  return narrow;
}

// Reads a T by copying its bytes, because a record can start at any offset and a cast pointer
// could be misaligned. A read that would pass the end gives a zeroed T instead. With 10 bytes and
// a 4-byte T, offset 6 is read and offset 7 gives zeros. The test of the offset comes first, since
// for offset 12 the subtraction 10 - 12 would wrap to a huge size.
template <class T>
T At(const std::string& bytes, size_t at) {
  T value{};
  if (at <= bytes.size() && sizeof value <= bytes.size() - at)
    memcpy(&value, bytes.data() + at, sizeof value);
  return value;
}

// The decoded path of a path record or a kind-5 clip; empty when it cannot be read.
std::vector<journal_reader::PathChunk> PathOf(const std::string& bytes, const JournalRecord& record,
                                              size_t headBytes) {
  // Path data begins after the type byte and the fixed head, whose size differs between path and
  // clip records. A failed parse discards the chunks gathered so far, so callers count either the
  // whole path or nothing.
  std::vector<journal_reader::PathChunk> chunks;
  size_t end = 0;
  if (!journal_reader::ParsePathData(bytes, record.offset + 1 + headBytes, &chunks, &end))
    chunks.clear();
  return chunks;
}

// ListJournal pads these labels to 11 columns, the length of "end of page"; a longer label would
// push the size column out of line.
const char* TypeName(BYTE type) {
  switch (type) {
    case JR_SKIP:
      return "skip";
    case JR_ENDPAGE:
      return "end of page";
    case JR_FONTOLD:
      return "old font";
    case JR_FONT:
      return "font";
    case JR_BRUSH:
      return "brush";
    case JR_PENOLD:
      return "old pen";
    case JR_PEN:
      return "pen";
    case JR_TEXT:
      return "text";
    case JR_BITBLT:
      return "bit-block";
    case JR_PALETTE:
      return "palette";
    case JR_PATH:
      return "path";
    case JR_FONTFILE:
      return "font file";
    case JR_ESCAPE:
      return "escape";
    case JR_CLIP:
      return "clip";
    default:
      return "other";
  }
}

// Spells a 32-bit reference in one of three ways: zero means nothing is referred to, a set
// solid-brush bit means the colour is held in the value itself, and otherwise the value is printed
// in the @ notation of the record lines, so 640 gives "@640".
std::string Reference(ULONG reference) {
  if (reference == 0) return "none";
  if (reference & kJournalSolidBrushBit)
    return Format("colour %06X", reference & kJournalColourMask);
  return Format("@%u", reference);
}

// The main fields of one drawing record.
std::string Fields(const std::string& bytes, const JournalRecord& record) {
  // The type byte comes first in a record, so the heads and field offsets below count from the
  // byte after it.
  size_t body = record.offset + 1;
  switch (record.type) {
    case JR_FONT: {
      auto head = At<FontRecordHead>(bytes, body);
      // The family name follows the head directly as two-byte units, cchFamilyName of them, and
      // the low seven bits of each are kept.
      std::string family;
      for (BYTE i = 0; i < head.cchFamilyName; ++i)
        family += char(At<WORD>(bytes, body + sizeof head + 2 * i) & 0x7F);
      return Format("\"%s\" em %d weight %u style %02X file %s%s%s", family.c_str(),
                    Value(head.lEmHeight), Value(head.wWeight), Value(head.wStyle),
                    Reference(head.dwFontFile).c_str(), head.fDeviceFont ? " device" : "",
                    head.fTransform ? " with transform" : "");
    }
    case JR_FONTFILE:
      // The stored count is one more than the number listed: 1001 is shown as 1000 bytes.
      return Format("%u bytes of TrueType", At<DWORD>(bytes, body + 4) - 1);
    case JR_BRUSH: {
      // The kind is read by itself first because it decides which layout the rest of the body has.
      // A kind other than hatched or pattern is listed by its number only.
      WORD kind = At<WORD>(bytes, body + 4);
      if (kind == kBrushKindHatched) {
        auto brush = At<HatchedBrushRecord>(bytes, body);
        return Format("hatch %u colour %06X on %06X", Value(brush.wHatchStyle),
                      Value(brush.dwHatchColour), Value(brush.dwBackgroundColour));
      }
      if (kind == kBrushKindPattern) {
        auto header = At<BitmapTileHeader>(bytes, body + sizeof(PatternBrushHead));
        return Format("pattern surface %u, %u x %d, %u bpp, palette %s", Value(header.dwIndex),
                      Value(header.cxWidth), Value(header.cyHeight), Value(header.wBitCount),
                      Reference(header.dwPalette).c_str());
      }
      return Format("kind %u", kind);
    }
    case JR_PEN: {
      auto head = At<PenRecordHead>(bytes, body);
      return Format("brush %s style %05X width %d, %u dashes%s", Reference(head.dwBrush).c_str(),
                    Value(head.dwStyle), Value(head.lWidth), Value(head.cStyle),
                    head.fTransform ? ", with transform" : "");
    }
    case JR_TEXT: {
      auto head = At<TextRecordHead>(bytes, body);
      std::string text;
      if (head.dwFont) {
        // The glyph codes follow the head, except that an opaque rectangle of 16 bytes comes
        // between them when its flag is set.
        size_t at = body + sizeof head + ((head.bFlags & kTextOpaqueRect) ? 16 : 0);
        // Only the first 40 glyphs are previewed, which keeps the line short; the glyph count
        // printed beside them is the full one.
        for (DWORD i = 0; i < head.cGlyphs && i < 40; ++i) {
          // Glyph indices are not character codes, so each becomes a dot, as does any code outside
          // printable ASCII. The codes 0x48, 0x69, 0x2022 give "Hi.".
          WORD code = At<WORD>(bytes, at + 2 * i);
          text += (head.wAccelerator & kTextGlyphIndices) || code < 0x20 || code >= 0x7F
                      ? '.'
                      : char(code);
        }
      }
      return Format("at %d,%d %u glyphs \"%s\" font %s clip %s colour %06X", Value(head.x),
                    Value(head.y), Value(head.cGlyphs), text.c_str(),
                    Reference(head.dwFont).c_str(), Reference(head.dwClip).c_str(),
                    Value(head.dwTextColour));
    }
    case JR_BITBLT: {
      auto head = At<BitBltRecordHead>(bytes, body);
      return Format("rop %04X to %d,%d %dx%d from %dx%d brush %s clip %s%s%s", Value(head.wRop4),
                    head.target.x, head.target.y, head.target.width, head.target.height,
                    head.source.width, head.source.height, Reference(head.dwBrush).c_str(),
                    Reference(head.dwClip).c_str(), (head.bFlags & kBitBltSource) ? " source" : "",
                    (head.bFlags & kBitBltMask) ? " mask" : "");
    }
    case JR_PALETTE: {
      auto head = At<PaletteRecordHead>(bytes, body);
      return Format("%u %s", Value(head.cEntries), head.fBitFields ? "colour masks" : "colours");
    }
    case JR_PATH: {
      auto head = At<PathRecordHead>(bytes, body);
      // If the path data cannot be parsed, the line still shows the head's fields, with 0 chunks
      // and 0 points.
      std::vector<journal_reader::PathChunk> chunks = PathOf(bytes, record, sizeof head);
      size_t points = 0;
      for (const auto& chunk : chunks) points += chunk.points.size();
      return Format(
          "%s%s mix %04X pen %s brush %s clip %s fill mode %u, %zu chunks, %zu points",
          (head.bParts & kPathStroke) ? "stroke" : "",
          (head.bParts & kPathFill) ? (head.bParts & kPathStroke ? " and fill" : "fill") : "",
          Value(head.wMix), Reference(head.dwPen).c_str(), Reference(head.dwBrush).c_str(),
          Reference(head.dwClip).c_str(), Value(head.wFillMode), chunks.size(), points);
    }
    case JR_ESCAPE: {
      auto head = At<EscapeRecordHead>(bytes, body);
      return Format("escape %u, %u bytes", Value(head.wEscape), Value(head.cbData));
    }
    case JR_CLIP: {
      // The kind is the first byte of the body, and what follows the clip head depends on it: one
      // rectangle, a count of rectangles, or path data. Any kind that is neither of the first two
      // is treated as a path.
      BYTE kind = At<BYTE>(bytes, body);
      if (kind == kClipKindRect) {
        auto r = At<RECTL>(bytes, body + sizeof(ClipRecordHead));
        return Format("rectangle %d,%d-%d,%d", r.left, r.top, r.right, r.bottom);
      }
      if (kind == kClipKindRects)
        return Format("%u rectangles", At<DWORD>(bytes, body + sizeof(ClipRecordHead)));
      return Format("region as a path of %zu chunks",
                    PathOf(bytes, record, sizeof(ClipRecordHead)).size());
    }
    default:
      return "";
  }
}

}  // namespace

// Appends to the listing without clearing it, so the caller passes an empty string. The error is
// written only when the result is false.
bool ListJournal(const std::string& file, std::string* listing, std::string* error) {
  // The journal ends the file; bytes ahead of it belong to whatever came before.
  std::string bytes = file;
  if (file.size() >= sizeof(JournalTrailer)) {
    auto trailer = At<JournalTrailer>(file, file.size() - sizeof(JournalTrailer));
    // The trailer's length is used only if the magic matches and the length is neither zero nor
    // more than the file, since a larger one would make the subtraction wrap. In a 1000-byte file
    // with a length of 400, the journal starts at byte 600, and the listed offsets count from
    // there. Without such a trailer the whole file is parsed.
    if (trailer.dwMagic == kJournalTrailerMagic && trailer.cbJournal &&
        trailer.cbJournal <= file.size())
      bytes = file.substr(file.size() - trailer.cbJournal);
  }
  Journal journal;
  journal_reader::ReadResult read = journal_reader::ParseJournal(bytes, &journal);
  std::string& out = *listing;
  // Only the parts the reader took apart are listed: a refused journal lists up to its fault.
  using Part = Journal::Part;
  // Relies on the parts being numbered in the order they are read, so that reaching one implies
  // the earlier ones.
  auto reached = [&](Part part) { return journal.readThrough >= part; };
  if (!reached(Part::kDocumentHeader)) {
    *error = read.why();
    return false;
  }
  const DocumentHeader& header = journal.header;
  out += Format(
      "document: version %u %u.%u flags %04X, device \"%s\", port \"%s\", output "
      "\"%s\", name \"%s\", DEVMODE %zu bytes, %zu pre-document escapes\n",
      Value(header.wVersion), header.bMajor, header.bMinor, Value(header.wFlags),
      Narrow(journal.deviceName).c_str(), Narrow(journal.portName).c_str(),
      Narrow(journal.outputPort).c_str(), Narrow(journal.documentName).c_str(),
      journal.devmode.size(), journal.preDocumentEscapes.size());
  for (const auto& escape : journal.preDocumentEscapes)
    out += escape.raw ? Format("  raw entry, %zu bytes\n", escape.data.size())
                      : Format("  escape %u, %zu bytes\n", escape.escape, escape.data.size());
  // Page numbers here are counted from the end-of-page records, not taken from the page index, so
  // they can be listed even without a trailer.
  int page = 1;
  if (!journal.records.empty()) out += Format("page %d\n", page);
  for (const JournalRecord& record : journal.records) {
    out += Format("  @%-8u %-11s %6u  %s\n", record.offset, TypeName(record.type), record.size,
                  Fields(bytes, record).c_str());
    // The next heading is printed only if another record follows, so two finished pages do not
    // bring out an empty "page 3". Comparing addresses works because the loop variable refers to
    // the element itself.
    if (record.type == JR_ENDPAGE && &record != &journal.records.back())
      out += Format("page %d\n", ++page);
  }
  if (journal.hasTrailer && reached(Part::kRecords)) {
    // The sizes are looked up by surface index; an index beyond the table is listed with 0 bytes.
    out += Format("surfaces: %zu\n", journal.surfaceSizes.size());
    for (const auto& surface : journal.surfaces)
      out += Format("  #%u @%u in @%u: %u x %d, %u bpp, compression %u, palette %s, %u bytes\n",
                    Value(surface.header.dwIndex), surface.offset, surface.recordOffset,
                    Value(surface.header.cxWidth), Value(surface.header.cyHeight),
                    Value(surface.header.wBitCount), Value(surface.header.wCompression),
                    Reference(surface.header.dwPalette).c_str(),
                    surface.header.dwIndex < journal.surfaceSizes.size()
                        ? journal.surfaceSizes[surface.header.dwIndex]
                        : 0);
  }
  if (journal.hasTrailer && reached(Part::kPageIndex)) {
    out += Format("page index at @%u:\n", Value(journal.trailer.dwPageIndexOffset));
    for (const auto& indexed : journal.pages)
      out += Format("  page %u at @%u, %u bytes, paper %d, orientation %d%s\n",
                    Value(indexed.entry.wPageNumber), Value(indexed.entry.dwFirstRecord),
                    Value(indexed.entry.cbPage), Value(indexed.entry.sPaperSize),
                    Value(indexed.entry.sOrientation),
                    indexed.devmode.empty() ? "" : ", new settings");
  }
  if (journal.hasTrailer && reached(Part::kWhole)) {
    const FinishingSettings& f = journal.finishing;
    out += Format(
        "finishing at @%u: mode %u, %u x %u cells, layout %u, order %u, booklet %u, "
        "scale %u%%, held pages %u, flags %04X\n",
        Value(journal.trailer.dwFinishingOffset), Value(f.wJFMode), Value(f.wColumns),
        Value(f.wRows), Value(f.wPageLayout), Value(f.wOutputOrder), Value(f.fBooklet),
        Value(f.wScalePercent), f.bHeldPages, Value(f.wFlags));
    // The tails are optional: most are listed when their flag is set, the cell maps and inserts
    // when they are not empty.
    if (f.wFlags & kFinishingCopyCount) out += Format("  copies %u\n", journal.copies);
    if (!journal.cellMaps[0].empty())
      out += Format("  cell maps of %zu\n", journal.cellMaps[0].size());
    if (f.wFlags & kFinishingMessageId) out += Format("  message %u\n", journal.messageId);
    if (f.wFlags & kFinishingMessageText)
      out += Format("  message \"%s\"\n", Narrow(journal.messageText).c_str());
    if (f.wFlags & kFinishingRepeatCount) out += Format("  repeat %u\n", journal.repeatCount);
    for (const InsertEntry& insert : journal.inserts)
      out += Format("  insert at %d from page %d\n", insert.iPosition, insert.iSourcePage);
    out += Format("trailer: %u pages, %u bytes\n", Value(journal.trailer.cPages),
                  Value(journal.trailer.cbJournal));
  } else if (!journal.hasTrailer) {
    out += "no trailer: the journal ends without its page index\n";
  }
  // Checked last, so that a journal refused part way still leaves the sections above in the
  // listing.
  if (!read) {
    *error = read.why();
    return false;
  }
  return true;
}

}  // namespace tools
