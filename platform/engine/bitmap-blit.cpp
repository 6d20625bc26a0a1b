// The engine's bit-block transfers on bitmaps: EngBitBlt with the full ROP4 (source, pattern,
// destination and a mask choosing between the foreground and background ROP3 per pixel) and
// EngCopyBits. The operations work on pixel values, after the source went through the colour
// translation, as the raster operations of the platform do.
#include <winddi.h>

#include <algorithm>
#include <cstring>

#include "engine/bitmap-private.h"

namespace platform::engine {
namespace {

bool UsesSource(ULONG rop3) { return ((rop3 >> 2) ^ rop3) & 0x33; }
bool UsesPattern(ULONG rop3) { return ((rop3 >> 4) ^ rop3) & 0x0F; }
bool UsesDestination(ULONG rop3) { return ((rop3 >> 1) ^ rop3) & 0x55; }

}  // namespace

ULONG ApplyRop3(ULONG rop3, ULONG pattern, ULONG source, ULONG destination) {
  ULONG result = 0;
  for (ULONG index = 0; index < 8; ++index) {
    if (!(rop3 >> index & 1)) continue;
    result |= ((index & 4) ? pattern : ~pattern) & ((index & 2) ? source : ~source) &
              ((index & 1) ? destination : ~destination);
  }
  return result;
}

ULONG MixToRop3(ULONG mix) {
  ULONG table = (mix - 1) & 0x0F;  // R2_* is its truth table over (pen, destination) plus 1
  ULONG rop3 = 0;
  for (ULONG index = 0; index < 8; ++index)
    if (table >> (((index >> 2) << 1) | (index & 1)) & 1) rop3 |= 1u << index;
  return rop3;
}

RECTL OrderedRect(const RECTL& r) {
  return RECTL{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
               std::max(r.top, r.bottom)};
}

}  // namespace platform::engine

using namespace platform::engine;

