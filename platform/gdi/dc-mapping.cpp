// Mapping modes: the page transform from window (page space) to viewport (device space), the
// fixed metric and English modes from the device's size and resolution, the isotropic mode's
// adjustment of the viewport, and the conversions between logical and device points.
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "gdi/gdi-private.h"
#include "gdi/metafile-private.h"

namespace platform::gdi {
namespace {

// The device's size in micrometres (GDIINFO gives millimetres, or micrometres when negative).
int64_t Micrometres(ULONG size) {
  LONG value = static_cast<LONG>(size);
  return value < 0 ? -int64_t{value} : int64_t{value} * 1000;
}

// a * b / c rounded to the nearest, halves away from zero, for a non-negative c.
int64_t ScaleRounded(__int128 a, __int128 b, __int128 c) {
  __int128 product = a * b;
  __int128 half = c / 2;
  return static_cast<int64_t>(product >= 0 ? (product + half) / c : (product - half) / c);
}

LONG Clamp(int64_t value) {
  return static_cast<LONG>(
      std::clamp<int64_t>(value, -kDeviceCoordinateLimit, kDeviceCoordinateLimit));
}

// The window extent of a fixed mode (`perMetre` logical units per metre) over the whole device,
// and the viewport extent of the device's pixels, y growing upwards.
void SetFixedExtents(const GDIINFO& info, DcState& state, int64_t unitsNumerator,
                     int64_t unitsDenominator) {
  int64_t width = Micrometres(info.ulHorzSize), height = Micrometres(info.ulVertSize);
  state.windowExtent = SIZE{Clamp(ScaleRounded(width, unitsNumerator, unitsDenominator)),
                            Clamp(ScaleRounded(height, unitsNumerator, unitsDenominator))};
  state.viewportExtent =
      SIZE{static_cast<LONG>(info.ulHorzRes), -static_cast<LONG>(info.ulVertRes)};
}

void SetModeExtents(const GDIINFO& info, DcState& state, int mode) {
  switch (mode) {
    case MM_TEXT:
      state.windowExtent = SIZE{1, 1};
      state.viewportExtent = SIZE{1, 1};
      break;
    case MM_LOMETRIC:
      SetFixedExtents(info, state, 10, 1000);
      break;  // 0.1 mm
    case MM_HIMETRIC:
      SetFixedExtents(info, state, 100, 1000);
      break;  // 0.01 mm
    case MM_LOENGLISH:
      SetFixedExtents(info, state, 100, 25400);
      break;  // 0.01 inch
    case MM_HIENGLISH:
      SetFixedExtents(info, state, 1000, 25400);
      break;  // 0.001 inch
    case MM_TWIPS:
      SetFixedExtents(info, state, 1440, 25400);
      break;  // 1/1440 inch
    case MM_ISOTROPIC:
      SetFixedExtents(info, state, 10, 1000);
      break;  // starts as MM_LOMETRIC
    default:
      break;  // MM_ANISOTROPIC keeps them
  }
}

// In MM_ISOTROPIC one logical unit is as long on the device in x as in y: the viewport extent
// whose unit would be longer is shrunk, keeping its sign.
void MakeIsotropic(const GDIINFO& info, DcState& state) {
  __int128 sizeX = Micrometres(info.ulHorzSize), sizeY = Micrometres(info.ulVertSize);
  __int128 resX = info.ulHorzRes ? info.ulHorzRes : 1, resY = info.ulVertRes ? info.ulVertRes : 1;
  __int128 viewX = std::llabs(state.viewportExtent.cx), viewY = std::llabs(state.viewportExtent.cy);
  __int128 windowX = std::llabs(state.windowExtent.cx), windowY = std::llabs(state.windowExtent.cy);
  if (!sizeX || !sizeY || !windowX || !windowY) return;
  // The physical length of a logical unit in x and in y, over a common denominator.
  __int128 unitX = viewX * sizeX * resY * windowY;
  __int128 unitY = viewY * sizeY * resX * windowX;
  if (unitX > unitY) {
    LONG shrunk = Clamp(ScaleRounded(viewX, unitY, unitX));
    if (!shrunk) shrunk = 1;
    state.viewportExtent.cx = state.viewportExtent.cx < 0 ? -shrunk : shrunk;
  } else if (unitY > unitX) {
    LONG shrunk = Clamp(ScaleRounded(viewY, unitX, unitY));
    if (!shrunk) shrunk = 1;
    state.viewportExtent.cy = state.viewportExtent.cy < 0 ? -shrunk : shrunk;
  }
}

bool Scalable(const DcState& state) {
  return state.mapMode == MM_ISOTROPIC || state.mapMode == MM_ANISOTROPIC;
}

// Sets the window or viewport extent, or scales it by fractions; fixed modes ignore both. A
// recording DC records the call as `recordType` whatever the mode.
BOOL SetExtent(HDC hdc, int x, int y, LPSIZE previous, SIZE DcState::*field, DWORD recordType) {
  return WithDC(hdc, FALSE, [&](DeviceContext& dc) -> BOOL {
    if (IsRecording(dc) && !Record(dc, recordType, EMRSETWINDOWEXTEX{{}, SIZEL{x, y}}))
      return FALSE;
    if (previous) *previous = dc.state.*field;
    return SetMappingExtent(dc.Capabilities(), dc.state, field, x, y);
  });
}

BOOL ScaleExtent(HDC hdc, int xNum, int xDenom, int yNum, int yDenom, LPSIZE previous,
                 SIZE DcState::*field, DWORD recordType) {
  return WithDC(hdc, FALSE, [&](DeviceContext& dc) -> BOOL {
    if (IsRecording(dc) &&
        !Record(dc, recordType, EMRSCALEWINDOWEXTEX{{}, xNum, xDenom, yNum, yDenom}))
      return FALSE;
    if (previous) *previous = dc.state.*field;
    if (!Scalable(dc.state)) return TRUE;
    if (!xDenom || !yDenom) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    SIZE extent = dc.state.*field;
    return SetMappingExtent(dc.Capabilities(), dc.state, field, int64_t{extent.cx} * xNum / xDenom,
                            int64_t{extent.cy} * yNum / yDenom);
  });
}

// Sets or offsets an origin; a recording DC records the origin it ends at as `recordType`.
BOOL SetOrigin(HDC hdc, int x, int y, LPPOINT previous, POINT DcState::*field, bool offset,
               DWORD recordType) {
  return WithDC(hdc, FALSE, [&](DeviceContext& dc) {
    POINT& origin = dc.state.*field;
    POINT to = offset ? POINT{origin.x + x, origin.y + y} : POINT{x, y};
    if (IsRecording(dc) && !Record(dc, recordType, EMRSETWINDOWORGEX{{}, POINTL{to.x, to.y}}))
      return FALSE;
    if (previous) *previous = origin;
    origin = to;
    return TRUE;
  });
}

template <class Value>
BOOL Get(HDC hdc, Value* out, Value DcState::*field) {
  if (!out) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return WithDC(hdc, FALSE, [&](DeviceContext& dc) {
    *out = dc.state.*field;
    return TRUE;
  });
}

BOOL ConvertPoints(HDC hdc, LPPOINT points, int count, bool toDevice) {
  if (count < 0 || (count && !points)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return WithDC(hdc, FALSE, [&](DeviceContext& dc) -> BOOL {
    Transform transform = LogicalToDevice(dc.state);
    if (!toDevice && !transform.Invert(&transform)) return FALSE;
    for (int at = 0; at < count; ++at) {
      double x, y;
      transform.Apply(points[at].x, points[at].y, &x, &y);
      points[at] = POINT{RoundToPixel(x), RoundToPixel(y)};
    }
    return TRUE;
  });
}

}  // namespace

void SetMappingMode(const GDIINFO& info, DcState& state, int mode) {
  state.mapMode = mode;
  SetModeExtents(info, state, mode);
}

bool SetMappingExtent(const GDIINFO& info, DcState& state, SIZE DcState::*extent, int64_t x,
                      int64_t y) {
  if (!Scalable(state)) return true;
  if (!x || !y) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  state.*extent = SIZE{Clamp(x), Clamp(y)};
  if (state.mapMode == MM_ISOTROPIC) MakeIsotropic(info, state);
  return true;
}

LONG RoundToPixel(double value) {
  // Held within the range before the conversion, which a larger value (or an infinity) would
  // overflow; what is not a number is 0.
  double rounded = std::floor(value + 0.5);
  if (std::isnan(rounded)) return 0;
  return Clamp(static_cast<int64_t>(std::fmin(std::fmax(rounded, -0x1p40), 0x1p40)));
}

Transform PageTransform(const DcState& state) {
  Transform page;
  page.m11 = double(state.viewportExtent.cx) / state.windowExtent.cx;
  page.m22 = double(state.viewportExtent.cy) / state.windowExtent.cy;
  page.dx = state.viewportOrigin.x - state.windowOrigin.x * page.m11;
  page.dy = state.viewportOrigin.y - state.windowOrigin.y * page.m22;
  return page;
}

Transform LogicalToUnmirrored(const DcState& state) {
  return state.world.Then(PageTransform(state));
}

bool Mirrored(const DcState& state) { return (state.layout & LAYOUT_RTL) != 0; }

Transform LogicalToDevice(const DcState& state) {
  Transform toDevice = LogicalToUnmirrored(state);
  if (!Mirrored(state)) return toDevice;
  Transform mirror;
  mirror.m11 = -1;
  mirror.dx = (state.bitmap ? state.bitmap->Width() : state.layoutWidth) - 1;
  return toDevice.Then(mirror);
}

POINTL ToDevice(const DcState& state, POINT logical) {
  double x, y;
  LogicalToDevice(state).Apply(logical.x, logical.y, &x, &y);
  return POINTL{RoundToPixel(x), RoundToPixel(y)};
}

POINTFIX ToDeviceFix(const DcState& state, POINT logical) {
  double x, y;
  LogicalToDevice(state).Apply(logical.x, logical.y, &x, &y);
  return POINTFIX{RoundToPixel(x * 16), RoundToPixel(y * 16)};
}

RECTL ToDeviceRect(const DcState& state, const RECT& logical) {
  POINTL first = ToDevice(state, POINT{logical.left, logical.top});
  POINTL second = ToDevice(state, POINT{logical.right, logical.bottom});
  // Mirrored, the edges map to the pixels at their left: one more gives the mirror image.
  LONG shift = Mirrored(state) ? 1 : 0;
  return RECTL{std::min(first.x, second.x) + shift, std::min(first.y, second.y),
               std::max(first.x, second.x) + shift, std::max(first.y, second.y)};
}

}  // namespace platform::gdi

using namespace platform::gdi;

extern "C" int WINAPI SetMapMode(HDC hdc, int iMode) {
  if (iMode < MM_MIN || iMode > MM_MAX) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return WithDC(hdc, 0, [&](DeviceContext& dc) {
    if (IsRecording(dc) && !RecordValue(dc, EMR_SETMAPMODE, DWORD(iMode))) return 0;
    int previous = dc.state.mapMode;
    SetMappingMode(dc.Capabilities(), dc.state, iMode);
    return previous;
  });
}

extern "C" int WINAPI GetMapMode(HDC hdc) {
  return WithDC(hdc, 0, [&](DeviceContext& dc) { return dc.state.mapMode; });
}

extern "C" BOOL WINAPI SetWindowExtEx(HDC hdc, int x, int y, LPSIZE lpsz) {
  return SetExtent(hdc, x, y, lpsz, &DcState::windowExtent, EMR_SETWINDOWEXTEX);
}
extern "C" BOOL WINAPI SetViewportExtEx(HDC hdc, int x, int y, LPSIZE lpsz) {
  return SetExtent(hdc, x, y, lpsz, &DcState::viewportExtent, EMR_SETVIEWPORTEXTEX);
}
extern "C" BOOL WINAPI ScaleWindowExtEx(HDC hdc, int xn, int xd, int yn, int yd, LPSIZE lpsz) {
  return ScaleExtent(hdc, xn, xd, yn, yd, lpsz, &DcState::windowExtent, EMR_SCALEWINDOWEXTEX);
}
extern "C" BOOL WINAPI ScaleViewportExtEx(HDC hdc, int xn, int dx, int yn, int yd, LPSIZE lpsz) {
  return ScaleExtent(hdc, xn, dx, yn, yd, lpsz, &DcState::viewportExtent, EMR_SCALEVIEWPORTEXTEX);
}
extern "C" BOOL WINAPI GetWindowExtEx(HDC hdc, LPSIZE lpsize) {
  return Get(hdc, lpsize, &DcState::windowExtent);
}
extern "C" BOOL WINAPI GetViewportExtEx(HDC hdc, LPSIZE lpsize) {
  return Get(hdc, lpsize, &DcState::viewportExtent);
}
extern "C" BOOL WINAPI SetWindowOrgEx(HDC hdc, int x, int y, LPPOINT lppt) {
  return SetOrigin(hdc, x, y, lppt, &DcState::windowOrigin, false, EMR_SETWINDOWORGEX);
}
extern "C" BOOL WINAPI SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT lppt) {
  return SetOrigin(hdc, x, y, lppt, &DcState::viewportOrigin, false, EMR_SETVIEWPORTORGEX);
}
extern "C" BOOL WINAPI OffsetWindowOrgEx(HDC hdc, int x, int y, LPPOINT lppt) {
  return SetOrigin(hdc, x, y, lppt, &DcState::windowOrigin, true, EMR_SETWINDOWORGEX);
}
extern "C" BOOL WINAPI OffsetViewportOrgEx(HDC hdc, int x, int y, LPPOINT lppt) {
  return SetOrigin(hdc, x, y, lppt, &DcState::viewportOrigin, true, EMR_SETVIEWPORTORGEX);
}
extern "C" BOOL WINAPI GetWindowOrgEx(HDC hdc, LPPOINT lppoint) {
  return Get(hdc, lppoint, &DcState::windowOrigin);
}
extern "C" BOOL WINAPI GetViewportOrgEx(HDC hdc, LPPOINT lppoint) {
  return Get(hdc, lppoint, &DcState::viewportOrigin);
}
extern "C" BOOL WINAPI LPtoDP(HDC hdc, LPPOINT lppt, int c) {
  return ConvertPoints(hdc, lppt, c, true);
}
extern "C" BOOL WINAPI DPtoLP(HDC hdc, LPPOINT lppt, int c) {
  return ConvertPoints(hdc, lppt, c, false);
}
