// The drawing dispatch with the drawing fixture driver: hooked calls reach the driver, declined
// ones the engine's own function (a declined path operation broken into simpler calls), failed
// ones fail, unhooked ones and bitmaps of no device are drawn by the engine; and a banding
// surface's page, recorded and played band by band, comes out as the same page drawn in one go.
#include <gtest/gtest.h>
#include <windows.h>
#include <winddi.h>

#include <functional>
#include <string>
#include <vector>

#include <platform/engine-drawing.h>
#include <platform/engine-objects.h>
#include <platform/engine.h>
#include <platform/testing-dispatch-fixture.h>
#include <platform/testing-fixture-events.h>

#include "engine/tests/dispatch-device.h"

namespace {

using namespace platform::engine;

// Keeps the events that begin with "Drv", in the order they were recorded; rfind from position 0
// matches only at the start of the string. FixtureEvents is asked anew on each call, so a test can
// look at the calls made so far and again after further drawing.
std::vector<std::string> DrawingEvents() {
  std::vector<std::string> found;
  for (const std::string& event : FixtureEvents())
    if (event.rfind("Drv", 0) == 0) found.push_back(event);
  return found;
}

// Matching a prefix lets a test name just the leading fields of an event and ignore the rest.
bool EventStartsWith(const std::string& prefix) {
  for (const std::string& event : DrawingEvents())
    if (event.rfind(prefix, 0) == 0) return true;
  return false;
}

// Whether pixel (x, y) of a one-bit surface is black (index 0).
bool Black(SURFOBJ* surface, LONG x, LONG y) {
  // The row offset is computed in signed ptrdiff_t, as lDelta is negative for bottom-up surfaces.
  // The leftmost pixel is a byte's highest bit: x = 10 is tested in byte 1 with mask 0x20.
  const BYTE* row = static_cast<const BYTE*>(surface->pvScan0) + ptrdiff_t{y} * surface->lDelta;
  return !(row[x >> 3] & (0x80 >> (x & 7)));
}

// Sets each pixel to index 1, the value Black counts as not black. Tests call it before drawing so
// that a black pixel can only come from the calls under test.
void White(SURFOBJ* surface) {
  RECTL all = {0, 0, surface->sizlBitmap.cx, surface->sizlBitmap.cy};
  EngEraseSurface(surface, &all, 1);
}

// A brush of the default BrushDescription, realised for a surface and its device's default
// palette. Without a device the palette is null as well.
struct Solid {
  BrushObject brush;
  Solid(SURFOBJ* surface, const Device* device)
      : brush(BrushDescription{},
              BrushTarget{surface, device ? device->Information().hpalDefault : nullptr, device}) {}
  BRUSHOBJ* Get() { return brush.Get(); }
};

// Takes pixels and gives the path the engine's fixed point coordinates of 16 units a pixel. The
// right angle is at (left, top), and the last point closes the figure, so the slanted side goes
// back to the start without a fourth point.
PathObject Triangle(LONG left, LONG top, LONG size) {
  return PathObject(
      {{left * 16, top * 16}, {(left + size) * 16, top * 16}, {left * 16, (top + size) * 16}},
      {PT_MOVETO, PT_LINETO, PT_LINETO | PT_CLOSEFIGURE});
}

// With only DrvPaint hooked, one surface shows both ways: the paint must leave an event and
// pixels, the path fill pixels but no event.
TEST(DrawingDispatch, HookedCallsReachTheDriverAndUnhookedOnesTheEngine) {
  DispatchFixtureSettings settings;
  settings.hooks = HOOK_PAINT;
  auto device = EnableDispatchDevice(settings);
  ASSERT_NE(device, nullptr) << GetLastError();
  SURFOBJ* surface = device->Surface();
  White(surface);
  Solid black(surface, device.get());
  // Right and bottom are exclusive, so the paint covers columns 2 to 5 and rows 2 and 3; hence (5,
  // 3) is black and (6, 3) is not.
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
  // The slanted side runs where x + y = 28. Pixels (16, 10) and (10, 16) add up to 26 and are
  // filled, while (17, 10) and (11, 16) add up to 27 and stay white.
  EXPECT_TRUE(Black(surface, 10, 10) && Black(surface, 16, 10) && Black(surface, 10, 16));
  EXPECT_FALSE(Black(surface, 17, 10) || Black(surface, 11, 16));
}

// Both calls reach the driver and leave an event. What differs is the answer: after a decline the
// engine draws and the call succeeds, after a failure the call returns FALSE with the driver's
// error and no fallback is tried.
TEST(DrawingDispatch, ADecliningDriverGetsTheEnginesFunctionAndAFailingOneFails) {
  DispatchFixtureSettings settings;
  settings.hooks = HOOK_FILLPATH | HOOK_STROKEPATH;
  settings.declines = HOOK_FILLPATH;
  settings.failures = HOOK_STROKEPATH;
  auto device = EnableDispatchDevice(settings);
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
  // Lies well away from the filled triangle, so that the white pixel checked at (30, 4) says
  // something about the stroke alone.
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
  // The driver records the call with its arguments and then declines it, which is enough here:
  // only the rectangle it was handed is checked, not the result of the stretch.
  settings.declines = HOOK_STRETCHBLT;
  auto device = EnableDispatchDevice(settings);
  ASSERT_NE(device, nullptr) << GetLastError();
  HSURF source =
      reinterpret_cast<HSURF>(EngCreateBitmap({4, 4}, 0, BMF_1BPP, BMF_TOPDOWN, nullptr));
  SURFOBJ* sourceObject = EngLockSurface(source);
  // Left 20 is greater than right 10. The event must show the edges in this order, since a driver
  // given a sorted rectangle could not tell that the image is mirrored.
  RECTL target = {20, 0, 10, 10};  // mirrored in x
  RECTL from = {0, 0, 4, 4};
  DrawStretchBlt(device->Surface(), sourceObject, nullptr, nullptr, nullptr, nullptr, nullptr,
                 &target, &from, nullptr, COLORONCOLOR);
  EXPECT_TRUE(EventStartsWith("DrvStretchBlt target=20,0,10,10"));
  EngUnlockSurface(sourceObject);
  EngDeleteSurface(source);
}

TEST(DrawingDispatch, ABitmapOfNoDeviceIsDrawnByTheEngine) {
  HSURF bitmap =
      reinterpret_cast<HSURF>(EngCreateBitmap({8, 8}, 0, BMF_1BPP, BMF_TOPDOWN, nullptr));
  SURFOBJ* surface = EngLockSurface(bitmap);
  White(surface);
  ULONG colors[2] = {0x000000, 0xFFFFFF};
  HPALETTE palette = EngCreatePalette(PAL_INDEXED, 2, colors, 0, 0, 0);
  // There is no device to take a palette from, so the brush gets a two-colour one made here, with
  // black as index 0.
  BrushObject black(BrushDescription{}, BrushTarget{surface, palette, nullptr});
  PathObject path({{16, 16}, {96, 16}}, {PT_MOVETO, PT_LINETO});
  LineAttributes line(LineDescription{});
  ASSERT_TRUE(DrawStrokePath(surface, path.Get(), nullptr, nullptr, black.Get(), nullptr,
                             line.Get(), R2_COPYPEN));
  // The line goes from pixel 1 to pixel 6 of row 1 and leaves out its end point, so pixels 1 to 5
  // are black.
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
  // Two rectangles make the clip complex. The second spans rows 10 to 39 and so crosses the band
  // edge at row 20 when the page is printed in bands of 20.
  ClipObject pieces({0, 0, 64, 48}, {{2, 2, 30, 12}, {40, 10, 60, 40}});
  POINTL origin = {0, 0};
  DrawPaint(surface, pieces.Get(), black.Get(), &origin, R2_COPYPEN);
  PathObject triangle = Triangle(4, 14, 28);
  DrawFillPath(surface, triangle.Get(), all.Get(), black.Get(), &origin, R2_XORPEN,
               FP_ALTERNATEMODE);
  PathObject diagonal({{0, 0}, {63 * 16, 47 * 16}}, {PT_MOVETO, PT_LINETO});
  LineDescription dashes;
  // A styled line that is not geometric takes its dash lengths as integers in the l member, here 3
  // on and 2 off. The geometric line further down gives its width in the floating point member e
  // instead.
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
  // Meets only the second piece of the clip, so just its rows 10 to 39 are inverted.
  RECTL square = {44, 2, 52, 46};
  DrawBitBlt(surface, nullptr, nullptr, pieces.Get(), nullptr, &square, nullptr, nullptr, nullptr,
             nullptr, 0x5555);  // DSTINVERT
}

// Enables a new device for each page, so two calls share no surface. The page is fetched after
// SendPage because a banding page is only recorded until then. The checks are EXPECT and not
// ASSERT, which cannot be used in a function that returns a value.
std::vector<BYTE> PrintPage(DispatchFixtureSettings settings) {
  auto device = EnableDispatchDevice(settings);
  EXPECT_NE(device, nullptr);
  if (!device) return {};
  EXPECT_TRUE(device->StartPage());
  DrawPage(*device);
  EXPECT_TRUE(device->SendPage());
  // Rows are whole bytes without further padding: a page of 64 x 48 takes 8 * 48 = 384 bytes.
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
  // Has to be checked before the banded page is printed, which does start banding.
  EXPECT_FALSE(EventStartsWith("DrvStartBanding"));
  settings.bandHeight = 20;  // bands of 20, 20 and 8 rows
  std::vector<BYTE> banded = PrintPage(settings);
  EXPECT_TRUE(EventStartsWith("DrvNextBand top=40"));
  EXPECT_EQ(banded, whole);
  size_t black = 0;
  // A black pixel is a 0 bit, so a byte holds 8 less its number of 1 bits. Without this count two
  // blank pages would pass as equal.
  for (BYTE byte : whole) black += static_cast<size_t>(8 - __builtin_popcount(byte));
  EXPECT_GT(black, 300u);  // the page is not blank
}

TEST(Banding, BandTargetsAreBandRelativeAndBrushOriginsPageRelative) {
  DispatchFixtureSettings settings;
  settings.hooks = HOOK_BITBLT;
  settings.bandHeight = 16;  // three bands
  auto device = EnableDispatchDevice(settings);
  ASSERT_NE(device, nullptr);
  SURFOBJ* surface = device->Surface();
  ASSERT_TRUE(device->StartPage());
  Solid black(surface, device.get());
  // Rows 20 to 27 lie wholly in the second band, which starts at row 16, so the driver sees top 20
  // - 16 = 4 and bottom 28 - 16 = 12. The brush origin stays 3,5, which keeps a pattern continuous
  // from band to band.
  RECTL target = {4, 20, 12, 28};
  POINTL origin = {3, 5};
  ASSERT_TRUE(DrawBitBlt(surface, nullptr, nullptr, nullptr, nullptr, &target, nullptr, nullptr,
                         black.Get(), &origin, 0xF0F0));
  EXPECT_FALSE(EventStartsWith("DrvBitBlt"));  // recorded, not drawn yet
  ASSERT_TRUE(device->SendPage());
  // DrvNextBand names the band just finished, so the blit after top=0 belongs to the band at 16.
  // The first and last bands hold no blit, as the target does not touch them.
  std::vector<std::string> expected = {
      "DrvStartPage",       "DrvStartBanding",
      "DrvNextBand top=0",  "DrvBitBlt target=4,4,12,12 origin=3,5 clip=1 rop=f0f0 source=0 mask=0",
      "DrvNextBand top=16", "DrvNextBand top=32"};
  EXPECT_EQ(DrawingEvents(), expected);
}

// Escapes that act on the drawing keep their place among a banding page's calls in every band
// (raw printer data in the first only) and answer at once as the driver supports them; the
// others reach the driver at once.
TEST(Banding, DrawingEscapesArePlayedInTheirPlaceInEachBand) {
  DispatchFixtureSettings settings;
  settings.hooks = HOOK_BITBLT;
  settings.bandHeight = 24;  // two bands
  auto device = EnableDispatchDevice(settings);
  ASSERT_NE(device, nullptr);
  SURFOBJ* surface = device->Surface();
  ASSERT_TRUE(device->StartPage());
  Solid black(surface, device.get());
  // Both rectangles span all 48 rows and so are played in both bands. They are moved but not cut:
  // in the second band rows 0 to 48 become -24 to 24.
  RECTL first = {0, 0, 8, 48}, second = {16, 0, 24, 48};
  POINTL origin = {0, 0};
  bool answered = false;
  // The first value, 10 or 0, tells the two escapes apart in the events. They enclose the second
  // blit, so a change of order would show.
  LONG begin[3] = {10, 2, 9}, end[3] = {0, 0, 0};
  // Raw data begins with its length as a 16-bit word, low byte first: 3, then three bytes. The
  // event's first=97 is the 'a' that follows the length.
  BYTE raw[] = {3, 0, 'a', 'b', 'c'};
  ASSERT_TRUE(DrawBitBlt(surface, nullptr, nullptr, nullptr, nullptr, &first, nullptr, nullptr,
                         black.Get(), &origin, 0xF0F0));
  EXPECT_EQ(device->Escape(kDispatchFixtureOverrideEscape, sizeof begin, begin, 0, nullptr,
                           &answered),
            1u);
  EXPECT_EQ(device->Escape(PASSTHROUGH, sizeof raw, raw, 0, nullptr, &answered), 1u);
  ASSERT_TRUE(DrawBitBlt(surface, nullptr, nullptr, nullptr, nullptr, &second, nullptr, nullptr,
                         black.Get(), &origin, 0xF0F0));
  EXPECT_EQ(device->Escape(kDispatchFixtureOverrideEscape, sizeof end, end, 0, nullptr, &answered),
            1u);
  // A path escape the driver does not support answers 0 and is not kept.
  EXPECT_EQ(device->Escape(BEGIN_PATH, 0, nullptr, 0, nullptr, &answered), 0u);
  EXPECT_FALSE(EventStartsWith("DrvEscape"));  // nothing sent yet
  ASSERT_TRUE(device->SendPage());
  // The second band repeats the blits and both override escapes in their order but not escape 19,
  // PASSTHROUGH, whose data would otherwise be printed twice.
  std::vector<std::string> expected = {
      "DrvStartPage",
      "DrvStartBanding",
      "DrvBitBlt target=0,0,8,48 origin=0,0 clip=1 rop=f0f0 source=0 mask=0",
      "DrvEscape 15005 first=10 band=0",
      "DrvEscape 19 first=97 band=0",
      "DrvBitBlt target=16,0,24,48 origin=0,0 clip=1 rop=f0f0 source=0 mask=0",
      "DrvEscape 15005 first=0 band=0",
      "DrvNextBand top=0",
      "DrvBitBlt target=0,-24,8,24 origin=0,0 clip=1 rop=f0f0 source=0 mask=0",
      "DrvEscape 15005 first=10 band=24",
      "DrvBitBlt target=16,-24,24,24 origin=0,0 clip=1 rop=f0f0 source=0 mask=0",
      "DrvEscape 15005 first=0 band=24",
      "DrvNextBand top=24"};
  EXPECT_EQ(DrawingEvents(), expected);
}

// The path operations, as the dispatch or the engine's own functions perform them.
struct PathFunctions {
  BOOL (*stroke)(SURFOBJ*, PATHOBJ*, CLIPOBJ*, XFORMOBJ*, BRUSHOBJ*, POINTL*, LINEATTRS*, MIX);
  BOOL (*fill)(SURFOBJ*, PATHOBJ*, CLIPOBJ*, BRUSHOBJ*, POINTL*, MIX, FLONG);
  BOOL(*strokeAndFill)
  (SURFOBJ*, PATHOBJ*, CLIPOBJ*, XFORMOBJ*, BRUSHOBJ*, LINEATTRS*, BRUSHOBJ*, POINTL*, MIX, FLONG);
};
// The two tables have the same signatures, so a single PageDrawing can be run through either:
// DrivenPage hands it kDispatch and EnginePage kEngine, and the tests compare the two pages.
constexpr PathFunctions kDispatch = {DrawStrokePath, DrawFillPath, DrawStrokeAndFillPath};
constexpr PathFunctions kEngine = {EngStrokePath, EngFillPath, EngStrokeAndFillPath};

// Draws on a surface with a black brush of its colours.
using PageDrawing = std::function<BOOL(const PathFunctions&, SURFOBJ*, BRUSHOBJ*)>;

// The page the fixture driver printed, one bit per pixel (1 white).
std::vector<BYTE> DrivenPage(const DispatchFixtureSettings& settings, const PageDrawing& draw,
                             BOOL* result) {
  auto device = EnableDispatchDevice(settings);
  EXPECT_NE(device, nullptr);
  if (!device) return {};
  EXPECT_TRUE(device->StartPage());
  Solid black(device->Surface(), device.get());
  // Cleared so that an error left from earlier is not taken for one of the drawing.
  SetLastError(ERROR_SUCCESS);
  *result = draw(kDispatch, device->Surface(), black.Get());
  // Saved right after the drawing and set again at the end, because sending and fetching the page
  // may change the last error and the caller wants the drawing's own.
  DWORD error = GetLastError();
  EXPECT_TRUE(device->SendPage());
  std::vector<BYTE> page(size_t(settings.width + 7) / 8 * size_t(settings.height));
  bool answered = false;
  device->Escape(kDispatchFixturePageEscape, 0, nullptr, ULONG(page.size()), page.data(),
                 &answered);
  SetLastError(error);
  return page;
}

// The same drawing by the engine's own functions on a white bitmap of the page's size.
std::vector<BYTE> EnginePage(LONG width, LONG height, const PageDrawing& draw) {
  HSURF bitmap =
      reinterpret_cast<HSURF>(EngCreateBitmap({width, height}, 0, BMF_1BPP, BMF_TOPDOWN, nullptr));
  SURFOBJ* surface = EngLockSurface(bitmap);
  White(surface);
  ULONG colors[2] = {0x000000, 0xFFFFFF};
  HPALETTE palette = EngCreatePalette(PAL_INDEXED, 2, colors, 0, 0, 0);
  // The inner block ends the brush's life before the surface and the palette it was made for are
  // released.
  std::vector<BYTE> page;
  {
    BrushObject black(BrushDescription{}, BrushTarget{surface, palette, nullptr});
    EXPECT_TRUE(draw(kEngine, surface, black.Get()));
    LONG rowBytes = (width + 7) / 8;
    for (LONG y = 0; y < height; ++y) {
      // Only the used bytes of each row are taken, leaving out the padding of the bitmap's stride.
      // The result has the layout of the page the driver returns, so the two vectors can be
      // compared directly.
      const BYTE* row = static_cast<const BYTE*>(surface->pvScan0) + ptrdiff_t{y} * surface->lDelta;
      page.insert(page.end(), row, row + rowBytes);
    }
  }
  EngUnlockSurface(surface);
  EngDeleteSurface(bitmap);
  EngDeletePalette(palette);
  return page;
}

// The width is needed to find the row: on a 64-pixel page (10, 2) is in byte 2 * 8 + 1 = 17. The
// pixel must lie on the page, as nothing is checked here.
bool BlackOnPage(const std::vector<BYTE>& page, LONG width, LONG x, LONG y) {
  return !(page[size_t(y) * size_t((width + 7) / 8) + size_t(x >> 3)] & (0x80 >> (x & 7)));
}

// Counts all bits that are 0, which is the number of black pixels as long as the width is a
// multiple of 8, as the 64 used here is; otherwise unused bits at the row ends would count too.
LONG BlackPixels(const std::vector<BYTE>& page) {
  LONG black = 0;
  for (BYTE byte : page) black += 8 - __builtin_popcount(byte);
  return black;
}

// Every black pixel of each page has a black pixel of the other within one pixel.
bool WithinOnePixel(const std::vector<BYTE>& a, const std::vector<BYTE>& b, LONG width,
                    LONG height) {
  // Looks at the pixel and its eight neighbours, testing the page's edges before each read since
  // BlackOnPage does not.
  auto near = [&](const std::vector<BYTE>& page, LONG x, LONG y) {
    for (LONG dy = -1; dy <= 1; ++dy)
      for (LONG dx = -1; dx <= 1; ++dx)
        if (x + dx >= 0 && x + dx < width && y + dy >= 0 && y + dy < height &&
            BlackOnPage(page, width, x + dx, y + dy))
          return true;
    return false;
  };
  // Both directions are needed: looking only from a to b, a blank page a would match anything.
  for (LONG y = 0; y < height; ++y)
    for (LONG x = 0; x < width; ++x)
      if ((BlackOnPage(a, width, x, y) && !near(b, x, y)) ||
          (BlackOnPage(b, width, x, y) && !near(a, x, y)))
        return false;
  return true;
}

// The drawing events of path operations, paints and blits, without their details.
std::vector<std::string> CallNames() {
  // Cuts each event at its first space; an event without one is kept entire, as substr then gets
  // npos. The start and end of the page are dropped, leaving the calls made for the drawing
  // itself.
  std::vector<std::string> names;
  for (const std::string& event : DrawingEvents()) {
    std::string name = event.substr(0, event.find(' '));
    if (name != "DrvStartPage" && name != "DrvSendPage") names.push_back(name);
  }
  return names;
}

// Occurrences count from 0. The counter goes down only for events that match the prefix, because
// && skips the decrement for the others. When there are too few matches the result is empty, and a
// search in it for details then fails.
std::string EventOf(const std::string& prefix, size_t occurrence = 0) {
  for (const std::string& event : DrawingEvents())
    if (event.rfind(prefix, 0) == 0 && occurrence-- == 0) return event;
  return "";
}

// A circle of four Bezier curves about (cx, cy).
PathObject Circle(LONG cx, LONG cy, LONG r) {
  // Integer arithmetic rounds down: radius 14 gives 7 and radius 20 gives 11. One starting point
  // and four groups of three (two control points and an end point) make the 13 points, the last
  // falling on the first.
  LONG k = r * 552 / 1000;  // the control distance of a quarter circle
  auto at = [](LONG x, LONG y) { return POINTFIX{x * 16, y * 16}; };
  return PathObject({at(cx + r, cy), at(cx + r, cy + k), at(cx + k, cy + r), at(cx, cy + r),
                     at(cx - k, cy + r), at(cx - r, cy + k), at(cx - r, cy), at(cx - r, cy - k),
                     at(cx - k, cy - r), at(cx, cy - r), at(cx + k, cy - r), at(cx + r, cy - k),
                     at(cx + r, cy)},
                    {PT_MOVETO, PT_BEZIERTO, PT_BEZIERTO, PT_BEZIERTO, PT_BEZIERTO, PT_BEZIERTO,
                     PT_BEZIERTO, PT_BEZIERTO, PT_BEZIERTO, PT_BEZIERTO, PT_BEZIERTO, PT_BEZIERTO,
                     PT_BEZIERTO | PT_CLOSEFIGURE});
}

// Two pieces of the page, so that a clip of them is DC_COMPLEX.
ClipObject ComplexClip() { return ClipObject({0, 0, 64, 48}, {{0, 0, 64, 20}, {8, 20, 40, 48}}); }

// The circle spans columns 10 to 50 and rows 4 to 44. The clip's upper piece leaves it alone, and
// the lower one cuts off what lies right of column 40 from row 20 down, so the clip affects the
// result.
BOOL FillCircleUnderComplexClip(const PathFunctions& f, SURFOBJ* surface, BRUSHOBJ* brush) {
  PathObject circle = Circle(30, 24, 20);
  ClipObject clip = ComplexClip();
  return f.fill(surface, circle.Get(), clip.Get(), brush, nullptr, R2_COPYPEN, FP_ALTERNATEMODE);
}

LineDescription Wide(FLOATL width) {
  LineDescription wide;
  wide.flags = LA_GEOMETRIC;
  wide.width.e = width;
  return wide;
}

TEST(DeclinedPaths, CurvesTheDriverDeclinesAreOfferedAgainAsLines) {
  struct Case {
    const char* name;
    FLONG hook;
    const char* event;
    std::function<BOOL(const PathFunctions&, SURFOBJ*, BRUSHOBJ*, PATHOBJ*, CLIPOBJ*)> draw;
  };
  // The lambdas below hold this object by reference, so it is declared before the cases and
  // outlives them.
  LineAttributes cosmetic(LineDescription{});
  const Case cases[] = {
      {"fill", HOOK_FILLPATH, "DrvFillPath",
       [&](const PathFunctions& f, SURFOBJ* s, BRUSHOBJ* b, PATHOBJ* p, CLIPOBJ* c) {
         return f.fill(s, p, c, b, nullptr, R2_COPYPEN, FP_ALTERNATEMODE);
       }},
      {"stroke", HOOK_STROKEPATH, "DrvStrokePath",
       [&](const PathFunctions& f, SURFOBJ* s, BRUSHOBJ* b, PATHOBJ* p, CLIPOBJ* c) {
         return f.stroke(s, p, c, nullptr, b, nullptr, cosmetic.Get(), R2_COPYPEN);
       }},
      {"stroke and fill", HOOK_STROKEANDFILLPATH, "DrvStrokeAndFillPath",
       [&](const PathFunctions& f, SURFOBJ* s, BRUSHOBJ* b, PATHOBJ* p, CLIPOBJ* c) {
         return f.strokeAndFill(s, p, c, nullptr, b, cosmetic.Get(), b, nullptr, R2_COPYPEN,
                                FP_ALTERNATEMODE);
       }},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    DispatchFixtureSettings settings;
    settings.hooks = test.hook;
    // The driver declines only paths with curves, so the same hook is called twice: first with the
    // circle as it is, then with the circle turned into lines, which it accepts.
    settings.declinesCurves = test.hook;
    PageDrawing draw = [&](const PathFunctions& f, SURFOBJ* surface, BRUSHOBJ* brush) {
      PathObject circle = Circle(30, 24, 14);
      ClipObject all({0, 0, 64, 48});
      return test.draw(f, surface, brush, circle.Get(), all.Get());
    };
    // Removing the recorded events before each case makes CallNames see the calls of this case
    // alone.
    remove(platform::MapWindowsPath(kFixtureEventsPath).hostPath.c_str());
    BOOL drawn = FALSE;
    std::vector<BYTE> page = DrivenPage(settings, draw, &drawn);
    EXPECT_TRUE(drawn);
    EXPECT_EQ(CallNames(), std::vector<std::string>(2, test.event));
    EXPECT_NE(EventOf(test.event, 0).find("curves=1"), std::string::npos);
    EXPECT_NE(EventOf(test.event, 1).find("figures=1 curves=0"), std::string::npos);
    // The driver draws the straightened path itself, so its edge pixels may differ slightly from
    // those the engine chooses for the curve.
    EXPECT_TRUE(WithinOnePixel(page, EnginePage(64, 48, draw), 64, 48));
  }
}

// A declined curved path is offered twice, with curves and as lines, before its pixels go to
// DrvPaint as a clip region. On a device surface whose fill is not hooked DrvPaint is the first
// call, as there is no path function of the driver to try.
TEST(DeclinedPaths, WhatTheDriverDeclinesBecomesTheRegionOfItsPixelsThroughDrvPaint) {
  struct Case {
    const char* name;
    FLONG hooks;
    FLONG declines;
    BOOL deviceSurface;
    std::vector<std::string> calls;
    std::function<BOOL(const PathFunctions&, SURFOBJ*, BRUSHOBJ*, PATHOBJ*, CLIPOBJ*)> draw;
  };
  LineAttributes cosmetic(LineDescription{});
  auto fill = [](const PathFunctions& f, SURFOBJ* s, BRUSHOBJ* b, PATHOBJ* p, CLIPOBJ* c) {
    return f.fill(s, p, c, b, nullptr, R2_COPYPEN, FP_WINDINGMODE);
  };
  auto stroke = [&](const PathFunctions& f, SURFOBJ* s, BRUSHOBJ* b, PATHOBJ* p, CLIPOBJ* c) {
    return f.stroke(s, p, c, nullptr, b, nullptr, cosmetic.Get(), R2_COPYPEN);
  };
  const Case cases[] = {
      {"declined fill",
       HOOK_FILLPATH | HOOK_PAINT,
       HOOK_FILLPATH,
       FALSE,
       {"DrvFillPath", "DrvFillPath", "DrvPaint"},
       fill},
      {"declined cosmetic stroke",
       HOOK_STROKEPATH | HOOK_PAINT,
       HOOK_STROKEPATH,
       FALSE,
       {"DrvStrokePath", "DrvStrokePath", "DrvPaint"},
       stroke},
      {"fill a device surface does not hook", HOOK_PAINT, 0, TRUE, {"DrvPaint"}, fill},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    DispatchFixtureSettings settings;
    settings.hooks = test.hooks;
    settings.declines = test.declines;
    settings.deviceSurface = test.deviceSurface;
    PageDrawing draw = [&](const PathFunctions& f, SURFOBJ* surface, BRUSHOBJ* brush) {
      PathObject circle = Circle(30, 24, 20);
      ClipObject clip = ComplexClip();
      return test.draw(f, surface, brush, circle.Get(), clip.Get());
    };
    remove(platform::MapWindowsPath(kFixtureEventsPath).hostPath.c_str());
    BOOL drawn = FALSE;
    std::vector<BYTE> page = DrivenPage(settings, draw, &drawn);
    EXPECT_TRUE(drawn);
    std::vector<BYTE> engine = EnginePage(64, 48, draw);
    // Exact equality is expected here, unlike for paths the driver draws itself, because the
    // driver only paints a region whose pixels were already decided.
    EXPECT_EQ(page, engine);
    EXPECT_EQ(CallNames(), test.calls);
    // The region handed to DrvPaint is exactly the pixels, within the complex clip.
    std::string paint = EventOf("DrvPaint");
    // 3 is DC_COMPLEX; the spaces around it keep longer numbers from matching.
    EXPECT_NE(paint.find(" clip=3 "), std::string::npos) << paint;
    EXPECT_NE(paint.find(" pixels=" + std::to_string(BlackPixels(engine))), std::string::npos)
        << paint;
  }
}

TEST(DeclinedPaths, ADeclinedPaintGoesToDrvBitBltWithTheRegionAsAComplexClip) {
  DispatchFixtureSettings settings;
  settings.hooks = HOOK_FILLPATH | HOOK_PAINT | HOOK_BITBLT;
  // Declining the paint as well sends the same region one step further, to DrvBitBlt. Rop f0f0
  // copies the brush alone, so neither a source nor a mask goes with it.
  settings.declines = HOOK_FILLPATH | HOOK_PAINT;
  PageDrawing draw = FillCircleUnderComplexClip;
  BOOL drawn = FALSE;
  std::vector<BYTE> page = DrivenPage(settings, draw, &drawn);
  EXPECT_TRUE(drawn);
  EXPECT_EQ(page, EnginePage(64, 48, draw));
  std::vector<std::string> calls = {"DrvFillPath", "DrvFillPath", "DrvPaint", "DrvBitBlt"};
  EXPECT_EQ(CallNames(), calls);
  EXPECT_NE(EventOf("DrvBitBlt").find("clip=3 rop=f0f0 source=0 mask=0"), std::string::npos)
      << EventOf("DrvBitBlt");
}

TEST(DeclinedPaths, TheLastResortIsAMaskedBlitThatLeavesThePixelsAroundTheShapeAlone) {
  // A device-managed surface whose driver declines every complex clip: the page is first made
  // black, then a white circle is drawn on it.
  DispatchFixtureSettings settings;
  settings.hooks = HOOK_FILLPATH | HOOK_PAINT | HOOK_BITBLT;
  // Each hooked call is declined when its clip is complex. The blit that blackens the page has no
  // clip and is accepted.
  settings.declinesComplexClip = settings.hooks;
  settings.deviceSurface = TRUE;
  PageDrawing draw = [&](const PathFunctions& f, SURFOBJ* surface, BRUSHOBJ* brush) {
    RECTL all = {0, 0, 64, 48};
    // PathFunctions has no blit, so the table in use is recognised by its fill function and the
    // matching blit is taken. Rop 0 sets all pixels to black.
    BOOL black = f.fill == EngFillPath ? EngBitBlt(surface, nullptr, nullptr, nullptr, nullptr,
                                                   &all, nullptr, nullptr, nullptr, nullptr, 0)
                                       : DrawBitBlt(surface, nullptr, nullptr, nullptr, nullptr,
                                                    &all, nullptr, nullptr, nullptr, nullptr, 0);
    PathObject circle = Circle(30, 24, 20);
    ClipObject clip = ComplexClip();
    return black &&
           f.fill(surface, circle.Get(), clip.Get(), brush, nullptr, R2_WHITE, FP_ALTERNATEMODE);
  };
  BOOL drawn = FALSE;
  std::vector<BYTE> page = DrivenPage(settings, draw, &drawn);
  EXPECT_TRUE(drawn);
  std::vector<BYTE> engine = EnginePage(64, 48, draw);
  EXPECT_EQ(page, engine);
  // Of the page's 3072 pixels a circle of radius 20 covers about 1257 at most, so well over the
  // 768 asked for must still be black.
  EXPECT_GT(BlackPixels(engine), 64 * 48 / 4);  // black left around the circle and in its
  EXPECT_LT(BlackPixels(engine), 64 * 48);      // bounds, white inside
  // First the blackening, then the fill with curves and as lines, the paint, the blit with the
  // region as its clip, and at last the blit with a mask.
  std::vector<std::string> calls = {"DrvBitBlt", "DrvFillPath", "DrvFillPath",
                                    "DrvPaint",  "DrvBitBlt",   "DrvBitBlt"};
  EXPECT_EQ(CallNames(), calls);
  EXPECT_NE(EventOf("DrvBitBlt", 1).find("clip=3 rop=ffff source=0 mask=0"), std::string::npos)
      << EventOf("DrvBitBlt", 1);
  // In rop aaff the low byte applies where the mask is 1 and gives white; the high byte applies
  // where it is 0 and keeps the target. The shape has moved from the clip into the mask, so the
  // driver no longer meets a complex clip.
  EXPECT_NE(EventOf("DrvBitBlt", 2).find("clip=-1 rop=aaff source=0 mask=1"), std::string::npos)
      << EventOf("DrvBitBlt", 2);
}

TEST(DeclinedPaths, AFailureOnTheWayIsReturnedAsItIs) {
  DispatchFixtureSettings settings;
  settings.hooks = HOOK_FILLPATH | HOOK_PAINT | HOOK_BITBLT;
  settings.declines = HOOK_FILLPATH;
  settings.failures = HOOK_PAINT;
  PageDrawing draw = FillCircleUnderComplexClip;
  // Starts as TRUE so that the check below proves that the drawing reported FALSE.
  BOOL drawn = TRUE;
  std::vector<BYTE> page = DrivenPage(settings, draw, &drawn);
  EXPECT_FALSE(drawn);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
  EXPECT_EQ(BlackPixels(page), 0);
  // DrvBitBlt is hooked and would be the next step after a declined paint, but a failure ends the
  // chain. The page therefore stays white.
  std::vector<std::string> calls = {"DrvFillPath", "DrvFillPath", "DrvPaint"};
  EXPECT_EQ(CallNames(), calls);
}

TEST(DeclinedPaths, ADeclinedStrokeAndFillIsSplitIntoAFillAndAStroke) {
  DispatchFixtureSettings settings;
  settings.hooks = HOOK_STROKEANDFILLPATH | HOOK_FILLPATH | HOOK_STROKEPATH;
  // Only the combined call is declined, so the driver gets both halves, the fill before the
  // stroke, which puts the outline on top. The triangle has no curves, hence the combined call is
  // not offered a second time.
  settings.declines = HOOK_STROKEANDFILLPATH;
  LineAttributes cosmetic(LineDescription{});
  PageDrawing draw = [&](const PathFunctions& f, SURFOBJ* surface, BRUSHOBJ* brush) {
    PathObject triangle = Triangle(6, 6, 30);
    ClipObject clip = ComplexClip();
    return f.strokeAndFill(surface, triangle.Get(), clip.Get(), nullptr, brush, cosmetic.Get(),
                           brush, nullptr, R2_COPYPEN, FP_ALTERNATEMODE);
  };
  BOOL drawn = FALSE;
  std::vector<BYTE> page = DrivenPage(settings, draw, &drawn);
  EXPECT_TRUE(drawn);
  EXPECT_EQ(page, EnginePage(64, 48, draw));
  std::vector<std::string> calls = {"DrvStrokeAndFillPath", "DrvFillPath", "DrvStrokePath"};
  EXPECT_EQ(CallNames(), calls);
}

TEST(DeclinedPaths, ADeclinedWideLineIsWidenedIntoAPathAndFilled) {
  DispatchFixtureSettings settings;
  settings.hooks = HOOK_STROKEPATH | HOOK_FILLPATH;
  // Declines strokes with geometric lines only. The engine then computes the outline of the
  // 7-pixel line and hands it to the driver's hooked DrvFillPath.
  settings.declinesGeometric = HOOK_STROKEPATH;
  LineAttributes wide(Wide(7));
  PageDrawing draw = [&](const PathFunctions& f, SURFOBJ* surface, BRUSHOBJ* brush) {
    PathObject bend({{4 * 16, 40 * 16}, {30 * 16, 8 * 16}, {58 * 16, 40 * 16}},
                    {PT_MOVETO, PT_LINETO, PT_LINETO});
    ClipObject all({0, 0, 64, 48});
    return f.stroke(surface, bend.Get(), all.Get(), nullptr, brush, nullptr, wide.Get(),
                    R2_COPYPEN);
  };
  BOOL drawn = FALSE;
  std::vector<BYTE> page = DrivenPage(settings, draw, &drawn);
  EXPECT_TRUE(drawn);
  std::vector<BYTE> engine = EnginePage(64, 48, draw);
  EXPECT_TRUE(WithinOnePixel(page, engine, 64, 48));
  // The outline filled by the driver need not match the engine's own stroke exactly: besides the
  // one-pixel distance, the black areas may differ by a twentieth.
  EXPECT_NEAR(BlackPixels(page), BlackPixels(engine), BlackPixels(engine) / 20);
  std::vector<std::string> calls = {"DrvStrokePath", "DrvFillPath"};
  EXPECT_EQ(CallNames(), calls);
  EXPECT_NE(EventOf("DrvStrokePath").find("geometric"), std::string::npos);
  // The winding mode matters where the widened segments overlap at the bend: an alternate fill
  // could leave holes there.
  EXPECT_NE(EventOf("DrvFillPath").find("winding"), std::string::npos) << EventOf("DrvFillPath");
}

}  // namespace
