// Support for the tests: PNG files read back, so that a test checks a screenshot's pixels.
#ifndef VELMAR_PLATFORM_TESTING_PNG_H
#define VELMAR_PLATFORM_TESTING_PNG_H

#include <windows.h>

#ifndef RC_INVOKED
#include <string>
#include <vector>

namespace platform::testing {

// An image's pixels as COLORREFs, its top row first.
struct PngImage {
  int width = 0;
  int height = 0;
  std::vector<COLORREF> pixels;
  // The pixel at (x, y), CLR_INVALID outside the image.
  COLORREF At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return CLR_INVALID;
    return pixels[size_t(y) * width + x];
  }
  // How many pixels of a rectangle (clipped to the image) have the colour.
  int Count(const RECT& area, COLORREF color) const;
  // The smallest rectangle holding every pixel of a rectangle that differs from `background`;
  // empty (all zero) when there is none.
  RECT InkBox(const RECT& area, COLORREF background) const;
};

// Reads a PNG file (any colour type and depth, alpha dropped); false when it is no PNG.
bool ReadPng(const std::string& path, PngImage* image);

}  // namespace platform::testing
#endif  // RC_INVOKED

#endif
