// The model's watermark record as VelmarWU reads it: the three models' own record, and small
// records of the tests' own for what the models leave at their defaults.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>

#include "settings/model/model-data.h"
#include "settings/testing/instance-fixture.h"
#include "shared/complete-devmode.h"
#include "watermark/model-data-private.h"

namespace {

TEST(WatermarkModelData, TheModelsRenderByTheirSettingAndKeepTheDefaults) {
  for (int model = 0; model < kModelCount; ++model) {
    InstanceFixture fixture({.modelIndex = model});
    DriverInstance* instance = fixture.instance();
    ASSERT_EQ(GetWatermarkModelData(instance), &kWatermarkModelData) << model;
    CompleteDevmode* settings = fixture.NewRecord();
    // iWMRenderIndex 0 and 1 choose through {10, 11}; beyond the table the default.
    for (auto [index, method] : {std::pair{0, 10}, {1, 11}, {2, 10}, {-1, 10}}) {
      settings->iWMRenderIndex = index;
      EXPECT_EQ(GetPageRenderMethod(instance, settings), method) << index;
      EXPECT_EQ(GetImageRenderMethod(instance, settings), method) << index;
    }
    // Without a record to read the setting from: the default.
    EXPECT_EQ(GetImageRenderMethod(instance, nullptr), 10);
    EXPECT_EQ(GetMaxTextLength(instance), 32);
    EXPECT_EQ(GetMaxTextSize(instance), 300);
    EXPECT_EQ(GetListLocationFlag(instance), 0);
    // No overrides: the part's own flags.
    WatermarkSettings part = kDefaultWatermarkSettings;
    EXPECT_TRUE(IsTransparentWatermark(instance, settings, part));
    part = {1, 0, 0, 1, 1, 0, 0};
    EXPECT_FALSE(IsTransparentWatermark(instance, settings, part));
    EXPECT_TRUE(IsOutlineOnlyWatermark(instance, settings, part));
    EXPECT_TRUE(IsFirstPageOnlyWatermark(instance, settings, part));
  }
}

// A copy of model 0's descriptor whose watermark rows carry `model` for every model index.
class OwnModelRecord : public ::testing::Test {
 protected:
  void Use(const WatermarkModelData* model) {
    memcpy(files_, kModuleFileTable, sizeof files_);
    models_[0] = models_[1] = models_[2] = model;
    for (ModuleFileEntry& row : files_)
      if (row.index == 6969) row.modelData = models_;
    descriptor_ = *kModelTable[0].descriptor;
    descriptor_.moduleFiles = files_;
    fixture_ = std::make_unique<InstanceFixture>(InstanceOptions{.descriptor = &descriptor_});
    settings_ = fixture_->NewRecord();
  }
  DriverInstance* instance() { return fixture_->instance(); }

