// A path stroked and filled on the page of a printer in vector mode, through the engine's drawing
// dispatch, VelmarKX and the PCL core to the port: under a complex clip the core declines the
// stroke and fill, and the engine fills the path's region through the core's paint and strokes
// the path through the core's stroke; under a rectangular clip the core draws it at once. Read
// back from the port's HP-GL/2, the page covers the pixels of the engine's own drawing of the
// path within one pixel.
#include <gtest/gtest.h>
#include <windows.h>
#include <winddi.h>
#include <winspool.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <platform/engine-drawing.h>
#include <platform/engine-objects.h>
#include <platform/engine.h>
#include <platform/gdi.h>
#include <platform/root.h>
#include <platform/testing.h>

#include "pcl/pcl-private.h"
#include "pcl/testing/hpgl-decoder.h"
#include "settings/model/model-data.h"
#include "printerui/testing/driver-fixture.h"
#include "shared/complete-devmode.h"
#include "shared/core-pdev.h"

namespace {

using platform::engine::BrushDescription;
using platform::engine::BrushObject;
using platform::engine::BrushTarget;
using platform::engine::ClipObject;
using platform::engine::LineAttributes;
using platform::engine::LineDescription;
using platform::engine::PathObject;

constexpr char16_t kPrinter[] = u"Plotter";
constexpr LONG kVectorGraphics = 1;  // iGraphicsMode: HP-GL/2
// The drawing lies within this corner of the page.
constexpr LONG kArea = 240;

const POINT kShape[] = {{20, 30}, {200, 12}, {150, 210}, {90, 120}, {30, 190}};
const RECT kPieces[] = {{0, 0, 240, 80}, {40, 80, 180, 240}};

struct Printed {
  std::string port;  // the port file's bytes
  LONG width = 0, height = 0, dpi = 0;
  std::vector<BYTE> settings;  // the job's DEVMODE as the graphics DLL holds it
};

// Prints one page, drawn by `draw` on the printer's DC or its surface, with `devMode` (null: the
// printer's defaults).
Printed PrintPage(const DEVMODEW* devMode, const std::function<void(HDC, SURFOBJ*)>& draw) {
  Printed printed;
  const std::string port = driver_tests::ModelPortFile();
  std::remove(port.c_str());
  HDC dc = CreateDCW(u"winspool", kPrinter, nullptr, devMode);
  EXPECT_NE(dc, nullptr) << GetLastError();
  if (!dc) return printed;
  printed.width = GetDeviceCaps(dc, HORZRES);
  printed.height = GetDeviceCaps(dc, VERTRES);
  printed.dpi = GetDeviceCaps(dc, LOGPIXELSX);
  DOCINFOW document{sizeof(DOCINFOW), u"Vectors", nullptr, nullptr, 0};
  EXPECT_GT(StartDocW(dc, &document), 0) << GetLastError();
  EXPECT_GT(StartPage(dc), 0) << GetLastError();
  auto* device = reinterpret_cast<CorePdev*>(platform::gdi::DriverDeviceOf(dc));
  EXPECT_NE(device, nullptr);
  if (device) {
    const DEVMODEW& held = device->pSettings->dm;
    auto* bytes = reinterpret_cast<const BYTE*>(&held);
    printed.settings.assign(bytes, bytes + held.dmSize + held.dmDriverExtra);
    SURFOBJ* surface = EngLockSurface(AsPclPdev(device)->surface);
    EXPECT_NE(surface, nullptr);
    if (surface) {
      draw(dc, surface);
      EngUnlockSurface(surface);
    }
  }
  EXPECT_GT(EndPage(dc), 0) << GetLastError();
  EXPECT_GT(EndDoc(dc), 0) << GetLastError();
  EXPECT_TRUE(DeleteDC(dc));
  printed.port = platform::testing::ReadHostFile(port);
  return printed;
}

// The shape as a closed path of lines.
PathObject Shape() {
  std::vector<POINTFIX> points;
  std::vector<BYTE> types;
  for (const POINT& point : kShape) {
    points.push_back({point.x * 16, point.y * 16});
    types.push_back(types.empty() ? PT_MOVETO : PT_LINETO);
  }
  types.back() |= PT_CLOSEFIGURE;
  return PathObject(points, types);
}

// A clip of the pieces within the area.
ClipObject Clip(const std::vector<RECT>& pieces) {
  std::vector<RECTL> rectangles;
  for (const RECT& piece : pieces)
    rectangles.push_back({piece.left, piece.top, piece.right, piece.bottom});
  return ClipObject({0, 0, kArea, kArea}, rectangles);
}

// The shape stroked with a cosmetic pen and filled, both black, under a clip of `pieces`:
// through the engine's dispatch (`dispatch`) or by the engine's own function.
BOOL StrokeAndFillShape(SURFOBJ* surface, HPALETTE palette, const std::vector<RECT>& pieces,
                        bool dispatch) {
  BrushObject black(BrushDescription{}, BrushTarget{surface, palette, nullptr});
  ClipObject clip = Clip(pieces);
  PathObject path = Shape();
  LineAttributes cosmetic{LineDescription{}};
  auto function = dispatch ? platform::engine::DrawStrokeAndFillPath : EngStrokeAndFillPath;
  return function(surface, path.Get(), clip.Get(), nullptr, black.Get(), cosmetic.Get(),
                  black.Get(), nullptr, R2_COPYPEN, FP_ALTERNATEMODE);
}

// The engine's own drawing of the shape under the same clip on a white bitmap of the area: one
// byte per pixel, 1 black.
std::vector<BYTE> EngineDrawing(const std::vector<RECT>& pieces) {
  HSURF bitmap =
      reinterpret_cast<HSURF>(EngCreateBitmap({kArea, kArea}, 0, BMF_1BPP, BMF_TOPDOWN, nullptr));
  SURFOBJ* surface = EngLockSurface(bitmap);
  RECTL all = {0, 0, kArea, kArea};
  EngEraseSurface(surface, &all, 1);
  ULONG colors[2] = {0x000000, 0xFFFFFF};
  HPALETTE palette = EngCreatePalette(PAL_INDEXED, 2, colors, 0, 0, 0);
  std::vector<BYTE> black;
  {
    EXPECT_TRUE(StrokeAndFillShape(surface, palette, pieces, false));
    for (LONG y = 0; y < kArea; ++y) {
      const BYTE* row = static_cast<const BYTE*>(surface->pvScan0) + ptrdiff_t{y} * surface->lDelta;
      for (LONG x = 0; x < kArea; ++x) black.push_back(!(row[x >> 3] & (0x80 >> (x & 7))));
    }
  }
  EngUnlockSurface(surface);
  EngDeleteSurface(bitmap);
  EngDeletePalette(palette);
  return black;
}

// How many marked pixels of one drawing have no marked pixel of the other within one pixel.
int PixelsApart(const hpgl_tests::HpglPage& page, const std::vector<BYTE>& engine) {
  auto engineAt = [&](LONG x, LONG y) {
    return x >= 0 && y >= 0 && x < kArea && y < kArea && engine[size_t(y) * kArea + size_t(x)];
  };
  auto pageAt = [&](LONG x, LONG y) {
    return x >= 0 && y >= 0 && x < page.width() && y < page.height() && page.Marked(x, y);
  };
  auto near = [](const std::function<bool(LONG, LONG)>& marked, LONG x, LONG y) {
    for (LONG dy = -1; dy <= 1; ++dy)
      for (LONG dx = -1; dx <= 1; ++dx)
        if (marked(x + dx, y + dy)) return true;
    return false;
  };
  int apart = 0;
  for (LONG y = 0; y < kArea; ++y)
    for (LONG x = 0; x < kArea; ++x)
      if ((pageAt(x, y) && !near(engineAt, x, y)) || (engineAt(x, y) && !near(pageAt, x, y)))
        ++apart;
  return apart;
}

int CountOf(const std::vector<std::string>& commands, const std::string& name) {
  return int(std::count(commands.begin(), commands.end(), name));
}

class VectorFallback : public ::testing::Test {
 protected:
  void SetUp() override {
    driver_tests::AddModelPrinter(kPrinter, kModelTable[0].name);
    if (HasFatalFailure()) return;
    // The printer's settings with HP-GL/2 graphics, from a first job.
    settings_ = PrintPage(nullptr, [](HDC, SURFOBJ*) {}).settings;
    ASSERT_GE(settings_.size(), offsetof(CompleteDevmode, iGraphicsMode) + sizeof(LONG));
    reinterpret_cast<CompleteDevmode*>(settings_.data())->iGraphicsMode = kVectorGraphics;
  }

