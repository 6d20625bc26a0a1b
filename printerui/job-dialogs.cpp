// The print-time job dialogs: at the start of a document, the details the chosen job type needs
// (user ID, password, file name, owner name) and the access user code are asked when the
// printer's switches say so, and the answers go back into the job's settings on the device. A
// cancelled dialog marks the job cancelled; the graphics side then sends the job's cancel mark.
// Every run keeps its own state (the settings edited, the cancel flag, the help file), the
// dialogs' init parameter, so that two printing threads never share an answer.
#include <windows.h>

#include <cstring>

#include "printerui/document-events-private.h"
#include "printerui/printerui-private.h"

namespace {

// The runtime value that gives a job no dialogs.
constexpr LONG kJobFinishNoDialogs = 2;

// The job types whose stored dialog has the shared caption.
constexpr LONG kJobTypeStoredShared = 5;
// InitDialog compares JobType with both shared types, 5 and 7, to pick the caption. In
// kJobTypeDialogs type 5 opens the same row as type 4, and type 7 the same row as type 6, so the
// caption is what tells each pair apart.
constexpr LONG kJobTypeStoreAndPrintShared = 7;

// The language module's texts of every dialog.
constexpr UINT kOkText = 7001;
constexpr UINT kCancelText = 7002;
constexpr UINT kHelpText = 7003;
constexpr WCHAR kMessageCaption[] = u"Message";
constexpr WCHAR kHelpFileName[] = u"Velmar.hlp";
// Room for a language module's text with its terminator: LoadStringW cuts a longer one to 255
// characters.
constexpr int kTextChars = 256;

struct StaticText {
  // Zero marks an unused entry: rows with fewer than eight texts leave the rest zeroed, and
  // InitDialog skips them.
  int control;
  UINT string;
};

// A field of the job's settings that a dialog edits.
struct EditField {
  // Zero marks an unused entry here too, which every loop over the fields must skip before it
  // touches `area` or calls `valid`, as both are zero there as well.
  int control;
  AnswerArea area;
  // The terminator is not counted, so a buffer for the text needs limit + 1 characters.
  int limit;  // characters
  // Called with the text read back from the settings, not with the edit control's own, and with
  // the job type because a check may depend on it.
  BOOL (*valid)(LPCWSTR text, LONG jobType);
  UINT message;  // shown when the text fails its check
};

// One dialog: template, caption (the shared caption for the shared job types), texts, fields in
// checking order, the Help button with its context, and the help map (control, context) pairs
// ended by {0, 0}.
struct JobDialog {
  DLGPROC procedure;
  int templateId;
  UINT caption;
  // Equal to `caption` in the rows that no shared job type reaches, so InitDialog needs no special
  // case for them.
  UINT sharedCaption;
  StaticText texts[8];
  EditField edits[4];
  int helpButton;
  DWORD helpContext;
  const DWORD* helpMap;
};

// The state of one run: the job's settings being edited and what the user did.
struct JobDialogRun {
  const JobDialog* dialog;
  // Borrowed from PrintTimeJobDialogs; the dialogs write into it directly, so a second dialog of
  // the same run sees what the first one stored.
  CompleteDevmode* settings;
  HMODULE language;
  // Starts false, is set by Cancel and cleared by an OK whose fields all pass. It outlives the
  // single dialog: the user code dialog is skipped once it is set.
  bool cancelled;
  WCHAR helpPath[MAX_PATH];
};

// Gives IsValidUserCode the two-parameter signature that EditField::valid needs; the job type
// plays no part in this check.
BOOL IsValidUserCodeOfJob(LPCWSTR text, LONG) { return IsValidUserCode(text); }

// Declared ahead of the table because each needs the other: kJobDialogs stores the procedures'
// addresses, and their bodies index kJobDialogs.
INT_PTR CALLBACK NormalPrintDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK SamplePrintDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK LockedPrintDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK HoldPrintDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK StoredPrintDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK StoreAndPrintDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK UserCodeDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK FilebayPrintDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The help maps: (control, context) pairs, the dialog itself first, ended by {0, 0}.
// clang-format off
constexpr DWORD kNormalHelp[] = {30100, 6900,  30101, 5810,  30102, 5810,  30103, 5810,
                                 30104, 5840,  0, 0};
constexpr DWORD kSampleHelp[] = {30200, 7000,  30201, 5880,  30202, 5880,  30203, 5880,
                                 30204, 5900,  0, 0};
constexpr DWORD kLockedHelp[] = {30300, 7100,  30301, 5920,  30302, 5920,  30303, 5920,
                                 30304, 5930,  30305, 5930,  30306, 5930,  30307, 5930,
                                 30308, 5930,  30309, 5960,  0, 0};
constexpr DWORD kHoldHelp[] = {30400, 7900,  30401, 6810,  30402, 6820,  30403, 6820,
                               30404, 6810,  30405, 6820,  30406, 6820,  30407, 6820,
                               30408, 6820,  30409, 6850,  0, 0};
// Serves both the stored and the store-and-print row, since both use template 30500 with the same
// control numbers.
constexpr DWORD kStoredHelp[] = {30500, 8400,  30501, 6910,  30502, 6910,  30503, 6910,
                                 30504, 6910,  30505, 6920,  30506, 6920,  30507, 6920,
                                 30508, 6920,  30509, 6930,  30510, 6930,  30511, 6930,
                                 30512, 6930,  30513, 6960,  0, 0};
constexpr DWORD kUserCodeHelp[] = {30600, 6700,  30601, 6290,  30602, 6290,  30603, 6290,
                                   30604, 6700,  0, 0};
constexpr DWORD kFilebayHelp[] = {30700, 7200,  30701, 6010,  30702, 6010,  30703, 6010,
                                  30704, 6010,  30705, 6020,  30706, 6020,  30707, 6020,
                                  30708, 6020,  30709, 6030,  30710, 6030,  30711, 6030,
                                  30712, 6030,  30713, 6040,  30714, 6040,  30715, 6040,
                                  30716, 6070,  0, 0};
// clang-format on

constexpr EditField UserIdField(int control) {
  // The three builders fix the settings area, length limit, check and message, so that the rows
  // using them differ in the control number alone. A user ID takes 8 characters and reports
  // failure with string 7849.
  return {control, kUserIdArea, 8, IsValidUserId, 7849};
}
constexpr EditField PasswordField(int control) {
  return {control, kSecurePasswordArea, 8, IsValidJobPassword, 7852};
}
constexpr EditField FileNameField(int control) {
  return {control, kFileNameArea, 16, IsValidJobFileName, 7853};
}

// The values are indexes into kJobDialogs, so both lists must keep the same order: kUserCodeRow is
// 6 and has to meet the seventh entry, the one with template 30600. A new row goes into both at
// the same place.
enum JobDialogRow {
  kNormalRow,
  kSampleRow,
  kLockedRow,
  kHoldRow,
  kStoredRow,
  kStoreAndPrintRow,
  kUserCodeRow,
  kFilebayRow,
};

// The order of a row's fields is the order in which Answer checks them. In the locked row the user
// ID (30302) comes before the password (30306), so with both wrong the user is told about the user
// ID first.
const JobDialog kJobDialogs[] = {
    {NormalPrintDlgProc,
     30100,
     7206,
     7206,
     {{30101, 7204}, {30103, 7205}},
     {UserIdField(30102)},
     30104,
     5840,
     kNormalHelp},
    {SamplePrintDlgProc,
     30200,
     7210,
     7210,
     {{30201, 7204}, {30203, 7205}},
     {UserIdField(30202)},
     30204,
     5900,
     kSampleHelp},
    {LockedPrintDlgProc,
     30300,
     7214,
     7214,
     {{30301, 7204}, {30303, 7205}, {30305, 7218}, {30307, 7219}},
     {UserIdField(30302), PasswordField(30306)},
     30309,
     5960,
     kLockedHelp},
    {HoldPrintDlgProc,
     30400,
     7228,
     7228,
     {{30401, 7204}, {30403, 7205}, {30405, 7232}, {30407, 7233}},
     {UserIdField(30402), FileNameField(30406)},
     30409,
     6850,
     kHoldHelp},
    {StoredPrintDlgProc,
     30500,
     7234,
     7235,
     {{30501, 7204}, {30503, 7205}, {30505, 7239}, {30507, 7240}, {30509, 7241}, {30511, 7242}},
     {UserIdField(30502), FileNameField(30506), PasswordField(30510)},
     30513,
     6960,
     kStoredHelp},
    {StoreAndPrintDlgProc,
     30500,
     7243,
     7244,
     {{30501, 7204}, {30503, 7205}, {30505, 7239}, {30507, 7240}, {30509, 7241}, {30511, 7242}},
     {UserIdField(30502), FileNameField(30506), PasswordField(30510)},
     30513,
     6960,
     kStoredHelp},
    {UserCodeDlgProc,
     30600,
     7826,
     7826,
     {{30601, 7827}, {30603, 7828}},
     {{30602, kUserCodeArea, 8, IsValidUserCodeOfJob, 7851}},
     30604,
     6700,
     kUserCodeHelp},
    {FilebayPrintDlgProc,
     30700,
     7220,
     7220,
     {{30702, 7204},
      {30704, 7205},
      {30706, 7224},
      {30708, 7225},
      {30709, 7218},
      {30711, 7219},
      {30713, 7226},
      {30715, 7227}},
     {UserIdField(30703),
      FileNameField(30707),
      PasswordField(30710),
      {30714, kOwnerIdArea, 16, IsValidOwnerId, 7850}},
     30716,
     6070,
     kFilebayHelp},
};

// Which job-type dialog a job shows, in the order the switches are tested.
struct JobTypeDialog {
  LONG jobType;
  // A pointer to the switch inside the settings, read with `->*`; the dialog is shown when that
  // switch is exactly 1.
  LONG CompleteDevmode::*shown;
  JobDialogRow row;
};
// Each job type occurs once, so at most one row applies to a job and the order does not change the
// outcome. A job type not listed here gets no job-type dialog, though it can still get the user
// code dialog.
constexpr JobTypeDialog kJobTypeDialogs[] = {
    {0, &CompleteDevmode::PopNormalDummy, kNormalRow},
    {1, &CompleteDevmode::PopSampleDummy, kSampleRow},
    {2, &CompleteDevmode::PopLockDummy, kLockedRow},
    {8, &CompleteDevmode::PopDocSevDummy, kFilebayRow},
    {3, &CompleteDevmode::PopPauseDummy, kHoldRow},
    {4, &CompleteDevmode::PopSaveDummy, kStoredRow},
    {5, &CompleteDevmode::PopSavePubDummy, kStoredRow},
    {6, &CompleteDevmode::PopSaveNormalDummy, kStoreAndPrintRow},
    {7, &CompleteDevmode::PopSaveNormalPDummy, kStoreAndPrintRow},
};

// Null until WM_INITDIALOG has stored the pointer, as Windows sends a dialog some messages, such
// as WM_SETFONT, before that one.
JobDialogRun* RunOf(HWND window) {
  return reinterpret_cast<JobDialogRun*>(GetWindowLongPtrW(window, DWLP_USER));
}

void SetLanguageText(HWND window, int control, HMODULE language, UINT string) {
  WCHAR text[kTextChars];
  // A string that the language module lacks leaves the text of the dialog template in place.
  if (LoadStringW(language, string, text, kTextChars) <= 0) return;
  // Control 0 stands for the dialog itself, whose caption is then set.
  if (control)
    SetDlgItemTextW(window, control, text);
  else
    SetWindowTextW(window, text);
}

// The test for a nonzero control keeps a command with identifier 0 from matching an unused entry.
const EditField* FindEdit(const JobDialog& dialog, int control) {
  for (const EditField& edit : dialog.edits)
    if (edit.control && edit.control == control) return &edit;
  return nullptr;
}

void InitDialog(HWND window, JobDialogRun* run) {
  const JobDialog& dialog = *run->dialog;
  LONG jobType = run->settings->JobType;
  bool shared = jobType == kJobTypeStoredShared || jobType == kJobTypeStoreAndPrintShared;
  SetLanguageText(window, 0, run->language, shared ? dialog.sharedCaption : dialog.caption);
  for (const StaticText& text : dialog.texts)
    if (text.control) SetLanguageText(window, text.control, run->language, text.string);
  SetLanguageText(window, IDOK, run->language, kOkText);
  SetLanguageText(window, IDCANCEL, run->language, kCancelText);
  SetLanguageText(window, dialog.helpButton, run->language, kHelpText);
  // Each edit starts with what the settings already hold, so an unchanged dialog can be confirmed
  // with OK.
  for (const EditField& edit : dialog.edits) {
    if (!edit.control) continue;
    WCHAR text[kAnswerTextChars];
    ReadAnswerText(run->settings, edit.area, text, kAnswerTextChars);
    SetDlgItemTextW(window, edit.control, text);
    // The same buffer carries passwords and user codes, so it is wiped before the stack space is
    // used again.
    ZeroSecret(text, sizeof text);
    // EM_LIMITTEXT restrains what the user types; it does not shorten the text just set.
    SendDlgItemMessageW(window, edit.control, EM_LIMITTEXT, edit.limit, 0);
  }
}

// OK: every field takes its edit's text; the first that fails its check is told and focused.
void Answer(HWND window, JobDialogRun* run) {
  const JobDialog& dialog = *run->dialog;
  // All fields are stored before any is checked, so a failure in the first one does not keep the
  // others' text from the settings.
  for (const EditField& edit : dialog.edits) {
    if (!edit.control) continue;
    WCHAR text[kAnswerTextChars] = {};
    // The count includes the terminator: a limit of 8 asks for 9 and yields up to 8 characters.
    // kAnswerTextChars must therefore be at least 17, for the fields limited to 16.
    GetDlgItemTextW(window, edit.control, text, edit.limit + 1);
    WriteAnswerText(run->settings, edit.area, text);
    ZeroSecret(text, sizeof text);
  }
  for (const EditField& edit : dialog.edits) {
    if (!edit.control) continue;
    WCHAR text[kAnswerTextChars];
    bool whole = ReadAnswerText(run->settings, edit.area, text, kAnswerTextChars);
    // A text that ReadAnswerText reports as not whole fails without its check being called.
    bool valid = whole && edit.valid(text, run->settings->JobType);
    ZeroSecret(text, sizeof text);
    if (valid) continue;
    // Zeroed first, so that a string missing from the language module gives an empty message, not
    // stack contents.
    WCHAR message[kTextChars] = {};
    LoadStringW(run->language, edit.message, message, kTextChars);
    MessageBoxW(nullptr, message, kMessageCaption, MB_OK);
    // The field's text selected, so that the user types it anew.
    SendMessageW(window, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(window, edit.control)),
                 TRUE);
    // Returning without EndDialog keeps the dialog open; fields after the failing one are checked
    // at a later OK.
    return;
  }
  run->cancelled = false;
  EndDialog(window, IDOK);
}

