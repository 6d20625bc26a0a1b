// What the platform's other components build on in the window system: the record of a system
// window class, and the tables of them that the window system registers.
#ifndef VELMAR_PLATFORM_USER_INTERNAL_H
#define VELMAR_PLATFORM_USER_INTERNAL_H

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

// ---- What every control keeps and answers alike, the standard and the common controls ----

// A control's state lives in its extra bytes from WM_NCCREATE to WM_NCDESTROY.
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

// The painting and font messages every standard control answers alike. WM_ERASEBKGND: nothing
// to erase, the control paints its whole client area; WM_PAINT (between BeginPaint and EndPaint)
// and WM_PRINTCLIENT (into the DC of wParam): `paint`; WM_SETFONT: the font kept in *font, then
// `fontChanged`, then `repaint` when lParam asks for a redraw; WM_GETFONT: *font. A control
// without a font (font null) leaves WM_SETFONT and WM_GETFONT to the caller.
struct ControlDrawing {
  void (*paint)(HWND window, HDC dc);
  // Null: the whole client area is invalidated.
  void (*repaint)(HWND window) = nullptr;
  // Null: nothing depends on the font but the drawing.
  void (*fontChanged)(HWND window, BOOL redraw) = nullptr;
  // The control takes the mouse's messages itself: the clicks on its own scroll bars
  // (ScrollBarNonClientMessage) come first.
  bool ownScrollBars = false;
};
// True when `message` is one of those, with the answer in *result.
bool ControlDrawingMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, HFONT* font,
                           const ControlDrawing& drawing, LRESULT* result);

// What every control's procedure does first: a message the control has no state for (before
// WM_NCCREATE made it, after WM_NCDESTROY) goes to DefWindowProcW, then ControlDrawingMessage
// with the state's font (none for a state without one). *state is the control's state, null at
// WM_NCCREATE. True when the message was answered, with the answer in *result.
template <typename State>
bool SharedControlMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                          const ControlDrawing& drawing, State** state, LRESULT* result) {
  *state = ControlState<State>(window);
  *result = 0;
  if (!*state) {
    if (message == WM_NCCREATE) return false;
    *result = DefWindowProcW(window, message, wParam, lParam);
    return true;
  }
  HFONT* font = nullptr;
  if constexpr (requires(State & held) { held.font; }) font = &(*state)->font;
  return ControlDrawingMessage(window, message, wParam, lParam, font, drawing, result);
}

// A window's own scroll bars (WS_HSCROLL, WS_VSCROLL): the clicks on them, which DefWindowProcW
// hands here (and a control that takes the mouse's messages itself, before it does):
// WM_NCLBUTTONDOWN on an arrow or the channel sends WM_VSCROLL/WM_HSCROLL with SB_LINEUP ...
// SB_PAGEDOWN, again while held (on the virtual clock); on the thumb it takes the capture and sends
// SB_THUMBTRACK as the mouse moves; the button going up ends with SB_THUMBPOSITION after a drag and
// SB_ENDSCROLL. True when the message was answered, with the answer in *result.
bool ScrollBarNonClientMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                               LRESULT* result);
// A window's own bars go with it (the destroy path, after WM_NCDESTROY).
void ForgetWindowScrollBars(HWND window);

}  // namespace platform::user

#endif
