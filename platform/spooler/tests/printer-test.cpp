/*
 * Tests the life of a printer in the spooler: adding, opening, describing, changing, listing and
 * deleting it. Most tests begin with AddTestPrinter, open a handle with the access they need and
 * read the result back through GetPrinterInfo, which also checks the size-query protocol on the
 * way. Unlike the printer data calls, which return their error, the calls for printers and drivers
 * return a success flag or a handle and leave the reason in GetLastError, so that has to be read
 * straight after the failing call. Some tests look at the same state from a child process or in
 * the registry.
 */
#include <platform/root-settings.h>
#include <platform/testing.h>

#include <cstring>
#include <vector>

#include <platform/testing-spooler.h>

using namespace spooler_tests;

namespace {

// The mixed case matters: other tests look this name up in different case.
constexpr char16_t kPrinter[] = u"Office Printer";

// Turns null into a visible text, so a missing field fails a comparison instead of crashing the
// test.
std::u16string Str(LPCWSTR text) { return text ? std::u16string(text) : u"(null)"; }

// A DEVMODE with a private part of `extra` bytes that count up from 1.
std::vector<BYTE> TestDevMode(WORD extra) {
  // The private part follows the public structure directly, in one block, so both can be stored
  // and compared as a single run of bytes.
  std::vector<BYTE> bytes(sizeof(DEVMODEW) + extra);
  auto* devMode = reinterpret_cast<DEVMODEW*>(bytes.data());
  // Copies the terminator too: 15 characters, 30 bytes, which fit the 32 characters of
  // dmDeviceName.
  memcpy(devMode->dmDeviceName, kPrinter, sizeof kPrinter);
  devMode->dmSpecVersion = DM_SPECVERSION;
  devMode->dmSize = sizeof(DEVMODEW);
  devMode->dmDriverExtra = extra;
  // dmFields tells which members are valid, so it names just the two set below.
  devMode->dmFields = DM_ORIENTATION | DM_PAPERSIZE;
  devMode->dmOrientation = DMORIENT_LANDSCAPE;
  devMode->dmPaperSize = DMPAPER_A4;
  for (WORD i = 0; i < extra; ++i) bytes[sizeof(DEVMODEW) + i] = static_cast<BYTE>(i + 1);
  return bytes;
}

// GetPrinterW in the two-call pattern: the size query must fail as the platform does.
std::vector<BYTE> GetPrinterInfo(HANDLE printer, DWORD level) {
  // The returned buffer holds both the structure and the strings it points to, so callers must
  // keep it alive for as long as they use any pointer from the structure.
  DWORD needed = 0;
  EXPECT_FALSE(GetPrinterW(printer, level, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_GT(needed, 0u);
  std::vector<BYTE> buffer(needed);
  DWORD again = 0;
  // One byte too few must fail as well and report the same size, which shows that the size from
  // the query is exact and not merely an estimate.
  EXPECT_FALSE(GetPrinterW(printer, level, buffer.data(), needed - 1, &again));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(again, needed);
  EXPECT_TRUE(GetPrinterW(printer, level, buffer.data(), needed, &again));
  return buffer;
}

TEST(Printer, AddedPrinterAndItsDataAreSeenByAnotherProcess) {
  AddTestPrinter(kPrinter);
  HANDLE printer = OpenTestPrinter(kPrinter, PRINTER_ALL_ACCESS);
  ASSERT_NE(printer, nullptr);
  DWORD value = 0x1234;
  ASSERT_EQ(SetPrinterDataW(printer, const_cast<LPWSTR>(u"Installed"), REG_DWORD,
                            reinterpret_cast<LPBYTE>(&value), sizeof value),
            DWORD(ERROR_SUCCESS));
  // Closed before the child starts, so what the child finds does not depend on a handle still open
  // here.
  ClosePrinter(printer);

  // The child's exit code tells which step failed: 1 for opening, 2 for the names, 3 for the data
  // and 4 for closing. 0 means all of them passed.
  int code = platform::testing::RunInChildProcess([] {
    HANDLE child = OpenTestPrinter(kPrinter, PRINTER_READ);
    if (!child) return 1;
    std::vector<BYTE> info = GetPrinterInfo(child, 2);
    auto* printerInfo = reinterpret_cast<PRINTER_INFO_2W*>(info.data());
    if (Str(printerInfo->pPrinterName) != kPrinter ||
        Str(printerInfo->pDriverName) != kDriverName || Str(printerInfo->pPortName) != kPortName)
      return 2;
    DWORD type = 0, read = 0, needed = 0;
    if (GetPrinterDataW(child, const_cast<LPWSTR>(u"Installed"), &type,
                        reinterpret_cast<LPBYTE>(&read), sizeof read, &needed) != ERROR_SUCCESS ||
        type != REG_DWORD || read != 0x1234 || needed != 4)
      return 3;
    return ClosePrinter(child) ? 0 : 4;
  });
  EXPECT_EQ(code, 0);
}

// Callers take a handle below 32 for an error code: no printer handle is below 32, the first
// of a process included.
TEST(Printer, HandlesAreNotBelow32) {
  // The driver and the port must exist before AddPrinterW will accept a printer that names them.
  // The steps are written out here because the handle AddPrinterW itself returns is under test.
  AddTestDriver();
  ASSERT_EQ(platform::AddFilePort(kPortName, PortFile()), DWORD(ERROR_SUCCESS));
  PRINTER_INFO_2W info{};
  info.pPrinterName = const_cast<LPWSTR>(kPrinter);
  info.pDriverName = const_cast<LPWSTR>(kDriverName);
  info.pPortName = const_cast<LPWSTR>(kPortName);
  HANDLE added = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
  ASSERT_NE(added, nullptr) << GetLastError();
  EXPECT_GE(reinterpret_cast<uintptr_t>(added), 32u);
  HANDLE opened = OpenTestPrinter(kPrinter, PRINTER_READ);
  ASSERT_NE(opened, nullptr);
  EXPECT_GE(reinterpret_cast<uintptr_t>(opened), 32u);
  EXPECT_TRUE(ClosePrinter(opened));
  EXPECT_TRUE(ClosePrinter(added));
}

TEST(Printer, GetPrinterFillsEachLevelInTwoCalls) {
  AddTestPrinter(kPrinter);
  HANDLE printer = OpenTestPrinter(kPrinter, PRINTER_READ);
  ASSERT_NE(printer, nullptr);

  std::vector<BYTE> level2 = GetPrinterInfo(printer, 2);
  auto* info2 = reinterpret_cast<PRINTER_INFO_2W*>(level2.data());
  EXPECT_EQ(info2->pServerName, nullptr);
  EXPECT_EQ(Str(info2->pPrinterName), kPrinter);
  EXPECT_EQ(Str(info2->pPortName), kPortName);
  EXPECT_EQ(Str(info2->pDriverName), kDriverName);
  EXPECT_EQ(info2->pDevMode, nullptr);  // none stored yet
  EXPECT_TRUE(info2->Attributes & PRINTER_ATTRIBUTE_LOCAL);
  // Everything it points to lies inside the caller's buffer.
  auto inside = [&](const void* p) {
    auto* byte = static_cast<const BYTE*>(p);
    // The lower bound lies after the fixed structure, so a string overlapping its fields would
    // fail too.
    return byte >= level2.data() + sizeof(PRINTER_INFO_2W) && byte < level2.data() + level2.size();
  };
  EXPECT_TRUE(inside(info2->pPrinterName) && inside(info2->pPortName) &&
              inside(info2->pDriverName));

  std::vector<BYTE> level4 = GetPrinterInfo(printer, 4);
  auto* info4 = reinterpret_cast<PRINTER_INFO_4W*>(level4.data());
  EXPECT_EQ(Str(info4->pPrinterName), kPrinter);
  EXPECT_EQ(info4->pServerName, nullptr);

  std::vector<BYTE> level1 = GetPrinterInfo(printer, 1);
  EXPECT_EQ(Str(reinterpret_cast<PRINTER_INFO_1W*>(level1.data())->pName), kPrinter);

  DWORD needed = 0;
  // An unsupported level is reported as such even in the form of a size query, where a supported
  // one would give ERROR_INSUFFICIENT_BUFFER.
  EXPECT_FALSE(GetPrinterW(printer, 3, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_LEVEL));
  ClosePrinter(printer);
}

TEST(Printer, SetPrinterStoresTheDevModeAsGiven) {
  AddTestPrinter(kPrinter);
  HANDLE printer = OpenTestPrinter(kPrinter, PRINTER_ALL_ACCESS);
  ASSERT_NE(printer, nullptr);
  // The 40 private bytes hold 1 to 40, so a store that kept only the public part, or moved the
  // private one, would fail the comparison below.
  std::vector<BYTE> devMode = TestDevMode(40);
  // Everything but the DEVMODE stays null, and a null member leaves the stored setting alone, as
  // the port name shows afterwards.
  PRINTER_INFO_2W update{};
  update.pDevMode = reinterpret_cast<DEVMODEW*>(devMode.data());
  ASSERT_TRUE(SetPrinterW(printer, 2, reinterpret_cast<LPBYTE>(&update), 0)) << GetLastError();

  std::vector<BYTE> info = GetPrinterInfo(printer, 2);
  auto* info2 = reinterpret_cast<PRINTER_INFO_2W*>(info.data());
  ASSERT_NE(info2->pDevMode, nullptr);
  // The DEVMODE shares the buffer with strings of varying length, so its offset has to be rounded
  // up for its fields to be read in place.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(info2->pDevMode) % alignof(DEVMODEW), 0u);
  EXPECT_EQ(memcmp(info2->pDevMode, devMode.data(), devMode.size()), 0);
  EXPECT_EQ(Str(info2->pPortName), kPortName);  // left as it was

  // A DEVMODE whose size no DEVMODE has is refused.
  reinterpret_cast<DEVMODEW*>(devMode.data())->dmSize = 4;
  EXPECT_FALSE(SetPrinterW(printer, 2, reinterpret_cast<LPBYTE>(&update), 0));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
  ClosePrinter(printer);
}

TEST(Printer, OpenRefusesUnknownNames) {
  AddTestPrinter(kPrinter);
  for (const char16_t* name : {u"No Such Printer", u"", u"Office,Printer"}) {
    // A value other than null, so that the null expected after the failure must have been written
    // by OpenPrinterW.
    HANDLE printer = reinterpret_cast<HANDLE>(1);
    EXPECT_FALSE(OpenPrinterW(const_cast<LPWSTR>(name), &printer, nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PRINTER_NAME));
    EXPECT_EQ(printer, nullptr);
  }
  // Names are matched without regard to case.
  HANDLE printer = OpenTestPrinter(u"OFFICE printer", PRINTER_READ);
  EXPECT_NE(printer, nullptr);
  ClosePrinter(printer);
}

TEST(Printer, AdministerAccessIsEnforcedOnOpenAndOnWrites) {
  AddTestPrinter(kPrinter);
  // The setting names a different printer, so this one may be used and read but not administered.
  ASSERT_TRUE(platform::SetRootSetting("AdministeredPrinters", u"Some Other Printer"));
  struct Case {
    ACCESS_MASK access;
    bool opens;
  };
  // A request is refused as soon as it includes the administer right, which PRINTER_ALL_ACCESS and
  // GENERIC_ALL both do. Asking for no particular right, 0, still opens the printer.
  const Case cases[] = {
      {0, true},
      {PRINTER_READ, true},
      {PRINTER_ACCESS_USE, true},
      {PRINTER_ACCESS_ADMINISTER, false},
      {PRINTER_ALL_ACCESS, false},
      {GENERIC_ALL, false},
  };
  for (const Case& c : cases) {
    HANDLE printer = OpenTestPrinter(kPrinter, c.access);
    EXPECT_EQ(printer != nullptr, c.opens) << std::hex << c.access;
    if (printer) {
      ClosePrinter(printer);
    } else {
      EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    }
  }

  HANDLE printer = nullptr;
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(kPrinter), &printer, nullptr));  // PRINTER_ACCESS_USE
  DWORD value = 1;
  // The handle itself is valid, so this shows that each write checks the right again and does not
  // rely on the check at opening.
  EXPECT_EQ(SetPrinterDataW(printer, const_cast<LPWSTR>(u"X"), REG_DWORD,
                            reinterpret_cast<LPBYTE>(&value), 4),
            DWORD(ERROR_ACCESS_DENIED));
  EXPECT_EQ(DeletePrinterDataW(printer, const_cast<LPWSTR>(u"X")), DWORD(ERROR_ACCESS_DENIED));
  std::vector<BYTE> devMode = TestDevMode(0);
  PRINTER_INFO_2W update{};
  update.pDevMode = reinterpret_cast<DEVMODEW*>(devMode.data());
  // Clears the ERROR_ACCESS_DENIED that an earlier refusal may have left, so the value checked
  // below has to come from this call.
  SetLastError(0);
  EXPECT_FALSE(SetPrinterW(printer, 2, reinterpret_cast<LPBYTE>(&update), 0));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
  SetLastError(0);
  EXPECT_FALSE(DeletePrinter(printer));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
  // Reading stays allowed.
  DWORD needed = 0;
  // ERROR_FILE_NOT_FOUND shows two things: the read was not refused, and the refused write of "X"
  // above stored nothing.
  EXPECT_EQ(GetPrinterDataW(printer, const_cast<LPWSTR>(u"X"), nullptr, nullptr, 0, &needed),
            DWORD(ERROR_FILE_NOT_FOUND));
  ClosePrinter(printer);

  // Named in the setting, the printer may be administered again.
  ASSERT_TRUE(platform::SetRootSetting("AdministeredPrinters", u"Other;office printer"));
  // The setting is a list parted by semicolons and matched without regard to case, so "office
  // printer" in second place covers this printer.
  printer = OpenTestPrinter(kPrinter, PRINTER_ALL_ACCESS);
  ASSERT_NE(printer, nullptr);
  EXPECT_TRUE(DeletePrinter(printer));
  ClosePrinter(printer);
  EXPECT_EQ(OpenTestPrinter(kPrinter, PRINTER_READ), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PRINTER_NAME));
}

