// Pages printed in raster graphics mode from an application to the port file: GDI draws on the
// PCL core's band bitmap through the engine, and the PCL raster that reaches the port, decoded
// again, must hold exactly what was drawn, at its place on the page. A page too large for one
// band is recorded and played once per band; it must come out as the same page drawn at once.
// Each page of a document starts on a white band, whatever the page before left on it and
// whatever was drawn between the pages.
#include <gtest/gtest.h>
#include <windows.h>
#include <winddi.h>
#include <winspool.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <platform/gdi.h>
#include <platform/root.h>
#include <platform/testing.h>

#include "pcl/pcl-private.h"
#include "pcl/testing/command-decoder.h"
#include "pcl/testing/raster-decoder.h"
#include "settings/model/model-data.h"
#include "printerui/testing/driver-fixture.h"
#include "shared/complete-devmode.h"

namespace {

using raster_tests::RasterPage;

constexpr char16_t kPrinter[] = u"Raster";
constexpr LONG kGraphicsModeRaster = 0;

void AddRasterPrinter() { driver_tests::AddModelPrinter(kPrinter, kModelTable[0].name); }

// The printer's own DEVMODE with its private part, set to print `paper` at 600 dpi in raster
// graphics mode.
std::vector<BYTE> RasterDevmode(short paper) {
  HANDLE printer = driver_tests::OpenModelPrinter(kPrinter, PRINTER_ACCESS_USE);
  EXPECT_NE(printer, nullptr);
  if (!printer) return {};
  DWORD needed = 0;
  GetPrinterW(printer, 2, nullptr, 0, &needed);
  std::vector<BYTE> info(needed);
  bool read = needed && GetPrinterW(printer, 2, info.data(), needed, &needed);
  ClosePrinter(printer);
  const DEVMODEW* stored = read ? reinterpret_cast<PRINTER_INFO_2W*>(info.data())->pDevMode
                                : nullptr;
  EXPECT_NE(stored, nullptr);
  if (!stored) return {};
  size_t size = size_t{stored->dmSize} + stored->dmDriverExtra;
  EXPECT_GE(size, offsetof(CompleteDevmode, iGraphicsMode) + sizeof(LONG));
  if (size < offsetof(CompleteDevmode, iGraphicsMode) + sizeof(LONG)) return {};
  std::vector<BYTE> bytes(reinterpret_cast<const BYTE*>(stored),
                          reinterpret_cast<const BYTE*>(stored) + size);
  auto* devmode = reinterpret_cast<DEVMODEW*>(bytes.data());
  devmode->dmPaperSize = paper;
  devmode->dmPrintQuality = 600;
  devmode->dmYResolution = 600;
  devmode->dmFields |= DM_PAPERSIZE | DM_PRINTQUALITY | DM_YRESOLUTION;
  memcpy(bytes.data() + offsetof(CompleteDevmode, iGraphicsMode), &kGraphicsModeRaster,
         sizeof kGraphicsModeRaster);
  return bytes;
}

// What a printed page was: the device's band plan and printable area, and the port's bytes.
struct PrintedPage {
  bool rasterMode = false;
  LONG bandCount = 0;
  LONG bandHeight = 0;
  int width = 0;  // the printable area in device pixels
  int height = 0;
  std::string port;
};

// Prints one page of `paper`, drawn by `draw` with the device pixels as logical units.
PrintedPage PrintPage(short paper, const std::function<void(HDC)>& draw) {
  PrintedPage printed;
  std::vector<BYTE> devmode = RasterDevmode(paper);
  if (devmode.empty()) return printed;
  const std::string port = driver_tests::ModelPortFile();
  std::remove(port.c_str());
  HDC dc = CreateDCW(u"winspool", kPrinter, nullptr, reinterpret_cast<DEVMODEW*>(devmode.data()));
  EXPECT_NE(dc, nullptr) << GetLastError();
  if (!dc) return printed;
  DOCINFOW document{sizeof(DOCINFOW), u"Raster page", nullptr, nullptr, 0};
  EXPECT_GT(StartDocW(dc, &document), 0) << GetLastError();
  EXPECT_GT(StartPage(dc), 0) << GetLastError();
  auto* device = reinterpret_cast<PclPdev*>(platform::gdi::DriverDeviceOf(dc));
  EXPECT_NE(device, nullptr);
  if (device) {
    printed.rasterMode = device->rasterMode != FALSE;
    printed.bandCount = device->counters.bandCount;
    if (SURFOBJ* band = device->surface ? EngLockSurface(device->surface) : nullptr) {
      printed.bandHeight = band->sizlBitmap.cy;
      EngUnlockSurface(band);
    }
  }
  printed.width = GetDeviceCaps(dc, HORZRES);
  printed.height = GetDeviceCaps(dc, VERTRES);
  draw(dc);
  EXPECT_GT(EndPage(dc), 0) << GetLastError();
  EXPECT_GT(EndDoc(dc), 0) << GetLastError();
  EXPECT_TRUE(DeleteDC(dc));
  printed.port = platform::testing::ReadHostFile(port);
  return printed;
}

// Prints a document of `paper` with a page for each of `pages`, calling `between[i]`, when there
// is one, after page i ended and before page i + 1 starts; the port's bytes.
std::string PrintDocument(short paper, const std::vector<std::function<void(HDC)>>& pages,
                          const std::vector<std::function<void(HDC)>>& between) {
  std::vector<BYTE> devmode = RasterDevmode(paper);
  if (devmode.empty()) return {};
  const std::string port = driver_tests::ModelPortFile();
  std::remove(port.c_str());
  HDC dc = CreateDCW(u"winspool", kPrinter, nullptr, reinterpret_cast<DEVMODEW*>(devmode.data()));
  EXPECT_NE(dc, nullptr) << GetLastError();
  if (!dc) return {};
  DOCINFOW document{sizeof(DOCINFOW), u"Raster pages", nullptr, nullptr, 0};
  EXPECT_GT(StartDocW(dc, &document), 0) << GetLastError();
  for (size_t page = 0; page < pages.size(); ++page) {
    if (page > 0 && page - 1 < between.size() && between[page - 1]) between[page - 1](dc);
    EXPECT_GT(StartPage(dc), 0) << GetLastError();
    pages[page](dc);
    EXPECT_GT(EndPage(dc), 0) << GetLastError();
  }
  EXPECT_GT(EndDoc(dc), 0) << GetLastError();
  EXPECT_TRUE(DeleteDC(dc));
  return platform::testing::ReadHostFile(port);
}

// The stream cut after each form feed: one piece per page, the job's end with the last.
std::vector<std::string> PageStreams(const std::string& stream) {
  command_tests::CommandStream commands;
  EXPECT_TRUE(commands.Decode(stream)) << commands.error();
  std::vector<std::string> pages;
  size_t start = 0;
  for (const command_tests::Command& command : commands.commands) {
    if (command.kind != command_tests::Command::kText) continue;
    size_t feed = command.text.find('\f');
    if (feed == std::string::npos) continue;
    size_t end = command.offset + feed + 1;
    pages.push_back(stream.substr(start, end - start));
    start = end;
  }
  return pages;
}

// A DIB of one bit per pixel, bottom-up as applications make them, with a colour table.
struct MonoDib {
  struct Info {
    BITMAPINFOHEADER header;
    RGBQUAD colors[2];
  } info{};
  int width, height;
  std::vector<BYTE> bits;

