// Figures drawn with the DC's pen and brush (the pen as line attributes, cosmetic or geometric),
// the region a figure's fill covers, and the path calls: BeginPath ... EndPath, StrokePath,
// FillPath, StrokeAndFillPath, SelectClipPath, PathToRegion, GetPath, FlattenPath and WidenPath.
#include <windows.h>
#include <winddi.h>

#include <algorithm>
#include <cstdlib>
#include <cmath>

#include "gdi/draw-private.h"
#include "gdi/metafile-private.h"

namespace platform::gdi {

void Figures::MoveTo(POINTFIX point) {
  points.push_back(point);
  types.push_back(PT_MOVETO);
}

void Figures::LineTo(POINTFIX point) {
  points.push_back(point);
  types.push_back(PT_LINETO);
}

void Figures::BezierTo(POINTFIX first, POINTFIX second, POINTFIX end) {
  for (POINTFIX point : {first, second, end}) {
    points.push_back(point);
    types.push_back(PT_BEZIERTO);
  }
}

void Figures::Close() {
  if (!types.empty()) types.back() |= PT_CLOSEFIGURE;
}

void Figures::Append(const Figures& other) {
  size_t from = 0;
  if (!other.types.empty() && other.types[0] == PT_MOVETO && !types.empty() &&
      !(types.back() & PT_CLOSEFIGURE) && points.back().x == other.points[0].x &&
      points.back().y == other.points[0].y)
    from = 1;
  // A figure of a lone move is replaced by the next move.
  if (!types.empty() && types.back() == PT_MOVETO && from == 0 && !other.types.empty() &&
      other.types[0] == PT_MOVETO) {
    points.pop_back();
    types.pop_back();
  }
  points.insert(points.end(), other.points.begin() + static_cast<ptrdiff_t>(from),
                other.points.end());
  types.insert(types.end(), other.types.begin() + static_cast<ptrdiff_t>(from), other.types.end());
}

namespace {

// The device pixels around figures, widened by `margin` pixels.
RECTL BoundsOf(const Figures& figures, LONG margin) {
  RECTL bounds{0x7FFFFFFF, 0x7FFFFFFF, -0x7FFFFFFF, -0x7FFFFFFF};
  for (const POINTFIX& point : figures.points) {
    bounds.left = std::min(bounds.left, point.x >> 4);
    bounds.top = std::min(bounds.top, point.y >> 4);
    bounds.right = std::max(bounds.right, (point.x + 15) >> 4);
    bounds.bottom = std::max(bounds.bottom, (point.y + 15) >> 4);
  }
  return RECTL{bounds.left - margin, bounds.top - margin, bounds.right + margin + 1,
               bounds.bottom + margin + 1};
}

XFORML DeviceXform(const DcState& state) {
  Transform toDevice = LogicalToDevice(state);
  return XFORML{FLOATL(toDevice.m11), FLOATL(toDevice.m12), FLOATL(toDevice.m21),
                FLOATL(toDevice.m22), FLOATL(toDevice.dx),  FLOATL(toDevice.dy)};
}

// How much longer a logical unit is on the device, on average over the directions.
double DeviceScale(const DcState& state) {
  Transform toDevice = LogicalToDevice(state);
  return std::sqrt(std::fabs(toDevice.m11 * toDevice.m22 - toDevice.m12 * toDevice.m21));
}

// The dashes and gaps of the standard styles, in units of the line (pixels for a cosmetic
// line, the width for a geometric one).
std::vector<FLOAT> StandardStyle(DWORD style) {
  switch (style) {
    case PS_DASH:
      return {6, 2};
    case PS_DOT:
      return {1, 1};
    case PS_DASHDOT:
      return {3, 1, 1, 1};
    case PS_DASHDOTDOT:
      return {3, 1, 1, 1, 1, 1};
    default:
      return {};
  }
}

// CreatePen's pens are cosmetic when their width on the device is at most one pixel, otherwise
// geometric; ExtCreatePen's are what their type says.
bool IsGeometric(const DeviceContext& dc, const PenObject& pen) {
  return pen.ObjectType() == OBJ_EXTPEN ? (pen.style & PS_TYPE_MASK) == PS_GEOMETRIC
                                        : pen.width * DeviceScale(dc.state) > 1.5;
}

// A pen as line attributes; CreatePen's geometric pens have round ends and joins.
engine::LineDescription LineOf(const DeviceContext& dc, const PenObject& pen, bool* geometric) {
  engine::LineDescription line;
  DWORD kind = pen.style & PS_STYLE_MASK;
  bool extended = pen.ObjectType() == OBJ_EXTPEN;
  *geometric = IsGeometric(dc, pen);
  std::vector<FLOAT> style =
      kind == PS_USERSTYLE ? std::vector<FLOAT>(pen.styleEntries.begin(), pen.styleEntries.end())
                           : StandardStyle(kind);
  if (*geometric) {
    line.flags = LA_GEOMETRIC;
    line.width.e = FLOATL(pen.width);
    line.join = !extended                                     ? JOIN_ROUND
                : (pen.style & PS_JOIN_MASK) == PS_JOIN_BEVEL ? JOIN_BEVEL
                : (pen.style & PS_JOIN_MASK) == PS_JOIN_MITER ? JOIN_MITER
                                                              : JOIN_ROUND;
    line.endCap = !extended                                          ? ENDCAP_ROUND
                  : (pen.style & PS_ENDCAP_MASK) == PS_ENDCAP_SQUARE ? ENDCAP_SQUARE
                  : (pen.style & PS_ENDCAP_MASK) == PS_ENDCAP_FLAT   ? ENDCAP_BUTT
                                                                     : ENDCAP_ROUND;
    line.miterLimit = dc.state.miterLimit;
    // Wide pens of CreatePen are solid whatever their style; user styles are in logical units.
    if (!extended) style.clear();
    double unit = kind == PS_USERSTYLE ? 1.0 : pen.width;
    for (FLOAT entry : style) line.style.push_back(FLOAT_LONG{FLOATL(entry * unit)});
  } else {
    line.width.l = 1;
    if (kind == PS_ALTERNATE) line.flags |= LA_ALTERNATE;
    for (FLOAT entry : style) {
      FLOAT_LONG value;
      value.l = static_cast<LONG>(entry);
      line.style.push_back(value);
    }
  }
  if (!line.style.empty()) line.flags |= LA_STYLED;
  return line;
}

}  // namespace

bool PenIsCosmetic(const DeviceContext& dc) { return !IsGeometric(dc, *dc.state.pen); }

namespace {

// What a stroke takes of the DC's pen: its line attributes, the brush that draws it, and how far
// beyond the figures' points it reaches. False when the pen draws nothing.
struct PenStroke {
  engine::LineDescription description;
  std::unique_ptr<RealizedBrush> brush;
  LONG margin = 1;
};

bool PenStrokeOf(DeviceContext& dc, const DrawTarget& target, PenStroke* stroke) {
  const PenObject& pen = *dc.state.pen;
  if ((pen.style & PS_STYLE_MASK) == PS_NULL) return false;
  bool geometric = false;
  stroke->description = LineOf(dc, pen, &geometric);
  // A wide line reaches half its width beyond its points, a mitred join up to the miter limit;
  // a reach beyond the 28.4 range of the points reaches past every device, and is cut there.
  constexpr double kFarthestReach = 1 << 28;
  double reach =
      pen.width * DeviceScale(dc.state) / 2 *
      (stroke->description.join == JOIN_MITER ? std::max<double>(dc.state.miterLimit, 1.5) : 1.5);
  if (!(reach < kFarthestReach)) reach = kFarthestReach;
  stroke->margin = geometric ? static_cast<LONG>(std::ceil(reach)) + 1 : 1;
  stroke->brush = pen.brushObject
                      ? std::make_unique<RealizedBrush>(dc, *pen.brushObject, target)
                      : std::make_unique<RealizedBrush>(
                            pen.dcColor ? dc.state.dcPenColor : pen.brush.lbColor, target);
  return stroke->brush->Get() != nullptr;
}

FLONG FillModeOf(const DeviceContext& dc) {
  return dc.state.polyFillMode == WINDING ? FP_WINDINGMODE : FP_ALTERNATEMODE;
}

// The figures handed to the engine: stroked with `stroke`, filled with `fill`, or both in one
// call with `mix` (a fill in `fillMode`), within the DC's clip around them and within `within`
// when given.
BOOL DrawFigures(DeviceContext& dc, const DrawTarget& target, const Figures& figures,
                 const PenStroke* stroke, RealizedBrush* fill, MIX mix, FLONG fillMode,
                 const RECTL* within = nullptr) {
  // A point held at the limit was mapped past the device's range: what it would draw is not
  // known, and the call fails.
  for (const POINTFIX& point : figures.points) {
    if (std::abs(point.x) >= kDeviceCoordinateLimit ||
        std::abs(point.y) >= kDeviceCoordinateLimit) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
  }
  RECTL bounds = BoundsOf(figures, stroke ? stroke->margin : 0);
  if (within) {
    bounds = RECTL{std::max(bounds.left, within->left), std::max(bounds.top, within->top),
                   std::min(bounds.right, within->right), std::min(bounds.bottom, within->bottom)};
    if (bounds.left >= bounds.right || bounds.top >= bounds.bottom) return TRUE;
  }
  std::unique_ptr<engine::ClipObject> clip = ClipWithin(dc, bounds);
  if (!clip) return TRUE;
  engine::PathObject path(figures.points, figures.types);
  POINTL origin{dc.state.brushOrigin.x, dc.state.brushOrigin.y};
  if (!stroke)
    return DrawFillPath(target.surface, path.Get(), clip->Get(), fill->Get(), &origin, mix,
                        fillMode);
  engine::LineAttributes line(stroke->description);
  engine::TransformObject transform(DeviceXform(dc.state));
  if (!fill)
    return DrawStrokePath(target.surface, path.Get(), clip->Get(), transform.Get(),
                          stroke->brush->Get(), &origin, line.Get(), mix);
  return DrawStrokeAndFillPath(target.surface, path.Get(), clip->Get(), transform.Get(),
                               stroke->brush->Get(), line.Get(), fill->Get(), &origin, mix,
                               fillMode);
}

}  // namespace

// A recording DC draws nothing: its calls were recorded.
BOOL StrokeFigures(DeviceContext& dc, const Figures& figures) {
  if (figures.points.empty() || IsRecording(dc)) return TRUE;
  DrawTarget target;
  if (!TargetOf(dc, &target)) return FALSE;
  PenStroke stroke;
  if (!PenStrokeOf(dc, target, &stroke)) return TRUE;
  return DrawFigures(dc, target, figures, &stroke, nullptr, MixOf(dc), FillModeOf(dc));
}

BOOL FillFigures(DeviceContext& dc, const Figures& figures) {
  if (dc.state.brush->style == BS_NULL || figures.points.empty() || IsRecording(dc)) return TRUE;
  DrawTarget target;
  if (!TargetOf(dc, &target)) return FALSE;
  RealizedBrush brush(dc, *dc.state.brush, target);
  if (!brush.Get()) return TRUE;
  return DrawFigures(dc, target, figures, nullptr, &brush, MixOf(dc), FillModeOf(dc));
}

BOOL FillFiguresWithColor(DeviceContext& dc, const Figures& figures, COLORREF color, MIX mix,
                          const RECTL* within) {
  if (figures.points.empty() || IsRecording(dc)) return TRUE;
  DrawTarget target;
  if (!TargetOf(dc, &target)) return FALSE;
  RealizedBrush brush(color, target);
  return DrawFigures(dc, target, figures, nullptr, &brush, mix, FP_WINDINGMODE, within);
}

// One call that fills and then strokes, as the driver may draw both at once; with a null pen or
// a null brush only the other one.
BOOL StrokeAndFillFigures(DeviceContext& dc, const Figures& figures) {
  if (figures.points.empty() || IsRecording(dc)) return TRUE;
  if (dc.state.brush->style == BS_NULL) return StrokeFigures(dc, figures);
  if ((dc.state.pen->style & PS_STYLE_MASK) == PS_NULL) return FillFigures(dc, figures);
  DrawTarget target;
  if (!TargetOf(dc, &target)) return FALSE;
  PenStroke stroke;
  RealizedBrush fill(dc, *dc.state.brush, target);
  bool stroked = PenStrokeOf(dc, target, &stroke), filled = fill.Get() != nullptr;
  if (!stroked && !filled) return TRUE;
  return DrawFigures(dc, target, figures, stroked ? &stroke : nullptr, filled ? &fill : nullptr,
                     MixOf(dc), FillModeOf(dc));
}

// The fill drawn onto a monochrome bitmap of the figures' bounds (within `within` when given),
// read back row by row.
std::optional<Region> RegionOfFigures(const Figures& figures, FLONG fillMode, const RECTL* within) {
  if (figures.points.empty()) return Region();
  RECTL bounds = BoundsOf(figures, 0);
  if (within) {
    bounds = RECTL{std::max(bounds.left, within->left), std::max(bounds.top, within->top),
                   std::min(bounds.right, within->right), std::min(bounds.bottom, within->bottom)};
    if (bounds.left >= bounds.right || bounds.top >= bounds.bottom) return Region();
  }
  std::shared_ptr<BitmapObject> bitmap =
      BitmapObject::Create(bounds.right - bounds.left, bounds.bottom - bounds.top, 1,
                           MonochromeColors(), nullptr, true, nullptr);
  if (!bitmap) return std::nullopt;
  Figures moved = figures;
  for (POINTFIX& point : moved.points) {
    point.x -= bounds.left << 4;
    point.y -= bounds.top << 4;
  }
  DrawTarget target{bitmap->surface, bitmap->palette, nullptr};
  RealizedBrush white(RGB(255, 255, 255), target);
  engine::ClipObject clip(RECTL{0, 0, bitmap->Width(), bitmap->Height()});
  engine::PathObject path(moved.points, moved.types);
  POINTL origin{0, 0};
  if (!EngFillPath(bitmap->surface, path.Get(), clip.Get(), white.Get(), &origin,
                   R2_COPYPEN | R2_COPYPEN << 8, fillMode))
    return std::nullopt;
  std::vector<RECTL> runs;
  for (LONG y = 0; y < bitmap->Height(); ++y)
    for (LONG x = 0; x < bitmap->Width();) {
      if (!bitmap->GetPixelValue(x, y)) {
        ++x;
        continue;
      }
      LONG start = x;
      while (x < bitmap->Width() && bitmap->GetPixelValue(x, y)) ++x;
      runs.push_back(
          RECTL{bounds.left + start, bounds.top + y, bounds.left + x, bounds.top + y + 1});
    }
  return Region::FromRectangles(runs);
}

namespace {

// Runs a call that needs a closed path and ends it; a recording DC records it as
// `recordType` (FILLPATH, STROKEPATH, STROKEANDFILLPATH; 0: the call records itself).
template <class Call>
BOOL WithClosedPath(HDC hdc, Call call, DWORD recordType = 0) {
  return WithDC(hdc, FALSE, [&](DeviceContext& dc) -> BOOL {
    if (dc.state.path.state != PathRecord::State::Closed) {
      SetLastError(ERROR_CAN_NOT_COMPLETE);
      return FALSE;
    }
    if (recordType && IsRecording(dc) && !RecordPathDrawing(dc, recordType, dc.state.path.figures))
      return FALSE;
    Figures figures = std::move(dc.state.path.figures);
    dc.state.path = PathRecord{};
    return call(dc, figures);
  });
}

}  // namespace
}  // namespace platform::gdi

