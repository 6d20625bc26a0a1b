// The spooler's calls of a printer interface DLL's DrvConvertDevMode: the driver's default
// DEVMODE for a printer added without one or found without one, and the conversion of a DEVMODE
// of another form; drivers that cannot answer leave the printer without a DEVMODE.
#include <windows.h>
#include <winddiui.h>
#include <winspool.h>

#include <cstring>
#include <string>
#include <vector>

#include <platform/testing-fixture-events.h>
#include <platform/testing-spooler.h>
using namespace spooler_tests;

namespace {

constexpr char16_t kConvertingDriver[] = u"Converting Driver";
constexpr char16_t kPlainDriver[] = u"Plain Driver";
// 220 bytes of public DEVMODEW and 8 private ones make 228, the count that appears in the recorded
// events.
constexpr size_t kFixtureDevModeSize = sizeof(DEVMODEW) + 8;

// The size query and the default request the fixture records for a printer that had no DEVMODE.
std::vector<std::string> DefaultRequestEvents(const std::string& printer) {
  // The first call has no buffer and only learns the size; the second offers a buffer of 228
  // bytes. Neither passes an input DEVMODE, hence in=0 in both.
  return {"convert mode=4 count=0 in=0 out=0 printer=" + printer,
          "convert mode=4 count=228 in=0 out=1 printer=" + printer + " devmode=0"};
}

// The printer's DEVMODE as GetPrinterW gives it; empty when it has none.
std::string PrinterDevMode(const char16_t* printerName) {
  // Reading can itself make the spooler ask the driver for a default, so a call of this helper may
  // add fixture events. Tests that count events depend on where it is called.
  HANDLE printer = OpenTestPrinter(printerName, PRINTER_ACCESS_USE);
  EXPECT_NE(printer, nullptr);
  DWORD needed = 0;
  // This call has no buffer and is made only for the size, so its result is ignored.
  GetPrinterW(printer, 2, nullptr, 0, &needed);
  std::vector<BYTE> buffer(needed);
  EXPECT_TRUE(GetPrinterW(printer, 2, buffer.data(), needed, &needed));
  ClosePrinter(printer);
  const DEVMODEW* devMode = reinterpret_cast<PRINTER_INFO_2W*>(buffer.data())->pDevMode;
  if (!devMode) return {};
  // pDevMode points into the local buffer, so the bytes are copied out before it goes. The length
  // is what the DEVMODE says of itself, public plus private part, for instance 220 + 8 = 228.
  return std::string(reinterpret_cast<const char*>(devMode),
                     devMode->dmSize + devMode->dmDriverExtra);
}

// The reference points into the string, which must outlive it and must not be empty.
const DEVMODEW& AsDevMode(const std::string& bytes) {
  return *reinterpret_cast<const DEVMODEW*>(bytes.data());
}
// Reads the text that starts right after the public part and stops at its first zero byte. The
// DEVMODE must be at least sizeof(DEVMODEW) long, so callers use it on ones expected to have a
// private part.
std::string PrivatePart(const std::string& devMode) {
  return std::string(devMode.c_str() + sizeof(DEVMODEW));
}

// A DEVMODE of the fixture's form with `copies`, 8 private bytes "CALLER!".
std::vector<BYTE> FixtureFormDevMode(short copies) {
  std::vector<BYTE> bytes(kFixtureDevModeSize);
  auto* devMode = reinterpret_cast<DEVMODEW*>(bytes.data());
  devMode->dmSpecVersion = 0x0401;
  devMode->dmDriverVersion = 0x0100;
  devMode->dmSize = sizeof(DEVMODEW);
  devMode->dmDriverExtra = 8;
  devMode->dmFields = DM_COPIES;
  devMode->dmCopies = copies;
  // Seven letters and the closing zero fill the 8 private bytes exactly; devMode + 1 is the first
  // byte after the public part.
  memcpy(devMode + 1, "CALLER!", 8);
  return bytes;
}

// A null devMode leaves it to the spooler to get the driver's default. The caller closes the
// returned handle.
HANDLE AddPrinterWith(const char16_t* printerName, const char16_t* driverName, DEVMODEW* devMode) {
  PRINTER_INFO_2W info{};
  info.pPrinterName = const_cast<LPWSTR>(printerName);
  info.pDriverName = const_cast<LPWSTR>(driverName);
  info.pPortName = const_cast<LPWSTR>(kPortName);
  info.pDevMode = devMode;
  return AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
}

// Registers one driver whose DLL answers conversion requests and one whose DLL does not. The
// printers are left to the tests, because adding one under the converting driver already records
// events.
class DevModeConversion : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(platform::AddFilePort(kPortName, PortFile()), DWORD(ERROR_SUCCESS));
    AddTestDriver(kConvertingDriver, u"SpoolerConvertUI.DLL");
    AddTestDriver(kPlainDriver, u"GdiFixtureUI.DLL");
  }
};

