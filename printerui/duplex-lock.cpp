// The duplex lock of the paper choices: some media, the bypass source and the covers' bypass
// cannot be printed on both sides. A choice of one suspends the administrator's duplex lock for
// the document and marks duplex disabled for its paper mode (the model rules grey the duplex
// choices out by those marks); choosing a free one again brings the lock back. The item handlers
// of the paper page's sources and media, its paper picture, its paper mode and its defaults, and
// the steps the job type and the settings page's defaults take.
#include <windows.h>

#include "printerui/duplex-lock-private.h"
#include "printerui/items/item-handler-internal.h"
#include "printerui/printerui-private.h"
#include "settings/instance.h"
#include "settings/model/sheet-items.h"
#include "settings/settings.h"

namespace {

constexpr LONG kJobTypeFilebay = 8;
constexpr LONG kSeparatorSheets = 4;
constexpr LONG kUserDefinedPages = 9;
constexpr LONG kBypassSource = 9;
// The cover fields PaperSource2 and PaperSource3 are tested against 10, the fields ending in B
// against 9. Mixing up the two constants would miss the bypass.
constexpr LONG kCoverBypassSource = 10;
// In UDefBypassInUse and ChapterBypassInUse this value stands for no bypass in use; a different
// one counts as a conflict.
constexpr LONG kNoTrayMedium = 999;
constexpr LONG kBookletDuplex = 3;
constexpr LONG_PTR kSelectionChanged = 1;
constexpr LONG_PTR kPaperPage = 2000;

bool MediumBlocks(LONG medium) {
  return medium == 5 || medium == 6 || medium == 11 || medium == 15;
}

bool SourceBlocks(LONG source) { return source == kBypassSource; }

bool InCoverModes(LONG mode) { return mode >= 1 && mode <= 3; }
// Together with InCoverModes this leaves out modes 0, 4 and 9, which the callers treat by
// themselves.
bool InChapterModes(LONG mode) { return mode >= 5 && mode <= 8; }

// The main tray of the user-defined pages and its trays: none blocks.
bool UserDefinedPagesFree(const CompleteDevmode* settings) {
  return !UserDefTraysBlockDuplex(settings) && !UserDefMediumBlocksDuplex(settings->MediaType5B);
}

// A paper choice's combo box: its field, whether a value blocks, whether the mode's other choice
// is free, and the paper mode whose flag it sets (-1: the current mode's when it has one of
// `flagModes`).
struct PaperChoice {
  // The key that FindPaperChoice looks up; it must stay unique in the table, as the first match
  // wins.
  LONG_PTR eventId;
  LONG CompleteDevmode::*field;
  bool (*blocks)(LONG value);
  // Keeps a release from happening while the other half of the pair still blocks: choosing a free
  // medium does not bring the lock back while the source is still the bypass.
  bool (*partnerFree)(const CompleteDevmode* settings);
  LONG flagMode;
  // Null means no limit, and PaperChoiceItem then treats the current mode as fitting.
  bool (*flagModes)(LONG mode);
  // The release happens only while the current mode is one of `flagModes`.
  bool releaseInModesOnly;
  // A bypass choice ends the outer cover's print mode.
  bool bypassEndsOuterCover;
};

// Media and sources come in pairs that test each other: 204 with 208, 205 with 210, 206 with 211.
// Event 212 has no medium event here and tests the user-defined trays instead. A new pair needs
// both entries, each with the other's field in partnerFree.
const PaperChoice kPaperChoices[] = {
    {204, &CompleteDevmode::MediaType, MediumBlocks,
     [](const CompleteDevmode* s) { return !SourceBlocks(s->iPaperSource); }, 0, nullptr, false,
     false},
    {205, &CompleteDevmode::MediaType2B, MediumBlocks,
     [](const CompleteDevmode* s) { return !SourceBlocks(s->PaperSource2B); }, -1, InCoverModes,
     false, false},
    {206, &CompleteDevmode::MediaType6B, MediumBlocks,
     [](const CompleteDevmode* s) { return !SourceBlocks(s->PaperSource6B); }, -1, InChapterModes,
     true, false},
    {208, &CompleteDevmode::iPaperSource, SourceBlocks,
     [](const CompleteDevmode* s) { return !MediumBlocks(s->MediaType); }, 0, nullptr, false,
     false},
    {210, &CompleteDevmode::PaperSource2B, SourceBlocks,
     [](const CompleteDevmode* s) { return !MediumBlocks(s->MediaType2B); }, -1, InCoverModes,
     false, true},
    {211, &CompleteDevmode::PaperSource6B, SourceBlocks,
     [](const CompleteDevmode* s) { return !MediumBlocks(s->MediaType6B); }, -1, InChapterModes,
     true, true},
    {212, &CompleteDevmode::PaperSource5B, SourceBlocks, UserDefinedPagesFree, kUserDefinedPages,
     nullptr, false, false},
};

const PaperChoice* FindPaperChoice(LONG_PTR eventId) {
  for (const PaperChoice& choice : kPaperChoices)
    if (choice.eventId == eventId) return &choice;
  return nullptr;
}

void EndOuterCover(CompleteDevmode* settings) {
  settings->Cover2_PrintMode = 0;
  settings->Cover2_PrintModeOuter = 0;
}

// Blocks: the lock suspended and the mode's flag set.
void Block(CompleteDevmode* settings, bool editor, LONG mode) {
  // The lock is suspended even when the mode has no flag, as with -1 from PaperChoiceItem; only
  // the mark is then left out.
  SuspendDuplexLock(settings, editor);
  if (LONG* flag = DuplexDisabledFlag(settings, mode)) *flag = 1;
}

// Force-blocks: the same whatever the lock was.
void ForceBlock(CompleteDevmode* settings, bool editor, LONG mode) {
  // Writes the lock fields directly instead of calling SuspendDuplexLock. Setting LockDuplexFlag
  // to 1 for other users matters later: it is what Release tests before it brings the lock back.
  settings->DummyLockDuplex = 0;
  if (editor)
    settings->Duplex = 0;
  else
    settings->LockDuplexFlag = 1;
  if (LONG* flag = DuplexDisabledFlag(settings, mode)) *flag = 1;
}

// Releases: for the editor's user the flag clears; for others a suspended lock comes back with
// it.
void Release(CompleteDevmode* settings, bool editor, LONG mode) {
  // For other users the mark and the lock change together: when LockDuplexFlag is not 1, neither
  // is touched. The editor's user gets only the mark cleared, never a restored lock.
  LONG* flag = DuplexDisabledFlag(settings, mode);
  if (editor) {
    if (flag) *flag = 0;
  } else if (settings->LockDuplexFlag == 1) {
    RestoreDuplexLock(settings);
    if (flag) *flag = 0;
  }
}

}  // namespace