using namespace platform::gdi;

extern "C" BOOL WINAPI BeginPath(HDC hdc) {
  return WithDC(hdc, FALSE, [&](DeviceContext& dc) {
    if (IsRecording(dc) && !Record(dc, EMR_BEGINPATH, EMRBEGINPATH{})) return FALSE;
    dc.state.path = PathRecord{PathRecord::State::Open, {}};
    return TRUE;
  });
}

extern "C" BOOL WINAPI EndPath(HDC hdc) {
  return WithDC(hdc, FALSE, [&](DeviceContext& dc) -> BOOL {
    if (dc.state.path.state != PathRecord::State::Open) {
      SetLastError(ERROR_CAN_NOT_COMPLETE);
      return FALSE;
    }
    if (IsRecording(dc) && !Record(dc, EMR_ENDPATH, EMRENDPATH{})) return FALSE;
    dc.state.path.state = PathRecord::State::Closed;
    return TRUE;
  });
}

extern "C" BOOL WINAPI AbortPath(HDC hdc) {
  return WithDC(hdc, FALSE, [&](DeviceContext& dc) {
    if (IsRecording(dc) && !Record(dc, EMR_ABORTPATH, EMRABORTPATH{})) return FALSE;
    dc.state.path = PathRecord{};
    return TRUE;
  });
}

