// The painting tests' canvas: a memory DC on a white 32-bit DIB section, with its pixels read as
// COLORREFs.
#ifndef VELMAR_PLATFORM_USER_TESTS_PAINT_CANVAS_H
#define VELMAR_PLATFORM_USER_TESTS_PAINT_CANVAS_H

#include <gtest/gtest.h>
#include <windows.h>

namespace platform::user::testing {

class Canvas : public ::testing::Test {
 protected:
  static constexpr int kWidth = 120, kHeight = 60;
  static constexpr COLORREF kWhite = RGB(255, 255, 255);
  void SetUp() override {
    BITMAPINFO info{};
    info.bmiHeader =
        BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), kWidth, -kHeight, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(bitmap, nullptr);
    dc = CreateCompatibleDC(nullptr);
    original = SelectObject(dc, bitmap);
    PatBlt(dc, 0, 0, kWidth, kHeight, WHITENESS);
  }
  void TearDown() override {
    SelectObject(dc, original);
    DeleteDC(dc);
    DeleteObject(bitmap);
  }
  COLORREF At(int x, int y) const { return GetPixel(dc, x, y); }
  // How many pixels of a rectangle have the colour.
  int Count(const RECT& area, COLORREF color) const {
    int count = 0;
    for (int y = area.top; y < area.bottom; ++y)
      for (int x = area.left; x < area.right; ++x) count += At(x, y) == color;
    return count;
  }
  // The smallest rectangle holding every pixel that is not white; all zero for none.
  RECT InkBox() const {
    RECT box{0, 0, 0, 0};
    bool any = false;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        if (At(x, y) == kWhite) continue;
        if (!any) box = RECT{x, y, x + 1, y + 1};
        any = true;
        if (x < box.left) box.left = x;
        if (x + 1 > box.right) box.right = x + 1;
        if (y + 1 > box.bottom) box.bottom = y + 1;
      }
    return box;
  }
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ original = nullptr;
};

}  // namespace platform::user::testing

#endif
