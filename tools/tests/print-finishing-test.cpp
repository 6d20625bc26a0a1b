// Finishing jobs of the print command: several pages per sheet and booklets of a three-page text
// file and of three metafiles are recorded by the driver and printed by the journal player it
// starts, which leaves the job's sheets at the output and no journal behind.
#include <gtest/gtest.h>
#include <dirent.h>
#include <string.h>
#include <strings.h>
#include <unistd.h>
#include <windows.h>

#include <string>
#include <vector>

#include <platform/root.h>
#include <platform/testing.h>

#include "pcl/testing/command-decoder.h"
#include "shared/journal-reader.h"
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

// A text file of two empty pages (a form feed at the end starts no page).
std::string TwoEmptyPages() {
  std::string path = platform::RootDirectory() + "/two-empty-pages.txt";
  WriteFile(path, "\f\f");
  return path;
}

// The journals in the user's temporary folder: the driver's "KRL" files that the player deletes
// once it has printed them.
// What the printer was told of the sheets: the sides (form feeds), how many were set up in
// landscape, and whether the job prints on both sides.
struct Sheets {
  int sides = 0;
  int landscape = 0;
  bool duplex = false;
};
Sheets SheetsOf(const std::string& bytes) {
  Sheets sheets;
  command_tests::CommandStream stream;
  EXPECT_TRUE(stream.Decode(bytes)) << stream.error();
  for (const command_tests::Command& command : stream.commands) {
    if (command.kind == command_tests::Command::kText)
      for (char c : command.text) sheets.sides += c == '\f';
    if (command.kind == command_tests::Command::kPjl && command.text == "@PJL SET DUPLEX=ON")
      sheets.duplex = true;
    if (command.kind != command_tests::Command::kEscape || command.parameterised != '&' ||
        command.group != 'l')
      continue;
    for (const command_tests::Parameter& parameter : command.parameters) {
      char letter = char(toupper(parameter.letter));
      if (letter == 'O' && parameter.value == "1") ++sheets.landscape;
    }
  }
  return sheets;
}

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
  // Of two pages: one landscape sheet of two cells, or a booklet of four pages (two blank), one
  // landscape sheet printed on both sides.
  const struct {
    const char* name;
    std::vector<std::string> options;
    int sides;
    int landscape;
    bool duplex;
  } layouts[] = {
      {"two pages per sheet", {"--pages-per-sheet", "2"}, 1, 1, false},
      {"a booklet", {"--booklet"}, 2, 2, true},
  };
  const struct {
    const char* name;
    std::vector<std::string> files;
    bool empty;
  } documents[] = {
      {"text", {ThreePageText()}, false},
      {"metafiles", {Fixture("clip.emf"), Fixture("dashes.emf"), Fixture("bitmap.emf")}, false},
      {"two empty pages", {TwoEmptyPages()}, true},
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
      std::string printed = platform::testing::ReadHostFile(out);
      EXPECT_FALSE(printed.empty());
      EXPECT_EQ(JournalCount(), 0u);
      if (!document.empty) continue;
      // The sheets the layout makes (of empty pages, so that the sheets do not depend on what
      // the player draws).
      Sheets sheets = SheetsOf(printed);
      EXPECT_EQ(sheets.sides, layout.sides);
      EXPECT_EQ(sheets.landscape, layout.landscape);
      EXPECT_EQ(sheets.duplex, layout.duplex);
    }
  }
}

