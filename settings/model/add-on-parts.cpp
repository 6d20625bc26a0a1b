// The parts of a settings record that the page-list add-on owns.
#include "settings/model/model-settings.h"
#include "shared/add-on.h"

namespace {

// The first core-module record whose add-on is the page-list add-on, or null.
const CoreModuleRecord* PageListModule(const DriverInstance* instance) {
  if (!instance) return nullptr;
  const CoreModuleRecord* modules = CoreModuleRecords(instance);
  for (ULONG_PTR i = 0; i < instance->coreModuleCount; ++i)
    if (modules[i].addOn && modules[i].addOn->idAddOn == kPageListAddOnId) return &modules[i];
  return nullptr;
}

// The part at `offset` of `size` bytes, when it has a size and lies inside the record.
BYTE* PartAt(const DriverInstance* instance, CompleteDevmode* settings, ULONG_PTR offset,
             ULONG_PTR size) {
  if (!settings || !size || offset > instance->completeSize ||
      size > instance->completeSize - offset)
    return nullptr;
  return reinterpret_cast<BYTE*>(settings) + offset;
}

}  // namespace

BYTE* GetModelPrinterPart(const DriverInstance* instance, CompleteDevmode* settings) {
  const CoreModuleRecord* module = PageListModule(instance);
  if (!module) return nullptr;
  return PartAt(instance, settings, module->printerPartOffset, module->addOn->cbPrinterPart);
}

BYTE* GetModelTrayAssignment(const DriverInstance* instance, CompleteDevmode* settings) {
  const CoreModuleRecord* module = PageListModule(instance);
  // The assignment is bytes 1-10: a printer part that ends before them holds none.
  if (!module || module->addOn->cbPrinterPart < kTrayAssignmentFirstByte + kTrayAssignmentBytes)
    return nullptr;
  BYTE* part = PartAt(instance, settings, module->printerPartOffset, module->addOn->cbPrinterPart);
  return part ? part + kTrayAssignmentFirstByte : nullptr;
}

BYTE* GetModelDocPart(const DriverInstance* instance, CompleteDevmode* settings) {
  const CoreModuleRecord* module = PageListModule(instance);
  // A document part too short for the page lists counts as none.
  if (!module || module->addOn->cbDevmodePart < kPageListPartSize) return nullptr;
  return PartAt(instance, settings, module->documentPartOffset, module->addOn->cbDevmodePart);
}

LPSTR GetModelPrinterNameField(const DriverInstance* instance, CompleteDevmode* settings) {
  const CoreModuleRecord* module = PageListModule(instance);
  if (!module || module->addOn->cbDevmodePart < kModelPrinterNameFirstByte + kModelPrinterNameBytes)
    return nullptr;
  BYTE* part = PartAt(instance, settings, module->documentPartOffset, module->addOn->cbDevmodePart);
  return part ? reinterpret_cast<LPSTR>(part + kModelPrinterNameFirstByte) : nullptr;
}