extern "C" BOOL WINAPI CloseFigure(HDC hdc) {
  return WithDC(hdc, FALSE, [&](DeviceContext& dc) -> BOOL {
    if (dc.state.path.state != PathRecord::State::Open || dc.state.path.figures.types.empty()) {
      SetLastError(ERROR_CAN_NOT_COMPLETE);
      return FALSE;
    }
    if (IsRecording(dc) && !Record(dc, EMR_CLOSEFIGURE, EMRCLOSEFIGURE{})) return FALSE;
    dc.state.path.figures.Close();
    return TRUE;
  });
}

extern "C" BOOL WINAPI StrokePath(HDC hdc) {
  return WithClosedPath(hdc, StrokeFigures, EMR_STROKEPATH);
}
extern "C" BOOL WINAPI FillPath(HDC hdc) { return WithClosedPath(hdc, FillFigures, EMR_FILLPATH); }
extern "C" BOOL WINAPI StrokeAndFillPath(HDC hdc) {
  return WithClosedPath(hdc, StrokeAndFillFigures, EMR_STROKEANDFILLPATH);
}

extern "C" BOOL WINAPI SelectClipPath(HDC hdc, int mode) {
  if (mode < RGN_MIN || mode > RGN_MAX) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return WithClosedPath(hdc, [&](DeviceContext& dc, const Figures& figures) -> BOOL {
    if (IsRecording(dc) && !RecordValue(dc, EMR_SELECTCLIPPATH, DWORD(mode))) return FALSE;
    // Nothing is drawn beyond the DC's surface, so the clip is made only over it: a path of
    // huge extent would otherwise be filled over its whole bounds.
    DrawTarget target;
    RECTL surface{};
    const bool onSurface = !IsRecording(dc) && TargetOf(dc, &target) && target.surface;
    if (onSurface) surface = {0, 0, target.surface->sizlBitmap.cx, target.surface->sizlBitmap.cy};
    std::optional<Region> region =
        RegionOfFigures(figures, FillModeOf(dc), onSurface ? &surface : nullptr);
    if (!region) return FALSE;
    CombineClipRegion(dc, *region, mode);
    return TRUE;
  });
}

