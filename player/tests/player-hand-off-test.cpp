// The player on journals the driver set recorded through GDI, printing on a model printer: a
// journal finished anew for manual duplex, played here, and a 2-up job with frames that the
// printer interface hands to the installed player, whose sheets reach the port.
#include <gtest/gtest.h>
#include <windows.h>
#include <winspool.h>

#include <dirent.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <platform/root.h>
#include <platform/testing.h>
#include <platform/user.h>

#include "pcl/testing/command-decoder.h"
#include "pcl/testing/hpgl-decoder.h"
#include "pcl/testing/raster-decoder.h"
#include "player/testing/player-fixture.h"
#include "printerui/testing/escape-log.h"
#include "printerui/testing/stand-in-player.h"
#include "recorder/testing/journal-reader.h"
#include "settings/model/model-data.h"
#include "printerui/testing/driver-fixture.h"
#include "shared/complete-devmode.h"
#include "shared/private-escapes.h"

namespace player_tests {
namespace {

constexpr char16_t kModelPrinter[] = u"Finishing Desk";
constexpr char16_t kTempDirectory[] = u"C:\\Documents and Settings\\User\\Local Settings\\Temp";
const std::u16string kLanguageModule =
    u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\VelmarL.DLL";

// The model printer's DEVMODE with `change` made to its settings, as the property sheets would.
template <class Change>
std::vector<BYTE> FinishingDevmode(Change change) {
  std::vector<BYTE> copy = driver_tests::PrinterDevmode(kModelPrinter);
  EXPECT_GE(copy.size(), sizeof(CompleteDevmode));
  if (copy.size() >= sizeof(CompleteDevmode))
    change(reinterpret_cast<CompleteDevmode*>(copy.data()));
  return copy;
}

// Prints `pages` empty pages through GDI on the model printer.
void PrintThroughGdi(const std::vector<BYTE>& devmode, int pages) {
  HDC dc = CreateDCW(u"winspool", kModelPrinter, nullptr,
                     reinterpret_cast<const DEVMODEW*>(devmode.data()));
  ASSERT_NE(dc, nullptr) << GetLastError();
  DOCINFOW document{sizeof(DOCINFOW), u"Six sides", nullptr, nullptr, 0};
  ASSERT_GT(StartDocW(dc, &document), 0) << GetLastError();
  for (int page = 0; page < pages; ++page) {
    ASSERT_GT(StartPage(dc), 0);
    ASSERT_GT(EndPage(dc), 0);
  }
  EXPECT_GT(EndDoc(dc), 0) << GetLastError();
  EXPECT_TRUE(DeleteDC(dc));
}

size_t JournalFileCount() {
  size_t count = 0;
  std::string directory = platform::testing::HostPathOf(kTempDirectory);
  if (DIR* listing = opendir(directory.c_str())) {
    while (dirent* entry = readdir(listing))
      if (std::string(entry->d_name).rfind("KRL", 0) == 0) ++count;
    closedir(listing);
  }
  return count;
}

TEST(PlayerHandOff, ARefinishedManualDuplexJournalPrintsTheOddSidesThenPromptsThenTheEven) {
  driver_tests::AddModelPrinter(kModelPrinter, kModelTable[0].name, escape_log::kGraphicsDll);
  ASSERT_TRUE(stand_in_player::Install());
  // Zoomed to 150%: the driver records the job, and the stand-in keeps its journal.
  std::vector<BYTE> devmode = FinishingDevmode([](CompleteDevmode* settings) {
    settings->fZoom = 1;
    settings->iScaleFactor = 150;
  });
  // Empty pages: what the sides show is the drawing replay's, not the order's.
  PrintThroughGdi(devmode, 6);
  ASSERT_FALSE(stand_in_player::WaitForCommandLine().empty());
  std::string recorded = stand_in_player::JournalCopy();
  journal_tests::Journal journal;
  ASSERT_TRUE(journal_tests::ReadJournal(recorded, &journal));
  ASSERT_EQ(journal.pages.size(), 6u);

  // The models duplex in hardware: manual duplex comes only from a journal finished anew.
  TestJournal finishing;
  finishing.finishing = journal.finishing;
  finishing.finishing.wFlags |= kFinishingManualDuplex;
  finishing.finishing.wFlags &= WORD(~kFinishingMessageId);
  finishing.finishing.wFlags |= kFinishingMessageText;
  finishing.messageText = u"Put the %d sheets back in the tray";
  std::string refinished = RefinishJournal(recorded, finishing);
  ASSERT_FALSE(refinished.empty());
  ASSERT_TRUE(journal_tests::ReadJournal(refinished, &journal));
  EXPECT_TRUE(journal.finishing.wFlags & kFinishingManualDuplex);
  EXPECT_EQ(journal.pages.size(), 6u);

  const std::u16string path = std::u16string(kTempDirectory) + u"\\KRL7E.tmp";
  WriteRootFile(path, refinished);
  escape_log::Clear();
  std::ofstream(driver_tests::ModelPortFile(), std::ios::binary | std::ios::trunc);
  std::u16string arguments = u"VelmarQ.EXE -j\"" + path + u"\" -l" + kLanguageModule + u" -d";
  EXPECT_EQ(player::PlayerMain(GetModuleHandleW(nullptr),
                               platform::testing::Narrow(arguments).c_str(), arguments.c_str()),
            0);

  // The sides in the order the printer received them, the prompt where it came.
  std::vector<std::string> order;
  for (const std::string& line : escape_log::Lines()) {
    escape_log::LoggedEscape escape;
    if (!escape_log::ParseEscape(line, &escape)) {
      if (line == "StartPage") order.push_back("page");
      continue;
    }
    if (escape.number == JFESC_MANUALDUPLEX) order.push_back("prompt");
    if (escape.number == JFESC_SHEETINFO && escape.input.size() >= 8) {
      DWORD side = 0;
      memcpy(&side, escape.input.data() + 4, sizeof side);
      order.push_back(std::to_string(side));
    }
  }
  EXPECT_EQ(order, (std::vector<std::string>{"1", "page", "3", "page", "5", "page", "2", "prompt",
                                             "page", "4", "page", "6", "page"}));
  // The prompt tells how many sheets came out, under the document's name.
  std::vector<platform::user::RecordedMessageBox> boxes = platform::user::RecordedMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, u"Six sides");
  EXPECT_EQ(boxes[0].text, u"Put the 3 sheets back in the tray");
  // The model printer printed the six sides; the journal is gone.
  std::string port = platform::testing::ReadHostFile(driver_tests::ModelPortFile());
  EXPECT_EQ(port.rfind("\x1b%-12345X@PJL", 0), 0u);
  EXPECT_EQ(GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES);
}

// The device metrics of the model printer for a DEVMODE.
struct Metrics {
  LONG width, height;             // printable
  LONG left, top, right, bottom;  // margins
  LONG dpi;
};
Metrics MetricsOf(const std::vector<BYTE>& devmode) {
  HDC ic = CreateICW(u"winspool", kModelPrinter, nullptr,
                     reinterpret_cast<const DEVMODEW*>(devmode.data()));
  EXPECT_NE(ic, nullptr);
  Metrics m{GetDeviceCaps(ic, HORZRES),
            GetDeviceCaps(ic, VERTRES),
            GetDeviceCaps(ic, PHYSICALOFFSETX),
            GetDeviceCaps(ic, PHYSICALOFFSETY),
            0,
            0,
            GetDeviceCaps(ic, LOGPIXELSX)};
  m.right = GetDeviceCaps(ic, PHYSICALWIDTH) - m.width - m.left;
  m.bottom = GetDeviceCaps(ic, PHYSICALHEIGHT) - m.height - m.top;
  DeleteDC(ic);
  return m;
}

// A frame line the tests' HP-GL/2 reader found: vertical (x fixed) or horizontal (y fixed).
struct Line {
  double x0, y0, x1, y1;
};

TEST(PlayerHandOff, TwoUpWithFramesReachesTheInstalledPlayerAndPrintsFramedCells) {
  driver_tests::AddModelPrinter(kModelPrinter, kModelTable[0].name);
  LONG sizeUnits = 0;
  std::vector<BYTE> devmode = FinishingDevmode([&](CompleteDevmode* settings) {
    settings->iMultiImage = 1;  // two pages per sheet
    settings->iBorderType = 2;  // a frame around each cell
    sizeUnits = settings->iSizeUnits;
  });
  PrintThroughGdi(devmode, 4);
  // The player started at the end of the job deletes the journal once it has printed it.
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (JournalFileCount() != 0 && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_EQ(JournalFileCount(), 0u);

  // Two landscape sheets.
  std::string port = platform::testing::ReadHostFile(driver_tests::ModelPortFile());
  command_tests::CommandStream stream;
  ASSERT_TRUE(stream.Decode(port)) << stream.error();
  int sheets = 0, landscape = 0;
  for (const command_tests::Command& command : stream.commands) {
    if (command.kind == command_tests::Command::kText && command.text == "\f") ++sheets;
    if (command.kind == command_tests::Command::kEscape && command.parameterised == '&' &&
        command.group == 'l')
      for (const command_tests::Parameter& parameter : command.parameters)
        if ((parameter.letter == 'o' || parameter.letter == 'O') && parameter.value == "1")
          ++landscape;
  }
  EXPECT_EQ(sheets, 2);
  EXPECT_EQ(landscape, 2);

  // Where the cells lie: the sheet turned to landscape holds the two portrait pages side by
  // side (two columns, one row), each page's paper fitted into its share of the printable width
  // less the frames' lines, in the middle of its cell as the model places pages; the frame runs
  // around the page's printable area there, one line width outside it.
  std::vector<BYTE> sheetDevmode = devmode;
  reinterpret_cast<DEVMODEW*>(sheetDevmode.data())->dmOrientation = DMORIENT_LANDSCAPE;
  const Metrics side = MetricsOf(sheetDevmode), page = MetricsOf(devmode);
  ASSERT_GT(side.width, side.height);
  const LONG columns = 2, rows = 1;
  // The model's frames are lines one setting unit wide: 1/iSizeUnits inch, or one device unit
  // when the settings give no unit.
  const LONG line = sizeUnits ? std::max<LONG>(1, side.dpi / sizeUnits) : 1;
  const LONG cellWidth = (side.width - (columns + 1) * line) / columns;
  const LONG cellHeight = (side.height - (rows + 1) * line) / rows;
  // The page's paper is fitted into the cell, and its printable area keeps its place on it.
  const LONG paperWidth = page.width + page.left + page.right;
  const LONG paperHeight = page.height + page.top + page.bottom;
  LONG fittedWidth = cellWidth, fittedHeight = paperHeight * cellWidth / paperWidth;
  if (fittedHeight > cellHeight) {
    fittedHeight = cellHeight;
    fittedWidth = paperWidth * cellHeight / paperHeight;
  }
  const LONG scaledLeft = page.left * fittedWidth / paperWidth;
  const LONG scaledTop = page.top * fittedWidth / paperWidth;
  const LONG scaledRight = page.right * fittedWidth / paperWidth;
  const LONG scaledBottom = page.bottom * fittedWidth / paperWidth;
  std::vector<Line> expected;
  for (LONG column = 0; column < columns; ++column) {
    LONG x = line + (cellWidth - fittedWidth) / 2 + column * (side.width / columns) + scaledLeft;
    LONG y = line + (cellHeight - fittedHeight) / 2 + scaledTop;
    LONG width = fittedWidth - scaledLeft - scaledRight;
    LONG height = fittedHeight - scaledTop - scaledBottom;
    double left = x - line / 2, top = y - line / 2;
    double right = left + width + line, bottom = top + height + line;
    double low = top - line / 2, high = bottom + line / 2;
    expected.push_back({left, low, left, high});
    expected.push_back({right, low, right, high});
    expected.push_back({left - line / 2, top, right + line / 2, top});
    expected.push_back({left - line / 2, bottom, right + line / 2, bottom});
  }

  hpgl_tests::HpglPage drawn(side.width + side.left + side.right,
                             side.height + side.top + side.bottom, side.dpi);
  ASSERT_TRUE(drawn.Decode(port)) << drawn.error();
  ASSERT_EQ(drawn.strokes.size(), 2 * expected.size());  // the same frames on both sheets
  for (size_t i = 0; i < drawn.strokes.size(); ++i) {
    SCOPED_TRACE("line " + std::to_string(i));
    const hpgl_tests::HpglPage::Stroke& stroke = drawn.strokes[i];
    const Line& want = expected[i % expected.size()];
    EXPECT_NEAR(std::min(stroke.x0, stroke.x1), want.x0, 2);
    EXPECT_NEAR(std::min(stroke.y0, stroke.y1), want.y0, 2);
    EXPECT_NEAR(std::max(stroke.x0, stroke.x1), want.x1, 2);
    EXPECT_NEAR(std::max(stroke.y0, stroke.y1), want.y1, 2);
  }
  // The pages were empty: nothing else is drawn, and nothing comes as raster.
  raster_tests::RasterPage raster(side.width, side.height);
  ASSERT_TRUE(raster.Decode(port)) << raster.error();
  EXPECT_EQ(raster.BlackCount(), 0);
}

// A 2-up job of a portrait page and then a landscape one (the application resets its DC between
// them): the sheet takes the first page's turn to landscape, and the landscape page, in a cell
// of portrait shape, is quarter-turned there; its picture comes out turned. Each page draws the
// same 1-bit picture: white, with a black bar along its top edge.
TEST(PlayerHandOff, ALandscapePageAmongPortraitOnesIsTurnedInItsCell) {
  driver_tests::AddModelPrinter(kModelPrinter, kModelTable[0].name);
  std::vector<BYTE> devmode =
      FinishingDevmode([](CompleteDevmode* settings) { settings->iMultiImage = 1; });
  constexpr int kWidth = 96, kHeight = 64, kBar = 8;
  struct {
    BITMAPINFOHEADER header;
    RGBQUAD colours[2];
  } info = {};
  info.header = {sizeof info.header, kWidth, -kHeight, 1, 1, BI_RGB, 0, 0, 0, 2, 2};
  info.colours[1] = {0xFF, 0xFF, 0xFF, 0};
  const int stride = kWidth / 8;
  std::vector<BYTE> bits(size_t(stride) * kHeight, 0xFF);
  for (int y = 0; y < kBar; ++y) std::fill_n(bits.begin() + y * stride, stride, BYTE(0));

  HDC dc = CreateDCW(u"winspool", kModelPrinter, nullptr,
                     reinterpret_cast<const DEVMODEW*>(devmode.data()));
  ASSERT_NE(dc, nullptr) << GetLastError();
  DOCINFOW document{sizeof(DOCINFOW), u"Mixed", nullptr, nullptr, 0};
  ASSERT_GT(StartDocW(dc, &document), 0) << GetLastError();
  std::vector<BYTE> landscape = devmode;
  reinterpret_cast<DEVMODEW*>(landscape.data())->dmOrientation = DMORIENT_LANDSCAPE;
  reinterpret_cast<DEVMODEW*>(landscape.data())->dmFields |= DM_ORIENTATION;
  for (int page = 0; page < 2; ++page) {
    if (page == 1) {
      ASSERT_EQ(ResetDCW(dc, reinterpret_cast<const DEVMODEW*>(landscape.data())), dc);
    }
    ASSERT_GT(StartPage(dc), 0);
    EXPECT_EQ(StretchDIBits(dc, 300, 300, kWidth * 10, kHeight * 10, 0, 0, kWidth, kHeight,
                            bits.data(), reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS,
                            SRCCOPY),
              kHeight);
    ASSERT_GT(EndPage(dc), 0);
  }
  EXPECT_GT(EndDoc(dc), 0) << GetLastError();
  EXPECT_TRUE(DeleteDC(dc));
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (JournalFileCount() != 0 && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_EQ(JournalFileCount(), 0u);

  // One landscape sheet; the bar in each half.
  const Metrics side = MetricsOf(landscape);
  std::string port = platform::testing::ReadHostFile(driver_tests::ModelPortFile());
  raster_tests::RasterPage sheet(side.width, side.height);
  ASSERT_TRUE(sheet.Decode(port)) << sheet.error();
  for (int half = 0; half < 2; ++half) {
    SCOPED_TRACE(half ? "the landscape page" : "the portrait page");
    LONG left = side.width, top = side.height, right = 0, bottom = 0;
    for (LONG y = 0; y < side.height; ++y)
      for (LONG x = half * side.width / 2; x < (half + 1) * side.width / 2; ++x)
        if (sheet.Black(int(x), int(y))) {
          left = std::min(left, x), top = std::min(top, y);
          right = std::max(right, x + 1), bottom = std::max(bottom, y + 1);
        }
    ASSERT_LT(left, right);
    // The black is the bar: along the top of the picture, or along its side when turned.
    const LONG width = right - left, height = bottom - top;
    if (half == 0)
      EXPECT_GT(width, 4 * height);
    else
      EXPECT_GT(height, 4 * width);
  }
}

}  // namespace
}  // namespace player_tests
