// Cosmetic lines: one pixel wide whatever the transform, from each end point (rounded to the
// nearest pixel) towards the next, the next one itself not drawn, so that the lines of a figure
// meet without a pixel drawn twice. Along the longer axis every pixel is set; across it the line
// takes the nearest pixel, halves rounding towards larger coordinates. A style switches pixels
// on and off as the line advances: one style step is denStyleStep / xStyleStep pixels along a
// line longer in x, denStyleStep / yStyleStep along one longer in y.
#include <windows.h>
#include <winddi.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/path-private.h"

namespace platform::engine {
namespace {

// Curves are flattened to within a quarter of a pixel.
constexpr double kCurveTolerance = 0.25;

// The position within a line style, in 1/denominator style steps, and whether it draws.
class StyleWalk {
 public:
  StyleWalk(const LINEATTRS& line, StyleSteps steps) {
    if (line.fl & LA_ALTERNATE) {
      // Every other pixel: one unit per pixel, pixels alternately on and off.
      lengths_ = {1, 1};
      perPixelX_ = perPixelY_ = 1;
      denominator_ = 1;
    } else if ((line.fl & LA_STYLED) && line.cstyle && line.pstyle) {
      denominator_ = steps.denominator > 0 ? steps.denominator : 1;
      perPixelX_ = steps.x > 0 ? steps.x : 1;
      perPixelY_ = steps.y > 0 ? steps.y : 1;
      // An odd count repeats once more with dashes and gaps swapped.
      ULONG count = line.cstyle % 2 ? line.cstyle * 2 : line.cstyle;
      for (ULONG at = 0; at < count; ++at) {
        LONG length = line.pstyle[at % line.cstyle].l;
        lengths_.push_back(length > 0 ? int64_t{length} * denominator_ : 0);
      }
    }
    for (int64_t length : lengths_) total_ += length;
    startsWithGap_ = (line.fl & LA_STARTGAP) != 0;
    ULONG state = static_cast<ULONG>(line.elStyleState.l);
    position_ = int64_t{state >> 16} * denominator_ + (state & 0xFFFF);
    if (total_) position_ %= total_;
  }

  bool Styled() const { return total_ > 0; }
  void Reset() { position_ = 0; }

  // Whether the pixel at the current position is drawn; then advances past it.
  bool Pixel(bool xMajor) {
    if (!total_) return true;
    int64_t at = position_;
    size_t entry = 0;
    while (entry < lengths_.size() && at >= lengths_[entry]) at -= lengths_[entry++];
    bool on = (entry % 2 == 0) != startsWithGap_;
    position_ = (position_ + (xMajor ? perPixelX_ : perPixelY_)) % total_;
    return on;
  }

  // Advances past `pixels` pixels without drawing them.
  void Skip(int64_t pixels, bool xMajor) {
    if (!total_ || pixels <= 0) return;
    position_ = (position_ + pixels % total_ * (xMajor ? perPixelX_ : perPixelY_)) % total_;
  }

  // The state as LINEATTRS keeps it: whole style steps in the high word, the fraction's
  // numerator in the low word.
  LONG State() const {
    return static_cast<LONG>(ULONG(position_ / denominator_) << 16 |
                             ULONG(position_ % denominator_ & 0xFFFF));
  }

 private:
  std::vector<int64_t> lengths_;
  int64_t total_ = 0;
  int64_t position_ = 0;
  LONG perPixelX_ = 1, perPixelY_ = 1;
  LONG denominator_ = 1;
  bool startsWithGap_ = false;
};

LONG Round(double value) { return static_cast<LONG>(std::floor(value + 0.5)); }

// Floor division for a positive divisor.
int64_t FloorDivide(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// The steps `at` (0 <= at < steps) whose coordinate `from + direction * at` lies within
// [low, high), as [first, last).
void StepsWithin(LONG from, int64_t direction, LONG low, LONG high, int64_t steps, int64_t* first,
                 int64_t* last) {
  int64_t begin = direction > 0 ? int64_t{low} - from : int64_t{from} - high + 1;
  int64_t end = direction > 0 ? int64_t{high} - from : int64_t{from} - low + 1;
  *first = std::max<int64_t>(begin, 0);
  *last = std::min(end, steps);
}

// The pixels of one line from `from` (drawn) to `to` (not drawn) that lie within `area`. The
// steps outside the area's extent along the longer axis are stepped over for the style in one
// go: a line may run far beyond the device.
void Segment(POINTL from, POINTL to, const RECTL& area, StyleWalk* style,
             std::vector<Span>* spans) {
  int64_t dx = int64_t{to.x} - from.x, dy = int64_t{to.y} - from.y;
  int64_t steps = std::max(std::llabs(dx), std::llabs(dy));
  bool xMajor = std::llabs(dx) >= std::llabs(dy);
  int64_t first, last;
  if (xMajor)
    StepsWithin(from.x, dx, area.left, area.right, steps, &first, &last);
  else
    StepsWithin(from.y, dy, area.top, area.bottom, steps, &first, &last);
  if (first >= last) return style->Skip(steps, xMajor);
  style->Skip(first, xMajor);
  for (int64_t at = first; at < last; ++at) {
    LONG x, y;
    if (xMajor) {
      x = static_cast<LONG>(from.x + (dx > 0 ? at : -at));
      y = static_cast<LONG>(from.y + FloorDivide(2 * at * dy + steps, 2 * steps));
    } else {
      y = static_cast<LONG>(from.y + (dy > 0 ? at : -at));
      x = static_cast<LONG>(from.x + FloorDivide(2 * at * dx + steps, 2 * steps));
    }
    bool inside = x >= area.left && x < area.right && y >= area.top && y < area.bottom;
    if (style->Pixel(xMajor) && inside) spans->push_back({y, x, x + 1});
  }
  style->Skip(steps - last, xMajor);
}

}  // namespace

void CosmeticStroke(const std::vector<Figure>& figures, LINEATTRS* line, StyleSteps steps,
                    const RECTL& area, std::vector<Span>* spans) {
  LINEATTRS solid{};
  StyleWalk style(line ? *line : solid, steps);
  for (const Figure& figure : figures) {
    if (figure.resetStyle) style.Reset();
    std::vector<PointD> points = FlattenFigure(figure, kCurveTolerance);
    if (figure.closed && points.size() > 1) points.push_back(points.front());
    for (size_t at = 1; at < points.size(); ++at)
      Segment({Round(points[at - 1].x), Round(points[at - 1].y)},
              {Round(points[at].x), Round(points[at].y)}, area, &style, spans);
  }
  if (line && style.Styled()) line->elStyleState.l = style.State();
}

}  // namespace platform::engine
