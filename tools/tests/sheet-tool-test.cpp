// The sheet tool end to end: the sheet tests' language module's two pages as an own sheet and as
// pages of a common printer UI sheet, their check boxes (a type the module registers at run time)
// hiding each other, a change confirmed, applied, and each page's picture before and after; the
// pictures page: a picture of the image list clicked and the paper turned; the outside page: a
// link hovered and opened, a clip played in its frame and an HTML form's choice stepped; the
// options page: an option chosen in the tree showing its group, whose box changes the option's
// value, and the icons page's icon and picture following its box; the numbers page: a width
// typed, a spinner stepped, a trackbar dragged and a scroll bar's arrow clicked.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <platform/root.h>
#include <platform/testing-avi.h>
#include <platform/testing-png.h>
#include <platform/testing.h>

namespace {

using platform::testing::PngImage;
using platform::testing::ShellQuoted;

struct SheetRun {
  int status;
  std::string output;
};

SheetRun RunSheetTool(const std::string& name, const std::string& options, const std::string& steps,
                      const std::string& pages = "100,200",
                      const std::string& module = SHEET_LANGUAGE) {
  std::string work = platform::RootDirectory() + "/sheet-" + name;
  EXPECT_EQ(system(("mkdir -p " + ShellQuoted(work)).c_str()), 0);
  std::string script = work + "/s.txt";
  std::ofstream(script) << steps;
  SheetRun run{};
  run.status = platform::testing::RunHostCommand(
      ShellQuoted(VELMAR_SHEET) + " --root " + ShellQuoted(work + "/root") + " --module " +
          ShellQuoted(module) + " --pages " + pages + " " + options + " --script " +
          ShellQuoted(script) + " --png-dir " + ShellQuoted(work + "/out"),
      &run.output);
  return run;
}

// The picture files a run names in its output, one a line.
std::vector<std::string> PicturesOf(const SheetRun& run) {
  std::vector<std::string> names;
  size_t from = 0;
  while (from < run.output.size()) {
    size_t end = run.output.find('\n', from);
    if (end == std::string::npos) end = run.output.size();
    std::string line = run.output.substr(from, end - from);
    if (line.size() > 4 && line.compare(line.size() - 4, 4, ".png") == 0)
      names.push_back(line.substr(line.rfind('/') + 1));
    from = end + 1;
  }
  return names;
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

// A sheet run with the steps above: it confirms the change, applies, and pictures each page
// once as first shown and again as the sheet ends.
void ExpectConfirmedAppliedAndPictured(const std::string& name, const std::string& options,
                                       std::string* output = nullptr) {
  SheetRun run = RunSheetTool(name, options, kSteps);
  if (output) *output = run.output;
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("slot 10 result 1\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("sheet result stored 1\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("message box \"Print Settings\": \"Stapling needs a single-sided "
                            "job. Keep the change?\" -> 1\n"),
            std::string::npos)
      << run.output;
  // The paper page is shown once: one picture of it before the change.
  EXPECT_EQ(run.output.find("page-100-Paper-2.png"), std::string::npos) << run.output;
  PngImage paperBefore = Picture(name, "page-100-Paper-1.png");
  PngImage paperAfter = Picture(name, "end-100-Paper.png");
  PngImage finishingBefore = Picture(name, "page-200-Finishing-1.png");
  PngImage finishingAfter = Picture(name, "end-200-Finishing.png");
  ASSERT_GT(paperBefore.width, 0);
  EXPECT_EQ(paperBefore.width, paperAfter.width);
  EXPECT_NE(paperBefore.pixels, paperAfter.pixels);
  EXPECT_NE(finishingBefore.pixels, finishingAfter.pixels);
}

TEST(SheetTool, AnOwnSheetConfirmsAppliesAndPicturesItsPages) {
  ExpectConfirmedAppliedAndPictured("own", "");
}

// Without the wide version query the sheet runs in the own-look mode: the same steps, the same
// settings, its frame, pages, box and warning painted in the UI core's look; the root keeps the
// query for the runs after it.
TEST(SheetTool, AnOwnLookSheetRunsTheSameStepsInTheLook) {
  std::string plainOutput, ownOutput;
  ExpectConfirmedAppliedAndPictured("look-plain", "", &plainOutput);
  ExpectConfirmedAppliedAndPictured("look-own", "--root-setting OsVersionQueryFails=1", &ownOutput);
  PngImage plain = Picture("look-plain", "end-100-Paper.png");
  PngImage own = Picture("look-own", "end-100-Paper.png");
  ASSERT_GT(own.width, 0);
  EXPECT_EQ(own.width, plain.width);
  EXPECT_NE(own.pixels, plain.pixels);
  // The look's etched and sunken lines are dark grey and white.
  EXPECT_GT(own.Count({0, 0, own.width, own.height}, RGB(128, 128, 128)), 0);
}

constexpr char kLookDialogSteps[] =
    "# the dependent dialog's box: its warning pictured, then the dialog closed with OK\n"
    "click 3001\n"
    "png WARNING\n"
    "answer OK\n"
    "click 1\n"
    "sheet ok\n";

// An own-look sheet with a dependent dialog over its first page: the dialog and the change
// warning its box asks, a message box the system makes, both take the look's caption (the left
// half of the close bitmap, then a black line, at the caption's left end, where the system's
// caption has its colour alone) and its frame (black outer lines right and at the bottom).
TEST(SheetTool, AnOwnLookDependentDialogAndItsWarningAreInTheLook) {
  std::string steps = kLookDialogSteps;
  steps.replace(steps.find("WARNING"), 7,
                platform::RootDirectory() + "/sheet-look-dialog/out/warning.png");
  SheetRun run =
      RunSheetTool("look-dialog", "--root-setting OsVersionQueryFails=1 --dialog 300", steps);
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output.find("script:"), std::string::npos) << run.output;
  // The dialog's box (0x810C) was kept.
  EXPECT_NE(run.output.find("settings bytes 0x010C-0x010F: 00 00 00 00 -> 01 00 00 00\n"),
            std::string::npos)
      << run.output;
  for (const char* file : {"warning.png", "dialog-300-Staples.png"}) {
    SCOPED_TRACE(file);
    PngImage window = Picture("look-dialog", file);
    ASSERT_GT(window.width, 40);
    const RECT captionStart = {4, 4, 30, 17};
    EXPECT_GT(window.Count(captionStart, GetSysColor(COLOR_BTNFACE)), 20);
    EXPECT_GT(window.Count(captionStart, RGB(0, 0, 0)), 10);
    EXPECT_EQ(window.At(window.width - 1, window.height / 2), RGB(0, 0, 0));
    EXPECT_EQ(window.At(window.width / 2, window.height - 1), RGB(0, 0, 0));
  }
}

TEST(SheetTool, TheCommonUiShowsTheSamePages) {
  std::string output;
  ExpectConfirmedAppliedAndPictured("common", "--common", &output);
  // The applying page set the common UI's result: the sheet ended with it.
  EXPECT_NE(output.find("common sheet result 1 (1)\n"), std::string::npos) << output;
}

TEST(SheetTool, ARightToLeftSheetOnNt4IsMirrored) {
  SheetRun run = RunSheetTool("rtl", "--os nt4 --rtl", "sheet cancel\n");
  ASSERT_EQ(run.status, 0) << run.output;
  PngImage mirrored = Picture("rtl", "page-100-Paper-1.png");
  SheetRun plain = RunSheetTool("plain", "--os nt4", "sheet cancel\n");
  ASSERT_EQ(plain.status, 0) << plain.output;
  PngImage unmirrored = Picture("plain", "page-100-Paper-1.png");
  EXPECT_EQ(mirrored.width, unmirrored.width);
  EXPECT_NE(mirrored.pixels, unmirrored.pixels);
}

constexpr char kPictureSteps[] =
    "# over a picture of group 1 (the hand), then it clicked\n"
    "move 7001\n"
    "click 7001\n"
    "answer OK\n"
    "# the paper turned\n"
    "hold ctrl\n"
    "click 7002\n"
    "answer OK\n"
    "hold none\n"
    "png PNG\n"
    "sheet ok\n";

// The settings the clicks stored: group 1's value (0x8114, byte 0x114 of the record) and the
// orientation (0x8118).
void ExpectPicturesStored(const std::string& name, const std::string& options) {
  std::string steps = kPictureSteps;
  std::string png = platform::RootDirectory() + "/sheet-" + name + "/out/after.png";
  steps.replace(steps.find("PNG"), 3, png);
  SheetRun run = RunSheetTool(name, options, steps, "700");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("slot 10 result 1\n"), std::string::npos) << run.output;
  // Both words changed: one run of changed words.
  EXPECT_NE(run.output.find("settings bytes 0x0114-0x011B: 00 00 00 00 00 00 00 00 -> 01 00 00 "
                            "00 01 00 00 00\n"),
            std::string::npos)
      << run.output;
  PngImage before = Picture(name, "page-700-Pictures-1.png");
  PngImage after = Picture(name, "end-700-Pictures.png");
  PngImage scripted = Picture(name, "after.png");
  ASSERT_GT(before.width, 0);
  EXPECT_EQ(before.width, after.width);
  EXPECT_NE(before.pixels, after.pixels);
  EXPECT_GT(scripted.width, 0);
}

