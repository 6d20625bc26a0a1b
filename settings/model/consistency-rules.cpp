// The consistency rules between settings: the printer's locks mirrored into the document, the
// paper modes against finishing, finishing against the sources and media of the paper mode, the
// output destination and finishing against the installed options, the trays' page lists against
// the installed trays, the job offset and the job-finishing option.
#include <cstdint>
#include <initializer_list>

#include "settings/model/model-settings.h"
#include "settings/model/page-lists-private.h"

namespace {

using DocumentField = LONG CompleteDevmode::*;
using PrinterField = LONG PrinterSettings::*;

constexpr LONG kTrayNotInUse = 999;

// Paper modes.
constexpr LONG kModeSamePaper = 0;
constexpr LONG kModeSlipSheets = 4;
constexpr LONG kModeUserDefined = 9;
constexpr LONG kLastPaperMode = 9;

constexpr LONG kJobTypeSample = 1;
constexpr LONG kJobTypeStored = 8;
constexpr LONG kDuplexBooklet = 3;

// The printer's lock flags and the document fields that mirror them; the finishing pass leaves
// the mirrors marked init-only alone.
struct LockMirror {
  DocumentField mirror;
  PrinterField lock;
  bool initOnly;
};

constexpr LockMirror kLockMirrors[] = {
    {&CompleteDevmode::PopNormalDummy, &PrinterSettings::LockNormal, false},
    {&CompleteDevmode::PopSampleDummy, &PrinterSettings::LockSample, false},
    {&CompleteDevmode::PopLockDummy, &PrinterSettings::LockLocked, false},
    {&CompleteDevmode::PopDocSevDummy, &PrinterSettings::LockDocSav, true},
    {&CompleteDevmode::PopPauseDummy, &PrinterSettings::LockPaused, false},
    {&CompleteDevmode::PopSaveDummy, &PrinterSettings::LockSaveDoc, false},
    {&CompleteDevmode::PopSavePubDummy, &PrinterSettings::LockSaveDocP, true},
    {&CompleteDevmode::PopSaveNormalDummy, &PrinterSettings::LockSaveNormal, false},
    {&CompleteDevmode::PopSaveNormalPDummy, &PrinterSettings::LockSaveNormalP, false},
    {&CompleteDevmode::PopUserCodeDummy, &PrinterSettings::LockUserCodeDetails, false},
};

// A test of one document field: equal to the value, or (for `different`) not equal.
struct FieldTest {
  DocumentField field;
  LONG value;
  bool different;
};

// A condition on the paper mode's sources: any of the first tests, and all of the last ones.
struct SourceCondition {
  FieldTest anyOf[6];
  FieldTest allOf[1];
};

// Per paper mode, when duplex, when staple and punch, and when folding cannot be done with the
// sources the mode uses. Each is a matter of the bypass: 9 in the paper modes' source lists, 10
// in the covers'. Folding also takes a cover's 9 and the chapter pages' 10, which no list offers
// (a cover's 9 was the bypass in records written before the covers' lists gave it 10).
struct ModeFinishingConditions {
  SourceCondition duplex;
  SourceCondition stapleAndPunch;
  SourceCondition fold;
};

constexpr FieldTest Is(DocumentField field, LONG value) { return {field, value, false}; }
constexpr FieldTest IsNot(DocumentField field, LONG value) { return {field, value, true}; }

constexpr DocumentField kSource = &CompleteDevmode::iPaperSource;
constexpr DocumentField kSource2 = &CompleteDevmode::PaperSource2;
constexpr DocumentField kSource2B = &CompleteDevmode::PaperSource2B;
constexpr DocumentField kSource3 = &CompleteDevmode::PaperSource3;
constexpr DocumentField kSource4 = &CompleteDevmode::PaperSource4;
constexpr DocumentField kSource5B = &CompleteDevmode::PaperSource5B;
constexpr DocumentField kSource6B = &CompleteDevmode::PaperSource6B;
constexpr DocumentField kChapterBypass = &CompleteDevmode::ChapterBypassInUse;
constexpr DocumentField kUserDefBypass = &CompleteDevmode::UDefBypassInUse;

constexpr ModeFinishingConditions kModeFinishing[kLastPaperMode + 1] = {
    // 0: the same paper for all pages.
    {{{Is(kSource, 9)}}, {{Is(kSource, 9)}}, {{Is(kSource, 9)}}},
    // 1: front cover.
    {{{Is(kSource2B, 9)}},
     {{Is(kSource2, 10), Is(kSource2B, 9)}},
     {{Is(kSource2, 9), Is(kSource2, 10), Is(kSource2B, 9)}}},
    // 2: back cover.
    {},
    // 3: front and back cover.
    {{{Is(kSource2B, 9)}},
     {{Is(kSource2, 10), Is(kSource3, 10), Is(kSource2B, 9)}},
     {{Is(kSource2, 9), Is(kSource2, 10), Is(kSource3, 9), Is(kSource3, 10), Is(kSource2B, 9)}}},
    // 4: slip sheets.
    {{{Is(kSource4, 11)}}, {{Is(kSource4, 11)}}, {{Is(kSource4, 11)}}},
    // 5: chapters.
    {{{Is(kSource6B, 9)}},
     {{Is(kSource6B, 9), IsNot(kChapterBypass, kTrayNotInUse)}},
     {{Is(kSource6B, 9), Is(kSource6B, 10)}, {IsNot(kChapterBypass, kTrayNotInUse)}}},
    // 6: chapters with front cover.
    {{{Is(kSource6B, 9)}},
     {{Is(kSource2, 10), Is(kSource6B, 9), IsNot(kChapterBypass, kTrayNotInUse)}},
     {{Is(kSource2, 9), Is(kSource2, 10), Is(kSource6B, 9), Is(kSource6B, 10)},
      {IsNot(kChapterBypass, kTrayNotInUse)}}},
    // 7: chapters with back cover.
    {},
    // 8: chapters with front and back cover.
    {{{Is(kSource6B, 9)}},
     {{Is(kSource2, 10), Is(kSource3, 10), Is(kSource6B, 9), IsNot(kChapterBypass, kTrayNotInUse)}},
     {{Is(kSource2, 9), Is(kSource2, 10), Is(kSource3, 9), Is(kSource3, 10), Is(kSource6B, 9),
       Is(kSource6B, 10)},
      {IsNot(kChapterBypass, kTrayNotInUse)}}},
    // 9: user-defined pages.
    {{{Is(kSource5B, 9), IsNot(kUserDefBypass, kTrayNotInUse)}},
     {{Is(kSource5B, 9), IsNot(kUserDefBypass, kTrayNotInUse)}},
     {{Is(kSource5B, 9)}, {IsNot(kUserDefBypass, kTrayNotInUse)}}},
};

bool Passes(const CompleteDevmode* settings, const FieldTest& test) {
  return (settings->*test.field == test.value) != test.different;
}

bool ConditionHolds(const CompleteDevmode* settings, const SourceCondition& condition) {
  bool any = false;
  for (const FieldTest& test : condition.anyOf) any = any || (test.field && Passes(settings, test));
  if (!any) return false;
  for (const FieldTest& test : condition.allOf)
    if (test.field && !Passes(settings, test)) return false;
  return true;
}

// Sets of media (the paper mode's medium, or a user-defined tray's) as bits.
constexpr uint32_t Media(std::initializer_list<int> values) {
  uint32_t set = 0;
  for (int value : values) set |= uint32_t{1} << value;
  return set;
}

bool InSet(uint32_t set, LONG medium) { return medium >= 0 && medium < 32 && (set >> medium & 1); }

// The media that keep a finishing option from being done: in the paper modes other than 4 and
// 9 the medium of the mode, in mode 9 the media of the user-defined trays (trays 1-4 and the
// main tray, trays 5-7). The extra media count when `option` is installed, or for
// `whenNotInstalled` when it is not.
struct MediaBlock {
  uint32_t modeMedia;
  uint32_t lowTrayMedia;
  uint32_t highTrayMedia;
  uint32_t extraModeMedia;
  uint32_t extraTrayMedia;
  PrinterField option;
  bool whenNotInstalled;
};

constexpr MediaBlock kDuplexMedia = {
    Media({5, 6, 11, 15}), Media({4, 5, 10, 14}), Media({4, 5, 10, 14}), 0, 0, nullptr, false};
constexpr MediaBlock kStapleMedia = {Media({5, 6, 11, 12}),
                                     Media({4, 5, 10}),
                                     Media({4, 5, 10}),
                                     Media({15}),
                                     Media({11, 14}),
                                     &PrinterSettings::OptBookletProcessor,
                                     false};
constexpr MediaBlock kPunchMedia = {Media({5, 11}),
                                    Media({4, 10}),
                                    Media({4, 5}),
                                    Media({4}),
                                    Media({3}),
                                    &PrinterSettings::OptGBCPunchUnit,
                                    true};
constexpr MediaBlock kFoldMedia = {Media({4, 5, 6, 11, 15}),
                                   Media({3, 4, 5, 10, 14}),
                                   Media({3, 4, 5, 10, 14}),
                                   0,
                                   0,
                                   nullptr,
                                   false};

constexpr DocumentField kUserDefTrayMedia[] = {
    &CompleteDevmode::UDefTray1InUse, &CompleteDevmode::UDefTray2InUse,
    &CompleteDevmode::UDefTray3InUse, &CompleteDevmode::UDefTray4InUse,
    &CompleteDevmode::MediaType5B,    &CompleteDevmode::UDefTray5InUse,
    &CompleteDevmode::UDefTray6InUse, &CompleteDevmode::UDefTray7InUse};
constexpr int kLowUserDefTrays = 5;  // trays 1-4 and the main tray

bool Installed(const PrinterSettings* printer, PrinterField option) {
  return printer->*option != 0;
}

// The medium of the current paper mode.
LONG ModeMedium(const CompleteDevmode* settings) {
  LONG mode = settings->iPaperMode;
  if (mode == kModeSamePaper) return settings->MediaType;
  if (mode >= 1 && mode <= 3) return settings->MediaType2B;
  if (mode >= 5 && mode <= 8) return settings->MediaType6B;
  return 1;
}

bool MediaBlocks(const CompleteDevmode* settings, const PrinterSettings* printer,
                 const MediaBlock& block) {
  if (settings->iPaperMode == kModeSlipSheets) return true;
  bool extra = block.option && Installed(printer, block.option) != block.whenNotInstalled;
  if (settings->iPaperMode != kModeUserDefined)
    return InSet(block.modeMedia | (extra ? block.extraModeMedia : 0), ModeMedium(settings));
  for (int tray = 0; tray < static_cast<int>(sizeof kUserDefTrayMedia / sizeof *kUserDefTrayMedia);
       ++tray) {
    uint32_t set = (tray < kLowUserDefTrays ? block.lowTrayMedia : block.highTrayMedia) |
                   (extra ? block.extraTrayMedia : 0);
    if (InSet(set, settings->*kUserDefTrayMedia[tray])) return true;
  }
  return false;
}

void MirrorLocks(CompleteDevmode* settings, const PrinterSettings* printer, bool initPass) {
  for (const LockMirror& entry : kLockMirrors)
    if (initPass || !entry.initOnly) settings->*entry.mirror = printer->*entry.lock;
}

// The paper of the multiple-pages-per-sheet print, from the print size or the booklet's paper.
void UpdateMultiPaper(CompleteDevmode* settings) {
  if (settings->fPrintOn) settings->iMultiPaperInd = settings->PrintSize;
  if (settings->Duplex == kDuplexBooklet && !settings->fDuplexNRBL)
    settings->iMultiPaperInd = settings->iPaperSize;
}

// The trays whose page lists and chapter entries go when their option is missing: user-defined
// tray rows 1-7 are trays 1-7; chapter tray rows 0-6 are trays 1-7, 7 and 8 the interposer's.
struct TrayOption {
  PrinterField option;
  PrinterField alternative;             // null, or another option that provides the trays too
  int firstUserDefRow, lastUserDefRow;  // 0: none
  int firstChapterRow, lastChapterRow;
};

constexpr TrayOption kTrayOptions[] = {
    {&PrinterSettings::OptLCTTAVRIK, &PrinterSettings::OptLCTMOLVENA, 4, 6, 3, 5},
    {&PrinterSettings::OptTray7, nullptr, 7, 7, 6, 6},
    {&PrinterSettings::Opt2trayInterposer, nullptr, 0, 0, 7, 8},
};

void ClearTraysOfMissingOptions(DriverInstance* instance, CompleteDevmode* settings,
                                const PrinterSettings* printer) {
  for (const TrayOption& tray : kTrayOptions) {
    if (Installed(printer, tray.option) ||
        (tray.alternative && Installed(printer, tray.alternative)))
      continue;
    for (int row = tray.firstUserDefRow; row && row <= tray.lastUserDefRow; ++row)
      ClearUserDefTrayList(instance, settings, row);
    for (int row = tray.firstChapterRow; row <= tray.lastChapterRow; ++row)
      RemoveChapterTrayEntries(instance, settings, row);
  }
}

// The output destinations and the option each needs.
constexpr PrinterField kDestinationOption[] = {nullptr, &PrinterSettings::OptFinisherAFE,
                                               &PrinterSettings::OptFinisherAFE,
                                               &PrinterSettings::OptBookletFinisher,
                                               &PrinterSettings::OptBookletProcessor};
constexpr LONG kDestinationCount = sizeof kDestinationOption / sizeof *kDestinationOption;

void CheckDestinationAndFinishers(CompleteDevmode* settings, const PrinterSettings* printer) {
  LONG destination = settings->iPaperDest;
  if (destination < 0 || destination >= kDestinationCount ||
      (kDestinationOption[destination] && !Installed(printer, kDestinationOption[destination])))
    settings->iPaperDest = 0;
  if (!printer->OptFinisherAFE) settings->iStaple = 0;
  if (!printer->PunchUnit && !printer->OptGBCPunchUnit) settings->iPunch = 0;
  if (!printer->OptZFolding) settings->iFold = 0;
}

// The paper codes on which a booklet with fDuplexNRBL set takes job-finishing option 8.
constexpr LONG kReversedBookletPapers[] = {1, 6, 9, 11, 13, 262, 457, 480};

}  // namespace

