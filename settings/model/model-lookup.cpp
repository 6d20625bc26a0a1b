// Which of the three models a driver name or a DEVMODE names.
#include "settings/model/model-data.h"
#include "settings/model/model-settings.h"

namespace {

// Whether `name` (up to its terminator or 32 characters) is the model's name.
bool IsModelName(LPCWSTR name, int modelIndex) {
  const WCHAR* model = kModelTable[modelIndex].name;
  for (size_t i = 0; i < kModelNameLength; ++i) {
    if (name[i] != model[i]) return false;
    if (!name[i]) return true;
  }
  return true;
}

}  // namespace

int FindModelIndex(LPCWSTR name) {
  if (!name) return -1;
  for (int index = 0; index < kModelCount; ++index)
    if (IsModelName(name, index)) return index;
  return -1;
}

int ModelIndexOfDevmode(const DEVMODEW* devmode) {
  if (!devmode || size_t{devmode->dmSize} + devmode->dmDriverExtra < kModelDevmodeMinimumSize)
    return -1;
  auto record = reinterpret_cast<const CompleteDevmode*>(devmode);
  LONG index = record->iPrinterIndex;
  if (index < 0 || index >= kModelCount) return -1;
  return IsModelName(record->szDeviceName, index) ? index : -1;
}
