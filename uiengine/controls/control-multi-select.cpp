// The multi-select list: the host's entries through the fill event's callback into the sheet's
// scratch block, the stored values chosen again in the list, the selection rules that keep the
// nothing-chosen item exclusive and the chosen count within the value's length, and the value
// written back in the order of choosing.
#include "uiengine/controls/control-multi-select-internal.h"

#include <windows.h>

#include <cstring>

#include "uiengine/controls/control-record-internal.h"
#include "uiengine/core/handle-cache-internal.h"
#include "uiengine/sheet/host-forwarders-internal.h"
#include "uiengine/sheet/sheet-state-internal.h"
#include "uiengine/core/text-lookup-internal.h"
#include "uiengine/sheet/value-store-internal.h"

namespace {

// Keeps a multiple-selection list box, the sheet's scratch block and the control's stored words in
// step. A fill asks the host whether the block's entries still stand; if not, the host adds them
// anew through AddMultiSelectEntry and the list box is rebuilt. The stored words then pick the
// chosen entries, and ApplyRules settles list and block together. A user's change runs the same
// rules, after which UpdateValue writes the chosen values back, which a fill does not do. The
// block must be allocated first: without it a fill and a command do nothing.
constexpr LONG_PTR kNoValue = -1;
constexpr LONG kAllocatedState = 2;
constexpr LONG kFilledState = 1;

MultiSelectBlock* BlockOf(UISheetState* state) {
  return static_cast<MultiSelectBlock*>(state->multiSelectBlock);
}

// Takes at most 41 characters and zeroes the rest, so a longer text is cut, the terminator is in
// place and nothing of an earlier entry stays behind in a reused block. A null text gives an empty
// entry.
void CopyEntryText(MultiSelectEntry* entry, LPCWSTR text) {
  int i = 0;
  for (; text && text[i] && i < kMultiSelectTextChars - 1; ++i) entry->text[i] = text[i];
  for (; i < kMultiSelectTextChars; ++i) entry->text[i] = 0;
}

// The chosen limit: the value's length, at most the block's room.
LONG ChosenLimit(const UIControlRecord* record) {
  // With a limit of 0 ApplyRules drops every choice, the nothing-chosen item too.
  if (record->iLength <= 0) return 0;
  return record->iLength < kMultiSelectEntries ? static_cast<LONG>(record->iLength)
                                               : kMultiSelectEntries;
}

// The value's words in the working copy (null when they do not lie in it or there is none).
LONG* ValueWords(UISheetState* state, CompleteDevmode* block, const UIControlRecord* record) {
  // Tested before the size is worked out: a negative length cast to size_t would ask for a huge
  // range.
  if (record->iValueOffset == kNoValue || record->iLength <= 0) return nullptr;
  return reinterpret_cast<LONG*>(ValueBytes(state, block, record->iValueOffset,
                                            static_cast<size_t>(record->iLength) * sizeof(LONG)));
}

// Treats the list's selection and the block's chosen arrays as a pair: chosenValues[c] and
// chosenIndices[c] describe the same entry, the oldest choice at position 0. It owns neither the
// window nor the block.
class MultiSelectList {
 public:
  MultiSelectList(HWND list, MultiSelectBlock* block) : list_(list), block_(block) {}

  // LB_GETSEL answers -1 for an index out of range, so only an answer above 0 counts as selected.
  bool Selected(LONG index) const { return SendMessageW(list_, LB_GETSEL, index, 0) > 0; }
  void SetSelected(LONG index, bool selected) const {
    // LB_SETSEL takes the flag in wParam and the index in lParam; index -1 means all items. It
    // sends the parent no LBN_SELCHANGE, so the rules can change the selection without setting
    // themselves off again.
    SendMessageW(list_, LB_SETSEL, selected, index);
  }
  LONG Count() const {
    LRESULT count = SendMessageW(list_, LB_GETCOUNT, 0, 0);
    return count > 0 ? static_cast<LONG>(count) : 0;
  }
  bool IsChosen(LONG index) const {
    for (LONG c = 0; c < block_->chosenCount; ++c)
      if (block_->chosenIndices[c] == index) return true;
    return false;
  }
  // Drops the chosen entry at position c, the later ones moving up; deselects it when asked.
  void Drop(LONG c, bool deselect) const {
    // Must come before the shift, which overwrites position c with the next entry.
    if (deselect) SetSelected(block_->chosenIndices[c], false);
    for (LONG i = c; i + 1 < block_->chosenCount; ++i) {
      block_->chosenValues[i] = block_->chosenValues[i + 1];
      block_->chosenIndices[i] = block_->chosenIndices[i + 1];
    }
    --block_->chosenCount;
  }
  void Choose(LONG index) const {
    // There is no bound check here: the caller must have left fewer than 256 chosen entries.
    LONG c = block_->chosenCount++;
    block_->chosenIndices[c] = index;
    block_->chosenValues[c] = ValueAt(index);
  }
  LONG ValueAt(LONG index) const {
    for (LONG e = 0; e < block_->entryCount; ++e)
      if (block_->entries[e].listIndex == index) return block_->entries[e].value;
    return 0;
  }

