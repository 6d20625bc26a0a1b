// Static texts and group boxes, check boxes, radio groups, push buttons that count their presses
// and the bitmap button: captions chosen by the entries' conditions, values kept in the working
// copy, host events for the records that have an event id.
#include "uiengine/controls/control-button-private.h"

#include <windows.h>

#include <vector>

#include "uiengine/controls/control-record-internal.h"
#include "uiengine/sheet/dialog-template-internal.h"
#include "uiengine/sheet/host-forwarders-internal.h"
#include "uiengine/sheet/sheet-state-internal.h"
#include "uiengine/core/text-lookup-internal.h"
#include "uiengine/sheet/value-store-internal.h"

namespace {

// Gives static texts, group boxes, check boxes, radio groups and buttons their captions, states
// and values as their control records direct. Init handlers work in two passes: a nonzero `first`
// resolves the template text, and a zero one applies conditions and shows the current caption,
// value or bitmaps; refresh handlers largely reuse that second pass. Clicks arrive at the command
// handlers, which change the value directly when the record has no event id and otherwise send
// UIEV_CHANGED to the host. The change handlers take the arguments of that event, so their value
// and extra parameters must match what the command handlers pack. Values live in the sheet state
// and are read back from there at each refresh.
constexpr LONG_PTR kNoValue = -1;
// A radio group's disabled value that unchecks every button while the group is disabled.
constexpr LONG_PTR kUncheckAllValue = -2;
constexpr LONG_PTR kLargestStringId = 0xFFFE;

HWND ControlOf(HWND page, const UIControlRecord* record) {
  return GetDlgItem(page, static_cast<int>(record->iCtrlId));
}

const UIListEntry* EntriesOf(const UIControlRecord* record) {
  return static_cast<const UIListEntry*>(record->pEntries);
}

bool HasEntries(const UIControlRecord* record) { return record->pEntries && record->nEntries > 0; }

bool HasHostEvents(const UIControlRecord* record) { return record->iEventId > 0; }

// Records without an event id answer 0, so callers can send events without checking first. For a
// radio group the control is its first button, because iCtrlId is the id of that button.
LONG_PTR SendControlEvent(HWND page, const UIControlRecord* record, UISheetState* state,
                          LONG_PTR code, LONG_PTR value = 0, void* extra = nullptr) {
  if (!HasHostEvents(record)) return 0;
  return SendHostEvent(ControlOf(page, record), state, record->iCtrlId, value, record->iEventId,
                       code, record, extra);
}

// UIEV_CHANGED; a nonzero answer marks the sheet changed and is the result.
LONG_PTR SendChangedEvent(HWND page, const UIControlRecord* record, UISheetState* state,
                          LONG_PTR code, void* extra) {
  // The notification code travels as the event's value, which is where RadioChange and
  // ButtonCountPress look for it.
  LONG_PTR result = SendControlEvent(page, record, state, UIEV_CHANGED, code, extra);
  if (result) state->flags |= kSheetChanged;
  return result;
}

// The id itself is carried in the pointer and must never be dereferenced; RadioChange casts it
// back. Check boxes differ: they pass the address of the record's iCtrlId.
void* ControlIdAsExtra(LONG_PTR controlId) { return reinterpret_cast<void*>(controlId); }

bool TextEquals(HWND control, LPCWSTR text) {
  std::vector<WCHAR> current(kLongestText + 1);
  int length = GetWindowTextW(control, current.data(), kLongestText + 1);
  for (int i = 0; i < length; ++i)
    if (current[i] != text[i]) return false;
  // The loop only proves that the window text is a prefix of the other text, so the end is checked
  // here. Window text "Co" against "Copy" passes the loop but fails at text[2]; "Copy" against
  // "Co" already fails inside it, at the terminator.
  return text[length] == 0;
}

// The template text is resolved; an empty one on a record with entries marks the control as one
// without a default caption.
void ResolveTemplateText(HWND control, const UIControlRecord* record, UISheetState* state,
                         bool markEmpty) {
  ReplaceHashText(control, state);
  // The length is measured after the replacement, since that can change the text. The property has
  // to come off again before the window goes, which the destroy handlers of statics and buttons
  // do.
  if (markEmpty && control && record->pEntries && GetWindowTextLengthW(control) == 0)
    SetPropW(control, kNoDefaultTextProperty, reinterpret_cast<HANDLE>(1));
}

// The caption of the first entry whose condition holds (push buttons: a nonzero condition that
// holds); without one a control without a default caption is cleared.
void ShowEntryCaption(HWND control, const UIControlRecord* record, UISheetState* state,
                      bool conditionZeroGivesCaption) {
  const UIListEntry* entries = EntriesOf(record);
  for (LONG_PTR i = 0; entries && i < record->nEntries; ++i) {
    LONG_PTR condition = entries[i].condition;
    // Statics pass true and let an entry with condition 0 compete like the others; push buttons
    // pass false and skip it.
    if (condition == 0 && !conditionZeroGivesCaption) continue;
    if (!EvaluateCondition(condition, state)) continue;
    LPCWSTR caption = LoadUIString(state, state->driverModule, state->languageModule,
                                   static_cast<ULONG_PTR>(entries[i].stringId), kMessageTextSlot);
    if (!caption) caption = u"";
    // Setting a text repaints the control even when it is the same, so an equal caption is left
    // alone.
    if (!TextEquals(control, caption)) SetWindowTextW(control, caption);
    RemovePropW(control, kNoDefaultTextProperty);
    return;
  }
  if (GetPropW(control, kNoDefaultTextProperty)) SetWindowTextW(control, u"");
}

bool NeedsConditionRefresh(const UIControlRecord* record) {
  return record->iDisableCond != 0 || record->iHideCond != 0;
}

// ---- Radio groups ----

LONG_PTR LastButtonId(const UIControlRecord* record) {
  // Ids are consecutive: first id 100 with 3 entries ends at 102. With no entries the last id lies
  // below the first, and InGroup then matches nothing.
  return record->iCtrlId + record->nEntries - 1;
}

bool InGroup(const UIControlRecord* record, LONG_PTR controlId) {
  return controlId >= record->iCtrlId && controlId <= LastButtonId(record);
}

// Checks the target button of the group (0: none) and moves the focus along when it is inside
// the group.
void CheckGroupButton(HWND page, const UIControlRecord* record, LONG_PTR targetId) {
  // A target of 0 lies outside the id range, so CheckRadioButton clears every button and checks
  // none.
  CheckRadioButton(page, static_cast<int>(record->iCtrlId), static_cast<int>(LastButtonId(record)),
                   static_cast<int>(targetId));
  HWND focus = GetFocus();
  // Focus moves only when it is already on a button of this group, so a refresh does not pull it
  // away from another control.
  if (targetId != 0 && focus && GetParent(focus) == page && InGroup(record, GetDlgCtrlID(focus)))
    SetFocus(GetDlgItem(page, static_cast<int>(targetId)));
}

LONG_PTR ButtonIdOf(const UIControlRecord* record, LONG_PTR index) {
  // An index outside the entries, including -1 for no value, becomes 0, which CheckGroupButton
  // takes as no button. With first id 100, index 2 gives 102.
  return index >= 0 && index < record->nEntries ? record->iCtrlId + index : 0;
}

// The group's buttons shown or hidden; true when every one of them had the opposite state.
bool ShowGroup(HWND page, const UIControlRecord* record, UISheetState* state, bool show) {
  // Starting from false for an empty group keeps the shown and hidden events from being sent for
  // it. One button already in the wanted state is also enough to suppress the event.
  bool all = record->nEntries > 0;
  for (LONG_PTR k = 0; k < record->nEntries; ++k) {
    HWND button = GetDlgItem(page, static_cast<int>(record->iCtrlId + k));
    // The style bit is the button's own state. IsWindowVisible would also depend on the parent,
    // and on a hidden page every button would seem hidden.
    bool visible = button && (GetWindowLongW(button, GWL_STYLE) & WS_VISIBLE) != 0;
    if (visible == show) {
      all = false;
      continue;
    }
    if (button) ShowControlWindow(state, button, show);
  }
  return all;
}

// The group's buttons enabled or disabled; true when at least one changed.
bool EnableGroup(HWND page, const UIControlRecord* record, bool enable) {
  bool changed = false;
  for (LONG_PTR k = 0; k < record->nEntries; ++k) {
    HWND button = GetDlgItem(page, static_cast<int>(record->iCtrlId + k));
    // Only buttons whose state differs are touched, so the result tells the caller whether an
    // enabled or disabled event is due.
    if (button && (IsWindowEnabled(button) != FALSE) != enable) {
      EnableWindow(button, enable);
      changed = true;
    }
  }
  return changed;
}

LONG_PTR StoredIndex(UISheetState* state, const UIControlRecord* record) {
  // A group without a value offset has nothing stored and reports -1, which matches no button.
  return record->iValueOffset == kNoValue ? kNoValue : ReadRecordValue(state, record);
}

void RefreshRadioGroup(HWND page, const UIControlRecord* record, UISheetState* state) {
  LONG_PTR stored = StoredIndex(state, record);
  if (record->iHideCond != 0 && EvaluateCondition(record->iHideCond, state)) {
    // The hidden value is written only when it differs from the stored one and the group has a
    // place to store it. The return below skips the entry conditions, so a hidden group keeps this
    // value even if its button would not be allowed.
    if (record->iHiddenValue != kNoValue && record->iHiddenValue != stored &&
        record->iValueOffset != kNoValue) {
      CheckGroupButton(page, record, ButtonIdOf(record, record->iHiddenValue));
      StoreRecordValue(state, record, static_cast<LONG>(record->iHiddenValue));
    }
    if (ShowGroup(page, record, state, false)) SendControlEvent(page, record, state, UIEV_HIDDEN);
    return;
  }
  if (ShowGroup(page, record, state, true)) SendControlEvent(page, record, state, UIEV_SHOWN);

  // A locked group shows the stored button even when that button's entry condition fails, and
  // stores nothing. The buttons are enabled for the moment of the change and disabled again right
  // after. UIEV_DISABLED is sent at every refresh here, not only on a change.
  if (IsControlLocked(state, record->iCtrlId)) {
    EnableGroup(page, record, true);
    CheckGroupButton(page, record, ButtonIdOf(record, stored));
    EnableGroup(page, record, false);
    SendControlEvent(page, record, state, UIEV_DISABLED);
    return;
  }

  bool disabled = record->iDisableCond != 0 && EvaluateCondition(record->iDisableCond, state);
  bool uncheckWhileDisabled = false;
  if (disabled) {
    // This case only clears the check marks; the stored index is left alone and can be shown again
    // once the group is enabled.
    if (record->iDisabledValue == kUncheckAllValue) {
      CheckGroupButton(page, record, 0);
      uncheckWhileDisabled = true;
    } else if (record->iDisabledValue != kNoValue) {
      StoreRecordValue(state, record, static_cast<LONG>(record->iDisabledValue));
      // The value is read again because the entry loop below judges `stored`. With stored 2 and
      // disabled value 1, the loop must ask whether button 1 is allowed, not button 2.
      stored = StoredIndex(state, record);
      CheckGroupButton(page, record, ButtonIdOf(record, record->iDisabledValue));
    }
    if (EnableGroup(page, record, false)) SendControlEvent(page, record, state, UIEV_DISABLED);
  } else if (EnableGroup(page, record, true)) {
    SendControlEvent(page, record, state, UIEV_ENABLED);
  }

  const UIListEntry* entries = EntriesOf(record);
  // The count is clamped because a negative one would turn into a huge size. The flags are kept so
  // that the provider's suggestion can be checked after the loop.
  std::vector<bool> allowed(static_cast<size_t>(record->nEntries > 0 ? record->nEntries : 0));
  LONG_PTR firstEnabled = kNoValue;
  bool storedAllowed = false;
  for (LONG_PTR k = 0; k < record->nEntries; ++k) {
    // Without an entry array every button is allowed.
    bool holds = !entries || EvaluateCondition(entries[k].condition, state);
    allowed[static_cast<size_t>(k)] = holds;
    HWND button = GetDlgItem(page, static_cast<int>(record->iCtrlId + k));
    // The group was switched as a whole above; this narrows it to the buttons whose own condition
    // holds.
    EnableWindow(button, holds && !disabled);
    if (holds && firstEnabled == kNoValue) firstEnabled = k;
    if (holds && k == stored) storedAllowed = true;
  }
  // The -2 disabled value keeps every button unchecked while the group stays disabled.
  if (uncheckWhileDisabled) return;

  // The choice falls to the stored index if allowed, then the provider's setting, then the first
  // allowed button. If stored is 2 and only 1 and 3 are allowed, a provider answer of 3 gives 3,
  // while 0 or an answer beyond the entries gives 1. A replacement is stored, so a refresh alone
  // can change the value. With no button allowed, all are unchecked and nothing is stored.
  LONG_PTR chosen = kNoValue;
  if (storedAllowed) {
    chosen = stored;
  } else if (firstEnabled != kNoValue) {
    chosen = firstEnabled;
    LONG provided = 0;
    if (record->iValueOffset != kNoValue &&
        HostQueryProviderSetting(state, WorkingValues(state),
                                 static_cast<LONG>(record->iValueOffset), &provided) &&
        provided >= 0 && provided < record->nEntries && allowed[static_cast<size_t>(provided)])
      chosen = provided;
    StoreRecordValue(state, record, static_cast<LONG>(chosen));
  }
  CheckGroupButton(page, record, ButtonIdOf(record, chosen));
}

// A click on button k of the group stores k when the stored value was another; the result as
// the slots give it.
LONG_PTR ClickRadioButton(HWND page, const UIControlRecord* record, UISheetState* state,
                          LONG_PTR controlId, LONG_PTR code, LONG_PTR result) {
  if (code != BN_CLICKED || !InGroup(record, controlId)) return result;
  LONG_PTR index = controlId - record->iCtrlId;
  // Clicking the button that is already stored changes nothing and hands back the caller's result,
  // so only a real change reports 1.
  if (record->iValueOffset == kNoValue || StoredIndex(state, record) == index) return result;
  StoreRecordValue(state, record, static_cast<LONG>(index));
  CheckGroupButton(page, record, controlId);
  return 1;
}

// ---- Push buttons ----

LONG_PTR CountPress(UISheetState* state, const UIControlRecord* record) {
  // A stored 4 becomes 5. A button without a value offset counts nothing but still answers 1.
  if (record->iValueOffset != kNoValue)
    StoreRecordValue(state, record, ReadRecordValue(state, record) + 1);
  return 1;
}

void ButtonInitLater(HWND page, const UIControlRecord* record, UISheetState* state) {
  ApplyControlConditions(page, record, state);
  ShowEntryCaption(ControlOf(page, record), record, state, false);
}

// The bitmaps of the first entry whose condition holds go to the button; with an event id the
// host fills it.
void FillBitmapButton(HWND page, const UIControlRecord* record, UISheetState* state) {
  HWND control = ControlOf(page, record);
  // With an event id the record's entries are not consulted; filling is left to the host.
  if (HasHostEvents(record)) {
    SendControlEvent(page, record, state, UIEV_FILL);
    return;
  }
  const UIListEntry* entries = EntriesOf(record);
  for (LONG_PTR i = 0; entries && i < record->nEntries; ++i) {
    if (!EvaluateCondition(entries[i].condition, state)) continue;
    LPCWSTR bitmaps =
        LoadSheetString(state, state->driverModule, static_cast<ULONG_PTR>(entries[i].stringId), 0);
    // The first matching entry ends the search even when its string cannot be loaded; no message
    // is sent then, and the button keeps what it has.
    if (control && bitmaps)
      SendMessageW(control, WM_USER, reinterpret_cast<WPARAM>(state->driverModule),
                   reinterpret_cast<LPARAM>(bitmaps));
    return;
  }
}

void BitmapButtonInitLater(HWND page, const UIControlRecord* record, UISheetState* state) {
  // Conditions need the window, but the fill event goes to the host even when the control is not
  // on the page.
  if (ControlOf(page, record)) ApplyControlConditions(page, record, state);
  FillBitmapButton(page, record, state);
}

}  // namespace

