// The macro manager's fields of a settings record, found by item id like every other setting.
#include "settings/settings.h"

namespace {

// Each getter hands one fixed item id to a shared lookup, which asks the instance's own mapping
// for an offset and returns a pointer straight into the caller's record, so a write through it
// changes that record.
void* FieldOfItem(DriverInstance* instance, CompleteDevmode* settings, int itemId) {
  if (!instance || !settings || !instance->itemIdToSettingOffset) return nullptr;
  SettingOffset offset = instance->itemIdToSettingOffset(itemId);
  // Offset 0 means no field, so the record's very first byte cannot be reached this way.
  if (!offset) return nullptr;
  // The offset counts bytes, hence the BYTE cast before adding.
  return reinterpret_cast<BYTE*>(settings) + (offset & kSettingOffsetMask);
}

}  // namespace

LPWSTR GetMacroNamePtr(DriverInstance* instance, CompleteDevmode* settings) {
  return static_cast<LPWSTR>(FieldOfItem(instance, settings, 1034));
}
LONG* GetMacroIdPtr(DriverInstance* instance, CompleteDevmode* settings) {
  return static_cast<LONG*>(FieldOfItem(instance, settings, 1028));
}
LONG* GetMacroModePtr(DriverInstance* instance, CompleteDevmode* settings) {
  return static_cast<LONG*>(FieldOfItem(instance, settings, 1029));
}
BOOL* GetMacroQueryPtr(DriverInstance* instance, CompleteDevmode* settings) {
  return static_cast<BOOL*>(FieldOfItem(instance, settings, 1030));
}
LONG* GetMacroDestPtr(DriverInstance* instance, CompleteDevmode* settings) {
  return static_cast<LONG*>(FieldOfItem(instance, settings, 1035));
}
