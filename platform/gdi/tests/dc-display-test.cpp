// Display DCs: CreateDCW of "DISPLAY" on the desktop at 96 dpi, a DC on a part of a bitmap with
// its origin at the part's corner and drawing kept to its visible region, and the layout.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstring>

#include "gdi/gdi-private.h"

namespace {

using platform::gdi::BitmapObject;
using platform::gdi::BitmapView;
using platform::gdi::CreateDisplayDC;
using platform::gdi::Region;

TEST(DisplayDC, CreateDCOfDisplayDrawsOnTheDesktopAt96Dpi) {
  HDC dc = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(GetObjectType(dc), static_cast<DWORD>(OBJ_DC));
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 96);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 96);
  EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASDISPLAY);
  EXPECT_EQ(SetPixel(dc, 1023, 767, RGB(10, 20, 30)), RGB(10, 20, 30));
  EXPECT_EQ(GetPixel(dc, 1023, 767), RGB(10, 20, 30));
  EXPECT_EQ(GetPixel(dc, 1024, 0), CLR_INVALID);
  // A display DC takes no bitmap, but makes compatible ones and memory DCs.
  HBITMAP other = CreateBitmap(4, 4, 1, 32, nullptr);
  EXPECT_EQ(SelectObject(dc, other), nullptr);
  HBITMAP compatible = CreateCompatibleBitmap(dc, 8, 8);
  BITMAP described{};
  ASSERT_EQ(GetObjectW(compatible, sizeof described, &described),
            static_cast<int>(sizeof described));
  EXPECT_EQ(described.bmBitsPixel, 32);
  DeleteObject(compatible);
  DeleteObject(other);
  EXPECT_TRUE(DeleteDC(dc));
  EXPECT_EQ(CreateDCW(u"NOTADISPLAY", nullptr, nullptr, nullptr), nullptr);
}

TEST(DisplayDC, DrawsOnItsPartOfTheBitmapWithinItsVisibleRegion) {
  std::shared_ptr<BitmapObject> whole =
      BitmapObject::Create(40, 30, 32, {}, nullptr, true, nullptr);
  ASSERT_NE(whole, nullptr);
  std::shared_ptr<BitmapObject> view = BitmapView(whole, RECT{10, 5, 30, 25});
  ASSERT_NE(view, nullptr);
  HDC dc = CreateDisplayDC(view, Region(RECTL{0, 0, 10, 20}));
  ASSERT_NE(dc, nullptr);
  RECT all{0, 0, 20, 20};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  auto pixel = [&](LONG x, LONG y) { return whole->PixelColor(whole->GetPixelValue(x, y)); };
  EXPECT_EQ(pixel(10, 5), RGB(255, 255, 255));   // the DC's (0, 0)
  EXPECT_EQ(pixel(19, 24), RGB(255, 255, 255));  // the visible region's last pixel
  EXPECT_EQ(pixel(20, 5), RGB(0, 0, 0));         // beyond the visible region
  EXPECT_EQ(pixel(9, 5), RGB(0, 0, 0));          // left of the part
  RECT clip{};
  EXPECT_EQ(GetClipBox(dc, &clip), SIMPLEREGION);
  EXPECT_EQ(clip.right, 10);
  EXPECT_EQ(clip.bottom, 20);
  DeleteDC(dc);
  EXPECT_EQ(BitmapView(whole, RECT{30, 0, 41, 10}), nullptr);
}

TEST(DisplayDC, KeepsTheLayoutSet) {
  HDC dc = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
  EXPECT_EQ(GetLayout(dc), 0u);
  EXPECT_EQ(SetLayout(dc, LAYOUT_RTL), 0u);
  EXPECT_EQ(GetLayout(dc), static_cast<DWORD>(LAYOUT_RTL));
  DeleteDC(dc);
  EXPECT_EQ(GetLayout(nullptr), static_cast<DWORD>(GDI_ERROR));
}

