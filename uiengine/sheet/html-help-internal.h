// The HTML Help loader of the help dispatch: the system's HTML Help control, loaded at the first
// request for a help file of that kind and kept until VelmarC leaves the process.
#ifndef VELMAR_UIENGINE_SHEET_HTML_HELP_INTERNAL_H
#define VELMAR_UIENGINE_SHEET_HTML_HELP_INTERNAL_H

#include <windows.h>

// Loads "HHCTRL.OCX" from the system directory once per process and remembers its "HtmlHelpW";
// true when the entry point is known. A module that cannot be loaded, or lacks the entry point,
// is tried again at the next call. The module goes into the handle cache, which frees it.
bool LoadHtmlHelp();
// The WinHelp command `command` as HTML Help's; false for a command HTML Help has no form of.
bool HtmlHelpCommand(UINT command, UINT* mapped);
// Hands a WinHelp-style request to HTML Help: HtmlHelpW's answer, 0 without the control or for a
// command that has no HTML Help form.
LONG_PTR CallHtmlHelp(HWND window, LPCWSTR helpFile, UINT command, ULONG_PTR data);
// Forgets the entry point (the handle cache has freed the module): process detach.
void ForgetHtmlHelp();

#endif
