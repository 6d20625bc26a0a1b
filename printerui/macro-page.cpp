// The macro manager's page, driven by the model's macro descriptor: its list boxes of the
// printer's macros, the name and status texts, and the Add, Create, Delete, Download and
// Delete-storage commands, each written back to the printer's macro data at once (never in a
// read-only sheet).
#include <windows.h>
#include <commdlg.h>
#include <winspool.h>

#include <cstring>
#include <initializer_list>
#include <new>

#include "printerui/callback-table-private.h"
#include "printerui/document-events-private.h"
#include "printerui/macro-manager-private.h"
#include "printerui/printerui-private.h"
#include "settings/instance.h"
#include "shared/macro-descriptor.h"
#include "shared/ui-func-table.h"
#include "shared/ui-page.h"

namespace {

// Set on the page's root window by CreateMacroState and looked up by GetMacroState. It is how an
// event that carries just a window finds the state, so setting, looking up and removing must all
// use this same name.
constexpr WCHAR kStateProperty[] = u"MacroDataLivesHere";
constexpr int kTextChars = 256;
// iMacroMode's values.
constexpr LONG kMacroNone = 0;
constexpr LONG kMacroCapture = 1;
constexpr LONG kMacroDelete = 2;
constexpr LONG kMacroDownload = 3;
constexpr LONG kMacroDeleteStorage = 4;
// The list boxes' notifications, as a change's value.
constexpr LONG_PTR kSelectionChanged = LBN_SELCHANGE;
constexpr LONG_PTR kFocused = LBN_SETFOCUS;
// The list boxes' tab stop, between a macro's name and its path.
constexpr int kListTabStop = 500;
// The file dialogs' buffers: the Open dialog's allows paths the list refuses, which are told.
constexpr DWORD kOpenFileChars = 519;
// The count includes the terminator, so the Save dialog returns at most 258 characters, which fit
// `pending` and a list record without a length check of their own.
constexpr DWORD kSaveFileChars = kMaxMacroPathChars;
// The printer class whose macro files carry a title.
constexpr ULONG_PTR kMacroFileKind = 1;
// The file field's size in characters, terminator included. Code that copies a path into or out of
// the field uses it as the limit.
constexpr size_t kMacroNameChars = sizeof(CompleteDevmode::szMacro) / sizeof(WCHAR);

// ---- The settings the page works on ----

LONG* MacroMode(MacroState* state) { return &state->settings->iMacroMode; }

// Null when the descriptor's reference names nothing, so callers test the pointer before they use
// it.
LONG* ItemField(MacroState* state, const MacroSettingRef& reference) {
  return static_cast<LONG*>(GetSettingRefPtr(reference, state->settings));
}
LPWSTR ItemFile(MacroState* state, const MacroItemState& item) {
  return static_cast<LPWSTR>(GetSettingRefPtr(item.item->fileName, state->settings));
}
// Puts one macro into the settings an item points at; a null `path` with zeros means "none".
// Fields the descriptor does not name are skipped. `path` must not point into the item's own file
// field, because that field is cleared before the copy.
void SetItemFields(MacroState* state, const MacroItemState& item, LPCWSTR path, LONG id,
                   LONG storage) {
  if (LONG* field = ItemField(state, item.item->macroId)) *field = id;
  if (LONG* field = ItemField(state, item.item->storage)) *field = storage;
  if (LPWSTR file = ItemFile(state, item)) {
    // The whole field is zeroed first, so that no tail of a longer former path stays behind the
    // new one's terminator.
    memset(file, 0, kMacroNameChars * sizeof(WCHAR));
    if (path) lstrcpynW(file, path, kMacroNameChars);
  }
}

// The mode to return to after a job of the page: a capture when one is set up.
void RestoreMacroMode(MacroState* state) {
  *MacroMode(state) = state->pending[0] ? kMacroCapture : kMacroNone;
}

// Whether a job asks before it uses the item's macro: a chosen macro not on the printer.
void UpdateMacroQuery(MacroState* state, const MacroItemState& item) {
  LONG* storage = ItemField(state, item.item->storage);
  RuntimePartOf(state->instance, state->settings)->fEnableMacroQuery =
      item.selection > 0 && storage && *storage == 0 ? 1 : 0;
}

// ---- The list ----

struct RecordAt {
  LONG wanted;  // the record's number
  LONG number = 0;
  MacroListEntry entry{};
  bool found = false;
};
// Compares the running number before it is raised, so the first record is number 0. Answering 0
// ends the walk at the match and leaves `entry` filled.
int FindRecordAt(MacroList*, const MacroListEntry& entry, void* user) {
  auto* at = static_cast<RecordAt*>(user);
  if (at->number++ != at->wanted) return 1;
  at->entry = entry;
  at->found = true;
  return 0;
}
// The record a list box's line shows (line 1 the first record).
bool RecordOfLine(MacroState* state, LONG line, MacroListEntry* entry) {
  if (line < 1) return false;
  RecordAt at{line - 1};
  MacroListForEach(&state->list, FindRecordAt, &at);
  if (at.found) *entry = at.entry;
  return at.found;
}

// Called after the in-memory list has its final form. In a read-only sheet the edits stay in
// memory and the printer's data is not touched.
void WriteList(MacroState* state) {
  if (!state->readOnly) WriteMacroList(state->printer, &state->list);
}

// `text` must hold kTextChars characters. It is emptied first, so a missing language module, an id
// of 0 or a string that does not load gives an empty text and not leftover bytes.
LPCWSTR LanguageText(MacroState* state, UINT id, LPWSTR text) {
  text[0] = 0;
  if (state->instance->languageModule && id)
    LoadStringW(state->instance->languageModule, id, text, kTextChars);
  return text;
}

// A macro's name in the list: its file's name without the directory and the extension.
void BaseName(LPCWSTR path, LPWSTR name, int chars) {
  // "C:\m\logo.v2.prn" gives "logo.v2": the loop remembers the latest dot and cuts there on
  // reaching the last character. A name whose sole dot is its first character, such as ".prn", is
  // kept whole.
  lstrcpynW(name, FileNameFromPath(path), chars);
  for (LPWSTR dot = nullptr, at = name; *at; ++at) {
    if (*at == u'.') dot = at;
    if (!at[1] && dot && dot != name) *dot = 0;
  }
}

// What one walk of the list carries while it fills one list box. The chosen values stay 0 when no
// record has the item's file, which selects the "none" line.
struct Filling {
  MacroState* state;
  HWND list;
  LPCWSTR chosen;  // the item's file
  LONG lines = 0;
  LONG chosenLine = 0;
  DWORD chosenId = 0, chosenStorage = 0;
};
int AddLine(MacroList*, const MacroListEntry& entry, void* user) {
  auto* filling = static_cast<Filling*>(user);
  // 520 characters: a name of up to 259, the tab, a path of up to 259 and the terminator. A change
  // to either part's limit must change this size too.
  WCHAR line[kMaxMacroPathChars * 2 + 2];
  BaseName(entry.path, line, kMaxMacroPathChars + 1);
  lstrcatW(line, u"\t");
  lstrcatW(line, entry.path);
  // A line's position stands for the record's number later on (RecordOfLine), so the box has to
  // keep its lines in the order they are added; a sorting list box would break the match.
  SendMessageW(filling->list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line));
  ++filling->lines;
  if (!filling->chosenLine && filling->chosen && filling->chosen[0] &&
      lstrcmpiW(entry.path, filling->chosen) == 0) {
    filling->chosenLine = filling->lines;
    filling->chosenId = entry.header.id;
    filling->chosenStorage = entry.header.storage;
  }
  return 1;
}

