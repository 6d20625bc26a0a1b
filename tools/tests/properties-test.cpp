// The properties tool end to end, on the test's own root with a printer "Fixture" whose interface
// DLL is the printer UI fixture: its document sheet answered by a script, the sheet's page
// visited and pictured, and what changed printed exactly; its printer sheet with the printer
// data it changed; and a sheet cancelled.
#include <gtest/gtest.h>
#include <windows.h>
#include <winspool.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include <platform/root.h>
#include <platform/testing-png.h>
#include <platform/testing-spooler.h>
#include <platform/testing.h>

namespace {

using platform::testing::ShellQuoted;

class PropertiesTool : public ::testing::Test {
 protected:
  void SetUp() override {
    spooler_tests::AddTestDriver(u"Printer UI Fixture", u"PrinterUiFixture.DLL");
    ASSERT_EQ(platform::AddFilePort(spooler_tests::kPortName, spooler_tests::PortFile()),
              DWORD(ERROR_SUCCESS));
    spooler_tests::AddPrinterOnDriver(u"Fixture", u"Printer UI Fixture");
    work_ = platform::RootDirectory() + "/properties";
    ASSERT_EQ(system(("mkdir -p " + ShellQuoted(work_)).c_str()), 0);
  }

  // The tool on this root with a script of `steps`; its exit status, its output in *output.
  int Run(const std::string& options, const std::string& steps, std::string* output) {
    std::string script = work_ + "/script.txt";
    std::ofstream(script) << steps;
    return platform::testing::RunHostCommand(
        ShellQuoted(VELMAR_PROPERTIES) + " --root " + ShellQuoted(platform::RootDirectory()) +
            " --printer Fixture " + options + " --script " + ShellQuoted(script),
        output);
  }

  std::string work_;
};

// A printer the root does not have is refused with the names of those it has, and none is
// added under that name.
TEST_F(PropertiesTool, APrinterThatDoesNotExistIsRefusedWithThePrintersThereAre) {
  std::string output;
  EXPECT_EQ(platform::testing::RunHostCommand(ShellQuoted(VELMAR_PROPERTIES) + " --root " +
                                                  ShellQuoted(platform::RootDirectory()) +
                                                  " --printer Nowhere --document",
                                              &output),
            1);
  EXPECT_NE(output.find("velmar-properties: the root has no printer \"Nowhere\" (its printers: "),
            std::string::npos)
      << output;
  EXPECT_NE(output.find("\"Fixture\""), std::string::npos) << output;
  EXPECT_NE(output.find("./velmar install"), std::string::npos) << output;
  EXPECT_EQ(output.find("error "), std::string::npos) << output;
  HANDLE printer = nullptr;
  EXPECT_FALSE(OpenPrinterW(const_cast<LPWSTR>(u"Nowhere"), &printer, nullptr));
}

TEST_F(PropertiesTool, ADocumentSheetAnsweredByScriptPrintsWhatChanged) {
  std::string pictures = work_ + "/out/props", output;
  ASSERT_EQ(Run("--document --png-dir " + ShellQuoted(pictures), "click 1002\n", &output), 0)
      << output;
  EXPECT_EQ(output,
            "page 1: Layout\n"
            "DocumentPropertiesW: IDOK\n"
            "dmOrientation: 1 -> 2\n"
            "private bytes 7-7: 01 -> 02\n");
  platform::testing::PngImage page;
  ASSERT_TRUE(platform::testing::ReadPng(pictures + "/page-1.png", &page));
  EXPECT_GT(page.width, 300);
  EXPECT_GT(page.height, 200);
  // The picture shows the script's choice: the Landscape button's dot, not Portrait's.
  const RECT portrait{30, 82, 48, 100}, landscape{30, 103, 48, 121};
  EXPECT_GT(page.Count(landscape, RGB(0, 0, 0)), page.Count(portrait, RGB(0, 0, 0)) + 8);
}

TEST_F(PropertiesTool, APrinterSheetPrintsThePrinterDataItChanged) {
  std::string output;
  ASSERT_EQ(Run("--printer-sheet", "click 1003\n", &output), 0) << output;
  EXPECT_EQ(output,
            "page 1: Device Settings\n"
            "PrinterProperties: TRUE\n"
            "printer data DuplexUnit: (none) -> 1\n");
}

TEST_F(PropertiesTool, CancelChangesNothing) {
  std::string output;
  ASSERT_EQ(Run("--document --cancel", "click 1002\n", &output), 0) << output;
  EXPECT_EQ(output,
            "page 1: Layout\n"
            "DocumentPropertiesW: IDCANCEL\n");
}

TEST_F(PropertiesTool, AScriptThatClosesTheSheetSkipsTheVisit) {
  std::string output;
  ASSERT_EQ(Run("--document", "click 1002\nsheet ok\n", &output), 0) << output;
  EXPECT_EQ(output,
            "DocumentPropertiesW: IDOK\n"
            "dmOrientation: 1 -> 2\n"
            "private bytes 7-7: 01 -> 02\n");
}

TEST_F(PropertiesTool, TheSheetsDevmodeIsSavedAfterOkOnly) {
  std::string saved = work_ + "/saved.devmode", output;
  ASSERT_EQ(
      Run("--document --save-devmode " + ShellQuoted(saved), "click 1002\nsheet ok\n", &output), 0)
      << output;
  std::string bytes = platform::testing::ReadHostFile(saved);
  ASSERT_GE(bytes.size(), sizeof(DEVMODEW));
  DEVMODEW devMode;
  memcpy(&devMode, bytes.data(), sizeof devMode);
  EXPECT_EQ(bytes.size(), size_t(devMode.dmSize) + devMode.dmDriverExtra);
  EXPECT_EQ(devMode.dmOrientation, 2);  // the script's choice
  EXPECT_NE(output.find("DEVMODE saved: " + std::to_string(bytes.size()) + " bytes in " + saved),
            std::string::npos)
      << output;
  // A cancelled sheet saves nothing, and says so; a printer sheet has no DEVMODE to save.
  std::remove(saved.c_str());
  EXPECT_EQ(Run("--document --cancel --save-devmode " + ShellQuoted(saved), "", &output), 1);
  EXPECT_NE(output.find("not written"), std::string::npos) << output;
  EXPECT_TRUE(platform::testing::ReadHostFile(saved).empty());
  EXPECT_EQ(Run("--printer-sheet --save-devmode " + ShellQuoted(saved), "", &output), 2);
}

}  // namespace
