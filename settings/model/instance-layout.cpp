// The parts of an instance that both modes build the same way: the add-ons' settings parts and
// the model layer's services in the instance's slots.
#include "settings/model/model-data.h"
#include "settings/model/model-settings.h"
#include "shared/add-on.h"

// Each part goes at the current end of its region, and the header's sizes grow by it, so a second
// call would add the parts again. With devmodeSize 100, runtimeOffset 150, completeSize 180 and
// one add-on with parts of 10, 20 and 30 bytes, the document part lands at 100, the printer part
// at 160 and the runtime part at 210; completeSize ends at 240.
void LayOutAddOnParts(DriverInstance* header, CoreModuleRecord* records, ULONG_PTR count) {
  // The document parts extend the DEVMODE region, which moves the two regions behind it.
  for (ULONG_PTR i = 0; i < count; ++i) {
    CoreModuleRecord& record = records[i];
    if (!record.addOn) continue;
    record.documentPartOffset = header->devmodeSize;
    header->devmodeSize += record.addOn->cbDevmodePart;
    header->runtimeOffset += record.addOn->cbDevmodePart;
    header->completeSize += record.addOn->cbDevmodePart;
  }
  // Needs the first pass finished for all records: a document part added later would move the
  // printer parts already placed.
  for (ULONG_PTR i = 0; i < count; ++i) {
    CoreModuleRecord& record = records[i];
    if (!record.addOn) continue;
    record.printerPartOffset = header->runtimeOffset;
    header->runtimeOffset += record.addOn->cbPrinterPart;
    header->completeSize += record.addOn->cbPrinterPart;
  }
  // Runs last because completeSize is the end of the runtime region only once both earlier regions
  // have stopped growing.
  for (ULONG_PTR i = 0; i < count; ++i) {
    CoreModuleRecord& record = records[i];
    if (!record.addOn) continue;
    record.runtimePartOffset = header->completeSize;
    header->completeSize += record.addOn->cbRuntimePart;
  }
}

// Answers 1 without touching its arguments, so the session's end has nothing to undo.
LONG_PTR OnSheetSessionStart(DriverInstance*, DriverInstance*, SheetSession*) { return 1; }

void OnSheetSessionEnd(DriverInstance*, DriverInstance*, SheetSession*, CompleteDevmode*) {}

LONG_PTR CallModelHook(DriverInstance*, void*, CompleteDevmode*, int, void*, LONG_PTR) { return 0; }

void FillModelServiceSlots(DriverInstance* instance) {
  instance->getModelField = GetModelField;
  instance->mergeDevmode = MergeDevmode;
  instance->initModelSettings = InitModelSettings;
  instance->validateModelSettings = ValidateModelSettings;
  instance->itemIdToSettingOffset = ItemIdToSettingOffset;
  instance->onSheetSessionStart = OnSheetSessionStart;
  instance->onSheetSessionEnd = OnSheetSessionEnd;
  instance->orientationFromDevmode = OrientationFromDevmode;
  instance->paperSizeFromDevmode = PaperSizeFromDevmode;
  instance->paperSourceFromDevmode = PaperSourceFromDevmode;
  instance->copiesFromDevmode = CopiesFromDevmode;
  instance->duplexFromDevmode = DuplexFromDevmode;
  instance->callModelHook = CallModelHook;
}
