// What the spinner and the numeric edit that it puts on its buddy share: the spinner's state and
// the edit's two window procedures.
#ifndef VELMAR_UIENGINE_CLASSES_CLASS_SPINNER_PRIVATE_H
#define VELMAR_UIENGINE_CLASSES_CLASS_SPINNER_PRIVATE_H

#include <windows.h>

// The spinner's flags.
constexpr LONG kSpinnerDisabled = 0x01;
constexpr LONG kSpinnerHidden = 0x02;
constexpr LONG kSpinnerOutside = 0x04;  // the mouse left the pressed half
constexpr LONG kSpinnerUpperPressed = 0x08;
constexpr LONG kSpinnerLowerPressed = 0x10;

// The spinner window's record, in its first extra slot; the edit finds it in its property
// "EditControl" while attached.
struct SpinnerState {
  LONG style;
  HWND edit;  // the buddy edit, null when none (or destroyed)
  HWND window;
  UINT editMessage;  // "DovraEDITSUBCLASS"
  UINT interval;     // the auto-repeat's milliseconds
  LONG flags;
  LONG minimum;
  LONG maximum;
  LONG decimals;
  LONG number;
  LONG step;
  LONG partnerId;  // the up-down partner's control id, 0 for none
  LONG freeTyping;
  LONG timerRunning;
  LONG rangeInForce;  // minimum < maximum (or set by the configuration)
  LONG editHoldsNumber;
  LONG digitEditor;    // style bit 0x02
  LONG styleBit1;      // style bit 0x01, kept
  LONG wholeSelected;  // the digit editor's whole text is selected
  WNDPROC editPrevious;
};

// The registered message's name and its codes in wParam.
constexpr WCHAR kEditSubclassMessageName[] = u"DovraEDITSUBCLASS";
constexpr WPARAM kEditAttach = 1113;  // lParam the SpinnerState
constexpr WPARAM kEditDetach = 1120;
constexpr WPARAM kEditCheck = 1102;  // the character filter checks its text now
constexpr WCHAR kEditStateProperty[] = u"EditControl";
// The edit's procedure before the numeric edit's, which it forwards to with or without a state.
constexpr WCHAR kEditPreviousProperty[] = u"EditControlPrevious";

LRESULT CALLBACK NumericFilterProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK DigitEditorProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam);

// Subclasses the edit for the state (its variant) and attaches it; undone by UnhookNumericEdit,
// which puts the old procedure back only while the edit's procedure is still the numeric edit's.
void HookNumericEdit(SpinnerState* state, HWND edit);
void UnhookNumericEdit(SpinnerState* state);

// Minimum and maximum as a range to clamp to: only when minimum <= maximum.
LONG ClampToRange(const SpinnerState* state, long long value);
bool OutsideRange(const SpinnerState* state, LONG value);

#endif
