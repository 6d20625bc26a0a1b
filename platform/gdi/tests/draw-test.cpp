// Drawing on a memory DC, checked pixel by pixel on a 32-bit DIB section: blits with their raster
// operations, monochrome sources, mirroring and stretching, brush origins, the edges of
// Rectangle and Ellipse and of lines, DIBs drawn with StretchDIBits and SetDIBitsToDevice, and
// clipping by regions and paths, PolyDraw, and widened paths filled.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

namespace {

// A memory DC on a 16 x 8 top-down 32-bit DIB section, cleared white.
class Canvas : public ::testing::Test {
 protected:
  static constexpr int kWidth = 16, kHeight = 10;
  void SetUp() override {
    BITMAPINFO info{};
    info.bmiHeader =
        BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), kWidth, -kHeight, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits),
                              nullptr, 0);
    ASSERT_NE(bitmap, nullptr);
    dc = CreateCompatibleDC(nullptr);
    original = SelectObject(dc, bitmap);
    for (int at = 0; at < kWidth * kHeight; ++at) bits[at] = 0xFFFFFF;
  }
  void TearDown() override {
    SelectObject(dc, original);
    DeleteDC(dc);
    DeleteObject(bitmap);
  }
  // The canvas, one row a line: '.' white, '#' black, 'r' red, '?' anything else.
  std::string Picture(int rows = kHeight, int columns = kWidth) const {
    std::string picture;
    for (int y = 0; y < rows; ++y) {
      for (int x = 0; x < columns; ++x) {
        DWORD pixel = bits[y * kWidth + x];
        picture += pixel == 0xFFFFFF ? '.' : pixel == 0 ? '#' : pixel == 0xFF0000 ? 'r' : '?';
      }
      picture += '\n';
    }
    return picture;
  }
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ original = nullptr;
  DWORD* bits = nullptr;
};

TEST_F(Canvas, PatBltAndFillRectLeaveOutTheRightAndBottomEdges) {
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  SelectObject(dc, red);
  EXPECT_TRUE(PatBlt(dc, 1, 1, 3, 2, PATCOPY));
  RECT rect{6, 0, 8, 1};
  EXPECT_TRUE(FillRect(dc, &rect, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))));
  // A negative extent reaches back from the corner.
  EXPECT_TRUE(PatBlt(dc, 12, 4, -2, -2, BLACKNESS));
  EXPECT_EQ(Picture(5),
            "......##........\n"
            ".rrr............\n"
            ".rrr......##....\n"
            "..........##....\n"
            "................\n");
  EXPECT_FALSE(PatBlt(dc, 0, 0, 1, 1, SRCCOPY));  // a source operation needs a source
  SelectObject(dc, GetStockObject(WHITE_BRUSH));
  DeleteObject(red);
}

TEST_F(Canvas, BlitsAreClippedAndMapped) {
  IntersectClipRect(dc, 2, 0, 6, 8);
  SetMapMode(dc, MM_ANISOTROPIC);
  SetViewportExtEx(dc, 2, 1, nullptr);  // logical x doubles
  EXPECT_TRUE(PatBlt(dc, 0, 1, 4, 1, BLACKNESS));
  EXPECT_EQ(Picture(3),
            "................\n"
            "..####..........\n"
            "................\n");
}

// An L of two rectangles, in logical units.
HRGN LRegion() {
  HRGN region = CreateRectRgn(1, 1, 4, 6);
  HRGN foot = CreateRectRgn(4, 4, 8, 6);
  CombineRgn(region, region, foot, RGN_OR);
  DeleteObject(foot);
  return region;
}

