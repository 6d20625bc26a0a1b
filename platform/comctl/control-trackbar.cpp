// The trackbar.
#include <windows.h>
#include <commctrl.h>

#include "comctl/comctl-private.h"

namespace platform::comctl {

LRESULT CALLBACK TrackbarWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // placeholder: the trackbar's messages, drawing and notifications
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace platform::comctl
