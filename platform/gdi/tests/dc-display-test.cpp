// Display DCs: CreateDCW of "DISPLAY" on the desktop at 96 dpi, a DC on a part of a bitmap with
// its origin at the part's corner and drawing kept to its visible region, and the layout.
#include <gtest/gtest.h>
#include <windows.h>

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
  ASSERT_EQ(GetObjectW(compatible, sizeof described, &described), static_cast<int>(sizeof described));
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

}  // namespace
