// The administrator's limitations and locks: the printer data that keep them, the page events of
// the settings, accessories and advanced pages, the limitation button and dialog, the user
// authentication box, the defaults buttons of the accessories and advanced pages and the
// large-capacity-tray and tray 7 options.
//
// The lock editor (IsLockEditorRunning) is asked anew by every handler. A lock that a choice
// conflicts with is released into its flag and comes back when the conflict goes away; the
// editor's locks and the user's are remembered apart.
#include <windows.h>
#include <winspool.h>

#include <cstddef>
#include <initializer_list>

#include "printerui/items/item-handler-internal.h"
#include "printerui/limitations-private.h"
#include "printerui/printerui-private.h"
#include "printerui/tray-papers-private.h"
#include "settings/instance.h"
#include "settings/model/model-settings.h"
#include "settings/model/sheet-items.h"
#include "settings/settings.h"

// ---- The printer data ----

LimitationData::LimitationData(const DriverInstance* instance, const CompleteDevmode* settings)
    : named_(RecordPrinterName(instance, settings, name_) != FALSE) {}

// Every failure leaves 0 in `*value`, because it is cleared before the first check. The result
// alone tells a missing value from a stored 0. Use access is enough for reading, whereas Write
// asks for administer access.
bool LimitationData::Read(LPCWSTR valueName, DWORD* value) const {
  *value = 0;
  if (!named_) return false;
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ACCESS_USE};
  HANDLE printer = nullptr;
  if (!OpenPrinterW(const_cast<LPWSTR>(name_), &printer, &defaults)) return false;
  DWORD type = 0;
  DWORD data = 0;
  DWORD needed = 0;
  DWORD status = GetPrinterDataW(printer, const_cast<LPWSTR>(valueName), &type,
                                 reinterpret_cast<LPBYTE>(&data), sizeof data, &needed);
  ClosePrinter(printer);
  // A value of another type or size counts as absent, so a caller gets either a whole DWORD or
  // nothing.
  if (status != ERROR_SUCCESS || type != REG_DWORD || needed != sizeof data) return false;
  *value = data;
  return true;
}

// The result of Read is dropped on purpose: missing, unreadable and stored 0 all come out as 0.
// Callers for whom an absent value means "leave the setting alone" call Read instead.
DWORD LimitationData::ReadOrZero(LPCWSTR valueName) const {
  DWORD value = 0;
  Read(valueName, &value);
  return value;
}

// Returns false when the user may not administer the printer, since the open itself then fails. It
// also returns false when no printer name could be recorded.
bool LimitationData::Write(LPCWSTR valueName, DWORD value) const {
  if (!named_) return false;
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ACCESS_ADMINISTER};
  HANDLE printer = nullptr;
  if (!OpenPrinterW(const_cast<LPWSTR>(name_), &printer, &defaults)) return false;
  DWORD status = SetPrinterDataW(printer, const_cast<LPWSTR>(valueName), REG_DWORD,
                                 reinterpret_cast<LPBYTE>(&value), sizeof value);
  ClosePrinter(printer);
  return status == ERROR_SUCCESS;
}

// Changes one bit field of the stored flag and keeps the others. With a mask of 0xF0, a stored
// 0x1234 and a field of 5, the lowest bit is 4, so 0x1204 is joined with 0x50 and 0x1254 is
// written. The last `& mask` cuts a field too large for its bits, so it can't spill into its
// neighbours.
bool LimitationData::MergeLimitationFlag(DWORD mask, DWORD field) const {
  DWORD stored = ReadOrZero(kLimitationFlag);
  return Write(kLimitationFlag, (stored & ~mask) | ((field << LowestBit(mask)) & mask));
}

// The position of the lowest set bit, by which a field is shifted. The search stops at 31, so even
// an empty mask gives a shift that is valid for a DWORD.
int LimitationData::LowestBit(DWORD mask) {
  int bit = 0;
  while (bit < 31 && !(mask & (1u << bit))) ++bit;
  return bit;
}

// The reverse of MergeLimitationFlag's shift: 0x1254 with a mask of 0xF0 gives 5.
DWORD LimitationData::Field(DWORD value, DWORD mask) { return (value & mask) >> LowestBit(mask); }

