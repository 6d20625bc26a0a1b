// The renderer tests' canvas: a memory DC on a white top-down 24-bit DIB section, and the pixels
// ink has darkened.
#ifndef VELMAR_WATERMARK_TESTS_INK_CANVAS_H
#define VELMAR_WATERMARK_TESTS_INK_CANVAS_H

#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

namespace watermark_tests {

class InkCanvas : public ::testing::Test {
 protected:
  static constexpr int kWidth = 1000, kHeight = 800;
  void SetUp() override {
    BITMAPINFO info{};
    info.bmiHeader =
        BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), kWidth, -kHeight, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    bitmap_ = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits_),
                               nullptr, 0);
    ASSERT_NE(bitmap_, nullptr);
    dc_ = CreateCompatibleDC(nullptr);
    previous_ = SelectObject(dc_, bitmap_);
    Clear();
  }
  void TearDown() override {
    SelectObject(dc_, previous_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  void Clear() { PatBlt(dc_, 0, 0, kWidth, kHeight, WHITENESS); }
  // Whether each pixel, row by row, is darker than mid-grey in a colour.
  std::vector<bool> Ink() const {
    std::vector<bool> ink(kWidth * kHeight);
    int stride = (kWidth * 3 + 3) & ~3;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const BYTE* pixel = bits_ + y * stride + x * 3;
        ink[y * kWidth + x] = pixel[0] < 128 || pixel[1] < 128 || pixel[2] < 128;
      }
    return ink;
  }
  // The centre of the ink and its pixel count (0 for none).
  static double InkCentre(const std::vector<bool>& ink, double* x, double* y) {
    double sx = 0, sy = 0, count = 0;
    for (int at = 0; at < kWidth * kHeight; ++at)
      if (ink[at]) sx += at % kWidth, sy += at / kWidth, ++count;
    *x = count ? sx / count : 0;
    *y = count ? sy / count : 0;
    return count;
  }

  HBITMAP bitmap_ = nullptr;
  BYTE* bits_ = nullptr;
  HDC dc_ = nullptr;
  HGDIOBJ previous_ = nullptr;
};

}  // namespace watermark_tests

#endif