TEST_F(DevModeConversion, AnAddedPrinterGetsTheDriversDefaultOnce) {
  SetLastError(ERROR_SUCCESS);
  HANDLE printer = AddPrinterWith(u"New Printer", kConvertingDriver, nullptr);
  ASSERT_NE(printer, nullptr);
  // The error was cleared before the add, so this shows that asking the driver leaves no stray
  // error behind a successful AddPrinterW.
  EXPECT_EQ(GetLastError(), DWORD(ERROR_SUCCESS));
  ClosePrinter(printer);
  // Checked before anything reads the printer, so both events come from AddPrinterW itself.
  EXPECT_EQ(FixtureEvents(), DefaultRequestEvents("New Printer"));
  std::string devMode = PrinterDevMode(u"New Printer");
  ASSERT_EQ(devMode.size(), kFixtureDevModeSize);
  EXPECT_EQ(std::u16string(AsDevMode(devMode).dmDeviceName), u"New Printer");
  EXPECT_EQ(PrivatePart(devMode), "FIXTURE");
  // Stored: reading it again does not ask the driver.
  EXPECT_EQ(FixtureEvents().size(), 2u);
}

// The driver's own form is its default's dmSize, dmDriverExtra and dmDriverVersion. Each later row
// changes one of the three, and that alone is enough to cause a conversion.
TEST_F(DevModeConversion, ADevModeIsConvertedWhenItsFormIsNotTheDriversOwn) {
  struct Case {
    const char* what;
    WORD dmSize;
    WORD dmDriverExtra;
    WORD dmDriverVersion;
    bool converted;
  };
  const Case cases[] = {
      {"the driver's own form", sizeof(DEVMODEW), 8, 0x0100, false},
      {"a public DEVMODE only", sizeof(DEVMODEW), 0, 0x0100, true},
      {"another private size", sizeof(DEVMODEW), 4, 0x0100, true},
      {"another driver version", sizeof(DEVMODEW), 8, 0x0200, true},
      {"a shorter public part", offsetof(DEVMODEW, dmFormName), 8, 0x0100, true},
  };
  HANDLE printer = AddPrinterWith(u"Converted", kConvertingDriver, nullptr);
  ASSERT_NE(printer, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The buffer keeps its full 228 bytes whatever the row says; only the header fields change.
    // With dmDriverExtra 4, for example, the DEVMODE claims 224 of them.
    std::vector<BYTE> bytes = FixtureFormDevMode(5);
    auto* devMode = reinterpret_cast<DEVMODEW*>(bytes.data());
    devMode->dmSize = c.dmSize;
    devMode->dmDriverExtra = c.dmDriverExtra;
    devMode->dmDriverVersion = c.dmDriverVersion;
    PRINTER_INFO_2W info{};
    info.pDevMode = devMode;
    size_t eventsBefore = FixtureEvents().size();
    ASSERT_TRUE(SetPrinterW(printer, 2, reinterpret_cast<LPBYTE>(&info), 0));
    std::vector<std::string> events = FixtureEvents();
    // Events add up over the whole test, so the earlier ones are cut off to leave those of this
    // SetPrinterW. This is done before PrinterDevMode reads the printer again.
    events.erase(events.begin(), events.begin() + eventsBefore);
    std::string stored = PrinterDevMode(u"Converted");
    // The copies survive either way. Even in the row with the shorter public part dmCopies lies
    // before dmFormName, so it is still inside the claimed size.
    EXPECT_EQ(AsDevMode(stored).dmCopies, 5);
    if (c.converted) {
      // Two events fetch the driver's default to compare with, and the third is the conversion.
      ASSERT_EQ(events.size(), 3u);
      EXPECT_EQ(events[2], "convert mode=1 count=228 in=1 out=1 printer=Converted devmode=1");
      // The caller sent "CALLER!", so "CONVERT" can only have come from the DLL's output.
      EXPECT_EQ(PrivatePart(stored), "CONVERT");
      EXPECT_EQ(AsDevMode(stored).dmDriverExtra, 8);
    } else {
      EXPECT_EQ(events.size(), 2u);  // the driver's default to compare with
      // Nothing was rewritten: the stored bytes are the caller's 220 + 8, private part included.
      EXPECT_EQ(stored, std::string(reinterpret_cast<const char*>(bytes.data()),
                                    size_t{c.dmSize} + c.dmDriverExtra));
    }
  }
  ClosePrinter(printer);
}

