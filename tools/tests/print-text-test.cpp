// Text files printed by the print command on the test's root, through GDI, the engine and the
// driver set, read back from the port's PCL: the file's characters in order in the printer's
// resident Courier (typeface 4099, fixed pitch, 10 characters per inch at 12 points, the Windows
// Latin 1 symbol set of its "(W1)" name), each line one line height below the one before from
// the top of the printable area and each character one pitch after the one before; a long line
// wrapped at the right margin; a form feed starting a second page; text Courier lacks in the
// downloaded TrueType font, every character as itself.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <platform/text.h>

#include "pcl/testing/command-decoder.h"
#include "pcl/testing/text-decoder.h"
#include "tools/driver-set.h"
#include "tools/tests/print-run.h"

namespace {

using platform::testing::ReadHostFile;
using print_tests::RunPrint;
using print_tests::TrueTypeTable;
using print_tests::WriteFile;
using text_tests::PrintedChar;
using text_tests::PrintedLine;
using text_tests::PrintedText;

constexpr int kCourierTypeface = 4099;
constexpr int kDotsPerInch = 600;              // the printer's default resolution
constexpr int kPitchDots = kDotsPerInch / 10;  // 12-point Courier: 10 characters per inch

// What an application sees of 12-point "Courier (W1)" on the printer the command added.
struct CourierMetrics {
  int ascent = 0;
  int lineHeight = 0;
  int printableWidth = 0;
  int printableHeight = 0;
};

CourierMetrics MeasureCourier() {
  CourierMetrics metrics;
  HDC dc = CreateDCW(u"WINSPOOL", tools::kModelNames[0], nullptr, nullptr);
  EXPECT_NE(dc, nullptr);
  if (!dc) return metrics;
  LOGFONTW logFont{};
  logFont.lfHeight = -((12 * GetDeviceCaps(dc, LOGPIXELSY) + 36) / 72);
  logFont.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
  logFont.lfOutPrecision = OUT_DEVICE_PRECIS;
  memcpy(logFont.lfFaceName, u"Courier (W1)", sizeof u"Courier (W1)");
  HFONT font = CreateFontIndirectW(&logFont);
  HGDIOBJ previous = SelectObject(dc, font);
  TEXTMETRICW text{};
  EXPECT_TRUE(GetTextMetricsW(dc, &text));
  metrics.ascent = text.tmAscent;
  metrics.lineHeight = text.tmHeight + text.tmExternalLeading;
  metrics.printableWidth = GetDeviceCaps(dc, HORZRES);
  metrics.printableHeight = GetDeviceCaps(dc, VERTRES);
  SelectObject(dc, previous);
  DeleteObject(font);
  DeleteDC(dc);
  return metrics;
}

// Prints `content` as FILE.txt and reads the text of the port's PCL (its bytes in *port).
PrintedText PrintText(const std::string& content, std::string* port = nullptr) {
  const std::string root = platform::RootDirectory();
  WriteFile(root + "/file.txt", content);
  const std::string output = root + "/file.prn";
  std::string errors;
  EXPECT_EQ(RunPrint({root + "/file.txt", "--root", root, "-o", output}, &errors), 0) << errors;
  PrintedText text;
  const std::string bytes = ReadHostFile(output);
  EXPECT_EQ(bytes.rfind("\x1b%-12345X@PJL", 0), 0u);
  EXPECT_TRUE(text.Decode(bytes)) << text.error();
  if (port) *port = bytes;
  return text;
}

// Every character is PCL text in 12-point Courier.
void ExpectCourier(const PrintedText& text) {
  for (const PrintedChar& printed : text.characters) {
    SCOPED_TRACE(std::string("character ") + static_cast<char>(printed.code));
    EXPECT_FALSE(printed.label);
    EXPECT_EQ(printed.direction, 0);
    EXPECT_EQ(printed.font.fontId, -1);
    EXPECT_EQ(printed.font.typeface, kCourierTypeface);
    EXPECT_EQ(printed.font.spacing, 0);
    EXPECT_DOUBLE_EQ(printed.font.pitch, 10);
    EXPECT_FALSE(printed.font.symbolSet.empty());
  }
}

// Each line's characters one pitch apart from the left edge of the printable area.
void ExpectPitch(const PrintedText& text) {
  int column = 0;
  const PrintedChar* previous = nullptr;
  for (const PrintedChar& printed : text.characters) {
    column = previous && previous->page == printed.page && previous->y == printed.y ? column + 1
                                                                                    : 0;
    EXPECT_EQ(printed.x, column * kPitchDots) << "character " << static_cast<char>(printed.code);
    previous = &printed;
  }
}

TEST(PrintText, PrintsTheLinesInCourierOneLineHeightApart) {
  PrintedText text = PrintText("Hello, world!\n\tTab\r\ncaf\xC3\xA9\n\nlast line");
  CourierMetrics metrics = MeasureCourier();
  ASSERT_GT(metrics.lineHeight, 0);
  std::vector<PrintedLine> lines = text.Lines();
  // The empty line prints nothing but keeps its place.
  ASSERT_EQ(lines.size(), 4u);
  const struct {
    const char* text;
    int line;
  } expected[] = {{"Hello, world!", 0}, {"        Tab", 1}, {"caf\xE9", 2}, {"last line", 4}};
  for (size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(expected[i].text);
    EXPECT_EQ(lines[i].text, expected[i].text);
    EXPECT_EQ(lines[i].page, 0);
    EXPECT_EQ(lines[i].x, 0);
    // The text's top is the top of the printable area; PCL prints on the baseline.
    EXPECT_EQ(lines[i].y, metrics.ascent + expected[i].line * metrics.lineHeight);
  }
  ExpectCourier(text);
  ExpectPitch(text);
  EXPECT_EQ(text.formFeeds, 1);
}

TEST(PrintText, WrapsALongLineAtTheRightMargin) {
  std::string words;
  for (int i = 0; i < 40; ++i) words += std::string(i ? " " : "") + "w" + std::to_string(100 + i);
  PrintedText text = PrintText(words + "\nnext");
  CourierMetrics metrics = MeasureCourier();
  const int columns = metrics.printableWidth / kPitchDots;
  ASSERT_GT(columns, 10);
  std::vector<PrintedLine> lines = text.Lines();
  ASSERT_GE(lines.size(), 3u);
  // Whole words on each line, as many as fit; together the long line with its spaces.
  std::string joined;
  for (size_t i = 0; i + 1 < lines.size(); ++i) {
    SCOPED_TRACE(lines[i].text);
    EXPECT_LE(static_cast<int>(lines[i].text.size()), columns);
    if (i + 2 < lines.size()) {  // the next word (4 characters and a space) did not fit
      EXPECT_GT(static_cast<int>(lines[i].text.size()) + 5, columns);
    }
    EXPECT_NE(lines[i].text.front(), ' ');
    EXPECT_NE(lines[i].text.back(), ' ');
    EXPECT_EQ(lines[i].y, metrics.ascent + static_cast<int>(i) * metrics.lineHeight);
    joined += (i ? " " : "") + lines[i].text;
  }
  EXPECT_EQ(joined, words);
  EXPECT_EQ(lines.back().text, "next");
  ExpectCourier(text);
  ExpectPitch(text);
}

TEST(PrintText, AFormFeedStartsASecondPage) {
  PrintedText text = PrintText("page one\n\fpage two\n");
  CourierMetrics metrics = MeasureCourier();
  std::vector<PrintedLine> lines = text.Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].text, "page one");
  EXPECT_EQ(lines[0].page, 0);
  EXPECT_EQ(lines[1].text, "page two");
  EXPECT_EQ(lines[1].page, 1);
  // Each page starts at its top.
  EXPECT_EQ(lines[1].y, metrics.ascent);
  EXPECT_EQ(text.formFeeds, 2);
  ExpectCourier(text);
}

