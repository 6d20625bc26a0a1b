// Enhanced metafiles printed by the print command on the test's root: the metafiles Inkscape
// made (tests/fixtures/emf) each print on a page through GDI, the engine and the driver set,
// and the port's bytes carry what each drawing needs: HP-GL/2 paths for curved paths, fonts
// selected or downloaded for text, raster for a bitmap, a pen's user style dashed at the page's
// scale; fonts named by their PostScript names print in their faces; several metafiles print as
// one job; a truncated or corrupted metafile is refused with the reason and nothing is printed.
#include <gtest/gtest.h>
#include <unistd.h>
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <platform/root.h>

#include "pcl/testing/glyph-painter.h"
#include "pcl/testing/hpgl-decoder.h"
#include "pcl/testing/raster-decoder.h"
#include "pcl/testing/text-decoder.h"
#include "tools/tests/print-run.h"

namespace {

using hpgl_tests::HpglPage;
using platform::testing::ReadHostFile;
using print_tests::RunPrint;
using print_tests::TrueTypeTable;
using print_tests::WriteFile;
using raster_tests::RasterPage;

std::string Fixture(const std::string& name) {
  return std::string(VELMAR_EMF_FIXTURES) + "/" + name;
}

// Prints the metafiles and returns the port's bytes.
std::string PrintMetafiles(const std::vector<std::string>& names) {
  const std::string root = platform::RootDirectory();
  std::vector<std::string> arguments;
  for (const std::string& name : names) arguments.push_back(Fixture(name));
  const std::string output = root + "/metafile.prn";
  arguments.insert(arguments.end(), {"--root", root, "-o", output});
  std::string errors;
  EXPECT_EQ(RunPrint(arguments, &errors), 0) << errors;
  std::string port = ReadHostFile(output);
  EXPECT_EQ(port.rfind("\x1b%-12345X@PJL", 0), 0u);
  return port;
}

bool Has(const std::string& port, const std::string& what) {
  return port.find(what) != std::string::npos;
}

// The HP-GL/2 commands of the port's bytes.
std::vector<std::string> HpglCommands(const std::string& port) {
  HpglPage page(6000, 8000);
  EXPECT_TRUE(page.Decode(port)) << page.error();
  return page.commands;
}

bool HasCommand(const std::vector<std::string>& commands, const char* command) {
  return std::find(commands.begin(), commands.end(), command) != commands.end();
}

TEST(PrintMetafile, CurvedPathsGoAsHpglPaths) {
  std::string port = PrintMetafiles({"paths.emf"});
  std::vector<std::string> commands = HpglCommands(port);
  EXPECT_TRUE(Has(port, "\x1b%1B") || Has(port, "\x1b%0B"));
  // Filled in the polygon buffer and stroked with pen moves.
  EXPECT_TRUE(HasCommand(commands, "PM"));
  EXPECT_TRUE(HasCommand(commands, "FP"));
  EXPECT_TRUE(HasCommand(commands, "PE") || HasCommand(commands, "PD"));
}

TEST(PrintMetafile, TextInTwoFacesSelectsOrDownloadsFonts) {
  std::string port = PrintMetafiles({"text.emf"});
  // A downloaded font's header ("\e)s#W") or a font selected by its typeface ("\e(s#T").
  bool downloaded = Has(port, "\x1b)s");
  bool selected = Has(port, "\x1b(s");
  EXPECT_TRUE(downloaded || selected);
}

// The words OCR reads on a 1-bit page: tesseract's text split at white space, each word's
// punctuation at either end left off. Empty with a failure when tesseract cannot run. Tesseract
// runs on one thread: its threads spin waiting for each other on a busy machine, many times
// slower than one alone.
std::set<std::string> OcrWords(const std::string& pbm) {
  const std::string image = platform::RootDirectory() + "/ocr-page.pbm";
  WriteFile(image, pbm);
  std::string text;
  int status = platform::testing::RunHostCommand("OMP_THREAD_LIMIT=1 tesseract " +
                                                     platform::testing::ShellQuoted(image) +
                                                     " stdout 2>/dev/null",
                                                 &text);
  if (status != 0) {
    ADD_FAILURE() << "tesseract did not read the page (status " << status << "): " << text
                  << "\n./velmar test installs it (Debian's tesseract-ocr and tesseract-ocr-eng)";
    return {};
  }
  std::set<std::string> words;
  std::istringstream in(text);
  for (std::string word; in >> word;) {
    while (!word.empty() && std::ispunct(static_cast<unsigned char>(word.back()))) word.pop_back();
    size_t first = 0;
    while (first < word.size() && std::ispunct(static_cast<unsigned char>(word[first]))) ++first;
    if (first < word.size()) words.insert(word.substr(first));
  }
  return words;
}

// LibreOffice's PDF import names the fonts by their PostScript names ("LiberationMono",
// "LiberationSans" bold): they print in those faces, downloaded with the tables of their own
// files (each file's "head" table in the font header), every character of the text in them.
TEST(PrintMetafile, PostScriptFontNamesPrintInTheirOwnFaces) {
  const std::string port = PrintMetafiles({"libreoffice-mono.emf"});
  const std::string fonts = platform::RootDirectory() + "/drive_c/WINDOWS/Fonts/";
  for (const char* file : {"LiberationMono-Regular.ttf", "LiberationSans-Bold.ttf"}) {
    std::string head = TrueTypeTable(ReadHostFile(fonts + file), "head");
    ASSERT_FALSE(head.empty()) << file;
    EXPECT_TRUE(Has(port, head)) << file;
  }
  text_tests::PrintedText text;
  ASSERT_TRUE(text.Decode(port)) << text.error();
  size_t printed = 0;
  for (const text_tests::PrintedChar& c : text.characters)
    if (c.font.fontId >= 0 && c.code != ' ') ++printed;
  EXPECT_EQ(printed, std::string("Monospacenote"
                                 "Velmarprintsmonotext.")
                         .size());
}

// The Writer letter in Liberation Mono under a Liberation Sans heading, printed through Draw's
// PDF import, painted from the glyphs its fonts downloaded: OCR reads every word of its text
// back, and the body's glyphs come from the font that carries Liberation Mono's own tables. OCR
// may read a letter wrong or join words where the page holds them apart, so each word is looked
// for among the words it read, their punctuation left off; the sentence's full stop is not
// asked for.
TEST(PrintMetafile, ALibreOfficeLetterInLiberationMonoReadsBackByOcr) {
  const std::string port = PrintMetafiles({"libreoffice-mono.emf"});
  glyph_tests::GlyphPage page(5100, 6600);  // Letter at 600 dpi
  ASSERT_TRUE(page.Decode(port)) << page.error();
  const std::string fonts = platform::RootDirectory() + "/drive_c/WINDOWS/Fonts/";
  const std::string monoHead =
      TrueTypeTable(ReadHostFile(fonts + "LiberationMono-Regular.ttf"), "head");
  ASSERT_FALSE(monoHead.empty());
  std::string mono, other;
  for (const glyph_tests::PaintedGlyph& glyph : page.glyphs) {
    EXPECT_GE(glyph.glyphId, 0) << "character " << glyph.code << " of font " << glyph.fontId
                                << " was not downloaded";
    const glyph_tests::DownloadedFont& font = page.fonts.at(glyph.fontId);
    auto head = font.tables.find("head");
    (head != font.tables.end() && head->second == monoHead ? mono : other) += char(glyph.byte);
  }
  // Every character of the text is painted, the body's in Liberation Mono.
  EXPECT_EQ(mono.size(), std::string("Velmarprintsmonotext.").size()) << mono;
  EXPECT_EQ(other.size(), std::string("Monospacenote").size()) << other;
  EXPECT_GT(page.MarkedCount(), 0);
  const std::set<std::string> words = OcrWords(page.Pbm());
  std::string read;
  for (const std::string& word : words) read += " " + word;
  for (const char* word : {"Monospace", "note", "Velmar", "prints", "mono", "text"})
    EXPECT_TRUE(words.count(word)) << word << " was not read; OCR read:" << read;
}

TEST(PrintMetafile, SeveralMetafilesPrintAsOneJobOfAPageEach) {
  std::string port = PrintMetafiles({"text.emf", "paths.emf", "clip.emf", "bitmap.emf"});
  // One job.
  size_t jobs = 0;
  for (size_t at = port.find("@PJL ENTER"); at != std::string::npos;
       at = port.find("@PJL ENTER", at + 1))
    ++jobs;
  EXPECT_EQ(jobs, 1u);
  // What each page needs: HP-GL/2 paths, fonts and raster.
  EXPECT_TRUE(HasCommand(HpglCommands(port), "PM"));
  EXPECT_TRUE(Has(port, "\x1b)s") || Has(port, "\x1b(s"));
  RasterPage page(6000, 8000);
  EXPECT_TRUE(page.Decode(port)) << page.error();
  EXPECT_FALSE(page.graphics.empty());
}

// Inkscape writes a dashed stroke as a pen with a user style in its units of 1/1200 inch, as the
// pen's width is: the 70 mm line of 6 mm dashes and 3 mm gaps prints, fitted to the page, with a
// pattern 9 mm long at the scale the line itself prints at.
TEST(PrintMetafile, AUserStyledPenPrintsItsDashesAtThePageScale) {
  std::string port = PrintMetafiles({"dashes.emf"});
  HpglPage page(6000, 8000);
  ASSERT_TRUE(page.Decode(port)) << page.error();
  constexpr double kMillimetresPerPixel = 25.4 / 600;
  double lineMm = 0;
  std::vector<HpglPage::LineType> dashes;
  for (const HpglPage::Stroke& stroke : page.strokes) {
    if (stroke.lineType.type == 0) continue;
    lineMm += std::hypot(stroke.x1 - stroke.x0, stroke.y1 - stroke.y0) * kMillimetresPerPixel;
    dashes.push_back(stroke.lineType);
  }
  ASSERT_FALSE(dashes.empty()) << "no dashed line in the port";
  double scale = lineMm / 70;
  EXPECT_GT(scale, 1.0);                     // fitted to the page's width
  double tolerance = 0.1 + 9 * scale / 100;  // LT's tenths of a millimetre, UL's whole percent
  for (const HpglPage::LineType& type : dashes) {
    EXPECT_NEAR(type.PatternMm(), 9 * scale, tolerance);
    ASSERT_EQ(type.lengthsMm.size(), 2u);
    EXPECT_NEAR(type.lengthsMm[0], 6 * scale, tolerance);
    EXPECT_NEAR(type.lengthsMm[1], 3 * scale, tolerance);
  }
}

TEST(PrintMetafile, AnEmbeddedBitmapGoesAsRaster) {
  std::string port = PrintMetafiles({"bitmap.emf"});
  RasterPage page(6000, 8000);
  EXPECT_TRUE(page.Decode(port)) << page.error();
  EXPECT_FALSE(page.graphics.empty());
  EXPECT_GT(page.BlackCount(), 0);
}

TEST(PrintMetafile, RefusesABrokenMetafileNamingItAndPrintsNothing) {
  const std::string root = platform::RootDirectory();
  const std::string whole = ReadHostFile(Fixture("paths.emf"));
  ASSERT_GT(whole.size(), 400u);
  // The first POLYBEZIERTO record: its count of points made far larger than the record.
  std::string corrupted = whole;
  size_t at = 0;
  while (at + 8 <= corrupted.size()) {
    DWORD type = 0, size = 0;
    memcpy(&type, corrupted.data() + at, 4);
    memcpy(&size, corrupted.data() + at + 4, 4);
    if (type == EMR_POLYBEZIERTO) break;
    ASSERT_GE(size, 8u);
    at += size;
  }
  ASSERT_LT(at + offsetof(EMRPOLYLINE, cptl) + 4, corrupted.size());
  const DWORD count = 0x40000000;
  memcpy(corrupted.data() + at + offsetof(EMRPOLYLINE, cptl), &count, sizeof count);
  // A record whose size runs past the end of the file.
  std::string overrun = whole;
  const DWORD size = 0x10000;
  memcpy(overrun.data() + at + 4, &size, sizeof size);
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"truncated.emf", whole.substr(0, whole.size() / 2)},
      {"header-only.emf", whole.substr(0, 100)},
      {"overrun.emf", overrun},
      {"corrupted.emf", corrupted},
      {"not-a-metafile.emf", "just text\n"},
  };
  const std::string output = root + "/broken.prn";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = root + "/" + c.name;
    WriteFile(file, c.bytes);
    std::string errors;
    // Behind a good metafile, so that a refusal stops the job before its first page.
    EXPECT_EQ(RunPrint({Fixture("paths.emf"), file, "--root", root, "-o", output}, &errors), 1);
    EXPECT_NE(errors.find(file + ": "), std::string::npos) << errors;
    EXPECT_EQ(access(output.c_str(), F_OK), -1);
  }
}

TEST(PrintMetafile, PrintsSeveralFilesOnlyWhenAllAreMetafiles) {
  const std::string root = platform::RootDirectory();
  WriteFile(root + "/note.txt", "a note\n");
  const std::string output = root + "/mixed.prn";
  std::string errors;
  EXPECT_EQ(RunPrint({Fixture("paths.emf"), root + "/note.txt", "--root", root, "-o", output},
                     &errors),
            2);
  EXPECT_NE(errors.find("only metafiles print several to a job"), std::string::npos) << errors;
  EXPECT_EQ(access(output.c_str(), F_OK), -1);
}

}  // namespace
