// DeviceCapabilitiesW as an application calls it: the question reaches the printer's interface
// DLL with the printer's handle, the device name and a copy of the DEVMODE, and the DLL's answer
// comes back; printers, drivers and DLLs that cannot answer give -1.
#include <windows.h>
#include <winspool.h>

#include <cstring>
#include <string>
#include <vector>

#include <platform/testing-fixture-events.h>
#include <platform/testing-spooler.h>
using namespace spooler_tests;

namespace {

constexpr char16_t kPrinter[] = u"Capable Printer";
constexpr char16_t kCapableDriver[] = u"Capable Driver";

// The driver goes in before the printer that names it. The port must exist already, which SetUp
// takes care of for each test.
void AddPrinterWithDriver(const char16_t* printerName, const char16_t* driverName,
                          const char16_t* interfaceDll) {
  AddTestDriver(driverName, interfaceDll);
  AddPrinterOnDriver(printerName, driverName);
}

class DeviceCapabilitiesCall : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(platform::AddFilePort(kPortName, PortFile()), DWORD(ERROR_SUCCESS));
    AddPrinterWithDriver(kPrinter, kCapableDriver, u"SpoolerFixtureUI.DLL");
  }
};

// Walks one table of questions through the DLL and checks both the returned number and the event
// the DLL recorded for it.
TEST_F(DeviceCapabilitiesCall, TheQuestionReachesThePrintersInterfaceDll) {
  DEVMODEW devMode{};
  devMode.dmSize = sizeof devMode;
  devMode.dmFields = DM_COPIES;
  // Seven differs from the 1 that DC_COPIES gives without a DEVMODE, so an answer of 7 shows that
  // the DEVMODE's contents reached the DLL.
  devMode.dmCopies = 7;
  WORD papers[3] = {};
  // DC_BINNAMES fills 24 characters per bin, so this is room for the one bin the fixture reports.
  WCHAR binNames[24] = {};
  struct Case {
    WORD capability;
    void* output;
    const DEVMODEW* devMode;
    int expected;
    // The flags at the end say whether an output buffer and a DEVMODE were passed, not what they
    // held.
    const char* event;
  };
  // DC_PAPERS is asked twice, without and with a buffer, and gives the count 3 both times. DC_NUP
  // expects -1 together with an event: there the DLL was asked and gave that answer itself.
  const Case cases[] = {
      {DC_PAPERS, nullptr, nullptr, 3,
       "capability 2 device=Capable Printer printer=Capable Printer output=0 devmode=0"},
      {DC_PAPERS, papers, nullptr, 3,
       "capability 2 device=Capable Printer printer=Capable Printer output=1 devmode=0"},
      {DC_BINNAMES, binNames, nullptr, 1,
       "capability 12 device=Capable Printer printer=Capable Printer output=1 devmode=0"},
      {DC_COPIES, nullptr, &devMode, 7,
       "capability 18 device=Capable Printer printer=Capable Printer output=0 devmode=1"},
      {DC_COPIES, nullptr, nullptr, 1,
       "capability 18 device=Capable Printer printer=Capable Printer output=0 devmode=0"},
      {DC_NUP, nullptr, nullptr, -1,
       "capability 33 device=Capable Printer printer=Capable Printer output=0 devmode=0"},
  };
  std::vector<std::string> expectedEvents;
  for (const Case& c : cases) {
    EXPECT_EQ(DeviceCapabilitiesW(kPrinter, nullptr, c.capability, static_cast<LPWSTR>(c.output),
                                  c.devMode),
              c.expected)
        << c.event;
    expectedEvents.push_back(c.event);
  }
  // Comparing the whole list shows one event per call, in call order, and no extra calls of the
  // DLL.
  EXPECT_EQ(FixtureEvents(), expectedEvents);
  EXPECT_EQ(papers[0], DMPAPER_LETTER);
  EXPECT_EQ(papers[1], DMPAPER_A4);
  EXPECT_EQ(papers[2], 256);
  EXPECT_EQ(std::u16string(binNames), u"Fixture tray");
  // The caller's DEVMODE is the caller's: the driver was handed a copy.
  EXPECT_EQ(devMode.dmCopies, 7);
}

// Every case here returns -1 without an event, so the last error is what tells the reasons apart.
TEST_F(DeviceCapabilitiesCall, PrintersThatCannotAnswerGiveMinusOne) {
  AddPrinterWithDriver(u"Plain Printer", u"Plain Driver", u"GdiFixtureUI.DLL");
  AddPrinterWithDriver(u"Lost Printer", u"Lost Driver", u"MISSING.DLL");
  DEVMODEW tooLarge{};
  // The structure claims two bytes more than a DEVMODEW has, which is refused before the DLL is
  // asked.
  tooLarge.dmSize = sizeof tooLarge + 2;
  struct Case {
    const char16_t* printer;
    const DEVMODEW* devMode;
    DWORD error;  // 0: whatever the failed load reports
  };
  const Case cases[] = {
      {nullptr, nullptr, ERROR_INVALID_PARAMETER},
      {u"", nullptr, ERROR_INVALID_PARAMETER},
      {u"No Such Printer", nullptr, ERROR_INVALID_PRINTER_NAME},
      {kPrinter, &tooLarge, ERROR_INVALID_PARAMETER},
      {u"Plain Printer", nullptr, ERROR_NOT_SUPPORTED},
      {u"Lost Printer", nullptr, 0},
  };
  for (const Case& c : cases) {
    // Cleared before each call so that a leftover error from the previous case cannot satisfy the
    // check for Lost Printer, which only wants something other than ERROR_SUCCESS.
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(DeviceCapabilitiesW(c.printer, nullptr, DC_PAPERS, nullptr, c.devMode), -1);
    if (c.error)
      EXPECT_EQ(GetLastError(), c.error);
    else
      EXPECT_NE(GetLastError(), DWORD(ERROR_SUCCESS));
  }
  EXPECT_TRUE(FixtureEvents().empty());
}

}  // namespace
