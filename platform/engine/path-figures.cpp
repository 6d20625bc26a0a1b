// Paths read into figures through the path callbacks, and figures flattened into lines.
#include <windows.h>
#include <winddi.h>

#include <cmath>

#include "engine/path-private.h"

namespace platform::engine {
namespace {

// Curves are halved at most this often: 2^16 lines per curve.
constexpr int kMostSubdivisions = 16;

// Reads a path's records into figures, each point with a curve flag, and turns figures into
// straight lines. Path coordinates are sixteenths of a pixel, so 24 becomes 1.5. FlattenFigure
// walks a figure and hands each Bézier triple to FlattenCubic, which halves it until the pieces
// are flat enough; FlattenFigures rounds the result back to sixteenths.
PointD Pixels(const POINTFIX& point) { return {point.x / 16.0, point.y / 16.0}; }

// The distance of a point from the line through a and b (from a when they coincide).
double DistanceFromChord(const PointD& point, const PointD& a, const PointD& b) {
  double dx = b.x - a.x, dy = b.y - a.y;
  double length = std::hypot(dx, dy);
  if (length == 0) return std::hypot(point.x - a.x, point.y - a.y);
  // The cross product is the chord's length times the point's distance from it. For a (0,0), b
  // (4,0) and point (1,3) its size is 12, and 12 / 4 = 3.
  return std::fabs((point.x - a.x) * dy - (point.y - a.y) * dx) / length;
}

void FlattenCubic(const PointD& p0, const PointD& p1, const PointD& p2, const PointD& p3,
                  double tolerance, int depth, const BoxD* kept, std::vector<PointD>* out) {
  // A Bézier curve stays within the hull of its four points, so when all of them lie beyond one
  // side of the box, a single line to p3 can stand for it.
  if (depth >= kMostSubdivisions || (kept && kept->Misses({p0, p1, p2, p3})) ||
      (DistanceFromChord(p1, p0, p3) <= tolerance && DistanceFromChord(p2, p0, p3) <= tolerance)) {
    out->push_back(p3);
    return;
  }
  auto mid = [](const PointD& a, const PointD& b) {
    return PointD{(a.x + b.x) / 2, (a.y + b.y) / 2};
  };
  // De Casteljau's halving: m lies on the curve, ending the first half and starting the second.
  // The first half is flattened first to keep the points in order; p0 is not added, as the
  // caller's list already ends with it.
  PointD a = mid(p0, p1), b = mid(p1, p2), c = mid(p2, p3);
  PointD d = mid(a, b), e = mid(b, c);
  PointD m = mid(d, e);
  FlattenCubic(p0, a, d, m, tolerance, depth + 1, kept, out);
  FlattenCubic(m, e, c, p3, tolerance, depth + 1, kept, out);
}

}  // namespace

bool BoxD::Misses(std::initializer_list<PointD> points) const {
  bool leftOf = true, rightOf = true, above = true, below = true;
  for (const PointD& point : points) {
    leftOf = leftOf && point.x < left;
    rightOf = rightOf && point.x > right;
    above = above && point.y < top;
    below = below && point.y > bottom;
  }
  // False does not prove a hit: a line passing a corner diagonally is beyond no single side. A
  // point on an edge is not beyond it.
  return leftOf || rightOf || above || below;
}

std::vector<Figure> ReadFigures(PATHOBJ* path) {
  std::vector<Figure> figures;
  if (!path) return figures;
  PATHOBJ_vEnumStart(path);
  bool ended = true;  // the next record begins a figure
  PATHDATA data;
  BOOL more;
  do {
    data = PATHDATA{};
    more = PATHOBJ_bEnum(path, &data);
    // `continue` goes on to the `while (more)` test, so an empty last record still ends the loop.
    if (!data.count || !data.pptfx) continue;
    ULONG at = 0;
    if (ended || (data.flags & PD_BEGINSUBPATH)) {
      figures.emplace_back();
      figures.back().resetStyle = (data.flags & PD_RESETSTYLE) != 0;
      figures.back().points.push_back(data.pptfx[0]);
      figures.back().curve.push_back(false);
      // The start point is already stored, flagged as no curve. A record that continues a figure
      // is read from its point 0 instead.
      at = 1;
    }
    Figure& figure = figures.back();
    bool curve = (data.flags & PD_BEZIERS) != 0;
    for (; at < data.count; ++at) {
      figure.points.push_back(data.pptfx[at]);
      figure.curve.push_back(curve);
    }
    ended = (data.flags & PD_ENDSUBPATH) != 0;
    if (ended) figure.closed = (data.flags & PD_CLOSEFIGURE) != 0;
  } while (more);
  PATHOBJ_vEnumStart(path);
  return figures;
}

std::vector<PointD> FlattenFigure(const Figure& figure, double tolerance, const BoxD* kept) {
  std::vector<PointD> points;
  const std::vector<POINTFIX>& given = figure.points;
  for (size_t at = 0; at < given.size(); ++at) {
    // A curve needs a point before it and three flagged points; an incomplete triple falls through
    // as plain line points.
    if (at > 0 && figure.curve[at] && at + 2 < given.size() && figure.curve[at + 1] &&
        figure.curve[at + 2]) {
      FlattenCubic(Pixels(given[at - 1]), Pixels(given[at]), Pixels(given[at + 1]),
                   Pixels(given[at + 2]), tolerance, 0, kept, &points);
      at += 2;
      continue;
    }
    points.push_back(Pixels(given[at]));
  }
  // A closed figure's last line back to its start is not added here; callers go by `closed`.
  return points;
}

bool HasCurves(const std::vector<Figure>& figures) {
  for (const Figure& figure : figures)
    for (bool curve : figure.curve)
      if (curve) return true;
  return false;
}

std::vector<Figure> FlattenFigures(const std::vector<Figure>& figures, double tolerance) {
  std::vector<Figure> flattened;
  for (const Figure& figure : figures) {
    Figure lines;
    lines.closed = figure.closed;
    lines.resetStyle = figure.resetStyle;
    for (const PointD& point : FlattenFigure(figure, tolerance)) {
      lines.points.push_back({static_cast<FIX>(std::lround(point.x * 16)),
                              static_cast<FIX>(std::lround(point.y * 16))});
      lines.curve.push_back(false);
    }
    flattened.push_back(std::move(lines));
  }
  return flattened;
}

}  // namespace platform::engine
