// The dispatchers of the device and document calls: each finds its device, checks it, makes it
// current and calls the slot of the device's table. DrvEnablePDEV chooses the core that creates
// the device; DrvDisablePDEV and DrvResetPDEV keep the instance's books.
#include <cstring>

#include "kmdriver/kmdriver-private.h"
#include "pcl/settings-access.h"

namespace {

// Graphics calls arrive with a device handle, which is the CorePdev pointer itself, or with a
// surface that leads to one. AdmitDevice checks such a device and makes it current, and the work
// is then done by a function from a core's table. DrvEnablePDEV acquires an instance and lets
// EnablePdevOnInstance create the device on it; DrvDisablePDEV lets the core free the device and
// then releases that instance. DrvDisablePDEV, DrvDisableSurface and DrvEndDoc are exempt from the
// cancel check, so a cancelled job can still be closed down.
CorePdev* AsDevice(DHPDEV device) { return reinterpret_cast<CorePdev*>(device); }

// The document, page and band calls: the surface is the device's current surface for the
// duration of the core call.
template <class Function, class... Arguments>
BOOL CallDocumentSlot(CancelCheck check, CoreSlot slot, SURFOBJ* surface, Arguments... arguments) {
  CorePdev* device = AdmitDevice(DeviceOfSurface(surface), check);
  if (!device) return FALSE;
  auto function = SlotOf<Function>(device->pFuncTable, slot);
  // An empty slot returns before the page mark or the current surface is touched.
  if (!function) return FALSE;
  // Set before the core runs, so the core already sees the mark and it stays set even if the core
  // fails the page. EnablePdevOnInstance clears it for a new device.
  if (slot == kCoreStartPage) device->fPageStarted = TRUE;
  device->psoCurrent = surface;
  BOOL result = function(surface, arguments...);
  // The surface belongs to the caller, so no pointer to it is kept after the call. The device is
  // written here, which means the core function must not free it.
  device->psoCurrent = nullptr;
  return result;
}

// A device the dispatcher is about to free no longer serves as the current device.
void ForgetCurrentDevice(CorePdev* device) {
  // Only the pointers are compared and the record is not read, so this works after the core has
  // freed the device, as in DrvDisablePDEV. If another device is current, it stays current.
  if (CurrentDevice() == device) SetCurrentDevice(nullptr);
}

}  // namespace