TEST_F(Canvas, RegionsAreFilledFramedPaintedAndInverted) {
  // The colours alone: an inversion sets the pixels' unused top byte too.
  auto picture = [&] {
    for (int at = 0; at < kWidth * kHeight; ++at) bits[at] &= 0xFFFFFF;
    return Picture(7);
  };
  HRGN region = LRegion();
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  EXPECT_TRUE(FillRgn(dc, region, red));
  // The frame is the region's pixels within a pixel of its edge, left and right and up and down.
  OffsetRgn(region, 8, 0);
  EXPECT_TRUE(FrameRgn(dc, region, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)), 1, 1));
  EXPECT_EQ(picture(),
            "................\n"
            ".rrr.....###....\n"
            ".rrr.....#.#....\n"
            ".rrr.....#.#....\n"
            ".rrrrrrr.#..####\n"
            ".rrrrrrr.#######\n"
            "................\n");
  // Painted with the DC's brush through its binary raster operation, and inverted.
  OffsetRgn(region, -8, 0);
  SelectObject(dc, GetStockObject(BLACK_BRUSH));
  SetROP2(dc, R2_MASKPEN);  // black over anything is black
  EXPECT_TRUE(PaintRgn(dc, region));
  HRGN band = CreateRectRgn(0, 3, 16, 5);
  EXPECT_TRUE(InvertRgn(dc, band));
  EXPECT_EQ(picture(),
            "................\n"
            ".###.....###....\n"
            ".###.....#.#....\n"
            "#...#####.#.####\n"
            "#.......#.##....\n"
            ".#######.#######\n"
            "................\n");
  // Through the mapping and within the clip: logical x doubles, and device columns 0-3 are
  // clipped.
  PatBlt(dc, 0, 0, kWidth, kHeight, WHITENESS);
  SetMapMode(dc, MM_ANISOTROPIC);
  SetViewportExtEx(dc, 2, 1, nullptr);
  ExcludeClipRect(dc, 0, 0, 2, 10);
  EXPECT_TRUE(FillRgn(dc, region, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))));
  EXPECT_EQ(picture(),
            "................\n"
            "....####........\n"
            "....####........\n"
            "....####........\n"
            "....############\n"
            "....############\n"
            "................\n");
  // A handle that is no region or brush draws nothing.
  EXPECT_FALSE(FillRgn(dc, nullptr, red));
  EXPECT_FALSE(FillRgn(dc, region, nullptr));
  DeleteObject(band);
  DeleteObject(region);
  DeleteObject(red);
}

TEST_F(Canvas, MonochromeSourcesTakeTheTextAndBackgroundColours) {
  BYTE rows[2][2] = {{0xA0, 0}, {0x50, 0}};  // 1010 / 0101
  HBITMAP mono = CreateBitmap(4, 2, 1, 1, rows);
  HDC source = CreateCompatibleDC(nullptr);
  HGDIOBJ before = SelectObject(source, mono);
  SetTextColor(dc, RGB(255, 0, 0));
  SetBkColor(dc, RGB(0, 0, 0));
  EXPECT_TRUE(BitBlt(dc, 1, 0, 4, 2, source, 0, 0, SRCCOPY));
  // White XOR black stays white; white XOR red is cyan.
  EXPECT_TRUE(BitBlt(dc, 8, 0, 4, 2, source, 0, 0, SRCINVERT));
  EXPECT_EQ(Picture(2),
            ".#r#r....?.?....\n"
            ".r#r#...?.?.....\n");
  SelectObject(source, before);
  DeleteDC(source);
  DeleteObject(mono);
}

TEST_F(Canvas, StretchBltMirrorsAndStretches) {
  BYTE rows[1][2] = {{0x80, 0}};  // 1000
  HBITMAP mono = CreateBitmap(4, 1, 1, 1, rows);
  HDC source = CreateCompatibleDC(nullptr);
  HGDIOBJ before = SelectObject(source, mono);
  SetStretchBltMode(dc, COLORONCOLOR);
  // The source's 1 is white, its 0 black (the default colours).
  EXPECT_TRUE(StretchBlt(dc, 0, 0, 8, 1, source, 0, 0, 4, 1, SRCCOPY));
  // From x 15 back by 8: the pixels 7 to 14, the source's first on the right.
  EXPECT_TRUE(StretchBlt(dc, 15, 1, -8, 1, source, 0, 0, 4, 1, SRCCOPY));
  EXPECT_EQ(Picture(2),
            "..######........\n"
            ".......######...\n");
  SelectObject(source, before);
  DeleteDC(source);
  DeleteObject(mono);
}

