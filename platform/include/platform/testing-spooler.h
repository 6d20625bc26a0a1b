// What the spooler's tests and the tests of the modules on it share: a driver, a file port and a
// printer on the test's root.
#ifndef VELMAR_PLATFORM_TESTING_SPOOLER_H
#define VELMAR_PLATFORM_TESTING_SPOOLER_H

#include <gtest/gtest.h>
#include <windows.h>
#include <winspool.h>

#include <string>

#include <platform/root.h>
#include <platform/spooler.h>
#include <platform/testing.h>

namespace spooler_tests {

inline constexpr char16_t kDriverName[] = u"Test Model PCL";
inline constexpr char16_t kPortName[] = u"TESTFILE:";

// The host file the test port writes.
inline std::string PortFile() { return platform::RootDirectory() + "/port-output.prn"; }

inline void AddTestDriver(const char16_t* name = kDriverName,
                          const char16_t* configFile = u"TESTU.DLL") {
  DRIVER_INFO_3W info{};
  info.cVersion = 3;
  info.pName = const_cast<LPWSTR>(name);
  info.pEnvironment = const_cast<LPWSTR>(u"Windows NT x86");
  info.pDriverPath = const_cast<LPWSTR>(u"TESTKX.DLL");
  info.pDataFile =
      const_cast<LPWSTR>(u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\TEST.QCF");
  info.pConfigFile = const_cast<LPWSTR>(configFile);
  info.pHelpFile = const_cast<LPWSTR>(u"TEST.HLP");
  info.pDependentFiles = const_cast<LPWSTR>(u"TESTL.DLL\0TESTC.DLL\0");
  ASSERT_TRUE(AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&info)));
}

// Adds a printer on an installed driver and the test port; the handle the add gives is closed.
inline void AddPrinterOnDriver(const char16_t* printerName, const char16_t* driverName) {
  PRINTER_INFO_2W info{};
  info.pPrinterName = const_cast<LPWSTR>(printerName);
  info.pDriverName = const_cast<LPWSTR>(driverName);
  info.pPortName = const_cast<LPWSTR>(kPortName);
  HANDLE printer = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
  ASSERT_NE(printer, nullptr) << GetLastError();
  ASSERT_TRUE(ClosePrinter(printer));
}

// Adds the driver, the port and a printer.
inline void AddTestPrinter(const char16_t* printerName) {
  AddTestDriver();
  ASSERT_EQ(platform::AddFilePort(kPortName, PortFile()), DWORD(ERROR_SUCCESS));
  AddPrinterOnDriver(printerName, kDriverName);
}

inline HANDLE OpenTestPrinter(const char16_t* printerName, ACCESS_MASK access) {
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, access};
  HANDLE printer = nullptr;
  return OpenPrinterW(const_cast<LPWSTR>(printerName), &printer, &defaults) ? printer : nullptr;
}

// Cancels a job from a child process, as another program would; 0 when the cancel succeeded.
inline int CancelInChildProcess(const char16_t* printerName, DWORD jobId) {
  return platform::testing::RunInChildProcess([printerName, jobId] {
    HANDLE other = OpenTestPrinter(printerName, PRINTER_ACCESS_USE);
    if (!other) return 1;
    bool cancelled = SetJobW(other, jobId, 0, nullptr, JOB_CONTROL_CANCEL);
    ClosePrinter(other);
    return cancelled ? 0 : 2;
  });
}

// A test on a printer of the test driver, open for the whole test with the rights given.
class OnTestPrinter : public ::testing::Test {
 protected:
  OnTestPrinter(const char16_t* printerName, ACCESS_MASK access)
      : printerName_(printerName), access_(access) {}
  void SetUp() override {
    AddTestPrinter(printerName_);
    printer_ = OpenTestPrinter(printerName_, access_);
    ASSERT_NE(printer_, nullptr);
  }
  void TearDown() override {
    if (printer_) ClosePrinter(printer_);
  }

  // StartDocPrinterW with a DOC_INFO_1W of these fields; the job id, or 0.
  DWORD StartDocument(const char16_t* document, const char16_t* outputFile = nullptr,
                      const char16_t* datatype = nullptr) {
    DOC_INFO_1W info{const_cast<LPWSTR>(document), const_cast<LPWSTR>(outputFile),
                     const_cast<LPWSTR>(datatype)};
    return StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&info));
  }
  // WritePrinter of all the bytes; false when it fails or takes fewer.
  bool Write(const std::string& data) {
    DWORD written = 0;
    bool ok = WritePrinter(printer_, const_cast<char*>(data.data()),
                           static_cast<DWORD>(data.size()), &written);
    return ok && written == data.size();
  }

  const char16_t* const printerName_;
  const ACCESS_MASK access_;
  HANDLE printer_ = nullptr;
};

}  // namespace spooler_tests

#endif
