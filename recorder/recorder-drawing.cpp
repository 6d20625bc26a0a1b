// The drawing operations of a recording device. They fail while the device has no state or its
// journal has failed, and otherwise accept the call.
#include "recorder/recorder-private.h"

namespace {

BOOL Accepts(SURFOBJ* surface) {
  JobFinishingState* state = jfStateOf(jfDeviceOf(surface));
  return state && !state->stickyError;
}

}  // namespace

// placeholder: the text, brush, bit-block and path records of the journal
BOOL jfTextOut(SURFOBJ* surface, STROBJ*, FONTOBJ*, CLIPOBJ*, RECTL*, RECTL*, BRUSHOBJ*,
               BRUSHOBJ*, POINTL*, MIX) {
  return Accepts(surface);
}

// placeholder: the text, brush, bit-block and path records of the journal
BOOL jfRealizeBrush(BRUSHOBJ*, SURFOBJ* target, SURFOBJ*, SURFOBJ*, XLATEOBJ*, ULONG) {
  return Accepts(target);
}

// placeholder: the text, brush, bit-block and path records of the journal
BOOL jfBitBlt(SURFOBJ* target, SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, RECTL*, POINTL*, POINTL*,
              BRUSHOBJ*, POINTL*, ROP4) {
  return Accepts(target);
}

// placeholder: the text, brush, bit-block and path records of the journal
BOOL jfStretchBlt(SURFOBJ* target, SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, COLORADJUSTMENT*,
                  POINTL*, RECTL*, RECTL*, POINTL*, ULONG) {
  return Accepts(target);
}

// placeholder: the text, brush, bit-block and path records of the journal
BOOL jfCopyBits(SURFOBJ* target, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, RECTL*, POINTL*) {
  return Accepts(target);
}

// placeholder: the text, brush, bit-block and path records of the journal
BOOL jfStrokePath(SURFOBJ* surface, PATHOBJ*, CLIPOBJ*, XFORMOBJ*, BRUSHOBJ*, POINTL*,
                  LINEATTRS*, MIX) {
  return Accepts(surface);
}

// placeholder: the text, brush, bit-block and path records of the journal
BOOL jfFillPath(SURFOBJ* surface, PATHOBJ*, CLIPOBJ*, BRUSHOBJ*, POINTL*, MIX, FLONG) {
  return Accepts(surface);
}

// placeholder: the text, brush, bit-block and path records of the journal
BOOL jfStrokeAndFillPath(SURFOBJ* surface, PATHOBJ*, CLIPOBJ*, XFORMOBJ*, BRUSHOBJ*, LINEATTRS*,
                         BRUSHOBJ*, POINTL*, MIX, FLONG) {
  return Accepts(surface);
}