// ---- Static text and group box ----

LONG_PTR StaticInit(HWND page, const UIControlRecord* record, UISheetState* state, LONG_PTR first) {
  HWND control = ControlOf(page, record);
  // The first pass only settles the template text and the mark for an empty caption. Entry
  // captions wait for the second pass, which relies on that mark when no entry matches.
  if (first) {
    ResolveTemplateText(control, record, state, true);
    return 0;
  }
  ApplyControlConditions(page, record, state);
  ShowEntryCaption(control, record, state, true);
  return 0;
}

LONG_PTR StaticRefresh(HWND page, const UIControlRecord* record, UISheetState* state) {
  // A static with neither conditions nor entries has nothing that could change, so it is skipped.
  // Otherwise the second init pass does the work.
  if (NeedsConditionRefresh(record) || HasEntries(record)) StaticInit(page, record, state, 0);
  return 0;
}

LONG_PTR StaticDestroy(HWND page, const UIControlRecord* record, UISheetState*) {
  // Window properties must be removed before their window is destroyed.
  RemovePropW(ControlOf(page, record), kNoDefaultTextProperty);
  return 0;
}

// ---- Check box ----

LONG_PTR CheckBoxInit(HWND page, const UIControlRecord* record, UISheetState* state,
                      LONG_PTR first) {
  HWND control = ControlOf(page, record);
  if (first) {
    ReplaceHashText(control, state);
    return 0;
  }
  ApplyControlConditions(page, record, state);
  // Only BST_CHECKED counts as checked, so an indeterminate box reads as unchecked.
  bool checked = IsDlgButtonChecked(page, static_cast<int>(record->iCtrlId)) == BST_CHECKED;
  // Any positive value shows a check mark: 1 and 5 do, 0 and -1 do not.
  bool wanted = ReadRecordValue(state, record) > 0;
  if (checked != wanted) {
    // A disabled button takes the change while it is enabled for the moment.
    bool wasDisabled = control && !IsWindowEnabled(control);
    if (wasDisabled) EnableWindow(control, TRUE);
    CheckDlgButton(page, static_cast<int>(record->iCtrlId), wanted ? BST_CHECKED : BST_UNCHECKED);
    if (wasDisabled) EnableWindow(control, FALSE);
  }
  return 0;
}

