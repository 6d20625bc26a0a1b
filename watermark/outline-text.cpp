// The watermark's drawing class: a line of text drawn rotated by one of three methods, glyph
// outlines turned into polygons (their quadratic curves flattened on integers), a text path
// replayed from a private display DC, or glyph-by-glyph text; with a dithered grey on devices of
// two colours.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "watermark/model-data-private.h"
#include "watermark/render-private.h"

namespace {

// Each FIXED is written fraction first, so {0, 1} is 1.0: glyphs come back unscaled and unrotated
// by this matrix.
constexpr MAT2 kIdentity = {{0, 1}, {0, 0}, {0, 0}, {0, 1}};

// A 16.16 coordinate's integer part.
LONG WholePart(FIXED value) { return value.value; }

// Outline coordinates grow upwards and the target's downwards, hence the subtraction for y.
// Fractions are dropped: with origin (100, 200), the point (3.75, 12.5) becomes (103, 188).
POINT OutlinePoint(const POINTFX& point, POINT origin) {
  return POINT{origin.x + WholePart(point.x), origin.y - WholePart(point.y)};
}

POINT Add(POINT a, POINT b) { return POINT{a.x + b.x, a.y + b.y}; }

}  // namespace

PointBuffer::~PointBuffer() { delete[] points_; }

// Growing discards the old points, and pointers from an earlier Points() call become invalid.
// After a failed allocation the buffer is empty with capacity 0, so a later call can try again.
bool PointBuffer::Reserve(size_t count) {
  if (capacity_ >= count) return true;
  delete[] points_;
  points_ = new (std::nothrow) POINT[count]();
  capacity_ = points_ ? count : 0;
  return points_ != nullptr;
}

OutlineText::OutlineText() : display_(CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr)) {
  SetMethod(kRenderTextPath);
}

OutlineText::~OutlineText() {
  if (display_) DeleteDC(display_);
  delete[] scratch_;
}

// `path_` is set along with the method, because Draw uses it to bracket the output in a path on
// the target. Any value but the outline and path methods selects glyph text.
void OutlineText::SetMethod(LONG method) {
  path_ = method == kRenderTextPath;
  method_ = method == kRenderGlyphOutlines ? kGlyphOutlines
            : method == kRenderTextPath    ? kTextPath
                                           : kGlyphText;
}

// Works like PointBuffer::Reserve: the contents are not kept when the array grows, so it must be
// called before the points are filled in.
bool OutlineText::ReserveScratch(size_t count) {
  if (scratchCapacity_ >= count) return true;
  delete[] scratch_;
  scratch_ = new (std::nothrow) POINT[count]();
  scratchCapacity_ = scratch_ ? count : 0;
  return scratch_ != nullptr;
}

