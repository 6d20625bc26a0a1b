// placeholder: the surface writer and the palettes of the bit-block records; until they land a
// pattern brush cannot be realized and no palette is written.
#include "recorder/palette-private.h"
#include "recorder/surface-private.h"
void jfBuildPalette(CorePdev*, XLATEOBJ*, ULONG, PaletteCapture* capture) { capture->count = 0; capture->bitFields = 0; }
LONG jfWritePalette(CorePdev*, const PaletteCapture*, ULONG* reference) { *reference = 0; return 0; }
LONG jfWriteSurface(CorePdev*, SURFOBJ*, XLATEOBJ*, ULONG, const RECTL*, SurfaceMemory*) { return 14; }
void jfFreeSurfaceMemory(SurfaceMemory* memory) { pdlFree(memory->data); *memory = {}; }
LONG jfAddSurfaceSize(JobFinishingState*, ULONG, ULONG*) { return 14; }