// Fills every list box with the "none" line and a line a record, selects the item's macro and
// counts the records.
void FillLists(MacroState* state) {
  WCHAR none[kTextChars];
  LanguageText(state, state->descriptor->noneString, none);
  LONG records = 0;
  for (ULONG i = 0; i < state->itemCount; ++i) {
    MacroItemState& item = state->items[i];
    if (!item.window) continue;
    SendMessageW(item.window, LB_RESETCONTENT, 0, 0);
    int tab = kListTabStop;
    SendMessageW(item.window, LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&tab));
    SendMessageW(item.window, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(none));
    WCHAR chosen[kMacroNameChars] = {};
    // A bounded copy, so that the text compared with the records is terminated even if the
    // settings field is not. A reference that names nothing leaves it empty, and nothing is then
    // chosen.
    if (LPCWSTR file = ItemFile(state, item)) lstrcpynW(chosen, file, kMacroNameChars);
    Filling filling{state, item.window, chosen};
    MacroListForEach(&state->list, AddLine, &filling);
    records = filling.lines;
    // The selection is worked out afresh from the item's file, not kept from before, because
    // records may have moved or gone. Callers therefore set the file field first and read
    // `selection` after this call.
    item.selection = filling.chosenLine;
    SendMessageW(item.window, LB_SETCURSEL, static_cast<WPARAM>(item.selection), 0);
    // Id and storage follow the list: a file that no record has gets 0 for both, while the file
    // field itself is left alone.
    if (LONG* id = ItemField(state, item.item->macroId)) *id = static_cast<LONG>(filling.chosenId);
    if (LONG* storage = ItemField(state, item.item->storage))
      *storage = static_cast<LONG>(filling.chosenStorage);
  }
  RuntimePartOf(state->instance, state->settings)->iMNumOfOverlays = records;
}

// ---- The texts ----

void ShowNameText(MacroState* state) {
  if (!state->nameText) return;
  WCHAR name[kMaxMacroTitleChars + 1] = {};
  // The title shown belongs to the current item's selected record, so FillLists must run first
  // when the list has changed. For the "none" line or an item out of range the text is cleared.
  if (state->currentItem < state->itemCount) {
    MacroListEntry entry;
    if (RecordOfLine(state, state->items[state->currentItem].selection, &entry))
      lstrcpynW(name, entry.title, kMaxMacroTitleChars + 1);
  }
  SetWindowTextW(state->nameText, name);
}

