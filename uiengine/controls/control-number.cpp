// The numeric types over an edit and its spinner: the refresh in seven steps, the number written
// into the edit, the pending value handed to ValueToControl, the edit's notifications and the
// partner's steps; the paper dimensions converted between the model's unit and the display; and
// the spin edit of one control.
#include "uiengine/controls/control-number-private.h"

#include <commctrl.h>
#include <windows.h>

#include <shared/spinner-messages.h>

#include <string>

#include "uiengine/classes/class-spinner-internal.h"
#include "uiengine/controls/control-record-internal.h"
#include "uiengine/core/number-text-internal.h"
#include "uiengine/core/process-state-internal.h"
#include "uiengine/sheet/host-forwarders-internal.h"
#include "uiengine/sheet/sheet-state-internal.h"

namespace {

// Carries one number between the sheet's stored value, an edit, its spinner and an optional
// up-down partner. Going out, NumberInit runs RefreshSteps, which reads the stored value, converts
// it for the paper types, settles visibility and enabling, and hands the number to NumberToControl
// through a property on the spinner. Coming back, NumberCommand and NumberNotify lead to
// TextToValue and PartnerStep, directly or by way of a host event and NumberFromControl. The
// kSheetUpdating flag marks the refresh's own writes, and the spinner's edit-holds-number mark
// decides whether a refresh may replace the text. The spin edit at the end is simpler and uses
// none of this.
constexpr LONG_PTR kNoValue = -1;
constexpr LONG_PTR kWidthType = 33;
constexpr LONG_PTR kHeightType = 31;
constexpr LONG kDefaultPaperUnit = 300;
constexpr size_t kEditTextChars = 32;
constexpr LONG kBareMinimum = 1;  // the range without a spinner
constexpr LONG kBareMaximum = 100;

bool HasHostEvents(const UIControlRecord* record) { return record->iEventId > 0; }

LONG_PTR SendNumberEvent(HWND window, const UIControlRecord* record, UISheetState* state,
                         LONG_PTR code, LONG_PTR value = 0, void* extra = nullptr) {
  // Without an event id nothing is sent and the answer is 0, so the refresh can report its changes
  // without testing first.
  if (!HasHostEvents(record)) return 0;
  return SendHostEvent(window, state, record->iCtrlId, value, record->iEventId, code, record,
                       extra);
}

// The page of a window the handlers are given: the page itself or the record's edit on it.
HWND PageOf(HWND window, const UIControlRecord* record) {
  // A window that is no child has its menu in the place of the id, so the style is tested as well
  // before its parent is taken for the page.
  if (window && GetDlgCtrlID(window) == record->iCtrlId &&
      (GetWindowLongW(window, GWL_STYLE) & WS_CHILD))
    return GetParent(window);
  return window;
}

HWND EditOf(HWND page, const UIControlRecord* record) {
  return GetDlgItem(page, static_cast<int>(record->iCtrlId));
}

// Null when the page has no such control; the callers have to allow for that.
HWND SpinnerOf(HWND page, const UIControlRecord* record) {
  return GetDlgItem(page, static_cast<int>(record->iCtrlId + 1));
}

// What the refresh and the edits need of the spinner; without one the range is 1 to 100 with no
// decimals.
struct SpinnerView {
  HWND window = nullptr;
  HWND partner = nullptr;
  // The spinner's mark that the edit's text stands as it is. NumberToControl sets it; NumberInit
  // clears it unless typing is free, and a reset to default clears it in either case.
  bool editHoldsNumber = false;
  LONG decimals = 0;
  bool digitEditor = false;
  bool freeTyping = false;
  LONG minimum = kBareMinimum;
  LONG maximum = kBareMaximum;
};

// A snapshot taken by messages: a later change of the spinner's range or mark does not show in it.
// RefreshSteps therefore updates the range in its copy by hand.
SpinnerView ViewOf(HWND page, const UIControlRecord* record) {
  SpinnerView view;
  view.window = SpinnerOf(page, record);
  if (!view.window) return view;
  view.editHoldsNumber = SendMessageW(view.window, kSpinnerGetEditHoldsNumber, 0, 0) != 0;
  view.decimals = static_cast<LONG>(SendMessageW(view.window, kSpinnerGetDecimals, 0, 0));
  view.digitEditor = SendMessageW(view.window, kSpinnerGetEditVariant, 0, 0) != 0;
  view.freeTyping = SendMessageW(view.window, kSpinnerGetFreeTyping, 0, 0) != 0;
  view.minimum = static_cast<LONG>(SendMessageW(view.window, kSpinnerGetMinimum, 0, 0));
  view.maximum = static_cast<LONG>(SendMessageW(view.window, kSpinnerGetMaximum, 0, 0));
  view.partner = reinterpret_cast<HWND>(SendMessageW(view.window, kSpinnerGetPartner, 0, 0));
  return view;
}

// Takes a long long so that a sum such as stored value plus delta arrives whole and is cut here
// instead of wrapping. With a minimum above the maximum there is no range to keep to, and only the
// limits of the number itself apply.
LONG Clamp(long long value, LONG minimum, LONG maximum) {
  if (minimum <= maximum) {
    if (value < minimum) value = minimum;
    if (value > maximum) value = maximum;
  }
  if (value > kLargestNumber) value = kLargestNumber;
  if (value < -kLargestNumber - 1) value = -kLargestNumber - 1;
  return static_cast<LONG>(value);
}

// Follows the same rule as Clamp: with a minimum above the maximum, no value is outside.
bool Outside(LONG value, LONG minimum, LONG maximum) {
  return minimum <= maximum && (value < minimum || value > maximum);
}

// The unit conversion of the paper types, with the dimension's limits.
struct Dimension {
  // False for the plain number, whose values then pass through ClampAndShow and TakeAndClamp
  // unchanged, without any limit applied.
  bool convert = false;
  LONG unit = kDefaultPaperUnit;
  bool inches = false;
  LONG minimum = 0;  // internal
  LONG maximum = 0;

