// The help stand-ins' own declarations (WinHelpW in user32, HtmlHelpW in HHCTRL.OCX), shared by
// their aspects and tests.
#ifndef VELMAR_PLATFORM_HELP_PRIVATE_H
#define VELMAR_PLATFORM_HELP_PRIVATE_H

#include <windows.h>

namespace platform::help {

// The most (control id, context) pairs a help map is read for when it has no 0, 0 end before.
inline constexpr int kMaxHelpPairs = 1024;

// The context the help map pairs with the window's control id: the map is read up to its 0, 0
// pair, and at most kMaxHelpPairs pairs; 0 when no pair has the id. `found` says whether one did.
DWORD ContextOfWindow(HWND window, const DWORD* pairs, bool* found);

}  // namespace platform::help

#endif
