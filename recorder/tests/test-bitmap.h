// Engine bitmaps for the surface and bit-block tests: made by the engine, filled with pixels that
// exercise both codecs (runs, noise, flat stretches), and read back as a surface's rows hold them.
#ifndef VELMAR_RECORDER_TESTS_TEST_BITMAP_H
#define VELMAR_RECORDER_TESTS_TEST_BITMAP_H

#include <windows.h>
#include <winddi.h>

#include <vector>

namespace journal_tests {

class TestBitmap {
 public:
  TestBitmap(ULONG format, LONG width, LONG height, bool topDown);
  ~TestBitmap();
  TestBitmap(const TestBitmap&) = delete;
  TestBitmap& operator=(const TestBitmap&) = delete;

  SURFOBJ* Get() { return surface_; }
  ULONG BitCount() const;
  BYTE* Line(LONG y);
  // Pixels from `seed`: each line a mix of equal runs, noise and a copy of the line above.
  void Fill(unsigned seed);
  // Every byte of every line `value`.
  void FillWith(BYTE value);
  // The `pixels` pixels of line `y` from pixel `left` (on a byte boundary), as a surface row
  // holds them: ceil(pixels x bits / 8) bytes, the bits after the last pixel cleared.
  std::vector<BYTE> Row(LONG y, LONG left, LONG pixels);

 private:
  HSURF handle_ = nullptr;
  SURFOBJ* surface_ = nullptr;
};

// A surface row with the bits after its last pixel cleared, to compare with TestBitmap::Row.
std::vector<BYTE> ClearedTail(std::vector<BYTE> row, ULONG pixels, ULONG bitCount);

}  // namespace journal_tests

#endif
