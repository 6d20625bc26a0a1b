// Geometric wide lines, outlined by FreeType's stroker. Width, dashes, joins and caps are in
// world units, so the figures are stroked in a space where the world-to-device transform is a
// plain scale: the points are taken back through the transform's linear part divided by the
// square root of its determinant (which keeps that space at the device's scale, so that 26.6
// coordinates keep their precision), stroked with the width times that root, and the outline is
// mapped forward again. A non-uniform or skewed transform thus widens the line as it would any
// shape drawn in world units.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_STROKER_H

#include <winddi.h>

#include <algorithm>
#include <cmath>

#include "engine/path-freetype.h"
#include "engine/path-private.h"

namespace platform::engine {
namespace {

// Curves are flattened to within a tenth of a pixel before they are dashed and stroked. FreeType
// strokes only lines here: its stroker reads through a null pointer on curves a few 1/64 pixel
// long, which a flattened curve never hands it.
constexpr double kCurveTolerance = 0.1;
// An outline is handed on before its stroker holds more points than FreeType's outlines count.
constexpr FT_UInt kOutlinePieceLimit = 16000;
// Lines are at least this wide on the device, so that no line vanishes between pixel centres,
// and at most this wide, which is wider than any device, so that FreeType's 26.6 arithmetic keeps
// its range.
constexpr double kNarrowestLine = 1.0;
constexpr double kWidestLine = 1 << 23;
// The outline's 26.6 coordinates are held to this range; what lies beyond is beyond any device.
constexpr double kFarthestOutlinePoint = double{1 << 30};
// What a line's outline may reach past the width, joins and caps it is drawn with: the rounding
// of its points to 26.6 and of the outline's to whole pixels, with room to spare.
constexpr double kReachMargin = 4;

// The linear part of the transform as a scale times a map of determinant +-1.
struct StrokeSpace {
  double a = 1, b = 0, c = 0, d = 1;  // device = (a x + b y, c x + d y)
  double scale = 1;

  PointD ToStroke(const PointD& p) const {  // the inverse map
    double determinant = a * d - b * c;
    return {(d * p.x - b * p.y) / determinant, (-c * p.x + a * p.y) / determinant};
  }
  PointD ToDevice(double x, double y) const { return {a * x + b * y, c * x + d * y}; }
  PointD ToDevice(const PointD& p) const { return ToDevice(p.x, p.y); }
  // The most the map to the device lengthens a distance: its largest singular value.
  double Stretch() const { return (std::hypot(a + d, c - b) + std::hypot(a - d, b + c)) / 2; }
};

StrokeSpace SpaceOf(XFORMOBJ* transform) {
  StrokeSpace space;
  XFORML form{};
  if (!transform || XFORMOBJ_iGetXform(transform, &form) == DDI_ERROR) return space;
  double a = form.eM11, b = form.eM21, c = form.eM12, d = form.eM22;
  double determinant = a * d - b * c;
  if (!std::isfinite(determinant) || std::fabs(determinant) < 1e-12) {
    // A transform that flattens everything: the width is kept at its largest stretch.
    space.scale = std::max({std::hypot(a, c), std::hypot(b, d), 0.0});
    return space;
  }
  double root = std::sqrt(std::fabs(determinant));
  space.a = a / root, space.b = b / root, space.c = c / root, space.d = d / root;
  space.scale = root;
  return space;
}

FT_Vector Fixed(const PointD& p) {
  return {static_cast<FT_Pos>(std::lround(p.x * 64)), static_cast<FT_Pos>(std::lround(p.y * 64))};
}

// An outline coordinate in 26.6, held within kFarthestOutlinePoint.
LONG Held(double value) {
  if (!(value > -kFarthestOutlinePoint)) return static_cast<LONG>(-kFarthestOutlinePoint);
  if (!(value < kFarthestOutlinePoint)) return static_cast<LONG>(kFarthestOutlinePoint);
  return static_cast<LONG>(std::lround(value));
}

FT_Stroker_LineCap CapOf(ULONG cap) {
  switch (cap) {
    case ENDCAP_SQUARE:
      return FT_STROKER_LINECAP_SQUARE;
    case ENDCAP_BUTT:
      return FT_STROKER_LINECAP_BUTT;
    default:
      return FT_STROKER_LINECAP_ROUND;
  }
}

FT_Stroker_LineJoin JoinOf(ULONG join) {
  switch (join) {
    case JOIN_BEVEL:
      return FT_STROKER_LINEJOIN_BEVEL;
    // Beyond the miter limit a miter becomes a bevel.
    case JOIN_MITER:
      return FT_STROKER_LINEJOIN_MITER_VARIABLE;
    default:
      return FT_STROKER_LINEJOIN_ROUND;
  }
}

// The dash pattern in stroke-space units: lengths alternating dash and gap.
struct Dashes {
  std::vector<double> lengths;
  double total = 0;
  double position = 0;  // within the pattern
  bool startsWithGap = false;

