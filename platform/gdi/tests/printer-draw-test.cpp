// Drawing on a printer DC: the calls reach the printer's graphics DLL (the engine's drawing
// fixture, which hooks blits) as DDI calls with device rectangles, clip objects, brushes and
// raster operations.
#include <gtest/gtest.h>
#include <windows.h>
#include <winspool.h>

#include <string>
#include <vector>

#include <platform/root.h>
#include <platform/spooler.h>
#include <platform/testing-fixture-events.h>
#include <platform/testing-fixture-printer.h>

namespace {

constexpr char16_t kPrinter[] = u"Drawing Printer";

class PrinterDrawing : public ::testing::Test {
 protected:
  void SetUp() override {
    AddFixturePrinter(kPrinter, u"Drawing Model", u"EngineDrawingKX.DLL", u"DRAWFILE:", "draw.prn");
    if (HasFatalFailure()) return;
    dc = CreateDCW(u"winspool", kPrinter, nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
  }
  void TearDown() override { DeleteDC(dc); }
  // The driver's drawing calls, in order.
  static std::vector<std::string> Blits() {
    std::vector<std::string> calls;
    for (const std::string& event : FixtureEvents())
      if (event.rfind("DrvBitBlt", 0) == 0) calls.push_back(event);
    return calls;
  }
  HDC dc = nullptr;
};

TEST_F(PrinterDrawing, BlitsArriveInDevicePixelsWithTheirClip) {
  EXPECT_TRUE(PatBlt(dc, 2, 3, 10, 5, BLACKNESS));
  // Mapped: two device pixels a unit; clipped by one rectangle.
  SetMapMode(dc, MM_ANISOTROPIC);
  SetViewportExtEx(dc, 2, 2, nullptr);
  IntersectClipRect(dc, 0, 0, 8, 8);
  EXPECT_TRUE(PatBlt(dc, 1, 1, 10, 2, WHITENESS));
  // Nothing visible: no call at all.
  EXPECT_TRUE(PatBlt(dc, 10, 10, 2, 2, BLACKNESS));
  EXPECT_EQ(Blits(), (std::vector<std::string>{
                         "DrvBitBlt rop=0000 source=0 brush=ffffffff rect=2,3,12,8 clip=0",
                         "DrvBitBlt rop=ffff source=0 brush=ffffffff rect=2,2,22,6 clip=1",
                     }));
}

TEST_F(PrinterDrawing, SolidBrushesArriveInTheDevicesColours) {
  HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  RECT rect{0, 0, 4, 4};
  EXPECT_TRUE(FillRect(dc, &rect, black));
  SelectObject(dc, GetStockObject(WHITE_BRUSH));
  EXPECT_TRUE(PatBlt(dc, 0, 0, 4, 4, PATINVERT));
  EXPECT_EQ(Blits(), (std::vector<std::string>{
                         "DrvBitBlt rop=f0f0 source=0 brush=0 rect=0,0,4,4 clip=0",
                         "DrvBitBlt rop=5a5a source=0 brush=1 rect=0,0,4,4 clip=0",
                     }));
}

}  // namespace