// Finishing set by the settings' names, as the driver's sheets set them: four empty pages four to
// a sheet with frames around the cells (the choices by number and by their Italian names) print
// through the player on one side; a public field set by name reaches the printer, and a copy count
// past the model's rules is told with what it became and printed so.
TEST(PrintFinishing, SettingsSetByNameFinishTheJobAndTheRulesChangesAreTold) {
  const std::string root = platform::RootDirectory();
  const std::string text = root + "/four-empty-pages.txt", out = root + "/set.prn";
  WriteFile(text, "\f\f\f\f");  // a form feed at the very end starts no page
  std::string errors;
  ASSERT_EQ(RunPrint({text, "--root", root, "-o", out, "--set", "iMultiImage=2", "--set",
                      "guiBorderType=1"},
                     &errors),
            0)
      << errors;
  EXPECT_EQ(errors.find("became"), std::string::npos) << errors;
  std::string printed = platform::testing::ReadHostFile(out);
  EXPECT_EQ(SheetsOf(printed).sides, 1);
  EXPECT_EQ(JournalCount(), 0u);
  // The same pages one to a sheet: four sides.
  ASSERT_EQ(RunPrint({text, "--root", root, "-o", out, "--set", "iMultiImage=0"}, &errors), 0)
      << errors;
  EXPECT_EQ(SheetsOf(platform::testing::ReadHostFile(out)).sides, 4);

  ASSERT_EQ(RunPrint({text, "--root", root, "-o", out, "--set", "dmCopies=5"}, &errors), 0)
      << errors;
  EXPECT_NE(platform::testing::ReadHostFile(out).find("\x1b&l5X"), std::string::npos);
  ASSERT_EQ(RunPrint({text, "--root", root, "-o", out, "--set", "dmCopies=30000"}, &errors), 0)
      << errors;
  EXPECT_NE(errors.find("dmCopies=30000 became 9999 by the printer's rules"), std::string::npos)
      << errors;
  // The printer gets the count it was told of.
  EXPECT_NE(platform::testing::ReadHostFile(out).find("\x1b&l9999X"), std::string::npos);
}

