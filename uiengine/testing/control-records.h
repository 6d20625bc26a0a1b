// Control records as the UI core's tests build them: the fields a test sets most, everything
// else 0, and -1 (none) for the values that disable or hide the control.
#ifndef VELMAR_UIENGINE_TESTING_CONTROL_RECORDS_H
#define VELMAR_UIENGINE_TESTING_CONTROL_RECORDS_H

#include <windows.h>

#include "shared/rule-stream.h"
#include "shared/ui-page.h"

// A record without a value.
UIControlRecord MakeRecord(LONG_PTR type, LONG_PTR controlId, LONG_PTR eventId = 0);

// A record whose value is at `valueOffset` (region 10: a byte offset into the settings record).
UIControlRecord ValueRecord(LONG_PTR type, LONG_PTR controlId, LONG valueOffset,
                            LONG_PTR eventId = 0);

// A value record whose value is `words` words long: a tab control's or a list's choice (1), a
// group's check box (1) or text field (its characters' words).
UIControlRecord SizedValueRecord(LONG_PTR type, LONG_PTR controlId, LONG valueOffset,
                                 LONG_PTR words);

// A dependent dialog of the host's dialog list: the template `templateId`, offered while the
// rule `condition` holds, with its `controlCount` records; an `eventId` above 0 sends its page
// events to the host. It has no help context.
PageDescriptor DependentDialog(LONG_PTR templateId, const ModelRuleStream* condition,
                               const UIControlRecord* controls, LONG_PTR controlCount,
                               LONG_PTR eventId = 0);

#endif