extern "C" HRGN WINAPI PathToRegion(HDC hdc) {
  HRGN result = nullptr;
  WithClosedPath(hdc, [&](DeviceContext& dc, const Figures& figures) -> BOOL {
    std::optional<Region> region = RegionOfFigures(figures, FillModeOf(dc));
    if (region) result = NewRegionHandle(std::move(*region));
    return result != nullptr;
  });
  return result;
}

// The path's points in logical units and their types; with no buffer, their count.
extern "C" int WINAPI GetPath(HDC hdc, LPPOINT apt, LPBYTE aj, int cpt) {
  return WithDC(hdc, -1, [&](DeviceContext& dc) -> int {
    if (dc.state.path.state != PathRecord::State::Closed) {
      SetLastError(ERROR_CAN_NOT_COMPLETE);
      return -1;
    }
    const Figures& figures = dc.state.path.figures;
    int count = static_cast<int>(figures.points.size());
    if (cpt == 0) return count;
    if (cpt < count || !apt || !aj) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return -1;
    }
    Transform toLogical;
    if (!LogicalToDevice(dc.state).Invert(&toLogical)) return -1;
    for (int at = 0; at < count; ++at) {
      double x, y;
      toLogical.Apply(figures.points[at].x / 16.0, figures.points[at].y / 16.0, &x, &y);
      apt[at] =
          POINT{static_cast<LONG>(std::floor(x + 0.5)), static_cast<LONG>(std::floor(y + 0.5))};
      aj[at] = figures.types[at];
    }
    return count;
  });
}