void ShowStatusText(MacroState* state) {
  if (!state->statusText) return;
  WCHAR caption[kTextChars];
  if (!state->pending[0]) {
    SetWindowTextW(state->statusText, LanguageText(state, state->descriptor->idleCaption, caption));
    return;
  }
  // Room for a caption of up to 255 characters, the two of the line break, a path of up to 259 and
  // the terminator: 517 of the 518 characters, which is why the plain copies below need no limit.
  WCHAR text[kTextChars + kMaxMacroPathChars + 3];
  lstrcpyW(text, LanguageText(state, state->descriptor->pendingCaption, caption));
  lstrcatW(text, u"\r\n");
  lstrcatW(text, state->pending);
  SetWindowTextW(state->statusText, text);
}

// ---- Questions and jobs ----

int Ask(MacroState* state, LPCWSTR caption, LPCWSTR text, UINT buttons) {
  return MessageBoxW(GetParent(state->page), text, caption, buttons | MB_ICONQUESTION);
}

void ShowFileDialogError(MacroState* state) {
  WCHAR caption[kTextChars], text[kTextChars];
  MessageBoxW(GetParent(state->page), LanguageText(state, state->descriptor->errorText, text),
              LanguageText(state, state->descriptor->errorCaption, caption),
              MB_OK | MB_ICONEXCLAMATION);
}

// A tiny job carrying the macro instruction `mode` for the macro `id` of the storage.
void RunMacroJob(MacroState* state, LONG mode, LONG id, LONG storage) {
  CompleteDevmode* settings = state->settings;
  // The job reads its id and storage from the page's working settings, so the user's own values
  // are put aside and restored once the call returns. The mode is not saved: RestoreMacroMode
  // derives it from `pending`, so a capture that is set up survives a delete or download job.
  LONG savedId = settings->iMacroID, savedStorage = settings->iMacroDest;
  settings->iMacroID = id;
  settings->iMacroDest = storage;
  *MacroMode(state) = mode;
  RunMacroDownloadJob(state->page, state->printer, state->instance->kernelDriverFileName,
                      state->printerName, nullptr, settings);
  settings->iMacroID = savedId;
  settings->iMacroDest = savedStorage;
  RestoreMacroMode(state);
}

// A record's storage, written into the list in place.
void SetRecordStorage(MacroState* state, const MacroListEntry& entry, DWORD storage) {
  // `entry.offset` must still be the record's place: an add or a removal since the entry was read
  // makes it stale. Changing the header in place moves nothing, and the caller's `entry` keeps the
  // old value.
  auto* header = reinterpret_cast<MacroListRecord*>(state->list.data + entry.offset);
  header->storage = storage;
}
void SetRecordId(MacroState* state, const MacroListEntry& entry, DWORD id) {
  auto* header = reinterpret_cast<MacroListRecord*>(state->list.data + entry.offset);
  header->id = id;
}

// A file's directory, without its last backslash.
void DirectoryOf(LPCWSTR path, LPWSTR directory) {
  // "C:\macros\a.prn" becomes "C:\macros": the name starts at "a.prn", and the backslash just
  // before it is overwritten with the terminator.
  lstrcpynW(directory, path, MAX_PATH);
  LPWSTR name = const_cast<LPWSTR>(FileNameFromPath(directory));
  if (name > directory) name[-1] = 0;
}

// A filter string of the language module: its last character separates the entries.
void LoadFilter(MacroState* state, UINT id, LPWSTR filter) {
  LanguageText(state, id, filter);
  int length = lstrlenW(filter);
  if (!length) return;
  // For "Macros|*.mac|" the separator is the last "|", and the characters at 6 and 12 become
  // nulls. The string's own terminator at 13 then makes the double null that ends a file dialog's
  // filter list.
  WCHAR separator = filter[length - 1];
  for (int i = 0; i < length; ++i)
    if (filter[i] == separator) filter[i] = 0;
}

// ---- The commands ----

MacroItemState* CurrentItem(MacroState* state) {
  // The item whose list box last took the focus or changed its selection, the first one until
  // then. The commands work on it.
  return state->currentItem < state->itemCount ? &state->items[state->currentItem] : nullptr;
}