// Every character prints as itself in the symbol set selected for it: text the Windows sets
// agree on may go out in any of them, a letter one of them lacks goes out in a set that has it.
TEST(PrintText, EveryCharacterPrintsInASymbolSetThatHoldsIt) {
  struct SymbolSetCodePage {
    const char* symbolSet;
    UINT codePage;
  };
  static const SymbolSetCodePage kCodePages[] = {{"19U", 1252},
                                                 {"0N", 28591},
                                                 {"5T", 1254},
                                                 {"9E", 1250}};
  const std::u16string expected = u"caf\u00E9 \u00D0\u00DD\u00FE";
  PrintedText text = PrintText("caf\xC3\xA9 \xC3\x90\xC3\x9D\xC3\xBE");  // letters Latin 5 lacks
  ASSERT_EQ(text.characters.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    const PrintedChar& printed = text.characters[i];
    const SymbolSetCodePage* set = nullptr;
    for (const SymbolSetCodePage& candidate : kCodePages)
      if (printed.font.symbolSet == candidate.symbolSet) set = &candidate;
    ASSERT_NE(set, nullptr) << "character " << i << " in " << printed.font.symbolSet;
    const char byte = char(printed.code);
    WCHAR printedAs = 0;
    ASSERT_EQ(MultiByteToWideChar(set->codePage, 0, &byte, 1, &printedAs, 1), 1);
    EXPECT_EQ(printedAs, expected[i]) << "character " << i << " in " << set->symbolSet;
  }
}

