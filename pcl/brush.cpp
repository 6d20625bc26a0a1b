// Brushes: realised patterns and dithered colours.
#include "pcl/pcl-private.h"

BOOL pdlRealizeBrush(BRUSHOBJ* brush, SURFOBJ* target, SURFOBJ* pattern, SURFOBJ* mask,
                     XLATEOBJ* translation, ULONG hatch) {
  // placeholder: brush realisation; until then no brush is realised.
  return FALSE;
}

ULONG pdlDitherColor(CorePdev* device, ULONG mode, ULONG rgb, ULONG* dither) {
  // placeholder: the device's dithering of colours; until then every colour is solid.
  return DCR_SOLID;
}
