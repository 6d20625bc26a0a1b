// VelmarU, the printer interface DLL: its exports, its module record and its DLL entry.
#include <windows.h>

#include <platform/module.h>

#include "printerui/printerui.h"
#include "settings/instance.h"

namespace {

// The module record: a null-terminated table of 8-bit texts; the About box shows the first two.
const char* const kModuleRecord[] = {
    "Module: Printer interface DLL static library",
    "Version: Ostrin PCL5 DDK: ER 3.7.3.48  Mini Driver Libraries: ER 3.0.0.16 Time Stamp: "
    "15:23:33 May 18 2005",
    nullptr,
};

const char* const* WINAPI ModuleInfo() { return kModuleRecord; }

// Process attach keeps the module and creates the instance cache; process detach frees every
// instance with its modules. Thread notifications change nothing.
BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved) {
  switch (reason) {
    case DLL_PROCESS_ATTACH:
      AttachDriverInstanceCache(module);
      RegisterDriverWindowClasses(module);
      return TRUE;
    case DLL_PROCESS_DETACH:
      DetachDriverInstanceCache();
      UnregisterDriverWindowClasses(module);
      return TRUE;
    default:
      return TRUE;
  }
}

}  // namespace

const platform::ModuleExport kExports[] = {
    {"ModuleInfo", 0, platform::ExportAddress(&ModuleInfo)},
};
VELMAR_DESCRIBE_MODULE(platform::ModuleEntryKind::DllMain, platform::ExportAddress(&DllMain),
                       kExports);