// Returns how far the pen moved from `start`. The glyph methods add up one step for each
// character; the text path method reports (0, 0), as DrawTextPath returns no advance.
POINT OutlineText::Draw(HDC target, POINT start, LPCWSTR text, int length) {
  if (!target || !text || length <= 0) return POINT{0, 0};
  // Shaped scripts are drawn by glyph index, with the placement's advances.
  std::vector<WCHAR> glyphs;
  // Both vectors must outlive the drawing below, since the members `glyphs_` and `advances_` point
  // into them and are read by the glyph methods.
  std::vector<int> advances;
  complex_ = false;
  DWORD language = GetFontLanguageInfo(target);
  if (language != GCP_ERROR && (language & GCP_GLYPHSHAPE)) {
    glyphs.assign(length, 0);
    advances.assign(length, 0);
    GCP_RESULTSW results{};
    results.lStructSize = sizeof results;
    results.lpGlyphs = glyphs.data();
    results.lpDx = advances.data();
    results.nGlyphs = static_cast<UINT>(length);
    // If the placement fails, `complex_` stays false and the text is drawn by plain character
    // codes and measured widths.
    if (GetCharacterPlacementW(target, text, length, 0, &results, language & FLI_MASK)) {
      complex_ = true;
      glyphs_ = glyphs.data();
      advances_ = advances.data();
    }
  }

  // A grey on a device of two colours: an 8 x 8 dither pattern, white over black.
  HBITMAP pattern = nullptr;
  HBRUSH brush = nullptr;
  COLORREF oldText = GetTextColor(target), oldBackground = GetBkColor(target);
  if (grey_ && GetDeviceCaps(target, NUMCOLORS) == 2) {
    // CreateBitmap takes rows aligned to 16 bits, so 8 rows of 8 pixels need 16 bytes. A grey
    // level of 128 asks for pattern level 32.
    BYTE bits[16];
    FillDitherPattern(GreyLevelOf(color_) >> 2, bits);
    // A monochrome pattern takes the background colour for its 1 bits and the text colour for its
    // 0 bits, so these two calls decide which pixels come out white.
    SetBkColor(target, RGB(255, 255, 255));
    SetTextColor(target, RGB(0, 0, 0));
    pattern = CreateBitmap(8, 8, 1, 1, bits);
    brush = CreatePatternBrush(pattern);
  } else {
    SetTextColor(target, color_);
    brush = CreateSolidBrush(color_);
  }
  HPEN pen = nullptr;
  if (stroke_) {
    if (pattern) {
      LOGBRUSH patternBrush = {BS_PATTERN, 0, reinterpret_cast<ULONG_PTR>(pattern)};
      // A pen that draws with a pattern has to be geometric; CreatePen offers only solid colours.
      pen = ExtCreatePen(PS_GEOMETRIC | PS_SOLID, static_cast<DWORD>(penWidth_.cx), &patternBrush,
                         0, nullptr);
    } else {
      pen = CreatePen(PS_SOLID, penWidth_.cx, color_);
    }
  }
  // The stock null pen and brush stand in for a missing stroke or fill, so that polygons are not
  // drawn with whatever the caller had selected.
  HGDIOBJ oldPen = SelectObject(target, pen ? static_cast<HGDIOBJ>(pen) : GetStockObject(NULL_PEN));
  HGDIOBJ oldBrush =
      SelectObject(target, fill_ ? static_cast<HGDIOBJ>(brush) : GetStockObject(NULL_BRUSH));
  // R2_MASKPEN combines the ink with the page by AND: white pattern pixels leave the page as it is
  // and black ones turn it black. R2_COPYPEN covers it.
  int oldRop = SetROP2(target, mask_ ? R2_MASKPEN : R2_COPYPEN);
  // With the winding rule, overlapping strokes of a glyph stay filled, while counters that run the
  // opposite way stay open.
  int oldFill = SetPolyFillMode(target, WINDING);
  // From here to EndPath the drawing calls only record their shapes; ink appears when the path is
  // stroked or filled.
  if (path_) BeginPath(target);

  POINT position = start;
  if (method_ == kTextPath) {
    position = Add(position, DrawTextPath(target, start, text, length));
  } else {
    for (int at = 0; at < length; ++at)
      position = Add(position, method_ == kGlyphOutlines
                                   ? DrawGlyphOutline(target, position, text[at], at)
                                   : DrawGlyphText(target, position, text[at], at));
  }

  if (path_) {
    EndPath(target);
    if (fill_ && stroke_)
      StrokeAndFillPath(target);
    else if (stroke_)
      StrokePath(target);
    else if (fill_)
      FillPath(target);
  }
  // The old objects go back in before the deletes, because GDI does not delete a pen or brush that
  // is still selected. The brush exists even when `fill_` is off, so it is deleted independently
  // of that flag.
  SelectObject(target, oldPen);
  SelectObject(target, oldBrush);
  SetROP2(target, oldRop);
  SetTextColor(target, oldText);
  SetBkColor(target, oldBackground);
  SetPolyFillMode(target, oldFill);
  if (brush) DeleteObject(brush);
  if (pen) DeleteObject(pen);
  if (pattern) DeleteObject(pattern);
  // The vectors end with this call, so the members that refer to them are cleared.
  complex_ = false;
  glyphs_ = nullptr;
  advances_ = nullptr;
  return POINT{position.x - start.x, position.y - start.y};
}

