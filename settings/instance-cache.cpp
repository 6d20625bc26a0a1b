// The process-wide cache of driver instances, one per model, and the resolution of a printer, a
// printer name or a DEVMODE to its model's instance.
#include <windows.h>
#include <winspool.h>

#include "settings/instance.h"
#include "settings/model/model-data.h"
#include "settings/model/model-settings.h"
#include "settings/storage.h"

namespace {

// One object per process. `attached` tells whether `cacheLock` is initialized, so code that takes
// the lock tests it first. `cache` is indexed by model index, and a null slot means that the
// instance has not been built yet.
struct DriverProcess {
  HMODULE module = nullptr;
  const PrinterUIServices* printerUI = nullptr;
  bool attached = false;
  CRITICAL_SECTION cacheLock;
  DriverInstance* cache[kModelCount] = {};
};

DriverProcess driverProcess;

// Gives -1 when the printer cannot be queried, has no driver name or uses a driver name that is
// not in the model table. The name lies in the queried buffer, so the lookup must come before the
// buffer is freed.
int ModelIndexOfPrinter(HANDLE printer) {
  auto info = static_cast<PRINTER_INFO_2W*>(GetPrinterInfo(printer, 2));
  int index = info && info->pDriverName ? FindModelIndex(info->pDriverName) : -1;
  FreeGlobalBuffer(info);
  return index;
}

}  // namespace

void AttachDriverInstanceCache(HMODULE ownModule, const PrinterUIServices* printerUI) {
  // A repeated attach keeps the first module and services and does not initialize the live lock a
  // second time.
  if (driverProcess.attached) return;
  driverProcess.module = ownModule;
  driverProcess.printerUI = printerUI;
  InitializeCriticalSection(&driverProcess.cacheLock);
  driverProcess.attached = true;
}

void DetachDriverInstanceCache() {
  if (!driverProcess.attached) return;
  // Must come first: it takes the lock and does nothing once `attached` is false.
  FreeAllDriverInstances();
  DeleteCriticalSection(&driverProcess.cacheLock);
  driverProcess.attached = false;
  driverProcess.module = nullptr;
  driverProcess.printerUI = nullptr;
}

HMODULE DriverModuleHandle() { return driverProcess.module; }

const PrinterUIServices* AttachedPrinterUI() { return driverProcess.printerUI; }

BOOL IsSupportedModel(LPCWSTR name) {
  HMODULE language = LoadSiblingModule(kModuleFileTable[1].name);
  // The answer depends on the name alone; a language module that does not load leaves it
  // unchanged.
  BOOL supported = FindModelIndex(name) >= 0;
  if (language) FreeLibrary(language);
  return supported;
}

// Only the first source given counts: handle, then name, then DEVMODE. A handle of an unknown
// model gives null even if a valid DEVMODE came with it. The instance stays owned by the cache, so
// callers must not free it.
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
  // Built while the lock is held, so two threads asking for the same model get one instance.
  // CreateDriverInstance puts it in the cache itself.
  if (!instance) instance = CreateDriverInstance(modelIndex, TRUE);
  LeaveCriticalSection(&driverProcess.cacheLock);
  return instance;
}

// Takes no lock of its own; GetDriverInstance already holds it when the call comes through there.
void StoreCachedInstance(DriverInstance* instance) {
  driverProcess.cache[instance->modelIndex] = instance;
}

void FreeAllDriverInstances() {
  if (!driverProcess.attached) return;
  EnterCriticalSection(&driverProcess.cacheLock);
  // The loop variable is a reference so that the slot itself is cleared. Pointers handed out
  // earlier are invalid afterwards.
  for (DriverInstance*& instance : driverProcess.cache) {
    FreeDriverInstance(instance);
    instance = nullptr;
  }
  LeaveCriticalSection(&driverProcess.cacheLock);
}
