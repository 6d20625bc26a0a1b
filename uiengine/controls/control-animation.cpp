// The animation type's slots and its default fill over the `_Animation` window class.
#include "uiengine/controls/control-animation-private.h"

#include <windows.h>

#include "shared/ui-picture-classes.h"
#include "uiengine/controls/control-record-internal.h"
#include "uiengine/core/text-lookup-internal.h"
#include "uiengine/sheet/sheet-state-internal.h"
#include "uiengine/sheet/value-store-internal.h"

namespace {

// Fills a list-like animation window with strings and tells it which clip to play. Init and
// refresh first ask the host with UIEV_QUERYFILL; a nonzero answer leads to UIEV_FILL, anything
// else to DefaultFill, which the value-to-control handler calls directly. The control's own item
// data is the memory between fills: each item holds the address of its string entry, and the next
// fill reads these before clearing the list. Reset and destroy only pass events to the host, and
// command and apply do no work.
constexpr LONG_PTR kNoOffset = -1;
// The item data noted before a fill; a clip of more strings counts every string beyond as new.
constexpr LRESULT kNotedItems = 64;

bool HasHostEvents(const UIControlRecord* record) { return record->iEventId > 0; }

LONG_PTR SendAnimationEvent(HWND control, const UIControlRecord* record, UISheetState* state,
                            LONG_PTR code) {
  return SendHostEvent(control, state, record->iCtrlId, 0, record->iEventId, code, record, nullptr);
}

HWND ControlOf(HWND page, const UIControlRecord* record) {
  return GetDlgItem(page, static_cast<int>(record->iCtrlId));
}

// The clip's strings into the control's list: those whose condition holds, each with the address
// of its pair as item data. Then the clip is chosen and played: an unbound clip only when the
// list changed, a value-bound clip always, at the segment of its value.
void DefaultFill(HWND page, const UIControlRecord* record, UISheetState* state) {
  HWND control = ControlOf(page, record);
  const auto* clips = static_cast<const UIGroupedListEntry*>(record->pEntries);
  if (!control || !clips) return;
  LONG_PTR chosen = -1;
  // The first clip whose condition holds wins, so the order of the entries is their priority. Its
  // index is also the clip number sent to the control.
  for (LONG_PTR i = 0; i < record->nEntries; ++i) {
    if (EvaluateCondition(clips[i].condition, state)) {
      chosen = i;
      break;
    }
  }
  // With no matching clip the list and the clip set earlier stay untouched.
  if (chosen < 0) return;
  const UIGroupedListEntry& clip = clips[chosen];

  LRESULT count = SendMessageW(control, LB_GETCOUNT, 0, 0);
  // LB_GETCOUNT answers -1 on failure, which is handled like an empty list.
  if (count < 0) count = 0;
  // A list of 70 strings has 64 noted; the other six count as new, so even an unbound clip is
  // replayed at every fill.
  LRESULT notedCount = count < kNotedItems ? count : kNotedItems;
  LRESULT noted[kNotedItems];
  // The addresses must be read before LB_RESETCONTENT, which discards the item data with the
  // items.
  for (LRESULT i = 0; i < notedCount; ++i)
    noted[i] = SendMessageW(control, LB_GETITEMDATA, static_cast<WPARAM>(i), 0);
  SendMessageW(control, LB_RESETCONTENT, 0, 0);
  // Strings are compared by entry address, not by text, so the entries must stay in place between
  // fills.
  auto wasNoted = [&](const void* pair) {
    for (LRESULT i = 0; i < notedCount; ++i)
      if (noted[i] == reinterpret_cast<LRESULT>(pair)) return true;
    return false;
  };

  bool changed = false;
  const auto* strings = static_cast<const UIListEntry*>(clip.items);
  for (LONG_PTR i = 0; strings && i < clip.itemCount; ++i) {
    const UIListEntry* pair = &strings[i];
    if (!EvaluateCondition(pair->condition, state)) {
      // A string that was listed and no longer qualifies is a change too, although nothing is
      // added for it.
      if (wasNoted(pair)) changed = true;
      continue;
    }
    LPCWSTR text = LoadUIString(state, state->driverModule, state->languageModule,
                                static_cast<ULONG_PTR>(pair->stringId), kMessageTextSlot);
    LRESULT item =
        SendMessageW(control, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text ? text : u""));
    // A negative index means the string was not added, so there is no item to attach the address
    // to.
    if (item >= 0)
      SendMessageW(control, LB_SETITEMDATA, static_cast<WPARAM>(item),
                   reinterpret_cast<LPARAM>(pair));
    if (!wasNoted(pair)) changed = true;
  }

