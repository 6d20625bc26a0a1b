// The engine's stroking and filling of paths.
#include <winddi.h>

extern "C" BOOL APIENTRY EngStrokePath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo,
                                       BRUSHOBJ* pbo, POINTL* pptlBrushOrg,
                                       LINEATTRS* plineattrs, MIX mix) {
  // placeholder: strokes a path on a bitmap
  (void)pso, (void)ppo, (void)pco, (void)pxo, (void)pbo, (void)pptlBrushOrg, (void)plineattrs,
      (void)mix;
  SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
  return FALSE;
}

extern "C" BOOL APIENTRY EngFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, BRUSHOBJ* pbo,
                                     POINTL* pptlBrushOrg, MIX mix, FLONG flOptions) {
  // placeholder: fills a path on a bitmap
  (void)pso, (void)ppo, (void)pco, (void)pbo, (void)pptlBrushOrg, (void)mix, (void)flOptions;
  SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
  return FALSE;
}

extern "C" BOOL APIENTRY EngStrokeAndFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco,
                                              XFORMOBJ* pxo, BRUSHOBJ* pboStroke,
                                              LINEATTRS* plineattrs, BRUSHOBJ* pboFill,
                                              POINTL* pptlBrushOrg, MIX mixFill,
                                              FLONG flOptions) {
  // placeholder: fills, then strokes, a path on a bitmap
  (void)pso, (void)ppo, (void)pco, (void)pxo, (void)pboStroke, (void)plineattrs, (void)pboFill,
      (void)pptlBrushOrg, (void)mixFill, (void)flOptions;
  SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
  return FALSE;
}
