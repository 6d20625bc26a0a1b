// VelmarL: the language module. It holds no logic: its resources, the module record that the
// About box lists, and an entry that keeps the module handle.
#include <windows.h>

#include <platform/module.h>

namespace {

HINSTANCE moduleHandle;

// The module record: a null-terminated table of 8-bit texts; the About box shows the first two.
const char* const kModuleRecord[] = {
    "Module: Printer interface DLL static library",
    "Version: Ostrin PCL5 DDK: ER 3.7.3.48  Mini Driver Libraries: ER 3.0.0.16 Time Stamp: "
    "15:24:18 May 18 2005",
    nullptr,
};

const char* const* WINAPI ModuleInfo() { return kModuleRecord; }

BOOL WINAPI DllInitialize(HINSTANCE module, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) moduleHandle = module;
  return TRUE;
}

}  // namespace

const platform::ModuleExport kExports[] = {
    {"ModuleInfo", 2000, platform::ExportAddress(&ModuleInfo)},
    {"DllInitialize", 2001, platform::ExportAddress(&DllInitialize)},
};
VELMAR_DESCRIBE_MODULE(platform::ModuleEntryKind::DllInitialize,
                       platform::ExportAddress(&DllInitialize), kExports);