  LONG Show(LONG internal) const { return PaperToDisplay(internal, unit, inches); }
  // The limits are in the model's unit, so clamping comes before the conversion here and after it
  // in TakeAndClamp.
  LONG ClampAndShow(LONG internal) const {
    return convert ? Show(Clamp(internal, minimum, maximum)) : internal;
  }
  LONG TakeAndClamp(LONG shown) const {
    return convert ? Clamp(PaperToInternal(shown, unit, inches), minimum, maximum) : shown;
  }
};

Dimension DimensionOf(const UIControlRecord* record, UISheetState* state) {
  Dimension dimension;
  dimension.convert = record->iType == kWidthType || record->iType == kHeightType;
  // Returns before any host call: the plain number needs neither unit nor limits.
  if (!dimension.convert) return dimension;
  CompleteDevmode* values = WorkingValues(state);
  bool width = record->iType == kWidthType;
  dimension.unit = PaperUnitOf(state);
  // Nonzero means inches; 0 means millimetres.
  dimension.inches = HostGetPaperUnits(state, values) != 0;
  dimension.minimum = width ? HostGetMinCustomPaperWidth(state, values)
                            : HostGetMinCustomPaperHeight(state, values);
  dimension.maximum = width ? HostGetMaxCustomPaperWidth(state, values)
                            : HostGetMaxCustomPaperHeight(state, values);
  return dimension;
}

std::u16string EditText(HWND edit) {
  // One place more than the 32 characters read, for the terminator; longer text is cut.
  WCHAR text[kEditTextChars + 1] = {};
  GetWindowTextW(edit, text, static_cast<int>(kEditTextChars + 1));
  return text;
}

void EditSelection(HWND edit, DWORD* start, DWORD* end) {
  SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(start), reinterpret_cast<LPARAM>(end));
}

// The number into the edit in the spinner's format (signed when `signedForm`): the digit editor's
// text, or any text when forcing, is replaced when it differs, keeping the selection; then the
// spinner takes the number, and writes it itself when it was not written here.
void WriteNumber(HWND edit, const SpinnerView& view, LONG number, bool signedForm, bool forcing) {
  bool writeHere = view.digitEditor || forcing;
  if (writeHere && edit) {
    std::u16string text = FormatNumber(number, view.decimals, signedForm);
    // Equal text is left alone, because setting it would raise EN_CHANGE and move the caret for
    // nothing.
    if (EditText(edit) != text) {
      DWORD start = 0, end = 0;
      // Read before the text is set, since SetWindowTextW loses the selection.
      EditSelection(edit, &start, &end);
      SetWindowTextW(edit, text.c_str());
      SendMessageW(edit, EM_SETSEL, start, static_cast<LPARAM>(end));
    }
  }
  if (view.window)
    SendMessageW(view.window, kSpinnerSetNumber, static_cast<WPARAM>(number), writeHere ? 0 : 1);
}

