// Coordinate spaces: the fixed mapping modes from the device's size, the isotropic adjustment,
// rounding to device pixels, world transforms and their order, and the way back with DPtoLP.
// The memory DCs here are compatible with the platform's display: 1024 x 768 pixels on
// 271 x 203 millimetres.
#include <gtest/gtest.h>
#include <windows.h>

namespace {

class Mapping : public ::testing::Test {
 protected:
  void SetUp() override {
    dc = CreateCompatibleDC(nullptr);
    ASSERT_NE(dc, nullptr);
  }
  void TearDown() override { DeleteDC(dc); }
  POINT Device(int x, int y) {
    POINT point{x, y};
    EXPECT_TRUE(LPtoDP(dc, &point, 1));
    return point;
  }
  HDC dc = nullptr;
};

TEST_F(Mapping, FixedModesScaleByTheDeviceSizeWithYUpwards) {
  struct Case {
    int mode;
    SIZE window;
    POINT logical, device;
  };
  const Case cases[] = {
      {MM_TEXT, {1, 1}, {100, 50}, {100, 50}},
      {MM_LOMETRIC, {2710, 2030}, {1000, -1000}, {378, 378}},
      {MM_HIMETRIC, {27100, 20300}, {10000, 10000}, {378, -378}},
      {MM_LOENGLISH, {1067, 799}, {100, -100}, {96, 96}},
      {MM_HIENGLISH, {10669, 7992}, {1000, 0}, {96, 0}},
      {MM_TWIPS, {15364, 11509}, {1440, -1440}, {96, 96}},
  };
  for (const Case& test : cases) {
    SetMapMode(dc, test.mode);
    SIZE window;
    GetWindowExtEx(dc, &window);
    EXPECT_EQ(window.cx, test.window.cx) << test.mode;
    EXPECT_EQ(window.cy, test.window.cy) << test.mode;
    POINT device = Device(test.logical.x, test.logical.y);
    EXPECT_EQ(device.x, test.device.x) << test.mode;
    EXPECT_EQ(device.y, test.device.y) << test.mode;
  }
  // The extents of a fixed mode cannot be changed.
  SetMapMode(dc, MM_LOMETRIC);
  EXPECT_TRUE(SetWindowExtEx(dc, 5, 5, nullptr));
  SIZE window;
  GetWindowExtEx(dc, &window);
  EXPECT_EQ(window.cx, 2710);
}

TEST_F(Mapping, IsotropicShrinksTheViewportExtentWhoseUnitIsLonger) {
  SetMapMode(dc, MM_ISOTROPIC);
  SIZE viewport;
  // Starts as MM_LOMETRIC.
  GetViewportExtEx(dc, &viewport);
  EXPECT_EQ(viewport.cx, 1024);
  EXPECT_EQ(viewport.cy, -768);
  ASSERT_TRUE(SetWindowExtEx(dc, 100, 100, nullptr));
  ASSERT_TRUE(SetViewportExtEx(dc, 500, -800, nullptr));
  GetViewportExtEx(dc, &viewport);
  // y shrinks to x's unit; its pixels are a little shorter than x's (203/768 against 271/1024),
  // so it takes a pixel more.
  EXPECT_EQ(viewport.cx, 500);
  EXPECT_EQ(viewport.cy, -501);
  // With equal extents x's unit is the longer one: x shrinks.
  ASSERT_TRUE(SetViewportExtEx(dc, 10000, 10000, nullptr));
  GetViewportExtEx(dc, &viewport);
  EXPECT_EQ(viewport.cx, 9988);
  EXPECT_EQ(viewport.cy, 10000);
  // The anisotropic mode keeps the extents as set.
  SetMapMode(dc, MM_ANISOTROPIC);
  ASSERT_TRUE(SetViewportExtEx(dc, 500, -800, nullptr));
  GetViewportExtEx(dc, &viewport);
  EXPECT_EQ(viewport.cy, -800);
  EXPECT_FALSE(SetViewportExtEx(dc, 0, 5, nullptr));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

TEST_F(Mapping, PointsRoundToTheNearestPixelWithHalvesUpwards) {
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowExtEx(dc, 2, 3, nullptr);
  SetViewportExtEx(dc, 1, 2, nullptr);
  SetWindowOrgEx(dc, 1, 0, nullptr);
  SetViewportOrgEx(dc, 10, 20, nullptr);
  struct Case {
    POINT logical, device;
  };
  const Case cases[] = {
      {{1, 0}, {10, 20}},   // the window origin lands on the viewport origin
      {{2, 1}, {11, 21}},   // 10.5 and 20.67
      {{0, -1}, {10, 19}},  // 9.5 and 19.33
      {{-2, -2}, {9, 19}},  // 8.5 and 18.67
      {{5, 3}, {12, 22}},
  };
  for (const Case& test : cases) {
    POINT device = Device(test.logical.x, test.logical.y);
    EXPECT_EQ(device.x, test.device.x) << test.logical.x;
    EXPECT_EQ(device.y, test.device.y) << test.logical.y;
  }
  POINT back{12, 22};
  ASSERT_TRUE(DPtoLP(dc, &back, 1));
  EXPECT_EQ(back.x, 5);
  EXPECT_EQ(back.y, 3);
}

TEST_F(Mapping, WorldTransformsNeedTheAdvancedModeAndAnInvertibleMatrix) {
  XFORM scale{2, 0, 0, 3, 0, 0};
  EXPECT_FALSE(SetWorldTransform(dc, &scale));
  ASSERT_EQ(SetGraphicsMode(dc, GM_ADVANCED), GM_COMPATIBLE);
  XFORM singular{1, 2, 2, 4, 0, 0};
  EXPECT_FALSE(SetWorldTransform(dc, &singular));
  ASSERT_TRUE(SetWorldTransform(dc, &scale));
  // GM_COMPATIBLE again only with the identity back.
  EXPECT_EQ(SetGraphicsMode(dc, GM_COMPATIBLE), 0);
  ASSERT_TRUE(ModifyWorldTransform(dc, nullptr, MWT_IDENTITY));
  EXPECT_EQ(SetGraphicsMode(dc, GM_COMPATIBLE), GM_ADVANCED);
}

TEST_F(Mapping, LeftMultiplyAppliesTheGivenTransformFirst) {
  SetGraphicsMode(dc, GM_ADVANCED);
  XFORM scale{2, 0, 0, 2, 0, 0};
  XFORM move{1, 0, 0, 1, 10, 0};
  ASSERT_TRUE(SetWorldTransform(dc, &scale));
  ASSERT_TRUE(ModifyWorldTransform(dc, &move, MWT_LEFTMULTIPLY));  // move, then scale
  EXPECT_EQ(Device(1, 1).x, 22);
  ASSERT_TRUE(SetWorldTransform(dc, &scale));
  ASSERT_TRUE(ModifyWorldTransform(dc, &move, MWT_RIGHTMULTIPLY));  // scale, then move
  EXPECT_EQ(Device(1, 1).x, 12);
  XFORM combined;
  ASSERT_TRUE(CombineTransform(&combined, &move, &scale));
  EXPECT_FLOAT_EQ(combined.eDx, 20);
  // A quarter turn, then the page's mapping.
  XFORM turn{0, 1, -1, 0, 0, 0};
  ASSERT_TRUE(SetWorldTransform(dc, &turn));
  SetMapMode(dc, MM_ANISOTROPIC);
  SetViewportExtEx(dc, 2, 2, nullptr);
  SetViewportOrgEx(dc, 100, 100, nullptr);
  POINT device = Device(10, 0);
  EXPECT_EQ(device.x, 100);
  EXPECT_EQ(device.y, 120);
  POINT back = device;
  ASSERT_TRUE(DPtoLP(dc, &back, 1));
  EXPECT_EQ(back.x, 10);
  EXPECT_EQ(back.y, 0);
}

TEST_F(Mapping, CoordinatesFarBeyondTheRangeHoldAtItsEdge) {
  // A world transform that scales far beyond any device: its points stay on their own side.
  SetGraphicsMode(dc, GM_ADVANCED);
  XFORM huge{1e30f, 0, 0, -1e30f, 0, 0};
  ASSERT_TRUE(SetWorldTransform(dc, &huge));
  POINT point = Device(1, 1);
  EXPECT_EQ(point.x, 0x7FFFFFF);
  EXPECT_EQ(point.y, -0x7FFFFFF);
}

}  // namespace
