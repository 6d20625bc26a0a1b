// Colours brought to one-bit targets: the translation of a colour source onto a monochrome
// target (XO_TO_MONO) and the halftone cell a brush takes for a colour.
#include <gtest/gtest.h>
#include <windows.h>
#include <winddi.h>

#include <string>
#include <vector>

#include <platform/engine-objects.h>

#include "engine/bitmap-private.h"
#include "engine/halftone-private.h"

namespace {

using namespace platform::engine;

TEST(MonochromeTranslation, OnlyTheBackgroundColourBecomesWhite) {
  ULONG mono[2] = {0x000000, 0xFFFFFF};
  HPALETTE target = EngCreatePalette(PAL_INDEXED, 2, mono, 0, 0, 0);
  ULONG colors[3] = {0xFFFFFF, 0x0000FF, 0xC0C0C0};
  HPALETTE indexed = EngCreatePalette(PAL_INDEXED, 3, colors, 0, 0, 0);
  HPALETTE rgb = EngCreatePalette(PAL_RGB, 0, nullptr, 0, 0, 0);
  struct {
    HPALETTE source;
    ULONG values[3];  // the source's values of white, the background (red) and grey
    FLONG flags;
  } cases[] = {
      {indexed, {0, 1, 2}, XO_TABLE | XO_TO_MONO},
      {rgb, {0xFFFFFF, 0x0000FF, 0xC0C0C0}, XO_TO_MONO},
  };
  for (const auto& c : cases) {
    Translation translation(c.source, target, RGB(255, 0, 0));
    XLATEOBJ* object = translation.Get();
    EXPECT_EQ(object->flXlate, c.flags);
    EXPECT_EQ(XLATEOBJ_iXlate(object, c.values[0]), 0u);
    EXPECT_EQ(XLATEOBJ_iXlate(object, c.values[1]), 1u);
    EXPECT_EQ(XLATEOBJ_iXlate(object, c.values[2]), 0u);
    EXPECT_EQ(SourceColor(object, c.values[1]), RGB(255, 255, 255));
    EXPECT_EQ(SourceColor(object, c.values[0]), RGB(0, 0, 0));
  }
  // Without a background colour the nearest colours stand.
  Translation nearest(indexed, target);
  EXPECT_EQ(nearest.Get()->flXlate, ULONG(XO_TABLE));
  EXPECT_EQ(XLATEOBJ_iXlate(nearest.Get(), 0), 1u);
  for (HPALETTE palette : {target, indexed, rgb}) EngDeletePalette(palette);
}

// The cell as rows of '#' (black) and '.' (white).
std::vector<std::string> CellRows(const Halftone& halftone, COLORREF color, ULONG whiteBit) {
  std::vector<BYTE> cell = halftone.Cell(color, whiteBit);
  LONG size = halftone.CellSize();
  size_t rowBytes = size_t(size + 31) / 32 * 4;
  EXPECT_EQ(cell.size(), rowBytes * size_t(size));
  std::vector<std::string> rows;
  for (LONG y = 0; y < size; ++y) {
    std::string row;
    for (LONG x = 0; x < size; ++x) {
      ULONG bit = cell[size_t(y) * rowBytes + size_t(x >> 3)] >> (7 - (x & 7)) & 1;
      row += bit == whiteBit ? '.' : '#';
    }
    rows.push_back(row);
  }
  return rows;
}

TEST(HalftoneCell, ACellHoldsTheColoursDitherInTheDevicesCellSize) {
  GDIINFO device{};
  device.ulHTPatternSize = HT_PATSIZE_4x4;
  Halftone halftone(&device, nullptr, POINTL{0, 0});
  ASSERT_EQ(halftone.CellSize(), 4);
  // Half grey: every other pixel white, the same whichever bit white takes.
  std::vector<std::string> grey = CellRows(halftone, RGB(128, 128, 128), 1);
  EXPECT_EQ(grey, CellRows(halftone, RGB(128, 128, 128), 0));
  int white = 0;
  for (LONG y = 0; y < 4; ++y)
    for (LONG x = 0; x < 4; ++x) {
      bool isWhite = grey[size_t(y)][size_t(x)] == '.';
      EXPECT_EQ(isWhite, halftone.IsWhite(RGB(128, 128, 128), x, y));
      white += isWhite;
    }
  EXPECT_EQ(white, 8);
  // Darker colours whiten fewer pixels; black and white fill the cell.
  std::vector<std::string> dark = CellRows(halftone, RGB(64, 64, 64), 1);
  int darkWhite = 0;
  for (const std::string& row : dark)
    for (char pixel : row) darkWhite += pixel == '.';
  EXPECT_EQ(darkWhite, 4);
  EXPECT_EQ(CellRows(halftone, RGB(0, 0, 0), 1), std::vector<std::string>(4, "####"));
  EXPECT_EQ(CellRows(halftone, RGB(255, 255, 255), 1), std::vector<std::string>(4, "...."));
}

}  // namespace
