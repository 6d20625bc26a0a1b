// The item handlers of the job settings: job type, duplex, staple, sets per copy and the
// defaults of the settings page; resolution and the defaults of the quality page; the user code
// page; the job-detail, custom paper, authentication and network key dialogs; the encryption box.
#include <windows.h>

#include <algorithm>

#include "printerui/duplex-lock-private.h"
#include "printerui/items/item-handler-internal.h"
#include "printerui/printerui-private.h"
#include "settings/instance.h"
#include "settings/settings.h"
#include "shared/spinner-messages.h"

namespace {

// Job types.
constexpr LONG kJobTypeSample = 1;
constexpr LONG kJobTypeLocked = 2;
constexpr LONG kJobTypeHold = 3;
constexpr LONG kJobTypeStored = 4;
constexpr LONG kJobTypeStoredShared = 5;
constexpr LONG kJobTypeStoreAndPrint = 6;
constexpr LONG kJobTypeFilebay = 8;

// The notification codes the UI core passes as a change's value.
constexpr LONG_PTR kSelectionChanged = 1;
// These equal EN_CHANGE and EN_UPDATE of the Windows edit control. SetsPerCopyItem acts on the
// first, UserCodeItem on the second.
constexpr LONG_PTR kTextChanged = 768;
constexpr LONG_PTR kTextUpdated = 1024;
// A dialog's end: its page event with code 7 and value 1 (OK) or 2 (Cancel).
constexpr LONG_PTR kDialogOk = 1;

constexpr LONG_PTR kSetupPage = 1000;
constexpr LONG_PTR kQualityPage = 3000;

// The text of an edit box, at most `chars` - 1 characters.
void BoxText(HWND box, LPWSTR text, int chars) {
  // The buffer is ended before the box is tested, so a null box yields an empty text. `chars` must
  // therefore be at least 1.
  text[0] = 0;
  if (box) GetWindowTextW(box, text, chars);
}

// The control of a page or dialog definition whose value is the setting at `offset`.
HWND ControlOfValue(HWND page, const void* definition, SettingOffset offset) {
  const auto* page_definition = static_cast<const UIPageDefinition*>(definition);
  if (!page || !page_definition || !page_definition->controls) return nullptr;
  // The first record with the offset wins. Null comes back for a missing page or definition, for
  // an offset that no record has, and for a record whose control is not on the page, so callers
  // test the handle before they set the focus.
  for (LONG_PTR i = 0; i < page_definition->controlCount; ++i) {
    const UIControlRecord& record = page_definition->controls[i];
    if (record.iValueOffset == offset) return GetDlgItem(page, static_cast<int>(record.iCtrlId));
  }
  return nullptr;
}

// These are the four flags that JobDetailsDialogItem tests after CheckJobEntryFields. A flag added
// to those tests has to be cleared here as well, or it outlives its message.
void ClearJobEntryFlags(RuntimeSettings* runtime) {
  runtime->InvalidUserID = 0;
  runtime->InvalidSecurePassword = 0;
  runtime->InvalidFileName = 0;
  runtime->InvalidOwnerID = 0;
}

void Focus(HWND page, int controlId) {
  if (HWND control = GetDlgItem(page, controlId)) SetFocus(control);
}

// The sets per copy within 1 .. the copies (the spinner's range), the box's text and the spinner
// brought in line.
void ShowSetsPerCopy(HWND box, CompleteDevmode* settings, bool rewrite) {
  // Copies below 1 count as 1, because std::clamp needs a lower bound that is not above the upper
  // one. With iCopies 0 and PerSet 5, copies becomes 1 and PerSet ends as 1.
  LONG copies = std::max<LONG>(settings->iCopies, 1);
  settings->PerSet = std::clamp<LONG>(settings->PerSet, 1, copies);
  if (rewrite && box) {
    WCHAR text[16];
    wsprintfW(text, u"%d", settings->PerSet);
    SetWindowTextW(box, text);
  }
  // The spinner is found by its id, which must be the box's id plus 1 on the same parent. Without
  // such a control only the setting and the text are brought in line.
  HWND spinner = box ? GetDlgItem(GetParent(box), GetDlgCtrlID(box) + 1) : nullptr;
  if (!spinner) return;
  SendMessageW(spinner, kSpinnerSetNumberAndRange, static_cast<WPARAM>(settings->PerSet),
               SpinnerRange(1, copies));
  SendMessageW(spinner, kSpinnerSetDecimals, 0, 1);
}

// The number in a box of at most 15 characters; 0 for an empty or invalid text.
DWORD BoxNumber(HWND box) {
  WCHAR text[16];
  BoxText(box, text, 16);
  // Starts at 0, the number that callers get when ParseDigitString finds nothing to store.
  DWORD number = 0;
  ParseDigitString(&number, text);
  return number;
}

// Keeps a large number from turning negative in the cast. 3000000000 becomes 2147483647, which
// SetsPerCopyItem then cuts to the copies; a plain cast would give -1294967296, which would end as
// 1 set instead.
LONG ClampToLong(DWORD number) { return number > 0x7FFFFFFF ? 0x7FFFFFFF : LONG(number); }

// The password box and the file name box of the job-detail dialog of a job type.
int PasswordBox(LONG jobType) {
  // Job types without a case, hold among them, use box 14510. FileNameBox differs here: it has a
  // case for hold and leaves locked to its default, so a new job type needs a look at both
  // switches.
  switch (jobType) {
    case kJobTypeLocked:
      return 4507;
    case kJobTypeStored:
      return 11510;
    case kJobTypeStoredShared:
      return 12510;
    case kJobTypeStoreAndPrint:
      return 13510;
    case kJobTypeFilebay:
      return 6510;
    default:
      return 14510;
  }
}
int FileNameBox(LONG jobType) {
  switch (jobType) {
    case kJobTypeHold:
      return 10507;
    case kJobTypeStored:
      return 11507;
    case kJobTypeStoredShared:
      return 12507;
    case kJobTypeStoreAndPrint:
      return 13507;
    case kJobTypeFilebay:
      return 6507;
    default:
      return 14507;
  }
}
constexpr int kOwnerIdBox = 6514;

// The authentication dialog's boxes and the network key dialog's.
constexpr int kAuthPasswordBox = 8506;
constexpr int kAuthConfirmBox = 8508;
constexpr int kNetworkKeyBox = 9502;
constexpr int kNetworkKeyConfirmBox = 9504;

// A text of the runtime part into a local copy, wiped by its destructor.
struct SecretText {
  // Starts zeroed, so the text is empty until something is read into it. The destructor wipes the
  // whole array on each way out of the scope, not just the characters in use.
  WCHAR text[kAnswerTextChars] = {};
  ~SecretText() { ZeroSecret(text, sizeof text); }
};

// The printer's job-control value into a text area of the runtime part, cut to the area; a value
// that is missing leaves the area as it is.
void LoadJobControlText(RuntimeSettings* runtime, AnswerArea area, DWORD valueId,
                        LPCWSTR printerName) {
  SecretText value;
  // The area's size is in bytes and the read wants characters. An area passed here may hold at
  // most kAnswerTextChars characters, because the value is read into a local buffer of that
  // length.
  size_t chars = area.bytes / sizeof(WCHAR);
  if (GetJobControlValue(value.text, chars, valueId, printerName))
    WriteAnswerText(runtime, area, value.text);
}

// The way back from LoadJobControlText: the text goes from the runtime part through a local copy
// to the printer's job-control value. The copy is wiped when the function returns.
void StoreJobControlText(const RuntimeSettings* runtime, AnswerArea area, DWORD valueId,
                         LPCWSTR printerName) {
  SecretText value;
  ReadAnswerText(runtime, area, value.text, kAnswerTextChars);
  SetJobControlValue(value.text, valueId, printerName);
}

}  // namespace

