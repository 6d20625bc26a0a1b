// What finishing jobs draw: four metafiles, each with a 1-bit image of its own, a TrueType line
// and a filled path, are recorded by the driver and printed by the journal player two to a sheet
// and as a booklet. Each cell shows its page's image as the page printed alone shows it, scaled
// by the cell's fit factor at the cell's place, and nothing lies outside the cells.
#include <gtest/gtest.h>
#include <unistd.h>
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <platform/root.h>
#include <platform/testing.h>

#include "pcl/testing/command-decoder.h"
#include "pcl/testing/raster-decoder.h"
#include "pcl/testing/text-decoder.h"
#include "printerui/testing/driver-fixture.h"
#include "tools/tests/print-run.h"

namespace {

using platform::testing::ReadHostFile;
using print_tests::RunPrint;
using raster_tests::RasterPage;

// The 1-bit image of page `number`: checks whose size grows with the page, so that no two pages
// show the same picture, with a solid bar on top that tells the image's top edge.
constexpr int kImageWidth = 96;
constexpr int kImageHeight = 64;

bool ImageBlack(int number, int x, int y) {
  if (y < 6) return true;
  const int check = 4 + 3 * number;
  return ((x / check) + (y / check)) % 2 == 0;
}

// Writes page `number`'s metafile at C:\page-N.emf: an A4 portrait frame, the image stretched
// over a quarter of the page's width, a line of text and a filled triangle below it.
std::string WritePageMetafile(int number) {
  const std::u16string name = u"C:\\page-" + std::u16string(1, char16_t(u'0' + number)) + u".emf";
  const RECT frame = {0, 0, 21000, 29700};  // 0.01 mm
  HDC dc = CreateEnhMetaFileW(nullptr, name.c_str(), &frame, nullptr);
  EXPECT_NE(dc, nullptr);
  if (!dc) return {};
  // The logical units: tenths of a millimetre over the frame.
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowExtEx(dc, 2100, 2970, nullptr);
  SetViewportExtEx(dc, GetDeviceCaps(dc, HORZRES) * 2100 / (GetDeviceCaps(dc, HORZSIZE) * 10),
                   GetDeviceCaps(dc, VERTRES) * 2970 / (GetDeviceCaps(dc, VERTSIZE) * 10), nullptr);

  struct {
    BITMAPINFOHEADER header;
    RGBQUAD colours[2];
  } info = {};
  info.header.biSize = sizeof info.header;
  info.header.biWidth = kImageWidth;
  info.header.biHeight = -kImageHeight;  // top line first
  info.header.biPlanes = 1;
  info.header.biBitCount = 1;
  info.colours[1] = {0xFF, 0xFF, 0xFF, 0};
  const int stride = (kImageWidth + 31) / 32 * 4;
  std::vector<BYTE> bits(size_t(stride) * kImageHeight, 0);
  for (int y = 0; y < kImageHeight; ++y)
    for (int x = 0; x < kImageWidth; ++x)
      if (!ImageBlack(number, x, y)) bits[size_t(y) * stride + x / 8] |= BYTE(0x80 >> (x % 8));
  StretchDIBits(dc, 300, 300, 600, 400, 0, 0, kImageWidth, kImageHeight, bits.data(),
                reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS, SRCCOPY);

  HFONT font = CreateFontW(-60, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, OUT_TT_PRECIS, 0, 0, 0,
                           u"Liberation Sans");
  HGDIOBJ oldFont = SelectObject(dc, font);
  const std::u16string text = u"Page " + std::u16string(1, char16_t(u'0' + number));
  TextOutW(dc, 300, 900, text.c_str(), int(text.size()));
  SelectObject(dc, oldFont);
  DeleteObject(font);

  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(BLACK_BRUSH));
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
  const POINT triangle[] = {{300, 1200}, {900, 1200}, {600, 1600}};
  BeginPath(dc);
  Polygon(dc, triangle, 3);
  EndPath(dc);
  FillPath(dc);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);

  HENHMETAFILE metafile = CloseEnhMetaFile(dc);
  EXPECT_NE(metafile, nullptr);
  DeleteEnhMetaFile(metafile);
  return platform::testing::HostPathOf(name);
}

