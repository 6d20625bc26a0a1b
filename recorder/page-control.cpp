// Document and page control of a recording device: record 1 when the document starts, a page
// node for every recorded page, and at the end of the document the page index, the finishing
// record completed by the host's answers, and the trailer.
//
// A document: not started -> (jfStartDoc with a journal path) job started -> (first page or
// pass-through data) started, record 1 written -> pages -> (jfEndDoc) not started. A page: none
// open -> (the first record written) open -> (jfEndPage) none open.
//
// The sticky error belongs to one document: jfEndDoc ends the document even when the error is
// set, and jfStartDoc clears it when no document is in progress, so one failed document does not
// fail every later one on the device.
#include <cstring>

#include "recorder/palette-private.h"
#include "recorder/recorder-private.h"
#include "shared/complete-devmode.h"
#include "shared/journal-format.h"

struct JournalPageNode {
  JournalPageNode* next;
  PageIndexEntry entry;
  CompleteDevmode* devmode;  // the settings that took effect with this page, or null
};

namespace {

constexpr LONG kErrorNoJournalPath = 63;  // ERROR_PRINT_CANCELLED
constexpr LONG kErrorNoPageNode = -5;

// The most cells the cell maps of one sheet may hold (wColumns and wRows are 16-bit).
constexpr ULONG kMaxCells = 0x10000;

// The tails of the finishing record, as the host's answers filled them.
struct FinishingTails {
  ULONG copies;
  ULONG* cellMaps[2];
  ULONG cellCount;
  ULONG messageId;
  BYTE* messageText;
  ULONG messageBytes;
  WORD repeatCount;
};

BYTE* DeviceBytes(CorePdev* device) { return reinterpret_cast<BYTE*>(device); }

BYTE* PerPageSettings(CorePdev* device) { return DeviceBytes(device) + device->cbSecondCopyOffset; }

// The bytes of a settings copy that its DEVMODE counts (public and private part), never more
// than the copy holds.
ULONG DevmodeBytes(CorePdev* device, const CompleteDevmode* settings) {
  ULONG bytes = ULONG(settings->dm.dmSize) + settings->dm.dmDriverExtra;
  return bytes < device->cbSettings ? bytes : device->cbSettings;
}

void FreeInsertList(JobFinishingState* state) {
  pdlFree(state->insertList);
  state->insertList = nullptr;
  state->insertCount = 0;
}

void FreePendingEscapes(JobFinishingState* state) {
  PendingEscape* escape = state->preDocumentEscapes;
  while (escape) {
    PendingEscape* next = escape->next;
    pdlFree(escape);
    escape = next;
  }
  state->preDocumentEscapes = nullptr;
  state->preDocumentEscapeBytes = 0;
}

void FreeSurfaceSizes(JobFinishingState* state) {
  pdlFree(state->surfaceSizes);
  state->surfaceSizes = nullptr;
  state->surfaceSizeCapacity = 0;
  state->surfaceSizeCount = 0;
}

// The front and the back insert, as the host answers query 25 for each.
void BuildInsertList(CorePdev* device, JobFinishingState* state) {
  FreeInsertList(state);
  constexpr LONG kPositions[] = {kInsertFront, kInsertBack};
  for (LONG position : kPositions) {
    InsertEntry entry = {position, position, 0, 0};
    if (!jfHostQuery(device, kQueryInsert, &entry)) continue;
    if (!state->insertList) {
      state->insertList =
          static_cast<InsertEntry*>(pdlAlloc(kInsertEntryMax * sizeof(InsertEntry)));
      if (!state->insertList) return;
    }
    state->insertList[state->insertCount++] = entry;
  }
}

// The job's runtime counters at its start.
void WriteStartCounters(CorePdev* device, JobFinishingState* state) {
  DriverInstance* instance = device->pInstance;
  CompleteDevmode* settings = device->pSettings;
  pdlSetCopyNumber(instance, settings, 1);
  pdlSetInsertedBlankPage(instance, settings, 0);
  pdlSetTotalPhysicalPages(instance, settings, 0);
  pdlSetTotalJobPages(instance, settings, 0);
  pdlSetRepeatNumber(instance, settings, 1);
  pdlSetPhysicalPageNumber(instance, settings, state->physicalPageNumber);
  pdlSetJobPageNumber(instance, settings, state->jobPageNumber);
  pdlSetInstructionPageNumber(instance, settings, state->instructionPageNumber);
}

// Starts the job: nothing recorded yet, the counters at their start, the insert list asked for.
void BeginJob(CorePdev* device, JobFinishingState* state) {
  state->pageOpen = FALSE;
  state->runningByteCount = 0;
  state->bufferFill = 0;
  ENG_TIME_FIELDS now = {};
  EngQueryLocalTime(&now);
  state->jobStartStamp =
      ((ULONG(now.usHour) * 3600 + ULONG(now.usMinute) * 60 + now.usSecond) * 1000) +
      now.usMilliseconds;
  state->pagesEnded = 0;
  state->documentSerial = jfNextDocumentSerial();
  jfFreePageList(state);
  FreeSurfaceSizes(state);
  state->physicalPageNumber = 1;
  state->jobPageNumber = 1;
  state->instructionPageNumber = 0;
  WriteStartCounters(device, state);
  BuildInsertList(device, state);
}

// Writes a DEVMODE copy with the replay marker, restoring the copy's own fields afterwards.
LONG WriteMarkedDevmode(CorePdev* device, CompleteDevmode* settings) {
  DEVMODEW& dm = settings->dm;
  DWORD fields = dm.dmFields;
  DWORD displayFlags = dm.dmDisplayFlags;
  DWORD frequency = dm.dmDisplayFrequency;
  dm.dmFields |= kReplayMarkerFields;
  dm.dmDisplayFlags = kReplayMarkerFlags;
  dm.dmDisplayFrequency = kReplayMarkerFrequency;
  LONG error = jfWriteBytes(device, settings, DevmodeBytes(device, settings));
  dm.dmFields = fields;
  dm.dmDisplayFlags = displayFlags;
  dm.dmDisplayFrequency = frequency;
  return error;
}

WORD PortNameBytes(const CompleteDevmode* settings) {
  constexpr size_t kCapacity = sizeof settings->szPortName / sizeof settings->szPortName[0];
  size_t length = 0;
  while (length < kCapacity && settings->szPortName[length]) ++length;
  return WORD(length * sizeof(WCHAR));
}

WORD StringBytes(ULONG bytes) { return bytes > 0xFFFF ? WORD(0xFFFF) : WORD(bytes); }

// Record 1 and its parts, the pre-document escapes last (freed once written).
LONG WriteDocHeader(CorePdev* device, JobFinishingState* state, BOOL passThrough) {
  CompleteDevmode* settings = device->pSettings;
  DocumentHeader header = {};
  header.wVersion = kDocumentHeaderVersion;
  header.bMajor = kDocumentHeaderMajor;
  header.bMinor = kDocumentHeaderMinor;
  header.wFlags =
      WORD((passThrough ? kDocumentBeganWithPassThrough : 0) |
           (jfPlayerWindowHidden(device->pInstance, settings) ? kDocumentHidePlayer : 0));
  header.cbLeadingPart = 0;
  header.cbDeviceName = StringBytes(state->deviceNameBytes);
  header.cbPortName = PortNameBytes(settings);
  header.cbOutputPort = StringBytes(state->outputPortBytes);
  header.cbDocumentName = StringBytes(state->documentNameBytes);
  header.cbDevmode = WORD(DevmodeBytes(device, settings));
  header.cbPreDocumentEscapes = state->preDocumentEscapeBytes;
  jfWriteRecordType(device, JR_DOCHEADER);
  jfWriteBytes(device, &header, sizeof header);
  jfWriteBytes(device, state->deviceName, header.cbDeviceName);
  jfWriteBytes(device, settings->szPortName, header.cbPortName);
  jfWriteBytes(device, state->outputPort, header.cbOutputPort);
  jfWriteBytes(device, state->documentName, header.cbDocumentName);
  WriteMarkedDevmode(device, settings);
  for (PendingEscape* escape = state->preDocumentEscapes; escape; escape = escape->next)
    jfWriteBytes(device, escape + 1, escape->bytes);
  FreePendingEscapes(state);
  return state->stickyError;
}

bool IsFittedMode(WORD mode) {
  return mode == kJFModeFit || mode == kJFModeNaturalOnPaper || mode == kJFModeMultipleOnPaper ||
         mode == kJFModeFitPlaced;
}

// The sheet paper and orientation the page's index entry names, for the finishing mode.
void ChoosePagePaper(CorePdev* device, JobFinishingState* state, PageIndexEntry* entry) {
  const FinishingSettings& finishing = *jfFinishingOf(state);
  DriverInstance* instance = device->pInstance;
  CompleteDevmode* settings = device->pSettings;
  if (finishing.fBooklet == 1) {
    bool fitted = finishing.wFlags & kFinishingFitted;
    SHORT paper = entry->sPaperSize;
    SHORT orientation = entry->sOrientation;
    if (!jfMapBookletPaper(instance, &paper, &orientation, fitted)) return;
    if (fitted && jfHostQuery24(device))
      paper = jfSheetPaperForMode(instance, settings, finishing.wJFMode);
    entry->sPaperSize = paper;
    entry->sOrientation = orientation;
  } else if (IsFittedMode(finishing.wJFMode)) {
    entry->sPaperSize = jfSheetPaperForMode(instance, settings, finishing.wJFMode);
  }
}

// Frees what the tails' answers allocated.
void FreeTails(FinishingTails* tails) {
  pdlFree(tails->cellMaps[0]);
  pdlFree(tails->cellMaps[1]);
  pdlFree(tails->messageText);
  *tails = {};
}

void AskOutputOrder(CorePdev* device, JobFinishingState* state, FinishingSettings* finishing,
                    FinishingTails* tails) {
  OutputOrderQuery query = {state->pagesEnded, kOutputOrderAsPlanned, 1};
  bool answered = jfHostQuery(device, kQueryOutputOrder, &query);
  // Only the orders a journal may carry; the host cannot ask the recorder to ask it again.
  if (!answered || query.order < kOutputOrderAsPlanned || query.order > kOutputOrderAskAtPlay) {
    finishing->wOutputOrder = kOutputOrderAsPlanned;
    return;
  }
  finishing->wOutputOrder = WORD(query.order);
  if (query.copies != 1) {
    finishing->wFlags |= kFinishingCopyCount;
    tails->copies = query.copies;
  }
}

void AskBooklet(CorePdev* device, FinishingSettings* finishing) {
  BookletQuery query = {};
  if (!jfHostQuery(device, kQueryBooklet, &query)) query = {};
  finishing->wBookletA = query.gutter;
  finishing->wBookletB = query.creep;
  finishing->wBookletC = query.signature;
  if (query.flags & 1) finishing->wFlags |= kFinishingSignatures;
}

void AskCellMaps(CorePdev* device, FinishingSettings* finishing, FinishingTails* tails) {
  CellMapQuery query = {};
  if (!jfHostQuery(device, kQueryCellMaps, &query) || query.columns == 0 || query.rows == 0) {
    // No custom layout after all: one page per sheet.
    finishing->wFlags &= WORD(~(kFinishingMultiplePages | kFinishingBorder | kFinishingFitted));
    finishing->wColumns = 1;
    finishing->wRows = 1;
    finishing->wJFMode = kJFModeNatural;
    return;
  }
  ULONG columns = query.columns;
  ULONG rows = query.rows;
  bool fits = columns <= 0xFFFF && rows <= 0xFFFF && ULONGLONG(columns) * rows <= kMaxCells;
  ULONG cells = fits ? columns * rows : 0;
  if (fits) {
    tails->cellMaps[0] = static_cast<ULONG*>(pdlAlloc(cells * sizeof(ULONG)));
    tails->cellMaps[1] = static_cast<ULONG*>(pdlAlloc(cells * sizeof(ULONG)));
  }
  if (tails->cellMaps[0] && tails->cellMaps[1]) {
    memset(tails->cellMaps[0], 0, cells * sizeof(ULONG));
    memset(tails->cellMaps[1], 0, cells * sizeof(ULONG));
    query.firstMap = tails->cellMaps[0];
    query.secondMap = tails->cellMaps[1];
    query.columns = columns;
    query.rows = rows;
    if (jfHostQuery(device, kQueryCellMaps, &query)) {
      finishing->wColumns = WORD(columns);
      finishing->wRows = WORD(rows);
      tails->cellCount = cells;
      return;
    }
  }
  pdlFree(tails->cellMaps[0]);
  pdlFree(tails->cellMaps[1]);
  tails->cellMaps[0] = tails->cellMaps[1] = nullptr;
  finishing->wPageLayout = kPageLayoutAcrossThenDown;
}

void AskRotation(CorePdev* device, FinishingSettings* finishing) {
  BYTE row[kRotationRowBytes] = {};
  bool answered = jfHostQuery(device, kQueryRotation, row);
  jfBuildRotationRule(answered ? row : nullptr, reinterpret_cast<BYTE*>(&finishing->rotation),
                      TRUE);
}

void AskMessage(CorePdev* device, FinishingSettings* finishing, FinishingTails* tails) {
  MessageQuery query = {};
  if (!jfHostQuery(device, kQueryMessage, &query)) return;
  if (query.bytes) {
    ULONG bytes = query.bytes;
    auto* text = static_cast<BYTE*>(pdlAlloc(bytes));
    if (!text) return;
    memset(text, 0, bytes);
    query.text = text;
    if (jfHostQuery(device, kQueryMessage, &query) && query.bytes == bytes) {
      finishing->wFlags |= kFinishingMessageText;
      tails->messageText = text;
      tails->messageBytes = bytes;
    } else {
      pdlFree(text);
    }
  } else if (query.stringId) {
    finishing->wFlags |= kFinishingMessageId;
    tails->messageId = query.stringId;
  }
}

void AskRepeatCount(CorePdev* device, FinishingSettings* finishing, FinishingTails* tails) {
  RepeatCountQuery query = {sizeof(RepeatCountQuery), kQueryRepeatCount, 1, 0};
  if (jfHostQuery(device, kQueryRepeatCount, &query) && query.value > 1) {
    finishing->wFlags |= kFinishingRepeatCount;
    tails->repeatCount = query.value;
  }
}

// Completes the job's finishing settings with the host's answers; the tails flags are set only
// together with the data they announce.
void CompleteFinishing(CorePdev* device, JobFinishingState* state, FinishingSettings* finishing,
                       FinishingTails* tails) {
  finishing->wFlags &= WORD(
      ~(kFinishingMessageId | kFinishingMessageText | kFinishingCopyCount | kFinishingRepeatCount));
  if (finishing->wOutputOrder == kOutputOrderAskAtEnd)
    AskOutputOrder(device, state, finishing, tails);
  if (finishing->fBooklet == 1) AskBooklet(device, finishing);
  if ((finishing->wFlags & kFinishingMultiplePages) && finishing->wPageLayout == kPageLayoutCustom)
    AskCellMaps(device, finishing, tails);
  if ((finishing->wFlags & kFinishingMultiplePages) &&
      finishing->rotation.wKind == kRotationRuleFromHost)
    AskRotation(device, finishing);
  if (finishing->wFlags & kFinishingManualDuplex) AskMessage(device, finishing, tails);
  if (finishing->wCardMode == kCardModeRepeat) AskRepeatCount(device, finishing, tails);
}

// The insert table (the count, then when there are entries their size and the entries); the
// list is freed.
void WriteInsertTable(CorePdev* device, JobFinishingState* state) {
  WORD count = WORD(state->insertCount);
  jfWriteBytes(device, &count, sizeof count);
  if (count) {
    WORD size = sizeof(InsertEntry);
    jfWriteBytes(device, &size, sizeof size);
    jfWriteBytes(device, state->insertList, count * ULONG(sizeof(InsertEntry)));
  }
  FreeInsertList(state);
}

// Record 4, its tails in their order, and the insert table.
void WriteFinishingRecord(CorePdev* device, JobFinishingState* state,
                          const FinishingSettings& finishing, const FinishingTails& tails) {
  jfWriteRecordType(device, JR_FINISHING);
  jfWriteBytes(device, &finishing, sizeof finishing);
  if (finishing.wFlags & kFinishingCopyCount) jfWriteBytes(device, &tails.copies, sizeof(ULONG));
  if ((finishing.wFlags & kFinishingMultiplePages) && finishing.wPageLayout == kPageLayoutCustom) {
    jfWriteBytes(device, tails.cellMaps[0], tails.cellCount * ULONG(sizeof(ULONG)));
    jfWriteBytes(device, tails.cellMaps[1], tails.cellCount * ULONG(sizeof(ULONG)));
  }
  if (finishing.wFlags & kFinishingMessageId) {
    jfWriteBytes(device, &tails.messageId, sizeof(ULONG));
  } else if (finishing.wFlags & kFinishingMessageText) {
    jfWriteBytes(device, &tails.messageBytes, sizeof(ULONG));
    jfWriteBytes(device, tails.messageText, tails.messageBytes);
  }
  if (finishing.wFlags & kFinishingRepeatCount)
    jfWriteBytes(device, &tails.repeatCount, sizeof(WORD));
  WriteInsertTable(device, state);
}

// The end of the document: an open page ended; with pages recorded, the surface-size table, the
// page index, record 4 and the trailer, all flushed to the spooler.
LONG WriteDocTrailer(CorePdev* device, JobFinishingState* state) {
  if (state->pageOpen) jfEndPage(device);
  // Without pages the journal ends with what it has (record 1 at most).
  if (!state->pageHead) return jfFlushBuffer(device);

  JournalTrailer trailer = {};
  trailer.dwMagic = kJournalTrailerMagic;
  if (state->surfaceSizeCount) {
    trailer.dwOffsetTableOffset = state->runningByteCount;
    jfWriteBytes(device, &state->surfaceSizeCount, sizeof(ULONG));
    jfWriteBytes(device, state->surfaceSizes, state->surfaceSizeCount * ULONG(sizeof(ULONG)));
  }

  trailer.dwPageIndexOffset = state->runningByteCount;
  for (JournalPageNode* node = state->pageHead; node; node = node->next) {
    if (node->devmode) {
      WORD bytes = WORD(DevmodeBytes(device, node->devmode));
      jfWriteRecordType(device, JR_DEVMODE);
      jfWriteBytes(device, &bytes, sizeof bytes);
      WriteMarkedDevmode(device, node->devmode);
    }
    jfWriteRecordType(device, JR_PAGEINDEX);
    jfWriteBytes(device, &node->entry, sizeof node->entry);
    ++trailer.cPages;
  }

  // The job's own settings stay as the model gave them for the next document of the device.
  FinishingSettings finishing = *jfFinishingOf(state);
  FinishingTails tails = {};
  CompleteFinishing(device, state, &finishing, &tails);
  trailer.dwFinishingOffset = state->runningByteCount;
  WriteFinishingRecord(device, state, finishing, tails);
  FreeTails(&tails);

  if (!state->stickyError) {
    trailer.cbJournal = state->runningByteCount + ULONG(sizeof trailer);
    jfWriteBytes(device, &trailer, sizeof trailer);
  }
  return jfFlushBuffer(device);
}

}  // namespace

