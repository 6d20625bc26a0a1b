// Finishing jobs of the print command: several pages per sheet and booklets of a three-page text
// file and of three metafiles are recorded by the driver and printed by the journal player it
// starts, which leaves the job's bytes and no journal behind.
#include <gtest/gtest.h>
#include <dirent.h>
#include <strings.h>
#include <unistd.h>
#include <windows.h>

#include <string>
#include <vector>

#include <platform/root.h>
#include <platform/testing.h>

#include "tools/tests/print-run.h"

namespace {

using print_tests::RunPrint;
using print_tests::WriteFile;

std::string Fixture(const std::string& name) {
  return std::string(VELMAR_EMF_FIXTURES) + "/" + name;
}

// A text file of three pages, one form feed between each.
std::string ThreePageText() {
  const std::string root = platform::RootDirectory();
  std::string path = root + "/three-pages.txt";
  WriteFile(path, "The first page\n\fThe second page\n\fThe third page\n");
  return path;
}

// The journals in the user's temporary folder: the driver's "KRL" files that the player deletes
// once it has printed them.
size_t JournalCount() {
  std::string temp =
      platform::testing::HostPathOf(u"C:\\Documents and Settings\\User\\Local Settings\\Temp");
  size_t count = 0;
  if (DIR* directory = opendir(temp.c_str())) {
    while (const dirent* entry = readdir(directory))
      if (strncasecmp(entry->d_name, "KRL", 3) == 0) ++count;
    closedir(directory);
  }
  return count;
}

TEST(PrintFinishing, SeveralPagesPerSheetAndBookletsPrintThroughTheJournalPlayer) {
  const std::string root = platform::RootDirectory();
  const struct {
    const char* name;
    std::vector<std::string> options;
  } layouts[] = {
      {"two pages per sheet", {"--pages-per-sheet", "2"}},
      {"a booklet", {"--booklet"}},
  };
  const struct {
    const char* name;
    std::vector<std::string> files;
  } documents[] = {
      {"text", {ThreePageText()}},
      {"metafiles", {Fixture("clip.emf"), Fixture("dashes.emf"), Fixture("bitmap.emf")}},
  };
  for (const auto& document : documents) {
    for (const auto& layout : layouts) {
      SCOPED_TRACE(std::string(document.name) + ", " + layout.name);
      const std::string out = root + "/finished.prn";
      unlink(out.c_str());
      std::vector<std::string> arguments = document.files;
      arguments.insert(arguments.end(), {"--root", root, "-o", out});
      arguments.insert(arguments.end(), layout.options.begin(), layout.options.end());
      std::string errors;
      // The driver records the job; the player it starts prints it and deletes the journal.
      ASSERT_EQ(RunPrint(arguments, &errors), 0) << errors;
      EXPECT_FALSE(platform::testing::ReadHostFile(out).empty());
      EXPECT_EQ(JournalCount(), 0u);
    }
  }
}

TEST(PrintFinishing, PagesPerSheetAreAChoiceOfTheDriver) {
  std::string errors;
  EXPECT_EQ(RunPrint({"x.txt", "--pages-per-sheet", "3"}, &errors), 2);
  EXPECT_NE(errors.find("the pages per sheet are 1, 2, 4, 6, 9 or 16"), std::string::npos);
  EXPECT_EQ(RunPrint({"x.txt", "--pages-per-sheet", "4", "--booklet"}, &errors), 2);
  EXPECT_NE(errors.find("give --booklet or --pages-per-sheet"), std::string::npos);
  EXPECT_EQ(RunPrint({"x.txt", "--duplex", "none", "--booklet"}, &errors), 2);
  EXPECT_NE(errors.find("give --booklet or --duplex none"), std::string::npos);
}

}  // namespace