void ShowWindows(UISheetState* state, HWND edit, const SpinnerView& view, bool show) {
  ShowControlWindow(state, edit, show);
  // Hiding takes all three windows, whichever of spinner and partner was showing.
  if (!show) {
    if (view.window) ShowControlWindow(state, view.window, false);
    if (view.partner) ShowControlWindow(state, view.partner, false);
    return;
  }
  // A spinner with a partner stays hidden: the partner shows in its place.
  if (view.partner)
    ShowControlWindow(state, view.partner, true);
  else if (view.window)
    ShowControlWindow(state, view.window, true);
}

void EnableWindows(HWND edit, const SpinnerView& view, bool enable) {
  EnableWindow(edit, enable);
  if (view.window) EnableWindow(view.window, enable);
  if (view.partner) EnableWindow(view.partner, enable);
}

// Looks at the edit's own style bit. IsWindowVisible would also ask the parents and report every
// edit as hidden on a page not yet shown, and the refresh would then see a change where there is
// none.
bool Visible(HWND window) { return (GetWindowLongW(window, GWL_STYLE) & WS_VISIBLE) != 0; }

// The number a forced value shows: converted for the paper types, the minimum when outside.
LONG ShownFor(LONG value, const Dimension& dimension, const SpinnerView& view) {
  // Falls to the minimum and not to the nearer limit: with a range of 1 to 100, a value of 500
  // shows 1.
  LONG shown = dimension.ClampAndShow(value);
  return Outside(shown, view.minimum, view.maximum) ? view.minimum : shown;
}

// The pending value rides on the spinner while the refresh hands it over: a pointer to the
// number, so that a pending 0 is told from none.
LONG PendingValue(HWND spinner) {
  auto* pending = spinner
                      ? static_cast<const LONG*>(GetPropW(spinner, MAKEINTATOM(kPendingValueAtom)))
                      : nullptr;
  // No spinner or no property reads as 0, which NumberToControl then cuts to the range.
  return pending ? *pending : 0;
}

void HandOver(HWND page, const UIControlRecord* record, UISheetState* state,
              const SpinnerView& view, LONG number) {
  // The property points at this local, so it may not outlive the call; it is removed again before
  // the return.
  LONG pending = number;
  // A hand-over inside another one finds the property set and leaves it alone, so the outer number
  // stays pending and only the outer call removes it.
  bool setHere = !GetPropW(view.window, MAKEINTATOM(kPendingValueAtom));
  if (setHere) SetPropW(view.window, MAKEINTATOM(kPendingValueAtom), &pending);
  HWND edit = EditOf(page, record);
  // A host that answers the query with nonzero does the filling itself; otherwise the default
  // NumberToControl runs. Either way the property must already be set, as that is where
  // NumberToControl finds the number.
  if (HasHostEvents(record) && SendNumberEvent(edit, record, state, UIEV_QUERYFILL))
    SendNumberEvent(edit, record, state, UIEV_FILL);
  else
    NumberToControl(page, record, state, 0);
  if (setHere) RemovePropW(view.window, MAKEINTATOM(kPendingValueAtom));
}

