// Job, page and band control: when the model's job and page command sequences run, the page
// counters the scripts and the job-finishing core read, the document name, and the bands of a
// raster page offered to the host before they go out as PCL raster.
#include <cstring>

#include "pcl/drawing-private.h"
#include "pcl/pcl-private.h"
#include "pcl/raster-private.h"
#include "pcl/soft-font-private.h"
#include "pcl/text-private.h"

namespace {

// The model's command-sequence sets and the font download record's sets that job control runs.
enum SequenceKind : LONG {
  SEQUENCE_JOB_START = 0,
  SEQUENCE_JOB_END = 1,
  SEQUENCE_PAGE_START = 2,
  SEQUENCE_PAGE_END = 3,
  FONT_SEQUENCE_JOB_START = 0,
  FONT_SEQUENCE_PAGE_END = 5,
};

// Bit 2 of the model's feature flags: the job opens at DrvStartDoc, before any page.
constexpr ULONG_PTR kFeatureOpenJobAtStartDoc = 0x4;

// The document flags a new document clears (unless it continues a reset device's document).
constexpr DWORD kClearedAtRasterStart = 0x100A9400;
constexpr DWORD kClearedAtVectorStart = kPageHasOutput | kJobOpened;
// The document flags the end of the document clears.
constexpr DWORD kClearedAtEnd = 0x100A1501;

// The white of a band bitmap.
constexpr BYTE kWhite = 0xFF;

bool IsFontDownloadJob(PclPdev* device) {
  return pdlIsDownloadingFont(device->pdev.pInstance, device->pdev.pSettings) != 0;
}

LONG MacroMode(PclPdev* device) {
  return *pdlGetMacroMode(device->pdev.pInstance, device->pdev.pSettings);
}

void RunSequence(PclPdev* device, const CommandSequence* sequence) {
  if (sequence) RunCommandSequence(device, sequence);
}

void RunModelSequence(PclPdev* device, LONG kind) {
  RunSequence(device, GetCommandSequence(device->pdev.pInstance, kind));
}

void RunFontSequence(PclPdev* device, LONG kind) {
  RunSequence(device, GetFontCommandSequence(device->pdev.pInstance, kind));
}

void CopyJobSettingsToPrevious(PclPdev* device) {
  memcpy(pdlPreviousSettingsCopy(device), device->pdev.pSettings, device->pdev.cbSettings);
}

// Fills the band bitmap with white.
void ClearBand(SURFOBJ* surface) {
  if (surface->pvBits && surface->cjBits) memset(surface->pvBits, kWhite, surface->cjBits);
}

}  // namespace

void pdlOpenPageOutput(PclPdev* device) {
  device->documentFlags |= kPageHasOutput;
  pdlResetCursorState(device);
  pdlBeginPageState(device);
  if (device->rasterMode) {
    device->documentFlags |= kCaptureOn | kCaptureFromRaster;
    device->capture.startMode = device->pdev.languageMode;
  }
}

