// The window system's own declarations, shared by its aspects (windows, messages, painting,
// menus, dialogs, controls and scripting) and its tests.
#ifndef VELMAR_PLATFORM_USER_PRIVATE_H
#define VELMAR_PLATFORM_USER_PRIVATE_H

#include <windows.h>

#include <cstddef>

namespace platform::user {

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

// ---- The system's own window classes (control-classes.cpp) ----

// One system class: registered once per process, found after the instance's own and the global
// classes.
struct SystemClass {
  const char16_t* name;
  WNDPROC procedure;
  UINT style;
  int windowExtraBytes;
  LPCWSTR cursor;        // a standard cursor id (IDC_ARROW ...), or null
  INT_PTR background;    // COLOR_x + 1, or 0 for no background brush
};
extern const SystemClass kSystemClasses[];
extern const size_t kSystemClassCount;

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