TEST(Printer, AddPrinterChecksItsDriverPortAndName) {
  AddTestPrinter(kPrinter);
  struct Case {
    const char16_t* name;
    const char16_t* driver;
    const char16_t* port;
    DWORD error;
  };
  // Every row breaks one rule. The first two clash with the printer already added, the second of
  // them only when case is ignored; the rest name an unknown driver, an unknown port, an empty
  // name and a name with a comma.
  const Case cases[] = {
      {kPrinter, kDriverName, kPortName, ERROR_PRINTER_ALREADY_EXISTS},
      {u"OFFICE PRINTER", kDriverName, kPortName, ERROR_PRINTER_ALREADY_EXISTS},
      {u"Second", u"No Driver", kPortName, ERROR_UNKNOWN_PRINTER_DRIVER},
      {u"Second", kDriverName, u"LPT9:", ERROR_UNKNOWN_PORT},
      {u"", kDriverName, kPortName, ERROR_INVALID_PRINTER_NAME},
      {u"A,B", kDriverName, kPortName, ERROR_INVALID_PRINTER_NAME},
  };
  for (const Case& c : cases) {
    PRINTER_INFO_2W info{};
    info.pPrinterName = const_cast<LPWSTR>(c.name);
    info.pDriverName = const_cast<LPWSTR>(c.driver);
    info.pPortName = const_cast<LPWSTR>(c.port);
    EXPECT_EQ(AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info)), nullptr);
    EXPECT_EQ(GetLastError(), c.error);
  }
  // Nothing of a refused add was left behind.
  EXPECT_EQ(OpenTestPrinter(u"Second", PRINTER_READ), nullptr);

  // A name with a backslash is kept under its registry key with a comma.
  PRINTER_INFO_2W info{};
  // The name is \\host\queue once the escapes are read. A backslash separates keys in a registry
  // path, so its three backslashes become commas and the key is ",,host,queue".
  info.pPrinterName = const_cast<LPWSTR>(u"\\\\host\\queue");
  info.pDriverName = const_cast<LPWSTR>(kDriverName);
  info.pPortName = const_cast<LPWSTR>(kPortName);
  HANDLE added = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
  ASSERT_NE(added, nullptr);
  ClosePrinter(added);
  HKEY key = nullptr;
  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE,
                          u"System\\CurrentControlSet\\Control\\Print\\Printers\\,,host,queue\\"
                          u"PrinterDriverData",
                          0, KEY_READ, &key),
            ERROR_SUCCESS);
  RegCloseKey(key);
}

