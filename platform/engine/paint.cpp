// The engine's paint: a clip region filled with a brush and a mix.
#include <winddi.h>

extern "C" BOOL APIENTRY EngPaint(SURFOBJ* pso, CLIPOBJ* pco, BRUSHOBJ* pbo,
                                  POINTL* pptlBrushOrg, MIX mix) {
  // placeholder: the region filled with the brush's colour or pattern and the mix
  (void)pso, (void)pco, (void)pbo, (void)pptlBrushOrg, (void)mix;
  SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
  return FALSE;
}
