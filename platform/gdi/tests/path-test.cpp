// Paths as GDI records them: figures of lines and curves in device units read back in logical
// ones, Rectangle's edges in each graphics mode, the curves of Ellipse, RoundRect and the arcs in
// each arc direction, moves and closed figures, PolyDraw's figures, flattened and widened paths,
// and the path calls' order.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

class Paths : public ::testing::Test {
 protected:
  void SetUp() override {
    dc = CreateCompatibleDC(nullptr);
    ASSERT_NE(dc, nullptr);
  }
  void TearDown() override { DeleteDC(dc); }
  // The closed path as "type x,y" entries: M move, L line, B curve, a trailing 'c' closes.
  std::string Read() {
    int count = GetPath(dc, nullptr, nullptr, 0);
    if (count < 0) return "none";
    std::vector<POINT> points(static_cast<size_t>(count));
    std::vector<BYTE> types(static_cast<size_t>(count));
    if (count && GetPath(dc, points.data(), types.data(), count) != count) return "failed";
    std::string text;
    for (int at = 0; at < count; ++at) {
      BYTE type = types[at] & ~PT_CLOSEFIGURE;
      text += type == PT_MOVETO ? "M" : type == PT_LINETO ? "L" : "B";
      text += std::to_string(points[at].x) + "," + std::to_string(points[at].y);
      if (types[at] & PT_CLOSEFIGURE) text += "c";
      text += " ";
    }
    return text;
  }
  HDC dc = nullptr;
};

TEST_F(Paths, LinesContinueTheirFigureAndMovesStartNewOnes) {
  ASSERT_TRUE(BeginPath(dc));
  MoveToEx(dc, 1, 1, nullptr);
  LineTo(dc, 5, 1);
  LineTo(dc, 5, 4);
  EXPECT_TRUE(CloseFigure(dc));
  MoveToEx(dc, 9, 9, nullptr);
  MoveToEx(dc, 7, 7, nullptr);  // a move after a move replaces it
  POINT points[2] = {{8, 7}, {8, 8}};
  PolylineTo(dc, points, 2);
  ASSERT_TRUE(EndPath(dc));
  EXPECT_EQ(Read(), "M1,1 L5,1 L5,4c M7,7 L8,7 L8,8 ");
}

TEST_F(Paths, RectangleLeavesOutTheRightAndBottomEdgeOnlyInTheCompatibleMode) {
  BeginPath(dc);
  Rectangle(dc, 6, 5, 1, 1);  // corners in any order
  EndPath(dc);
  EXPECT_EQ(Read(), "M1,1 L5,1 L5,4 L1,4c ");
  SetGraphicsMode(dc, GM_ADVANCED);
  BeginPath(dc);
  Rectangle(dc, 1, 1, 6, 5);
  EndPath(dc);
  EXPECT_EQ(Read(), "M1,1 L6,1 L6,5 L1,5c ");
}

TEST_F(Paths, EllipsesAreFourCurvesFromTheRightmostPoint) {
  BeginPath(dc);
  Ellipse(dc, 0, 0, 9, 5);  // device box 0..8 x 0..4: centre (4, 2)
  EndPath(dc);
  EXPECT_EQ(Read(), "M8,2 B8,1 B6,0 B4,0 B2,0 B0,1 B0,2 B0,3 B2,4 B4,4 B6,4 B8,3 B8,2c ");
}

// The box 0..9 is the device box 0..8: centre (4, 4), radius 4; the rays through (9, 4) and
// (4, 0) cut it at its rightmost and topmost points.
TEST_F(Paths, ArcsChordsAndPiesFollowTheArcDirection) {
  struct Case {
    const char* name;
    int direction;
    BOOL (*call)(HDC, int, int, int, int, int, int, int, int);
    const char* path;
  } cases[] = {
      {"arc", AD_COUNTERCLOCKWISE, Arc, "M8,4 B8,2 B6,0 B4,0 "},
      {"chord", AD_COUNTERCLOCKWISE, Chord, "M8,4 B8,2 B6,0 B4,0c "},
      {"pie", AD_COUNTERCLOCKWISE, Pie, "M8,4 B8,2 B6,0 B4,0 L4,4c "},
      {"clockwise arc", AD_CLOCKWISE, Arc, "M8,4 B8,6 B6,8 B4,8 B2,8 B0,6 B0,4 B0,2 B2,0 B4,0 "},
  };
  for (const Case& c : cases) {
    SetArcDirection(dc, c.direction);
    BeginPath(dc);
    EXPECT_TRUE(c.call(dc, 0, 0, 9, 9, 9, 4, 4, 0)) << c.name;
    EndPath(dc);
    EXPECT_EQ(Read(), c.path) << c.name;
  }
}

