// The state of the raster transfer, the blits and the monochrome bitmap printing in the core's
// device record.
#ifndef VELMAR_PCL_RASTER_PRIVATE_H
#define VELMAR_PCL_RASTER_PRIVATE_H

#include <windows.h>

// The blits' flags and the transparent brush's colour.
struct PclBlitState {
  BOOL halftoneFallback;       // waiting for the engine's halftoning stretch
  BOOL transparentBrushBlit;   // a solid brush prints the source's pixels
  ULONG rgbTransparentBrush;
  BOOL bandBlitActive;         // the brush origin is already shifted by the band's top line
};

#endif
