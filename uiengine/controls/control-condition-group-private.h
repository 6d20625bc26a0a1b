// Control type 47 (UICT_CONDGROUP): a record with no window whose list entries' conditions are
// evaluated for what the host's rule evaluation does to the working values.
#ifndef VELMAR_UIENGINE_CONTROLS_CONTROL_CONDITION_GROUP_PRIVATE_H
#define VELMAR_UIENGINE_CONTROLS_CONTROL_CONDITION_GROUP_PRIVATE_H

#include <windows.h>

#include "shared/ui-page.h"

LONG_PTR ConditionGroupInit(HWND page, const UIControlRecord* record, UISheetState* state,
                            LONG_PTR first);
LONG_PTR ConditionGroupRefresh(HWND page, const UIControlRecord* record, UISheetState* state);

inline constexpr UIControlType kConditionGroupType = {47, &ConditionGroupInit,
                                                      &ConditionGroupRefresh};

#endif