TEST_F(Paths, AnArcBetweenOneRayTwiceIsTheWholeEllipse) {
  BeginPath(dc);
  Arc(dc, 0, 0, 9, 9, 20, 4, 9, 4);
  EndPath(dc);
  std::string arc = Read();
  BeginPath(dc);
  Ellipse(dc, 0, 0, 9, 9);
  EndPath(dc);
  std::string ellipse = Read();
  EXPECT_EQ(arc + "c", ellipse.substr(0, ellipse.size() - 2) + " c") << arc;
}

TEST_F(Paths, EllipsesTurnWithTheArcDirection) {
  SetArcDirection(dc, AD_CLOCKWISE);
  BeginPath(dc);
  Ellipse(dc, 0, 0, 9, 9);
  EndPath(dc);
  EXPECT_EQ(Read(), "M8,4 B8,6 B6,8 B4,8 B2,8 B0,6 B0,4 B0,2 B2,0 B4,0 B6,0 B8,2 B8,4c ");
}

// ArcTo and AngleArc draw a line from the current position to the arc and move it to the end.
TEST_F(Paths, ArcToAndAngleArcContinueFromTheCurrentPosition) {
  BeginPath(dc);
  MoveToEx(dc, 0, 0, nullptr);
  EXPECT_TRUE(ArcTo(dc, 0, 0, 9, 9, 9, 4, 4, 0));
  EndPath(dc);
  EXPECT_EQ(Read(), "M0,0 L8,4 B8,2 B6,0 B4,0 ");
  POINT position;
  GetCurrentPositionEx(dc, &position);
  EXPECT_EQ(position.x, 4);
  EXPECT_EQ(position.y, 0);

  // AngleArc's centre and radius are logical, its angles counter-clockwise whatever the
  // arc direction.
  SetArcDirection(dc, AD_CLOCKWISE);
  BeginPath(dc);
  MoveToEx(dc, 0, 8, nullptr);
  EXPECT_TRUE(AngleArc(dc, 4, 4, 4, 0, 90));
  EndPath(dc);
  EXPECT_EQ(Read(), "M0,8 L8,4 B8,2 B6,0 B4,0 ");
  GetCurrentPositionEx(dc, &position);
  EXPECT_EQ(position.x, 4);
  EXPECT_EQ(position.y, 0);

  // A sweep of many turns ends where its remainder does, without a curve for every turn.
  BeginPath(dc);
  MoveToEx(dc, 8, 4, nullptr);
  EXPECT_TRUE(AngleArc(dc, 4, 4, 4, 0, 3600090.0f));
  EndPath(dc);
  EXPECT_EQ(GetPath(dc, nullptr, nullptr, 0), 2 + 5 * 3);  // the move, the line, five curves
  GetCurrentPositionEx(dc, &position);
  EXPECT_EQ(position.x, 4);
  EXPECT_EQ(position.y, 0);
}

TEST_F(Paths, ArcDirectionsRunAsThePageShowsThemUnderAMirroringTransform) {
  SetGraphicsMode(dc, GM_ADVANCED);
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowExtEx(dc, 1, 1, nullptr);
  SetViewportExtEx(dc, 1, -1, nullptr);  // y upwards
  SetViewportOrgEx(dc, 0, 8, nullptr);
  BeginPath(dc);
  Arc(dc, 0, 0, 8, 8, 8, 4, 4, 8);  // from the rightmost point to the one on the page's top
  EndPath(dc);
  EXPECT_EQ(Read(), "M8,4 B8,6 B6,8 B4,8 ");
}

TEST_F(Paths, RoundRectCornersFromNoneToTheWholeEllipse) {
  BeginPath(dc);
  RoundRect(dc, 0, 0, 9, 9, 0, 0);
  EndPath(dc);
  EXPECT_EQ(Read(), "M8,0 L0,0 L0,8 L8,8c ");
  BeginPath(dc);
  RoundRect(dc, 0, 0, 9, 9, 4, 4);
  EndPath(dc);
  EXPECT_EQ(Read(),
            "M8,2 B8,1 B7,0 B6,0 L2,0 B1,0 B0,1 B0,2 L0,6 B0,7 B1,8 B2,8 L6,8 B7,8 B8,7 B8,6c ");
  // A corner ellipse larger than the box is the box's ellipse.
  BeginPath(dc);
  RoundRect(dc, 0, 0, 9, 9, 100, 100);
  EndPath(dc);
  std::string rounded = Read();
  BeginPath(dc);
  Ellipse(dc, 0, 0, 9, 9);
  EndPath(dc);
  EXPECT_EQ(rounded, Read());
}

