// VelmarU, the printer interface DLL: its exports, its module record and its DLL entry.
#include <windows.h>
#include <winddiui.h>

#include <platform/module.h>

#include <type_traits>

#include "printerui/document-events-private.h"
#include "printerui/printerui-private.h"
#include "settings/convert-devmode.h"
#include "settings/ext-dev-settings.h"
#include "settings/instance.h"
#include "settings/spooler-pass-through.h"
#include "settings/model/capabilities.h"

namespace {

// The module record: a null-terminated table of 8-bit texts; the About box shows the first two.
const char* const kModuleRecord[] = {
    "Module: Printer interface DLL static library",
    "Version: Ostrin PCL5 DDK: ER 3.7.3.48  Mini Driver Libraries: ER 3.0.0.16 Time Stamp: "
    "15:23:33 May 18 2005",
    nullptr,
};

const char* const* WINAPI ModuleInfo() { return kModuleRecord; }

// What the printer can do: -1 without a device name, for a device of no model of the family, and
// for a capability the model does not answer.
DWORD WINAPI DrvDeviceCapabilities(HANDLE printer, PWSTR deviceName, WORD capability, VOID* output,
                                   DEVMODEW* devmode) {
  constexpr DWORD kFailed = static_cast<DWORD>(-1);
  if (!deviceName) return kFailed;
  DriverInstance* instance = GetDriverInstance(deviceName, devmode, nullptr);
  if (!instance) return kFailed;
  return static_cast<DWORD>(
      QueryDeviceCapability(instance, printer, capability, deviceName, output, devmode));
}
static_assert(std::is_same_v<decltype(&DrvDeviceCapabilities), PFN_DrvDeviceCapabilities>);
static_assert(std::is_same_v<decltype(&SPLStartDoc), PFN_SPLStartDoc>);
static_assert(std::is_same_v<decltype(&SPLWritePrinter), PFN_SPLWritePrinter>);
static_assert(std::is_same_v<decltype(&SPLGetPrinter), PFN_SPLGetPrinter>);
static_assert(std::is_same_v<decltype(&SPLEndDoc), PFN_SPLEndDoc>);
static_assert(std::is_same_v<decltype(&SPLAbortDoc), PFN_SPLAbortDoc>);

// Process attach keeps the module and creates the instance cache; process detach frees every
// instance with its modules. Thread notifications change nothing.
BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved) {
  switch (reason) {
    case DLL_PROCESS_ATTACH:
      AttachDriverInstanceCache(module, &kPrinterUIServices);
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
    {"DrvDeviceCapabilities", 0, platform::ExportAddress(&DrvDeviceCapabilities)},
    {"DrvDocumentEvent", 0, platform::ExportAddress(&DrvDocumentEvent)},
    {"DrvConvertDevMode", 0, platform::ExportAddress(&DrvConvertDevMode)},
    {"DevQueryPrintEx", 0, platform::ExportAddress(&DevQueryPrintEx)},
    {"KrelCreateExDevSettings", 0, platform::ExportAddress(&KrelCreateExDevSettings)},
    {"SPLStartDoc", 0, platform::ExportAddress(&SPLStartDoc)},
    {"SPLWritePrinter", 0, platform::ExportAddress(&SPLWritePrinter)},
    {"SPLGetPrinter", 0, platform::ExportAddress(&SPLGetPrinter)},
    {"SPLEndDoc", 0, platform::ExportAddress(&SPLEndDoc)},
    {"SPLAbortDoc", 0, platform::ExportAddress(&SPLAbortDoc)},
    {"DrvDocumentPropertySheets", 0, platform::ExportAddress(&DrvDocumentPropertySheets)},
    {"DrvDevicePropertySheets", 0, platform::ExportAddress(&DrvDevicePropertySheets)},
    {"DrvPrinterEvent", 0, platform::ExportAddress(&DrvPrinterEvent)},
    {"DrvDriverEvent", 0, platform::ExportAddress(&DrvDriverEvent)},
    {"DrvUpgradePrinter", 0, platform::ExportAddress(&DrvUpgradePrinter)},
};
VELMAR_DESCRIBE_MODULE(platform::ModuleEntryKind::DllMain, platform::ExportAddress(&DllMain),
                       kExports);
