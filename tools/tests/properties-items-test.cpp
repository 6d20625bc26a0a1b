// The second model's document sheet as a user goes through it with the properties tool: an
// information button's box, the settings saved to a file and loaded back through the common
// dialogs, the About dialog, a locked job whose details dialog refuses an empty user ID once and
// then takes the details typed, and OK; the file, the pictures and the sheet's result checked.
// A saved file is the export file's table (fixtures/settings-export/table.txt) over the sheet's
// settings, the printer's options and the page-list add-on's part, byte for byte.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <winspool.h>

#include <sstream>

#include <platform/root.h>
#include <platform/testing-png.h>
#include <platform/testing.h>

#include "printerui/testing/job-control-stand-in.h"
#include "printerui/testing/page-list-add-on.h"
#include "settings/settings-field-list.h"
#include "settings/storage.h"
#include "shared/complete-devmode.h"

namespace {

using platform::testing::ReadHostFile;
using platform::testing::ShellQuoted;

constexpr char kPrinter[] = "Tavelle 45 PCL 5e";
constexpr size_t kExportFileSize = 1928;

// One area of the export file's table: its place and what it holds.
struct ExportArea {
  size_t offset = 0, size = 0;
  std::string what;  // the table's words after the size
};

std::vector<ExportArea> ReadExportTable() {
  std::vector<ExportArea> table;
  std::istringstream lines(ReadHostFile(VELMAR_SETTINGS_EXPORT_TABLE));
  std::string line;
  while (std::getline(lines, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    ExportArea area;
    words >> area.offset >> area.size >> std::ws;
    std::getline(words, area.what);
    table.push_back(area);
  }
  return table;
}

const SettingsFieldDefinition* FindField(SettingsFieldRegion region, const std::string& name) {
  for (const SettingsFieldDefinition& field : kSettingsFieldList)
    if (field.region == region && name == field.name) return &field;
  return nullptr;
}

// The file the table makes of a document's settings (`devmode`), the printer part's options and
// the model's document part (`part`; its areas are zero without one). An area the table names
// wrongly fails the test.
std::vector<BYTE> ExportOf(const std::vector<ExportArea>& table, const std::string& devmode,
                           const std::vector<BYTE>& printerPart, const std::vector<BYTE>& part) {
  std::vector<BYTE> file;
  for (const ExportArea& area : table) {
    EXPECT_EQ(area.offset, file.size()) << area.what;
    std::vector<BYTE> bytes(area.size, 0);
    std::istringstream words(area.what);
    std::string word, name;
    words >> word >> name;
    auto copy = [&](const void* from) { memcpy(bytes.data(), from, area.size); };
    if (word == "zero") {
    } else if (word == "part") {
      size_t from = std::stoul(name);
      EXPECT_TRUE(part.empty() || from + area.size <= part.size()) << area.what;
      if (from + area.size <= part.size()) copy(part.data() + from);
    } else if (word == "=") {
      LONG number = std::stol(name);
      copy(&number);
    } else if (word.front() == '"') {
      EXPECT_EQ(word.size(), area.size + 2) << area.what;
      memcpy(bytes.data(), word.data() + 1, std::min(area.size, word.size() - 2));
    } else if (word == "printer") {
      const SettingsFieldDefinition* field = FindField(kInPrinterPart, name);
      EXPECT_TRUE(field && field->size == area.size &&
                  field->offset + area.size <= printerPart.size())
          << area.what;
      if (field && field->offset + area.size <= printerPart.size())
        copy(printerPart.data() + field->offset);
    } else if (word == "text") {
      // The text to its end, within the file's room; the rest stays zero.
      const SettingsFieldDefinition* field = FindField(kInDevmodeRegion, name);
      EXPECT_TRUE(field && field->defaultValue.textAreaFields) << area.what;
      if (field) {
        size_t room = std::min<size_t>(area.size, field->defaultValue.textAreaFields * 4u);
        const char* text = devmode.data() + field->offset;
        for (size_t i = 0; i + 1 < room && (text[i] || text[i + 1]); i += 2) {
          bytes[i] = BYTE(text[i]);
          bytes[i + 1] = BYTE(text[i + 1]);
        }
      }
    } else {
      const SettingsFieldDefinition* field = FindField(kInDevmodeRegion, word);
      EXPECT_TRUE(field && field->size == area.size) << area.what;
      if (field && field->offset + area.size <= devmode.size())
        copy(devmode.data() + field->offset);
    }
    file.insert(file.end(), bytes.begin(), bytes.end());
  }
  EXPECT_EQ(file.size(), kExportFileSize);
  return file;
}

// The printer part the printer's sheets start from: the one stored in its printer data, else
// the model's defaults.
std::vector<BYTE> PrinterPartOf(const char16_t* name) {
  std::vector<BYTE> part(kDefaultPrinterPart.begin(), kDefaultPrinterPart.end());
  HANDLE printer = nullptr;
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ACCESS_USE};
  if (!OpenPrinterW(const_cast<LPWSTR>(name), &printer, &defaults)) {
    ADD_FAILURE() << "the printer cannot be opened";
    return part;
  }
  DWORD size = 0;
  if (ReadChunkedPrinterData(printer, &size, nullptr, 0)) {
    std::vector<BYTE> stored(size);
    if (ReadChunkedPrinterData(printer, nullptr, stored.data(), size)) part = stored;
  }
  ClosePrinter(printer);
  return part;
}

// The table over the DEVMODE a document sheet gave back, whose page-list add-on's part follows
// the model's settings (it is the set's first add-on), and over the printer's options.
std::vector<BYTE> ExportOfSheet(const std::vector<ExportArea>& table, const std::string& devmode) {
  EXPECT_EQ(devmode.size(), kModelDevmodeSize + page_list_add_on::kDocumentPartBytes + 28);
  if (devmode.size() < kModelDevmodeSize + page_list_add_on::kDocumentPartBytes) return {};
  std::vector<BYTE> part(devmode.begin() + kModelDevmodeSize,
                         devmode.begin() + kModelDevmodeSize +
                             page_list_add_on::kDocumentPartBytes);
  return ExportOf(table, devmode, PrinterPartOf(u"Tavelle 45 PCL 5e"), part);
}

// The saved file against the table's, area by area so that a difference names its field; the
// areas at `others` hold what the test says of them instead.
void ExpectAreas(const std::vector<ExportArea>& table, const std::string& saved,
                 const std::vector<BYTE>& expected, std::vector<size_t> others = {}) {
  ASSERT_EQ(saved.size(), kExportFileSize);
  ASSERT_EQ(expected.size(), kExportFileSize);
  for (const ExportArea& area : table)
    if (std::find(others.begin(), others.end(), area.offset) == others.end())
      EXPECT_EQ(saved.substr(area.offset, area.size),
                std::string(reinterpret_cast<const char*>(expected.data()) + area.offset,
                            area.size))
          << area.offset << " " << area.what;
}

class ModelSheet : public ::testing::Test {
 protected:
  // The stand-ins of the page-list add-on and of the job-control module are in the root before
  // the printer is added, so that the printer's DEVMODE has the add-on's part.
  void SetUp() override {
    root_ = platform::RootDirectory();
    out_ = root_ + "/out";
    ASSERT_EQ(system(("mkdir -p " + ShellQuoted(out_)).c_str()), 0);
    for (const char16_t* path :
         {page_list_add_on::kModulePath, job_control_stand_in::kModulePath}) {
      std::string module = platform::testing::HostPathOf(path);
      ASSERT_EQ(system(("mkdir -p " + ShellQuoted(module.substr(0, module.rfind('/')))).c_str()),
                0);
    }
    ASSERT_TRUE(page_list_add_on::Install(VELMAR_PAGE_LIST_ADD_ON_FIXTURE));
    ASSERT_TRUE(job_control_stand_in::Install(VELMAR_JOB_CONTROL_FIXTURE));
    std::string output;
    ASSERT_EQ(platform::testing::RunHostCommand(
                  ShellQuoted(VELMAR_INSTALL) + " --root " + ShellQuoted(root_) + " --printer " +
                      ShellQuoted(kPrinter) + " --model " + ShellQuoted(kPrinter),
                  &output),
              0)
        << output;
  }