  ModuleFileTable files_;
  const void* models_[3] = {};
  ModelDescriptor descriptor_;
  std::unique_ptr<InstanceFixture> fixture_;
  CompleteDevmode* settings_ = nullptr;
};

TEST_F(OwnModelRecord, ARecordOfAnotherKindOrSizeGivesEveryDefault) {
  constexpr LONG kTwelve[] = {12};
  const WatermarkValueRecord method = {2, 20, 0, 1, kTwelve};
  const WatermarkListLocation bare = {1, 16, 1, 0};
  for (auto [kind, size] : {std::pair{5ul, 40ul}, {6ul, 36ul}}) {
    const WatermarkModelData model = {kind,    size,    &method, &method, nullptr,
                                      nullptr, nullptr, 10,      20,      &bare};
    Use(&model);
    EXPECT_EQ(GetWatermarkModelData(instance()), nullptr);
    EXPECT_EQ(GetImageRenderMethod(instance(), settings_), 10);
    EXPECT_EQ(GetMaxTextLength(instance()), 32);
    EXPECT_EQ(GetMaxTextSize(instance()), 300);
    EXPECT_EQ(GetListLocationFlag(instance()), 0);
  }
  Use(nullptr);
  EXPECT_EQ(GetWatermarkModelData(instance()), nullptr);
}

TEST_F(OwnModelRecord, MethodsLimitsAndTheListLocation) {
  constexpr LONG kMethods[] = {12, 13, 9, 11};
  const WatermarkValueRecord byIndex = {2, 20, DEVMODE_SETTING(iWMRenderIndex), 4, kMethods};
  const WatermarkValueRecord plain = {2, 20, 12, 0, nullptr};
  const WatermarkListLocation bare = {1, 16, 1, 0};
  const WatermarkModelData model = {6,       40,      &plain, &byIndex, nullptr,
                                    nullptr, nullptr, 64,     150,      &bare};
  Use(&model);
  EXPECT_EQ(GetPageRenderMethod(instance(), nullptr), 12);
  // Methods outside 10..12 give 10.
  for (auto [index, method] : {std::pair{0, 12}, {1, 10}, {2, 10}, {3, 11}, {4, 10}}) {
    settings_->iWMRenderIndex = index;
    EXPECT_EQ(GetImageRenderMethod(instance(), settings_), method) << index;
  }
  EXPECT_EQ(GetMaxTextLength(instance()), 64);
  EXPECT_EQ(GetMaxTextSize(instance()), 150);
  EXPECT_EQ(GetListLocationFlag(instance()), 1);
}

TEST_F(OwnModelRecord, FlagOverridesTakeThePlaceOfThePartsFlags) {
  // The transparent override reads a runtime setting; the outline override is a constant; the
  // first-page override holds a value no flag has.
  const WatermarkValueRecord transparent = {1, 20, RUNTIME_SETTING(iJobFinishType), 0, nullptr};
  const WatermarkValueRecord outline = {1, 20, 1, 0, nullptr};
  const WatermarkValueRecord firstPage = {1, 20, 7, 0, nullptr};
  const WatermarkModelData model = {6,        40,         nullptr, nullptr, &transparent,
                                    &outline, &firstPage, 0,       0,       nullptr};
  Use(&model);
  RuntimeSettings* runtime = RuntimePartOf(instance(), settings_);
  const WatermarkSettings off = {1, 0, 0, 0, 1, 0, 0};
  const WatermarkSettings on = {1, 0, 1, 1, 1, 0, 0};
  struct Case {
    LONG finishType;
    bool transparent;
  } cases[] = {{0, false}, {1, true}, {2, true}};  // 2 is no flag: the default, transparent
  for (const Case& c : cases) {
    runtime->iJobFinishType = c.finishType;
    EXPECT_EQ(IsTransparentWatermark(instance(), settings_, off), c.transparent) << c.finishType;
    EXPECT_EQ(IsTransparentWatermark(instance(), settings_, on), c.transparent) << c.finishType;
  }
  EXPECT_TRUE(IsOutlineOnlyWatermark(instance(), settings_, off));
  // An unreadable first-page override gives its default, 0, whatever the part says.
  EXPECT_FALSE(IsFirstPageOnlyWatermark(instance(), settings_, on));
  // No settings record to read the transparent setting from: the override's default.
  EXPECT_TRUE(IsTransparentWatermark(instance(), nullptr, off));
}

TEST(WatermarkModuleRecord, TheSearchPassesOverMissingAndOtherAddOns) {
  InstanceFixture fixture(
      {.addOns = {nullptr, PageListLikeAddOn(), WatermarkLikeAddOn(), WatermarkLikeAddOn()}});
  DriverInstance* instance = fixture.instance();
  const CoreModuleRecord* record = FindWatermarkModuleRecord(instance);
  ASSERT_EQ(record, &CoreModuleRecords(instance)[2]);
  CompleteDevmode* settings = fixture.CopyOfDefaults();
  WatermarkSettings* part = WatermarkSettingsOf(*record, settings, instance->completeSize);
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(reinterpret_cast<BYTE*>(part) - reinterpret_cast<BYTE*>(settings),
            static_cast<ptrdiff_t>(record->documentPartOffset));
  // A record too short for the part gives none.
  EXPECT_EQ(WatermarkSettingsOf(*record, settings, record->documentPartOffset + 27), nullptr);

  InstanceFixture without({.addOns = {nullptr, PageListLikeAddOn()}});
  EXPECT_EQ(FindWatermarkModuleRecord(without.instance()), nullptr);
  EXPECT_EQ(FindWatermarkModuleRecord(nullptr), nullptr);
}

}  // namespace
