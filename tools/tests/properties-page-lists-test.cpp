// The paper page's user-defined pages and chapter pages end to end through the properties tool,
// with the page-list add-on's stand-in linked into the root: tray 2's pages typed and set, a
// chapter page added on tray 2 and then modified, OK; the command's listing shows the changed
// ranges of the private part, and the DEVMODE it saved holds the lists in the add-on's part as
// the page lists store them.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <platform/root.h>
#include <platform/testing-png.h>
#include <platform/testing.h>

#include "printerui/testing/page-list-add-on.h"

namespace {

using platform::testing::ShellQuoted;

constexpr char kPrinter[] = "Liste Desk";

class PageListProperties : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = platform::RootDirectory();
    pictures_ = root_ + "/pictures";
    ASSERT_EQ(system(("mkdir -p " + ShellQuoted(pictures_)).c_str()), 0);
    // The add-on first: a printer added after it keeps a DEVMODE laid out with its part.
    ASSERT_TRUE(page_list_add_on::Install(VELMAR_PAGE_LIST_ADD_ON_FIXTURE));
    std::string output;
    ASSERT_EQ(platform::testing::RunHostCommand(
                  ShellQuoted(VELMAR_INSTALL) + " --root " + ShellQuoted(root_) + " --printer " +
                      ShellQuoted(kPrinter) + " --model 'Tavelle 45 PCL 5e'",
                  &output),
              0)
        << output;
  }

  std::string root_, pictures_;
};

// The bytes a saved DEVMODE holds.
std::vector<BYTE> FileBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

TEST_F(PageListProperties, TrayTwosPagesAndAModifiedChapterPageReachTheAddOnsPart) {
  const std::string before = pictures_ + "/paper-before.png",
                    pages = pictures_ + "/paper-user-defined.png",
                    chapters = pictures_ + "/paper-chapters.png";
  std::string script = root_ + "/lists.txt";
  std::ofstream(script) << "sheet-tab \"Carta\"\n"
                           "png \""
                        << before
                        << "\"\n"
                           "select 2026 \"Pagine definite dall'utente\"\n"
                           "click 1\n"  // the warning about the mode
                           "select 2104 \"Vassoio 2\"\n"
                           "type 2111 \"1, 3 - 5\"\n"
                           "click 2113\n"
                           "png \""
                        << pages
                        << "\"\n"
                           "select 2026 \"Divisione in capitoli\"\n"
                           "click 1\n"
                           "select 2033 \"Pagine capitolo\"\n"
                           "select 2053 \"Vassoio 2\"\n"
                           "click 2057\nkey end\nkey shift+home\ntype 4\n"
                           "click 2061\n"
                           "click 2067\n"
                           // The page's slip sheet printed on both sides instead.
                           "click 2062\n"
                           "click 2068\n"
                           "png \""
                        << chapters
                        << "\"\n"
                           "sheet ok\n";
  const std::string saved = root_ + "/lists.dm";
  std::string output;
  ASSERT_EQ(platform::testing::RunHostCommand(
                ShellQuoted(VELMAR_PROPERTIES) + " --root " + ShellQuoted(root_) + " --printer " +
                    ShellQuoted(kPrinter) + " --document --script " + ShellQuoted(script) +
                    " --save-devmode " + ShellQuoted(saved) + " 2>&1",
                &output),
            0)
      << output;
  EXPECT_EQ(output.find("unscripted"), std::string::npos) << output;
  EXPECT_NE(output.find("DocumentPropertiesW: IDOK"), std::string::npos) << output;

  // Tray 2's list: three entries, plain paper, page 1 and the range 3-5.
  std::vector<BYTE> devMode = FileBytes(saved);
  const BYTE trayTwo[] = {3, 0, 0, 0, 1, 0, 3, 0, 0x05, 0x80};
  auto found = std::search(devMode.begin(), devMode.end(), std::begin(trayTwo), std::end(trayTwo));
  ASSERT_NE(found, devMode.end()) << output;
  size_t part = size_t(found - devMode.begin()) - 34 - 96;
  ASSERT_LE(part + 1124, devMode.size());
  const BYTE* lists = devMode.data() + part;
  WORD listCount = 0;
  memcpy(&listCount, lists + 32, 2);
  EXPECT_EQ(listCount, 7);
  // The other trays' lists stay empty.
  for (int tray = 1; tray <= 7; ++tray)
    if (tray != 2) EXPECT_EQ(lists[34 + 96 * (tray - 1)], 0) << "tray " << tray;
  // One chapter entry: page 4, both-sided slip sheet (mode 2) in slot 0, chapter tray row 1
  // (tray 2); one slot in use, tray 2's, for both-sided slip sheets.
  const BYTE* chapterList = lists + 708;
  DWORD entries = 0, slots = 0;
  memcpy(&entries, chapterList, 4);
  memcpy(&slots, chapterList + 404, 4);
  EXPECT_EQ(entries, 1u);
  const BYTE entry[] = {4, 0, 0x20, 1};
  EXPECT_EQ(memcmp(chapterList + 4, entry, 4), 0);
  EXPECT_EQ(slots, 1u);
  EXPECT_EQ(chapterList[408], 0x40 | 1);
  EXPECT_EQ(devMode.size() > part + 708 + 416, true);

  // The listing names the changed ranges of the private part, where the add-on's part lies: the
  // count of tray 2's list and the chapter entry's mode byte among them.
  const size_t privateStart = 220;
  for (size_t offset : {part + 34 + 96, part + 708 + 4 + 2}) {
    std::string start = "private bytes " + std::to_string(offset - privateStart) + "-";
    EXPECT_NE(output.find(start), std::string::npos) << start << "\n" << output;
  }
  for (const std::string& name : {before, pages, chapters}) {
    platform::testing::PngImage picture;
    ASSERT_TRUE(platform::testing::ReadPng(name, &picture)) << name;
    EXPECT_GT(picture.width, 400) << name;
  }
}

}  // namespace
