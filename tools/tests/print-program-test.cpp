// The velmar-print program run as the README gives it, in processes of its own, each on a root
// that is a fresh empty directory at first: several prints at once, each OUT its own job's bytes;
// the errors a user meets, each told with its reason and no OUT left behind; the printer and
// model named on success; standard input as FILE; text with characters the printer's Courier
// lacks printed in a downloaded TrueType font.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <platform/root.h>

#include "pcl/testing/text-decoder.h"
#include "tools/tests/print-run.h"

namespace {

using platform::testing::FinishHostCommand;
using platform::testing::ReadHostFile;
using print_tests::RunPrintProgram;
using print_tests::StartPrintProgram;
using print_tests::WriteFile;
using text_tests::PrintedChar;
using text_tests::PrintedText;

// A directory of the test's own, empty; the roots the program makes are inside it.
std::string FreshDirectory(const std::string& name) {
  std::string path = platform::RootDirectory() + "/" + name;
  EXPECT_EQ(mkdir(path.c_str(), 0777), 0) << path;
  return path;
}

std::string PlainBitmap(int width, int height, int seed) {
  std::string text = "P1\n" + std::to_string(width) + " " + std::to_string(height) + "\n";
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) text += (x * seed + y * 3) % 7 < 3 ? "1 " : "0 ";
    text += "\n";
  }
  return text;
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

TEST(PrintProgram, PrintsAtOnceEachJobToItsOwnOutput) {
  const std::string work = FreshDirectory("at-once");
  const std::string root = work + "/root";  // made by the first runs, all at the same time
  // Six different documents: texts of different lengths and images of different sizes.
  std::vector<std::string> files;
  for (int i = 0; i < 6; ++i) {
    std::string file = work + "/doc" + std::to_string(i) + (i % 2 ? ".pbm" : ".txt");
    WriteFile(file, i % 2 ? PlainBitmap(20 + 7 * i, 9 + i, i + 2)
                          : "document " + std::to_string(i) + "\n" + std::string(40 * i, 'x'));
    files.push_back(file);
  }
  std::vector<FILE*> runs;
  for (size_t i = 0; i < files.size(); ++i)
    runs.push_back(StartPrintProgram({files[i], "--root", root, "-o", files[i] + ".at-once.prn"}));
  for (size_t i = 0; i < runs.size(); ++i) {
    SCOPED_TRACE(files[i]);
    std::string output;
    EXPECT_EQ(FinishHostCommand(runs[i], &output), 0) << output;
    EXPECT_EQ(output.find(" 0 bytes"), std::string::npos) << output;
  }
  // Each output is what the same print alone makes.
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    std::string output;
    ASSERT_EQ(RunPrintProgram({file, "--root", root, "-o", file + ".alone.prn"}, &output), 0)
        << output;
    std::string alone = ReadHostFile(file + ".alone.prn");
    EXPECT_FALSE(alone.empty());
    EXPECT_TRUE(ReadHostFile(file + ".at-once.prn") == alone);
  }
}

TEST(PrintProgram, TellsWhatIsWrongAndLeavesNoOutput) {
  const std::string work = FreshDirectory("errors");
  const std::string root = work + "/root";
  const std::string text = work + "/note.txt";
  WriteFile(text, "note\n");
  const std::string huge = work + "/huge.pbm";
  WriteFile(huge, "P1\n2000000000 2000000000\n1\n");
  const std::string out = work + "/out";
  ASSERT_EQ(mkdir(out.c_str(), 0777), 0);
  const std::string output = out + "/note.prn";
  // Creating a file under /sys is refused to every user, root included.
  const std::string unwritable = "/sys/velmar-print-test.prn";
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string message;
  };
  const Case cases[] = {
      {{work, "--root", root, "-o", output}, 1, "cannot read " + work + ": Is a directory"},
      {{work + "/none.txt", "--root", root, "-o", output},
       1,
       "cannot read " + work + "/none.txt: No such file or directory"},
      {{text, "--root", root, "-o", out + "/missing/note.prn"},
       1,
       "cannot write " + out + "/missing/note.prn: No such file or directory"},
      {{text, "--root", root, "-o", text + "/note.prn"},
       1,
       "cannot write " + text + "/note.prn: Not a directory"},
      {{text, "--root", root, "-o", out}, 1, "cannot write " + out + ": Is a directory"},
      {{text, "--root", root, "-o", unwritable}, 1, "cannot write " + unwritable + ": "},
      {{huge, "--root", root, "-o", output}, 1, "huge.pbm: the image is too large"},
      {{text, "--root", root, "-o", output, "--model", "Tavelle 99"},
       2,
       "unknown model \"Tavelle 99\"; the models are \"Tavelle 40 PCL 5e\", "
       "\"Tavelle 45 PCL 5e\", \"Tavelle 55 PCL 5e\""},
      {{text, "--root", root, "-o", output, "--paper", "Napkin"},
       1,
       "the printer has no paper \"Napkin\"; its papers are "},
      {{text, "--root", root, "-o", output, "--shine"},
       2,
       "velmar-print: unknown option --shine (./velmar print --help tells the options)\n"},
      // A setting by a name the DEVMODE does not have: the nearest names; a printer's own
      // setting; a value the field does not take, with the choices it does.
      {{text, "--root", root, "-o", output, "--set", "Duplx=1"},
       2,
       "no setting Duplx in the DEVMODE; the nearest names are Duplex"},
      {{text, "--root", root, "-o", output, "--set", "HWCollator=1"},
       2,
       "HWCollator is a setting of the printer (its printer part), not of a job's DEVMODE"},
      {{text, "--root", root, "-o", output, "--set", "JobType=Sometimes"}, 2, "JobType takes 0 \""},
      {{text, "--root", root, "-o", output, "--set", "iCollate"}, 2, "--set takes NAME=VALUE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    std::string said;
    EXPECT_EQ(RunPrintProgram(c.arguments, &said), c.status);
    EXPECT_NE(said.find(c.message), std::string::npos) << said;
    EXPECT_EQ(said.find("usage:"), std::string::npos) << said;
    EXPECT_EQ(said.find("printing failed"), std::string::npos) << said;
  }
  // The papers listed are the model's.
  std::string said;
  RunPrintProgram({text, "--root", root, "-o", output, "--paper", "Napkin"}, &said);
  EXPECT_NE(said.find("A4"), std::string::npos) << said;
  EXPECT_NE(said.find("Letter"), std::string::npos) << said;
  // Nothing is left behind: no OUT, no part of one.
  EXPECT_TRUE(Entries(out).empty());
  EXPECT_EQ(access(unwritable.c_str(), F_OK), -1);
}

