// The font queries of the engine: the device's fonts, their glyph trees, glyph data and widths.
#include <cmath>
#include <cstring>

#include "pcl/font-private.h"
#include "pcl/pcl-private.h"

namespace {

constexpr ULONG kInvalidParameter = 87;  // ERROR_INVALID_PARAMETER
constexpr LONG kQueryFailed = -1;        // FD_ERROR as the query's LONG result
constexpr LONG kDeviceMetricsSize = LONG(sizeof(FD_DEVICEMETRICS));
constexpr ULONG kWidthUnitsOf7200 = 7200;
constexpr BYTE kSymbolCharset = 2;
constexpr ULONG kSymbolDefaultGlyph = 32;
constexpr ULONG kLargestRun = 0xFFFF;  // WCRUN.cGlyphs
// The font family of IFIMETRICS jWinPitchAndFamily: its high four bits.
constexpr BYTE kFamilyMask = 0xF0;

DeviceFontEntry* EntryOrFail(CorePdev* core, ULONG face) {
  DeviceFontEntry* entry = pdlIsValidPdev(core) ? DeviceFontOfFace(AsPclPdev(core), face) : nullptr;
  if (!entry || !entry->font) EngSetLastError(kInvalidParameter);
  return entry && entry->font ? entry : nullptr;
}

bool TwoByte(const DeviceFontEntry* entry) { return entry->font->flags & kDeviceFontTwoByte; }

// ----- The glyph tree

// Collects the glyph runs of a font: glyphs come in order, each present or not, and a run ends at
// an absent glyph or a gap in the Unicode values.
struct GlyphTreeBuilder {
  FD_GLYPHSET* tree;  // null while counting
  HGLYPH* handles;
  ULONG runs = 0;
  ULONG glyphs = 0;
  bool inRun = false;
  ULONG lastUnicode = 0;
  ULONG runLength = 0;

