// The spooler's property-sheet calls on a printer whose interface DLL is the fixture: the size
// query, the settings without a sheet, the sheet through the common printer UI answered by
// script, and the failures of a missing DLL or export.
#include <gtest/gtest.h>
#include <windows.h>
#include <winspool.h>

#include <cstring>
#include <string>
#include <vector>

#include <platform/comctl.h>
#include <platform/root-settings.h>
#include <platform/testing-fixture-events.h>
#include <platform/testing-spooler.h>
#include <platform/text.h>
#include <platform/user.h>

#include "compstui/tests/fixtures/printer-ui-fixture.h"

namespace {

using platform::Utf8ToUtf16;

constexpr char16_t kPrinter[] = u"Fixture";
constexpr char16_t kDriver[] = u"Printer UI Fixture";
constexpr size_t kDevModeSize = sizeof(DEVMODEW) + 8;
const std::string kSizeQuery = "document plain mode=0 in=0 out=0 cbOut=0";

// A DEVMODE buffer of the fixture's size, filled with a pattern that shows what was written.
struct DevModeBuffer {
  DevModeBuffer() { memset(bytes, 0xAB, sizeof bytes); }
  DEVMODEW* get() { return reinterpret_cast<DEVMODEW*>(bytes); }
  bool Untouched() const {
    for (BYTE byte : bytes)
      if (byte != 0xAB) return false;
    return true;
  }
  alignas(DEVMODEW) BYTE bytes[kDevModeSize];
};

class SpoolerSheets : public ::testing::Test {
 protected:
  void SetUp() override {
    AddPrinterWithInterface(kPrinter, kDriver, u"PrinterUiFixture.DLL");
    printer_ = spooler_tests::OpenTestPrinter(kPrinter, PRINTER_ACCESS_USE);
    ASSERT_NE(printer_, nullptr);
    DeleteFileW(kFixtureEventsPath);
    platform::user::ClearScriptRecords();
    platform::comctl::ClearSheetNotifications();
  }
  void TearDown() override { ClosePrinter(printer_); }

  static void AddPrinterWithInterface(const char16_t* printer, const char16_t* driver,
                                      const char16_t* interfaceDll) {
    spooler_tests::AddTestDriver(driver, interfaceDll);
    platform::AddFilePort(spooler_tests::kPortName, spooler_tests::PortFile());
    spooler_tests::AddPrinterOnDriver(printer, driver);
  }

  // The printer's own settings, as the driver gives them without a sheet.
  DevModeBuffer Current() {
    DevModeBuffer current;
    EXPECT_EQ(DocumentPropertiesW(nullptr, printer_, const_cast<LPWSTR>(kPrinter), current.get(),
                                  nullptr, DM_OUT_BUFFER),
              IDOK);
    DeleteFileW(kFixtureEventsPath);
    return current;
  }

  LONG Prompt(const char* script, DEVMODEW* out, DEVMODEW* in) {
    std::string error;
    EXPECT_TRUE(platform::user::LoadScript(script, &error)) << error;
    return DocumentPropertiesW(nullptr, printer_, const_cast<LPWSTR>(kPrinter), out, in,
                               DM_IN_BUFFER | DM_IN_PROMPT | DM_OUT_BUFFER);
  }

  HANDLE printer_ = nullptr;
};

TEST_F(SpoolerSheets, ModeZeroGivesTheDriversSize) {
  EXPECT_EQ(DocumentPropertiesW(nullptr, printer_, const_cast<LPWSTR>(kPrinter), nullptr, nullptr,
                                0),
            LONG(kDevModeSize));
  EXPECT_EQ(FixtureEvents(), (std::vector<std::string>{kSizeQuery}));
}

TEST_F(SpoolerSheets, WithoutPromptTheDriverIsAskedPlainlyWithTheBuffersItsBitsName) {
  struct Case {
    DWORD mode;
    std::string event;
    bool written;
  };
  const Case cases[] = {
      {DM_IN_BUFFER | DM_OUT_BUFFER, "document plain mode=10 in=1 out=1 cbOut=228", true},
      {DM_OUT_BUFFER, "document plain mode=2 in=0 out=1 cbOut=228", true},
      {DM_IN_BUFFER, "document plain mode=8 in=1 out=0 cbOut=228", false},
      {DM_IN_BUFFER | DM_OUT_BUFFER | DM_UPDATE, "document plain mode=11 in=1 out=1 cbOut=228",
       true},
  };
  DevModeBuffer in = Current();
  in.get()->dmOrientation = DMORIENT_LANDSCAPE;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.event);
    DeleteFileW(kFixtureEventsPath);
    DevModeBuffer out;
    EXPECT_EQ(DocumentPropertiesW(nullptr, printer_, const_cast<LPWSTR>(kPrinter), out.get(),
                                  in.get(), c.mode),
              IDOK);
    EXPECT_EQ(FixtureEvents(), (std::vector<std::string>{kSizeQuery, c.event}));
    EXPECT_EQ(!out.Untouched(), c.written);
    if (c.written) {
      EXPECT_EQ(out.get()->dmOrientation,
                (c.mode & DM_IN_BUFFER) ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT);
    }
  }
  // No sheet was shown.
  EXPECT_TRUE(platform::comctl::SheetNotifications().empty());
  EXPECT_TRUE(platform::user::ShownModalWindows().empty());
}

