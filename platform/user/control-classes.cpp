// The system's own window classes: the dialog class and the standard controls.
#include "user/dialog-private.h"
#include "user/user-private.h"

namespace platform::user {

// placeholder: the dialog class and the standard controls
const SystemClass kSystemClasses[] = {
    // the dialog class
    {u"#32770", DefDlgProcW, CS_DBLCLKS | CS_SAVEBITS, DLGWINDOWEXTRA, IDC_ARROW,
     COLOR_3DFACE + 1},

    // the standard controls

    {nullptr, nullptr, 0, 0, nullptr, 0},
};
const size_t kSystemClassCount = sizeof kSystemClasses / sizeof kSystemClasses[0] - 1;

}  // namespace platform::user