  MonoDib(int w, int h, RGBQUAD zero, RGBQUAD one) : width(w), height(h) {
    info.header.biSize = sizeof(BITMAPINFOHEADER);
    info.header.biWidth = w;
    info.header.biHeight = h;
    info.header.biPlanes = 1;
    info.header.biBitCount = 1;
    info.colors[0] = zero;
    info.colors[1] = one;
    bits.assign(size_t(RowBytes()) * size_t(h), 0);
  }
  int RowBytes() const { return (width + 31) / 32 * 4; }
  // Pixel (x, y), y from the top.
  bool Get(int x, int y) const {
    return bits[size_t(height - 1 - y) * size_t(RowBytes()) + size_t(x / 8)] & (0x80 >> (x % 8));
  }
  void Set(int x, int y, bool value) {
    BYTE& byte = bits[size_t(height - 1 - y) * size_t(RowBytes()) + size_t(x / 8)];
    byte = value ? BYTE(byte | (0x80 >> (x % 8))) : BYTE(byte & ~(0x80 >> (x % 8)));
  }
  // A frame around diagonal stripes: every shift of a row or column shows, and so does every
  // lost edge.
  void Scribble() {
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        Set(x, y, x == 0 || y == 0 || x == width - 1 || y == height - 1 || (x * 7 + y * 3) % 5 < 2);
  }
  const BITMAPINFO* Info() const { return reinterpret_cast<const BITMAPINFO*>(&info); }
};

constexpr RGBQUAD kWhiteQuad = {255, 255, 255, 0};
constexpr RGBQUAD kBlackQuad = {0, 0, 0, 0};

TEST(RasterPrint, AOneBitImageComesBackAtItsPlaceOnThePage) {
  struct Case {
    const char* name;
    RGBQUAD zero, one;  // the colour table; the black pixels are the ones of `one` when black
    int x, y;
  };
  const Case cases[] = {
      {"white and black, at an odd column", kWhiteQuad, kBlackQuad, 101, 77},
      {"black and white, at a byte's edge", kBlackQuad, kWhiteQuad, 64, 3},
      {"white and black, at the area's corner", kWhiteQuad, kBlackQuad, 0, 0},
  };
  AddRasterPrinter();
  if (HasFatalFailure()) return;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MonoDib image(45, 13, c.zero, c.one);
    image.Scribble();
    PrintedPage printed = PrintPage(DMPAPER_LETTER, [&](HDC dc) {
      EXPECT_EQ(StretchDIBits(dc, c.x, c.y, image.width, image.height, 0, 0, image.width,
                              image.height, image.bits.data(), image.Info(), DIB_RGB_COLORS,
                              SRCCOPY),
                image.height);
    });
    ASSERT_TRUE(printed.rasterMode);
    EXPECT_EQ(printed.bandCount, 1);
    ASSERT_GT(printed.width, 0);
    RasterPage page(printed.width, printed.height);
    ASSERT_TRUE(page.Decode(printed.port)) << page.error();
    bool oneIsBlack = c.one.rgbRed == 0;
    int black = 0;
    for (int y = 0; y < image.height; ++y)
      for (int x = 0; x < image.width; ++x) {
        bool want = image.Get(x, y) == oneIsBlack;
        black += want;
        ASSERT_EQ(page.Black(c.x + x, c.y + y), want) << "image pixel " << x << "," << y;
      }
    EXPECT_EQ(page.BlackCount(), black);
  }
}

