// Font and font file records. A font is written once per document, found again by the engine's
// unique id of its realization; its TrueType file travels once per document when the model embeds
// every TrueType font or the user-interface side listed the font (escape 15010). A device font
// carries the glyph codes the host gives for it, when the host answers.
#include <cmath>
#include <cstring>

#include "recorder/recorder-private.h"

// Names of fonts are cut to what the record's u8 length fields hold.
constexpr ULONG kMostFontNameCharacters = 255;
constexpr ULONG kFontFamilyNameChars = sizeof(FontFamilyEntry::szFaceName) / sizeof(WCHAR);

// An embedded font file of the document.
struct EmbeddedFontFile {
  // An exclusive-or of the fields below and the name's characters. It can collide, so a match
  // still has to be confirmed field by field.
  ULONG checksum;
  WORD weight;
  BYTE charSet;
  BYTE pitchAndFamily;
  WORD style;
  BYTE nameLength;
  WCHAR name[kMostFontNameCharacters];
  // Stays 0 from the moment the entry is listed until its record is completely written.
  ULONG offset;
};

namespace {

constexpr LONG kErrorInvalidParameter = 87;
constexpr LONG kErrorOutOfMemory = 14;
constexpr ULONG kEmbeddedFontStep = 32;
// A simulated bold adds this to the font's own weight: 400 becomes 700, while 800 would become
// 1100 and is held at 1000.
constexpr WORD kBoldSimulation = 300;
constexpr WORD kHeaviestWeight = 1000;
constexpr WORD kSelectionBits = 0x7F;
constexpr WORD kSelectionItalic = 0x01;
constexpr WORD kSelectionUnderscore = 0x02;
constexpr WORD kSelectionStrikeOut = 0x10;
constexpr WORD kFileStyleBits = kSelectionItalic | kSelectionUnderscore | kSelectionStrikeOut;
constexpr ULONG kInfoClipPrecision = 0x80000;
constexpr BYTE kOutputTrueType = 4;
constexpr BYTE kOutputBitmap = 8;
constexpr BYTE kClipStroke = 0x10;
constexpr BYTE kQualityProof = 2;
constexpr double kPlainTolerance = 0.01;

// Host queries 11 (the capacity for a device font's glyph codes) and 12 (the codes).
constexpr int kQueryGlyphCapacity = 11;
constexpr int kQueryGlyphCodes = 12;

// Allocated with room for `capacity` codes behind the head, so sizeof does not give its real size.
// The same buffer serves each query of the state.
struct DeviceGlyphQuery {
  WCHAR family[32];
  ULONG weight;
  ULONG style;
  BYTE italic;
  BYTE precision[4];  // character set, output precision, clip precision, quality
  BYTE capacity;
  BYTE answered;
  WORD codes[1];  // `capacity` of them
};

// A name of the font's metrics, bounded by the metrics' size and by what a u8 length holds.
struct FontName {
  const WCHAR* text = nullptr;
  ULONG length = 0;
};

// The result points into the metrics and is valid no longer than they are. An offset that is zero,
// negative or past the end gives an empty name. The search for the terminator stops at the
// metrics' end: with cjThis 200 and offset 180 at most 10 characters are read, terminated or not.
FontName NameAt(const IFIMETRICS* metrics, PTRDIFF32 offset) {
  FontName name;
  if (offset <= 0 || ULONG(offset) >= metrics->cjThis) return name;
  const auto* text =
      reinterpret_cast<const WCHAR*>(reinterpret_cast<const BYTE*>(metrics) + offset);
  ULONG capacity = (metrics->cjThis - ULONG(offset)) / sizeof(WCHAR);
  ULONG length = 0;
  while (length < capacity && text[length]) ++length;
  name.text = text;
  // Callers store this length in a BYTE, where 256 would wrap to 0.
  name.length = length > kMostFontNameCharacters ? kMostFontNameCharacters : length;
  return name;
}

// The length of a name of the escape-15010 list, within its 32 characters.
ULONG ListedNameLength(const FontFamilyEntry& entry) {
  ULONG length = 0;
  while (length < kFontFamilyNameChars && entry.szFaceName[length]) ++length;
  return length;
}

// An exact comparison, so names that differ in case are different. The lengths are compared first,
// which keeps memcmp within the shorter name.
bool SameName(const WCHAR* a, ULONG aLength, const WCHAR* b, ULONG bLength) {
  return aLength == bLength && memcmp(a, b, aLength * sizeof(WCHAR)) == 0;
}

// Whether the user-interface side listed the font for embedding.
bool IsListed(JobFinishingState* state, const IFIMETRICS* metrics, const FontName& family) {
  WORD selection = metrics->fsSelection;
  for (ULONG i = 0; i < state->fontQueryEntryCount; ++i) {
    // Copied out because the list is raw bytes and an entry in it need not be aligned.
    FontFamilyEntry entry;
    memcpy(&entry, state->fontQueryData + i * sizeof entry, sizeof entry);
    // The list and the metrics keep these styles in different flag sets, so both sides are reduced
    // to bool before they are compared.
    bool italic = entry.bFlags & kFontFamilyItalic;
    bool underscore = entry.bFlags & kFontFamilyUnderline;
    bool strikeOut = entry.bFlags & kFontFamilyStrikeOut;
    if (entry.wWeight != metrics->usWinWeight || entry.bCharSet != metrics->jWinCharSet ||
        entry.bPitchAndFamily != metrics->jWinPitchAndFamily ||
        italic != bool(selection & kSelectionItalic) ||
        underscore != bool(selection & kSelectionUnderscore) ||
        strikeOut != bool(selection & kSelectionStrikeOut))
      continue;
    WCHAR name[kFontFamilyNameChars];
    memcpy(name, entry.szFaceName, sizeof name);
    if (SameName(name, ListedNameLength(entry), family.text, family.length)) return true;
  }
  return false;
}

// Appends a copy of the entry, growing the array by 32 when it is full: the 33rd file moves 32
// entries into room for 64. When the allocation fails, the old array and its count are left as
// they were.
bool AddEmbeddedFont(JobFinishingState* state, const EmbeddedFontFile& file) {
  if (state->embeddedFontCount == state->embeddedFontCapacity) {
    ULONG capacity = state->embeddedFontCapacity + kEmbeddedFontStep;
    auto* grown =
        static_cast<EmbeddedFontFile*>(pdlAlloc(capacity * ULONG(sizeof(EmbeddedFontFile))));
    if (!grown) return false;
    if (state->embeddedFontCount)
      memcpy(grown, state->embeddedFonts, state->embeddedFontCount * sizeof(EmbeddedFontFile));
    pdlFree(state->embeddedFonts);
    state->embeddedFonts = grown;
    state->embeddedFontCapacity = capacity;
  }
  state->embeddedFonts[state->embeddedFontCount++] = file;
  return true;
}

// Rounds halves away from zero (2.5 to 3, -2.5 to -3). NaN gives 0 and values outside a LONG give
// its nearest limit; both are handled first because lround has no defined result for them.
LONG Rounded(double value) {
  if (!(value == value)) return 0;
  if (value >= 2147483647.0) return 0x7FFFFFFF;
  if (value <= -2147483648.0) return LONG(0x80000000);
  return LONG(std::lround(value));
}

float Magnitude(float value) { return value < 0 ? -value : value; }

// The font record's transform part: em height, average width and x-axis vector, with the four
// matrix values when the transform is not plain.
struct FontGeometry {
  LONG emHeight;
  LONG averageWidth;
  LONG axisX;
  LONG axisY;
  bool explicitTransform;
  float matrix[4];
};

// A transform is plain when it only rotates and scales, without shear or mirroring; then the
// height and the x-axis vector describe it in device units. Anything else keeps design units and
// needs the matrix. With a scale of 0.05 on both axes, 2048 units per em and an average width of
// 1000, the em height is 102 (from 102.4), the axis is (50, 0) and the average width is 0. A
// missing or unreadable transform counts as identity.
FontGeometry GeometryOf(FONTOBJ* font, const IFIMETRICS* metrics) {
  XFORML form = {1, 0, 0, 1, 0, 0};
  if (XFORMOBJ* transform = FONTOBJ_pxoGetXform(font)) {
    XFORML given;
    if (XFORMOBJ_iGetXform(transform, &given) != DDI_ERROR) form = given;
  }
  double width = metrics->fwdAveCharWidth;
  double unitsPerEm = metrics->fwdUnitsPerEm;
  double ax = form.eM11 * width;
  double ay = form.eM12 * width;
  double length = std::sqrt(ax * ax + ay * ay);
  bool plain = false;
  // A zero average width leaves no direction to measure, so such a font is not plain and carries
  // its matrix.
  if (length > 0) {
    // c and s turn the x axis back onto the horizontal. In that frame a and d are the off-axis
    // parts, which must be near 0, and cc and b are the scales, which must not be negative. An
    // eM21 of 0.2 on an otherwise identity matrix gives d = 0.2 and fails; an eM22 of -1 gives b =
    // -1 and fails.
    double c = ax / length;
    double s = -ay / length;
    double a = form.eM11 * s + form.eM12 * c;
    double b = form.eM21 * s + form.eM22 * c;
    double cc = form.eM11 * c - form.eM12 * s;
    double d = form.eM21 * c - form.eM22 * s;
    plain = cc >= 0 && a >= -kPlainTolerance && a <= kPlainTolerance && d >= -kPlainTolerance &&
            d <= kPlainTolerance && b >= 0;
  }
  // Compares magnitudes, so a quarter turn with equal scales still counts as equal. The average
  // width is recorded just for unequal scales and is 0 otherwise.
  bool unequal = Magnitude(form.eM11) != Magnitude(form.eM22) ||
                 Magnitude(form.eM12) != Magnitude(form.eM21);
  FontGeometry geometry = {};
  geometry.explicitTransform = !plain;
  geometry.matrix[0] = form.eM11;
  geometry.matrix[1] = form.eM12;
  geometry.matrix[2] = form.eM21;
  geometry.matrix[3] = form.eM22;
  if (plain) {
    double ex = form.eM21 * unitsPerEm;
    double ey = form.eM22 * unitsPerEm;
    geometry.emHeight = Rounded(std::sqrt(ex * ex + ey * ey));
    geometry.axisX = Rounded(ax);
    geometry.axisY = Rounded(ay);
    geometry.averageWidth = unequal ? Rounded(length) : 0;
  } else {
    // The matrix written with the record holds the scale, so these stay in design units; scaling
    // them here would apply it twice.
    geometry.emHeight = metrics->fwdUnitsPerEm;
    geometry.axisX = metrics->fwdAveCharWidth;
    geometry.axisY = 0;
    geometry.averageWidth = unequal ? metrics->fwdAveCharWidth : 0;
  }
  return geometry;
}

}  // namespace