void AddMacro(MacroState* state) {
  MacroItemState* item = CurrentItem(state);
  if (!item) return;
  // The dialog takes `path` as its initial file name, so it has to start empty. The two extra
  // zeroed characters of `filter` keep its list ended even for the longest string that loads.
  WCHAR path[kOpenFileChars] = {}, title[kTextChars], filter[kTextChars + 2] = {};
  LoadFilter(state, state->descriptor->openFilter, filter);
  OPENFILENAMEW open = {};
  open.lStructSize = sizeof open;
  open.hwndOwner = GetParent(state->page);
  open.lpstrFilter = filter;
  open.lpstrFile = path;
  open.nMaxFile = kOpenFileChars;
  open.lpstrInitialDir = state->defaultDirectory;
  open.lpstrTitle = LanguageText(state, state->descriptor->openTitle, title);
  open.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
  if (!GetOpenFileNameW(&open)) {
    // The dialog also returns FALSE when the user cancels; the extended error is then 0 and
    // nothing is shown.
    if (CommDlgExtendedError()) ShowFileDialogError(state);
    return;
  }
  // A path the job's settings cannot hold whole is refused, not cut.
  if (lstrlenW(path) > static_cast<int>(kMaxMacroPathChars)) {
    // Reached by paths of 260 to 518 characters, the longest that the dialog's buffer returns.
    ShowFileDialogError(state);
    return;
  }
  DirectoryOf(path, state->defaultDirectory);
  LPWSTR macroTitle = ReadMacroFileTitle(path, kMacroFileKind);
  MacroListEntry existing;
  // Looked up before AddMacroRecord, which drops the old record of the same path: a macro added
  // again keeps its id, and a new one takes the smallest free id. With ids 1, 2 and 4 in use that
  // is 3.
  DWORD id = FindMacroByPath(&state->list, path, &existing) ? existing.header.id
                                                            : NextFreeMacroId(&state->list);
  if (AddMacroRecord(&state->list, path, macroTitle ? macroTitle : u"", id, 0)) {
    // The file field is set before FillLists, which finds the line to select by that path. Storage
    // 0 marks the macro as not on the printer.
    SetItemFields(state, *item, path, static_cast<LONG>(id), 0);
    FillLists(state);
    ShowNameText(state);
    WriteList(state);
  }
  if (macroTitle) GlobalFree(macroTitle);
}

// Creates the default directory when it is missing: only a local directory one level deep.
void CreateDefaultDirectory(MacroState* state) {
  LPCWSTR directory = state->defaultDirectory;
  if (!directory[0] || GetFileAttributesW(directory) != INVALID_FILE_ATTRIBUTES) return;
  if (!IsLocalMacroPath(directory)) return;
  int separators = 0;
  for (LPCWSTR at = directory; *at; ++at) separators += *at == u'\\';
  // "C:\macros" has one backslash and is created; "C:\data\macros" has two and is not, so no chain
  // of parent directories is made here.
  if (separators == 1) CreateDirectoryW(directory, nullptr);
}

void CreateMacro(MacroState* state) {
  // The command works as a switch: with a capture set up, the same button calls it off, and no
  // dialog is opened.
  if (state->pending[0]) {
    state->pending[0] = 0;
    *MacroMode(state) = kMacroNone;
    ShowStatusText(state);
    return;
  }
  // Done before the dialog, which starts in this directory.
  CreateDefaultDirectory(state);
  WCHAR path[kSaveFileChars] = {}, title[kTextChars], extension[kTextChars];
  WCHAR filter[kTextChars + 2] = {};
  LoadFilter(state, state->descriptor->saveFilter, filter);
  OPENFILENAMEW save = {};
  save.lStructSize = sizeof save;
  save.hwndOwner = GetParent(state->page);
  save.lpstrFilter = filter;
  save.lpstrFile = path;
  save.nMaxFile = kSaveFileChars;
  save.lpstrInitialDir = state->defaultDirectory;
  save.lpstrTitle = LanguageText(state, state->descriptor->saveTitle, title);
  save.lpstrDefExt = LanguageText(state, state->descriptor->saveExtension, extension);
  save.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
  if (GetSaveFileNameW(&save)) {
    if (IsLocalMacroPath(path)) {
      // No file is created here. The path is just remembered as pending, and the printer's data
      // gets it from WriteCaptureAndDirectory, on the button's apply event or when the page is
      // destroyed.
      lstrcpynW(state->pending, path, kMaxMacroPathChars + 1);
      *MacroMode(state) = kMacroCapture;
      DirectoryOf(path, state->defaultDirectory);
    } else {
      ShowFileDialogError(state);
    }
  } else if (CommDlgExtendedError()) {
    ShowFileDialogError(state);
  }
  ShowStatusText(state);
}

// The storage's name for the questions.
void StorageName(MacroState* state, DWORD storage, LPWSTR name) {
  name[0] = 0;
  if (storage < state->descriptor->storageCount)
    LanguageText(state, state->descriptor->storages[storage].nameString, name);
}

