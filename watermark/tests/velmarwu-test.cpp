// VelmarWU as the driver instance loads it: its add-on record with the default document part,
// its service table, its exports and the hooks' answers outside a sheet.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>

#include "shared/add-on.h"
#include "shared/driver-instance.h"

namespace {

// The trailing backslash matters, since the tests append the bare file name directly.
constexpr char16_t kDriverDirectory[] = u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\";

template <class Function>
Function Export(HMODULE module, LPCSTR name) {
  // GetProcAddress returns a generic function pointer; the step through void (*)() keeps compilers
  // from warning about a cast between unrelated function types. A missing export stays null
  // through both casts, so callers check the result before calling it.
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

// Loads the module afresh for each test and fetches its record through the exported GetFuncTable.
// The record lives inside the module, so record_ must not be used once TearDown has freed it.
class VelmarWU : public ::testing::Test {
 protected:
  void SetUp() override {
    module_ = LoadLibraryW((std::u16string(kDriverDirectory) + u"VelmarWU.DLL").c_str());
    ASSERT_NE(module_, nullptr) << GetLastError();
    auto getFuncTable = Export<GetFuncTableEntry>(module_, "GetFuncTable");
    ASSERT_NE(getFuncTable, nullptr);
    record_ = getFuncTable();
    ASSERT_NE(record_, nullptr);
    // A second call must give the same address: the record is one static object, not built per
    // call.
    EXPECT_EQ(getFuncTable(), record_);
  }
  void TearDown() override { EXPECT_TRUE(FreeLibrary(module_)); }

  HMODULE module_ = nullptr;
  const AddOnFuncTable* record_ = nullptr;
};

TEST_F(VelmarWU, ItsRecordAppends28DocumentBytesAndNothingElse) {
  EXPECT_EQ(record_->kind, 1235u);
  EXPECT_EQ(record_->size, sizeof(AddOnFuncTable));
  EXPECT_EQ(record_->idAddOn, 6969u);
  EXPECT_EQ(record_->cbDevmodePart, 28u);
  EXPECT_EQ(record_->cbPrinterPart, 0u);
  EXPECT_EQ(record_->cbRuntimePart, 0u);
  EXPECT_EQ(record_->pDefaultPrinterPart, nullptr);
  EXPECT_EQ(record_->pDefaultRuntimePart, nullptr);
  // No watermark selected, transparency on, everything else 0.
  ASSERT_NE(record_->pDefaultDevmodePart, nullptr);
  // The values follow the field order of WatermarkSettings, where the third is wmTransparent; 7
  // integers of 4 bytes make the 28 of cbDevmodePart.
  const int32_t expected[7] = {0, 0, 1, 0, 0, 0, 0};
  EXPECT_EQ(memcmp(record_->pDefaultDevmodePart, expected, sizeof expected), 0);
  // The reserved fields are 0.
  for (ULONG_PTR reserved :
       {record_->reserved2, record_->reserved10, record_->reserved11, record_->reserved13,
        record_->reserved16, record_->reserved17, record_->reserved18})
    EXPECT_EQ(reserved, 0u);
}

TEST_F(VelmarWU, ItsHooksAndServices) {
  EXPECT_NE(record_->pfnNotify, nullptr);
  EXPECT_NE(record_->pfnSheetHook, nullptr);
  EXPECT_EQ(record_->pfnSheetEnd, nullptr);
  EXPECT_NE(record_->pfnDocumentEvent, nullptr);
  EXPECT_NE(record_->pfnUICommand, nullptr);
  // Nothing is checked here beyond the call returning with arbitrary arguments.
  record_->pfnNotify(1, 2, 3, 4, 5, 6, 7);

  const AddOnServiceTable* services = record_->pServices;
  ASSERT_NE(services, nullptr);
  EXPECT_EQ(services->count, 5u);
  EXPECT_EQ(services->size, sizeof(AddOnServiceTable) + 5 * sizeof(void*));
  void* entries[5];
  // The service pointers lie directly behind the table's header, so services + 1 is the address of
  // the first; this is also why size counts the header plus five pointers.
  memcpy(entries, services + 1, sizeof entries);
  for (int entry = 0; entry < 5; ++entry) EXPECT_NE(entries[entry], nullptr) << entry;
}

TEST_F(VelmarWU, CommandsAreRefusedOutsideTheDialogMode) {
  // VelmarL's string 19058 is "0": the module adds its page and takes no commands.
  HMODULE language = LoadLibraryW((std::u16string(kDriverDirectory) + u"VelmarL.DLL").c_str());
  ASSERT_NE(language, nullptr);
  DriverInstance instance{};
  instance.languageModule = language;
  // The hook runs before the commands and needs languageModule set by then.
  record_->pfnSheetHook(&instance, nullptr, nullptr);
  // Each command goes out under the module's own id, 6969, and under a different one, 5151; both
  // must answer 0.
  for (ULONG_PTR command : {ULONG_PTR{0x10000}, ULONG_PTR{1}, ULONG_PTR{0x30002}}) {
    EXPECT_EQ(record_->pfnUICommand(nullptr, &instance, nullptr, 6969, command), 0);
    EXPECT_EQ(record_->pfnUICommand(nullptr, &instance, nullptr, 5151, command), 0);
  }
  FreeLibrary(language);
}

TEST_F(VelmarWU, ModuleInfoAndDllInitialize) {
  using ModuleInfoEntry = const char* const* (*)();
  auto moduleInfo = Export<ModuleInfoEntry>(module_, "ModuleInfo");
  ASSERT_NE(moduleInfo, nullptr);
  const char* const* record = moduleInfo();
  EXPECT_STREQ(record[0], "Module: VelmarWU");
  EXPECT_STREQ(record[1],
               "Version: Ostrin PCL5 DDK: ER 3.7.3.48  Ombrivel Core: ER 2.0.0.7 Time Stamp: "
               "15:33:34 May 18 2005");
  EXPECT_EQ(record[2], nullptr);

  using EntryFunction = BOOL (*)(HINSTANCE, DWORD, LPVOID);
  auto initialize = Export<EntryFunction>(module_, "DllInitialize");
  ASSERT_NE(initialize, nullptr);
  // Process attach stores the handle the module already has, so repeating it changes nothing. 9 is
  // no defined reason and still returns TRUE.
  for (DWORD reason : {DWORD{DLL_PROCESS_ATTACH}, DWORD{DLL_THREAD_ATTACH}, DWORD{9}})
    EXPECT_TRUE(initialize(module_, reason, nullptr));
}

}  // namespace