TEST(PrintProgram, NamesThePrinterAndItsModelAndKeepsAPrintersModel) {
  const std::string work = FreshDirectory("models");
  const std::string root = work + "/root";
  const std::string text = work + "/note.txt";
  WriteFile(text, "note\n");
  std::string said;
  ASSERT_EQ(RunPrintProgram({text, "--root", root, "-o", work + "/a.prn"}, &said), 0) << said;
  EXPECT_NE(said.find("printed " + text + " on \"Tavelle 40 PCL 5e\" (Tavelle 40 PCL 5e): "),
            std::string::npos)
      << said;
  said.clear();
  ASSERT_EQ(RunPrintProgram({text, "--root", root, "-o", work + "/b.prn", "--printer", "Desk",
                             "--model", "Tavelle 55 PCL 5e"},
                            &said),
            0)
      << said;
  EXPECT_NE(said.find("on \"Desk\" (Tavelle 55 PCL 5e): "), std::string::npos) << said;
  // Another model for a printer that exists is refused, not ignored.
  said.clear();
  EXPECT_EQ(RunPrintProgram({text, "--root", root, "-o", work + "/c.prn", "--printer", "Desk",
                             "--model", "Tavelle 45 PCL 5e"},
                            &said),
            1);
  EXPECT_NE(said.find("the printer \"Desk\" is a Tavelle 55 PCL 5e, not a Tavelle 45 PCL 5e"),
            std::string::npos)
      << said;
  EXPECT_EQ(access((work + "/c.prn").c_str(), F_OK), -1);
}

TEST(PrintProgram, ReadsStandardInputForADash) {
  const std::string work = FreshDirectory("stdin");
  const std::string root = work + "/root";
  const std::string text = work + "/note.txt";
  WriteFile(text, "from standard input\nsecond line\n");
  std::string said;
  ASSERT_EQ(RunPrintProgram({"-", "--root", root, "--out-dir", work}, &said, text), 0) << said;
  PrintedText printed;
  ASSERT_TRUE(printed.Decode(ReadHostFile(work + "/stdin.prn"))) << printed.error();
  EXPECT_EQ(printed.Text(), "from standard inputsecond line");
}

// Greek and Cyrillic, which the printer's Courier lacks, print in the TrueType monospace font:
// the driver downloads it as a soft font and prints every character in it, one pitch apart.
TEST(PrintProgram, PrintsTextCourierLacksInADownloadedTrueTypeFont) {
  const std::string work = FreshDirectory("greek");
  const std::string root = work + "/root";
  const std::u16string line = u"Καλημέρα Привет";
  WriteFile(work + "/greek.txt", "Καλημέρα Привет\nabc\n");
  std::string said;
  ASSERT_EQ(
      RunPrintProgram({work + "/greek.txt", "--root", root, "-o", work + "/greek.prn"}, &said), 0)
      << said;
  EXPECT_NE(said.find("in the TrueType font DejaVu Sans Mono"), std::string::npos) << said;
  EXPECT_EQ(said.find("U+FFFD"), std::string::npos) << said;
  const std::string port = ReadHostFile(work + "/greek.prn");
  EXPECT_NE(port.find("\x1b)s"), std::string::npos);  // a soft font's header
  PrintedText printed;
  ASSERT_TRUE(printed.Decode(port)) << printed.error();
  // Every character but the space prints, in the downloaded font (selected by its ID).
  std::vector<PrintedChar> first, second;
  for (const PrintedChar& c : printed.characters)
    (printed.characters.front().y == c.y ? first : second).push_back(c);
  EXPECT_EQ(first.size(), line.size() - 1);
  EXPECT_EQ(second.size(), 3u);
  for (const PrintedChar& c : printed.characters) EXPECT_GE(c.font.fontId, 0);
  // A character no installed font has is counted as printed as U+FFFD.
  WriteFile(work + "/chinese.txt", "\xE4\xB8\xAD\xCE\xB1\n");  // U+4E2D, U+03B1
  said.clear();
  ASSERT_EQ(RunPrintProgram({work + "/chinese.txt", "--root", root, "-o", work + "/c.prn"}, &said),
            0)
      << said;
  EXPECT_NE(said.find("(1 that no installed font has printed as U+FFFD)"), std::string::npos)
      << said;
  // Text Courier has prints in Courier, as before.
  WriteFile(work + "/latin.txt", "caf\xC3\xA9\n");
  said.clear();
  ASSERT_EQ(RunPrintProgram({work + "/latin.txt", "--root", root, "-o", work + "/l.prn"}, &said), 0)
      << said;
  EXPECT_EQ(said.find("TrueType"), std::string::npos) << said;
  EXPECT_EQ(ReadHostFile(work + "/l.prn").find("\x1b)s"), std::string::npos);
}

}  // namespace