// In a scaled mapping the mask stretches with the source, from its own origin.
TEST_F(Canvas, MaskBltStretchesItsMaskWithTheSource) {
  BYTE sourceRows[2][2] = {{0, 0}, {0, 0}};  // all 0: black in the default colours
  HBITMAP mono = CreateBitmap(4, 2, 1, 1, sourceRows);
  BYTE maskRows[3][2] = {{0x00, 0}, {0xF0, 0}, {0x00, 0}};
  HBITMAP mask = CreateBitmap(4, 3, 1, 1, maskRows);
  HDC source = CreateCompatibleDC(nullptr);
  HGDIOBJ before = SelectObject(source, mono);
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowExtEx(dc, 1, 1, nullptr);
  SetViewportExtEx(dc, 2, 2, nullptr);
  // The source where the mask is 1, the target kept where it is 0.
  const DWORD rop = MAKEROP4(SRCCOPY, 0x00AA0029);
  EXPECT_TRUE(MaskBlt(dc, 0, 0, 4, 2, source, 0, 0, mask, 0, 1, rop));
  EXPECT_TRUE(MaskBlt(dc, 4, 0, 4, 2, source, 0, 0, mask, 0, 0, rop));
  EXPECT_EQ(Picture(4),
            "########........\n"
            "########........\n"
            "........########\n"
            "........########\n");
  // A mask too small for the source rectangle is refused.
  EXPECT_FALSE(MaskBlt(dc, 0, 0, 4, 2, source, 0, 0, mask, 0, 2, rop));
  // Mirrored on both axes, the mask turns with the source: its black line covers what a fill of
  // the rectangle's top line covers.
  SetWindowExtEx(dc, -1, -1, nullptr);
  SetViewportExtEx(dc, 1, 1, nullptr);
  SetViewportOrgEx(dc, 15, 9, nullptr);
  for (int at = 0; at < kWidth * kHeight; ++at) bits[at] = 0xFFFFFF;
  EXPECT_TRUE(MaskBlt(dc, 2, 2, 4, 2, source, 0, 0, mask, 0, 1, rop));
  std::string masked = Picture();
  for (int at = 0; at < kWidth * kHeight; ++at) bits[at] = 0xFFFFFF;
  EXPECT_TRUE(PatBlt(dc, 2, 2, 4, 1, BLACKNESS));
  EXPECT_EQ(masked, Picture());
  EXPECT_NE(masked.find('#'), std::string::npos);
  SelectObject(source, before);
  DeleteDC(source);
  DeleteObject(mono);
  DeleteObject(mask);
}

TEST_F(Canvas, BrushOriginsShiftPatterns) {
  BYTE pattern[8][2] = {{0x7F}, {0xFF}, {0xFF}, {0xFF}, {0xFF}, {0xFF}, {0xFF}, {0xFF}};
  HBITMAP dot = CreateBitmap(8, 8, 1, 1, pattern);  // one 0 at the top left
  HBRUSH brush = CreatePatternBrush(dot);
  SelectObject(dc, brush);
  SetTextColor(dc, RGB(0, 0, 0));
  SetBkColor(dc, RGB(255, 255, 255));
  SetBrushOrgEx(dc, 3, 2, nullptr);
  EXPECT_TRUE(PatBlt(dc, 0, 0, 16, 8, PATCOPY));
  EXPECT_EQ(Picture(8),
            "................\n"
            "................\n"
            "...#.......#....\n"
            "................\n"
            "................\n"
            "................\n"
            "................\n"
            "................\n");
  SelectObject(dc, GetStockObject(WHITE_BRUSH));
  DeleteObject(brush);
  DeleteObject(dot);
}

TEST_F(Canvas, RectangleLeavesOutItsRightAndBottomEdges) {
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  SelectObject(dc, red);
  EXPECT_TRUE(Rectangle(dc, 1, 1, 6, 5));
  SelectObject(dc, GetStockObject(NULL_PEN));
  EXPECT_TRUE(Rectangle(dc, 8, 1, 12, 4));  // no pen: one pixel less each way
  EXPECT_EQ(Picture(6),
            "................\n"
            ".#####..rrr.....\n"
            ".#rrr#..rrr.....\n"
            ".#rrr#..........\n"
            ".#####..........\n"
            "................\n");
  SelectObject(dc, GetStockObject(BLACK_PEN));
  SelectObject(dc, GetStockObject(WHITE_BRUSH));
  DeleteObject(red);
}