std::vector<std::string> FourPages() {
  std::vector<std::string> files;
  for (int number = 1; number <= 4; ++number) files.push_back(WritePageMetafile(number));
  return files;
}

// Prints `files` with `options` and gives the port's bytes.
std::string Print(const std::vector<std::string>& files, const std::vector<std::string>& options,
                  const std::string& output) {
  const std::string root = platform::RootDirectory();
  std::vector<std::string> arguments = files;
  arguments.insert(arguments.end(), {"--root", root, "-o", root + "/" + output});
  arguments.insert(arguments.end(), options.begin(), options.end());
  std::string errors;
  EXPECT_EQ(RunPrint(arguments, &errors), 0) << errors;
  return ReadHostFile(root + "/" + output);
}

// The pages of a port's bytes: each page's part of the stream, up to the form feed that ends it
// (a form feed in a command's data ends nothing).
std::vector<std::string> SplitPages(const std::string& port) {
  command_tests::CommandStream stream;
  EXPECT_TRUE(stream.Decode(port)) << stream.error();
  std::vector<std::string> pages;
  size_t start = 0;
  for (const command_tests::Command& command : stream.commands) {
    if (command.kind != command_tests::Command::kText) continue;
    for (size_t at = command.text.find('\f'); at != std::string::npos;
         at = command.text.find('\f', at + 1)) {
      const size_t end = command.offset + at + 1;
      pages.push_back(port.substr(start, end - start));
      start = end;
    }
  }
  return pages;
}

// The smallest rectangle holding every black raster pixel of `page` inside `area` (the whole
// page without one).
RECT BlackBounds(const RasterPage& page, RECT area = {0, 0, 1 << 30, 1 << 30}) {
  RECT bounds = {page.width(), page.height(), 0, 0};
  const int right = std::min<int>(area.right, page.width());
  const int bottom = std::min<int>(area.bottom, page.height());
  for (int y = std::max<int>(area.top, 0); y < bottom; ++y)
    for (int x = std::max<int>(area.left, 0); x < right; ++x)
      if (page.Black(x, y)) {
        bounds.left = std::min<LONG>(bounds.left, x);
        bounds.top = std::min<LONG>(bounds.top, y);
        bounds.right = std::max<LONG>(bounds.right, x + 1);
        bounds.bottom = std::max<LONG>(bounds.bottom, y + 1);
      }
  return bounds;
}

constexpr char16_t kPrinter[] = u"Tavelle 40 PCL 5e";

// A side's or a page's measures in device units: its printable size and its four margins.
struct Metrics {
  int width = 0, height = 0;
  int left = 0, top = 0, right = 0, bottom = 0;
};

Metrics MeasurePrinter(SHORT orientation) {
  std::vector<BYTE> devmode = driver_tests::PrinterDevmode(kPrinter);
  Metrics metrics;
  EXPECT_FALSE(devmode.empty());
  if (devmode.empty()) return metrics;
  auto* dm = reinterpret_cast<DEVMODEW*>(devmode.data());
  dm->dmOrientation = orientation;
  dm->dmFields |= DM_ORIENTATION;
  HDC ic = CreateICW(u"winspool", kPrinter, nullptr, dm);
  EXPECT_NE(ic, nullptr);
  if (!ic) return metrics;
  metrics.width = GetDeviceCaps(ic, HORZRES);
  metrics.height = GetDeviceCaps(ic, VERTRES);
  metrics.left = GetDeviceCaps(ic, PHYSICALOFFSETX);
  metrics.top = GetDeviceCaps(ic, PHYSICALOFFSETY);
  metrics.right = GetDeviceCaps(ic, PHYSICALWIDTH) - metrics.width - metrics.left;
  metrics.bottom = GetDeviceCaps(ic, PHYSICALHEIGHT) - metrics.height - metrics.top;
  DeleteDC(ic);
  return metrics;
}

