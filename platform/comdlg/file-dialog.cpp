// GetOpenFileNameW and GetSaveFileNameW: the file dialog, a modal "#32770" dialog of the
// platform's own template. The caller's record is read and written field by field within its
// size (the NT 4.0 form ends at lpTemplateName). The folder's files matching the chosen type
// (or a typed pattern) are in lst1, the folder and its subfolders in lst2, the types in cmb1.
// OK takes the name in edt1 through the flags' checks, each refusal a box over the dialog.
#include <windows.h>

#include <algorithm>
#include <cstring>

#include <platform/module.h>
#include <platform/text.h>

#include "comdlg/comdlg-private.h"

namespace platform::comdlg {
namespace {

// The file dialog and the hook's child dialog both use this name, each on its own window, and both
// properties point to the same FileDialog.
constexpr char16_t kDialogProperty[] = u"VelmarFileDialog";

// Lives in RunFileDialog's frame for as long as the modal dialog runs; the window procedures reach
// it through the property. `folder` must not be empty, because the listing code looks at its last
// character.
struct FileDialog {
  OPENFILENAMEW* record = nullptr;
  bool save = false;
  DialogRun run;
  std::vector<FilterEntry> filters;
  std::u16string folder;                   // the folder shown, a full Windows path
  std::u16string typedPattern;             // a pattern typed or preset, in place of the type's
  std::u16string initialText;              // edt1's text at the start: the initial name's file part
  std::vector<std::u16string> subfolders;  // lst2's items as full paths, in its order
  HWND hookChild = nullptr;                // an Explorer-style hook's dialog
};

// An old-style hook is called with the file dialog's own messages; with OFN_EXPLORER the hook gets
// its messages through the child dialog and Notify instead. The two ways exclude each other.
bool OldStyleHook(const FileDialog& state) {
  return (state.record->Flags & OFN_ENABLEHOOK) && !(state.record->Flags & OFN_EXPLORER);
}

// A notification to an Explorer-style hook's dialog; its answer.
LRESULT Notify(FileDialog& state, UINT code, LPWSTR file = nullptr) {
  // Without a child dialog the answer is 0, which TakeName reads as consent to the chosen file.
  if (!state.hookChild) return 0;
  OFNOTIFYW notify{};
  notify.hdr.hwndFrom = state.run.dialog;
  notify.hdr.idFrom = 0;
  notify.hdr.code = code;
  notify.lpOFN = state.record;
  notify.pszFile = file;
  return SendMessageW(state.hookChild, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&notify));
}

// A typed pattern wins over the selected type until SelectType clears it. With no selection
// (CB_GETCURSEL answers -1), or a type without patterns, everything is listed.
std::vector<std::u16string> ListingPatterns(const FileDialog& state) {
  if (!state.typedPattern.empty()) return SplitPatterns(state.typedPattern);
  LRESULT type = SendDlgItemMessageW(state.run.dialog, cmb1, CB_GETCURSEL, 0, 0);
  if (type >= 0 && static_cast<size_t>(type) < state.filters.size() &&
      !state.filters[type].patterns.empty())
    return state.filters[type].patterns;
  return {u"*.*"};
}

bool LessNoCase(const std::u16string& a, const std::u16string& b) {
  return lstrcmpiW(a.c_str(), b.c_str()) < 0;
}

// The entries of the folder that match a pattern: its files, or its subfolders.
std::vector<std::u16string> FolderEntries(const std::u16string& folder,
                                          const std::vector<std::u16string>& patterns,
                                          bool folders) {
  std::vector<std::u16string> names;
  std::u16string base = folder.back() == u'\\' ? folder : folder + u'\\';
  for (const std::u16string& pattern : patterns) {
    WIN32_FIND_DATAW found{};
    HANDLE find = FindFirstFileW((base + pattern).c_str(), &found);
    // A pattern that matches nothing is passed over, so the remaining patterns still add their
    // entries.
    if (find == INVALID_HANDLE_VALUE) continue;
    do {
      std::u16string name = found.cFileName;
      bool directory = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
      if (directory != folders || name == u"." || name == u"..") continue;
      // One entry can match several patterns, as "a.txt" does with "*.txt" and "a*"; it is listed
      // once.
      bool seen = std::any_of(names.begin(), names.end(), [&](const std::u16string& other) {
        return EqualNoCase(other, name);
      });
      if (!seen) names.push_back(name);
    } while (FindNextFileW(find, &found));
    FindClose(find);
  }
  std::sort(names.begin(), names.end(), LessNoCase);
  return names;
}

// Rebuilds both lists from `folder` and the current patterns, so `folder`, `typedPattern` and the
// type's selection must be up to date before the call. It leaves edt1 alone.
void FillLists(FileDialog& state) {
  HWND dialog = state.run.dialog;
  SendDlgItemMessageW(dialog, lst1, LB_RESETCONTENT, 0, 0);
  for (const std::u16string& name : FolderEntries(state.folder, ListingPatterns(state), false))
    SendDlgItemMessageW(dialog, lst1, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
  // lst2: the folder's path from the drive down, then its subfolders.
  SendDlgItemMessageW(dialog, lst2, LB_RESETCONTENT, 0, 0);
  state.subfolders.clear();
  // The item and its path are added together, because Command uses the selected index of lst2 as
  // an index into `subfolders`.
  auto addFolder = [&](const std::u16string& text, const std::u16string& path) {
    SendDlgItemMessageW(dialog, lst2, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    state.subfolders.push_back(path);
  };
  std::u16string drive = state.folder.substr(0, 3);
  addFolder(drive, drive);
  size_t start = 3;
  // For "C:\A\B" the drive "C:\" is already in; the loop adds "A" with the path "C:\A" and then
  // "B" with "C:\A\B". At the top of a drive `start` equals the size and nothing is added.
  while (start < state.folder.size()) {
    size_t end = state.folder.find(u'\\', start);
    if (end == std::u16string::npos) end = state.folder.size();
    addFolder(state.folder.substr(start, end - start), state.folder.substr(0, end));
    start = end + 1;
  }
  // Must come before the subfolders are added: at this point the last item is the folder shown.
  SendDlgItemMessageW(dialog, lst2, LB_SETCURSEL, state.subfolders.size() - 1, 0);
  std::u16string base = state.folder.back() == u'\\' ? state.folder : state.folder + u'\\';
  for (const std::u16string& name : FolderEntries(state.folder, {u"*"}, true))
    addFolder(name, base + name);
  SetDlgItemTextW(dialog, stc1, state.folder.c_str());
}

bool IsFolder(const std::u16string& path) {
  DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The folder is set before the lists are filled from it, and the hook hears of the change when the
// lists already show it.
void ChangeFolder(FileDialog& state, const std::u16string& folder) {
  state.folder = folder;
  FillLists(state);
  Notify(state, CDN_FOLDERCHANGE);
}

// The caller's record's initial name, bounded by nMaxFile.
std::u16string InitialName(const OPENFILENAMEW& record) {
  // The search stops at nMaxFile, so a buffer without a terminator is not read past its end.
  if (!record.lpstrFile || record.nMaxFile == 0) return {};
  const char16_t* end = std::find(record.lpstrFile, record.lpstrFile + record.nMaxFile, u'\0');
  return std::u16string(record.lpstrFile, static_cast<size_t>(end - record.lpstrFile));
}

// Writes `text` and its terminator into a caller's buffer of `size` characters; false, with the
// size needed in its first character, when it does not fit.
bool CopyOut(const std::u16string& text, LPWSTR buffer, DWORD size) {
  // The terminator counts: "C:\a.txt" has 8 characters and needs a size of 9. With 8 the first
  // character becomes 9 and the rest is left alone. The number is capped at 0xFFFF, the most one
  // character holds.
  if (text.size() + 1 > size) {
    if (size >= 1) buffer[0] = static_cast<char16_t>(std::min<size_t>(text.size() + 1, 0xFFFF));
    return false;
  }
  std::memcpy(buffer, text.data(), text.size() * sizeof(char16_t));
  buffer[text.size()] = u'\0';
  return true;
}

// The chosen file handed back through the record; the dialog ends.
void Choose(FileDialog& state, const std::u16string& path) {
  OPENFILENAMEW& record = *state.record;
  PathOffsets offsets = OffsetsOf(path);
  std::u16string title = path.substr(offsets.file);
  if (!CopyOut(path, record.lpstrFile, record.nMaxFile) ||
      (record.lpstrFileTitle && record.nMaxFileTitle &&
       !CopyOut(title, record.lpstrFileTitle, record.nMaxFileTitle))) {
    state.run.error = FNERR_BUFFERTOOSMALL;
    EndDialog(state.run.dialog, IDABORT);
    return;
  }
  record.nFileOffset = offsets.file;
  record.nFileExtension = offsets.extension;
  LRESULT type = SendDlgItemMessageW(state.run.dialog, cmb1, CB_GETCURSEL, 0, 0);
  // nFilterIndex counts from 1 while the combo box counts from 0. Without filters the caller's
  // value is left as it was.
  if (!state.filters.empty()) record.nFilterIndex = static_cast<DWORD>(type < 0 ? 1 : type + 1);
  // Cleared first, because the caller may pass in flags left from an earlier call. An extension
  // offset of 0 (name ending in a dot) or of the path's length (no dot) means there is no
  // extension, which counts as different from the default one.
  record.Flags &= ~DWORD(OFN_EXTENSIONDIFFERENT);
  if (record.lpstrDefExt && *record.lpstrDefExt &&
      (offsets.extension == 0 || offsets.extension == path.size() ||
       !EqualNoCase(std::u16string_view(path).substr(offsets.extension), record.lpstrDefExt)))
    record.Flags |= OFN_EXTENSIONDIFFERENT;
  // With the check box hidden the user had no say, so the caller's OFN_READONLY stays as it was
  // passed.
  if (!(record.Flags & OFN_HIDEREADONLY)) {
    if (IsDlgButtonChecked(state.run.dialog, chx1) == BST_CHECKED)
      record.Flags |= OFN_READONLY;
    else
      record.Flags &= ~DWORD(OFN_READONLY);
  }
  if (!(record.Flags & OFN_NOCHANGEDIR)) SetCurrentDirectoryW(FolderOf(path).c_str());
  EndDialog(state.run.dialog, IDOK);
}

// OK (or a double click on a file): the name in edt1 through the checks. A pattern lists the
// folder anew, a folder is opened, a refused name leaves the dialog open after its box.
void TakeName(FileDialog& state) {
  HWND dialog = state.run.dialog;
  const OPENFILENAMEW& record = *state.record;
  std::u16string typed = ControlText(dialog, edt1);
  while (!typed.empty() && typed.back() == u' ') typed.pop_back();
  // Nothing but spaces is no name: OK then does nothing and the dialog stays open.
  if (typed.empty()) return;
  std::u16string device;
  // Wildcards are let through here because a typed pattern is a valid answer; it is dealt with
  // further down.
  switch (CheckName(typed, true, &device)) {
    case NameProblem::Invalid:
      DialogMessageBox(dialog, typed + u"\nThe file name is not valid.",
                       MB_OK | MB_ICONEXCLAMATION);
      return;
    case NameProblem::Device:
      DialogMessageBox(dialog,
                       typed + u"\nThis file name is reserved for the device " + device +
                           u".\nChoose another name.",
                       MB_OK | MB_ICONEXCLAMATION);
      return;
    case NameProblem::None:
      break;
  }
  std::u16string path = ResolveInFolder(state.folder, typed);
  if (path.empty()) {
    DialogMessageBox(dialog, typed + u"\nThe file name is too long.", MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  // Typing "sub\*.c" in "C:\x" resolves to "C:\x\sub\*.c": the folder becomes "C:\x\sub" and the
  // pattern "*.c". A wildcard in the folder part ends in the box, since no folder has such a name.
  if (HasWildcard(typed)) {
    // A pattern: its folder is opened and listed through it.
    std::u16string folder = FolderOf(path);
    if (!IsFolder(folder)) {
      DialogMessageBox(dialog, typed + u"\nPath does not exist.\nCheck the path and try again.",
                       MB_OK | MB_ICONEXCLAMATION);
      return;
    }
    state.typedPattern = path.substr(OffsetsOf(path).file);
    SetDlgItemTextW(dialog, edt1, state.typedPattern.c_str());
    ChangeFolder(state, folder);
    return;
  }
  // Tested before the default extension is added, so that typing "docs" opens the folder docs
  // instead of naming "docs.txt". edt1 goes back to the pattern in force, or to empty when there
  // is none.
  if (IsFolder(path)) {
    SetDlgItemTextW(dialog, edt1, state.typedPattern.c_str());
    ChangeFolder(state, path);
    return;
  }
  path = AddDefaultExtension(path, record.lpstrDefExt);
  // From here on the boxes show the file part with its added extension, so the user sees the name
  // that was really looked for.
  std::u16string shown = path.substr(OffsetsOf(path).file);
  if (!IsFolder(FolderOf(path))) {
    if (record.Flags & OFN_PATHMUSTEXIST) {
      DialogMessageBox(dialog, shown + u"\nPath does not exist.\nCheck the path and try again.",
                       MB_OK | MB_ICONEXCLAMATION);
      return;
    }
  }
  // One query serves the checks below: INVALID_FILE_ATTRIBUTES counts as a missing file, and
  // `attributes` is looked at for the read-only bit just when the file exists.
  DWORD attributes = GetFileAttributesW(path.c_str());
  bool exists = attributes != INVALID_FILE_ATTRIBUTES;
  if (!exists && (record.Flags & OFN_FILEMUSTEXIST)) {
    DialogMessageBox(dialog, shown + u"\nFile not found.\nCheck the file name and try again.",
                     MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  if (!exists && (record.Flags & OFN_CREATEPROMPT) &&
      DialogMessageBox(dialog, shown + u"\nThis file does not exist.\nDo you want to create it?",
                       MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  if (exists && (attributes & FILE_ATTRIBUTE_READONLY) && (record.Flags & OFN_NOREADONLYRETURN)) {
    DialogMessageBox(
        dialog, shown + u"\nThis file is set to read-only.\nTry again with a different file name.",
        MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  if (exists && state.save && (record.Flags & OFN_OVERWRITEPROMPT) &&
      DialogMessageBox(dialog, shown + u" already exists.\nDo you want to replace it?",
                       MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
    return;
  // The hook may still refuse the name.
  if (OldStyleHook(state)) {
    static const UINT fileOk = RegisterWindowMessageW(FILEOKSTRINGW);
    // A non-zero answer refuses the file: the dialog stays open, and the hook is expected to have
    // told the user why.
    if (record.lpfnHook(dialog, fileOk, 0, reinterpret_cast<LPARAM>(state.record))) return;
  }
  // The Explorer-style counterpart, with the full path in pszFile. A hook dialog refuses by
  // returning non-zero and setting DWLP_MSGRESULT, which is what SendMessageW then gives back.
  if (Notify(state, CDN_FILEOK, path.data())) return;
  Choose(state, path);
}

// The typed pattern has to go before the lists are filled, or ListingPatterns would go on using it
// instead of the new type. nFilterIndex is brought up to date before the hook is told, and it
// keeps the new value even if the user cancels later.
void SelectType(FileDialog& state) {
  state.typedPattern.clear();
  FillLists(state);
  LRESULT type = SendDlgItemMessageW(state.run.dialog, cmb1, CB_GETCURSEL, 0, 0);
  if (type >= 0) state.record->nFilterIndex = static_cast<DWORD>(type + 1);
  Notify(state, CDN_TYPECHANGE);
}

// The dialog's own answer to a command; true when it took it.
bool Command(FileDialog& state, WORD id, WORD code) {
  HWND dialog = state.run.dialog;
  switch (id) {
    case IDOK:
      if (code == BN_CLICKED) TakeName(state);
      return true;
    case IDCANCEL:
      if (code == BN_CLICKED) EndDialog(dialog, IDCANCEL);
      return true;
    case pshHelp:
      if (code == BN_CLICKED) {
        Notify(state, CDN_HELP);
        SendHelpMessage(state.record->hwndOwner, dialog, state.record);
      }
      return true;
    case cmb1:
      if (code == CBN_SELCHANGE) SelectType(state);
      return true;
    case lst1: {
      LRESULT selected = SendDlgItemMessageW(dialog, lst1, LB_GETCURSEL, 0, 0);
      // LB_GETCURSEL answers a negative value when nothing is selected, and then there is no name
      // to take.
      if (selected < 0) return true;
      if (code == LBN_SELCHANGE || code == LBN_DBLCLK) {
        std::u16string name(
            static_cast<size_t>(SendDlgItemMessageW(dialog, lst1, LB_GETTEXTLEN, selected, 0)),
            u'\0');
        // One character more than LB_GETTEXTLEN tells, for the terminator LB_GETTEXT writes.
        std::vector<char16_t> text(name.size() + 1);
        SendDlgItemMessageW(dialog, lst1, LB_GETTEXT, selected,
                            reinterpret_cast<LPARAM>(text.data()));
        SetDlgItemTextW(dialog, edt1, text.data());
        Notify(state, CDN_SELCHANGE);
      }
      // The name is already in edt1 at this point, so a double click passes the same checks as
      // typing the name and pressing OK.
      if (code == LBN_DBLCLK) TakeName(state);
      return true;
    }
    case lst2: {
      LRESULT selected = SendDlgItemMessageW(dialog, lst2, LB_GETCURSEL, 0, 0);
      // The path is handed over as a copy, because ChangeFolder refills the lists and FillLists
      // clears `subfolders`, which would leave a reference into it dangling.
      if (code == LBN_DBLCLK && selected >= 0 &&
          static_cast<size_t>(selected) < state.subfolders.size())
        ChangeFolder(state, std::u16string(state.subfolders[selected]));
      return true;
    }
    default:
      return false;
  }
}

// An Explorer-style hook runs as the procedure of a child dialog of the file dialog.
INT_PTR CALLBACK HookChildProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* state = static_cast<FileDialog*>(DialogStateOf(window, message, lParam, kDialogProperty));
  if (!state) return FALSE;
  // At WM_INITDIALOG lParam holds the FileDialog pointer, which is private to this code; the hook
  // is given the caller's record in its place. Other messages pass unchanged.
  return state->record->lpfnHook(window, message, wParam,
                                 message == WM_INITDIALOG ? reinterpret_cast<LPARAM>(state->record)
                                                          : lParam);
}

void InitDialog(FileDialog& state, HWND dialog) {
  OPENFILENAMEW& record = *state.record;
  state.run.dialog = dialog;
  SetWindowTextW(dialog, record.lpstrTitle ? record.lpstrTitle : state.save ? u"Save As" : u"Open");
  if (state.save) SetDlgItemTextW(dialog, stc2, u"Save as &type:");
  for (const FilterEntry& entry : state.filters)
    SendDlgItemMessageW(dialog, cmb1, CB_ADDSTRING, 0,
                        reinterpret_cast<LPARAM>(entry.description.c_str()));
  if (!state.filters.empty()) {
    DWORD index = record.nFilterIndex;
    // An index of 0 or one past the last filter falls back to the first: with 3 filters, 0 and 4
    // both select type 1, which is combo box item 0.
    if (index == 0 || index > state.filters.size()) index = 1;
    SendDlgItemMessageW(dialog, cmb1, CB_SETCURSEL, index - 1, 0);
  }
  std::u16string drive = state.folder.substr(0, 2);
  // Lowercases the two characters in place, so "C:" is shown as "c:".
  CharLowerW(drive.data());
  SendDlgItemMessageW(dialog, cmb2, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(drive.c_str()));
  SendDlgItemMessageW(dialog, cmb2, CB_SETCURSEL, 0, 0);
  if (!(record.Flags & OFN_SHOWHELP)) ShowWindow(GetDlgItem(dialog, pshHelp), SW_HIDE);
  if (record.Flags & OFN_HIDEREADONLY)
    ShowWindow(GetDlgItem(dialog, chx1), SW_HIDE);
  else
    CheckDlgButton(dialog, chx1, (record.Flags & OFN_READONLY) ? BST_CHECKED : BST_UNCHECKED);
  // Comes after the type has been selected, since the patterns of the first listing are taken from
  // cmb1.
  FillLists(state);
  if ((record.Flags & OFN_ENABLEHOOK) && (record.Flags & OFN_EXPLORER)) {
    // `hookChild` stays null until CreateDialogParamW returns, so Notify sends nothing while the
    // child is still handling its own WM_INITDIALOG. If the child can't be created, the dialog
    // runs on without notifications.
    state.hookChild = CreateDialogParamW(SystemResourceModule(),
                                         MAKEINTRESOURCEW(FILE_HOOK_CHILD_TEMPLATE), dialog,
                                         HookChildProc, reinterpret_cast<LPARAM>(&state));
    if (state.hookChild) ShowWindow(state.hookChild, SW_SHOW);
  }
}

INT_PTR CALLBACK FileDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* state = static_cast<FileDialog*>(DialogStateOf(dialog, message, lParam, kDialogProperty));
  // There is no state before WM_INITDIALOG. At WM_NCDESTROY the property has just been removed,
  // and neither the hook nor the dialog's own handling sees that message.
  if (!state || message == WM_NCDESTROY) return FALSE;
  DialogHook hook = OldStyleHook(*state) ? state->record->lpfnHook : nullptr;
  if (message == WM_INITDIALOG) {
    InitDialog(*state, dialog);
    SetDlgItemTextW(dialog, edt1, state->initialText.c_str());
    // Called when the controls, lists and initial text are in place, so the hook can change them.
    // Its answer is not used here.
    if (hook) hook(dialog, message, wParam, reinterpret_cast<LPARAM>(state->record));
    Notify(*state, CDN_INITDONE);
    SetFocus(GetDlgItem(dialog, edt1));
    // FALSE tells the dialog manager to leave the focus on edt1, where the line above put it,
    // instead of moving it to the first control.
    return FALSE;
  }
  INT_PTR answer = FALSE;
  // A script's error answer and the hook come first, so a hook can take a command away from the
  // dialog by answering non-zero.
  if (AnswerBeforeDialog(dialog, message, wParam, lParam, &state->run, hook, &answer))
    return answer;
  if (message == WM_COMMAND) return Command(*state, LOWORD(wParam), HIWORD(wParam));
  return FALSE;
}

// Both the shorter NT 4.0 form and the full record are accepted; the code reads and writes just
// the fields the two have in common.
bool KnownSize(DWORD size) {
  return size == OPENFILENAME_SIZE_VERSION_400W || size == sizeof(OPENFILENAMEW);
}

// The record is checked before a window is made, and a refusal sets the extended error and returns
// FALSE. The size is tested before the other fields, because their layout can be relied on only
// once it is known.
BOOL RunFileDialog(LPOPENFILENAMEW record, bool save) {
  if (!record) {
    SetExtendedError(CDERR_INITIALIZATION);
    return FALSE;
  }
  if (!KnownSize(record->lStructSize)) {
    SetExtendedError(CDERR_STRUCTSIZE);
    return FALSE;
  }
  if (!record->lpstrFile || record->nMaxFile == 0) {
    SetExtendedError(CDERR_INITIALIZATION);
    return FALSE;
  }
  if ((record->Flags & OFN_ENABLEHOOK) && !record->lpfnHook) {
    SetExtendedError(CDERR_NOHOOK);
    return FALSE;
  }
  FileDialog state;
  state.record = record;
  state.save = save;
  state.filters = ParseFilter(record->lpstrFilter);
  // The initial name: a pattern lists the folder through it; a name with a folder opens there.
  std::u16string initial = InitialName(*record);
  std::u16string initialFolder;
  if (!initial.empty()) {
    if (CheckName(initial, true, nullptr) != NameProblem::None) {
      SetExtendedError(FNERR_INVALIDFILENAME);
      return FALSE;
    }
    // Splits a preset name into folder and file: in "C:\docs\a.txt" the last separator is at 7,
    // leaving "C:\docs\" and "a.txt". The colon counts too, so "C:a.txt" splits after its drive.
    size_t slash = initial.find_last_of(u"\\/:");
    if (slash != std::u16string::npos) {
      std::u16string folderPart = initial.substr(0, slash + 1);
      std::u16string resolved = ResolveInFolder(u"C:\\", folderPart);
      // A folder that does not exist is dropped quietly; the dialog then opens elsewhere but still
      // offers the file part.
      if (!resolved.empty() && IsFolder(resolved)) initialFolder = resolved;
      initial = initial.substr(slash + 1);
    }
    if (HasWildcard(initial)) state.typedPattern = initial;
  }
  char16_t current[MAX_PATH] = {};
  DWORD length = GetCurrentDirectoryW(MAX_PATH, current);
  // GetCurrentDirectoryW answers 0 on failure and the size needed when the buffer is too small;
  // both give an empty text here.
  std::u16string currentFolder(current, length < MAX_PATH ? length : 0);
  // The order of preference is the folder in the preset name, then lpstrInitialDir if it exists,
  // then the current directory, and "C:\" as the last resort, so `folder` is never empty.
  if (!initialFolder.empty())
    state.folder = initialFolder;
  else if (record->lpstrInitialDir && *record->lpstrInitialDir &&
           IsFolder(ResolveInFolder(currentFolder, record->lpstrInitialDir)))
    state.folder = ResolveInFolder(currentFolder, record->lpstrInitialDir);
  else
    state.folder = currentFolder.empty() ? u"C:\\" : currentFolder;
  state.initialText = initial;
  // The call returns after the dialog has closed, which is why the address of the local `state`
  // can be passed to it.
  return RunCommonDialog(FILE_DIALOG_TEMPLATE, record->hwndOwner, FileDialogProc,
                         reinterpret_cast<LPARAM>(&state), &state.run);
}

}  // namespace
}  // namespace platform::comdlg

extern "C" BOOL WINAPI GetOpenFileNameW(LPOPENFILENAMEW lpofn) {
  return platform::comdlg::RunFileDialog(lpofn, false);
}

extern "C" BOOL WINAPI GetSaveFileNameW(LPOPENFILENAMEW lpofn) {
  return platform::comdlg::RunFileDialog(lpofn, true);
}
