// The engine's drawing with a driver: brushes realised by DrvRealizeBrush (hatches, patterns and
// the driver's dithers of solid colours), halftoned stretches onto a device surface handed to
// DrvCopyBits in one-bit pieces, and a device surface erased through the driver's DrvBitBlt.
#include <gtest/gtest.h>
#include <windows.h>
#include <winddi.h>

#include <string>
#include <vector>

#include <platform/engine-objects.h>
#include <platform/testing-fixture-events.h>

#include "engine/bitmap-private.h"

namespace {

using namespace platform::engine;

// Every test here enables this same driver, and the event strings it expects are the ones recorded
// while this driver is called.
constexpr char16_t kDriver[] =
    u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\EngineDrawingKX.DLL";

// Returns null both when Device::Enable fails and when the surface cannot be enabled, so one
// ASSERT_NE in a test covers both and device->Surface() is used only after EnableSurface has
// succeeded.
std::unique_ptr<Device> EnableDevice() {
  Device::Request request;
  request.driverPath = kDriver;
  request.deviceName = u"Drawing Printer";
  request.logicalAddress = u"TESTFILE:";
  auto device = Device::Enable(request);
  if (device && !device->EnableSurface()) device.reset();
  return device;
}

// Keeps the order of FixtureEvents, so back() on the result is the latest matching call. The
// result is empty when nothing matches, and back() must not be used then.
std::vector<std::string> EventsStartingWith(const std::string& prefix) {
  std::vector<std::string> found;
  for (const std::string& event : FixtureEvents())
    if (event.rfind(prefix, 0) == 0) found.push_back(event);
  return found;
}

// The target carries the device's address, not a copy, so the device has to outlive a brush made
// with it. The tests get this by declaring the device first.
BrushTarget OnDevice(const Device& device) {
  return {device.Surface(), device.Information().hpalDefault, &device};
}

TEST(DeviceBrush, HatchesArePassedAsTheEnginesOwnPatterns) {
  auto device = EnableDevice();
  ASSERT_NE(device, nullptr) << GetLastError();
  BrushObject brush({BrushDescription::Style::Hatch, 0x000000, HS_CROSS, 0xFFFFFF},
                    OnDevice(*device));
  // The test reads the first ULONG of the realisation as the pattern number the driver was given:
  // 4 for HS_CROSS, the same as hatch=4 in the event.
  auto* realized = static_cast<ULONG*>(BRUSHOBJ_pvGetRbrush(brush.Get()));
  ASSERT_NE(realized, nullptr);
  EXPECT_EQ(*realized, ULONG(HS_CROSS));
  EXPECT_EQ(BRUSHOBJ_pvGetRbrush(brush.Get()), realized);  // realised once
  // Bit 1 is the hatch's line: black (0) on the white (1) background.
  EXPECT_EQ(EventsStartingWith("DrvRealizeBrush"),
            (std::vector<std::string>{"DrvRealizeBrush hatch=4 target=1 pattern=8x8 format=1 "
                                      "mask=0 table=2:1,0 row=00001000"}));
}

TEST(DeviceBrush, PatternBrushesTakeAStyleBeyondTheHatches) {
  auto device = EnableDevice();
  ASSERT_NE(device, nullptr);
  HSURF pattern =
      reinterpret_cast<HSURF>(EngCreateBitmap(SIZEL{8, 8}, 0, BMF_1BPP, BMF_TOPDOWN, nullptr));
  SURFOBJ* bits = EngLockSurface(pattern);
  // 0xA5 is 10100101 in binary, and the bitmap is top-down, so pvScan0 is its first row and these
  // bits come back as the row in the event.
  static_cast<BYTE*>(bits->pvScan0)[0] = 0xA5;
  EngUnlockSurface(bits);
  BrushDescription description{BrushDescription::Style::Pattern};
  description.pattern = pattern;
  description.patternPalette = device->Information().hpalDefault;
  BrushObject brush(description, OnDevice(*device));
  // 0xFFFFFFFF says that no single palette index stands for the brush, so a driver has to ask for
  // its realisation.
  EXPECT_EQ(brush.Get()->iSolidColor, 0xFFFFFFFFu);
  auto* realized = static_cast<ULONG*>(BRUSHOBJ_pvGetRbrush(brush.Get()));
  ASSERT_NE(realized, nullptr);
  // HS_CROSS and the other standard hatches lie below HS_DDI_MAX, so a driver can tell a pattern
  // of the caller's from a hatch by the number alone.
  EXPECT_GE(*realized, ULONG(HS_DDI_MAX));
  EXPECT_EQ(
      EventsStartingWith("DrvRealizeBrush").back(),
      "DrvRealizeBrush hatch=6 target=1 pattern=8x8 format=1 mask=0 table=0:0,0 row=10100101");
  EngDeleteSurface(pattern);
}

TEST(DeviceBrush, ColoursBetweenBlackAndWhiteAreDitheredByTheDriver) {
  auto device = EnableDevice();
  ASSERT_NE(device, nullptr);
  BrushObject black({BrushDescription::Style::Solid, 0x000000}, OnDevice(*device));
  BrushObject white({BrushDescription::Style::Solid, 0xFFFFFF}, OnDevice(*device));
  EXPECT_EQ(black.Get()->iSolidColor, 0u);
  EXPECT_EQ(white.Get()->iSolidColor, 1u);
  // Black and white are entries 0 and 1 of the device's palette, so creating these brushes needs
  // no dither.
  EXPECT_TRUE(EventsStartingWith("DrvDitherColor").empty());

  // The driver is asked for the dither while the brush is being constructed, before anyone calls
  // for a realisation.
  BrushObject grey({BrushDescription::Style::Solid, 0x808080}, OnDevice(*device));
  EXPECT_EQ(EventsStartingWith("DrvDitherColor"),
            (std::vector<std::string>{"DrvDitherColor mode=1 rgb=808080"}));
  EXPECT_EQ(grey.Get()->iSolidColor, 0xFFFFFFFFu);
  // The brush keeps its RGB colour although iSolidColor can no longer express it.
  EXPECT_EQ(BRUSHOBJ_ulGetBrushColor(grey.Get()), 0x808080u);
  ASSERT_NE(BRUSHOBJ_pvGetRbrush(grey.Get()), nullptr);
  // The cell's first row is 16 ones followed by 16 zeros, which is what the byte checks on the
  // painted bitmap rely on.
  EXPECT_EQ(EventsStartingWith("DrvRealizeBrush").back(),
            "DrvRealizeBrush hatch=6 target=1 pattern=32x32 format=1 mask=0 table=0:0,0 "
            "row=11111111111111110000000000000000");

  // The engine paints its bitmaps with the driver's dither cell too.
  HSURF bitmap =
      reinterpret_cast<HSURF>(EngCreateBitmap(SIZEL{32, 1}, 0, BMF_1BPP, BMF_TOPDOWN, nullptr));
  SURFOBJ* target = EngLockSurface(bitmap);
  ASSERT_TRUE(EngPaint(target, nullptr, grey.Get(), nullptr, R2_COPYPEN));
  // Byte 1 holds pixels 8 to 15 and byte 2 pixels 16 to 23, so these two checks sit on either side
  // of the cell's change at pixel 16.
  EXPECT_EQ(static_cast<BYTE*>(target->pvScan0)[1], 0xFF);
  EXPECT_EQ(static_cast<BYTE*>(target->pvScan0)[2], 0x00);
  EngUnlockSurface(target);
  EngDeleteSurface(bitmap);
}

TEST(DeviceStretch, HalftonedPiecesGoToDrvCopyBits) {
  auto device = EnableDevice();
  ASSERT_NE(device, nullptr);
  HSURF source =
      reinterpret_cast<HSURF>(EngCreateBitmap(SIZEL{2, 2}, 0, BMF_24BPP, BMF_TOPDOWN, nullptr));
  SURFOBJ* grey = EngLockSurface(source);
  for (LONG y = 0; y < 2; ++y)
    for (LONG x = 0; x < 2; ++x) WritePixel(grey, x, y, 0x808080);
  HPALETTE rgb = EngCreatePalette(PAL_RGB, 0, nullptr, 0, 0, 0);
  Translation translation(rgb, device->Information().hpalDefault);
  RECTL from{0, 0, 2, 2};
  POINTL origin{0, 0};
  // The white counts are half the pixels of each piece: 64 x 40 = 2560 gives 1280, and 4 x 10 = 40
  // gives 20.
  struct Case {
    RECTL to;
    const char* event;
  } cases[] = {
      // The 4 x 4 cell of the device makes mid grey half white.
      {{0, 0, 64, 40},
       "DrvCopyBits device=1 piece=64x40 format=1 rect=0,0,64,40 from=0,0 white=1280 clip=0 "
       "translation=1"},
      // A mirrored target comes as it is and is drawn the same.
      {{64, 40, 0, 0},
       "DrvCopyBits device=1 piece=64x40 format=1 rect=0,0,64,40 from=0,0 white=1280 clip=0 "
       "translation=1"},
      // Only the part on the surface is handed over.
      {{60, 30, 80, 50},
       "DrvCopyBits device=1 piece=4x10 format=1 rect=60,30,64,40 from=0,0 white=20 clip=0 "
       "translation=1"},
  };
  for (const Case& test : cases) {
    // EngStretchBlt takes a pointer to a non-const rectangle, so each case is copied first.
    RECTL to = test.to;
    // The clip is as large as the surface. It cuts the last target, 60,30 to 80,50, down to 60,30
    // to 64,40.
    ClipObject clip(RECTL{0, 0, 64, 40});
    // The null arguments are the mask, the colour adjustment and the mask's origin; `origin` is
    // where the halftone cell is aligned.
    ASSERT_TRUE(EngStretchBlt(device->Surface(), grey, nullptr, clip.Get(), translation.Get(),
                              nullptr, &origin, &to, &from, nullptr, HALFTONE));
    EXPECT_EQ(EventsStartingWith("DrvCopyBits").back(), test.event);
  }
  EngDeletePalette(rgb);
  EngUnlockSurface(grey);
  EngDeleteSurface(source);
}

TEST(DeviceErase, TheDriverPaintsTheRectangleWhite) {
  auto device = EnableDevice();
  ASSERT_NE(device, nullptr);
  // This reaches over the surface on the left and at the bottom: -5 becomes 0 and 100 becomes 40
  // in the event, while top 2 and right 30 stay.
  RECTL area{-5, 2, 30, 100};
  ASSERT_TRUE(EngEraseSurface(device->Surface(), &area, 0));
  // Rop f0f0 copies the brush for both foreground and background, so the call has a brush and no
  // source.
  EXPECT_EQ(EventsStartingWith("DrvBitBlt").back(),
            "DrvBitBlt rop=f0f0 source=0 brush=1 rect=0,2,30,40 clip=0");
}

}  // namespace
