// A hand-built driver instance for tests: the header, one core-module record per given add-on
// and a zero-filled default record, laid out as instance creation lays them out (each add-on's
// document part appended to the DEVMODE region, its printer part to the printer part, its
// runtime part to the runtime part).
#ifndef VELMAR_SETTINGS_TESTING_INSTANCE_FIXTURE_H
#define VELMAR_SETTINGS_TESTING_INSTANCE_FIXTURE_H

#include <windows.h>

#include <memory>
#include <vector>

#include "shared/add-on.h"
#include "shared/complete-devmode.h"
#include "shared/driver-instance.h"
#include "shared/model-descriptor.h"

struct InstanceOptions {
  int modelIndex = 0;
  const ModelDescriptor* descriptor = nullptr;  // null: the model's own
  std::vector<const AddOnFuncTable*> addOns;
  HMODULE languageModule = nullptr;
  ULONG_PTR osLevel = kOsLevelWindowsXp;
};

class InstanceFixture {
 public:
  explicit InstanceFixture(const InstanceOptions& options = {});
  DriverInstance* instance() { return instance_; }
  CompleteDevmode* defaults() { return instance_->defaultSettings; }
  // A zero-filled record of the instance's complete size, owned by the fixture.
  CompleteDevmode* NewRecord();
  // A copy of the default record, owned by the fixture.
  CompleteDevmode* CopyOfDefaults();

 private:
  std::unique_ptr<ULONG_PTR[]> block_;
  std::vector<std::unique_ptr<ULONG_PTR[]>> records_;
  DriverInstance* instance_ = nullptr;
};

// A watermark-like add-on record: 28 document bytes with a default part, nothing else.
const AddOnFuncTable* WatermarkLikeAddOn();

// Add-on records with the page-list add-on's id: one whose document part holds the page lists
// (1,124 bytes) and which has a 16-byte printer part, and one whose document part is too short
// for them (1,120 bytes, so the parts after it stay 4-byte aligned). Neither has default parts.
const AddOnFuncTable* PageListLikeAddOn();
const AddOnFuncTable* ShortPageListLikeAddOn();

#endif