namespace {

constexpr LONG_PTR kAccessoriesPage = 4000;
constexpr LONG_PTR kAdvancedPage = 6000;
// A dialog's end: its page event with code 7 and value 1 (OK).
constexpr LONG_PTR kDialogOk = 1;

// A lock released into its flag: a set lock clears and sets the flag, otherwise the flag clears.
void ReleaseLock(LONG& lock, LONG& flag) {
  // The flag is overwritten on each call. Releasing twice in a row finds the lock at 0 the second
  // time and clears the flag, which forgets the lock.
  flag = lock == 1 ? 1 : 0;
  if (flag) lock = 0;
}
// A released lock whose flag is set comes back, and the flag clears.
void RestoreLock(LONG& lock, LONG& flag) {
  // Without a remembered lock nothing is touched, so a lock that was set in the meantime stays.
  if (flag != 1) return;
  lock = 1;
  flag = 0;
}

// Not a test for nonzero: 2 or -1 becomes 0, as 0 itself does.
LONG ExactlyOne(LONG value) { return value == 1 ? 1 : 0; }

// The printer's name into the page-list add-on's document part, in the ANSI code page and cut to
// the field; nothing without that part or without a printer.
void StorePrinterName(const DriverInstance* instance, CompleteDevmode* settings) {
  LPSTR field = GetModelPrinterNameField(instance, settings);
  WCHAR name[kPrinterNameChars];
  if (!field || !RecordPrinterName(instance, settings, name)) return;
  // Two bytes for each wide character leave room for a double-byte code page. The last byte is
  // kept out of the conversion and stays zero, so the copy loop finds an end.
  char ansi[kPrinterNameChars * 2] = {};
  WideCharToMultiByte(CP_ACP, 0, name, -1, ansi, sizeof ansi - 1, nullptr, nullptr);
  ZeroMemory(field, kModelPrinterNameBytes);
  // Stops one byte short of the field, which was just zeroed, so the stored name is terminated
  // even when it is cut.
  for (size_t i = 0; i + 1 < kModelPrinterNameBytes && ansi[i]; ++i) field[i] = ansi[i];
}

// ---- The label texts of the limitation dialog ----

// A label field: a wide text of 26 32-bit fields of the printer part, its terminator included.
constexpr size_t kLabelBytes = 26 * sizeof(LONG);
// 26 fields of 4 bytes are 104 bytes, or 52 wide characters: 51 of text and the terminator.
constexpr size_t kLabelChars = kLabelBytes / sizeof(WCHAR);

// Joins the texts of the language module with line breaks and stores them as one label that starts
// at `field` and runs over the 25 fields after it. Text past 51 characters is cut. Without a
// language module the parts are empty, but the breaks between them remain.
void WriteLabel(const DriverInstance* instance, PrinterSettings* printer, LONG* field,
                std::initializer_list<UINT> textIds) {
  WCHAR text[kLabelChars] = {};
  size_t used = 0;
  bool first = true;
  for (UINT id : textIds) {
    // The break goes in only when both of its characters fit before the terminator, so a carriage
    // return is not left without its line feed.
    if (!first && used + 2 < kLabelChars) {
      text[used++] = u'\r';
      text[used++] = u'\n';
    }
    first = false;
    WCHAR part[kLabelChars] = {};
    if (instance->languageModule)
      LoadStringW(instance->languageModule, id, part, static_cast<int>(kLabelChars));
    for (size_t i = 0; part[i] && used + 1 < kLabelChars; ++i) text[used++] = part[i];
  }
  text[used] = 0;
  // The target is given as a byte offset within the printer part and a size, so `field` has to be
  // a member of that same `printer`.
  WriteAnswerText(
      printer,
      {static_cast<size_t>(reinterpret_cast<BYTE*>(field) - reinterpret_cast<BYTE*>(printer)),
       kLabelBytes},
      text);
}

// Types 5 and 7 are the ones IsStoredSharedJobType names. While AuthName is 0 they can't be
// chosen, so they get the same text as an index without a label of its own: index 5 gives 7649
// with authentication and 7643 without.
UINT JobTypeLabel(LONG index, const PrinterSettings* printer) {
  switch (index) {
    case 2:
      return 7645;
    case 3:
      return 7647;
    case 4:
      return 7648;
    case 5:
      return printer->AuthName ? 7649 : 7643;
    case 6:
      return 7650;
    case 7:
      return printer->AuthName ? 7651 : 7643;
    case 8:
      return 7646;
    default:
      return 7643;
  }
}

// A locked tray is named only while the option that provides it is installed. Index 5 gives 7681
// with either large-capacity tray and 7676, the text for no tray, without both. Trays 1 to 3
// depend on no option.
UINT InputTrayLabel(LONG index, const PrinterSettings* printer) {
  bool largeCapacity = printer->OptLCTTAVRIK || printer->OptLCTMOLVENA;
  if (index >= 1 && index <= 3) return 7676 + static_cast<UINT>(index);
  if (index >= 4 && index <= 6) return largeCapacity ? 7676 + static_cast<UINT>(index) : 7676;
  if (index == 7) return printer->OptTray7 ? 7683 : 7676;
  return 7676;
}

// The text ids don't follow the order of the indices, hence the table: index 4 gives 7695 and
// index 5 gives 7707. An index outside 1 to 24, such as 0 for no lock, gives 7688.
UINT MediaTypeLabel(LONG index) {
  constexpr UINT kMediaLabels[24] = {7689, 7690, 7691, 7695, 7707, 7726, 7714, 7715,
                                     7709, 7710, 7700, 7711, 7701, 7702, 7725, 7716,
                                     7717, 7718, 7719, 7720, 7721, 7722, 7723, 7724};
  return index >= 1 && index <= 24 ? kMediaLabels[index - 1] : 7688;
}

// The dialog's end with OK: the lock boxes become exactly 0 or 1 and each job type's lock says
// whether its details show before printing.
void TakeLimitationDialogLocks(CompleteDevmode* settings, PrinterSettings* printer) {
  for (LONG* box : {&printer->LockJobTypeLabel, &printer->LockLayoutLabel,
                    &printer->LockDuplexLabel, &printer->LockPaperModeLabel})
    *box = ExactlyOne(*box);
  // The job types' own boxes keep the values they have, and only these copies in the document
  // settings are brought to 0 or 1. LockUserCode has no copy here and is changed in place.
  settings->PopNormalDummy = ExactlyOne(printer->LockNormal);
  settings->PopSampleDummy = ExactlyOne(printer->LockSample);
  settings->PopLockDummy = ExactlyOne(printer->LockLocked);
  settings->PopDocSevDummy = ExactlyOne(printer->LockDocSav);
  settings->PopPauseDummy = ExactlyOne(printer->LockPaused);
  settings->PopSaveDummy = ExactlyOne(printer->LockSaveDoc);
  settings->PopSavePubDummy = ExactlyOne(printer->LockSaveDocP);
  settings->PopSaveNormalDummy = ExactlyOne(printer->LockSaveNormal);
  settings->PopSaveNormalPDummy = ExactlyOne(printer->LockSaveNormalP);
  settings->PopUserCodeDummy = ExactlyOne(printer->LockUserCodeDetails);
  printer->LockUserCode = ExactlyOne(printer->LockUserCode);
}

// ---- The job-type lock of the authentication box ----

bool IsStoredSharedJobType(DWORD jobType) { return jobType == 5 || jobType == 7; }

// The job-type lock after `AuthName` became `authName`: the stored-shared job types need
// authentication, so their lock is released without it and comes back with it.
void JobTypeLockStep(const LimitationData& data, PrinterSettings* printer, bool editor,
                     LONG authName) {
  // The locked job type is taken from the printer data, not from JobTypeIndexDummy, which a
  // release by the editor sets to 0.
  DWORD lockedJob = LimitationData::Field(data.ReadOrZero(kLimitationFlag), kJobTypeBits);
  if (authName == 0) {
    // The other job types work without authentication, so their lock stays as it is.
    if (!IsStoredSharedJobType(lockedJob)) return;
    if (editor) {
      printer->JobTypeIndexDummy = 0;
      ReleaseLock(printer->LockJobTypeLabel, printer->LockJobTypeFlagEditor);
    } else {
      ReleaseLock(printer->LockJobTypeLabel, printer->LockJobTypeFlagNoEditor);
    }
    return;
  }
  if (editor) {
    // The editor's lock comes back only if it was released earlier, no lock has taken its place
    // and the printer data still lock a stored-shared type. The index is filled again from the
    // printer data because the release had cleared it.
    if (printer->LockJobTypeLabel == 0 && printer->LockJobTypeFlagEditor == 1 &&
        IsStoredSharedJobType(lockedJob)) {
      printer->JobTypeIndexDummy = static_cast<LONG>(lockedJob);
      printer->LockJobTypeFlagEditor = 0;
      printer->LockJobTypeLabel = 1;
    }
    return;
  }
  // Either value being 1 is enough, and both passes would compute the same index. If neither is 1,
  // JobTypeIndexDummyNoEditor keeps what it had.
  for (LPCWSTR last : {kLastSaveDocP, kLastSaveNormalP}) {
    if (data.ReadOrZero(last) != 1) continue;
    DWORD noEditor = 0;
    bool present = data.Read(kLimitationFlagNoEditor, &noEditor);
    printer->JobTypeIndexDummyNoEditor =
        present && printer->LockJobTypeFlagNoEditor == 1
            ? static_cast<LONG>(LimitationData::Field(noEditor, kJobTypeBits))
            : 0;
  }
  // Has to follow the loop above, which reads LockJobTypeFlagNoEditor before it is cleared here.
  // Unlike the editor's branch, this one does not look at the locked job type: the flag alone
  // decides.
  if (printer->LockJobTypeLabel == 0 && printer->LockJobTypeFlagNoEditor == 1) {
    printer->LockJobTypeFlagNoEditor = 0;
    printer->LockJobTypeLabel = 1;
  }
}

// ---- The tray options ----

struct TrayOption {
  // The event id is the key by which FindTrayOption picks the row for TrayOptionItem.
  LONG_PTR eventId;
  // A pointer to the member, so one set of functions serves all the options through
  // `printer->*option.option`. The flags below work the same way.
  LONG PrinterSettings::*option;
  std::initializer_list<int> userDefRows;   // UdpTrayTable rows of the trays it serves
  std::initializer_list<int> chapterTrays;  // ChapterTrayTable rows
  std::initializer_list<int> trayRows;      // tray rows that lose their paper
  LPCWSTR lastValue;
  // The whole codes LastValueHoldsCode compares the stored value with; one match is enough.
  std::initializer_list<DWORD> lastCodes;
  // The editor's and the user's released locks have separate flags, so that a release by one is
  // not restored by the other.
  LONG PrinterSettings::*editorFlag;
  LONG PrinterSettings::*noEditorFlag;
  // An inclusive range of tray numbers as the tray field of the limitation flag holds them. These
  // count from 1, while the chapter and tray rows above count from 0: tray 4 is row 3.
  int firstLockTray;
  int lastLockTray;
  // Set for the two options that serve the same trays 4 to 6. NoEditorFlagSet and TickTrayOption
  // treat them as a pair.
  bool largeCapacity;
};

// A new option needs a row here and its event has to reach TrayOptionItem. AccessoriesDefaultsItem
// then takes it in by itself, as it walks the whole table.
const TrayOption kTrayOptions[] = {
    {406,
     &PrinterSettings::OptLCTTAVRIK,
     {4, 5, 6},
     {3, 4, 5},
     {3, 4, 5},
     u"LastInputLCTTAVRIK",
     {0x400000, 0x500000, 0x600000},
     &PrinterSettings::LockLCTTAVRIKFlagEditor,
     &PrinterSettings::LockLCTTAVRIKFlagNoEditor,
     4,
     6,
     true},
    {407,
     &PrinterSettings::OptLCTMOLVENA,
     {4, 5, 6},
     {3, 4, 5},
     {3, 4, 5},
     u"LastInputLCTMOLVENA",
     {0x400000, 0x500000, 0x600000},
     &PrinterSettings::LockLCTMOLVENAFlagEditor,
     &PrinterSettings::LockLCTMOLVENAFlagNoEditor,
     4,
     6,
     true},
    {408,
     &PrinterSettings::OptTray7,
     {7},
     {6},
     {6},
     u"LastInputTray7",
     {0x700000},
     &PrinterSettings::LockTray7FlagEditor,
     &PrinterSettings::LockTray7FlagNoEditor,
     7,
     7,
     false},
};

// Returns null for an event that belongs to no option, which sends TrayOptionItem to the default
// handling.
const TrayOption* FindTrayOption(LONG_PTR eventId) {
  for (const TrayOption& option : kTrayOptions)
    if (option.eventId == eventId) return &option;
  return nullptr;
}

// Tray 0, meaning that no tray is locked, lies outside the ranges in the table, so it matches no
// option.
bool IsLockTray(const TrayOption& option, DWORD tray) {
  return static_cast<int>(tray) >= option.firstLockTray &&
         static_cast<int>(tray) <= option.lastLockTray;
}

// A missing value is no match, which is why the result of Read is checked.
bool LastValueHoldsCode(const LimitationData& data, const TrayOption& option) {
  DWORD last = 0;
  if (!data.Read(option.lastValue, &last)) return false;
  for (DWORD code : option.lastCodes)
    if (last == code) return true;
  return false;
}

// Either large-capacity tray's user flag (for those two), else the option's own.
bool NoEditorFlagSet(const PrinterSettings* printer, const TrayOption& option) {
  // Both large-capacity options provide trays 4 to 6, so a lock released when one of them went
  // away may come back when the other is ticked.
  if (option.largeCapacity)
    return printer->LockLCTTAVRIKFlagNoEditor == 1 || printer->LockLCTMOLVENAFlagNoEditor == 1;
  return printer->*option.noEditorFlag == 1;
}

// The user's remembered tray lock: the locked tray of "LimitationFlagNoEditor" when `remembered`,
// else none.
LONG RememberedTray(const LimitationData& data, bool remembered) {
  // 0 stands for no tray, both when nothing is remembered and when the value can't be read.
  DWORD noEditor = 0;
  if (!remembered || !data.Read(kLimitationFlagNoEditor, &noEditor)) return 0;
  return static_cast<LONG>(LimitationData::Field(noEditor, kTrayBits));
}

// The editor's lock comes back when the option's tray is the locked one.
void RestoreEditorTrayLock(PrinterSettings* printer, const TrayOption& option, DWORD lockedTray) {
  // An existing paper-mode lock is left alone and the flag stays set, so the lock can still come
  // back later. The tray index is refilled from the printer data because ReleaseTrayLock had
  // cleared it.
  if (printer->LockPaperModeLabel == 0 && printer->*option.editorFlag == 1 &&
      IsLockTray(option, lockedTray)) {
    printer->Tray1IndexDummy = static_cast<LONG>(lockedTray);
    printer->*option.editorFlag = 0;
    printer->LockPaperModeLabel = 1;
  }
}

// The paper-mode lock of a tray that went away moves into the option's flag.
void ReleaseTrayLock(PrinterSettings* printer, const TrayOption& option, bool editor,
                     DWORD lockedTray) {
  // A lock on a tray of another option is not affected. With tray 5 locked, taking tray 7 away
  // changes neither the lock nor the flags.
  if (!IsLockTray(option, lockedTray)) return;
  if (editor) {
    printer->Tray1IndexDummy = 0;
    ReleaseLock(printer->LockPaperModeLabel, printer->*option.editorFlag);
  } else {
    ReleaseLock(printer->LockPaperModeLabel, printer->*option.noEditorFlag);
  }
}

// Only looks, so that TrayOptionItem can ask the user before RemoveServedEntries deletes the same
// lists and chapter trays.
bool ServesEntries(const DriverInstance* instance, CompleteDevmode* settings,
                   const TrayOption& option) {
  for (int row : option.userDefRows)
    if (HasUserDefPages(instance, settings, row)) return true;
  for (int tray : option.chapterTrays)
    if (IsChapterTrayUsed(instance, settings, tray)) return true;
  return false;
}

// Empties the served lists and chapter trays; whether anything was removed.
bool RemoveServedEntries(const DriverInstance* instance, CompleteDevmode* settings,
                         const TrayOption& option) {
  // Collected with `|=`, which does not short-circuit: each list is emptied even after an earlier
  // one has reported a removal.
  bool removed = false;
  for (int row : option.userDefRows) removed |= ClearUserDefTrayList(instance, settings, row) != 0;
  for (int tray : option.chapterTrays)
    removed |= RemoveChapterTrayEntries(instance, settings, tray) != 0;
  return removed;
}

// Installs an option and brings back the lock that its absence had released. The remembered tray
// is read before the flags are cleared, since RememberedTray gives 0 once they are gone.
void TickTrayOption(const DriverInstance* instance, CompleteDevmode* settings,
                    const LimitationData& data, const TrayOption& option, bool editor,
                    DWORD lockedTray) {
  PrinterSettings* printer = PrinterPartOf(instance, settings);
  printer->*option.option = 1;
  if (editor) {
    RestoreEditorTrayLock(printer, option, lockedTray);
  } else {
    bool last = LastValueHoldsCode(data, option);
    if (last)
      printer->Tray1IndexDummyNoEditor = RememberedTray(data, NoEditorFlagSet(printer, option));
    // For a large-capacity tray the stored last input must also match one of the option's codes.
    // For tray 7 its own flag is enough.
    if (option.largeCapacity) {
      if (last && printer->LockPaperModeLabel == 0 && NoEditorFlagSet(printer, option)) {
        printer->LockPaperModeLabel = 1;
        printer->*option.noEditorFlag = 0;
        // The second large-capacity tray's event clears both trays' flags.
        if (option.eventId == 407) printer->LockLCTTAVRIKFlagNoEditor = 0;
      }
    } else if (printer->LockPaperModeLabel == 0 && printer->*option.noEditorFlag == 1) {
      printer->*option.noEditorFlag = 0;
      printer->LockPaperModeLabel = 1;
    }
  }
  // Runs for the editor and the user alike: the trays that have just appeared start without a
  // paper.
  TrayPapers trays(instance, settings);
  for (int row : option.trayRows) trays.Clear(row);
  RuntimePartOf(instance, settings)->AvailableInputTrays = 0;
}

}  // namespace