void UpdateJobOffset(DriverInstance* instance, CompleteDevmode* settings) {
  const PrinterSettings* printer = PrinterPartOf(instance, settings);
  LONG offset = 0;
  if (settings->iCollate == 1 && settings->iStaple == 0) {
    if (printer->OptFinisherAFE && settings->iPaperDest == 2)
      offset = 1;
    else if (settings->iPaperMode == kModeSamePaper && settings->iPaperSource == 0)
      offset = 2;
  }
  settings->iJobOffset = offset;
}

void ApplyInitConsistencyRules(DriverInstance* instance, CompleteDevmode* settings) {
  MirrorLocks(settings, PrinterPartOf(instance, settings), true);
  if (settings->iPaperMode == kModeSlipSheets) {
    if (settings->iCollate == 1) settings->iCollate = 0;
    settings->iStaple = 0;
  }
  if (settings->JobType == kJobTypeStored) settings->Duplex = 0;
  // The binding of the duplex choice turns with the orientation.
  static constexpr LONG kDuplexByOrientation[2][4] = {{0, 1, 2, 2}, {0, 2, 1, 2}};
  if ((settings->iOrientation == 0 || settings->iOrientation == 1) && settings->Duplex >= 0 &&
      settings->Duplex <= 3)
    settings->iDuplex = kDuplexByOrientation[settings->iOrientation][settings->Duplex];
  UpdateMultiPaper(settings);
  UpdateJobOffset(instance, settings);
}

