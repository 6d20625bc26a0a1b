// What a device's settings learn from the printer before it is created (the macro file check)
// and what a reset device carries over from the one it replaces.
#include <cstring>

#include "kmdriver/kmdriver-private.h"
#include "pcl/settings-access.h"
#include "settings/storage.h"
#include "shared/model-descriptor.h"

namespace {

// Item ids of the macro settings.
constexpr int kItemMacroId = 1028;
constexpr int kItemMacroMode = 1029;
constexpr int kItemMacroQuery = 1030;
constexpr int kItemMacro = 1034;
constexpr int kItemMacroDest = 1035;

// iMacroMode's value for "create a macro".
constexpr LONG kMacroModeCreate = 1;
// szMacro holds this many characters with its terminator.
constexpr size_t kMacroNameChars = 260;

LONG ReadLong(DriverInstance* instance, CompleteDevmode* settings, int itemId) {
  LONG value = 0;
  memcpy(&value, pdlSettingAddress(instance, settings, itemId), sizeof value);
  return value;
}

void CopySetting(DriverInstance* instance, CompleteDevmode* from, CompleteDevmode* to, int itemId,
                 size_t size) {
  memcpy(pdlSettingAddress(instance, to, itemId), pdlSettingAddress(instance, from, itemId), size);
}

// The model's macro list: a model without one has no macros to check.
bool HasMacroList(DriverInstance* instance) {
  if (!instance->getModelField) return false;
  const void* word = instance->getModelField(instance->descriptor, kModelFieldMacroNumberList);
  ULONG_PTR value = 0;
  if (word) memcpy(&value, word, sizeof value);
  return value != 0;
}

// Whether the macro file the printer names can be loaded; `named` tells whether one is named.
bool MacroFileLoads(HANDLE printer, bool* named) {
  auto* name = static_cast<LPWSTR>(ReadMacroCreateName(printer, nullptr));
  *named = name && name[0];
  bool loads = false;
  if (*named) {
    if (HANDLE module = EngLoadModule(name)) {
      EngFreeModule(module);
      loads = true;
    }
  }
  FreeGlobalBuffer(name);
  return loads;
}

}  // namespace

void CheckMacroFile(DriverInstance* instance, DEVMODEW* devmode, HANDLE printer) {
  if (!instance || !devmode || !instance->itemIdToSettingOffset || !HasMacroList(instance)) return;
  // Only a whole private part of this instance's layout carries the settings read here.
  if (devmode->dmSize != kPublicDevmodeSize || instance->devmodeSize < kPublicDevmodeSize ||
      devmode->dmDriverExtra != instance->devmodeSize - kPublicDevmodeSize)
    return;
  auto* settings = reinterpret_cast<CompleteDevmode*>(devmode);
  BOOL* emfEnabled = EmfEnabledSetting(instance, settings);
  if (!emfEnabled) return;
  bool named = false;
  bool loads = MacroFileLoads(printer, &named);
  // Without a stored name, a job that asks for a macro cannot have one either.
  bool clear = named ? !loads
                     : ReadLong(instance, settings, kItemMacroMode) == kMacroModeCreate ||
                           ReadLong(instance, settings, kItemMacroId) != 0;
  if (!clear) return;
  const BOOL off = FALSE;
  memcpy(emfEnabled, &off, sizeof off);
}

BOOL CopyResetValues(CorePdev* oldDevice, CorePdev* newDevice) {
  if (!oldDevice || !newDevice) return TRUE;
  newDevice->fPageStarted = oldDevice->fPageStarted;
  if (!oldDevice->fPageStarted) return TRUE;
  DriverInstance* instance = CurrentPdevInstance(newDevice);
  CompleteDevmode* from = oldDevice->pSettings;
  CompleteDevmode* to = newDevice->pSettings;
  if (!instance || !instance->itemIdToSettingOffset || !from || !to) return TRUE;
  CopySetting(instance, from, to, kItemMacroMode, sizeof(LONG));
  CopySetting(instance, from, to, kItemMacroId, sizeof(LONG));
  CopySetting(instance, from, to, kItemMacroQuery, sizeof(BOOL));
  CopySetting(instance, from, to, kItemMacroDest, sizeof(LONG));
  // The name as a string of at most 259 characters, the rest of the field zero-filled.
  const BYTE* source = static_cast<const BYTE*>(pdlSettingAddress(instance, from, kItemMacro));
  WCHAR name[kMacroNameChars] = {};
  for (size_t i = 0; i + 1 < kMacroNameChars; ++i) {
    WCHAR unit;
    memcpy(&unit, source + i * sizeof(WCHAR), sizeof unit);
    if (!unit) break;
    name[i] = unit;
  }
  memcpy(pdlSettingAddress(instance, to, kItemMacro), name, sizeof name);
  return TRUE;
}
