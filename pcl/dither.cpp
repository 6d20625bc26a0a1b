// Grey shades: a colour's darkness, its shade pattern, the pattern's download and selection, and
// the dither cell the engine asks for.
#include "pcl/pcl-private.h"

// placeholder: the shades and dithering; until then every colour prints solid black.
BYTE pdlColorToDarkness(PclPdev* device, ULONG colour) { return 255; }
const BYTE* pdlGetShadeBits(PclPdev* device, USHORT darkness) { return nullptr; }
USHORT pdlEnsureShadePattern(PclPdev* device, BYTE darkness) { return kShadeBlack; }
void pdlSelectPclShade(PclPdev* device, ULONG colour) {}

ULONG pdlDitherColor(CorePdev* device, ULONG mode, ULONG rgb, ULONG* dither) {
  // placeholder: the device's dithering of colours; until then every colour is solid.
  return DCR_SOLID;
}
