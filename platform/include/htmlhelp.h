// HHCTRL.OCX: the HTML Help control's entry point, which a program loads by name.
#ifndef VELMAR_HTMLHELP_H
#define VELMAR_HTMLHELP_H

#include <windows.h>

// HtmlHelpW's commands.
#define HH_DISPLAY_TOPIC 0x0000        // dwData: the topic in the file (null: the default one)
#define HH_HELP_CONTEXT 0x000F         // dwData: the topic's context
#define HH_TP_HELP_CONTEXTMENU 0x0010  // dwData: the (control id, context) pairs, ended by 0, 0
#define HH_TP_HELP_WM_HELP 0x0011      // dwData: the (control id, context) pairs, ended by 0, 0
#define HH_CLOSE_ALL 0x0012

#ifndef RC_INVOKED
#ifdef __cplusplus
extern "C" {
#endif

// Shows help from a compiled help file: the help window for the display commands, null for the
// others and on failure. The platform shows nothing: the request is recorded
// (platform/request-journal.h) and the window answered is a hidden one of the process.
HWND WINAPI HtmlHelpW(HWND hwndCaller, LPCWSTR pszFile, UINT uCommand, DWORD_PTR dwData);

#ifdef __cplusplus
}
#endif
#endif  // RC_INVOKED

#endif
