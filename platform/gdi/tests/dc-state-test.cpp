// A DC's state: SaveDC/RestoreDC nesting with positive and negative levels, the modes' ranges,
// the colour adjustment's ranges, the brush origin, and the objects each state keeps.
#include <gtest/gtest.h>
#include <windows.h>

namespace {

// Each test starts on a memory DC of its own, so the default modes, colours and objects the tests
// compare against hold at the start. If the DC can't be created, the ASSERT in SetUp keeps the
// test body from running.
class DcState : public ::testing::Test {
 protected:
  void SetUp() override {
    dc = CreateCompatibleDC(nullptr);
    ASSERT_NE(dc, nullptr);
  }
  void TearDown() override { DeleteDC(dc); }
  HDC dc = nullptr;
};

TEST_F(DcState, RestoreDcTakesPositiveAndNegativeLevels) {
  struct Case {
    int restore;  // the level given to RestoreDC
    BOOL succeeds;
    COLORREF colour;  // the background colour afterwards
    int remaining;    // what the next SaveDC returns
  };
  // Three saved states hold the colours 1, 2 and 3; the current one holds 4.
  const Case cases[] = {
      {3, TRUE, 3, 3},  {1, TRUE, 1, 1},  {-1, TRUE, 3, 3}, {-3, TRUE, 1, 1},
      {-2, TRUE, 2, 2}, {0, FALSE, 4, 4}, {4, FALSE, 4, 4}, {-4, FALSE, 4, 4},
  };
  // A successful restore discards the level it returns to and those above it, so each case builds
  // its own DC and stack. A negative level counts back from the top: with three saved, -2 means
  // level 2, which brings back colour 2 and leaves one state, so the next SaveDC returns 2.
  for (const Case& test : cases) {
    HDC memory = CreateCompatibleDC(nullptr);
    for (COLORREF colour = 1; colour <= 3; ++colour) {
      SetBkColor(memory, colour);
      EXPECT_EQ(SaveDC(memory), static_cast<int>(colour));
    }
    // Colour 4 is never saved, so reading it back after a refused restore shows that the current
    // state was left alone.
    SetBkColor(memory, 4);
    EXPECT_EQ(RestoreDC(memory, test.restore), test.succeeds) << test.restore;
    EXPECT_EQ(GetBkColor(memory), test.colour) << test.restore;
    EXPECT_EQ(SaveDC(memory), test.remaining) << test.restore;
    DeleteDC(memory);
  }
}

TEST_F(DcState, SavedStatesKeepObjectsModesAndCoordinates) {
  HPEN pen = CreatePen(PS_DASH, 1, RGB(1, 2, 3));
  HGDIOBJ firstPen = SelectObject(dc, pen);
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowExtEx(dc, 10, 10, nullptr);
  SetROP2(dc, R2_XORPEN);
  ASSERT_EQ(SaveDC(dc), 1);
  // Everything set from here to the RestoreDC differs from the saved state and has to be undone by
  // it.
  SelectObject(dc, GetStockObject(NULL_PEN));
  SetMapMode(dc, MM_TEXT);
  SetROP2(dc, R2_NOT);
  IntersectClipRect(dc, 0, 0, 1, 1);
  ASSERT_TRUE(RestoreDC(dc, -1));
  EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), pen);
  EXPECT_EQ(GetMapMode(dc), MM_ANISOTROPIC);
  SIZE extent;
  GetWindowExtEx(dc, &extent);
  EXPECT_EQ(extent.cx, 10);
  EXPECT_EQ(GetROP2(dc), R2_XORPEN);
  // GetClipRgn needs an existing region to copy into; it returns 0 when the DC has no clip region.
  HRGN clip = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(GetClipRgn(dc, clip), 0);  // the clip region came after the save
  DeleteObject(clip);
  // The pen must leave the DC before it is deleted, since GDI does not delete a pen that is still
  // selected.
  SelectObject(dc, firstPen);
  DeleteObject(pen);
}

TEST_F(DcState, ModesOutsideTheirRangeAreRefused) {
  struct Case {
    int (*set)(HDC, int);
    int defaultMode, good, low, high;
  };
  // The low and high values lie just outside each range: the raster operations run from 1 to 16,
  // so 0 and 17 are tried.
  const Case cases[] = {
      {SetBkMode, OPAQUE, TRANSPARENT, 0, 3},
      {SetROP2, R2_COPYPEN, R2_BLACK, 0, 17},
      {SetPolyFillMode, ALTERNATE, WINDING, 0, 3},
      {SetStretchBltMode, BLACKONWHITE, HALFTONE, 0, 5},
      {SetGraphicsMode, GM_COMPATIBLE, GM_ADVANCED, 0, 3},
      {SetMapMode, MM_TEXT, MM_TWIPS, 0, 9},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(test.set(dc, test.low), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(test.set(dc, test.high), 0);
    // Getting the default back as the previous mode also proves that the two refused calls changed
    // nothing.
    EXPECT_EQ(test.set(dc, test.good), test.defaultMode);
    EXPECT_EQ(test.set(dc, test.defaultMode), test.good);
  }
}

TEST_F(DcState, ColourAdjustmentIsCheckedAndKept) {
  COLORADJUSTMENT adjustment{};
  ASSERT_TRUE(GetColorAdjustment(dc, &adjustment));
  EXPECT_EQ(adjustment.caSize, sizeof adjustment);
  EXPECT_EQ(adjustment.caRedGamma, 10000);
  EXPECT_EQ(adjustment.caReferenceWhite, 10000);
  adjustment.caContrast = -100;
  adjustment.caFlags = CA_NEGATIVE;
  EXPECT_TRUE(SetColorAdjustment(dc, &adjustment));
  // Each bad copy differs from the accepted adjustment in one field, so that field alone explains
  // the refusal.
  COLORADJUSTMENT bad = adjustment;
  bad.caBrightness = 101;
  EXPECT_FALSE(SetColorAdjustment(dc, &bad));
  bad = adjustment;
  bad.caRedGamma = RGB_GAMMA_MIN - 1;
  EXPECT_FALSE(SetColorAdjustment(dc, &bad));
  bad = adjustment;
  bad.caSize = 0;
  EXPECT_FALSE(SetColorAdjustment(dc, &bad));
  COLORADJUSTMENT read{};
  GetColorAdjustment(dc, &read);
  EXPECT_EQ(read.caContrast, -100);
  EXPECT_EQ(read.caFlags, CA_NEGATIVE);
}

TEST_F(DcState, BrushOriginAndColoursGiveTheirPreviousValues) {
  // Starting at -1 shows that the 0 read below was written by the call.
  POINT previous{-1, -1};
  EXPECT_TRUE(SetBrushOrgEx(dc, 3, 5, &previous));
  EXPECT_EQ(previous.x, 0);
  EXPECT_TRUE(SetBrushOrgEx(dc, 7, 1, &previous));
  EXPECT_EQ(previous.x, 3);
  EXPECT_EQ(previous.y, 5);
  EXPECT_EQ(SetTextColor(dc, RGB(1, 1, 1)), RGB(0, 0, 0));
  EXPECT_EQ(SetBkColor(dc, RGB(2, 2, 2)), RGB(255, 255, 255));
  // Failure is reported as CLR_INVALID because 0 is itself a colour, black.
  EXPECT_EQ(SetBkColor(reinterpret_cast<HDC>(0x7777), 0), CLR_INVALID);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
}

}  // namespace
