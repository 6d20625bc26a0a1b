// The common controls' own declarations, shared by their aspects (the property-sheet frame, the
// tab control, the up-down control, the trackbar, the tree view and image lists) and their tests.
#ifndef VELMAR_PLATFORM_COMCTL_PRIVATE_H
#define VELMAR_PLATFORM_COMCTL_PRIVATE_H

#include <windows.h>
#include <commctrl.h>

namespace platform::comctl {

// ---- The controls' window procedures (their classes: comctl-classes.cpp) ----

LRESULT CALLBACK TabControlWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK UpDownWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK TrackbarWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK TreeViewWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// ---- Property sheets (sheet-*.cpp) ----

// ---- end of property sheets ----

// ---- The tab control (control-tab.cpp) ----

// ---- end of the tab control ----

// ---- The up-down control, the trackbar and the tree view (control-updown.cpp,
// control-trackbar.cpp, control-treeview.cpp) ----

// ---- end of the up-down control, the trackbar and the tree view ----

// ---- Image lists (image-list.cpp) ----

// ---- end of image lists ----

}  // namespace platform::comctl

#endif
