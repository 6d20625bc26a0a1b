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

namespace {

// The device of a document call's surface; null with last error 87 when it is none of this core.
PclPdev* DeviceOfSurface(SURFOBJ* surface) {
  CorePdev* device = surface ? reinterpret_cast<CorePdev*>(surface->dhpdev) : nullptr;
  if (!pdlIsValidPdev(device)) {
    EngSetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return AsPclPdev(device);
}

}  // namespace

BOOL pdlStartDoc(SURFOBJ* surface, LPWSTR documentName, DWORD jobId) {
  PclPdev* device = DeviceOfSurface(surface);
  if (!device) return FALSE;
  if (documentName) {
    char* name = device->pdev.documentName;
    pdlWideToAnsi(name, documentName, static_cast<int>(kDocumentNameBytes));
    for (char* at = name; *at; ++at)
      if (static_cast<unsigned char>(*at) < 0x20 && *at != '\t') *at = '*';
  }
  // placeholder: the page counters, the document's flags and the job opening of job control;
  // until then only the document-started bit.
  device->documentFlags |= kDocumentStarted;
  return TRUE;
}

BOOL pdlStartPage(SURFOBJ* surface) {
  // placeholder: the page's start; until then every page starts.
  return DeviceOfSurface(surface) != nullptr;
}

BOOL pdlSendPage(SURFOBJ* surface) {
  PclPdev* device = DeviceOfSurface(surface);
  if (!device) return FALSE;
  // placeholder: the page's closing sequence and counters; until then the page's output is sent.
  return pdlFlushOutput(device);
}

BOOL pdlEndDoc(SURFOBJ* surface, FLONG flags) {
  PclPdev* device = DeviceOfSurface(surface);
  if (!device) return FALSE;
  // placeholder: the job's closing sequence and the document's reset; until then the output is
  // sent and the document ends.
  BOOL sent = pdlFlushOutput(device);
  device->documentFlags &= ~kDocumentStarted;
  return sent;
}

BOOL pdlStartBanding(SURFOBJ* surface, POINTL* origin) {
  // placeholder: the page's first band; until then the one band starts at the page's top.
  *origin = {0, 0};
  return TRUE;
}

BOOL pdlNextBand(SURFOBJ* surface, POINTL* origin) {
  // placeholder: the band's raster output; until then there is no further band.
  *origin = {-1, -1};
  return TRUE;
}