TEST_F(Canvas, EllipseStaysInsideItsBox) {
  SelectObject(dc, GetStockObject(BLACK_BRUSH));
  EXPECT_TRUE(Ellipse(dc, 0, 0, 8, 8));
  std::string picture = Picture(9);
  // The outline touches the box's first and last pixels (0 and 7) and is symmetric within them;
  // the right and bottom edges (column and row 8) stay out.
  for (int y = 0; y < 8; ++y) {
    EXPECT_EQ(picture[y * 17 + 8], '.') << picture;
    for (int x = 0; x < 8; ++x) EXPECT_EQ(picture[y * 17 + x], picture[y * 17 + 7 - x]) << picture;
  }
  for (int x = 0; x < 8; ++x) EXPECT_EQ(picture[8 * 17 + x], '.') << picture;
  EXPECT_EQ(picture[3 * 17 + 0], '#') << picture;
  EXPECT_EQ(picture[3 * 17 + 7], '#') << picture;
  EXPECT_EQ(picture[0 * 17 + 3], '#') << picture;
  EXPECT_EQ(picture[7 * 17 + 3], '#') << picture;
  SelectObject(dc, GetStockObject(WHITE_BRUSH));
}

// The outline closes around the fill: on every row the outline's first and last pixels, the
// brush only between them, no white gap.
TEST_F(Canvas, EllipseFillMeetsItsOutline) {
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  SelectObject(dc, red);
  EXPECT_TRUE(Ellipse(dc, 1, 0, 15, 8));
  std::string picture = Picture();
  for (int y = 0; y < 8; ++y) {
    std::string row = picture.substr(size_t(y) * 17, 16);
    size_t first = row.find_first_not_of('.'), last = row.find_last_not_of('.');
    ASSERT_NE(first, std::string::npos) << picture;
    EXPECT_EQ(row[first], '#') << picture;
    EXPECT_EQ(row[last], '#') << picture;
    EXPECT_EQ(row.find('.', first), last < 15 ? last + 1 : std::string::npos) << picture;
    EXPECT_LT(last, 15u) << picture;
  }
  EXPECT_EQ(picture.substr(8 * 17, 16), "................") << picture;
  SelectObject(dc, GetStockObject(WHITE_BRUSH));
  DeleteObject(red);
}

// The wedge between the rays through (10, 5) and (5, 0) of the circle in 0..10: the top-right
// quarter counter-clockwise, the other three quarters clockwise.
TEST_F(Canvas, PieFillsTheWedgeOnItsArcDirectionsSide) {
  SelectObject(dc, GetStockObject(BLACK_BRUSH));
  const struct {
    int direction;
    char topLeft, topRight, bottomLeft, bottomRight;
  } cases[] = {
      {AD_COUNTERCLOCKWISE, '.', '#', '.', '.'},
      {AD_CLOCKWISE, '#', '.', '#', '#'},
  };
  for (const auto& c : cases) {
    for (int at = 0; at < kWidth * kHeight; ++at) bits[at] = 0xFFFFFF;
    SetArcDirection(dc, c.direction);
    EXPECT_TRUE(Pie(dc, 0, 0, 10, 10, 10, 5, 5, 0));
    std::string picture = Picture();
    EXPECT_EQ(picture[2 * 17 + 2], c.topLeft) << picture;
    EXPECT_EQ(picture[2 * 17 + 7], c.topRight) << picture;
    EXPECT_EQ(picture[7 * 17 + 2], c.bottomLeft) << picture;
    EXPECT_EQ(picture[7 * 17 + 7], c.bottomRight) << picture;
  }
  SelectObject(dc, GetStockObject(WHITE_BRUSH));
}

// A wide pen inside the frame keeps the whole outline within the box.
TEST_F(Canvas, InsideFrameChordStaysInItsBox) {
  HPEN wide = CreatePen(PS_INSIDEFRAME, 3, RGB(0, 0, 0));
  HGDIOBJ old = SelectObject(dc, wide);
  EXPECT_TRUE(Chord(dc, 2, 1, 12, 9, 12, 5, 2, 5));  // the upper half
  std::string picture = Picture();
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      if (x < 2 || x >= 12 || y < 1 || y >= 9) {
        EXPECT_EQ(picture[y * 17 + x], '.') << picture;
      }
  EXPECT_EQ(picture[2 * 17 + 7], '#') << picture;
  EXPECT_EQ(picture[8 * 17 + 7], '.') << picture;  // below the chord's straight edge
  SelectObject(dc, old);
  DeleteObject(wide);
}