// ---- The handlers ----

LONG_PTR SetupPageLimitItem(UIHostEvent* event, DriverInstance* instance,
                            CompleteDevmode* settings) {
  // Other events end here with 1 and don't go on to the default handling, unlike on the
  // accessories and advanced pages.
  if (event->code != UIEV_INIT) return 1;
  RuntimeSettings* runtime = RuntimePartOf(instance, settings);
  PrinterSettings* printer = PrinterPartOf(instance, settings);
  bool editor = IsLockEditorRunning(instance, settings) != FALSE;
  runtime->IsDocFlag = 1;
  runtime->DocApplyFlag = editor ? 1 : 0;
  LimitationData data(instance, settings);
  DWORD limitation = data.ReadOrZero(kLimitationFlag);
  DWORD noEditor = 0;
  // Whether the value exists is kept apart from its content. Otherwise an absent value would read
  // as job type 0 and replace the user's job type below.
  bool noEditorPresent = data.Read(kLimitationFlagNoEditor, &noEditor);
  DWORD lockDuplex = 0;
  // A missing value leaves DummyLockDuplex as it is instead of clearing it.
  if (data.Read(kLockDuplex, &lockDuplex))
    settings->DummyLockDuplex = static_cast<LONG>(lockDuplex);
  DWORD job = LimitationData::Field(limitation, kJobTypeBits);
  DWORD tray = LimitationData::Field(limitation, kTrayBits);
  DWORD userJob = LimitationData::Field(noEditor, kJobTypeBits);
  DWORD userTray = LimitationData::Field(noEditor, kTrayBits);
  // In the editor the fields of LimitationFlagNoEditor win. If they hold job type 5 where the
  // limitation flag holds 2, then 5 is merged into the flag and becomes the job type. Tray and
  // paper source go the same way.
  if (editor) {
    if (settings->LockDuplexFlag == 1) settings->LockDuplexFlag = 0;
    if (userJob != job) data.MergeLimitationFlag(kJobTypeBits, userJob);
    if (userTray != tray) data.MergeLimitationFlag(kTrayBits, userTray);
    settings->JobType = static_cast<LONG>(userJob);
    settings->iPaperSource = static_cast<LONG>(userTray);
  } else if (noEditorPresent && userJob != job &&
             (printer->LockJobTypeLabel == 1 || printer->LockJobTypeFlagNoEditor == 1)) {
    settings->JobType = static_cast<LONG>(userJob);
  }
  event->result = 1;
  return 1;
}