TEST(SheetTool, APicturesPageStoresTheClickedPictureAndTheTurnedPaper) {
  ExpectPicturesStored("pictures", "");
}

TEST(SheetTool, ARightToLeftPicturesPageStoresTheSame) {
  ExpectPicturesStored("pictures-rtl", "--rtl");
}

constexpr char kOutsideSteps[] =
    "# over the link: it turns red and underlined at once\n"
    "move 3201\n"
    "wait 200\n"
    "png HOVER\n"
    "# opened, then left: purple once the hover timer sees the mouse gone\n"
    "click 3201\n"
    "move 3202\n"
    "wait 200\n"
    "png LEFT\n"
    "# the form's media line steps to its next choice\n"
    "click 3203\n"
    "answer OK\n"
    "sheet ok\n";

// A colour's pixels in the link's part of a page picture (its upper left).
int LinkInk(const PngImage& image, COLORREF colour) {
  return image.Count({0, 0, image.width / 2, image.height / 3}, colour);
}

TEST(SheetTool, AnOutsidePageOpensTheLinkPlaysTheClipAndTakesTheFormsChoice) {
  std::string work = platform::RootDirectory() + "/sheet-outside";
  ASSERT_EQ(system(("mkdir -p " + ShellQuoted(work)).c_str()), 0);
  std::string clip = work + "/clip.avi";
  ASSERT_TRUE(platform::testing::WriteAviFile(clip, platform::testing::AviClipOfFrames(8)));
  std::string steps = kOutsideSteps;
  steps.replace(steps.find("HOVER"), 5, work + "/out/hover.png");
  steps.replace(steps.find("LEFT"), 4, work + "/out/left.png");
  SheetRun run = RunSheetTool("outside",
                              "--with " + ShellQuoted(NELVAX_MODULE) + " --with " +
                                  ShellQuoted(clip) + " --root-setting ShellExecuteAnswer=42",
                              steps, "320");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("slot 10 result 1\n"), std::string::npos) << run.output;
  // The media (0x8150) went from Plain to Glossy.
  EXPECT_NE(run.output.find("settings bytes 0x0150-0x0153: 00 00 00 00 -> 01 00 00 00"),
            std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("request shell \"open\" \"http://www.example.com/support/\" \"\" "
                            "\"\" command 1 data 0 -> 42\n"),
            std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("request multimedia \"play "), std::string::npos) << run.output;
  EXPECT_NE(run.output.find(" wait from 0 to 7 -> 0\""), std::string::npos) << run.output;
  PngImage hover = Picture("outside", "hover.png");
  PngImage left = Picture("outside", "left.png");
  EXPECT_GT(LinkInk(hover, RGB(255, 0, 0)), 0);
  EXPECT_EQ(LinkInk(hover, RGB(128, 0, 128)), 0);
  EXPECT_GT(LinkInk(left, RGB(128, 0, 128)), 0);
  EXPECT_EQ(LinkInk(left, RGB(255, 0, 0)), 0);
}

