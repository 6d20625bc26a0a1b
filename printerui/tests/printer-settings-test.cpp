// Loading a printer's settings: the defaults, the printer part the property sheets stored and
// the printer's own DEVMODE.
#include <gtest/gtest.h>
#include <windows.h>
#include <winspool.h>

#include <cstring>
#include <vector>

#include <platform/testing.h>

#include "printerui/printerui-private.h"
#include "settings/storage.h"
#include "printerui/testing/driver-fixture.h"
#include "shared/ui-func-table.h"

namespace {

using driver_tests::OpenModelPrinter;

// The child process opens the printer by this name too, and one test writes it into a DEVMODE as
// the device name.
constexpr char16_t kPrinter[] = u"Workgroup";

// The runtime part keeps the handle as a 32-bit number, so handles are cut to their low 32 bits
// before they are compared.
DWORD HandleValue(HANDLE handle) { return static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(handle)); }

// The tests put something into the printer's store through printer_, load a complete record from
// it and look at the regions separately. A record holds the DEVMODE region, then the printer part,
// then the runtime part. Fresh records are filled with a marker byte so that whatever a load fails
// to write stays visible.
class PrinterSettings : public driver_tests::DriverInstances {
 public:
  void SetUp() override {
    DriverInstances::SetUp();
    UseModelPrinter(kPrinter, u"Tavelle 40 PCL 5e");
  }

  // Gives 1604 for the model used here, which one test states outright and the cases with wrong
  // sizes are built around.
  DWORD PartSize() const {
    return static_cast<DWORD>(instance_->runtimeOffset - instance_->devmodeSize);
  }
  // A printer part whose every byte tells its position.
  std::vector<BYTE> PatternPart() const {
    std::vector<BYTE> part(PartSize());
    // The second term tells blocks of 256 bytes apart. Byte 0 is 0 and byte 1024, the first of the
    // second chunk, is 4, so chunks read in the wrong order or from the wrong place would not
    // match.
    for (size_t i = 0; i < part.size(); ++i) part[i] = static_cast<BYTE>(i * 13 + i / 256);
    return part;
  }
  std::vector<BYTE> NewRecord() const { return std::vector<BYTE>(instance_->completeSize, 0xEE); }
  // Copies the printer part out of a record, so that two records can be compared in this region
  // alone.
  std::vector<BYTE> PrinterPartOfRecord(std::vector<BYTE>& record) const {
    BYTE* part = reinterpret_cast<BYTE*>(PrinterPartOf(instance_, Settings(record)));
    return std::vector<BYTE>(part, part + PartSize());
  }
  // No copy is made: changes through the pointer go into the vector, and the pointer is good only
  // until the vector is resized.
  static CompleteDevmode* Settings(std::vector<BYTE>& record) {
    return reinterpret_cast<CompleteDevmode*>(record.data());
  }
  // The call's status is ignored. A value that does not exist leaves the result at 0.
  DWORD ValueSize(const char16_t* name) {
    DWORD needed = 0;
    GetPrinterDataW(printer_, const_cast<LPWSTR>(name), nullptr, nullptr, 0, &needed);
    return needed;
  }
};

