// The driver callback table as the UI core sees it, and the entries of item and host events.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <vector>

#include "printerui/printerui.h"
#include "settings/tests/driver-fixture.h"

namespace {

class CallbackTable : public driver_tests::DriverInstances {
 public:
  void SetUp() override {
    DriverInstances::SetUp();
    instance_ = CreateDriverInstance(0, FALSE);
    ASSERT_NE(instance_, nullptr);
    record_.resize(instance_->completeSize);
    memcpy(record_.data(), instance_->defaultSettings, record_.size());
  }
  void TearDown() override {
    FreeDriverInstance(instance_);
    instance_ = nullptr;
    DriverInstances::TearDown();
  }
  CompleteDevmode* settings() { return reinterpret_cast<CompleteDevmode*>(record_.data()); }

  std::vector<BYTE> record_;
};

TEST_F(CallbackTable, Has119FilledSlotsThenAZeroEntry) {
  const DriverCallbackTable* table = GetDriverCallbackTable();
  void* slots[120];
  memcpy(slots, table, sizeof slots);
  for (int slot = 0; slot < 119; ++slot) EXPECT_NE(slots[slot], nullptr) << slot;
  EXPECT_EQ(slots[119], nullptr);
  EXPECT_EQ(table->hostServices.evaluateSettingExpression, EvaluateSettingExpression);
  EXPECT_EQ(table->hostServices.loadPrinterSettings, LoadPrinterSettings);
  EXPECT_EQ(GetDriverCallbackTable(), table);
}

TEST_F(CallbackTable, TheAboutBoxListsTheSetsFilesThenTheAddOns) {
  const DriverCallbackTable* table = GetDriverCallbackTable();
  const LONG rows[] = {1, 2, 3, 5, 8, 13, 14, 24, 31, 33};
  ASSERT_EQ(table->getModuleListCount(instance_), LONG(std::size(rows)));
  for (LONG index = 0; index < LONG(std::size(rows)); ++index)
    EXPECT_EQ(table->getModuleListRow(instance_, index), rows[index]) << index;
  EXPECT_EQ(table->getModuleListRow(instance_, 10), -1);
  EXPECT_EQ(table->getModuleListRow(instance_, -1), -1);

  struct Case {
    LONG row;
    LONG stringId;
    const char16_t* file;
  };
  const Case cases[] = {
      {1, 764, u"VelmarL.DLL"}, {6, 0, nullptr},
      // The printer interface DLL's own row is not listed but still named.
      {4, 763, u""},
      {31, 20100, u"VelmarZU.DLL"}, {33, 10100, u"VelmarWU.DLL"}, {40, 0, nullptr},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(table->getModuleStringId(instance_, c.row), c.stringId) << c.row;
    LPCWSTR file = table->getModuleFileName(instance_, c.row);
    if (c.file)
      EXPECT_EQ(lstrcmpW(file, c.file), 0) << c.row;
    else
      EXPECT_EQ(file, nullptr) << c.row;
  }
  for (LONG row : {2, 5, 8, 12}) EXPECT_EQ(table->isKernelModeModule(instance_, row), 1) << row;
  for (LONG row : {1, 3, 33}) EXPECT_EQ(table->isKernelModeModule(instance_, row), 0) << row;
}

TEST_F(CallbackTable, SettingsAndModelValuesByTheirItems) {
  const DriverCallbackTable* table = GetDriverCallbackTable();
  settings()->fMirror = 1;
  settings()->fNegative = 0;
  settings()->iScale = 150;
  settings()->wRotation = 90;
  settings()->wRotationPadding = 0xFFFF;
  settings()->iMultiImage = 4;
  RuntimePartOf(instance_, settings())->iPaperUnits = 2;
  EXPECT_EQ(table->getMirror(instance_, settings()), 1);
  EXPECT_EQ(table->getNegative(instance_, settings()), 0);
  EXPECT_EQ(table->getScale(instance_, settings()), 150);
  EXPECT_EQ(table->getRotation(instance_, settings()), 90);
  EXPECT_EQ(table->getMultiImage(instance_, settings()), 4);
  EXPECT_EQ(table->getPaperUnits(instance_, settings()), 2);
  EXPECT_EQ(table->getMinCustomPaperWidth(instance_, settings()), 1182);
  EXPECT_EQ(table->getMinCustomPaperHeight(instance_, settings()), 1650);
  EXPECT_EQ(table->getMaxCustomPaperWidth(instance_, settings()), 3900);
  EXPECT_EQ(table->getMaxCustomPaperHeight(instance_, settings()), 5409);
  EXPECT_EQ(table->getPaperDimensionUnit(instance_, settings()), 300);
  EXPECT_EQ(table->getPaperSizeCount(instance_, settings()), 19);
  EXPECT_EQ(table->getPaperSizeItemOffset(instance_), 0x8000 | 560);
  EXPECT_EQ(table->getOrientationItemOffset(instance_), 0x8000 | 556);
}

TEST_F(CallbackTable, WithoutASettingsProviderOnlyDefaultsAnswer) {
  const DriverCallbackTable* table = GetDriverCallbackTable();
  LONG answer = 77;
  EXPECT_EQ(table->queryProviderSetting(instance_, settings(), 5, &answer), 0);
  EXPECT_EQ(answer, 77);
  EXPECT_EQ(table->queryProviderOption(instance_, settings(), 5, 33), 33);
  EXPECT_EQ(table->queryProviderListA(instance_, 0), -1);
  EXPECT_EQ(table->queryProviderListB(instance_, 0), -1);
  EXPECT_EQ(table->canReloadPrinterSettings(instance_), 1);
}

TEST_F(CallbackTable, NoHandlerTakesAnItemEventYetAndHostEvent21IsAnswered) {
  UIHostEvent event = {};
  event.code = 2;
  EXPECT_EQ(instance_->dispatchItemEvent(214, &event, instance_, settings()), 0);
  BYTE record[67] = {67, 0, 0, 0, 21};
  auto extended = reinterpret_cast<const ExtendedJobRecord*>(record);
  EXPECT_EQ(instance_->handleModelHostEvent(instance_, nullptr, 0, nullptr, 21, extended), 1);
  EXPECT_EQ(instance_->handleModelHostEvent(instance_, nullptr, 0, nullptr, 20, extended), 0);
}

}  // namespace