TEST_F(SpoolerSheets, TheSheetsOkGivesIdokAndTheNewSettings) {
  DevModeBuffer in = Current();
  DevModeBuffer out;
  EXPECT_EQ(Prompt("click 1002\nsheet ok", out.get(), in.get()), IDOK);
  EXPECT_EQ(out.get()->dmOrientation, DMORIENT_LANDSCAPE);
  EXPECT_EQ(in.get()->dmOrientation, DMORIENT_PORTRAIT);
  const std::vector<std::string> expected = {
      kSizeQuery, "document INIT mode=14 in=1 out=1 cbOut=228",
      "document apply orientation=2 setresult=2",  // the driver's group and the spooler's
  };
  EXPECT_EQ(FixtureEvents(), expected);
  EXPECT_TRUE(platform::user::UnscriptedAnswers().empty());
}

TEST_F(SpoolerSheets, CancelGivesIdcancelAndLeavesTheOutputAlone) {
  DevModeBuffer in = Current();
  DevModeBuffer out;
  EXPECT_EQ(Prompt("click 1002\nsheet cancel", out.get(), in.get()), IDCANCEL);
  EXPECT_TRUE(out.Untouched());
}

TEST_F(SpoolerSheets, AdvancedDocumentPropertiesAnswersOneOnlyForOk) {
  DevModeBuffer in = Current();
  struct Case {
    const char* script;
    LONG answer;
  };
  for (const Case& c : {Case{"click 1002\nsheet ok", 1}, Case{"sheet cancel", 0}}) {
    SCOPED_TRACE(c.script);
    DevModeBuffer out;
    std::string error;
    ASSERT_TRUE(platform::user::LoadScript(c.script, &error)) << error;
    EXPECT_EQ(AdvancedDocumentPropertiesW(nullptr, printer_, const_cast<LPWSTR>(kPrinter),
                                          out.get(), in.get()),
              c.answer);
  }
}

DWORD DuplexUnit(HANDLE printer) {
  DWORD type = 0, value = 0, needed = 0;
  GetPrinterDataW(printer, const_cast<LPWSTR>(u"DuplexUnit"), &type,
                  reinterpret_cast<LPBYTE>(&value), sizeof value, &needed);
  return value;
}

TEST_F(SpoolerSheets, PrinterPropertiesTellsTheDriverWhetherTheUserMayChangeThePrinter) {
  struct Case {
    const char* administered;
    const char* script;
    std::vector<std::string> events;
    DWORD duplexUnit;
  };
  const Case cases[] = {
      {"*",
       "click 1003\nsheet ok",
       {"device INIT flags=0", "device apply duplex=1 written=1 setresult=2"},
       1},
      {"Other",
       "click 1003\nsheet ok",  // the box is disabled: the click changes nothing
       {"device INIT flags=1", "device apply duplex=0 written=0 setresult=2"},
       0},
      {"*", "sheet cancel", {"device INIT flags=0"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.administered) + " " + c.script);
    DeleteFileW(kFixtureEventsPath);
    HANDLE admin = spooler_tests::OpenTestPrinter(kPrinter, PRINTER_ALL_ACCESS);
    ASSERT_NE(admin, nullptr);
    DeletePrinterDataW(admin, const_cast<LPWSTR>(u"DuplexUnit"));
    ClosePrinter(admin);
    ASSERT_TRUE(platform::SetRootSetting("AdministeredPrinters", Utf8ToUtf16(c.administered)));
    // A user who administers the printer opens it so; the others may only use it.
    bool administers = std::string(c.administered) == "*";
    HANDLE printer = spooler_tests::OpenTestPrinter(kPrinter, administers ? PRINTER_ALL_ACCESS
                                                                          : PRINTER_ACCESS_USE);
    ASSERT_NE(printer, nullptr);
    std::string error;
    ASSERT_TRUE(platform::user::LoadScript(c.script, &error)) << error;
    EXPECT_TRUE(PrinterProperties(nullptr, printer));
    EXPECT_EQ(FixtureEvents(), c.events);
    EXPECT_EQ(DuplexUnit(printer), c.duplexUnit);
    ClosePrinter(printer);
    platform::SetRootSetting("AdministeredPrinters", u"*");
  }
}

TEST_F(SpoolerSheets, AMissingInterfaceDllOrExportFails) {
  struct Case {
    const char16_t* printer;
    const char16_t* driver;
    const char16_t* interfaceDll;
    DWORD error;
  };
  const Case cases[] = {
      {u"No Sheets", u"No Sheets Driver", u"PrinterUiNoSheets.DLL", ERROR_PROC_NOT_FOUND},
      {u"Missing", u"Missing Driver", u"Missing.DLL", ERROR_MOD_NOT_FOUND},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::testing::Narrow(c.printer));
    AddPrinterWithInterface(c.printer, c.driver, c.interfaceDll);
    HANDLE printer = spooler_tests::OpenTestPrinter(c.printer, PRINTER_ACCESS_USE);
    ASSERT_NE(printer, nullptr);
    DevModeBuffer out;
    SetLastError(0);
    EXPECT_EQ(DocumentPropertiesW(nullptr, printer, nullptr, out.get(), nullptr, DM_OUT_BUFFER),
              -1);
    EXPECT_EQ(GetLastError(), c.error);
    SetLastError(0);
    EXPECT_FALSE(PrinterProperties(nullptr, printer));
    EXPECT_EQ(GetLastError(), c.error);
    EXPECT_TRUE(out.Untouched());
    ClosePrinter(printer);
  }
  EXPECT_EQ(DocumentPropertiesW(nullptr, nullptr, nullptr, nullptr, nullptr, 0), -1);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(PrinterProperties(nullptr, nullptr));
}

}  // namespace