  bool On() const {
    double at = position;
    size_t entry = 0;
    while (entry + 1 < lengths.size() && at >= lengths[entry]) at -= lengths[entry++];
    return (entry % 2 == 0) != startsWithGap;
  }
  // How far the current dash or gap goes on from the position.
  double Remaining() const {
    double at = position;
    size_t entry = 0;
    while (entry + 1 < lengths.size() && at >= lengths[entry]) at -= lengths[entry++];
    return std::max(lengths[entry] - at, 0.0);
  }
  void Advance(double length) {
    position = std::fmod(position + length, total);
    if (position < 0) position += total;
  }
};

Dashes DashesOf(const LINEATTRS& line, double scale) {
  Dashes dashes;
  if (!(line.fl & LA_STYLED) || !line.cstyle || !line.pstyle) return dashes;
  ULONG count = line.cstyle % 2 ? line.cstyle * 2 : line.cstyle;
  for (ULONG at = 0; at < count; ++at) {
    double length = line.pstyle[at % line.cstyle].e * scale;
    dashes.lengths.push_back(std::isfinite(length) && length > 0 ? length : 0);
    dashes.total += dashes.lengths.back();
  }
  if (!(dashes.total > 0)) return Dashes{};
  dashes.startsWithGap = (line.fl & LA_STARTGAP) != 0;
  double start = line.elStyleState.e * scale;
  dashes.Advance(std::isfinite(start) ? start : 0);
  return dashes;
}

class Stroker {
 public:
  // With `kept`, the device box outside which no line's outline reaches the drawn pixels.
  Stroker(FT_Stroker stroker, const StrokeSpace& space, const BoxD* kept,
          std::vector<Outline>* outlines)
      : stroker_(stroker), space_(space), kept_(kept), outlines_(outlines) {}

  // Whether the segment between two stroke-space points is outside the kept box: its outline,
  // and the joins and caps at its ends, cannot reach a drawn pixel.
  bool Hidden(const PointD& from, const PointD& to) const {
    return kept_ && kept_->Misses({space_.ToDevice(from), space_.ToDevice(to)});
  }

  // A flattened figure or a dash (stroke-space points). Its hidden segments are left out: what
  // is left is stroked as open lines, whose caps at the ends of a hidden segment are hidden too.
  void Polyline(const std::vector<PointD>& points, bool closed) {
    size_t count = points.size();
    if (!kept_ || count < 2) return Stroke(points, closed);
    size_t segments = closed ? count : count - 1;
    std::vector<bool> hidden(segments);
    size_t hiddenCount = 0;
    for (size_t at = 0; at < segments; ++at) {
      hidden[at] = Hidden(points[at], points[(at + 1) % count]);
      hiddenCount += hidden[at];
    }
    if (hiddenCount == 0) return Stroke(points, closed);
    if (hiddenCount == segments) return;
    // A closed figure's runs are taken from the segment after a hidden one, so none wraps.
    size_t first = 0;
    if (closed)
      while (!hidden[first]) ++first;
    std::vector<PointD> run;
    for (size_t step = 0; step < segments; ++step) {
      size_t at = closed ? (first + 1 + step) % segments : step;
      if (hidden[at]) {
        if (run.size() > 1) Stroke(run, false);
        run.clear();
        continue;
      }
      if (run.empty()) run.push_back(points[at]);
      run.push_back(points[(at + 1) % count]);
    }
    if (run.size() > 1) Stroke(run, false);
  }

