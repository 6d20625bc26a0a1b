// Brushes: realised patterns, their pixels, and their download as PCL user-defined patterns.
#include "pcl/pcl-private.h"

BOOL pdlRealizeBrush(BRUSHOBJ* brush, SURFOBJ* target, SURFOBJ* pattern, SURFOBJ* mask,
                     XLATEOBJ* translation, ULONG hatch) {
  // placeholder: brush realisation; until then no brush is realised.
  return FALSE;
}

// placeholder: brush pixels and pattern downloads; until then nothing is downloaded.
ULONG pdlGetBrushPixel(const RealizedBrush* brush, LONG x, LONG y, BOOL asColour) { return 0; }
LONG pdlLeastCommonMultiple(LONG a, LONG b) { return 0; }
void pdlDownloadBrushPattern(PclPdev* device, const RealizedBrush* brush, USHORT id) {}
USHORT pdlGetHatchPatternId(PclPdev* device, const RealizedBrush* brush) {
  return kHatchPatternBase;
}
USHORT pdlDownloadLargePattern(PclPdev* device, const RealizedBrush* brush, USHORT id) {
  return id;
}
