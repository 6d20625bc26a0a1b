// VelmarC, the UI core: its exports, its module record and its DLL entry.
#include <windows.h>

#include <platform/module.h>

#include "uiengine/core/func-table-internal.h"
#include "uiengine/core/process-state-internal.h"

namespace {

// The module record: a null-terminated table of 8-bit texts; the About box shows the first two.
const char* const kModuleRecord[] = {
    "Module: VelmarC",
    "Version: UI Core: ER 1.9.0.2 Time Stamp: 15:30:41 May 18 2005",
    nullptr,
};

const char* const* WINAPI ModuleInfo() { return kModuleRecord; }

// Process attach and detach; thread notifications change nothing.
BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved) {
  switch (reason) {
    case DLL_PROCESS_ATTACH:
      return AttachUICoreProcess(module);
    case DLL_PROCESS_DETACH:
      uiCoreProcess.processEnding = reserved != nullptr;
      DetachUICoreProcess();
      return TRUE;
    default:
      return TRUE;
  }
}

}  // namespace

const platform::ModuleExport kExports[] = {
    {"GetUIFuncTable", 0, platform::ExportAddress(&GetUIFuncTable)},
    {"ModuleInfo", 2000, platform::ExportAddress(&ModuleInfo)},
};
VELMAR_DESCRIBE_MODULE(platform::ModuleEntryKind::DllMain, platform::ExportAddress(&DllMain),
                       kExports);