// Returns the number of codes and points `codes` into the state's query buffer, so they must be
// used before the next query overwrites them. 0 means that there are none, for whatever reason.
// The head must already hold the weight, style, character set, precisions and quality, which are
// passed on to the host.
ULONG jfQueryDeviceGlyphs(CorePdev* device, const IFIMETRICS* metrics, const FontRecordHead& head,
                          const WORD** codes) {
  JobFinishingState* state = jfStateOf(device);
  *codes = nullptr;
  if (!state->deviceFontQueriesEnabled) return 0;
  if (!state->deviceFontQuery) {
    ULONG capacity = 0;
    // A host that does not give a capacity is not asked again while the flag stays off. A failed
    // allocation below leaves the flag on, so the next device font tries once more.
    if (!jfHostQuery(device, kQueryGlyphCapacity, &capacity) || capacity < 1) {
      state->deviceFontQueriesEnabled = FALSE;
      return 0;
    }
    if (capacity > kDeviceFontQueryCapacity) capacity = kDeviceFontQueryCapacity;
    // Counted from the offset of `codes`, since sizeof would include the one code declared in the
    // struct.
    ULONG bytes = ULONG(offsetof(DeviceGlyphQuery, codes)) + capacity * ULONG(sizeof(WORD));
    state->deviceFontQuery = static_cast<ULONG*>(pdlAlloc(bytes));
    if (!state->deviceFontQuery) return 0;
    state->deviceFontQueryCapacity = capacity;
  }
  auto* query = reinterpret_cast<DeviceGlyphQuery*>(state->deviceFontQuery);
  // Clears the head but not the codes, which may still be those of an earlier font; `answered`
  // starting at 0 keeps them from being taken for this one's. It also pads a short family name
  // with zeros.
  memset(query, 0, offsetof(DeviceGlyphQuery, codes));
  FontName family = NameAt(metrics, metrics->dpwszFamilyName);
  ULONG copied = family.length < 32 ? family.length : 32;
  if (copied) memcpy(query->family, family.text, copied * sizeof(WCHAR));
  query->weight = head.wWeight;
  query->style = head.wStyle;
  query->italic = head.wStyle & kSelectionItalic;
  query->precision[0] = head.bCharSet;
  query->precision[1] = head.bOutPrecision;
  query->precision[2] = head.bClipPrecision;
  query->precision[3] = head.bQuality;
  query->capacity = BYTE(state->deviceFontQueryCapacity);
  if (!jfHostQuery(device, kQueryGlyphCodes, query)) return 0;
  *codes = query->codes;
  // The host's count is held to the buffer: 200 answered with a capacity of 64 gives 64.
  return query->answered < query->capacity ? query->answered : query->capacity;
}

