// The printer-state caches of the drawing code: what the printer was last told, so that a command
// is sent only when its value changes.
#include <cstring>

#include "pcl/pcl-private.h"

void pdlInitDrawingState(PclPdev* device) {
  memset(&device->cursor, 0, sizeof device->cursor);
  memset(&device->hpgl, 0, sizeof device->hpgl);
  memset(&device->fill, 0, sizeof device->fill);
  memset(&device->brushes, 0, sizeof device->brushes);
  memset(&device->blits, 0, sizeof device->blits);
  pdlResetPrinterState(device);
}

void pdlResetPrinterState(PclPdev* device) {
  // placeholder: the cursor, colour, pattern and rectangle caches return to unknown; until they
  // exist the zeroed record is all there is.
}