LONG SelectedEntry(HWND control) {
  // The window class decides between the CB_ and LB_ messages, whose numbers differ. The
  // comparison ignores case, and a class other than ComboBox is treated as a list box.
  WCHAR className[16] = {};
  GetClassNameW(control, className, 16);
  bool combo = lstrcmpiW(className, u"ComboBox") == 0;
  LRESULT selection = SendMessageW(control, combo ? CB_GETCURSEL : LB_GETCURSEL, 0, 0);
  if (selection < 0) return -1;
  LRESULT data = SendMessageW(control, combo ? CB_GETITEMDATA : LB_GETITEMDATA,
                              static_cast<WPARAM>(selection), 0);
  // -1 is also what both messages return on an error, so it is passed on before the mask could
  // turn it into 65535. Other data gives 0 to 65535, for example 0x00030005 gives 5, so a negative
  // result can only mean that there is no entry.
  return data == -1 ? -1 : static_cast<LONG>(data & 0xFFFF);
}

void LoadNetworkKey(const DriverInstance* instance, CompleteDevmode* settings) {
  WCHAR printerName[kPrinterNameChars];
  if (RecordPrinterName(instance, settings, printerName))
    LoadJobControlText(RuntimePartOf(instance, settings), kAuthNetkeyArea, kJobControlNetworkKey,
                       printerName);
}