// TRUE with a reference of 0 means there is nothing to embed, and the font is recorded without a
// file; FALSE is a real failure. The key comes from the metrics alone, so a simulated bold or
// italic shares the file of its base font.
BOOL jfWriteFontFile(CorePdev* device, FONTOBJ* font, ULONG* reference) {
  JobFinishingState* state = jfStateOf(device);
  *reference = 0;
  const IFIMETRICS* metrics = FONTOBJ_pifi(font);
  if (!metrics || (font->flFontType & FO_TYPE_DEVICE)) return TRUE;
  FontName family = NameAt(metrics, metrics->dpwszFamilyName);
  if (!state->embedAllTrueType && !IsListed(state, metrics, family)) return TRUE;

  EmbeddedFontFile file = {};
  file.weight = metrics->usWinWeight;
  file.charSet = metrics->jWinCharSet;
  file.pitchAndFamily = metrics->jWinPitchAndFamily;
  file.style = metrics->fsSelection & kFileStyleBits;
  file.nameLength = BYTE(family.length);
  if (family.length) memcpy(file.name, family.text, family.length * sizeof(WCHAR));
  // The order of the characters does not count: "AB" and "BA" give the same value.
  file.checksum = ULONG(file.style) ^ file.pitchAndFamily ^ file.charSet ^ file.weight;
  for (ULONG i = 0; i < family.length; ++i) file.checksum ^= family.text[i];
  // Searched before the engine is asked for the file, so a font already embedded costs no second
  // fetch.
  for (ULONG i = 0; i < state->embeddedFontCount; ++i) {
    const EmbeddedFontFile& kept = state->embeddedFonts[i];
    if (kept.checksum == file.checksum && kept.weight == file.weight &&
        kept.charSet == file.charSet && kept.pitchAndFamily == file.pitchAndFamily &&
        kept.style == file.style &&
        SameName(kept.name, kept.nameLength, file.name, file.nameLength)) {
      *reference = kept.offset;
      return TRUE;
    }
  }

  ULONG size = 0;
  void* bytes = FONTOBJ_pvTrueTypeFontFile(font, &size);
  // The size 0xFFFFFFFF must not get past here: the head stores size + 1, which would wrap to 0.
  if (!bytes || size == 0 || size == 0xFFFFFFFF) return TRUE;  // no TrueType file to embed
  // The list entry first, so that a file that could not be listed is not written.
  if (!AddEmbeddedFont(state, file)) {
    EngSetLastError(kErrorOutOfMemory);
    return FALSE;
  }
  // A nonzero result is an error. Dropping the count takes the new entry back, so no later font
  // can refer to a record that was not written.
  if (jfWriteRecordType(device, JR_FONTFILE)) {
    --state->embeddedFontCount;
    return FALSE;
  }
  FontFileRecordHead head = {};
  // The type byte is already counted, so one less is the offset at which this record starts.
  head.dwOwnOffset = state->runningByteCount - 1;
  head.cbFontFilePlusOne = size + 1;
  head.bTrueType = 1;
  jfWriteBytes(device, &head, sizeof head);
  jfWriteBytes(device, bytes, size);
  // The writes above are not checked one by one; a failure in either shows here.
  if (state->stickyError) {
    --state->embeddedFontCount;
    return FALSE;
  }
  // The list holds a copy made before the offset was known, and that copy is still the last entry.
  state->embeddedFonts[state->embeddedFontCount - 1].offset = head.dwOwnOffset;
  *reference = head.dwOwnOffset;
  return TRUE;
}

