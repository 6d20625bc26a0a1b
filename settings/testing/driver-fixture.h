// What the driver-instance tests share: the printer interface DLL's process state attached to the
// installed VelmarU (whose directory the instance loads its modules from), and printers of the
// three models on file ports of the test's root.
#ifndef VELMAR_SETTINGS_TESTING_DRIVER_FIXTURE_H
#define VELMAR_SETTINGS_TESTING_DRIVER_FIXTURE_H

#include <gtest/gtest.h>
#include <windows.h>
#include <winspool.h>

#include <algorithm>
#include <string>
#include <vector>

#include <platform/root.h>
#include <platform/spooler.h>

#include "printerui/printerui.h"
#include "settings/instance.h"
#include "settings/model/model-data.h"

namespace driver_tests {

inline constexpr char16_t kVelmarU[] =
    u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\VelmarU.DLL";

// The host file the ports of the model printers write.
inline std::string ModelPortFile() { return platform::RootDirectory() + "/port.prn"; }

// A model's driver under its model name, and a printer named `printerName` that uses it; the
// driver's graphics DLL is `graphicsDll` (a test's stand-in in front of VelmarKX, for instance).
inline void AddModelPrinter(const char16_t* printerName, const char16_t* driverName,
                            const char16_t* graphicsDll = u"VelmarKX.DLL") {
  DRIVER_INFO_3W driver{};
  driver.cVersion = 3;
  driver.pName = const_cast<LPWSTR>(driverName);
  driver.pEnvironment = const_cast<LPWSTR>(u"Windows NT x86");
  driver.pDriverPath = const_cast<LPWSTR>(graphicsDll);
  driver.pConfigFile = const_cast<LPWSTR>(u"VelmarU.DLL");
  driver.pDataFile = const_cast<LPWSTR>(u"VelmarNT.QCF");
  ASSERT_TRUE(AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&driver)));
  std::u16string port = std::u16string(printerName) + u":";
  ASSERT_EQ(platform::AddFilePort(port, ModelPortFile()), DWORD(ERROR_SUCCESS));
  PRINTER_INFO_2W info{};
  info.pPrinterName = const_cast<LPWSTR>(printerName);
  info.pDriverName = driver.pName;
  info.pPortName = const_cast<LPWSTR>(port.c_str());
  HANDLE added = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
  ASSERT_NE(added, nullptr) << GetLastError();
  // placeholder: the printer events set this value
  const char16_t module[] = u"VelmarS.DLL";
  EXPECT_EQ(SetPrinterDataW(added, const_cast<LPWSTR>(u"SPLUserModePrinterDriver"), REG_SZ,
                            reinterpret_cast<LPBYTE>(const_cast<char16_t*>(module)), sizeof module),
            DWORD(ERROR_SUCCESS));
  ASSERT_TRUE(ClosePrinter(added));
}

inline HANDLE OpenModelPrinter(const char16_t* printerName, ACCESS_MASK access) {
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, access};
  HANDLE printer = nullptr;
  return OpenPrinterW(const_cast<LPWSTR>(printerName), &printer, &defaults) ? printer : nullptr;
}

// The printer's own DEVMODE with the driver's part (PRINTER_INFO_2); empty when it has none.
inline std::vector<BYTE> PrinterDevmode(const char16_t* printerName) {
  HANDLE handle = OpenModelPrinter(printerName, PRINTER_ACCESS_USE);
  if (!handle) return {};
  DWORD needed = 0;
  GetPrinterW(handle, 2, nullptr, 0, &needed);
  std::vector<BYTE> block(needed);
  bool read = needed && GetPrinterW(handle, 2, block.data(), needed, &needed);
  ClosePrinter(handle);
  const DEVMODEW* devmode = read ? reinterpret_cast<PRINTER_INFO_2W*>(block.data())->pDevMode
                                 : nullptr;
  if (!devmode) return {};
  const auto* bytes = reinterpret_cast<const BYTE*>(devmode);
  return std::vector<BYTE>(bytes, bytes + devmode->dmSize + devmode->dmDriverExtra);
}

// Removes an installed file of the driver directory, as a root without it would be.
inline void RemoveDriverFile(const char16_t* fileName) {
  std::u16string path = std::u16string(platform::kPrinterDriverDirectory) + u"\\" + fileName;
  ASSERT_TRUE(DeleteFileW(path.c_str())) << GetLastError();
}

// Stores a default blob ("DefaultDSData" or "DefaultPSData") in chunks, as outside tools do.
inline void StoreDefaultBlob(HANDLE printer, const char16_t* base, const std::vector<BYTE>& blob) {
  for (size_t offset = 0, index = 0; offset < blob.size(); offset += 1024, ++index) {
    std::u16string name = base;
    if (index) name.append(u"_").push_back(static_cast<char16_t>(u'0' + index));
    DWORD count = static_cast<DWORD>(std::min<size_t>(1024, blob.size() - offset));
    ASSERT_EQ(SetPrinterDataW(printer, const_cast<LPWSTR>(name.c_str()), REG_BINARY,
                              const_cast<BYTE*>(blob.data() + offset), count),
              DWORD(ERROR_SUCCESS));
  }
  DWORD size = static_cast<DWORD>(blob.size());
  std::u16string sizeName = std::u16string(base) + u"Size";
  ASSERT_EQ(SetPrinterDataW(printer, const_cast<LPWSTR>(sizeName.c_str()), REG_DWORD,
                            reinterpret_cast<BYTE*>(&size), sizeof size),
            DWORD(ERROR_SUCCESS));
}

class DriverInstances : public ::testing::Test {
 public:
  void SetUp() override {
    module_ = LoadLibraryW(kVelmarU);
    ASSERT_NE(module_, nullptr) << GetLastError();
    AttachDriverInstanceCache(module_, &kPrinterUIServices);
  }
  void TearDown() override {
    if (printer_) ClosePrinter(printer_);
    DetachDriverInstanceCache();
    if (module_) FreeLibrary(module_);
  }

 protected:
  // Adds a printer of a model, opens it with administer access and resolves its instance.
  void UseModelPrinter(const char16_t* printerName, const char16_t* driverName,
                       const char16_t* graphicsDll = u"VelmarKX.DLL") {
    AddModelPrinter(printerName, driverName, graphicsDll);
    printer_ = OpenModelPrinter(printerName, PRINTER_ALL_ACCESS);
    ASSERT_NE(printer_, nullptr);
    instance_ = GetDriverInstance(nullptr, nullptr, printer_);
    ASSERT_NE(instance_, nullptr);
  }

  HMODULE module_ = nullptr;
  HANDLE printer_ = nullptr;
  DriverInstance* instance_ = nullptr;
};

}  // namespace driver_tests

#endif