// The common body of the eight procedures. It returns TRUE for a message it handled and FALSE to
// leave it to the dialog manager, as a dialog procedure must.
INT_PTR JobDialogProc(const JobDialog& dialog, HWND window, UINT message, WPARAM wParam,
                      LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* run = reinterpret_cast<JobDialogRun*>(lParam);
    run->dialog = &dialog;
    // Stored before InitDialog runs, because setting an edit's text sends WM_COMMAND back to this
    // procedure, which then already finds its run.
    SetWindowLongPtrW(window, DWLP_USER, lParam);
    InitDialog(window, run);
    return TRUE;
  }
  JobDialogRun* run = RunOf(window);
  if (!run) return FALSE;
  switch (message) {
    case WM_COMMAND: {
      int control = LOWORD(wParam);
      // The notification code is not looked at, so whatever an edit reports, a focus change or a
      // keystroke, sets its limit again.
      if (const EditField* edit = FindEdit(dialog, control)) {
        SendDlgItemMessageW(window, control, EM_LIMITTEXT, edit->limit, 0);
        return TRUE;
      }
      if (control == IDOK) {
        Answer(window, run);
      } else if (control == IDCANCEL) {
        run->cancelled = true;
        EndDialog(window, IDCANCEL);
      } else if (control == dialog.helpButton) {
        WinHelpW(window, run->helpPath, HELP_CONTEXT, dialog.helpContext);
      } else {
        return FALSE;
      }
      return TRUE;
    }
    case WM_HELP: {
      const auto* help = reinterpret_cast<const HELPINFO*>(lParam);
      // WinHelpW looks up the identifier of this control in the map: in the locked dialog, control
      // 30306 leads to context 5930.
      HWND asked = help ? static_cast<HWND>(help->hItemHandle) : window;
      WinHelpW(asked, run->helpPath, HELP_WM_HELP, reinterpret_cast<ULONG_PTR>(dialog.helpMap));
      return TRUE;
    }
    case WM_CONTEXTMENU:
      // Here wParam is the window that was right-clicked, so the help menu concerns that control
      // and not the dialog.
      WinHelpW(reinterpret_cast<HWND>(wParam), run->helpPath, HELP_CONTEXTMENU,
               reinterpret_cast<ULONG_PTR>(dialog.helpMap));
      return TRUE;
    default:
      return FALSE;
  }
}

