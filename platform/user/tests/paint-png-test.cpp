// PNG files of bitmaps: a rectangle of a 32-bit bitmap written and read back pixel for pixel, and
// the faults of an unwritable path and of a bitmap that is not 32-bit.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include <platform/testing-png.h>
#include <platform/testing.h>

#include "user/paint-private.h"
#include "user/tests/paint-canvas.h"

namespace {

using PaintPng = platform::user::testing::Canvas;
using platform::testing::PngImage;
using platform::testing::ReadPng;

std::string TempPng(const char* name) { return ::testing::TempDir() + name; }

TEST_F(PaintPng, WritesTheRectangleOfTheBitmapPixelForPixel) {
  RECT red{3, 2, 9, 5};
  HBRUSH brush = CreateSolidBrush(RGB(200, 20, 10));
  FillRect(dc, &red, brush);
  DeleteObject(brush);
  SetPixel(dc, 20, 10, RGB(1, 2, 3));
  std::string path = TempPng("paint-png-area.png");
  ASSERT_TRUE(platform::user::WriteBitmapPng(bitmap, RECT{2, 1, 30, 12}, path));
  PngImage image;
  ASSERT_TRUE(ReadPng(path, &image));
  EXPECT_EQ(image.width, 28);
  EXPECT_EQ(image.height, 11);
  EXPECT_EQ(image.At(0, 0), kWhite);
  EXPECT_EQ(image.At(1, 1), RGB(200, 20, 10));
  EXPECT_EQ(image.Count(RECT{0, 0, 28, 11}, RGB(200, 20, 10)), 18);
  EXPECT_EQ(image.At(18, 9), RGB(1, 2, 3));
  const RECT ink = image.InkBox(RECT{0, 0, 28, 11}, kWhite);
  const RECT expected{1, 1, 19, 10};
  EXPECT_TRUE(EqualRect(&ink, &expected));
  // A rectangle reaching past the bitmap is cut to it.
  ASSERT_TRUE(platform::user::WriteBitmapPng(bitmap, RECT{-5, -5, 500, 500}, path));
  ASSERT_TRUE(ReadPng(path, &image));
  EXPECT_EQ(image.width, kWidth);
  EXPECT_EQ(image.height, kHeight);
}

TEST_F(PaintPng, FailsCleanlyForAPathOrBitmapItCannotWrite) {
  EXPECT_FALSE(
      platform::user::WriteBitmapPng(bitmap, RECT{0, 0, 4, 4}, TempPng("no-such-directory/x.png")));
  HBITMAP mono = CreateBitmap(8, 8, 1, 1, nullptr);
  std::string path = TempPng("paint-png-mono.png");
  EXPECT_FALSE(platform::user::WriteBitmapPng(mono, RECT{0, 0, 8, 8}, path));
  DeleteObject(mono);
  PngImage image;
  EXPECT_FALSE(ReadPng(path, &image));
  EXPECT_FALSE(platform::user::WriteBitmapPng(bitmap, RECT{500, 500, 600, 600}, path));
}

}  // namespace
