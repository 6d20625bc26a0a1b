// The spinner window class (class prefix + "_Spinner"): the number of a numeric field with its
// range, step and decimals, stepped by mouse, keys and an accelerating auto-repeat, written into
// its buddy edit (which it subclasses with the numeric edit) and given to an optional up-down
// partner. Its private messages are in shared/spinner-messages.h; the spin edit type registers
// the class.
#ifndef VELMAR_UIENGINE_CLASSES_CLASS_SPINNER_INTERNAL_H
#define VELMAR_UIENGINE_CLASSES_CLASS_SPINNER_INTERNAL_H

#include <windows.h>

constexpr WCHAR kSpinnerSuffix[] = u"_Spinner";

// Style bit 0x02: the edit is a digit editor, else a character filter.
constexpr LONG kSpinnerDigitEditor = 0x02;

LRESULT CALLBACK SpinnerWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Slots 13 and 14 of the spin edit type: the class of `classPrefix`, registered unless it exists,
// unregistered only when it exists.
LONG_PTR RegisterSpinnerClass(HMODULE module, LPCWSTR classPrefix);
LONG_PTR UnregisterSpinnerClass(HMODULE module, LPCWSTR classPrefix);

#endif
