// The print command with job types and their print-time dialogs: the printer made to ask keeps
// asking, a script answers the dialog, the answer and the copy rule reach the port, a cancelled
// job prints nothing, and what no script answered is told.
#include <gtest/gtest.h>
#include <unistd.h>
#include <windows.h>
#include <winspool.h>

#include <string>
#include <vector>

#include <platform/root.h>
#include <platform/testing-png.h>

#include "settings/storage.h"
#include "shared/complete-devmode.h"
#include "tools/tests/print-run.h"

namespace {

using platform::testing::ReadHostFile;
using print_tests::RunPrint;
using print_tests::WriteFile;

// The printer's stored switch at `offset` of its printer part.
LONG StoredSwitch(const char16_t* printerName, size_t offset) {
  HANDLE printer = nullptr;
  if (!OpenPrinterW(const_cast<LPWSTR>(printerName), &printer, nullptr)) return -1;
  DWORD size = 0;
  std::vector<BYTE> part(sizeof(PrinterSettings) * 2);
  LONG value = -1;
  if (ReadChunkedPrinterData(printer, &size, part.data(), static_cast<DWORD>(part.size())) &&
      size >= offset + sizeof value)
    memcpy(&value, part.data() + offset, sizeof value);
  ClosePrinter(printer);
  return value;
}

size_t Count(const std::string& text, const std::string& what) {
  size_t count = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

class PrintJobDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = platform::RootDirectory();
    notes_ = root_ + "/notes.txt";
    WriteFile(notes_, "Riunione di lunedi.\fSeconda pagina.\n");
  }
  int Print(std::vector<std::string> arguments, const std::string& script, std::string* errors) {
    arguments.insert(arguments.begin(), {notes_, "--root", root_, "-o", output_});
    if (!script.empty()) {
      WriteFile(root_ + "/script.txt", script);
      arguments.insert(arguments.end(), {"--script", root_ + "/script.txt"});
    }
    return RunPrint(arguments, errors);
  }

  std::string root_, notes_, output_ = platform::RootDirectory() + "/notes.prn";
};

TEST_F(PrintJobDialogs, ASampleJobAsksItsUserIdAndPrintsItsCopiesOnce) {
  const std::string picture = root_ + "/sample-dialog.png";
  std::string errors;
  ASSERT_EQ(Print({"--printer", "Probe", "--job-type", "1", "--ask-job-details", "--copies", "2"},
                  "type 30202 abc123\npng \"" + picture + "\"\nclick 1\n", &errors),
            0)
      << errors;
  EXPECT_EQ(errors.find("unscripted"), std::string::npos) << errors;
  std::string port = ReadHostFile(output_);
  EXPECT_EQ(port.rfind("\x1b%-12345X@PJL", 0), 0u);
  EXPECT_EQ(Count(port, "@PJL SET QTY=2\r\n"), 1u);
  // Each page once, the printer making the copies.
  EXPECT_EQ(Count(port, "\x1b&l1X"), 2u);
  EXPECT_EQ(Count(port, "\x1b&l2X"), 0u);
  platform::testing::PngImage image;
  ASSERT_TRUE(platform::testing::ReadPng(picture, &image));
  EXPECT_GT(image.width, 300);
  // The switch stays with the printer: the next job asks again, and with no script its dialog
  // ends as Escape would, cancelling the job.
  EXPECT_EQ(StoredSwitch(u"Probe", offsetof(PrinterSettings, LockSample)), 1);
  EXPECT_EQ(Print({"--printer", "Probe", "--job-type", "1"}, "", &errors), 1);
  EXPECT_NE(errors.find("unscripted: the dialog \"Dettagli stampa di prova\" was answered as "
                        "Escape would"),
            std::string::npos)
      << errors;
  EXPECT_NE(errors.find("the job was cancelled at its print-time dialog"), std::string::npos)
      << errors;
}

TEST_F(PrintJobDialogs, ANormalJobPrintsEachCopyOfEveryPage) {
  std::string errors;
  ASSERT_EQ(Print({"--printer", "Plain", "--job-type", "0", "--copies", "2"}, "", &errors), 0)
      << errors;
  std::string port = ReadHostFile(output_);
  EXPECT_EQ(Count(port, "@PJL SET QTY"), 0u);
  EXPECT_EQ(Count(port, "\x1b&l2X"), 2u);
  EXPECT_EQ(StoredSwitch(u"Plain", offsetof(PrinterSettings, LockNormal)), 0);
}

TEST_F(PrintJobDialogs, ACancelledDialogPrintsNothing) {
  std::string errors;
  EXPECT_EQ(Print({"--printer", "Probe", "--job-type", "1", "--ask-job-details", "--ask-user-code"},
                  "click 2\n", &errors),
            1);
  EXPECT_NE(errors.find("the job was cancelled at its print-time dialog"), std::string::npos)
      << errors;
  EXPECT_EQ(errors.find("unscripted"), std::string::npos) << errors;
  EXPECT_EQ(access(output_.c_str(), F_OK), -1);
  EXPECT_EQ(StoredSwitch(u"Probe", offsetof(PrinterSettings, LockUserCodeDetails)), 1);
}

