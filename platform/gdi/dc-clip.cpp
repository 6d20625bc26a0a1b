// Clipping: a DC's clip region in device pixels, set from regions and logical rectangles,
// offset, read back, and the region drawing is limited to (the clip within the surface).
#include <windows.h>

#include <cmath>

#include "gdi/gdi-private.h"
#include "gdi/metafile-private.h"

namespace platform::gdi {
namespace {

RECTL SurfaceBounds(const DeviceContext& dc) {
  SIZEL size = dc.SurfaceSize();
  return RECTL{0, 0, size.cx, size.cy};
}

// The clip region, or the whole surface where there is none.
Region CurrentClip(const DeviceContext& dc) {
  return dc.state.clip ? *dc.state.clip : Region(SurfaceBounds(dc));
}

int ClipKind(const DeviceContext& dc) { return EffectiveClip(dc).Kind(); }

// Combines the clip with a region by an RGN_* mode.
int CombineClip(DeviceContext& dc, const Region& region, int mode) {
  dc.state.clip = mode == RGN_COPY ? region : CurrentClip(dc).Combined(region, mode);
  return ClipKind(dc);
}

int CombineClipRect(HDC hdc, int left, int top, int right, int bottom, int mode) {
  return WithDC(hdc, int(ERROR), [&](DeviceContext& dc) {
    DWORD type = mode == RGN_AND ? EMR_INTERSECTCLIPRECT : EMR_EXCLUDECLIPRECT;
    if (IsRecording(dc) &&
        !Record(dc, type, EMRINTERSECTCLIPRECT{{}, RECTL{left, top, right, bottom}}))
      return int(ERROR);
    RECTL box = ToDeviceRect(dc.state, RECT{left, top, right, bottom});
    return CombineClip(dc, Region(box), mode);
  });
}

}  // namespace

Region EffectiveClip(const DeviceContext& dc) {
  Region visible(SurfaceBounds(dc));
  if (dc.visible) visible = visible.Combined(*dc.visible, RGN_AND);
  if (dc.state.metaRegion) visible = visible.Combined(*dc.state.metaRegion, RGN_AND);
  return dc.state.clip ? dc.state.clip->Combined(visible, RGN_AND) : visible;
}

// A region's x mirrored within a mirrored DC's width: a region a program gives a mirrored DC
// names logical pixels, the clip holds device ones (and mirroring again gives them back).
Region MirroredRegion(const DeviceContext& dc, const Region& region) {
  LONG width = dc.state.bitmap ? dc.state.bitmap->Width() : dc.state.layoutWidth;
  std::vector<RECTL> rectangles = region.Rectangles();
  for (RECTL& rectangle : rectangles) {
    LONG left = width - rectangle.right;
    rectangle.right = width - rectangle.left;
    rectangle.left = left;
  }
  return Region::FromRectangles(rectangles);
}

int CombineClipRegion(DeviceContext& dc, const Region& region, int mode) {
  return CombineClip(dc, region, mode);
}

}  // namespace platform::gdi

using namespace platform::gdi;

// RGN_COPY with no region removes the clip region; every other mode needs one.
extern "C" int WINAPI ExtSelectClipRgn(HDC hdc, HRGN hrgn, int mode) {
  if (mode < RGN_MIN || mode > RGN_MAX || (!hrgn && mode != RGN_COPY)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return ERROR;
  }
  std::optional<Region> region;
  if (hrgn && !(region = CopyRegion(hrgn))) return ERROR;
  return WithDC(hdc, int(ERROR), [&](DeviceContext& dc) {
    if (IsRecording(dc) && !RecordClipRegion(dc, region ? &*region : nullptr, mode))
      return int(ERROR);
    if (!region) {
      dc.state.clip.reset();
      return int(SIMPLEREGION);
    }
    return CombineClip(dc, Mirrored(dc.state) ? MirroredRegion(dc, *region) : *region, mode);
  });
}

extern "C" int WINAPI SelectClipRgn(HDC hdc, HRGN hrgn) {
  return ExtSelectClipRgn(hdc, hrgn, RGN_COPY);
}

extern "C" int WINAPI IntersectClipRect(HDC hdc, int left, int top, int right, int bottom) {
  return CombineClipRect(hdc, left, top, right, bottom, RGN_AND);
}