// AddPrinterW follows the same rule as SetPrinterW: size, private size and version match the
// driver's, so the 228 bytes come back unchanged, "CALLER!" and not "FIXTURE".
TEST_F(DevModeConversion, ACallersDevModeOfTheDriversFormIsStoredAsGiven) {
  std::vector<BYTE> bytes = FixtureFormDevMode(4);
  HANDLE printer =
      AddPrinterWith(u"Given", kConvertingDriver, reinterpret_cast<DEVMODEW*>(bytes.data()));
  ASSERT_NE(printer, nullptr);
  ClosePrinter(printer);
  EXPECT_EQ(PrinterDevMode(u"Given"),
            std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

TEST_F(DevModeConversion, APrinterFoundWithoutADevModeGetsTheDefaultThen) {
  // A printer of a driver without the export has none; under the converting driver the first
  // GetPrinterW asks for it and keeps it.
  HANDLE printer = AddPrinterWith(u"Later", kPlainDriver, nullptr);
  ASSERT_NE(printer, nullptr);
  EXPECT_TRUE(PrinterDevMode(u"Later").empty());
  PRINTER_INFO_2W info{};
  info.pDriverName = const_cast<LPWSTR>(kConvertingDriver);
  ASSERT_TRUE(SetPrinterW(printer, 2, reinterpret_cast<LPBYTE>(&info), 0));
  ClosePrinter(printer);
  // Adding the printer, reading it under the plain driver and changing its driver have not asked
  // the converting DLL for anything. The request waits for the next read.
  EXPECT_TRUE(FixtureEvents().empty());
  EXPECT_EQ(PrivatePart(PrinterDevMode(u"Later")), "FIXTURE");
  EXPECT_EQ(FixtureEvents(), DefaultRequestEvents("Later"));
  PrinterDevMode(u"Later");
  // PrinterDevMode calls GetPrinterW twice, and this is its second run since the driver changed.
  // Still only the first two events exist, so the default was stored and not fetched again.
  EXPECT_EQ(FixtureEvents().size(), 2u);
}

TEST_F(DevModeConversion, DriversThatCannotAnswerLeaveThePrinterAsItWas) {
  AddTestDriver(u"Lost Driver", u"MISSING.DLL");
  struct Case {
    const char16_t* printer;
    const char16_t* driver;
  };
  // Three ways to get no answer: the converting driver, which does answer for the printers of the
  // other tests, a DLL that does not convert, and a DLL that cannot be loaded.
  const Case cases[] = {
      {u"Failing Printer", kConvertingDriver},
      {u"Plain Printer", kPlainDriver},
      {u"Lost Printer", u"Lost Driver"},
  };
  for (const Case& c : cases) {
    HANDLE printer = AddPrinterWith(c.printer, c.driver, nullptr);
    // A driver that gives no default does not stop the printer from being added.
    ASSERT_NE(printer, nullptr);
    EXPECT_TRUE(PrinterDevMode(c.printer).empty());
    // A DEVMODE set on it is kept as given.
    DEVMODEW plain{};
    // A public DEVMODE without private bytes would be converted under a driver that answers. Here
    // there is no default to compare it with, so its bytes are stored as they are.
    plain.dmSize = sizeof plain;
    plain.dmFields = DM_COPIES;
    plain.dmCopies = 2;
    PRINTER_INFO_2W info{};
    info.pDevMode = &plain;
    ASSERT_TRUE(SetPrinterW(printer, 2, reinterpret_cast<LPBYTE>(&info), 0));
    EXPECT_EQ(PrinterDevMode(c.printer),
              std::string(reinterpret_cast<const char*>(&plain), sizeof plain));
    ClosePrinter(printer);
  }
}

}  // namespace