// What the port received of the downloaded TrueType font: each character's code with its glyph
// id and glyph data, and the symbol sets the job defined (value to the 256 codes they map to).
struct DownloadedFont {
  std::map<int, std::pair<int, std::string>> characters;
  std::map<int, std::vector<int>> symbolSets;
};

DownloadedFont ReadDownloads(const std::string& port) {
  DownloadedFont font;
  command_tests::CommandStream stream;
  EXPECT_TRUE(stream.Decode(port)) << stream.error();
  int code = -1, symbolSet = -1;
  for (const command_tests::Command& command : stream.commands) {
    if (command.kind != command_tests::Command::kEscape) continue;
    std::string data = port.substr(
        command.parameters.empty() ? 0 : command.parameters.back().dataOffset, command.DataSize());
    if (command.Is('*', 'c', 'E')) code = command.Value('E');
    if (command.Is('*', 'c', 'R')) symbolSet = command.Value('R');
    // A TrueType character (format 15, class 15): the glyph id in bytes 6 and 7, its data from
    // byte 8 up to the reserved byte and the checksum.
    if (command.Is('(', 's', 'W') && code >= 0 && data.size() >= 10)
      font.characters[code] = {(BYTE(data[6]) << 8) | BYTE(data[7]),
                               data.substr(8, data.size() - 10)};
    // A symbol set definition: an 18-byte header, then 256 codes.
    if (command.Is('(', 'f', 'W') && symbolSet >= 0 && data.size() == 18 + 512) {
      std::vector<int>& codes = font.symbolSets[symbolSet];
      for (size_t c = 0; c < 256; ++c)
        codes.push_back((BYTE(data[18 + 2 * c]) << 8) | BYTE(data[19 + 2 * c]));
    }
  }
  return font;
}

// The glyph data of a TrueType file's glyph, as its "loca" and "glyf" tables hold it.
std::string GlyphData(const std::string& file, int glyph) {
  const std::string head = TrueTypeTable(file, "head"), loca = TrueTypeTable(file, "loca");
  auto u16 = [&](size_t at) { return size_t(BYTE(loca[at])) << 8 | BYTE(loca[at + 1]); };
  auto u32 = [&](size_t at) { return u16(at) << 16 | u16(at + 2); };
  bool longOffsets = head.size() > 51 && (head[50] || head[51]);
  size_t from = longOffsets ? u32(4 * glyph) : 2 * u16(2 * glyph);
  size_t to = longOffsets ? u32(4 * (glyph + 1)) : 2 * u16(2 * (glyph + 1));
  return TrueTypeTable(file, "glyf").substr(from, to - from);
}

