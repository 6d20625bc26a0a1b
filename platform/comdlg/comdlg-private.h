// The common dialogs' own declarations, shared by the file, colour and font dialogs: their
// templates (the platform library's own resources), the extended error of the calling thread,
// and what every one of them does alike (the hook, the Help button, a script's error answer).
#ifndef VELMAR_PLATFORM_COMDLG_PRIVATE_H
#define VELMAR_PLATFORM_COMDLG_PRIVATE_H

// The templates' resource ids.
#define FILE_DIALOG_TEMPLATE 1536
#define FILE_HOOK_CHILD_TEMPLATE 1537
#define COLOR_DIALOG_TEMPLATE 1538
#define FONT_DIALOG_TEMPLATE 1539

#ifndef RC_INVOKED

#include <windows.h>
#include <cderr.h>
#include <commdlg.h>

#include <string>
#include <string_view>
#include <vector>

namespace platform::comdlg {

// The extended error CommDlgExtendedError answers on this thread; every dialog call sets it.
void SetExtendedError(DWORD code);

// What a dialog of the three keeps while it runs, besides its own state.
struct DialogRun {
  HWND dialog = nullptr;
  DWORD error = 0;  // nonzero: the dialog ended failing with this code
};

// Shows the template of the platform library as a modal dialog owned by `owner`, with
// `procedure` and `parameter` (WM_INITDIALOG's lParam). The answer is TRUE after OK; FALSE after
// Cancel (error 0) or with the run's error, CDERR_DIALOGFAILURE when it could not be shown.
BOOL RunCommonDialog(int templateId, HWND owner, DLGPROC procedure, LPARAM parameter,
                     DialogRun* run);

// The hook procedure of any of the three records.
using DialogHook = UINT_PTR(CALLBACK*)(HWND, UINT, WPARAM, LPARAM);

// The state a dialog keeps as the window property `property`: taken from WM_INITDIALOG's lParam
// and set there, removed at WM_NCDESTROY (and still given for that last message).
void* DialogStateOf(HWND dialog, UINT message, LPARAM lParam, const char16_t* property);

// What answers a message (after WM_INITDIALOG) before the dialog's own handling: a script's
// `answer-error CODE`, which ends the dialog failing with the code, then the hook, when there is
// one, with a non-zero answer. True when one of them answered (*answer is then the dialog
// procedure's result).
bool AnswerBeforeDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, DialogRun* run,
                        DialogHook hook, INT_PTR* answer);

// The Help button: the registered "commdlg_help" to the owner, wParam the dialog, lParam the
// caller's record.
void SendHelpMessage(HWND owner, HWND dialog, const void* record);

// A message box over the dialog, with the dialog's caption.
int DialogMessageBox(HWND dialog, const std::u16string& text, UINT style);

// A window's text, and a control's.
std::u16string WindowText(HWND window);
std::u16string ControlText(HWND dialog, int id);

// ---- The file dialogs' names and filters (file-dialog-name.cpp) ----

// One entry of a filter: its description and its patterns (split at ';'). An entry without a
// pattern lists every file.
struct FilterEntry {
  std::u16string description;
  std::vector<std::u16string> patterns;
};
// The pairs of a filter (texts each ended by a terminator, the list by an empty one); a
// description without its pattern ends the list as an entry without a pattern.
std::vector<FilterEntry> ParseFilter(LPCWSTR filter);
// The patterns of a text, split at ';' and trimmed of spaces; empty ones left out.
std::vector<std::u16string> SplitPatterns(std::u16string_view patterns);
bool HasWildcard(std::u16string_view name);

// What is wrong with a name a user typed or a caller preset, in the order it is looked for.
enum class NameProblem {
  None,
  Invalid,  // a character no file name may hold, a misplaced drive colon, a network path
  Device,   // a component names a device (CON, PRN, AUX, NUL, COM1-9, LPT1-9)
};
// `wildcards`: '*' and '?' are allowed (a listing pattern). *device gets the device's name.
NameProblem CheckName(std::u16string_view name, bool wildcards, std::u16string* device);

// The name with ".EXT" added when its last component has no extension (no dot at all); as it is
// when there is no default extension.
std::u16string AddDefaultExtension(std::u16string name, LPCWSTR defaultExtension);

// Where the file name and its extension start in a full path: nFileOffset and nFileExtension
// (after the dot; the terminator's offset without one, 0 for a name that ends with its dot).
struct PathOffsets {
  WORD file = 0;
  WORD extension = 0;
};
PathOffsets OffsetsOf(std::u16string_view path);

// A name typed in a folder as the full Windows path it stands for: a path with a drive stays
// whole, one with a leading backslash is on the folder's drive, any other is inside the folder;
// "." and ".." are resolved. Empty when the result would be too long for a path.
std::u16string ResolveInFolder(std::u16string_view folder, std::u16string_view name);

// The folder part of a full path ("C:\" for a file at the top of a drive).
std::u16string FolderOf(std::u16string_view path);

}  // namespace platform::comdlg

#endif  // RC_INVOKED

#endif