LONG_PTR AccessoriesPageLimitItem(UIHostEvent* event, DriverInstance* instance,
                                  CompleteDevmode* settings) {
  // The name and the editor flag are refreshed on each event of this page, before the event code
  // is looked at. The advanced page does so only at its start.
  StorePrinterName(instance, settings);
  bool editor = IsLockEditorRunning(instance, settings) != FALSE;
  RuntimePartOf(instance, settings)->LimitationSettingsFlag = editor ? 1 : 0;
  if (event->code != UIEV_INIT) return DefaultControlHandling(event, instance);
  if (editor) {
    // The editor starts without the user's remembered tray locks, so that none of them returns
    // while it works.
    PrinterSettings* printer = PrinterPartOf(instance, settings);
    printer->Tray1IndexDummyNoEditor = 0;
    printer->LockLCTTAVRIKFlagNoEditor = 0;
    printer->LockLCTMOLVENAFlagNoEditor = 0;
    printer->LockTray7FlagNoEditor = 0;
    LimitationData data(instance, settings);
    DWORD tray = LimitationData::Field(data.ReadOrZero(kLimitationFlag), kTrayBits);
    DWORD userTray = LimitationData::Field(data.ReadOrZero(kLimitationFlagNoEditor), kTrayBits);
    // Only the tray is carried over here. The advanced page does the same for the job type as
    // well.
    if (userTray != tray) data.MergeLimitationFlag(kTrayBits, userTray);
  }
  return 1;
}

