// The escapes VelmarU sends a model printer's device on its own: when a DC is created, the file of
// each font cartridge the printer's settings name, then the font database, as the printer's data
// values name them; and the application's EPSPRINTING in the form the driver takes. The DCs run
// on the engine's fixture driver, which records the escapes it receives.
#include <gtest/gtest.h>
#include <windows.h>
#include <winspool.h>

#include <sstream>
#include <string>
#include <vector>

#include <platform/root.h>
#include <platform/spooler.h>
#include <platform/testing.h>

#include "printerui/printerui.h"
#include "settings/instance.h"
#include "settings/model/model-data.h"
#include "shared/complete-devmode.h"

namespace {

constexpr char16_t kPrinter[] = u"Font Desk";
constexpr char16_t kVelmarU[] = u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\VelmarU.DLL";

// The assertion returns from this helper alone, so a test that fails here still runs on. An
// existing file is replaced, and empty `bytes` leave a file of length zero.
void WriteHostFile(const char16_t* path, const std::string& bytes) {
  HANDLE file =
      CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr);
  CloseHandle(file);
}

// The escapes the fixture driver received whose number starts with `prefix`, in order.
std::vector<std::string> DriverEscapes(const std::string& prefix) {
  // The fixture driver's log is read afresh on each call, so callers delete it beforehand to limit
  // the result to what they trigger.
  std::istringstream events(
      platform::testing::ReadHostFile(platform::testing::HostPathOf(u"C:\\fixture-events.txt")));
  std::vector<std::string> escapes;
  for (std::string line; std::getline(events, line);) {
    if (line.rfind("DrvEscape " + prefix, 0) != 0) continue;
    // "DrvEscape " is ten characters long. With the prefix "1501", a line beginning "DrvEscape
    // 15011 " matches and yields "15011"; a number at the end of a line is taken whole.
    std::string number = line.substr(10);
    escapes.push_back(number.substr(0, number.find(' ')));
  }
  return escapes;
}

// Installs a model's driver, a file port and a printer, then opens the printer and takes the
// driver instance whose layout SetCartridges needs. Tests store settings and data values on that
// printer and watch which escapes a new DC causes.
class FontFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // The model's driver name on the fixture driver: VelmarU follows the DC as a model's.
    DRIVER_INFO_3W driver{};
    driver.cVersion = 3;
    driver.pName = const_cast<LPWSTR>(kModelTable[0].name);
    driver.pEnvironment = const_cast<LPWSTR>(u"Windows NT x86");
    driver.pDriverPath = const_cast<LPWSTR>(u"EngineFixtureKX.DLL");
    driver.pConfigFile = const_cast<LPWSTR>(u"VelmarU.DLL");
    driver.pDataFile = const_cast<LPWSTR>(u"VelmarNT.QCF");
    ASSERT_TRUE(AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&driver)));
    // The port and the driver must both exist before AddPrinterW, which refers to them by name.
    ASSERT_EQ(platform::AddFilePort(u"FONTS:", platform::RootDirectory() + "/fonts.prn"),
              DWORD(ERROR_SUCCESS));
    PRINTER_INFO_2W info{};
    info.pPrinterName = const_cast<LPWSTR>(kPrinter);
    info.pDriverName = driver.pName;
    info.pPortName = const_cast<LPWSTR>(u"FONTS:");
    HANDLE added = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
    ASSERT_NE(added, nullptr) << GetLastError();
    ClosePrinter(added);
    // The printer is reopened with full access because the tests write printer data through this
    // handle.
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(kPrinter), &printer_, &defaults));
    module_ = LoadLibraryW(kVelmarU);
    ASSERT_NE(module_, nullptr);
    AttachDriverInstanceCache(module_, &kPrinterUIServices);
    instance_ = GetDriverInstance(nullptr, nullptr, printer_);
    ASSERT_NE(instance_, nullptr);
    CreateDirectoryW(u"C:\\fonts", nullptr);
  }
  void TearDown() override {
    // TearDown also runs after a failed assertion in SetUp, hence the null checks. The cache is
    // detached before the module it was attached with is unloaded.
    if (printer_) ClosePrinter(printer_);
    DetachDriverInstanceCache();
    if (module_) FreeLibrary(module_);
  }

  // Stores the printer part with the two cartridge slots.
  void SetCartridges(LONG first, LONG second) {
    // Starts from the default settings so that only the two slots differ, then stores just the
    // printer part. Its length is the distance from devmodeSize to runtimeOffset, not the size of
    // the whole record.
    std::vector<BYTE> record(instance_->completeSize);
    memcpy(record.data(), instance_->defaultSettings, record.size());
    auto* settings = reinterpret_cast<CompleteDevmode*>(record.data());
    PrinterSettings* part = PrinterPartOf(instance_, settings);
    part->iCartridge1 = first;
    part->iCartridge2 = second;
    DWORD size = DWORD(instance_->runtimeOffset - instance_->devmodeSize);
    ASSERT_TRUE(instance_->writeChunkedPrinterData(printer_, part, size));
  }
  void SetValue(const char16_t* name, const std::u16string& text) {
    // The size is in bytes and includes the terminator: the 16 characters of C:\fonts\one.sfp give
    // 34. The terminator matters, as a text stored without one sends no escape.
    ASSERT_EQ(SetPrinterDataW(printer_, const_cast<LPWSTR>(name), REG_SZ,
                              reinterpret_cast<LPBYTE>(const_cast<char16_t*>(text.c_str())),
                              DWORD((text.size() + 1) * 2)),
              DWORD(ERROR_SUCCESS));
  }
  // The font escapes of a new DC.
  std::vector<std::string> EscapesOfANewDc() {
    // Deleting the log first and reading it before DeleteDC leaves just the escapes sent while the
    // DC was created.
    DeleteFileW(u"C:\\fixture-events.txt");
    HDC dc = CreateDCW(u"winspool", kPrinter, nullptr, nullptr);
    EXPECT_NE(dc, nullptr) << GetLastError();
    std::vector<std::string> escapes = DriverEscapes("1501");
    if (dc) DeleteDC(dc);
    return escapes;
  }

  HMODULE module_ = nullptr;
  HANDLE printer_ = nullptr;
  DriverInstance* instance_ = nullptr;
};