LONG_PTR JobTypeItem(UIHostEvent* event, DriverInstance* instance, CompleteDevmode* settings) {
  if (event->code == UIEV_CHANGED) {
    if (event->value != kSelectionChanged) return 0;
    LONG entry = SelectedEntry(event->window);
    // Without a selection the job type stays as it is, but the event is still taken.
    if (entry >= 0) {
      settings->JobType = entry;
      // Has to follow the store, so that the lock step works from the new job type.
      JobTypeDuplexLockStep(instance, settings);
    }
    event->result = 1;
    return 1;
  }
  if (event->code == UIEV_QUERYFILL) {
    // This branch only brings the settings in line. It falls through to return 0, so the event
    // itself stays untaken.
    CheckJobEntryFields(settings, RuntimePartOf(instance, settings));
    if (settings->JobType == kJobTypeSample || settings->JobType == kJobTypeFilebay)
      settings->IgnoreAppCollate = 1;
    if (settings->JobType == kJobTypeFilebay) settings->iPaperMode = 0;
  }
  return 0;
}

LONG_PTR DuplexItem(UIHostEvent* event, DriverInstance* instance, CompleteDevmode* settings) {
  if (event->code != UIEV_CHANGED) return 0;
  LONG entry = SelectedEntry(event->window);
  if (entry >= 0) settings->Duplex = entry;
  event->result = 1;
  // Tests the setting after the store, so the outcome depends on the duplex value now in force,
  // even when the list had no selection. With Duplex 0 and an outer mode of 1 both Cover2 fields
  // go to 0 together; with another outer mode they stay.
  if (settings->Duplex == 0 && settings->Cover2_PrintModeOuter == 1) {
    settings->Cover2_PrintMode = 0;
    settings->Cover2_PrintModeOuter = 0;
    return 1;
  }
  return 0;
}

LONG_PTR StapleItem(UIHostEvent* event, DriverInstance* instance, CompleteDevmode* settings) {
  if (event->code == UIEV_CHANGED) {
    LONG entry = SelectedEntry(event->window);
    if (entry >= 0) settings->iStaple = entry;
    // The flag is set here and not cleared: going from a staple position back to 0 leaves
    // IgnoreAppCollate at 1.
    if (settings->iStaple != 0) settings->IgnoreAppCollate = 1;
    event->result = 1;
  } else if (event->code == UIEV_QUERYFILL) {
    // Repeats the rule for a staple value that was set by some other way than this control's
    // change event.
    if (settings->iStaple != 0) settings->IgnoreAppCollate = 1;
  }
  return 0;
}

LONG_PTR SetsPerCopyItem(UIHostEvent* event, DriverInstance* instance, CompleteDevmode* settings) {
  switch (event->code) {
    case UIEV_FILL: {
      DWORD number = BoxNumber(event->window);
      // The text is rewritten only when it differs from the setting or the setting is out of
      // range. With PerSet 7, iCopies 5 and "7" in the box the number matches, but 7 is above 5,
      // so the setting and the text both become 5.
      bool rewrite = DWORD(settings->PerSet) != number || settings->PerSet > settings->iCopies ||
                     settings->PerSet < 1;
      ShowSetsPerCopy(event->window, settings, rewrite);
      return 1;
    }
    case UIEV_CHANGED:
      if (event->value != kTextChanged) break;
      // Only the upper limit is applied here; ShowSetsPerCopy adds the lower one. An emptied box
      // reads as 0 and is stored as 1. The false argument skips the rewrite of the text, which
      // would otherwise replace what the user is typing and raise another change notification.
      settings->PerSet = std::min(ClampToLong(BoxNumber(event->window)), settings->iCopies);
      ShowSetsPerCopy(event->window, settings, false);
      event->result = 1;
      return 1;
    case UIEV_QUERYFILL:
      event->result = 1;
      return 1;
  }
  // Other codes, and changes with a value other than kTextChanged, go to the UI core's default
  // handling.
  return ForwardItemEvent(event, instance);
}