TEST(Printer, DriverInformationNamesFilesInTheDriverDirectory) {
  AddTestPrinter(kPrinter);
  HANDLE printer = OpenTestPrinter(kPrinter, PRINTER_READ);
  ASSERT_NE(printer, nullptr);
  DWORD needed = 0;
  EXPECT_FALSE(GetPrinterDriverW(printer, nullptr, 3, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
  std::vector<BYTE> buffer(needed);
  ASSERT_TRUE(GetPrinterDriverW(printer, nullptr, 3, buffer.data(), needed, &needed));
  auto* info = reinterpret_cast<DRIVER_INFO_3W*>(buffer.data());
  const std::u16string directory = u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\";
  EXPECT_EQ(info->cVersion, 3u);
  EXPECT_EQ(Str(info->pName), kDriverName);
  EXPECT_EQ(Str(info->pEnvironment), u"Windows NT x86");
  EXPECT_EQ(Str(info->pDriverPath), directory + u"TESTKX.DLL");
  EXPECT_EQ(Str(info->pDataFile), directory + u"TEST.QCF");
  EXPECT_EQ(Str(info->pConfigFile), directory + u"TESTU.DLL");
  EXPECT_EQ(Str(info->pHelpFile), directory + u"TEST.HLP");
  // The list is several strings, each ended by a null, with one more null at the end, so it is
  // read by length and not up to the first null. Each entry is the directory, 43 characters, plus
  // 9 for the file name and 1 for its null: 53 * 2 + 1 = 107 characters.
  std::u16string dependent(info->pDependentFiles, (directory.size() + 10) * 2 + 1);
  EXPECT_EQ(dependent, directory + u"TESTL.DLL" + u'\0' + directory + u"TESTC.DLL" + u'\0' + u'\0');

  // Level 2 lacks the help file and the dependent files, so it must need less room than level 3.
  DWORD size2 = 0;
  EXPECT_FALSE(GetPrinterDriverW(printer, nullptr, 2, nullptr, 0, &size2));
  EXPECT_LT(size2, needed);

  EXPECT_FALSE(GetPrinterDriverDirectoryW(nullptr, nullptr, 1, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
  // The size is in bytes and counts the terminator, so half of it is the length in characters with
  // the null included. That is why the expected path below has a null appended.
  std::u16string path(needed / 2, u'\0');
  ASSERT_TRUE(GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(path.data()),
                                         needed, &needed));
  EXPECT_EQ(path, u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86" + std::u16string(1, u'\0'));
  ClosePrinter(printer);
}

TEST(Printer, EnumPrintersListsEveryPrinter) {
  AddTestPrinter(kPrinter);
  DWORD needed = 0, returned = 0;
  EXPECT_FALSE(EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 4, nullptr, 0, &needed, &returned));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
  std::vector<BYTE> buffer(needed);
  ASSERT_TRUE(
      EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 4, buffer.data(), needed, &needed, &returned));
  // An exact count of one relies on the test starting with no other printer in the store.
  ASSERT_EQ(returned, 1u);
  EXPECT_EQ(Str(reinterpret_cast<PRINTER_INFO_4W*>(buffer.data())->pPrinterName), kPrinter);
}

}  // namespace