LONG_PTR CheckBoxRefresh(HWND page, const UIControlRecord* record, UISheetState* state) {
  return CheckBoxInit(page, record, state, 0);
}

LONG_PTR CheckBoxCommand(HWND page, const UIControlRecord* record, UISheetState* state,
                         LONG_PTR controlId, LONG_PTR code, LONG_PTR) {
  if (controlId != record->iCtrlId || code != BN_CLICKED) return 0;
  // The event's extra argument is the address of the id inside the record, so it stays valid as
  // long as the record does. The cast only drops const.
  void* extra = const_cast<LONG_PTR*>(&record->iCtrlId);
  if (!HasHostEvents(record))
    return CheckBoxChange(ControlOf(page, record), record, state, 0, extra, 0);
  return SendChangedEvent(page, record, state, 0, extra);
}

LONG_PTR CheckBoxChange(HWND control, const UIControlRecord* record, UISheetState* state, LONG_PTR,
                        void*, LONG_PTR result) {
  HWND page = GetParent(control);
  // The new value comes from the button itself, which is why the value and extra arguments are
  // ignored. It is stored as 0 or 1, and the incoming result is returned when the store reports
  // nothing.
  LONG checked = IsDlgButtonChecked(page, static_cast<int>(record->iCtrlId)) == BST_CHECKED;
  return StoreRecordValue(state, record, checked) ? 1 : result;
}