LONG_PTR SetupDefaultsItem(UIHostEvent* event, DriverInstance* instance,
                           CompleteDevmode* settings) {
  if (event->code != UIEV_CHANGED) return 0;
  // Must come first: the steps below correct the values that it restores. Its return value is also
  // the handler's.
  LONG_PTR restored = RestorePageDefaults(event, instance, settings, kSetupPage, TRUE);
  const PrinterSettings* printer = PrinterPartOf(instance, settings);
  if (printer->HWCollator &&
      (settings->JobType == kJobTypeSample || settings->JobType == kJobTypeFilebay ||
       settings->iStaple != 0 || settings->iPunch != 0 ||
       (settings->iPaperMode >= 1 && settings->iPaperMode <= 9)))
    settings->IgnoreAppCollate = 1;
  // A lock counts only when its index is above 0 as well. Both forced values are set before the
  // lock step and the layout check below, which may override them.
  if (printer->DuplexIndexDummy > 0 && printer->LockDuplexLabel == 1) settings->Duplex = 1;
  if (printer->LayOutIndexDummy > 0 && printer->LockLayoutLabel == 1) settings->iMultiImage = 1;
  RestoredDefaultsDuplexLockStep(instance, settings);
  // Runs last because it wins over the layout lock. With a locked layout and fZoom 1, iMultiImage
  // is first set to 1 and then ends as 0, along with the page layout and the border.
  if (settings->Duplex == 3 || settings->fZoom == 1 || settings->fPrintOn == 1 ||
      (settings->iPaperMode >= 5 && settings->iPaperMode <= 9)) {
    settings->iMultiImage = 0;
    settings->iPageLayout = 0;
    settings->guiBorderType = 0;
  }
  // Asks for a page refresh, since settings of several controls may have changed.
  event->result = -1;
  return restored;
}

LONG_PTR ResolutionItem(UIHostEvent* event, DriverInstance* instance, CompleteDevmode* settings) {
  constexpr UINT kResolutionTexts[] = {7505, 7506};
  constexpr int kEdgeSmoothingFirst = 3010;
  constexpr int kEdgeSmoothingLast = 3011;
  switch (event->code) {
    case UIEV_FILL: {
      HWND list = event->window;
      // Read before CB_RESETCONTENT, which drops the selection. The old position is needed below
      // to tell whether the resolution has changed since the last fill.
      LRESULT old = SendMessageW(list, CB_GETCURSEL, 0, 0);
      SendMessageW(list, CB_RESETCONTENT, 0, 0);
      for (UINT id : kResolutionTexts) {
        WCHAR text[64] = {};
        if (instance->languageModule) LoadStringW(instance->languageModule, id, text, 64);
        LRESULT item = SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
        if (item >= 0)
          SendMessageW(list, CB_SETITEMDATA, static_cast<WPARAM>(item),
                       static_cast<LPARAM>(&id - kResolutionTexts));
      }
      // The list still showed entry 1 while the setting is already 0, so the change came from
      // elsewhere. Edge smoothing is then reset, as the change event does for resolution 0, and
      // the radio buttons are set here to match.
      if (old == 1 && settings->iResolution == 0) {
        CheckRadioButton(GetParent(list), kEdgeSmoothingFirst, kEdgeSmoothingLast,
                         kEdgeSmoothingFirst);
        settings->iETech = 0;
      }
      // CB_SETCURSEL returns CB_ERR for an index outside the list and also for -1, which clears
      // the selection. Both cases fall back to entry 1, so the setting is a valid position after a
      // fill.
      if (SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(settings->iResolution), 0) ==
          CB_ERR) {
        settings->iResolution = 1;
        SendMessageW(list, CB_SETCURSEL, 1, 0);
      }
      return 1;
    }
    case UIEV_CHANGED: {
      if (event->value != kSelectionChanged) return 0;
      LRESULT selection = SendMessageW(event->window, CB_GETCURSEL, 0, 0);
      // The list position itself is the setting, so the order of kResolutionTexts is the order of
      // the iResolution values.
      if (selection >= 0) settings->iResolution = static_cast<LONG>(selection);
      if (settings->iResolution == 0) settings->iETech = 0;
      event->result = 1;
      return 1;
    }
    case UIEV_QUERYFILL:
      event->result = 1;
      return 1;
    case UIEV_DEFAULT:
      // -1 is a marker that the next fill resolves: CB_SETCURSEL with -1 gives CB_ERR, and the
      // setting becomes 1. The return of 0 leaves the event untaken.
      settings->iResolution = -1;
      return 0;
  }
  return ForwardItemEvent(event, instance);
}

LONG_PTR QualityDefaultsItem(UIHostEvent* event, DriverInstance* instance,
                             CompleteDevmode* settings) {
  if (event->code != UIEV_CHANGED) return 0;
  return RestorePageDefaults(event, instance, settings, kQualityPage, TRUE);
}

