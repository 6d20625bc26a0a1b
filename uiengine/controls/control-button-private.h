// The static text, group box, radio group, check box and push button types (0, 3, 4, 7, 19, 20,
// 24, 25): their handlers, which the built-in type table names slot by slot.
#ifndef VELMAR_UIENGINE_CONTROLS_CONTROL_BUTTON_PRIVATE_H
#define VELMAR_UIENGINE_CONTROLS_CONTROL_BUTTON_PRIVATE_H

#include <windows.h>

#include "shared/ui-page.h"

// Put on a static, group box or push button whose template text was empty although its record
// has entries: when no entry gives a caption, the text is cleared again.
constexpr WCHAR kNoDefaultTextProperty[] = u"KR_NO_DF";

// Static text and group box.
LONG_PTR StaticInit(HWND page, const UIControlRecord* record, UISheetState* state, LONG_PTR first);
LONG_PTR StaticRefresh(HWND page, const UIControlRecord* record, UISheetState* state);
LONG_PTR StaticDestroy(HWND page, const UIControlRecord* record, UISheetState* state);

// Check box.
LONG_PTR CheckBoxInit(HWND page, const UIControlRecord* record, UISheetState* state,
                      LONG_PTR first);
LONG_PTR CheckBoxRefresh(HWND page, const UIControlRecord* record, UISheetState* state);
LONG_PTR CheckBoxCommand(HWND page, const UIControlRecord* record, UISheetState* state,
                         LONG_PTR controlId, LONG_PTR code, LONG_PTR position);
LONG_PTR CheckBoxChange(HWND control, const UIControlRecord* record, UISheetState* state,
                        LONG_PTR value, void* extra, LONG_PTR result);

// Radio group: buttons iCtrlId .. iCtrlId + nEntries - 1.
LONG_PTR RadioInit(HWND page, const UIControlRecord* record, UISheetState* state, LONG_PTR first);
LONG_PTR RadioRefresh(HWND page, const UIControlRecord* record, UISheetState* state);
LONG_PTR RadioCommand(HWND page, const UIControlRecord* record, UISheetState* state,
                      LONG_PTR controlId, LONG_PTR code, LONG_PTR position);
LONG_PTR RadioOwnsControl(const UIControlRecord* record, LONG_PTR controlId);
LONG_PTR RadioGetHelpText(HWND page, const UIControlRecord* record, UISheetState* state,
                          LONG_PTR controlId, POINT* point);
LONG_PTR RadioChange(HWND control, const UIControlRecord* record, UISheetState* state,
                     LONG_PTR value, void* extra, LONG_PTR result);

// Push buttons (19, 20, 24) and the bitmap button (25).
LONG_PTR ButtonInit(HWND page, const UIControlRecord* record, UISheetState* state, LONG_PTR first);
LONG_PTR ButtonRefresh(HWND page, const UIControlRecord* record, UISheetState* state);
LONG_PTR ButtonCommand(HWND page, const UIControlRecord* record, UISheetState* state,
                       LONG_PTR controlId, LONG_PTR code, LONG_PTR position);
LONG_PTR ButtonApply(HWND page, const UIControlRecord* record, UISheetState* state);
LONG_PTR ButtonResetToDefault(HWND page, const UIControlRecord* record, UISheetState* state,
                              LONG_PTR phase, const CompleteDevmode* source);
LONG_PTR ButtonDestroy(HWND page, const UIControlRecord* record, UISheetState* state);
// The press count as the default of UIEV_CHANGED (24, 25).
LONG_PTR ButtonCountPress(HWND control, const UIControlRecord* record, UISheetState* state,
                          LONG_PTR value, void* extra, LONG_PTR result);
LONG_PTR BitmapButtonInit(HWND page, const UIControlRecord* record, UISheetState* state,
                          LONG_PTR first);
LONG_PTR BitmapButtonRefresh(HWND page, const UIControlRecord* record, UISheetState* state);
// The bitmap button's measuring and drawing are the bitmap lists' (the host's, else the entry
// painter's).

#endif
