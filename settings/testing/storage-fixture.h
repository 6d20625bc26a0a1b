// What the storage tests share: a printer on a file port of the test's root, opened with
// administer access, and direct access to its printer data.
#ifndef VELMAR_SETTINGS_TESTING_STORAGE_FIXTURE_H
#define VELMAR_SETTINGS_TESTING_STORAGE_FIXTURE_H

#include <gtest/gtest.h>
#include <windows.h>
#include <winspool.h>

#include <string>
#include <vector>

#include <platform/root.h>
#include <platform/spooler.h>

#include "settings/storage.h"

namespace storage_tests {

inline constexpr char16_t kPrinterName[] = u"Storage Printer";

// The name of a blob's chunk `index`: the base name, then "_" and the number from chunk 1 on.
inline std::u16string ChunkName(const char16_t* base, DWORD index) {
  std::u16string name = base;
  if (index) {
    std::string digits = std::to_string(index);
    name += u'_';
    name.append(digits.begin(), digits.end());
  }
  return name;
}

inline HANDLE OpenStoragePrinter(ACCESS_MASK access) {
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, access};
  HANDLE printer = nullptr;
  return OpenPrinterW(const_cast<LPWSTR>(kPrinterName), &printer, &defaults) ? printer : nullptr;
}

class PrinterStorage : public ::testing::Test {
 public:
  void SetUp() override {
    DRIVER_INFO_3W driver{};
    driver.cVersion = 3;
    driver.pName = const_cast<LPWSTR>(u"Storage Model");
    driver.pEnvironment = const_cast<LPWSTR>(u"Windows NT x86");
    driver.pDriverPath = const_cast<LPWSTR>(u"VelmarKX.DLL");
    driver.pConfigFile = const_cast<LPWSTR>(u"VelmarU.DLL");
    driver.pDataFile = const_cast<LPWSTR>(u"VelmarNT.QCF");
    ASSERT_TRUE(AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&driver)));
    ASSERT_EQ(platform::AddFilePort(u"STORAGE:", platform::RootDirectory() + "/port.prn"),
              DWORD(ERROR_SUCCESS));
    PRINTER_INFO_2W info{};
    info.pPrinterName = const_cast<LPWSTR>(kPrinterName);
    info.pDriverName = driver.pName;
    info.pPortName = const_cast<LPWSTR>(u"STORAGE:");
    HANDLE added = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
    ASSERT_NE(added, nullptr) << GetLastError();
    ASSERT_TRUE(ClosePrinter(added));
    printer_ = OpenStoragePrinter(PRINTER_ALL_ACCESS);
    ASSERT_NE(printer_, nullptr);
  }
  void TearDown() override {
    if (printer_) ClosePrinter(printer_);
  }

  DWORD SetValue(const char16_t* name, DWORD type, const void* data, DWORD size) {
    return SetPrinterDataW(printer_, const_cast<LPWSTR>(name), type,
                           static_cast<LPBYTE>(const_cast<void*>(data)), size);
  }
  void SetSize(const char16_t* name, DWORD size) {
    ASSERT_EQ(SetValue(name, REG_DWORD, &size, sizeof size), DWORD(ERROR_SUCCESS));
  }
  // A value's bytes; `found` false when it does not exist.
  std::vector<BYTE> Value(const char16_t* name, bool* found = nullptr) {
    DWORD needed = 0;
    DWORD error = GetPrinterDataW(printer_, const_cast<LPWSTR>(name), nullptr, nullptr, 0, &needed);
    if (found) *found = error == ERROR_SUCCESS || error == ERROR_MORE_DATA;
    std::vector<BYTE> bytes(needed);
    if (needed)
      GetPrinterDataW(printer_, const_cast<LPWSTR>(name), nullptr, bytes.data(), needed, &needed);
    return bytes;
  }

  HANDLE printer_ = nullptr;
};

// A blob whose every byte tells its position, so a shifted or mixed read shows.
inline std::vector<BYTE> PatternBlob(DWORD size, BYTE seed = 0) {
  std::vector<BYTE> blob(size);
  for (DWORD i = 0; i < size; ++i) blob[i] = static_cast<BYTE>(i * 7 + i / 251 + seed);
  return blob;
}

}  // namespace storage_tests

#endif
