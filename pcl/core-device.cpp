// The device record and its lifecycle: enable, complete, reset and disable. Every device is one
// core-heap block: the header (PclPdev), the job's settings copy and a second copy of the same
// size, which holds the previous page's settings once pages are sent.
#include <cstring>

#include "pcl/drawing-private.h"
#include "pcl/font-private.h"
#include "pcl/pcl-private.h"
#include "pcl/soft-font-private.h"
#include "pcl/vector-private.h"
#include "shared/model-descriptor.h"

namespace {

constexpr ULONG kInvalidParameter = 87;  // ERROR_INVALID_PARAMETER
constexpr LONG kFullScale = 100;

// Device records in existence; changed only in enable and disable.
LONG deviceCount = 0;

BYTE* RecordBytes(PclPdev* device) { return reinterpret_cast<BYTE*>(device); }

// The scale of the job's DEVMODE; a scale of 0 (or below) prints at full size.
LONG ScaleOf(const CompleteDevmode* settings) {
  return settings->dm.dmScale > 0 ? settings->dm.dmScale : kFullScale;
}

// Reads the printer's stored printer part into the job copy, but only when it is stored at the
// model's printer-part size; otherwise (or when the read fails) the instance defaults stay.
void LoadStoredPrinterPart(DriverInstance* instance, PclPdev* device, HANDLE printer) {
  if (!instance->readChunkedPrinterData) return;
  DWORD partSize = static_cast<DWORD>(instance->runtimeOffset - instance->devmodeSize);
  DWORD stored = 0;
  if (!instance->readChunkedPrinterData(printer, &stored, nullptr, 0) || stored != partSize) return;
  BYTE* part = RecordBytes(device) + device->pdev.cbPrinterPartOffset;
  if (!instance->readChunkedPrinterData(printer, &stored, part, partSize) || stored != partSize)
    memcpy(part, PrinterPartOf(instance, instance->defaultSettings), partSize);
}

// Everything a device holds besides its record: fonts, output buffer, soft fonts, surface state
// and palette. Used by disable and by an enable that fails part-way.
void ReleaseDeviceResources(PclPdev* device) {
  FreeDeviceFonts(device);
  pdlFreeOutputBuffer(device);
  pdlDropSoftFonts(device);
  FreeFontFileBuild(device);
  pdlFreeSnapshots(device);
  pdlReleaseSurface(device);
  if (device->palette) {
    EngDeletePalette(device->palette);
    device->palette = nullptr;
  }
}

void FailEnable(PclPdev* device) {
  ReleaseDeviceResources(device);
  pdlFreePdev(device);
  CountEnabledDevice(0);
}

}  // namespace

BOOL pdlIsValidPdev(const CorePdev* device) {
  if (!device || device->dwSignature != kCorePdevSignature) return FALSE;
  return reinterpret_cast<const PclPdev*>(device)->endGuard == kCorePdevSignature;
}

void pdlFreePdev(PclPdev* device) {
  if (!device) return;
  pdlFree(device->halftone);
  device->halftone = nullptr;
  pdlForgetLargePatterns(device);
  pdlFree(device);
}

LONG pdlDeviceCount() { return deviceCount; }