CorePdev* AdmitDevice(CorePdev* device, CancelCheck check) {
  // The signature must match before any other field is trusted to mean anything, so this test
  // comes ahead of the abort flag.
  if (!device || device->dwSignature != kCorePdevSignature) {
    EngSetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // Callers that must still work on a cancelled job pass Exempt and skip this test.
  if (check == CancelCheck::Applies && device->fAbortJob) {
    EngSetLastError(ERROR_CANCELLED);
    return nullptr;
  }
  // Reached only after both checks, so a refused device leaves the previous current device in
  // place.
  SetCurrentDevice(device);
  return device;
}

// A null table and an empty slot end alike: null is returned and the last error is
// ERROR_NOT_SUPPORTED. The pointer is untyped, so the caller must cast it to the signature that
// belongs to the slot.
PFN TableSlot(const CoreFunctionTable* table, CoreSlot slot) {
  PFN function = table ? table->slots[slot] : nullptr;
  if (!function) EngSetLastError(ERROR_NOT_SUPPORTED);
  return function;
}

BOOL CarriesReplayMarker(const DEVMODEW* devmode) {
  if (!devmode) return FALSE;
  // The public part and the driver's extra bytes count together. A devmode whose sum is below
  // kReplayMarkerSize is turned down before its marker fields are read.
  if (ULONG(devmode->dmSize) + devmode->dmDriverExtra < kReplayMarkerSize) return FALSE;
  // One of the two field bits is enough to go on, but both values must then match.
  if (!(devmode->dmFields & (DM_DISPLAYFLAGS | DM_DISPLAYFREQUENCY))) return FALSE;
  return devmode->dmDisplayFlags == kReplayMarkerFlags &&
         devmode->dmDisplayFrequency == kReplayMarkerFrequency;
}

// Returns null if the chosen core has no enable slot or creates no device. The instance is not
// released here on failure; that is left to the caller, as DrvEnablePDEV does.
CorePdev* EnablePdevOnInstance(DriverInstance* instance, DEVMODEW* devmode, LPWSTR logAddress,
                               ULONG patternCount, HSURF* patterns, ULONG gdiInfoSize,
                               ULONG* gdiInfo, ULONG devInfoSize, DEVINFO* devInfo, HDEV hdev,
                               LPWSTR deviceName, HANDLE printer) {
  CheckMacroFile(instance, devmode, printer);
  bool replay = CarriesReplayMarker(devmode);
  auto* jobFinishingTable = static_cast<const CoreFunctionTable*>(instance->jobFinishingTable);
  CorePdev* device = nullptr;
  // Without a marker, an instance with a job-finishing table uses that core. With a marker the PCL
  // core is used even if the table exists, and the mode becomes kCorePdevReplay. With neither, the
  // PCL core runs in kCorePdevDirect.
  if (jobFinishingTable && !replay) {
    // The job-finishing core sets the device's table, writer and mode itself.
    auto enable = SlotOf<CoreEnablePdevFunction>(jobFinishingTable, kCoreEnablePdev);
    // There is no fallback to the PCL core: if this slot is empty, device stays null and the call
    // fails.
    if (enable)
      device = enable(instance, devmode, logAddress, patternCount, patterns, gdiInfoSize, gdiInfo,
                      devInfoSize, devInfo, hdev, deviceName, printer);
  } else {
    auto enable = SlotOf<CoreEnablePdevFunction>(instance->pclCoreTable, kCoreEnablePdev);
    if (enable)
      device = enable(instance, devmode, logAddress, patternCount, patterns, gdiInfoSize, gdiInfo,
                      devInfoSize, devInfo, hdev, deviceName, printer);
    if (device) {
      // Later calls find their functions through pFuncTable, so a device of the PCL core must have
      // it before it is handed out.
      device->pFuncTable = instance->pclCoreTable;
      device->psoCurrent = nullptr;
      device->iPdevMode = replay ? kCorePdevReplay : kCorePdevDirect;
      LONG finishType = static_cast<LONG>(device->iPdevMode);
      // The mode is also written into the device's settings as the job finish type, so the two
      // agree. memcpy works at any byte address.
      memcpy(pdlGetJobFinishType(instance, device->pSettings), &finishType, sizeof finishType);
    }
  }
  if (!device) return nullptr;
  device->fPageStarted = FALSE;
  // Must follow the core's enable call, because the query goes through the pInstance of the
  // finished device, and must precede the first drawing call, which reads the flags.
  QueryDrawingHooks(device);
  return device;
}

DHPDEV APIENTRY DrvEnablePDEV(DEVMODEW* devmode, LPWSTR logAddress, ULONG patternCount,
                              HSURF* patterns, ULONG gdiInfoSize, ULONG* gdiInfo, ULONG devInfoSize,
                              DEVINFO* devInfo, HDEV hdev, LPWSTR deviceName, HANDLE printer) {
  RememberDriverDirectory(hdev);  // without it the siblings come from the initial directory
  // The device holds this acquired instance for its lifetime. It is released below if no device
  // comes about, otherwise by DrvDisablePDEV.
  DriverInstance* instance = AcquireKernelDriverInstance(deviceName, devmode, printer);
  if (!instance) return nullptr;
  CorePdev* device = EnablePdevOnInstance(instance, devmode, logAddress, patternCount, patterns,
                                          gdiInfoSize, gdiInfo, devInfoSize, devInfo, hdev,
                                          deviceName, printer);
  if (!device) ReleaseKernelDriverInstance(instance);
  return reinterpret_cast<DHPDEV>(device);
}

VOID APIENTRY DrvCompletePDEV(DHPDEV device, HDEV hdev) {
  CallDeviceSlot<CoreCompletePdevFunction>(AsDevice(device), CancelCheck::Exempt, kCoreCompletePdev,
                                           AsDevice(device), hdev);
}

VOID APIENTRY DrvDisablePDEV(DHPDEV handle) {
  CorePdev* device = AdmitDevice(AsDevice(handle), CancelCheck::Exempt);
  if (!device) return;
  // The core frees the record: what the books need is taken first.
  DriverInstance* instance = device->pInstance;
  // An empty slot does not stop the teardown: the device is still forgotten and the instance still
  // released.
  if (auto disable = SlotOf<CoreDisablePdevFunction>(device->pFuncTable, kCoreDisablePdev))
    disable(device);
  // AdmitDevice made this device current, so it can be found through CurrentDevice while the core
  // takes it down. Afterwards the pointer must go, or CurrentPdevInstance would read a freed
  // record.
  ForgetCurrentDevice(device);
  if (instance) ReleaseKernelDriverInstance(instance);
}

HSURF APIENTRY DrvEnableSurface(DHPDEV device) {
  return CallDeviceSlot<CoreEnableSurfaceFunction>(AsDevice(device), CancelCheck::Applies,
                                                   kCoreEnableSurface, AsDevice(device));
}

VOID APIENTRY DrvDisableSurface(DHPDEV device) {
  CallDeviceSlot<CoreDisableSurfaceFunction>(AsDevice(device), CancelCheck::Exempt,
                                             kCoreDisableSurface, AsDevice(device));
}

BOOL APIENTRY DrvResetPDEV(DHPDEV oldHandle, DHPDEV newHandle) {
  CorePdev* oldDevice = AsDevice(oldHandle);
  // The old device gets the signature test only: it may belong to a cancelled job, and it does not
  // become current. The new device goes through AdmitDevice.
  if (!oldDevice || oldDevice->dwSignature != kCorePdevSignature) {
    EngSetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  CorePdev* newDevice = AdmitDevice(AsDevice(newHandle), CancelCheck::Applies);
  if (!newDevice) return FALSE;
  DriverInstance* instance = newDevice->pInstance;
  // The table comes from the new device's instance and not from its pFuncTable: the job-finishing
  // table if there is one, else the PCL core's. Without an instance the table stays null and the
  // reset fails.
  const CoreFunctionTable* table = nullptr;
  if (instance)
    table = instance->jobFinishingTable
                ? static_cast<const CoreFunctionTable*>(instance->jobFinishingTable)
                : instance->pclCoreTable;
  auto reset = SlotOf<CoreResetPdevFunction>(table, kCoreResetPdev);
  BOOL result = reset ? reset(oldDevice, newDevice) : FALSE;
  // The driver's own values are copied only after the core has accepted the reset, and both steps
  // must succeed.
  if (!result || !CopyResetValues(oldDevice, newDevice)) return FALSE;
  return result;
}

PIFIMETRICS APIENTRY DrvQueryFont(DHPDEV device, ULONG_PTR file, ULONG face, ULONG_PTR* id) {
  return CallDeviceSlot<CoreQueryFontFunction>(AsDevice(device), CancelCheck::Applies,
                                               kCoreQueryFont, AsDevice(device), file, face, id);
}

// Exempt from the cancel check, unlike the other font queries here.
PVOID APIENTRY DrvQueryFontTree(DHPDEV device, ULONG_PTR file, ULONG face, ULONG mode,
                                ULONG_PTR* id) {
  return CallDeviceSlot<CoreQueryFontTreeFunction>(AsDevice(device), CancelCheck::Exempt,
                                                   kCoreQueryFontTree, AsDevice(device), file, face,
                                                   mode, id);
}

LONG APIENTRY DrvQueryFontData(DHPDEV device, FONTOBJ* font, ULONG mode, HGLYPH glyph,
                               GLYPHDATA* glyphData, PVOID data, ULONG size) {
  return CallDeviceSlot<CoreQueryFontDataFunction>(AsDevice(device), CancelCheck::Applies,
                                                   kCoreQueryFontData, AsDevice(device), font, mode,
                                                   glyph, glyphData, data, size);
}

ULONG APIENTRY DrvGetGlyphMode(DHPDEV device, FONTOBJ* font) {
  return CallDeviceSlot<CoreGetGlyphModeFunction>(AsDevice(device), CancelCheck::Applies,
                                                  kCoreGetGlyphMode, AsDevice(device), font);
}

BOOL APIENTRY DrvQueryAdvanceWidths(DHPDEV device, FONTOBJ* font, ULONG mode, HGLYPH* glyphs,
                                    PVOID widths, ULONG glyphCount) {
  return CallDeviceSlot<CoreQueryAdvanceWidthsFunction>(AsDevice(device), CancelCheck::Applies,
                                                        kCoreQueryAdvanceWidths, AsDevice(device),
                                                        font, mode, glyphs, widths, glyphCount);
}

BOOL APIENTRY DrvStartDoc(SURFOBJ* surface, LPWSTR documentName, DWORD jobId) {
  return CallDocumentSlot<CoreStartDocFunction>(CancelCheck::Applies, kCoreStartDoc, surface,
                                                documentName, jobId);
}

BOOL APIENTRY DrvStartPage(SURFOBJ* surface) {
  return CallDocumentSlot<CorePageFunction>(CancelCheck::Applies, kCoreStartPage, surface);
}

BOOL APIENTRY DrvSendPage(SURFOBJ* surface) {
  return CallDocumentSlot<CorePageFunction>(CancelCheck::Applies, kCoreSendPage, surface);
}

// The core must be able to finish a document whose job was cancelled, hence the exemption.
BOOL APIENTRY DrvEndDoc(SURFOBJ* surface, FLONG flags) {
  return CallDocumentSlot<CoreEndDocFunction>(CancelCheck::Exempt, kCoreEndDoc, surface, flags);
}

BOOL APIENTRY DrvStartBanding(SURFOBJ* surface, POINTL* origin) {
  return CallDocumentSlot<CoreBandFunction>(CancelCheck::Applies, kCoreStartBanding, surface,
                                            origin);
}

BOOL APIENTRY DrvNextBand(SURFOBJ* surface, POINTL* origin) {
  return CallDocumentSlot<CoreBandFunction>(CancelCheck::Applies, kCoreNextBand, surface, origin);
}

ULONG APIENTRY DrvDrawEscape(SURFOBJ* surface, ULONG escape, CLIPOBJ* clip, RECTL* bounds,
                             ULONG inSize, PVOID input) {
  return CallDeviceSlot<CoreDrawEscapeFunction>(DeviceOfSurface(surface), CancelCheck::Applies,
                                                kCoreDrawEscape, surface, escape, clip, bounds,
                                                inSize, input);
}

// The target surface decides the device; the pattern and mask surfaces are only passed on.
BOOL APIENTRY DrvRealizeBrush(BRUSHOBJ* brush, SURFOBJ* target, SURFOBJ* pattern, SURFOBJ* mask,
                              XLATEOBJ* translation, ULONG hatch) {
  return CallDeviceSlot<CoreRealizeBrushFunction>(DeviceOfSurface(target), CancelCheck::Applies,
                                                  kCoreRealizeBrush, brush, target, pattern, mask,
                                                  translation, hatch);
}

ULONG APIENTRY DrvDitherColor(DHPDEV device, ULONG mode, ULONG rgb, ULONG* dither) {
  return CallDeviceSlot<CoreDitherColorFunction>(AsDevice(device), CancelCheck::Applies,
                                                 kCoreDitherColor, AsDevice(device), mode, rgb,
                                                 dither);
}

BOOL APIENTRY DrvQuerySpoolType(DHPDEV handle, LPWSTR dataType) {
  // The spool type is the PCL core's answer, whichever core serves the device.
  CorePdev* device = AdmitDevice(AsDevice(handle), CancelCheck::Exempt);
  if (!device) return FALSE;
  // For a device served by the job-finishing core, the PCL core's function still receives that
  // device's record. Without an instance there is no table, and the answer is FALSE.
  const CoreFunctionTable* table = device->pInstance ? device->pInstance->pclCoreTable : nullptr;
  auto query = SlotOf<CoreQuerySpoolTypeFunction>(table, kCoreQuerySpoolType);
  return query ? query(device, dataType) : FALSE;
}
