// VelmarWU, the watermark add-on of VelmarU: its exports, its module record and its entry.
#include <windows.h>

#include <platform/module.h>

#include "watermark/add-on-record-private.h"

namespace {

// The module record: a null-terminated table of 8-bit texts; the About box shows the first two.
const char* const kModuleRecord[] = {
    "Module: VelmarWU",
    "Version: Ostrin PCL5 DDK: ER 3.7.3.48  Ombrivel Core: ER 2.0.0.7 Time Stamp: 15:33:34 May "
    "18 2005",
    nullptr,
};

const char* const* WINAPI ModuleInfo() { return kModuleRecord; }

// Export and entry point: process attach keeps the module handle.
BOOL WINAPI DllInitialize(HINSTANCE module, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) watermarkModule.module = module;
  return TRUE;
}

}  // namespace

const platform::ModuleExport kExports[] = {
    {"GetFuncTable", 0, platform::ExportAddress(&GetFuncTable)},
    {"DllInitialize", 0, platform::ExportAddress(&DllInitialize)},
    {"ModuleInfo", 0, platform::ExportAddress(&ModuleInfo)},
};
VELMAR_DESCRIBE_MODULE(platform::ModuleEntryKind::DllInitialize,
                       platform::ExportAddress(&DllInitialize), kExports);
