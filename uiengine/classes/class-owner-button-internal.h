// The owner-button window class (class prefix + "_OwnerButton"): a push button that shows one of
// three bitmaps, lets its parent draw it first and reports a click as WM_COMMAND with
// notification 0. The bitmap button type registers it.
#ifndef VELMAR_UIENGINE_CLASSES_CLASS_OWNER_BUTTON_INTERNAL_H
#define VELMAR_UIENGINE_CLASSES_CLASS_OWNER_BUTTON_INTERNAL_H

#include <windows.h>

constexpr WCHAR kOwnerButtonSuffix[] = u"_OwnerButton";

// Own style bits.
constexpr LONG kOwnerButtonDefault = 0x01;   // the default push button
constexpr LONG kOwnerButtonNoFocus = 0x40;   // never takes the focus; answers as a static
constexpr LONG kOwnerButtonSpaceKey = 0x80;  // a space typed on it clicks it

// The record of an owner-button window, in its first extra slot.
struct OwnerButtonState {
  LONG_PTR size;
  RECT client;
  LONG_PTR buttonDown;  // the left button went down on it (or BM_SETSTATE) and is not released
  LONG_PTR focused;
  LONG_PTR pressedLook;  // drawn pressed
  LONG_PTR pressedLook2;
  HBITMAP normal;
  HBITMAP focusedBitmap;
  HBITMAP pressed;
};

LRESULT CALLBACK OwnerButtonWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Slots 13 and 14 of the bitmap button type: the class of `classPrefix`, registered unless it
// exists, unregistered only when it exists.
LONG_PTR RegisterOwnerButtonClass(HMODULE module, LPCWSTR classPrefix);
LONG_PTR UnregisterOwnerButtonClass(HMODULE module, LPCWSTR classPrefix);

#endif
