// PNG files of 32-bit bitmaps: what a screenshot writes.
#include <png.h>

#include <cstdio>
#include <vector>

#include "gdi/gdi-internal.h"
#include "user/paint-private.h"

namespace platform::user {
namespace {

struct PngWriter {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~PngWriter() { png_destroy_write_struct(&png, info ? &info : nullptr); }
};

// libpng reports a fault through longjmp; the writer is set up so that nothing with a destructor
// lives between setjmp and the calls that may jump.
bool WriteRows(FILE* file, int width, int height, std::vector<png_bytep>& rows) {
  PngWriter writer;
  writer.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!writer.png) return false;
  writer.info = png_create_info_struct(writer.png);
  if (!writer.info) return false;
  if (setjmp(png_jmpbuf(writer.png))) return false;
  png_init_io(writer.png, file);
  // Rows unfiltered and zlib's fastest level: a screenshot is looked at and compared by its
  // pixels, and trying every filter on every row at the default level took most of its time.
  png_set_filter(writer.png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_compression_level(writer.png, 1);
  png_set_IHDR(writer.png, writer.info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(writer.png, writer.info);
  png_write_image(writer.png, rows.data());
  png_write_end(writer.png, nullptr);
  return true;
}

}  // namespace

bool WriteBitmapPng(HBITMAP handle, const RECT& area, const std::string& path) {
  return WriteBitmapPng(gdi::LookupGdiObject<gdi::BitmapObject>(handle), area, path);
}

bool WriteBitmapPng(const std::shared_ptr<gdi::BitmapObject>& bitmap, const RECT& area,
                    const std::string& path) {
  if (!bitmap || bitmap->bitCount != 32) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  RECT bounds{0, 0, bitmap->Width(), bitmap->Height()};
  RECT shown;
  if (!IntersectRect(&shown, &area, &bounds)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  int width = shown.right - shown.left, height = shown.bottom - shown.top;
  std::vector<png_byte> pixels(size_t(width) * height * 3);
  std::vector<png_bytep> rows(height);
  for (int y = 0; y < height; ++y) {
    const BYTE* source = bitmap->Row(shown.top + y) + size_t(shown.left) * 4;
    png_bytep row = &pixels[size_t(y) * width * 3];
    rows[y] = row;
    for (int x = 0; x < width; ++x) {
      row[3 * x] = source[4 * x + 2];
      row[3 * x + 1] = source[4 * x + 1];
      row[3 * x + 2] = source[4 * x];
    }
  }
  FILE* file = fopen(path.c_str(), "wb");
  if (!file) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return false;
  }
  bool written = WriteRows(file, width, height, rows);
  if (fclose(file) != 0) written = false;
  if (!written) {
    remove(path.c_str());
    SetLastError(ERROR_WRITE_FAULT);
  }
  return written;
}

}  // namespace platform::user