void RefreshSteps(HWND page, const UIControlRecord* record, UISheetState* state) {
  HWND edit = EditOf(page, record);
  if (!edit) return;
  // 1. What the spinner holds.
  SpinnerView view = ViewOf(page, record);
  Dimension dimension = DimensionOf(record, state);
  // Read once at the start. The steps below compare and convert this value, even where a host
  // event sent in between changes the stored one.
  LONG stored = ReadRecordValue(state, record);
  // Every write of the refresh is its own, step 2's too: the edit's EN_CHANGE of the number
  // written there is no user's typing, and taking it as one stored the shown number's round trip
  // (a stored width below the minimum raised as a change, with its confirmation, as the page
  // opened). A refresh inside another update leaves the flag set.
  bool updating = (state->flags & kSheetUpdating) != 0;
  state->flags |= kSheetUpdating;
  // Each way out below this point has to call it, or the flag would stay set and the user's later
  // typing would be ignored.
  auto done = [&] {
    if (!updating) state->flags &= ~kSheetUpdating;
  };
  // 2. The paper types' range follows the display unit.
  if (dimension.convert && view.window) {
    LONG shown = dimension.ClampAndShow(stored);
    SendMessageW(view.window, kSpinnerSetNumberAndRange, static_cast<WPARAM>(shown), 0);
    // Both limits move when the display unit does: with 300 units per inch, a minimum of 1000
    // shows as 333 in hundredths of an inch and as 847 in tenths of a millimetre.
    LONG minimum = dimension.Show(dimension.minimum), maximum = dimension.Show(dimension.maximum);
    SendMessageW(view.window, kSpinnerSetRange, static_cast<WPARAM>(minimum), maximum);
    // Compared with the range the spinner had at the start, so the number is rewritten only after
    // a real change of range.
    bool changed = minimum != view.minimum || maximum != view.maximum;
    view.minimum = minimum;
    view.maximum = maximum;
    if (changed) {
      // Without the window, WriteNumber touches the edit alone, and only for the digit editor. The
      // message after it gives the spinner the number, with 1 when the spinner still has to write
      // the text itself.
      SpinnerView plain = view;
      plain.window = nullptr;
      WriteNumber(edit, plain, shown, minimum < 0, false);
      SendMessageW(view.window, kSpinnerSetNumber, static_cast<WPARAM>(shown),
                   view.digitEditor ? 0 : 1);
    }
  }
  // 3. The number to show.
  LONG show = dimension.ClampAndShow(stored);
  // A stored number out of range shows the minimum, not the nearer limit: 250 in a range of 1 to
  // 100 shows 1.
  if (Outside(show, view.minimum, view.maximum)) show = view.minimum;
  if (view.window && view.editHoldsNumber) {
    std::u16string typed = EditText(edit);
    if (!typed.empty()) show = ParseNumberText(typed.c_str(), view.decimals, view.minimum < 0);
  }
  bool signedForm = view.minimum < 0;
  // 4. Hidden: the value it hides with, then nothing more.
  if (record->iHideCond != 0 && EvaluateCondition(record->iHideCond, state)) {
    // Acts only on the change from shown to hidden, so repeated refreshes send UIEV_HIDDEN once.
    if (Visible(edit)) {
      // kNoValue means the stored number is written as it is. The hidden value goes to the
      // controls only: the step returns before the hand-over that stores a number.
      if (record->iHiddenValue == kNoValue || record->iHiddenValue != stored) {
        LONG value = record->iHiddenValue == kNoValue ? stored
                                                      : static_cast<LONG>(record->iHiddenValue);
        WriteNumber(edit, view, ShownFor(value, dimension, view), signedForm, true);
      }
      SendNumberEvent(edit, record, state, UIEV_HIDDEN);
      ShowWindows(state, edit, view, false);
    }
    done();
    return;
  }
  // 5. Shown again.
  if (!Visible(edit)) {
    // The host hears of it while the edit is still hidden; the windows follow.
    SendNumberEvent(edit, record, state, UIEV_SHOWN);
    ShowWindows(state, edit, view, true);
  }
  // 6. Enabled or not.
  bool locked = IsControlLocked(state, record->iCtrlId);
  // A lock and a condition both disable the control, but only the condition brings in the record's
  // disabled value.
  bool disabled = record->iDisableCond != 0 && EvaluateCondition(record->iDisableCond, state);
  if (locked || disabled) {
    // Guards the change itself: a refresh of an already disabled control writes no disabled value
    // and sends no event.
    if (IsWindowEnabled(edit)) {
      if (disabled && (record->iDisabledValue == kNoValue || record->iDisabledValue != stored)) {
        LONG value = record->iDisabledValue == kNoValue ? stored
                                                        : static_cast<LONG>(record->iDisabledValue);
        // Kept in show as well, so the hand-over of step 7 passes on the disabled value and not
        // the one read at the start.
        show = ShownFor(value, dimension, view);
        WriteNumber(edit, view, show, signedForm, true);
      }
      SendNumberEvent(edit, record, state, UIEV_DISABLED);
      EnableWindows(edit, view, false);
    }
  } else if (!IsWindowEnabled(edit)) {
    SendNumberEvent(edit, record, state, UIEV_ENABLED);
    EnableWindows(edit, view, true);
  }
  // 7. The number to the controls, unless the edit holds what the user typed.
  if (view.window && !view.editHoldsNumber) HandOver(page, record, state, view, show);
  // The last step needs a spinner, since the pending value travels as a property on it.
  done();
}