// `index` is the character's place in the text given to Draw; shaped text takes its advance from
// the placement, and other text is measured in the target's current font.
LONG OutlineText::AdvanceWidth(HDC target, WCHAR character, int index) const {
  if (complex_) return advances_[index];
  SIZE extent{};
  GetTextExtentPoint32W(target, &character, 1, &extent);
  return extent.cx;
}

POINT OutlineText::DrawGlyphText(HDC target, POINT pen, WCHAR character, int index) {
  WCHAR code = complex_ ? glyphs_[index] : character;
  ExtTextOutW(target, pen.x, pen.y, complex_ ? ETO_GLYPH_INDEX : 0, nullptr, &code, 1, nullptr);
  return Rotate(AdvanceWidth(target, character, index), 0);
}

// The outline is read from `display_` with `font_`, but ascent and advance come from the font
// selected in `target`, so the two have to match.
POINT OutlineText::DrawGlyphOutline(HDC target, POINT pen, WCHAR character, int index) {
  HFONT font = CreateFontIndirectW(&font_);
  HGDIOBJ oldFont = SelectObject(display_, font);
  TEXTMETRICW metrics{};
  GetTextMetricsW(target, &metrics);
  // `pen` is the top of the line, whereas outlines are relative to the baseline; the ascent leads
  // from one to the other and is rotated with the text.
  POINT origin = Add(pen, Rotate(0, metrics.tmAscent));
  LONG advance = AdvanceWidth(target, character, index);

  UINT code = complex_ ? glyphs_[index] : character;
  UINT format = complex_ ? (GGO_NATIVE | GGO_GLYPH_INDEX) : GGO_NATIVE;
  GLYPHMETRICS glyph{};
  // The first call only asks for the size. A blank such as a space gives 0 and draws nothing, yet
  // its advance is still returned.
  DWORD size = GetGlyphOutlineW(display_, code, format, &glyph, 0, nullptr, &kIdentity);
  if (size != 0 && size != GDI_ERROR) {
    std::vector<BYTE> outline(size);
    if (GetGlyphOutlineW(display_, code, format, &glyph, size, outline.data(), &kIdentity) ==
        size) {
      std::vector<int> contours;
      std::vector<POINT> points;
      ConvertOutline(outline.data(), size, origin, &points, &contours);
      // Several contours go out in one call, so that the fill mode sees an inner contour together
      // with its outer one and leaves the hole open.
      if (contours.size() == 1)
        Polygon(target, points.data(), contours[0]);
      else if (!contours.empty())
        PolyPolygon(target, points.data(), contours.data(), static_cast<int>(contours.size()));
    }
  }
  SelectObject(display_, oldFont);
  DeleteObject(font);
  return Rotate(advance, 0);
}