constexpr char kOptionSteps[] =
    "# the staple option: its group's box shows, and checked turns the value part red\n"
    "tree 3300 \"Finishing/Staple < Off >\"\n"
    "answer OK\n"
    "png CHOSEN\n"
    "click 3241\n"
    "answer OK\n"
    "png CHECKED\n"
    "# the icons page: the box switches the icon and the picture\n"
    "sheet-tab 1\n"
    "click 3403\n"
    "answer OK\n"
    "png ICONS\n"
    "sheet ok\n";

TEST(SheetTool, AnOptionShowsItsGroupAndTheIconsFollowTheirBox) {
  std::string out = platform::RootDirectory() + "/sheet-options/out/";
  std::string steps = kOptionSteps;
  steps.replace(steps.find("CHOSEN"), 6, out + "chosen.png");
  steps.replace(steps.find("CHECKED"), 7, out + "checked.png");
  steps.replace(steps.find("ICONS"), 5, out + "icons.png");
  SheetRun run = RunSheetTool("options", "", steps, "330,340");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("slot 10 result 1\n"), std::string::npos) << run.output;
  // The staple option's value (0x8170) and the chosen option, id 11 (0x8178); the box (0x8180)
  // and the icon's and the picture's indexes (0x8184, 0x8188).
  EXPECT_NE(run.output.find("settings bytes 0x0170-0x0173: 00 00 00 00 -> 01 00 00 00\n"),
            std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("settings bytes 0x0178-0x017B: 00 00 00 00 -> 0B 00 00 00\n"),
            std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("settings bytes 0x0180-0x018B: 00 00 00 00 00 00 00 00 00 00 00 00 "
                            "-> 01 00 00 00 01 00 00 00 01 00 00 00\n"),
            std::string::npos)
      << run.output;
  PngImage first = Picture("options", "page-330-Options-1.png");
  PngImage chosen = Picture("options", "chosen.png");
  PngImage checked = Picture("options", "checked.png");
  PngImage icons = Picture("options", "icons.png");
  PngImage iconsBefore = Picture("options", "page-340-Icons-1.png");
  ASSERT_GT(first.width, 0);
  // The group shows once its option is chosen; the checked value is red in the tree (beside the
  // red icons, which both pictures show).
  EXPECT_NE(first.pixels, chosen.pixels);
  RECT tree = {0, 0, checked.width / 2, checked.height};
  EXPECT_GT(checked.Count(tree, RGB(255, 0, 0)), chosen.Count(tree, RGB(255, 0, 0)));
  EXPECT_GT(chosen.Count(tree, RGB(0, 255, 255)), 0);  // unchanged, in the focused tree
  // The icon turned from yellow to red.
  EXPECT_GT(iconsBefore.Count({0, 0, iconsBefore.width / 4, iconsBefore.height / 3},
                              RGB(255, 255, 0)),
            0);
  EXPECT_EQ(icons.Count({0, 0, icons.width / 4, icons.height / 3}, RGB(255, 255, 0)), 0);
  EXPECT_GT(icons.Count({0, 0, icons.width / 4, icons.height / 3}, RGB(255, 0, 0)), 0);
}