  if (clip.valueOffset == kNoOffset) {
    // Returning here lets a running clip play on instead of restarting at each refresh.
    if (!changed) return;
    SendMessageW(control, ANIM_SETCLIP, 0, static_cast<LPARAM>(chosen));
    SendMessageW(control, ANIM_PLAYALL, 0, 0);
    return;
  }
  LONG value = ReadValue(state, clip.valueOffset);
  // The low word of the value goes into the high word and the clip index into the low word: value
  // 3 and clip 2 give 0x30002. The mask keeps a negative value within its 16 bits, while ANIM_PLAY
  // gets the value whole.
  LPARAM clipId = static_cast<LPARAM>((static_cast<ULONG_PTR>(value) & 0xFFFF) << 16) + chosen;
  SendMessageW(control, ANIM_SETCLIP, 0, clipId);
  SendMessageW(control, ANIM_PLAY, static_cast<WPARAM>(value), 0);
}

}  // namespace

LONG_PTR AnimationRefresh(HWND page, const UIControlRecord* record, UISheetState* state) {
  ApplyControlConditions(page, record, state);
  HWND control = ControlOf(page, record);
  if (HasHostEvents(record) && SendAnimationEvent(control, record, state, UIEV_QUERYFILL))
    SendAnimationEvent(control, record, state, UIEV_FILL);
  else
    DefaultFill(page, record, state);
  return 1;
}

// The pass flag is ignored, so the first and later init calls both do a full refresh.
LONG_PTR AnimationInit(HWND page, const UIControlRecord* record, UISheetState* state, LONG_PTR) {
  return AnimationRefresh(page, record, state);
}

LONG_PTR AnimationCommand(HWND, const UIControlRecord*, UISheetState*, LONG_PTR, LONG_PTR,
                          LONG_PTR) {
  return 0;
}

LONG_PTR AnimationApply(HWND, const UIControlRecord*, UISheetState*) { return 1; }

LONG_PTR AnimationResetToDefault(HWND page, const UIControlRecord* record, UISheetState* state,
                                 LONG_PTR phase, const CompleteDevmode*) {
  if (phase == 0) return 0;
  if (!HasHostEvents(record)) return 1;
  // The host's answer is inverted: nonzero gives 0, zero gives 1, the same result as a record
  // without host events.
  return SendAnimationEvent(ControlOf(page, record), record, state, UIEV_DEFAULT) ? 0 : 1;
}

LONG_PTR AnimationDestroy(HWND page, const UIControlRecord* record, UISheetState* state) {
  if (!HasHostEvents(record)) return 1;
  return SendAnimationEvent(ControlOf(page, record), record, state, UIEV_DESTROY);
}

LONG_PTR AnimationKillActive(HWND page, const UIControlRecord* record, UISheetState*) {
  if (HWND control = ControlOf(page, record)) SendMessageW(control, ANIM_STOP, 0, 0);
  return 1;
}

LONG_PTR AnimationValueToControl(HWND control, const UIControlRecord* record, UISheetState* state,
                                 LONG_PTR) {
  // DefaultFill looks the control up by id, so it needs the parent page rather than the control.
  // The host is not asked on this path.
  DefaultFill(GetParent(control), record, state);
  return 1;
}
