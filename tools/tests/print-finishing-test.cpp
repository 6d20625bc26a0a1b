// Finishing jobs of the print command: several pages per sheet and booklets of a three-page text
// file and of three metafiles are recorded by the driver, whose journal reaches the journal
// player (a stand-in that keeps a copy) with the document's name, its three pages and the sheet
// layout asked for; without the player the command says where the journal stayed.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include <platform/root.h>

#include "printerui/testing/stand-in-player.h"
#include "recorder/testing/journal-reader.h"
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

struct Layout {
  const char* name;
  std::vector<std::string> options;
  WORD columns;
  WORD rows;
  WORD booklet;
  WORD mode;
};

TEST(PrintFinishing, SeveralPagesPerSheetAndBookletsReachThePlayerAsAJournal) {
  ASSERT_TRUE(stand_in_player::Install());
  const std::string root = platform::RootDirectory();
  const Layout layouts[] = {
      {"two pages per sheet", {"--pages-per-sheet", "2"}, 1, 2, 0, 3},
      {"a booklet", {"--booklet"}, 0, 0, 1, 4},
  };
  struct Document {
    const char* name;
    std::vector<std::string> files;
    std::u16string documentName;
  };
  const Document documents[] = {
      {"text", {ThreePageText()}, u"three-pages.txt"},
      {"metafiles",
       {Fixture("clip.emf"), Fixture("dashes.emf"), Fixture("bitmap.emf")},
       u"clip.emf"},
  };
  for (const Document& document : documents) {
    for (const Layout& layout : layouts) {
      SCOPED_TRACE(std::string(document.name) + ", " + layout.name);
      stand_in_player::Forget();
      std::vector<std::string> arguments = document.files;
      arguments.insert(arguments.end(), {"--root", root, "-o", root + "/finished.prn"});
      arguments.insert(arguments.end(), layout.options.begin(), layout.options.end());
      std::string errors;
      // The stand-in prints nothing itself, so the command finds no bytes of the job.
      RunPrint(arguments, &errors);
      ASSERT_FALSE(stand_in_player::WaitForCommandLine().empty()) << errors;
      journal_tests::Journal journal;
      ASSERT_TRUE(journal_tests::ReadJournal(stand_in_player::JournalCopy(), &journal));
      EXPECT_EQ(journal.documentName, document.documentName);
      EXPECT_EQ(journal.pages.size(), 3u);
      const FinishingSettings finishing = journal.finishing;
      EXPECT_EQ(WORD{finishing.fBooklet}, layout.booklet);
      EXPECT_EQ(WORD{finishing.wJFMode}, layout.mode);
      if (!layout.booklet) {
        EXPECT_EQ(WORD{finishing.wColumns}, layout.columns);
        EXPECT_EQ(WORD{finishing.wRows}, layout.rows);
      }
    }
  }
}

TEST(PrintFinishing, WithoutThePlayerTheCommandSaysWhereTheJournalStayed) {
  stand_in_player::Remove();
  const std::string root = platform::RootDirectory();
  std::string errors;
  EXPECT_NE(RunPrint({ThreePageText(), "--root", root, "-o", root + "/finished.prn", "--booklet"},
                     &errors),
            0);
  EXPECT_NE(errors.find("journal player is not installed: its journal stayed in C:\\Documents "
                        "and Settings\\User\\Local Settings\\Temp\\KRL"),
            std::string::npos)
      << errors;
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
