// Scroll bars and trackbars keeping a position: the configuration in "DSS", the fill, the position
// step with right-to-left mirroring, the value text and the companions of the scroll and track
// values.
#include "uiengine/controls/control-scroll-private.h"

#include <commctrl.h>
#include <windows.h>

#include <string>

#include "uiengine/controls/control-record-internal.h"
#include "uiengine/controls/control-type-internal.h"
#include "uiengine/core/number-text-internal.h"
#include "uiengine/sheet/right-to-left-internal.h"
#include "uiengine/sheet/sheet-state-internal.h"

namespace {

// Moves a value between the sheet and a scroll bar or trackbar, using settings parsed once from
// the control's window text and kept in a window property. ScrollInit first mirrors the control,
// and on later calls applies the conditions and fills it. User movement reaches ScrollCommand,
// which either asks the host or lets PositionStep compute the new position, store it, move the
// control and update the text. The stored working value, not the control's own position, is the
// starting point of each step. ScrollDestroy releases the settings.
constexpr LONG_PTR kNoValue = -1;
constexpr LONG_PTR kScrollValueType = 22;
constexpr LONG_PTR kTrackbarType = 39;
constexpr LONG_PTR kTrackValueType = 40;
constexpr size_t kConfigurationChars = 79;
constexpr WCHAR kTrackbarSuffix[] = u"_Trackbar";
constexpr size_t kClassNameChars = 300;

// The test picks the API used throughout: trackbars take TBM_ messages, the other types the scroll
// bar functions.
bool IsTrackbar(const UIControlRecord* record) {
  return record->iType == kTrackbarType || record->iType == kTrackValueType;
}

bool HasValueText(const UIControlRecord* record) {
  return record->iType == kScrollValueType || record->iType == kTrackValueType;
}

bool HasHostEvents(const UIControlRecord* record) { return record->iEventId > 0; }

HWND ControlOf(HWND page, const UIControlRecord* record) {
  return GetDlgItem(page, static_cast<int>(record->iCtrlId));
}

// The page of a window the handlers are given: the page itself or the record's control on it.
HWND PageOf(HWND window, const UIControlRecord* record) {
  // The id alone does not decide, since GetDlgCtrlID is meaningful for child windows only; hence
  // the test for WS_CHILD.
  if (window && GetDlgCtrlID(window) == record->iCtrlId &&
      (GetWindowLongW(window, GWL_STYLE) & WS_CHILD))
    return GetParent(window);
  return window;
}

LONG_PTR SendScrollEvent(HWND control, const UIControlRecord* record, UISheetState* state,
                         LONG_PTR code, LONG_PTR value = 0, void* extra = nullptr) {
  return SendHostEvent(control, state, record->iCtrlId, value, record->iEventId, code, record,
                       extra);
}

// "min,max,page[,ticks],companions 1-4,decimals,suffix": each number may start with "-" or "+",
// other characters than digits and commas are skipped, a missing number is 0.
void ParseSettings(LPCWSTR text, bool trackbar, ScrollSettings* settings) {
  LONG numbers[11] = {};
  // A scroll bar has nine numbers: three for range and page, four companions, decimals and suffix.
  // A trackbar has the tick frequency as a tenth. For a scroll bar, "0,100,10,1001,,,,1,37" gives
  // the range 0 to 100, page 10, companion 1001, three empty companions, one decimal and character
  // 37.
  int count = trackbar ? 10 : 9;
  const WCHAR* cursor = text;
  for (int i = 0; i < count && cursor && *cursor; ++i) {
    bool negative = false;
    // The sign counts only as the first character of a field: " -5" starts with a space, so its
    // minus is skipped and the number is 5.
    if (*cursor == u'-' || *cursor == u'+') negative = *cursor++ == u'-';
    unsigned long long value = 0;
    // Digits stop being added once the value exceeds 32 bits, so even a very long number cannot
    // overflow the 64-bit sum.
    for (; *cursor && *cursor != u','; ++cursor)
      if (*cursor >= u'0' && *cursor <= u'9' && value <= 0xFFFFFFFFull)
        value = value * 10 + static_cast<unsigned>(*cursor - u'0');
    if (*cursor == u',') ++cursor;
    auto magnitude = static_cast<LONG>(
        value > static_cast<unsigned long long>(kLargestNumber) ? kLargestNumber : value);
    numbers[i] = negative ? -magnitude : magnitude;
  }
  // The running index shifts the fields after the page step by one for trackbars, so the
  // assignments must keep the order of the text.
  int at = 0;
  settings->minimum = numbers[at++];
  settings->maximum = numbers[at++];
  settings->pageStep = numbers[at++];
  if (trackbar) settings->tickFrequency = numbers[at++];
  for (LONG& companion : settings->companions) companion = numbers[at++];
  settings->decimals = ClampDecimals(numbers[at++]);
  settings->suffix = numbers[at++];
}

// The configuration of the control, made at the first refresh, when the control's range is set.
ScrollSettings* SettingsOf(HWND control, const UIControlRecord* record) {
  if (!control) return nullptr;
  // Once the property exists the window text is not read again, so later changes to that text have
  // no effect on the settings.
  if (auto* settings = static_cast<ScrollSettings*>(GetPropW(control, kScrollSettingsProperty)))
    return settings;
  auto* settings = static_cast<ScrollSettings*>(AllocControlState(sizeof(ScrollSettings)));
  if (!settings) return nullptr;
  WCHAR text[kConfigurationChars + 1] = {};
  GetWindowTextW(control, text, static_cast<int>(kConfigurationChars + 1));
  ParseSettings(text, IsTrackbar(record), settings);
  // The property owns the block from here on. If it cannot be set, nothing would remember the
  // block, so it is freed at once.
  if (!SetPropW(control, kScrollSettingsProperty, settings)) {
    LocalFree(settings);
    return nullptr;
  }
  if (IsTrackbar(record)) {
    // TBM_SETRANGE carries both ends in one parameter as 16-bit words, so a trackbar's configured
    // range has to fit that width.
    SendMessageW(control, TBM_SETRANGE, TRUE,
                 MAKELPARAM(static_cast<WORD>(settings->minimum),
                            static_cast<WORD>(settings->maximum)));
    SendMessageW(control, TBM_SETPAGESIZE, 0, settings->pageStep);
    if (settings->tickFrequency) SendMessageW(control, TBM_SETTICFREQ, settings->tickFrequency, 0);
  } else {
    SetScrollRange(control, SB_CTL, settings->minimum, settings->maximum, FALSE);
  }
  return settings;
}

void PutPosition(HWND control, const UIControlRecord* record, LONG position, bool redraw) {
  if (IsTrackbar(record))
    SendMessageW(control, TBM_SETPOS, redraw, position);
  else
    SetScrollPos(control, SB_CTL, position, redraw);
}

HWND CompanionOf(HWND page, const ScrollSettings* settings, int index) {
  // An id of 0, or missing settings, means no companion, and callers skip the null window.
  LONG id = settings ? settings->companions[index] : 0;
  return id ? GetDlgItem(page, static_cast<int>(id)) : nullptr;
}

// Companion 1 shows the position with its decimals and the suffix ("%" for 0).
void WriteValueText(HWND page, const UIControlRecord* record, const ScrollSettings* settings,
                    LONG position) {
  if (!HasValueText(record) || !settings) return;
  HWND text = CompanionOf(page, settings, 0);
  if (!text) return;
  std::u16string shown = FormatSignedNumber(position, settings->decimals);
  // The suffix is a character code: 109 appends "m".
  shown.push_back(settings->suffix ? static_cast<WCHAR>(settings->suffix) : u'%');
  SetWindowTextW(text, shown.c_str());
}

void ShowAll(HWND page, UISheetState* state, HWND control, const ScrollSettings* settings,
             bool show) {
  // Control and companions go through the same function, so an open batch shows or hides them
  // together.
  ShowControlWindow(state, control, show);
  for (int i = 0; i < kScrollCompanionCount; ++i)
    if (HWND companion = CompanionOf(page, settings, i)) ShowControlWindow(state, companion, show);
}

void EnableAll(HWND page, HWND control, const ScrollSettings* settings, bool enable) {
  EnableWindow(control, enable);
  for (int i = 0; i < kScrollCompanionCount; ++i)
    if (HWND companion = CompanionOf(page, settings, i)) EnableWindow(companion, enable);
}

// The host fills, or the stored position goes into the control; a disabled scroll bar is enabled
// for the moment.
void Fill(HWND page, const UIControlRecord* record, UISheetState* state, HWND control) {
  bool reenable = !IsTrackbar(record) && !IsWindowEnabled(control);
  if (reenable) EnableWindow(control, TRUE);
  // The host is asked first whether it fills the control, and the fill event follows only on a
  // nonzero answer. Otherwise the stored value is used.
  if (HasHostEvents(record) && SendScrollEvent(control, record, state, UIEV_QUERYFILL))
    SendScrollEvent(control, record, state, UIEV_FILL);
  else
    ScrollToControl(page, record, state, 0);
  // The conditions ran before the fill, so the disabled state they left has to be put back.
  if (reenable) EnableWindow(control, FALSE);
}

// The scroll and track values' conditions, without host events.
void OwnRefresh(HWND page, const UIControlRecord* record, UISheetState* state, HWND control,
                const ScrollSettings* settings) {
  // This follows ApplyControlConditions, but it also shows, hides, enables and disables the
  // companions.
  bool hide = record->iHideCond != 0 && EvaluateCondition(record->iHideCond, state);
  bool visible = (GetWindowLongW(control, GWL_STYLE) & WS_VISIBLE) != 0;
  if (hide && visible) {
    if (record->iHiddenValue != kNoValue)
      StoreRecordValue(state, record, static_cast<LONG>(record->iHiddenValue));
    ShowAll(page, state, control, settings, false);
  } else if (!hide && !visible) {
    ShowAll(page, state, control, settings, true);
  }
  if (IsControlLocked(state, record->iCtrlId)) {
    EnableAll(page, control, settings, false);
  } else if (record->iDisableCond != 0 && EvaluateCondition(record->iDisableCond, state) &&
             IsWindowEnabled(control)) {
    // StoreRecordValue does its work inside this test: the control is moved only when the forced
    // value really changed the working copy.
    if (record->iDisabledValue != kNoValue &&
        StoreRecordValue(state, record, static_cast<LONG>(record->iDisabledValue)))
      PutPosition(control, record, static_cast<LONG>(record->iDisabledValue), IsTrackbar(record));
    EnableAll(page, control, settings, false);
  } else if (!(record->iDisableCond != 0 && EvaluateCondition(record->iDisableCond, state)) &&
             !IsWindowEnabled(control)) {
    // The condition is tested again for this branch because the one before also fails when the
    // control is already disabled. A control whose condition still holds must stay disabled.
    EnableAll(page, control, settings, true);
  }
}

// Right-to-left without native mirroring, for a horizontal control.
bool Mirrored(HWND page, const UIControlRecord* record, HWND control) {
  ScopedRightToLeft rightToLeft(page);
  const RightToLeftHelper* helper = rightToLeft.get();
  // With native mirroring Windows already flips the control, and reversing the position here as
  // well would cancel that out.
  if (!helper || helper->nativeMirroring || !control) return false;
  LONG style = GetWindowLongW(control, GWL_STYLE);
  // The vertical style is a different bit in each window class, so the record's type must choose
  // which one to test.
  return IsTrackbar(record) ? !(style & TBS_VERT) : !(style & SBS_VERT);
}

LONG_PTR PositionStep(HWND page, const UIControlRecord* record, UISheetState* state, LONG_PTR code,
                      LONG thumb, LONG_PTR result) {
  HWND control = ControlOf(page, record);
  const ScrollSettings* settings = SettingsOf(control, record);
  if (!settings) return result;
  bool mirrored = Mirrored(page, record, control);
  LONG stored = ReadRecordValue(state, record);
  // The wider type keeps a step near the limits of LONG from overflowing before the range check.
  long long position = stored;
  long long direction = mirrored ? -1 : 1;
  // Trackbar notifications use the same numbers for these codes as scroll bars (TB_LINEUP equals
  // SB_LINEUP), so one switch serves both.
  switch (code) {
    case SB_LINEUP:
      position -= direction;
      break;
    case SB_LINEDOWN:
      position += direction;
      break;
    case SB_PAGEUP:
      // In a mirrored control the step is reversed: from 50 with a page step of 10, a page up
      // gives 60 instead of 40.
      position -= direction * settings->pageStep;
      break;
    case SB_PAGEDOWN:
      position += direction * settings->pageStep;
      break;
    case SB_TOP:
      position = settings->minimum;
      break;
    case SB_BOTTOM:
      position = settings->maximum;
      break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
      // Mirroring reflects the thumb within the range: with 10 to 50, a thumb at 20 means 10 + 50
      // - 20 = 40.
      position = mirrored ? static_cast<long long>(settings->minimum) + settings->maximum - thumb
                          : thumb;
      break;
    default:
      break;
  }
  // The position is limited only when the range is in order; with a minimum above the maximum it
  // passes unchanged.
  if (settings->minimum <= settings->maximum) {
    if (position < settings->minimum) position = settings->minimum;
    if (position > settings->maximum) position = settings->maximum;
  }
  auto value = static_cast<LONG>(position);
  if (value == stored) {
    // A trackbar moves its own thumb before it notifies. When the value stays the same, a mirrored
    // one is set back to the stored position after a jump to an end.
    if (IsTrackbar(record) && mirrored && (code == SB_TOP || code == SB_BOTTOM))
      SendMessageW(control, TBM_SETPOS, TRUE, stored);
    return result;
  }
  StoreRecordValue(state, record, value);
  PutPosition(control, record, value, true);
  WriteValueText(page, record, settings, value);
  // A change answers 1 whatever `result` was; the caller's `result` comes back only when nothing
  // moved.
  return 1;
}

}  // namespace