  // Points that meet in 26.6 are one point: FreeType's stroker is not safe with segments of no
  // length, nor with a figure of one point.
  void Stroke(const std::vector<PointD>& points, bool closed) {
    if (failed_) return;
    std::vector<FT_Vector> path;
    for (const PointD& point : points) {
      FT_Vector at = Fixed(point);
      if (path.empty() || at.x != path.back().x || at.y != path.back().y) path.push_back(at);
    }
    if (closed && path.size() > 1 && path.back().x == path.front().x &&
        path.back().y == path.front().y)
      path.pop_back();
    if (path.size() < 2) return;
    if (!Check(FT_Stroker_BeginSubPath(stroker_, &path.front(), !closed))) return;
    for (size_t at = 1; at < path.size(); ++at)
      if (!Check(FT_Stroker_LineTo(stroker_, &path[at]))) return;
    if (Check(FT_Stroker_EndSubPath(stroker_))) Flush(false);
  }

  // Moves what the stroker holds into an outline; with `all` false only once it is large.
  bool Flush(bool all) {
    if (failed_) return false;
    FT_UInt points = 0, contours = 0;
    if (FT_Stroker_GetCounts(stroker_, &points, &contours)) return failed_ = true, false;
    if (!points || (!all && points < kOutlinePieceLimit)) return !failed_;
    FT_Outline exported;
    if (FT_Outline_New(FreeTypeLibrary(), points, static_cast<FT_Int>(contours), &exported))
      return failed_ = true, false;
    exported.n_points = 0;
    exported.n_contours = 0;
    FT_Stroker_Export(stroker_, &exported);
    FT_Stroker_Rewind(stroker_);
    Outline outline;
    short begin = 0;
    for (short contour = 0; contour < exported.n_contours; ++contour) {
      outline.BeginContour();
      for (short at = begin; at <= exported.contours[contour]; ++at) {
        PointD device = space_.ToDevice(exported.points[at].x / 64.0, exported.points[at].y / 64.0);
        outline.Add(Held(device.x * 64), Held(device.y * 64),
                    static_cast<char>(FT_CURVE_TAG(exported.tags[at])));
      }
      begin = static_cast<short>(exported.contours[contour] + 1);
    }
    outline.BeginContour();
    FT_Outline_Done(FreeTypeLibrary(), &exported);
    outlines_->push_back(std::move(outline));
    return !failed_;
  }

 private:
  // A stroker that failed a call is left in a state no later call may read: it is emptied and
  // the stroke fails.
  bool Check(FT_Error error) {
    if (!error) return true;
    FT_Stroker_Rewind(stroker_);
    failed_ = true;
    return false;
  }