  // The selection rules after every change in the list, and after a fill.
  void ApplyRules(LONG limit) const {
    // Item 0 newly selected beats older choices: with 3 chosen, selecting 0 drops and deselects 3,
    // and the scan below then adds 0.
    if (Selected(0)) {
      // Runs from the end because Drop moves the later entries up; going forwards would skip the
      // one after each drop.
      for (LONG c = block_->chosenCount - 1; c >= 0; --c)
        if (block_->chosenIndices[c] != 0) Drop(c, true);
    }
    // What the user deselected leaves the block; the list already shows it so, hence no
    // deselecting.
    for (LONG c = block_->chosenCount - 1; c >= 0; --c)
      if (!Selected(block_->chosenIndices[c])) Drop(c, false);
    LONG count = Count();
    // New selections are appended after the ones kept, which preserves the order of choosing.
    // Several selected in one go are added in list order.
    for (LONG index = 0; index < count; ++index) {
      if (!Selected(index) || IsChosen(index)) continue;
      if (index == 0 && block_->chosenCount >= 2) {
        SetSelected(0, false);
        continue;
      }
      if (block_->chosenCount >= kMultiSelectEntries) {
        // Makes room before Choose writes: the first choice with value 0 goes, or else the oldest
        // one at position 0.
        LONG oldest = 0;
        for (LONG c = 0; c < block_->chosenCount; ++c)
          if (block_->chosenValues[c] == 0) {
            oldest = c;
            break;
          }
        Drop(oldest, true);
      }
      Choose(index);
    }
    // An empty selection falls back to item 0 with value 0, so the list shows the nothing-chosen
    // item as selected.
    if (block_->chosenCount == 0 && count > 0) {
      block_->chosenCount = 1;
      block_->chosenValues[0] = 0;
      block_->chosenIndices[0] = 0;
      SetSelected(0, true);
    }
    // Here an already chosen item 0 gives way: with 0 chosen, adding 3 makes the pair 0 and 3, and
    // 0 is dropped. The limit then takes from the front, so the latest choices win: with a limit
    // of 2, choosing 7 after 5 and 3 leaves 3 and 7.
    if (block_->chosenCount > 1) {
      for (LONG c = block_->chosenCount - 1; c >= 0; --c)
        if (block_->chosenValues[c] == 0) Drop(c, true);
    }
    while (block_->chosenCount > limit && block_->chosenCount > 0) Drop(0, true);
  }

  // The stored values chosen again: those the entries still list, in their order.
  void Reselect(const LONG* stored, LONG limit) const {
    SetSelected(-1, false);
    block_->chosenCount = 0;
    // A zero word ends the stored list, so 5, 3, 0, 7 chooses only 5 and 3. A value no entry has
    // is passed over.
    for (LONG i = 0; stored && i < limit && stored[i] != 0; ++i) {
      for (LONG e = 0; e < block_->entryCount; ++e) {
        if (block_->entries[e].value != stored[i]) continue;
        LONG c = block_->chosenCount++;
        block_->chosenValues[c] = stored[i];
        block_->chosenIndices[c] = block_->entries[e].listIndex;
        break;
      }
    }
    // Item 0 cannot stand beside other choices. No deselecting is needed, as everything was
    // deselected above and nothing selected since.
    for (LONG c = block_->chosenCount - 1; c >= 0; --c)
      if (block_->chosenIndices[c] == 0 && block_->chosenCount > 1) Drop(c, false);
    for (LONG c = 0; c < block_->chosenCount; ++c) {
      LONG index = block_->chosenIndices[c];
      SetSelected(index, true);
      block_->lastSelectedIndex = index;
      if (block_->lowestChosenIndex == 0 || index < block_->lowestChosenIndex)
        block_->lowestChosenIndex = index;
    }
  }

