// The driver host's loading of graphics DLLs: one record per module file, shared by the devices
// enabled on it. The driver entry is reached through the loader's platform-only query (the loader
// never calls it) and is handed the root's engine version and a zeroed function list, whose end
// the host finds itself.
#include <winddi.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include <platform/module.h>
#include <platform/root-settings.h>

#include "engine/engine-private.h"

namespace platform::engine {
namespace {

// The list handed to the entry: as many entries as there are slots.
constexpr size_t kListEntries = kDriverFunctionSlots;
// The most entries a DRVENABLEDATA's own list is read for.
constexpr ULONG kMostDriverEntries = 1024;

struct DriverCache {
  std::recursive_mutex lock;  // held across entries and teardowns, which may load modules
  std::unordered_map<DWORD, std::weak_ptr<DriverImage>> byImage;
};

DriverCache& Cache() {
  static DriverCache* cache = new DriverCache;  // drivers may be released at exit
  return *cache;
}

}  // namespace

std::shared_ptr<DriverImage> DriverImage::Acquire(const std::u16string& windowsPath) {
  DriverCache& cache = Cache();
  std::lock_guard<std::recursive_mutex> guard(cache.lock);
  HANDLE image = EngLoadImage(const_cast<LPWSTR>(windowsPath.c_str()));
  if (!image) return nullptr;
  DWORD key = HandleValue(image);
  if (auto cached = cache.byImage.find(key); cached != cache.byImage.end()) {
    if (auto loaded = cached->second.lock()) {
      EngUnloadImage(image);  // the record holds the image once
      return loaded;
    }
  }
  auto entry = reinterpret_cast<PFN_DrvEnableDriver>(
      reinterpret_cast<void (*)()>(ModuleDriverEntry(static_cast<HMODULE>(image))));
  if (!entry) {
    EngUnloadImage(image);
    SetLastError(ERROR_BAD_DRIVER);
    return nullptr;
  }
  alignas(DRVFN) BYTE list[kListEntries * sizeof(DRVFN)] = {};
  ULONG version = GetRootSettingNumber("EngineVersion", DDI_DRIVER_VERSION_NT5_01);
  SetLastError(ERROR_SUCCESS);
  if (!entry(version, sizeof list, reinterpret_cast<DRVENABLEDATA*>(list))) {
    DWORD error = GetLastError();
    EngUnloadImage(image);
    SetLastError(error ? error : ERROR_BAD_DRIVER);
    return nullptr;
  }
  std::shared_ptr<DriverImage> driver(new DriverImage);
  driver->image_ = image;
  driver->TakeFunctions(list, kListEntries);
  // A device cannot be enabled, completed and disabled without these.
  if (!driver->functions_[INDEX_DrvEnablePDEV] || !driver->functions_[INDEX_DrvCompletePDEV] ||
      !driver->functions_[INDEX_DrvDisablePDEV]) {
    driver.reset();  // the driver's teardown runs
    SetLastError(ERROR_BAD_DRIVER);
    return nullptr;
  }
  cache.byImage[key] = driver;
  return driver;
}

void DriverImage::TakeFunctions(const BYTE* list, size_t entries) {
  DRVFN first;
  memcpy(&first, list, sizeof first);
  const DRVFN* published = reinterpret_cast<const DRVFN*>(list);
  size_t count = entries;
  bool stopAtNull = true;
  // No function index reaches the smallest engine version: such a first word is a
  // DRVENABLEDATA's driver version, the record sharing the first entry's place.
  if (first.iFunc >= DDI_DRIVER_VERSION_NT4) {
    DRVENABLEDATA data;
    memcpy(&data, list, sizeof data);
    published = data.pdrvfn;
    count = published ? std::min(data.c, kMostDriverEntries) : 0;
    stopAtNull = false;
  }
  for (size_t at = 0; at < count; ++at) {
    const DRVFN& function = published[at];
    if (!function.pfn) {
      if (stopAtNull) break;
      continue;
    }
    if (function.iFunc < kDriverFunctionSlots) functions_[function.iFunc] = function.pfn;
  }
}

DriverImage::~DriverImage() {
  DriverCache& cache = Cache();
  std::lock_guard<std::recursive_mutex> guard(cache.lock);
  // A driver that already tore itself down at its last device treats this call as a no-op.
  if (auto disable = Get<PFN_DrvDisableDriver>(INDEX_DrvDisableDriver)) disable();
  DWORD key = HandleValue(image_);
  if (auto cached = cache.byImage.find(key);
      cached != cache.byImage.end() && cached->second.expired())
    cache.byImage.erase(cached);
  EngUnloadImage(image_);
}

}  // namespace platform::engine
