// The escapes and font management: the page-started mark and the two device queries are
// answered here, every other escape goes to the core of the surface's device.
#include <cstring>

#include "kmdriver/kmdriver-private.h"

namespace {

constexpr ULONG kQueryEscapeSupport = 8;  // QUERYESCSUPPORT

}  // namespace

ULONG DispatchEscape(CorePdev* device, SURFOBJ* surface, ULONG escape, ULONG inSize, PVOID input,
                     ULONG outSize, PVOID output) {
  bool valid = device && device->dwSignature == kCorePdevSignature;
  // Makes a valid device current; an invalid one borrows the current device's instance.
  DriverInstance* instance = CurrentPdevInstance(device);
  SURFOBJ localSurface = {};
  if (!surface) {
    localSurface.dhpdev = reinterpret_cast<DHPDEV>(device);
    surface = &localSurface;
  }
  if (escape == ESC_MARK_PAGE_STARTED) {
    if (!valid) {
      EngSetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
    device->fPageStarted = TRUE;
    return 1;
  }
  if (escape == JFESC_DEVICEQUERY || escape == JFESC_PAGEMARK) {
    // The query reads the settings of the device whose instance answers it.
    CorePdev* queried = valid ? device : CurrentDevice();
    return ForwardDeviceQueryEscape(instance, escape, inSize, input, outSize, output, queried);
  }
  CorePdev* surfaceDevice = DeviceOfSurface(surface);
  if (!surfaceDevice || surfaceDevice->dwSignature != kCorePdevSignature) {
    EngSetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  auto function = SlotOf<CoreEscapeFunction>(surfaceDevice->pFuncTable, kCoreEscape);
  return function ? function(surface, escape, inSize, input, outSize, output) : 0;
}

ULONG APIENTRY DrvEscape(SURFOBJ* surface, ULONG escape, ULONG inSize, PVOID input, ULONG outSize,
                         PVOID output) {
  CorePdev* device = AdmitDevice(DeviceOfSurface(surface), CancelCheck::Applies);
  if (!device) return 0;
  return DispatchEscape(device, surface, escape, inSize, input, outSize, output);
}

ULONG APIENTRY DrvFontManagement(SURFOBJ* surface, FONTOBJ* font, ULONG mode, ULONG inSize,
                                 PVOID input, ULONG outSize, PVOID output) {
  // Which font escapes exist is answered without a device.
  if (mode == kQueryEscapeSupport) {
    ULONG asked = 0;
    if (!input || inSize < sizeof asked) return 0;
    memcpy(&asked, input, sizeof asked);
    return IsFontEscapeSupported(asked);
  }
  return CallDeviceSlot<CoreFontManagementFunction>(DeviceOfSurface(surface), CancelCheck::Applies,
                                                    kCoreFontManagement, surface, font, mode,
                                                    inSize, input, outSize, output);
}