CorePdev* pdlEnablePDEV(DriverInstance* instance, DEVMODEW* devmode, LPWSTR logAddress,
                        ULONG patternCount, HSURF* patterns, ULONG gdiInfoSize, ULONG* gdiInfo,
                        ULONG devInfoSize, DEVINFO* devInfo, HDEV hdev, LPWSTR deviceName,
                        HANDLE printer) {
  if (!instance || !instance->defaultSettings || !instance->itemIdToSettingOffset) {
    EngSetLastError(kInvalidParameter);
    return nullptr;
  }
  ULONGLONG settingsSize = instance->completeSize;
  ULONGLONG recordSize = kPclPdevHeaderSize + 2 * settingsSize;
  if (settingsSize == 0 || recordSize > 0xFFFFFFF0u) return nullptr;
  auto* device = static_cast<PclPdev*>(pdlAlloc(static_cast<ULONG>(recordSize)));
  if (!device) return nullptr;
  memset(device, 0, static_cast<size_t>(recordSize));

  // The shared header.
  CorePdev& pdev = device->pdev;
  pdev.pInstance = instance;
  pdev.pFuncTable = instance->pclCoreTable;
  pdev.hDriver = printer;
  pdev.cbSettingsOffset = kPclPdevHeaderSize;
  pdev.cbSettings = static_cast<DWORD>(settingsSize);
  pdev.cbPrinterPartOffset = kPclPdevHeaderSize + static_cast<DWORD>(instance->devmodeSize);
  pdev.cbSecondCopyOffset = kPclPdevHeaderSize + pdev.cbSettings;
  pdev.pfnWriteDev = &pdlWriteDev;
  pdev.pSettings = reinterpret_cast<CompleteDevmode*>(RecordBytes(device) + kPclPdevHeaderSize);
  memset(RecordBytes(device) + pdev.cbSecondCopyOffset, 0xFF, pdev.cbSettings);
  CompleteDevmode* settings = pdev.pSettings;

  // The job's settings: the instance's default record with the printer's stored printer part,
  // the printer handle, then the caller's DEVMODE merged in and the model's fields derived.
  const CompleteDevmode* defaults = instance->defaultSettings;
  memcpy(settings, defaults, pdev.cbSettings);
  LoadStoredPrinterPart(instance, device, printer);
  pdlSetPrinterHandle(instance, settings, printer);
  if (instance->mergeDevmode)
    instance->mergeDevmode(instance, settings,
                           devmode ? devmode : reinterpret_cast<const DEVMODEW*>(defaults));
  if (instance->initModelSettings) instance->initModelSettings(instance, settings);
  if (pdlIsDownloadingFont(instance, settings)) pdlPrepareFontDownloadJob(device);

  // The model values the device keeps.
  pdlGetPageGeometry(instance, settings, &pdev.pageGeometry);
  device->resolutionX = pdlGetResolutionX(instance, settings);
  device->resolutionY = pdlGetResolutionY(instance, settings);
  device->rasterMode = pdlGetGraphicsModeValue(instance, settings) == 1;
  pdev.fAbortJob = 0;

  if (instance->printerClass == 1) {
    device->halftone = static_cast<PclHalftoneRecord*>(pdlAlloc(sizeof(PclHalftoneRecord)));
    if (!device->halftone) {
      pdlFreePdev(device);
      return nullptr;
    }
    memset(device->halftone, 0, sizeof(PclHalftoneRecord));
  }

  // Device initialisation.
  pdev.dwSignature = kCorePdevSignature;
  device->endGuard = kCorePdevSignature;
  device->documentFlags = 0;
  device->featureFlags = pdlGetDeviceFeatureFlags(instance);
  device->copyAtPageStart = TRUE;
  device->copyAtJobEnd = FALSE;
  device->copyCount = settings->dm.dmCopies;
  pdlInitDrawingState(device);
  LONG scale = ScaleOf(settings);
  device->logicalPixelsX = device->resolutionX * scale / kFullScale;
  device->logicalPixelsY = device->resolutionY * scale / kFullScale;
  device->ditherRecord = pdlGetHalftoneRecord(device, settings);
  if (!pdlInitOutputBuffer(device)) {
    FailEnable(device);
    return nullptr;
  }
  pdlInitPrinterMemory(device);

  // The engine's records.
  if (gdiInfo) pdlFillGdiInfo(device, gdiInfoSize, gdiInfo);
  if (!LoadGlyphSets(device) || !BuildDeviceFontTable(device) ||
      (devInfo && !pdlFillDevInfo(device, devInfoSize, devInfo))) {
    FailEnable(device);
    return nullptr;
  }

  if (patterns)
    for (ULONG i = 0; i < patternCount; ++i) patterns[i] = nullptr;
  pdlResetPageCounters(device);
  device->counters.followingCounters[0] = 0;
  device->counters.followingCounters[1] = 0;
  ++deviceCount;
  CountEnabledDevice(+1);
  return &device->pdev;
}

VOID pdlCompletePDEV(CorePdev* device, HDEV hdev) {
  if (!pdlIsValidPdev(device)) {
    EngSetLastError(kInvalidParameter);
    return;
  }
  AsPclPdev(device)->hdev = hdev;
}

BOOL pdlResetPDEV(CorePdev* oldCore, CorePdev* newCore) {
  if (!pdlIsValidPdev(oldCore) || !pdlIsValidPdev(newCore)) {
    EngSetLastError(kInvalidParameter);
    return FALSE;
  }
  PclPdev* oldDevice = AsPclPdev(oldCore);
  PclPdev* newDevice = AsPclPdev(newCore);

  if (oldDevice->documentFlags & kDocumentStarted) {
    if (oldCore->iPdevMode != newCore->iPdevMode) {
      EngSetLastError(kInvalidParameter);
      return FALSE;
    }
    // The document goes on in the new device: its counters, the previous page's settings, the
    // output state, the soft fonts and the settings snapshots of the scripts move over.
    newDevice->counters = oldDevice->counters;
    pdlWritePageCounters(newDevice);
    DWORD copyBytes = oldCore->cbSettings < newCore->cbSettings ? oldCore->cbSettings
                                                                : newCore->cbSettings;
    memcpy(RecordBytes(newDevice) + newCore->cbSecondCopyOffset,
           RecordBytes(oldDevice) + oldCore->cbSecondCopyOffset, copyBytes);
    newDevice->documentFlags |= kDocumentCarriedOver;
    newCore->languageMode = oldCore->languageMode;
    newDevice->capture.savedLanguageMode = oldDevice->capture.savedLanguageMode;
    newDevice->ditherRecord = oldDevice->ditherRecord;
    newDevice->copyAtPageStart = oldDevice->copyAtPageStart;
    newDevice->copyAtJobEnd = oldDevice->copyAtJobEnd;
    memcpy(newCore->documentName, oldCore->documentName, sizeof newCore->documentName);
    pdlCarrySoftFonts(newDevice, oldDevice);
    pdlCopyOutputState(newDevice, oldDevice);
    pdlCopySnapshots(newDevice, oldDevice);
    newDevice->documentFlags |= oldDevice->documentFlags & kDocumentFlagsCarriedAtReset;
  }

  *pdlGetJobFinishType(newCore->pInstance, newCore->pSettings) =
      *pdlGetJobFinishType(oldCore->pInstance, oldCore->pSettings);
  pdlCarryLoadedFonts(newDevice, oldDevice);
  return TRUE;
}

VOID pdlDisablePDEV(CorePdev* core) {
  if (!pdlIsValidPdev(core)) {
    EngSetLastError(kInvalidParameter);
    return;
  }
  PclPdev* device = AsPclPdev(core);
  ReleaseDeviceResources(device);
  // The record can no longer pass as a device.
  device->pdev.dwSignature = 0;
  device->endGuard = 0;
  pdlFreePdev(device);
  LONG before = deviceCount;
  if (deviceCount > 0) --deviceCount;
  CountEnabledDevice(-1);
  if (before == 1) pdlHeapStub();
}
