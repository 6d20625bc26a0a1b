// Lines and shapes: MoveToEx/LineTo, Polyline(To), Polygon, PolyPolygon, PolyPolyline,
// PolyBezier(To), Rectangle and Ellipse, drawn at once or added to the open path.
#include <windows.h>

#include <algorithm>
#include <cmath>

#include "gdi/draw-private.h"

namespace platform::gdi {
namespace {

enum class Paint { Stroke, StrokeAndFill };

// Draws figures, or adds them to the path being built.
BOOL Emit(DeviceContext& dc, const Figures& figures, Paint paint) {
  if (dc.state.path.state == PathRecord::State::Open) {
    dc.state.path.figures.Append(figures);
    return TRUE;
  }
  return paint == Paint::Stroke ? StrokeFigures(dc, figures) : StrokeAndFillFigures(dc, figures);
}

POINTFIX Fix(const Transform& toDevice, double x, double y) {
  double dx, dy;
  toDevice.Apply(x, y, &dx, &dy);
  return POINTFIX{static_cast<FIX>(std::floor(dx * 16 + 0.5)), static_cast<FIX>(std::floor(dy * 16 + 0.5))};
}

bool Refuse() {
  SetLastError(ERROR_INVALID_PARAMETER);
  return false;
}

// A list of points as one figure of lines, closed for a polygon.
void AddPolyline(const DcState& state, const POINT* points, size_t count, bool closed, Figures* figures) {
  figures->MoveTo(ToDeviceFix(state, points[0]));
  for (size_t at = 1; at < count; ++at) figures->LineTo(ToDeviceFix(state, points[at]));
  if (closed) figures->Close();
}

// The box Rectangle and Ellipse draw in, as the pixels their outline runs through: in
// GM_COMPATIBLE the device pixels with the right and bottom edges left out, in GM_ADVANCED the
// logical box with every edge in.
struct ShapeBox {
  Transform toDevice;
  double left, top, right, bottom;
};

ShapeBox BoxOf(const DeviceContext& dc, int left, int top, int right, int bottom) {
  const DcState& state = dc.state;
  ShapeBox box;
  if (state.graphicsMode == GM_COMPATIBLE) {
    RECTL device = ToDeviceRect(state, RECT{left, top, right, bottom});
    box = ShapeBox{Transform{}, double(device.left), double(device.top),
                   double(std::max(device.left, device.right - 1)),
                   double(std::max(device.top, device.bottom - 1))};
  } else {
    box = ShapeBox{LogicalToDevice(state), double(std::min(left, right)), double(std::min(top, bottom)),
                   double(std::max(left, right)), double(std::max(top, bottom))};
  }
  // A geometric pen inside the frame keeps its whole width within the box.
  const PenObject& pen = *state.pen;
  if ((pen.style & PS_STYLE_MASK) == PS_INSIDEFRAME && pen.width > 1) {
    double scale = state.graphicsMode == GM_COMPATIBLE
                       ? std::sqrt(std::fabs(LogicalToDevice(state).m11 * LogicalToDevice(state).m22))
                       : 1.0;
    double inset = std::min({pen.width * scale / 2, (box.right - box.left) / 2, (box.bottom - box.top) / 2});
    box.left += inset;
    box.top += inset;
    box.right -= inset;
    box.bottom -= inset;
  }
  return box;
}

// The Bezier constant that puts a quarter circle's midpoint on the circle.
constexpr double kKappa = 0.5522847498307936;

Figures EllipseFigures(const ShapeBox& box) {
  double cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2;
  double rx = (box.right - box.left) / 2, ry = (box.bottom - box.top) / 2;
  double kx = rx * kKappa, ky = ry * kKappa;
  const Transform& t = box.toDevice;
  Figures figures;
  // Counter-clockwise on the page from the rightmost point, as the platform starts it.
  figures.MoveTo(Fix(t, cx + rx, cy));
  figures.BezierTo(Fix(t, cx + rx, cy - ky), Fix(t, cx + kx, cy - ry), Fix(t, cx, cy - ry));
  figures.BezierTo(Fix(t, cx - kx, cy - ry), Fix(t, cx - rx, cy - ky), Fix(t, cx - rx, cy));
  figures.BezierTo(Fix(t, cx - rx, cy + ky), Fix(t, cx - kx, cy + ry), Fix(t, cx, cy + ry));
  figures.BezierTo(Fix(t, cx + kx, cy + ry), Fix(t, cx + rx, cy + ky), Fix(t, cx + rx, cy));
  figures.Close();
  return figures;
}

// A cosmetic pen draws the pixels its points round to, while a fill (and a geometric pen's
// outline) covers the pixels whose area it covers: moved by half a pixel, a curve through pixel
// centres covers the same pixels its cosmetic outline runs through, so fill and outline meet.
Figures CoveredByOutline(Figures outline) {
  constexpr FIX kHalfPixel = 8;
  for (POINTFIX& point : outline.points) {
    point.x += kHalfPixel;
    point.y += kHalfPixel;
  }
  return outline;
}

Figures RectangleFigures(const ShapeBox& box) {
  const Transform& t = box.toDevice;
  Figures figures;
  figures.MoveTo(Fix(t, box.left, box.top));
  figures.LineTo(Fix(t, box.right, box.top));
  figures.LineTo(Fix(t, box.right, box.bottom));
  figures.LineTo(Fix(t, box.left, box.bottom));
  figures.Close();
  return figures;
}

}  // namespace
}  // namespace platform::gdi

