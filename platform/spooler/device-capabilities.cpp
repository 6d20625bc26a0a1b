// DeviceCapabilitiesW: an application's question about what a printer can do reaches the
// printer's driver as it does on Windows. The printer is opened by name, its driver's printer
// interface DLL (the driver record's configuration file, in the driver directory) is loaded and
// its DrvDeviceCapabilities export answers; the DLL and the printer are released afterwards.
#include <windows.h>
#include <winddiui.h>
#include <winspool.h>

#include <string>

#include "spooler/spooler-private.h"

using namespace platform::spooler;

namespace {

constexpr int kCapabilityFailure = -1;

// Closes the printer and unloads the interface DLL, keeping the last error the call set.
struct CapabilityCall {
  HANDLE printer = nullptr;
  HMODULE interfaceModule = nullptr;
  ~CapabilityCall() {
    DWORD error = GetLastError();
    if (interfaceModule) FreeLibrary(interfaceModule);
    if (printer) ClosePrinter(printer);
    SetLastError(error);
  }
};

}  // namespace

extern "C" int WINAPI DeviceCapabilitiesW(LPCWSTR pDevice, LPCWSTR pPort, WORD fwCapability,
                                          LPWSTR pOutput, const DEVMODEW* pDevMode) {
  if (!pDevice || !*pDevice) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return kCapabilityFailure;
  }
  // The driver gets its own copy of the caller's DEVMODE, whose sizes must be a DEVMODE's.
  std::string devMode;
  if (pDevMode && !DevModeBytes(pDevMode, &devMode)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return kCapabilityFailure;
  }
  std::u16string deviceName = pDevice;
  CapabilityCall call;
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ACCESS_USE};
  if (!OpenPrinterW(deviceName.data(), &call.printer, &defaults)) {
    call.printer = nullptr;
    return kCapabilityFailure;
  }
  std::shared_ptr<PrinterHandle> printer = ResolvePrinter(call.printer);
  if (!printer) return kCapabilityFailure;
  call.interfaceModule = LoadInterfaceDll(printer->name);
  if (!call.interfaceModule) return kCapabilityFailure;
  auto answer = reinterpret_cast<PFN_DrvDeviceCapabilities>(
      reinterpret_cast<void (*)()>(GetProcAddress(call.interfaceModule, "DrvDeviceCapabilities")));
  if (!answer) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return kCapabilityFailure;
  }
  DWORD result = answer(call.printer, deviceName.data(), fwCapability, pOutput,
                        devMode.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(devMode.data()));
  return static_cast<int>(result);
}
