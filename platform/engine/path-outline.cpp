// Outlines filled by FreeType's outline rasteriser: the smooth rasteriser hands out spans of
// pixels with their coverage, and a pixel counts as covered from half its area on.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/path-private.h"
#include "engine/path-freetype.h"

namespace platform::engine {
namespace {

// FreeType's outlines count their points in a short.
constexpr size_t kMostOutlinePoints = 32767;
// Outline coordinates are kept within this many 26.6 units of the drawing area, well inside
// what the rasteriser computes with.
constexpr int64_t kCoordinateGuard = int64_t{1} << 28;
// A span's coverage from which its pixels count as covered: half of 256.
constexpr unsigned kHalfCoverage = 128;

struct SpanCollector {
  std::vector<Span>* spans;
};

void CollectSpans(int y, int count, const FT_Span* spans, void* user) {
  auto* collector = static_cast<SpanCollector*>(user);
  // FreeType's row y (counting upwards) is device row -y - 1.
  LONG row = -y - 1;
  for (int at = 0; at < count; ++at) {
    const FT_Span& span = spans[at];
    if (span.coverage < kHalfCoverage || span.len == 0) continue;
    LONG left = span.x;
    LONG right = left + span.len;
    std::vector<Span>& out = *collector->spans;
    if (!out.empty() && out.back().y == row && out.back().right == left)
      out.back().right = right;
    else
      out.push_back({row, left, right});
  }
}

FT_Pos Clamp(int64_t value) {
  return static_cast<FT_Pos>(std::clamp(value, -kCoordinateGuard, kCoordinateGuard));
}

}  // namespace

FT_Library FreeTypeLibrary() {
  // One library per thread: FreeType's objects are not shared between threads.
  struct ThreadLibrary {
    FT_Library library = nullptr;
    ThreadLibrary() {
      if (FT_Init_FreeType(&library)) library = nullptr;
    }
    ~ThreadLibrary() {
      if (library) FT_Done_FreeType(library);
    }
  };
  thread_local ThreadLibrary thread;
  return thread.library;
}

void Outline::BeginContour() {
  if (!points_.empty() && (contourEnds_.empty() || contourEnds_.back() != points_.size()))
    contourEnds_.push_back(points_.size());
}

void Outline::Add(LONG x, LONG y, char tag) {
  points_.push_back({x, y});
  tags_.push_back(tag);
}

void Outline::LineTo(LONG x, LONG y) { Add(x, y, FT_CURVE_TAG_ON); }

void Outline::CubicTo(LONG x1, LONG y1, LONG x2, LONG y2, LONG x3, LONG y3) {
  Add(x1, y1, FT_CURVE_TAG_CUBIC);
  Add(x2, y2, FT_CURVE_TAG_CUBIC);
  LineTo(x3, y3);
}

void Outline::AddFigures(const std::vector<Figure>& figures) {
  for (const Figure& figure : figures) {
    BeginContour();
    // 28.4 to 26.6.
    for (size_t at = 0; at < figure.points.size(); ++at) {
      const POINTFIX& point = figure.points[at];
      if (at > 0 && figure.curve[at] && at + 2 < figure.points.size() &&
          figure.curve[at + 1] && figure.curve[at + 2]) {
        const POINTFIX& second = figure.points[at + 1];
        const POINTFIX& end = figure.points[at + 2];
        CubicTo(point.x * 4, point.y * 4, second.x * 4, second.y * 4, end.x * 4, end.y * 4);
        at += 2;
        continue;
      }
      LineTo(point.x * 4, point.y * 4);
    }
  }
  BeginContour();
}

void Outline::AppendFigures(std::vector<Figure>* figures) const {
  struct Point {
    double x, y;  // 26.6
  };
  auto mid = [](const Point& a, const Point& b) { return Point{(a.x + b.x) / 2, (a.y + b.y) / 2}; };
  std::vector<size_t> ends = contourEnds_;
  if (ends.empty() || ends.back() != points_.size()) ends.push_back(points_.size());
  size_t begin = 0;
  for (size_t end : ends) {
    if (end <= begin) continue;
    auto pointAt = [&](size_t at) { return Point{double(points_[at].x), double(points_[at].y)}; };
    auto tagAt = [&](size_t at) { return FT_CURVE_TAG(tags_[at]); };
    // The contour from a point on it round to that point again: its first point, or when that
    // is a conic control point the last point (or the midpoint of the two controls).
    std::vector<size_t> order;
    Point start;
    if (tagAt(begin) != FT_CURVE_TAG_CONIC) {
      start = pointAt(begin);
      for (size_t at = begin + 1; at < end; ++at) order.push_back(at);
    } else if (tagAt(end - 1) != FT_CURVE_TAG_CONIC) {
      start = pointAt(end - 1);
      for (size_t at = begin; at + 1 < end; ++at) order.push_back(at);
    } else {
      start = mid(pointAt(begin), pointAt(end - 1));
      for (size_t at = begin; at < end; ++at) order.push_back(at);
    }
    begin = end;

    Figure figure;
    figure.closed = true;
    auto add = [&](const Point& p, bool curve) {
      figure.points.push_back({static_cast<FIX>(std::lround(p.x / 4)),
                               static_cast<FIX>(std::lround(p.y / 4))});
      figure.curve.push_back(curve);
    };
    // The points after the start, then the start itself to close the contour.
    auto next = [&](size_t index, int* tag) {
      if (index < order.size()) {
        *tag = tagAt(order[index]);
        return pointAt(order[index]);
      }
      *tag = FT_CURVE_TAG_ON;
      return start;
    };
    add(start, false);
    Point current = start;
    for (size_t index = 0; index <= order.size();) {
      int tag;
      Point point = next(index++, &tag);
      if (tag == FT_CURVE_TAG_CONIC) {
        // A quadratic arc to the next point on the outline (implied midway between two
        // controls), raised to a cubic curve.
        int after;
        Point to = next(index, &after);
        if (after == FT_CURVE_TAG_CONIC)
          to = mid(point, to);
        else
          ++index;
        add({current.x + (point.x - current.x) * 2 / 3, current.y + (point.y - current.y) * 2 / 3},
            true);
        add({to.x + (point.x - to.x) * 2 / 3, to.y + (point.y - to.y) * 2 / 3}, true);
        add(to, true);
        current = to;
      } else if (tag == FT_CURVE_TAG_CUBIC && index < order.size()) {
        int secondTag, endTag;
        Point second = next(index++, &secondTag);
        Point to = next(index++, &endTag);
        add(point, true);
        add(second, true);
        add(to, true);
        current = to;
      } else {
        add(point, false);
        current = point;
      }
    }
    figures->push_back(std::move(figure));
  }
}

bool Outline::Fill(const RECTL& area, bool winding, std::vector<Span>* spans) const {
  if (points_.empty() || area.left >= area.right || area.top >= area.bottom) return true;
  if (points_.size() > kMostOutlinePoints) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return false;
  }
  FT_Library library = FreeTypeLibrary();
  if (!library) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return false;
  }
  // Device to FreeType: x - 1/64 and -(y - 1/64). FreeType's pixel squares are the device's;
  // moving every edge by less than a 28.4 step decides for a pixel that an edge halves.
  int64_t originX = int64_t{area.left} * 64;
  int64_t originY = int64_t{area.top} * 64;
  std::vector<FT_Vector> points(points_.size());
  for (size_t at = 0; at < points_.size(); ++at) {
    points[at].x = Clamp(points_[at].x - originX) + originX - 1;
    points[at].y = -(Clamp(points_[at].y - originY) + originY) + 1;
  }
  std::vector<char> tags(tags_);
  std::vector<short> ends;
  size_t begin = 0;
  std::vector<size_t> contourEnds = contourEnds_;
  if (contourEnds.empty() || contourEnds.back() != points_.size())
    contourEnds.push_back(points_.size());
  for (size_t end : contourEnds) {
    if (end <= begin) continue;
    ends.push_back(static_cast<short>(end - 1));
    begin = end;
  }
  FT_Outline outline{};
  outline.n_contours = static_cast<short>(ends.size());
  outline.n_points = static_cast<short>(points.size());
  outline.points = points.data();
  outline.tags = tags.data();
  outline.contours = ends.data();
  outline.flags = winding ? FT_OUTLINE_NONE : FT_OUTLINE_EVEN_ODD_FILL;

  SpanCollector collector{spans};
  FT_Raster_Params params{};
  params.source = &outline;
  params.flags = FT_RASTER_FLAG_AA | FT_RASTER_FLAG_DIRECT | FT_RASTER_FLAG_CLIP;
  params.gray_spans = CollectSpans;
  params.user = &collector;
  params.clip_box.xMin = area.left;
  params.clip_box.xMax = area.right;
  params.clip_box.yMin = -static_cast<FT_Pos>(area.bottom);
  params.clip_box.yMax = -static_cast<FT_Pos>(area.top);
  if (FT_Outline_Render(library, &outline, &params)) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return false;
  }
  return true;
}

}  // namespace platform::engine