LONG_PTR ScrollInit(HWND page, const UIControlRecord* record, UISheetState* state, LONG_PTR first) {
  HWND control = ControlOf(page, record);
  if (!control) return 0;
  // The first call only sets up mirroring; the settings, conditions and value wait for a later
  // call with `first` as 0.
  if (first) {
    ScopedRightToLeft rightToLeft(page);
    if (IsTrackbar(record))
      MirrorTrackbar(rightToLeft.get(), control);
    else
      MirrorScrollBar(rightToLeft.get(), control);
    return 0;
  }
  ScrollSettings* settings = SettingsOf(control, record);
  // Types without a value text use the shared conditions, which send host events. The two value
  // types take OwnRefresh, which also handles their companions.
  if (!HasValueText(record)) {
    ApplyControlConditions(page, record, state);
    Fill(page, record, state, control);
    return 0;
  }
  OwnRefresh(page, record, state, control, settings);
  // Read after OwnRefresh, so a forced value is included, but before the fill, so the text shows
  // the value from before any change the host makes there.
  LONG position = ReadRecordValue(state, record);
  Fill(page, record, state, control);
  WriteValueText(page, record, settings, position);
  return 0;
}

LONG_PTR ScrollRefresh(HWND page, const UIControlRecord* record, UISheetState* state) {
  return ScrollInit(page, record, state, 0);
}