PclPdev* pdlDeviceOfSurface(SURFOBJ* surface) {
  CorePdev* device = surface ? reinterpret_cast<CorePdev*>(surface->dhpdev) : nullptr;
  if (!pdlIsValidPdev(device)) {
    EngSetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return AsPclPdev(device);
}

CompleteDevmode* pdlPreviousSettingsCopy(PclPdev* device) {
  return reinterpret_cast<CompleteDevmode*>(reinterpret_cast<BYTE*>(device) +
                                            device->pdev.cbSecondCopyOffset);
}

void pdlWritePageCounters(PclPdev* device) {
  DriverInstance* instance = device->pdev.pInstance;
  CompleteDevmode* settings = device->pdev.pSettings;
  const PclPageCounters& counters = device->counters;
  pdlSetPhysicalPageNumber(instance, settings, counters.physicalPageNumber);
  pdlSetJobPageNumber(instance, settings, counters.jobPageNumber);
  pdlSetTotalPhysicalPages(instance, settings, counters.totalPhysicalPages);
  pdlSetTotalJobPages(instance, settings, counters.totalJobPages);
  pdlSetCopyNumber(instance, settings, counters.copyNumber);
  pdlSetInsertedBlankPage(instance, settings, counters.insertedBlankPage);
  pdlSetInstructionPageNumber(instance, settings, counters.instructionPageNumber);
}

void pdlAdvancePageCounters(PclPdev* device, LONG pages, BOOL reset) {
  PclPageCounters& counters = device->counters;
  if (pages) {
    counters.physicalPageNumber += pages;
    counters.jobPageNumber += pages;
  } else if (reset) {
    counters.instructionPageNumber = 0;
    counters.savedJobPageNumber = -1;
    counters.physicalPageNumber = 1;
    counters.jobPageNumber = 1;
    counters.totalJobPages = 0;
    counters.totalPhysicalPages = 0;
    counters.copyNumber = 1;
    counters.insertedBlankPage = 0;
    counters.banding = FALSE;
    counters.bandCount = 0;
    pdlWritePageCounters(device);
    return;
  }
  pdlSetPhysicalPageNumber(device->pdev.pInstance, device->pdev.pSettings,
                           counters.physicalPageNumber);
  pdlSetJobPageNumber(device->pdev.pInstance, device->pdev.pSettings, counters.jobPageNumber);
}

void pdlResetPageCounters(PclPdev* device) { pdlAdvancePageCounters(device, 0, TRUE); }

void pdlResetCursorState(PclPdev* device) { pdlForgetPageDrawingState(device); }

void pdlBeginJobState(PclPdev* device) {
  if (IsFontDownloadJob(device))
    RunFontSequence(device, FONT_SEQUENCE_JOB_START);
  else
    RunModelSequence(device, SEQUENCE_JOB_START);
  // Raster graphics follow the logical page's orientation.
  if (MacroMode(device) == 0) pdlWriteString(device, LANG_PCL, "\x1b*r0F");
  device->documentFlags |= kJobOpened;
}

void pdlBeginPageState(PclPdev* device) {
  DWORD& flags = device->documentFlags;
  if (flags & (kPageStateBegun | kPageOpen)) return;
  if (IsFontDownloadJob(device)) {
    // A font-download job has pages without page commands.
    ++device->pdev.pageCounter;
    flags |= kPageOpen;
    return;
  }
  flags |= kPageStateBegun;
  if (!(flags & kJobOpened)) pdlBeginJobState(device);
  RunModelSequence(device, SEQUENCE_PAGE_START);
  // Each page starts with single-byte text parsing.
  SetTextParsing(device, 0, FALSE, FALSE);
  ++device->pdev.pageCounter;
  // Source transparent, pattern opaque.
  if (MacroMode(device) == 0) pdlWriteString(device, LANG_PCL, "\x1b*v0n1O");
  device->printerState.sourceTransparency = 0;
  flags &= ~(kPageStateBegun | kDocumentCarriedOver);
  flags |= kPageOpen;
  if (device->copyAtPageStart) CopyJobSettingsToPrevious(device);
}

void pdlEndPageState(PclPdev* device) {
  if (!(device->documentFlags & kJobOpened)) return;
  pdlForgetRasterPosition(device);
  if (IsFontDownloadJob(device)) {
    RunFontSequence(device, FONT_SEQUENCE_PAGE_END);
  } else {
    SetTextParsing(device, 0, FALSE, FALSE);
    RunModelSequence(device, SEQUENCE_PAGE_END);
  }
  device->documentFlags &= ~kPageOpen;
  pdlAdvancePageCounters(device, 1, FALSE);
}

void pdlEndJobState(PclPdev* device) {
  if (!(device->documentFlags & kJobOpened)) return;
  // The closing output opens no page.
  device->documentFlags |= kPageOpen | kPageHasOutput;
  // The printer forgets the job's soft fonts at the end of the job: the records go without a
  // command.
  DropSoftFonts(device, TRUE);
  RunModelSequence(device, SEQUENCE_JOB_END);
  if (device->copyAtJobEnd) CopyJobSettingsToPrevious(device);
  device->documentFlags &= ~kPageOpen;
}

void pdlMarkDocumentStarted(SURFOBJ* surface) {
  PclPdev* device = pdlDeviceOfSurface(surface);
  if (!device) return;
  device->documentFlags |= kDocumentStarted;
  if (device->documentFlags & kDocumentCarriedOver) return;
  device->pdev.pageCounter = 0;
  device->documentFlags &= ~kClearedAtVectorStart;
}

BOOL pdlBeginPageOutput(SURFOBJ* surface) {
  PclPdev* device = pdlDeviceOfSurface(surface);
  if (!device) return FALSE;
  if (device->documentFlags & kOutputFailed) return FALSE;
  if (!(device->documentFlags & kPageHasOutput)) pdlOpenPageOutput(device);
  return TRUE;
}

BOOL pdlFinishPage(SURFOBJ* surface) {
  PclPdev* device = pdlDeviceOfSurface(surface);
  if (!device) return FALSE;
  if (!(device->documentFlags & kPageHasOutput)) {
    ++device->pdev.pageCounter;
    device->documentFlags |= kPageHasOutput;
  }
  pdlEndPageState(device);
  device->documentFlags &= ~kPageHasOutput;
  return !(device->documentFlags & kOutputFailed);
}

BOOL pdlStartDoc(SURFOBJ* surface, LPWSTR documentName, DWORD jobId) {
  PclPdev* device = pdlDeviceOfSurface(surface);
  if (!device) return FALSE;
  if (documentName) {
    char* name = device->pdev.documentName;
    pdlWideToAnsi(name, documentName, static_cast<int>(kDocumentNameBytes));
    // A control character or a quote would end the name's field in the commands that carry it.
    for (char* at = name; *at; ++at)
      if ((static_cast<unsigned char>(*at) < 0x20 && *at != '\t') || *at == '"') *at = '*';
  }
  DWORD& flags = device->documentFlags;
  if (device->rasterMode) {
    flags |= kDocumentStarted;
    if (!(flags & kDocumentCarriedOver)) {
      device->pdev.pageCounter = 0;
      flags &= ~kClearedAtRasterStart;
      flags |= kDocumentStarted;
    }
  } else {
    pdlMarkDocumentStarted(surface);
  }
  if (((device->featureFlags & kFeatureOpenJobAtStartDoc) || IsFontDownloadJob(device)) &&
      !(flags & kJobOpened)) {
    // No page opening may be triggered by the job opening's output.
    DWORD held = flags & (kPageHasOutput | kPageStateBegun);
    flags |= kPageHasOutput | kPageStateBegun;
    pdlBeginJobState(device);
    flags = (flags & ~(kPageHasOutput | kPageStateBegun)) | held;
  }
  return TRUE;
}

BOOL pdlStartPage(SURFOBJ* surface) {
  PclPdev* device = pdlDeviceOfSurface(surface);
  if (!device) return FALSE;
  if (device->rasterMode) {
    // The band the last page's sending left white needs no erase, unless something drew on it
    // since (every drawing changes the surface's uniqueness).
    bool white = device->bandWhite && surface->hsurf == device->surface &&
                 surface->iUniq == device->bandWhiteUniq;
    if (!white) ClearBand(surface);
    device->bandWhite = FALSE;
    device->bandTop = 0;
    device->capture.mergeControl = 0;
    device->capture.stateWord = 0xFFFF;
  }
  if (!(device->documentFlags & kPageHasOutput)) pdlBeginPageOutput(surface);
  return !(device->documentFlags & kOutputFailed);
}

BOOL pdlStartBanding(SURFOBJ* surface, POINTL* origin) {
  *origin = {0, 0};
  pdlBeginPageOutput(surface);
  return TRUE;
}

BOOL pdlNextBand(SURFOBJ* surface, POINTL* origin) {
  if (!surface) return FALSE;
  PclPdev* device = pdlDeviceOfSurface(surface);
  if (!device) return FALSE;
  pdlEndCapture(device);
  if (device->bandTop == 0) {
    // The page's raster is drawn with the default logical operation, in an operation of its own.
    device->hpgl.mergeControlDone = FALSE;
    pdlSetMergeControl(device, kMergeSourceOrPattern);
    device->hpgl.mergeControlDone = FALSE;
  }
  LONG pageHeight = device->pdev.pageGeometry.printableHeight;
  LONG bandHeight = surface->sizlBitmap.cy;
  LONG lines = pageHeight - device->bandTop < bandHeight ? pageHeight - device->bandTop
                                                         : bandHeight;
  if (lines < 0) lines = 0;
  RECTL band = {0, device->bandTop, surface->sizlBitmap.cx, device->bandTop + bandHeight};
  DriverInstance* instance = device->pdev.pInstance;
  LONG_PTR taken = instance->bandHook
                       ? instance->bandHook(device, surface, nullptr, nullptr, nullptr, nullptr,
                                            nullptr, nullptr, &band, 0, nullptr, nullptr)
                       : 0;
  // The band's lines in the engine's polarity, each run with ink made white once sent; a band
  // that cannot be sent fails. A band whose every line was sent is then white whole.
  device->bandWhite = FALSE;
  bool sent = !taken && lines > 0 && surface->pvScan0;
  if (sent && !pdlSendBand(device, static_cast<BYTE*>(surface->pvScan0),
                           static_cast<ULONG>(surface->sizlBitmap.cx), surface->lDelta,
                           static_cast<ULONG>(lines), device->bandTop))
    return FALSE;
  bool white = sent && lines == bandHeight && surface->iBitmapFormat == BMF_1BPP;
  if (device->documentFlags & kOutputFailed) return FALSE;
  device->bandTop += lines;
  BOOL ok = TRUE;
  if (device->bandTop < pageHeight && lines > 0) {
    if (!white) ClearBand(surface);
    pdlBeginCapture(device);
    *origin = {0, device->bandTop};
  } else {
    ok = pdlFlushCapture(device);
    pdlEndPageState(device);
    device->documentFlags &= ~kPageHasOutput;
    *origin = {-1, -1};
    // The next page starts on the white band as long as nothing draws on it before.
    device->bandWhite = white;
    device->bandWhiteUniq = surface->iUniq;
  }
  device->documentFlags &= ~kBandState;
  return ok;
}

BOOL pdlSendPage(SURFOBJ* surface) {
  PclPdev* device = pdlDeviceOfSurface(surface);
  if (!device) return FALSE;
  BOOL sent;
  if (device->rasterMode) {
    POINTL origin;
    sent = pdlNextBand(surface, &origin);
  } else {
    sent = pdlFinishPage(surface);
  }
  pdlFlushCapture(device);
  pdlFlushOutput(device);
  // In macro mode only the first page reaches the spooler.
  if (MacroMode(device) == 1) device->documentFlags |= kOutputSuppressed;
  // A page lost with the output says so, whichever call's failed write lost it.
  if (!sent && (device->documentFlags & kOutputFailed)) EngSetLastError(ERROR_WRITE_FAULT);
  return sent;
}

BOOL pdlEndDoc(SURFOBJ* surface, FLONG flags) {
  PclPdev* device = pdlDeviceOfSurface(surface);
  if (!device) return FALSE;
  pdlEndJobState(device);
  pdlFlushOutput(device);
  // A document whose output did not all reach the spooler failed, also when the write that
  // failed was its last.
  BOOL written = !(device->documentFlags & kOutputFailed);
  if (!written) EngSetLastError(ERROR_WRITE_FAULT);
  device->documentFlags &= ~kClearedAtEnd;
  pdlResetPrinterState(device);
  memset(pdlPreviousSettingsCopy(device), 0xFF, device->pdev.cbSettings);
  memset(device->brushes.downloadedShades, 0, sizeof device->brushes.downloadedShades);
  ForgetUnicodeSymbolSets(device);
  pdlResetPageCounters(device);
  return written;
}
