// Lines and shapes: MoveToEx/LineTo, Polyline(To), Polygon, PolyPolygon, PolyPolyline,
// PolyBezier(To), PolyDraw, Rectangle, RoundRect, Ellipse and the elliptic arcs (Arc, ArcTo,
// AngleArc, Chord, Pie), drawn at once or added to the open path.
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

#include "gdi/draw-private.h"
#include "gdi/metafile-private.h"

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
  return POINTFIX{RoundToPixel(dx * 16), RoundToPixel(dy * 16)};  // held within 28.4's range
}

bool Refuse() {
  SetLastError(ERROR_INVALID_PARAMETER);
  return false;
}

// A list of points as one figure of lines, closed for a polygon.
void AddPolyline(const DcState& state, const POINT* points, size_t count, bool closed,
                 Figures* figures) {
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
    box = ShapeBox{LogicalToDevice(state), double(std::min(left, right)),
                   double(std::min(top, bottom)), double(std::max(left, right)),
                   double(std::max(top, bottom))};
  }
  // A geometric pen inside the frame keeps its whole width within the box.
  const PenObject& pen = *state.pen;
  if ((pen.style & PS_STYLE_MASK) == PS_INSIDEFRAME && pen.width > 1) {
    double scale =
        state.graphicsMode == GM_COMPATIBLE
            ? std::sqrt(std::fabs(LogicalToDevice(state).m11 * LogicalToDevice(state).m22))
            : 1.0;
    double inset =
        std::min({pen.width * scale / 2, (box.right - box.left) / 2, (box.bottom - box.top) / 2});
    box.left += inset;
    box.top += inset;
    box.right -= inset;
    box.bottom -= inset;
  }
  return box;
}

constexpr double kPi = 3.14159265358979323846;

// A point of the box's ellipse at parametric angle `angle` (radians, counter-clockwise as the
// page shows it with y downwards), and its derivative along the angle.
struct EllipseOf {
  double cx, cy, rx, ry;
  explicit EllipseOf(const ShapeBox& box)
      : cx((box.left + box.right) / 2),
        cy((box.top + box.bottom) / 2),
        rx((box.right - box.left) / 2),
        ry((box.bottom - box.top) / 2) {}
  double X(double angle) const { return cx + rx * std::cos(angle); }
  double Y(double angle) const { return cy - ry * std::sin(angle); }
  // The angle of the point where the ray from the centre through (x, y) meets the ellipse.
  double AngleTowards(double x, double y) const {
    double dx = rx > 0 ? (x - cx) / rx : x - cx, dy = ry > 0 ? (cy - y) / ry : cy - y;
    return dx == 0 && dy == 0 ? 0 : std::atan2(dy, dx);
  }
};

// Appends the Bezier curves of the box's ellipse from `start` over `sweep` radians (positive
// counter-clockwise), at most a quarter turn each, from the figure's current point, which must be
// the arc's start.
void AddArc(const ShapeBox& box, double start, double sweep, Figures* figures) {
  const EllipseOf e(box);
  const Transform& t = box.toDevice;
  int pieces = std::max(1, static_cast<int>(std::ceil(std::fabs(sweep) / (kPi / 2) - 1e-9)));
  double step = sweep / pieces;
  // The control distance that puts a piece's midpoint on the ellipse.
  double k = 4.0 / 3.0 * std::tan(step / 4);
  for (int at = 0; at < pieces; ++at) {
    double a = start + step * at, b = a + step;
    figures->BezierTo(Fix(t, e.X(a) - k * e.rx * std::sin(a), e.Y(a) - k * e.ry * std::cos(a)),
                      Fix(t, e.X(b) + k * e.rx * std::sin(b), e.Y(b) + k * e.ry * std::cos(b)),
                      Fix(t, e.X(b), e.Y(b)));
  }
}

