// The registration the UI core's own window classes share: a class named by the process's class
// prefix and the class's suffix, global, redrawn on resizing, with one pointer-sized extra slot
// for its state, the arrow cursor and (unless the class asks for another) the button face.
#ifndef VELMAR_UIENGINE_CLASSES_CLASS_REGISTRATION_PRIVATE_H
#define VELMAR_UIENGINE_CLASSES_CLASS_REGISTRATION_PRIVATE_H

#include <windows.h>

// 1 when the class is registered or was already there; 0 when it cannot be (a prefix too long
// for the name, or the window system refusing it).
// `background` is the class's brush: a colour index + 1, or null for none.
LONG_PTR RegisterCoreWindowClass(
    HMODULE module, LPCWSTR classPrefix, LPCWSTR suffix, WNDPROC procedure,
    HBRUSH background = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1)));
// Removes the class when it is there; always 1.
LONG_PTR UnregisterCoreWindowClass(HMODULE module, LPCWSTR classPrefix, LPCWSTR suffix);

#endif
