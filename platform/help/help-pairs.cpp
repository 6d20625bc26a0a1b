// The help map of a dialog: DWORD pairs of a control id and its help context, ended by 0, 0. What
// the help programs show for WM_HELP and WM_CONTEXTMENU is the context of the pair with the
// window's own control id.
#include "help/help-private.h"

namespace platform::help {

DWORD ContextOfWindow(HWND window, const DWORD* pairs, bool* found) {
  *found = false;
  auto controlId = static_cast<DWORD>(GetDlgCtrlID(window));
  for (int pair = 0; pair < kMaxHelpPairs; ++pair) {
    DWORD id = pairs[2 * pair];
    DWORD context = pairs[2 * pair + 1];
    if (id == 0 && context == 0) break;
    if (id == controlId) {
      *found = true;
      return context;
    }
  }
  return 0;
}

}  // namespace platform::help
