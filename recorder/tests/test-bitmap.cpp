/*
 * Creates an engine bitmap, keeps its surface locked for as long as the object lives, and writes
 * and reads pixels straight through that lock. Line turns a line number into an address, and the
 * fills and Row build on it, with byte counts derived from the surface's own format. Row passes
 * its copy through ClearedTail, so stray bits past the last pixel cannot upset a comparison.
 */
#include "recorder/tests/test-bitmap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace journal_tests {

namespace {

ULONG BitsOf(ULONG format) {
  switch (format) {
    case BMF_1BPP:
      return 1;
    case BMF_4BPP:
      return 4;
    case BMF_8BPP:
      return 8;
    case BMF_16BPP:
      return 16;
    case BMF_24BPP:
      return 24;
    case BMF_32BPP:
      return 32;
    default:
      return 0;
  }
}

}  // namespace

TestBitmap::TestBitmap(ULONG format, LONG width, LONG height, bool topDown) {
  handle_ = reinterpret_cast<HSURF>(
      EngCreateBitmap(SIZEL{width, height}, 0, format, topDown ? BMF_TOPDOWN : 0, nullptr));
  EXPECT_NE(handle_, nullptr);
  surface_ = handle_ ? EngLockSurface(handle_) : nullptr;
  EXPECT_NE(surface_, nullptr);
}

TestBitmap::~TestBitmap() {
  // The lock goes first, since it refers to the bitmap that the next call deletes.
  if (surface_) EngUnlockSurface(surface_);
  if (handle_) EngDeleteSurface(handle_);
}

ULONG TestBitmap::BitCount() const { return BitsOf(surface_->iBitmapFormat); }

BYTE* TestBitmap::Line(LONG y) {
  // lDelta is negative for a bottom-up surface, where pvScan0 is still the top line; the signed
  // product then steps back in memory.
  return static_cast<BYTE*>(surface_->pvScan0) + LONG_PTR(y) * surface_->lDelta;
}

void TestBitmap::Fill(unsigned seed) {
  std::mt19937 random(seed);
  size_t rowBytes = (size_t(surface_->sizlBitmap.cx) * BitCount() + 7) / 8;
  for (LONG y = 0; y < surface_->sizlBitmap.cy; ++y) {
    BYTE* line = Line(y);
    if (y > 0 && random() % 4 == 0) {
      memcpy(line, Line(y - 1), rowBytes);
      // A few changed bytes in a copied line.
      for (int i = 0; i < 3; ++i) line[random() % rowBytes] ^= BYTE(1 + random() % 5);
      continue;
    }
    size_t at = 0;
    while (at < rowBytes) {
      size_t run = 1 + random() % 200;
      if (run > rowBytes - at) run = rowBytes - at;
      switch (random() % 3) {
        case 0:
          memset(line + at, int(random() & 0xFF), run);
          break;
        case 1:
          for (size_t i = 0; i < run; ++i) line[at + i] = BYTE(random());
          break;
        default:  // small steps, as a smooth picture has
          for (size_t i = 0; i < run; ++i) line[at + i] = BYTE(0x80 + random() % 7 - 3);
          break;
      }
      at += run;
    }
  }
}

void TestBitmap::FillWith(BYTE value) {
  size_t rowBytes = (size_t(surface_->sizlBitmap.cx) * BitCount() + 7) / 8;
  for (LONG y = 0; y < surface_->sizlBitmap.cy; ++y) memset(Line(y), value, rowBytes);
}

std::vector<BYTE> TestBitmap::Row(LONG y, LONG left, LONG pixels) {
  ULONG bits = BitCount();
  const BYTE* start = Line(y) + size_t(left) * bits / 8;
  std::vector<BYTE> row(start, start + (size_t(pixels) * bits + 7) / 8);
  return ClearedTail(row, ULONG(pixels), bits);
}

std::vector<BYTE> ClearedTail(std::vector<BYTE> row, ULONG pixels, ULONG bitCount) {
  ULONG used = (pixels * bitCount) % 8;
  // Pixels fill a byte from the high bits down: 10 pixels at 1 bit give used = 2, and 0xFF << 6
  // cut to a byte is 0xC0, which keeps just those two.
  if (used && !row.empty()) row.back() &= BYTE(0xFF << (8 - used));
  return row;
}

}  // namespace journal_tests