// Where the printable area's top-left corner lies in the port's raster coordinates: a black
// square printed from an image file, which prints at that corner one pixel to one dot.
POINT PrintableOrigin(const char* orientation) {
  const std::string root = platform::RootDirectory();
  print_tests::WriteFile(root + "/corner.pbm", "P1\n2 2\n1 1\n1 1\n");
  std::string port = Print({root + "/corner.pbm"}, {"--orientation", orientation}, "corner.prn");
  RasterPage page(8000, 8000);
  EXPECT_TRUE(page.Decode(port)) << page.error();
  RECT bounds = BlackBounds(page);
  return {bounds.left, bounds.top};
}

// Where a recorded page lands in its cell of several pages per sheet, on a side without
// borders and with the default position (the centre): the page's paper fitted into its share
// of the side's printable area and centred there, the printable area at its place on that paper.
// The mapping takes the page's raster coordinates (as it printed alone, its printable origin at
// `pageOrigin`) to the sheet's (its printable origin at `sideOrigin`).
struct CellMapping {
  double originX = 0, originY = 0;  // where the page's raster origin lands on the sheet
  double scaleX = 0, scaleY = 0;    // sheet dots per page dot
  RECT clip{};                      // the cell's clip rectangle on the sheet
};

CellMapping MapCell(const Metrics& page, POINT pageOrigin, const Metrics& side, POINT sideOrigin,
                    int columns, int rows, int column, int row) {
  const double cellWidth = side.width / columns, cellHeight = side.height / rows;
  const double paperWidth = page.left + page.width + page.right;
  const double paperHeight = page.top + page.height + page.bottom;
  const double fit = std::min({1.0, cellWidth / paperWidth, cellHeight / paperHeight});
  const double centringX = (cellWidth - paperWidth * fit) / 2;
  const double centringY = (cellHeight - paperHeight * fit) / 2;
  const double printableX = sideOrigin.x + column * cellWidth + centringX + page.left * fit;
  const double printableY = sideOrigin.y + row * cellHeight + centringY + page.top * fit;
  CellMapping mapping;
  mapping.scaleX = mapping.scaleY = fit;
  mapping.originX = printableX - pageOrigin.x * fit;
  mapping.originY = printableY - pageOrigin.y * fit;
  mapping.clip = {LONG(printableX), LONG(printableY), LONG(printableX + page.width * fit) + 1,
                  LONG(printableY + page.height * fit) + 1};
  return mapping;
}

// An area of the page (in page dots) on the side.
RECT Mapped(const RECT& area, const CellMapping& mapping) {
  return {LONG(std::lround(mapping.originX + area.left * mapping.scaleX)),
          LONG(std::lround(mapping.originY + area.top * mapping.scaleY)),
          LONG(std::lround(mapping.originX + area.right * mapping.scaleX)),
          LONG(std::lround(mapping.originY + area.bottom * mapping.scaleY))};
}

// The share of the pixels of `area` (in page dots) on the side where the sheet does not show
// what the reference page shows there, sampled through `mapping` at the nearest page dot: a pixel
// counts as shown when the reference has its colour within `tolerance` sheet dots of it.
double Mismatch(const RasterPage& sheet, const RasterPage& reference, const RECT& area,
                const CellMapping& mapping, int tolerance) {
  const RECT shown = Mapped(area, mapping);
  long differ = 0, total = 0;
  for (int y = shown.top; y < shown.bottom; ++y)
    for (int x = shown.left; x < shown.right; ++x) {
      ++total;
      bool matched = false;
      for (int dy = -tolerance; dy <= tolerance && !matched; ++dy)
        for (int dx = -tolerance; dx <= tolerance && !matched; ++dx) {
          const int px = int((x + dx + 0.5 - mapping.originX) / mapping.scaleX);
          const int py = int((y + dy + 0.5 - mapping.originY) / mapping.scaleY);
          matched = sheet.Black(x, y) == reference.Black(px, py);
        }
      if (!matched) ++differ;
    }
  return total ? double(differ) / double(total) : 1.0;
}

