// The engine's own text drawing on the surfaces it draws: the opaque rectangle with the opaque
// brush, then the glyph images and the extra rectangles (underline, strike-out) with the
// foreground brush and the call's mix, each pixel once, all through the clip. Only the engine's
// fonts have images to draw: a device font's string is refused before anything is drawn.
#include <windows.h>
#include <winddi.h>

#include <algorithm>
#include <limits>
#include <vector>

#include <platform/engine-objects.h>

#include "engine/bitmap-private.h"
#include "engine/font-private.h"
#include "engine/path-private.h"

namespace platform::engine {
namespace {

bool IsZero(const RECTL& r) { return !r.left && !r.top && !r.right && !r.bottom; }

// The spans of a glyph image's set pixels, of its rows that cross `limit` (what the clip can
// let through; the spans are clipped later).
void AddImage(const GLYPHBITS* bits, POINTL origin, const RECTL& limit, std::vector<Span>* spans) {
  LONG width = bits->sizlBitmap.cx, height = bits->sizlBitmap.cy;
  LONG rowBytes = (width + 7) / 8;
  LONG left = origin.x + bits->ptlOrigin.x, top = origin.y + bits->ptlOrigin.y;
  if (left >= limit.right || LONGLONG(left) + width <= limit.left) return;
  auto first = static_cast<LONG>(std::max<LONGLONG>(0, LONGLONG(limit.top) - top));
  auto last = static_cast<LONG>(std::min<LONGLONG>(height, LONGLONG(limit.bottom) - top));
  for (LONG y = first; y < last; ++y) {
    const BYTE* row = bits->aj + static_cast<size_t>(y) * static_cast<size_t>(rowBytes);
    LONG run = -1;
    for (LONG x = 0; x <= width; ++x) {
      bool set = x < width && (row[x / 8] & (0x80 >> (x % 8)));
      if (set && run < 0) run = x;
      if (!set && run >= 0) {
        spans->push_back({top + y, left + run, left + x});
        run = -1;
      }
    }
  }
}

void AddRectangle(const RECTL& given, std::vector<Span>* spans) {
  RECTL r = OrderedRect(given);
  for (LONG y = r.top; y < r.bottom; ++y) spans->push_back({y, r.left, r.right});
}

// Whether the glyph of an engine font, its character origin at `position`, can have pixels
// inside `limit`: its image is made only then. True when the glyph cannot be measured, so that
// asking for its image tells why.
bool MayReach(FontObject::State* font, HGLYPH glyph, POINTL position, const RECTL& limit) {
  std::lock_guard<std::mutex> guard(font->lock);
  GlyphEntry* entry = EngineGlyph(font, glyph, false, false);
  if (!entry) return true;
  const RECTL& reach = entry->reach;
  return LONGLONG(position.x) + reach.left < limit.right &&
         LONGLONG(position.x) + reach.right > limit.left &&
         LONGLONG(position.y) + reach.top < limit.bottom &&
         LONGLONG(position.y) + reach.bottom > limit.top;
}

// The pixels of the string's glyphs (of an engine font) at their positions; false with the last
// error set when a glyph it draws has no image.
bool GlyphSpans(STROBJ* string, FONTOBJ* font, const RECTL& limit, std::vector<Span>* spans) {
  FontObject::State* fontState = FontStateOf(font);
  bool fixed = string->ulCharInc != 0;
  LONG step = static_cast<LONG>(string->ulCharInc);
  if (string->flAccel & SO_REVERSED) step = -step;
  bool vertical = (string->flAccel & SO_VERTICAL) != 0;
  POINTL first{};
  size_t index = 0;
  return ForEachGlyphBatch(string, true, [&](GLYPHPOS* glyphs, ULONG count) {
    for (ULONG at = 0; at < count; ++at, ++index) {
      GLYPHPOS& glyph = glyphs[at];
      if (index == 0) first = glyph.ptl;
      // A fixed-pitch string's glyphs step from the first one.
      POINTL position = glyph.ptl;
      if (fixed && index > 0) {
        LONG offset = step * static_cast<LONG>(index);
        position = vertical ? POINTL{first.x, first.y + offset} : POINTL{first.x + offset, first.y};
      }
      if (!MayReach(fontState, glyph.hg, position, limit)) continue;
      GLYPHDATA* data = nullptr;
      HGLYPH handle = glyph.hg;
      if (FONTOBJ_cGetGlyphs(font, FO_GLYPHBITS, 1, &handle, reinterpret_cast<PVOID*>(&data)) !=
              1 ||
          !data || !data->gdf.pgb)
        return false;
      AddImage(data->gdf.pgb, position, limit, spans);
    }
    return true;
  });
}

}  // namespace

}  // namespace platform::engine

using namespace platform::engine;

extern "C" BOOL APIENTRY EngTextOut(SURFOBJ* pso, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco,
                                    RECTL* prclExtra, RECTL* prclOpaque, BRUSHOBJ* pboFore,
                                    BRUSHOBJ* pboOpaque, POINTL* pptlOrg, MIX mix) {
  if (!pso || !pstro || !pfo || !pboFore || (prclOpaque && !pboOpaque)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Only the engine's own fonts have glyph images.
  if (!IsEngineFont(FontStateOf(pfo))) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
  }
  // Nothing outside the clip's bounds is drawn: no spans are made there.
  constexpr LONG kLeast = std::numeric_limits<LONG>::min(),
                 kMost = std::numeric_limits<LONG>::max();
  RECTL limit{kLeast, kLeast, kMost, kMost};
  if (pco && pco->iDComplexity != DC_TRIVIAL) limit = pco->rclBounds;
  std::vector<Span> glyphs;
  if (!GlyphSpans(pstro, pfo, limit, &glyphs)) {
    if (GetLastError() == ERROR_SUCCESS) SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (prclExtra) {
    for (size_t at = 0; at < kMostExtraRectangles && !IsZero(prclExtra[at]); ++at)
      AddRectangle(prclExtra[at], &glyphs);
  }
  if (prclOpaque) {
    std::vector<Span> box;
    AddRectangle(*prclOpaque, &box);
    MIX copy = R2_COPYPEN | R2_COPYPEN << 8;
    if (!PaintSpans(pso, std::move(box), pco, pboOpaque, pptlOrg, copy)) return FALSE;
  }
  return PaintSpans(pso, std::move(glyphs), pco, pboFore, pptlOrg, mix);
}
