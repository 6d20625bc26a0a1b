// The tab type's (36) slots: set-up, filling the tabs from the record's entries and their
// conditions, committing the user's choice, and the embedded groups its tabs name.
#ifndef VELMAR_UIENGINE_CONTROLS_CONTROL_TAB_PRIVATE_H
#define VELMAR_UIENGINE_CONTROLS_CONTROL_TAB_PRIVATE_H

#include <windows.h>

#include "shared/ui-page.h"

LONG_PTR TabInit(HWND page, const UIControlRecord* record, UISheetState* state, LONG_PTR first);
LONG_PTR TabRefresh(HWND page, const UIControlRecord* record, UISheetState* state);
LONG_PTR TabCommand(HWND page, const UIControlRecord* record, UISheetState* state,
                    LONG_PTR controlId, LONG_PTR code, LONG_PTR position);
LONG_PTR TabNotify(HWND page, const UIControlRecord* record, UISheetState* state, NMHDR* header);
LONG_PTR TabApply(HWND page, const UIControlRecord* record, UISheetState* state);
LONG_PTR TabResetToDefault(HWND page, const UIControlRecord* record, UISheetState* state,
                           LONG_PTR phase, const CompleteDevmode* source);
LONG_PTR TabDestroy(HWND page, const UIControlRecord* record, UISheetState* state);
LONG_PTR TabToControl(HWND window, const UIControlRecord* record, UISheetState* state,
                      LONG_PTR result);
LONG_PTR TabFromControl(HWND window, const UIControlRecord* record, UISheetState* state,
                        LONG_PTR value, void* extra, LONG_PTR result);

#endif
