#include "settings/testing/instance-fixture.h"

#include <cstring>

#include "settings/model/model-data.h"

namespace {

std::unique_ptr<ULONG_PTR[]> ZeroedBlock(size_t bytes) {
  size_t words = (bytes + sizeof(ULONG_PTR) - 1) / sizeof(ULONG_PTR);
  auto block = std::make_unique<ULONG_PTR[]>(words);
  memset(block.get(), 0, words * sizeof(ULONG_PTR));
  return block;
}

const BYTE kWatermarkDefaultPart[28] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14,
                                        15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28};

const AddOnFuncTable kWatermarkLikeAddOn = {kAddOnFuncTableKind,
                                            sizeof(AddOnFuncTable),
                                            0,
                                            6969,
                                            28,
                                            0,
                                            0,
                                            kWatermarkDefaultPart,
                                            nullptr,
                                            nullptr};

const AddOnFuncTable kPageListLikeAddOn = {
    kAddOnFuncTableKind, sizeof(AddOnFuncTable), 0, 5151, 1124, 16, 0, nullptr, nullptr, nullptr};
const AddOnFuncTable kShortPageListLikeAddOn = {
    kAddOnFuncTableKind, sizeof(AddOnFuncTable), 0, 5151, 1120, 16, 0, nullptr, nullptr, nullptr};

}  // namespace

const AddOnFuncTable* WatermarkLikeAddOn() { return &kWatermarkLikeAddOn; }
const AddOnFuncTable* PageListLikeAddOn() { return &kPageListLikeAddOn; }
const AddOnFuncTable* ShortPageListLikeAddOn() { return &kShortPageListLikeAddOn; }

InstanceFixture::InstanceFixture(const InstanceOptions& options) {
  const ModelDescriptor* descriptor =
      options.descriptor ? options.descriptor : kModelTable[options.modelIndex].descriptor;
  size_t count = options.addOns.size();
  std::vector<CoreModuleRecord> records(count);
  ULONG_PTR devmodeSize = descriptor->devmodeSize;
  ULONG_PTR runtimeOffset = descriptor->runtimeOffset;
  ULONG_PTR completeSize = descriptor->completeSize;
  for (size_t i = 0; i < count; ++i) {
    records[i].kind = kCoreModuleRecordKind;
    records[i].size = sizeof(CoreModuleRecord);
    records[i].addOn = options.addOns[i];
    if (!options.addOns[i]) continue;
    records[i].documentPartOffset = devmodeSize;
    devmodeSize += options.addOns[i]->cbDevmodePart;
    runtimeOffset += options.addOns[i]->cbDevmodePart;
    completeSize += options.addOns[i]->cbDevmodePart;
  }
  for (size_t i = 0; i < count; ++i) {
    if (!options.addOns[i]) continue;
    records[i].printerPartOffset = runtimeOffset;
    runtimeOffset += options.addOns[i]->cbPrinterPart;
    completeSize += options.addOns[i]->cbPrinterPart;
  }
  for (size_t i = 0; i < count; ++i) {
    if (!options.addOns[i]) continue;
    records[i].runtimePartOffset = completeSize;
    completeSize += options.addOns[i]->cbRuntimePart;
  }

  size_t headerBytes = sizeof(DriverInstance) + count * sizeof(CoreModuleRecord);
  block_ = ZeroedBlock(headerBytes + completeSize);
  instance_ = reinterpret_cast<DriverInstance*>(block_.get());
  instance_->kind = kDriverInstanceKind;
  instance_->headerSize = sizeof(DriverInstance);
  instance_->osLevel = options.osLevel;
  instance_->languageModule = options.languageModule;
  instance_->coreModuleCount = count;
  instance_->modelIndex = options.modelIndex;
  instance_->printerClass = descriptor->printerClass;
  instance_->runtimeOffset = runtimeOffset;
  instance_->completeSize = completeSize;
  instance_->devmodeSize = devmodeSize;
  instance_->descriptor = descriptor;
  instance_->modelRow = &kModelTable[options.modelIndex];
  instance_->defaultSettings =
      reinterpret_cast<CompleteDevmode*>(reinterpret_cast<BYTE*>(block_.get()) + headerBytes);
  instance_->getModelField = GetModelField;
  instance_->itemIdToSettingOffset = ItemIdToSettingOffset;
  instance_->ruleEvaluatorOverride = nullptr;
  if (count) memcpy(CoreModuleRecords(instance_), records.data(), count * sizeof(CoreModuleRecord));
}

CompleteDevmode* InstanceFixture::NewRecord() {
  records_.push_back(ZeroedBlock(instance_->completeSize));
  return reinterpret_cast<CompleteDevmode*>(records_.back().get());
}

CompleteDevmode* InstanceFixture::CopyOfDefaults() {
  CompleteDevmode* record = NewRecord();
  memcpy(record, instance_->defaultSettings, instance_->completeSize);
  return record;
}