TEST_F(Canvas, LinesLeaveOutTheirLastPixel) {
  MoveToEx(dc, 1, 1, nullptr);
  EXPECT_TRUE(LineTo(dc, 5, 1));
  EXPECT_TRUE(LineTo(dc, 5, 4));
  POINT position;
  GetCurrentPositionEx(dc, &position);
  EXPECT_EQ(position.x, 5);
  EXPECT_EQ(position.y, 4);
  // The second line starts on the pixel the first one left out.
  EXPECT_EQ(Picture(5),
            "................\n"
            ".#####..........\n"
            ".....#..........\n"
            ".....#..........\n"
            "................\n");
}

TEST_F(Canvas, StretchDibitsAndSetDibitsToDeviceDrawDibs) {
  struct {
    BITMAPINFOHEADER header;
    RGBQUAD colors[2];
  } info{{sizeof(BITMAPINFOHEADER), 4, 2, 1, 1, BI_RGB, 0, 0, 0, 2, 0},
         {{0, 0, 0, 0}, {0, 0, 255, 0}}};
  BYTE bits[8] = {0x90, 0, 0, 0, 0x60, 0, 0, 0};  // bottom row 1001, top row 0110
  auto* bitmapInfo = reinterpret_cast<BITMAPINFO*>(&info);
  EXPECT_EQ(StretchDIBits(dc, 0, 0, 4, 2, 0, 0, 4, 2, bits, bitmapInfo, DIB_RGB_COLORS, SRCCOPY),
            2);
  // The bottom row alone, measured from the DIB's bottom.
  EXPECT_EQ(StretchDIBits(dc, 5, 0, 4, 1, 0, 0, 4, 1, bits, bitmapInfo, DIB_RGB_COLORS, SRCCOPY),
            1);
  // A band of one scan line, the top one.
  EXPECT_EQ(SetDIBitsToDevice(dc, 10, 0, 4, 2, 0, 0, 1, 1, bits + 4, bitmapInfo, DIB_RGB_COLORS),
            1);
  EXPECT_EQ(Picture(3),
            "#rr#.r##r.#rr#..\n"
            "r##r............\n"
            "................\n");
}

TEST_F(Canvas, ClipPathsClipLikeRegions) {
  BeginPath(dc);
  Rectangle(dc, 2, 1, 6, 4);  // a path: its edges from (2,1) to (5,3)
  EXPECT_TRUE(EndPath(dc));
  EXPECT_TRUE(SelectClipPath(dc, RGN_COPY));
  EXPECT_FALSE(StrokePath(dc));  // the path is gone with the selection
  EXPECT_TRUE(PatBlt(dc, 0, 0, 16, 8, BLACKNESS));
  EXPECT_EQ(Picture(5),
            "................\n"
            "..###...........\n"
            "..###...........\n"
            "................\n"
            "................\n");
}

// A clip path far larger than the surface clips what lies on the surface, made over the surface
// alone rather than over the path's whole extent.
TEST_F(Canvas, AClipPathOfHugeExtentClipsTheSurface) {
  BeginPath(dc);
  Rectangle(dc, -1000000, -1000000, 1000000, 3);
  EXPECT_TRUE(EndPath(dc));
  EXPECT_TRUE(SelectClipPath(dc, RGN_COPY));
  EXPECT_TRUE(PatBlt(dc, 0, 0, 16, 8, BLACKNESS));
  EXPECT_EQ(Picture(4),
            "################\n"
            "################\n"
            "................\n"
            "................\n");
}