// The result points into settings, so writing through it changes the document. Callers must test
// for null, which they get for mode 4 and for the -1 that PaperChoiceItem uses for no mode.
LONG* DuplexDisabledFlag(CompleteDevmode* settings, LONG mode) {
  switch (mode) {
    case 0:
      return &settings->DummyDisableDuplexNormal;
    case 1:
      return &settings->DummyDisableDuplexCover1;
    case 2:
      return &settings->DummyDisableDuplexBackCover;
    case 3:
      return &settings->DummyDisableDuplexCover2;
    case 5:
      return &settings->DummyDisableDuplexChapter;
    case 6:
      return &settings->DummyDisableDuplexChapCover1;
    case 7:
      return &settings->DummyDisableDuplexChapBkCover;
    case 8:
      return &settings->DummyDisableDuplexChapCover2;
    case 9:
      return &settings->DummyDisableDuplexUserdef;
    default:
      return nullptr;
  }
}

void JobTypeDuplexLockStep(DriverInstance* instance, CompleteDevmode* settings) {
  bool editor = IsLockEditorRunning(instance, settings) != FALSE;
  // Tested before the editor check, so the Filebay suspends the lock for the editor's user as
  // well; the marks of the paper modes stay as they are.
  if (settings->JobType == kJobTypeFilebay) {
    SuspendDuplexLock(settings, editor);
    return;
  }
  if (editor) return;
  const LONG* flag = DuplexDisabledFlag(settings, settings->iPaperMode);
  if (!flag || *flag == 0) RestoreDuplexLock(settings);
}