constexpr char kNumberSteps[] =
    "# the warnings off: a drag would stop at each step's confirmation\n"
    "sysmenu 302\n"
    "type 8001 \"210.0\"\n"
    "click 8011\n"
    "click 8011\n"
    "drag 8020 40\n"
    "# the scale's right arrow, a point of the sheet's client area\n"
    "click 220 142\n"
    "png TYPED\n"
    "sheet ok\n";

// The numbers page: the width typed in millimetres is stored in 1/300 inch (210.0 mm: 2480 at
// 0x8140), the copies spinner's two clicks step 1 to 3 (0x8144), the trackbar is dragged to 40
// (0x8148) and the scale's arrow steps it by one (0x814C); nothing asks for a confirmation as
// the page opens, though its stored width of 0 lies below the model's minimum.
TEST(SheetTool, TheNumbersPageStoresTheTypedSteppedDraggedAndScrolledValues) {
  std::string steps = kNumberSteps;
  steps.replace(steps.find("TYPED"), 5, platform::RootDirectory() + "/sheet-numbers/out/typed.png");
  SheetRun run = RunSheetTool("numbers", "", steps, "800");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output.find("script:"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("message box"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("slot 10 result 1\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("settings bytes 0x0140-0x014F: 00 00 00 00 00 00 00 00 00 00 00 00 00 "
                            "00 00 00 -> B0 09 00 00 03 00 00 00 28 00 00 00 01 00 00 00\n"),
            std::string::npos)
      << run.output;
  PngImage first = Picture("numbers", "page-800-Numbers-1.png");
  PngImage typed = Picture("numbers", "typed.png");
  ASSERT_GT(first.width, 0);
  EXPECT_EQ(first.width, typed.width);
  EXPECT_NE(first.pixels, typed.pixels);
}

constexpr char kTabSteps[] =
    "# the change warnings off; the own tab control's second tab, its edit typed into, the first\n"
    "# tab and the second again, a picture after each step\n"
    "sysmenu 302\n"
    "tab 3100 1\n"
    "png NAME-SHOWN\n"
    "type 3211 \"Q3 report\"\n"
    "png TYPED\n"
    "tab 3100 0\n"
    "png FINISHING\n"
    "tab 3100 1\n"
    "png NAME\n"
    "# resting on the edit for two ticks of the tip's timer: its tip\n"
    "move 3211\n"
    "wait 1500\n"
    "png-desktop TIP\n"
    "# the system tab control's third tab\n"
    "sheet-tab 1\n"
    "png SYSTEM-FIRST\n"
    "tab 3110 2\n"
    "png SYSTEM-THIRD\n"
    "sheet ok\n";

// The bounding box of a colour's pixels in a picture; empty when it has none.
RECT BoxOf(const PngImage& image, COLORREF colour) {
  RECT box = {image.width, image.height, 0, 0};
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      if (image.At(x, y) == colour) {
        box.left = std::min<LONG>(box.left, x);
        box.top = std::min<LONG>(box.top, y);
        box.right = std::max<LONG>(box.right, x + 1);
        box.bottom = std::max<LONG>(box.bottom, y + 1);
      }
  return box.right > box.left ? box : RECT{};
}

// The script clicks both kinds of tab control by their tabs: each one's value (0x8150, 0x8154)
// and the typed name (0x8160) are stored, each picture shows the chosen tab's pane alone, the
// name is back when its tab is again, and the edit's tip shows below the cursor resting on it.
TEST(SheetTool, TabsOfBothTabControlsAreClickedByTheirPositions) {
  std::string out = platform::RootDirectory() + "/sheet-tabs/out/";
  std::string steps = kTabSteps;
  for (const char* name :
       {"NAME-SHOWN", "TYPED", "FINISHING", "NAME", "TIP", "SYSTEM-FIRST", "SYSTEM-THIRD"}) {
    std::string file = name;
    std::transform(file.begin(), file.end(), file.begin(), [](char c) { return char(tolower(c)); });
    steps.replace(steps.find(std::string(" ") + name + "\n") + 1, strlen(name),
                  out + file + ".png");
  }
  SheetRun run = RunSheetTool("tabs", "", steps, "310,311");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output.find("script:"), std::string::npos) << run.output;
  // The own control's second tab (1) and the system control's third (2), side by side.
  EXPECT_NE(run.output.find("settings bytes 0x0150-0x0157: 00 00 00 00 00 00 00 00 -> 01 00 00 00 "
                            "02 00 00 00\n"),
            std::string::npos)
      << run.output;
  // "Q3 report".
  EXPECT_NE(run.output.find("settings bytes 0x0160-0x0173: 00 00 00 00 00 00 00 00 00 00 00 00 00 "
                            "00 00 00 00 00 00 00 -> 51 00 33 00 20 00 72 00 65 00 70 00 6F 00 72 "
                            "00 74 00 00 00\n"),
            std::string::npos)
      << run.output;
  // The job name's pane shows its edit with the text typed before the round trip, as it showed
  // it typed; the finishing pane has no such edit.
  PngImage shown = Picture("tabs", "name-shown.png");
  PngImage typed = Picture("tabs", "typed.png");
  PngImage finishing = Picture("tabs", "finishing.png");
  PngImage name = Picture("tabs", "name.png");
  const RECT whole = {0, 0, name.width, name.height};
  EXPECT_GT(typed.Count(whole, RGB(0, 0, 0)), shown.Count(whole, RGB(0, 0, 0)));
  EXPECT_GT(name.Count(whole, RGB(0, 0, 0)), shown.Count(whole, RGB(0, 0, 0)));
  EXPECT_GT(name.Count(whole, RGB(0, 0, 0)), finishing.Count(whole, RGB(0, 0, 0)));
  // The system tab control's first and third panes differ.
  EXPECT_NE(Picture("tabs", "system-first.png").pixels, Picture("tabs", "system-third.png").pixels);
  // The tip: a box in the tip colour framed in the window frame's colour, with its text inside.
  PngImage tip = Picture("tabs", "tip.png");
  RECT box = BoxOf(tip, GetSysColor(COLOR_INFOBK));
  ASSERT_GT(box.right - box.left, 20);
  EXPECT_EQ(tip.At(box.left - 1, box.top - 1), GetSysColor(COLOR_WINDOWFRAME));
  EXPECT_EQ(tip.At(box.right, box.bottom), GetSysColor(COLOR_WINDOWFRAME));
  EXPECT_GT(tip.Count(box, GetSysColor(COLOR_INFOTEXT)), 20);
  EXPECT_EQ(BoxOf(name, GetSysColor(COLOR_INFOBK)).right, 0);
}