// Slots are walked in order, and each cartridge number selects a value such as _FDB_0005. A
// negative slot is skipped, while 0 ends the walk, so 0 followed by 5 sends no cartridge file.
// Cartridge 7 has no value and adds no 15011. In each case the database's 15012 still comes last.
TEST_F(FontFiles, TheCartridgesFilesGoFirstThenTheFontDatabase) {
  WriteHostFile(u"C:\\fonts\\five.sfp", "five");
  WriteHostFile(u"C:\\fonts\\one.sfp", "one");
  WriteHostFile(u"C:\\fonts\\fonts.fdb", "database");
  SetValue(u"_FDB_0005", u"C:\\fonts\\five.sfp");
  SetValue(u"_FDB_0001", u"C:\\fonts\\one.sfp");
  SetValue(u"FontDataBase", u"C:\\fonts\\fonts.fdb");
  struct Case {
    const char* name;
    LONG first, second;
    std::vector<std::string> escapes;
  };
  const Case cases[] = {
      {"a negative slot, then cartridge 5", -1, 5, {"15011", "15012"}},
      {"the walk ends at an empty slot", 0, 5, {"15012"}},
      {"two cartridges", 1, 5, {"15011", "15011", "15012"}},
      {"a cartridge without a value", 7, 0, {"15012"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetCartridges(c.first, c.second);
    EXPECT_EQ(EscapesOfANewDc(), c.escapes);
  }
}

TEST_F(FontFiles, AnEmptyOrMissingFileStillSendsTheEscapeAndABadValueSendsNothing) {
  // Empty slots leave the database as the one possible source of font escapes. Each later step
  // overwrites the same FontDataBase value.
  SetCartridges(0, 0);
  WriteHostFile(u"C:\\fonts\\empty.fdb", "");
  SetValue(u"FontDataBase", u"C:\\fonts\\empty.fdb");
  EXPECT_EQ(EscapesOfANewDc(), std::vector<std::string>{"15012"});
  SetValue(u"FontDataBase", u"C:\\fonts\\missing.fdb");
  EXPECT_EQ(EscapesOfANewDc(), std::vector<std::string>{"15012"});
  // A number instead of a text rejects the value itself, so even 15012 is absent, unlike the
  // missing file above.
  DWORD number = 5;
  ASSERT_EQ(SetPrinterDataW(printer_, const_cast<LPWSTR>(u"FontDataBase"), REG_DWORD,
                            reinterpret_cast<LPBYTE>(&number), sizeof number),
            DWORD(ERROR_SUCCESS));
  EXPECT_TRUE(EscapesOfANewDc().empty());
  // A text without its terminator.
  const char16_t unterminated[] = {u'C', u':', u'\\', u'x'};
  ASSERT_EQ(SetPrinterDataW(printer_, const_cast<LPWSTR>(u"FontDataBase"), REG_SZ,
                            reinterpret_cast<LPBYTE>(const_cast<char16_t*>(unterminated)),
                            sizeof unterminated),
            DWORD(ERROR_SUCCESS));
  EXPECT_TRUE(EscapesOfANewDc().empty());
}

TEST_F(FontFiles, TheApplicationsEpsPrintingReachesTheDriverAsTheForwardedEscape) {
  HDC dc = CreateDCW(u"winspool", kPrinter, nullptr, nullptr);
  ASSERT_NE(dc, nullptr);
  // The log is cleared after the DC exists, which drops the escapes of its creation.
  DeleteFileW(u"C:\\fixture-events.txt");
  WORD eps = 1;
  EXPECT_EQ(ExtEscape(dc, EPSPRINTING, sizeof eps, reinterpret_cast<LPCSTR>(&eps), 0, nullptr), 1);
  // EPSPRINTING is 33, and 32768 + 33 = 32801. The prefix "3" would also match a plain 33, so the
  // single expected entry shows that the driver gets the converted number and not the original
  // beside it.
  EXPECT_EQ(DriverEscapes("3"), std::vector<std::string>{"32801"});
  EXPECT_TRUE(DeleteDC(dc));
}

}  // namespace