extern "C" BOOL APIENTRY EngBitBlt(SURFOBJ* psoTrg, SURFOBJ* psoSrc, SURFOBJ* psoMask,
                                   CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclTrg, POINTL* pptlSrc,
                                   POINTL* pptlMask, BRUSHOBJ* pbo, POINTL* pptlBrush,
                                   ROP4 rop4) {
  ULONG foreground = rop4 & 0xFF, background = (rop4 >> 8) & 0xFF;
  bool masked = foreground != background && psoMask;
  if (!psoMask) background = foreground;  // without a mask the foreground applies everywhere
  bool source = UsesSource(foreground) || UsesSource(background);
  bool pattern = UsesPattern(foreground) || UsesPattern(background);
  bool destination = UsesDestination(foreground) || UsesDestination(background) || masked;
  if (!IsEngineBitmap(psoTrg) || !prclTrg || (source && (!IsEngineBitmap(psoSrc) || !pptlSrc)) ||
      (masked && (psoMask->iBitmapFormat != BMF_1BPP || !psoMask->pvScan0)) ||
      (pattern && !pbo)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  BrushPainter painter;
  if (pattern && !painter.Prepare(pbo, psoTrg, pptlBrush)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  POINTL maskOrigin = pptlMask ? *pptlMask : POINTL{0, 0};

  RECTL target = OrderedRect(*prclTrg);
  RECTL surface{0, 0, psoTrg->sizlBitmap.cx, psoTrg->sizlBitmap.cy};
  // The parts of the target whose source (and mask) pixels lie inside their bitmaps.
  RECTL reach = IntersectRect(target, surface);
  if (source) {
    LONG dx = pptlSrc->x - target.left, dy = pptlSrc->y - target.top;
    reach = IntersectRect(reach, RECTL{-dx, -dy, psoSrc->sizlBitmap.cx - dx,
                                       psoSrc->sizlBitmap.cy - dy});
  }
  if (masked) {
    LONG dx = maskOrigin.x - target.left, dy = maskOrigin.y - target.top;
    reach = IntersectRect(reach, RECTL{-dx, -dy, psoMask->sizlBitmap.cx - dx,
                                       psoMask->sizlBitmap.cy - dy});
  }
  ULONG bits = BitsPerPixel(psoTrg->iBitmapFormat);
  ULONG valueMask = bits >= 32 ? 0xFFFFFFFF : (1u << bits) - 1;
  bool sameBits = source && psoSrc->pvScan0 == psoTrg->pvScan0;

  std::vector<RECTL> parts = VisibleRectangles(pco, reach);
  // Fills that read neither source nor destination set whole rows at once.
  if (!source && !destination && (!pattern || painter.IsSolid())) {
    ULONG value = ApplyRop3(foreground, pattern ? painter.SolidValue() : 0, 0, 0) & valueMask;
    for (const RECTL& part : parts)
      for (LONG y = part.top; y < part.bottom; ++y)
        FillPixels(ScanLine(psoTrg, y), psoTrg->iBitmapFormat, part.left, part.right, value);
    ++psoTrg->iUniq;
    return TRUE;
  }
  // Copies between bitmaps of one format of whole bytes per pixel move whole rows.
  bool trivial = !pxlo || (pxlo->flXlate & XO_TRIVIAL);
  if (foreground == 0xCC && !masked && trivial && bits >= 8 &&
      psoSrc->iBitmapFormat == psoTrg->iBitmapFormat) {
    size_t bytes = bits / 8;
    LONG dx = pptlSrc->x - target.left, dy = pptlSrc->y - target.top;
    for (const RECTL& part : parts) {
      LONG height = part.bottom - part.top;
      for (LONG row = 0; row < height; ++row) {
        // Upwards when the target lies below the source on the same bits.
        LONG y = (sameBits && dy < 0) ? part.bottom - 1 - row : part.top + row;
        memmove(ScanLine(psoTrg, y) + size_t(part.left) * bytes,
                ScanLine(psoSrc, y + dy) + size_t(part.left + dx) * bytes,
                size_t(part.right - part.left) * bytes);
      }
    }
    ++psoTrg->iUniq;
    return TRUE;
  }

  for (const RECTL& part : parts) {
    LONG width = part.right - part.left;
    // A source on the target's own bits is read whole before anything is written.
    std::vector<ULONG> copied;
    if (sameBits) {
      copied.reserve(size_t(width) * size_t(part.bottom - part.top));
      for (LONG y = part.top; y < part.bottom; ++y)
        for (LONG x = part.left; x < part.right; ++x)
          copied.push_back(ReadPixel(psoSrc, x - target.left + pptlSrc->x,
                                     y - target.top + pptlSrc->y));
    }
    size_t at = 0;
    for (LONG y = part.top; y < part.bottom; ++y) {
      for (LONG x = part.left; x < part.right; ++x) {
        ULONG s = 0, p = 0, d = 0, rop3 = foreground;
        if (source) {
          ULONG value = sameBits ? copied[at++]
                                 : ReadPixel(psoSrc, x - target.left + pptlSrc->x,
                                             y - target.top + pptlSrc->y);
          s = TranslateColor(pxlo, value);
        }
        if (pattern) p = painter.ValueAt(x, y);
        if (destination) d = ReadPixel(psoTrg, x, y);
        if (masked && !ReadPixel(psoMask, x - target.left + maskOrigin.x,
                                 y - target.top + maskOrigin.y))
          rop3 = background;
        WritePixel(psoTrg, x, y, ApplyRop3(rop3, p, s, d) & valueMask);
      }
    }
  }
  ++psoTrg->iUniq;
  return TRUE;
}

extern "C" BOOL APIENTRY EngCopyBits(SURFOBJ* psoDest, SURFOBJ* psoSrc, CLIPOBJ* pco,
                                     XLATEOBJ* pxlo, RECTL* prclDest, POINTL* pptlSrc) {
  return EngBitBlt(psoDest, psoSrc, nullptr, pco, pxlo, prclDest, pptlSrc, nullptr, nullptr,
                   nullptr, 0xCCCC);
}