void jfFreePageList(JobFinishingState* state) {
  JournalPageNode* node = state->pageHead;
  while (node) {
    JournalPageNode* next = node->next;
    pdlFree(node->devmode);
    pdlFree(node);
    node = next;
  }
  state->pageHead = state->pageTail = nullptr;
  state->pageOpen = FALSE;
  pdlFree(state->pendingDevmode);
  state->pendingDevmode = nullptr;
}

BOOL jfStartDoc(SURFOBJ* surface, LPWSTR /*documentName*/, DWORD /*jobId*/) {
  CorePdev* device = jfDeviceOf(surface);
  JobFinishingState* state = jfStateOf(device);
  if (!state) return FALSE;
  bool started = state->documentFlags & kJournalDocumentStarted;
  // A new document starts clean, whatever became of the one before.
  if (!started) state->stickyError = 0;
  state->documentFlags &= ~kJournalDocumentRefused;
  if (state->stickyError) return FALSE;
  if (started) return TRUE;
  if (state->journalPath && state->journalPathBytes) {
    BeginJob(device, state);
    device->pageCounter = 1;
    return TRUE;
  }
  state->documentFlags |= kJournalDocumentRefused;
  state->stickyError = kErrorNoJournalPath;
  EngSetLastError(kErrorNoJournalPath);
  return FALSE;
}

