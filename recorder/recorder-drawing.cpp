// The drawing operations of a recording device. They fail while the device has no state or its
// journal has failed, and otherwise accept the call.
#include "recorder/recorder-private.h"

BOOL jfBeginDrawing(CorePdev* device) {
  JobFinishingState* state = jfStateOf(device);
  if (!state || state->stickyError) return FALSE;
  if (state->documentFlags & kJournalDocumentStarted) return TRUE;
  return jfStartPageBody(device, FALSE);
}
