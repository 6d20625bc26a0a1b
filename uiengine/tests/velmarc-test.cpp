// VelmarC as its host loads it: the function table it exports and its module record.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>

#include "shared/ui-func-table.h"

namespace {

constexpr char16_t kVelmarC[] = u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\VelmarC.DLL";

template <class Function>
Function Export(HMODULE module, LPCSTR name) {
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

class VelmarC : public ::testing::Test {
 protected:
  void SetUp() override {
    module_ = LoadLibraryW(kVelmarC);
    ASSERT_NE(module_, nullptr) << GetLastError();
    auto getTable = Export<GetUIFuncTableEntry>(module_, "GetUIFuncTable");
    ASSERT_NE(getTable, nullptr);
    table_ = getTable();
    ASSERT_NE(table_, nullptr);
    EXPECT_EQ(getTable(), table_);
  }
  void TearDown() override { EXPECT_TRUE(FreeLibrary(module_)); }

  HMODULE module_ = nullptr;
  UIFuncTable* table_ = nullptr;
};

TEST_F(VelmarC, ItsTableHas56FilledSlotsAndTheHostServicesStandIns) {
  static_assert(sizeof(UIFuncTable) == 56 * sizeof(void*));
  void* slots[56];
  memcpy(slots, table_, sizeof slots);
  for (int slot = 0; slot < 56; ++slot) EXPECT_NE(slots[slot], nullptr) << slot;

  // Until the host writes its services, slot 4 answers 1 and the other eight 0.
  const HostServices& host = table_->hostServices;
  LONG value = 5, out = 0;
  const LONG_PTR answers[] = {
      host.loadPrinterSettings(nullptr, nullptr, nullptr, u"P", nullptr),
      host.evaluateSettingExpression(nullptr, nullptr, nullptr, nullptr, 0),
      reinterpret_cast<LONG_PTR>(host.getDriverInfo(nullptr, 0)),
      host.setDuplexMode(nullptr, nullptr, &value),
      host.setCopyCount(nullptr, nullptr, &value, &out),
      host.getPaperSourceList(nullptr, nullptr, &value, nullptr),
      host.setPaperSource(nullptr, nullptr, &value, &out),
      host.setOrientation(nullptr, nullptr, &value),
      host.commitSettings(nullptr),
  };
  for (int slot = 0; slot < 9; ++slot) EXPECT_EQ(answers[slot], slot == 4 ? 1 : 0) << slot;
  EXPECT_EQ(out, 0);  // the stand-ins touch nothing
}

TEST_F(VelmarC, TheHostWritesItsServicesIntoTheTable) {
  HostServices services = table_->hostServices;
  services.commitSettings = [](SheetSession*) -> LONG_PTR { return 42; };
  table_->hostServices = services;
  auto getTable = Export<GetUIFuncTableEntry>(module_, "GetUIFuncTable");
  EXPECT_EQ(getTable()->hostServices.commitSettings(nullptr), 42);
  EXPECT_EQ(getTable()->hostServices.setCopyCount(nullptr, nullptr, nullptr, nullptr), 1);
}

TEST_F(VelmarC, ServicesNotYetBuiltAnswerAsFailures) {
  EXPECT_EQ(table_->createPropertyPages(nullptr, nullptr), 0);
  EXPECT_EQ(table_->getPageControls(nullptr, nullptr), 0);
  EXPECT_EQ(table_->getControlString(nullptr, 0, 0), nullptr);
  EXPECT_EQ(table_->getHostContext(nullptr), nullptr);
  EXPECT_EQ(table_->createAddOnPageState(nullptr, nullptr, 16, nullptr, nullptr), nullptr);
  EXPECT_EQ(table_->runAddOnDialog(nullptr, nullptr, 19100, nullptr, nullptr, nullptr), 0);
  table_->destroyAddOnState(nullptr);
}

TEST_F(VelmarC, ModuleInfoByOrdinal2000AndByName) {
  using ModuleInfoEntry = const char* const* (*)();
  auto byOrdinal = Export<ModuleInfoEntry>(module_, MAKEINTRESOURCEA(2000));
  ASSERT_NE(byOrdinal, nullptr);
  EXPECT_EQ(Export<ModuleInfoEntry>(module_, "ModuleInfo"), byOrdinal);
  const char* const* record = byOrdinal();
  ASSERT_NE(record, nullptr);
  EXPECT_STREQ(record[0], "Module: VelmarC");
  EXPECT_EQ(strncmp(record[1], "Version:", 8), 0);
  EXPECT_NE(strstr(record[1], "ER 1.9.0.2"), nullptr);
  EXPECT_EQ(record[2], nullptr);
  EXPECT_EQ(byOrdinal(), record);
}

}  // namespace
