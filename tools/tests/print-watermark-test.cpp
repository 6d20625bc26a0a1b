// The print command's watermark: entry N of the list file in the root's My Documents, drawn by
// the printer interface at the end of every page of a text file and sent by the driver as an
// HP-GL/2 label in a TrueType soft font of the entry's face, turned by the entry's angle, in the
// middle of the physical page.
#include <gtest/gtest.h>
#include <unistd.h>
#include <windows.h>
#include <winspool.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "pcl/testing/command-decoder.h"
#include "pcl/testing/hpgl-decoder.h"
#include "tools/driver-set.h"
#include "tools/tests/print-run.h"

namespace {

using platform::testing::ReadHostFile;
using print_tests::RunPrint;
using print_tests::WriteFile;

constexpr char16_t kListFile[] = u"C:\\Documents and Settings\\User\\My Documents\\KRWATER.INI";
// Centred, grey, at 45 degrees, bold, 96 points.
constexpr char16_t kEntry[] = u"0,0,128,128,128,450,700,0,0,96,Arial,CONFIDENTIAL";
constexpr char16_t kText[] = u"CONFIDENTIAL";

// What the port received of the watermark: the soft font's header and its characters (code to
// glyph), and the HP-GL/2 the text was drawn with.
struct Watermark {
  std::string fontHeader;
  std::map<int, int> glyphOfCode;
  std::string hpgl;
};

Watermark ReadWatermark(const std::string& port) {
  Watermark watermark;
  command_tests::CommandStream stream;
  EXPECT_TRUE(stream.Decode(port)) << stream.error();
  int code = -1;
  for (const command_tests::Command& command : stream.commands) {
    if (command.kind == command_tests::Command::kHpgl) watermark.hpgl += command.text;
    if (command.kind != command_tests::Command::kEscape) continue;
    std::string data = port.substr(
        command.parameters.empty() ? 0 : command.parameters.back().dataOffset, command.DataSize());
    if (command.Is(')', 's', 'W')) watermark.fontHeader = data;
    if (command.Is('*', 'c', 'E')) code = command.Value('E');
    // A TrueType character: its glyph id in bytes 6 and 7, high byte first.
    if (command.Is('(', 's', 'W') && code >= 0 && data.size() >= 8)
      watermark.glyphOfCode[code] = (BYTE(data[6]) << 8) | BYTE(data[7]);
  }
  return watermark;
}

// Prints a line of notes with watermark `entry` to the root's NAME.prn: the command's status, with
// what it said in *errors.
int PrintNotes(int entry, const std::string& name, std::string* errors) {
  const std::string root = platform::RootDirectory();
  WriteFile(root + "/notes.txt", "Notes\n");
  return RunPrint({root + "/notes.txt", "--root", root, "--watermark", std::to_string(entry), "-o",
                   root + "/" + name + ".prn"},
                  errors);
}

std::string PortOf(const std::string& name) {
  return ReadHostFile(platform::RootDirectory() + "/" + name + ".prn");
}

TEST(PrintWatermark, TheEntryPrintsAsATurnedLabelInADownloadedBoldFontInTheMiddleOfThePage) {
  ASSERT_TRUE(WritePrivateProfileStringW(tools::kModelNames[0], u"Item1", kEntry, kListFile));
  std::string errors;
  ASSERT_EQ(PrintNotes(1, "wm", &errors), 0) << errors;
  const std::string port = PortOf("wm");
  Watermark watermark = ReadWatermark(port);

  // The soft font is the bold face's: its header's stroke weight is above medium.
  ASSERT_GT(watermark.fontHeader.size(), 24u);
  EXPECT_GT(static_cast<signed char>(watermark.fontHeader[24]), 0);
  // Turned by 45 degrees.
  size_t direction = watermark.hpgl.find("DI");
  ASSERT_NE(direction, std::string::npos);
  double run = 0, rise = 0;
  ASSERT_EQ(sscanf(watermark.hpgl.c_str() + direction + 2, "%lf,%lf", &run, &rise), 2);
  EXPECT_NEAR(atan2(rise, run) * 180 / M_PI, 45, 0.5);

  // The labels' codes, through the characters downloaded for them, are the glyphs of the text
  // in the bold face.
  HDC dc = CreateDCW(u"WINSPOOL", tools::kModelNames[0], nullptr, nullptr);
  ASSERT_NE(dc, nullptr);
  LOGFONTW font{};
  font.lfHeight = -MulDiv(96, GetDeviceCaps(dc, LOGPIXELSY), 72);
  font.lfWeight = FW_BOLD;
  font.lfOutPrecision = OUT_TT_PRECIS;
  memcpy(font.lfFaceName, u"Arial", sizeof u"Arial");
  HFONT created = CreateFontIndirectW(&font);
  HGDIOBJ previous = SelectObject(dc, created);
  const int length = int(std::size(kText) - 1);
  std::vector<WORD> glyphs(length);
  ASSERT_EQ(GetGlyphIndicesW(dc, kText, length, glyphs.data(), 0), DWORD(length));
  // Where the text starts: its box, turned, centred on the physical page's centre; the first
  // character's pen lies on the base line, the ascent below the box's turned top-left corner.
  DeleteObject(SelectObject(dc, previous));
  font.lfEscapement = font.lfOrientation = 450;
  created = CreateFontIndirectW(&font);
  previous = SelectObject(dc, created);
  TEXTMETRICW metrics{};
  SIZE extent{};
  ASSERT_TRUE(GetTextMetricsW(dc, &metrics));
  ASSERT_TRUE(GetTextExtentPoint32W(dc, kText, length, &extent));
  const POINT page = {GetDeviceCaps(dc, PHYSICALWIDTH), GetDeviceCaps(dc, PHYSICALHEIGHT)};
  const POINT offset = {GetDeviceCaps(dc, PHYSICALOFFSETX), GetDeviceCaps(dc, PHYSICALOFFSETY)};
  const POINT printable = {GetDeviceCaps(dc, HORZRES), GetDeviceCaps(dc, VERTRES)};
  const int dpi = GetDeviceCaps(dc, LOGPIXELSX);
  DeleteObject(SelectObject(dc, previous));
  DeleteDC(dc);

  hpgl_tests::HpglPage drawn(printable.x, printable.y, dpi);
  ASSERT_TRUE(drawn.Decode(port)) << drawn.error();
  std::vector<int> labelled;
  for (const hpgl_tests::HpglPage::Label& label : drawn.labels)
    for (char c : label.text) {
      auto glyph = watermark.glyphOfCode.find(BYTE(c));
      labelled.push_back(glyph == watermark.glyphOfCode.end() ? -1 : glyph->second);
    }
  EXPECT_EQ(labelled, std::vector<int>(glyphs.begin(), glyphs.end()));

  // The text's box turned about its centre at the physical page's centre (in printable area
  // coordinates, y down): the box's top-left corner, then the ascent down from it to the base
  // line, where the first character's pen stands.
  ASSERT_FALSE(drawn.labels.empty());
  const double angle = 45 * M_PI / 180, sine = sin(angle), cosine = cos(angle);
  const double halfWidth = extent.cx / 2.0,
               halfHeight = extent.cy / 2.0 - metrics.tmExternalLeading;
  const double centreX = page.x / 2.0 - offset.x, centreY = page.y / 2.0 - offset.y;
  const double cornerX = centreX - halfWidth * cosine - halfHeight * sine;
  const double cornerY = centreY + halfWidth * sine - halfHeight * cosine;
  EXPECT_NEAR(drawn.labels.front().x, cornerX + metrics.tmAscent * sine, 3);
  EXPECT_NEAR(drawn.labels.front().y, cornerY + metrics.tmAscent * cosine, 3);
}

// Two pages to a sheet: the player asks the driver for the watermark in each cell through the
// page mark, so each cell carries one around its own page's centre and the side's centre, where
// a watermark of the whole sheet would stand, carries none.
TEST(PrintWatermark, TwoPagesPerSheetCarryOneInEachCellAndNoneAtTheSheetsCentre) {
  const std::string root = platform::RootDirectory();
  ASSERT_TRUE(WritePrivateProfileStringW(tools::kModelNames[0], u"Item1", kEntry, kListFile));
  WriteFile(root + "/notes.txt", "Notes\n\fMore\n");
  const std::string output = root + "/wm-2up.prn";
  std::string errors;
  ASSERT_EQ(RunPrint({root + "/notes.txt", "--root", root, "--watermark", "1", "--pages-per-sheet",
                      "2", "-o", output},
                     &errors),
            0)
      << errors;
  const std::string port = ReadHostFile(output);

  // The sheet's printable area: the printer's, landscape.
  DEVMODEW landscape{};
  landscape.dmSize = sizeof landscape;
  landscape.dmSpecVersion = DM_SPECVERSION;
  landscape.dmFields = DM_ORIENTATION;
  landscape.dmOrientation = DMORIENT_LANDSCAPE;
  HDC dc = CreateDCW(u"WINSPOOL", tools::kModelNames[0], nullptr, &landscape);
  ASSERT_NE(dc, nullptr);
  const int width = GetDeviceCaps(dc, HORZRES), height = GetDeviceCaps(dc, VERTRES);
  const int dpi = GetDeviceCaps(dc, LOGPIXELSX);
  DeleteDC(dc);
  ASSERT_GT(width, height);
  hpgl_tests::HpglPage drawn(width + 200, height + 200, dpi);
  ASSERT_TRUE(drawn.Decode(port)) << drawn.error();
  auto marksAround = [&](int x, int y, int reach) {
    int marks = 0;
    for (int dy = -reach; dy <= reach; ++dy)
      for (int dx = -reach; dx <= reach; ++dx) marks += drawn.Marked(x + dx, y + dy) ? 1 : 0;
    return marks;
  };
  EXPECT_GT(marksAround(width / 4, height / 2, 300), 0) << "no watermark in the left cell";
  EXPECT_GT(marksAround(3 * width / 4, height / 2, 300), 0) << "no watermark in the right cell";
  EXPECT_EQ(marksAround(width / 2, height / 2, 150), 0) << "a watermark at the sheet's centre";
}

// The five built-in watermarks as the language module holds them: size in points, angle in
// tenths of a degree and text.
struct BuiltIn {
  int size;
  int angle;
  const char* text;
};
constexpr BuiltIn kBuiltIns[] = {{138, 520, "URGENTE"},
                                 {120, 540, "RISERVATO"},
                                 {256, 450, "BOZZA"},
                                 {174, 450, "ORIGINALE"},
                                 {261, 450, "COPIA"}};

// The height the HP-GL/2 label font was selected at (SD4, points), 0 when none was.
double LabelHeight(const std::string& hpgl) {
  size_t at = hpgl.find("SD4,");
  return at == std::string::npos ? 0 : atof(hpgl.c_str() + at + 4);
}

// The angle of the labels' direction (DI), degrees counter-clockwise.
double LabelAngle(const std::string& hpgl) {
  size_t direction = hpgl.find("DI");
  double run = 0, rise = 0;
  if (direction == std::string::npos ||
      sscanf(hpgl.c_str() + direction + 2, "%lf,%lf", &run, &rise) != 2)
    return -1;
  return atan2(rise, run) * 180 / M_PI;
}

// On a fresh root the list is seeded with the built-in watermarks as the printer's property
// sheets seed it, so that entry 1 prints at once; an entry that is no watermark is refused with
// its reason, and nothing is printed.
TEST(PrintWatermark, AFreshRootPrintsTheBuiltInEntryAndRefusesOneThatIsNoWatermark) {
  ASSERT_EQ(GetFileAttributesW(kListFile), INVALID_FILE_ATTRIBUTES);
  std::string errors;
  ASSERT_EQ(PrintNotes(1, "wm", &errors), 0) << errors;
  WCHAR value[256] = {};
  GetPrivateProfileStringW(tools::kModelNames[0], u"Item5", u"", value, 256, kListFile);
  EXPECT_EQ(std::u16string(value), u"0,0,192,192,192,450,400,0,0,261,Times New Roman,COPIA");
  DWORD attributes = GetFileAttributesW(kListFile);
  ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
  EXPECT_TRUE(attributes & FILE_ATTRIBUTE_HIDDEN);
  Watermark watermark = ReadWatermark(PortOf("wm"));
  EXPECT_NEAR(LabelAngle(watermark.hpgl), 52, 0.5);
  hpgl_tests::HpglPage drawn(8000, 8000);
  ASSERT_TRUE(drawn.Decode(PortOf("wm"))) << drawn.error();
  size_t characters = 0;
  for (const hpgl_tests::HpglPage::Label& label : drawn.labels) characters += label.text.size();
  EXPECT_EQ(characters, std::string("URGENTE").size());

  // A list the user edited: entry 4 of three fields.
  ASSERT_TRUE(WritePrivateProfileStringW(tools::kModelNames[0], u"Item4", u"0,0,128", kListFile));
  EXPECT_NE(PrintNotes(4, "refused", &errors), 0);
  EXPECT_NE(errors.find("entry Item4 of"), std::string::npos) << errors;
  EXPECT_NE(errors.find("is no watermark: the entry has 3 fields where a watermark has 12"),
            std::string::npos)
      << errors;
  EXPECT_EQ(access((platform::RootDirectory() + "/refused.prn").c_str(), F_OK), -1);
  // The seeding does not come back over the user's list.
  GetPrivateProfileStringW(tools::kModelNames[0], u"Item4", u"", value, 256, kListFile);
  EXPECT_EQ(std::u16string(value), u"0,0,128");
}

// Printed at the end of each page, a built-in is drawn in a font whose em is the entry's size in
// points, turned by its angle, whatever it reaches on the page.
TEST(PrintWatermark, TheBuiltInsPrintAtTheirSizeInPointsTurnedByTheirAngle) {
  for (int n = 1; n <= 5; ++n) {
    const BuiltIn& builtIn = kBuiltIns[n - 1];
    SCOPED_TRACE(builtIn.text);
    const std::string name = "wm" + std::to_string(n);
    std::string errors;
    ASSERT_EQ(PrintNotes(n, name, &errors), 0) << errors;
    Watermark watermark = ReadWatermark(PortOf(name));
    EXPECT_NEAR(LabelHeight(watermark.hpgl), builtIn.size, 0.25);
    EXPECT_NEAR(LabelAngle(watermark.hpgl), builtIn.angle / 10.0, 0.5);
  }
}

// A DEVMODE saved from a sheet, with the watermark part that ends its DEVMODE region naming
// entry 1, prints as --watermark 1 does; a file that is no DEVMODE of the driver prints nothing.
TEST(PrintWatermark, ASavedDevmodePrintsItsWatermark) {
  ASSERT_TRUE(WritePrivateProfileStringW(tools::kModelNames[0], u"Item1", kEntry, kListFile));
  std::string errors;
  ASSERT_EQ(PrintNotes(1, "by-number", &errors), 0) << errors;
  HANDLE printer = nullptr;
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(tools::kModelNames[0]), &printer, nullptr));
  DWORD needed = 0;
  GetPrinterW(printer, 2, nullptr, 0, &needed);
  std::vector<BYTE> info(needed);
  ASSERT_TRUE(GetPrinterW(printer, 2, info.data(), needed, &needed));
  ClosePrinter(printer);
  const DEVMODEW* devMode = reinterpret_cast<PRINTER_INFO_2W*>(info.data())->pDevMode;
  ASSERT_NE(devMode, nullptr);
  std::string bytes(reinterpret_cast<const char*>(devMode),
                    devMode->dmSize + devMode->dmDriverExtra);
  const LONG selected = 1;
  constexpr size_t kWatermarkPartSize = 28;
  memcpy(bytes.data() + bytes.size() - kWatermarkPartSize, &selected, sizeof selected);
  const std::string root = platform::RootDirectory();
  WriteFile(root + "/wm.devmode", bytes);
  ASSERT_EQ(RunPrint({root + "/notes.txt", "--root", root, "--devmode", root + "/wm.devmode", "-o",
                      root + "/by-devmode.prn"},
                     &errors),
            0)
      << errors;
  EXPECT_EQ(PortOf("by-devmode"), PortOf("by-number"));
  // Cut short, it is refused with its reason.
  WriteFile(root + "/short.devmode", bytes.substr(0, bytes.size() - 1));
  EXPECT_NE(RunPrint({root + "/notes.txt", "--root", root, "--devmode", root + "/short.devmode",
                      "-o", root + "/short.prn"},
                     &errors),
            0);
  EXPECT_NE(errors.find("it is no DEVMODE"), std::string::npos) << errors;
  EXPECT_TRUE(PortOf("short").empty());
}

}  // namespace
