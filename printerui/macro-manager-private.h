// The macro (overlay) manager, used only inside VelmarU: the printer's macro list and the other
// printer data it keeps, the macro files' titles, the paths it lets touch the disk, and the jobs
// that download and delete macros on the printer.
#ifndef VELMAR_PRINTERUI_MACRO_MANAGER_PRIVATE_H
#define VELMAR_PRINTERUI_MACRO_MANAGER_PRIVATE_H

#include <windows.h>

#include "settings/macro-list.h"
#include "shared/complete-devmode.h"
#include "shared/driver-instance.h"

// ---- The macro list ----
// A printer's macro list in a global block of `size` bytes (null and 0 when empty).
struct MacroList {
  DWORD size = 0;
  BYTE* data = nullptr;
};
// The longest path and title a record takes, in characters: a path must fit `szMacro`; a title is
// what a file's first 512 bytes can give.
constexpr DWORD kMaxMacroPathChars = 259;
constexpr DWORD kMaxMacroTitleChars = 512;

// Replaces the list with the printer's "MacroData"; TRUE when it was read, else the list is empty.
BOOL ReadMacroList(HANDLE printer, MacroList* list);
// Writes the list as "MacroData" when it changed; TRUE when something was written.
BOOL WriteMacroList(HANDLE printer, const MacroList* list);
// Frees the list's block; the list is then empty.
void FreeMacroList(MacroList* list);

// A callback of the walks: 0 stops the walk, 1 goes on, and for MacroListEdit 2 tells that the
// callback removed the record (with RemoveMacroRecordAt), so that the walk stays where it is.
using MacroListCallback = int (*)(MacroList* list, const MacroListEntry& entry, void* user);
// Calls back for each checked record in order, stopping at the first malformed one. 1 when the
// walk reached the end, 0 when a callback stopped it.
int MacroListForEach(MacroList* list, MacroListCallback callback, void* user);
int MacroListEdit(MacroList* list, MacroListCallback callback, void* user);

// The record with the path (compared without regard to case); FALSE when none has it.
BOOL FindMacroByPath(const MacroList* list, LPCWSTR path, MacroListEntry* found);
// Removes every record with the path; TRUE when one was removed.
BOOL RemoveMacroByPath(MacroList* list, LPCWSTR path);
// Removes the record that starts at `offset`, moving the records after it down.
void RemoveMacroRecordAt(MacroList* list, DWORD offset);
// The smallest id from 1 that no record uses.
DWORD NextFreeMacroId(const MacroList* list);
// Appends a record after the last checked one (a record with the same path goes first, and so
// does whatever follows the first malformed record); FALSE, the list as it was, for a path longer
// than kMaxMacroPathChars, a title longer than kMaxMacroTitleChars, an empty path or no memory.
BOOL AddMacroRecord(MacroList* list, LPCWSTR path, LPCWSTR title, DWORD id, DWORD storage);

// ---- The macro files ----
// The title of the macro file at `path` for the printer class `kind` (1 and 2 read it): the text
// in double quotes after the file's "\x1B%0BCOM" signature, else the file's name without its
// directory. A new global block (GlobalFree); null for another kind or no memory.
LPWSTR ReadMacroFileTitle(LPCWSTR path, ULONG_PTR kind);
// Whether `path` is a local absolute path the manager may delete or create on: a drive letter, a
// backslash, no ".." part, no device or share, at most kMaxMacroPathChars characters.
BOOL IsLocalMacroPath(LPCWSTR path);
// Deletes the macro file when its path is local and names a regular file; TRUE when deleted.
BOOL DeleteMacroFile(LPCWSTR path);

// ---- The manager's other printer data ----
// Writes a printer-data value unless it holds the same bytes already (or it is empty and the
// value missing); TRUE when something was written.
BOOL SetPrinterDataIfChanged(HANDLE printer, LPCWSTR valueName, DWORD type, const void* data,
                             DWORD size);
// "MacroCreateName": the capture file of the next job (an empty value when `path` is empty).
BOOL WriteMacroCreateName(HANDLE printer, LPCWSTR path);
// Deletes "MacroCreateName"; a failing delete is tried again on the printer opened by name with
// administration rights. TRUE when it was deleted.
BOOL DeleteMacroCreateName(HANDLE printer, LPCWSTR printerName);
// The capture file "MacroCreateName" names into `path` (kMaxMacroPathChars + 1 characters);
// FALSE, with an empty path, when it names none, a path that is not local, or one too long.
BOOL ReadMacroCaptureName(HANDLE printer, LPWSTR path);
// "MacroDefaultDir" into `directory` (MAX_PATH characters); FALSE when there is none.
BOOL ReadMacroDefaultDir(HANDLE printer, LPWSTR directory);
BOOL WriteMacroDefaultDir(HANDLE printer, LPCWSTR directory);

// ---- The macro page ----
struct MacroDescriptor;
struct MacroListItem;
struct MacroSettingRef;

// One list box of the page: its window, the settings its choice goes into, its selected line
// (0 the "none" line, n the list's record n - 1) and its item.
struct MacroItemState {
  HWND window = nullptr;
  LONG selection = 0;
  const MacroListItem* item = nullptr;
};

// The page's state, from its initialisation to its destruction, kept as the window property
// "MacroDataLivesHere" of the page's top-level window.
struct MacroState {
  DriverInstance* instance = nullptr;
  CompleteDevmode* settings = nullptr;  // the working settings of the latest event
  HANDLE printer = nullptr;
  WCHAR printerName[MAX_PATH] = {};
  BOOL readOnly = FALSE;
  HWND page = nullptr;
  HWND nameText = nullptr;
  HWND statusText = nullptr;
  MacroList list;
  WCHAR pending[kMaxMacroPathChars + 1] = {};  // the capture file set up, empty for none
  WCHAR defaultDirectory[MAX_PATH] = {};
  const MacroDescriptor* descriptor = nullptr;
  ULONG itemCount = 0;
  MacroItemState* items = nullptr;
  ULONG currentItem = 0;
  BOOL filled = FALSE;
};

// A settings field by its reference: its address in `settings` (null for a reference that names
// nothing), and its 32-bit value (0 for none).
void* GetSettingRefPtr(const MacroSettingRef& reference, CompleteDevmode* settings);
LONG ReadSettingRef(const MacroSettingRef& reference, CompleteDevmode* settings);

// The page's state: made at its initialisation for the page `page` (null when the descriptor has
// no list items or the printer cannot be opened at all), found from any window of the page or of
// a dialog it opened, and freed with the page.
MacroState* CreateMacroState(const MacroDescriptor* descriptor, HWND page, DriverInstance* instance,
                             CompleteDevmode* settings);
MacroState* GetMacroState(HWND window);
void FreeMacroState(DriverInstance* instance, HWND window);
// Reads the capture file the printer has set up: a file not there yet is pending (iMacroMode 1);
// one that now exists is listed under its title, and the capture is over.
void UpdateMacroCreateState(MacroState* state);

#endif