// Arcs run as the page shows them, so a box in logical units whose transform to the device
// mirrors turns the other way: -1 for such a box, 1 otherwise.
double MirrorOf(const ShapeBox& box) {
  const Transform& t = box.toDevice;
  return t.m11 * t.m22 - t.m12 * t.m21 < 0 ? -1 : 1;
}

// The DC's arc direction as the sign of a sweep in the box's coordinates.
double DirectionOf(const DeviceContext& dc, const ShapeBox& box) {
  return (dc.state.arcDirection == AD_CLOCKWISE ? -1 : 1) * MirrorOf(box);
}

Figures EllipseFigures(const DeviceContext& dc, const ShapeBox& box) {
  const EllipseOf e(box);
  Figures figures;
  // From the rightmost point, as the platform starts it.
  figures.MoveTo(Fix(box.toDevice, e.X(0), e.Y(0)));
  AddArc(box, 0, 2 * kPi * DirectionOf(dc, box), &figures);
  figures.Close();
  return figures;
}

// An arc of the box's ellipse between the rays from its centre through two logical points, in
// the DC's arc direction; the same ray twice makes the whole ellipse.
struct ArcSpan {
  double start, sweep;
};

ArcSpan SpanOf(const DeviceContext& dc, const ShapeBox& box, POINT from, POINT to) {
  // The points in the box's coordinates: device units in GM_COMPATIBLE, logical in GM_ADVANCED.
  Transform toBox;
  if (dc.state.graphicsMode == GM_COMPATIBLE) toBox = LogicalToDevice(dc.state);
  double fx, fy, tx, ty;
  toBox.Apply(from.x, from.y, &fx, &fy);
  toBox.Apply(to.x, to.y, &tx, &ty);
  const EllipseOf e(box);
  double start = e.AngleTowards(fx, fy), end = e.AngleTowards(tx, ty);
  double direction = DirectionOf(dc, box);
  double sweep = std::fmod((end - start) * direction + 4 * kPi, 2 * kPi);
  if (sweep < 1e-9) sweep = 2 * kPi;
  return ArcSpan{start, sweep * direction};
}

// The arc alone, from its start; `leadFrom` (device) adds a line from there to the start.
Figures ArcFigures(const ShapeBox& box, const ArcSpan& span, const POINTFIX* leadFrom = nullptr) {
  const EllipseOf e(box);
  Figures figures;
  POINTFIX start = Fix(box.toDevice, e.X(span.start), e.Y(span.start));
  if (leadFrom) {
    figures.MoveTo(*leadFrom);
    figures.LineTo(start);
  } else {
    figures.MoveTo(start);
  }
  AddArc(box, span.start, span.sweep, &figures);
  return figures;
}

// The logical point where an arc ends, for the current position.
POINT ArcEnd(const DeviceContext& dc, const ShapeBox& box, const ArcSpan& span) {
  const EllipseOf e(box);
  double end = span.start + span.sweep, x, y;
  Transform toLogical;
  if (!LogicalToDevice(dc.state).Invert(&toLogical)) return dc.state.currentPosition;
  box.toDevice.Apply(e.X(end), e.Y(end), &x, &y);
  toLogical.Apply(x, y, &x, &y);
  return POINT{RoundToPixel(x), RoundToPixel(y)};
}

// A line from the current position to the arc's start, then the arc; the current position
// moves to the arc's end.
BOOL EmitArcFromCurrentPosition(DeviceContext& dc, const ShapeBox& box, const ArcSpan& span) {
  POINTFIX current = ToDeviceFix(dc.state, dc.state.currentPosition);
  Figures figures = ArcFigures(box, span, &current);
  dc.state.currentPosition = ArcEnd(dc, box, span);
  return Emit(dc, figures, Paint::Stroke);
}