LONG_PTR ScrollCommand(HWND page, const UIControlRecord* record, UISheetState* state,
                       LONG_PTR controlId, LONG_PTR code, LONG_PTR position) {
  if (controlId != record->iCtrlId) return 0;
  // The thumb position comes as the notification's unsigned high word: a signed 16-bit number.
  LONG thumb = static_cast<SHORT>(static_cast<WORD>(position));
  if (!HasHostEvents(record)) return PositionStep(page, record, state, code, thumb, 0);
  // With host events the host decides about the movement: PositionStep is not called here, and a
  // nonzero answer marks the sheet changed. The thumb is a local variable, so its address is valid
  // only during this call.
  LONG_PTR result =
      SendScrollEvent(ControlOf(page, record), record, state, UIEV_CHANGED, code, &thumb);
  if (result) state->flags |= kSheetChanged;
  return result;
}

LONG_PTR ScrollDestroy(HWND page, const UIControlRecord* record, UISheetState*) {
  HWND control = ControlOf(page, record);
  if (!control) return 0;
  // Removing the property returns the pointer and clears it from the window in one step, so no
  // later lookup can find the freed block.
  if (void* settings = RemovePropW(control, kScrollSettingsProperty)) LocalFree(settings);
  UnmirrorControl(control);
  return 0;
}