// ---- Radio group ----

LONG_PTR RadioInit(HWND page, const UIControlRecord* record, UISheetState* state, LONG_PTR first) {
  if (!first) return RadioRefresh(page, record, state);
  // Each button has a template text of its own, so all of them are resolved. The entries of a
  // radio group supply conditions, not captions.
  for (LONG_PTR k = 0; k < record->nEntries; ++k)
    ReplaceHashText(GetDlgItem(page, static_cast<int>(record->iCtrlId + k)), state);
  return 0;
}

LONG_PTR RadioRefresh(HWND page, const UIControlRecord* record, UISheetState* state) {
  RefreshRadioGroup(page, record, state);
  return 0;
}

LONG_PTR RadioCommand(HWND page, const UIControlRecord* record, UISheetState* state,
                      LONG_PTR controlId, LONG_PTR code, LONG_PTR) {
  if (!InGroup(record, controlId)) return 0;
  // The 0 passed as result makes a click on the already stored button report no change.
  if (!HasHostEvents(record)) return ClickRadioButton(page, record, state, controlId, code, 0);
  return SendChangedEvent(page, record, state, code, ControlIdAsExtra(controlId));
}

LONG_PTR RadioOwnsControl(const UIControlRecord* record, LONG_PTR controlId) {
  return InGroup(record, controlId);
}