LONG_PTR UserCodePageItem(UIHostEvent* event, DriverInstance* instance, CompleteDevmode* settings) {
  if (event->code != UIEV_INIT) return 0;
  WCHAR printerName[kPrinterNameChars];
  // Without a printer name there is nothing to look the values up by, and the name and password in
  // the runtime part stay as they are.
  if (RecordPrinterName(instance, settings, printerName)) {
    RuntimeSettings* runtime = RuntimePartOf(instance, settings);
    LoadJobControlText(runtime, kAuthLogNameArea, kJobControlUserName, printerName);
    LoadJobControlText(runtime, kAuthPasswordArea, kJobControlPassword, printerName);
  }
  // The refresh lets the page show the values just loaded into the runtime part.
  event->result = -1;
  return 1;
}

LONG_PTR UserCodeItem(UIHostEvent* event, DriverInstance* instance, CompleteDevmode* settings) {
  if (event->code != UIEV_CHANGED || event->value != kTextUpdated) return 0;
  SecretText code;
  // BoxText counts the terminator, so the added 1 lets it read as many characters as the area
  // holds.
  BoxText(event->window, code.text, kUserCodeArea.bytes / sizeof(WCHAR) + 1);
  // Cuts the code to 8 characters before it is stored and checked, so the check judges the same
  // text that is kept: "123456789" is stored and checked as "12345678".
  code.text[8] = 0;
  WriteAnswerText(settings, kUserCodeArea, code.text);
  // An invalid code is stored all the same and only flagged here.
  RuntimePartOf(instance, settings)->InvalidUserCode = IsValidUserCode(code.text) ? 0 : 1;
  event->result = 1;
  return 1;
}

LONG_PTR JobDetailsDialogItem(UIHostEvent* event, DriverInstance* instance,
                              CompleteDevmode* settings) {
  if (event->code != UIEV_QUERYFILL) return 0;
  if (event->value == kDialogOk) {
    RuntimeSettings* runtime = RuntimePartOf(instance, settings);
    // Sets the flags tested below, so it must run before them. Cancel skips the whole block and is
    // accepted without a check.
    CheckJobEntryFields(settings, runtime);
    HWND dialog = event->window;
    LONG jobType = settings->JobType;
    UINT message = 0;
    HWND box = nullptr;
    // The order of the tests decides which finding is told: one message per OK, with the user ID
    // first. Its box is looked up through the dialog's own definition, while the other boxes have
    // fixed ids.
    if (runtime->InvalidUserID) {
      message = 7849;
      box = ControlOfValue(dialog, event->controlRecord, DEVMODE_SETTING(UserID));
    } else if (runtime->InvalidSecurePassword) {
      message = 7852;
      box = GetDlgItem(dialog, PasswordBox(jobType));
    } else if (runtime->InvalidFileName) {
      message = 7853;
      box = GetDlgItem(dialog, FileNameBox(jobType));
    } else if (runtime->InvalidOwnerID) {
      message = 7850;
      box = GetDlgItem(dialog, kOwnerIdBox);
    }
    if (message) {
      ShowBalloonMessageAt(instance, event, message);
      // Has to follow the message, which gives the focus back to the event's control when it
      // closes.
      if (box) SetFocus(box);
      // The flags are this OK's findings, told now: the sheet's checks after each change read
      // them too, and would tell them again at every key typed into the box until the next OK.
      ClearJobEntryFlags(runtime);
      // Refuses the OK, so that the entry can be corrected.
      event->result = 0;
      return 1;
    }
  }
  event->result = 1;
  return 1;
}

LONG_PTR CustomPaperDialogItem(UIHostEvent* event, DriverInstance* instance,
                               CompleteDevmode* settings) {
  constexpr LONG kCustomPaper = 18;
  if (event->code != UIEV_QUERYFILL) return 0;
  // Cancel is accepted as well but leaves the paper size chosen before.
  if (event->value == kDialogOk) settings->iPaperSize = kCustomPaper;
  event->result = 1;
  return 1;
}

