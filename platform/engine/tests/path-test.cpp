// Path objects (records, flags, bounds, engine paths), transform and floating-point objects, and
// the pixels of fills and strokes: each shape's spans drawn into a small grid of characters.
#include <gtest/gtest.h>
#include <windows.h>
#include <winddi.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <platform/engine-objects.h>

#include "engine/bitmap-private.h"
#include "engine/path-private.h"

namespace {

using namespace platform::engine;

POINTFIX Fix(LONG x, LONG y) { return {x * 16, y * 16}; }

// A path of polygons and polylines in whole pixels.
struct Shape {
  std::vector<POINTFIX> points;
  std::vector<BYTE> types;
  Shape& Move(LONG x, LONG y) { return Add(Fix(x, y), PT_MOVETO); }
  Shape& Line(LONG x, LONG y) { return Add(Fix(x, y), PT_LINETO); }
  // A Bezier curve to (x, y) in 28.4, with both controls there too.
  Shape& CurveTo(FIX x, FIX y) {
    for (int point = 0; point < 3; ++point) Add({x, y}, PT_BEZIERTO);
    return *this;
  }
  Shape& Close() {
    types.back() |= PT_CLOSEFIGURE;
    return *this;
  }
  Shape& Add(POINTFIX point, BYTE type) {
    points.push_back(point);
    types.push_back(type);
    return *this;
  }
  Shape& Rectangle(LONG left, LONG top, LONG right, LONG bottom) {
    return Move(left, top).Line(right, top).Line(right, bottom).Line(left, bottom).Close();
  }
};

// The spans as rows of '#' (covered) and '.', `width` by `height` pixels from (0, 0).
std::string Picture(std::vector<Span> spans, LONG width, LONG height) {
  std::vector<std::string> rows(height, std::string(width, '.'));
  for (const Span& span : spans)
    for (LONG x = span.left; x < span.right; ++x)
      if (span.y >= 0 && span.y < height && x >= 0 && x < width) rows[span.y][x] = '#';
  std::string picture;
  for (const std::string& row : rows) picture += row + "\n";
  return picture;
}

std::string Filled(const Shape& shape, bool winding, LONG width, LONG height) {
  PathObject path(shape.points, shape.types);
  Outline outline;
  outline.AddFigures(ReadFigures(path.Get()));
  std::vector<Span> spans;
  EXPECT_TRUE(outline.Fill({0, 0, width, height}, winding, &spans));
  return Picture(spans, width, height);
}

TEST(PathObject, RecordsFollowTheFiguresAndTheirRuns) {
  // A closed triangle, then an open figure of a line and a curve.
  std::vector<POINTFIX> points = {Fix(0, 0),   Fix(4, 0),   Fix(0, 4),   Fix(10, 10),
                                  Fix(12, 10), Fix(13, 11), Fix(14, 12), Fix(15, 10)};
  std::vector<BYTE> types = {PT_MOVETO,   PT_LINETO,  PT_LINETO | PT_CLOSEFIGURE,
                             PT_MOVETO,   PT_LINETO,  PT_BEZIERTO,
                             PT_BEZIERTO, PT_BEZIERTO};
  PathObject path(points, types);
  PATHOBJ* object = path.Get();
  EXPECT_EQ(object->fl, ULONG(PO_BEZIERS | PO_ALL_INTEGERS));
  EXPECT_EQ(object->cCurves, 5u);  // three lines with the closing one, a line, a curve

  struct Expected {
    FLONG flags;
    ULONG count;
    LONG firstX;
  } expected[] = {
      {PD_BEGINSUBPATH | PD_ENDSUBPATH | PD_CLOSEFIGURE, 3, 0},
      {PD_BEGINSUBPATH | PD_RESETSTYLE, 2, 10 * 16},
      {PD_BEZIERS | PD_ENDSUBPATH, 3, 13 * 16},
  };
  PATHOBJ_vEnumStart(object);
  for (size_t at = 0; at < std::size(expected); ++at) {
    PATHDATA data{};
    BOOL more = PATHOBJ_bEnum(object, &data);
    EXPECT_EQ(more, at + 1 < std::size(expected)) << at;
    EXPECT_EQ(data.flags, expected[at].flags) << at;
    ASSERT_EQ(data.count, expected[at].count) << at;
    EXPECT_EQ(data.pptfx[0].x, expected[at].firstX) << at;
  }
  PATHDATA after{};
  EXPECT_FALSE(PATHOBJ_bEnum(object, &after));
  EXPECT_EQ(after.count, 0u);
  // Enumeration starts again.
  PATHOBJ_vEnumStart(object);
  PATHDATA first{};
  EXPECT_TRUE(PATHOBJ_bEnum(object, &first));
  EXPECT_EQ(first.count, 3u);
}

TEST(PathObject, BoundsAndFlagsOfFractionalAndEmptyPaths) {
  PathObject path({{-8, 3}, {40, -20}, {17, 100}}, {PT_MOVETO, PT_LINETO, PT_LINETO});
  RECTFX bounds{};
  PATHOBJ_vGetBounds(path.Get(), &bounds);
  EXPECT_EQ(bounds.xLeft, -8);
  EXPECT_EQ(bounds.yTop, -20);
  EXPECT_EQ(bounds.xRight, 40);
  EXPECT_EQ(bounds.yBottom, 100);
  EXPECT_EQ(path.Get()->fl, 0u);  // no curves, not all whole pixels

  PathObject empty({}, {});
  PATHOBJ_vGetBounds(empty.Get(), &bounds);
  EXPECT_EQ(bounds.xLeft | bounds.yTop | bounds.xRight | bounds.yBottom, 0);
  PATHDATA data{};
  PATHOBJ_vEnumStart(empty.Get());
  EXPECT_FALSE(PATHOBJ_bEnum(empty.Get(), &data));
  EXPECT_EQ(data.count, 0u);
}

TEST(PathObject, AnIncompleteCurveIsReadAsLines) {
  PathObject path({Fix(0, 0), Fix(1, 1), Fix(2, 2)}, {PT_MOVETO, PT_BEZIERTO, PT_BEZIERTO});
  PATHDATA data{};
  PATHOBJ_vEnumStart(path.Get());
  EXPECT_FALSE(PATHOBJ_bEnum(path.Get(), &data));
  EXPECT_EQ(data.flags, ULONG(PD_BEGINSUBPATH | PD_ENDSUBPATH));
  EXPECT_EQ(data.count, 3u);
}

TEST(PathObject, EngineGivenPathsAreFreedByEngDeletePathOnly) {
  PATHOBJ* made = GiveOutPath(std::make_unique<PathObject>(
      std::vector<POINTFIX>{Fix(1, 1), Fix(3, 3)}, std::vector<BYTE>{PT_MOVETO, PT_LINETO}));
  RECTFX bounds{};
  PATHOBJ_vGetBounds(made, &bounds);
  EXPECT_EQ(bounds.xRight, 48);
  EngDeletePath(made);
  // A builder's path is not the engine's to free: deleting it leaves it usable.
  PathObject own({Fix(0, 0), Fix(2, 0)}, {PT_MOVETO, PT_LINETO});
  EngDeletePath(own.Get());
  EngDeletePath(nullptr);
  PATHOBJ_vGetBounds(own.Get(), &bounds);
  EXPECT_EQ(bounds.xRight, 32);
}

TEST(TransformObject, KindsAndPointsThroughTheTransformAndItsInverse) {
  struct Case {
    XFORML form;
    ULONG kind;
  } kinds[] = {{{1, 0, 0, 1, 0, 0}, GX_IDENTITY},
               {{1, 0, 0, 1, 5, 0}, GX_OFFSET},
               {{2, 0, 0, 3, 0, 0}, GX_SCALE},
               {{0, 1, -1, 0, 0, 0}, GX_GENERAL}};
  for (const Case& test : kinds) {
    TransformObject transform(test.form);
    XFORML read{};
    EXPECT_EQ(XFORMOBJ_iGetXform(transform.Get(), &read), test.kind);
    EXPECT_EQ(memcmp(&read, &test.form, sizeof read), 0);
  }

  TransformObject transform({2, 0, 0.5f, 3, 10, -4});  // x' = 2x + 0.5y + 10, y' = 3y - 4
  POINTL points[2] = {{1, 2}, {-3, 0}};
  ASSERT_TRUE(XFORMOBJ_bApplyXform(transform.Get(), XF_LTOL, 2, points, points));
  EXPECT_EQ(points[0].x, 13);
  EXPECT_EQ(points[0].y, 2);
  EXPECT_EQ(points[1].x, 4);
  EXPECT_EQ(points[1].y, -4);
  ASSERT_TRUE(XFORMOBJ_bApplyXform(transform.Get(), XF_INV_LTOL, 2, points, points));
  EXPECT_EQ(points[0].x, 1);
  EXPECT_EQ(points[0].y, 2);
  POINTL in = {1, 1};
  POINTFIX fixed{};
  ASSERT_TRUE(XFORMOBJ_bApplyXform(transform.Get(), XF_LTOFX, 1, &in, &fixed));
  EXPECT_EQ(fixed.x, 200);  // 12.5 pixels
  EXPECT_EQ(fixed.y, -16);
  POINTL back{};
  ASSERT_TRUE(XFORMOBJ_bApplyXform(transform.Get(), XF_INV_FXTOL, 1, &fixed, &back));
  EXPECT_EQ(back.x, 1);
  EXPECT_EQ(back.y, 1);

  TransformObject flat({1, 1, 1, 1, 0, 0});
  EXPECT_FALSE(XFORMOBJ_bApplyXform(flat.Get(), XF_INV_LTOL, 1, &in, &back));
  TransformObject huge({1e9f, 0, 0, 1, 0, 0});
  POINTL far = {100, 0};
  EXPECT_FALSE(XFORMOBJ_bApplyXform(huge.Get(), XF_LTOL, 1, &far, &far));
  EXPECT_FALSE(XFORMOBJ_bApplyXform(transform.Get(), 7, 1, &in, &back));
}

TEST(FloatObject, ArithmeticAndConversions) {
  FLOATOBJ value;
  FLOATOBJ_SetLong(&value, 7);
  FLOATOBJ_MulFloat(&value, 0.5f);
  FLOATOBJ_AddLong(&value, 1);
  EXPECT_TRUE(FLOATOBJ_GreaterThanLong(&value, 4));
  EXPECT_TRUE(FLOATOBJ_LessThanLong(&value, 5));
  LONG bits = FLOATOBJ_GetFloat(&value);
  FLOATL single;
  memcpy(&single, &bits, sizeof single);
  EXPECT_EQ(single, 4.5f);
  struct {
    FLOATL given;
    LONG expected;
  } conversions[] = {{4.5f, 4},
                     {5.5f, 6},
                     {-2.5f, -2},
                     {2.4f, 2},
                     {-2.6f, -3},
                     {3e10f, 0x7FFFFFFF},
                     {-3e10f, LONG(0x80000000)}};
  for (const auto& test : conversions) {
    FLOATOBJ_SetFloat(&value, test.given);
    EXPECT_EQ(FLOATOBJ_GetLong(&value), test.expected) << test.given;
  }
}

TEST(PathFill, RectanglesCoverTheirPixelsWithoutTheRightAndBottomEdges) {
  EXPECT_EQ(Filled(Shape().Rectangle(1, 1, 4, 3), true, 6, 4),
            "......\n"
            ".###..\n"
            ".###..\n"
            "......\n");
  // Edges halving pixels: from x = 0.5 to 2.5 the left edge's pixel goes to the shape, the
  // right edge's does not.
  Shape half;
  half.Add({8, 0}, PT_MOVETO).Add({40, 0}, PT_LINETO).Add({40, 32}, PT_LINETO);
  half.Add({8, 32}, PT_LINETO | PT_CLOSEFIGURE);
  EXPECT_EQ(Filled(half, true, 4, 3),
            "##..\n"
            "##..\n"
            "....\n");
}

TEST(PathFill, WindingAndAlternateRules) {
  // Two overlapping squares drawn the same way round: the overlap is inside by winding only.
  Shape same;
  same.Rectangle(0, 0, 4, 4).Rectangle(2, 2, 6, 6);
  EXPECT_EQ(Filled(same, true, 6, 6),
            "####..\n"
            "####..\n"
            "######\n"
            "######\n"
            "..####\n"
            "..####\n");
  EXPECT_EQ(Filled(same, false, 6, 6),
            "####..\n"
            "####..\n"
            "##..##\n"
            "##..##\n"
            "..####\n"
            "..####\n");
  // Drawn the other way round, the overlap is outside by both rules.
  Shape opposite;
  opposite.Rectangle(0, 0, 4, 4).Move(2, 2).Line(2, 6).Line(6, 6).Line(6, 2).Close();
  EXPECT_EQ(Filled(opposite, true, 6, 6), Filled(same, false, 6, 6));
}

TEST(PathFill, ATriangleAndAnAreaThatCutsIt) {
  Shape triangle;
  triangle.Move(0, 0).Line(8, 0).Line(0, 8).Close();
  // The pixels the long edge halves lie above it, outside.
  EXPECT_EQ(Filled(triangle, true, 8, 8),
            "#######.\n"
            "######..\n"
            "#####...\n"
            "####....\n"
            "###.....\n"
            "##......\n"
            "#.......\n"
            "........\n");
  PathObject path(triangle.points, triangle.types);
  Outline outline;
  outline.AddFigures(ReadFigures(path.Get()));
  std::vector<Span> spans;
  ASSERT_TRUE(outline.Fill({2, 1, 5, 3}, true, &spans));
  EXPECT_EQ(Picture(spans, 8, 4),
            "........\n"
            "..###...\n"
            "..###...\n"
            "........\n");
}

std::string Cosmetic(const Shape& shape, LINEATTRS line, StyleSteps steps, LONG width, LONG height,
                     LINEATTRS* after = nullptr) {
  PathObject path(shape.points, shape.types);
  std::vector<Span> spans;
  CosmeticStroke(ReadFigures(path.Get()), &line, steps, RECTL{0, 0, width, height}, &spans);
  if (after) *after = line;
  return Picture(spans, width, height);
}

// Cosmetic styling of dash 2, gap 1 style steps, in attributes pointing at `style`.
LINEATTRS DashTwoGapOne(FLOAT_LONG (&style)[2]) {
  style[0].l = 2;
  style[1].l = 1;
  LINEATTRS dashed{};
  dashed.fl = LA_STYLED;
  dashed.cstyle = 2;
  dashed.pstyle = style;
  return dashed;
}

TEST(CosmeticLine, SolidLinesLeaveOutTheirLastPixel) {
  Shape lines;
  lines.Move(0, 0).Line(5, 0).Line(5, 3);
  // (5, 0) is the second line's first pixel.
  EXPECT_EQ(Cosmetic(lines, LINEATTRS{}, StyleSteps{}, 7, 4),
            "######.\n"
            ".....#.\n"
            ".....#.\n"
            ".......\n");
  // A diagonal and a shallow line: halves round towards larger coordinates.
  Shape slopes;
  slopes.Move(0, 0).Line(3, 3).Move(0, 4).Line(6, 5);
  EXPECT_EQ(Cosmetic(slopes, LINEATTRS{}, StyleSteps{}, 7, 6),
            "#......\n"
            ".#.....\n"
            "..#....\n"
            ".......\n"
            "###....\n"
            "...###.\n");
  // A closed figure draws every corner once.
  Shape box;
  box.Rectangle(0, 0, 3, 2);
  EXPECT_EQ(Cosmetic(box, LINEATTRS{}, StyleSteps{}, 5, 4),
            "####.\n"
            "#..#.\n"
            "####.\n"
            ".....\n");
}

TEST(CosmeticLine, StylesAlternateAndDashesInStyleSteps) {
  Shape line;
  line.Move(0, 0).Line(12, 0);
  LINEATTRS alternate{};
  alternate.fl = LA_ALTERNATE;
  EXPECT_EQ(Cosmetic(line, alternate, StyleSteps{}, 12, 1), "#.#.#.#.#.#.\n");

  // Dash 2, gap 1 style steps; three pixels make a style step along x.
  FLOAT_LONG style[2];
  LINEATTRS dashed = DashTwoGapOne(style);
  LINEATTRS after{};
  EXPECT_EQ(Cosmetic(line, dashed, StyleSteps{1, 1, 3}, 12, 1, &after), "######...###\n");
  // Twelve pixels are four steps: one into the next round of the style.
  EXPECT_EQ(after.elStyleState.l, 1 << 16);
  // Starting with a gap, and from the state the last call left.
  dashed.fl = LA_STYLED | LA_STARTGAP;
  EXPECT_EQ(Cosmetic(line, dashed, StyleSteps{1, 1, 3}, 12, 1), "......###...\n");
  dashed.fl = LA_STYLED;
  dashed.elStyleState = after.elStyleState;
  EXPECT_EQ(Cosmetic(line, dashed, StyleSteps{1, 1, 3}, 12, 1), "###...######\n");
  // An odd count repeats with dashes and gaps swapped.
  LINEATTRS odd{};
  odd.fl = LA_STYLED;
  odd.cstyle = 1;
  odd.pstyle = style;
  EXPECT_EQ(Cosmetic(line, odd, StyleSteps{}, 12, 1), "##..##..##..\n");
}

TEST(CosmeticLine, PixelsBeyondTheAreaAreSteppedOverForTheStyle) {
  // Dash 2, gap 1 style steps of three pixels, on lines that run far beyond a 12 by 3 area:
  // the pixels inside, and the style state after, are as if every pixel had been drawn.
  FLOAT_LONG style[2];
  LINEATTRS dashed = DashTwoGapOne(style);
  const RECTL kArea{0, 0, 12, 3};
  struct Case {
    const char* name;
    Shape lines;
  };
  const Case kCases[] = {
      {"rightwards from far left", Shape().Move(-9000, 1).Line(9000, 1)},
      {"leftwards from far right", Shape().Move(9000, 1).Line(-9000, 1)},
      {"steep, crossing the area", Shape().Move(4, -9000).Line(8, 9000)},
      {"wholly outside", Shape().Move(-9000, 2).Line(-10, 2).Line(-10, 2000)},
  };
  for (const Case& test : kCases) {
    SCOPED_TRACE(test.name);
    PathObject path(test.lines.points, test.lines.types);
    LINEATTRS clipped = dashed, whole = dashed;
    std::vector<Span> inArea, everywhere;
    CosmeticStroke(ReadFigures(path.Get()), &clipped, StyleSteps{1, 1, 3}, kArea, &inArea);
    CosmeticStroke(ReadFigures(path.Get()), &whole, StyleSteps{1, 1, 3},
                   RECTL{-20000, -20000, 20000, 20000}, &everywhere);
    EXPECT_EQ(Picture(inArea, 12, 3), Picture(everywhere, 12, 3));
    EXPECT_EQ(clipped.elStyleState.l, whole.elStyleState.l);
    for (const Span& span : inArea) {
      EXPECT_GE(span.left, kArea.left);
      EXPECT_LE(span.right, kArea.right);
    }
  }
}

// A geometric line's attributes: its width, join and cap, and a dash pattern if it has one (the
// pattern is referred to, not copied).
LINEATTRS GeometricLineAttributes(FLOATL width, ULONG join, ULONG cap,
                                  std::vector<FLOAT_LONG>& style) {
  LINEATTRS line{};
  line.fl = LA_GEOMETRIC | (style.empty() ? 0 : LA_STYLED);
  line.iJoin = join;
  line.iEndCap = cap;
  line.elWidth.e = width;
  line.eMiterLimit = 10;
  line.cstyle = static_cast<ULONG>(style.size());
  line.pstyle = style.empty() ? nullptr : style.data();
  return line;
}

std::string Wide(const Shape& shape, FLOATL width, ULONG join, ULONG cap, LONG size,
                 XFORMOBJ* transform = nullptr, std::vector<FLOAT_LONG> style = {}) {
  PathObject path(shape.points, shape.types);
  LINEATTRS line = GeometricLineAttributes(width, join, cap, style);
  std::vector<Outline> outlines;
  EXPECT_TRUE(GeometricStroke(ReadFigures(path.Get()), transform, line, &outlines));
  std::vector<Span> spans;
  for (const Outline& outline : outlines)
    EXPECT_TRUE(outline.Fill({0, 0, size, size}, true, &spans));
  return Picture(spans, size, size);
}

TEST(GeometricLine, CapsOfAWideLine) {
  Shape line;
  line.Move(2, 4).Line(6, 4);
  EXPECT_EQ(Wide(line, 4, JOIN_MITER, ENDCAP_BUTT, 9),
            ".........\n"
            ".........\n"
            "..####...\n"
            "..####...\n"
            "..####...\n"
            "..####...\n"
            ".........\n"
            ".........\n"
            ".........\n");
  EXPECT_EQ(Wide(line, 4, JOIN_MITER, ENDCAP_SQUARE, 9),
            ".........\n"
            ".........\n"
            "########.\n"
            "########.\n"
            "########.\n"
            "########.\n"
            ".........\n"
            ".........\n"
            ".........\n");
  std::string round = Wide(line, 4, JOIN_ROUND, ENDCAP_ROUND, 9);
  EXPECT_EQ(round,
            ".........\n"
            ".........\n"
            ".######..\n"
            "########.\n"
            "########.\n"
            ".######..\n"
            ".........\n"
            ".........\n"
            ".........\n");
}

TEST(GeometricLine, JoinsOfACorner) {
  Shape corner;
  corner.Move(1, 8).Line(8, 8).Line(8, 1);
  std::string miter = Wide(corner, 4, JOIN_MITER, ENDCAP_BUTT, 12);
  std::string bevel = Wide(corner, 4, JOIN_BEVEL, ENDCAP_BUTT, 12);
  std::string round = Wide(corner, 4, JOIN_ROUND, ENDCAP_BUTT, 12);
  EXPECT_EQ(miter,
            "............\n"
            "......####..\n"
            "......####..\n"
            "......####..\n"
            "......####..\n"
            "......####..\n"
            ".#########..\n"
            ".#########..\n"
            ".#########..\n"
            ".#########..\n"
            "............\n"
            "............\n");
  // The bevel cuts the outer corner off, the round join lies between.
  EXPECT_EQ(bevel.substr(13 * 9, 12), ".#######....");
  EXPECT_EQ(round.substr(13 * 9, 12), ".########...");
  EXPECT_EQ(miter.substr(13 * 9, 12), ".#########..");
}

TEST(GeometricLine, WidthIsInWorldUnitsAndDashesToo) {
  Shape line;
  line.Move(0, 4).Line(12, 4);
  // Two world units at twice the scale: four pixels.
  TransformObject twice({2, 0, 0, 2, 0, 0});
  EXPECT_EQ(Wide(line, 2, JOIN_MITER, ENDCAP_BUTT, 12, twice.Get()),
            Wide(line, 4, JOIN_MITER, ENDCAP_BUTT, 12));
  std::vector<FLOAT_LONG> style(2);
  style[0].e = 1.5f;  // world units: three pixels at twice the scale
  style[1].e = 1.5f;
  std::string dashed = Wide(line, 2, JOIN_MITER, ENDCAP_BUTT, 12, twice.Get(), style);
  EXPECT_EQ(dashed.substr(13 * 4, 12), "###...###...");
}

TEST(GeometricLine, FiguresOfAlmostNoLengthAreStrokedAsTheirDots) {
  // A wide round pen on a figure that moves a sixteenth of a pixel, as curves and as lines,
  // open and closed, makes the pen's dot; a figure that does not move at all is not stroked.
  // FreeType's stroker read through a null pointer on such short curves.
  const FIX kCentre = 6 * 16;
  struct Case {
    const char* name;
    Shape figure;
    bool dot;
  };
  Shape openCurve, closedCurve, closedLines, still;
  openCurve.Add({kCentre, kCentre}, PT_MOVETO).CurveTo(kCentre, kCentre + 1);
  closedCurve.Add({kCentre, kCentre}, PT_MOVETO)
      .CurveTo(kCentre, kCentre + 1)
      .CurveTo(kCentre, kCentre)
      .Close();
  closedLines.Add({kCentre, kCentre}, PT_MOVETO)
      .Add({kCentre, kCentre + 1}, PT_LINETO)
      .Add({kCentre, kCentre + 1}, PT_LINETO)
      .Add({kCentre, kCentre}, PT_LINETO)
      .Close();
  still.Add({kCentre, kCentre}, PT_MOVETO).CurveTo(kCentre, kCentre).Close();
  const Case kCases[] = {
      {"an open curve", openCurve, true},
      {"a closed curve there and back", closedCurve, true},
      {"closed lines with a repeated point", closedLines, true},
      {"a curve that does not move", still, false},
  };
  const std::string kDot =
      "............\n"
      "............\n"
      "............\n"
      "............\n"
      ".....##.....\n"
      "....####....\n"
      "....####....\n"
      ".....##.....\n"
      "............\n"
      "............\n"
      "............\n"
      "............\n";
  for (const Case& test : kCases) {
    SCOPED_TRACE(test.name);
    EXPECT_EQ(Wide(test.figure, 4, JOIN_ROUND, ENDCAP_ROUND, 12),
              test.dot ? kDot : Picture({}, 12, 12));
  }
}

// The pixels of a geometric line in a `size` square area, stroked as the engine draws it (with
// the area it shows in) and as a widening makes it (with no area): the two must agree. The
// outline points of each are counted.
struct Stroked {
  std::string shown, whole;
  size_t shownPoints = 0, wholePoints = 0;
};
Stroked StrokedBothWays(const Shape& shape, FLOATL width, ULONG join, ULONG cap, LONG size,
                        std::vector<FLOAT_LONG> style = {}) {
  PathObject path(shape.points, shape.types);
  LINEATTRS line = GeometricLineAttributes(width, join, cap, style);
  const RECTL area{0, 0, size, size};
  Stroked stroked;
  for (bool shown : {true, false}) {
    std::vector<Outline> outlines;
    EXPECT_TRUE(GeometricStroke(ReadFigures(path.Get()), nullptr, line, &outlines,
                                shown ? &area : nullptr));
    std::vector<Span> spans;
    size_t points = 0;
    for (const Outline& outline : outlines) {
      EXPECT_TRUE(outline.Fill(area, true, &spans));
      points += outline.Points();
    }
    (shown ? stroked.shown : stroked.whole) = Picture(spans, size, size);
    (shown ? stroked.shownPoints : stroked.wholePoints) = points;
  }
  return stroked;
}

// A Bezier curve from the last point through two controls to (x, y), in whole pixels.
Shape& Curve(Shape& shape, LONG x1, LONG y1, LONG x2, LONG y2, LONG x, LONG y) {
  return shape.Add(Fix(x1, y1), PT_BEZIERTO)
      .Add(Fix(x2, y2), PT_BEZIERTO)
      .Add(Fix(x, y), PT_BEZIERTO);
}

TEST(GeometricLine, PartsFarOffTheAreaAreLeftOutWithoutChangingItsPixels) {
  // Lines that cross a 12 pixel area and go on far beyond it, through curves a million pixels
  // long; a dashed one whose first segment, far off, is a whole number of its patterns long,
  // so that its dashes in the area start as they would there.
  Shape crossing, excursion, dashed, twoFigures;
  crossing.Move(-20, 6).Line(30, 6);
  Curve(crossing, 900000, -900000, 900000, 900000, -900000, 6).Line(-20, 6);
  excursion.Move(2, 2).Line(10, 2).Line(10, 10);
  Curve(excursion, 1000000, 1000000, -1000000, 1000000, 2, 10).Close();
  dashed.Move(-3000, -4000).Line(-3000, -1000).Line(12, 9);
  twoFigures.Move(3, 3).Line(9, 9);
  Curve(twoFigures.Move(-500000, -500000), 500000, -700000, 700000, 500000, -500000, -400000);
  std::vector<FLOAT_LONG> pattern(2);
  pattern[0].e = 2;
  pattern[1].e = 1;  // the first segment, 3000 pixels, is 1000 patterns
  struct Case {
    const char* name;
    Shape shape;
    ULONG join, cap;
    std::vector<FLOAT_LONG> style;
  };
  const Case kCases[] = {
      {"a line crossing the area, then a far loop back", crossing, JOIN_MITER, ENDCAP_BUTT, {}},
      {"a closed figure with a far curve", excursion, JOIN_ROUND, ENDCAP_ROUND, {}},
      {"a closed figure with a far curve, bevelled", excursion, JOIN_BEVEL, ENDCAP_SQUARE, {}},
      {"a dashed line from far off", dashed, JOIN_MITER, ENDCAP_BUTT, pattern},
      {"a line and a far curve of its own", twoFigures, JOIN_ROUND, ENDCAP_BUTT, {}},
  };
  for (const Case& test : kCases) {
    SCOPED_TRACE(test.name);
    Stroked stroked = StrokedBothWays(test.shape, 3, test.join, test.cap, 12, test.style);
    EXPECT_EQ(stroked.shown, stroked.whole);
    EXPECT_NE(stroked.shown, Picture({}, 12, 12));
    // The far curves are not outlined point by point.
    if (test.style.empty()) EXPECT_LT(stroked.shownPoints * 20, stroked.wholePoints);
  }
}

}  // namespace