LONG_PTR RadioGetHelpText(HWND, const UIControlRecord* record, UISheetState*, LONG_PTR controlId,
                          POINT*) {
  // Help strings run parallel to the buttons: with help id 500 and first button 100, button 102
  // gets 502. An id outside 1 to 0xFFFE becomes 0.
  LONG_PTR id = record->iHelpStringId + (controlId - record->iCtrlId);
  return id >= 1 && id <= kLargestStringId ? id : 0;
}

LONG_PTR RadioChange(HWND control, const UIControlRecord* record, UISheetState* state,
                     LONG_PTR value, void* extra, LONG_PTR result) {
  // The arguments arrive as RadioCommand packed them: extra holds the id of the clicked button and
  // value holds the notification code.
  return ClickRadioButton(GetParent(control), record, state, reinterpret_cast<LONG_PTR>(extra),
                          value, result);
}

// ---- Push buttons and the bitmap button ----

LONG_PTR ButtonInit(HWND page, const UIControlRecord* record, UISheetState* state, LONG_PTR first) {
  if (!first) {
    ButtonInitLater(page, record, state);
    return 0;
  }
  // The host gets UIEV_INIT before the text is resolved, so a caption it sets at that point is the
  // one tested for being empty.
  SendControlEvent(page, record, state, UIEV_INIT);
  ResolveTemplateText(ControlOf(page, record), record, state, true);
  return 0;
}