namespace {

// Paths keep their lines within a quarter pixel of the curves they replace.
constexpr double kPathFlatness = 0.25;

// Runs a call that changes a copy of the closed path, which replaces the path when the call
// succeeds; on a recording DC the call is recorded as a record of its type alone.
template <class Call>
BOOL ChangeClosedPath(HDC hdc, DWORD recordType, Call call) {
  return WithDC(hdc, FALSE, [&](DeviceContext& dc) -> BOOL {
    if (dc.state.path.state != PathRecord::State::Closed) {
      SetLastError(ERROR_CAN_NOT_COMPLETE);
      return FALSE;
    }
    Figures changed = dc.state.path.figures;
    if (!call(dc, changed)) return FALSE;
    EMR record{recordType, sizeof(EMR)};
    if (IsRecording(dc) && !AppendRecord(dc, &record, sizeof record, nullptr)) return FALSE;
    dc.state.path.figures = std::move(changed);
    return TRUE;
  });
}

}  // namespace

// The path's curves as lines.
extern "C" BOOL WINAPI FlattenPath(HDC hdc) {
  return ChangeClosedPath(hdc, EMR_FLATTENPATH, [](DeviceContext&, Figures& figures) -> BOOL {
    platform::engine::FlattenPathPoints(&figures.points, &figures.types, kPathFlatness);
    return TRUE;
  });
}

// The path becomes the outline of what the DC's pen would paint along it, in lines; only a
// geometric pen has an outline to give.
extern "C" BOOL WINAPI WidenPath(HDC hdc) {
  return ChangeClosedPath(hdc, EMR_WIDENPATH, [](DeviceContext& dc, Figures& figures) -> BOOL {
    const PenObject& pen = *dc.state.pen;
    bool geometric = false;
    platform::engine::LineDescription description = LineOf(dc, pen, &geometric);
    if (!geometric || (pen.style & PS_STYLE_MASK) == PS_NULL) {
      SetLastError(ERROR_CAN_NOT_COMPLETE);
      return FALSE;
    }
    platform::engine::LineAttributes line(description);
    platform::engine::TransformObject transform(DeviceXform(dc.state));
    return platform::engine::WidenPathPoints(&figures.points, &figures.types, transform.Get(),
                                             *line.Get(), kPathFlatness);
  });
}