// A right-to-left layout mirrors x within the DC's width (x' = width - 1 - x): fills, pixels and
// lines land on the mirror image, a bitmap comes out mirrored unless its orientation is kept,
// text still reads from left to right, and the clip and the coordinate conversions agree.
class MirroredDC : public ::testing::Test {
 protected:
  static constexpr int kWidth = 20, kHeight = 10;
  static constexpr COLORREF kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255);
  void SetUp() override {
    BITMAPINFO info{};
    info.bmiHeader =
        BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), kWidth, -kHeight, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    dc = CreateCompatibleDC(nullptr);
    old = SelectObject(dc, bitmap);
    PatBlt(dc, 0, 0, kWidth, kHeight, WHITENESS);
    ASSERT_EQ(SetLayout(dc, LAYOUT_RTL), 0u);
  }
  void TearDown() override {
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bitmap);
  }
  // The colour of a device pixel, read without the mirror.
  COLORREF Device(int x, int y) {
    DWORD layout = SetLayout(dc, 0);
    COLORREF color = GetPixel(dc, x, y);
    SetLayout(dc, layout);
    return color;
  }
  void Fill(const RECT& rect, COLORREF color) {
    HBRUSH brush = CreateSolidBrush(color);
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
  }
  HBITMAP bitmap = nullptr;
  HDC dc = nullptr;
  HGDIOBJ old = nullptr;
};

TEST_F(MirroredDC, FillsPixelsAndLinesLandOnTheMirrorImage) {
  EXPECT_EQ(GetLayout(dc), static_cast<DWORD>(LAYOUT_RTL));
  Fill(RECT{0, 0, 5, 2}, kRed);
  for (int x = 0; x < kWidth; ++x)
    EXPECT_EQ(Device(x, 0), x >= 15 ? kRed : RGB(255, 255, 255)) << x;
  SetPixel(dc, 0, 4, kBlue);
  EXPECT_EQ(Device(19, 4), kBlue);
  EXPECT_EQ(GetPixel(dc, 0, 4), kBlue);  // read back through the mirror
  HPEN pen = CreatePen(PS_SOLID, 1, kBlue);
  HGDIOBJ oldPen = SelectObject(dc, pen);
  MoveToEx(dc, 2, 6, nullptr);
  LineTo(dc, 6, 6);
  SelectObject(dc, oldPen);
  DeleteObject(pen);
  for (int x = 0; x < kWidth; ++x)
    EXPECT_EQ(Device(x, 6) == kBlue, x >= 14 && x <= 17) << x;  // logical 2..5
  POINT points[2] = {{0, 3}, {5, 3}};
  ASSERT_TRUE(LPtoDP(dc, points, 2));
  EXPECT_EQ(points[0].x, 19);
  EXPECT_EQ(points[1].x, 14);
  ASSERT_TRUE(DPtoLP(dc, points, 2));
  EXPECT_EQ(points[0].x, 0);
  EXPECT_EQ(points[1].x, 5);
}