// A DLGPROC has no parameter to name a table row, so each dialog has its own procedure that binds
// one.
INT_PTR CALLBACK NormalPrintDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return JobDialogProc(kJobDialogs[kNormalRow], window, message, wParam, lParam);
}
INT_PTR CALLBACK SamplePrintDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return JobDialogProc(kJobDialogs[kSampleRow], window, message, wParam, lParam);
}
INT_PTR CALLBACK LockedPrintDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return JobDialogProc(kJobDialogs[kLockedRow], window, message, wParam, lParam);
}
INT_PTR CALLBACK HoldPrintDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return JobDialogProc(kJobDialogs[kHoldRow], window, message, wParam, lParam);
}
INT_PTR CALLBACK StoredPrintDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return JobDialogProc(kJobDialogs[kStoredRow], window, message, wParam, lParam);
}
INT_PTR CALLBACK StoreAndPrintDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return JobDialogProc(kJobDialogs[kStoreAndPrintRow], window, message, wParam, lParam);
}
INT_PTR CALLBACK UserCodeDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return JobDialogProc(kJobDialogs[kUserCodeRow], window, message, wParam, lParam);
}
INT_PTR CALLBACK FilebayPrintDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return JobDialogProc(kJobDialogs[kFilebayRow], window, message, wParam, lParam);
}

