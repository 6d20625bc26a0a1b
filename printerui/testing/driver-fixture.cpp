// Printers of the three models on file ports of the test's root, for the tests that drive the
// installed driver set.
#include "printerui/testing/driver-fixture.h"

#include <algorithm>

#include <platform/root.h>
#include <platform/spooler.h>
#include <platform/user.h>

#include "shared/private-escapes.h"

namespace driver_tests {

// Each port that AddModelPrinter adds writes to this one host file, so two model printers in the
// same root share their output.
std::string ModelPortFile() { return platform::RootDirectory() + "/port.prn"; }

// Registers the driver, then the port, then the printer, because AddPrinterW refers to the other
// two by name. A failed ASSERT returns from this helper only, so the caller goes on unless it
// checks for the failure itself.
void AddModelPrinter(const char16_t* printerName, const char16_t* driverName,
                     const char16_t* graphicsDll) {
  DRIVER_INFO_3W driver{};
  driver.cVersion = 3;
  driver.pName = const_cast<LPWSTR>(driverName);
  driver.pEnvironment = const_cast<LPWSTR>(u"Windows NT x86");
  driver.pDriverPath = const_cast<LPWSTR>(graphicsDll);
  driver.pConfigFile = const_cast<LPWSTR>(u"VelmarU.DLL");
  driver.pDataFile = const_cast<LPWSTR>(u"VelmarNT.QCF");
  ASSERT_TRUE(AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&driver)));
  // The port takes the printer's name plus a colon, so "Bidi Desk" prints to "Bidi Desk:" and
  // printers of different names get different ports.
  std::u16string port = std::u16string(printerName) + u":";
  ASSERT_EQ(platform::AddFilePort(port, ModelPortFile()), DWORD(ERROR_SUCCESS));
  PRINTER_INFO_2W info{};
  info.pPrinterName = const_cast<LPWSTR>(printerName);
  info.pDriverName = driver.pName;
  info.pPortName = const_cast<LPWSTR>(port.c_str());
  HANDLE added = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
  ASSERT_NE(added, nullptr) << GetLastError();
  // The handle from AddPrinterW is not passed on; tests open their own through OpenModelPrinter
  // with the access they need.
  ASSERT_TRUE(ClosePrinter(added));
}

// Returns null when the open fails; otherwise the caller owns the handle and must close it with
// ClosePrinter.
HANDLE OpenModelPrinter(const char16_t* printerName, ACCESS_MASK access) {
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, access};
  HANDLE printer = nullptr;
  return OpenPrinterW(const_cast<LPWSTR>(printerName), &printer, &defaults) ? printer : nullptr;
}

std::vector<BYTE> DeviceJobSettings(HDC dc) {
  // The size escape comes first because the buffer must be allocated before the settings are
  // fetched; zero or a negative answer from either escape gives an empty result.
  int size = ExtEscape(dc, ESC_GET_JOB_SETTINGS_SIZE, 0, nullptr, 0, nullptr);
  if (size <= 0) return {};
  std::vector<BYTE> settings(static_cast<size_t>(size));
  if (ExtEscape(dc, ESC_GET_JOB_SETTINGS, 0, nullptr, size,
                reinterpret_cast<LPSTR>(settings.data())) <= 0)
    return {};
  return settings;
}

std::vector<BYTE> PrinterDevmode(const char16_t* printerName) {
  HANDLE handle = OpenModelPrinter(printerName, PRINTER_ACCESS_USE);
  if (!handle) return {};
  DWORD needed = 0;
  // This call has no buffer and serves only to fill in the size needed; if that stays 0, the
  // second call is skipped.
  GetPrinterW(handle, 2, nullptr, 0, &needed);
  std::vector<BYTE> block(needed);
  bool read = needed && GetPrinterW(handle, 2, block.data(), needed, &needed);
  ClosePrinter(handle);
  const DEVMODEW* devmode = read ? reinterpret_cast<PRINTER_INFO_2W*>(block.data())->pDevMode
                                 : nullptr;
  if (!devmode) return {};
  const auto* bytes = reinterpret_cast<const BYTE*>(devmode);
  // pDevMode points into the local block, so the bytes are copied out before it goes. The driver's
  // private part follows the public one directly, hence the sum of both sizes.
  return std::vector<BYTE>(bytes, bytes + devmode->dmSize + devmode->dmDriverExtra);
}

bool PrintOnePageAnsweredYes(const char16_t* printerName, const std::vector<BYTE>& devmode,
                             const char16_t* title) {
  std::string error;
  // The answers are loaded before the DC and the job exist, so they are in place for a question
  // raised at any point of the job.
  if (!platform::user::LoadScript("answer Yes\n", &error)) return false;
  HDC dc = CreateDCW(u"winspool", printerName, nullptr,
                     reinterpret_cast<const DEVMODEW*>(devmode.data()));
  if (!dc) return false;
  DOCINFOW document{sizeof(DOCINFOW), title, nullptr, nullptr, 0};
  // StartDocW gives a job number above zero on success. The page calls are not checked, so true
  // means only that the document started.
  bool started = StartDocW(dc, &document) > 0;
  if (started) {
    StartPage(dc);
    Rectangle(dc, 100, 100, 400, 200);
    EndPage(dc);
    EndDoc(dc);
  }
  DeleteDC(dc);
  return started;
}

void RemoveDriverFile(const char16_t* fileName) {
  std::u16string path = std::u16string(platform::kPrinterDriverDirectory) + u"\\" + fileName;
  ASSERT_TRUE(DeleteFileW(path.c_str())) << GetLastError();
}

// Splits the blob into values of at most 1024 bytes: 2500 bytes become base (1024), base_1 (1024)
// and base_2 (452), with 2500 stored under baseSize. An empty blob writes only the size, 0.
void StoreDefaultBlob(HANDLE printer, const char16_t* base, const std::vector<BYTE>& blob) {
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

}  // namespace driver_tests
