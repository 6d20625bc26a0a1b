// Engine bitmaps and device surfaces, their association with a device, locking and erasing, and
// palettes.
#include <gtest/gtest.h>
#include <windows.h>
#include <winddi.h>

#include <vector>

#include <platform/engine.h>

namespace {

using platform::engine::DescribePalette;
using platform::engine::PaletteDescription;
using platform::engine::QuerySurfaceState;
using platform::engine::SurfaceState;

// These tests drive the engine's surface and palette calls through their handles and check both
// results and refusals. A surface test creates a surface, usually through the helper below, locks
// it to reach its SURFOBJ, reads or erases through that object, then unlocks and deletes. Palette
// tests create a palette and read it back with DescribePalette. The tests share no state, so each
// one makes the handles it needs. Leaving out the helper's last two arguments lets the engine
// choose the line length and provide the memory.
HSURF Bitmap(LONG cx, LONG cy, ULONG format, FLONG flags = 0, LONG width = 0,
             void* bits = nullptr) {
  return reinterpret_cast<HSURF>(EngCreateBitmap(SIZEL{cx, cy}, width, format, flags, bits));
}

// Each stride is the row's bits rounded up to a whole DWORD: 3 pixels at 24 bits are 72 bits, or 9
// bytes, which become 12.
TEST(EngineSurface, BitmapLayoutFollowsFormatAndDirection) {
  struct Case {
    ULONG format;
    FLONG flags;
    LONG cx, cy;
    LONG stride;
  } cases[] = {
      {BMF_1BPP, BMF_TOPDOWN, 33, 2, 8},  // 33 bits round up to two DWORDs
      {BMF_4BPP, 0, 3, 2, 4},
      {BMF_8BPP, BMF_TOPDOWN, 5, 3, 8},
      {BMF_16BPP, 0, 3, 1, 8},
      {BMF_24BPP, BMF_TOPDOWN, 3, 2, 12},
      {BMF_32BPP, 0, 2, 2, 8},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.format);
    HSURF surface = Bitmap(test.cx, test.cy, test.format, test.flags);
    ASSERT_NE(surface, nullptr);
    SURFOBJ* so = EngLockSurface(surface);
    ASSERT_NE(so, nullptr);
    EXPECT_EQ(so->hsurf, surface);
    EXPECT_EQ(so->iType, STYPE_BITMAP);
    EXPECT_EQ(so->iBitmapFormat, test.format);
    EXPECT_EQ(so->sizlBitmap.cx, test.cx);
    EXPECT_EQ(so->cjBits, ULONG(test.stride * test.cy));
    bool topDown = test.flags & BMF_TOPDOWN;
    // Bottom-up bitmaps keep the top line last in memory, so pvScan0 starts there and a negative
    // lDelta walks back. For the 3 by 2 BMF_4BPP case, pvScan0 is pvBits + 4 and lDelta is -4.
    EXPECT_EQ(so->lDelta, topDown ? test.stride : -test.stride);
    EXPECT_EQ(so->pvScan0,
              static_cast<BYTE*>(so->pvBits) + (topDown ? 0 : test.stride * (test.cy - 1)));
    for (ULONG at = 0; at < so->cjBits; ++at) ASSERT_EQ(static_cast<BYTE*>(so->pvBits)[at], 0);
    EngUnlockSurface(so);
    EXPECT_TRUE(EngDeleteSurface(surface));
  }
}