TEST_F(PrinterSettings, AStoredPrinterPartIsReadBackByteForByteInAnotherProcess) {
  std::vector<BYTE> part = PatternPart();
  // Pins the size on which the chunk lengths below rest: 1604 bytes are stored as 1024 and 580.
  ASSERT_EQ(part.size(), 1604u);
  ASSERT_TRUE(instance_->writeChunkedPrinterData(printer_, part.data(), PartSize()));
  EXPECT_EQ(ValueSize(u"PrinterData"), 1024u);
  EXPECT_EQ(ValueSize(u"PrinterData_1"), 580u);

  // The child reports through its exit code, since its checks are plain returns. Codes 1 and 2
  // mean no printer or no fitting instance, 3 a failed read, 4 a wrong printer part, 5 a wrong
  // handle and 6 a changed DEVMODE region.
  int code = platform::testing::RunInChildProcess([part] {
    // This process builds its own instance and reads the printer's settings from the store.
    FreeAllDriverInstances();
    // The right to use the printer is enough for reading its settings.
    HANDLE printer = OpenModelPrinter(kPrinter, PRINTER_ACCESS_USE);
    if (!printer) return 1;
    DriverInstance* instance = GetDriverInstance(nullptr, nullptr, printer);
    if (!instance || instance->completeSize != 7044) return 2;
    std::vector<BYTE> record(instance->completeSize);
    if (!ReadPrinterSettings(instance, printer, Settings(record))) return 3;
    auto stored = reinterpret_cast<BYTE*>(PrinterPartOf(instance, Settings(record)));
    if (std::vector<BYTE>(stored, stored + part.size()) != part) return 4;
    // The record must hold the handle the child passed in, not one from the process that stored
    // the part.
    if (RuntimePartOf(instance, Settings(record))->hPrinter != HandleValue(printer)) return 5;
    // The DEVMODE region and the runtime part are the instance's defaults.
    if (memcmp(record.data(), instance->defaultSettings, instance->devmodeSize) != 0) return 6;
    ClosePrinter(printer);
    return 0;
  });
  EXPECT_EQ(code, 0);
}

