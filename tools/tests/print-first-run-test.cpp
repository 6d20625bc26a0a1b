// The print command as a user's first run on a fresh clone runs it: the velmar-print program
// with the default root's place (a directory that does not exist yet, or an empty one) and the
// output directory, in an environment that names no root, printing the fixture metafiles
// Inkscape and LibreOffice made. Each prints, alone and all in one job, and the text of those
// that have text comes out: each of its characters printed in a font the driver downloaded.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include <platform/root.h>

#include "pcl/testing/text-decoder.h"
#include "tools/tests/print-run.h"

namespace {

using platform::testing::ReadHostFile;
using text_tests::PrintedChar;
using text_tests::PrintedText;

std::string Fixture(const std::string& name) {
  return std::string(VELMAR_EMF_FIXTURES) + "/" + name;
}

// Runs velmar-print as ./velmar print does, on `root` with its output in `outputDirectory`, as a
// user runs it (without the test's root in its environment); its status, with stdout and stderr
// in *output.
int RunFirstPrint(const std::string& root, const std::string& outputDirectory,
                  const std::vector<std::string>& files, std::string* output) {
  std::vector<std::string> arguments = {"--root", root, "--out-dir", outputDirectory};
  arguments.insert(arguments.end(), files.begin(), files.end());
  return print_tests::RunPrintProgram(arguments, output);
}

size_t Count(const std::string& port, const std::string& what) {
  size_t count = 0;
  for (size_t at = port.find(what); at != std::string::npos; at = port.find(what, at + 1)) ++count;
  return count;
}

// The fixture metafiles, with the characters their text has (spaces aside) and the fonts it
// names, as their sources give them.
struct FixtureText {
  const char* file;
  size_t characters;
  size_t fonts;
};
constexpr FixtureText kFixtures[] = {
    {"text.emf", 12 + 9 + 6, 2},  // Inkscape: "Velmar prints", "metafiles", "turned"
    {"libreoffice-drawing.emf", 12 + 11 + 9, 3},  // Draw: "Velmar prints", "LibreOffice", ...
    {"libreoffice-letter.emf", 7 + 28, 1},        // Writer by PDF: "A letter", "Velmar prints ..."
    {"paths.emf", 0, 0},
    {"clip.emf", 0, 0},
    {"bitmap.emf", 0, 0},
};

// The job's text: each character of the metafiles' text (spaces aside) printed in a soft font
// (selected by its font ID) whose header was downloaded.
void ExpectText(const std::string& port, size_t characters, size_t fonts) {
  EXPECT_EQ(port.rfind("\x1b%-12345X@PJL", 0), 0u);
  PrintedText text;
  ASSERT_TRUE(text.Decode(port)) << text.error();
  size_t printed = 0;
  for (const PrintedChar& character : text.characters)
    if (character.font.fontId >= 0 && character.code != ' ') ++printed;
  EXPECT_EQ(printed, characters);
  // A font header ("\e)s#W") for each font the text is printed in, at least one for each face.
  if (fonts) {
    EXPECT_GE(Count(port, "\x1b)s"), fonts);
  }
}

TEST(PrintFirstRun, EveryFixtureMetafilePrintsOnANewDefaultRoot) {
  const std::string clone = platform::RootDirectory() + "/clone";
  for (const FixtureText& fixture : kFixtures) {
    SCOPED_TRACE(fixture.file);
    // The output directory and the root do not exist yet, as out/ and out/root on a fresh clone.
    const std::string out = clone + "/" + fixture.file + "-out";
    std::string output;
    ASSERT_EQ(RunFirstPrint(out + "/root", out, {Fixture(fixture.file)}, &output), 0) << output;
    std::string name = fixture.file;
    const std::string port = out + "/" + name.substr(0, name.rfind('.')) + ".prn";
    EXPECT_NE(output.find("bytes in " + port), std::string::npos) << output;
    ExpectText(ReadHostFile(port), fixture.characters, fixture.fonts);
  }
}

TEST(PrintFirstRun, AllFixtureMetafilesPrintAsOneJobOnAnEmptyRoot) {
  const std::string out = platform::RootDirectory() + "/clone-out";
  const std::string root = out + "/root";
  ASSERT_EQ(mkdir(out.c_str(), 0777), 0);
  ASSERT_EQ(mkdir(root.c_str(), 0777), 0);
  std::vector<std::string> files;
  size_t characters = 0;
  for (const FixtureText& fixture : kFixtures) {
    files.push_back(Fixture(fixture.file));
    characters += fixture.characters;
  }
  std::string output;
  ASSERT_EQ(RunFirstPrint(root, out, files, &output), 0) << output;
  const std::string port = ReadHostFile(out + "/text.prn");
  EXPECT_EQ(Count(port, "@PJL ENTER"), 1u);
  ExpectText(port, characters, 1);
  // The text of the metafiles after the first is there too, in its own fonts.
  EXPECT_GE(Count(port, "\x1b)s"), 3u);
  // The second run on the root, now laid out, prints the same.
  std::string again;
  ASSERT_EQ(RunFirstPrint(root, out, files, &again), 0) << again;
  EXPECT_EQ(ReadHostFile(out + "/text.prn"), port);
}

}  // namespace
