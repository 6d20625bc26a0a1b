// The logic over control records that the control types share.
#include <windows.h>

#include "uiengine/controls/control-record-internal.h"
#include "uiengine/controls/control-type-internal.h"
#include "uiengine/sheet/host-forwarders-internal.h"
#include "uiengine/sheet/list-edit-internal.h"
#include "uiengine/sheet/page-groups-internal.h"
#include "uiengine/sheet/sheet-state-internal.h"
#include "uiengine/core/text-lookup-internal.h"
#include "uiengine/sheet/value-store-internal.h"

namespace {

// Keeps controls in step with their records and carries events to the host. ApplyControlConditions
// compares each condition with the control's present state and acts on a difference only: it
// forces a value through StoreRecordValue, changes the window, then sends the event. The event
// functions build a zeroed structure in MakeEvent, pass it to the session callback and read the
// answer from the same structure. Record lookups prefer the sheet's edited copy of a page over its
// definition.
constexpr LONG_PTR kAlways = -1;
constexpr LONG_PTR kNoValue = -1;
constexpr LONG_PTR kLargestStringId = 0xFFFE;

// Writes a forced value into the working copy when it differs, marking the sheet changed.
void ForceValue(UISheetState* state, const UIControlRecord* record, LONG_PTR forced) {
  // Since -1 stands for no forced value, a record cannot force -1 itself.
  if (forced != kNoValue) StoreRecordValue(state, record, static_cast<LONG>(forced));
}

void SendConditionEvent(HWND control, UISheetState* state, const UIControlRecord* record,
                        LONG_PTR code) {
  if (record->iEventId > 0)
    SendHostEvent(control, state, record->iCtrlId, 0, record->iEventId, code, record, nullptr);
}

UIHostEvent MakeEvent(HWND window, LONG_PTR controlId, LONG_PTR value, LONG_PTR eventId,
                      LONG_PTR code, const void* record, void* extra) {
  // Zeroing the structure makes the answer 0 when the callback writes none, and leaves the working
  // values null and the read-only flag 0 for callers that do not set them.
  UIHostEvent event{};
  event.eventId = eventId;
  event.window = window;
  event.controlId = controlId;
  event.code = code;
  event.value = value;
  event.controlRecord = record;
  event.extra = extra;
  return event;
}

}  // namespace

void ShowControlWindow(UISheetState* state, HWND control, bool show) {
  if (state->deferBatch) {
    UINT flags = SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE |
                 (show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW);
    // DeferWindowPos may return a different handle, so the batch must be stored back for the next
    // control. The flags keep place, size and order, which makes the zero coordinates irrelevant.
    state->deferBatch = DeferWindowPos(state->deferBatch, control, nullptr, 0, 0, 0, 0, flags);
  } else {
    ShowWindow(control, show ? SW_SHOWNORMAL : SW_HIDE);
  }
}

LONG ReadRecordValue(UISheetState* state, const UIControlRecord* record) {
  return record->iValueOffset == kNoValue ? 0 : ReadValue(state, record->iValueOffset);
}

bool StoreRecordValue(UISheetState* state, const UIControlRecord* record, LONG value) {
  // Comparing first keeps the sheet unmarked when the same value is stored again.
  if (record->iValueOffset == kNoValue || ReadValue(state, record->iValueOffset) == value)
    return false;
  WriteValue(state, record->iValueOffset, value);
  state->flags |= kSheetChanged;
  return true;
}

bool EvaluateCondition(LONG_PTR condition, UISheetState* state) {
  if (condition == 0 || condition == kAlways) return true;
  // Here the condition holds a pointer to a rule stream, carried in an integer field.
  return HostEvaluateSettingExpression(state, reinterpret_cast<const ModelRuleStream*>(condition),
                                       WorkingValues(state), ReferenceValues(state)) != 0;
}

void ApplyControlConditions(HWND page, const UIControlRecord* record, UISheetState* state) {
  HWND control = GetDlgItem(page, static_cast<int>(record->iCtrlId));
  if (!control) return;
  // A 0 in the record means that there is no hide condition, but EvaluateCondition answers true
  // for 0. Without the first test, every control lacking a condition would be hidden.
  bool hide = record->iHideCond != 0 && EvaluateCondition(record->iHideCond, state);
  // The control's own style bit is read because IsWindowVisible would also answer false while a
  // parent is hidden.
  bool visible = (GetWindowLongW(control, GWL_STYLE) & WS_VISIBLE) != 0;
  if (hide && visible) {
    // The value is forced before the event goes out, so the host already finds it in the working
    // values.
    ForceValue(state, record, record->iHiddenValue);
    ShowControlWindow(state, control, false);
    SendConditionEvent(control, state, record, UIEV_HIDDEN);
  } else if (!hide && !visible) {
    ShowControlWindow(state, control, true);
    SendConditionEvent(control, state, record, UIEV_SHOWN);
  }
  // A lock overrides the disable condition: the control is disabled without a forced value or an
  // event.
  if (IsControlLocked(state, record->iCtrlId)) {
    EnableWindow(control, FALSE);
    return;
  }
  // This is evaluated after the hide step, so a rule sees a value that hiding has just forced.
  bool disable = record->iDisableCond != 0 && EvaluateCondition(record->iDisableCond, state);
  bool enabled = IsWindowEnabled(control) != FALSE;
  if (disable && enabled) {
    ForceValue(state, record, record->iDisabledValue);
    EnableWindow(control, FALSE);
    SendConditionEvent(control, state, record, UIEV_DISABLED);
  } else if (!disable && !enabled) {
    EnableWindow(control, TRUE);
    SendConditionEvent(control, state, record, UIEV_ENABLED);
  }
}

