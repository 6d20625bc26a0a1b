// What the platform's other components build on in the window system: the record of a system
// window class, and the tables of them that the window system registers.
#ifndef VELMAR_PLATFORM_USER_SERVICES_H
#define VELMAR_PLATFORM_USER_SERVICES_H

#include <windows.h>

#include <cstddef>

namespace platform::user {

// One system class: registered once per process, found after the instance's own and the global
// classes.
struct SystemClass {
  const char16_t* name;
  WNDPROC procedure;
  UINT style;
  int windowExtraBytes;
  LPCWSTR cursor;      // a standard cursor id (IDC_ARROW ...), or null
  INT_PTR background;  // COLOR_x + 1, or 0 for no background brush
};

// The window system's own classes (the dialog class and the standard controls) and the common
// controls' (platform/comctl/), each table ending with a row without a name.
extern const SystemClass kSystemClasses[];
extern const size_t kSystemClassCount;
extern const SystemClass kCommonControlClasses[];
extern const size_t kCommonControlClassCount;

// A window's own scroll bars (WS_HSCROLL, WS_VSCROLL, shown and hidden by SetScrollInfo), for
// the controls of other components: their procedure offers every message here first (true when
// it was answered, with the answer in *result: WM_NCPAINT draws the bars, WM_NCLBUTTONDOWN on
// them scrolls) and forgets the bars at WM_NCDESTROY.
bool ScrollBarNonClientMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                               LRESULT* result);
void ForgetWindowScrollBars(HWND window);

}  // namespace platform::user

#endif