  void Add(ULONG unicode, HGLYPH handle, bool present) {
    if (!present) {
      inRun = false;
      return;
    }
    if (!inRun || unicode != lastUnicode + 1 || runLength == kLargestRun) {
      if (tree) tree->awcrun[runs] = {WCHAR(unicode), 0, handles + glyphs};
      ++runs;
      runLength = 0;
    }
    if (tree) {
      ++tree->awcrun[runs - 1].cGlyphs;
      handles[glyphs] = handle;
    }
    ++runLength;
    ++glyphs;
    inRun = true;
    lastUnicode = unicode;
  }
};

void WalkGlyphs(const DeviceFontEntry* entry, GlyphTreeBuilder* builder) {
  const BYTE* record = reinterpret_cast<const BYTE*>(entry->font);
  if (entry->flags & kDeviceFontInstalled) {
    WORD runCount = 0;
    if (entry->font->runTable) memcpy(&runCount, record + entry->font->runTable, sizeof runCount);
    const auto* runs =
        reinterpret_cast<const GlyphRun*>(record + entry->font->runTable + sizeof(WORD));
    for (ULONG r = 0; r < runCount; ++r) {
      builder->inRun = false;
      for (ULONG u = runs[r].firstUnicode; u <= runs[r].lastUnicode; ++u)
        builder->Add(u, runs[r].firstGlyph + (u - runs[r].firstUnicode), true);
    }
    return;
  }
  if (const GlyphSetResource* set = entry->glyphSet) {
    const auto* runs =
        reinterpret_cast<const GlyphRun*>(reinterpret_cast<const BYTE*>(set) + set->runs);
    for (ULONG r = 0; r < set->runCount; ++r) {
      builder->inRun = false;
      for (ULONG u = runs[r].firstUnicode; u <= runs[r].lastUnicode; ++u) {
        ULONG glyph = runs[r].firstGlyph + (u - runs[r].firstUnicode);
        bool present = glyph < set->glyphCount &&
                       (TwoByte(entry) || DeviceFontWidthEntry(entry, glyph) != 0);
        builder->Add(u, glyph, present);
      }
    }
    return;
  }
  for (ULONG code = 0; code < 256; ++code)
    builder->Add(code, code, DeviceFontWidthEntry(entry, code) != 0);
}

FD_GLYPHSET* BuildGlyphTree(DeviceFontEntry* entry) {
  GlyphTreeBuilder counting{nullptr, nullptr};
  WalkGlyphs(entry, &counting);
  ULONGLONG header = offsetof(FD_GLYPHSET, awcrun) + ULONGLONG(sizeof(WCRUN)) * counting.runs;
  ULONGLONG size = header + ULONGLONG(sizeof(HGLYPH)) * counting.glyphs;
  if (size > 0xFFFFFFF0u) return nullptr;
  auto* tree = static_cast<FD_GLYPHSET*>(
      pdlAlloc(ULONG(size < sizeof(FD_GLYPHSET) ? sizeof(FD_GLYPHSET) : size)));
  if (!tree) return nullptr;
  memset(tree, 0, size < sizeof(FD_GLYPHSET) ? sizeof(FD_GLYPHSET) : size_t(size));
  tree->cjThis = ULONG(header);
  tree->flAccel = 0;
  tree->cGlyphsSupported = counting.glyphs;
  tree->cRuns = counting.runs;
  GlyphTreeBuilder filling{tree, reinterpret_cast<HGLYPH*>(reinterpret_cast<BYTE*>(tree) + header)};
  WalkGlyphs(entry, &filling);
  entry->glyphTree = tree;
  entry->glyphTreeSize = ULONG(size);
  return tree;
}

// ----- Widths and transforms

// A glyph's width in notional units (single-byte rule): entry h, entry 0 beyond a stored count,
// and the default width for a width of 0.
LONG SingleByteWidth(const DeviceFontEntry* entry, HGLYPH glyph) {
  ULONG stored = entry->font->widthCount;
  LONG width = DeviceFontWidthEntry(entry, stored && glyph >= stored ? 0 : glyph);
  if (width) return width;
  if (DeviceFontMetrics(entry)->jWinCharSet == kSymbolCharset)
    return DeviceFontWidthCount(entry) <= kSymbolDefaultGlyph
               ? DeviceFontMetrics(entry)->fwdAveCharWidth
               : DeviceFontWidthEntry(entry, kSymbolDefaultGlyph);
  return DeviceFontWidthEntry(entry, 0);
}

ULONG TwoByteCode(PclPdev* device, const DeviceFontEntry* entry, HGLYPH glyph) {
  if (!entry->glyphSet) return glyph;
  const SymbolSetEntry* symbolSet = nullptr;
  return GlyphSetCode(device, entry->glyphSet, glyph, FALSE, &symbolSet);
}

LONG AverageWidth(const DeviceFontEntry* entry, FONTOBJ* font) {
  FONTDIFF simulation;
  if (DeviceFontSimulation(entry, font->flFontType, &simulation)) return simulation.fwdAveCharWidth;
  return DeviceFontMetrics(entry)->fwdAveCharWidth;
}

// A two-byte font's width for the advance-width query.
LONG TwoByteWidth(PclPdev* device, const DeviceFontEntry* entry, FONTOBJ* font, HGLYPH glyph) {
  ULONG code = TwoByteCode(device, entry, glyph);
  if (entry->font->widthTable && code < 256) {
    LONG width = DeviceFontWidthEntry(entry, code);
    FONTDIFF simulation;
    if (DeviceFontSimulation(entry, font->flFontType, &simulation))
      width += simulation.fwdAveCharWidth - DeviceFontMetrics(entry)->fwdAveCharWidth;
    return width;
  }
  LONG average = AverageWidth(entry, font);
  return code >= 256 ? 2 * average : average;
}

// The smallest integer not below the length of (x, y). A vector along an axis is its own
// length; another takes the double square root, corrected to the exact integer one.
LONG CeilingLength(LONG x, LONG y) {
  ULONGLONG ax = x < 0 ? ULONGLONG(-LONGLONG(x)) : ULONGLONG(x);
  ULONGLONG ay = y < 0 ? ULONGLONG(-LONGLONG(y)) : ULONGLONG(y);
  if (!ay) return LONG(ax);
  if (!ax) return LONG(ay);
  ULONGLONG square = ax * ax + ay * ay;
  auto root = ULONGLONG(std::sqrt(double(square)));
  // The double root is within one of the true one at these magnitudes (below 2^63).
  while (root > 0 && root * root > square) --root;
  while ((root + 1) * (root + 1) <= square) ++root;
  if (root * root < square) ++root;
  return LONG(root);
}

// 28.4 to whole pixels, rounded, with the sign kept.
FIX RoundToPixel(FIX value) { return value < 0 ? -((-value + 8) & ~15) : (value + 8) & ~15; }

POINTL Transform(XFORMOBJ* transform, ULONG mode, LONG x, LONG y) {
  POINTL in = {x, y};
  POINTL out = {0, 0};
  if (!XFORMOBJ_bApplyXform(transform, mode, 1, &in, &out)) return {0, 0};
  return out;
}

// The length in 28.4 device units of notional vector (x, y), with the sign of `sign`.
FIX TransformedLength(XFORMOBJ* transform, LONG x, LONG y, LONG sign) {
  POINTL v = Transform(transform, XF_LTOFX, x < 0 ? -x : x, y < 0 ? -y : y);
  LONG length = CeilingLength(v.x, v.y);
  return sign < 0 ? -length : length;
}

// A width in notional units as its advance in 28.4 device units, rounded to whole pixels; the
// transformed vector in `vector` when asked.
FIX Advance(const DeviceFontEntry* entry, XFORMOBJ* transform, LONG width, POINTL* vector) {
  ULONG units = entry->font->widthUnits;
  if (units != kWidthUnitsOf7200) width = LONG(LONGLONG(width) * kWidthUnitsOf7200 / units);
  POINTL v = Transform(transform, XF_LTOFX, width, 0);
  if (vector) *vector = v;
  return RoundToPixel(CeilingLength(v.x, v.y));
}

// ----- Glyph data and device metrics

// The height-metrics entry for `value`: a negative value below 255 in magnitude finds the entry of
// pixel height -value, another value the entry whose height (highest minus lowest y) is value.
bool FindHeightMetrics(const DeviceFontEntry* entry, LONG value, HeightMetricsEntry* out) {
  const DeviceFontResource* font = entry->font;
  if (font->version <= 2 || !font->heightMetrics) return false;
  const BYTE* record = reinterpret_cast<const BYTE*>(font);
  HeightMetricsTable table;
  memcpy(&table, record + font->heightMetrics, sizeof table);
  if (table.version != 1) return false;
  const BYTE* group = record + font->heightMetrics + table.groupOffset;
  HeightMetricsGroup header;
  memcpy(&header, group, sizeof header);
  if (value < 0 && value <= -255) return false;
  for (ULONG i = 0; i < header.entryCount; ++i) {
    HeightMetricsEntry candidate;
    memcpy(&candidate, group + sizeof header + i * sizeof candidate, sizeof candidate);
    bool found = value < 0 ? candidate.pixelHeight == -value
                           : candidate.highestY - candidate.lowestY == value;
    if (!found) continue;
    *out = candidate;
    return true;
  }
  return false;
}

// A glyph's {A, B} from the glyph-extent table; FALSE when the font has none for it.
bool GlyphExtents(const DeviceFontEntry* entry, HGLYPH glyph, SHORT extents[2]) {
  const DeviceFontResource* font = entry->font;
  if (font->version <= 1 || !font->glyphExtents) return false;
  if (font->widthCount && glyph >= font->widthCount) glyph = 0;
  ULONGLONG offset = font->glyphExtents + ULONGLONG(glyph) * 2 * sizeof(SHORT);
  if (offset > font->size || !RangeInside(font->size, ULONG(offset), 2 * sizeof(SHORT)))
    return false;
  memcpy(extents, reinterpret_cast<const BYTE*>(font) + offset, 2 * sizeof(SHORT));
  return true;
}

}  // namespace

