/*
 * Fills in what a driver reports for a one-bit black and white raster printer; the caller gives
 * size and resolution, and gets the palette both in pdi and as the result. Fields not set here
 * keep the caller's values.
 */
#include <platform/testing-device.h>

namespace platform::testing {

HPALETTE DescribeOneBitDevice(ULONG* pdevcaps, DEVINFO* pdi, LONG width, LONG height, ULONG dpi) {
  ULONG colors[2] = {0x000000, 0xFFFFFF};
  HPALETTE palette = EngCreatePalette(PAL_INDEXED, 2, colors, 0, 0, 0);
  GDIINFO* info = reinterpret_cast<GDIINFO*>(pdevcaps);
  info->ulVersion = 0x500;
  info->ulTechnology = DT_RASPRINTER;
  info->ulHorzRes = ULONG(width);
  info->ulVertRes = ULONG(height);
  info->cBitsPixel = 1;
  info->cPlanes = 1;
  info->ulNumColors = 2;
  info->ulLogPixelsX = info->ulLogPixelsY = dpi;
  pdi->iDitherFormat = BMF_1BPP;
  pdi->hpalDefault = palette;
  return palette;
}

}  // namespace platform::testing