// A colour bitmap blitted onto a monochrome one keeps white only where it shows the source DC's
// background colour, black everywhere else, as BitBlt and StretchBlt convert colours to
// monochrome; a DIB drawn with StretchDIBits takes the nearest of black and white instead.
TEST_F(Canvas, ColourToMonochromeBlitsKeepWhiteOnlyForTheBackgroundColour) {
  // The canvas's first row: blue, white, light grey, red.
  bits[0] = 0x0000FF, bits[1] = 0xFFFFFF, bits[2] = 0xC0C0C0, bits[3] = 0xFF0000;
  HBITMAP mono = CreateBitmap(8, 2, 1, 1, nullptr);
  HDC target = CreateCompatibleDC(nullptr);
  HGDIOBJ before = SelectObject(target, mono);
  PatBlt(target, 0, 0, 8, 2, BLACKNESS);
  SetBkColor(dc, RGB(0, 0, 255));
  EXPECT_TRUE(BitBlt(target, 0, 0, 4, 1, dc, 0, 0, SRCCOPY));
  SetStretchBltMode(target, COLORONCOLOR);
  EXPECT_TRUE(StretchBlt(target, 0, 1, 8, 1, dc, 0, 0, 4, 1, SRCCOPY));
  // Through a raster operation other than a copy the same colours arrive.
  auto row = [&](int y) {
    std::string text;
    for (int x = 0; x < 8; ++x) text += GetPixel(target, x, y) == RGB(255, 255, 255) ? '.' : '#';
    return text;
  };
  EXPECT_EQ(row(0), ".#######");
  EXPECT_EQ(row(1), "..######");
  EXPECT_TRUE(BitBlt(target, 4, 0, 4, 1, dc, 0, 0, NOTSRCCOPY));
  EXPECT_EQ(row(0), ".####...");

  struct {
    BITMAPINFOHEADER header;
    RGBQUAD colors[4];
  } info{{sizeof(BITMAPINFOHEADER), 4, 1, 1, 8, BI_RGB, 0, 0, 0, 4, 0},
         {{255, 0, 0, 0}, {255, 255, 255, 0}, {192, 192, 192, 0}, {0, 0, 255, 0}}};
  BYTE dib[4] = {0, 1, 2, 3};
  SetBkColor(target, RGB(0, 0, 255));
  EXPECT_EQ(StretchDIBits(target, 0, 1, 4, 1, 0, 0, 4, 1, dib, reinterpret_cast<BITMAPINFO*>(&info),
                          DIB_RGB_COLORS, SRCCOPY),
            1);
  EXPECT_EQ(row(1), "#..#####");
  SelectObject(target, before);
  DeleteDC(target);
  DeleteObject(mono);
}

TEST_F(Canvas, PolyDrawDrawsWhatItsMovesAndLinesDraw) {
  MoveToEx(dc, 1, 1, nullptr);
  LineTo(dc, 6, 1);
  LineTo(dc, 6, 5);
  LineTo(dc, 1, 1);
  MoveToEx(dc, 9, 2, nullptr);
  LineTo(dc, 14, 2);
  std::string direct = Picture();
  for (int at = 0; at < kWidth * kHeight; ++at) bits[at] = 0xFFFFFF;
  MoveToEx(dc, 1, 1, nullptr);
  const POINT points[] = {{6, 1}, {6, 5}, {9, 2}, {14, 2}};
  const BYTE types[] = {PT_LINETO, PT_LINETO | PT_CLOSEFIGURE, PT_MOVETO, PT_LINETO};
  ASSERT_TRUE(PolyDraw(dc, points, types, 4));
  EXPECT_EQ(Picture(), direct);
}

// With flat ends and mitred joins the outline of a wide line fills exactly what its stroke
// paints.
TEST_F(Canvas, AWidenedPathFillsWhatItsStrokePaints) {
  LOGBRUSH black{BS_SOLID, 0, 0};
  HPEN pen =
      ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_FLAT | PS_JOIN_MITER, 3, &black, 0, nullptr);
  HGDIOBJ oldPen = SelectObject(dc, pen);
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(BLACK_BRUSH));
  auto path = [&] {
    BeginPath(dc);
    MoveToEx(dc, 2, 2, nullptr);
    LineTo(dc, 12, 2);
    LineTo(dc, 12, 8);
    EndPath(dc);
  };
  path();
  ASSERT_TRUE(StrokePath(dc));
  std::string stroked = Picture();
  EXPECT_NE(stroked.find('#'), std::string::npos);
  for (int at = 0; at < kWidth * kHeight; ++at) bits[at] = 0xFFFFFF;
  path();
  ASSERT_TRUE(WidenPath(dc));
  SetPolyFillMode(dc, WINDING);
  SelectObject(dc, GetStockObject(NULL_PEN));
  ASSERT_TRUE(FillPath(dc));
  EXPECT_EQ(Picture(), stroked);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  DeleteObject(pen);
}

