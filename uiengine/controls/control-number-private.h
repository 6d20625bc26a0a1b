// The numeric types: the number (9), the custom paper width (33) and height (31) over an edit,
// its spinner (id + 1) and an optional up-down partner (id + 2), and the spin edit (21) of one
// control. Their handlers, which the built-in type table names slot by slot.
#ifndef VELMAR_UIENGINE_CONTROLS_CONTROL_NUMBER_PRIVATE_H
#define VELMAR_UIENGINE_CONTROLS_CONTROL_NUMBER_PRIVATE_H

#include <windows.h>

#include "shared/ui-page.h"

// The pending value's property on the spinner while a refresh hands the number to the controls.
constexpr ATOM kPendingValueAtom = 1000;
// The value of UIEV_CHANGED for the edit's EN_CHANGE, and for the partner's step.
constexpr LONG_PTR kNumberTextChanged = 768;
constexpr LONG_PTR kNumberPartnerStep = -722;

// Paper dimensions between the model's unit and the display: hundredths of an inch (`inches`)
// or tenths of a millimetre, shown = internal x k / (unit x 10) with k 1000 or 2540, rounded.
// A unit of 0 or less (host slot 33) is taken as 300 per inch.
LONG PaperUnitOf(UISheetState* state);
LONG PaperToDisplay(LONG internal, LONG unit, bool inches);
LONG PaperToInternal(LONG shown, LONG unit, bool inches);

LONG_PTR NumberInit(HWND page, const UIControlRecord* record, UISheetState* state, LONG_PTR first);
LONG_PTR NumberRefresh(HWND page, const UIControlRecord* record, UISheetState* state);
LONG_PTR NumberCommand(HWND page, const UIControlRecord* record, UISheetState* state,
                       LONG_PTR controlId, LONG_PTR code, LONG_PTR position);
LONG_PTR NumberOwnsControl(const UIControlRecord* record, LONG_PTR controlId);
LONG_PTR NumberResetToDefault(HWND page, const UIControlRecord* record, UISheetState* state,
                              LONG_PTR phase, const CompleteDevmode* source);
LONG_PTR NumberNotify(HWND page, const UIControlRecord* record, UISheetState* state, NMHDR* header);
LONG_PTR NumberDisable(HWND page, const UIControlRecord* record, UISheetState* state);
LONG_PTR NumberToControl(HWND window, const UIControlRecord* record, UISheetState* state,
                         LONG_PTR result);
LONG_PTR NumberFromControl(HWND window, const UIControlRecord* record, UISheetState* state,
                           LONG_PTR value, void* extra, LONG_PTR result);

LONG_PTR SpinEditInit(HWND page, const UIControlRecord* record, UISheetState* state,
                      LONG_PTR first);
LONG_PTR SpinEditRefresh(HWND page, const UIControlRecord* record, UISheetState* state);
LONG_PTR SpinEditCommand(HWND page, const UIControlRecord* record, UISheetState* state,
                         LONG_PTR controlId, LONG_PTR code, LONG_PTR position);

#endif
