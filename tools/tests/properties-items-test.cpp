// The second model's document sheet as a user goes through it with the properties tool: an
// information button's box, the settings saved to a file and loaded back through the common
// dialogs, the About dialog, a locked job whose details dialog refuses an empty user ID once and
// then takes the details typed, and OK; the file, the pictures and the sheet's result checked.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <platform/root.h>
#include <platform/testing-png.h>
#include <platform/testing.h>

#include "shared/complete-devmode.h"

namespace {

using platform::testing::ReadHostFile;
using platform::testing::ShellQuoted;

constexpr char kPrinter[] = "Tavelle 45 PCL 5e";

class ModelSheet : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = platform::RootDirectory();
    out_ = root_ + "/out";
    ASSERT_EQ(system(("mkdir -p " + ShellQuoted(out_)).c_str()), 0);
    std::string output;
    ASSERT_EQ(platform::testing::RunHostCommand(
                  ShellQuoted(VELMAR_INSTALL) + " --root " + ShellQuoted(root_) + " --printer " +
                      ShellQuoted(kPrinter) + " --model " + ShellQuoted(kPrinter),
                  &output),
              0)
        << output;
  }

  // The document sheet answered by `steps`, then OK; the tool's status, its output in *output.
  int Run(const std::string& steps, std::string* output) {
    std::string script = root_ + "/script.txt";
    std::ofstream(script) << steps;
    return platform::testing::RunHostCommand(
        ShellQuoted(VELMAR_PROPERTIES) + " --root " + ShellQuoted(root_) + " --printer " +
            ShellQuoted(kPrinter) + " --document --script " + ShellQuoted(script) +
            " --save-devmode " + ShellQuoted(root_ + "/sheet.dm") + " 2>&1",
        output);
  }

  std::string root_, out_;
};

TEST_F(ModelSheet, AUserGoesThroughTheSettingsPageAndItsDialogs) {
  const std::string page = out_ + "/page-1000.png", about = out_ + "/about.png",
                    details = out_ + "/details.png";
  std::string output;
  ASSERT_EQ(Run("click 1010\n"
                "answer OK Avviso \"Questa opzione non è disponibile con le impostazioni "
                "correnti.\"\n"
                "png \"" +
                    page +
                    "\"\n"
                    "click 1004\nanswer-file \"C:\\\\a.sav\"\n"
                    "click 1005\nanswer-file \"C:\\\\a.sav\"\n"
                    "click 1078\npng \"" +
                    about +
                    "\"\nclick 1\n"
                    "select 1008 2\nclick 1013\n"
                    // OK with an empty user ID: told once, and typing the ID tells nothing more.
                    "click 1\nanswer OK Avviso \"Inserire un [ID utente] valido.\"\n"
                    "type 4503 abc123\ntype 4507 1234\npng \"" +
                    details + "\"\nclick 1\n",
                &output),
            0)
      << output;
  EXPECT_EQ(output.find("unscripted"), std::string::npos) << output;
  EXPECT_EQ(output.find("left idle"), std::string::npos) << output;
  EXPECT_EQ(output.find("no control"), std::string::npos) << output;
  EXPECT_NE(output.find("DocumentPropertiesW: IDOK"), std::string::npos) << output;

  // The saved file: the whole record with its file header.
  std::string saved = ReadHostFile(platform::testing::HostPathOf(u"C:\\a.sav"));
  ASSERT_EQ(saved.size(), 1928u);
  EXPECT_EQ(saved.substr(0, 324), std::string(324, '\0'));
  EXPECT_EQ(saved.substr(324, 16), std::string("\x03\0\0\0\x20\0\0\0S#AV\x01\0\0\0", 16));

  // The job's details are the sheet's: a locked job of the typed user ID and password.
  std::string devmode = ReadHostFile(root_ + "/sheet.dm");
  ASSERT_GE(devmode.size(), offsetof(CompleteDevmode, SecurePassword) + 10);
  const auto* settings = reinterpret_cast<const CompleteDevmode*>(devmode.data());
  EXPECT_EQ(settings->JobType, 2);
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(devmode.data() +
                                                             offsetof(CompleteDevmode, UserID))),
            u"abc123");

  // The pictures: the settings page with its information buttons, the About dialog and the
  // details dialog with the password masked.
  for (const std::string& picture : {page, about, details}) {
    platform::testing::PngImage image;
    ASSERT_TRUE(platform::testing::ReadPng(picture, &image)) << picture;
    EXPECT_GT(image.width, 250) << picture;
  }
  // On the page, each information button shows its whole balloon: the three job type buttons
  // each show the 17 blue pixels of their "i".
  platform::testing::PngImage image;
  ASSERT_TRUE(platform::testing::ReadPng(page, &image));
  EXPECT_EQ(image.Count({590, 55, 670, 90}, RGB(0, 0, 255)), 3 * 17);
}