// Whether two rectangles agree to within `tolerance` dots on every edge.
::testing::AssertionResult Near(const RECT& actual, const RECT& expected, int tolerance) {
  if (std::abs(actual.left - expected.left) <= tolerance &&
      std::abs(actual.top - expected.top) <= tolerance &&
      std::abs(actual.right - expected.right) <= tolerance &&
      std::abs(actual.bottom - expected.bottom) <= tolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "(" << actual.left << ", " << actual.top << ", " << actual.right << ", "
         << actual.bottom << ") where (" << expected.left << ", " << expected.top << ", "
         << expected.right << ", " << expected.bottom << ") was expected";
}

// The black raster pixels of `sheet` that lie outside every one of `clips`.
int BlackOutside(const RasterPage& sheet, const std::vector<RECT>& clips) {
  int outside = 0;
  for (int y = 0; y < sheet.height(); ++y)
    for (int x = 0; x < sheet.width(); ++x) {
      if (!sheet.Black(x, y)) continue;
      bool inside = false;
      for (const RECT& clip : clips)
        inside |= x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom;
      if (!inside) ++outside;
    }
  return outside;
}

// The four pages and their prints alone are made once for the suite's tests, which run in one
// process on one root (a shared suite of the test program).
class PrintFinishingCells : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    files_ = FourPages();
    // Each page printed alone: the reference of what a cell shows.
    alonePort_ = Print(files_, {}, "alone.prn");
    for (const std::string& page : SplitPages(alonePort_)) {
      alone_.emplace_back(6000, 8000);
      if (!alone_.back().Decode(page)) ADD_FAILURE() << alone_.back().error();
    }
  }
  static void TearDownTestSuite() {
    files_.clear();
    alonePort_.clear();
    alone_.clear();
  }
  void SetUp() override { ASSERT_EQ(alone_.size(), 4u); }

  static std::vector<std::string> files_;
  static std::string alonePort_;
  static std::vector<RasterPage> alone_;
};

std::vector<std::string> PrintFinishingCells::files_;
std::string PrintFinishingCells::alonePort_;
std::vector<RasterPage> PrintFinishingCells::alone_;

// The character height of the first label of a port's HP-GL/2 ("SIwidth,height", in cm).
double LabelHeight(const std::string& port) {
  for (size_t at = port.find("SI"); at != std::string::npos; at = port.find("SI", at + 2)) {
    double width = 0, height = 0;
    if (sscanf(port.c_str() + at, "SI%lf,%lf", &width, &height) == 2) return height;
  }
  return 0;
}

TEST_F(PrintFinishingCells, TwoPagesPerSheetShowEachPageFittedInItsCell) {
  const std::string port = Print(files_, {"--pages-per-sheet", "2"}, "two-up.prn");
  const std::vector<std::string> sheets = SplitPages(port);
  ASSERT_EQ(sheets.size(), 2u);
  const Metrics page = MeasurePrinter(DMORIENT_PORTRAIT);
  const Metrics side = MeasurePrinter(DMORIENT_LANDSCAPE);
  const POINT pageOrigin = PrintableOrigin("portrait");
  const POINT sideOrigin = PrintableOrigin("landscape");
  for (size_t sheetIndex = 0; sheetIndex < sheets.size(); ++sheetIndex) {
    RasterPage sheet(8000, 8000);
    ASSERT_TRUE(sheet.Decode(sheets[sheetIndex])) << sheet.error();
    std::vector<RECT> clips;
    for (int column = 0; column < 2; ++column) {
      const size_t number = sheetIndex * 2 + size_t(column);
      SCOPED_TRACE("page " + std::to_string(number + 1));
      const CellMapping mapping = MapCell(page, pageOrigin, side, sideOrigin, 2, 1, column, 0);
      clips.push_back(mapping.clip);
      const RECT image = BlackBounds(alone_[number]);
      EXPECT_TRUE(Near(BlackBounds(sheet, mapping.clip), Mapped(image, mapping), 2));
      EXPECT_LT(Mismatch(sheet, alone_[number], image, mapping, 2), 0.01);
    }
    EXPECT_EQ(BlackOutside(sheet, clips), 0);
  }
  // The text's font, downloaded from the journal's embedded copy, at the cells' scale.
  const double fit = MapCell(page, {}, side, {}, 2, 1, 0, 0).scaleY;
  ASSERT_GT(LabelHeight(alonePort_), 0);
  EXPECT_NEAR(LabelHeight(port), LabelHeight(alonePort_) * fit, 0.002);
}

