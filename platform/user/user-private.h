// The window system's own declarations, shared by its aspects (windows, messages, painting,
// menus, dialogs, controls and scripting) and its tests.
#ifndef VELMAR_PLATFORM_USER_PRIVATE_H
#define VELMAR_PLATFORM_USER_PRIVATE_H

#include <windows.h>

#include <cstddef>

#include "user/user-internal.h"

namespace platform::user {

// ---- The frames of windows (window-frame.cpp) ----

// The non-client sizes, from which frames, captions and menu bars are laid out (and painted):
// the system metrics of the same names.
struct FrameSizes {
  int border;                    // SM_CXBORDER: WS_BORDER, WS_EX_STATICEDGE
  int edge;                      // SM_CXEDGE: WS_EX_CLIENTEDGE
  int fixedFrame;                // SM_CXDLGFRAME: WS_DLGFRAME, WS_EX_DLGMODALFRAME
  int sizingFrame;               // SM_CXFRAME: WS_THICKFRAME
  int caption;                   // SM_CYCAPTION: a caption with the line under it
  int smallCaption;              // SM_CYSMCAPTION: a tool window's caption
  int menuBar;                   // SM_CYMENU
  int scrollBarWidth;            // SM_CXVSCROLL: a vertical scroll bar
  int scrollBarHeight;           // SM_CYHSCROLL: a horizontal scroll bar
  int captionButtonWidth;        // SM_CXSIZE
  int captionButtonHeight;       // SM_CYSIZE
  int smallCaptionButtonWidth;   // SM_CXSMSIZE
  int smallCaptionButtonHeight;  // SM_CYSMSIZE
};
FrameSizes CurrentFrameSizes();

// Where the parts of a window's non-client area lie, in the window's own coordinates (0, 0 at
// its top left corner), left to right as for a window without WS_EX_LAYOUTRTL. A part the window
// does not have is an empty rectangle.
struct NonClientLayout {
  int frame = 0;       // the frame's width on each side
  int clientEdge = 0;  // the edge drawn inside the caption and menu bar
  RECT caption{};      // the caption bar, without the line under it
  RECT systemMenu{};   // the icon at the caption's left end
  RECT closeButton{};
  RECT helpButton{};  // the "?" of WS_EX_CONTEXTHELP
  RECT minimizeButton{};
  RECT maximizeButton{};
  RECT menuBar{};
  RECT verticalScrollBar{};
  RECT horizontalScrollBar{};
  RECT sizeBox{};  // the corner between two scroll bars
  RECT client{};
};
NonClientLayout LayoutNonClient(DWORD style, DWORD exStyle, bool hasMenuBar, int width, int height);
// The layout of a window as it is now; an empty layout for a handle that is not a window.
NonClientLayout WindowNonClientLayout(HWND window);

// The desktop's rectangle (the screen).
RECT DesktopRectangle();

// ---- Queues (window-message.cpp) ----

// Wakes the thread's GetMessageW or WaitMessage to look at its queue again: after a change made
// from another thread that gives it something to do (an update region, a script's step).
void WakeQueue(DWORD threadId);

// ---- The virtual clock (window-timer.cpp) ----

// Moves the clock to the time the next of the thread's timers is due, or to `until` when none is
// due before it; true when the clock reached `until`. Each step gives the thread's loop the tick
// that came due before the clock moves further.
bool AdvanceClockToNextTimer(DWORD threadId, DWORD until);

// ---- A top-level window's menu bar (window-long.cpp) ----

// The menu a top-level window shows as its bar (CreateWindowExW's hMenu), null for a child.
HMENU WindowMenuBar(HWND window);
// Gives the window its bar and lays its frame out again (WM_NCCALCSIZE, WM_SIZE); false for a
// child or a handle that is not a window.
bool SetWindowMenuBar(HWND window, HMENU menu);

// ---- What painting does as windows come, go, move and show (paint-window.cpp) ----

void PaintWindowCreated(HWND window);
// Called before the window's handle goes away.
void PaintWindowDestroyed(HWND window);
// Called after a move or resize; the old rectangle is in screen coordinates.
void PaintWindowMoved(HWND window, const RECT& oldWindowRect);
void PaintWindowShown(HWND window, bool visible);
// A window of the thread whose update region is not empty (WM_PAINT is due), or null.
HWND PaintNextWindowToPaint(DWORD threadId);
// DefWindowProcW's painting messages (WM_PAINT, WM_ERASEBKGND, WM_NCPAINT, WM_PRINTCLIENT,
// WM_CTLCOLOR*, WM_SETREDRAW, WM_SETICON, WM_GETICON, WM_SYSCOLORCHANGE): true when the message
// is one of them, with its answer in *result.
bool PaintDefaultMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

// ---- What menus do for windows (menu-window.cpp) ----

// Called before the window's handle goes away: its menu bar and system menu go with it.
void MenuWindowDestroyed(HWND window);
// DefWindowProcW's menu messages (the menu bar, the system menu, SC_KEYMENU, WM_INITMENU...):
// true when the message is one of them, with its answer in *result.
bool MenuDefaultMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

// ---- Scripting's part in message loops (script-idle.cpp) ----

// The kinds of modal loop a script ends when it has no step for them.
enum class ModalLoop { Dialog, MessageBox, Menu };

// Called when the thread's queue is empty, before GetMessageW or WaitMessage waits: runs the
// script's next step that is due, or ends the innermost modal loop as the user would; true when
// it did something, so that the loop looks at its queue again.
bool ScriptRunIdle(DWORD threadId);
// A modal loop of the thread begins (its window) and ends.
void ScriptModalLoopEntered(HWND window, ModalLoop kind);
void ScriptModalLoopLeft(HWND window);

}  // namespace platform::user

#endif
