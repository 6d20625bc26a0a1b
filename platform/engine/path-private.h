// What the engine's path drawing shares: a path read into figures, the paths the engine itself
// hands out, outlines filled by FreeType into spans of pixels, and the painting of spans through
// a clip with a brush and a mix.
//
// Pixel rules: device pixel (x, y) is the unit square from (x, y) to (x + 1, y + 1). A filled
// shape covers a pixel when it covers at least half of the pixel's square, its edges taken as
// lying 1/64 pixel further up and left than they are, so that an edge halving a pixel gives
// the pixel to the shape right of or below it: the rectangle (0, 0)-(2, 2) covers exactly the
// four pixels 0..1 x 0..1, the one from (0.5, 0) to (2.5, 2) the same four.
#ifndef VELMAR_PLATFORM_ENGINE_PATH_PRIVATE_H
#define VELMAR_PLATFORM_ENGINE_PATH_PRIVATE_H

#include <windows.h>
#include <winddi.h>

#include <initializer_list>
#include <memory>
#include <vector>

#include <platform/engine-objects.h>

namespace platform::engine {

// One figure (subpath) of a path, in 28.4 device coordinates: its first point, then lines and
// cubic Bezier curves (three points each), as the path's records gave them.
struct Figure {
  std::vector<POINTFIX> points;
  std::vector<bool> curve;  // per point: a control or end point of a Bezier curve
  bool closed = false;      // PD_CLOSEFIGURE: joined back to the first point
  bool resetStyle = false;  // PD_RESETSTYLE: the line style starts afresh here
};

// Reads a path through PATHOBJ_vEnumStart and PATHOBJ_bEnum, so that any path object (the
// engine's, a clip's, a driver's own) can be drawn; the enumeration is left at its start.
std::vector<Figure> ReadFigures(PATHOBJ* path);

// A point in device pixels.
struct PointD {
  double x;
  double y;
};

// A box of device pixels, its edges included.
struct BoxD {
  double left;
  double top;
  double right;
  double bottom;
  // Whether the bounding box of the points lies wholly outside.
  bool Misses(std::initializer_list<PointD> points) const;
};

// A figure's points with its curves replaced by lines no farther than `tolerance` from them.
// With `kept`, a curve or part of a curve whose control points all lie outside that box is
// replaced by its chord: the curve, the chord and what lies between them are all outside the
// box, so the box's pixels of a fill or a stroke stay as they were, and a curve far off the
// drawing costs a line instead of thousands.
std::vector<PointD> FlattenFigure(const Figure& figure, double tolerance,
                                  const BoxD* kept = nullptr);

// Whether any figure has a Bezier curve.
bool HasCurves(const std::vector<Figure>& figures);

// The figures with their curves replaced by lines no farther than `tolerance` pixels from them.
std::vector<Figure> FlattenFigures(const std::vector<Figure>& figures, double tolerance);

// A path object of the figures moved by `offset` (28.4). Figures after the first restart the
// line style, as every path object's do.
std::unique_ptr<PathObject> PathFromFigures(const std::vector<Figure>& figures, POINTFIX offset);

// A run of pixels [left, right) of row y.
struct Span {
  LONG y;
  LONG left;
  LONG right;
};

// The clip's rectangles inside `area` (null or not DC_COMPLEX: the area itself).
std::vector<RECTL> ClipRectangles(CLIPOBJ* clip, const RECTL& area);

// The pixels a drawing may touch: the surface's, within the clip's bounds unless the clip is
// null or DC_TRIVIAL. May be empty.
RECTL DrawableArea(SURFOBJ* surface, CLIPOBJ* clip);

// The pixels of the spans (in any order, overlapping or not) inside the clip and the surface, as
// rectangles that do not overlap; empty when no pixel is left.
std::vector<RECTL> SpanRegion(SURFOBJ* surface, std::vector<Span> spans, CLIPOBJ* clip);

// The bounding box of rectangles (at least one).
RECTL RegionBounds(const std::vector<RECTL>& rectangles);

// Paints the spans (in any order, overlapping or not) inside the clip with the brush and mix
// through EngPaint, each pixel once. TRUE when there is nothing to paint.
BOOL PaintSpans(SURFOBJ* surface, std::vector<Span> spans, CLIPOBJ* clip, BRUSHOBJ* brush,
                POINTL* brushOrigin, MIX mix);

// Closed contours of lines and cubic curves in 26.6 device coordinates, filled by FreeType's
// outline rasteriser.
class Outline {
 public:
  void BeginContour();
  // A point with its FreeType tag (on the outline, or a conic or cubic control point).
  void Add(LONG x, LONG y, char tag);
  void LineTo(LONG x, LONG y);  // the first point of a contour is where it starts
  void CubicTo(LONG x1, LONG y1, LONG x2, LONG y2, LONG x3, LONG y3);
  size_t Points() const { return points_.size(); }
  // Every figure of a path, each closed.
  void AddFigures(const std::vector<Figure>& figures);
  bool Empty() const { return points_.empty(); }
  // Each contour as a closed figure of lines and cubic curves in 28.4 (conic arcs raised to
  // cubic curves), appended to `figures`.
  void AppendFigures(std::vector<Figure>* figures) const;

