// The device record and its lifecycle: enable, complete, reset, surfaces and disable.
#include "pcl/pcl-private.h"

// placeholder: the device record's lifecycle.
BOOL pdlIsValidPdev(const CorePdev* device) { return FALSE; }
CorePdev* pdlEnablePDEV(DriverInstance* instance, DEVMODEW* devmode, LPWSTR logAddress,
                        ULONG patternCount, HSURF* patterns, ULONG gdiInfoSize, ULONG* gdiInfo,
                        ULONG devInfoSize, DEVINFO* devInfo, HDEV hdev, LPWSTR deviceName,
                        HANDLE printer) {
  return nullptr;
}
BOOL pdlResetPDEV(CorePdev* oldDevice, CorePdev* newDevice) { return FALSE; }
VOID pdlCompletePDEV(CorePdev* device, HDEV hdev) {}
VOID pdlDisablePDEV(CorePdev* device) {}
HSURF pdlEnableSurface(CorePdev* device) { return nullptr; }
VOID pdlDisableSurface(CorePdev* device) {}
