// The own look's edit controls, list boxes and combo boxes: after their own painting the look's
// two-line sunken frame is drawn around them in the parent. A control with a vertical scroll bar
// gets the bar's own edge line, a drop-down list a window-frame line left of its button; the area
// around a control that moves is invalidated in the parent, and a hidden edit's is filled with
// light grey. A simple combo box draws no frame itself: its list and edit do.
#include <windows.h>

#include "uiengine/core/look-frame-internal.h"
#include "uiengine/core/look-internal.h"
#include "uiengine/core/look-private.h"

namespace {

constexpr LONG kComboTypeMask = 0x3;

RECT PlaceInParent(HWND window, HWND parent) {
  RECT rect{};
  GetWindowRect(window, &rect);
  MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

bool InSimpleCombo(HWND window) {
  HWND parent = GetParent(window);
  WCHAR name[16] = {};
  return parent && GetClassNameW(parent, name, 16) && !lstrcmpiW(name, u"combobox") &&
         (GetWindowLongW(parent, GWL_STYLE) & kComboTypeMask) == CBS_SIMPLE;
}

// The frame around the control; with a vertical scroll bar the inner line leaves out the right
// edge and the bar gets its own edge line.
void FrameAround(HWND window, bool caret) {
  HWND parent = GetParent(window);
  if (!parent || !IsWindowVisible(window)) return;
  if (caret) HideCaret(window);
  HDC dc = GetDC(parent);
  if (dc) {
    RECT rect = PlaceInParent(window, parent);
    DrawSunkenFrame(dc, rect, false);
    if (GetWindowLongW(window, GWL_STYLE) & WS_VSCROLL) {
      int bar = GetSystemMetrics(SM_CXVSCROLL);
      FillColour(dc, rect.right - bar - 1, rect.top + 1, rect.right - bar, rect.bottom - 1,
                 LookColourOf(kLookWindowFrame));
    }
    ReleaseDC(parent, dc);
  }
  if (caret) ShowCaret(window);
}

// While the control moves or resizes: the pixel around it invalidated in the parent.
void InvalidateAround(HWND window, bool now) {
  HWND parent = GetParent(window);
  if (!parent) return;
  RECT rect = PlaceInParent(window, parent);
  InflateRect(&rect, 1, 1);
  InvalidateRect(parent, &rect, TRUE);
  if (now) UpdateWindow(parent);
}

LRESULT FramedProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool edit) {
  switch (message) {
    case WM_PAINT:
    case WM_NCPAINT: {
      LRESULT result = ForwardLook(window, message, wParam, lParam);
      FrameAround(window, edit);
      return result;
    }
    case WM_WINDOWPOSCHANGING:
    case WM_WINDOWPOSCHANGED: {
      auto* position = reinterpret_cast<const WINDOWPOS*>(lParam);
      if (position && (position->flags & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE))
        InvalidateAround(window, false);
      if (edit && position && (position->flags & SWP_HIDEWINDOW) && message == WM_WINDOWPOSCHANGED)
        if (HWND parent = GetParent(window)) {
          HDC dc = GetDC(parent);
          RECT rect = PlaceInParent(window, parent);
          InflateRect(&rect, 1, 1);
          FillColour(dc, rect.left, rect.top, rect.right, rect.bottom,
                     LookColourOf(kLookLightGrey));
          ReleaseDC(parent, dc);
        }
      break;
    }
    default:
      break;
  }
  return ForwardLook(window, message, wParam, lParam);
}

BOOL CALLBACK SubclassComboChild(HWND child, LPARAM editOnly) {
  WCHAR name[16] = {};
  if (!GetClassNameW(child, name, 16)) return TRUE;
  if (!lstrcmpiW(name, u"edit") || (!editOnly && !lstrcmpiW(name, u"listbox")))
    SubclassLookControl(child);
  return TRUE;
}

}  // namespace

LRESULT CALLBACK LookEditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Inside a drop-down combo box the combo box's frame stands for the edit's.
  HWND parent = GetParent(window);
  WCHAR name[16] = {};
  if (parent && GetClassNameW(parent, name, 16) && !lstrcmpiW(name, u"combobox") &&
      !InSimpleCombo(window))
    return ForwardLook(window, message, wParam, lParam);
  return FramedProc(window, message, wParam, lParam, true);
}

LRESULT CALLBACK LookListProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return FramedProc(window, message, wParam, lParam, false);
}

LRESULT CALLBACK LookComboProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  LONG type = GetWindowLongW(window, GWL_STYLE) & kComboTypeMask;
  // The combo box's own children take the look as it first paints.
  if (message == WM_PAINT && type != CBS_DROPDOWNLIST)
    EnumChildWindows(window, &SubclassComboChild, type == CBS_DROPDOWN ? 1 : 0);
  if (type == CBS_SIMPLE) {
    if (message == WM_WINDOWPOSCHANGED) InvalidateAround(window, true);
    return ForwardLook(window, message, wParam, lParam);
  }
  if (message == WM_WINDOWPOSCHANGED) {
    LRESULT result = ForwardLook(window, message, wParam, lParam);
    InvalidateAround(window, true);
    return result;
  }
  if (message != WM_PAINT) return ForwardLook(window, message, wParam, lParam);
  LRESULT result = ForwardLook(window, message, wParam, lParam);
  FrameAround(window, false);
  if (type == CBS_DROPDOWNLIST) {
    // A window-frame line left of the button.
    HDC dc = GetDC(window);
    if (dc) {
      RECT client{};
      GetClientRect(window, &client);
      int x = client.right - GetSystemMetrics(SM_CXVSCROLL) - 1;
      FillColour(dc, x, client.top, x + 1, client.bottom, LookColourOf(kLookWindowFrame));
      ReleaseDC(window, dc);
    }
  }
  return result;
}