void DeviceGlyphData(PclPdev* device, const DeviceFontEntry* entry, FONTOBJ* font,
                     XFORMOBJ* transform, HGLYPH glyph, GLYPHDATA* data) {
  const IFIMETRICS* metrics = DeviceFontMetrics(entry);
  LONG width;
  if (TwoByte(entry)) {
    width = AverageWidth(entry, font);
    if (TwoByteCode(device, entry, glyph) & 0xFF00) width *= 2;
  } else {
    width = SingleByteWidth(entry, glyph);
  }
  POINTL vector;
  memset(data, 0, sizeof *data);
  data->hg = glyph;
  data->fxD = Advance(entry, transform, width, &vector);
  data->fxInkTop = RoundToPixel(
      TransformedLength(transform, 0, metrics->rclFontBox.top, metrics->rclFontBox.top));
  data->fxInkBottom = RoundToPixel(
      TransformedLength(transform, 0, metrics->rclFontBox.bottom, metrics->rclFontBox.bottom));
  SHORT extents[2];
  if (GlyphExtents(entry, glyph, extents)) {
    data->fxA = TransformedLength(transform, extents[0], 0, extents[0]);
    data->fxAB = data->fxA + TransformedLength(transform, extents[1], 0, extents[1]);
  } else {
    data->fxA = 0;
    data->fxAB = data->fxD;
  }
  data->ptqD.x.HighPart = RoundToPixel(vector.x);
  data->ptqD.x.LowPart = 0;
  data->ptqD.y.HighPart = RoundToPixel(vector.y);
  data->ptqD.y.LowPart = 0;
}