// Shows one dialog, modal and without owner. A dialog that cannot be made leaves the run as it
// was: the job counts as answered.
void ShowJobDialog(JobDialogRun* run, JobDialogRow row) {
  const JobDialog& dialog = kJobDialogs[row];
  run->dialog = &dialog;
  // The result is ignored because the outcome is in run->cancelled. The call returns after
  // EndDialog, so `run` may live on the caller's stack.
  DialogBoxParamW(run->language, MAKEINTRESOURCEW(dialog.templateId), nullptr, dialog.procedure,
                  reinterpret_cast<LPARAM>(run));
  MSG pending;
  // PM_NOREMOVE leaves a waiting message in the queue for the thread's own loop.
  PeekMessageW(&pending, nullptr, 0, 0, PM_NOREMOVE | PM_NOYIELD);
}

// "<system directory>\spool\drivers\w32x86\2\Velmar.hlp".
void MakeHelpPath(LPWSTR path) {
  // `path` must hold MAX_PATH characters, the size on which the length check below is based.
  WCHAR system[MAX_PATH] = {};
  UINT length = GetSystemDirectoryW(system, MAX_PATH);
  // A length of MAX_PATH or more means that the buffer was too small and holds no usable
  // directory.
  if (!length || length >= MAX_PATH) system[0] = 0;
  constexpr WCHAR kFormat[] = u"%s\\spool\\drivers\\w32x86\\2\\%s";
  // Keeps wsprintfW, which knows no buffer size, within `path`. The format counts 28 characters
  // and the file name 10, so a directory of 222 or more is dropped. One of 221 gives 255
  // characters plus terminator, as the two "%s" are counted but not printed.
  if (lstrlenW(system) + lstrlenW(kFormat) + lstrlenW(kHelpFileName) >= MAX_PATH) system[0] = 0;
  wsprintfW(path, kFormat, system, kHelpFileName);
}

}  // namespace