TEST_F(PrintJobDialogs, ALockedJobRefusesAShortPasswordThenPrintsWithAGoodOne) {
  const std::string picture = root_ + "/locked-dialog.png";
  std::string errors;
  ASSERT_EQ(Print({"--printer", "Locked", "--job-type", "2", "--ask-job-details"},
                  "type 30302 abc123\ntype 30306 123\nclick 1\n"
                  "answer OK Message \"Inserire una [Password] valida.\"\n"
                  "type 30306 97531\npng \"" +
                      picture + "\"\nclick 1\n",
                  &errors),
            0)
      << errors;
  EXPECT_EQ(errors.find("unscripted"), std::string::npos) << errors;
  EXPECT_EQ(errors.find("97531"), std::string::npos) << errors;  // no password in what is told
  std::string port = ReadHostFile(output_);
  EXPECT_EQ(port.rfind("\x1b%-12345X@PJL", 0), 0u);
  EXPECT_EQ(port.find("CancelJob"), std::string::npos);
  EXPECT_EQ(port.find("97531"), std::string::npos);  // the job's scripts send no password
  EXPECT_EQ(Count(port, "\x1b&l1X"), 2u);
  EXPECT_EQ(StoredSwitch(u"Locked", offsetof(PrinterSettings, LockLocked)), 1);
  platform::testing::PngImage image;
  ASSERT_TRUE(platform::testing::ReadPng(picture, &image));
  EXPECT_GT(image.width, 300);
}

// Each job type of the printer's storage shows the caption of its type; unanswered, the dialog
// ends as Escape and the job reaches the printer as nothing.
TEST_F(PrintJobDialogs, EachStoredJobTypeShowsItsCaptionAndAnEscapeCancelsTheJob) {
  struct Case {
    const char* jobType;
    const char* caption;
  };
  const Case cases[] = {
      {"3", "Dettagli di Trattieni stampa"},
      {"4", "Dettagli di Stampa memorizzata"},
      {"5", "Dettagli di stampa memorizzata (condivisa)"},
      {"6", "Dettagli di memorizza e stampa"},
      {"7", "Dettagli di memorizza e stampa (condiviso)"},
      {"8", "Dettagli Filebay"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    std::string errors;
    EXPECT_EQ(Print({"--printer", "Stored", "--job-type", c.jobType, "--ask-job-details"}, "",
                    &errors),
              1);
    EXPECT_NE(errors.find(std::string("unscripted: the dialog \"") + c.caption +
                          "\" was answered as Escape would"),
              std::string::npos)
        << errors;
    EXPECT_NE(errors.find("the job was cancelled at its print-time dialog"), std::string::npos)
        << errors;
    EXPECT_EQ(access(output_.c_str(), F_OK), -1);
  }
}

// A document box job asks the user ID, file name, password and owner's name; a quote in the
// owner's name is refused, and the answered job prints.
TEST_F(PrintJobDialogs, ADocumentBoxJobRefusesAQuoteInTheOwnersNameThenPrints) {
  std::string errors;
  ASSERT_EQ(Print({"--printer", "Filebay", "--job-type", "8", "--ask-job-details"},
                  "type 30703 abc\ntype 30707 \"Verbale 3\"\ntype 30714 \"Ann \\\"B\\\"\"\n"
                  "click 1\nanswer OK Message \"Inserire un [Nome utente] valido.\"\n"
                  "type 30714 Anna\nclick 1\n",
                  &errors),
            0)
      << errors;
  EXPECT_EQ(errors.find("unscripted"), std::string::npos) << errors;
  std::string port = ReadHostFile(output_);
  EXPECT_EQ(port.rfind("\x1b%-12345X@PJL", 0), 0u);
  EXPECT_EQ(StoredSwitch(u"Filebay", offsetof(PrinterSettings, LockDocSav)), 1);
}

TEST_F(PrintJobDialogs, BadJobTypesAndScriptsAreRefused) {
  struct Case {
    std::vector<std::string> arguments;
    std::string script;
    const char* message;
  };
  const Case cases[] = {
      {{"--job-type", "9"}, "", "the job type is a number from 0 to 8"},
      {{"--job-type", "x"}, "", "the job type is a number from 0 to 8"},
      {{"--script", root_ + "/none.txt"}, "", "cannot read the script"},
      {{}, "frobnicate 3\n", "line 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    std::string errors;
    EXPECT_NE(Print(c.arguments, c.script, &errors), 0);
    EXPECT_NE(errors.find(c.message), std::string::npos) << errors;
  }
  EXPECT_EQ(access(output_.c_str(), F_OK), -1);
}

}  // namespace
