// The dialog manager's own declarations: templates as read from their bytes, dialog units and
// the state each dialog keeps.
#ifndef VELMAR_PLATFORM_USER_DIALOG_PRIVATE_H
#define VELMAR_PLATFORM_USER_DIALOG_PRIVATE_H

#include <windows.h>

#include "user/user-private.h"

#include <atomic>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace platform::user {

// A name-or-number field of a template (menu, class, item text): a number when `ordinal` is set.
struct TemplateName {
  std::u16string text;
  WORD ordinal = 0;
  bool isOrdinal = false;
  bool empty() const { return !isOrdinal && text.empty(); }
};

struct DialogItemTemplate {
  DWORD helpId = 0;
  DWORD style = 0;
  DWORD extendedStyle = 0;
  short x = 0, y = 0, cx = 0, cy = 0;
  DWORD id = 0;
  TemplateName className;  // ordinals 0x80-0x85 are the standard controls
  TemplateName text;
  const BYTE* creationData = nullptr;  // the bytes after the size word, inside the template
  WORD creationDataSize = 0;
};

// The font block, present only with DS_SETFONT.
struct DialogFontTemplate {
  WORD pointSize = 0;
  WORD weight = FW_NORMAL;
  BYTE italic = 0;
  BYTE charSet = DEFAULT_CHARSET;
  std::u16string faceName;
};

struct DialogTemplate {
  bool extended = false;  // DLGTEMPLATEEX version 1
  DWORD helpId = 0;
  DWORD style = 0;
  DWORD extendedStyle = 0;
  short x = 0, y = 0, cx = 0, cy = 0;
  TemplateName menu;
  TemplateName className;
  std::u16string title;
  std::optional<DialogFontTemplate> font;
  std::vector<DialogItemTemplate> items;
};

// Reads a DLGTEMPLATE or a DLGTEMPLATEEX of version 1 from `size` bytes: nothing when a field
// reaches past them, or for an extended template of another version.
std::optional<DialogTemplate> ParseDialogTemplate(const void* bytes, size_t size);
// The size to give ParseDialogTemplate for a template in memory whose size nobody gave.
constexpr size_t kUnboundedTemplateSize = size_t(1) << 24;

// The class name an item's class field stands for: the standard controls' names for the
// ordinals 0x80-0x85, the name itself otherwise; empty for an unknown ordinal.
std::u16string ItemClassName(const TemplateName& className);

// The dialog units of a font on a DC of the screen: the average width of the 52 letters of the
// alphabet, rounded, and the font's height.
SIZE DialogBaseUnitsOf(HFONT font);
// The font a template's font block asks for ("MS Shell Dlg" 8 and the like, at 96 dpi; "MS Shell
// Dlg 2" for "MS Shell Dlg" in an extended template with DS_SHELLFONT), or null without one.
HFONT CreateTemplateFont(const DialogTemplate& dialogTemplate);

// The dialog's own state, from its creation by the dialog manager to WM_NCDESTROY.
struct DialogState {
  HFONT font = nullptr;  // null: the system font
  bool ownsFont = false;
  SIZE units{0, 0};
  WORD defaultId = 0;  // 0 until DM_SETDEFID or a control answering DLGC_DEFPUSHBUTTON
  HWND savedFocus = nullptr;
  HWND disabledOwner = nullptr;    // the owner a modal dialog disabled
  std::atomic<bool> ended{false};  // EndDialog may come from another thread
  INT_PTR result = 0;
};
// The state of a dialog of the dialog manager, or null; only the dialog's thread uses it.
DialogState* FindDialogState(HWND dialog);
// Called at WM_NCDESTROY: the state and the font the dialog made go.
void RemoveDialogState(HWND dialog);

// A template resource of a module, read within its size.
std::optional<DialogTemplate> LoadDialogTemplate(HINSTANCE instance, LPCWSTR name);

// Creates a dialog from a template read by ParseDialogTemplate: the window, its controls and
// WM_INITDIALOG; null when it or (without DS_NOFAILCREATE) a control cannot be created.
HWND CreateDialogFromTemplate(HINSTANCE instance, const DialogTemplate& dialogTemplate, HWND parent,
                              DLGPROC procedure, LPARAM parameter);
// Runs the modal loop of a dialog created for it until EndDialog, with the owner disabled, and
// destroys it; `idle`, when given, is called whenever the queue is empty and answers whether
// it did something. Gives EndDialog's result.
INT_PTR RunModalDialog(HWND dialog, HWND owner, ModalLoop kind, bool (*idle)(HWND dialog));
// The owner of a dialog created with `parent`: the top-level window it belongs to.
HWND DialogOwnerOf(HWND parent);

// Moves the focus to a control as the keyboard does: its text selected when it has a
// selection, the default push button following.
void SetDialogFocus(HWND dialog, HWND control);

}  // namespace platform::user

#endif