// F1 on a page of a language module whose help file is an HTML Help file asks HTML Help for the
// page's context.
TEST(SheetTool, F1OnAPageOfAnHtmlHelpFileCallsHtmlHelp) {
  SheetRun run = RunSheetTool("f1", "", "key F1\nsheet cancel\n", "100", HELP_LANGUAGE);
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("request HTML help \"Velmar.CHM\" command 15 data "), std::string::npos)
      << run.output;
}

// The language module's own pages: captions with accents and caption-less templates are named
// by their template ids and readable captions, and no two pictures of the run share a name.
TEST(SheetTool, PicturesAreNamedByTemplateAndCaptionAndNeverTwiceTheSame) {
  SheetRun run = RunSheetTool("language", "", "sheet cancel\n", "1000,3000,2000,2000,30100,30200",
                              "VelmarL.DLL");
  ASSERT_EQ(run.status, 0) << run.output;
  std::vector<std::string> names = PicturesOf(run);
  std::set<std::string> distinct(names.begin(), names.end());
  EXPECT_EQ(distinct.size(), names.size()) << run.output;
  EXPECT_GE(names.size(), 6u) << run.output;
  for (const std::string& name : names) {
    EXPECT_TRUE(name.rfind("page-", 0) == 0 || name.rfind("end-", 0) == 0) << name;
    EXPECT_EQ(name.find("--"), std::string::npos) << name;
    for (char c : name)
      EXPECT_TRUE(isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.') << name;
  }
  // "Qualità di stampa" in letters; the caption-less templates by their ids alone.
  EXPECT_NE(std::find(names.begin(), names.end(), "end-3000-Qualita-di-stampa.png"), names.end())
      << run.output;
  EXPECT_NE(std::find(names.begin(), names.end(), "end-30100.png"), names.end()) << run.output;
  EXPECT_NE(std::find(names.begin(), names.end(), "end-30200.png"), names.end()) << run.output;
  // The same template twice: two distinct end pictures of it.
  EXPECT_EQ(std::count_if(names.begin(), names.end(),
                          [](const std::string& name) { return name.rfind("end-2000", 0) == 0; }),
            2)
      << run.output;
}

// --dialog opens the dependent dialog over the first page as soon as the sheet shows, without a
// change through a control record (the language module's pages have none), and pictures it.
TEST(SheetTool, ANamedDependentDialogOpensOverTheSheet) {
  SheetRun run = RunSheetTool("dependent", "--dialog 3500", "key ESCAPE\nsheet cancel\n", "1000",
                              "VelmarL.DLL");
  ASSERT_EQ(run.status, 0) << run.output;
  std::vector<std::string> names = PicturesOf(run);
  auto dialog = std::find_if(names.begin(), names.end(), [](const std::string& name) {
    return name.rfind("dialog-3500", 0) == 0;
  });
  ASSERT_NE(dialog, names.end()) << run.output;
  PngImage picture = Picture("dependent", *dialog);
  EXPECT_GT(picture.width, 50);
}

TEST(SheetTool, HelpNamesTheCommandAndListsTheScriptSteps) {
  std::string output;
  ASSERT_EQ(platform::testing::RunHostCommand(ShellQuoted(VELMAR_SHEET) + " --help", &output), 0);
  EXPECT_EQ(output.rfind("usage: ./velmar sheet --module FILE", 0), 0) << output;
  EXPECT_NE(output.find("answer-font"), std::string::npos) << output;
}

}  // namespace
