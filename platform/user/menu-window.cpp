// Menus' part in the life of windows.
#include "user/user-private.h"

namespace platform::user {

// placeholder: menu bars, the system menu and the default menu messages
void MenuWindowDestroyed(HWND) {}
bool MenuDefaultMessage(HWND, UINT, WPARAM, LPARAM, LRESULT*) { return false; }

}  // namespace platform::user
