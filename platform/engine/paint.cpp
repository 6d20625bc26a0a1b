// The engine's paint: a clip region filled with a brush and a mix, as a pattern blit.
#include <winddi.h>

#include "engine/bitmap-private.h"

using namespace platform::engine;

extern "C" BOOL APIENTRY EngPaint(SURFOBJ* pso, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg,
                                  MIX mix) {
  ULONG foreground = mix & 0xFF;
  if (!pso || !pbo || foreground < R2_BLACK || foreground > R2_WHITE) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  RECTL area{0, 0, pso->sizlBitmap.cx, pso->sizlBitmap.cy};
  if (pco && pco->iDComplexity != DC_TRIVIAL) area = IntersectRect(area, pco->rclBounds);
  if (IsEmptyRect(area)) return TRUE;
  ULONG rop3 = MixToRop3(foreground);
  return EngBitBlt(pso, nullptr, nullptr, pco, nullptr, &area, nullptr, nullptr, pbo, pptlBrushOrg,
                   rop3 | rop3 << 8);
}
