// Painting's part in the life of windows.
#include "user/user-private.h"

namespace platform::user {

// placeholder: update regions, WM_PAINT and the default painting messages
void PaintWindowCreated(HWND) {}
void PaintWindowDestroyed(HWND) {}
void PaintWindowMoved(HWND, const RECT&) {}
void PaintWindowShown(HWND, bool) {}
HWND PaintNextWindowToPaint(DWORD) { return nullptr; }
bool PaintDefaultMessage(HWND, UINT, WPARAM, LPARAM, LRESULT*) { return false; }

}  // namespace platform::user