// Shapes mapped far beyond the device's 28.4 coordinates are refused, never converted out of
// range, and draw nothing.
TEST_F(Canvas, ShapesMappedBeyondTheDevicesRangeAreRefused) {
  SetGraphicsMode(dc, GM_ADVANCED);
  XFORM huge{1e6f, 0, 0, 1e6f, 0, 0};
  ASSERT_TRUE(SetWorldTransform(dc, &huge));
  SelectObject(dc, GetStockObject(BLACK_BRUSH));
  EXPECT_FALSE(Ellipse(dc, -4000, -4000, 4000, 4000));
  EXPECT_FALSE(RoundRect(dc, -4000, -4000, 4000, 4000, 100, 100));
  for (int at = 0; at < kWidth * kHeight; ++at) EXPECT_EQ(bits[at], 0xFFFFFFu) << at;
  SelectObject(dc, GetStockObject(WHITE_BRUSH));
}

// Shapes reaching hundreds of thousands of pixels beyond the device, but inside its range, fill
// what they cover on it: their edges keep their slopes.
TEST_F(Canvas, ShapesReachingFarBeyondTheDeviceFillWhatTheyCover) {
  struct Case {
    const char* name;
    std::vector<POINT> polygon;
  };
  const Case kCases[] = {
      {"a level lower edge at y = 5",
       {{-500000, -500000}, {500000, -500000}, {500000, 5}, {-500000, 5}}},
      {"a lower edge y = 5 + x / 100",
       {{-400000, 5 - 4000}, {400000, 5 + 4000}, {400000, -400000}, {-400000, -400000}}},
  };
  std::string expected;
  for (int y = 0; y < kHeight; ++y) expected += std::string(kWidth, y < 5 ? '#' : '.') + "\n";
  SelectObject(dc, GetStockObject(BLACK_BRUSH));
  SelectObject(dc, GetStockObject(NULL_PEN));
  for (const Case& test : kCases) {
    SCOPED_TRACE(test.name);
    for (int at = 0; at < kWidth * kHeight; ++at) bits[at] = 0xFFFFFF;
    ASSERT_TRUE(Polygon(dc, test.polygon.data(), static_cast<int>(test.polygon.size())));
    EXPECT_EQ(Picture(), expected);
  }
  SelectObject(dc, GetStockObject(BLACK_PEN));
  SelectObject(dc, GetStockObject(WHITE_BRUSH));
}

// Lines that reach far beyond the device, as long lines or as wide ones, draw what falls on it.
TEST_F(Canvas, LinesReachingFarBeyondTheDeviceDrawWhatFallsOnIt) {
  SetGraphicsMode(dc, GM_ADVANCED);
  // A cosmetic line 2 * 10^6 pixels long across row 5.
  XFORM stretched{1e3f, 0, 0, 1, 0, 0};
  ASSERT_TRUE(SetWorldTransform(dc, &stretched));
  SelectObject(dc, GetStockObject(BLACK_PEN));
  MoveToEx(dc, -1000, 5, nullptr);
  ASSERT_TRUE(LineTo(dc, 1000, 5));
  std::string row(kWidth, '#'), blank(kWidth, '.');
  std::string expected;
  for (int y = 0; y < kHeight; ++y) expected += (y == 5 ? row : blank) + "\n";
  EXPECT_EQ(Picture(), expected);

  // A pen whose half width on the device is past any coordinate covers the whole canvas.
  XFORM large{1e5f, 0, 0, 1e5f, 0, 0};
  ASSERT_TRUE(SetWorldTransform(dc, &large));
  LOGBRUSH black{BS_SOLID, 0, 0};
  HPEN wide = ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_ROUND | PS_JOIN_ROUND, 100000,
                           &black, 0, nullptr);
  HGDIOBJ oldPen = SelectObject(dc, wide);
  MoveToEx(dc, 0, 0, nullptr);
  EXPECT_TRUE(LineTo(dc, 0, 1));
  EXPECT_EQ(Picture(), [&] {
    std::string all;
    for (int y = 0; y < kHeight; ++y) all += row + "\n";
    return all;
  }());
  SelectObject(dc, oldPen);
  DeleteObject(wide);
}

}  // namespace