// A part counts only if the size value and the chunks agree with the size the instance expects.
// Otherwise the load still succeeds and leaves the default part in place.
TEST_F(PrinterSettings, StoredPrinterPartsThatAreNotWholeAreIgnored) {
  struct Case {
    const char* what;
    DWORD storedSize;     // the size the blob is written with
    DWORD announcedSize;  // the size value left afterwards
    DWORD secondChunk;    // the length PrinterData_1 is cut to (0: as written)
  };
  // The sizes are set around 1604. In the last case the size value is right, but the chunks hold
  // only 1024 + 500 = 1524 bytes.
  const Case cases[] = {
      {"one byte short", 1603, 1603, 0},
      {"one byte over", 1605, 1605, 0},
      {"a rewrite that stopped before its size", 1604, 0, 0},
      {"a truncated chunk", 1604, 1604, 500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<BYTE> blob(c.storedSize, 0x77);
    ASSERT_TRUE(WriteChunkedPrinterData(printer_, blob.data(), c.storedSize));
    DWORD size = c.announcedSize;
    // Written after the blob because the writer sets this value itself. In the first two cases it
    // repeats the same number.
    ASSERT_EQ(SetPrinterDataW(printer_, const_cast<LPWSTR>(u"PrinterDataSize"), REG_DWORD,
                              reinterpret_cast<BYTE*>(&size), sizeof size),
              DWORD(ERROR_SUCCESS));
    if (c.secondChunk) {
      ASSERT_EQ(SetPrinterDataW(printer_, const_cast<LPWSTR>(u"PrinterData_1"), REG_BINARY,
                                blob.data(), c.secondChunk),
                DWORD(ERROR_SUCCESS));
    }
    std::vector<BYTE> record = NewRecord();
    // Damaged data is no error for the caller: the answer is TRUE.
    ASSERT_TRUE(ReadPrinterSettings(instance_, printer_, Settings(record)));
    // The defaults are copied into a record of their own so that the same helper can cut the
    // printer part out of both.
    std::vector<BYTE> defaults(instance_->completeSize);
    memcpy(defaults.data(), instance_->defaultSettings, instance_->completeSize);
    EXPECT_EQ(PrinterPartOfRecord(record), PrinterPartOfRecord(defaults));
  }
}

// The stored DEVMODE differs from the defaults in its copies, so the loaded number tells whether
// it was used.
TEST_F(PrinterSettings, ThePrintersDevmodeIsTakenOnlyWhenItIsThisDriversOwn) {
  struct Case {
    const char* what;
    int modelIndex;
    bool taken;
  };
  const Case cases[] = {{"this model's", 0, true}, {"another model's", 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Only the DEVMODE region is stored. The printer part is kept in the printer data, not here.
    std::vector<BYTE> devmode(instance_->devmodeSize);
    memcpy(devmode.data(), instance_->defaultSettings, devmode.size());
    CompleteDevmode* stored = Settings(devmode);
    stored->iCopies = 9;
    memcpy(stored->dm.dmDeviceName, kPrinter, sizeof kPrinter);
    // The one field in which the two cases differ, so this name decides whether the DEVMODE is
    // taken.
    memcpy(stored->szDeviceName, kModelTable[c.modelIndex].name, sizeof stored->szDeviceName);
    PRINTER_INFO_2W info{};
    info.pDevMode = &stored->dm;
    ASSERT_TRUE(SetPrinterW(printer_, 2, reinterpret_cast<LPBYTE>(&info), 0)) << GetLastError();

    std::vector<BYTE> record = NewRecord();
    ASSERT_TRUE(ReadPrinterSettings(instance_, printer_, Settings(record)));
    // The other model's DEVMODE is passed over without an error, and the copies come from the
    // instance's defaults.
    EXPECT_EQ(Settings(record)->iCopies, c.taken ? 9 : instance_->defaultSettings->iCopies);
  }
}

// Loads the same stored part by name, by handle and through the function table, and compares what
// is left in the runtime part.
TEST_F(PrinterSettings, ARecordLoadedByNameKeepsNoHandleOfTheCall) {
  std::vector<BYTE> part = PatternPart();
  ASSERT_TRUE(WriteChunkedPrinterData(printer_, part.data(), PartSize()));
  std::vector<BYTE> byName = NewRecord();
  EXPECT_EQ(LoadPrinterSettings(instance_, nullptr, Settings(byName), kPrinter, nullptr), 1);
  EXPECT_EQ(PrinterPartOfRecord(byName), part);
  // A load by name is given no handle by the caller, so the record must show none. A number left
  // here would refer to a handle the caller never had.
  EXPECT_EQ(RuntimePartOf(instance_, Settings(byName))->hPrinter, 0u);

  std::vector<BYTE> byHandle = NewRecord();
  EXPECT_EQ(LoadPrinterSettings(instance_, printer_, Settings(byHandle), nullptr, nullptr), 1);
  EXPECT_EQ(PrinterPartOfRecord(byHandle), part);
  // The caller's own handle, in contrast, is recorded.
  EXPECT_EQ(RuntimePartOf(instance_, Settings(byHandle))->hPrinter, HandleValue(printer_));

  // The UI core reaches the same service through its own table.
  std::vector<BYTE> throughUI = NewRecord();
  EXPECT_EQ(instance_->uiFuncTable->hostServices.loadPrinterSettings(
                instance_, printer_, Settings(throughUI), nullptr, nullptr),
            1);
  // The whole records are compared, the runtime part with its handle included.
  EXPECT_EQ(throughUI, byHandle);
}

TEST_F(PrinterSettings, LoadingByNameTakesTheStoredDefaultsOrTheInstancesDefaults) {
  std::vector<BYTE> record = NewRecord();
  // Four bytes short of a complete record is refused.
  EXPECT_FALSE(LoadPrinterSettingsByName(instance_, kPrinter, Settings(record),
                                         instance_->completeSize - 4, 0));
  ASSERT_TRUE(
      LoadPrinterSettingsByName(instance_, kPrinter, Settings(record), instance_->completeSize, 0));
  // Nothing was stored for this printer beforehand, so the entire record, runtime part included,
  // equals the instance's defaults.
  EXPECT_EQ(memcmp(record.data(), instance_->defaultSettings, instance_->completeSize), 0);
  std::vector<BYTE> copy = NewRecord();
  // The result is the number of bytes copied.
  EXPECT_EQ(CopyDefaultSettings(instance_, Settings(copy)), instance_->completeSize);
  EXPECT_EQ(copy, record);
}

}  // namespace