  // The spans of the covered pixels inside `area`, by the winding rule or the alternate rule;
  // false with the last error set when the outline cannot be rendered. With `keepThinParts`
  // (glyphs), a stem or bar thinner than a pixel that covers no pixel by half still keeps its
  // most covered pixel across, so that a thin apostrophe or serif does not vanish.
  bool Fill(const RECTL& area, bool winding, std::vector<Span>* spans,
            bool keepThinParts = false) const;

 private:
  // The outline flattened and cut to the box FreeType's rasteriser takes around the area.
  Outline CutToGuard(const RECTL& area) const;

  std::vector<POINTL> points_;
  std::vector<char> tags_;
  std::vector<size_t> contourEnds_;  // one past the last point of each contour
};

// The style steps of the device a surface belongs to (GDIINFO's xStyleStep, yStyleStep and
// denStyleStep); 1, 1 and 1 for a surface of no device or a device that gives none.
struct StyleSteps {
  LONG x = 1;
  LONG y = 1;
  LONG denominator = 1;
};
StyleSteps SurfaceStyleSteps(SURFOBJ* surface);

// The pixels of cosmetic lines one pixel wide along the figures, styled by the line attributes
// (LA_ALTERNATE, or LA_STYLED with its style array in style steps); the final style state is
// written back to the attributes so that a following call continues the style. Pixels are set
// within `area` only; an empty area only advances the style.
void CosmeticStroke(const std::vector<Figure>& figures, LINEATTRS* line, StyleSteps steps,
                    const RECTL& area, std::vector<Span>* spans);

// The outlines of geometric wide lines along the figures (FreeType's stroker): width, joins,
// caps, miter limit and dashes in world units, mapped to the device by the transform (null: the
// identity). The lines cover what the union of the outlines covers, each filled by the winding
// rule. With `visible`, the device pixels that are drawn, the parts of the lines whose outline
// cannot reach them are left out. False with the last error set when the lines cannot be
// outlined.
bool GeometricStroke(const std::vector<Figure>& figures, XFORMOBJ* transform, const LINEATTRS& line,
                     std::vector<Outline>* outlines, const RECTL* visible = nullptr);

// The pixels the engine's own drawing of the figures covers inside the surface and the clip's
// bounds (not yet cut by a complex clip): a fill by the rule of the fill options, a stroke by
// the line attributes (a cosmetic stroke writes its final style state back to them). False
// with the last error set when they cannot be computed.
bool FillSpans(SURFOBJ* surface, const std::vector<Figure>& figures, CLIPOBJ* clip, FLONG options,
               std::vector<Span>* spans);
bool StrokeSpans(SURFOBJ* surface, const std::vector<Figure>& figures, CLIPOBJ* clip,
                 XFORMOBJ* transform, LINEATTRS* line, std::vector<Span>* spans);

// Geometric lines along the figures widened into the closed figures of their outline, which
// cover the lines' pixels when filled by the winding rule. False with the last error set when
// the lines cannot be outlined.
bool WidenFigures(const std::vector<Figure>& figures, XFORMOBJ* transform, const LINEATTRS& line,
                  std::vector<Figure>* widened);

}  // namespace platform::engine

#endif