using namespace platform::gdi;

extern "C" BOOL WINAPI MoveToEx(HDC hdc, int x, int y, LPPOINT lppt) {
  return WithDC(hdc, FALSE, [&](DeviceContext& dc) {
    if (lppt) *lppt = dc.state.currentPosition;
    dc.state.currentPosition = POINT{x, y};
    if (dc.state.path.state == PathRecord::State::Open) {
      Figures move;
      move.MoveTo(ToDeviceFix(dc.state, POINT{x, y}));
      dc.state.path.figures.Append(move);
    }
    return TRUE;
  });
}

extern "C" BOOL WINAPI GetCurrentPositionEx(HDC hdc, LPPOINT lppt) {
  if (!lppt) return Refuse();
  return WithDC(hdc, FALSE, [&](DeviceContext& dc) {
    *lppt = dc.state.currentPosition;
    return TRUE;
  });
}

// The line leaves out its last pixel; the current position moves there.
extern "C" BOOL WINAPI LineTo(HDC hdc, int x, int y) {
  return WithDC(hdc, FALSE, [&](DeviceContext& dc) {
    POINT line[2] = {dc.state.currentPosition, POINT{x, y}};
    Figures figures;
    AddPolyline(dc.state, line, 2, false, &figures);
    dc.state.currentPosition = line[1];
    return Emit(dc, figures, Paint::Stroke);
  });
}

extern "C" BOOL WINAPI Polyline(HDC hdc, const POINT* apt, int cpt) {
  if (!apt || cpt < 2) return Refuse();
  return WithDC(hdc, FALSE, [&](DeviceContext& dc) {
    Figures figures;
    AddPolyline(dc.state, apt, static_cast<size_t>(cpt), false, &figures);
    return Emit(dc, figures, Paint::Stroke);
  });
}

extern "C" BOOL WINAPI PolylineTo(HDC hdc, const POINT* apt, DWORD cpt) {
  if (!apt || !cpt) return Refuse();
  return WithDC(hdc, FALSE, [&](DeviceContext& dc) {
    std::vector<POINT> points{dc.state.currentPosition};
    points.insert(points.end(), apt, apt + cpt);
    Figures figures;
    AddPolyline(dc.state, points.data(), points.size(), false, &figures);
    dc.state.currentPosition = apt[cpt - 1];
    return Emit(dc, figures, Paint::Stroke);
  });
}