  // The shape printed under a clip of `pieces`, read back; its commands and how many pixels lie
  // apart from the engine's own drawing.
  void PrintShape(const std::vector<RECT>& pieces, std::vector<std::string>* commands, int* apart) {
    Printed printed =
        PrintPage(reinterpret_cast<const DEVMODEW*>(settings_.data()), [&](HDC, SURFOBJ* surface) {
          SetLastError(ERROR_SUCCESS);
          EXPECT_TRUE(StrokeAndFillShape(surface, nullptr, pieces, true)) << GetLastError();
        });
    ASSERT_GT(printed.width, kArea);
    ASSERT_GT(printed.height, kArea);
    hpgl_tests::HpglPage page(printed.width, printed.height, printed.dpi);
    ASSERT_TRUE(page.Decode(printed.port)) << page.error();
    *commands = page.commands;
    std::vector<BYTE> engine = EngineDrawing(pieces);
    *apart = PixelsApart(page, engine);
    // Nothing is drawn outside the area.
    int inside = 0;
    for (LONG y = 0; y < kArea; ++y)
      for (LONG x = 0; x < kArea; ++x) inside += page.Marked(x, y);
    EXPECT_EQ(page.MarkedCount(), inside);
    EXPECT_GT(inside, kArea * kArea / 8);
  }