namespace {

POINTE UnitVector(POINTL v) {
  LONG length = CeilingLength(v.x, v.y);
  if (!length) return {0, 0};
  return {FLOATL(v.x) / FLOATL(length), FLOATL(v.y) / FLOATL(length)};
}

// The external leading in points of a font of `points` points.
LONG LeadingPoints(const IFIMETRICS* metrics, LONG points) {
  switch (metrics->jWinPitchAndFamily & kFamilyMask) {
    case FF_ROMAN:
      return 2;
    case FF_SWISS:
      return points <= 12 ? 2 : points < 14 ? 3 : 4;
    default:
      return metrics->fwdUnitsPerEm ? points * 196 / metrics->fwdUnitsPerEm : 0;
  }
}

}  // namespace

void DeviceFontMetricsAt(PclPdev* device, const DeviceFontEntry* entry, XFORMOBJ* transform,
                         BOOL withLeading, FD_DEVICEMETRICS* out) {
  const IFIMETRICS* metrics = DeviceFontMetrics(entry);
  bool installed = entry->flags & kDeviceFontInstalled;
  LONG em = metrics->fwdUnitsPerEm;
  memset(out, 0, sizeof *out);
  out->flRealizedType = 0;
  out->pteBase = UnitVector(Transform(transform, XF_LTOFX, 1000, 0));
  POINTL side = Transform(transform, XF_LTOFX, 0, -em);
  out->pteSide = UnitVector(side);
  LONG pixelHeight = (CeilingLength(side.x, side.y) + 8) / 16;

  if (withLeading) {
    bool fixedPitch = entry->font->flags & kDeviceFontFixedPitch;
    LONG points = device->resolutionY ? LONG(LONGLONG(pixelHeight) * entry->font->widthUnits /
                                             (LONGLONG(device->resolutionY) * 100))
                                      : 0;
    LONG leading = LONG(LONGLONG(LeadingPoints(metrics, points)) * device->resolutionY / 72);
    LONG internal = em ? LONG(LONGLONG(metrics->rclFontBox.top - metrics->rclFontBox.bottom - em) *
                              pixelHeight / em)
                       : 0;
    if (internal < 0) internal = 0;
    LONG external = (leading - internal) * 16;
    out->lNonLinearExtLeading = fixedPitch || external < 0 ? 0 : external;
    out->lNonLinearIntLeading = fixedPitch ? 0 : internal * 16;
  }

  out->cxMax = ULONG((TransformedLength(transform, metrics->fwdMaxCharInc, 0, 1) + 8) / 16);
  out->lD = metrics->fwdMaxCharInc == metrics->fwdAveCharWidth ? LONG(out->cxMax) : 0;
  LONG ascender = installed ? metrics->fwdWinAscender : metrics->rclFontBox.top;
  LONG descender = installed ? metrics->fwdWinDescender : metrics->rclFontBox.bottom;
  out->fxMaxAscender = RoundToPixel(TransformedLength(transform, 0, ascender, 1));
  out->fxMaxDescender = RoundToPixel(TransformedLength(transform, 0, descender, 1));
  HeightMetricsEntry heights;
  if (FindHeightMetrics(entry, -pixelHeight, &heights)) {
    out->fxMaxAscender = (heights.highestY < 0 ? -heights.highestY : heights.highestY) * 16;
    out->fxMaxDescender = (heights.lowestY < 0 ? -heights.lowestY : heights.lowestY) * 16;
  }
  out->ptlUnderline1 = Transform(transform, XF_LTOL, 0, -metrics->fwdUnderscorePosition);
  if (installed) {
    out->ptlStrikeOut = Transform(transform, XF_LTOL, 0, -metrics->fwdStrikeoutPosition);
  } else if (metrics->fwdXHeight / 2) {
    out->ptlStrikeOut = Transform(transform, XF_LTOL, 0, -(metrics->fwdXHeight / 2));
  } else {
    out->ptlStrikeOut = Transform(transform, XF_LTOL, 0, -(out->fxMaxAscender / 2));
  }
  out->ptlULThickness = Transform(transform, XF_LTOL, 0, metrics->fwdUnderscoreSize);
  out->ptlSOThickness = out->ptlULThickness;
}