LONG_PTR DependentsChanged(const UIControlRecord* record, UISheetState* state) {
  if (!record || !record->pDependOffsets) return 0;
  // The list ends at -1: {8, 12, -1} compares the values at offsets 8 and 12, and the first
  // difference settles the answer.
  for (const LONG_PTR* offset = record->pDependOffsets; *offset != -1; ++offset) {
    if (ReadReferenceValue(state, *offset) != ReadValue(state, *offset)) return 1;
  }
  return 0;
}

LONG_PTR GetPageControlRecords(HWND window, UISheetState* state, const UIPageDefinition* page,
                               const UIControlRecord** records) {
  *records = nullptr;
  if (!page) return 0;
  LONG_PTR count = FindEditedPageRecords(state, page->templateId, records);
  // The lookup leaves `records` null when the sheet has no edited copy of this page; its count is
  // then replaced too.
  if (!*records) {
    *records = page->controls;
    count = page->controlCount;
  }
  // The embedded groups can be added only once a window exists, so a null window gives the page's
  // own records alone.
  return window ? ExtendPageRecords(window, state, count, records) : count;
}

const UIControlRecord* FindControlRecord(HWND window, UISheetState* state,
                                         const UIPageDefinition* page, LONG_PTR controlId) {
  const UIControlRecord* records;
  LONG_PTR count = GetPageControlRecords(window, state, page, &records);
  // The order of records matters: when several own the id, the first one wins. Without a page the
  // count is 0 and the loop does not run.
  for (LONG_PTR i = 0; i < count; ++i) {
    if (ControlOwnsControl(&records[i], state, controlId)) return &records[i];
  }
  return nullptr;
}

LONG_PTR SendHostEvent(HWND window, UISheetState* state, LONG_PTR controlId, LONG_PTR value,
                       LONG_PTR eventId, LONG_PTR code, const void* record, void* extra) {
  UIHostEvent event = MakeEvent(window, controlId, value, eventId, code, record, extra);
  event.workingValues = WorkingValues(state);
  event.readOnly = (state->flags & kSheetReadOnly) ? -1 : 0;
  HostCallSessionCallback(state, &event);
  return event.result;
}

LONG_PTR SendHostEventNoValues(HWND window, UISheetState* state, LONG_PTR controlId, LONG_PTR value,
                               LONG_PTR eventId, LONG_PTR code, const void* record, void* extra) {
  UIHostEvent event = MakeEvent(window, controlId, value, eventId, code, record, extra);
  HostCallSessionCallback(state, &event);
  return event.result;
}

LONG_PTR RequestHostHelpText(HWND window, UISheetState* state, LONG_PTR controlId, LONG_PTR eventId,
                             LONG_PTR code, const void* record, void* buffer) {
  UIHostHelpTextEvent help{};
  help.event = MakeEvent(window, controlId, 0, eventId, code, record, nullptr);
  help.event.workingValues = WorkingValues(state);
  help.buffer = buffer;
  HostCallSessionCallback(state, &help.event);
  return help.text;
}

LONG_PTR SendListEntryEvent(HWND window, const UIControlRecord* record, UISheetState* state,
                            LONG_PTR value, const void* entry) {
  return SendHostEvent(window, state, record->iCtrlId, value, record->iEventId, UIEV_LISTENTRY,
                       record, const_cast<void*>(entry));
}

LPCWSTR ControlHelpText(HWND page, const UIControlRecord* record, UISheetState* state,
                        LONG_PTR controlId, POINT* point) {
  LONG_PTR answer = 0;
  if (record->iEventId > 0) {
    answer = RequestHostHelpText(page, state, controlId, record->iEventId, UIEV_HELPTEXT, record,
                                 nullptr);
    // A number above 0xFFFF is taken as a text pointer, a smaller one as a string id, as Windows
    // does with resource names.
    if (answer > 0xFFFF) return reinterpret_cast<LPCWSTR>(answer);
  }
  // Only an answer of 0 passes the question on to the control type. A host answer of 1200 loads
  // string 1200, while -1 skips the type and ends as null.
  if (answer == 0) {
    answer = ControlGetHelpText(page, record, state, controlId, point);
    // A type may answer its text itself (the image list passes on its page's pointer).
    if (answer > 0xFFFF) return reinterpret_cast<LPCWSTR>(answer);
  }
  if (answer < 1 || answer > kLargestStringId) return nullptr;
  return LoadUIString(state, state->driverModule, state->languageModule, static_cast<ULONG>(answer),
                      kHelpTextSlot);
}