LONG_PTR ScrollDisable(HWND page, const UIControlRecord* record, UISheetState*) {
  HWND control = ControlOf(page, record);
  // SettingsOf may create the settings here if no refresh came before, since the companions' ids
  // are needed to disable them.
  EnableAll(page, control, SettingsOf(control, record), false);
  return 1;
}

LONG_PTR ScrollToControl(HWND window, const UIControlRecord* record, UISheetState* state,
                         LONG_PTR result) {
  HWND control = ControlOf(PageOf(window, record), record);
  // The value goes from sheet to control only; `result` is handed back untouched.
  if (control) PutPosition(control, record, ReadRecordValue(state, record), true);
  return result;
}

LONG_PTR ScrollFromControl(HWND window, const UIControlRecord* record, UISheetState* state,
                           LONG_PTR value, void* extra, LONG_PTR result) {
  // Here `value` is the scroll code and `extra` points to the thumb position, the same pair that
  // ScrollCommand sends with UIEV_CHANGED. Without `extra` the thumb counts as 0.
  LONG thumb = extra ? *static_cast<const LONG*>(extra) : 0;
  return PositionStep(PageOf(window, record), record, state, value, thumb, result);
}

LONG_PTR RegisterTrackbarClass(HMODULE, LPCWSTR) { return 1; }

LONG_PTR UnregisterTrackbarClass(HMODULE module, LPCWSTR classPrefix) {
  WCHAR name[kClassNameChars];
  // A name that cannot be composed leaves nothing to remove, and the answer is 1 as on the other
  // paths.
  if (!ComposeClassName(classPrefix, kTrackbarSuffix, name, kClassNameChars)) return 1;
  WNDCLASSW existing;
  // The class details are not used; the lookup only tells whether the class exists.
  if (GetClassInfoW(module, name, &existing)) UnregisterClassW(name, module);
  return 1;
}