TEST_F(Paths, ShapesRefuseANullDC) {
  const struct {
    const char* name;
    BOOL result;
  } cases[] = {
      {"Arc", Arc(nullptr, 0, 0, 9, 9, 9, 4, 4, 0)},
      {"ArcTo", ArcTo(nullptr, 0, 0, 9, 9, 9, 4, 4, 0)},
      {"Chord", Chord(nullptr, 0, 0, 9, 9, 9, 4, 4, 0)},
      {"Pie", Pie(nullptr, 0, 0, 9, 9, 9, 4, 4, 0)},
      {"RoundRect", RoundRect(nullptr, 0, 0, 9, 9, 2, 2)},
      {"AngleArc", AngleArc(nullptr, 4, 4, 4, 0, 90)},
  };
  for (const auto& c : cases) EXPECT_FALSE(c.result) << c.name;
  SetLastError(0);
  EXPECT_FALSE(Pie(nullptr, 0, 0, 9, 9, 9, 4, 4, 0));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
  // A radius beyond LONG's range.
  EXPECT_FALSE(AngleArc(dc, 4, 4, 0x80000000u, 0, 90));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

TEST_F(Paths, PathsAreInDeviceUnitsAndReadBackInLogicalOnes) {
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowExtEx(dc, 2, 2, nullptr);  // half a pixel per unit
  BeginPath(dc);
  MoveToEx(dc, 0, 0, nullptr);
  LineTo(dc, 3, 3);  // device 1.5 keeps its half in 28.4
  EndPath(dc);
  EXPECT_EQ(Read(), "M0,0 L3,3 ");
}

TEST_F(Paths, PathCallsNeedTheirOrder) {
  EXPECT_FALSE(EndPath(dc));
  EXPECT_FALSE(StrokePath(dc));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_CAN_NOT_COMPLETE));
  EXPECT_EQ(GetPath(dc, nullptr, nullptr, 0), -1);
  BeginPath(dc);
  EXPECT_FALSE(CloseFigure(dc));  // nothing to close yet
  EXPECT_FALSE(FillPath(dc));     // still open
  LineTo(dc, 2, 2);
  EndPath(dc);
  POINT point;
  BYTE type;
  EXPECT_EQ(GetPath(dc, &point, &type, 1), -1);  // too small for both points
  // A saved state keeps its path.
  EXPECT_EQ(SaveDC(dc), 1);
  EXPECT_TRUE(AbortPath(dc));
  EXPECT_EQ(GetPath(dc, nullptr, nullptr, 0), -1);
  EXPECT_TRUE(RestoreDC(dc, -1));
  EXPECT_EQ(GetPath(dc, nullptr, nullptr, 0), 2);
  EXPECT_FALSE(SelectClipPath(dc, 0));
  // Shapes and lines with too few points are refused.
  POINT one[1] = {{0, 0}};
  EXPECT_FALSE(Polyline(dc, one, 1));
  EXPECT_FALSE(Polygon(dc, one, 1));
  POINT three[3] = {{0, 0}, {1, 1}, {2, 2}};
  EXPECT_FALSE(PolyBezier(dc, three, 3));
}

TEST_F(Paths, PolyDrawMovesDrawsAndClosesFromTheCurrentPosition) {
  ASSERT_TRUE(BeginPath(dc));
  MoveToEx(dc, 1, 1, nullptr);
  const POINT points[] = {{5, 1}, {5, 4}, {8, 8}, {10, 10}, {11, 10}, {12, 11}, {12, 12}};
  const BYTE types[] = {PT_LINETO,   PT_LINETO | PT_CLOSEFIGURE,  PT_LINETO, PT_MOVETO, PT_BEZIERTO,
                        PT_BEZIERTO, PT_BEZIERTO | PT_CLOSEFIGURE};
  ASSERT_TRUE(PolyDraw(dc, points, types, 7));
  // A closed figure puts the current position back at its start.
  POINT position;
  GetCurrentPositionEx(dc, &position);
  EXPECT_EQ(position.x, 10);
  EXPECT_EQ(position.y, 10);
  ASSERT_TRUE(EndPath(dc));
  // After a close the next line starts again at the figure's start.
  EXPECT_EQ(Read(), "M1,1 L5,1 L5,4c M1,1 L8,8 M10,10 B11,10 B12,11 B12,12c ");
}

