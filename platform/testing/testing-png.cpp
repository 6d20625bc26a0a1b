// PNG files read back for the tests' pixel checks.
#include <png.h>

#include <algorithm>
#include <cstdio>

#include <platform/testing-png.h>

namespace platform::testing {

// The area's right and bottom are exclusive, and it is clipped to the image: left -5 and right 10
// on an image 8 wide visit x 0 to 7.
int PngImage::Count(const RECT& area, COLORREF color) const {
  int count = 0;
  for (int y = std::max<LONG>(area.top, 0); y < std::min<LONG>(area.bottom, height); ++y)
    for (int x = std::max<LONG>(area.left, 0); x < std::min<LONG>(area.right, width); ++x)
      if (At(x, y) == color) ++count;
  return count;
}

RECT PngImage::InkBox(const RECT& area, COLORREF background) const {
  RECT box{0, 0, 0, 0};
  bool any = false;
  for (int y = std::max<LONG>(area.top, 0); y < std::min<LONG>(area.bottom, height); ++y)
    for (int x = std::max<LONG>(area.left, 0); x < std::min<LONG>(area.right, width); ++x) {
      if (At(x, y) == background) continue;
      // The first ink pixel replaces the zero box, which would otherwise hold left and top at 0.
      // Ink at (3,2) and (5,4) gives {3, 2, 6, 5}; no ink leaves all zeros.
      if (!any) box = RECT{x, y, x + 1, y + 1};
      box = RECT{std::min<LONG>(box.left, x), std::min<LONG>(box.top, y),
                 std::max<LONG>(box.right, x + 1), std::max<LONG>(box.bottom, y + 1)};
      any = true;
    }
  return box;
}

bool ReadPng(const std::string& path, PngImage* image) {
  png_image read{};
  read.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&read, path.c_str())) return false;
  // The format must be set before the size is taken: it makes libpng convert any PNG to three
  // 8-bit samples a pixel, as the loop below expects.
  read.format = PNG_FORMAT_RGB;
  std::vector<png_byte> bytes(PNG_IMAGE_SIZE(read));
  if (!png_image_finish_read(&read, nullptr, bytes.data(), 0, nullptr)) {
    png_image_free(&read);
    return false;
  }
  // The caller's image is changed only once the whole file has been decoded.
  image->width = static_cast<int>(read.width);
  image->height = static_cast<int>(read.height);
  image->pixels.resize(size_t(image->width) * image->height);
  for (size_t i = 0; i < image->pixels.size(); ++i)
    image->pixels[i] = RGB(bytes[3 * i], bytes[3 * i + 1], bytes[3 * i + 2]);
  return true;
}

}  // namespace platform::testing