// The steps build on each other: duplex is settled first, because the staple and punch tests read
// its final value, and the lock comes last. The per-mode marks are read here but not changed.
void RestoredDefaultsDuplexLockStep(DriverInstance* instance, CompleteDevmode* settings) {
  bool editor = IsLockEditorRunning(instance, settings) != FALSE;
  const PrinterSettings* printer = PrinterPartOf(instance, settings);
  LONG mode = settings->iPaperMode;
  if (settings->Duplex == 0 && settings->DummyLockDuplex == 1) settings->Duplex = 1;
  // Booklet duplex does not go with zoom, fPrintOn or modes 2, 3 and 5 to 9. It falls back to 1
  // under a lock and to 0 without one: mode 5 with Duplex 3 and DummyLockDuplex 1 ends with 1.
  if (settings->Duplex == kBookletDuplex && (settings->fZoom == 1 || settings->fPrintOn == 1 ||
                                             mode == 2 || mode == 3 || (mode >= 5 && mode <= 9))) {
    settings->fDuplexNRBL = 0;
    settings->Duplex = settings->DummyLockDuplex == 1 ? 1 : 0;
  }
  bool sourceBlocks = (mode == 0 && settings->iPaperSource == kBypassSource) ||
                      (InCoverModes(mode) && settings->PaperSource2B == kBypassSource) ||
                      (InChapterModes(mode) && settings->PaperSource6B == kBypassSource) ||
                      (mode == kUserDefinedPages && (settings->PaperSource5B == kBypassSource ||
                                                     settings->UDefBypassInUse != kNoTrayMedium));
  bool filebay = settings->JobType == kJobTypeFilebay;
  bool separators = mode == kSeparatorSheets;
  // Must follow the two steps above, since they can set Duplex to 1 for a locked document; a
  // blocking source, the Filebay and separator sheets override that with 0.
  if (filebay || separators || sourceBlocks) {
    settings->Duplex = 0;
    settings->fDuplexNRBL = 0;
  }
  if (filebay || separators) settings->iCopies = 1;

  // The cover and chapter choices that rule finishing out.
  bool cover2 = settings->PaperSource2 == kCoverBypassSource;
  bool cover3 = settings->PaperSource3 == kCoverBypassSource;
  bool cover2B = settings->PaperSource2B == kBypassSource;
  bool chapter6B = settings->PaperSource6B == kBypassSource;
  bool chapterBypass = settings->ChapterBypassInUse != kNoTrayMedium;
  // Each mode is checked only against the sources it lists. In mode 6, for instance, PaperSource2
  // of 10 is a conflict and clears both staple and punch below, while in mode 5 the same value has
  // no effect.
  bool conflict = (mode == 0 && settings->iPaperSource == kBypassSource) ||
                  (mode == 1 && (cover2 || cover2B)) ||
                  (mode == 3 && (cover2 || cover3 || cover2B)) ||
                  (mode == 5 && (chapter6B || chapterBypass)) ||
                  (mode == 6 && (cover2 || chapter6B || chapterBypass)) ||
                  (mode == 8 && (cover2 || cover3 || chapter6B || chapterBypass)) ||
                  (mode == kUserDefinedPages && (settings->PaperSource5B == kBypassSource ||
                                                 settings->UDefBypassInUse != kNoTrayMedium));
  bool booklet = printer->OptBookletFinisher == 1 || printer->OptBookletProcessor == 1;
  bool finisher = printer->OptFinisherAFE || printer->OptBookletFinisher ||
                  printer->OptBookletProcessor;
  // Stapling needs a finisher, and booklet duplex rules it out only with a booklet unit fitted.
  // Punching, below, is ruled out by booklet duplex whatever is fitted.
  if (!finisher || (booklet && settings->Duplex == kBookletDuplex) || filebay || separators ||
      conflict)
    settings->iStaple = 0;
  if (settings->Duplex == kBookletDuplex ||
      (printer->OptFinisherAFE == 1 && printer->PunchUnit == 0) || filebay || separators ||
      conflict)
    settings->iPunch = 0;

  // Separator sheets have no mark to consult, so their lock is left alone; elsewhere a mark of 0
  // is needed before the lock comes back.
  if (!editor && mode != kSeparatorSheets) {
    const LONG* flag = DuplexDisabledFlag(settings, mode);
    if (flag && *flag == 0) RestoreDuplexLock(settings);
  }
}

