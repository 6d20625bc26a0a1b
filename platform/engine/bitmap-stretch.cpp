// The engine's stretching blits, with halftoning.
#include <winddi.h>

extern "C" BOOL APIENTRY EngStretchBlt(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask,
                                       CLIPOBJ* pco, XLATEOBJ* pxlo, COLORADJUSTMENT* pca,
                                       POINTL* pptlHTOrg, RECTL* prclDest, RECTL* prclSrc,
                                       POINTL* pptlMask, ULONG iMode) {
  // placeholder: stretching, mirroring and halftoning on bitmaps and device surfaces
  (void)psoDest, (void)psoSrc, (void)psoMask, (void)pco, (void)pxlo, (void)pca, (void)pptlHTOrg,
      (void)prclDest, (void)prclSrc, (void)pptlMask, (void)iMode;
  SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
  return FALSE;
}