// Which page's image a part of a sheet shows, and turned by how much: each page's image (as it
// printed alone) fitted onto the black pixels found in that part, as it is and quarter-turned
// both ways, the one that differs least, if it differs in under 3% of the pixels.
struct ShownPage {
  int number = 0;  // 0: none
  int angle = 0;   // 0, 90 (turned counter-clockwise) or 270 (clockwise)
};

ShownPage IdentifyPage(const RasterPage& sheet, const RECT& part,
                       const std::vector<RasterPage>& alone) {
  const RECT found = BlackBounds(sheet, part);
  const double width = found.right - found.left, height = found.bottom - found.top;
  ShownPage best;
  double bestMismatch = 0.03;
  if (width <= 0 || height <= 0) return best;
  for (size_t number = 0; number < alone.size(); ++number) {
    const RECT image = BlackBounds(alone[number]);
    const double imageWidth = image.right - image.left, imageHeight = image.bottom - image.top;
    for (int angle : {0, 90, 270}) {
      // Past this many differing pixels the fit cannot beat the best one so far.
      const long losing = long(std::ceil(bestMismatch * width * height));
      long differ = 0;
      for (int y = found.top; y < found.bottom && differ < losing; ++y)
        for (int x = found.left; x < found.right; ++x) {
          const double u = (x + 0.5 - found.left) / width, v = (y + 0.5 - found.top) / height;
          // The point of the unturned picture that lands at (u, v).
          const double pu = angle == 0 ? u : angle == 90 ? 1 - v : v;
          const double pv = angle == 0 ? v : angle == 90 ? u : 1 - u;
          const int px = image.left + int(pu * imageWidth), py = image.top + int(pv * imageHeight);
          if (sheet.Black(x, y) != alone[number].Black(px, py)) ++differ;
        }
      const double mismatch = double(differ) / (width * height);
      if (mismatch < bestMismatch) {
        bestMismatch = mismatch;
        best = {int(number) + 1, angle};
      }
    }
  }
  return best;
}

TEST_F(PrintFinishingCells, ADuplexBookletPutsItsPagesInFoldingOrder) {
  const std::vector<std::string> sides =
      SplitPages(Print(files_, {"--booklet", "--duplex", "short"}, "booklet.prn"));
  ASSERT_EQ(sides.size(), 2u);
  const Metrics side = MeasurePrinter(DMORIENT_LANDSCAPE);
  const RECT halves[] = {{0, 0, side.width / 2, side.height},
                         {side.width / 2, 0, side.width, side.height}};
  // The front shows pages 4 and 1, the back 2 and 3.
  const int expected[2][2] = {{4, 1}, {2, 3}};
  for (size_t index = 0; index < sides.size(); ++index) {
    RasterPage sheet(8000, 8000);
    ASSERT_TRUE(sheet.Decode(sides[index])) << sheet.error();
    for (int half = 0; half < 2; ++half) {
      SCOPED_TRACE("side " + std::to_string(index) + ", half " + std::to_string(half));
      const ShownPage shown = IdentifyPage(sheet, halves[half], alone_);
      EXPECT_EQ(shown.number, expected[index][half]);
      EXPECT_EQ(shown.angle, 0);
    }
  }
}

// A full-page photograph at 600 dpi: a 24-bit picture of 3925 x 2615 pixels (31 MB decoded),
// a grid of flat fields of colours of different lightness inside a black frame, which the printer
// halftones. It is made here, as a metafile of one StretchDIBits over its picture frame.
constexpr int kPictureWidth = 3925, kPictureHeight = 2615;
constexpr int kPictureColumns = 12, kPictureRows = 8, kPictureFrame = 40;

