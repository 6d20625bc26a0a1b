// Regions drawn on a DC: FillRgn and FrameRgn with a brush, PaintRgn with the DC's brush and
// binary raster operation, InvertRgn. A region handed to them is in logical units; it is drawn
// as pattern blits of its pixels on the device, within the DC's clip.
#include <windows.h>

#include <cmath>
#include <cstdlib>

#include "gdi/draw-private.h"
#include "gdi/gdi-private.h"
#include "gdi/metafile-private.h"

namespace platform::gdi {
namespace {

// The ternary raster operation (bits 16-23 of a blit's rop) that does with the pattern what a
// binary one (R2_*) does with the pen: bit (pen << 1 | destination) of the binary one's truth
// table, R2_* - 1, is bit (pattern << 2 | source << 1 | destination) of the ternary one's.
DWORD RopOfMix(int rop2) {
  DWORD truth = static_cast<DWORD>(rop2 - 1) & 0xF;
  DWORD rop3 = 0;
  for (int index = 0; index < 8; ++index) {
    int pattern = (index >> 2) & 1, destination = index & 1;
    if ((truth >> (pattern << 1 | destination)) & 1) rop3 |= 1u << index;
  }
  return rop3 << 16;
}

// Draws the device pixels of `area` with a pattern raster operation: the DC's clip narrowed to
// the area for one blit of its box.
BOOL BlitArea(DeviceContext& dc, const Region& area, DWORD rop, const BrushObject* brush) {
  if (area.Empty()) return TRUE;
  std::optional<Region> clip = dc.state.clip;
  dc.state.clip = clip ? clip->Combined(area, RGN_AND) : area;
  RECTL box = area.Box();
  BOOL drawn = Blit(dc, nullptr, box, box, rop, nullptr, POINTL{0, 0}, brush);
  dc.state.clip = std::move(clip);
  return drawn;
}

// The frame of a device region: its pixels less those whose neighbours `width` pixels to the
// left and right and `height` pixels up and down are all in it.
Region FrameOf(const Region& region, LONG width, LONG height) {
  Region inner = region;
  for (POINTL shift :
       {POINTL{width, 0}, POINTL{-width, 0}, POINTL{0, height}, POINTL{0, -height}}) {
    Region moved = region;
    moved.Offset(shift.x, shift.y);
    inner = inner.Combined(moved, RGN_AND);
  }
  return region.Combined(inner, RGN_DIFF);
}

// A frame's stroke on the device: `extent` pixels, at most one more than the region's `size`
// (a wider stroke frames the whole region).
LONG StrokeOnDevice(double extent, LONG size) {
  double limit = double(size) + 1;
  extent = std::fabs(extent);
  return RoundToPixel(extent < limit ? extent : limit);
}

// A region call: the region's handle resolved and, on a recording DC, its record appended;
// otherwise `draw` is given the region's pixels on the device.
template <class Draw>
BOOL DrawRegion(HDC hdc, HRGN hrgn, DWORD recordType, const std::shared_ptr<BrushObject>& brush,
                SIZEL stroke, Draw draw) {
  std::optional<Region> logical = CopyRegion(hrgn);
  if (!logical) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return WithDC(hdc, FALSE, [&](DeviceContext& dc) -> BOOL {
    if (IsRecording(dc)) return RecordRegionDrawing(dc, recordType, *logical, brush, stroke);
    std::optional<Region> device =
        TransformedRegion(logical->Rectangles(), LogicalToDevice(dc.state));
    if (!device) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return FALSE;
    }
    return draw(dc, *device);
  });
}

std::shared_ptr<BrushObject> BrushOf(HBRUSH handle) {
  auto brush = LookupGdiObject<BrushObject>(handle);
  if (!brush) SetLastError(ERROR_INVALID_HANDLE);
  return brush;
}

}  // namespace
}  // namespace platform::gdi

using namespace platform::gdi;

extern "C" BOOL WINAPI FillRgn(HDC hdc, HRGN hrgn, HBRUSH hbr) {
  auto brush = BrushOf(hbr);
  if (!brush) return FALSE;
  return DrawRegion(hdc, hrgn, EMR_FILLRGN, brush, SIZEL{},
                    [&](DeviceContext& dc, const Region& device) {
                      return BlitArea(dc, device, PATCOPY, brush.get());
                    });
}

extern "C" BOOL WINAPI PaintRgn(HDC hdc, HRGN hrgn) {
  return DrawRegion(hdc, hrgn, EMR_PAINTRGN, nullptr, SIZEL{},
                    [](DeviceContext& dc, const Region& device) {
                      return BlitArea(dc, device, RopOfMix(dc.state.rop2), nullptr);
                    });
}

extern "C" BOOL WINAPI InvertRgn(HDC hdc, HRGN hrgn) {
  return DrawRegion(hdc, hrgn, EMR_INVERTRGN, nullptr, SIZEL{},
                    [](DeviceContext& dc, const Region& device) {
                      return BlitArea(dc, device, DSTINVERT, nullptr);
                    });
}

// The frame's width and height are logical units, taken to the device by the DC's scale.
extern "C" BOOL WINAPI FrameRgn(HDC hdc, HRGN hrgn, HBRUSH hbr, int w, int h) {
  auto brush = BrushOf(hbr);
  if (!brush) return FALSE;
  return DrawRegion(hdc, hrgn, EMR_FRAMERGN, brush, SIZEL{w, h},
                    [&](DeviceContext& dc, const Region& device) {
                      Transform toDevice = LogicalToDevice(dc.state);
                      double x0, y0, x1, y1;
                      toDevice.Apply(0, 0, &x0, &y0);
                      toDevice.Apply(w, h, &x1, &y1);
                      RECTL box = device.Box();
                      LONG width = StrokeOnDevice(x1 - x0, box.right - box.left);
                      LONG height = StrokeOnDevice(y1 - y0, box.bottom - box.top);
                      return BlitArea(dc, FrameOf(device, width, height), PATCOPY, brush.get());
                    });
}