 private:
  HWND list_;
  MultiSelectBlock* block_;
};

MultiSelectFillEvent MakeFillEvent(UISheetState* state, const UIControlRecord* record,
                                   MultiSelectBlock* block, LONG_PTR code) {
  MultiSelectFillEvent fill{};
  fill.event.eventId = record->iEventId;
  fill.event.controlId = record->iCtrlId;
  fill.event.code = code;
  fill.event.workingValues = WorkingValues(state);
  fill.event.readOnly = reinterpret_cast<LONG_PTR>(state);
  fill.event.controlRecord = record;
  // Points at the next free slot; AddMultiSelectEntry moves it on after each entry it takes.
  fill.event.reserved = reinterpret_cast<LONG_PTR>(&block->entries[block->entryCount]);
  fill.event.extra = block;
  return fill;
}

void RebuildEntries(HWND list, const UIControlRecord* record, UISheetState* state,
                    MultiSelectBlock* block) {
  block->entryCount = 0;
  block->lowestChosenIndex = 0;
  if (const auto* entries = static_cast<const UIListEntry*>(record->pEntries);
      entries && record->nEntries > 0) {
    // The record's own first entry takes slot 0 with value 0, ahead of whatever the host adds, and
    // so becomes list item 0.
    CopyEntryText(&block->entries[0],
                  LoadUIString(state, state->driverModule, state->languageModule,
                               static_cast<ULONG_PTR>(entries[0].stringId), kMessageTextSlot));
    block->entries[0].value = 0;
    block->entryCount = 1;
  }
  MultiSelectFillEvent fill = MakeFillEvent(state, record, block, UIEV_FILL);
  // The host fills the block during this call, so entryCount is final before the list is emptied
  // and refilled from it.
  HostCallSessionCallback(state, &fill.event, reinterpret_cast<LONG_PTR>(&AddMultiSelectEntry));
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  SendMessageW(list, WM_SETREDRAW, FALSE, 0);
  for (LONG e = 0; e < block->entryCount; ++e) {
    LRESULT index = SendMessageW(list, LB_INSERTSTRING, static_cast<WPARAM>(-1),
                                 reinterpret_cast<LPARAM>(block->entries[e].text));
    // Kept because the chosen arrays and ValueAt work by list position, not by slot.
    block->entries[e].listIndex = static_cast<LONG>(index);
  }
  // Comes after the inserts, since it needs each entry's listIndex.
  MultiSelectList(list, block)
      .Reselect(ValueWords(state, WorkingValues(state), record), ChosenLimit(record));
  SendMessageW(list, WM_SETREDRAW, TRUE, 0);
  if (block->lowestChosenIndex != 0)
    SendMessageW(list, LB_SETTOPINDEX, static_cast<WPARAM>(block->lowestChosenIndex), 0);
  // Turning redraw back on does not repaint what changed meanwhile, so the whole list is
  // invalidated.
  InvalidateRect(list, nullptr, TRUE);
  block->stateWord = kFilledState;
}

void Fill(HWND page, const UIControlRecord* record, UISheetState* state) {
  MultiSelectBlock* block = BlockOf(state);
  if (!block) return;
  HWND list = GetDlgItem(page, static_cast<int>(record->iCtrlId));
  bool keep = false;
  // A zero state rebuilds without asking. Otherwise the host's answer replaces the state: nonzero
  // keeps the entries and only chooses the stored values again, 0 rebuilds them.
  if (block->stateWord != 0) {
    MultiSelectFillEvent query = MakeFillEvent(state, record, block, UIEV_QUERYFILL);
    HostCallSessionCallback(state, &query.event);
    block->stateWord = static_cast<LONG>(query.event.result);
    keep = block->stateWord != 0;
  }
  MultiSelectList selection(list, block);
  if (keep)
    selection.Reselect(ValueWords(state, WorkingValues(state), record), ChosenLimit(record));
  else
    RebuildEntries(list, record, state, block);
  selection.ApplyRules(ChosenLimit(record));
}

// The chosen values, then zeros, over the value's words; 1 when a word changed.
LONG_PTR UpdateValue(const UIControlRecord* record, UISheetState* state,
                     const MultiSelectBlock* block) {
  LONG* words = ValueWords(state, WorkingValues(state), record);
  if (!words) return 0;
  bool changed = false;
  for (LONG_PTR i = 0; i < record->iLength; ++i) {
    // The unused tail becomes zeros, which is where Reselect stops: choices 5 and 3 in a length of
    // 4 are written as 5, 3, 0, 0.
    LONG value = i < block->chosenCount ? block->chosenValues[i] : 0;
    if (words[i] != value) {
      words[i] = value;
      changed = true;
    }
  }
  if (!changed) return 0;
  state->flags |= kSheetChanged;
  return 1;
}

}  // namespace