TEST_F(Paths, PolyDrawRefusesTypesOutOfOrderAndDrawsNothing) {
  const POINT points[3] = {{1, 1}, {2, 2}, {3, 3}};
  struct Case {
    const char* name;
    std::vector<BYTE> types;
  } cases[] = {
      {"a curve of two points", {PT_LINETO, PT_BEZIERTO, PT_BEZIERTO}},
      {"a closed move", {PT_MOVETO | PT_CLOSEFIGURE}},
      {"a closed control point", {PT_BEZIERTO | PT_CLOSEFIGURE, PT_BEZIERTO, PT_BEZIERTO}},
      {"an unknown type", {PT_LINETO, 0x10}},
      {"no type", {0}},
  };
  for (const Case& c : cases) {
    BeginPath(dc);
    MoveToEx(dc, 7, 7, nullptr);
    SetLastError(0);
    EXPECT_FALSE(PolyDraw(dc, points, c.types.data(), static_cast<int>(c.types.size()))) << c.name;
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER)) << c.name;
    POINT position;
    GetCurrentPositionEx(dc, &position);
    EXPECT_EQ(position.x, 7) << c.name;
    EndPath(dc);
    EXPECT_EQ(Read(), "M7,7 ") << c.name;
  }
  EXPECT_FALSE(PolyDraw(dc, points, nullptr, 3));
  EXPECT_FALSE(PolyDraw(dc, points, cases[0].types.data(), -1));
  EXPECT_FALSE(PolyDraw(nullptr, points, cases[0].types.data(), 1));
}

// The path's points, each as (x, y).
std::vector<POINT> PathPoints(HDC dc, std::vector<BYTE>* types) {
  int count = GetPath(dc, nullptr, nullptr, 0);
  if (count <= 0) return {};
  std::vector<POINT> points(static_cast<size_t>(count));
  types->resize(static_cast<size_t>(count));
  GetPath(dc, points.data(), types->data(), count);
  return points;
}

TEST_F(Paths, FlattenPathTurnsCurvesIntoLinesAlongThem) {
  EXPECT_FALSE(FlattenPath(dc));  // no path
  EXPECT_EQ(GetLastError(), DWORD(ERROR_CAN_NOT_COMPLETE));
  BeginPath(dc);
  MoveToEx(dc, 0, 0, nullptr);
  const POINT curve[3] = {{0, 40}, {40, 40}, {40, 0}};
  PolyBezierTo(dc, curve, 3);
  LineTo(dc, 50, 0);
  EXPECT_FALSE(FlattenPath(dc));  // still open
  EndPath(dc);
  ASSERT_TRUE(FlattenPath(dc));
  std::vector<BYTE> types;
  std::vector<POINT> points = PathPoints(dc, &types);
  ASSERT_GT(points.size(), 6u);
  EXPECT_EQ(types.front(), PT_MOVETO);
  for (size_t at = 1; at < types.size(); ++at) EXPECT_EQ(types[at], PT_LINETO) << at;
  EXPECT_EQ(points.front().x, 0);
  EXPECT_EQ(points.back().x, 50);
  EXPECT_EQ(points[points.size() - 2].x, 40);  // the curve's end, then the line
  // The curve's middle is (20, 30): the lines pass through it.
  bool throughMiddle = false;
  for (const POINT& point : points) {
    // Every point lies on the curve's side of its chord and within its hull.
    EXPECT_GE(point.y, 0);
    EXPECT_LE(point.y, 30);
    throughMiddle |= point.y == 30 && point.x >= 18 && point.x <= 22;
  }
  EXPECT_TRUE(throughMiddle);
  // Lines alone stay as they are.
  BeginPath(dc);
  Rectangle(dc, 1, 1, 6, 5);
  EndPath(dc);
  ASSERT_TRUE(FlattenPath(dc));
  EXPECT_EQ(Read(), "M1,1 L5,1 L5,4 L1,4c ");
}

