// A setting chosen on the model's document sheet, as a user chooses it, prints as the print
// command's matching option does: the sheet answered by a script through the properties tool,
// its DEVMODE saved and printed with --devmode, the port bytes compared with those of the print
// with the option. The job type and the watermark, which the sheet alone or the list file give,
// are checked in what reaches the port, and so are the finishing choices with the finisher and
// punch unit the printer's stored options name. The sheet's first page in its picture: nothing
// drawn at its origin, where the template keeps the controls that only the model's rules show.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include <winspool.h>

#include <platform/root.h>
#include <platform/testing-png.h>
#include <platform/testing.h>

#include "settings/settings-field-list.h"
#include "settings/storage.h"
#include "shared/complete-devmode.h"
#include "tools/driver-set.h"
#include "tools/tests/print-run.h"

namespace {

using platform::testing::ReadHostFile;
using platform::testing::ShellQuoted;
using print_tests::RunPrint;
using print_tests::WriteFile;

constexpr char16_t kListFile[] = u"C:\\Documents and Settings\\User\\My Documents\\KRWATER.INI";
constexpr char16_t kWatermarkEntry[] = u"0,0,128,128,128,450,700,0,0,96,Arial,CONFIDENTIAL";

// The copies box holds "1": the script selects its text before typing over it.
#define TYPE_COPIES(n) "click 1015\nkey end\nkey shift+home\ntype " n "\n"

struct SheetRow {
  const char* name;
  const char* script;                // the steps before "sheet ok"
  std::vector<std::string> options;  // the print command's matching options
  // What the sheet sets beside the option, as a line of the option print's port bytes and the
  // line the sheet's print has in its place; empty when the bytes are equal as they stand.
  std::string optionLine, sheetLine;
};

const SheetRow kRows[] = {
    {"A4", "sheet-tab \"Carta\"\nselect 2006 \"A4\"\n", {"--paper", "A4"}},
    {"Landscape", "select 1020 \"Orizzontale\"\n", {"--orientation", "landscape"}},
    {"ThreeCopies", TYPE_COPIES("3"), {"--copies", "3"}},
    {"LongEdgeDuplex", "select 1036 1\n", {"--duplex", "long"}},
    {"Booklet", "select 1036 3\n", {"--booklet"}},
    {"FourPerSheet", "select 1024 \"4 pagine per foglio\"\n", {"--pages-per-sheet", "4"}},
    // At 300 dpi the page turns edge smoothing on and disables its buttons; an application
    // asking for 300 dpi leaves the printer's choice.
    {"Resolution300",
     "sheet-tab \"Qualità di stampa\"\nselect 3002 \"300 dpi\"\n",
     {"--resolution", "300"},
     "@PJL SET SMOOTHING=OFF\r\n",
     "@PJL SET SMOOTHING=ON\r\n"},
    {"Watermark", "sheet-tab \"Timbri\"\nselect 19013 1\n", {"--watermark", "1"}},
    // The medium's name is the medium the printer is told: labels are the printer's medium 11.
    {"Labels", "sheet-tab \"Carta\"\nselect 2146 \"Etichette\"\n", {"--set", "MediaType=11"}},
};

// A row by its name, in the test's name as ctest lists it.
void PrintTo(const SheetRow& row, std::ostream* out) { *out << row.name; }

size_t Count(const std::string& text, const std::string& what) {
  size_t count = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

class SheetPrint : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = platform::RootDirectory();
    notes_ = root_ + "/notes.txt";
    WriteFile(notes_, "Riunione di lunedi.\fSeconda pagina.\n");
    // The first print installs the driver set and adds the model's printer the sheet is of.
    std::string errors;
    ASSERT_EQ(Print("plain", {}, &errors), 0) << errors;
    ASSERT_TRUE(
        WritePrivateProfileStringW(tools::kModelNames[0], u"Item1", kWatermarkEntry, kListFile));
  }

  // The document sheet answered by `steps` then OK, its DEVMODE saved in NAME.dm; the tool's
  // further `arguments` after the others. What the tool said.
  std::string SaveSheetDevmode(const std::string& name, const std::string& steps,
                               const std::vector<std::string>& arguments = {}) {
    std::string script = root_ + "/" + name + ".script", output;
    WriteFile(script, steps + "sheet ok\n");
    std::string command =
        ShellQuoted(VELMAR_PROPERTIES) + " --root " + ShellQuoted(root_) + " --printer " +
        ShellQuoted(platform::testing::Narrow(tools::kModelNames[0])) + " --document --script " +
        ShellQuoted(script) + " --save-devmode " + ShellQuoted(root_ + "/" + name + ".dm");
    for (const std::string& argument : arguments) command += " " + ShellQuoted(argument);
    EXPECT_EQ(platform::testing::RunHostCommand(command, &output), 0) << output;
    EXPECT_NE(output.find("DocumentPropertiesW: IDOK\n"), std::string::npos) << output;
    return output;
  }

  // The notes printed with `options` into NAME.prn.
  int Print(const std::string& name, std::vector<std::string> options, std::string* errors) {
    options.insert(options.begin(), {notes_, "--root", root_, "-o", Port(name)});
    return RunPrint(options, errors);
  }