// Deletes in two stages. A macro on the printer loses its copy there and its record goes to
// storage 0; deleting it once more takes the second branch, which removes the record and, on Yes,
// the file.
void DeleteMacro(MacroState* state) {
  MacroItemState* item = CurrentItem(state);
  MacroListEntry entry;
  if (!item || !RecordOfLine(state, item->selection, &entry)) return;
  WCHAR format[kTextChars], name[kTextChars], caption[kTextChars * 2];
  LanguageText(state, state->descriptor->deleteCaption, format);
  WCHAR path[kMaxMacroPathChars + 1];
  // Copied before the list is edited, since the path is still needed for the file and the settings
  // once the record has been removed.
  lstrcpynW(path, entry.path, kMaxMacroPathChars + 1);
  if (entry.header.storage) {
    // On the printer: a job deletes it there, and the record stays, not downloaded.
    StorageName(state, entry.header.storage, name);
    // The format is expected to take one string. With format and name at most 255 characters each,
    // the result fits the 512 of `caption`.
    wsprintfW(caption, format, name);
    if (Ask(state, caption, path, MB_YESNO) != IDYES) return;
    RunMacroJob(state, kMacroDelete, static_cast<LONG>(entry.header.id),
                static_cast<LONG>(entry.header.storage));
    SetRecordStorage(state, entry, 0);
    SetItemFields(state, *item, path, static_cast<LONG>(entry.header.id), 0);
  } else {
    // The option changes what No means. With a Cancel button, Yes removes the record and the file,
    // No removes the record and keeps the file, and Cancel does nothing. Without it, No does
    // nothing.
    bool offersCancel = !(state->descriptor->options & kMacroDeleteWithoutCancel);
    StorageName(state, 0, name);
    wsprintfW(caption, format, name);
    int answer = Ask(state, caption, path, offersCancel ? MB_YESNOCANCEL : MB_YESNO);
    if (answer == IDCANCEL || (answer == IDNO && !offersCancel)) return;
    RemoveMacroRecordAt(&state->list, entry.offset);
    if (answer == IDYES) DeleteMacroFile(path);
    SetItemFields(state, *item, nullptr, 0, 0);
  }
  // FillLists comes first because it sets the selection and the storage field that the next two
  // calls read.
  FillLists(state);
  UpdateMacroQuery(state, *item);
  ShowNameText(state);
  WriteList(state);
}

// Runs when the download dialog has closed with OK and takes the new id and storage from the
// settings. For a record with id 5 in storage 1 and a choice of id 7 in storage 2, it deletes 5
// from 1, downloads 7 to 2, and leaves the record with id 7 and storage 2.
void DownloadMacro(MacroState* state) {
  MacroItemState* item = CurrentItem(state);
  MacroListEntry entry;
  if (!item || !RecordOfLine(state, item->selection, &entry)) return;
  LONG id = state->settings->iMacroID;
  LONG destination = state->settings->iMacroDest;
  WCHAR caption[kTextChars];
  // A descriptor whose caption loads as an empty text asks no question, and the download goes
  // ahead.
  if (LanguageText(state, state->descriptor->downloadCaption, caption)[0] &&
      Ask(state, caption, entry.path, MB_YESNO) != IDYES)
    return;
  // This changes the list's bytes, not `entry`, so the delete job below still names the old id
  // under which the printer holds the macro.
  if (id > 0) SetRecordId(state, entry, static_cast<DWORD>(id));
  if (entry.header.storage)
    RunMacroJob(state, kMacroDelete, static_cast<LONG>(entry.header.id),
                static_cast<LONG>(entry.header.storage));
  WCHAR path[kMaxMacroPathChars + 1];
  lstrcpynW(path, entry.path, kMaxMacroPathChars + 1);
  // Destination 0 is no storage of the printer: no download job runs, and the record ends up
  // marked as not downloaded.
  if (destination) {
    // Set before the job, because the job is given these same settings and must find the new file,
    // id and storage in them.
    SetItemFields(state, *item, path, id, destination);
    RunMacroJob(state, kMacroDownload, id, destination);
  }
  SetRecordStorage(state, entry, static_cast<DWORD>(destination));
  SetItemFields(state, *item, path, id, destination);
  FillLists(state);
  UpdateMacroQuery(state, *item);
  WriteList(state);
}

struct StorageClearing {
  DWORD storage;
  bool deletesFiles;
};
// The callback's answer has to match what it did. After a removal the next record lies at the same
// offset, so 2 keeps the walk there; after a change in place, 1 moves on. Answering 1 after a
// removal would skip a record.
int ClearStorageRecord(MacroList* list, const MacroListEntry& entry, void* user) {
  auto* clearing = static_cast<StorageClearing*>(user);
  if (entry.header.storage != clearing->storage) return 1;
  if (!clearing->deletesFiles) {
    reinterpret_cast<MacroListRecord*>(list->data + entry.offset)->storage = 0;
    return 1;
  }
  WCHAR path[kMaxMacroPathChars + 1];
  lstrcpynW(path, entry.path, kMaxMacroPathChars + 1);
  RemoveMacroRecordAt(list, entry.offset);
  DeleteMacroFile(path);
  return 2;
}

void DeleteStorages(MacroState* state) {
  const MacroDescriptor* descriptor = state->descriptor;
  // The ascending order matters. With storages 0 and 1 both selected, the records of 0 go first,
  // together with their files; those of 1 are then set to 0 and stay listed. In the opposite order
  // they would be taken for records of storage 0 and their files deleted too.
  for (ULONG i = 0; i < descriptor->storageCount; ++i) {
    if (!ReadSettingRef(descriptor->storages[i].selected, state->settings)) continue;
    state->settings->iMacroDest = static_cast<LONG>(i);
    StorageClearing clearing{i, i == 0};
    MacroListEdit(&state->list, ClearStorageRecord, &clearing);
    // Storage 0 is not on the printer, so it needs no job. For the others the list is cleared
    // first and one job deletes the whole storage, with no macro id.
    if (i) RunMacroJob(state, kMacroDeleteStorage, 0, static_cast<LONG>(i));
  }
  FillLists(state);
  ShowNameText(state);
  WriteList(state);
}

