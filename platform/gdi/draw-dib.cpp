// Device-independent bitmaps drawn on a DC: StretchDIBits (stretched, mirrored, any raster
// operation) and SetDIBitsToDevice (a band of scan lines copied pixel for pixel).
#include <windows.h>

#include <algorithm>
#include <cstdlib>

#include "gdi/draw-private.h"
#include "gdi/metafile-private.h"

using namespace platform::gdi;

// A bottom-up DIB's source rectangle is measured from its bottom-left corner: the rows the
// target's top shows are the ones above ySrc + SrcHeight.
extern "C" int WINAPI StretchDIBits(HDC hdc, int xDest, int yDest, int DestWidth, int DestHeight,
                                    int xSrc, int ySrc, int SrcWidth, int SrcHeight,
                                    const VOID* lpBits, const BITMAPINFO* lpbmi, UINT iUsage,
                                    DWORD rop) {
  return WithDC(hdc, 0, [&](DeviceContext& dc) -> int {
    DibFormat format;
    if (!ReadDibFormat(lpbmi, iUsage, &format, SelectedPaletteEntries(dc.state))) return 0;
    if (IsRecording(dc))
      return RecordStretchDib(dc, xDest, yDest, DestWidth, DestHeight, xSrc, ySrc, SrcWidth,
                              SrcHeight, lpBits, lpbmi, iUsage, rop)
                 ? std::abs(SrcHeight)
                 : 0;
    std::shared_ptr<BitmapObject> source = ViewDib(format, lpBits);
    if (!source) return 0;
    LONG top = format.topDown ? ySrc : format.height - ySrc - SrcHeight;
    RECTL sourceRect{xSrc, top, xSrc + SrcWidth, top + SrcHeight};
    RECTL target = DeviceCorners(dc.state, xDest, yDest, DestWidth, DestHeight);
    if (!Blit(dc, source.get(), target, sourceRect, rop)) return 0;
    return std::abs(SrcHeight);
  });
}

// The bits hold cLines scan lines from StartScan (counted from the bottom of a bottom-up DIB,
// from the top of a top-down one); the rectangle's pixels go one to one to device pixels.
extern "C" int WINAPI SetDIBitsToDevice(HDC hdc, int xDest, int yDest, DWORD w, DWORD h, int xSrc,
                                        int ySrc, UINT StartScan, UINT cLines, const VOID* lpvBits,
                                        const BITMAPINFO* lpbmi, UINT ColorUse) {
  return WithDC(hdc, 0, [&](DeviceContext& dc) -> int {
    DibFormat format;
    if (!ReadDibFormat(lpbmi, ColorUse, &format, SelectedPaletteEntries(dc.state))) return 0;
    if (format.compression == BI_RLE8 || format.compression == BI_RLE4) {
      StartScan = 0;
      cLines = static_cast<UINT>(format.height);
    }
    if (!cLines || !w || !h) return 0;
    if (IsRecording(dc))
      return RecordDibToDevice(dc, xDest, yDest, w, h, xSrc, ySrc, StartScan, cLines, lpvBits,
                               lpbmi, ColorUse)
                 ? static_cast<int>(std::min<UINT>(cLines, UINT(format.height)))
                 : 0;
    DibFormat band = format;
    band.height = static_cast<LONG>(std::min<UINT>(cLines, UINT(format.height)));
    std::shared_ptr<BitmapObject> source = ViewDib(band, lpvBits);
    if (!source) return 0;
    // The source rectangle's rows in the band's own rows, top first.
    LONG width = static_cast<LONG>(w), height = static_cast<LONG>(h);
    LONG top = format.topDown ? ySrc - static_cast<LONG>(StartScan)
                              : static_cast<LONG>(StartScan) + band.height - (ySrc + height);
    LONG bottom = top + height;
    LONG visibleTop = std::max<LONG>(top, 0), visibleBottom = std::min<LONG>(bottom, band.height);
    if (visibleTop >= visibleBottom) return band.height;  // the band holds none of the rectangle
    POINTL origin = ToDevice(dc.state, POINT{xDest, yDest});
    RECTL target{origin.x, origin.y + (visibleTop - top), origin.x + width,
                 origin.y + (visibleTop - top) + (visibleBottom - visibleTop)};
    RECTL sourceRect{xSrc, visibleTop, xSrc + width, visibleBottom};
    if (!Blit(dc, source.get(), target, sourceRect, SRCCOPY)) return 0;
    return band.height;
  });
}
