// The sheet's message boxes: the three message lists through which the model warns the user, the
// message box every part of the UI core shows, and the help dispatch.
#ifndef VELMAR_UIENGINE_SHEET_SHEET_MESSAGES_INTERNAL_H
#define VELMAR_UIENGINE_SHEET_SHEET_MESSAGES_INTERNAL_H

#include <windows.h>

#include "shared/ui-page.h"

enum class SheetMessageKind {
  Change,  // after a change (host slot 61); MB_OKCANCEL is added
  Leave,   // when a page is left (host slot 62)
  Apply,   // before apply (host slot 63)
};
// What the leave and apply lists answer when no entry holds: 2 for a page or button 304, 1 for
// the OK button of a dependent dialog. The change list answers 1.
enum class MessageForm { Page, Dialog };

// The box of the first entry whose condition holds, and its answer.
int AskMessageList(HWND window, UISheetState* state, SheetMessageKind kind, MessageForm form);

// UI slot 49, and every message box of the core: owned by the sheet's owner window, any mouse
// capture cancelled, right-to-left sheets' boxes read from the right.
int SheetMessageBox(HWND window, LPCWSTR text, LPCWSTR caption, UINT style);

// The help dispatch: string 700 of the language module names the help file; ".chm" goes to HTML
// Help, anything else to WinHelp with the language module's directory. 0 when there is no help.
LONG_PTR ShowHelp(UISheetState* state, HWND window, UINT command, ULONG_PTR data);
// Whether the sheet has a help file at all.
bool HasHelpFile(HMODULE languageModule);
constexpr UINT kHelpFileStringId = 700;

#endif