// A rectangle with corners rounded by quarter arcs of an ellipse `width` by `height` (logical
// units, at most the box's size), from the top-right corner's lower end round in the DC's arc
// direction.
Figures RoundRectFigures(const DeviceContext& dc, const ShapeBox& box, int width, int height) {
  double scaleX = 1, scaleY = 1;
  if (dc.state.graphicsMode == GM_COMPATIBLE) {
    Transform t = LogicalToDevice(dc.state);
    scaleX = std::hypot(t.m11, t.m12);
    scaleY = std::hypot(t.m21, t.m22);
  }
  double rx = std::min(std::fabs(width) * scaleX, box.right - box.left) / 2;
  double ry = std::min(std::fabs(height) * scaleY, box.bottom - box.top) / 2;
  // Each corner's ellipse box, counter-clockwise from the top right, and the quarter it draws.
  const ShapeBox corners[4] = {
      {box.toDevice, box.right - 2 * rx, box.top, box.right, box.top + 2 * ry},
      {box.toDevice, box.left, box.top, box.left + 2 * rx, box.top + 2 * ry},
      {box.toDevice, box.left, box.bottom - 2 * ry, box.left + 2 * rx, box.bottom},
      {box.toDevice, box.right - 2 * rx, box.bottom - 2 * ry, box.right, box.bottom},
  };
  double direction = DirectionOf(dc, box);
  int order[4] = {0, 1, 2, 3};
  if (direction < 0) std::swap(order[1], order[3]);
  Figures figures;
  for (int at = 0; at < 4; ++at) {
    int corner = order[at];
    // Counter-clockwise the corner runs from angle corner*90 degrees, clockwise it ends there.
    double start = direction > 0 ? corner * kPi / 2 : (corner + 1) * kPi / 2;
    const EllipseOf e(corners[corner]);
    POINTFIX from = Fix(box.toDevice, e.X(start), e.Y(start));
    if (at == 0)
      figures.MoveTo(from);
    else if (from.x != figures.points.back().x || from.y != figures.points.back().y)
      figures.LineTo(from);
    if (rx > 0 && ry > 0) AddArc(corners[corner], start, direction * kPi / 2, &figures);
  }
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

// A closed curved shape drawn with its fill meeting its outline, or added to the open path.
BOOL EmitCurvedShape(DeviceContext& dc, const Figures& outline) {
  if (dc.state.path.state == PathRecord::State::Open)
    return Emit(dc, outline, Paint::StrokeAndFill);
  Figures covered = CoveredByOutline(outline);
  return FillFigures(dc, covered) && StrokeFigures(dc, PenIsCosmetic(dc) ? outline : covered);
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
    if (IsRecording(dc) && !Record(dc, EMR_MOVETOEX, EMRMOVETOEX{{}, POINTL{x, y}})) return FALSE;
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
    if (IsRecording(dc) &&
        !Record(dc, EMR_LINETO, EMRLINETO{{}, POINTL{x, y}}, DrawnBounds(dc, line)))
      return FALSE;
    Figures figures;
    AddPolyline(dc.state, line, 2, false, &figures);
    dc.state.currentPosition = line[1];
    return Emit(dc, figures, Paint::Stroke);
  });
}

extern "C" BOOL WINAPI Polyline(HDC hdc, const POINT* apt, int cpt) {
  if (!apt || cpt < 2) return Refuse();
  return WithDC(hdc, FALSE, [&](DeviceContext& dc) {
    if (IsRecording(dc) && !RecordPoly(dc, EMR_POLYLINE, apt, DWORD(cpt))) return FALSE;
    Figures figures;
    AddPolyline(dc.state, apt, static_cast<size_t>(cpt), false, &figures);
    return Emit(dc, figures, Paint::Stroke);
  });
}

extern "C" BOOL WINAPI PolylineTo(HDC hdc, const POINT* apt, DWORD cpt) {
  if (!apt || !cpt) return Refuse();
  return WithDC(hdc, FALSE, [&](DeviceContext& dc) {
    if (IsRecording(dc) && !RecordPoly(dc, EMR_POLYLINETO, apt, cpt)) return FALSE;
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
    if (IsRecording(dc) && !RecordPolyPoly(dc, EMR_POLYPOLYLINE, apt, asz, csz)) return FALSE;
    Figures figures;
    for (DWORD at = 0; at < csz; apt += asz[at], ++at)
      AddPolyline(dc.state, apt, asz[at], false, &figures);
    return Emit(dc, figures, Paint::Stroke);
  });
}