// The buffer is a series of contours, each a header followed by curve records. `cb` counts the
// header and all its records, so it leads to the next contour.
void OutlineText::ConvertOutline(const BYTE* outline, DWORD size, POINT origin,
                                 std::vector<POINT>* points, std::vector<int>* contours) {
  for (DWORD at = 0; at + sizeof(TTPOLYGONHEADER) <= size;) {
    TTPOLYGONHEADER header;
    memcpy(&header, outline + at, sizeof header);
    // A `cb` below the header's size might never advance the loop, and one past the remaining
    // bytes would read outside the buffer; both end the conversion with the contours found so far.
    if (header.cb < sizeof header || header.cb > size - at) break;
    size_t first = points->size();
    POINT start = OutlinePoint(header.pfxStart, origin);
    POINT current = start;
    for (DWORD in = sizeof header; in + 4 <= header.cb;) {
      WORD type, count;
      memcpy(&type, outline + at + in, sizeof type);
      memcpy(&count, outline + at + in + 2, sizeof count);
      // Type and count take 4 bytes and each point 8, so a record of 3 points takes 28. A record
      // that overruns its contour ends only this inner loop, and the contour is closed with what
      // it has.
      DWORD bytes = 4 + count * sizeof(POINTFX);
      if (bytes > header.cb - in) break;
      const BYTE* data = outline + at + in + 4;
      if ((type == TT_PRIM_LINE || type == TT_PRIM_QSPLINE) && count > 0 && ReserveScratch(count)) {
        for (WORD point = 0; point < count; ++point) {
          POINTFX fixed;
          memcpy(&fixed, data + point * sizeof(POINTFX), sizeof fixed);
          scratch_[point] = OutlinePoint(fixed, origin);
        }
        if (type == TT_PRIM_LINE) {
          points->insert(points->end(), scratch_, scratch_ + count);
          // The next record starts where this one ends; for splines FlattenQSpline moves `current`
          // itself.
          current = scratch_[count - 1];
        } else {
          FlattenQSpline(current, scratch_, count, points);
        }
      }
      in += bytes;
    }
    // The contour closes on its start point, then its first point again.
    POINT firstAppended = points->size() > first ? (*points)[first] : start;
    // The start point was not added at the beginning. A contour from S through A, B, C is
    // therefore stored as A, B, C, S, A, which includes the edge from S to A.
    points->push_back(start);
    points->push_back(firstAppended);
    contours->push_back(static_cast<int>(points->size() - first));
    at += header.cb;
  }
}

// Neighbouring control points imply a curve point halfway between them. Controls c0, c1, c2 give
// two curves: c0 with the midpoint of c0 and c1 as its end, then c1 ending on c2.
void OutlineText::FlattenQSpline(POINT& current, const POINT* controls, int count,
                                 std::vector<POINT>* points) {
  for (int at = 0; at + 1 < count; ++at) {
    POINT segment[2];
    segment[0] = controls[at];
    if (at + 2 == count)
      segment[1] = controls[at + 1];
    else
      segment[1] = POINT{controls[at].x / 2 + controls[at + 1].x / 2,
                         controls[at].y / 2 + controls[at + 1].y / 2};
    FlattenBezier(current, 2, segment, 2, points);
  }
}

// Each curve starts at `current` and uses `degree` controls, the last being its end. `current`
// moves on to that end, so successive calls join up.
void OutlineText::FlattenBezier(POINT& current, int degree, const POINT* controls, int count,
                                std::vector<POINT>* points) {
  if (!curve_.Reserve(2 * (degree + 65))) return;
  for (int segment = 0; segment + degree <= count; segment += degree) {
    const POINT* control = controls + segment;
    int64_t dx = control[0].x - current.x, dy = control[0].y - current.y;
    // Steps grow with the distance to the first control: 100 pixels on a quadratic give 50 + 2 + 1
    // = 53. The added degree + 1 keeps the divisor `a` above zero for a curve of no length.
    LONG steps = static_cast<LONG>(IntegerSqrt(static_cast<uint64_t>(dx * dx + dy * dy)) / 2) +
                 degree + 1;
    // Must come before Points(), since growing replaces the array. At most steps + 1 points are
    // kept, which fits.
    if (!curve_.Reserve(2 * (steps + degree + 2))) return;
    POINT* kept = curve_.Points();
    size_t keptCount = 0;
    POINT previous = current;
    for (LONG k = 0; k <= steps; ++k) {
      // De Casteljau's steps on integers: p <- (b p + c q + a / 2) / a.
      int64_t a = steps, b = steps - k, c = k;
      // Holds the start and all controls, so `degree` may be at most 7.
      int64_t x[8], y[8];
      x[0] = current.x;
      y[0] = current.y;
      for (int at = 0; at < degree; ++at) {
        x[at + 1] = control[at].x;
        y[at + 1] = control[at].y;
      }
      for (int level = degree; level > 0; --level)
        for (int at = 0; at < level; ++at) {
          // Adding a / 2 rounds positive values to the nearest: between 0 and 10, step 1 of 4
          // gives (10 + 2) / 4 = 3. Ascending order allows the update in place, as each entry is
          // read before it is overwritten.
          x[at] = (b * x[at] + c * x[at + 1] + a / 2) / a;
          y[at] = (b * y[at] + c * y[at + 1] + a / 2) / a;
        }
      POINT point = {static_cast<LONG>(x[0]), static_cast<LONG>(y[0])};
      // Drops points that fall on the same pixel as the one before, including the curve's start,
      // which the previous segment already supplied.
      if (point.x == previous.x && point.y == previous.y) continue;
      kept[keptCount++] = point;
      previous = point;
    }
    points->insert(points->end(), kept, kept + keptCount);
    current = control[degree - 1];
  }
}

