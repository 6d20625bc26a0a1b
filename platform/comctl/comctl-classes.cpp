// The common controls' window classes, registered with the window system's own when the first
// window class is looked up: loading COMCTL32.DLL changes nothing.
#include <windows.h>
#include <commctrl.h>

#include "comctl/comctl-private.h"
#include "user/user-internal.h"

namespace platform::user {

namespace {
// Every control keeps a pointer to its state in its extra bytes.
constexpr int kControlExtraBytes = sizeof(void*);
}  // namespace

const SystemClass kCommonControlClasses[] = {
    {WC_TABCONTROLW, comctl::TabControlWindowProc, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW,
     kControlExtraBytes, IDC_ARROW, 0},
    {UPDOWN_CLASSW, comctl::UpDownWindowProc, CS_HREDRAW | CS_VREDRAW, kControlExtraBytes,
     IDC_ARROW, 0},
    {TRACKBAR_CLASSW, comctl::TrackbarWindowProc, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW,
     kControlExtraBytes, IDC_ARROW, 0},
    {WC_TREEVIEWW, comctl::TreeViewWindowProc, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW,
     kControlExtraBytes, IDC_ARROW, 0},
    {nullptr, nullptr, 0, 0, nullptr, 0},
};
const size_t kCommonControlClassCount =
    sizeof kCommonControlClasses / sizeof kCommonControlClasses[0] - 1;

}  // namespace platform::user

void WINAPI InitCommonControls(void) {}

BOOL WINAPI InitCommonControlsEx(const INITCOMMONCONTROLSEX* init) {
  if (!init || init->dwSize != sizeof(INITCOMMONCONTROLSEX)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return TRUE;
}
