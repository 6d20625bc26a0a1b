// Outlines filled by FreeType's outline rasteriser: the smooth rasteriser hands out spans of
// pixels with their coverage, and a pixel counts as covered from half its area on; with dropout
// control (glyphs), a part thinner than a pixel keeps a pixel all the same.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/path-private.h"
#include "engine/path-freetype.h"

namespace platform::engine {
namespace {

// FreeType's outlines count their points in a short.
constexpr size_t kMostOutlinePoints = 32767;
// FreeType's rasteriser refuses coordinates beyond 2^24 26.6 units (2^18 pixels). An outline is
// rendered relative to the drawing area's top left corner, and one that reaches farther than
// this from it is first cut to the box of that reach (2^17 pixels each way), which leaves what
// it covers inside the box as it was.
constexpr int64_t kCoordinateGuard = int64_t{1} << 23;
// The curves of an outline that is cut are flattened to within a quarter of a pixel first.
constexpr double kCutTolerance = 0.25;
// A span's coverage from which its pixels count as covered: half of 256.
constexpr unsigned kHalfCoverage = 128;

// A part of an outline thinner than a pixel may cover no pixel by half: its cross-section, a run
// of at most this many partly covered pixels in a row or a column, keeps its most covered pixel
// when the run's coverage adds up to half a pixel.
constexpr int kThinRun = 2;

struct SpanCollector {
  std::vector<Span>* spans;
  POINTL origin;  // the device pixel of FreeType's (0, 0)
  // With dropout control: every pixel's coverage, row by row over the area, in place of spans.
  std::vector<BYTE>* coverage;
  LONG width;
};

void AppendSpan(std::vector<Span>& out, LONG row, LONG left, LONG right) {
  if (!out.empty() && out.back().y == row && out.back().right == left)
    out.back().right = right;
  else
    out.push_back({row, left, right});
}

void CollectSpans(int y, int count, const FT_Span* spans, void* user) {
  auto* collector = static_cast<SpanCollector*>(user);
  // FreeType's row y (counting upwards) is row -y - 1 from the origin.
  LONG row = collector->origin.y - y - 1;
  for (int at = 0; at < count; ++at) {
    const FT_Span& span = spans[at];
    if (collector->coverage) {
      BYTE* line = collector->coverage->data() + size_t(-y - 1) * size_t(collector->width);
      memset(line + span.x, span.coverage, span.len);
      continue;
    }
    if (span.coverage < kHalfCoverage || span.len == 0) continue;
    LONG left = collector->origin.x + span.x;
    AppendSpan(*collector->spans, row, left, left + span.len);
  }
}

// Whether the eight bytes from `bytes` on are all 0.
bool EightZeros(const BYTE* bytes) {
  uint64_t word;
  memcpy(&word, bytes, sizeof word);
  return word == 0;
}

// The first of `count` bytes from `at` on that is not 0, or `count`: eight bytes at a time
// through what is empty.
size_t SkipZeros(const BYTE* bytes, size_t at, size_t count) {
  while (at + 8 <= count && EightZeros(bytes + at)) at += 8;
  while (at < count && !bytes[at]) ++at;
  return at;
}

// The first of `count` bytes from `at` on that is 0, or `count`: eight bytes at a time through
// what has none.
size_t SkipNonZeros(const BYTE* bytes, size_t at, size_t count) {
  constexpr uint64_t kLows = 0x0101010101010101u, kHighs = 0x8080808080808080u;
  for (; at + 8 <= count; at += 8) {
    uint64_t word;
    memcpy(&word, bytes + at, sizeof word);
    if ((word - kLows) & ~word & kHighs) break;  // a byte of the eight is 0
  }
  while (at < count && bytes[at]) ++at;
  return at;
}

// Marks, along one row of `count` pixels, the most covered pixel of each thin run that no pixel
// of covers by half.
void KeepThinRuns(const BYTE* coverage, BYTE* covered, size_t count) {
  size_t at = 0;
  while (at < count) {
    if (!coverage[at]) {
      at = SkipZeros(coverage, at, count);
      continue;
    }
    size_t begin = at;
    at = SkipNonZeros(coverage, at, count);
    // A longer run is no thin part: only a short one is looked at closer.
    if (at - begin > kThinRun) continue;
    size_t most = begin;
    unsigned sum = 0;
    bool anyCovered = false;
    for (size_t in = begin; in < at; ++in) {
      sum += coverage[in];
      if (coverage[in] > coverage[most]) most = in;
      anyCovered = anyCovered || covered[in];
    }
    if (!anyCovered && sum >= kHalfCoverage) covered[most] = 1;
  }
}

// The same down every column of a `width` x `height` coverage, the rows read in turn rather
// than each column from top to bottom: each column's run of covered rows is counted as the rows
// go by (up to one longer than a thin run) and looked at as it ends. A run's pixels all lie in
// its own column, so the columns' marks are those of one column after another.
void KeepThinColumns(const BYTE* coverage, BYTE* covered, size_t width, size_t height) {
  std::vector<BYTE> lengths(width, 0);  // of each column's run that reaches the row before
  auto close = [&](size_t x, size_t end) {
    size_t length = lengths[x];
    lengths[x] = 0;
    if (length > size_t(kThinRun)) return;
    size_t begin = end - length, most = begin;
    unsigned sum = 0;
    bool anyCovered = false;
    for (size_t y = begin; y < end; ++y) {
      BYTE value = coverage[y * width + x];
      sum += value;
      if (value > coverage[most * width + x]) most = y;
      anyCovered = anyCovered || covered[y * width + x];
    }
    if (!anyCovered && sum >= kHalfCoverage) covered[most * width + x] = 1;
  };
  BYTE* runs = lengths.data();
  for (size_t y = 0; y < height; ++y) {
    const BYTE* row = coverage + y * width;
    // A run ends in this row where the row has no coverage; only a thin one has to be looked at,
    // and most rows end none.
    BYTE ending = 0;
    for (size_t x = 0; x < width; ++x) ending |= !row[x] & (BYTE(runs[x] - 1) < kThinRun);
    if (ending)
      for (size_t x = 0; x < width; ++x)
        if (!row[x] && BYTE(runs[x] - 1) < kThinRun) close(x, y);
    for (size_t x = 0; x < width; ++x)
      runs[x] = row[x] ? BYTE(runs[x] + (runs[x] <= kThinRun)) : BYTE(0);
  }
  for (size_t x = 0; x < width; ++x)
    if (lengths[x]) close(x, height);
}

// The part of a closed polygon on one side of a line x = limit (or y = limit): the side below
// the limit or the side above it.
std::vector<PointD> CutAlong(const std::vector<PointD>& polygon, bool alongX, double limit,
                             bool keepBelow) {
  auto coordinate = [&](const PointD& p) { return alongX ? p.x : p.y; };
  auto inside = [&](const PointD& p) {
    return keepBelow ? coordinate(p) <= limit : coordinate(p) >= limit;
  };
  std::vector<PointD> kept;
  for (size_t at = 0; at < polygon.size(); ++at) {
    const PointD& from = polygon[at ? at - 1 : polygon.size() - 1];
    const PointD& to = polygon[at];
    if (inside(from) != inside(to)) {
      double t = (limit - coordinate(from)) / (coordinate(to) - coordinate(from));
      PointD crossing{from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t};
      (alongX ? crossing.x : crossing.y) = limit;
      kept.push_back(crossing);
    }
    if (inside(to)) kept.push_back(to);
  }
  return kept;
}

// A polygon cut to a box (in pixels). Where the polygon leaves the box it is replaced by a path
// along the box's sides, which changes no winding number inside the box.
std::vector<PointD> CutToBox(std::vector<PointD> polygon, double left, double top, double right,
                             double bottom) {
  polygon = CutAlong(polygon, true, left, false);
  polygon = CutAlong(polygon, true, right, true);
  polygon = CutAlong(polygon, false, top, false);
  return CutAlong(polygon, false, bottom, true);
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
      if (at > 0 && figure.curve[at] && at + 2 < figure.points.size() && figure.curve[at + 1] &&
          figure.curve[at + 2]) {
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
      figure.points.push_back(
          {static_cast<FIX>(std::lround(p.x / 4)), static_cast<FIX>(std::lround(p.y / 4))});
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

bool Outline::Fill(const RECTL& area, bool winding, std::vector<Span>* spans,
                   bool keepThinParts) const {
  if (points_.empty() || area.left >= area.right || area.top >= area.bottom) return true;
  // Device to FreeType: relative to the area's top left corner, x - 1/64 and -(y - 1/64).
  // FreeType's pixel squares are the device's; moving every edge by less than a 28.4 step
  // decides for a pixel that an edge halves.
  int64_t originX = int64_t{area.left} * 64;
  int64_t originY = int64_t{area.top} * 64;
  for (const POINTL& point : points_) {
    if (std::llabs(point.x - originX) > kCoordinateGuard ||
        std::llabs(point.y - originY) > kCoordinateGuard)
      return CutToGuard(area).Fill(area, winding, spans, keepThinParts);
  }
  if (points_.size() > kMostOutlinePoints) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return false;
  }
  FT_Library library = FreeTypeLibrary();
  if (!library) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return false;
  }
  std::vector<FT_Vector> points(points_.size());
  for (size_t at = 0; at < points_.size(); ++at) {
    points[at].x = static_cast<FT_Pos>(points_[at].x - originX - 1);
    points[at].y = -static_cast<FT_Pos>(points_[at].y - originY) + 1;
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

  LONG width = area.right - area.left, height = area.bottom - area.top;
  std::vector<BYTE> coverage;
  if (keepThinParts) coverage.assign(size_t(width) * size_t(height), 0);
  SpanCollector collector{spans, POINTL{area.left, area.top}, keepThinParts ? &coverage : nullptr,
                          width};
  FT_Raster_Params params{};
  params.source = &outline;
  params.flags = FT_RASTER_FLAG_AA | FT_RASTER_FLAG_DIRECT | FT_RASTER_FLAG_CLIP;
  params.gray_spans = CollectSpans;
  params.user = &collector;
  params.clip_box.xMin = 0;
  params.clip_box.xMax = static_cast<FT_Pos>(int64_t{area.right} - area.left);
  params.clip_box.yMin = -static_cast<FT_Pos>(int64_t{area.bottom} - area.top);
  params.clip_box.yMax = 0;
  if (FT_Outline_Render(library, &outline, &params)) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return false;
  }
  if (!keepThinParts) return true;
  std::vector<BYTE> covered(coverage.size());
  for (size_t at = 0; at < coverage.size(); ++at) covered[at] = coverage[at] >= kHalfCoverage;
  for (LONG y = 0; y < height; ++y)
    KeepThinRuns(&coverage[size_t(y) * size_t(width)], &covered[size_t(y) * size_t(width)],
                 size_t(width));
  KeepThinColumns(coverage.data(), covered.data(), size_t(width), size_t(height));
  // Each row's runs of covered pixels, a span each.
  for (LONG y = 0; y < height; ++y) {
    const BYTE* row = &covered[size_t(y) * size_t(width)];
    for (LONG x = 0; x < width;) {
      if (!row[x]) {
        x = static_cast<LONG>(SkipZeros(row, size_t(x), size_t(width)));
        continue;
      }
      LONG start = x;
      x = static_cast<LONG>(SkipNonZeros(row, size_t(x), size_t(width)));
      AppendSpan(*spans, area.top + y, area.left + start, area.left + x);
    }
  }
  return true;
}

Outline Outline::CutToGuard(const RECTL& area) const {
  double reach = double(kCoordinateGuard) / 64;
  std::vector<Figure> figures;
  AppendFigures(&figures);
  Outline cut;
  // The curves outside the box are taken as their chords: the pixels inside stay as they were.
  const BoxD box{area.left - reach, area.top - reach, area.left + reach, area.top + reach};
  for (const Figure& figure : figures) {
    std::vector<PointD> polygon = CutToBox(FlattenFigure(figure, kCutTolerance, &box), box.left,
                                           box.top, box.right, box.bottom);
    if (polygon.size() < 3) continue;
    cut.BeginContour();
    for (const PointD& point : polygon)
      cut.LineTo(static_cast<LONG>(std::lround(point.x * 64)),
                 static_cast<LONG>(std::lround(point.y * 64)));
  }
  cut.BeginContour();
  return cut;
}

}  // namespace platform::engine