LONG_PTR PaperChoiceItem(UIHostEvent* event, DriverInstance* instance, CompleteDevmode* settings) {
  const PaperChoice* choice = FindPaperChoice(event->eventId);
  if (!choice || event->code != UIEV_CHANGED) return 0;
  LONG entry = SelectedEntry(event->window);
  // A negative entry means no selection; the field keeps its value and the steps below work with
  // that one.
  if (entry >= 0) settings->*choice->field = entry;
  LONG value = settings->*choice->field;
  bool editor = IsLockEditorRunning(instance, settings) != FALSE;
  LONG mode = settings->iPaperMode;
  bool inModes = !choice->flagModes || choice->flagModes(mode);
  // A fixed flag mode wins; otherwise the current mode is used if it belongs to the choice. Event
  // 205 in mode 2 gives 2, and in mode 0 it gives -1, for which no mark exists.
  LONG flagMode = choice->flagMode >= 0 ? choice->flagMode : (inModes ? mode : -1);
  if (choice->bypassEndsOuterCover && value == kBypassSource &&
      settings->Cover2_PrintModeOuter == 1)
    EndOuterCover(settings);
  // A blocking value acts at once. A free one releases only if its partner is free too, the job is
  // not a Filebay job and, for 206 and 211, the current mode is a chapter mode. A value that fails
  // these tests leaves lock and mark unchanged.
  if (choice->blocks(value)) {
    Block(settings, editor, flagMode);
  } else if (choice->partnerFree(settings) && settings->JobType != kJobTypeFilebay &&
             (!choice->releaseInModesOnly || inModes)) {
    if (!editor) RestoreDuplexLock(settings);
    if (LONG* flag = DuplexDisabledFlag(settings, flagMode)) *flag = 0;
  }
  event->result = 1;
  return 1;
}

// Stores the cover source without touching the duplex lock or its marks; PaperPictureItem is where
// a cover source of 10 blocks duplex. PaperSource3 is only read here.
LONG_PTR CoverSourceItem(UIHostEvent* event, DriverInstance* instance, CompleteDevmode* settings) {
  if (event->code != UIEV_CHANGED) return 0;
  LONG entry = SelectedEntry(event->window);
  if (entry >= 0) settings->PaperSource2 = entry;
  if ((settings->PaperSource2 == kCoverBypassSource ||
       settings->PaperSource3 == kCoverBypassSource) &&
      settings->Cover2_PrintModeOuter == 1)
    EndOuterCover(settings);
  event->result = 1;
  return 1;
}

// Works the lock out afresh from the current mode's stored choices, with three outcomes: block,
// release, or leave as is. In mode 0, source 9 blocks under a lock and changes nothing without
// one, while a free source with a free medium releases unless it is a Filebay job.
LONG_PTR PaperPictureItem(UIHostEvent* event, DriverInstance* instance, CompleteDevmode* settings) {
  if (event->code != UIEV_CHANGED) return DefaultControlHandling(event, instance);
  bool editor = IsLockEditorRunning(instance, settings) != FALSE;
  LONG mode = settings->iPaperMode;
  bool locked = settings->DummyLockDuplex == 1;
  bool filebay = settings->JobType == kJobTypeFilebay;
  switch (mode) {
    case 0:
      if (settings->iPaperSource == kBypassSource && locked)
        Block(settings, editor, mode);
      else if (!MediumBlocks(settings->MediaType) && settings->iPaperSource != kBypassSource &&
               !filebay)
        Release(settings, editor, mode);
      break;
    case 1:
    case 2:
    case 3: {
      // Mode 2 takes its cover from PaperSource3, modes 1 and 3 from PaperSource2. A cover on the
      // bypass blocks whether or not a lock is set, so it is tested before the PaperSource2B
      // branch, which needs the lock.
      LONG cover = mode == 2 ? settings->PaperSource3 : settings->PaperSource2;
      if (cover == kCoverBypassSource)
        ForceBlock(settings, editor, mode);
      else if (settings->PaperSource2B == kBypassSource && locked)
        Block(settings, editor, mode);
      else if (!MediumBlocks(settings->MediaType2B) && settings->PaperSource2B != kBypassSource &&
               !filebay)
        Release(settings, editor, mode);
      break;
    }
    case 5:
      if (settings->PaperSource6B == kBypassSource && locked)
        Block(settings, editor, mode);
      else if (!MediumBlocks(settings->MediaType6B) && settings->PaperSource6B != kBypassSource &&
               !filebay)
        Release(settings, editor, mode);
      break;
    case 6:
    case 7:
    case 8: {
      LONG cover = mode == 7 ? settings->PaperSource3 : settings->PaperSource2;
      // The chapter modes with covers turn the order round: here PaperSource6B on the bypass
      // blocks regardless of the lock, and the cover's bypass blocks only under one.
      if (settings->PaperSource6B == kBypassSource)
        ForceBlock(settings, editor, mode);
      else if (cover == kCoverBypassSource && locked)
        Block(settings, editor, mode);
      else if (!MediumBlocks(settings->MediaType6B) && cover != kCoverBypassSource && !filebay)
        Release(settings, editor, mode);
      break;
    }
    case kUserDefinedPages:
      if (settings->PaperSource5B == kBypassSource && locked)
        Block(settings, editor, mode);
      else if (UserDefinedPagesFree(settings) && settings->PaperSource5B != kBypassSource &&
               !filebay)
        Release(settings, editor, mode);
      break;
    default:
      break;
  }
  event->result = 1;
  return 1;
}

