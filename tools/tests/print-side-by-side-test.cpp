// Prints side by side on one root, as users run them from several shells: six prints at once of
// each kind of document (a text, metafiles with text and a picture, a text two pages to a sheet
// and one as a booklet, whose journals the player prints) round after round, and
// prints while the driver set is installed again on the root in a loop, its module files
// replaced each time. Every print succeeds, each OUT holds the bytes
// the same print makes alone, and nothing is left in the root's temporary directories.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include <platform/root.h>
#include <platform/testing.h>

#include "tools/tests/print-run.h"

namespace {

using platform::testing::FinishHostCommand;
using platform::testing::ReadHostFile;
using platform::testing::ShellQuoted;
using print_tests::RunPrintProgram;
using print_tests::StartPrintProgram;
using print_tests::WriteFile;

constexpr int kAtOnce = 6;
constexpr int kRounds = 5;

std::string Fixture(const std::string& name) {
  return std::string(VELMAR_EMF_FIXTURES) + "/" + name;
}

// The names in a directory other than "." and "..".
std::vector<std::string> Entries(const std::string& directory) {
  std::vector<std::string> names;
  if (DIR* listing = opendir(directory.c_str())) {
    while (dirent* entry = readdir(listing))
      if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..")
        names.push_back(entry->d_name);
    closedir(listing);
  }
  return names;
}

// A kind of print: its name and the command's arguments before the root and OUT.
struct PrintKind {
  const char* name;
  std::vector<std::string> arguments;
};
// The text file the fixture writes, in a kind's arguments.
constexpr char kLetter[] = "LETTER";
const PrintKind kKinds[] = {
    {"text", {kLetter}},
    {"metafile", {Fixture("libreoffice-drawing.emf"), Fixture("bitmap.emf")}},
    // Finishing jobs: each print follows its own journal and the player it started on it.
    {"two_pages_per_sheet", {kLetter, "--pages-per-sheet", "2"}},
    {"booklet", {kLetter, "--booklet"}},
};
// A kind by its name, in the test's name as ctest lists it (never the struct's bytes, which change
// from build to build).
void PrintTo(const PrintKind& kind, std::ostream* out) { *out << kind.name; }

class PrintSideBySide : public ::testing::TestWithParam<PrintKind> {
 protected:
  void SetUp() override {
    work_ = platform::RootDirectory() + "/side-by-side";
    ASSERT_EQ(mkdir(work_.c_str(), 0777), 0);
    root_ = work_ + "/root";
    letter_ = work_ + "/letter.txt";
    WriteFile(letter_,
              "Dear reader,\n\nthis letter prints on three pages.\n\fThe second page\n"
              "\fThe third page, and the end.\n");
    // The print alone first: the bytes every print of its kind must give.
    std::string out = work_ + "/alone.prn", said;
    ASSERT_EQ(RunPrintProgram(Arguments(out), &said), 0) << said;
    alone_ = ReadHostFile(out);
    ASSERT_FALSE(alone_.empty());
  }

  std::vector<std::string> Arguments(const std::string& out) const {
    std::vector<std::string> arguments;
    for (const std::string& argument : GetParam().arguments)
      arguments.push_back(argument == kLetter ? letter_ : argument);
    for (const std::string& argument : {std::string("--root"), root_, std::string("-o"), out})
      arguments.push_back(argument);
    return arguments;
  }

  // Starts `count` prints at once, waits for them all and checks each: it succeeded and its OUT
  // holds the bytes of the same print alone.
  void PrintAtOnce(int count, const std::string& tag) {
    std::vector<FILE*> runs;
    std::vector<std::string> outs;
    for (int i = 0; i < count; ++i) {
      outs.push_back(work_ + "/" + tag + "." + std::to_string(i) + ".prn");
      runs.push_back(StartPrintProgram(Arguments(outs.back())));
    }
    for (size_t i = 0; i < runs.size(); ++i) {
      SCOPED_TRACE(outs[i]);
      std::string said;
      EXPECT_EQ(FinishHostCommand(runs[i], &said), 0) << said;
      EXPECT_TRUE(ReadHostFile(outs[i]) == alone_);
      unlink(outs[i].c_str());
    }
  }

  // Nothing of any job is left in the temporary directories of the root the prints use.
  void ExpectNothingLeft() {
    for (const char* directory :
         {"drive_c/WINDOWS/Temp", "drive_c/Documents and Settings/User/Local Settings/Temp"}) {
      std::string host = OnRoot(directory);
      for (const std::string& name : Entries(host)) ADD_FAILURE() << host << " holds " << name;
    }
  }

  // A host path in the root the prints use.
  std::string OnRoot(const std::string& relative) const { return root_ + "/" + relative; }

  std::string work_;
  std::string root_;
  std::string letter_;
  std::string alone_;
};

TEST_P(PrintSideBySide, SixAtOnceEachGetTheirOwnWholeOutput) {
  for (int round = 0; round < kRounds; ++round)
    PrintAtOnce(kAtOnce, "round" + std::to_string(round));
  ExpectNothingLeft();
}

// The driver set installed again and again while prints run: from two copies of the set whose
// files differ (one byte more at the end of each, which no loader reads), so that every install
// replaces every module file the prints have loaded and upgrades the printers.
TEST_P(PrintSideBySide, PrintsWhileTheDriverSetIsInstalledAgain) {
  const std::string driverDirectory = OnRoot("drive_c/WINDOWS/system32/spool/drivers/w32x86/3");
  const std::string copies[] = {work_ + "/set-a", work_ + "/set-b"};
  for (const std::string& copy : copies) ASSERT_EQ(mkdir(copy.c_str(), 0777), 0);
  for (const std::string& name : Entries(driverDirectory)) {
    std::string path = driverDirectory + "/" + name;
    struct stat status {};
    if (stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) continue;
    std::string bytes = ReadHostFile(path);
    for (int i = 0; i < 2; ++i) {
      std::string copy = copies[i] + "/" + name;
      WriteFile(copy, i ? bytes + std::string(1, '\0') : bytes);
      chmod(copy.c_str(), status.st_mode & 0777);
    }
  }
  auto install = [&](const std::string& from, std::string* said) {
    return platform::testing::RunHostCommand(ShellQuoted(VELMAR_INSTALL) + " --root " +
                                                 ShellQuoted(root_) + " --from " +
                                                 ShellQuoted(from),
                                             said);
  };
  std::atomic<bool> printing{true};
  std::atomic<int> installs{0}, failedInstalls{0};
  std::string lastFailure;
  std::thread installer([&] {
    while (printing) {
      std::string said;
      if (install(copies[installs % 2], &said) != 0) {
        ++failedInstalls;
        lastFailure = said;
      }
      ++installs;
    }
  });
  for (int round = 0; round < kRounds; ++round)
    PrintAtOnce(1, "installing" + std::to_string(round));
  printing = false;
  installer.join();
  EXPECT_GT(installs.load(), 1);
  EXPECT_EQ(failedInstalls.load(), 0) << lastFailure;

  // Once no process holds them, the replaced files go with the next install.
  std::string said;
  ASSERT_EQ(install(copies[0], &said), 0) << said;
  EXPECT_EQ(Entries(driverDirectory + "/Old"), std::vector<std::string>{});
  ExpectNothingLeft();
}

INSTANTIATE_TEST_SUITE_P(Kinds, PrintSideBySide, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<PrintKind>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