// Prints `content` and expects its characters, `expected` as they print (spaces and line ends
// aside), in DejaVu Sans Mono, downloaded as one unbound font whose codes number its glyphs:
// each character's byte, through the symbol set in force, is the code the font's glyph of that
// character was downloaded under, with the glyph's own outline.
void ExpectPrintedInTheTrueTypeFont(const std::string& content, const std::u16string& expected) {
  std::string port;
  PrintedText text = PrintText(content, &port);
  DownloadedFont font = ReadDownloads(port);

  HDC dc = CreateDCW(u"WINSPOOL", tools::kModelNames[0], nullptr, nullptr);
  ASSERT_NE(dc, nullptr);
  LOGFONTW logFont{};
  logFont.lfHeight = -100;
  logFont.lfOutPrecision = OUT_TT_ONLY_PRECIS;
  memcpy(logFont.lfFaceName, u"DejaVu Sans Mono", sizeof u"DejaVu Sans Mono");
  HFONT created = CreateFontIndirectW(&logFont);
  HGDIOBJ previous = SelectObject(dc, created);
  std::vector<WORD> glyphs(expected.size());
  ASSERT_EQ(GetGlyphIndicesW(dc, expected.data(), int(expected.size()), glyphs.data(), 0),
            DWORD(expected.size()));
  DeleteObject(SelectObject(dc, previous));
  DeleteDC(dc);
  const std::string file =
      ReadHostFile(platform::RootDirectory() + "/drive_c/WINDOWS/Fonts/DejaVuSansMono.ttf");
  ASSERT_GT(file.size(), 12u);

  size_t printed = 0;
  for (size_t at = 0; at < expected.size(); ++at) {
    if (expected[at] == u' ' || expected[at] == u'\n') continue;
    SCOPED_TRACE("U+" + std::to_string(int(expected[at])));
    ASSERT_LT(printed, text.characters.size());
    const PrintedChar& character = text.characters[printed++];
    EXPECT_GE(character.font.fontId, 0);
    // The symbol set in force, "#L" (its value # x 32 + L - 64), defined by the job.
    const std::string& id = character.font.symbolSet;
    ASSERT_GE(id.size(), 2u);
    int value = std::stoi(id.substr(0, id.size() - 1)) * 32 + id.back() - 64;
    auto set = font.symbolSets.find(value);
    ASSERT_NE(set, font.symbolSets.end()) << id;
    auto downloaded = font.characters.find(set->second[BYTE(character.code)]);
    ASSERT_NE(downloaded, font.characters.end());
    EXPECT_EQ(downloaded->second.first, glyphs[at]);
    EXPECT_EQ(downloaded->second.second, GlyphData(file, glyphs[at]));
  }
  EXPECT_EQ(printed, text.characters.size());
}

TEST(PrintText, TheCyrillicAndGreekAlphabetsPrintAsThemselvesInTheTrueTypeFont) {
  std::u16string lines = u"\u0436 \u00D3 \u00B7 \u0433 \u0394\n";
  for (char16_t c = 0x0400; c <= 0x045F; ++c) lines += c;  // Cyrillic, capitals and small
  lines += u'\n';
  for (char16_t c = 0x0391; c <= 0x03C9; ++c)  // Greek, capitals and small
    if (c != 0x03A2) lines += c;
  lines += u'\n';
  ExpectPrintedInTheTrueTypeFont(platform::Utf16ToUtf8(lines), lines);
}

// U+FFFD, which invalid UTF-8 and control characters print as, is one more character Courier
// lacks: the text prints in the TrueType font, which has it.
TEST(PrintText, InvalidUtf8AndControlCharactersPrintAsTheReplacementCharacter) {
  ExpectPrintedInTheTrueTypeFont(
      "a\x01"
      "b\xFF"
      "c\x7F\n",
      u"a\uFFFDb\uFFFDc\uFFFD\n");
}

TEST(PrintText, AnEmptyFilePrintsOneEmptyPage) {
  PrintedText text = PrintText("");
  EXPECT_TRUE(text.characters.empty());
  EXPECT_EQ(text.formFeeds, 1);
}

TEST(PrintText, RefusesAFileThatIsNeitherTextNorAnImage) {
  const std::string root = platform::RootDirectory();
  WriteFile(root + "/data.bin", std::string("\x01\x00\x02", 3));
  std::string errors;
  EXPECT_EQ(RunPrint({root + "/data.bin", "--root", root, "-o", root + "/data.prn"}, &errors), 1);
  EXPECT_NE(errors.find("is neither a PBM, PGM or PPM image, an enhanced metafile nor a text file"),
            std::string::npos)
      << errors;
}

}  // namespace