USHORT DeviceFontAdvanceWidth(PclPdev* device, const DeviceFontEntry* entry, FONTOBJ* font,
                              XFORMOBJ* transform, HGLYPH glyph) {
  LONG width = TwoByte(entry) ? TwoByteWidth(device, entry, font, glyph)
                              : SingleByteWidth(entry, glyph);
  return USHORT(Advance(entry, transform, width, nullptr));
}

// ----- Advances at a turned transform

// The advances of a font's glyphs at one turned transform: a string drawn at an angle asks the
// same glyphs' advances again and again, and each takes a square root there. A glyph's slot is
// its handle modulo the slot count; a glyph meeting another's slot takes it over.
constexpr ULONG kTurnedAdvanceSlots = 256;

struct TurnedAdvances {
  XFORML transform;  // notional to device, as the advances were worked out at
  FLONG fontType;    // the font object's flFontType then (a two-byte font's widths follow it)
  struct Slot {
    HGLYPH glyph;
    USHORT advance;
    BOOL known;
  } slots[kTurnedAdvanceSlots];
};

void FreeTurnedAdvances(DeviceFontEntry* entry) {
  pdlFree(entry->turnedAdvances);
  entry->turnedAdvances = nullptr;
}

namespace {

// The entry's advances for `font` at `transform` when the transform turns the baseline off both
// axes, made afresh when they were kept for another transform or font type; null for a baseline
// along an axis (its advance takes no root) or when there is no memory (the advances are then
// worked out each time).
TurnedAdvances* TurnedAdvancesOf(DeviceFontEntry* entry, FONTOBJ* font, XFORMOBJ* transform) {
  XFORML matrix;
  if (XFORMOBJ_iGetXform(transform, &matrix) == DDI_ERROR || matrix.eM11 == 0 || matrix.eM12 == 0)
    return nullptr;
  matrix.eDx = matrix.eDy = 0;  // an advance is a vector: the offset moves none
  TurnedAdvances* kept = entry->turnedAdvances;
  if (kept && kept->fontType == font->flFontType &&
      memcmp(&kept->transform, &matrix, sizeof matrix) == 0)
    return kept;
  if (!kept) {
    kept = static_cast<TurnedAdvances*>(pdlAlloc(ULONG(sizeof(TurnedAdvances))));
    if (!kept) return nullptr;
    entry->turnedAdvances = kept;
  }
  memset(kept, 0, sizeof *kept);
  kept->transform = matrix;
  kept->fontType = font->flFontType;
  return kept;
}

}  // namespace