BOOL jfStartPageBody(CorePdev* device, BOOL passThrough) {
  JobFinishingState* state = jfStateOf(device);
  if (!state || state->stickyError) return FALSE;
  if (!(state->documentFlags & kJournalDocumentStarted)) {
    state->documentFlags |= kJournalDocumentStarted;
    BeginJob(device, state);
    device->pageCounter = 1;
    if (WriteDocHeader(device, state, passThrough)) return FALSE;
  }
  memcpy(PerPageSettings(device), device->pSettings, device->cbSettings);
  return TRUE;
}

BOOL jfStartPage(SURFOBJ* surface) { return jfStartPageBody(jfDeviceOf(surface), FALSE); }

LONG jfBeginPage(CorePdev* device) {
  JobFinishingState* state = jfStateOf(device);
  auto* node = static_cast<JournalPageNode*>(pdlAlloc(sizeof(JournalPageNode)));
  if (!node) return kErrorNoPageNode;
  memset(node, 0, sizeof *node);
  node->entry.bPageFlags = kPageIndexFlags;
  node->entry.dwFirstRecord = state->runningByteCount;
  node->devmode = state->pendingDevmode;
  state->pendingDevmode = nullptr;
  if (state->pageTail)
    state->pageTail->next = node;
  else
    state->pageHead = node;
  state->pageTail = node;
  state->pageOpen = TRUE;
  jfRunPageActions(device, kStartPageActions);
  return 0;
}