size_t Count(const std::string& text, const std::string& what) {
  size_t count = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

// The sheets of the paper modes (covers, separators between transparencies, chapter sheets, pages
// from the trays of their lists) are the add-on VelmarZU's, which the driver set does not have: a
// job that asks for them is told what it gets, and prints its own pages alone, each once, with
// the copies in the job header as the mode has them (none for transparencies, whose pages print
// one copy each). A private field the driver takes from a public one is told to be set through that
// one.
TEST(PrintFinishing, APaperModesSheetsAndAPrivateDuplexAreToldWhatTheyGive) {
  const std::string root = platform::RootDirectory();
  const std::string text = ThreePageText(), out = root + "/paper-mode.prn";
  const struct {
    const char* setting;
    const char* told;
    bool copiesInHeader;
  } modes[] = {
      {"iPaperMode=Copertina anteriore",
       "iPaperMode 1 (Copertina anteriore): the printer gets no front cover", true},
      {"iPaperMode=3",
       "iPaperMode 3 (Copertine anteriore e posteriore): the printer gets no covers", true},
      {"iPaperMode=4", "iPaperMode 4 (Lucidi con divisori): the printer gets no separator sheets",
       false},
      {"iPaperMode=Divisione in capitoli",
       "iPaperMode 5 (Divisione in capitoli): the printer gets no chapter sheets", true},
      {"iPaperMode=9", "iPaperMode 9 (", true},
  };
  for (const auto& mode : modes) {
    SCOPED_TRACE(mode.setting);
    std::string errors;
    ASSERT_EQ(RunPrint({text, "--root", root, "-o", out, "--copies", "2", "--set", mode.setting},
                       &errors),
              0)
        << errors;
    EXPECT_NE(errors.find(mode.told), std::string::npos) << errors;
    EXPECT_NE(errors.find("the job prints its own pages alone"), std::string::npos) << errors;
    // Transparencies print once each, whatever copies were asked for, and the user is told.
    EXPECT_EQ(errors.find("each once, not the 2 copies asked for: the printer makes no copies of "
                          "transparencies") != std::string::npos,
              !mode.copiesInHeader)
        << errors;
    std::string printed = platform::testing::ReadHostFile(out);
    EXPECT_EQ(SheetsOf(printed).sides, 3);
    EXPECT_EQ(Count(printed, "@PJL SET QTY=2\r\n"), mode.copiesInHeader ? 1u : 0u);
    EXPECT_EQ(Count(printed, "\x1b&l1X"), 3u);
    EXPECT_EQ(Count(printed, "\x1b&l2X"), 0u);
  }
  // The plain paper mode is told nothing.
  std::string errors;
  ASSERT_EQ(RunPrint({text, "--root", root, "-o", out, "--set", "iPaperMode=0"}, &errors), 0)
      << errors;
  EXPECT_EQ(errors.find("iPaperMode"), std::string::npos) << errors;

  // The driver takes the private Duplex from the public dmDuplex: set alone it is told so, and
  // the public field prints on both sides.
  ASSERT_EQ(RunPrint({text, "--root", root, "-o", out, "--set", "Duplex=Lato lungo"}, &errors), 0)
      << errors;
  EXPECT_NE(errors.find("Duplex=Lato lungo became 0 (Nessuno): the driver takes Duplex from the "
                        "public dmDuplex (now 1), so set that field instead"),
            std::string::npos)
      << errors;
  EXPECT_FALSE(SheetsOf(platform::testing::ReadHostFile(out)).duplex);
  ASSERT_EQ(RunPrint({text, "--root", root, "-o", out, "--set", "dmDuplex=2"}, &errors), 0)
      << errors;
  EXPECT_EQ(errors.find("became"), std::string::npos) << errors;
  EXPECT_TRUE(SheetsOf(platform::testing::ReadHostFile(out)).duplex);
}

// The entries of the user's temporary folder (its hidden ones the kept journals' only).
std::vector<std::string> TemporaryEntries() {
  std::string temp =
      platform::testing::HostPathOf(u"C:\\Documents and Settings\\User\\Local Settings\\Temp");
  std::vector<std::string> names;
  if (DIR* directory = opendir(temp.c_str())) {
    while (const dirent* entry = readdir(directory))
      if (entry->d_name[0] != '.' || strncmp(entry->d_name, ".velmar", 7) == 0)
        names.push_back(entry->d_name);
    closedir(directory);
  }
  return names;
}

// --keep-journal keeps the journal the player printed from and deleted, whole, and leaves nothing
// else behind; a job that needs no finishing has no journal, and the command says so after
// printing it.
TEST(PrintFinishing, AFinishingJobsJournalIsKeptForALook) {
  const std::string root = platform::RootDirectory();
  const std::string out = root + "/kept.prn", kept = root + "/kept.journal";
  std::vector<std::string> before = TemporaryEntries();
  std::string errors;
  ASSERT_EQ(RunPrint({ThreePageText(), "--root", root, "-o", out, "--pages-per-sheet", "2",
                      "--keep-journal", kept},
                     &errors),
            0)
      << errors;
  EXPECT_EQ(SheetsOf(platform::testing::ReadHostFile(out)).sides, 2);
  std::string journal = platform::testing::ReadHostFile(kept);
  journal_reader::Journal read;
  journal_reader::ReadResult parsed = journal_reader::ParseJournal(journal, &read);
  ASSERT_TRUE(parsed) << parsed.why() << " (" << journal.size() << " bytes)";
  EXPECT_EQ(read.pages.size(), 3u);
  EXPECT_EQ(JournalCount(), 0u);
  EXPECT_EQ(TemporaryEntries(), before);

  unlink(kept.c_str());
  EXPECT_EQ(RunPrint({ThreePageText(), "--root", root, "-o", out, "--keep-journal", kept}, &errors),
            1);
  EXPECT_NE(errors.find("no journal kept in " + kept + ": the job needed no finishing"),
            std::string::npos)
      << errors;
  EXPECT_FALSE(platform::testing::ReadHostFile(out).empty());
  EXPECT_TRUE(platform::testing::ReadHostFile(kept).empty());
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