TEST(EngineSurface, BadBitmapsAreRefused) {
  EXPECT_EQ(Bitmap(0, 5, BMF_1BPP), nullptr);
  EXPECT_EQ(Bitmap(5, -1, BMF_8BPP), nullptr);
  EXPECT_EQ(Bitmap(5, 5, BMF_JPEG), nullptr);
  EXPECT_EQ(Bitmap(9, 1, BMF_1BPP, 0, 1), nullptr);         // a line of 9 pixels needs 2 bytes
  EXPECT_EQ(Bitmap(0x10000, 0x10000, BMF_32BPP), nullptr);  // more than the engine allocates
  // Read once, after the oversized request, so a case added below that one would change which
  // refusal this checks.
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

TEST(EngineSurface, DriverBitsAreUsedInPlace) {
  // Declared before the surface is made and deleted after it, so the memory outlives the surface
  // that draws in it. The 0xAA filler shows up any byte written by mistake.
  std::vector<BYTE> bits(4 * 3, 0xAA);
  HSURF surface = Bitmap(3, 3, BMF_8BPP, BMF_TOPDOWN | BMF_NOZEROINIT, 4, bits.data());
  SURFOBJ* so = EngLockSurface(surface);
  ASSERT_NE(so, nullptr);
  EXPECT_EQ(so->pvBits, bits.data());
  // Clipping leaves columns 1 and 2 of row 1. With 4 bytes to a line those are bytes 5 and 6; byte
  // 7 is padding and must keep its 0xAA.
  RECTL inner = {1, 1, 10, 2};  // clipped to the bitmap
  EXPECT_TRUE(EngEraseSurface(so, &inner, 0x11));
  EXPECT_EQ(bits, (std::vector<BYTE>{0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0x11, 0x11, 0xAA, 0xAA, 0xAA,
                                     0xAA, 0xAA}));
  EngUnlockSurface(so);
  EngDeleteSurface(surface);
}

TEST(EngineSurface, EraseFillsEveryFormatWithTheColourIndex) {
  struct Case {
    ULONG format;
    LONG cx;
    RECTL rect;
    ULONG color;
    // The expected bytes in memory order. Below 8 bits the leftmost pixel takes the highest bits:
    // pixels 3 to 16 at 1 bit give 0x1F, 0xFF, 0x80. Wider colours are stored low byte first.
    std::vector<BYTE> row;
  } cases[] = {
      {BMF_1BPP, 20, {3, 0, 17, 1}, 1, {0x1F, 0xFF, 0x80, 0x00}},
      {BMF_1BPP, 20, {0, 0, 20, 1}, 0, {0x00, 0x00, 0x0F, 0xFF}},  // padding bits kept
      {BMF_4BPP, 5, {1, 0, 4, 1}, 0x7, {0x07, 0x77, 0x00, 0x00}},
      {BMF_16BPP, 2, {1, 0, 2, 1}, 0xBEEF, {0x00, 0x00, 0xEF, 0xBE}},
      {BMF_24BPP, 1, {0, 0, 1, 1}, 0x123456, {0x56, 0x34, 0x12, 0x00}},
      {BMF_32BPP, 1, {0, 0, 1, 1}, 0x89ABCDEF, {0xEF, 0xCD, 0xAB, 0x89}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.format);
    HSURF surface = Bitmap(test.cx, 1, test.format, BMF_TOPDOWN);
    SURFOBJ* so = EngLockSurface(surface);
    ASSERT_NE(so, nullptr);
    // A new bitmap is already zero, so erasing to 0 would prove nothing without setting every bit
    // first.
    if (test.color == 0) memset(so->pvBits, 0xFF, so->cjBits);
    ULONG uniqueness = so->iUniq;
    RECTL rect = test.rect;
    EXPECT_TRUE(EngEraseSurface(so, &rect, test.color));
    // Code that caches a surface's contents compares iUniq to notice a change, so an erase has to
    // alter it.
    EXPECT_NE(so->iUniq, uniqueness);
    std::vector<BYTE> row(static_cast<BYTE*>(so->pvBits),
                          static_cast<BYTE*>(so->pvBits) + test.row.size());
    EXPECT_EQ(row, test.row);
    EngUnlockSurface(so);
    EngDeleteSurface(surface);
  }
}

TEST(EngineSurface, DeviceSurfacesCarryTheDriversHandleAndHaveNoBits) {
  // An arbitrary value: the test only checks that it comes back unchanged in dhsurf.
  auto driverSurface = reinterpret_cast<DHSURF>(0x1234);
  HSURF surface = EngCreateDeviceSurface(driverSurface, SIZEL{2400, 3300}, BMF_1BPP);
  ASSERT_NE(surface, nullptr);
  SURFOBJ* so = EngLockSurface(surface);
  ASSERT_NE(so, nullptr);
  EXPECT_EQ(so->dhsurf, driverSurface);
  EXPECT_EQ(so->iType, STYPE_DEVICE);
  EXPECT_EQ(so->pvBits, nullptr);
  RECTL all = {0, 0, 2400, 3300};
  EXPECT_FALSE(EngEraseSurface(so, &all, 0));  // only the driver draws on it
  EngUnlockSurface(so);
  EXPECT_TRUE(EngDeleteSurface(surface));
  // The first deletion ends the handle, so both a second deletion and a new lock must fail.
  EXPECT_FALSE(EngDeleteSurface(surface));
  EXPECT_EQ(EngLockSurface(surface), nullptr);
}

TEST(EngineSurface, ALockedSurfaceOutlivesItsDeletion) {
  HSURF surface = Bitmap(8, 8, BMF_8BPP);
  SURFOBJ* so = EngLockSurface(surface);
  ASSERT_NE(so, nullptr);
  EXPECT_TRUE(EngDeleteSurface(surface));
  RECTL all = {0, 0, 8, 8};
  EXPECT_TRUE(EngEraseSurface(so, &all, 3));  // still valid until unlocked
  // The unlock comes last, and so must not be used after it.
  EngUnlockSurface(so);
}

TEST(EngineSurface, AssociationNeedsADeviceAndBandingIsMarked) {
  HSURF surface = Bitmap(16, 16, BMF_1BPP);
  // The HDEV is a made-up value that no device was created for. The state read further down shows
  // that the refused call left neither a device nor hooks on the surface.
  EXPECT_FALSE(EngAssociateSurface(surface, reinterpret_cast<HDEV>(0x7777), HOOK_BITBLT));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
  EXPECT_TRUE(EngMarkBandingSurface(surface));
  SurfaceState state;
  ASSERT_TRUE(QuerySurfaceState(surface, &state));
  EXPECT_TRUE(state.banding);
  EXPECT_EQ(state.device, nullptr);
  EXPECT_EQ(state.hooks, 0u);
  EngDeleteSurface(surface);
  EXPECT_FALSE(QuerySurfaceState(surface, &state));
  EXPECT_FALSE(EngMarkBandingSurface(surface));
}

TEST(EnginePalette, ModesKeepTheirColoursAndMasks) {
  ULONG colors[] = {0x000000, 0xFFFFFF};
  HPALETTE indexed = EngCreatePalette(PAL_INDEXED, 2, colors, 0, 0, 0);
  HPALETTE fields = EngCreatePalette(PAL_BITFIELDS, 0, nullptr, 0xF800, 0x07E0, 0x001F);
  HPALETTE rgb = EngCreatePalette(PAL_RGB, 0, nullptr, 0, 0, 0);
  ASSERT_NE(indexed, nullptr);
  ASSERT_NE(fields, nullptr);
  ASSERT_NE(rgb, nullptr);
  PaletteDescription description;
  ASSERT_TRUE(DescribePalette(indexed, &description));
  EXPECT_EQ(description.mode, ULONG(PAL_INDEXED));
  EXPECT_EQ(description.colors, (std::vector<ULONG>{0x000000, 0xFFFFFF}));
  ASSERT_TRUE(DescribePalette(fields, &description));
  EXPECT_EQ(description.red, 0xF800u);
  EXPECT_EQ(description.blue, 0x001Fu);
  // The same description is filled three times, so the empty list also shows that the two colours
  // read from the indexed palette do not linger.
  ASSERT_TRUE(DescribePalette(rgb, &description));
  EXPECT_TRUE(description.colors.empty());

  // Refused in turn: an indexed palette without colours, bit fields with an empty green mask, and
  // a mode that is none of those created above.
  EXPECT_EQ(EngCreatePalette(PAL_INDEXED, 0, nullptr, 0, 0, 0), nullptr);
  EXPECT_EQ(EngCreatePalette(PAL_BITFIELDS, 0, nullptr, 0xF800, 0, 0x1F), nullptr);
  EXPECT_EQ(EngCreatePalette(0x40, 0, nullptr, 0, 0, 0), nullptr);

  for (HPALETTE palette : {indexed, fields, rgb}) EXPECT_TRUE(EngDeletePalette(palette));
  EXPECT_FALSE(EngDeletePalette(indexed));
  EXPECT_FALSE(DescribePalette(indexed, &description));
}

}  // namespace