  // The commands of the shape drawn by GDI's Polygon (black pen and brush) under a clip region
  // of `pieces`.
  std::vector<std::string> PolygonCommands(const std::vector<RECT>& pieces) {
    Printed printed =
        PrintPage(reinterpret_cast<const DEVMODEW*>(settings_.data()), [&](HDC dc, SURFOBJ*) {
          HRGN region = CreateRectRgn(0, 0, 0, 0);
          for (const RECT& piece : pieces) {
            HRGN part = CreateRectRgnIndirect(&piece);
            CombineRgn(region, region, part, RGN_OR);
            DeleteObject(part);
          }
          SelectClipRgn(dc, region);
          DeleteObject(region);
          SelectObject(dc, GetStockObject(BLACK_PEN));
          SelectObject(dc, GetStockObject(BLACK_BRUSH));
          EXPECT_TRUE(Polygon(dc, kShape, int(std::size(kShape)))) << GetLastError();
        });
    hpgl_tests::HpglPage page(printed.width, printed.height, printed.dpi);
    EXPECT_TRUE(page.Decode(printed.port)) << page.error();
    return page.commands;
  }

  std::vector<BYTE> settings_;
};

TEST_F(VectorFallback, UnderAComplexClipTheDeclinedStrokeAndFillIsPaintedAndStroked) {
  std::vector<std::string> commands;
  int apart = -1;
  PrintShape(std::vector<RECT>(std::begin(kPieces), std::end(kPieces)), &commands, &apart);
  EXPECT_EQ(apart, 0);
  // The region filled as one polygon without a clip, the stroke once per clip rectangle, and no
  // edged polygon of the stroke and fill.
  EXPECT_GE(CountOf(commands, "FP"), 1);
  EXPECT_EQ(CountOf(commands, "EP"), 0);
  EXPECT_GE(CountOf(commands, "IW"), 2);
}

TEST_F(VectorFallback, UnderARectangularClipTheCoreStrokesAndFillsAtOnce) {
  std::vector<std::string> commands;
  int apart = -1;
  PrintShape({kPieces[0]}, &commands, &apart);
  EXPECT_EQ(apart, 0);
  EXPECT_EQ(CountOf(commands, "EP"), 1);
}

// GDI hands a filled and outlined figure to the driver as one stroke and fill: drawn at once
// under a rectangular clip, painted and stroked under a complex one.
TEST_F(VectorFallback, GdisPolygonReachesTheDriverAsOneStrokeAndFill) {
  std::vector<std::string> rectangular = PolygonCommands({kPieces[0]});
  EXPECT_EQ(CountOf(rectangular, "EP"), 1);
  std::vector<std::string> complex =
      PolygonCommands(std::vector<RECT>(std::begin(kPieces), std::end(kPieces)));
  EXPECT_EQ(CountOf(complex, "EP"), 0);
  EXPECT_GE(CountOf(complex, "FP"), 1);
}

}  // namespace
