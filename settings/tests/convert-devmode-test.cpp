// DrvConvertDevMode, the printer-initialisation step and DevQueryPrintEx on printers of the
// models, with the installed driver set.
#include <gtest/gtest.h>
#include <windows.h>
#include <winddiui.h>
#include <winspool.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <platform/root.h>

#include "settings/convert-devmode.h"
#include "settings/storage.h"
#include "printerui/testing/driver-fixture.h"

namespace {

constexpr char16_t kPrinter[] = u"Forty";
constexpr char16_t kModel[] = u"Tavelle 40 PCL 5e";
constexpr BYTE kUntouched = 0xCD;

const std::u16string kInitFilePath = std::u16string(platform::kPrinterDriverDirectory) +
                                     u"\\VelmarNT.QCF";

LPWSTR Name(const char16_t* text) { return const_cast<LPWSTR>(text); }

class ConvertDevmode : public driver_tests::DriverInstances {
 public:
  void SetUp() override {
    DriverInstances::SetUp();
    UseModelPrinter(kPrinter, kModel);
  }

 protected:
  LONG DevmodeSize() const { return static_cast<LONG>(instance_->devmodeSize); }
  // A buffer larger than the whole settings record, every byte kUntouched.
  std::vector<BYTE> OutputBuffer() const {
    return std::vector<BYTE>(instance_->completeSize + 64, kUntouched);
  }
  static DEVMODEW* Devmode(std::vector<BYTE>& bytes) {
    return reinterpret_cast<DEVMODEW*>(bytes.data());
  }
  // The driver's default DEVMODE for the printer.
  std::vector<BYTE> DefaultDevmode() {
    std::vector<BYTE> devmode(instance_->devmodeSize);
    LONG count = DevmodeSize();
    EXPECT_TRUE(
        DrvConvertDevMode(Name(kPrinter), nullptr, Devmode(devmode), &count, CDM_DRIVER_DEFAULT));
    return devmode;
  }
  DWORD PrinterInitFlags() {
    DWORD flags = 0, type = 0, needed = 0;
    DWORD error = GetPrinterDataW(printer_, Name(kPrinterInitValue), &type,
                                  reinterpret_cast<LPBYTE>(&flags), sizeof flags, &needed);
    return error == ERROR_SUCCESS ? flags : 0xFFFFFFFF;
  }
};

size_t UntouchedFrom(const std::vector<BYTE>& bytes, size_t offset) {
  size_t count = 0;
  for (size_t i = offset; i < bytes.size(); ++i) count += bytes[i] == kUntouched;
  return count;
}

FILETIME FileTimeOf(WORD year, WORD month, WORD day) {
  SYSTEMTIME stamp = {};
  stamp.wYear = year;
  stamp.wMonth = month;
  stamp.wDay = day;
  FILETIME time = {};
  EXPECT_TRUE(SystemTimeToFileTime(&stamp, &time));
  return time;
}

void WriteInitFile(const std::string& content) {
  HANDLE file = CreateFileW(kInitFilePath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  if (!content.empty()) {
    ASSERT_TRUE(
        WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr));
  }
  ASSERT_TRUE(CloseHandle(file));
}

void SetInitFileTimes(const FILETIME& time) {
  HANDLE file = CreateFileW(kInitFilePath.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  ASSERT_TRUE(SetFileTime(file, &time, &time, &time));
  ASSERT_TRUE(CloseHandle(file));
}

// The file's creation, last-access and last-write times.
std::vector<ULONGLONG> InitFileTimes() {
  HANDLE file = CreateFileW(kInitFilePath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return {};
  FILETIME times[3] = {};
  GetFileTime(file, &times[0], &times[1], &times[2]);
  CloseHandle(file);
  std::vector<ULONGLONG> values;
  for (const FILETIME& time : times)
    values.push_back((ULONGLONG{time.dwHighDateTime} << 32) | time.dwLowDateTime);
  return values;
}

std::vector<ULONGLONG> ThreeTimes(const FILETIME& time) {
  ULONGLONG value = (ULONGLONG{time.dwHighDateTime} << 32) | time.dwLowDateTime;
  return {value, value, value};
}

// The size query needs no printer: the DEVMODE region of the first model and the add-ons that
// load now.
class SizeQuery : public driver_tests::DriverInstances {};

TEST_F(SizeQuery, CountsTheWatermarkAddOnWhenItIsInstalled) {
  LONG count = 0;
  SetLastError(0);
  EXPECT_FALSE(DrvConvertDevMode(nullptr, nullptr, nullptr, &count, CDM_DRIVER_DEFAULT));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(count, 2408);
}

TEST_F(SizeQuery, IsTheModelsSizeWithoutAddOns) {
  driver_tests::RemoveDriverFile(u"VelmarWU.DLL");
  LONG count = 0;
  EXPECT_FALSE(DrvConvertDevMode(nullptr, nullptr, nullptr, &count, CDM_DRIVER_DEFAULT));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(count, 2380);
}

TEST_F(ConvertDevmode, RefusesTooSmallBuffersWithTheErrorOfTheirMode) {
  struct Case {
    const char* what;
    DWORD mode;
    bool withOutput;
    LONG count;
    DWORD error;
    bool countIsDevmodeSize;  // else the count is left as it was
  };
  const LONG belowRegion = DevmodeSize() - 1;
  const Case cases[] = {
      {"default, one byte short", CDM_DRIVER_DEFAULT, true, belowRegion, ERROR_INSUFFICIENT_BUFFER,
       true},
      {"convert, below the public DEVMODE", CDM_CONVERT, true, 219, ERROR_INVALID_PARAMETER, false},
      {"convert, no output", CDM_CONVERT, false, 4096, ERROR_INVALID_PARAMETER, false},
      {"older convert, below the public DEVMODE", CDM_CONVERT351, true, 219,
       ERROR_INSUFFICIENT_BUFFER, true},
      {"older convert, no output", CDM_CONVERT351, false, 4096, ERROR_INSUFFICIENT_BUFFER, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<BYTE> output = OutputBuffer();
    LONG count = c.count;
    SetLastError(0);
    EXPECT_FALSE(DrvConvertDevMode(Name(kPrinter), nullptr,
                                   c.withOutput ? Devmode(output) : nullptr, &count, c.mode));
    EXPECT_EQ(GetLastError(), c.error);
    EXPECT_EQ(count, c.countIsDevmodeSize ? DevmodeSize() : c.count);
    EXPECT_EQ(UntouchedFrom(output, 0), output.size());
  }
}

TEST_F(ConvertDevmode, AnUnknownModeIsRefusedWithoutAnError) {
  std::vector<BYTE> output = OutputBuffer();
  LONG count = static_cast<LONG>(output.size());
  SetLastError(12345);
  EXPECT_FALSE(DrvConvertDevMode(Name(kPrinter), nullptr, Devmode(output), &count, 3));
  EXPECT_EQ(GetLastError(), DWORD(12345));
  EXPECT_EQ(UntouchedFrom(output, 0), output.size());
}

TEST_F(ConvertDevmode, CopiesTheDevmodeRegionOrOnlyThePublicDevmode) {
  struct Case {
    DWORD mode;
    LONG count;
    size_t written;  // bytes written into the output
  };
  const LONG region = DevmodeSize();
  const LONG record = static_cast<LONG>(instance_->completeSize);
  const Case cases[] = {
      {CDM_CONVERT, 220, 220},
      {CDM_CONVERT, region - 1, 220},
      {CDM_CONVERT351, 220, 220},
      {CDM_CONVERT, region, size_t(region)},
      {CDM_CONVERT, record + 32, size_t(region)},
      {CDM_DRIVER_DEFAULT, record + 32, size_t(region)},
  };
  std::vector<BYTE> input = DefaultDevmode();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", count " << c.count);
    std::vector<BYTE> output = OutputBuffer();
    LONG count = c.count;
    ASSERT_TRUE(DrvConvertDevMode(Name(kPrinter), Devmode(input), Devmode(output), &count, c.mode));
    EXPECT_EQ(count, c.count);
    // Nothing after the bytes written: no printer part, no runtime part, no printer handle.
    EXPECT_EQ(UntouchedFrom(output, c.written), output.size() - c.written);
    EXPECT_EQ(Devmode(output)->dmSize, 220);
    EXPECT_EQ(Devmode(output)->dmDriverExtra, c.written == 220 ? 0 : region - 220);
    EXPECT_EQ(memcmp(output.data(), input.data(), offsetof(DEVMODEW, dmDriverExtra)), 0);
  }
}

TEST_F(ConvertDevmode, MergesTheGivenDevmodesPublicSettings) {
  std::vector<BYTE> own = DefaultDevmode();
  ASSERT_EQ(Devmode(own)->dmOrientation, DMORIENT_PORTRAIT);
  // The driver's own DEVMODE, and a public DEVMODE of an older application.
  std::vector<BYTE> publicOnly(own.begin(), own.begin() + 220);
  Devmode(publicOnly)->dmDriverExtra = 0;
  for (std::vector<BYTE>* input : {&own, &publicOnly}) {
    Devmode(*input)->dmOrientation = DMORIENT_LANDSCAPE;
    Devmode(*input)->dmCopies = 3;
    Devmode(*input)->dmFields |= DM_ORIENTATION | DM_COPIES;
    for (DWORD mode : {DWORD(CDM_CONVERT), DWORD(CDM_DRIVER_DEFAULT)}) {
      SCOPED_TRACE(testing::Message() << "mode " << mode << ", input of " << input->size());
      std::vector<BYTE> output = OutputBuffer();
      LONG count = DevmodeSize();
      ASSERT_TRUE(
          DrvConvertDevMode(Name(kPrinter), Devmode(*input), Devmode(output), &count, mode));
      EXPECT_EQ(Devmode(output)->dmOrientation, DMORIENT_LANDSCAPE);
      EXPECT_EQ(Devmode(output)->dmCopies, 3);
    }
  }
}

TEST_F(ConvertDevmode, ADefaultRequestWithoutOutputOnlyAnswers) {
  LONG count = DevmodeSize();
  EXPECT_TRUE(DrvConvertDevMode(Name(kPrinter), nullptr, nullptr, &count, CDM_DRIVER_DEFAULT));
  EXPECT_EQ(count, DevmodeSize());
}

TEST_F(ConvertDevmode, APrinterOfNoModelOrNoPrinterGetsNothing) {
  driver_tests::AddModelPrinter(u"Stranger", u"Tavelle 99 PCL 5e");
  for (const char16_t* name : {u"Stranger", u"Nobody"}) {
    std::vector<BYTE> output = OutputBuffer();
    LONG count = DevmodeSize();
    EXPECT_FALSE(
        DrvConvertDevMode(Name(name), nullptr, Devmode(output), &count, CDM_DRIVER_DEFAULT));
  }
  LONG count = DevmodeSize();
  EXPECT_FALSE(DrvConvertDevMode(nullptr, nullptr, nullptr, &count, CDM_DRIVER_DEFAULT));
}

TEST_F(ConvertDevmode, AddingThePrinterStoredTheDriversDefault) {
  EXPECT_EQ(PrinterInitFlags(), kPrinterInitByDefaultRequest);
  auto info = static_cast<PRINTER_INFO_2W*>(GetPrinterInfo(printer_, 2));
  ASSERT_NE(info, nullptr);
  ASSERT_NE(info->pDevMode, nullptr);
  EXPECT_EQ(info->pDevMode->dmDriverExtra, DevmodeSize() - 220);
  std::vector<BYTE> expected = DefaultDevmode();
  EXPECT_EQ(memcmp(info->pDevMode, expected.data(), expected.size()), 0);
  FreeGlobalBuffer(info);
}

TEST_F(ConvertDevmode, TheSettingsFileIsProcessedOncePerPrinter) {
  const FILETIME marked = FileTimeOf(2000, 1, 1);
  const FILETIME earlier = FileTimeOf(2010, 6, 15);
  WriteInitFile("settings");
  SetInitFileTimes(earlier);
  // Adding the printer ran the first default request: the flag is set, the file is not
  // processed again.
  ASSERT_EQ(PrinterInitFlags(), kPrinterInitByDefaultRequest);
  DefaultDevmode();
  EXPECT_EQ(InitFileTimes(), ThreeTimes(earlier));
  // Without the flag the next default request processes it, and only that one.
  ASSERT_EQ(DeletePrinterDataW(printer_, Name(kPrinterInitValue)), DWORD(ERROR_SUCCESS));
  DefaultDevmode();
  EXPECT_EQ(PrinterInitFlags(), kPrinterInitByDefaultRequest);
  EXPECT_EQ(InitFileTimes(), ThreeTimes(marked));
  SetInitFileTimes(earlier);
  DefaultDevmode();
  EXPECT_EQ(InitFileTimes(), ThreeTimes(earlier));
  // A conversion is no default request.
  ASSERT_EQ(DeletePrinterDataW(printer_, Name(kPrinterInitValue)), DWORD(ERROR_SUCCESS));
  std::vector<BYTE> output = OutputBuffer();
  LONG count = DevmodeSize();
  ASSERT_TRUE(DrvConvertDevMode(Name(kPrinter), nullptr, Devmode(output), &count, CDM_CONVERT));
  EXPECT_EQ(InitFileTimes(), ThreeTimes(earlier));
}

TEST_F(ConvertDevmode, AMissingOrEmptySettingsFileStillMarksThePrinter) {
  for (bool empty : {false, true}) {
    SCOPED_TRACE(empty ? "empty file" : "no file");
    if (empty) WriteInitFile("");
    ASSERT_EQ(DeletePrinterDataW(printer_, Name(kPrinterInitValue)), DWORD(ERROR_SUCCESS));
    DefaultDevmode();
    EXPECT_EQ(PrinterInitFlags(), kPrinterInitByDefaultRequest);
    EXPECT_EQ(InitFileTimes().empty(), !empty);  // never created
  }
}

TEST(PrinterInitFilePath, IsRefusedWhenItWouldReachMaxPath) {
  struct Case {
    size_t directoryLength;
    bool built;
  };
  const Case cases[] = {{3, true}, {MAX_PATH - 13, true}, {MAX_PATH - 12, false}, {400, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.directoryLength);
    std::u16string directory(c.directoryLength, u'd');
    WCHAR path[MAX_PATH];
    EXPECT_EQ(BuildPrinterInitFilePath(directory.c_str(), u"VelmarNT.QCF", path), c.built);
    std::u16string expected = c.built ? directory + u"VelmarNT.QCF" : u"";
    EXPECT_EQ(std::u16string(path), expected);
  }
}

TEST_F(ConvertDevmode, DefaultRequestsAtOnceLeaveTheSharedDefaultsIntact) {
  std::vector<BYTE> stored(instance_->devmodeSize);
  memcpy(stored.data(), instance_->defaultSettings, stored.size());
  reinterpret_cast<CompleteDevmode*>(stored.data())->iCopies = 7;
  driver_tests::StoreDefaultBlob(printer_, u"DefaultDSData", stored);
  driver_tests::StoreDefaultBlob(
      printer_, u"DefaultPSData",
      std::vector<BYTE>(instance_->runtimeOffset - instance_->devmodeSize, 0x5A));
  const std::vector<BYTE> defaults(reinterpret_cast<BYTE*>(instance_->defaultSettings),
                                   reinterpret_cast<BYTE*>(instance_->defaultSettings) +
                                       instance_->completeSize);
  const std::vector<BYTE> expected = DefaultDevmode();

  auto convert = [&](int* mismatches) {
    for (int i = 0; i < 25; ++i) {
      std::vector<BYTE> output(instance_->devmodeSize);
      LONG count = DevmodeSize();
      if (!DrvConvertDevMode(Name(kPrinter), nullptr, Devmode(output), &count,
                             CDM_DRIVER_DEFAULT) ||
          output != expected)
        ++*mismatches;
    }
  };
  int mismatches[2] = {};
  std::thread first(convert, &mismatches[0]);
  std::thread second(convert, &mismatches[1]);
  first.join();
  second.join();
  EXPECT_EQ(mismatches[0] + mismatches[1], 0);
  EXPECT_EQ(memcmp(instance_->defaultSettings, defaults.data(), defaults.size()), 0);
}

TEST_F(ConvertDevmode, DevQueryPrintExAcceptsEveryJobOfTheModels) {
  driver_tests::AddModelPrinter(u"Stranger", u"Tavelle 99 PCL 5e");
  HANDLE stranger = driver_tests::OpenModelPrinter(u"Stranger", PRINTER_ACCESS_USE);
  ASSERT_NE(stranger, nullptr);
  std::vector<BYTE> garbage(instance_->devmodeSize, 0xA5);
  Devmode(garbage)->dmSize = 220;
  Devmode(garbage)->dmDriverExtra = 0;
  std::vector<BYTE> ownDefault = DefaultDevmode();
  struct Case {
    const char* what;
    HANDLE printer;
    DEVMODEW* devmode;
    BOOL accepted;
  };
  const Case cases[] = {
      {"the driver's DEVMODE", printer_, Devmode(ownDefault), TRUE},
      {"any DEVMODE on a printer of the model", printer_, Devmode(garbage), TRUE},
      {"no DEVMODE", printer_, nullptr, FALSE},
      {"a printer of another driver", stranger, Devmode(ownDefault), FALSE},
      {"no printer, the driver's DEVMODE", nullptr, Devmode(ownDefault), TRUE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WCHAR error[16];
    memset(error, 0x77, sizeof error);
    DEVQUERYPRINT_INFO query = {
        sizeof(DEVQUERYPRINT_INFO), 1, c.printer, c.devmode, error, sizeof error, 0};
    EXPECT_EQ(DevQueryPrintEx(&query), c.accepted);
    EXPECT_EQ(query.cchNeeded, DWORD(0));
    EXPECT_EQ(reinterpret_cast<BYTE*>(error)[0], 0x77);
  }
  EXPECT_FALSE(DevQueryPrintEx(nullptr));
  ClosePrinter(stranger);
}

}  // namespace