// The capture file and the default directory, as the page leaves them.
void WriteCaptureAndDirectory(MacroState* state) {
  // An empty `pending` is written as well, which is how a capture that was called off also ends in
  // the printer's data.
  if (state->readOnly) return;
  WriteMacroDefaultDir(state->printer, state->defaultDirectory);
  WriteMacroCreateName(state->printer, state->pending);
}

// ---- The events ----

void RememberControls(MacroState* state, HWND page) {
  // The first call, without a buffer, gives the count and the second fills the pairs, so `Pair`
  // must keep the layout that GetSheetPageControls writes. If this gives nothing, ItemEvent and
  // ControlEvent still pick up the windows from their own events.
  LONG_PTR count = GetSheetPageControls(state->instance, page, nullptr);
  if (count <= 0) return;
  struct Pair {
    LONG_PTR eventId;
    HWND window;
  };
  auto* pairs = new (std::nothrow) Pair[static_cast<size_t>(count)];
  if (!pairs) return;
  count = GetSheetPageControls(state->instance, page, pairs);
  const MacroDescriptor* descriptor = state->descriptor;
  for (LONG_PTR i = 0; i < count; ++i) {
    ULONG id = static_cast<ULONG>(pairs[i].eventId);
    if (id == descriptor->nameTextEvent) state->nameText = pairs[i].window;
    if (id == descriptor->statusTextEvent) state->statusText = pairs[i].window;
    for (ULONG j = 0; j < state->itemCount; ++j)
      if (id == state->items[j].item->eventId) state->items[j].window = pairs[i].window;
  }
  delete[] pairs;
}

LONG_PTR PageEvent(UIHostEvent* event, DriverInstance* instance, CompleteDevmode* settings,
                   const MacroDescriptor* descriptor) {
  if (event->code == UIEV_INIT) {
    MacroState* state = CreateMacroState(descriptor, event->window, instance, settings);
    if (!state) return 0;
    // The list is read before the capture is looked at: a finished capture adds a record, which a
    // later read would replace.
    ReadMacroList(state->printer, &state->list);
    UpdateMacroCreateState(state);
    RememberControls(state, event->window);
    event->result = 1;
    return 1;
  }
  MacroState* state = GetMacroState(event->window);
  if (!state) return 0;
  // The settings may lie at another address from one event to the next, so the pointer is renewed
  // before anything uses it.
  state->settings = settings;
  if (event->code == UIEV_DESTROY) {
    // A capture that happened while the page was open is listed, not lost.
    if (state->pending[0] && GetFileAttributesW(state->pending) != INVALID_FILE_ATTRIBUTES) {
      // UpdateMacroCreateState takes the path from the printer's data, not from `pending`, so a
      // capture set up in this page has to be written there first.
      if (!state->readOnly) WriteMacroCreateName(state->printer, state->pending);
      UpdateMacroCreateState(state);
    }
    WriteCaptureAndDirectory(state);
    FreeMacroState(instance, event->window);
    return 1;
  }
  return 0;
}

LONG_PTR ItemEvent(MacroState* state, ULONG index, UIHostEvent* event) {
  MacroItemState& item = state->items[index];
  if (!item.window) item.window = event->window;
  switch (event->code) {
    case UIEV_QUERYFILL:
      event->result = 1;
      return 1;
    case UIEV_FILL:
      // The first fill event from a list box fills all of them, and the flag keeps the other
      // boxes' events from doing it again.
      if (!state->filled) {
        state->filled = TRUE;
        ShowStatusText(state);
        FillLists(state);
      }
      event->result = 1;
      return 1;
    case UIEV_CHANGED: {
      if (event->value == kFocused) {
        state->currentItem = index;
      } else if (event->value == kSelectionChanged) {
        LRESULT line = SendMessageW(item.window, LB_GETCURSEL, 0, 0);
        // LB_GETCURSEL gives -1 when nothing is selected, which is taken as the "none" line.
        item.selection = line < 0 ? 0 : static_cast<LONG>(line);
        MacroListEntry entry;
        if (RecordOfLine(state, item.selection, &entry))
          SetItemFields(state, item, entry.path, static_cast<LONG>(entry.header.id),
                        static_cast<LONG>(entry.header.storage));
        else
          SetItemFields(state, item, nullptr, 0, 0);
        state->currentItem = index;
        UpdateMacroQuery(state, item);
        ShowNameText(state);
      }
      event->result = 1;
      return 1;
    }
  }
  return 0;
}

// A button's click, unless the sheet is read-only.
bool Clicked(MacroState* state, const UIHostEvent* event) {
  return event->code == UIEV_CHANGED && !state->readOnly;
}
// A dependent dialog closed with OK, unless the sheet is read-only.
bool ClosedWithOk(MacroState* state, const UIHostEvent* event) {
  // The event comes from the dialog that belongs to the command, and its value is the button that
  // closed it. Cancel changes nothing.
  return event->code == UIEV_DESTROY && event->value == IDOK && !state->readOnly;
}

