// The private messages of the UI core's spinner window class (class prefix + "_Spinner"), which
// the numeric fields' control types and the printer interface's item handlers send. Numbers are
// 32-bit integers in units of 10^-d, d being the spinner's decimals.
#ifndef VELMAR_SHARED_SPINNER_MESSAGES_H
#define VELMAR_SHARED_SPINNER_MESSAGES_H

#include <windows.h>

enum SpinnerMessage : UINT {
  // wParam the number; lParam 0 takes it unclamped, else (maximum << 16) | (minimum & 0xFFFF)
  // sets the range too (16-bit signed halves) and the number is clamped to it.
  kSpinnerSetNumberAndRange = 1024,
  kSpinnerGetRange = 1025,  // (maximum << 16) | (minimum & 0xFFFF)
  kSpinnerGetNumber = 1026,
  // wParam the number, clamped while the range is in force; lParam nonzero rewrites the edit.
  kSpinnerSetNumber = 1028,
  kSpinnerGetDecimals = 1029,
  kSpinnerGetFreeTyping = 1030,
  kSpinnerSetFreeTyping = 1031,
  kSpinnerGetEditHoldsNumber = 1032,
  kSpinnerSetEditHoldsNumber = 1033,
  kSpinnerSetDecimals = 1034,     // wParam the decimals; lParam nonzero rewrites the edit
  kSpinnerGetEditVariant = 1035,  // 1: the digit editor, 0: the character filter
  kSpinnerGetPartner = 1036,      // the up-down partner's window, or 0
  kSpinnerGetStep = 1037,
  kSpinnerSetStep = 1038,
  kSpinnerSetRange = 1039,  // wParam the minimum, lParam the maximum
  kSpinnerGetMinimum = 1040,
  kSpinnerGetMaximum = 1041,
};

// The range word of messages 1024 and 1025.
constexpr LPARAM SpinnerRange(LONG minimum, LONG maximum) {
  return static_cast<LPARAM>((static_cast<ULONG>(maximum) << 16) |
                             (static_cast<ULONG>(minimum) & 0xFFFFu));
}

#endif