LONG_PTR AuthenticationDialogItem(UIHostEvent* event, DriverInstance* instance,
                                  CompleteDevmode* settings) {
  if (event->code != UIEV_QUERYFILL) return 0;
  // Set in advance for Cancel and for a successful OK, which both return early. The branches that
  // show a message run on to the end, where the result is put back to 0.
  event->result = 1;
  if (event->value != kDialogOk) return 1;
  RuntimeSettings* runtime = RuntimePartOf(instance, settings);
  // No rule computes it: cleared, so that no stale value decides.
  runtime->InvalidAuthPassW = 0;
  // Must run before the tests, which read the flags of the runtime part and not the boxes.
  CheckLoginFields(runtime);
  HWND dialog = event->window;
  if (runtime->InvalidLogName) {
    ShowBalloonMessageAt(instance, event, 7845);
    if (HWND box = ControlOfValue(dialog, event->controlRecord, RUNTIME_SETTING(AuthLogName)))
      SetFocus(box);
  } else if (runtime->InvalidAuthPassW) {
    ShowBalloonMessageAt(instance, event, 7846);
    Focus(dialog, kAuthPasswordBox);
  } else if (runtime->PasswordConfirmpass) {
    // The name and password reach the printer's job-control values only here, after the checks
    // have passed; a refused OK or a Cancel writes neither.
    WCHAR printerName[kPrinterNameChars];
    if (RecordPrinterName(instance, settings, printerName)) {
      StoreJobControlText(runtime, kAuthLogNameArea, kJobControlUserName, printerName);
      StoreJobControlText(runtime, kAuthPasswordArea, kJobControlPassword, printerName);
    }
    // Flips with each accepted OK, from 0 to 1 and from a nonzero value to 0, so it does not tell
    // whether a login has been entered.
    settings->AuthFlagDoc = settings->AuthFlagDoc ? 0 : 1;
    return 1;
  } else {
    ShowBalloonMessageAt(instance, event, 7860);
    Focus(dialog, kAuthConfirmBox);
  }
  event->result = 0;
  return 1;
}

LONG_PTR NetworkKeyDialogItem(UIHostEvent* event, DriverInstance* instance,
                              CompleteDevmode* settings) {
  RuntimeSettings* runtime = RuntimePartOf(instance, settings);
  WCHAR printerName[kPrinterNameChars];
  if (event->code == UIEV_INIT) {
    // Fetches the stored key into the runtime part when the dialog opens. The event is left
    // untaken.
    LoadNetworkKey(instance, settings);
    return 0;
  }
  if (event->code != UIEV_QUERYFILL) return 0;
  event->result = 1;
  if (event->value != kDialogOk) return 1;
  CheckNetworkKeyFields(runtime);
  HWND dialog = event->window;
  // Validity is tested before the confirmation, so a key that fails both gets message 7858 and the
  // focus goes to the key box.
  if (runtime->InvalidNetworkkey) {
    ShowBalloonMessageAt(instance, event, 7858);
    Focus(dialog, kNetworkKeyBox);
  } else if (runtime->NetworkkeyConfirmpass) {
    if (RecordPrinterName(instance, settings, printerName))
      StoreJobControlText(runtime, kAuthNetkeyArea, kJobControlNetworkKey, printerName);
    PrinterSettings* printer = PrinterPartOf(instance, settings);
    // This is the printer part's flag, which EncryptionItem flips too. The authentication dialog
    // flips AuthFlagDoc in the settings instead.
    printer->AuthFlag = printer->AuthFlag ? 0 : 1;
    return 1;
  } else {
    ShowBalloonMessageAt(instance, event, 7859);
    Focus(dialog, kNetworkKeyConfirmBox);
  }
  event->result = 0;
  return 1;
}

LONG_PTR EncryptionItem(UIHostEvent* event, DriverInstance* instance, CompleteDevmode* settings) {
  if (event->code != UIEV_CHANGED) return 0;
  PrinterSettings* printer = PrinterPartOf(instance, settings);
  // Both flags are flipped from their own old values, not set from the box, so the handler must
  // run exactly once per click. If they differ beforehand they still differ afterwards: 1 and 0
  // become 0 and 1.
  printer->Authenticate = printer->Authenticate ? 0 : 1;
  printer->AuthFlag = printer->AuthFlag ? 0 : 1;
  event->result = -1;
  return 1;
}

LONG_PTR TabPositionItem(UIHostEvent* event, DriverInstance* instance, CompleteDevmode* settings) {
  // Only value 0, the code of a button click, is let through. Another notification of the same box
  // would flip the position a second time.
  if (event->code != UIEV_CHANGED || event->value != 0) return 0;
  settings->TabPosition = settings->TabPosition == 1 ? 0 : 1;
  // Position 1 forces the shift to 1. Going back to position 0 leaves the shift as it is.
  if (settings->TabPosition == 1) settings->TabstockShift = 1;
  event->result = 1;
  return 1;
}
