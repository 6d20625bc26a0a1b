// DrvDeviceCapabilities' work once the printer's driver instance is found: the question is
// answered over a working record built for it, the printer's settings with the caller's DEVMODE
// merged, which lives only for the call.
#include "settings/model/capabilities.h"
#include "shared/driver-callback-table.h"

LONG QueryDeviceCapability(DriverInstance* instance, HANDLE printer, WORD capability,
                           LPCWSTR deviceName, void* output, const DEVMODEW* devmode) {
  if (!instance || !instance->completeSize || !instance->callbackTable ||
      !instance->callbackTable->hostServices.loadPrinterSettings)
    return kCapabilityNotSupported;
  auto* settings = static_cast<CompleteDevmode*>(GlobalAlloc(GPTR, instance->completeSize));
  if (!settings) return kCapabilityNotSupported;
  LONG answer = kCapabilityNotSupported;
  if (instance->callbackTable->hostServices.loadPrinterSettings(instance, printer, settings,
                                                                deviceName, devmode)) {
    LimitCustomPaperSize(instance, settings, devmode);
    answer = AnswerDeviceCapability(instance, settings, capability, output);
  }
  GlobalFree(settings);
  return answer;
}
