// The system's own window classes: the dialog class, the popup menu class and the standard
// controls.
#include "user/control-private.h"
#include "user/dialog-private.h"
#include "user/menu-private.h"
#include "user/user-private.h"

namespace platform::user {

// Every control keeps a pointer to its state in its extra bytes.
constexpr int kControlExtraBytes = sizeof(void*);

const SystemClass kSystemClasses[] = {
    // the dialog class
    {u"#32770", DefDlgProcW, CS_DBLCLKS | CS_SAVEBITS, DLGWINDOWEXTRA, IDC_ARROW, COLOR_3DFACE + 1},

    // popup menus
    {kPopupMenuClass, PopupMenuWindowProc, CS_DBLCLKS | CS_SAVEBITS, sizeof(void*), IDC_ARROW,
     COLOR_MENU + 1},

    // the standard controls
    {u"Button", ButtonWindowProc, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, kControlExtraBytes,
     IDC_ARROW, 0},
    {u"Static", StaticWindowProc, CS_DBLCLKS, kControlExtraBytes, IDC_ARROW, 0},
    {u"Edit", EditWindowProc, CS_DBLCLKS, kControlExtraBytes, IDC_IBEAM, 0},
    {u"ListBox", ListBoxWindowProc, CS_DBLCLKS, kControlExtraBytes, IDC_ARROW, 0},
    {u"ComboBox", ComboBoxWindowProc, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, kControlExtraBytes,
     IDC_ARROW, 0},
    // the list a drop-down combo box shows under itself
    {kComboListClass, ListBoxWindowProc, CS_DBLCLKS | CS_SAVEBITS, kControlExtraBytes, IDC_ARROW,
     0},
    {u"ScrollBar", ScrollBarWindowProc, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, kControlExtraBytes,
     IDC_ARROW, 0},

    {nullptr, nullptr, 0, 0, nullptr, 0},
};
const size_t kSystemClassCount = sizeof kSystemClasses / sizeof kSystemClasses[0] - 1;

}  // namespace platform::user