// The colour of field (column, row): red, green and blue apart, so that the picture is no grey.
RGBQUAD PictureField(int column, int row) {
  const int level = (column * 5 + row * 3) % 9;  // 0 black to 8 white
  const BYTE light = BYTE(level * 255 / 8);
  return RGBQUAD{BYTE(light * 7 / 8), light, BYTE(std::min(255, light + 16)), 0};
}

std::string WritePictureMetafile() {
  const std::u16string name = u"C:\\picture.emf";
  // The picture frame: the picture at 600 dpi, in 0.01 mm.
  const RECT frame = {0, 0, kPictureWidth * 2540 / 600, kPictureHeight * 2540 / 600};
  HDC dc = CreateEnhMetaFileW(nullptr, name.c_str(), &frame, nullptr);
  EXPECT_NE(dc, nullptr);
  if (!dc) return {};
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowExtEx(dc, kPictureWidth, kPictureHeight, nullptr);
  SetViewportExtEx(dc,
                   GetDeviceCaps(dc, HORZRES) * frame.right / (GetDeviceCaps(dc, HORZSIZE) * 100),
                   GetDeviceCaps(dc, VERTRES) * frame.bottom / (GetDeviceCaps(dc, VERTSIZE) * 100),
                   nullptr);
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = kPictureWidth;
  info.bmiHeader.biHeight = -kPictureHeight;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  const size_t stride = (size_t(kPictureWidth) * 3 + 3) / 4 * 4;
  std::vector<BYTE> bits(stride * kPictureHeight, 0);
  for (int y = kPictureFrame; y < kPictureHeight - kPictureFrame; ++y)
    for (int x = kPictureFrame; x < kPictureWidth - kPictureFrame; ++x) {
      const RGBQUAD colour =
          PictureField(x * kPictureColumns / kPictureWidth, y * kPictureRows / kPictureHeight);
      BYTE* pixel = &bits[size_t(y) * stride + size_t(x) * 3];
      pixel[0] = colour.rgbBlue, pixel[1] = colour.rgbGreen, pixel[2] = colour.rgbRed;
    }
  SetStretchBltMode(dc, HALFTONE);
  StretchDIBits(dc, 0, 0, kPictureWidth, kPictureHeight, 0, 0, kPictureWidth, kPictureHeight,
                bits.data(), &info, DIB_RGB_COLORS, SRCCOPY);
  HENHMETAFILE metafile = CloseEnhMetaFile(dc);
  EXPECT_NE(metafile, nullptr);
  DeleteEnhMetaFile(metafile);
  return platform::testing::HostPathOf(name);
}

// The share of black pixels of `page` in `area`, counting every `step`th pixel each way.
double Darkness(const RasterPage& page, const RECT& area, int step = 3) {
  long black = 0, total = 0;
  for (int y = area.top; y < area.bottom; y += step)
    for (int x = area.left; x < area.right; x += step) {
      ++total;
      black += page.Black(x, y);
    }
  return total ? double(black) / double(total) : 0;
}

// The largest difference in darkness between the picture's fields as the plain print shows them
// (the picture at `plainPicture`, in page dots) and as the sheet shows them (at `sheetPicture`),
// each field's inner half compared, so that the halftone's edges between fields do not count.
double FieldMismatch(const RasterPage& sheet, const RECT& sheetPicture, const RasterPage& plain,
                     const RECT& plainPicture) {
  auto field = [](const RECT& picture, int column, int row) {
    const double width = picture.right - picture.left, height = picture.bottom - picture.top;
    const double frameX = width * kPictureFrame / kPictureWidth;
    const double frameY = height * kPictureFrame / kPictureHeight;
    const double fieldWidth = (width - 2 * frameX) / kPictureColumns;
    const double fieldHeight = (height - 2 * frameY) / kPictureRows;
    const double left = picture.left + frameX + fieldWidth * (column + 0.25);
    const double top = picture.top + frameY + fieldHeight * (row + 0.25);
    return RECT{LONG(left), LONG(top), LONG(left + fieldWidth / 2), LONG(top + fieldHeight / 2)};
  };
  double worst = 0;
  for (int row = 0; row < kPictureRows; ++row)
    for (int column = 0; column < kPictureColumns; ++column)
      worst = std::max(worst, std::abs(Darkness(plain, field(plainPicture, column, row)) -
                                       Darkness(sheet, field(sheetPicture, column, row), 1)));
  return worst;
}