PIFIMETRICS pdlQueryFont(CorePdev* device, ULONG_PTR file, ULONG face, ULONG_PTR* id) {
  if (id) *id = 0;
  if (!pdlIsValidPdev(device)) {
    EngSetLastError(kInvalidParameter);
    return nullptr;
  }
  PclPdev* pcl = AsPclPdev(device);
  if (face == 0) return reinterpret_cast<PIFIMETRICS>(ULONG_PTR(DeviceFontCount(pcl)));
  DeviceFontEntry* entry = DeviceFontOfFace(pcl, face);
  if (!entry) {
    EngSetLastError(kInvalidParameter);
    return nullptr;
  }
  return entry->font ? const_cast<PIFIMETRICS>(DeviceFontMetrics(entry)) : nullptr;
}

PVOID pdlQueryFontTree(CorePdev* device, ULONG_PTR file, ULONG face, ULONG mode, ULONG_PTR* id) {
  if (id) *id = 0;
  DeviceFontEntry* entry = EntryOrFail(device, face);
  if (!entry) return nullptr;
  switch (mode) {
    case QFT_KERNPAIRS:
      if (!entry->font->kerningPairCount) return nullptr;
      return const_cast<BYTE*>(reinterpret_cast<const BYTE*>(entry->font) +
                               entry->font->kerningPairs);
    case QFT_GLYPHSET:
      return entry->glyphTree ? entry->glyphTree : BuildGlyphTree(entry);
    default:
      EngSetLastError(kInvalidParameter);
      return nullptr;
  }
}

LONG pdlQueryFontData(CorePdev* device, FONTOBJ* font, ULONG mode, HGLYPH glyph,
                      GLYPHDATA* glyphData, PVOID data, ULONG size) {
  DeviceFontEntry* entry = font ? EntryOrFail(device, font->iFace) : nullptr;
  if (!font) EngSetLastError(kInvalidParameter);
  if (!entry) return kQueryFailed;
  if (mode == QFD_MAXEXTENTS && !data) return kDeviceMetricsSize;
  XFORMOBJ* transform = FONTOBJ_pxoGetXform(font);
  if (!transform) return kQueryFailed;
  PclPdev* pcl = AsPclPdev(device);
  switch (mode) {
    case QFD_GLYPHANDBITMAP:
      if (glyphData) DeviceGlyphData(pcl, entry, font, transform, glyph, glyphData);
      return 0;
    case QFD_MAXEXTENTS:
      // A buffer too small for the record is not written; the size it needs is the answer.
      if (size >= sizeof(FD_DEVICEMETRICS))
        DeviceFontMetricsAt(pcl, entry, transform, glyphData != nullptr,
                            static_cast<FD_DEVICEMETRICS*>(data));
      return kDeviceMetricsSize;
    default:
      return kQueryFailed;
  }
}

BOOL pdlQueryAdvanceWidths(CorePdev* device, FONTOBJ* font, ULONG mode, HGLYPH* glyphs,
                           PVOID widths, ULONG glyphCount) {
  DeviceFontEntry* entry = font ? EntryOrFail(device, font->iFace) : nullptr;
  if (!font) EngSetLastError(kInvalidParameter);
  if (!entry) return FALSE;
  if (mode != QAW_GETWIDTHS && mode != QAW_GETEASYWIDTHS) {
    EngSetLastError(kInvalidParameter);
    return FALSE;
  }
  if (glyphCount == 0) return TRUE;
  XFORMOBJ* transform = FONTOBJ_pxoGetXform(font);
  if (!glyphs || !widths || !transform) {
    EngSetLastError(kInvalidParameter);
    return FALSE;
  }
  PclPdev* pcl = AsPclPdev(device);
  TurnedAdvances* turned = TurnedAdvancesOf(entry, font, transform);
  auto* out = static_cast<BYTE*>(widths);
  for (ULONG i = 0; i < glyphCount; ++i) {
    TurnedAdvances::Slot* slot = turned ? &turned->slots[glyphs[i] % kTurnedAdvanceSlots] : nullptr;
    USHORT advance;
    if (slot && slot->known && slot->glyph == glyphs[i]) {
      advance = slot->advance;
    } else {
      advance = DeviceFontAdvanceWidth(pcl, entry, font, transform, glyphs[i]);
      if (slot) *slot = {glyphs[i], advance, TRUE};
    }
    memcpy(out + i * sizeof advance, &advance, sizeof advance);
  }
  return TRUE;
}