// A page of shapes and images over the band line `line`, each through a different path of the
// engine: solid, dithered, hatched and pattern brushes, cosmetic and wide lines, an ellipse, a
// stretched 1-bit image, an 8-bit grey image and a 24-bit colour image.
void DrawScene(HDC dc, int line) {
  // Rectangles: black outline with a light grey fill, a hatched one, a pattern one.
  HPEN black = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
  HBRUSH grey = CreateSolidBrush(RGB(192, 192, 192));
  HGDIOBJ oldPen = SelectObject(dc, black);
  HGDIOBJ oldBrush = SelectObject(dc, grey);
  EXPECT_TRUE(Rectangle(dc, 40, line - 300, 700, line + 250));
  HBRUSH hatch = CreateHatchBrush(HS_DIAGCROSS, RGB(0, 0, 0));
  SelectObject(dc, hatch);
  EXPECT_TRUE(Rectangle(dc, 800, line - 211, 1403, line + 199));
  // Rows of a monochrome bitmap are words; a clear bit paints in the text colour (black).
  const BYTE rows[16] = {0x7E, 0, 0xBD, 0, 0xDB, 0, 0xE7, 0, 0xE7, 0, 0xDB, 0, 0xBD, 0, 0x00, 0};
  HBITMAP patternBits = CreateBitmap(8, 8, 1, 1, rows);
  HBRUSH pattern = CreatePatternBrush(patternBits);
  // The page keeps its own copy of the pattern: the bitmap goes at once.
  EXPECT_TRUE(DeleteObject(patternBits));
  SelectObject(dc, pattern);
  EXPECT_TRUE(Rectangle(dc, 1500, line - 97, 2105, line + 333));
  EXPECT_TRUE(Ellipse(dc, 2200, line - 400, 2901, line + 351));
  SelectObject(dc, oldBrush);
  EXPECT_TRUE(DeleteObject(pattern));
  EXPECT_TRUE(DeleteObject(hatch));
  EXPECT_TRUE(DeleteObject(grey));

  // Lines: a cosmetic diagonal and a wide one.
  EXPECT_TRUE(MoveToEx(dc, 10, line - 500, nullptr));
  EXPECT_TRUE(LineTo(dc, 3000, line + 480));
  HPEN wide = CreatePen(PS_SOLID, 25, RGB(0, 0, 0));
  SelectObject(dc, wide);
  EXPECT_TRUE(MoveToEx(dc, 3000, line - 450, nullptr));
  EXPECT_TRUE(LineTo(dc, 100, line + 430));
  SelectObject(dc, oldPen);
  EXPECT_TRUE(DeleteObject(wide));
  EXPECT_TRUE(DeleteObject(black));

  // A 1-bit image stretched threefold.
  MonoDib mono(61, 50, kWhiteQuad, kBlackQuad);
  mono.Scribble();
  EXPECT_EQ(StretchDIBits(dc, 3101, line - 77, 183, 150, 0, 0, mono.width, mono.height,
                          mono.bits.data(), mono.Info(), DIB_RGB_COLORS, SRCCOPY),
            mono.height);

  // An 8-bit grey ramp.
  struct GreyInfo {
    BITMAPINFOHEADER header;
    RGBQUAD colors[256];
  } grey8{};
  grey8.header = {sizeof(BITMAPINFOHEADER), 256, 200, 1, 8, BI_RGB, 0, 0, 0, 0, 0};
  for (int i = 0; i < 256; ++i) grey8.colors[i] = {BYTE(i), BYTE(i), BYTE(i), 0};
  std::vector<BYTE> ramp(256 * 200);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 256; ++x) ramp[size_t(y) * 256 + size_t(x)] = BYTE((x + y) & 0xFF);
  EXPECT_EQ(StretchDIBits(dc, 3400, line - 103, 256, 200, 0, 0, 256, 200, ramp.data(),
                          reinterpret_cast<const BITMAPINFO*>(&grey8), DIB_RGB_COLORS, SRCCOPY),
            200);

  // A 24-bit colour image, twice its size.
  BITMAPINFOHEADER colour{sizeof(BITMAPINFOHEADER), 90, 60, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  const int colourRow = (90 * 3 + 3) / 4 * 4;
  std::vector<BYTE> pixels(size_t(colourRow) * 60);
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 90; ++x) {
      BYTE* pixel = &pixels[size_t(y) * size_t(colourRow) + size_t(x) * 3];
      pixel[0] = BYTE(x * 2), pixel[1] = BYTE(y * 4), pixel[2] = BYTE((x * y) & 0xFF);
    }
  EXPECT_EQ(StretchDIBits(dc, 3700, line - 61, 180, 120, 0, 0, 90, 60, pixels.data(),
                          reinterpret_cast<const BITMAPINFO*>(&colour), DIB_RGB_COLORS, SRCCOPY),
            60);
}