LONG_PTR ControlEvent(MacroState* state, ULONG id, UIHostEvent* event) {
  const MacroDescriptor* descriptor = state->descriptor;
  if (id == descriptor->nameTextEvent || id == descriptor->statusTextEvent) {
    if (event->code != UIEV_QUERYFILL) return 0;
    if (id == descriptor->nameTextEvent) {
      state->nameText = event->window;
      ShowNameText(state);
    } else {
      state->statusText = event->window;
      ShowStatusText(state);
    }
    event->result = 1;
    return 1;
  }
  // Read-only sheets keep the commands disabled.
  bool command = id == descriptor->addEvent || id == descriptor->createEvent ||
                 id == descriptor->deleteEvent || id == descriptor->downloadEvent;
  // Answered on both events, so that the four buttons are disabled from the start and stay so when
  // their state is asked for again. The delete-storage command is not among them; ClosedWithOk
  // keeps it from acting in a read-only sheet.
  if (command && state->readOnly && (event->code == UIEV_ENABLED || event->code == UIEV_INIT)) {
    EnableWindow(event->window, FALSE);
    event->result = 1;
    return 1;
  }
  if (id == descriptor->addEvent && Clicked(state, event)) {
    AddMacro(state);
  } else if (id == descriptor->createEvent && event->code == UIEV_CHANGED) {
    CreateMacro(state);
  } else if (id == descriptor->createEvent && event->code == UIEV_APPLY) {
    WriteCaptureAndDirectory(state);
  } else if (id == descriptor->deleteEvent && Clicked(state, event)) {
    DeleteMacro(state);
  } else if (id == descriptor->downloadEvent && ClosedWithOk(state, event)) {
    DownloadMacro(state);
  } else if (id == descriptor->deleteStorageEvent && ClosedWithOk(state, event)) {
    DeleteStorages(state);
  } else {
    return 0;
  }
  event->result = 1;
  return 1;
}

bool IsManagerEvent(const MacroDescriptor* descriptor, ULONG id) {
  // An id of 0 in the descriptor means that the model lacks that control, so zeros are passed
  // over. The two reserved ids are claimed as well, though no command answers them.
  for (ULONG known : {descriptor->pageEvent, descriptor->nameTextEvent, descriptor->statusTextEvent,
                      descriptor->addEvent, descriptor->createEvent, descriptor->deleteEvent,
                      descriptor->downloadEvent, descriptor->deleteStorageEvent,
                      descriptor->reservedEvents[0], descriptor->reservedEvents[1]})
    if (known && id == known) return true;
  for (ULONG i = 0; descriptor->items && i < descriptor->itemCount; ++i)
    if (descriptor->items[i].eventId && id == descriptor->items[i].eventId) return true;
  return false;
}

}  // namespace

void* GetSettingRefPtr(const MacroSettingRef& reference, CompleteDevmode* settings) {
  if (!settings) return nullptr;
  auto* record = reinterpret_cast<BYTE*>(settings);
  // The offset counts from the start of the record or from the part that the record's own offset
  // locates: with iOffsetPS at 1000, a printer reference with offset 16 gives byte 1016. An
  // unknown kind names nothing.
  switch (reference.kind) {
    case kMacroSettingRecord:
      return record + reference.offset;
    case kMacroSettingPrinter:
      return record + settings->iOffsetPS + reference.offset;
    case kMacroSettingRuntime:
      return record + settings->iOffsetSS + reference.offset;
  }
  return nullptr;
}

LONG ReadSettingRef(const MacroSettingRef& reference, CompleteDevmode* settings) {
  const void* field = GetSettingRefPtr(reference, settings);
  LONG value = 0;
  // Copied by bytes, so the field need not be aligned.
  if (field) memcpy(&value, field, sizeof value);
  return value;
}

