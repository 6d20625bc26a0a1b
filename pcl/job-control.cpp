// Job, page and band control.
#include "pcl/pcl-private.h"

void pdlResetPageCounters(PclPdev* device) {
  // placeholder: the page counters' resets of job and page control.
}

void pdlResetCursorState(PclPdev* device) {
  // placeholder: the cursor state of a new page; until then only the page-has-output bit.
  device->documentFlags |= kPageHasOutput;
}

void pdlBeginPageState(PclPdev* device) {
  // placeholder: the page's start sequence and, on the first page, the job's; until then only the
  // page-state bit.
  device->documentFlags |= kPageStateBegun;
}

void pdlBeginJobState(PclPdev* device) {
  // placeholder: the job's start sequence; until then only the page-state bit.
  device->documentFlags |= kPageStateBegun;
}