TEST(RasterPrint, APageInTwoBandsIsTheSamePageAsInOne) {
  AddRasterPrinter();
  if (HasFatalFailure()) return;
  // 11 x 17 in at 600 dpi does not fit the band budget: its calls are recorded and played once
  // for each of two bands.
  int line = 0;
  PrintedPage banded = PrintPage(DMPAPER_TABLOID, [&](HDC dc) {
    line = GetDeviceCaps(dc, VERTRES) / 2;
    DrawScene(dc, line);
  });
  ASSERT_TRUE(banded.rasterMode);
  ASSERT_EQ(banded.bandCount, 2);
  // The scene crosses the line between the bands.
  ASSERT_GT(banded.bandHeight, line - 300);
  ASSERT_LT(banded.bandHeight, line + 250);
  // Letter fits one band and is at least as large as the scene.
  PrintedPage whole = PrintPage(DMPAPER_LETTER, [&](HDC dc) { DrawScene(dc, line); });
  ASSERT_TRUE(whole.rasterMode);
  ASSERT_EQ(whole.bandCount, 1);
  ASSERT_GT(whole.height, line + 500);
  ASSERT_GT(whole.width, 3900);

  RasterPage bandedPage(banded.width, banded.height);
  ASSERT_TRUE(bandedPage.Decode(banded.port)) << bandedPage.error();
  RasterPage wholePage(whole.width, whole.height);
  ASSERT_TRUE(wholePage.Decode(whole.port)) << wholePage.error();
  int differences = 0;
  for (int y = 0; y < whole.height; ++y) {
    for (int x = 0; x < whole.width; ++x) {
      if (bandedPage.Black(x, y) == wholePage.Black(x, y)) continue;
      if (++differences <= 5) ADD_FAILURE() << "the pages differ at " << x << "," << y;
    }
  }
  EXPECT_EQ(differences, 0);
  EXPECT_EQ(bandedPage.BlackCount(), wholePage.BlackCount());
  // Both bands carry part of the scene.
  int above = 0, below = 0;
  for (int x = 0; x < whole.width; ++x) {
    above += bandedPage.Black(x, banded.bandHeight - 1);
    below += bandedPage.Black(x, banded.bandHeight);
  }
  EXPECT_GT(above, 100);
  EXPECT_GT(below, 100);
}