LONG_PTR PaperModeItem(UIHostEvent* event, DriverInstance* instance, CompleteDevmode* settings) {
  if (event->code == UIEV_QUERYFILL) {
    // The document is already in mode 9 but the box shows another entry, so the tray media are
    // read from the printer during the fill as well.
    if (settings->iPaperMode == kUserDefinedPages &&
        SelectedEntry(event->window) != kUserDefinedPages)
      ReadUserDefMediaFromPrinter(event, instance, settings);
    if (settings->iPaperMode >= 1 && settings->iPaperMode <= 9) settings->IgnoreAppCollate = 1;
    return 0;
  }
  if (event->code != UIEV_CHANGED || event->value != kSelectionChanged) return 0;
  LONG entry = SelectedEntry(event->window);
  // Choosing the same mode again skips the lock steps and leaves event->result unset.
  if (entry >= 0 && entry != settings->iPaperMode) {
    settings->iPaperMode = entry;
    bool editor = IsLockEditorRunning(instance, settings) != FALSE;
    if (entry == kSeparatorSheets) {
      SuspendDuplexLock(settings, editor);
    } else if (!editor) {
      // Each mode keeps its own mark, so the new mode's mark decides: going from mode 0 to mode 5
      // with the chapter mark at 1 suspends the lock, and going back to mode 0 with a mark of 0
      // restores it.
      if (const LONG* flag = DuplexDisabledFlag(settings, entry)) {
        if (*flag == 1)
          SuspendDuplexLock(settings, FALSE);
        else
          RestoreDuplexLock(settings);
      }
    }
    if (entry == kUserDefinedPages) ReadUserDefMediaFromPrinter(event, instance, settings);
    event->result = 1;
  }
  if (settings->iPaperMode >= 1 && settings->iPaperMode <= 9) settings->IgnoreAppCollate = 1;
  return 1;
}

LONG_PTR PaperDefaultsItem(UIHostEvent* event, DriverInstance* instance,
                           CompleteDevmode* settings) {
  if (event->code != UIEV_CHANGED) return 0;
  // Must come first: the steps below correct the values it restores, which may not fit together or
  // with the job type.
  LONG_PTR restored = RestorePageDefaults(event, instance, settings, kPaperPage, TRUE);
  const PrinterSettings* printer = PrinterPartOf(instance, settings);
  if (printer->HWCollator &&
      (settings->JobType == 1 || settings->JobType == kJobTypeFilebay || settings->iStaple != 0 ||
       settings->iPunch != 0 || (settings->iPaperMode >= 1 && settings->iPaperMode <= 9)))
    settings->IgnoreAppCollate = 1;
  // Zoom and fPrintOn exclude each other, and multi-image or booklet duplex clears both. If both
  // are 1, this step clears zoom first, so the next test no longer sees it and fPrintOn stays.
  if (settings->iMultiImage != 0 || settings->Duplex == kBookletDuplex || settings->fPrintOn == 1) {
    settings->fZoom = 0;
    settings->iScaleFactor = 100;
  }
  if (settings->iMultiImage != 0 || settings->Duplex == kBookletDuplex || settings->fZoom == 1) {
    settings->fPrintOn = 0;
    settings->FitToPrint = 0;
  }
  if (settings->JobType == kJobTypeFilebay) {
    settings->iPaperMode = 0;
    settings->iPaperSource = 0;
    settings->MediaType = 0;
    settings->iPaperDest = 0;
  }
  bool editor = IsLockEditorRunning(instance, settings) != FALSE;
  if (editor || settings->JobType != kJobTypeFilebay) {
    if (!editor) RestoreDuplexLock(settings);
    // Mode 4 is in the range but has no mark, hence the null test. Mode 9 is left out because its
    // mark may be cleared only when no user-defined tray blocks.
    for (LONG mode = 0; mode <= 8; ++mode)
      if (LONG* flag = DuplexDisabledFlag(settings, mode)) *flag = 0;
    if (!UserDefTraysBlockDuplex(settings)) settings->DummyDisableDuplexUserdef = 0;
  }
  return restored;
}