LONG_PTR AdvancedPageLimitItem(UIHostEvent* event, DriverInstance* instance,
                               CompleteDevmode* settings) {
  // Everything below, the reading of the network key included, is done once when the page starts.
  if (event->code != UIEV_INIT) return DefaultControlHandling(event, instance);
  StorePrinterName(instance, settings);
  bool editor = IsLockEditorRunning(instance, settings) != FALSE;
  RuntimePartOf(instance, settings)->LimitationSettingsFlag = editor ? 1 : 0;
  LoadNetworkKey(instance, settings);
  if (editor) {
    PrinterSettings* printer = PrinterPartOf(instance, settings);
    printer->JobTypeIndexDummyNoEditor = 0;
    printer->Tray1IndexDummyNoEditor = 0;
    printer->LockJobTypeFlagNoEditor = 0;
    printer->LockLCTTAVRIKFlagNoEditor = 0;
    printer->LockLCTMOLVENAFlagNoEditor = 0;
    printer->LockTray7FlagNoEditor = 0;
    LimitationData data(instance, settings);
    DWORD limitation = data.ReadOrZero(kLimitationFlag);
    DWORD noEditor = data.ReadOrZero(kLimitationFlagNoEditor);
    DWORD userJob = LimitationData::Field(noEditor, kJobTypeBits);
    DWORD userTray = LimitationData::Field(noEditor, kTrayBits);
    // Equal fields are not written again, which spares opening the printer for administration.
    if (userJob != LimitationData::Field(limitation, kJobTypeBits))
      data.MergeLimitationFlag(kJobTypeBits, userJob);
    if (userTray != LimitationData::Field(limitation, kTrayBits))
      data.MergeLimitationFlag(kTrayBits, userTray);
  }
  event->result = -1;
  return 1;
}