TEST(RasterPrint, EachPageOfADocumentStartsWhite) {
  AddRasterPrinter();
  if (HasFatalFailure()) return;
  MonoDib image(45, 13, kWhiteQuad, kBlackQuad);
  image.Scribble();
  auto drawImage = [&](int x, int y) {
    return [&image, x, y](HDC dc) {
      EXPECT_EQ(StretchDIBits(dc, x, y, image.width, image.height, 0, 0, image.width, image.height,
                              image.bits.data(), image.Info(), DIB_RGB_COLORS, SRCCOPY),
                image.height);
    };
  };
  // Drawing between two pages: a blit, which the driver hooks, and a filled rectangle, which
  // the engine draws on the band itself.
  auto blackBlit = [](HDC dc) { EXPECT_TRUE(PatBlt(dc, 200, 150, 900, 700, BLACKNESS)); };
  auto blackRectangle = [](HDC dc) {
    HGDIOBJ old = SelectObject(dc, GetStockObject(BLACK_BRUSH));
    EXPECT_TRUE(Rectangle(dc, 300, 500, 1300, 1100));
    SelectObject(dc, old);
  };
  const int line = 2000;
  struct Case {
    const char* name;
    short paper;
    LONG bands;
  };
  const Case cases[] = {{"one band", DMPAPER_LETTER, 1}, {"two bands", DMPAPER_TABLOID, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Alone: the scene and the image, each on a page of its own.
    PrintedPage scene = PrintPage(c.paper, [&](HDC dc) { DrawScene(dc, line); });
    ASSERT_TRUE(scene.rasterMode);
    ASSERT_EQ(scene.bandCount, c.bands);
    // In one document: the scene, the image, an empty page after drawing between the pages,
    // the image elsewhere after drawing again, and the scene after an empty page.
    auto nothing = [](HDC) {};
    std::string port =
        PrintDocument(c.paper,
                      {[&](HDC dc) { DrawScene(dc, line); }, drawImage(101, 77), nothing,
                       drawImage(3000, 1777), nothing, [&](HDC dc) { DrawScene(dc, line); }},
                      {nullptr, blackBlit, blackRectangle});
    std::vector<std::string> pages = PageStreams(port);
    ASSERT_EQ(pages.size(), 6u);
    RasterPage alone(scene.width, scene.height);
    ASSERT_TRUE(alone.Decode(scene.port)) << alone.error();
    auto decode = [&](size_t page) {
      RasterPage printed(scene.width, scene.height);
      EXPECT_TRUE(printed.Decode(pages[page])) << "page " << page + 1 << ": " << printed.error();
      return printed;
    };
    auto expectScene = [&](size_t page) {
      RasterPage printed = decode(page);
      int differences = 0;
      for (int y = 0; y < scene.height; ++y)
        for (int x = 0; x < scene.width; ++x)
          if (printed.Black(x, y) != alone.Black(x, y) && ++differences <= 3)
            ADD_FAILURE() << "page " << page + 1 << " differs at " << x << "," << y;
      EXPECT_EQ(printed.BlackCount(), alone.BlackCount()) << "page " << page + 1;
    };
    auto expectImage = [&](size_t page, int left, int top) {
      RasterPage printed = decode(page);
      int black = 0;
      for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
          bool want = image.Get(x, y);
          black += want;
          ASSERT_EQ(printed.Black(left + x, top + y), want)
              << "page " << page + 1 << ", image pixel " << x << "," << y;
        }
      EXPECT_EQ(printed.BlackCount(), black) << "page " << page + 1;
    };
    expectScene(0);
    expectImage(1, 101, 77);
    EXPECT_EQ(decode(2).BlackCount(), 0) << "page 3";
    expectImage(3, 3000, 1777);
    EXPECT_EQ(decode(4).BlackCount(), 0) << "page 5";
    expectScene(5);
  }
}

}  // namespace