// With the mark cleared, the next RefreshSteps hands the stored number over instead of leaving the
// edit's text. Under free typing the mark stays, and so does the text.
void ClearMarkUnlessFreeTyping(HWND page, const UIControlRecord* record) {
  HWND spinner = SpinnerOf(page, record);
  if (spinner && !SendMessageW(spinner, kSpinnerGetFreeTyping, 0, 0))
    SendMessageW(spinner, kSpinnerSetEditHoldsNumber, 0, 0);
}

// The edit's text into the value (EN_CHANGE).
LONG_PTR TextToValue(HWND page, const UIControlRecord* record, UISheetState* state,
                     LONG_PTR result) {
  HWND edit = EditOf(page, record);
  SpinnerView view = ViewOf(page, record);
  std::u16string text = edit ? EditText(edit) : std::u16string();
  // A minus sign counts only when the range reaches below 0.
  LONG number = ParseNumberText(text.c_str(), view.decimals, view.minimum < 0);
  LONG stored = ReadRecordValue(state, record);
  // Neither digit editor nor free typing: the spinner may then rewrite the edit's text. In the
  // other two modes it gets the number with 0 and leaves the text being typed alone.
  bool filterOnly = !view.digitEditor && !view.freeTyping;
  Dimension dimension = DimensionOf(record, state);
  if (dimension.convert) {
    LONG internal = dimension.TakeAndClamp(number);
    // Compared in the model's unit, so different text for the same size changes nothing: 850
    // hundredths of an inch at 300 per inch is 2550, and a stored 2550 is left as it is.
    if (internal == stored) return result;
    if (view.window) {
      if (!filterOnly) {
        SendMessageW(view.window, kSpinnerSetNumber, static_cast<WPARAM>(number), 0);
      } else {
        SendMessageW(view.window, kSpinnerSetNumber, static_cast<WPARAM>(number), 1);
        // The spinner has just rewritten the text, so all of it is selected and the next key
        // replaces it.
        if (edit) SendMessageW(edit, EM_SETSEL, 0, -1);
      }
      SendMessageW(view.window, kSpinnerSetNumber, static_cast<WPARAM>(number), filterOnly ? 1 : 0);
    }
    return StoreRecordValue(state, record, internal) ? 1 : result;
  }
  // Cut to the nearer limit, unlike the refresh: typing 250 in a range of 1 to 100 stores 100.
  number = Clamp(number, view.minimum, view.maximum);
  if (number == stored) return result;
  if (view.window)
    SendMessageW(view.window, kSpinnerSetNumber, static_cast<WPARAM>(number), filterOnly ? 1 : 0);
  // When nothing is stored, the caller's result passes through, so an earlier answer is not lost.
  return StoreRecordValue(state, record, number) ? 1 : result;
}

// UDN_DELTAPOS of the partner: the stored value stepped by its delta.
LONG_PTR PartnerStep(HWND page, const UIControlRecord* record, UISheetState* state,
                     const NMUPDOWN* step, LONG_PTR result) {
  if (!step) return result;
  SpinnerView view = ViewOf(page, record);
  Dimension dimension = DimensionOf(record, state);
  LONG stored = ReadRecordValue(state, record);
  LONG shown, value;
  if (dimension.convert) {
    // The delta applies to the displayed number: 2550 at 300 per inch shows 850, a step of 1 makes
    // 851, and that converts back to 2553 before the limits are applied.
    shown = Clamp(static_cast<long long>(dimension.ClampAndShow(stored)) + step->iDelta,
                  -kLargestNumber - 1, kLargestNumber);
    value = dimension.TakeAndClamp(shown);
  } else {
    // The sum is made in long long, so a stored value near the end of the range cannot wrap. In a
    // range of 1 to 100, 98 and a delta of 5 give 100.
    value = Clamp(static_cast<long long>(stored) + step->iDelta, view.minimum, view.maximum);
    shown = value;
  }
  // At a limit the step changes nothing, so neither message nor store follows.
  if (value == stored) return result;
  // Posted, so the spinner writes the number only after this notification has been dealt with.
  if (view.window) PostMessageW(view.window, kSpinnerSetNumber, static_cast<WPARAM>(shown), 1);
  return StoreRecordValue(state, record, value) ? 1 : result;
}

}  // namespace

LONG PaperUnitOf(UISheetState* state) {
  // Also keeps the divisor of the conversions above 0.
  LONG unit = HostGetPaperDimensionUnit(state, WorkingValues(state));
  return unit > 0 ? unit : kDefaultPaperUnit;
}

