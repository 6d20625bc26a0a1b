/*
 * Installs a printer for a test in order of dependence: a port that writes to a file under the
 * platform root, the driver, then the printer that names both.
 */
#include <platform/testing-fixture-printer.h>

#include <gtest/gtest.h>
#include <winspool.h>

#include <platform/root.h>
#include <platform/spooler.h>

void AddFixturePrinter(const char16_t* printer, const char16_t* model, const char16_t* driverFile,
                       const char16_t* port, const std::string& portFile) {
  // A failed assertion returns from this function only; the caller runs on unless it checks for a
  // fatal failure.
  ASSERT_EQ(platform::AddFilePort(port, platform::RootDirectory() + "/" + portFile),
            DWORD(ERROR_SUCCESS));
  DRIVER_INFO_3W info{};
  info.cVersion = 3;
  info.pName = const_cast<LPWSTR>(model);
  info.pEnvironment = const_cast<LPWSTR>(u"Windows NT x86");
  info.pDriverPath = const_cast<LPWSTR>(driverFile);
  info.pDataFile = const_cast<LPWSTR>(u"FIXTURE.DAT");
  info.pConfigFile = const_cast<LPWSTR>(u"GdiFixtureUI.DLL");
  ASSERT_TRUE(AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&info)));
  PRINTER_INFO_2W added{};
  added.pPrinterName = const_cast<LPWSTR>(printer);
  added.pDriverName = info.pName;
  added.pPortName = const_cast<LPWSTR>(port);
  HANDLE handle = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&added));
  ASSERT_NE(handle, nullptr);
  // Closing the handle leaves the printer installed.
  ClosePrinter(handle);
}
