// The drawing dispatch with the drawing fixture driver: hooked calls reach the driver, declined
// ones the engine's own function, failed ones fail, unhooked ones and bitmaps of no device are
// drawn by the engine; and a banding surface's page, recorded and played band by band, comes out
// as the same page drawn in one go.
#include <gtest/gtest.h>
#include <windows.h>
#include <winddi.h>

#include <string>
#include <vector>

#include <platform/engine-drawing.h>
#include <platform/engine-objects.h>
#include <platform/engine.h>

#include "dispatch-fixture.h"
#include "fixture-events.h"

namespace {

using namespace platform::engine;

constexpr char16_t kDriver[] =
    u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\EngineDispatchKX.DLL";

std::unique_ptr<Device> EnableDrawingDevice(const DispatchFixtureSettings& settings) {
  std::vector<BYTE> buffer(sizeof(DEVMODEW) + sizeof settings, 0);
  auto* devMode = reinterpret_cast<DEVMODEW*>(buffer.data());
  devMode->dmSize = sizeof(DEVMODEW);
  devMode->dmDriverExtra = sizeof settings;
  memcpy(buffer.data() + sizeof(DEVMODEW), &settings, sizeof settings);
  Device::Request request;
  request.driverPath = kDriver;
  request.devMode = devMode;
  request.deviceName = u"Drawing Printer";
  auto device = Device::Enable(request);
  if (!device || !device->EnableSurface()) return nullptr;
  return device;
}

std::vector<std::string> DrawingEvents() {
  std::vector<std::string> found;
  for (const std::string& event : FixtureEvents())
    if (event.rfind("Drv", 0) == 0) found.push_back(event);
  return found;
}

bool EventStartsWith(const std::string& prefix) {
  for (const std::string& event : DrawingEvents())
    if (event.rfind(prefix, 0) == 0) return true;
  return false;
}

// Whether pixel (x, y) of a one-bit surface is black (index 0).
bool Black(SURFOBJ* surface, LONG x, LONG y) {
  const BYTE* row = static_cast<const BYTE*>(surface->pvScan0) + ptrdiff_t{y} * surface->lDelta;
  return !(row[x >> 3] & (0x80 >> (x & 7)));
}

void White(SURFOBJ* surface) {
  RECTL all = {0, 0, surface->sizlBitmap.cx, surface->sizlBitmap.cy};
  EngEraseSurface(surface, &all, 1);
}

struct Solid {
  BrushObject brush;
  Solid(SURFOBJ* surface, const Device* device)
      : brush(BrushDescription{}, BrushTarget{surface, device ? device->Information().hpalDefault
                                                              : nullptr,
                                              device}) {}
  BRUSHOBJ* Get() { return brush.Get(); }
};

PathObject Triangle(LONG left, LONG top, LONG size) {
  return PathObject({{left * 16, top * 16}, {(left + size) * 16, top * 16},
                     {left * 16, (top + size) * 16}},
                    {PT_MOVETO, PT_LINETO, PT_LINETO | PT_CLOSEFIGURE});
}

TEST(DrawingDispatch, HookedCallsReachTheDriverAndUnhookedOnesTheEngine) {
  DispatchFixtureSettings settings;
  settings.hooks = HOOK_PAINT;
  auto device = EnableDrawingDevice(settings);
  ASSERT_NE(device, nullptr) << GetLastError();
  SURFOBJ* surface = device->Surface();
  White(surface);
  Solid black(surface, device.get());
  ClipObject clip({0, 0, 64, 48}, {{2, 2, 6, 4}});
  POINTL origin = {1, 2};
  ASSERT_TRUE(DrawPaint(surface, clip.Get(), black.Get(), &origin, R2_COPYPEN));
  EXPECT_TRUE(EventStartsWith("DrvPaint bounds=2,2,6,4 clip=1 origin=1,2"));
  EXPECT_TRUE(Black(surface, 2, 2) && Black(surface, 5, 3));
  EXPECT_FALSE(Black(surface, 6, 3));

  // Not hooked: the engine fills the path itself.
  PathObject path = Triangle(10, 10, 8);
  ClipObject all({0, 0, 64, 48});
  ASSERT_TRUE(DrawFillPath(surface, path.Get(), all.Get(), black.Get(), &origin, R2_COPYPEN,
                           FP_ALTERNATEMODE));
  EXPECT_FALSE(EventStartsWith("DrvFillPath"));
  EXPECT_TRUE(Black(surface, 10, 10) && Black(surface, 16, 10) && Black(surface, 10, 16));
  EXPECT_FALSE(Black(surface, 17, 10) || Black(surface, 11, 16));
}

TEST(DrawingDispatch, ADecliningDriverGetsTheEnginesFunctionAndAFailingOneFails) {
  DispatchFixtureSettings settings;
  settings.hooks = HOOK_FILLPATH | HOOK_STROKEPATH;
  settings.declines = HOOK_FILLPATH;
  settings.failures = HOOK_STROKEPATH;
  auto device = EnableDrawingDevice(settings);
  ASSERT_NE(device, nullptr) << GetLastError();
  SURFOBJ* surface = device->Surface();
  White(surface);
  Solid black(surface, device.get());
  ClipObject all({0, 0, 64, 48});
  PathObject path = Triangle(4, 4, 6);
  ASSERT_TRUE(DrawFillPath(surface, path.Get(), all.Get(), black.Get(), nullptr, R2_COPYPEN,
                           FP_WINDINGMODE));
  EXPECT_TRUE(EventStartsWith("DrvFillPath at=4,4"));
  EXPECT_TRUE(Black(surface, 4, 4));  // the engine's fallback drew it

  LineAttributes line(LineDescription{});
  PathObject other = Triangle(30, 4, 6);
  EXPECT_FALSE(DrawStrokePath(surface, other.Get(), all.Get(), nullptr, black.Get(), nullptr,
                              line.Get(), R2_COPYPEN));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
  EXPECT_TRUE(EventStartsWith("DrvStrokePath at=30,4"));
  EXPECT_FALSE(Black(surface, 30, 4));  // nothing drawn
}

TEST(DrawingDispatch, AMirroredStretchBltReachesTheDriverUnnormalised) {
  DispatchFixtureSettings settings;
  settings.hooks = HOOK_STRETCHBLT;
  settings.declines = HOOK_STRETCHBLT;
  auto device = EnableDrawingDevice(settings);
  ASSERT_NE(device, nullptr) << GetLastError();
  HSURF source = reinterpret_cast<HSURF>(EngCreateBitmap({4, 4}, 0, BMF_1BPP, BMF_TOPDOWN, nullptr));
  SURFOBJ* sourceObject = EngLockSurface(source);
  RECTL target = {20, 0, 10, 10};  // mirrored in x
  RECTL from = {0, 0, 4, 4};
  DrawStretchBlt(device->Surface(), sourceObject, nullptr, nullptr, nullptr, nullptr, nullptr,
                 &target, &from, nullptr, COLORONCOLOR);
  EXPECT_TRUE(EventStartsWith("DrvStretchBlt target=20,0,10,10"));
  EngUnlockSurface(sourceObject);
  EngDeleteSurface(source);
}

TEST(DrawingDispatch, ABitmapOfNoDeviceIsDrawnByTheEngine) {
  HSURF bitmap = reinterpret_cast<HSURF>(EngCreateBitmap({8, 8}, 0, BMF_1BPP, BMF_TOPDOWN, nullptr));
  SURFOBJ* surface = EngLockSurface(bitmap);
  White(surface);
  ULONG colors[2] = {0x000000, 0xFFFFFF};
  HPALETTE palette = EngCreatePalette(PAL_INDEXED, 2, colors, 0, 0, 0);
  BrushObject black(BrushDescription{}, BrushTarget{surface, palette, nullptr});
  PathObject path({{16, 16}, {96, 16}}, {PT_MOVETO, PT_LINETO});
  LineAttributes line(LineDescription{});
  ASSERT_TRUE(DrawStrokePath(surface, path.Get(), nullptr, nullptr, black.Get(), nullptr,
                             line.Get(), R2_COPYPEN));
  for (LONG x = 0; x < 8; ++x) EXPECT_EQ(Black(surface, x, 1), x >= 1 && x < 6) << x;
  EngUnlockSurface(surface);
  EngDeleteSurface(bitmap);
  EngDeletePalette(palette);
}

// One page of every kind of call, some hooked and some not.
void DrawPage(const Device& device) {
  SURFOBJ* surface = device.Surface();
  Solid black(surface, &device);
  ClipObject all({0, 0, 64, 48});
  ClipObject pieces({0, 0, 64, 48}, {{2, 2, 30, 12}, {40, 10, 60, 40}});
  POINTL origin = {0, 0};
  DrawPaint(surface, pieces.Get(), black.Get(), &origin, R2_COPYPEN);
  PathObject triangle = Triangle(4, 14, 28);
  DrawFillPath(surface, triangle.Get(), all.Get(), black.Get(), &origin, R2_XORPEN,
               FP_ALTERNATEMODE);
  PathObject diagonal({{0, 0}, {63 * 16, 47 * 16}}, {PT_MOVETO, PT_LINETO});
  LineDescription dashes;
  dashes.flags = LA_STYLED;
  dashes.style.resize(2);
  dashes.style[0].l = 3;
  dashes.style[1].l = 2;
  LineAttributes line(dashes);
  DrawStrokePath(surface, diagonal.Get(), all.Get(), nullptr, black.Get(), &origin, line.Get(),
                 R2_XORPEN);
  LineDescription wide;
  wide.flags = LA_GEOMETRIC;
  wide.width.e = 5;
  LineAttributes wideLine(wide);
  PathObject across({{2 * 16, 44 * 16}, {60 * 16, 20 * 16}}, {PT_MOVETO, PT_LINETO});
  DrawStrokePath(surface, across.Get(), all.Get(), nullptr, black.Get(), &origin, wideLine.Get(),
                 R2_XORPEN);
  RECTL square = {44, 2, 52, 46};
  DrawBitBlt(surface, nullptr, nullptr, pieces.Get(), nullptr, &square, nullptr, nullptr, nullptr,
             nullptr, 0x5555);  // DSTINVERT
}

std::vector<BYTE> PrintPage(DispatchFixtureSettings settings) {
  auto device = EnableDrawingDevice(settings);
  EXPECT_NE(device, nullptr);
  if (!device) return {};
  EXPECT_TRUE(device->StartPage());
  DrawPage(*device);
  EXPECT_TRUE(device->SendPage());
  std::vector<BYTE> page(size_t(settings.width + 7) / 8 * size_t(settings.height));
  bool answered = false;
  EXPECT_EQ(device->Escape(kDispatchFixturePageEscape, 0, nullptr, ULONG(page.size()), page.data(),
                           &answered),
            ULONG(page.size()));
  return page;
}

TEST(Banding, TheSamePageBandedAndUnbandedGivesTheSameBitmap) {
  DispatchFixtureSettings settings;
  settings.hooks = HOOK_BITBLT | HOOK_PAINT | HOOK_STROKEPATH;
  std::vector<BYTE> whole = PrintPage(settings);
  EXPECT_TRUE(EventStartsWith("DrvSendPage"));
  EXPECT_FALSE(EventStartsWith("DrvStartBanding"));
  settings.bandHeight = 20;  // bands of 20, 20 and 8 rows
  std::vector<BYTE> banded = PrintPage(settings);
  EXPECT_TRUE(EventStartsWith("DrvNextBand top=40"));
  EXPECT_EQ(banded, whole);
  size_t black = 0;
  for (BYTE byte : whole) black += static_cast<size_t>(8 - __builtin_popcount(byte));
  EXPECT_GT(black, 300u);  // the page is not blank
}

TEST(Banding, BandTargetsAreBandRelativeAndBrushOriginsPageRelative) {
  DispatchFixtureSettings settings;
  settings.hooks = HOOK_BITBLT;
  settings.bandHeight = 16;  // three bands
  auto device = EnableDrawingDevice(settings);
  ASSERT_NE(device, nullptr);
  SURFOBJ* surface = device->Surface();
  ASSERT_TRUE(device->StartPage());
  Solid black(surface, device.get());
  RECTL target = {4, 20, 12, 28};
  POINTL origin = {3, 5};
  ASSERT_TRUE(DrawBitBlt(surface, nullptr, nullptr, nullptr, nullptr, &target, nullptr, nullptr,
                         black.Get(), &origin, 0xF0F0));
  EXPECT_FALSE(EventStartsWith("DrvBitBlt"));  // recorded, not drawn yet
  ASSERT_TRUE(device->SendPage());
  std::vector<std::string> expected = {"DrvStartPage",     "DrvStartBanding",
                                       "DrvNextBand top=0", "DrvBitBlt target=4,4,12,12 origin=3,5 clip=1 rop=f0f0",
                                       "DrvNextBand top=16", "DrvNextBand top=32"};
  EXPECT_EQ(DrawingEvents(), expected);
}

}  // namespace