extern "C" BOOL WINAPI PolyPolyline(HDC hdc, const POINT* apt, const DWORD* asz, DWORD csz) {
  if (!apt || !asz || !csz) return Refuse();
  for (DWORD at = 0; at < csz; ++at)
    if (asz[at] < 2) return Refuse();
  return WithDC(hdc, FALSE, [&](DeviceContext& dc) {
    Figures figures;
    for (DWORD at = 0; at < csz; apt += asz[at], ++at)
      AddPolyline(dc.state, apt, asz[at], false, &figures);
    return Emit(dc, figures, Paint::Stroke);
  });
}

extern "C" BOOL WINAPI Polygon(HDC hdc, const POINT* apt, int cpt) {
  if (!apt || cpt < 2) return Refuse();
  return WithDC(hdc, FALSE, [&](DeviceContext& dc) {
    Figures figures;
    AddPolyline(dc.state, apt, static_cast<size_t>(cpt), true, &figures);
    return Emit(dc, figures, Paint::StrokeAndFill);
  });
}

extern "C" BOOL WINAPI PolyPolygon(HDC hdc, const POINT* apt, const INT* asz, int csz) {
  if (!apt || !asz || csz < 1) return Refuse();
  for (int at = 0; at < csz; ++at)
    if (asz[at] < 2) return Refuse();
  return WithDC(hdc, FALSE, [&](DeviceContext& dc) {
    Figures figures;
    for (int at = 0; at < csz; apt += asz[at], ++at)
      AddPolyline(dc.state, apt, static_cast<size_t>(asz[at]), true, &figures);
    return Emit(dc, figures, Paint::StrokeAndFill);
  });
}

// A start point, then three points (two controls and an end) per curve.
extern "C" BOOL WINAPI PolyBezier(HDC hdc, const POINT* apt, DWORD cpt) {
  if (!apt || cpt < 4 || (cpt - 1) % 3) return Refuse();
  return WithDC(hdc, FALSE, [&](DeviceContext& dc) {
    Figures figures;
    figures.MoveTo(ToDeviceFix(dc.state, apt[0]));
    for (DWORD at = 1; at < cpt; at += 3)
      figures.BezierTo(ToDeviceFix(dc.state, apt[at]), ToDeviceFix(dc.state, apt[at + 1]),
                       ToDeviceFix(dc.state, apt[at + 2]));
    return Emit(dc, figures, Paint::Stroke);
  });
}

extern "C" BOOL WINAPI PolyBezierTo(HDC hdc, const POINT* apt, DWORD cpt) {
  if (!apt || !cpt || cpt % 3) return Refuse();
  return WithDC(hdc, FALSE, [&](DeviceContext& dc) {
    Figures figures;
    figures.MoveTo(ToDeviceFix(dc.state, dc.state.currentPosition));
    for (DWORD at = 0; at < cpt; at += 3)
      figures.BezierTo(ToDeviceFix(dc.state, apt[at]), ToDeviceFix(dc.state, apt[at + 1]),
                       ToDeviceFix(dc.state, apt[at + 2]));
    dc.state.currentPosition = apt[cpt - 1];
    return Emit(dc, figures, Paint::Stroke);
  });
}

extern "C" BOOL WINAPI Rectangle(HDC hdc, int left, int top, int right, int bottom) {
  return WithDC(hdc, FALSE, [&](DeviceContext& dc) {
    return Emit(dc, RectangleFigures(BoxOf(dc, left, top, right, bottom)),
                Paint::StrokeAndFill);
  });
}

extern "C" BOOL WINAPI Ellipse(HDC hdc, int left, int top, int right, int bottom) {
  return WithDC(hdc, FALSE, [&](DeviceContext& dc) -> BOOL {
    Figures outline = EllipseFigures(BoxOf(dc, left, top, right, bottom));
    if (dc.state.path.state == PathRecord::State::Open)
      return Emit(dc, outline, Paint::StrokeAndFill);
    Figures covered = CoveredByOutline(outline);
    return FillFigures(dc, covered) && StrokeFigures(dc, PenIsCosmetic(dc) ? outline : covered);
  });
}