LONG_PTR LimitationButtonItem(UIHostEvent* event, DriverInstance* instance,
                              CompleteDevmode* settings) {
  // The dialog's end reaches the dialog's own page event (LimitationDialogItem); this button's
  // code 7 comes only with refreshes and changes nothing.
  if (event->code == UIEV_QUERYFILL) return 0;
  if (event->code != UIEV_CHANGED) return DefaultControlHandling(event, instance);
  if (event->value != 0) return 0;
  RuntimeSettings* runtime = RuntimePartOf(instance, settings);
  PrinterSettings* printer = PrinterPartOf(instance, settings);
  // Flips between 0 and 1 with each click, so the field changes every time and its value by itself
  // says nothing about the dialog.
  runtime->LimitationSettings = runtime->LimitationSettings ? 0 : 1;
  LimitationData data(instance, settings);
  DWORD limitation = data.ReadOrZero(kLimitationFlag);
  DWORD noEditor = data.ReadOrZero(kLimitationFlagNoEditor);
  // The indices come from two values: job type, duplex and tray from LimitationFlag, and layout,
  // paper mode and media from LimitationFlagNoEditor. They must be set before the labels below,
  // which are chosen by them.
  printer->JobTypeIndexDummy = static_cast<LONG>(LimitationData::Field(limitation, kJobTypeBits));
  printer->DuplexIndexDummy = static_cast<LONG>(LimitationData::Field(limitation, kDuplexBits));
  printer->Tray1IndexDummy = static_cast<LONG>(LimitationData::Field(limitation, kTrayBits));
  printer->LayOutIndexDummy = static_cast<LONG>(LimitationData::Field(noEditor, kLayoutBits));
  printer->PaperModeIndexDummy = static_cast<LONG>(LimitationData::Field(noEditor, kPaperModeBits));
  printer->MediaType1IndexDummy = static_cast<LONG>(LimitationData::Field(noEditor, kMediaBits));
  // The duplex lock has a printer value of its own, which LimitationDialogItem writes back when
  // the dialog ends with OK.
  printer->LockDuplexLabel = static_cast<LONG>(data.ReadOrZero(kLockDuplex));
  WriteLabel(instance, printer, &printer->LockJobType,
             {JobTypeLabel(printer->JobTypeIndexDummy, printer)});
  WriteLabel(instance, printer, &printer->LockLayout, {7657});
  // One label of three lines: WriteLabel puts a line break between the texts.
  WriteLabel(instance, printer, &printer->LockDuplex, {7663, 7664, 7665});
  WriteLabel(instance, printer, &printer->LockPaperMode, {7667});
  WriteLabel(instance, printer, &printer->LockInputTray,
             {InputTrayLabel(printer->Tray1IndexDummy, printer)});
  WriteLabel(instance, printer, &printer->LockType,
             {MediaTypeLabel(printer->MediaType1IndexDummy)});
  event->result = 1;
  return 1;
}