// Runs at most two dialogs over one JobDialogRun, first the job type's and then the user code's,
// and writes the settings back once at the end, with the answers and the cancel result together.
void PrintTimeJobDialogs(DriverInstance* instance, HANDLE printer, HDC dc,
                         CompleteDevmode* settings, ULONG size) {
  // The runtime part must lie wholly within the `size` bytes before iJobFinishType is read;
  // otherwise the job goes on with its settings untouched.
  if (instance->runtimeOffset + sizeof(RuntimeSettings) > size) return;
  if (RuntimePartOf(instance, settings)->iJobFinishType == kJobFinishNoDialogs) return;
  JobDialogRun run{};
  run.settings = settings;
  run.language = instance->languageModule;
  MakeHelpPath(run.helpPath);
  // Comes before the dialogs, which take their first texts from these settings.
  StoreLogonUserName(settings, size, instance);
  // The templates and texts come from the language module, so without it no dialog is shown and
  // the job counts as not cancelled.
  if (run.language) {
    for (const JobTypeDialog& choice : kJobTypeDialogs) {
      if (settings->JobType != choice.jobType) continue;
      if (settings->*choice.shown == 1) ShowJobDialog(&run, choice.row);
      // The search ends at the job's type even if its switch is off: type 2 with PopLockDummy at 0
      // shows no job-type dialog.
      break;
    }
    if (settings->PopUserCodeDummy == 1 && !run.cancelled) ShowJobDialog(&run, kUserCodeRow);
  }
  // One of the two marks is set on each run that gets here; a job for which no dialog was shown
  // gets iCancelJobNo.
  if (run.cancelled)
    settings->iCancelJob = 1;
  else
    settings->iCancelJobNo = 1;
  WriteJobSettings(dc, settings, size);
}
