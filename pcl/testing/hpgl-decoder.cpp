/*
 * Reads a printer stream and paints its HP-GL/2 vector drawing onto a one-bit page, keeping lists
 * of the commands, strokes, line types and labels met on the way. Decode walks the stream and uses
 * ReadEscape to learn when HP-GL/2 begins and ends. DecodeHpgl then splits that part into
 * commands, and Command or PolylineEncoded turns them into pen moves, polygons and settings. PenTo
 * either strokes a line or, in polygon mode, stores a vertex for a later fill or edge. Pixels
 * change through Paint, which applies the window and the logical operation. Settings and pen
 * position last across escapes until IN resets them.
 */
#include "pcl/testing/hpgl-decoder.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace hpgl_tests {

namespace {

constexpr uint8_t kEscape = 0x1B;
constexpr uint8_t kLabelEnd = 0x03;
constexpr int kBezierSteps = 16;
constexpr double kDefaultPenWidthMm = 0.35;
constexpr double kDefaultPatternPercent = 4;  // of the plotting area's diagonal

bool IsLetter(uint8_t byte) { return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z'); }

uint8_t Upper(uint8_t byte) { return byte >= 'a' && byte <= 'z' ? byte - 0x20 : byte; }

// What one PCL escape sequence means to the reader.
enum class Escape { kOther, kEnterHpgl, kLeaveHpgl, kBroken };

// Reads the escape sequence at `*at` (just after the escape byte), skipping the data that some
// sequences carry.
Escape ReadEscape(const uint8_t* bytes, size_t size, size_t* at) {
  // Running out of bytes anywhere in a sequence counts as broken, so a truncated stream is
  // reported rather than accepted.
  if (*at >= size) return Escape::kBroken;
  uint8_t parameterised = bytes[*at];
  ++*at;
  if (parameterised < 0x21 || parameterised > 0x2F) return Escape::kOther;  // two characters
  if (*at < size && bytes[*at] >= 0x60 && bytes[*at] <= 0x7E) ++*at;        // the group
  Escape result = Escape::kOther;
  for (bool last = false; !last;) {
    size_t start = *at;
    while (*at < size && (bytes[*at] == '+' || bytes[*at] == '-' || bytes[*at] == '.' ||
                          (bytes[*at] >= '0' && bytes[*at] <= '9')))
      ++*at;
    if (*at >= size) return Escape::kBroken;
    // The digits are copied into a string because the stream need not have a terminator after
    // them. A missing number reads as 0, and a fraction is cut off, so "1.5" gives 1.
    long value =
        strtol(std::string(reinterpret_cast<const char*>(bytes) + start, *at - start).c_str(),
               nullptr, 10);
    uint8_t letter = bytes[(*at)++];
    // An upper-case letter ends the sequence. A lower-case one ends just its own value, and the
    // loop reads the next value under the same prefix and group.
    if (letter >= 0x40 && letter <= 0x5E) {
      last = true;
    } else if (letter < 0x60 || letter > 0x7E) {
      return Escape::kBroken;
    }
    uint8_t lower = letter | 0x20;
    // Both mode switches need the final letter and a value from 0 to 3, so "%0B" enters HP-GL/2
    // and "%1A" leaves it, while "%-12345X" does neither.
    if (parameterised == '%' && last && value >= 0 && value <= 3) {
      if (letter == 'B') result = Escape::kEnterHpgl;
      if (letter == 'A') result = Escape::kLeaveHpgl;
    }
    // Sequences followed by data: transfers ("W") and transparent print data ("&p#X").
    if (lower == 'w' ||
        (parameterised == '&' && lower == 'x' && start > 0 && bytes[start - 1] == 'p')) {
      // The data must be stepped over because it may hold bytes that look like escapes. Comparing
      // with the bytes left, after ruling out a negative count, avoids adding a huge count to the
      // position.
      if (value < 0 || size - *at < static_cast<size_t>(value)) return Escape::kBroken;
      *at += static_cast<size_t>(value);
    }
  }
  return result;
}

}  // namespace

// Writes one number in the eight-bit form of PE. The sign goes into the lowest bit, then base-64
// digits follow, lowest first; the last digit is offset by 191 instead of 63 to mark the end. So
// 100 becomes 200, which is 8 + 3 * 64, written as bytes 71 and 194; -3 becomes 7, written as the
// single byte 198. PolylineEncoded undoes this when no seven-bit flag is set.
std::string EncodePE(int value) {
  unsigned u = value >= 0 ? 2u * unsigned(value) : 1u - 2u * unsigned(value);
  std::string out;
  for (; u >= 64; u /= 64) out += static_cast<char>(u % 64 + 63);
  out += static_cast<char>(u + 191);
  return out;
}

std::string EncodePE(int x, int y) { return EncodePE(x) + EncodePE(y); }

HpglPage::HpglPage(int width, int height, int dpi)
    : width_(width), height_(height), dpi_(dpi), pixels_(static_cast<size_t>(width) * height, 0) {
  ResetState();
}

// Runs at construction and for IN. It leaves the pixels and the recorded lists alone, so a drawing
// that follows IN adds to what is already there. The window's edges need no reset because they are
// ignored while windowSet_ is false.
void HpglPage::ResetState() {
  pen_ = {};
  penDown_ = false;
  relative_ = false;
  // Millimetres to pixels: at 600 dpi the default 0.35 mm is about 8.3 pixels, which takes the
  // wide-pen path of StrokeSegment.
  penWidth_ = kDefaultPenWidthMm * dpi_ / 25.4;
  fillWhite_ = false;
  screenWhite_ = false;
  // In binary 252 is 11111100: a black pattern marks the pixel and a white one clears it, whatever
  // was there before.
  mergeCode_ = 252;
  windowSet_ = false;
  polygonMode_ = false;
  polygons_.clear();
  subPolygonOpen_ = false;
  lineType_ = LineType{};
  patternLength_ = kDefaultPatternPercent;
  lengthMode_ = 0;
  userShares_.clear();
  standardFont_ = FontDesignation{};
  alternateFont_ = FontDesignation{};
  alternateSelected_ = false;
  characterWidthCm_ = 0;
  characterHeightCm_ = 0;
  run_ = 1;
  rise_ = 0;
}

double HpglPage::LineType::PatternMm() const {
  double sum = 0;
  for (double length : lengthsMm) sum += length;
  return sum;
}

// Keeps the first reason, since later failures may just follow from it. The constant false lets
// callers write "return Fail(...)".
bool HpglPage::Fail(const std::string& why) {
  if (error_.empty()) error_ = why;
  return false;
}

bool HpglPage::Marked(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return false;
  return pixels_[static_cast<size_t>(y) * width_ + x] != 0;
}

std::string HpglPage::Row(int y) const {
  std::string row;
  for (int x = 0; x < width_; ++x) row += Marked(x, y) ? '#' : '.';
  return row;
}

int HpglPage::MarkedCount() const {
  int count = 0;
  // Summing works as counting because Paint stores nothing but 0 or 1.
  for (uint8_t pixel : pixels_) count += pixel;
  return count;
}

// Tests the pixel's centre against the window, so a window from 10 to 20 lets through pixels 10 to
// 19. The page bounds are checked even without a window, and Paint relies on that before it
// indexes pixels_.
bool HpglPage::InWindow(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return false;
  if (!windowSet_) return true;
  double cx = x + 0.5, cy = y + 0.5;
  return cx >= windowLeft_ && cx <= windowRight_ && cy >= windowTop_ && cy <= windowBottom_;
}

// The drawing is a black source in the chosen colour; the logical operation combines it with
// the page (bit index: pattern, source, destination, each 1 for white).
void HpglPage::Paint(int x, int y, bool white) {
  if (!InWindow(x, y)) return;
  uint8_t& pixel = pixels_[static_cast<size_t>(y) * width_ + x];
  // The source bit, worth 2, stays 0 for black, so just bits 0, 1, 4 and 5 of the code matter.
  // With 252, black on an unmarked pixel gives index 1, whose bit is 0, and the pixel is marked.
  // White gives index 4 or 5, whose bits are 1, and the pixel is cleared.
  int index = (white ? 4 : 0) | (pixel ? 0 : 1);
  pixel = ((mergeCode_ >> index) & 1) ? 0 : 1;
}

// Draws a solid line whatever the line type; dash lengths are recorded in strokes but do not
// affect the pixels. The colour comes from SV, not from the fill type. Pens under 1.5 pixels wide
// get a one-pixel line that includes both end points.
void HpglPage::StrokeSegment(const Point& from, const Point& to) {
  bool white = screenWhite_;
  if (penWidth_ < 1.5) {
    int x0 = static_cast<int>(std::floor(from.x)), y0 = static_cast<int>(std::floor(from.y));
    int x1 = static_cast<int>(std::floor(to.x)), y1 = static_cast<int>(std::floor(to.y));
    int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    // Bresenham's running error, with dy kept negative. Both tests below use the same doubled
    // value, so a single round can step in x and y together for a diagonal move.
    int error = dx + dy;
    for (;;) {
      Paint(x0, y0, white);
      if (x0 == x1 && y0 == y1) break;
      int twice = 2 * error;
      if (twice >= dy) {
        error += dy;
        x0 += sx;
      }
      if (twice <= dx) {
        error += dx;
        y0 += sy;
      }
    }
    return;
  }
  // Pixel centres within half the width of the segment between the points' pixel centres.
  double half = penWidth_ / 2;
  double ax = from.x + 0.5, ay = from.y + 0.5, bx = to.x + 0.5, by = to.y + 0.5;
  int left = static_cast<int>(std::floor(std::min(ax, bx) - half));
  int right = static_cast<int>(std::ceil(std::max(ax, bx) + half));
  int top = static_cast<int>(std::floor(std::min(ay, by) - half));
  int bottom = static_cast<int>(std::ceil(std::max(ay, by) + half));
  double vx = bx - ax, vy = by - ay, length2 = vx * vx + vy * vy;
  for (int y = top; y <= bottom; ++y) {
    for (int x = left; x <= right; ++x) {
      double px = x + 0.5 - ax, py = y + 0.5 - ay;
      // The nearest point of the segment, as a fraction of its length. Clamping it to 0 and 1
      // gives round ends, and a zero-length segment becomes a disc. A horizontal stroke with a
      // 3-pixel pen at y = 10 marks rows 9, 10 and 11.
      double t = length2 > 0 ? std::clamp((px * vx + py * vy) / length2, 0.0, 1.0) : 0;
      double ex = px - t * vx, ey = py - t * vy;
      if (ex * ex + ey * ey <= half * half) Paint(x, y, white);
    }
  }
}

// The common path for PU, PD, PA, PR, PE and curve steps. In polygon mode nothing is painted; the
// point joins the current part with its pen state. Otherwise a move with the pen down is stroked
// and recorded. The pen position and state are updated either way, since relative moves and later
// commands start from them.
void HpglPage::PenTo(const Point& to, bool down) {
  if (polygonMode_) {
    if (!subPolygonOpen_) {
      polygons_.emplace_back();
      // A part begun with the pen down needs the current position as its first vertex, or its
      // first edge would be lost. With the pen up, the destination itself becomes the first
      // vertex.
      if (down) polygons_.back().push_back({pen_, false});
      subPolygonOpen_ = true;
    }
    if (polygons_.back().empty()) down = false;
    polygons_.back().push_back({to, down});
  } else if (down) {
    StrokeSegment(pen_, to);
    strokes.push_back({pen_.x, pen_.y, to.x, to.y, lineType_});
  }
  pen_ = to;
  penDown_ = down;
}

void HpglPage::Bezier(const Point& c1, const Point& c2, const Point& end) {
  // The start and pen state are copied first because each PenTo below moves pen_. At the last step
  // t is exactly 1, so the pen lands on the end point. Outside polygon mode a curve drawn with the
  // pen down adds sixteen entries to strokes.
  Point start = pen_;
  bool down = penDown_;
  for (int step = 1; step <= kBezierSteps; ++step) {
    double t = static_cast<double>(step) / kBezierSteps, u = 1 - t;
    double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
    PenTo({a * start.x + b * c1.x + c * c2.x + d * end.x,
           a * start.y + b * c1.y + c * c2.y + d * end.y},
          down);
  }
}

void HpglPage::StartPolygon() {
  polygonMode_ = true;
  polygons_.clear();
  // The pen position at PM0 is the first vertex of the first part, so it takes part in both
  // filling and edging.
  polygons_.push_back({{pen_, false}});
  subPolygonOpen_ = true;
}

void HpglPage::ClosePolygonPart() { subPolygonOpen_ = false; }

// Scan-line fill: for every pixel row it collects where the edges cross the row's centre, sorts
// the crossings and paints the spans that count as inside. All parts share one crossing list, so
// an inner part can cut a hole. Each part is closed from its last vertex to its first, and edges
// made with the pen up bound the area too.
void HpglPage::FillPolygons(const std::vector<SubPolygon>& polygons, bool winding, bool white) {
  struct Crossing {
    double x;
    int direction;
  };
  for (int y = 0; y < height_; ++y) {
    double cy = y + 0.5;
    std::vector<Crossing> crossings;
    for (const SubPolygon& polygon : polygons) {
      for (size_t i = 0; i < polygon.size(); ++i) {
        const Point& a = polygon[i].at;
        const Point& b = polygon[(i + 1) % polygon.size()].at;
        if (a.y == b.y) continue;
        double low = std::min(a.y, b.y), high = std::max(a.y, b.y);
        // The lower end is included and the upper end is not, so a row centre passing exactly
        // through a vertex between two edges is counted once, not twice.
        if (cy < low || cy >= high) continue;
        crossings.push_back({a.x + (cy - a.y) * (b.x - a.x) / (b.y - a.y), b.y > a.y ? 1 : -1});
      }
    }
    std::sort(crossings.begin(), crossings.end(),
              [](const Crossing& l, const Crossing& r) { return l.x < r.x; });
    int inside = 0;
    for (size_t i = 0; i + 1 < crossings.size(); ++i) {
      // With crossings at 0, 10, 20 and 30, even-odd counts 1, 2, 3 and leaves 10 to 20 empty.
      // Winding fills that middle span as well when both outlines run the same way, and leaves it
      // empty when they run opposite ways.
      inside += winding ? crossings[i].direction : 1;
      bool filled = winding ? inside != 0 : (inside % 2) != 0;
      if (!filled) continue;
      // Rounds to the pixels whose centres lie in the span, left edge included and right edge
      // excluded. Crossings at 10 and 20 paint pixels 10 to 19, so areas that share an edge do not
      // paint a pixel twice.
      int first = static_cast<int>(std::ceil(crossings[i].x - 0.5));
      int end = static_cast<int>(std::ceil(crossings[i + 1].x - 0.5));
      for (int x = first; x < end; ++x) Paint(x, y, white);
    }
  }
}

// Strokes the edges made with the pen down, then the closing edge regardless of pen state. These
// lines go directly to StrokeSegment, so they do not appear in strokes.
void HpglPage::EdgePolygons(const std::vector<SubPolygon>& polygons) {
  for (const SubPolygon& polygon : polygons) {
    if (polygon.size() < 2) continue;
    for (size_t i = 1; i < polygon.size(); ++i)
      if (polygon[i].down) StrokeSegment(polygon[i - 1].at, polygon[i].at);
    StrokeSegment(polygon.back().at, polygon.front().at);
  }
}

// Builds its own four-corner polygon from the pen to the opposite corner, so neither the pen nor
// the stored polygon changes. The corner may lie on any side of the pen.
void HpglPage::Rectangle(const Point& corner, bool fill) {
  SubPolygon rectangle = {{pen_, false},
                          {{corner.x, pen_.y}, true},
                          {corner, true},
                          {{pen_.x, corner.y}, true}};
  if (fill) {
    FillPolygons({rectangle}, false, fillWhite_);
  } else {
    EdgePolygons({rectangle});
  }
}

// The numbers of the PE command up to its ";": flags, then PE-encoded x and y pairs.
bool HpglPage::PolylineEncoded(const uint8_t* bytes, size_t size, size_t* at) {
  bool sevenBit = false;
  bool absolute = false;
  bool up = false;
  bool readingFraction = false;
  int fractionBits = 0;
  bool haveX = false;
  double x = 0;
  uint64_t value = 0, scale = 1;
  while (*at < size) {
    uint8_t byte = bytes[(*at)++];
    if (byte == ';') return true;
    if (byte == kEscape) return Fail("an escape inside PE");
    // Flags are recognised just at the start of a number. The pen-up and absolute flags hold for
    // one coordinate pair, while seven-bit mode and the fraction setting hold until the command
    // ends.
    if (value == 0 && scale == 1) {
      if (byte == '<') {
        up = true;
        continue;
      }
      if (byte == '=') {
        absolute = true;
        continue;
      }
      if (byte == '>') {
        readingFraction = true;
        continue;
      }
      if (byte == '7') {
        sevenBit = true;
        continue;
      }
    }
    // Seven-bit mode uses base 32 with digits from 63 and final digits from 95; eight-bit mode
    // uses base 64 with final digits from 191. The separate range for final digits shows where a
    // number stops without a separator.
    uint64_t base = sevenBit ? 32 : 64;
    bool terminal;
    if (byte >= 63 && byte < 63 + base) {
      terminal = false;
      value += (byte - 63) * scale;
    } else if (sevenBit ? (byte >= 95 && byte <= 126) : (byte >= 191 && byte <= 254)) {
      terminal = true;
      value += (byte - (sevenBit ? 95 : 191)) * scale;
    } else {
      return Fail("a stray byte inside PE");
    }
    scale *= base;
    if (!terminal) continue;
    // The lowest bit is the sign and the rest the magnitude: 200 gives 100 and 7 gives -3.
    int64_t number = (value & 1) ? -static_cast<int64_t>(value >> 1)
                                 : static_cast<int64_t>(value >> 1);
    value = 0;
    scale = 1;
    if (readingFraction) {
      fractionBits = static_cast<int>(number);
      readingFraction = false;
      continue;
    }
    // The number after ">" says how many low bits are fraction: with 2 of them, a decoded 10
    // stands for 2.5.
    double coordinate = std::ldexp(static_cast<double>(number), -fractionBits);
    if (!haveX) {
      x = coordinate;
      haveX = true;
      continue;
    }
    haveX = false;
    // Pairs are relative to the pen unless flagged absolute, whatever PA or PR chose.
    Point to = absolute ? Point{x, coordinate} : Point{pen_.x + x, pen_.y + coordinate};
    PenTo(to, !up);
    absolute = false;
    up = false;
  }
  return Fail("the stream ends inside PE");
}

bool HpglPage::Command(const std::string& name, const std::vector<double>& values) {
  size_t n = values.size();
  auto value = [&](size_t i, double otherwise) { return i < n ? values[i] : otherwise; };
  auto points = [&](bool down) {
    // Checked before the first move, so a bad list draws nothing.
    if (n % 2) return Fail(name + " has an odd number of coordinates");
    for (size_t i = 0; i + 1 < n; i += 2) {
      Point to = relative_ ? Point{pen_.x + values[i], pen_.y + values[i + 1]}
                           : Point{values[i], values[i + 1]};
      PenTo(to, down);
    }
    return true;
  };
  if (name == "IN") {
    ResetState();
  } else if (name == "PU" || name == "PD") {
    // Takes effect even without coordinates, so a later PA or PR draws or moves accordingly.
    penDown_ = name == "PD";
    return points(penDown_);
  } else if (name == "PA" || name == "PR") {
    relative_ = name == "PR";
    return points(penDown_);
  } else if (name == "BZ" || name == "BR") {
    if (n % 6) return Fail(name + " needs groups of six coordinates");
    for (size_t i = 0; i < n; i += 6) {
      // For BR all three points are offsets from the start of their own curve, so the origin is
      // taken again for each group of six.
      Point origin = name == "BR" ? pen_ : Point{};
      Bezier({origin.x + values[i], origin.y + values[i + 1]},
             {origin.x + values[i + 2], origin.y + values[i + 3]},
             {origin.x + values[i + 4], origin.y + values[i + 5]});
    }
  } else if (name == "PM") {
    int mode = static_cast<int>(value(0, 0));
    if (mode == 0) {
      StartPolygon();
    } else if (mode == 1) {
      if (!polygonMode_) return Fail("PM1 outside polygon mode");
      ClosePolygonPart();
    } else if (mode == 2) {
      if (!polygonMode_) return Fail("PM2 outside polygon mode");
      ClosePolygonPart();
      // The vertices stay in polygons_ after PM2, so FP and EP can both use the same polygon, in
      // either order.
      polygonMode_ = false;
    } else {
      return Fail("PM" + std::to_string(mode) + " is not defined");
    }
  } else if (name == "FP") {
    FillPolygons(polygons_, value(0, 0) == 1, fillWhite_);
  } else if (name == "EP") {
    EdgePolygons(polygons_);
  } else if (name == "RR" || name == "RQ" || name == "ER") {
    if (n != 2) return Fail(name + " needs two values");
    Rectangle({pen_.x + values[0], pen_.y + values[1]}, name != "ER");
  } else if (name == "RA" || name == "EA") {
    if (n != 2) return Fail(name + " needs two values");
    Rectangle({values[0], values[1]}, name == "RA");
  } else if (name == "IW") {
    if (n == 0) {
      windowSet_ = false;
    } else if (n == 4) {
      windowSet_ = true;
      windowLeft_ = static_cast<int>(values[0]);
      windowTop_ = static_cast<int>(values[1]);
      windowRight_ = static_cast<int>(values[2]);
      windowBottom_ = static_cast<int>(values[3]);
    } else {
      return Fail("IW needs none or four values");
    }
  } else if (name == "PW") {
    penWidth_ = value(0, kDefaultPenWidthMm) * dpi_ / 25.4;
  } else if (name == "FT") {
    int kind = static_cast<int>(value(0, 1));
    if (kind < 1 || (kind > 4 && kind != 10 && kind != 11 && kind != 21 && kind != 22))
      return Fail("FT" + std::to_string(kind) + " is not defined");
    // The other accepted fill types are painted solid black, shading and hatching included.
    fillWhite_ = kind == 10 && value(1, 0) == 0;
  } else if (name == "SV") {
    int kind = static_cast<int>(value(0, 0));
    screenWhite_ = kind == 1 && value(1, 0) == 0;
  } else if (name == "UL") {
    if (n == 0) {
      userShares_.clear();
    } else {
      int type = std::abs(static_cast<int>(values[0]));  // UL-8 is UL8
      if (type < 1 || type > 8) return Fail("UL" + std::to_string(type) + " is not a line type");
      userShares_.erase(type);
      // The shares are stored as given; UL with just a type drops that type's pattern. A change
      // here does not reach the line type in force, whose lengths were worked out at its LT.
      if (n > 1) userShares_[type].assign(values.begin() + 1, values.end());
    }
  } else if (name == "LT") {
    // The printer ignores a pattern length that is not above 0; a length or mode left out keeps
    // the last one given.
    if (n > 1 && !(values[1] > 0)) return true;
    lineType_ = LineType{};
    if (n > 0) {
      lineType_.type = static_cast<int>(values[0]);
      if (n > 1) patternLength_ = values[1];
      if (n > 2) lengthMode_ = static_cast<int>(values[2]);
      // Mode 0 gives the length relative to the plotting area, which this reader does not know.
      double patternMm = lengthMode_ == 1 ? patternLength_ : 0;
      // A negative type shares the pattern of its positive number. Without a UL pattern, or
      // outside mode 1, lengthsMm stays empty. Shares of 10, 10 and 20 over a 5 mm pattern give
      // 1.25, 1.25 and 2.5 mm.
      auto shares = userShares_.find(std::abs(lineType_.type));
      double total = 0;
      if (shares != userShares_.end())
        for (double share : shares->second) total += share;
      // The printer takes the shares in proportion to their sum (which rounding leaves near 100).
      if (total > 0 && patternMm > 0)
        for (double share : shares->second)
          lineType_.lengthsMm.push_back(share / total * patternMm);
    }
    lineTypes.push_back(lineType_);
  } else if (name == "FI" || name == "FN") {
    if (n != 1) return Fail(name + " needs a font ID");
    (name == "FI" ? standardFont_ : alternateFont_).fontId = static_cast<int>(values[0]);
  } else if (name == "SD" || name == "AD") {
    if (n % 2) return Fail(name + " needs pairs of kind and value");
    FontDesignation& font = name == "SD" ? standardFont_ : alternateFont_;
    // An empty SD or AD also clears the font ID set by FI or FN. With pairs given, fields not
    // named keep their values.
    if (n == 0) font = FontDesignation{};
    for (size_t i = 0; i + 1 < n; i += 2) {
      int kind = static_cast<int>(values[i]);
      if (kind == 1) font.symbolSet = static_cast<int>(values[i + 1]);
      if (kind == 4) font.points = values[i + 1];
    }
  } else if (name == "SS" || name == "SA") {
    alternateSelected_ = name == "SA";
  } else if (name == "SI") {
    if (n != 0 && n != 2) return Fail("SI needs none or two values");
    characterWidthCm_ = value(0, 0);
    characterHeightCm_ = value(1, 0);
  } else if (name == "DI") {
    if (n != 0 && n != 2) return Fail("DI needs none or two values");
    if (n == 2 && values[0] == 0 && values[1] == 0) return Fail("DI0,0 has no direction");
    run_ = value(0, 1);
    rise_ = value(1, 0);
  } else if (name == "MC") {
    mergeCode_ = value(0, 0) == 0 ? 252 : static_cast<int>(value(1, 252)) & 0xFF;
  }
  // Everything else (scaling, pixel placement, line attributes, pens) leaves the drawing as this
  // reader paints it.
  return true;
}

// Reads commands until an escape or the end of the stream, leaving *at on the escape. Names are
// matched in either case and recorded before they run, so commands also lists one that then fails.
bool HpglPage::DecodeHpgl(const uint8_t* bytes, size_t size, size_t* at) {
  while (*at < size) {
    uint8_t byte = bytes[*at];
    if (byte == kEscape) return true;  // the caller reads the escape
    if (!IsLetter(byte)) {
      ++*at;  // separators, terminators and white space
      continue;
    }
    if (*at + 1 >= size || !IsLetter(bytes[*at + 1])) return Fail("a cut-off HP-GL/2 command");
    std::string name = {static_cast<char>(Upper(bytes[*at])),
                        static_cast<char>(Upper(bytes[*at + 1]))};
    *at += 2;
    commands.push_back(name);
    // PE data is encoded bytes that can equal letters, so it must not reach the number reader
    // below.
    if (name == "PE") {
      if (!PolylineEncoded(bytes, size, at)) return false;
      continue;
    }
    if (name == "LB") {  // a label runs to its terminator
      size_t start = *at;
      while (*at < size && bytes[*at] != kLabelEnd) ++*at;
      if (*at >= size) return Fail("a label without its terminator");
      const FontDesignation& font = alternateSelected_ ? alternateFont_ : standardFont_;
      // The label is recorded, not painted, and the pen does not move. It takes a copy of the
      // font, size and direction in force, plus the stream offset of its "LB", so later commands
      // cannot alter it.
      labels.push_back({std::string(reinterpret_cast<const char*>(bytes) + start, *at - start),
                        pen_.x,
                        pen_.y,
                        start - 2,
                        {font.fontId, font.symbolSet, font.points, characterWidthCm_,
                         characterHeightCm_, run_, rise_}});
      ++*at;
      continue;
    }
    std::vector<double> values;
    while (*at < size) {
      byte = bytes[*at];
      if (byte == ';') {
        ++*at;
        break;
      }
      // A letter starts the next command and is left unread, which is why "PU10,20PD" needs no
      // semicolon.
      if (byte == kEscape || IsLetter(byte)) break;
      if (byte == ',' || byte == ' ') {
        ++*at;
        continue;
      }
      size_t start = *at;
      while (*at < size && (bytes[*at] == '+' || bytes[*at] == '-' || bytes[*at] == '.' ||
                            (bytes[*at] >= '0' && bytes[*at] <= '9')))
        ++*at;
      if (*at == start) return Fail("a stray byte in the parameters of " + name);
      values.push_back(strtod(
          std::string(reinterpret_cast<const char*>(bytes) + start, *at - start).c_str(), nullptr));
    }
    if (!Command(name, values)) return false;
  }
  return true;
}

bool HpglPage::Decode(const std::string& stream) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(stream.data());
  size_t size = stream.size();
  size_t at = 0;
  bool hpgl = false;
  while (at < size) {
    // After an escape that switches nothing, hpgl is still true and reading resumes here with the
    // same state. DecodeHpgl may stop at the end of the stream, hence the check before the next
    // byte is read.
    if (hpgl) {
      if (!DecodeHpgl(bytes, size, &at)) return false;
      if (at >= size) break;
    }
    if (bytes[at] != kEscape) {
      ++at;  // PCL text and PJL
      continue;
    }
    ++at;
    switch (ReadEscape(bytes, size, &at)) {
      case Escape::kEnterHpgl:
        hpgl = true;
        break;
      case Escape::kLeaveHpgl:
        hpgl = false;
        break;
      case Escape::kBroken:
        return Fail("a broken escape sequence");
      case Escape::kOther:
        break;
    }
  }
  // An error kept from an earlier call also makes this false, because error_ is not cleared
  // between calls.
  return error_.empty();
}

}  // namespace hpgl_tests
