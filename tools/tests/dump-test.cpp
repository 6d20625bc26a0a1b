// The dump program as ./velmar dump runs it, on the port files the print command wrote for a text
// page, an image page and an EMF page: a line for each of their commands, a raster graphic as its
// rows, a downloaded font as its header and characters, the HP-GL/2 as its instructions; a
// missing, an unreadable and a cut-off file refused with a message and a failing status.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include <platform/root.h>
#include <platform/testing.h>

#include "tools/tests/print-run.h"

namespace {

using print_tests::RunPrint;
using print_tests::WriteFile;

// The dump program's output (its errors joined) on `file`, its exit status in *status.
std::string Dump(const std::string& file, int* status) {
  std::string output;
  *status = platform::testing::RunHostCommand(platform::testing::ShellQuoted(VELMAR_DUMP) + " " +
                                                  platform::testing::ShellQuoted(file),
                                              &output);
  return output;
}

// Prints `files` with the print command; the port file's host path.
std::string Print(const std::vector<std::string>& files) {
  const std::string root = platform::RootDirectory();
  const std::string output = root + "/page.prn";
  std::vector<std::string> arguments = files;
  arguments.insert(arguments.end(), {"--root", root, "-o", output});
  std::string errors;
  EXPECT_EQ(RunPrint(arguments, &errors), 0) << errors;
  return output;
}

// What the dump's lines of `kind` ("PCL", "raster", ...) say, in order.
std::vector<std::string> LinesOf(const std::string& dump, const std::string& kind) {
  std::vector<std::string> lines;
  std::istringstream in(dump);
  std::string line, offset, lineKind;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    if (!(fields >> offset >> lineKind) || lineKind != kind ||
        offset.find_first_not_of("0123456789") != std::string::npos)
      continue;
    std::string rest;
    std::getline(fields >> std::ws, rest);
    lines.push_back(rest);
  }
  return lines;
}

bool AnyStartsWith(const std::vector<std::string>& lines, const std::string& start) {
  for (const std::string& line : lines)
    if (line.rfind(start, 0) == 0) return true;
  return false;
}

bool AnyHas(const std::vector<std::string>& lines, const std::string& part) {
  for (const std::string& line : lines)
    if (line.find(part) != std::string::npos) return true;
  return false;
}

// Every dump of a job: its universal exit, its PJL header, the printer reset and the count.
void ExpectJob(const std::string& dump) {
  EXPECT_FALSE(LinesOf(dump, "UEL").empty()) << dump;
  EXPECT_TRUE(AnyStartsWith(LinesOf(dump, "PJL"), "@PJL ENTER LANGUAGE=PCL")) << dump;
  EXPECT_TRUE(AnyStartsWith(LinesOf(dump, "PCL"), "EscE")) << dump;
  EXPECT_NE(dump.find(" bytes: "), std::string::npos) << dump;
  EXPECT_NE(dump.find(", 1 form feed\n"), std::string::npos) << dump;
}

TEST(Dump, ATextPageShowsItsTextAtItsPlaces) {
  const std::string root = platform::RootDirectory();
  WriteFile(root + "/page.txt", "Hello dump\nsecond line\n");
  int status = -1;
  std::string dump = Dump(Print({root + "/page.txt"}), &status);
  ASSERT_EQ(status, 0) << dump;
  ExpectJob(dump);
  std::vector<std::string> text = LinesOf(dump, "text");
  ASSERT_GE(text.size(), 2u) << dump;
  EXPECT_EQ(text[0], "\"Hello dump\"") << dump;
  EXPECT_EQ(text[1], "\"second line\\f\"") << dump;
  EXPECT_TRUE(AnyStartsWith(LinesOf(dump, "PCL"), "Esc*p0x")) << dump;
}

TEST(Dump, ATextPageInADownloadedFontShowsTheFontAndItsCharacters) {
  const std::string root = platform::RootDirectory();
  // Greek, which the resident Courier lacks, has the page printed in a downloaded TrueType font.
  WriteFile(root + "/page.txt", "Hello dump\nΚαλημέρα\n");
  int status = -1;
  std::string dump = Dump(Print({root + "/page.txt"}), &status);
  ASSERT_EQ(status, 0) << dump;
  ExpectJob(dump);
  EXPECT_TRUE(AnyStartsWith(LinesOf(dump, "font"), "Esc)s")) << dump;
  EXPECT_TRUE(AnyHas(LinesOf(dump, "chars"), " characters of font ")) << dump;
  EXPECT_NE(dump.find(", 1 font downloaded ("), std::string::npos) << dump;
}

TEST(Dump, AnImagePageShowsItsRasterGraphicAsRows) {
  const std::string root = platform::RootDirectory();
  std::string pbm = "P1\n8 3\n";
  for (int row = 0; row < 3; ++row) pbm += "1 0 1 0 1 0 1 0\n";
  WriteFile(root + "/page.pbm", pbm);
  int status = -1;
  std::string dump = Dump(Print({root + "/page.pbm"}), &status);
  ASSERT_EQ(status, 0) << dump;
  ExpectJob(dump);
  std::vector<std::string> raster = LinesOf(dump, "raster");
  ASSERT_EQ(raster.size(), 1u) << dump;
  EXPECT_EQ(raster[0].rfind("Esc*r1A .. Esc*r", 0), 0u) << raster[0];
  EXPECT_NE(raster[0].find(" 3 rows"), std::string::npos) << raster[0];
  EXPECT_NE(dump.find(", 1 raster graphic (3 rows), "), std::string::npos) << dump;
}

TEST(Dump, AnEmfPageShowsItsHpglInstructions) {
  int status = -1;
  std::string dump = Dump(Print({std::string(VELMAR_EMF_FIXTURES) + "/paths.emf"}), &status);
  ASSERT_EQ(status, 0) << dump;
  ExpectJob(dump);
  EXPECT_TRUE(AnyStartsWith(LinesOf(dump, "PCL"), "Esc%1B") ||
              AnyStartsWith(LinesOf(dump, "PCL"), "Esc%0B"))
      << dump;
  std::vector<std::string> hpgl = LinesOf(dump, "HP-GL/2");
  ASSERT_FALSE(hpgl.empty()) << dump;
  EXPECT_TRUE(AnyHas(hpgl, " instructions: ")) << dump;
  EXPECT_TRUE(AnyHas(hpgl, "PD") || AnyHas(hpgl, "BZ") || AnyHas(hpgl, "PE")) << dump;
}

TEST(Dump, RefusesWhatItCannotReadWithAFailingStatus) {
  const std::string root = platform::RootDirectory();
  WriteFile(root + "/cut.prn",
            "\x1b"
            "E\x1b*b10Wshort");
  struct Case {
    const char* what;
    std::string file;
    std::string message;
  };
  const Case cases[] = {
      {"a missing file", root + "/missing.prn", "cannot read " + root + "/missing.prn"},
      {"a directory", root, "cannot read " + root + ": Is a directory"},
      {"a stream cut off in its data", root + "/cut.prn",
       root + "/cut.prn is not a well-formed printer stream"},
  };
  for (const Case& c : cases) {
    int status = -1;
    std::string output = Dump(c.file, &status);
    EXPECT_EQ(status, 1) << c.what;
    EXPECT_NE(output.find("velmar-dump: " + c.message), std::string::npos) << c.what << output;
  }
  int status = -1;
  std::string output;
  status = platform::testing::RunHostCommand(platform::testing::ShellQuoted(VELMAR_DUMP), &output);
  EXPECT_EQ(status, 2);
  EXPECT_NE(output.find("usage: ./velmar dump FILE.prn"), std::string::npos) << output;
}

}  // namespace
