// The driver-wide state of the graphics DLL: the kept engine version, the enabled flag, the
// instance cache with the semaphore that guards it, the use counts and the teardown.
//
// The semaphore is created by the entry and deleted by the teardown, and a device enabled after
// an early teardown starts the state again. So that no thread ever uses a semaphore another is
// deleting, or frees instances another is about to count, one module-lifetime lock orders the
// starts, the acquisitions and releases of instances and the teardowns; the semaphore guards the
// cache itself, and the use counts change only while it is held.
#include <atomic>
#include <mutex>

#include <winspool.h>

#include "kmdriver/kmdriver-private.h"
#include "settings/model/model-data.h"
#include "settings/model/model-settings.h"
#include "settings/storage.h"

namespace {

// The job-finishing core's driver cleanup.
constexpr int kJobFinishingCleanupSlot = 30;

struct KernelDriverState {
  // Held by StartKernelDriver, the acquisitions and releases and the teardown: a teardown never
  // runs between another thread's lookup and its count, and the semaphore is never deleted while
  // a thread of this DLL may take it.
  std::recursive_mutex lifetime;
  std::atomic<ULONG> engineVersion{0};
  std::atomic<HSEMAPHORE> cacheSemaphore{nullptr};
  bool enabled = false;
  DriverInstance* cache[kModelCount] = {};
};

KernelDriverState& State() {
  static KernelDriverState state;
  return state;
}

// Holds the instance-cache semaphore for a scope; `held` is false when the driver has none.
class CacheHold {
 public:
  CacheHold() : semaphore_(State().cacheSemaphore.load()) {
    if (semaphore_) EngAcquireSemaphore(semaphore_);
  }
  ~CacheHold() {
    if (semaphore_) EngReleaseSemaphore(semaphore_);
  }
  CacheHold(const CacheHold&) = delete;
  CacheHold& operator=(const CacheHold&) = delete;
  bool held() const { return semaphore_ != nullptr; }

 private:
  HSEMAPHORE semaphore_;
};

// Creates the semaphore when there is none and sets the enabled flag; the caller holds the
// lifetime lock.
bool EnsureStarted() {
  KernelDriverState& state = State();
  if (!state.cacheSemaphore.load()) {
    HSEMAPHORE semaphore = EngCreateSemaphore();
    if (!semaphore) return false;
    state.cacheSemaphore.store(semaphore);
  }
  state.enabled = true;
  return true;
}

bool IsCached(const DriverInstance* instance) {
  for (DriverInstance* cached : State().cache)
    if (cached && cached == instance) return true;
  return false;
}

template <class Function>
Function TableSlot(const void* table, int slot) {
  if (!table) return nullptr;
  PFN entry = static_cast<const CoreFunctionTable*>(table)->slots[slot];
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(entry));
}

// The teardown; the caller holds the lifetime lock.
void TearDown() {
  KernelDriverState& state = State();
  if (!state.enabled) return;
  // The cores' heaps are module-wide: their global cleanups run once, through the first instance.
  if (DriverInstance* first = FirstKernelDriverInstance()) {
    if (auto cleanup = TableSlot<CoreDisableDriverFunction>(first->jobFinishingTable,
                                                            kJobFinishingCleanupSlot))
      cleanup();
    if (auto disable =
            TableSlot<CoreDisableDriverFunction>(first->pclCoreTable, kCoreDisableDriver))
      disable();
    FreeAllKernelDriverInstances();
  }
  FreeKernelDriverFileModule();
  if (HSEMAPHORE semaphore = state.cacheSemaphore.exchange(nullptr)) EngDeleteSemaphore(semaphore);
  state.enabled = false;
}

}  // namespace

BOOL StartKernelDriver(ULONG engineVersion) {
  KernelDriverState& state = State();
  std::lock_guard<std::recursive_mutex> guard(state.lifetime);
  state.engineVersion.store(engineVersion);
  return EnsureStarted() ? TRUE : FALSE;
}

void RunDriverTeardown() {
  std::lock_guard<std::recursive_mutex> guard(State().lifetime);
  TearDown();
}

ULONG_PTR KernelOsLevel() {
  ULONG version = State().engineVersion.load();
  if (version >= 0x30100) return kOsLevelWindowsXp;
  if (version < 0x30000) return kOsLevelNt4;
  return kOsLevelWindows2000;
}

DriverInstance* AcquireKernelDriverInstance(LPCWSTR deviceName, const DEVMODEW* devmode,
                                            HANDLE printer) {
  KernelDriverState& state = State();
  std::lock_guard<std::recursive_mutex> guard(state.lifetime);
  // A device enabled after an early teardown starts the driver-wide state again.
  if (!EnsureStarted()) return nullptr;
  CacheHold hold;
  DriverInstance* instance = GetKernelDriverInstance(deviceName, devmode, printer);
  if (instance) ++instance->useCount;
  return instance;
}

void ReleaseKernelDriverInstance(DriverInstance* instance) {
  KernelDriverState& state = State();
  std::lock_guard<std::recursive_mutex> guard(state.lifetime);
  bool last = false;
  {
    CacheHold hold;
    // An instance that is no longer cached was freed by a teardown: there is nothing to count.
    if (!hold.held() || !IsCached(instance)) return;
    if (instance->useCount) --instance->useCount;
    last = instance->useCount == 0 && NoDeviceEnabled();
  }
  if (last) TearDown();
}

// The printer (or, without one, the DEVMODE) decides the model and the name a new instance is
// built for; the device name the engine passes is not needed for either.
DriverInstance* GetKernelDriverInstance(LPCWSTR, const DEVMODEW* devmode, HANDLE printer) {
  int modelIndex = -1;
  LPCWSTR deviceName = nullptr;
  PRINTER_INFO_2W* info = nullptr;
  if (printer) {
    info = static_cast<PRINTER_INFO_2W*>(GetPrinterInfo(printer, 2));
    if (!info) return nullptr;
    modelIndex = FindModelIndex(info->pDriverName);
    deviceName = info->pPrinterName ? info->pPrinterName : info->pDriverName;
  } else {
    modelIndex = ModelIndexOfDevmode(devmode);
    if (modelIndex >= 0) deviceName = devmode->dmDeviceName;
  }
  DriverInstance* instance = nullptr;
  if (modelIndex >= 0) {
    CacheHold hold;
    if (hold.held()) {
      instance = State().cache[modelIndex];
      if (!instance) instance = CreateKernelDriverInstance(modelIndex, deviceName, TRUE, printer);
    }
  }
  FreeGlobalBuffer(info);
  return instance;
}

void StoreKernelDriverInstance(DriverInstance* instance) {
  State().cache[instance->modelIndex] = instance;
}

void FreeAllKernelDriverInstances() {
  CacheHold hold;
  for (DriverInstance*& instance : State().cache) {
    FreeKernelDriverInstance(instance);
    instance = nullptr;
  }
}

DriverInstance* FirstKernelDriverInstance() {
  CacheHold hold;
  for (DriverInstance* instance : State().cache)
    if (instance) return instance;
  return nullptr;
}

BOOL NoDeviceEnabled() {
  CacheHold hold;
  for (DriverInstance* instance : State().cache)
    if (instance && instance->useCount) return FALSE;
  return TRUE;
}