// A page with a full-page picture printed two to a sheet and as a booklet: each cell holding a
// page shows the whole picture, scaled by the cell's fit factor, each field as dark as the plain
// print shows it within the halftone's tolerance.
TEST(PrintFinishingPicture, AFullPagePictureFillsEachCellAsItPrintsAlone) {
  const std::string picture = WritePictureMetafile();
  const std::vector<std::string> plainPages = SplitPages(Print({picture}, {}, "picture.prn"));
  ASSERT_EQ(plainPages.size(), 1u);
  RasterPage plain(6000, 8000);
  ASSERT_TRUE(plain.Decode(plainPages[0])) << plain.error();
  const RECT shown = BlackBounds(plain);
  ASSERT_GT(shown.right - shown.left, kPictureWidth / 2);

  // The cells' scale and the sheet's halves; where a cell's picture lies is found from its black
  // frame.
  const Metrics page = MeasurePrinter(DMORIENT_PORTRAIT);
  const Metrics side = MeasurePrinter(DMORIENT_LANDSCAPE);
  const POINT sideOrigin = PrintableOrigin("landscape");
  const struct {
    const char* name;
    std::vector<std::string> options;
    size_t sides;
    // The sides and cells that hold a page of the picture: (side, column).
    std::vector<std::pair<size_t, int>> cells;
  } kLayouts[] = {
      {"two pages per sheet", {"--pages-per-sheet", "2"}, 1, {{0, 0}, {0, 1}}},
      // Four pages, the last two blank: the front shows pages 4 and 1, the back 2 and 3.
      {"a booklet", {"--booklet", "--duplex", "short"}, 2, {{0, 1}, {1, 0}}},
  };
  for (const auto& layout : kLayouts) {
    SCOPED_TRACE(layout.name);
    const std::vector<std::string> sides =
        SplitPages(Print({picture, picture}, layout.options, "picture-finished.prn"));
    ASSERT_EQ(sides.size(), layout.sides);
    for (const auto& [sideIndex, column] : layout.cells) {
      SCOPED_TRACE("side " + std::to_string(sideIndex) + ", cell " + std::to_string(column));
      RasterPage sheet(8000, 8000);
      ASSERT_TRUE(sheet.Decode(sides[sideIndex])) << sheet.error();
      const double fit = MapCell(page, {}, side, {}, 2, 1, column, 0).scaleX;
      const RECT half = {sideOrigin.x + column * side.width / 2, 0,
                         sideOrigin.x + (column + 1) * side.width / 2, 1 << 30};
      const RECT found = BlackBounds(sheet, half);
      // The whole picture at the cell's scale.
      EXPECT_NEAR(found.right - found.left, (shown.right - shown.left) * fit, 4);
      EXPECT_NEAR(found.bottom - found.top, (shown.bottom - shown.top) * fit, 4);
      EXPECT_LT(FieldMismatch(sheet, found, plain, shown), 0.12);
    }
  }
}