MacroState* CreateMacroState(const MacroDescriptor* descriptor, HWND page, DriverInstance* instance,
                             CompleteDevmode* settings) {
  if (!descriptor || !descriptor->itemCount || !descriptor->items || !page) return nullptr;
  WCHAR printerName[MAX_PATH] = {};
  BOOL noPermission = FALSE;
  SheetSession* session = instance->uiFuncTable && instance->uiFuncTable->getHostContext
                              ? instance->uiFuncTable->getHostContext(page)
                              : nullptr;
  if (session) {
    if (LPCWSTR name = GetSheetDeviceName(session)) lstrcpynW(printerName, name, MAX_PATH);
    noPermission = IsSheetNoPermission(session) != 0;
  }
  if (!printerName[0]) {
    // The settings' device name stands in only when it was not cut to its field.
    WCHAR device[CCHDEVICENAME + 1] = {};
    memcpy(device, settings->dm.dmDeviceName, sizeof settings->dm.dmDeviceName);
    // The field holds 32 characters, so a name cut to fit with its terminator is 31 long. A name
    // of 31 or more cannot be told from a cut one and is refused; 30 is accepted.
    if (lstrlenW(device) >= CCHDEVICENAME - 1) return nullptr;
    lstrcpyW(printerName, device);
  }
  HANDLE printer = nullptr;
  BOOL readOnly = noPermission;
  PRINTER_DEFAULTSW administer = {nullptr, nullptr, PRINTER_ACCESS_ADMINISTER};
  // Administration rights are tried first because the page writes printer data. With use rights
  // alone the page still opens, but read-only; a sheet without permission is read-only even if the
  // first open succeeds.
  if (!OpenPrinterW(printerName, &printer, &administer)) {
    PRINTER_DEFAULTSW use = {nullptr, nullptr, PRINTER_ACCESS_USE};
    if (!OpenPrinterW(printerName, &printer, &use)) return nullptr;
    readOnly = TRUE;
  }
  auto* state = new (std::nothrow) MacroState;
  auto* items = new (std::nothrow) MacroItemState[descriptor->itemCount];
  // Either allocation may have failed alone. Deleting a null pointer does nothing, so both are
  // released without a test, and the printer handle is closed because no state will own it.
  if (!state || !items) {
    delete state;
    delete[] items;
    ClosePrinter(printer);
    return nullptr;
  }
  state->instance = instance;
  state->settings = settings;
  state->printer = printer;
  lstrcpyW(state->printerName, printerName);
  state->readOnly = readOnly;
  state->page = page;
  state->descriptor = descriptor;
  state->itemCount = descriptor->itemCount;
  state->items = items;
  for (ULONG i = 0; i < descriptor->itemCount; ++i) items[i].item = &descriptor->items[i];
  if (!ReadMacroDefaultDir(printer, state->defaultDirectory))
    lstrcpynW(state->defaultDirectory, PrinterPartOf(instance, settings)->szDefaultDir, MAX_PATH);
  // From here on the state is reached through the window and owns the printer handle, the items
  // and the list until FreeMacroState.
  SetPropW(GetAncestor(page, GA_ROOT), kStateProperty, state);
  return state;
}

MacroState* GetMacroState(HWND window) {
  // The page's top-level window, or the owner of a dialog the page opened.
  for (HWND top = window ? GetAncestor(window, GA_ROOT) : nullptr; top;
       top = GetWindow(top, GW_OWNER)) {
    // A dialog is its own root window and has no property, so the search goes on to its owner and
    // ends at the sheet, or with null when the owners run out.
    if (auto* state = static_cast<MacroState*>(GetPropW(top, kStateProperty))) return state;
  }
  return nullptr;
}

void FreeMacroState(DriverInstance* instance, HWND window) {
  MacroState* state = GetMacroState(window);
  if (!state) return;
  // Removed from the page's root, not from that of `window`, which may belong to a dialog. It goes
  // before the state is deleted, so that later events find null and not a freed block.
  RemovePropW(GetAncestor(state->page, GA_ROOT), kStateProperty);
  FreeMacroList(&state->list);
  if (state->printer) ClosePrinter(state->printer);
  delete[] state->items;
  delete state;
}

void UpdateMacroCreateState(MacroState* state) {
  WCHAR path[kMaxMacroPathChars + 1];
  if (!ReadMacroCaptureName(state->printer, path)) {
    state->pending[0] = 0;
    return;
  }
  if (GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES) {
    lstrcpyW(state->pending, path);
    *MacroMode(state) = kMacroCapture;
    return;
  }
  // The capture happened: the file joins the list under its title.
  LPWSTR title = ReadMacroFileTitle(path, kMacroFileKind);
  // AddMacroRecord replaces a record with the same path, so capturing to a file that is already
  // listed leaves one record, with the new title.
  AddMacroRecord(&state->list, path, title ? title : u"", NextFreeMacroId(&state->list), 0);
  if (title) GlobalFree(title);
  WriteList(state);
  // The name is emptied after the list is written, so that the next page to open does not take the
  // same file for a new capture.
  if (!state->readOnly) WriteMacroCreateName(state->printer, u"");
  state->pending[0] = 0;
  *MacroMode(state) = kMacroNone;
}

LONG_PTR MacroPageDispatch(int eventId, UIHostEvent* event, DriverInstance* instance,
                           CompleteDevmode* settings, BOOL* handled) {
  *handled = FALSE;
  // `handled` stays FALSE for ids the manager does not know. For its own ids it is TRUE even when
  // the result is 0, for example when no state could be made.
  const MacroDescriptor* descriptor = instance ? MacroDescriptorOf(instance->descriptor) : nullptr;
  if (!descriptor || !event || !settings || eventId <= 0) return 0;
  ULONG id = static_cast<ULONG>(eventId);
  if (!IsManagerEvent(descriptor, id)) return 0;
  *handled = TRUE;
  // Handled before the state is looked up, because the page's initialisation is what creates it.
  if (id == descriptor->pageEvent) return PageEvent(event, instance, settings, descriptor);
  MacroState* state = GetMacroState(event->window);
  if (!state) return 0;
  state->settings = settings;
  for (ULONG i = 0; i < state->itemCount; ++i)
    if (id == state->items[i].item->eventId) return ItemEvent(state, i, event);
  return ControlEvent(state, id, event);
}
