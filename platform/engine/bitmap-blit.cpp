// The engine's bit-block transfers on bitmaps: EngBitBlt with the full ROP4 and EngCopyBits.
#include <winddi.h>

extern "C" BOOL APIENTRY EngBitBlt(SURFOBJ* psoTrg, SURFOBJ* psoSrc, SURFOBJ* psoMask,
                                   CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclTrg, POINTL* pptlSrc,
                                   POINTL* pptlMask, BRUSHOBJ* pbo, POINTL* pptlBrush,
                                   ROP4 rop4) {
  // placeholder: the ROP4 on bitmaps of 1 to 32 bits
  (void)psoTrg, (void)psoSrc, (void)psoMask, (void)pco, (void)pxlo, (void)prclTrg,
      (void)pptlSrc, (void)pptlMask, (void)pbo, (void)pptlBrush, (void)rop4;
  SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
  return FALSE;
}

extern "C" BOOL APIENTRY EngCopyBits(SURFOBJ* psoDest, SURFOBJ* psoSrc, CLIPOBJ* pco,
                                     XLATEOBJ* pxlo, RECTL* prclDest, POINTL* pptlSrc) {
  // placeholder: copies between bitmaps of 1 to 32 bits
  (void)psoDest, (void)psoSrc, (void)pco, (void)pxlo, (void)prclDest, (void)pptlSrc;
  SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
  return FALSE;
}