// A text file's four pages come back from a booklet's two sides in folding order: "Page 4" in
// the left half and "Page 1" in the right half of the front, "Page 2" and "Page 3" on the back.
TEST(PrintFinishingText, ABookletOfTextReadsBackInFoldingOrder) {
  const std::string root = platform::RootDirectory();
  print_tests::WriteFile(root + "/four-pages.txt", "Page 1\n\fPage 2\n\fPage 3\n\fPage 4\n");
  text_tests::PrintedText text;
  ASSERT_TRUE(text.Decode(
      Print({root + "/four-pages.txt"}, {"--booklet", "--duplex", "short"}, "text-booklet.prn")))
      << text.error();
  const int middle = MeasurePrinter(DMORIENT_LANDSCAPE).width / 2;
  // Each half's characters in the order they stand along the line (a label's characters share
  // its pen position, so the stream's order breaks ties).
  std::string halves[2][2];
  std::vector<text_tests::PrintedChar> characters = text.characters;
  std::stable_sort(characters.begin(), characters.end(),
                   [](const auto& a, const auto& b) { return a.x < b.x; });
  for (const text_tests::PrintedChar& character : characters) {
    ASSERT_LT(character.page, 2);
    halves[character.page][character.x < middle ? 0 : 1] += char(character.code);
  }
  const char* expected[2][2] = {{"Page 4", "Page 1"}, {"Page 2", "Page 3"}};
  for (int side = 0; side < 2; ++side)
    for (int half = 0; half < 2; ++half)
      EXPECT_EQ(halves[side][half], expected[side][half]) << "side " << side << ", half " << half;
}

// A Courier text two pages to a sheet: each line of each cell is PCL text in the printer's
// Courier with the plain print's characters, spaces included, each at the plain print's place
// scaled by the cell's factor, one factor for every line of both cells across and down.
TEST(PrintFinishingText, TwoPagesPerSheetKeepEachLinesWordsAndSpacingScaled) {
  const std::string root = platform::RootDirectory();
  print_tests::WriteFile(root + "/lines.txt",
                         "apple line number one of the text\n"
                         "apple line number two of the text\n"
                         "the third line holds more words than the others\n\f"
                         "a second page, with its own line\n");
  text_tests::PrintedText plain, cells;
  ASSERT_TRUE(plain.Decode(Print({root + "/lines.txt"}, {}, "lines.prn"))) << plain.error();
  ASSERT_TRUE(
      cells.Decode(Print({root + "/lines.txt"}, {"--pages-per-sheet", "2"}, "lines-2up.prn")))
      << cells.error();
  ASSERT_EQ(cells.characters.size(), plain.characters.size());
  ASSERT_FALSE(plain.characters.empty());
  for (const text_tests::PrintedChar& c : cells.characters) {
    EXPECT_FALSE(c.label);
    EXPECT_EQ(c.page, 0);
    EXPECT_EQ(c.font.typeface, 4099);  // Courier
  }
  // The factor: the longest line's last character against its first.
  const text_tests::PrintedChar *first = &plain.characters.front(), *last = first;
  for (const text_tests::PrintedChar& c : plain.characters)
    if (c.y == first->y && c.page == first->page && c.x > last->x) last = &c;
  size_t a = size_t(first - plain.characters.data()), b = size_t(last - plain.characters.data());
  ASSERT_GT(last->x, first->x);
  const double factor = double(cells.characters[b].x - cells.characters[a].x) /
                        (last->x - first->x);
  EXPECT_GT(factor, 0.5);
  EXPECT_LT(factor, 0.8);
  for (int page = 0; page < 2; ++page) {
    // Each page's cell starts where its first character stands.
    const text_tests::PrintedChar* start = nullptr;
    size_t at = 0;
    for (size_t i = 0; i < plain.characters.size() && !start; ++i)
      if (plain.characters[i].page == page) start = &plain.characters[at = i];
    ASSERT_NE(start, nullptr);
    const text_tests::PrintedChar& origin = cells.characters[at];
    for (size_t i = at; i < plain.characters.size() && plain.characters[i].page == page; ++i) {
      const text_tests::PrintedChar& was = plain.characters[i];
      const text_tests::PrintedChar& is = cells.characters[i];
      SCOPED_TRACE("page " + std::to_string(page) + ", character " + std::to_string(i));
      EXPECT_EQ(is.code, was.code);
      // Within a dot and a half: the cell's first character and this one each stand on a whole
      // dot.
      EXPECT_NEAR(is.x, origin.x + factor * (was.x - start->x), 1.5);
      EXPECT_NEAR(is.y, origin.y + factor * (was.y - start->y), 1.5);
    }
  }
}

}  // namespace