TEST_F(MirroredDC, BitmapsComeOutMirroredUnlessTheirOrientationIsKept) {
  // A 4 x 1 source: red, white, white, blue.
  HDC source = CreateCompatibleDC(nullptr);
  HBITMAP strip = CreateCompatibleBitmap(dc, 4, 1);
  HGDIOBJ oldStrip = SelectObject(source, strip);
  PatBlt(source, 0, 0, 4, 1, WHITENESS);
  SetPixel(source, 0, 0, kRed);
  SetPixel(source, 3, 0, kBlue);
  ASSERT_TRUE(BitBlt(dc, 0, 0, 4, 1, source, 0, 0, SRCCOPY));
  EXPECT_EQ(Device(19, 0), kRed);  // logical 0 is the rightmost pixel, and red stays there
  EXPECT_EQ(Device(16, 0), kBlue);
  EXPECT_EQ(Device(15, 0), RGB(255, 255, 255));
  SetLayout(dc, LAYOUT_RTL | LAYOUT_BITMAPORIENTATIONPRESERVED);
  ASSERT_TRUE(BitBlt(dc, 0, 2, 4, 1, source, 0, 0, SRCCOPY));
  EXPECT_EQ(Device(16, 2), kRed);  // the same pixels, the image read from left to right
  EXPECT_EQ(Device(19, 2), kBlue);
  // A DIB's bits take the same way.
  SetLayout(dc, LAYOUT_RTL);
  const DWORD pixels[4] = {0x00FF0000, 0x00FFFFFF, 0x00FFFFFF, 0x000000FF};  // red ... blue
  BITMAPINFO dib{};
  dib.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 4, 1, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  ASSERT_EQ(StretchDIBits(dc, 0, 4, 4, 1, 0, 0, 4, 1, pixels, &dib, DIB_RGB_COLORS, SRCCOPY), 1);
  EXPECT_EQ(Device(19, 4), kRed);
  EXPECT_EQ(Device(16, 4), kBlue);
  SelectObject(source, oldStrip);
  DeleteObject(strip);
  DeleteDC(source);
}

TEST_F(MirroredDC, TextReadsFromLeftToRightAtTheMirroredPlace) {
  LOGFONTW logical{};
  logical.lfHeight = -9;
  memcpy(logical.lfFaceName, u"Arial", sizeof u"Arial");
  HFONT font = CreateFontIndirectW(&logical);
  HGDIOBJ oldFont = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SIZE size{};
  GetTextExtentPoint32W(dc, u"L", 1, &size);
  ASSERT_TRUE(TextOutW(dc, 0, 0, u"L", 1));
  // The ink lies within the mirror of the cell [0, width): device [20 - width, 20).
  int left = kWidth, right = -1, stemRows = 0, footColumns = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      if (Device(x, y) != RGB(255, 255, 255)) {
        left = std::min(left, x);
        right = std::max(right, x);
      }
  ASSERT_LE(left, right);
  EXPECT_GE(left, kWidth - size.cx);
  // An L, not its mirror image: the stem is its leftmost column, the foot runs to the right.
  for (int y = 0; y < kHeight; ++y) stemRows += Device(left, y) != RGB(255, 255, 255);
  for (int x = left; x <= right; ++x)
    footColumns += Device(x, 7) != RGB(255, 255, 255) || Device(x, 6) != RGB(255, 255, 255);
  EXPECT_GE(stemRows, 5);
  EXPECT_GT(footColumns, 1);
  SelectObject(dc, oldFont);
  DeleteObject(font);
}

TEST_F(MirroredDC, TheClipIsMirroredAndGetClipBoxGivesItBack) {
  ASSERT_NE(IntersectClipRect(dc, 0, 0, 5, kHeight), ERROR);
  RECT box{};
  ASSERT_NE(GetClipBox(dc, &box), ERROR);
  EXPECT_EQ(box.left, 0);
  EXPECT_EQ(box.right, 5);
  Fill(RECT{0, 0, kWidth, kHeight}, kRed);
  for (int x = 0; x < kWidth; ++x) EXPECT_EQ(Device(x, 5) == kRed, x >= 15) << x;
  // A region selected names logical pixels too, and GetClipRgn gives it back as it was given.
  HRGN region = CreateRectRgn(2, 0, 4, kHeight);
  ASSERT_NE(SelectClipRgn(dc, region), ERROR);
  Fill(RECT{0, 0, kWidth, kHeight}, kBlue);
  for (int x = 0; x < kWidth; ++x) EXPECT_EQ(Device(x, 5) == kBlue, x == 16 || x == 17) << x;
  ASSERT_EQ(GetClipRgn(dc, region), 1);
  RECT given{};
  GetRgnBox(region, &given);
  EXPECT_EQ(given.left, 2);
  EXPECT_EQ(given.right, 4);
  DeleteObject(region);
}

}  // namespace
