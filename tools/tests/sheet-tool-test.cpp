// The sheet tool end to end: the sheet tests' language module's two pages as an own sheet and as
// pages of a common printer UI sheet, their check boxes (a type the module registers at run time)
// hiding each other, a change confirmed, applied, and each page's picture before and after.
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <string>

#include <platform/root.h>
#include <platform/testing-png.h>
#include <platform/testing.h>

namespace {

using platform::testing::PngImage;
using platform::testing::ShellQuoted;

struct SheetRun {
  int status;
  std::string output;
};

SheetRun RunSheetTool(const std::string& name, const std::string& options,
                      const std::string& steps) {
  std::string work = platform::RootDirectory() + "/sheet-" + name;
  EXPECT_EQ(system(("mkdir -p " + ShellQuoted(work)).c_str()), 0);
  std::string script = work + "/s.txt";
  std::ofstream(script) << steps;
  SheetRun run{};
  run.status = platform::testing::RunHostCommand(
      ShellQuoted(VELMAR_SHEET) + " --root " + ShellQuoted(work + "/root") + " --module " +
          ShellQuoted(SHEET_LANGUAGE) + " --pages 100,200 " + options + " --script " +
          ShellQuoted(script) + " --png-dir " + ShellQuoted(work + "/out"),
      &run.output);
  return run;
}

PngImage Picture(const std::string& name, const std::string& file) {
  PngImage image;
  std::string path = platform::RootDirectory() + "/sheet-" + name + "/out/" + file;
  EXPECT_TRUE(platform::testing::ReadPng(path, &image)) << path;
  return image;
}

constexpr char kSteps[] =
    "# print on both sides: the staple box goes, after the confirmation\n"
    "click 1001\n"
    "answer OK\n"
    "sheet-tab 1\n"
    "# a booklet: the cover box goes\n"
    "click 2001\n"
    "answer OK\n"
    "sheet ok\n";

TEST(SheetTool, AnOwnSheetConfirmsAppliesAndPicturesItsPages) {
  SheetRun run = RunSheetTool("own", "", kSteps);
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("slot 10 result 1\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("sheet result stored 1\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("message box \"Print Settings\": \"Stapling needs a single-sided "
                            "job. Keep the change?\" -> 1\n"),
            std::string::npos)
      << run.output;
  // Each page as it was first shown, and as the sheet ended.
  PngImage paperBefore = Picture("own", "page-Paper-1.png");
  PngImage paperAfter = Picture("own", "end-Paper.png");
  PngImage finishingBefore = Picture("own", "page-Finishing-1.png");
  PngImage finishingAfter = Picture("own", "end-Finishing.png");
  ASSERT_GT(paperBefore.width, 0);
  EXPECT_EQ(paperBefore.width, paperAfter.width);
  EXPECT_NE(paperBefore.pixels, paperAfter.pixels);
  EXPECT_NE(finishingBefore.pixels, finishingAfter.pixels);
}

TEST(SheetTool, TheCommonUiShowsTheSamePages) {
  SheetRun run = RunSheetTool("common", "--common", kSteps);
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("slot 10 result 1\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("sheet result stored 1\n"), std::string::npos) << run.output;
  Picture("common", "page-Paper-1.png");
  Picture("common", "end-Finishing.png");
}

TEST(SheetTool, ARightToLeftSheetOnNt4IsMirrored) {
  SheetRun run = RunSheetTool("rtl", "--os nt4 --rtl", "sheet cancel\n");
  ASSERT_EQ(run.status, 0) << run.output;
  PngImage mirrored = Picture("rtl", "page-Paper-1.png");
  SheetRun plain = RunSheetTool("plain", "--os nt4", "sheet cancel\n");
  ASSERT_EQ(plain.status, 0) << plain.output;
  PngImage unmirrored = Picture("plain", "page-Paper-1.png");
  EXPECT_EQ(mirrored.width, unmirrored.width);
  EXPECT_NE(mirrored.pixels, unmirrored.pixels);
}

}  // namespace
