// GetDeviceCaps: a printer DC's capabilities, read from the GDIINFO its driver filled, with what
// GDI draws itself for any device (curves, lines, polygons, clipping and the raster operations).
#include <windows.h>

#include "gdi/gdi-private.h"

namespace {

// Millimetres from GDIINFO's size, which is in micrometres when negative.
int Millimetres(ULONG size) {
  // The field is unsigned, so the sign shows only after the cast.
  LONG value = static_cast<LONG>(size);
  // Micrometres are rounded to the nearest millimetre: -215900 gives (215900 + 500) / 1000 = 216.
  // Widening to 64 bits first keeps the negation of the lowest LONG from overflowing.
  return value < 0 ? static_cast<int>((-int64_t{value} + 500) / 1000) : value;
}

}  // namespace

// A handle that resolves to no DC and an index not handled below both give 0, so a caller cannot
// tell them from a capability whose value is 0.
extern "C" int WINAPI GetDeviceCaps(HDC hdc, int index) {
  auto dc = platform::gdi::ResolveDC(hdc);
  if (!dc) return 0;
  // Held until the return, since info is a reference and is read in the switch.
  std::lock_guard<std::recursive_mutex> guard(dc->lock);
  const GDIINFO& info = dc->Capabilities();
  switch (index) {
    case DRIVERVERSION:
      return static_cast<int>(info.ulVersion);
    case TECHNOLOGY:
      return static_cast<int>(info.ulTechnology);
    case HORZSIZE:
      return Millimetres(info.ulHorzSize);
    case VERTSIZE:
      return Millimetres(info.ulVertSize);
    case HORZRES:
      return static_cast<int>(info.ulHorzRes);
    case VERTRES:
      return static_cast<int>(info.ulVertRes);
    case BITSPIXEL:
      return static_cast<int>(info.cBitsPixel);
    case PLANES:
      return static_cast<int>(info.cPlanes);
    case NUMBRUSHES:
      return -1;
    case NUMPENS:
      return -1;
    case NUMFONTS:
      // The font count comes from the device's own information, not from GDIINFO; a DC without a
      // device reports none.
      return dc->device ? static_cast<int>(dc->device->Information().cFonts) : 0;
    case NUMCOLORS:
      return static_cast<int>(info.ulNumColors);
    case CURVECAPS:
      // Constant, as are the line, polygon and clip answers: the driver's fields are not
      // consulted.
      return CC_CIRCLES | CC_PIE | CC_CHORD | CC_ELLIPSES | CC_WIDE | CC_STYLED | CC_WIDESTYLED |
             CC_INTERIORS | CC_ROUNDRECT;
    case LINECAPS:
      return LC_POLYLINE | LC_MARKER | LC_POLYMARKER | LC_WIDE | LC_STYLED | LC_WIDESTYLED |
             LC_INTERIORS;
    case POLYGONALCAPS:
      return PC_POLYGON | PC_RECTANGLE | PC_WINDPOLYGON | PC_SCANLINE | PC_WIDE | PC_STYLED |
             PC_WIDESTYLED | PC_INTERIORS;
    case CLIPCAPS:
      return CP_RECTANGLE;
    case TEXTCAPS:
      return static_cast<int>(info.flTextCaps);
    case RASTERCAPS:
      // The driver's bits are kept and GDI's added, so even a driver that reports no raster
      // abilities shows the blits and DIB calls.
      return static_cast<int>(info.flRaster) | RC_BITBLT | RC_BITMAP64 | RC_GDI20_OUTPUT |
             RC_DI_BITMAP | RC_DIBTODEV | RC_BIGFONT | RC_STRETCHBLT | RC_STRETCHDIB;
    case ASPECTX:
      return static_cast<int>(info.ulAspectX);
    case ASPECTY:
      return static_cast<int>(info.ulAspectY);
    case ASPECTXY:
      return static_cast<int>(info.ulAspectXY);
    case LOGPIXELSX:
      return static_cast<int>(info.ulLogPixelsX);
    case LOGPIXELSY:
      return static_cast<int>(info.ulLogPixelsY);
    case PHYSICALWIDTH:
      // The whole sheet in device units, where HORZRES covers the printable width. At 600 dpi a
      // sheet 8.5 inches wide is 5100 units; margins of 150 on each side leave 4800, with
      // PHYSICALOFFSETX at 150.
      return info.szlPhysSize.cx;
    case PHYSICALHEIGHT:
      return info.szlPhysSize.cy;
    case PHYSICALOFFSETX:
      return info.ptlPhysOffset.x;
    case PHYSICALOFFSETY:
      return info.ptlPhysOffset.y;
    case VREFRESH:
      return static_cast<int>(info.ulVRefresh);
    case BLTALIGNMENT:
      return static_cast<int>(info.ulBltAlignment);
    case SHADEBLENDCAPS:
      return static_cast<int>(info.flShadeBlend);
    default:
      return 0;  // no palette, no scaling, no colour management on a printer DC
  }
}