extern "C" BOOL WINAPI Polygon(HDC hdc, const POINT* apt, int cpt) {
  if (!apt || cpt < 2) return Refuse();
  return WithDC(hdc, FALSE, [&](DeviceContext& dc) {
    if (IsRecording(dc) && !RecordPoly(dc, EMR_POLYGON, apt, DWORD(cpt))) return FALSE;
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
    if (IsRecording(dc) &&
        !RecordPolyPoly(dc, EMR_POLYPOLYGON, apt, reinterpret_cast<const DWORD*>(asz), DWORD(csz)))
      return FALSE;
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
    if (IsRecording(dc) && !RecordPoly(dc, EMR_POLYBEZIER, apt, cpt)) return FALSE;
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
    if (IsRecording(dc) && !RecordPoly(dc, EMR_POLYBEZIERTO, apt, cpt)) return FALSE;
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
    RECT box{left, top, right, bottom};
    if (IsRecording(dc) &&
        !Record(dc, EMR_RECTANGLE, EMRRECTANGLE{{}, RecordedBox(dc, box)}, BoxBounds(dc, box)))
      return FALSE;
    return Emit(dc, RectangleFigures(BoxOf(dc, left, top, right, bottom)), Paint::StrokeAndFill);
  });
}

extern "C" BOOL WINAPI Ellipse(HDC hdc, int left, int top, int right, int bottom) {
  return WithDC(hdc, FALSE, [&](DeviceContext& dc) {
    RECT box{left, top, right, bottom};
    if (IsRecording(dc) &&
        !Record(dc, EMR_ELLIPSE, EMRRECTANGLE{{}, RecordedBox(dc, box)}, BoxBounds(dc, box)))
      return FALSE;
    return EmitCurvedShape(dc, EllipseFigures(dc, BoxOf(dc, left, top, right, bottom)));
  });
}

extern "C" BOOL WINAPI RoundRect(HDC hdc, int left, int top, int right, int bottom, int width,
                                 int height) {
  return WithDC(hdc, FALSE, [&](DeviceContext& dc) {
    RECT box{left, top, right, bottom};
    if (IsRecording(dc) &&
        !Record(dc, EMR_ROUNDRECT, EMRROUNDRECT{{}, RecordedBox(dc, box), {width, height}},
                BoxBounds(dc, box)))
      return FALSE;
    return EmitCurvedShape(dc, RoundRectFigures(dc, BoxOf(dc, left, top, right, bottom), width,
                                                height));
  });
}

extern "C" BOOL WINAPI Arc(HDC hdc, int left, int top, int right, int bottom, int xr1, int yr1,
                           int xr2, int yr2) {
  return WithDC(hdc, FALSE, [&](DeviceContext& dc) {
    if (IsRecording(dc) &&
        !RecordArc(dc, EMR_ARC, RECT{left, top, right, bottom}, POINT{xr1, yr1}, POINT{xr2, yr2}))
      return FALSE;
    ShapeBox box = BoxOf(dc, left, top, right, bottom);
    return Emit(dc, ArcFigures(box, SpanOf(dc, box, POINT{xr1, yr1}, POINT{xr2, yr2})),
                Paint::Stroke);
  });
}

extern "C" BOOL WINAPI ArcTo(HDC hdc, int left, int top, int right, int bottom, int xr1, int yr1,
                             int xr2, int yr2) {
  return WithDC(hdc, FALSE, [&](DeviceContext& dc) {
    if (IsRecording(dc) &&
        !RecordArc(dc, EMR_ARCTO, RECT{left, top, right, bottom}, POINT{xr1, yr1}, POINT{xr2, yr2}))
      return FALSE;
    ShapeBox box = BoxOf(dc, left, top, right, bottom);
    return EmitArcFromCurrentPosition(dc, box, SpanOf(dc, box, POINT{xr1, yr1}, POINT{xr2, yr2}));
  });
}

