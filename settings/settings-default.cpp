// The instance's default settings record.
#include <cstring>

#include "settings/model/model-data.h"
#include "settings/model/model-settings.h"
#include "settings/settings.h"
#include "shared/add-on.h"

namespace {

// Builds the default record that loading later copies from and that stored settings are matched
// against. The model's DEVMODE region goes in first, then the paper, names, sizes and offsets are
// written over it. The printer part, two runtime fields and the add-ons' default parts follow,
// each placed by the instance's layout.
constexpr DWORD kPaperDimensionFields = DM_PAPERLENGTH | DM_PAPERWIDTH;

// Copies an add-on's default part when it has one.
void CopyAddOnPart(CompleteDevmode* record, ULONG_PTR completeSize, ULONG_PTR offset,
                   ULONG_PTR size, const void* part) {
  // Testing the offset first keeps the subtraction from wrapping: with completeSize 1000 and
  // offset 900, a size of 200 exceeds the 100 bytes left and nothing is copied.
  if (!size || !part || offset > completeSize || size > completeSize - offset) return;
  memcpy(reinterpret_cast<BYTE*>(record) + offset, part, size);
}

}  // namespace

// Works on the record in place, so the model's region must already be there: its dmPaperSize and
// dmFields steer every step.
void FillDefaultPaper(DriverInstance* instance) {
  DEVMODEW& dm = instance->defaultSettings->dm;
  if (dm.dmPaperSize == 0) dm.dmPaperSize = IsA4Locale() ? DMPAPER_A4 : DMPAPER_LETTER;
  // A user-defined paper keeps the dimensions and form name the record already has.
  if (dm.dmPaperSize == kUserDefinedPaperCode) return;
  if (!(dm.dmFields & (kPaperDimensionFields | DM_FORMNAME))) return;
  const ModelDescriptor* descriptor = instance->descriptor;
  const PaperRecord* paper = FindPaperByCode(descriptor, dm.dmPaperSize, nullptr);
  if (!paper) return;
  if ((dm.dmFields & kPaperDimensionFields) && descriptor->paperUnits) {
    dm.dmPaperWidth =
        AsPublicValue(PaperUnitsToTenthsMm(paper->portrait->width, descriptor->paperUnits));
    dm.dmPaperLength =
        AsPublicValue(PaperUnitsToTenthsMm(paper->portrait->height, descriptor->paperUnits));
    // Both dimensions were written, so both flags are set even if the model had only one.
    dm.dmFields |= kPaperDimensionFields;
  }
  if (dm.dmFields & DM_FORMNAME) {
    memset(dm.dmFormName, 0, sizeof dm.dmFormName);
    // Without a loaded name the flag is cleared, so the record doesn't claim a form name it lacks.
    if (!LoadModelString(instance, paper->nameId, dm.dmFormName, kPaperNameCapacity))
      dm.dmFields &= ~static_cast<DWORD>(DM_FORMNAME);
  }
}

// If the layout is too small for the model's parts, it returns before writing anything to the
// record.
void InitDefaultSettings(DriverInstance* instance, int modelIndex) {
  const ModelDescriptor* descriptor = instance->descriptor;
  CompleteDevmode* record = instance->defaultSettings;
  ULONG_PTR modelPrinterPartSize = descriptor->runtimeOffset - descriptor->devmodeSize;
  // The instance's layout holds the model's parts (add-on parts only add to them).
  if (instance->devmodeSize < descriptor->devmodeSize ||
      instance->runtimeOffset < instance->devmodeSize + modelPrinterPartSize ||
      instance->completeSize < instance->runtimeOffset + sizeof(RuntimeSettings))
    return;

  memcpy(record, descriptor->defaultDevmode, descriptor->devmodeSize);
  FillDefaultPaper(instance);

  static_assert(sizeof record->dm.dmDeviceName == sizeof instance->modelRow->name);
  // Must follow the region copy, which would overwrite the names; IsSameDriverDevmode compares
  // them later.
  memcpy(record->dm.dmDeviceName, instance->modelRow->name, sizeof record->dm.dmDeviceName);
  memcpy(record->szDeviceName, instance->modelRow->name, sizeof record->szDeviceName);

  record->iPrinterIndex = modelIndex;
  record->iPublicDevmodeSize = static_cast<LONG>(instance->devmodeSize);
  record->iPrivateDevmodeSize = static_cast<LONG>(instance->completeSize);
  record->iOffsetPS = static_cast<LONG>(instance->devmodeSize);
  record->iOffsetSS = static_cast<LONG>(instance->runtimeOffset);
  record->dm.dmDriverVersion = static_cast<WORD>(descriptor->driverVersion);
  // Counts only the DEVMODE bytes past the public part; the printer and runtime parts are left
  // out.
  record->dm.dmDriverExtra = static_cast<WORD>(instance->devmodeSize - kPublicDevmodeSize);

  memcpy(PrinterPartOf(instance, record), descriptor->defaultPrinterPart, modelPrinterPartSize);

  RuntimeSettings* runtime = RuntimePartOf(instance, record);
  runtime->iPrinterClass = static_cast<LONG>(descriptor->printerClass);
  runtime->iWinVersion = static_cast<LONG>(instance->osLevel);

  const CoreModuleRecord* modules = CoreModuleRecords(instance);
  // Modules without an add-on table are skipped.
  for (ULONG_PTR i = 0; i < instance->coreModuleCount; ++i) {
    const AddOnFuncTable* addOn = modules[i].addOn;
    if (!addOn) continue;
    CopyAddOnPart(record, instance->completeSize, modules[i].documentPartOffset,
                  addOn->cbDevmodePart, addOn->pDefaultDevmodePart);
    CopyAddOnPart(record, instance->completeSize, modules[i].printerPartOffset,
                  addOn->cbPrinterPart, addOn->pDefaultPrinterPart);
    CopyAddOnPart(record, instance->completeSize, modules[i].runtimePartOffset,
                  addOn->cbRuntimePart, addOn->pDefaultRuntimePart);
  }
}
