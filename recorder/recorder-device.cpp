// A recording device's life: the enable that lets the PCL core create the device and turns it
// into a recording one when the job needs finishing, the surface that routes drawing to the
// recorder, the reset that carries the journal over to a new device, and the disable.
#include <cstring>
#include <utility>

#include <winspool.h>

#include "recorder/palette-private.h"
#include "recorder/recorder-private.h"

namespace {

// The drawing calls a recording surface hooks: bit-block, stretch, text, stroke, fill,
// stroke-and-fill and copy.
constexpr FLONG kRecordingHooks = 0x4EB;
static_assert(kRecordingHooks == (HOOK_BITBLT | HOOK_STRETCHBLT | HOOK_TEXTOUT | HOOK_STROKEPATH |
                                  HOOK_FILLPATH | HOOK_STROKEANDFILLPATH | HOOK_COPYBITS));

// The capabilities a recording device announces: what the engine may hand it as it stands.
constexpr FLONG kKeptTextCaps = 0x198;
constexpr FLONG kRecordingTextCaps = 0x1C67;
constexpr FLONG kKeptGraphicsCaps = 0x420;
constexpr FLONG kRecordingGraphicsCaps = 0x211F;

constexpr ULONG kBlack = 0x000000;
constexpr ULONG kWhite = 0xFFFFFF;

constexpr int kHostQueryResetChange = 6;

// The record host query 6 is asked with: the host clears `accept` to refuse the change of
// finishing settings that a reset brings.
struct ResetChangeQuery {
  ULONG accept;
  FinishingSettings previous;
  FinishingSettings next;
};

ULONG WideLength(const WCHAR* text, ULONG capacity) {
  ULONG length = 0;
  while (length < capacity && text[length]) ++length;
  return length;
}

// The printer's name from the spooler's level-2 information; false when it is not available.
bool StorePrinterName(JobFinishingState* state, HANDLE printer) {
  DWORD needed = 0;
  EngGetPrinter(printer, 2, nullptr, 0, &needed);
  if (needed < sizeof(PRINTER_INFO_2W)) return false;
  auto* info = static_cast<BYTE*>(pdlAlloc(needed));
  if (!info) return false;
  bool stored = false;
  if (EngGetPrinter(printer, 2, info, needed, &needed)) {
    const WCHAR* name = reinterpret_cast<PRINTER_INFO_2W*>(info)->pPrinterName;
    if (name && name[0]) {
      ULONG length = WideLength(name, 0x7FFF);
      stored = jfSetStoredString(&state->deviceName, &state->deviceNameBytes, name,
                                 length * sizeof(WCHAR)) != 0;
    }
  }
  pdlFree(info);
  return stored;
}

// Without printer information: the DEVMODE's device name, or the enable call's logical address
// when that name is a leading part of it (a long printer name cut to the DEVMODE's 32 characters).
void StoreDevmodeName(JobFinishingState* state, const WCHAR* devmodeName, const WCHAR* logAddress) {
  ULONG length = WideLength(devmodeName, CCHDEVICENAME);
  const WCHAR* name = devmodeName;
  if (logAddress && length > 0) {
    ULONG addressLength = WideLength(logAddress, 0x7FFF);
    if (addressLength > length && memcmp(logAddress, devmodeName, length * sizeof(WCHAR)) == 0) {
      name = logAddress;
      length = addressLength;
    }
  }
  jfSetStoredString(&state->deviceName, &state->deviceNameBytes, name, length * sizeof(WCHAR));
}

// The fields of the finishing settings whose change between two devices of one journal the host
// must accept.
bool Compatible(const FinishingSettings& a, const FinishingSettings& b) {
  constexpr WORD kComparedFlags = kFinishingCollate | kFinishingManualDuplex |
                                  kFinishingManualDuplexReverse | kFinishingRightToLeft |
                                  kFinishingMultiplePages | kFinishingBorder |
                                  kFinishingBorderScales | kFinishingFitted;
  if ((a.wFlags & kComparedFlags) != (b.wFlags & kComparedFlags)) return false;
  if (a.wFlags & kFinishingMultiplePages) {
    if (a.wPageLayout != b.wPageLayout || memcmp(&a.rotation, &b.rotation, sizeof a.rotation) ||
        a.wColumns != b.wColumns || a.wRows != b.wRows || a.wReserved49 != b.wReserved49)
      return false;
  }
  if (a.fBooklet != b.fBooklet || a.wPageChange != b.wPageChange ||
      a.wScalePosition != b.wScalePosition || a.wOutputOrder != b.wOutputOrder ||
      a.wCardMode != b.wCardMode || a.wScalePercent != b.wScalePercent ||
      a.wSizeUnits != b.wSizeUnits || a.wJFMode != b.wJFMode)
    return false;
  if ((a.wFlags & kFinishingBorder) && memcmp(a.abBorder, b.abBorder, sizeof a.abBorder))
    return false;
  return true;
}

// Refused only when the host answers and clears the first word.
bool HostAcceptsChange(CorePdev* device, const FinishingSettings& previous,
                       const FinishingSettings& next) {
  ResetChangeQuery query = {1, previous, next};
  if (!jfHostQuery(device, kHostQueryResetChange, &query)) return true;
  return query.accept != 0;
}

// What the application set on a device before its document started, given to the device that
// replaces it.
void ExchangeJobStrings(JobFinishingState* a, JobFinishingState* b) {
  std::swap(a->journalPath, b->journalPath);
  std::swap(a->journalPathBytes, b->journalPathBytes);
  std::swap(a->outputPort, b->outputPort);
  std::swap(a->outputPortBytes, b->outputPortBytes);
  std::swap(a->documentName, b->documentName);
  std::swap(a->documentNameBytes, b->documentNameBytes);
  std::swap(a->deviceName, b->deviceName);
  std::swap(a->deviceNameBytes, b->deviceNameBytes);
  std::swap(a->fontQueryData, b->fontQueryData);
  std::swap(a->fontQueryEntryCount, b->fontQueryEntryCount);
  std::swap(a->insertList, b->insertList);
  std::swap(a->insertCount, b->insertCount);
  std::swap(a->preDocumentEscapes, b->preDocumentEscapes);
  std::swap(a->preDocumentEscapeBytes, b->preDocumentEscapeBytes);
}

// The surface side of a state stays with its device when the states change places.
void ExchangeSurfaceSide(JobFinishingState* a, JobFinishingState* b) {
  std::swap(a->surface, b->surface);
  std::swap(a->hdev, b->hdev);
  std::swap(a->surfaceFormat, b->surfaceFormat);
  std::swap(a->paletteFlag, b->paletteFlag);
  std::swap(a->palette, b->palette);
}

// The new device continues the old device's journal: it takes the old state (and with it the
// table in force), its settings become the pending DEVMODE of the next page and carry the
// journal's page counters.
bool ContinueJournal(CorePdev* oldDevice, CorePdev* newDevice) {
  JobFinishingState* journal = jfStateOf(oldDevice);
  JobFinishingState* fresh = jfStateOf(newDevice);
  auto* pending = static_cast<CompleteDevmode*>(pdlAlloc(newDevice->cbSettings));
  if (!pending) {
    EngSetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return false;
  }
  memcpy(pending, newDevice->pSettings, newDevice->cbSettings);
  pdlFree(journal->pendingDevmode);
  journal->pendingDevmode = pending;

  ExchangeSurfaceSide(journal, fresh);
  oldDevice->jobFinishingState = fresh;
  oldDevice->pFuncTable = &fresh->mergedTable;
  newDevice->jobFinishingState = journal;
  newDevice->pFuncTable = &journal->mergedTable;
  newDevice->pageCounter = oldDevice->pageCounter;

  DriverInstance* instance = newDevice->pInstance;
  CompleteDevmode* settings = newDevice->pSettings;
  pdlSetInstructionPageNumber(instance, settings, journal->instructionPageNumber);
  pdlSetJobPageNumber(instance, settings, journal->jobPageNumber);
  pdlSetPhysicalPageNumber(instance, settings, journal->physicalPageNumber);
  pdlSetTotalPhysicalPages(instance, settings, 0);
  pdlSetTotalJobPages(instance, settings, 0);
  pdlSetRepeatNumber(instance, settings, 1);
  pdlSetCopyNumber(instance, settings, 1);
  pdlSetInsertedBlankPage(instance, settings, 0);
  return true;
}

}  // namespace