  // The document sheet answered by `steps`, then OK; the tool's status, its output in *output.
  // `options` go to the tool too.
  int Run(const std::string& steps, std::string* output, const std::string& options = "") {
    std::string script = root_ + "/script.txt";
    std::ofstream(script) << steps;
    return platform::testing::RunHostCommand(
        ShellQuoted(VELMAR_PROPERTIES) + " --root " + ShellQuoted(root_) + " --printer " +
            ShellQuoted(kPrinter) + " --document --script " + ShellQuoted(script) +
            " --save-devmode " + ShellQuoted(root_ + "/sheet.dm") + options + " 2>&1",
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

  // The saved file: the whole record with its file header, and the table over the sheet's
  // settings but for the job type and the user ID, chosen after the save.
  std::string saved = ReadHostFile(platform::testing::HostPathOf(u"C:\\a.sav"));
  ASSERT_EQ(saved.size(), 1928u);
  EXPECT_EQ(saved.substr(0, 324), std::string(324, '\0'));
  EXPECT_EQ(saved.substr(324, 16), std::string("\x03\0\0\0\x20\0\0\0S#AV\x01\0\0\0", 16));
  std::string devmode = ReadHostFile(root_ + "/sheet.dm");
  std::vector<ExportArea> table = ReadExportTable();
  ExpectAreas(table, saved, ExportOfSheet(table, devmode), {604, 624});
  EXPECT_EQ(saved.substr(604, 4), std::string(4, '\0'));
  EXPECT_EQ(saved.substr(624, 20), std::string(20, '\0'));

  // The job's details are the sheet's: a locked job of the typed user ID and password.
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

// A sheet opened on a locked job whose details are invalid (no user ID) tells so only where the
// details are taken: the details button opens the dialog at once, OK there tells the user ID is
// missing, and the details typed then are taken. A change elsewhere on the page meanwhile tells
// nothing.
TEST_F(ModelSheet, InvalidDetailsAreToldAtTheDetailsDialogsOkAlone) {
  std::string output;
  ASSERT_EQ(Run("select 1020 1\n"
                "click 1013\n"
                "click 1\nanswer OK Avviso \"Inserire un [ID utente] valido.\"\n"
                "type 4503 abc123\ntype 4507 1234\nclick 1\n",
                &output, " --set JobType=2"),
            0)
      << output;
  EXPECT_EQ(output.find("left idle"), std::string::npos) << output;
  EXPECT_NE(output.find("DocumentPropertiesW: IDOK"), std::string::npos) << output;
  std::string devmode = ReadHostFile(root_ + "/sheet.dm");
  ASSERT_GE(devmode.size(), offsetof(CompleteDevmode, SecurePassword) + 10);
  const auto* settings = reinterpret_cast<const CompleteDevmode*>(devmode.data());
  EXPECT_EQ(settings->JobType, 2);
  EXPECT_EQ(settings->iOrientation, 1);
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(devmode.data() +
                                                             offsetof(CompleteDevmode, UserID))),
            u"abc123");
}

// The covers from the bypass tray (source 10 of the cover source lists) are a choice of the paper
// page: an application's front and back covers from it stay so through the sheet, and the
// page's front cover list shows it chosen.
TEST_F(ModelSheet, CoversFromTheBypassTrayAreKept) {
  const std::string picture = out_ + "/bypass-cover.png";
  std::string output;
  ASSERT_EQ(
      Run("sheet-tab \"Carta\"\nselect 2033 \"Copertina anteriore\"\npng \"" + picture + "\"\n",
          &output, " --set iPaperMode=3 --set PaperSource2=10 --set PaperSource3=10"),
      0)
      << output;
  EXPECT_EQ(output.find("left idle"), std::string::npos) << output;
  EXPECT_EQ(output.find("PaperSource"), std::string::npos) << output;
  std::string devmode = ReadHostFile(root_ + "/sheet.dm");
  ASSERT_GE(devmode.size(), offsetof(CompleteDevmode, PaperSource3) + sizeof(LONG));
  const auto* settings = reinterpret_cast<const CompleteDevmode*>(devmode.data());
  EXPECT_EQ(settings->iPaperMode, 3);
  EXPECT_EQ(settings->PaperSource2, 10);
  EXPECT_EQ(settings->PaperSource3, 10);
  platform::testing::PngImage image;
  ASSERT_TRUE(platform::testing::ReadPng(picture, &image));
  EXPECT_GT(image.width, 250);
}

// Saved last, after settings of the application's own and pages of Tray 2 typed on the paper
// page, the file holds what the sheet gives back: its fields, its texts and the page-list
// add-on's lists.
TEST_F(ModelSheet, ASavedFileIsTheExportTableOfTheSheetsSettings) {
  std::string output;
  ASSERT_EQ(Run("sheet-tab \"Carta\"\n"
                "select 2026 \"Pagine definite dall'utente\"\n"
                "click 1\n"  // the warning about the mode
                "select 2104 \"Vassoio 2\"\n"
                "type 2111 \"1, 3 - 5\"\n"
                "click 2113\n"
                "sheet-tab 0\n"
                "click 1004\nanswer-file \"C:\\\\b.sav\"\n",
                &output,
                " --set UserID=ab12 --set OwnerID=Rossi --set iPaperDest=2 --set MediaType=3"
                " --set TabPosition=1"),
            0)
      << output;
  EXPECT_EQ(output.find("unscripted"), std::string::npos) << output;
  EXPECT_NE(output.find("DocumentPropertiesW: IDOK"), std::string::npos) << output;
  std::string devmode = ReadHostFile(root_ + "/sheet.dm");
  std::string saved = ReadHostFile(platform::testing::HostPathOf(u"C:\\b.sav"));
  std::vector<ExportArea> table = ReadExportTable();
  ExpectAreas(table, saved, ExportOfSheet(table, devmode));
  // What the settings given made of it: the texts and the numbers where the table puts them.
  EXPECT_EQ(saved.substr(624, 10), std::string("a\0b\0"
                                               "1\0"
                                               "2\0\0\0",
                                               10));
  EXPECT_EQ(saved.substr(680, 12), std::string("R\0o\0s\0s\0i\0\0\0", 12));
  EXPECT_EQ(saved.substr(396, 4), std::string("\2\0\0\0", 4));
  EXPECT_EQ(saved.substr(488, 4), std::string("\3\0\0\0", 4));
  EXPECT_EQ(saved.substr(736, 4), std::string("\1\0\0\0", 4));
  EXPECT_EQ(saved.substr(556, 4), std::string("\x09\0\0\0", 4));
  // Tray 2's list (the second of the seven): three entries, page 1 and the range 3-5.
  EXPECT_EQ(saved.substr(804 + 34 + 96, 2), std::string("\3\0", 2));
  EXPECT_EQ(saved.substr(804 + 34 + 96 + 4, 6), std::string("\1\0\3\0\5\x80", 6));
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
