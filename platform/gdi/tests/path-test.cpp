// Paths as GDI records them: figures of lines and curves in device units read back in logical
// ones, Rectangle's edges in each graphics mode, Ellipse's curves, moves and closed figures, and
// the path calls' order.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

namespace {

class Paths : public ::testing::Test {
 protected:
  void SetUp() override { dc = CreateCompatibleDC(nullptr); ASSERT_NE(dc, nullptr); }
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
  EXPECT_EQ(Read(),
            "M8,2 B8,1 B6,0 B4,0 B2,0 B0,1 B0,2 B0,3 B2,4 B4,4 B6,4 B8,3 B8,2c ");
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

}  // namespace