LONG jfEndPage(CorePdev* device) {
  JobFinishingState* state = jfStateOf(device);
  if (!state) return ERROR_INVALID_PARAMETER;
  if (state->stickyError) return state->stickyError;
  // A page is never recorded ahead of record 1.
  if (!(state->documentFlags & kJournalDocumentStarted) && !jfStartPageBody(device, FALSE))
    return state->stickyError ? state->stickyError : ERROR_INVALID_PARAMETER;
  // A page without drawing is opened here, so that its start-page actions run before its end.
  if (!state->pageOpen) {
    LONG error = jfBeginPage(device);
    if (error) return error;
  }
  jfRunPageActions(device, kEndPageActions);
  ++device->pageCounter;
  jfFreePagePalettes(state);
  LONG error = jfWriteRecordType(device, JR_ENDPAGE);
  if (error) return error;
  ++state->pagesEnded;
  state->pageOpen = FALSE;
  PageIndexEntry& entry = state->pageTail->entry;
  entry.wPageNumber = WORD(state->pagesEnded);
  entry.cbPage = state->runningByteCount - entry.dwFirstRecord;
  entry.sPaperSize = device->pSettings->dm.dmPaperSize;
  entry.sOrientation = device->pSettings->dm.dmOrientation;
  ChoosePagePaper(device, state, &entry);
  return jfFlushBuffer(device);
}