// The L of (10, 10) - (30, 10) - (30, 30) widened by a pen four units wide.
TEST_F(Paths, WidenPathOutlinesWhatTheGeometricPenPaints) {
  struct Case {
    const char* name;
    DWORD style;
    FLOAT miterLimit;
    RECT box;          // around the outline's points
    bool outerCorner;  // the miter's corner (32, 8) is one of them
  } cases[] = {
      {"flat mitred", PS_ENDCAP_FLAT | PS_JOIN_MITER, 10, {10, 8, 32, 30}, true},
      {"flat bevelled", PS_ENDCAP_FLAT | PS_JOIN_BEVEL, 10, {10, 8, 32, 30}, false},
      // A right angle's miter is sqrt(2) times the width: beyond a limit of 1 it is bevelled.
      {"flat mitre past its limit", PS_ENDCAP_FLAT | PS_JOIN_MITER, 1, {10, 8, 32, 30}, false},
      {"square mitred", PS_ENDCAP_SQUARE | PS_JOIN_MITER, 10, {8, 8, 32, 32}, true},
      {"round", PS_ENDCAP_ROUND | PS_JOIN_ROUND, 10, {8, 8, 32, 32}, false},
  };
  for (const Case& c : cases) {
    LOGBRUSH brush{BS_SOLID, 0, 0};
    HPEN pen = ExtCreatePen(PS_GEOMETRIC | PS_SOLID | c.style, 4, &brush, 0, nullptr);
    HGDIOBJ old = SelectObject(dc, pen);
    SetMiterLimit(dc, c.miterLimit, nullptr);
    BeginPath(dc);
    MoveToEx(dc, 10, 10, nullptr);
    LineTo(dc, 30, 10);
    LineTo(dc, 30, 30);
    EndPath(dc);
    ASSERT_TRUE(WidenPath(dc)) << c.name;
    std::vector<BYTE> types;
    std::vector<POINT> points = PathPoints(dc, &types);
    ASSERT_FALSE(points.empty()) << c.name;
    RECT box{points[0].x, points[0].y, points[0].x, points[0].y};
    bool corner = false;
    for (size_t at = 0; at < points.size(); ++at) {
      EXPECT_NE(types[at] & ~PT_CLOSEFIGURE, PT_BEZIERTO) << c.name;
      box = RECT{std::min(box.left, points[at].x), std::min(box.top, points[at].y),
                 std::max(box.right, points[at].x), std::max(box.bottom, points[at].y)};
      corner |= points[at].x == 32 && points[at].y == 8;
    }
    EXPECT_TRUE(types.back() & PT_CLOSEFIGURE) << c.name;
    EXPECT_EQ(box.left, c.box.left) << c.name;
    EXPECT_EQ(box.top, c.box.top) << c.name;
    EXPECT_EQ(box.right, c.box.right) << c.name;
    EXPECT_EQ(box.bottom, c.box.bottom) << c.name;
    EXPECT_EQ(corner, c.outerCorner) << c.name;
    SelectObject(dc, old);
    DeleteObject(pen);
  }
}

TEST_F(Paths, WidenPathNeedsAGeometricPenAndAClosedPath) {
  BeginPath(dc);
  MoveToEx(dc, 1, 1, nullptr);
  LineTo(dc, 9, 1);
  EXPECT_FALSE(WidenPath(dc));  // open
  EndPath(dc);
  SetLastError(0);
  EXPECT_FALSE(WidenPath(dc));  // the default pen is cosmetic
  EXPECT_EQ(GetLastError(), DWORD(ERROR_CAN_NOT_COMPLETE));
  EXPECT_EQ(Read(), "M1,1 L9,1 ");  // and the path stays
  // CreatePen's pens wider than a pixel are geometric, with round ends.
  HPEN wide = CreatePen(PS_SOLID, 3, RGB(0, 0, 0));
  HGDIOBJ old = SelectObject(dc, wide);
  ASSERT_TRUE(WidenPath(dc));
  std::vector<BYTE> types;
  std::vector<POINT> points = PathPoints(dc, &types);
  int leftmost = 1, rightmost = 1;
  for (const POINT& point : points) {
    leftmost = std::min<int>(leftmost, point.x);
    rightmost = std::max<int>(rightmost, point.x);
  }
  EXPECT_EQ(leftmost, 0);  // 1 - 1.5, rounded
  EXPECT_EQ(rightmost, 11);
  SelectObject(dc, old);
  DeleteObject(wide);
}

}  // namespace