// Takes over the boxes only on OK. Any other way of closing the dialog is still reported as
// handled, but changes and writes nothing.
LONG_PTR LimitationDialogItem(UIHostEvent* event, DriverInstance* instance,
                              CompleteDevmode* settings) {
  if (event->code != UIEV_QUERYFILL) return 0;
  if (event->value == kDialogOk) {
    PrinterSettings* printer = PrinterPartOf(instance, settings);
    // Goes before the write, because it brings LockDuplexLabel to exactly 0 or 1 and that value is
    // then stored for the printer.
    TakeLimitationDialogLocks(settings, printer);
    LimitationData(instance, settings)
        .Write(kLockDuplex, static_cast<DWORD>(printer->LockDuplexLabel));
    printer->LimitationDialogFlag = printer->LimitationDialogFlag ? 0 : 1;
  }
  event->result = 1;
  return 1;
}

LONG_PTR AuthenticationBoxItem(UIHostEvent* event, DriverInstance* instance,
                               CompleteDevmode* settings) {
  if (event->code != UIEV_CHANGED) return DefaultControlHandling(event, instance);
  PrinterSettings* printer = PrinterPartOf(instance, settings);
  // The new state comes from flipping the stored one, not from the event, so the handler must run
  // once for each click.
  printer->AuthName = printer->AuthName ? 0 : 1;
  printer->AuthFlag = printer->AuthFlag ? 0 : 1;
  bool editor = IsLockEditorRunning(instance, settings) != FALSE;
  RuntimePartOf(instance, settings)->LimitationSettingsFlag = editor ? 1 : 0;
  // The locks on shared saving need authentication and those on the user code need its absence, so
  // each change releases one pair and may restore the other. Releases are done in the editor too,
  // restores only outside it.
  if (printer->AuthName == 0) {
    ReleaseLock(printer->LockSaveDocP, printer->LockSaveDocPFlag);
    ReleaseLock(printer->LockSaveNormalP, printer->LockSaveNormalPFlag);
    if (!editor) {
      RestoreLock(printer->LockUserCode, printer->LockUserCodeFlag);
      RestoreLock(printer->LockUserCodeDetails, printer->LockUserCodeDetailsFlag);
    }
  } else {
    if (!editor) {
      RestoreLock(printer->LockSaveDocP, printer->LockSaveDocPFlag);
      RestoreLock(printer->LockSaveNormalP, printer->LockSaveNormalPFlag);
    }
    ReleaseLock(printer->LockUserCode, printer->LockUserCodeFlag);
    ReleaseLock(printer->LockUserCodeDetails, printer->LockUserCodeDetailsFlag);
  }
  // Comes after AuthName has been flipped, since the step works from the new value.
  JobTypeLockStep(LimitationData(instance, settings), printer, editor, printer->AuthName);
  event->result = -1;
  return 1;
}