  std::string Port(const std::string& name) const { return root_ + "/" + name + ".prn"; }

  std::string root_, notes_;
};

class SheetSetting : public SheetPrint, public ::testing::WithParamInterface<SheetRow> {};

TEST_P(SheetSetting, PrintsAsThePrintCommandsOption) {
  const SheetRow& row = GetParam();
  const std::string sheet = std::string(row.name) + "-sheet", option = row.name;
  SaveSheetDevmode(row.name, row.script);
  std::string errors;
  ASSERT_EQ(Print(sheet, {"--devmode", root_ + "/" + row.name + ".dm"}, &errors), 0) << errors;
  ASSERT_EQ(Print(option, row.options, &errors), 0) << errors;
  std::string expected = ReadHostFile(Port(option));
  if (!row.optionLine.empty()) {
    size_t at = expected.find(row.optionLine);
    ASSERT_NE(at, std::string::npos);
    expected.replace(at, row.optionLine.size(), row.sheetLine);
  }
  const std::string printed = ReadHostFile(Port(sheet));
  EXPECT_NE(printed, ReadHostFile(Port("plain")));
  EXPECT_TRUE(printed == expected) << "the sheet's print differs from the print with the option";
}

INSTANTIATE_TEST_SUITE_P(Rows, SheetSetting, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<SheetRow>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(SheetPrint, AFilebayJobOfThreeCopiesPrintsEachPageOnceOneSided) {
  SaveSheetDevmode("filebay", "select 1008 \"Filebay\"\n" TYPE_COPIES("3"));
  std::string errors;
  ASSERT_EQ(Print("filebay", {"--devmode", root_ + "/filebay.dm"}, &errors), 0) << errors;
  const std::string port = ReadHostFile(Port("filebay"));
  // A stored document is sent once: one copy of each of the two pages.
  EXPECT_EQ(Count(port, "\x1b&l1X"), 2u);
  EXPECT_EQ(Count(port, "\x1b&l3X"), 0u);
  EXPECT_EQ(Count(port, "@PJL SET DUPLEX=OFF\r\n"), 1u);
}

// The copies field counts from 1: two clicks on the upper half of its spinner make 3 copies, which
// print as the print command's --copies 3 does, on each page or, collated, as the job's quantity.
TEST_F(SheetPrint, TwoClicksOnTheCopiesSpinnerPrintThreeCopies) {
  const struct {
    const char* name;
    const char* script;
    std::vector<std::string> options;
    const char* printed;
  } cases[] = {
      {"SpinnerCopies", "click 1016\nclick 1016\n", {"--copies", "3"}, "\x1b&l3X"},
      {"SpinnerCollated",
       "click 1016\nclick 1016\nselect 1048 \"Attivata\"\n",
       {"--copies", "3", "--collate"},
       "@PJL SET QTY=3\r\n"},
  };
  for (const auto& test : cases) {
    SaveSheetDevmode(test.name, test.script);
    std::string errors, sheet = std::string(test.name) + "-sheet";
    ASSERT_EQ(Print(sheet, {"--devmode", root_ + "/" + test.name + ".dm"}, &errors), 0) << errors;
    ASSERT_EQ(Print(test.name, test.options, &errors), 0) << errors;
    const std::string printed = ReadHostFile(Port(sheet));
    EXPECT_NE(printed.find(test.printed), std::string::npos) << test.name;
    EXPECT_TRUE(printed == ReadHostFile(Port(test.name)))
        << test.name << ": the sheet's print differs from the print with the options";
  }
}

// The settings page keeps check boxes, a button, an edit and a spinner at its origin, 1 x 1 unit
// each, out of sight until a rule of the model shows one: the page's picture has nothing there
// but the page's face, where a visible check box would leave the left edge of its square.
TEST_F(SheetPrint, TheSettingsPageShowsNothingOfItsHiddenControlsAtItsOrigin) {
  std::string pictures = root_ + "/pictures", output;
  ASSERT_EQ(system(("mkdir -p " + ShellQuoted(pictures)).c_str()), 0);
  ASSERT_EQ(platform::testing::RunHostCommand(
                ShellQuoted(VELMAR_PROPERTIES) + " --root " + ShellQuoted(root_) + " --printer " +
                    ShellQuoted(platform::testing::Narrow(tools::kModelNames[0])) +
                    " --document --cancel --png-dir " + ShellQuoted(pictures),
                &output),
            0)
      << output;
  platform::testing::PngImage page;
  ASSERT_TRUE(platform::testing::ReadPng(pictures + "/page-1.png", &page)) << output;
  // The page's origin lies at (13, 52) of the sheet's picture, inside the tab control's body
  // (whose left edges stand at x = 1 and 9), below the tab row.
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  const RECT origin = {10, 46, 40, 60};
  EXPECT_EQ(page.Count(origin, face), (origin.right - origin.left) * (origin.bottom - origin.top));
}

// The finishing lists store what the printer is told: the punch list offers the holes of the
// punch unit the printer has, each on three edges, and prints the punch command with the unit's
// hole kind; the staple list's two staples on the left are the printer's. Each prints as the
// print command's --set of the same choice does.
TEST_F(SheetPrint, FinishingChoicesPrintWhatTheyName) {
  const struct {
    const char* name;
    LONG unit;
    int list;
    const char* setting;
    const char* choice;
    const char* printed;
  } cases[] = {
      {"ThreeHoles", 1, 1059, "iPunch", "3 fori a sinistra",
       "@PJL SET PUNCH=LEFTPORT\r\n@PJL SET PUNCHHOLE=US3\r\n"},
      {"TwoHolesOfTheSameUnit", 1, 1059, "iPunch", "2 fori a destra",
       "@PJL SET PUNCH=RIGHTPORT\r\n@PJL SET PUNCHHOLE=US2\r\n"},
      {"FourHoles", 2, 1059, "iPunch", "4 fori a destra",
       "@PJL SET PUNCH=RIGHTPORT\r\n@PJL SET PUNCHHOLE=EU4\r\n"},
      {"TwoHoles", 2, 1059, "iPunch", "2 fori in alto",
       "@PJL SET PUNCH=TOPPORT\r\n@PJL SET PUNCHHOLE=JP2\r\n"},
      {"FourHoleUnit", 5, 1059, "iPunch", "4 fori in alto",
       "@PJL SET PUNCH=TOPPORT\r\n@PJL SET PUNCHHOLE=NEU4\r\n"},
      {"TwoStaples", 0, 1054, "iStaple", "Due punti a sinistra", "@PJL SET STAPLE=LEFT2PORT\r\n"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    // The printer's finisher with the punch unit, in its stored printer part.
    HANDLE printer = nullptr;
    PRINTER_DEFAULTSW access{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(tools::kModelNames[0]), &printer, &access));
    std::vector<BYTE> part(kDefaultPrinterPart.begin(), kDefaultPrinterPart.end());
    DWORD size = 0;
    if (ReadChunkedPrinterData(printer, &size, nullptr, 0) && size >= part.size()) {
      part.resize(size);
      ASSERT_TRUE(ReadChunkedPrinterData(printer, nullptr, part.data(), size));
    }
    auto* options = reinterpret_cast<PrinterSettings*>(part.data());
    options->OptFinisherAFE = 1;
    options->PunchUnit = test.unit;
    ASSERT_TRUE(WriteChunkedPrinterData(printer, part.data(), DWORD(part.size())));
    ClosePrinter(printer);

    SaveSheetDevmode(test.name,
                     "select " + std::to_string(test.list) + " \"" + test.choice + "\"\n");
    std::string errors, sheet = std::string(test.name) + "-sheet";
    ASSERT_EQ(Print(sheet, {"--devmode", root_ + "/" + test.name + ".dm"}, &errors), 0) << errors;
    ASSERT_EQ(Print(test.name, {"--set", std::string(test.setting) + "=" + test.choice}, &errors),
              0)
        << errors;
    const std::string printed = ReadHostFile(Port(sheet));
    EXPECT_EQ(Count(printed, test.printed), 1u);
    EXPECT_EQ(Count(printed, "@PJL SET PUNCHHOLE="), test.unit ? 1u : 0u);
    EXPECT_TRUE(printed == ReadHostFile(Port(test.name)))
        << "the sheet's print differs from the print with the choice set";
  }
}

// Fields set by name in the DEVMODE the sheet is given come back through its OK as the sheet's
// own choices do: four pages per sheet print as the print command's option, and a copy count
// past the model's limit is told with what it became and printed so.
TEST_F(SheetPrint, FieldsSetByNameComeBackThroughTheSheetAndPrint) {
  std::string told = SaveSheetDevmode(
      "set", "", {"--set", "iMultiImage=4 pagine per foglio", "--set", "dmCopies=30000"});
  EXPECT_NE(told.find("dmCopies=30000 became 9999 by the printer's rules"), std::string::npos)
      << told;
  std::string errors;
  ASSERT_EQ(Print("set", {"--devmode", root_ + "/set.dm"}, &errors), 0) << errors;
  ASSERT_EQ(Print("set-options", {"--pages-per-sheet", "4", "--copies", "9999"}, &errors), 0)
      << errors;
  const std::string printed = ReadHostFile(Port("set"));
  EXPECT_NE(printed.find("\x1b&l9999X"), std::string::npos);
  EXPECT_TRUE(printed == ReadHostFile(Port("set-options")))
      << "the sheet's print differs from the print with the options";

  // A name the DEVMODE has not is refused before the sheet shows.
  std::string output;
  EXPECT_EQ(platform::testing::RunHostCommand(
                ShellQuoted(VELMAR_PROPERTIES) + " --root " + ShellQuoted(root_) + " --printer " +
                    ShellQuoted(platform::testing::Narrow(tools::kModelNames[0])) +
                    " --set iCopie=2",
                &output),
            2);
  EXPECT_NE(output.find("no setting iCopie in the DEVMODE; the nearest names are iCopies"),
            std::string::npos)
      << output;
  EXPECT_EQ(output.find("DocumentPropertiesW"), std::string::npos) << output;
}

}  // namespace
