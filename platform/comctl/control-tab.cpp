// The tab control.
#include <windows.h>
#include <commctrl.h>

#include "comctl/comctl-private.h"

namespace platform::comctl {

LRESULT CALLBACK TabControlWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // placeholder: the tab control's messages, drawing and notifications
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace platform::comctl
