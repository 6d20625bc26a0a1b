// The process-wide cache of driver instances, one per model, and the resolution of a printer, a
// printer name or a DEVMODE to its model's instance.
#include <windows.h>
#include <winspool.h>

#include "settings/instance.h"
#include "settings/model/model-data.h"
#include "settings/storage.h"

namespace {

struct DriverProcess {
  HMODULE module = nullptr;
  bool attached = false;
  CRITICAL_SECTION cacheLock;
  DriverInstance* cache[kModelCount] = {};
};

DriverProcess driverProcess;

// A DEVMODE names a model only when its private part reaches past the record's header.
constexpr size_t kDevmodeHeaderEnd = offsetof(CompleteDevmode, iOffsetSS) + sizeof(LONG);

// Whether `name` (up to its terminator or 32 characters) is the model's name.
bool IsModelName(LPCWSTR name, int modelIndex) {
  const WCHAR* model = kModelTable[modelIndex].name;
  for (size_t i = 0; i < kModelNameLength; ++i) {
    if (name[i] != model[i]) return false;
    if (!name[i]) return true;
  }
  return true;
}

int ModelIndexOfDevmode(const DEVMODEW* devmode) {
  if (size_t{devmode->dmSize} + devmode->dmDriverExtra < kDevmodeHeaderEnd) return -1;
  auto record = reinterpret_cast<const CompleteDevmode*>(devmode);
  LONG index = record->iPrinterIndex;
  if (index < 0 || index >= kModelCount) return -1;
  return IsModelName(record->szDeviceName, index) ? index : -1;
}

int ModelIndexOfPrinter(HANDLE printer) {
  auto info = static_cast<PRINTER_INFO_2W*>(GetPrinterInfo(printer, 2));
  int index = info && info->pDriverName ? FindModelIndex(info->pDriverName) : -1;
  FreeGlobalBuffer(info);
  return index;
}

}  // namespace

void AttachDriverInstanceCache(HMODULE ownModule) {
  if (driverProcess.attached) return;
  driverProcess.module = ownModule;
  InitializeCriticalSection(&driverProcess.cacheLock);
  driverProcess.attached = true;
}

void DetachDriverInstanceCache() {
  if (!driverProcess.attached) return;
  FreeAllDriverInstances();
  DeleteCriticalSection(&driverProcess.cacheLock);
  driverProcess.attached = false;
  driverProcess.module = nullptr;
}

HMODULE DriverModuleHandle() { return driverProcess.module; }

int FindModelIndex(LPCWSTR name) {
  if (!name) return -1;
  for (int index = 0; index < kModelCount; ++index)
    if (IsModelName(name, index)) return index;
  return -1;
}

BOOL IsSupportedModel(LPCWSTR name) {
  HMODULE language = LoadSiblingModule(kModuleFileTable[1].name);
  BOOL supported = FindModelIndex(name) >= 0;
  if (language) FreeLibrary(language);
  return supported;
}

DriverInstance* GetDriverInstance(LPCWSTR printerName, const DEVMODEW* devmode, HANDLE printer) {
  if (!driverProcess.attached) return nullptr;
  int modelIndex = -1;
  if (printer) {
    modelIndex = ModelIndexOfPrinter(printer);
  } else if (printerName) {
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_READ};
    HANDLE opened = nullptr;
    if (!OpenPrinterW(const_cast<LPWSTR>(printerName), &opened, &defaults)) return nullptr;
    modelIndex = ModelIndexOfPrinter(opened);
    ClosePrinter(opened);
  } else if (devmode) {
    modelIndex = ModelIndexOfDevmode(devmode);
  }
  if (modelIndex < 0) return nullptr;
  EnterCriticalSection(&driverProcess.cacheLock);
  DriverInstance* instance = driverProcess.cache[modelIndex];
  if (!instance) instance = CreateDriverInstance(modelIndex, TRUE);
  LeaveCriticalSection(&driverProcess.cacheLock);
  return instance;
}

void StoreCachedInstance(DriverInstance* instance) {
  driverProcess.cache[instance->modelIndex] = instance;
}

void FreeAllDriverInstances() {
  if (!driverProcess.attached) return;
  EnterCriticalSection(&driverProcess.cacheLock);
  for (DriverInstance*& instance : driverProcess.cache) {
    FreeDriverInstance(instance);
    instance = nullptr;
  }
  LeaveCriticalSection(&driverProcess.cacheLock);
}