LONG_PTR CALLBACK AddMultiSelectEntry(MultiSelectFillEvent* event,
                                      const MultiSelectHostEntry* entry) {
  auto* block = event ? static_cast<MultiSelectBlock*>(event->event.extra) : nullptr;
  // A full block refuses the entry before a slot past the array is touched.
  if (!block || !entry || block->entryCount >= kMultiSelectEntries) return 0;
  MultiSelectEntry* slot = &block->entries[block->entryCount];
  CopyEntryText(slot, entry->text);
  slot->value = entry->value;
  ++block->entryCount;
  event->event.reserved = reinterpret_cast<LONG_PTR>(slot + 1);
  return 1;
}

LONG_PTR AllocMultiSelectBuffer(HWND window) {
  LockedSheet sheet(window);
  UISheetState* state = sheet.get();
  if (!state) return 0;
  if (!state->multiSelectBlock) {
    // Zero-filled memory starts with no entries and no choices. Only the locked pointer is kept in
    // the sheet; FreeMultiSelectBlock gets the handle back from it.
    HGLOBAL memory = GlobalAlloc(GHND, sizeof(MultiSelectBlock));
    void* block = memory ? GlobalLock(memory) : nullptr;
    if (!block) {
      if (memory) GlobalFree(memory);
      return 0;
    }
    RegisterHandle(kHandleTypeGlobalMemory, memory);
    state->multiSelectBlock = block;
  }
  // A second allocation reuses the block for a fresh fill.
  BlockOf(state)->stateWord = kAllocatedState;
  return 1;
}

void FreeMultiSelectBlock(UISheetState* state) {
  if (!state || !state->multiSelectBlock) return;
  HGLOBAL memory = GlobalHandle(state->multiSelectBlock);
  // Cleared before the memory goes, so the sheet does not keep a pointer to a freed block.
  state->multiSelectBlock = nullptr;
  if (!memory) return;
  // Undoes the one lock taken at allocation.
  GlobalUnlock(memory);
  UnregisterHandle(kHandleTypeGlobalMemory, memory, FALSE);
  GlobalFree(memory);
}

LONG_PTR FreeMultiSelectBuffer(HWND window) {
  LockedSheet sheet(window);
  if (!sheet.get()) return 0;
  FreeMultiSelectBlock(sheet.get());
  return 1;
}

LONG_PTR MultiSelectInit(HWND page, const UIControlRecord* record, UISheetState* state,
                         LONG_PTR first) {
  if (first) return 0;
  ApplyControlConditions(page, record, state);
  Fill(page, record, state);
  return 0;
}

LONG_PTR MultiSelectRefresh(HWND page, const UIControlRecord* record, UISheetState* state) {
  return MultiSelectInit(page, record, state, 0);
}

LONG_PTR MultiSelectCommand(HWND page, const UIControlRecord* record, UISheetState* state,
                            LONG_PTR controlId, LONG_PTR code, LONG_PTR) {
  MultiSelectBlock* block = BlockOf(state);
  // Both codes can leave the list's selection different from the block's, so both run the rules.
  if (!block || controlId != record->iCtrlId || (code != LBN_SELCHANGE && code != LBN_SELCANCEL))
    return 0;
  MultiSelectList(GetDlgItem(page, static_cast<int>(controlId)), block)
      .ApplyRules(ChosenLimit(record));
  return UpdateValue(record, state, block);
}

LONG_PTR MultiSelectResetToDefault(HWND, const UIControlRecord* record, UISheetState* state,
                                   LONG_PTR phase, const CompleteDevmode* source) {
  // Writes only the stored words; the list box shows them at the next fill.
  if (phase == 1 || !record->fHasValue) return 0;
  auto* defaults = const_cast<CompleteDevmode*>(source);
  if (!defaults) defaults = HostGetSheetDefaultSettings(state);
  const LONG* from = ValueWords(state, defaults, record);
  LONG* to = ValueWords(state, WorkingValues(state), record);
  size_t bytes = static_cast<size_t>(record->iLength) * sizeof(LONG);
  // The null tests come first: ValueWords gives null for a length of 0 or less, so the byte count
  // above is not used then.
  if (!from || !to || memcmp(from, to, bytes) == 0) return 0;
  memcpy(to, from, bytes);
  state->flags |= kSheetChanged;
  return 1;
}
