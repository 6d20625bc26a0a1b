// What every control type does with its control records: conditions, showing, hiding, enabling
// and disabling with forced values, the change test over dependent values, the page's records,
// host events and help text.
#ifndef VELMAR_UIENGINE_CONTROLS_CONTROL_RECORD_INTERNAL_H
#define VELMAR_UIENGINE_CONTROLS_CONTROL_RECORD_INTERNAL_H

#include <windows.h>

#include "shared/ui-page.h"

// 0 and -1 hold without asking; any other condition is a rule the host evaluates over the
// working and the reference copy.
bool EvaluateCondition(LONG_PTR condition, UISheetState* state);
// Applies the record's hide and disable conditions to its control on `page`.
void ApplyControlConditions(HWND page, const UIControlRecord* record, UISheetState* state);
// Shows or hides a control through the sheet's open DeferWindowPos batch when there is one, else
// at once.
void ShowControlWindow(UISheetState* state, HWND control, bool show);
// The record's 32-bit working value; 0 for a record without a value offset.
LONG ReadRecordValue(UISheetState* state, const UIControlRecord* record);
// Writes the record's working value when it differs, marking the sheet changed; true when it
// changed. A record without a value offset stores nothing.
bool StoreRecordValue(UISheetState* state, const UIControlRecord* record, LONG value);
// 1 when a dependent value differs between the reference and the working copy.
LONG_PTR DependentsChanged(const UIControlRecord* record, UISheetState* state);

// The records of a page: the sheet's edited copy when there is one, else the definition's own;
// then those of the embedded groups shown on the page or dialog `window` (null before it exists).
LONG_PTR GetPageControlRecords(HWND window, UISheetState* state, const UIPageDefinition* page,
                               const UIControlRecord** records);
// The first record of the page whose type says it owns the control id; null when none does.
const UIControlRecord* FindControlRecord(HWND window, UISheetState* state,
                                         const UIPageDefinition* page, LONG_PTR controlId);

// Host events through driver callback slot 56; each answers the event's result field.
LONG_PTR SendHostEvent(HWND window, UISheetState* state, LONG_PTR controlId, LONG_PTR value,
                       LONG_PTR eventId, LONG_PTR code, const void* record, void* extra);
// The same without the working values and the read-only flag (measure and draw).
LONG_PTR SendHostEventNoValues(HWND window, UISheetState* state, LONG_PTR controlId, LONG_PTR value,
                               LONG_PTR eventId, LONG_PTR code, const void* record, void* extra);
// The help-text form; answers the host's text field.
LONG_PTR RequestHostHelpText(HWND window, UISheetState* state, LONG_PTR controlId, LONG_PTR eventId,
                             LONG_PTR code, const void* record, void* buffer);
LONG_PTR SendListEntryEvent(HWND window, const UIControlRecord* record, UISheetState* state,
                            LONG_PTR value, const void* entry);

// The tooltip and help text of a control: the host's answer, else the type's or the record's
// string id looked up; null for none.
LPCWSTR ControlHelpText(HWND page, const UIControlRecord* record, UISheetState* state,
                        LONG_PTR controlId, POINT* point);

#endif
