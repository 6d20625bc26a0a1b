// The administrator's limitation dialog end to end through the properties tool: the test holds the
// lock editor's mutex on the root, as the editor does while it runs, and the printer sheet's
// advanced page opens the limitation dialog, whose OK writes the duplex lock; the printer data are
// then read back through the registry tool as a checker reads them. A user who may not administer
// the printer goes through the same script and the printer data stay as they were.
#include <gtest/gtest.h>
#include <windows.h>
#include <winspool.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include <platform/root-settings.h>
#include <platform/root.h>
#include <platform/testing-png.h>
#include <platform/testing.h>

namespace {

using platform::testing::ShellQuoted;

constexpr char kPrinter[] = "Limiti Desk";
constexpr char16_t kPrinterName[] = u"Limiti Desk";

class LockProperties : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = platform::RootDirectory();
    pictures_ = root_ + "/pictures";
    ASSERT_EQ(system(("mkdir -p " + ShellQuoted(pictures_)).c_str()), 0);
    std::string output;
    ASSERT_EQ(platform::testing::RunHostCommand(
                  ShellQuoted(VELMAR_INSTALL) + " --root " + ShellQuoted(root_) + " --printer " +
                      ShellQuoted(kPrinter) + " --model 'Tavelle 40 PCL 5e'",
                  &output),
              0)
        << output;
    // The user's remembered job type and tray differ from the editor's.
    Store(u"LimitationFlag", 0x0012A003);
    Store(u"LimitationFlagNoEditor", 0x00400005);
    Store(u"LockDuplex", 0);
  }
  void TearDown() override {
    if (editor_) CloseHandle(editor_);
  }

  void Store(LPCWSTR name, DWORD value) {
    HANDLE printer = nullptr;
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(kPrinterName), &printer, &defaults));
    EXPECT_EQ(SetPrinterDataW(printer, const_cast<LPWSTR>(name), REG_DWORD,
                              reinterpret_cast<LPBYTE>(&value), sizeof value),
              DWORD(ERROR_SUCCESS));
    ClosePrinter(printer);
  }

  // The printer sheet: the advanced page's limitation button, the duplex lock ticked, OK, OK; the
  // tool's status, its output in *output, the pictures of the page and the dialog named `name`.
  int RunSheet(const std::string& name, std::string* output) {
    std::string picture = pictures_ + "/" + name;
    std::string script = root_ + "/locks.txt";
    std::ofstream(script) << "sheet-tab \"Opzioni avanzate\"\n"
                             "png \""
                          << picture << "-page.png"
                          << "\"\n"
                             "click 6011\n"
                             "png \""
                          << picture << "-dialog.png"
                          << "\"\n"
                             "click 15510\n"
                             "click 1\n"
                             "sheet ok\n";
    return platform::testing::RunHostCommand(
        ShellQuoted(VELMAR_PROPERTIES) + " --root " + ShellQuoted(root_) + " --printer " +
            ShellQuoted(kPrinter) + " --printer-sheet --script " + ShellQuoted(script) + " 2>&1",
        output);
  }

  // The printer's data as the registry tool lists them.
  std::string Listed() {
    std::string output;
    EXPECT_EQ(platform::testing::RunHostCommand(
                  ShellQuoted(VELMAR_INSPECT) + " registry --root " + ShellQuoted(root_) +
                      " 'HKLM\\SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\" + kPrinter +
                      "\\PrinterDriverData'",
                  &output),
              0)
        << output;
    return output;
  }

  std::string root_, pictures_;
  HANDLE editor_ = nullptr;
};

// One value's line of the registry tool's listing, or "" when it lists none.
std::string ValueLine(const std::string& listing, const std::string& name) {
  size_t at = listing.find("\n  " + name + " = ");
  if (at == std::string::npos) return "";
  return listing.substr(at + 1, listing.find('\n', at + 1) - at - 1);
}

TEST_F(LockProperties, TheAdministratorsLimitationDialogWritesTheLocksWhileTheEditorRuns) {
  editor_ = CreateMutexW(nullptr, FALSE, u"QDrvLockFlag");
  ASSERT_NE(editor_, nullptr);
  std::string output;
  ASSERT_EQ(RunSheet("administrator", &output), 0) << output;
  EXPECT_NE(output.find("PrinterProperties: TRUE\n"), std::string::npos) << output;
  std::string listing = Listed();
  // The advanced page's start merged the user's job type (5) and tray (4) into the editor's
  // value, keeping its duplex lock index (0xA) and the other bits; OK wrote the duplex lock.
  EXPECT_NE(ValueLine(listing, "LimitationFlag").find("REG_DWORD 0x0042a005"), std::string::npos)
      << listing;
  EXPECT_NE(ValueLine(listing, "LockDuplex").find("REG_DWORD 0x00000001"), std::string::npos)
      << listing;
  EXPECT_NE(ValueLine(listing, "LimitationFlagNoEditor").find("REG_DWORD 0x00400005"),
            std::string::npos)
      << listing;
  platform::testing::PngImage dialog;
  ASSERT_TRUE(platform::testing::ReadPng(pictures_ + "/administrator-dialog.png", &dialog));
  EXPECT_GT(dialog.height, 300);
}

TEST_F(LockProperties, AUserWhoMayNotAdministerThePrinterWritesNothing) {
  editor_ = CreateMutexW(nullptr, FALSE, u"QDrvLockFlag");
  ASSERT_NE(editor_, nullptr);
  ASSERT_TRUE(platform::SetRootSetting("AdministeredPrinters", u"Altra"));
  // The user's sheet is read-only: the limitation button opens no dialog, so the script's steps
  // in it cannot be done, and OK writes nothing.
  std::string output;
  EXPECT_NE(RunSheet("user", &output), 0) << output;
  EXPECT_NE(output.find("no control 15510"), std::string::npos) << output;
  EXPECT_EQ(output.find("printer data"), std::string::npos) << output;
  ASSERT_TRUE(platform::SetRootSetting("AdministeredPrinters", u"*"));
  std::string listing = Listed();
  EXPECT_NE(ValueLine(listing, "LimitationFlag").find("REG_DWORD 0x0012a003"), std::string::npos)
      << listing;
  EXPECT_NE(ValueLine(listing, "LockDuplex").find("REG_DWORD 0x00000000"), std::string::npos)
      << listing;
}

}  // namespace
