// The dialog tool's property sheet end to end: the sheet fixture's three pages (a tab control; a
// trackbar beside an edit and its up-down control; a tree with an image list) shown as one
// sheet in a root of its own, a script switching tabs, dragging, stepping, choosing in the tree
// and pressing Apply and OK, the notifications printed and a picture of each page saved.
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

TEST(DialogToolSheet, RunsTheScriptThroughThePagesAndPicturesEachOne) {
  std::string work = platform::RootDirectory() + "/dialog-sheet";
  ASSERT_EQ(system(("mkdir -p " + ShellQuoted(work)).c_str()), 0);
  std::string script = work + "/sheet.txt", pictures = work + "/out/sheet";
  std::ofstream(script) << "# the page's own tab control, then the other pages\n"
                           "tab 1001 2\n"
                           "sheet-tab \"Numbers\"\n"
                           "drag 1101 7\n"
                           "step 1103 up 2\n"
                           "sheet-tab 2\n"
                           "tree 1201 \"Paper/Letter\"\n"
                           "sheet apply\n"
                           "sheet ok\n";
  std::string output;
  int status = platform::testing::RunHostCommand(
      ShellQuoted(VELMAR_DIALOG) + " --root " + ShellQuoted(work + "/root") + " --module " +
          ShellQuoted(SHEET_FIXTURE) + " --sheet 200,201,202 --script " + ShellQuoted(script) +
          " --png-dir " + ShellQuoted(pictures),
      &output);
  ASSERT_EQ(status, 0) << output;
  EXPECT_EQ(output,
            "page 1 \"Tabs\": PSN_SETACTIVE lParam=0 -> 0\n"
            "page 1 \"Tabs\": PSN_KILLACTIVE lParam=0 -> 0\n"
            "page 2 \"Numbers\": PSN_SETACTIVE lParam=0 -> 0\n"
            "page 2 \"Numbers\": PSN_KILLACTIVE lParam=0 -> 0\n"
            "page 3 \"Options\": PSN_SETACTIVE lParam=0 -> 0\n"
            "page 3 \"Options\": PSN_KILLACTIVE lParam=0 -> 0\n"
            "page 1 \"Tabs\": PSN_APPLY lParam=0 -> 0\n"
            "page 2 \"Numbers\": PSN_APPLY lParam=0 -> 0\n"
            "page 3 \"Options\": PSN_APPLY lParam=0 -> 0\n"
            "page 3 \"Options\": PSN_SETACTIVE lParam=0 -> 0\n"
            "page 3 \"Options\": PSN_KILLACTIVE lParam=0 -> 0\n"
            "page 1 \"Tabs\": PSN_APPLY lParam=1 -> 0\n"
            "page 2 \"Numbers\": PSN_APPLY lParam=1 -> 0\n"
            "page 3 \"Options\": PSN_APPLY lParam=1 -> 0\n"
            "sheet result 1\n" +
                pictures + "/page-1.png\n" + pictures + "/page-2.png\n" + pictures +
                "/page-3.png\n");

  PngImage pages[3];
  for (int i = 0; i < 3; ++i)
    ASSERT_TRUE(platform::testing::ReadPng(pictures + "/page-" + std::to_string(i + 1) + ".png",
                                           &pages[i]));
  // One frame, pictured once per page: the same size, and each picture shows another page.
  for (int i = 1; i < 3; ++i) {
    EXPECT_EQ(pages[i].width, pages[0].width);
    EXPECT_EQ(pages[i].height, pages[0].height);
  }
  auto differing = [](const PngImage& a, const PngImage& b) {
    size_t count = 0;
    for (size_t i = 0; i < a.pixels.size() && i < b.pixels.size(); ++i)
      count += a.pixels[i] != b.pixels[i];
    return count;
  };
  EXPECT_GT(differing(pages[0], pages[1]), 500u);
  EXPECT_GT(differing(pages[1], pages[2]), 500u);
}

}  // namespace