// The arc closed by the straight line between its ends.
extern "C" BOOL WINAPI Chord(HDC hdc, int left, int top, int right, int bottom, int xr1, int yr1,
                             int xr2, int yr2) {
  return WithDC(hdc, FALSE, [&](DeviceContext& dc) {
    if (IsRecording(dc) &&
        !RecordArc(dc, EMR_CHORD, RECT{left, top, right, bottom}, POINT{xr1, yr1}, POINT{xr2, yr2}))
      return FALSE;
    ShapeBox box = BoxOf(dc, left, top, right, bottom);
    Figures figures = ArcFigures(box, SpanOf(dc, box, POINT{xr1, yr1}, POINT{xr2, yr2}));
    figures.Close();
    return EmitCurvedShape(dc, figures);
  });
}

// The arc closed by lines to and from the ellipse's centre.
extern "C" BOOL WINAPI Pie(HDC hdc, int left, int top, int right, int bottom, int xr1, int yr1,
                           int xr2, int yr2) {
  return WithDC(hdc, FALSE, [&](DeviceContext& dc) {
    if (IsRecording(dc) &&
        !RecordArc(dc, EMR_PIE, RECT{left, top, right, bottom}, POINT{xr1, yr1}, POINT{xr2, yr2}))
      return FALSE;
    ShapeBox box = BoxOf(dc, left, top, right, bottom);
    Figures figures = ArcFigures(box, SpanOf(dc, box, POINT{xr1, yr1}, POINT{xr2, yr2}));
    const EllipseOf e(box);
    figures.LineTo(Fix(box.toDevice, e.cx, e.cy));
    figures.Close();
    return EmitCurvedShape(dc, figures);
  });
}

// A line from the current position to the start of an arc of the circle round (x, y), from
// `startAngle` over `sweepAngle` degrees (counter-clockwise when positive, whatever the arc
// direction; more than a turn goes round again); the current position moves to its end.
extern "C" BOOL WINAPI AngleArc(HDC hdc, int x, int y, DWORD r, FLOAT startAngle,
                                FLOAT sweepAngle) {
  if (r > 0x7FFFFFFF || !std::isfinite(startAngle) || !std::isfinite(sweepAngle)) return Refuse();
  return WithDC(hdc, FALSE, [&](DeviceContext& dc) {
    LONG reach = static_cast<LONG>(std::min<DWORD>(r, 0x3FFFFFFF));
    POINT around[3] = {dc.state.currentPosition, {x - reach, y - reach}, {x + reach, y + reach}};
    if (IsRecording(dc) &&
        !Record(dc, EMR_ANGLEARC, EMRANGLEARC{{}, POINTL{x, y}, r, startAngle, sweepAngle},
                DrawnBounds(dc, around)))
      return FALSE;
    double radius = r;
    ShapeBox box{LogicalToDevice(dc.state), x - radius, y - radius, x + radius, y + radius};
    double mirror = MirrorOf(box), sweep = sweepAngle * kPi / 180;
    // Going round again draws the same circle: one turn and the rest reach the same end.
    if (std::fabs(sweep) > 2 * kPi)
      sweep = std::copysign(2 * kPi + std::fmod(std::fabs(sweep), 2 * kPi), sweep);
    return EmitArcFromCurrentPosition(dc, box,
                                      ArcSpan{startAngle * kPi / 180 * mirror, sweep * mirror});
  });
}

