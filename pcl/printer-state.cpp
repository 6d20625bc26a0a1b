// The printer-state caches of the drawing code: what the printer was last told, so that a command
// is sent only when its value changes.
#include "pcl/pcl-private.h"

void pdlResetPrinterState(PclPdev* device) {
  // placeholder: the cursor, colour, pattern and rectangle caches return to unknown; until they
  // exist the zeroed record is all there is.
}
