// Control type 47: its list entries' conditions are evaluated and their results dropped; the
// host's rule evaluation may change working values, which is what the record exists for.
#include "uiengine/controls/control-condition-group-private.h"

#include "uiengine/controls/control-record-internal.h"

namespace {

void EvaluateEntries(const UIControlRecord* record, UISheetState* state) {
  auto* entries = static_cast<const UIListEntry*>(record->pEntries);
  for (LONG_PTR i = 0; entries && i < record->nEntries; ++i)
    EvaluateCondition(entries[i].condition, state);
}

}  // namespace

LONG_PTR ConditionGroupInit(HWND, const UIControlRecord* record, UISheetState* state,
                            LONG_PTR first) {
  if (!first) EvaluateEntries(record, state);
  return 1;
}

LONG_PTR ConditionGroupRefresh(HWND, const UIControlRecord* record, UISheetState* state) {
  if (record->iDisableCond || record->iHideCond || record->pDependOffsets)
    EvaluateEntries(record, state);
  return 1;
}
