// TrueType soft fonts: the font header (formats 15 and 16) and the characters (format 15) that
// make a text run's font and glyphs exist in the printer, and the run's font selection. The
// header and character bytes are built apart from sending, so that the font-file build sends
// the same bytes inside the model's own sequences.
#include <cmath>
#include <cstring>
#include <type_traits>

#include "pcl/pcl-private.h"
#include "pcl/soft-font-private.h"
#include "pcl/text-private.h"
#include "pcl/truetype-private.h"

namespace {

// Font header layout.
constexpr ULONG kHeaderDescriptorSize = 72;
constexpr BYTE kHeaderFormatTrueType = 15;
constexpr BYTE kHeaderFormatLarge = 16;
constexpr BYTE kFontTypeBound = 2;
constexpr BYTE kFontTypeUnbound = 11;
constexpr USHORT kUnboundSymbolSet = 56;
constexpr ULONG kBoundLastCode = 255;
constexpr ULONG kLargestSmallHeader = 32767;
constexpr BYTE kScalingTrueType = 1;

// Segment ids: "CC", "PA", "GT" and the null segment.
constexpr USHORT kSegmentCharacterComplement = 0x4343;
constexpr USHORT kSegmentPanose = 0x5041;
constexpr USHORT kSegmentGlobalTrueType = 0x4754;
constexpr USHORT kSegmentNull = 0xFFFF;
// The character complement of an unbound font: every character requirement allowed.
constexpr BYTE kCharacterComplement[8] = {0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFE};
constexpr ULONG kPanoseBytes = 10;

// The GT segment: an offset table and 16-byte directory entries.
constexpr ULONG kOffsetTableBytes = 12;
constexpr ULONG kDirectoryEntryBytes = 16;
constexpr ULONG kGtTables = 8;

// Character format 15, class 15.
constexpr BYTE kCharacterFormat = 15;
constexpr BYTE kCharacterDescriptorSize = 2;
constexpr BYTE kCharacterClass = 15;
constexpr ULONG kCharacterOverhead = 10;
// The most glyph data one character block carries: its count must fit "\e(s#W".
constexpr ULONG kLargestGlyphData = 32767 - kCharacterOverhead;

// Code of a composite's component in a bound font.
constexpr ULONG kComponentCode = 65535;

// Weights of the metrics mapped onto the PCL stroke weights -7..7.
constexpr LONG kNormalWeight = 400;

// The quality byte without PCLT data.
constexpr BYTE kQualityDefault = 2;

constexpr ULONG Tag(char a, char b, char c, char d) {
  return ULONG(BYTE(a)) << 24 | ULONG(BYTE(b)) << 16 | ULONG(BYTE(c)) << 8 | ULONG(BYTE(d));
}

// One table of the GT segment.
struct GtTable {
  ULONG tag;
  ULONG checksum;
  const BYTE* data;
  ULONG length;
};

// The PCLT fields a header uses, already in native order.
struct PcltValues {
  USHORT style;
  BYTE widthType;
  BYTE strokeWeight;
  BYTE serifStyle;
  USHORT xHeight;
  USHORT capHeight;
  ULONG fontNumber;
};

// Everything a header is made of, read from the font's file and metrics.
struct HeaderSource {
  BYTE offsetTable[kOffsetTableBytes];  // as stored: version, numTables, search fields
  GtTable tables[kGtTables];            // "cvt ", "fpgm", "gdir", "head", "hhea", "hmtx",
  ULONG tableCount;                     // "maxp", "prep": the absent optional ones left out
  BOOL hasPclt;
  PcltValues pclt;
  BOOL hasOs2;
  SHORT typoLineGap;
  SHORT averageWidth;
  BYTE panose[kPanoseBytes];
  SHORT xMin, yMin, xMax, yMax;
  USHORT unitsPerEm;
  USHORT pitch;
  ULONG glyphCount;
  const IFIMETRICS* metrics;
};

void PutU16(BYTE* at, ULONG value) {
  at[0] = BYTE(value >> 8);
  at[1] = BYTE(value);
}
void PutU32(BYTE* at, ULONG value) {
  PutU16(at, value >> 16);
  PutU16(at + 2, value);
}

ULONG Padded(ULONG length) { return (length + 3) & ~3u; }

// The family name of the metrics, or an empty name when the metrics have none in bounds.
const WCHAR* FamilyName(const IFIMETRICS* metrics, ULONG* length) {
  *length = 0;
  if (!metrics || metrics->dpwszFamilyName <= 0 ||
      ULONG(metrics->dpwszFamilyName) + sizeof(WCHAR) > metrics->cjThis)
    return u"";
  const auto* name = reinterpret_cast<const WCHAR*>(reinterpret_cast<const BYTE*>(metrics) +
                                                    metrics->dpwszFamilyName);
  ULONG limit = (metrics->cjThis - ULONG(metrics->dpwszFamilyName)) / sizeof(WCHAR);
  while (*length < limit && name[*length]) ++*length;
  return name;
}

// The PCL stroke weight of a Windows weight.
LONG StrokeWeight(LONG weight) {
  if (weight < kNormalWeight) return (weight - kNormalWeight) * 7 / kNormalWeight;
  return (weight - kNormalWeight) * 7 / 600;
}

LONG FontBoxHeight(const IFIMETRICS* metrics) {
  return metrics ? metrics->rclFontBox.top - metrics->rclFontBox.bottom : 0;
}

// The 72 bytes of the header descriptor.
void FillDescriptor(const HeaderSource& source, const TrueTypeHeaderRequest& request, BYTE format,
                    BYTE* out) {
  const IFIMETRICS* metrics = source.metrics;
  bool build = request.form == kTrueTypeBuildForm;
  bool pclt = source.hasPclt;
  bool pcltStyle = pclt && !build;
  memset(out, 0, kHeaderDescriptorSize);
  PutU16(out + 0, kHeaderDescriptorSize);
  out[2] = format;
  out[3] = request.unbound ? kFontTypeUnbound : kFontTypeBound;
  out[4] = pcltStyle ? BYTE(source.pclt.style >> 8) : 0;
  PutU16(out + 8, ULONG(LONG(source.xMax) - source.xMin));
  PutU16(out + 10, ULONG(LONG(source.yMax) - source.yMin));
  out[13] = build && IsFixedPitchFont(metrics) ? 0 : 1;
  PutU16(out + 14, request.unbound ? kUnboundSymbolSet : request.symbolSet);
  PutU16(out + 16, source.pitch);
  LONG box = FontBoxHeight(metrics);
  LONG xHeight = pclt                             ? source.pclt.xHeight
                 : metrics && metrics->fwdXHeight ? metrics->fwdXHeight
                                                  : box * 3 / 4;
  PutU16(out + 20, ULONG(xHeight));
  out[22] = pcltStyle ? source.pclt.widthType : 0;
  bool italic = metrics && (metrics->fsSelection & FM_SEL_ITALIC);
  out[23] = pcltStyle ? BYTE(source.pclt.style) : italic ? 1 : 0;
  out[24] = pcltStyle ? source.pclt.strokeWeight
                      : BYTE(StrokeWeight(metrics ? metrics->usWinWeight : kNormalWeight));
  out[25] = BYTE(request.typeface);
  out[26] = BYTE(request.typeface >> 8);
  out[27] = pcltStyle ? source.pclt.serifStyle : 0;
  out[28] = pclt ? 0 : kQualityDefault;
  ULONG em = source.unitsPerEm;
  ULONG textHeight = source.hasOs2 ? ULONG(LONG(em) + source.typoLineGap) : em + em * 12 / 10;
  PutU16(out + 32, textHeight);
  PutU16(out + 34, source.hasOs2 ? ULONG(source.averageWidth) : em / 2);
  PutU16(out + 38, request.unbound ? source.glyphCount : kBoundLastCode);
  LONG capHeight = pclt                               ? source.pclt.capHeight
                   : metrics && metrics->fwdCapHeight ? metrics->fwdCapHeight
                                                      : box;
  PutU16(out + 42, ULONG(capHeight));
  PutU32(out + 44, pclt ? source.pclt.fontNumber : 0);
  if (build) {
    // The family name in the system code page, NUL-terminated within the 16 bytes.
    ULONG length = 0;
    const WCHAR* family = FamilyName(metrics, &length);
    ULONG converted = 0;
    if (length)
      EngUnicodeToMultiByteN(reinterpret_cast<LPSTR>(out + 48), 15, &converted,
                             const_cast<WCHAR*>(family), length * sizeof(WCHAR));
    out[63] = 0;
  } else {
    memcpy(out + 48, kSoftFontHeaderName, sizeof kSoftFontHeaderName);
  }
  PutU16(out + 64, em);
  PutU16(out + 66, ULONG(-LONG(em / 5)));
  PutU16(out + 68, em / 20);
  out[70] = kScalingTrueType;
  out[71] = 0;
}

// The GT data's length: offset table, directory and the tables, each padded to 4 bytes.
ULONG GtLength(const HeaderSource& source) {
  ULONG length = kOffsetTableBytes + source.tableCount * kDirectoryEntryBytes;
  for (ULONG i = 0; i < source.tableCount; ++i) length += Padded(source.tables[i].length);
  return length;
}

void FillGt(const HeaderSource& source, BYTE* out) {
  memcpy(out, source.offsetTable, kOffsetTableBytes);
  PutU16(out + 4, source.tableCount);
  ULONG offset = kOffsetTableBytes + source.tableCount * kDirectoryEntryBytes;
  for (ULONG i = 0; i < source.tableCount; ++i) {
    const GtTable& table = source.tables[i];
    BYTE* entry = out + kOffsetTableBytes + i * kDirectoryEntryBytes;
    PutU32(entry, table.tag);
    PutU32(entry + 4, table.checksum);
    PutU32(entry + 8, table.length ? offset : 0);
    PutU32(entry + 12, table.length);
    if (table.length) {
      memcpy(out + offset, table.data, table.length);
      memset(out + offset + table.length, 0, Padded(table.length) - table.length);
    }
    offset += Padded(table.length);
  }
}

// Writes one segment's id and size (u16, or u32 in format 16) and returns where its data goes.
BYTE* PutSegment(BYTE* at, USHORT id, ULONG size, bool large) {
  PutU16(at, id);
  if (large) {
    PutU32(at + 2, size);
    return at + 6;
  }
  PutU16(at + 2, size);
  return at + 4;
}

// The whole header of `source`: its count, 0 when it cannot be made or does not fit.
ULONG FillHeader(const HeaderSource& source, const TrueTypeHeaderRequest& request, BYTE* out,
                 ULONG capacity) {
  ULONG gt = GtLength(source);
  ULONG total = 96 + gt + (request.unbound ? 12 : 0);
  bool large = total > kLargestSmallHeader;
  if (large) {
    if (!request.unbound || !request.largeHeaders) return 0;
    total += 8;
  }
  if (!out) return total;
  if (capacity < total) return 0;
  FillDescriptor(source, request, large ? kHeaderFormatLarge : kHeaderFormatTrueType, out);
  BYTE* at = out + kHeaderDescriptorSize;
  if (request.unbound) {
    at = PutSegment(at, kSegmentCharacterComplement, sizeof kCharacterComplement, large);
    memcpy(at, kCharacterComplement, sizeof kCharacterComplement);
    at += sizeof kCharacterComplement;
  }
  at = PutSegment(at, kSegmentPanose, kPanoseBytes, large);
  memcpy(at, source.panose, kPanoseBytes);
  at += kPanoseBytes;
  at = PutSegment(at, kSegmentGlobalTrueType, gt, large);
  FillGt(source, at);
  at += gt;
  at = PutSegment(at, kSegmentNull, 0, large);
  *at++ = 0;
  // The descriptor's last 8 bytes, every segment byte and the checksum add up to 0.
  BYTE sum = 0;
  for (const BYTE* p = out + 64; p < at; ++p) sum = BYTE(sum + *p);
  *at++ = BYTE(-sum);
  return total;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The font file, read through the parse state

namespace {

// The advance of the font's break character: the pitch of its header.
USHORT BreakAdvance(const SoftFontRecord* record, const TrueTypeHead& head) {
  const IFIMETRICS* metrics = record->metrics;
  const TrueTypeFont* font = record->trueType;
  ULONG breakChar = metrics->wcBreakChar;
  if (!breakChar) {
    ULONG length = 0;
    const WCHAR* family = FamilyName(metrics, &length);
    static const WCHAR kCentury[] = u"Century";
    bool century = length == 7 && !memcmp(family, kCentury, 7 * sizeof(WCHAR));
    breakChar = century && head.fontRevision == 0x00010000 ? ' ' : metrics->chBreakChar;
  }
  USHORT advance = 0;
  ULONG glyph = 0;
  if (!LookupGlyph(record, breakChar, &glyph)) glyph = record->spaceGlyph;
  if (TrueTypeGlyphAdvance(font, glyph, &advance) && advance) return advance;
  if (TrueTypeGlyphAdvance(font, record->spaceGlyph, &advance) && advance) return advance;
  if (record->glyphIndexMode && TrueTypeGlyphAdvance(font, metrics->chDefaultChar, &advance) &&
      advance)
    return advance;
  return USHORT(metrics->fwdAveCharWidth);
}

// The tables, fields and pitch of the record's font. FALSE when the file was not parsed or lacks
// a table every TrueType font needs (head, hhea, hmtx, maxp).
BOOL ReadHeaderSource(const SoftFontRecord* record, HeaderSource* source) {
  const TrueTypeFont* font = record->trueType;
  if (!font || !record->metrics) return FALSE;
  TrueTypeHead head{};
  if (!ReadTrueTypeHead(font, &head)) return FALSE;
  const struct {
    ULONG table;
    ULONG tag;
    bool required;
  } kGt[] = {{kTableCvt, Tag('c', 'v', 't', ' '), false},
             {kTableFpgm, Tag('f', 'p', 'g', 'm'), false},
             {kTrueTypeTableCount, Tag('g', 'd', 'i', 'r'), true},
             {kTableHead, Tag('h', 'e', 'a', 'd'), true},
             {kTableHhea, Tag('h', 'h', 'e', 'a'), true},
             {kTableHmtx, Tag('h', 'm', 't', 'x'), true},
             {kTableMaxp, Tag('m', 'a', 'x', 'p'), true},
             {kTablePrep, Tag('p', 'r', 'e', 'p'), false}};
  source->tableCount = 0;
  for (const auto& entry : kGt) {
    GtTable& table = source->tables[source->tableCount];
    table = {entry.tag, 0, nullptr, 0};
    if (entry.table < kTrueTypeTableCount) {
      TrueTypeSpan span = TrueTypeTableData(font, entry.table);
      if (!span.data) {
        if (entry.required) return FALSE;
        continue;
      }
      table.checksum = font->tables[entry.table].checksum;
      table.data = span.data;
      table.length = span.length;
    }
    ++source->tableCount;
  }
  const TrueTypeOffsetTable& offsets = font->offsetTable;
  PutU32(source->offsetTable, offsets.version);
  PutU16(source->offsetTable + 4, offsets.numTables);
  PutU16(source->offsetTable + 6, offsets.searchRange);
  PutU16(source->offsetTable + 8, offsets.entrySelector);
  PutU16(source->offsetTable + 10, offsets.rangeShift);
  TrueTypePclt pclt{};
  source->hasPclt = ReadTrueTypePclt(font, &pclt);
  if (source->hasPclt)
    source->pclt = {pclt.style,   BYTE(pclt.widthType), BYTE(pclt.strokeWeight), pclt.serifStyle,
                    pclt.xHeight, pclt.capHeight,       pclt.fontNumber};
  TrueTypeOs2 os2{};
  source->hasOs2 = ReadTrueTypeOs2(font, &os2);
  if (source->hasOs2) {
    source->typoLineGap = os2.sTypoLineGap;
    source->averageWidth = os2.xAvgCharWidth;
    memcpy(source->panose, os2.panose, kPanoseBytes);
  }
  source->xMin = head.xMin;
  source->yMin = head.yMin;
  source->xMax = head.xMax;
  source->yMax = head.yMax;
  source->unitsPerEm = head.unitsPerEm;
  source->pitch = BreakAdvance(record, head);
  source->glyphCount = record->glyphCount;
  source->metrics = record->metrics;
  return TRUE;
}

// The glyph's data in "glyf"; FALSE when it has none.
BOOL GlyphData(const SoftFontRecord* record, ULONG glyph, const BYTE** data, ULONG* length) {
  TrueTypeSpan span{};
  if (!record->trueType || !TrueTypeGlyphData(record->trueType, glyph, &span)) return FALSE;
  *data = span.data;
  *length = span.length;
  return TRUE;
}

// The glyph a symbol font's handle stands for (the handle itself when its cmap has none).
ULONG RemappedGlyph(SoftFontRecord* record, ULONG glyph, WCHAR character) {
  return record->trueType ? RemapSymbolGlyph(record, glyph, character) : glyph;
}

// The glyph's hmtx advance; FALSE when it has none.
BOOL GlyphAdvance(const SoftFontRecord* record, ULONG glyph, LONG* advance) {
  USHORT value = 0;
  if (!record->trueType || !TrueTypeGlyphAdvance(record->trueType, glyph, &value)) return FALSE;
  *advance = value;
  return TRUE;
}

// visit(component glyph) for every component of a composite glyph, nested ones included.
template <typename Visit>
void ForEachComponent(const SoftFontRecord* record, ULONG glyph, Visit&& visit) {
  if (!record->trueType) return;
  WalkTrueTypeComponents(
      record->trueType, glyph,
      [](void* context, ULONG component, ULONG) {
        (*static_cast<std::remove_reference_t<Visit>*>(context))(component);
        return TRUE;
      },
      &visit);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Bytes

ULONG BuildTrueTypeHeader(const SoftFontRecord* record, const TrueTypeHeaderRequest* request,
                          BYTE* out, ULONG capacity) {
  if (!record || !request) return 0;
  ULONG length = 0;
  const WCHAR* family = FamilyName(record->metrics, &length);
  // Vertical fonts have no PCL form.
  if (length && family[0] == u'@') return 0;
  HeaderSource source{};
  if (!ReadHeaderSource(record, &source)) return 0;
  return FillHeader(source, *request, out, capacity);
}

ULONG BuildTrueTypeCharacter(const SoftFontRecord* record, ULONG glyph, BYTE* out, ULONG capacity) {
  const BYTE* data = nullptr;
  ULONG length = 0;
  if (!record || !GlyphData(record, glyph, &data, &length) || !length || length > kLargestGlyphData)
    return 0;
  ULONG total = length + kCharacterOverhead;
  if (!out) return total;
  if (capacity < total) return 0;
  out[0] = kCharacterFormat;
  out[1] = 0;
  out[2] = kCharacterDescriptorSize;
  out[3] = kCharacterClass;
  PutU16(out + 4, length + 4);
  PutU16(out + 6, glyph);
  memcpy(out + 8, data, length);
  out[8 + length] = 0;
  // Data size, glyph id, glyph data and the checksum add up to 0.
  BYTE sum = 0;
  for (ULONG i = 4; i < 8 + length; ++i) sum = BYTE(sum + out[i]);
  out[9 + length] = BYTE(-sum);
  return total;
}

ULONG SoftFontCharCode(PclPdev* device, const SoftFontRecord* record, ULONG glyph) {
  if (!record->unbound) {
    ULONG r = glyph % kSubFontGlyphs;
    return r <= 30 ? r + 1 : r <= 157 ? r + 2 : r + 3;
  }
  if (glyph == record->spaceGlyph && record->spaceGlyph &&
      !(device->featureFlags & kFeatureUnmappedSpace))
    return ' ';
  return glyph < 127 ? glyph + 33 : glyph + 34;
}

LONG ScaledFontLength(XFORMOBJ* transform, LONG fontUnits) {
  if (!transform) return 0;
  XFORML matrix = {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f};
  XFORMOBJ_iGetXform(transform, &matrix);
  double x = double(matrix.eM21) * fontUnits, y = double(matrix.eM22) * fontUnits;
  double length = std::ceil(std::sqrt(x * x + y * y));
  return length >= 2147483647.0 ? 2147483647 : LONG(length);
}

LONG RunGlyphAdvance(const SoftFontRecord* record, ULONG glyph, WCHAR character) {
  // The remapping only sets the flag that is already set here.
  if (record->codeChanged)
    glyph = RemappedGlyph(const_cast<SoftFontRecord*>(record), glyph, character);
  LONG advance = 0;
  if (GlyphAdvance(record, glyph, &advance) && advance) return advance;
  return record->metrics ? record->metrics->fwdAveCharWidth : 0;
}

namespace {

// The header of the sub-font of `glyph` as the device downloads it.
TrueTypeHeaderRequest DownloadRequest(PclPdev* device, const SoftFontRecord* record, ULONG glyph) {
  const SymbolSetEntry* symbolSet = device->fonts.defaultSymbolSets;
  return {kTrueTypeDownloadForm, SoftFontId(device, record, glyph), record->unbound != 0,
          USHORT(symbolSet ? symbolSet->value : 0),
          (device->featureFlags & kFeatureLargeFontHeaders) != 0};
}

}  // namespace

BOOL DownloadTrueTypeHeader(PclPdev* device, SoftFontRecord* record, ULONG glyph) {
  ULONG subFont = SubFontOf(record, glyph);
  if (SubFontDownloaded(record, subFont)) return TRUE;
  TrueTypeHeaderRequest request = DownloadRequest(device, record, glyph);
  ULONG size = BuildTrueTypeHeader(record, &request, nullptr, 0);
  if (!size) return FALSE;
  // Everything is prepared before anything is sent.
  auto* header = static_cast<BYTE*>(pdlAlloc(size));
  if (!header) return FALSE;
  BOOL sent = BuildTrueTypeHeader(record, &request, header, size) == size &&
              ReserveFontMemory(device, record, LONG(size), nullptr) >= 0;
  if (sent) {
    AnnounceSoftFontId(device, record, glyph, TRUE);
    pdlWriteFormat(device, LANG_PCL, "\x1b)s%dW", LONG(size));
    pdlWriteBytes(device, LANG_PCL, header, size);
    SelectSoftFontPcl(device, record, glyph, TRUE);
    MarkSubFontDownloaded(record, subFont);
    // A new font takes its height anew.
    device->text.pclHeight = 0;
    device->text.hpglHeight = 0;
  }
  pdlFree(header);
  return sent;
}

namespace {

// Sends the bytes of glyph `dataGlyph` as character `code` of the sub-font of `fontGlyph`.
BOOL SendTrueTypeCharacter(PclPdev* device, SoftFontRecord* record, ULONG dataGlyph,
                           ULONG fontGlyph, ULONG code, ULONG* bytesSent) {
  if (!record->unbound && !DownloadTrueTypeHeader(device, record, fontGlyph)) return FALSE;
  ULONG size = BuildTrueTypeCharacter(record, dataGlyph, nullptr, 0);
  if (!size) return FALSE;
  auto* character = static_cast<BYTE*>(pdlAlloc(size));
  if (!character) return FALSE;
  BOOL built = BuildTrueTypeCharacter(record, dataGlyph, character, size) == size;
  if (built) {
    *bytesSent += size;
    SelectSoftFontPcl(device, record, fontGlyph, TRUE);
    pdlWriteFormat(device, LANG_PCL, "\x1b*c%dE", LONG(code));
    pdlWriteFormat(device, LANG_PCL, "\x1b(s%dW", LONG(size));
    pdlWriteBytes(device, LANG_PCL, character, size);
  }
  pdlFree(character);
  return built;
}

}  // namespace

BOOL DownloadTrueTypeGlyph(PclPdev* device, SoftFontRecord* record, ULONG glyph, WCHAR character,
                           ULONG* bytesSent) {
  ULONG dataGlyph = record->glyphIndexMode ? glyph : RemappedGlyph(record, glyph, character);
  if (GlyphDownloaded(record, glyph)) return TRUE;
  if (!SendTrueTypeCharacter(device, record, dataGlyph, glyph,
                             SoftFontCharCode(device, record, glyph), bytesSent))
    return FALSE;
  MarkGlyphDownloaded(record, glyph);
  // The components of a composite go into the composite's own font: the printer looks them up
  // there by glyph id. A bound font has no code to spare for them; an unbound font sends each
  // under its own code unless an earlier run printed it.
  ForEachComponent(record, dataGlyph, [&](ULONG component) {
    if (record->unbound && GlyphDownloaded(record, component)) return;
    ULONG code = record->unbound ? SoftFontCharCode(device, record, component) : kComponentCode;
    SendTrueTypeCharacter(device, record, component, glyph, code, bytesSent);
  });
  return TRUE;
}

namespace {

// The run's glyphs with their Unicode characters: visit(glyph handle, character) for each; FALSE
// when the enumeration fails or a visit asks to stop.
template <typename Visit>
BOOL ForEachRunGlyph(STROBJ* string, Visit&& visit) {
  const WCHAR* unicode = string->pwszOrg;
  return ForEachGlyphBatch(string, [&](ULONG count, const GLYPHPOS* glyphs, ULONG first) {
    for (ULONG i = 0; i < count; ++i) {
      WCHAR character = unicode && first + i < string->cGlyphs ? unicode[first + i]
                                                               : kNoRunCharacter;
      if (!visit(glyphs[i].hg, character)) return FALSE;
    }
    return TRUE;
  });
}

// How a walk over the run's glyphs ended.
enum class WalkEnd { kDone, kReset, kNoMemory, kFailed };

// Downloads every glyph of the run not yet in the printer. A reservation that had to delete the
// font's own downloads clears every glyph bit: a glyph of the run seen in the printer and no
// longer marked shows it, whichever download reserved the memory.
WalkEnd DownloadRunGlyphs(PclPdev* device, FONTOBJ* fontObject, XFORMOBJ* transform, STROBJ* string,
                          SoftFontRecord* record, BOOL outline) {
  WalkEnd end = WalkEnd::kDone;
  ULONG witness = record->glyphCount;
  BOOL walked = ForEachRunGlyph(string, [&](HGLYPH handle, WCHAR character) {
    ULONG glyph = handle;
    if (glyph >= record->glyphCount) return TRUE;
    if (!GlyphDownloaded(record, glyph)) {
      if (outline) {
        ULONG bytes = 0;
        if (DownloadTrueTypeGlyph(device, record, glyph, character, &bytes)) {
          BOOL reset = FALSE;
          if (ReserveFontMemory(device, record, LONG(bytes), &reset) < 0) {
            end = WalkEnd::kNoMemory;
            return FALSE;
          }
          if (reset) witness = glyph;
        }
      } else if (DownloadBitmapGlyph(device, fontObject, transform, handle, glyph, record)) {
        MarkGlyphDownloaded(record, glyph);
      }
    }
    if (witness < record->glyphCount && !GlyphDownloaded(record, witness)) {
      end = WalkEnd::kReset;
      return FALSE;
    }
    if (witness == record->glyphCount && GlyphDownloaded(record, glyph)) witness = glyph;
    return TRUE;
  });
  return walked || end != WalkEnd::kDone ? end : WalkEnd::kFailed;
}

// The run's font: an unbound font by its ID; a bound font's sub-fonts are selected character by
// character, on the default glyph set's symbol set.
void SelectRunFont(PclPdev* device, const SoftFontRecord* record, BOOL pcl) {
  if (record->unbound) {
    if (pcl)
      SelectSoftFontPcl(device, record, 0, TRUE);
    else
      SelectSoftFontHpgl(device, record, 0);
    return;
  }
  SelectSymbolSet(device, device->fonts.defaultSymbolSets, !pcl);
  if (pcl)
    ForgetSoftFontSelection(device, TRUE);
  else
    ForgetSoftFontHpgl(device);
}

// The height of an outline font, rounded to a quarter point, when it differs from the selected
// one; bitmap fonts have their size built in.
void SelectRunHeight(PclPdev* device, const IFIMETRICS* metrics, ULONG size, BOOL outline,
                     BOOL pcl) {
  PclTextState& text = device->text;
  if (!outline) {
    text.pclHeight = 0;
    text.hpglHeight = 0;
    return;
  }
  ULONG c = (size + 12) / 25 * 25;
  LONG whole = LONG(c / 100), tenths = LONG(c % 100 / 10), hundredths = LONG(c % 10);
  if (pcl) {
    if (size == text.pclHeight) return;
    text.pclHeight = size;
    pdlWriteFormat(device, LANG_PCL, "\x1b(s%d.%d%dV", whole, tenths, hundredths);
    if (IsFixedPitchFont(metrics)) text.pclPitch = FontPitch(device, metrics, nullptr);
  } else {
    if (size == text.hpglHeight) return;
    text.hpglHeight = size;
    pdlWriteFormat(device, LANG_HPGL2, "SD4,%d.%d%d", whole, tenths, hundredths);
  }
}

// The glyphs a record of the font must have room for. The engine counts the glyphs its
// characters map to, but a TrueType font's glyph handles are glyph indices, which run up to the
// font's own glyph count.
ULONG RecordGlyphCount(FONTOBJ* fontObject) {
  ULONG count = FONTOBJ_cGetAllGlyphHandles(fontObject, nullptr);
  ULONG size = 0;
  const void* file = FONTOBJ_pvTrueTypeFontFile(fontObject, &size);
  TrueTypeFont* font = nullptr;
  if (file && size && ParseTrueTypeImage(static_cast<const BYTE*>(file), size, nullptr, &font) &&
      font->glyphCount > count)
    count = font->glyphCount;
  FreeTrueTypeFont(font);
  return count;
}

}  // namespace

BOOL DownloadTextRun(PclPdev* device, FONTOBJ* fontObject, STROBJ* string, DownloadRunState* state,
                     BOOL pcl) {
  const IFIMETRICS* metrics = FONTOBJ_pifi(fontObject);
  XFORMOBJ* transform = FONTOBJ_pxoGetXform(fontObject);
  if (!fontObject->iUniq || !transform || !metrics) return FALSE;
  ULONG pointSize = FontHeight(device, metrics, nullptr);
  SoftFontRecord* record = FindSoftFontRecord(device, fontObject, state->outline);
  if (record) {
    if (record->flags & kSoftFontBitmapOnly) state->outline = FALSE;
    if (!RefreshSoftFontFile(device, record, fontObject)) return FALSE;
    BeginFontDownload(device, record);
  } else {
    ULONG glyphCount = RecordGlyphCount(fontObject);
    if (!glyphCount) return FALSE;
    record = CreateSoftFontRecord(device, glyphCount, fontObject, state->outline, string);
    if (!record) return FALSE;
    if (record->flags & kSoftFontBitmapOnly) state->outline = FALSE;
    BeginFontDownload(device, record);
    // An unbound font's only header goes now; a bound font's sub-font headers go with their
    // first glyphs, and one that cannot be made at all (too large for its format) makes the
    // font a bitmap font at once.
    if (state->outline) {
      TrueTypeHeaderRequest request = DownloadRequest(device, record, 0);
      BOOL headers = record->unbound ? DownloadTrueTypeHeader(device, record, 0)
                                     : BuildTrueTypeHeader(record, &request, nullptr, 0) != 0;
      if (!headers) {
        record->flags |= kSoftFontBitmapOnly;
        state->outline = FALSE;
      }
    }
    if (!state->outline) {
      record->spaceGlyph = 0;
      record->wideSpaceGlyph = 0;
      record->unbound = 0;
    }
  }
  record->pointSize = pointSize;
  // A reservation that deleted the font's own downloads sends the run's font and glyphs once
  // more; when the memory cannot hold even that, the run is printed as glyph images.
  WalkEnd end = WalkEnd::kReset;
  for (int pass = 0; pass < 2 && end == WalkEnd::kReset; ++pass) {
    if (state->outline && record->unbound && !DownloadTrueTypeHeader(device, record, 0)) {
      end = WalkEnd::kNoMemory;
      break;
    }
    end = DownloadRunGlyphs(device, fontObject, transform, string, record, state->outline);
  }
  EndFontDownload(device);
  if (end == WalkEnd::kFailed) return FALSE;
  state->images = end != WalkEnd::kDone;
  SelectRunFont(device, record, pcl);
  SelectRunHeight(device, metrics, pointSize, state->outline, pcl);
  return TRUE;
}