LONG PaperToDisplay(LONG internal, LONG unit, bool inches) {
  if (unit <= 0) unit = kDefaultPaperUnit;
  // MulDiv multiplies in 64 bits and rounds. At 300 per inch, 2550 becomes 2550 x 1000 / 3000 =
  // 850 in inches and 2550 x 2540 / 3000 = 2159 in millimetres.
  return MulDiv(internal, inches ? 1000 : 2540, unit * 10);
}

LONG PaperToInternal(LONG shown, LONG unit, bool inches) {
  if (unit <= 0) unit = kDefaultPaperUnit;
  // The way back can lose a little: 2551 at 300 per inch shows as 850, which returns as 2550. A
  // shown number is therefore not proof of the exact stored one.
  return MulDiv(shown, unit * 10, inches ? 1000 : 2540);
}

LONG_PTR NumberOwnsControl(const UIControlRecord* record, LONG_PTR controlId) {
  // The edit and its spinner only; the partner, id + 2, is recognised in NumberNotify.
  return controlId == record->iCtrlId || controlId == record->iCtrlId + 1;
}

LONG_PTR NumberInit(HWND page, const UIControlRecord* record, UISheetState* state, LONG_PTR first) {
  // Done on the first call too, before the early return, and ahead of RefreshSteps, which reads
  // the mark.
  ClearMarkUnlessFreeTyping(page, record);
  if (first) return 0;
  RefreshSteps(page, record, state);
  return 0;
}

LONG_PTR NumberRefresh(HWND page, const UIControlRecord* record, UISheetState* state) {
  return NumberInit(page, record, state, 0);
}

LONG_PTR NumberCommand(HWND page, const UIControlRecord* record, UISheetState* state,
                       LONG_PTR controlId, LONG_PTR code, LONG_PTR) {
  if (controlId != record->iCtrlId) return 0;
  HWND edit = EditOf(page, record);
  LONG_PTR result = 0;
  if (code == EN_SETFOCUS) {
    SpinnerView view = ViewOf(page, record);
    // Posted: the edit places its caret as it takes the focus, after this.
    if (view.freeTyping || view.digitEditor)
      PostMessageW(edit, EM_SETSEL, 0, -1);
    else
      SendMessageW(edit, EM_SETSEL, 0, 0);
    return 0;
  }
  // While a refresh is writing, EN_CHANGE comes from the refresh itself, and a control without
  // host events ignores it.
  if (code == EN_CHANGE && !(state->flags & kSheetUpdating)) {
    if (!HasHostEvents(record)) return TextToValue(page, record, state, 0);
    result = SendNumberEvent(edit, record, state, UIEV_CHANGED, kNumberTextChanged);
  } else if (HasHostEvents(record)) {
    result = SendNumberEvent(edit, record, state, UIEV_CHANGED, code);
  }
  // Reached only on the host's path: a nonzero answer marks the sheet as changed.
  if (result) state->flags |= kSheetChanged;
  return result;
}

LONG_PTR NumberResetToDefault(HWND page, const UIControlRecord* record, UISheetState*,
                              LONG_PTR phase, const CompleteDevmode*) {
  // Only phase 1 acts, and it clears the mark even under free typing, so that the next refresh
  // replaces typed text with the stored number. The stored value is not touched here.
  if (phase != 1) return 0;
  if (HWND spinner = SpinnerOf(page, record))
    SendMessageW(spinner, kSpinnerSetEditHoldsNumber, 0, 0);
  return 1;
}

LONG_PTR NumberNotify(HWND page, const UIControlRecord* record, UISheetState* state,
                      NMHDR* header) {
  // Only a step of the partner counts, and none while a refresh is under way.
  if (!header || header->code != UDN_DELTAPOS ||
      static_cast<LONG_PTR>(header->idFrom) != record->iCtrlId + 2 ||
      (state->flags & kSheetUpdating))
    return 0;
  LONG_PTR result;
  if (!HasHostEvents(record)) {
    // NMHDR is the first member of NMUPDOWN, so the header of a UDN_DELTAPOS can be read as the
    // whole structure. The host's path passes the same pointer on as extra data, as
    // NumberFromControl expects.
    result = PartnerStep(page, record, state, reinterpret_cast<const NMUPDOWN*>(header), 0);
  } else {
    result = SendNumberEvent(EditOf(page, record), record, state, UIEV_CHANGED, kNumberPartnerStep,
                             header);
  }
  if (result) state->flags |= kSheetChanged;
  return result;
}

