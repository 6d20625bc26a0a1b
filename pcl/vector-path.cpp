// Painting, stroking and filling as HP-GL/2: paths written with the PE encoding into the polygon
// buffer or as pen-down lines, filled and edged once per visible clip area, each area given as
// the input window. What the printer's vectors cannot draw is declined (FALSE without an error)
// and the engine draws it.
#include <cmath>

#include "pcl/drawing-private.h"
#include "pcl/pcl-private.h"
#include "pcl/vector-private.h"

namespace {

constexpr ULONG kBlack = 0x000000;
constexpr ULONG kWhite = 0xFFFFFF;

// The drawing override's outline width is in 1/720 inch.
constexpr LONG kOutlineUnitsPerInch = 720;

// A geometric pen wider than this many pixels declines complex clipping with the refuse flag.
constexpr FLOATL kWidestClippedGeometricPen = 1.0f;

// Raster pages draw vectors into the band bitmap: a call that arrives anyway fails with 87.
bool RefusedInRasterMode(const PclPdev* device) {
  if (!device->rasterMode) return false;
  EngSetLastError(ERROR_INVALID_PARAMETER);
  return true;
}

bool IsComplex(const CLIPOBJ* clip) { return clip && clip->iDComplexity == DC_COMPLEX; }

// The end of a drawing operation: the next one sends its own logical operation.
BOOL EndOperation(PclPdev* device, BOOL result) {
  device->hpgl.mergeControlDone = FALSE;
  return result;
}

// The mix of a fill or stroke: the drawing override's when it applies, else the call's.
void SetOperationMix(PclPdev* device, MIX mix) {
  pdlSetMix(device, pdlDrawOverrideApplies(device) ? device->drawOverride.mixWord : mix);
}

// A missing fill brush is solid: black when the logical operation last sent was 0, else white.
BRUSHOBJ* BrushOrSolid(PclPdev* device, BRUSHOBJ* brush, BRUSHOBJ* solid) {
  if (brush) return brush;
  *solid = BRUSHOBJ{};
  solid->iSolidColor = device->hpgl.mergeCode == 0 ? kBlack : kWhite;
  return solid;
}

// Whether a geometric pen's transform keeps it round enough for the printer's pen.
bool AcceptsGeometricPen(PclPdev* device, XFORMOBJ* transform) {
  return pdlIsUniformTransform(transform, pdlGetAspectTolerance(device->pdev.pSettings,
                                                                device->pdev.pInstance));
}

// The path's bounds in pixels, moved by the offset when there is one.
RECTL PathBounds(PATHOBJ* path, const POINTL* offset) {
  RECTFX bounds{};
  PATHOBJ_vGetBounds(path, &bounds);
  LONG dx = offset ? offset->x : 0;
  LONG dy = offset ? offset->y : 0;
  return {(bounds.xLeft >> 4) + dx, (bounds.yTop >> 4) + dy, (bounds.xRight >> 4) + dx,
          (bounds.yBottom >> 4) + dy};
}

// Runs `action` once per visible clip area of a drawing with `bounds`, the area set as the input
// window first: the whole page for no clip or a trivial one, the clip's bounds for a rectangle,
// each joined clip rectangle meeting the bounds for a complex clip. FALSE as soon as an action
// fails.
template <typename Action>
BOOL ForEachClipArea(PclPdev* device, CLIPOBJ* clip, const RECTL& bounds, Action&& action) {
  if (!clip || clip->iDComplexity == DC_TRIVIAL) {
    pdlSetInputWindow(device, nullptr);
    return action();
  }
  if (clip->iDComplexity == DC_RECTANGLE) {
    if (!pdlRectsIntersect(&bounds, &clip->rclBounds)) return TRUE;
    pdlSetInputWindow(device, &clip->rclBounds);
    return action();
  }
  if (clip->iDComplexity != DC_COMPLEX) return TRUE;
  return pdlForEachJoinedClipRect(clip, [&](const RECTL& area) -> BOOL {
    if (!pdlRectsIntersect(&bounds, &area)) return TRUE;
    pdlSetInputWindow(device, &area);
    return action();
  });
}

const char* FillCommand(FLONG options) { return options & FP_WINDINGMODE ? "FP1" : "FP"; }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Path writing

PathWriter::PathWriter(PclPdev* device, BOOL stroke, const POINTL* offset)
    : device_(device), stroke_(stroke), offset_(offset ? *offset : POINTL{0, 0}) {}

POINTL PathWriter::Pixel(const POINTFIX& point) const {
  return {(point.x >> 4) + offset_.x, (point.y >> 4) + offset_.y};
}

void PathWriter::Lines(const POINTFIX* points, ULONG count) {
  POINTL& pen = device_->hpgl.penPosition;
  pdlWriteString(device_, LANG_HPGL2, "PE");
  for (ULONG i = 0; i < count; ++i) {
    POINTL to = Pixel(points[i]);
    POINTL step = {to.x - pen.x, to.y - pen.y};
    if (step.x != 0 || step.y != 0 || i + 1 == count) pdlEncodePE(device_, &step);
    pen = to;
  }
  pdlWriteString(device_, LANG_HPGL2, ";");
  penDown_ = TRUE;
  drawn_ = TRUE;
}

void PathWriter::Curves(const POINTFIX* points, ULONG count) {
  for (ULONG i = 0; i + 2 < count; i += 3) {
    if (!penDown_) {
      pdlWriteString(device_, LANG_HPGL2, "PD");
      penDown_ = TRUE;
    }
    POINTL c1 = Pixel(points[i]), c2 = Pixel(points[i + 1]), end = Pixel(points[i + 2]);
    pdlWriteFormat(device_, LANG_HPGL2, "BZ%d,%d,%d,%d,%d,%d", c1.x, c1.y, c2.x, c2.y, end.x,
                   end.y);
    device_->hpgl.penPosition = end;
    drawn_ = TRUE;
  }
}

BOOL PathWriter::Record(const PATHDATA& record) {
  const POINTFIX* points = record.pptfx;
  ULONG count = points ? record.count : 0;
  if ((record.flags & PD_BEGINSUBPATH) && count) {
    if (!stroke_ && drawn_) pdlWriteString(device_, LANG_HPGL2, "PM1");
    // The start is always sent: the pen may be anywhere after the last command.
    start_ = Pixel(points[0]);
    pdlWriteString(device_, LANG_HPGL2, "PE=<");
    pdlEncodePE(device_, &start_);
    pdlWriteString(device_, LANG_HPGL2, ";");
    device_->hpgl.penPosition = start_;
    if (!stroke_ && !polygonOpen_) {
      pdlWriteString(device_, LANG_HPGL2, "PM");
      polygonOpen_ = TRUE;
    }
    penDown_ = FALSE;
    ++points;
    --count;
  }
  if (record.flags & PD_BEZIERS) {
    if (count % 3) {
      End();
      EngSetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    Curves(points, count);
  } else if (count) {
    Lines(points, count);
  }
  const POINTL& pen = device_->hpgl.penPosition;
  if (stroke_ && (record.flags & PD_ENDSUBPATH) && (record.flags & PD_CLOSEFIGURE) &&
      (pen.x != start_.x || pen.y != start_.y)) {
    POINTL back = {start_.x - pen.x, start_.y - pen.y};
    pdlWriteString(device_, LANG_HPGL2, "PE");
    pdlEncodePE(device_, &back);
    pdlWriteString(device_, LANG_HPGL2, ";");
    device_->hpgl.penPosition = start_;
    drawn_ = FALSE;
  }
  return TRUE;
}

void PathWriter::End() {
  if (ended_) return;
  ended_ = TRUE;
  if (stroke_) {
    pdlWriteString(device_, LANG_HPGL2, "PU");
  } else {
    // A path without points still closes an empty polygon, so that a fill never repeats the
    // polygon buffer of an earlier path.
    if (!polygonOpen_) pdlWriteString(device_, LANG_HPGL2, "PM");
    pdlWriteString(device_, LANG_HPGL2, "PM2");
  }
  device_->hpgl.penPosition = {-1, -1};
}

BOOL pdlWritePath(PclPdev* device, PATHOBJ* path, BOOL stroke, const POINTL* offset) {
  PathWriter writer(device, stroke, offset);
  PATHOBJ_vEnumStart(path);
  BOOL more;
  do {
    PATHDATA record{};
    more = PATHOBJ_bEnum(path, &record);
    if (!writer.Record(record)) return FALSE;
  } while (more);
  writer.End();
  return TRUE;
}

// ---------------------------------------------------------------------------------------------
// Geometry

RECTL* pdlIntersectRect(const RECTL* a, const RECTL* b, RECTL* out) {
  if (!pdlRectsIntersect(a, b)) return nullptr;
  *out = {a->left > b->left ? a->left : b->left, a->top > b->top ? a->top : b->top,
          a->right < b->right ? a->right : b->right, a->bottom < b->bottom ? a->bottom : b->bottom};
  return out;
}

BOOL pdlRectsIntersect(const RECTL* a, const RECTL* b) {
  return a->left <= b->right && a->right >= b->left && a->top <= b->bottom && a->bottom >= b->top;
}

BOOL pdlIsUniformTransform(XFORMOBJ* transform, LONG tolerance) {
  if (!transform) return TRUE;
  // The images of the two axes: a pen stays round when they are perpendicular and of one length.
  POINTL axes[3] = {{0, 0}, {10000, 0}, {0, 10000}};
  POINTL mapped[3] = {};
  if (!XFORMOBJ_bApplyXform(transform, XF_LTOL, 3, axes, mapped)) return FALSE;
  double ax = double(mapped[1].x) - mapped[0].x, ay = double(mapped[1].y) - mapped[0].y;
  double bx = double(mapped[2].x) - mapped[0].x, by = double(mapped[2].y) - mapped[0].y;
  double a = std::sqrt(ax * ax + ay * ay), b = std::sqrt(bx * bx + by * by);
  if (a == 0 || b == 0) return FALSE;
  // Within the rounding of the mapped points to whole units.
  if (std::fabs(ax * bx + ay * by) > a + b) return FALSE;
  double smaller = a < b ? a : b, larger = a < b ? b : a;
  if (larger - smaller <= 1.0) return TRUE;
  if (tolerance <= 0) return FALSE;
  return 100.0 - smaller * 100.0 / larger < tolerance;
}

// ---------------------------------------------------------------------------------------------
// The drawing operations

BOOL pdlStrokePath(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* transform,
                   BRUSHOBJ* brush, POINTL* brushOrigin, LINEATTRS* lineAttributes, MIX mix) {
  PclPdev* device = pdlDeviceOfSurface(surface);
  if (!device) return FALSE;
  if (!path || !brush || !lineAttributes) {
    EngSetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (lineAttributes->fl & LA_GEOMETRIC) {
    if (!AcceptsGeometricPen(device, transform)) return FALSE;
    if (lineAttributes->elWidth.e > kWidestClippedGeometricPen && IsComplex(clip) &&
        device->refuseComplexClip)
      return FALSE;
  }
  if (RefusedInRasterMode(device)) return FALSE;
  SetOperationMix(device, mix);
  pdlSetLineAttributes(device, transform, lineAttributes);
  if (!pdlSetScreenedVectors(device, brush, TRUE)) return EndOperation(device, FALSE);
  pdlSetPixelPlacement(device, 1);
  BOOL drawn = ForEachClipArea(device, clip, PathBounds(path, nullptr),
                               [&] { return pdlWritePath(device, path, TRUE, nullptr); });
  return EndOperation(device, drawn);
}

BOOL pdlFillPath(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, BRUSHOBJ* brush,
                 POINTL* brushOrigin, MIX mix, FLONG options) {
  PclPdev* device = pdlDeviceOfSurface(surface);
  if (!device) return FALSE;
  if (!path) {
    EngSetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (IsComplex(clip) && device->refuseComplexClip) return FALSE;
  BRUSHOBJ solid;
  brush = BrushOrSolid(device, brush, &solid);
  if (pdlDrawOverrideApplies(device) && device->drawOverride.outlineWidth) {
    // The override outlines what would be filled, in solid black.
    BRUSHOBJ black{};
    black.iSolidColor = kBlack;
    LINEATTRS outline{};
    outline.elWidth.l = LONG(LONGLONG(device->drawOverride.outlineWidth) * device->resolutionX /
                             kOutlineUnitsPerInch);
    return pdlStrokePath(surface, path, clip, nullptr, &black, brushOrigin, &outline, mix);
  }
  if (RefusedInRasterMode(device)) return FALSE;
  SetOperationMix(device, mix);
  if (!pdlSetFillType(device, brush)) return EndOperation(device, FALSE);
  pdlSetPixelPlacement(device, 1);
  if (!pdlWritePath(device, path, FALSE, nullptr)) return EndOperation(device, FALSE);
  ForEachClipArea(device, clip, PathBounds(path, nullptr), [&] {
    pdlWriteString(device, LANG_HPGL2, FillCommand(options));
    return TRUE;
  });
  return EndOperation(device, TRUE);
}

BOOL pdlStrokeAndFillPath(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* transform,
                          BRUSHOBJ* stroke, LINEATTRS* lineAttributes, BRUSHOBJ* fill,
                          POINTL* brushOrigin, MIX fillMix, FLONG options) {
  PclPdev* device = pdlDeviceOfSurface(surface);
  if (!device) return FALSE;
  if (!path || !stroke || !lineAttributes) {
    EngSetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if ((lineAttributes->fl & LA_GEOMETRIC) && !AcceptsGeometricPen(device, transform)) return FALSE;
  if (IsComplex(clip) && device->refuseComplexClip) return FALSE;
  if (RefusedInRasterMode(device)) return FALSE;
  BRUSHOBJ solid;
  fill = BrushOrSolid(device, fill, &solid);
  pdlSetMix(device, fillMix);
  pdlSetPixelPlacement(device, 1);
  if (!pdlWritePath(device, path, FALSE, nullptr)) return EndOperation(device, FALSE);
  pdlSetLineAttributes(device, transform, lineAttributes);
  if (!pdlSetFillType(device, fill)) return EndOperation(device, FALSE);
  BOOL drawn = ForEachClipArea(device, clip, PathBounds(path, nullptr), [&] {
    pdlWriteString(device, LANG_HPGL2, FillCommand(options));
    if (!pdlSetScreenedVectors(device, stroke, TRUE)) return FALSE;
    pdlWriteString(device, LANG_HPGL2, "EP");
    return TRUE;
  });
  return EndOperation(device, drawn);
}

BOOL pdlPaint(SURFOBJ* surface, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* brushOrigin, MIX mix) {
  PclPdev* device = pdlDeviceOfSurface(surface);
  if (!device || RefusedInRasterMode(device)) return FALSE;
  if (!clip) return FALSE;
  PATHOBJ* path = CLIPOBJ_ppoGetPath(clip);
  if (!path) return FALSE;
  BOOL painted = pdlFillPath(surface, path, nullptr, brush, brushOrigin, mix, FP_ALTERNATEMODE);
  EngDeletePath(path);
  return painted;
}

BOOL pdlFillOutline(PclPdev* device, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* transform,
                    BRUSHOBJ* brush, LINEATTRS* lineAttributes, ULONG unused, MIX mix,
                    const POINTL* offset) {
  pdlSetMix(device, mix);
  pdlSetPixelPlacement(device, 1);
  if (!pdlWritePath(device, path, FALSE, offset)) return EndOperation(device, FALSE);
  const char* action = "FP1";
  if (lineAttributes) {
    pdlSetLineAttributes(device, transform, lineAttributes);
    action = "FP1EP";
  }
  if (!pdlSetFillType(device, brush) || !pdlSetScreenedVectors(device, brush, TRUE))
    return EndOperation(device, FALSE);
  ForEachClipArea(device, clip, PathBounds(path, offset), [&] {
    pdlWriteString(device, LANG_HPGL2, action);
    return TRUE;
  });
  return EndOperation(device, TRUE);
}
