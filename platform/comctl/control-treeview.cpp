// The tree view.
#include <windows.h>
#include <commctrl.h>

#include "comctl/comctl-private.h"

namespace platform::comctl {

LRESULT CALLBACK TreeViewWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // placeholder: the tree view's messages, drawing and notifications
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace platform::comctl
