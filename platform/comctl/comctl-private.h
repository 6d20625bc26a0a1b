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

// A control's state lives behind its extra bytes from WM_NCCREATE to WM_NCDESTROY.
template <typename State>
State* ControlState(HWND window) {
  return reinterpret_cast<State*>(GetWindowLongPtrW(window, 0));
}
template <typename State>
State* CreateControlState(HWND window) {
  State* state = new State();
  SetWindowLongPtrW(window, 0, reinterpret_cast<LONG_PTR>(state));
  return state;
}
template <typename State>
void DestroyControlState(HWND window) {
  delete ControlState<State>(window);
  SetWindowLongPtrW(window, 0, 0);
}

// Sends WM_NOTIFY to the control's parent: `header` (the head of the notification's record)
// gets the control, its id and the code; the parent's answer.
LRESULT NotifyParent(HWND control, UINT code, NMHDR* header);
// The same for a notification that is only a header (NM_CLICK ...).
LRESULT NotifyParent(HWND control, UINT code);

// The font a control draws with: the one WM_SETFONT gave it, else the dialog font.
HFONT ControlFont(HFONT font);
// The background a control's parent gives it (WM_CTLCOLORSTATIC), after it set the DC's colours.
HBRUSH ParentBackground(HWND control, HDC dc);

// ---- end of the up-down control, the trackbar and the tree view ----

// ---- Image lists (image-list.cpp) ----

// ---- end of image lists ----

}  // namespace platform::comctl

#endif