CorePdev* jfEnablePDEV(DriverInstance* instance, DEVMODEW* devmode, LPWSTR logAddress,
                       ULONG patternCount, HSURF* patterns, ULONG gdiInfoSize, ULONG* gdiInfo,
                       ULONG devInfoSize, DEVINFO* devInfo, HDEV hdev, LPWSTR deviceName,
                       HANDLE printer) {
  if (!instance || !instance->pclCoreTable) return nullptr;
  auto enable = CoreSlotFunction<CoreEnablePdevFunction>(instance->pclCoreTable, kCoreEnablePdev);
  CorePdev* device = enable ? enable(instance, devmode, logAddress, patternCount, patterns,
                                     gdiInfoSize, gdiInfo, devInfoSize, devInfo, hdev, deviceName,
                                     printer)
                            : nullptr;
  if (!device) return nullptr;

  FinishingSettings finishing;
  BOOL embedFonts = FALSE;
  if (!jfReadFinishingConfig(instance, device->pSettings, &finishing, &embedFonts)) {
    device->pFuncTable = instance->pclCoreTable;
    device->iPdevMode = kCorePdevDirect;
    jfSetJobFinishType(instance, device->pSettings, 0);
    return device;
  }

  auto* state = static_cast<JobFinishingState*>(pdlAlloc(sizeof(JobFinishingState)));
  if (!state) {
    // Nobody else holds the device the PCL core made: it goes with the failed enable.
    if (auto disable = jfPclSlot<CoreDisablePdevFunction>(device, kCoreDisablePdev))
      disable(device);
    EngSetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  memset(state, 0, sizeof *state);
  device->jobFinishingState = state;
  device->pFuncTable = &state->mergedTable;

  // The PCL core's table with the recorder's drawing and job operations over it.
  memcpy(&state->mergedTable, instance->pclCoreTable, sizeof(CoreFunctionTable));
  const RecorderFuncTable* recorder = jfGetFuncTable();
  for (int slot = kCoreResetPdev; slot <= kCoreTextOut; ++slot)
    state->mergedTable.slots[slot] = recorder->slots[slot];
  for (int slot = kCoreStartDoc; slot <= kCoreStrokeAndFillPath; ++slot)
    state->mergedTable.slots[slot] = recorder->slots[slot];
  state->mergedTable.slots[kCoreFontManagement] = recorder->slots[kRecorderFontManagement];

  if (!StorePrinterName(state, printer)) {
    const WCHAR* name = devmode ? devmode->dmDeviceName : device->pSettings->dm.dmDeviceName;
    StoreDevmodeName(state, name, logAddress);
  }

  if (gdiInfo && gdiInfoSize >= offsetof(GDIINFO, flTextCaps) + sizeof(FLONG)) {
    auto* gdi = reinterpret_cast<GDIINFO*>(gdiInfo);
    gdi->flTextCaps = (gdi->flTextCaps & kKeptTextCaps) | kRecordingTextCaps;
  }
  if (devInfo && devInfoSize >= offsetof(DEVINFO, flGraphicsCaps) + sizeof(FLONG))
    devInfo->flGraphicsCaps = (devInfo->flGraphicsCaps & kKeptGraphicsCaps) |
                              kRecordingGraphicsCaps;

  state->hdev = hdev;
  state->finishing = finishing;
  state->embedAllTrueType = embedFonts;
  device->iPdevMode = kCorePdevRecording;
  device->pfnWriteDev = jfWriteDev;
  jfSetJobFinishType(instance, device->pSettings, 1);

  bool oneBit = devInfo && devInfoSize >= offsetof(DEVINFO, iDitherFormat) + sizeof(ULONG) &&
                devInfo->iDitherFormat == BMF_1BPP;
  state->surfaceFormat = oneBit ? BMF_1BPP : BMF_24BPP;
  if (oneBit) {
    state->paletteFlag = 1;
    state->palette[0] = kBlack;
    state->palette[1] = kWhite;
  }
  state->deviceFontQueriesEnabled = TRUE;
  return device;
}

VOID jfCompletePDEV(CorePdev* device, HDEV hdev) {
  // The engine's handle of the device arrives here; the surface is associated with it.
  if (JobFinishingState* state = jfStateOf(device)) state->hdev = hdev;
  if (auto complete = jfPclSlot<CoreCompletePdevFunction>(device, kCoreCompletePdev))
    complete(device, hdev);
}

HSURF jfEnableSurface(CorePdev* device) {
  JobFinishingState* state = jfStateOf(device);
  if (!state) {
    EngSetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (state->surface) jfDisableSurface(device);
  SIZEL size = {device->pageGeometry.printableWidth, device->pageGeometry.printableHeight};
  HSURF surface =
      EngCreateDeviceSurface(reinterpret_cast<DHSURF>(device), size, state->surfaceFormat);
  if (!surface) return nullptr;
  if (!EngAssociateSurface(surface, state->hdev, kRecordingHooks)) {
    EngDeleteSurface(surface);
    return nullptr;
  }
  state->surface = surface;
  return surface;
}

VOID jfDisableSurface(CorePdev* device) {
  JobFinishingState* state = jfStateOf(device);
  if (!state || !state->surface) return;
  EngDeleteSurface(state->surface);
  state->surface = nullptr;
}

BOOL jfResetPDEV(CorePdev* oldDevice, CorePdev* newDevice) {
  if (!oldDevice || !newDevice || oldDevice->iPdevMode != newDevice->iPdevMode) {
    EngSetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  JobFinishingState* oldState = jfStateOf(oldDevice);
  JobFinishingState* newState = jfStateOf(newDevice);
  bool recording = newDevice->iPdevMode == kCorePdevRecording && oldState && newState;
  bool started = recording && (oldState->documentFlags & kJournalDocumentStarted);
  if (started && !Compatible(oldState->finishing, newState->finishing) &&
      !HostAcceptsChange(newDevice, oldState->finishing, newState->finishing)) {
    EngSetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto reset = jfPclSlot<CoreResetPdevFunction>(newDevice, kCoreResetPdev);
  if (!reset || !reset(oldDevice, newDevice)) return FALSE;
  if (!recording) return TRUE;
  if (!started) {
    ExchangeJobStrings(oldState, newState);
    return TRUE;
  }
  return ContinueJournal(oldDevice, newDevice) ? TRUE : FALSE;
}

void jfFreeState(JobFinishingState* state) {
  if (!state) return;
  jfHashDestroyAll(state);
  jfFreePageList(state);
  pdlFree(state->pendingDevmode);
  pdlFree(state->journalPath);
  pdlFree(state->fontQueryData);
  pdlFree(state->deviceFontQuery);
  pdlFree(state->surfaceSizes);
  pdlFree(state->buffer);
  pdlFree(state->outputPort);
  pdlFree(state->documentName);
  pdlFree(state->deviceName);
  for (PendingEscape* escape = state->preDocumentEscapes; escape;) {
    PendingEscape* next = escape->next;
    pdlFree(escape);
    escape = next;
  }
  pdlFree(state->penRecord);
  pdlFree(state->memoryBlock);
  pdlFree(state->insertList);
  jfFreeEmbeddedFonts(state);
  jfFreePagePalettes(state);
  pdlFree(state);
}

VOID jfDisablePDEV(CorePdev* device) {
  if (!device) return;
  if (JobFinishingState* state = jfStateOf(device)) {
    if (state->surface) EngDeleteSurface(state->surface);
    jfFreeState(state);
    device->jobFinishingState = nullptr;
    device->pFuncTable = device->pInstance ? device->pInstance->pclCoreTable : nullptr;
  }
  if (auto disable = jfPclSlot<CoreDisablePdevFunction>(device, kCoreDisablePdev)) disable(device);
}
