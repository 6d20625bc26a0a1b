// The two-line sunken frame of the UI core's own three-dimensional look, drawn in a control's
// parent around the control: the inner line on the control's window edge (top and left in the
// window-frame colour, right and bottom light grey), the outer one a pixel further out (top and
// left dark grey, right and bottom white).
#ifndef VELMAR_UIENGINE_CORE_LOOK_FRAME_INTERNAL_H
#define VELMAR_UIENGINE_CORE_LOOK_FRAME_INTERNAL_H

#include <windows.h>

// The frame whose inner line runs on `inner`'s edge pixels, in the device context's coordinates;
// `leaveOutLeft` leaves out both left edges (a control whose left neighbour carries the frame's
// left side).
void DrawSunkenFrame(HDC dc, const RECT& inner, bool leaveOutLeft);
// The same around a child window, in its parent.
void DrawSunkenFrameAround(HWND window, bool leaveOutLeft);
// Fills the child's window rectangle grown by one pixel on every side with the button face in its
// parent: what the frame and the window covered, once the window is hidden.
void EraseSunkenFrameAround(HWND window);

#endif