void ApplyFinishingConsistencyRules(DriverInstance* instance, CompleteDevmode* settings) {
  const PrinterSettings* printer = PrinterPartOf(instance, settings);
  MirrorLocks(settings, printer, false);

  if (settings->JobType == kJobTypeStored) {
    settings->iPaperMode = kModeSamePaper;
    settings->MediaType = 1;
    settings->iPaperSource = 0;
    settings->iPaperDest = 0;
  }
  if (settings->iPaperMode == kModeSlipSheets) {
    if (settings->JobType == kJobTypeSample) settings->JobType = 0;
    if (settings->iCollate == 1) settings->iCollate = 0;
    settings->Duplex = settings->iDuplex = 0;
    settings->iStaple = settings->iPunch = settings->iFold = 0;
  }
  if (settings->Duplex == kDuplexBooklet && settings->iPaperMode >= 2 &&
      settings->iPaperMode <= kLastPaperMode)
    settings->iPaperMode = kModeSamePaper;

  LONG mode = settings->iPaperMode;
  if (mode >= 0 && mode <= kLastPaperMode) {
    const ModeFinishingConditions& conditions = kModeFinishing[mode];
    if (settings->Duplex && ConditionHolds(settings, conditions.duplex)) settings->Duplex = 0;
    if (settings->iStaple && ConditionHolds(settings, conditions.stapleAndPunch))
      settings->iStaple = 0;
    if (settings->iFold && ConditionHolds(settings, conditions.fold)) settings->iFold = 0;
    if (settings->iPunch && ConditionHolds(settings, conditions.stapleAndPunch))
      settings->iPunch = 0;
  }

  // The private and public duplex from the user's choice: off, then the two bindings.
  static constexpr LONG kDuplexFromChoice[4][2] = {{0, 1}, {1, 2}, {2, 3}, {2, 3}};
  if (settings->Duplex >= 0 && settings->Duplex <= 3) {
    settings->iDuplex = kDuplexFromChoice[settings->Duplex][0];
    settings->dm.dmDuplex = static_cast<short>(kDuplexFromChoice[settings->Duplex][1]);
  }
  UpdateMultiPaper(settings);
  UpdateJobOffset(instance, settings);

  ClearTraysOfMissingOptions(instance, settings, printer);
  CheckDestinationAndFinishers(settings, printer);

  if (MediaBlocks(settings, printer, kDuplexMedia)) settings->iDuplex = settings->Duplex = 0;
  if (MediaBlocks(settings, printer, kStapleMedia)) settings->iStaple = 0;
  if (MediaBlocks(settings, printer, kPunchMedia)) settings->iPunch = 0;
  if (MediaBlocks(settings, printer, kFoldMedia)) settings->iFold = 0;
}

LONG ComputeJobFinishingOption(DriverInstance* instance, CompleteDevmode* settings) {
  LONG option;
  if (settings->fZoom) {
    option = 5;
  } else if (settings->fPrintOn) {
    option = settings->FitToPrint ? 4 : 7;
  } else if (settings->Duplex == kDuplexBooklet) {
    option = 3;
    if (settings->fDuplexNRBL) {
      LONG code = GetPaperCode(instance, settings);
      for (LONG paper : kReversedBookletPapers)
        if (paper == code) option = 8;
    }
  } else {
    option = settings->iMultiImage > 0 ? 1 : 0;
  }
  settings->iJFOption = option;
  return option;
}