BOOL jfSendPage(SURFOBJ* surface) {
  CorePdev* device = jfDeviceOf(surface);
  JobFinishingState* state = jfStateOf(device);
  if (!state || state->stickyError) return FALSE;
  LONG error = jfEndPage(device);
  ++state->physicalPageNumber;
  if (state->jobPageNumber) ++state->jobPageNumber;
  DriverInstance* instance = device->pInstance;
  CompleteDevmode* settings = device->pSettings;
  pdlSetInstructionPageNumber(instance, settings, state->instructionPageNumber);
  pdlSetJobPageNumber(instance, settings, state->jobPageNumber);
  pdlSetPhysicalPageNumber(instance, settings, state->physicalPageNumber);
  return error == 0;
}

BOOL jfEndDoc(SURFOBJ* surface, FLONG flags) {
  CorePdev* device = jfDeviceOf(surface);
  JobFinishingState* state = jfStateOf(device);
  if (!state) return FALSE;
  // An aborted document is still completed, so that what was recorded stays readable.
  if (flags & ED_ABORTDOC) state->documentFlags |= kJournalDocumentRefused;
  LONG error = state->stickyError ? state->stickyError : WriteDocTrailer(device, state);
  // The objects written once per document are written again in the next.
  jfHashDestroyAll(state);
  jfFreeEmbeddedFonts(state);
  // A page cut short by a failed journal leaves its palettes behind.
  jfFreePagePalettes(state);
  // The document ends whether or not its journal was completed.
  jfFreePageList(state);
  FreeSurfaceSizes(state);
  FreeInsertList(state);
  // Escapes that waited for a document that never began go with it.
  if (!(state->documentFlags & kJournalDocumentStarted)) FreePendingEscapes(state);
  state->runningByteCount = 0;
  state->bufferFill = 0;
  state->documentFlags &= ~kJournalDocumentStarted;
  memset(PerPageSettings(device), 0xFF, device->cbSettings);
  return error == 0;
}