  FT_Stroker stroker_;
  StrokeSpace space_;
  const BoxD* kept_;
  std::vector<Outline>* outlines_;
  bool failed_ = false;
};

// The dashes of one flattened figure, as open polylines.
void DashFigure(std::vector<PointD> points, bool closed, Dashes* dashes, Stroker* stroker) {
  if (points.empty()) return;
  if (closed) points.push_back(points.front());
  bool on = dashes->On();
  std::vector<PointD> dash;
  if (on) dash.push_back(points.front());
  for (size_t at = 1; at < points.size(); ++at) {
    PointD from = points[at - 1], to = points[at];
    double length = std::hypot(to.x - from.x, to.y - from.y);
    if (stroker->Hidden(from, to)) {
      // No dash of a hidden segment shows: the pattern moves on by its length at once, and a
      // dash that goes on past its end starts there.
      dashes->Advance(length);
      if (on) {
        dash.push_back(to);
        stroker->Polyline(dash, false);
        dash.clear();
      }
      on = dashes->On();
      if (on) dash.assign(1, to);
      continue;
    }
    double done = 0;
    while (done < length) {
      double step = std::min(dashes->Remaining(), length - done);
      if (!(step > 0)) step = length - done;  // rounding left no room: the segment ends here
      done += step;
      dashes->Advance(step);
      PointD reached{from.x + (to.x - from.x) * (done / length),
                     from.y + (to.y - from.y) * (done / length)};
      if (on) dash.push_back(reached);
      bool nowOn = dashes->On();
      if (nowOn == on) continue;
      if (on) {
        stroker->Polyline(dash, false);
        dash.clear();
      } else {
        dash.assign(1, reached);
      }
      on = nowOn;
    }
  }
  if (dash.size() > 1) stroker->Polyline(dash, false);
}

}  // namespace

bool GeometricStroke(const std::vector<Figure>& figures, XFORMOBJ* transform, const LINEATTRS& line,
                     std::vector<Outline>* outlines, const RECTL* visible) {
  FT_Library library = FreeTypeLibrary();
  FT_Stroker ftStroker = nullptr;
  if (!library || FT_Stroker_New(library, &ftStroker)) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return false;
  }
  StrokeSpace space = SpaceOf(transform);
  double width = (line.fl & LA_GEOMETRIC) ? double{line.elWidth.e} : double(line.elWidth.l);
  if (!std::isfinite(width) || width < 0) width = 0;
  width = std::clamp(width * space.scale, kNarrowestLine, kWidestLine);
  double miterLimit = std::isfinite(line.eMiterLimit) ? std::max(double{line.eMiterLimit}, 1.0)
                                                      : 10.0;
  FT_Stroker_Set(ftStroker, static_cast<FT_Fixed>(std::lround(width * 32)), CapOf(line.iEndCap),
                 JoinOf(line.iJoin), static_cast<FT_Fixed>(std::min(miterLimit, 30000.0) * 65536));

  // The device box outside which the outline cannot reach the visible pixels: a round cap or
  // join reaches half the width from the line, a square cap less than the width, a miter at
  // most the miter limit times the half width and, cut at that limit, the half width more.
  BoxD kept{};
  if (visible) {
    double factor = line.iJoin == JOIN_ROUND ? 2.0
                                             : std::max(std::min(miterLimit, 30000.0) + 1, 2.0);
    double reach = space.Stretch() * width / 2 * factor + kReachMargin;
    kept = {visible->left - reach, visible->top - reach, visible->right + reach,
            visible->bottom + reach};
  }
  Stroker stroker(ftStroker, space, visible ? &kept : nullptr, outlines);
  Dashes dashes = DashesOf(line, space.scale);
  for (const Figure& figure : figures) {
    if (figure.points.empty()) continue;
    // A dashed line's curves are flattened whole: the dashes after them follow their length.
    std::vector<PointD> points =
        FlattenFigure(figure, kCurveTolerance, visible && !(dashes.total > 0) ? &kept : nullptr);
    for (PointD& point : points) point = space.ToStroke(point);
    if (dashes.total > 0) {
      if (figure.resetStyle) dashes.position = 0;
      DashFigure(std::move(points), figure.closed, &dashes, &stroker);
    } else {
      stroker.Polyline(points, figure.closed);
    }
  }
  bool done = stroker.Flush(true);
  FT_Stroker_Done(ftStroker);
  if (!done) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return done;
}

}  // namespace platform::engine