extern "C" int WINAPI ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom) {
  return CombineClipRect(hdc, left, top, right, bottom, RGN_DIFF);
}

// The offset is logical: it moves the clip by as many device pixels as it spans through the
// world and page transforms.
extern "C" int WINAPI OffsetClipRgn(HDC hdc, int x, int y) {
  return WithDC(hdc, int(ERROR), [&](DeviceContext& dc) {
    if (IsRecording(dc) && !Record(dc, EMR_OFFSETCLIPRGN, EMROFFSETCLIPRGN{{}, POINTL{x, y}}))
      return int(ERROR);
    if (dc.state.clip) {
      Transform toDevice = LogicalToDevice(dc.state);
      dc.state.clip->Offset(static_cast<LONG>(std::lround(x * toDevice.m11 + y * toDevice.m21)),
                            static_cast<LONG>(std::lround(x * toDevice.m12 + y * toDevice.m22)));
    }
    return ClipKind(dc);
  });
}

// The smallest logical rectangle around what can be drawn on.
extern "C" int WINAPI GetClipBox(HDC hdc, LPRECT lprect) {
  if (!lprect) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return ERROR;
  }
  return WithDC(hdc, int(ERROR), [&](DeviceContext& dc) {
    Region visible = EffectiveClip(dc);
    RECTL box = visible.Box();
    Transform toLogical;
    if (!LogicalToDevice(dc.state).Invert(&toLogical)) return int(ERROR);
    double x1, y1, x2, y2;
    toLogical.Apply(box.left, box.top, &x1, &y1);
    toLogical.Apply(box.right, box.bottom, &x2, &y2);
    // Mirrored, the box's edges come back one to the left of the logical edges they stand for.
    LONG shift = Mirrored(dc.state) ? 1 : 0;
    *lprect = RECT{static_cast<LONG>(std::lround(std::fmin(x1, x2))) + shift,
                   static_cast<LONG>(std::lround(std::fmin(y1, y2))),
                   static_cast<LONG>(std::lround(std::fmax(x1, x2))) + shift,
                   static_cast<LONG>(std::lround(std::fmax(y1, y2)))};
    return visible.Kind();
  });
}

// 1 with the clip region copied, 0 when the DC has none, -1 on failure.
extern "C" int WINAPI GetClipRgn(HDC hdc, HRGN hrgn) {
  return WithDC(hdc, -1, [&](DeviceContext& dc) {
    if (!dc.state.clip) return 0;
    auto region = LookupGdiObject<RegionObject>(hrgn);
    if (!region) {
      SetLastError(ERROR_INVALID_HANDLE);
      return -1;
    }
    std::lock_guard<std::mutex> guard(region->lock);
    region->region = Mirrored(dc.state) ? MirroredRegion(dc, *dc.state.clip) : *dc.state.clip;
    return 1;
  });
}

// The clip region becomes part of the meta region (their intersection) and is reset, so that
// later clipping stays within what was clipped before; the kind of what can now be drawn on.
extern "C" int WINAPI SetMetaRgn(HDC hdc) {
  return WithDC(hdc, int(ERROR), [&](DeviceContext& dc) {
    EMRSETMETARGN record{{EMR_SETMETARGN, 0}};
    if (IsRecording(dc) && !AppendRecord(dc, &record, sizeof record, nullptr)) return int(ERROR);
    if (dc.state.clip) {
      dc.state.metaRegion = dc.state.metaRegion
                                ? dc.state.metaRegion->Combined(*dc.state.clip, RGN_AND)
                                : *dc.state.clip;
      dc.state.clip.reset();
    }
    return ClipKind(dc);
  });
}

// Nonzero with the meta region copied; 0 when the DC has none (the region is left as it is),
// as GetClipRgn answers for a DC without a clip region, or on failure.
extern "C" int WINAPI GetMetaRgn(HDC hdc, HRGN hrgn) {
  return WithDC(hdc, 0, [&](DeviceContext& dc) {
    if (!dc.state.metaRegion) return 0;
    auto region = LookupGdiObject<RegionObject>(hrgn);
    if (!region) {
      SetLastError(ERROR_INVALID_HANDLE);
      return 0;
    }
    std::lock_guard<std::mutex> guard(region->lock);
    region->region = *dc.state.metaRegion;
    return 1;
  });
}