// Every dependent dialog opens on its button, once a press, and Cancel gives back what it changed:
// the details button opens each job type's own details dialog (a step in a control only that
// dialog has is refused in any other window), whose details are taken with OK; a second press
// opens it again, and the user ID typed over then is cancelled. The pages' other buttons open
// theirs. After the sheet's OK the saved settings hold the details taken, none cancelled.
TEST_F(ModelSheet, EachButtonOpensItsDialogOnceAPressAndCancelKeepsNothing) {
  // A box's text typed over.
  auto replace = [](int box, const std::string& text) {
    return "click " + std::to_string(box) + "\nkey end\nkey shift+home\ntype " + text + "\n";
  };
  const struct {
    int userId, password, fileName, owner;
  } details[] = {
      {3503, 0, 0, 0},          {5503, 0, 0, 0},          {4503, 4507, 0, 0},
      {10503, 0, 10507, 0},     {11503, 11510, 11507, 0}, {12503, 12510, 12507, 0},
      {13503, 13510, 13507, 0}, {14503, 14510, 14507, 0}, {6503, 6510, 6507, 6514},
  };
  std::string steps;
  for (int jobType = 0; jobType <= 8; ++jobType) {
    const auto& boxes = details[jobType];
    steps += "select 1008 " + std::to_string(jobType) + "\nclick 1013\n" +
             replace(boxes.userId, "abc123");
    if (boxes.password) steps += replace(boxes.password, "1234");
    if (boxes.fileName) steps += replace(boxes.fileName, "rapporto");
    if (boxes.owner) steps += replace(boxes.owner, "anna");
    steps += "png \"" + out_ + "/details-" + std::to_string(jobType) + ".png\"\nclick 1\n";
    steps += "click 1013\n" + replace(boxes.userId, "zz9") + "click 2\n";
  }
  steps +=
      "select 1008 0\n"
      "click 1078\nclick 1\n"
      "sheet-tab \"Carta\"\nclick 2203\nclick 2502\npng \"" +
      out_ +
      "/custom-size.png\"\nclick 2\n"
      "sheet-tab \"Accesso valido\"\nclick 5009\ntype 8503 admin\npng \"" +
      out_ + "/authentication.png\"\nclick 2\n";
  std::string output;
  ASSERT_EQ(Run(steps, &output), 0) << output;
  EXPECT_NE(output.find("DocumentPropertiesW: IDOK"), std::string::npos) << output;
  std::string devmode = ReadHostFile(root_ + "/sheet.dm");
  ASSERT_GE(devmode.size(), offsetof(CompleteDevmode, FileName) + 20);
  const auto* settings = reinterpret_cast<const CompleteDevmode*>(devmode.data());
  auto text = [&](size_t offset) {
    return std::u16string(reinterpret_cast<const char16_t*>(devmode.data() + offset));
  };
  EXPECT_EQ(settings->JobType, 0);
  EXPECT_EQ(text(offsetof(CompleteDevmode, UserID)), u"abc123");
  EXPECT_EQ(text(offsetof(CompleteDevmode, FileName)), u"rapporto");
  EXPECT_NE(settings->iPaperSize, 18);  // the custom size dialog was cancelled

  // The printer sheet's network key and limitation dialogs.
  std::string script = root_ + "/printer.txt";
  std::ofstream(script) << "sheet-tab \"Opzioni avanzate\"\nclick 6009\ntype 9502 abc\nclick 2\n"
                           "click 6011\nclick 15510\npng \""
                        << out_ << "/limitations.png\"\nclick 2\nsheet ok\n";
  output.clear();
  ASSERT_EQ(platform::testing::RunHostCommand(
                ShellQuoted(VELMAR_PROPERTIES) + " --root " + ShellQuoted(root_) + " --printer " +
                    ShellQuoted(kPrinter) + " --printer-sheet --script " + ShellQuoted(script) +
                    " 2>&1",
                &output),
            0)
      << output;
  EXPECT_NE(output.find("PrinterProperties: TRUE"), std::string::npos) << output;
  EXPECT_EQ(output.find("LockDuplexLabel"), std::string::npos) << output;  // cancelled
}

// Each of the three models, its printer added by the install tool: the document sheet shows the
// four document pages (and the watermark add-on's), the printer sheet the three device pages, each
// pictured, and both end with OK.
TEST(ModelSheets, EachModelShowsItsDocumentAndDevicePages) {
  std::string root = platform::RootDirectory();
  for (const char* model : {"Tavelle 40 PCL 5e", "Tavelle 45 PCL 5e", "Tavelle 55 PCL 5e"}) {
    SCOPED_TRACE(model);
    std::string printer = std::string("Fogli ") + model, output;
    ASSERT_EQ(platform::testing::RunHostCommand(
                  ShellQuoted(VELMAR_INSTALL) + " --root " + ShellQuoted(root) + " --printer " +
                      ShellQuoted(printer) + " --model " + ShellQuoted(model),
                  &output),
              0)
        << output;
    const struct {
      const char* sheet;
      const char* pages;
      const char* result;
      int count;
    } sheets[] = {
        {"--document",
         "page 1: Impostazioni\npage 2: Carta\npage 3: Qualità di stampa\n"
         "page 4: Accesso valido\npage 5: Timbri\n",
         "DocumentPropertiesW: IDOK\n", 5},
        {"--printer-sheet",
         "page 1: Accessori\npage 2: Opzioni avanzate\npage 3: Impostazioni formato carta\n",
         "PrinterProperties: TRUE\n", 3},
    };
    for (const auto& sheet : sheets) {
      std::string pictures = root + "/" + model + sheet.sheet;
      output.clear();
      ASSERT_EQ(platform::testing::RunHostCommand(
                    ShellQuoted(VELMAR_PROPERTIES) + " --root " + ShellQuoted(root) +
                        " --printer " + ShellQuoted(printer) + " " + sheet.sheet + " --png-dir " +
                        ShellQuoted(pictures) + " 2>&1",
                    &output),
                0)
          << output;
      EXPECT_EQ(output.substr(0, strlen(sheet.pages)), sheet.pages) << output;
      EXPECT_NE(output.find(sheet.result), std::string::npos) << output;
      // OK on a sheet nobody changed keeps the printer's memory size.
      EXPECT_EQ(output.find("iPrinterMemory"), std::string::npos) << output;
      for (int page = 1; page <= sheet.count; ++page) {
        platform::testing::PngImage image;
        std::string picture = pictures + "/page-" + std::to_string(page) + ".png";
        ASSERT_TRUE(platform::testing::ReadPng(picture, &image)) << picture;
        EXPECT_GT(image.width, 300) << picture;
      }
    }
  }
}

}  // namespace
