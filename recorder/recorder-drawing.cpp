// The drawing operations of a recording device. They fail while the device has no state or its
// journal has failed, and otherwise accept the call.
#include "recorder/recorder-private.h"

namespace {

BOOL Accepts(SURFOBJ* surface) {
  JobFinishingState* state = jfStateOf(jfDeviceOf(surface));
  return state && !state->stickyError;
}

}  // namespace

BOOL jfBeginDrawing(CorePdev* device) {
  JobFinishingState* state = jfStateOf(device);
  if (!state || state->stickyError) return FALSE;
  if (state->documentFlags & kJournalDocumentStarted) return TRUE;
  return jfStartPageBody(device, FALSE);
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