// The whole line is recorded as a path on `display_`, read back as points and replayed on
// `target`, so the target itself receives only lines and curves.
POINT OutlineText::DrawTextPath(HDC target, POINT start, LPCWSTR text, int length) {
  HFONT font = CreateFontIndirectW(&font_);
  HGDIOBJ oldFont = SelectObject(display_, font);
  // In opaque mode the recorded path would also take in the text's background box.
  int oldMode = SetBkMode(display_, TRANSPARENT);
  BeginPath(display_);
  ExtTextOutW(display_, start.x, start.y, 0, nullptr, text, static_cast<UINT>(length), nullptr);
  EndPath(display_);
  SetBkMode(display_, oldMode);
  SelectObject(display_, oldFont);
  DeleteObject(font);

  // With a size of 0 GetPath returns the number of points, or -1 on failure; blank text may leave
  // none.
  int count = GetPath(display_, nullptr, nullptr, 0);
  if (count <= 0) return POINT{0, 0};
  std::vector<POINT> points(count);
  std::vector<BYTE> types(count);
  if (GetPath(display_, points.data(), types.data(), count) != count) return POINT{0, 0};
  POINT figureStart = {0, 0};
  for (int at = 0; at < count;) {
    BYTE kind = types[at] & ~PT_CLOSEFIGURE;
    int end = at;
    bool close = false;
    // Gathers points of one kind and stops after a point that closes its figure. The first point
    // always matches, so every pass advances. Types move, line, line, line with close make two
    // runs, of 1 and 3 points.
    while (end < count && (types[end] & ~PT_CLOSEFIGURE) == kind && !close)
      close = (types[end++] & PT_CLOSEFIGURE) != 0;
    int run = end - at;
    if (kind == PT_MOVETO) {
      figureStart = points[end - 1];
      MoveToEx(target, figureStart.x, figureStart.y, nullptr);
    } else if (kind == PT_LINETO) {
      PolylineTo(target, &points[at], static_cast<DWORD>(run));
    } else if (kind == PT_BEZIERTO) {
      // PolyBezierTo needs three points for each curve, so the run is rounded up to a multiple of
      // 3 but held to the whole triples left in the array: a run of 4 with 5 left gives 3.
      int rounded = std::min((run + 2) / 3 * 3, (count - at) / 3 * 3);
      if (rounded > 0) PolyBezierTo(target, &points[at], static_cast<DWORD>(rounded));
    }
    if (close) {
      // CloseFigure works only inside an open path on the target; otherwise a line back to the
      // figure's start closes it.
      if (path_)
        CloseFigure(target);
      else
        LineTo(target, figureStart.x, figureStart.y);
    }
    at = end;
  }
  return POINT{0, 0};
}