LONG_PTR ButtonRefresh(HWND page, const UIControlRecord* record, UISheetState* state) {
  // Captions are worked out again only when conditions or dependent values could have changed
  // them. The query event goes out either way, and its answer is not used.
  if (NeedsConditionRefresh(record) || record->pDependOffsets) ButtonInitLater(page, record, state);
  SendControlEvent(page, record, state, UIEV_QUERYFILL);
  return 0;
}

LONG_PTR ButtonCommand(HWND page, const UIControlRecord* record, UISheetState* state,
                       LONG_PTR controlId, LONG_PTR code, LONG_PTR) {
  // With an event id every notification code reaches the host; without one only a click counts as
  // a press.
  if (HasHostEvents(record))
    return SendChangedEvent(page, record, state, code, ControlIdAsExtra(controlId));
  if (code == BN_CLICKED) CountPress(state, record);
  return 1;
}

LONG_PTR ButtonCountPress(HWND, const UIControlRecord* record, UISheetState* state, LONG_PTR value,
                          void*, LONG_PTR result) {
  // The value is the notification code, and BN_CLICKED is 0, so other notifications pass the
  // result through uncounted.
  if (value != 0) return result;
  return CountPress(state, record);
}

LONG_PTR ButtonApply(HWND page, const UIControlRecord* record, UISheetState* state) {
  SendControlEvent(page, record, state, UIEV_APPLY);
  return 1;
}

LONG_PTR ButtonResetToDefault(HWND page, const UIControlRecord* record, UISheetState* state,
                              LONG_PTR phase, const CompleteDevmode*) {
  // Only phase 1 sends the event. The host's answer is dropped and 1 is returned, unlike the
  // animation type, which derives its result from the answer.
  if (phase != 1) return 0;
  SendControlEvent(page, record, state, UIEV_DEFAULT);
  return 1;
}

LONG_PTR ButtonDestroy(HWND page, const UIControlRecord* record, UISheetState* state) {
  RemovePropW(ControlOf(page, record), kNoDefaultTextProperty);
  SendControlEvent(page, record, state, UIEV_DESTROY);
  return 0;
}

LONG_PTR BitmapButtonInit(HWND page, const UIControlRecord* record, UISheetState* state,
                          LONG_PTR first) {
  if (!first) {
    BitmapButtonInitLater(page, record, state);
    return 0;
  }
  SendControlEvent(page, record, state, UIEV_INIT);
  if (HWND control = ControlOf(page, record)) ReplaceHashText(control, state);
  // The refresh gives the bitmaps only to buttons with conditions or dependent values: every
  // button gets them when the page opens.
  FillBitmapButton(page, record, state);
  return 0;
}

LONG_PTR BitmapButtonRefresh(HWND page, const UIControlRecord* record, UISheetState* state) {
  // The query comes before the refill here, the reverse of ButtonRefresh, so the host hears
  // UIEV_QUERYFILL before any UIEV_FILL of the same refresh.
  SendControlEvent(page, record, state, UIEV_QUERYFILL);
  if (NeedsConditionRefresh(record) || record->pDependOffsets)
    BitmapButtonInitLater(page, record, state);
  return 0;
}