LONG_PTR NumberDisable(HWND page, const UIControlRecord* record, UISheetState*) {
  EnableWindow(EditOf(page, record), FALSE);
  if (HWND spinner = SpinnerOf(page, record)) EnableWindow(spinner, FALSE);
  return 1;
}

LONG_PTR NumberToControl(HWND window, const UIControlRecord* record, UISheetState* state,
                         LONG_PTR result) {
  // Works for both callers: HandOver passes the page, while host events are sent with the edit.
  HWND page = PageOf(window, record);
  HWND edit = EditOf(page, record);
  SpinnerView view = ViewOf(page, record);
  LONG number = Clamp(PendingValue(view.window), view.minimum, view.maximum);
  // The view passed on has no window, so only the edit is written, and only for the digit editor.
  // The spinner gets its number below, after the mark is set.
  WriteNumber(
      edit,
      SpinnerView{.window = nullptr, .decimals = view.decimals, .digitEditor = view.digitEditor},
      number, view.minimum < 0, false);
  if (view.freeTyping && edit) SendMessageW(edit, EM_SETSEL, 0, -1);
  if (view.window) {
    // From here on the edit's text counts as current, and a refresh leaves it alone until the mark
    // is cleared.
    SendMessageW(view.window, kSpinnerSetEditHoldsNumber, 1, 0);
    SendMessageW(view.window, kSpinnerSetNumber, static_cast<WPARAM>(number),
                 view.digitEditor ? 0 : 1);
  }
  Dimension dimension = DimensionOf(record, state);
  // What is stored is the shown number converted back to the model's unit and clamped there; a
  // plain number is stored as shown.
  StoreRecordValue(state, record, dimension.TakeAndClamp(number));
  return result;
}

LONG_PTR NumberFromControl(HWND window, const UIControlRecord* record, UISheetState* state,
                           LONG_PTR value, void* extra, LONG_PTR result) {
  HWND page = PageOf(window, record);
  // The two values tell a partner's step from a change of text, and only the step uses the extra
  // data. Other values leave the result as it came.
  if (value == kNumberPartnerStep)
    return PartnerStep(page, record, state, static_cast<const NMUPDOWN*>(extra), result);
  if (value == kNumberTextChanged) return TextToValue(page, record, state, result);
  return result;
}

// ---- The spin edit ----

namespace {

bool IsSpinnerWindow(HWND window) {
  WCHAR name[300] = {};
  if (!window || !GetClassNameW(window, name, 300)) return false;
  // The class name is put together at run time from the process's prefix, and compared without
  // regard to case, as Windows does with class names.
  std::u16string expected = std::u16string(uiCoreProcess.classPrefix) + kSpinnerSuffix;
  return lstrcmpiW(name, expected.c_str()) == 0;
}

}  // namespace

LONG_PTR SpinEditInit(HWND page, const UIControlRecord* record, UISheetState* state,
                      LONG_PTR first) {
  if (first) return 0;
  ApplyControlConditions(page, record, state);
  // Shown and read as unsigned: a stored -1 appears as 4294967295, and SpinEditCommand's cast
  // turns that text back into -1.
  auto number = static_cast<UINT>(ReadRecordValue(state, record));
  SetDlgItemInt(page, static_cast<int>(record->iCtrlId), number, FALSE);
  HWND control = EditOf(page, record);
  // Message 1028 means the number only to a spinner.
  if (IsSpinnerWindow(control)) SendMessageW(control, kSpinnerSetNumber, number, 0);
  return 0;
}

LONG_PTR SpinEditRefresh(HWND page, const UIControlRecord* record, UISheetState* state) {
  return SpinEditInit(page, record, state, 0);
}

LONG_PTR SpinEditCommand(HWND page, const UIControlRecord* record, UISheetState* state,
                         LONG_PTR controlId, LONG_PTR, LONG_PTR) {
  // The notification code is not looked at, so each notification from this control reads the text
  // again.
  if (controlId != record->iCtrlId) return 0;
  BOOL read = FALSE;
  UINT number = GetDlgItemInt(page, static_cast<int>(record->iCtrlId), &read, FALSE);
  // Empty or non-numeric text fails to read and leaves the stored value as it was, so clearing the
  // field to type a new number does not store 0.
  if (!read) return 0;
  return StoreRecordValue(state, record, static_cast<LONG>(number)) ? 1 : 0;
}