LONG_PTR AdvancedDefaultsItem(UIHostEvent* event, DriverInstance* instance,
                              CompleteDevmode* settings) {
  if (event->code != UIEV_CHANGED) return DefaultControlHandling(event, instance);
  // The defaults go first: they may change AuthName, and the job-type lock below has to follow the
  // restored value.
  LONG_PTR restored = RestorePageDefaults(event, instance, settings, kAdvancedPage, TRUE);
  bool editor = IsLockEditorRunning(instance, settings) != FALSE;
  RuntimePartOf(instance, settings)->LimitationSettingsFlag = editor ? 1 : 0;
  PrinterSettings* printer = PrinterPartOf(instance, settings);
  if (settings->ShipRight == 0) printer->HWCollator = 1;
  JobTypeLockStep(LimitationData(instance, settings), printer, editor, printer->AuthName);
  return restored;
}

LONG_PTR TrayOptionItem(UIHostEvent* event, DriverInstance* instance, CompleteDevmode* settings) {
  const TrayOption* option = FindTrayOption(event->eventId);
  if (!option || event->code != UIEV_CHANGED) return DefaultControlHandling(event, instance);
  // Only a change with value 0 is taken as a click on the box.
  if (event->value != 0) return 0;
  bool editor = IsLockEditorRunning(instance, settings) != FALSE;
  RuntimeSettings* runtime = RuntimePartOf(instance, settings);
  runtime->LimitationSettingsFlag = editor ? 1 : 0;
  PrinterSettings* printer = PrinterPartOf(instance, settings);
  LimitationData data(instance, settings);
  DWORD lockedTray = LimitationData::Field(data.ReadOrZero(kLimitationFlag), kTrayBits);
  // The stored option still holds the state before the click, so 0 means that the option is being
  // ticked now.
  if (printer->*option->option == 0) {
    TickTrayOption(instance, settings, data, *option, editor, lockedTray);
  } else {
    // Asked before anything changes: No keeps the option, its lock, the trays' papers and the
    // lists as they were.
    if (ServesEntries(instance, settings, *option)) {
      if (ShowItemMessage(instance, event, 7862, MB_YESNO | MB_ICONQUESTION) != IDYES) {
        // On screen the box is already unticked by the click. After No it is ticked again to match
        // the option, which has not been changed.
        if (event->window) SendMessageW(event->window, BM_SETCHECK, BST_CHECKED, 0);
        return 1;
      }
      RemoveServedEntries(instance, settings, *option);
    }
    printer->*option->option = 0;
    ReleaseTrayLock(printer, *option, editor, lockedTray);
  }
  // Reset on both paths, as ticking and unticking both change which trays exist. The refusal above
  // returns earlier and leaves the two fields alone.
  runtime->DefinedTraysList = 0;
  runtime->UserDefList = 0;
  event->result = -1;
  return 1;
}

LONG_PTR AccessoriesDefaultsItem(UIHostEvent* event, DriverInstance* instance,
                                 CompleteDevmode* settings) {
  if (event->code != UIEV_CHANGED) return 0;
  // Has to come first: the loop below looks at the options as the defaults left them.
  LONG_PTR restored = RestorePageDefaults(event, instance, settings, kAccessoriesPage, TRUE);
  bool editor = IsLockEditorRunning(instance, settings) != FALSE;
  PrinterSettings* printer = PrinterPartOf(instance, settings);
  LimitationData data(instance, settings);
  DWORD lockedTray = LimitationData::Field(data.ReadOrZero(kLimitationFlag), kTrayBits);
  bool removed = false;
  // Brings the locks in line with each option in turn. With both large-capacity trays off and a
  // lock on tray 5, the first row moves the lock into its flag, and the second finds it already 0
  // and clears its own flag.
  for (const TrayOption& option : kTrayOptions) {
    if (printer->*option.option) {
      if (editor) {
        RestoreEditorTrayLock(printer, option, lockedTray);
        continue;
      }
      if (LastValueHoldsCode(data, option))
        printer->Tray1IndexDummyNoEditor = RememberedTray(data, printer->*option.noEditorFlag == 1);
      // Must follow the reading of the remembered tray above, which depends on the flag cleared
      // here.
      if (printer->LockPaperModeLabel == 0 && printer->*option.noEditorFlag == 1) {
        printer->*option.noEditorFlag = 0;
        printer->LockPaperModeLabel = 1;
      }
    } else {
      // No question is asked here, unlike when a single option is unticked. The user is told
      // afterwards.
      removed |= RemoveServedEntries(instance, settings, option);
      ReleaseTrayLock(printer, option, editor, lockedTray);
    }
  }
  if (!printer->Opt2trayInterposer) {
    // The interposer's two chapter trays.
    for (int tray : {7, 8}) removed |= RemoveChapterTrayEntries(instance, settings, tray) != 0;
  }
  // Shown once for all the options together, and only if some entry was really removed.
  if (removed) ShowBalloonMessageAt(instance, event, 7861);
  return restored;
}