// Count and capacity return to 0 with the pointer, so the next file added allocates a new array.
void jfFreeEmbeddedFonts(JobFinishingState* state) {
  pdlFree(state->embeddedFonts);
  state->embeddedFonts = nullptr;
  state->embeddedFontCount = 0;
  state->embeddedFontCapacity = 0;
}

// On success `reference` receives the record's offset, or 0 in memory mode, where the lookup, the
// font file and the registration are all skipped. A font found by its id returns the earlier
// record, whatever baseline is passed now.
BOOL jfWriteFont(CorePdev* device, FONTOBJ* font, const POINTL* baseline, ULONG* reference) {
  JobFinishingState* state = jfStateOf(device);
  *reference = 0;
  if (!state || state->stickyError || !font) return FALSE;
  bool memory = state->memoryMode;
  if (!memory && font->iUniq) {
    if (ULONG found = jfHashFindOffset(state, font->iUniq, nullptr, kObjectFont)) {
      *reference = found;
      return TRUE;
    }
  }
  const IFIMETRICS* metrics = FONTOBJ_pifi(font);
  if (!metrics) {
    // One font without metrics fails its own call, not the journal.
    EngSetLastError(kErrorInvalidParameter);
    return FALSE;
  }
  FontRecordHead head = {};
  ULONG fontFile = 0;
  // The file is a record of its own, so it must be finished before this font's record type is
  // written, and its offset is needed in the head.
  if (!memory && !jfWriteFontFile(device, font, &fontFile)) return FALSE;
  head.dwFontFile = fontFile;
  FontGeometry geometry = GeometryOf(font, metrics);
  head.lEmHeight = geometry.emHeight;
  head.lAverageWidth = geometry.averageWidth;
  if (baseline) {
    head.lBaselineX = baseline->x;
    head.lBaselineY = baseline->y;
  }
  head.lXAxisX = geometry.axisX;
  head.lXAxisY = geometry.axisY;
  // Summed in a ULONG so that a large weight plus the simulation cannot wrap a WORD before the cap
  // is applied.
  ULONG weight = metrics->usWinWeight;
  if (font->flFontType & FO_SIM_BOLD) weight += kBoldSimulation;
  head.wWeight = WORD(weight > kHeaviestWeight ? kHeaviestWeight : weight);
  head.wStyle = metrics->fsSelection & kSelectionBits;
  if (font->flFontType & FO_SIM_ITALIC) head.wStyle |= kSelectionItalic;
  head.bCharSet = metrics->jWinCharSet;
  head.bOutPrecision = (font->flFontType & FO_TYPE_TRUETYPE) ? kOutputTrueType
                       : (font->flFontType & FO_TYPE_RASTER) ? kOutputBitmap
                                                             : 0;
  head.bClipPrecision = (metrics->flInfo & kInfoClipPrecision) ? kClipStroke : 0;
  head.bQuality = kQualityProof;
  head.bPitchAndFamily = metrics->jWinPitchAndFamily;
  FontName family = NameAt(metrics, metrics->dpwszFamilyName);
  FontName unique = NameAt(metrics, metrics->dpwszUniqueName);
  head.cchFamilyName = BYTE(family.length);
  head.fDeviceFont = (font->flFontType & FO_TYPE_DEVICE) ? 1 : 0;
  head.fTransform = geometry.explicitTransform ? 1 : 0;
  head.cchUniqueName = BYTE(unique.length);
  const WORD* codes = nullptr;
  // Comes after the head fields that the query copies and before the head is written, because the
  // head carries the number of codes.
  if (head.fDeviceFont) head.cGlyphCodes = BYTE(jfQueryDeviceGlyphs(device, metrics, head, &codes));

  if (jfWriteRecordType(device, JR_FONT)) return FALSE;
  head.dwOwnOffset = memory ? 0 : state->runningByteCount - 1;
  jfWriteBytes(device, &head, sizeof head);
  // The variable parts follow the head without terminators or padding: family name, glyph codes,
  // matrix, unique name. A reader finds each from the head's counts and fTransform, so the order
  // and those fields must change together.
  jfWriteBytes(device, family.text, family.length * ULONG(sizeof(WCHAR)));
  jfWriteBytes(device, codes, head.cGlyphCodes * ULONG(sizeof(WORD)));
  if (head.fTransform) jfWriteBytes(device, geometry.matrix, sizeof geometry.matrix);
  jfWriteBytes(device, unique.text, unique.length * ULONG(sizeof(WCHAR)));
  if (state->stickyError) return FALSE;
  *reference = head.dwOwnOffset;
  // A record built in memory travels inline and cannot be referred to.
  if (memory) return TRUE;
  // A font with id 0 is registered under its own offset and as another kind, so the lookup at the
  // top does not find it and each call writes a new record.
  if (font->iUniq)
    jfHashInsert(state, font->iUniq, head.dwOwnOffset, kObjectFont);
  else
    jfHashInsert(state, head.dwOwnOffset, head.dwOwnOffset, kObjectUnnamedFont);
  return TRUE;
}
