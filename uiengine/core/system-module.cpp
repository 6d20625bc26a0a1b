// Loading a system module by its full path in the system directory.
#include <windows.h>

#include <cstring>

#include "uiengine/core/handle-cache-internal.h"
#include "uiengine/core/process-state-internal.h"
#include "uiengine/core/system-module-internal.h"

namespace {

constexpr WCHAR kPrinterUiModule[] = u"COMPSTUI.DLL";

bool SystemPath(LPCWSTR name, WCHAR (&path)[MAX_PATH]) {
  UINT length = GetSystemDirectoryW(path, MAX_PATH);
  size_t nameLength = 0;
  while (name[nameLength]) ++nameLength;
  if (!length || length + 1 + nameLength >= MAX_PATH) return false;
  path[length] = u'\\';
  memcpy(path + length + 1, name, (nameLength + 1) * sizeof(WCHAR));
  return true;
}

}  // namespace

HMODULE LoadSystemModule(LPCWSTR name) {
  WCHAR path[MAX_PATH] = {};
  return SystemPath(name, path) ? LoadLibraryW(path) : nullptr;
}

HMODULE PrinterUiResources() {
  EnterCriticalSection(&uiCoreProcess.handleCacheLock);
  if (!uiCoreProcess.printerUiResources) {
    WCHAR path[MAX_PATH] = {};
    HMODULE module = SystemPath(kPrinterUiModule, path)
                         ? LoadLibraryExW(path, nullptr, LOAD_LIBRARY_AS_DATAFILE)
                         : nullptr;
    // A module the cache could not take (no memory for its node) stays loaded all the same: the
    // icons shown from it must not lose their source.
    if (module) RegisterHandle(kHandleTypeLibrary, module);
    uiCoreProcess.printerUiResources = module;
  }
  HMODULE module = uiCoreProcess.printerUiResources;
  LeaveCriticalSection(&uiCoreProcess.handleCacheLock);
  return module;
}