namespace {

// PolyDraw's figures from the current position: moves, lines and curves of three points, a
// close flag on a line or a curve's end closing its figure at the figure's start, where the
// next line or curve then starts. `end` is the current position after them. False for types
// out of order (a curve of fewer than three points, a closed move, an unknown type).
bool PolyDrawFigures(const DcState& state, const POINT* points, const BYTE* types, size_t count,
                     Figures* figures, POINT* end) {
  POINT current = state.currentPosition, start = current;
  auto move = [&](POINT to) {
    // A move after a lone move replaces it.
    if (!figures->types.empty() && figures->types.back() == PT_MOVETO)
      figures->points.back() = ToDeviceFix(state, to);
    else
      figures->MoveTo(ToDeviceFix(state, to));
    start = current = to;
  };
  move(current);
  bool closed = false;
  for (size_t at = 0; at < count; ++at) {
    BYTE kind = types[at] & ~PT_CLOSEFIGURE;
    if (kind == PT_MOVETO) {
      if (types[at] & PT_CLOSEFIGURE) return false;
      move(points[at]);
      closed = false;
      continue;
    }
    if (closed) move(start);
    if (kind == PT_LINETO) {
      figures->LineTo(ToDeviceFix(state, points[at]));
    } else if (kind == PT_BEZIERTO && at + 2 < count && types[at] == PT_BEZIERTO &&
               types[at + 1] == PT_BEZIERTO && (types[at + 2] & ~PT_CLOSEFIGURE) == PT_BEZIERTO) {
      figures->BezierTo(ToDeviceFix(state, points[at]), ToDeviceFix(state, points[at + 1]),
                        ToDeviceFix(state, points[at + 2]));
      at += 2;
    } else {
      return false;
    }
    current = points[at];
    closed = (types[at] & PT_CLOSEFIGURE) != 0;
    if (closed) {
      figures->Close();
      current = start;
    }
  }
  *end = current;
  return true;
}

// The device pixels around logical points.
RECTL DeviceBoundsOf(const DcState& state, const POINT* points, size_t count) {
  RECTL bounds{0, 0, -1, -1};
  for (size_t at = 0; at < count; ++at) {
    POINTL point = ToDevice(state, points[at]);
    if (at == 0) {
      bounds = RECTL{point.x, point.y, point.x, point.y};
      continue;
    }
    bounds.left = std::min(bounds.left, point.x);
    bounds.top = std::min(bounds.top, point.y);
    bounds.right = std::max(bounds.right, point.x);
    bounds.bottom = std::max(bounds.bottom, point.y);
  }
  return bounds;
}

bool RecordPolyDraw(DeviceContext& dc, const POINT* points, const BYTE* types, size_t count) {
  EMRPOLYDRAW head{};
  head.emr.iType = EMR_POLYDRAW;
  head.rclBounds = DeviceBoundsOf(dc.state, points, count);
  head.cptl = static_cast<DWORD>(count);
  constexpr size_t kPointsAt = offsetof(EMRPOLYDRAW, aptl);
  std::vector<BYTE> record(kPointsAt + count * (sizeof(POINTL) + 1));
  std::memcpy(record.data(), &head, kPointsAt);
  if (count) {
    std::memcpy(record.data() + kPointsAt, points, count * sizeof(POINTL));
    std::memcpy(record.data() + kPointsAt + count * sizeof(POINTL), types, count);
  }
  return AppendRecord(dc, record.data(), record.size(), count ? &head.rclBounds : nullptr);
}

}  // namespace

// Lines and curves from the current position, stroked and not filled; the current position
// moves to their end.
extern "C" BOOL WINAPI PolyDraw(HDC hdc, const POINT* apt, const BYTE* aj, int cpt) {
  if (cpt < 0 || (cpt && (!apt || !aj))) return Refuse();
  return WithDC(hdc, FALSE, [&](DeviceContext& dc) -> BOOL {
    Figures figures;
    POINT end{};
    if (!PolyDrawFigures(dc.state, apt, aj, static_cast<size_t>(cpt), &figures, &end))
      return Refuse();
    if (IsRecording(dc) && !RecordPolyDraw(dc, apt, aj, static_cast<size_t>(cpt))) return FALSE;
    dc.state.currentPosition = end;
    if (IsRecording(dc) && dc.state.path.state != PathRecord::State::Open) return TRUE;
    return Emit(dc, figures, Paint::Stroke);
  });
}
