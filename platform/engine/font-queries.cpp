// What GDI asks of a realised font: glyphs of characters, advance widths, glyph metrics and the
// font's device metrics; an engine font answers from its TrueType face, a device font through
// its driver's font queries.
#include <windows.h>
#include <winddi.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include <platform/engine-fonts.h>

#include "engine/engine-private.h"
#include "engine/font-private.h"

namespace platform::engine {
namespace {

// A font query of a device font's driver, with the device whose PDEV it is asked for; null
// with the last error set when there is no driver or it does not publish the query.
template <class Function>
Function DriverQuery(FontObject::State* state, ULONG index, std::shared_ptr<DeviceRecord>* record) {
  *record = state ? LookupEngineObject<DeviceRecord>(state->device) : nullptr;
  if (!*record || !(*record)->driver) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto query = (*record)->driver->Get<Function>(index);
  if (!query) SetLastError(ERROR_NOT_SUPPORTED);
  return query;
}

bool FindInGlyphSet(const FD_GLYPHSET* set, WCHAR character, HGLYPH* glyph) {
  if (!set) return false;
  const WCRUN* runs = set->awcrun;
  for (ULONG at = 0; at < set->cRuns; ++at) {
    const WCRUN& run = runs[at];
    if (character < run.wcLow || character - run.wcLow >= run.cGlyphs) continue;
    *glyph = run.phg ? run.phg[character - run.wcLow] : character;
    return true;
  }
  return false;
}

double Length(double x, double y) { return std::sqrt(x * x + y * y); }

LONG Pixels(double value) { return static_cast<LONG>(std::lround(value)); }
LONG PixelsOfFix(FIX value) { return (value + 8) >> 4; }

}  // namespace

void GlyphsOfCharacters(FONTOBJ* font, const WCHAR* text, size_t count, HGLYPH* glyphs,
                        bool* present) {
  if (count == 0) return;
  FontObject::State* state = FontStateOf(font);
  FD_GLYPHSET* set = FONTOBJ_pfdg(font);
  const IFIMETRICS* ifi = nullptr;
  bool metricsAsked = false;
  for (size_t at = 0; at < count; ++at) {
    WCHAR character = text[at];
    HGLYPH glyph = 0;
    bool found = FindInGlyphSet(set, character, &glyph);
    if (!found && !metricsAsked) {
      ifi = FONTOBJ_pifi(font);
      metricsAsked = true;
    }
    // A symbol font's characters are its own codes, in the private range.
    if (!found && ifi && ifi->jWinCharSet == SYMBOL_CHARSET && character < 0x100)
      found = FindInGlyphSet(set, static_cast<WCHAR>(0xF000 + character), &glyph);
    if (present) present[at] = found;
    // An engine font gives its missing glyph, 0; a device font its default character's glyph,
    // else its first one.
    if (!found && !IsEngineFont(state) &&
        !(ifi && FindInGlyphSet(set, ifi->wcDefaultChar, &glyph)) && set && set->cRuns) {
      const WCRUN& first = set->awcrun[0];
      glyph = first.phg ? first.phg[0] : first.wcLow;
    }
    glyphs[at] = glyph;
  }
}

HGLYPH GlyphOfCharacter(FONTOBJ* font, WCHAR character, bool* present) {
  HGLYPH glyph = 0;
  GlyphsOfCharacters(font, &character, 1, &glyph, present);
  return glyph;
}

bool AdvanceWidths(FONTOBJ* font, const HGLYPH* glyphs, ULONG count, FIX* widths) {
  FontObject::State* state = FontStateOf(font);
  if (!state || (count && (!glyphs || !widths))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  if (count == 0) return true;
  if (IsEngineFont(state)) {
    std::lock_guard<std::mutex> guard(state->lock);
    for (ULONG at = 0; at < count; ++at) {
      GlyphEntry* entry = EngineGlyph(state, glyphs[at], false, false);
      widths[at] = entry ? entry->data.fxD : 0;
    }
    return true;
  }
  std::shared_ptr<DeviceRecord> record;
  auto query = DriverQuery<PFN_DrvQueryAdvanceWidths>(state, INDEX_DrvQueryAdvanceWidths, &record);
  if (!query) return false;
  std::vector<HGLYPH> handles(glyphs, glyphs + count);
  std::vector<USHORT> answered(count, 0);
  SetLastError(ERROR_SUCCESS);
  if (!query(record->driverDevice, font, QAW_GETWIDTHS, handles.data(), answered.data(), count)) {
    if (GetLastError() == ERROR_SUCCESS) SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  std::copy(answered.begin(), answered.end(), widths);
  return true;
}

bool GlyphMetrics(FONTOBJ* font, HGLYPH glyph, GLYPHDATA* data) {
  FontObject::State* state = FontStateOf(font);
  if (!state || !data) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  if (IsEngineFont(state)) {
    std::lock_guard<std::mutex> guard(state->lock);
    GlyphEntry* entry = EngineGlyph(state, glyph, false, false);
    if (!entry) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return false;
    }
    *data = entry->data;
    return true;
  }
  std::shared_ptr<DeviceRecord> record;
  auto query = DriverQuery<PFN_DrvQueryFontData>(state, INDEX_DrvQueryFontData, &record);
  if (!query) return false;
  *data = GLYPHDATA{};
  if (query(record->driverDevice, font, QFD_GLYPHANDBITMAP, glyph, data, nullptr, 0) ==
      static_cast<LONG>(FD_ERROR)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  data->gdf.pgb = nullptr;
  return true;
}

bool FontMetrics(FONTOBJ* font, RealizedMetrics* metrics) {
  FontObject::State* state = FontStateOf(font);
  const IFIMETRICS* ifi = FONTOBJ_pifi(font);
  if (!state || !ifi || !metrics) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  *metrics = RealizedMetrics{};
  const XFORML& t = state->transform;
  double across = Length(t.eM11, t.eM12);  // pixels per font unit along the baseline
  double up = Length(t.eM21, t.eM22);      // and across it
  LONG em = Pixels(ifi->fwdUnitsPerEm * up);
  if (IsEngineFont(state)) {
    metrics->ascent = Pixels(ifi->fwdWinAscender * up);
    metrics->descent = Pixels(ifi->fwdWinDescender * up);
    // The line gap the Macintosh metrics ask for beyond the Windows cell.
    double cell = double(ifi->fwdWinAscender) + ifi->fwdWinDescender;
    double mac = double(ifi->fwdMacAscender) - ifi->fwdMacDescender + ifi->fwdMacLineGap;
    metrics->externalLeading = std::max<LONG>(0, Pixels((mac - cell) * up));
    metrics->averageWidth = Pixels(ifi->fwdAveCharWidth * across);
    metrics->maxWidth = Pixels(ifi->fwdMaxCharInc * across);
    if (t.eM11 != 0 || t.eM12 != 0) metrics->maxWidth = std::max<LONG>(metrics->maxWidth, 1);
  } else {
    std::shared_ptr<DeviceRecord> record;
    auto query = DriverQuery<PFN_DrvQueryFontData>(state, INDEX_DrvQueryFontData, &record);
    if (!query) return false;
    FD_DEVICEMETRICS device{};
    GLYPHDATA unused{};  // asks the driver for the leading as well
    if (query(record->driverDevice, font, QFD_MAXEXTENTS, HGLYPH_INVALID, &unused, &device,
              sizeof device) == static_cast<LONG>(FD_ERROR)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return false;
    }
    metrics->ascent = PixelsOfFix(device.fxMaxAscender);
    metrics->descent = PixelsOfFix(device.fxMaxDescender);
    metrics->externalLeading = std::max<LONG>(0, PixelsOfFix(device.lNonLinearExtLeading));
    metrics->averageWidth = Pixels(ifi->fwdAveCharWidth * across);
    metrics->maxWidth = static_cast<LONG>(device.cxMax);
  }
  metrics->internalLeading = std::max<LONG>(0, metrics->ascent + metrics->descent - em);
  return true;
}

}  // namespace platform::engine
