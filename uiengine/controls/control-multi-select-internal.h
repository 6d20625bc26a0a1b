// The multi-select list type (14): a list box of the host's entries whose value is the chosen
// entries' values, with a per-sheet scratch block that UI slots 45 and 46 allocate and free.
#ifndef VELMAR_UIENGINE_CONTROLS_CONTROL_MULTI_SELECT_INTERNAL_H
#define VELMAR_UIENGINE_CONTROLS_CONTROL_MULTI_SELECT_INTERNAL_H

#include <windows.h>

#include <cstddef>

#include "shared/ui-page.h"

constexpr int kMultiSelectEntries = 256;
constexpr int kMultiSelectTextChars = 42;  // the terminator included

struct MultiSelectEntry {
  WCHAR text[kMultiSelectTextChars];
  LONG value;
  LONG listIndex;
};

// The scratch block: zero-filled movable global memory, kept locked while the sheet holds it.
struct MultiSelectBlock {
  LONG stateWord;  // 2 after allocation, 1 after a fill, else the host's last UIEV_QUERYFILL answer
  LONG entryCount;
  LONG chosenCount;
  LONG lowestChosenIndex;  // 0: none yet
  LONG lastSelectedIndex;
  MultiSelectEntry entries[kMultiSelectEntries];
  LONG chosenValues[kMultiSelectEntries];
  LONG chosenIndices[kMultiSelectEntries];
};
static_assert(sizeof(MultiSelectBlock) == 25620);

// What the host hands the entry callback: a value and the entry's zero-terminated text.
struct MultiSelectHostEntry {
  LONG value;
  WCHAR text[1];
};

// The fill event: the host event with the sheet state in place of the read-only word, the write
// position of the next entry slot in the reserved word and the block as extra data, and one
// more word.
struct MultiSelectFillEvent {
  UIHostEvent event;
  LONG_PTR last;
};

// The callback the host calls once per entry during UIEV_FILL (slot 56's context value): 1 when
// the entry was taken, 0 once the block is full.
LONG_PTR CALLBACK AddMultiSelectEntry(MultiSelectFillEvent* event,
                                      const MultiSelectHostEntry* entry);

// UI slots 45 and 46: 1, or 0 when the window belongs to no sheet.
LONG_PTR AllocMultiSelectBuffer(HWND window);
LONG_PTR FreeMultiSelectBuffer(HWND window);
// Frees the sheet's block, if it has one (the sheet's destruction).
void FreeMultiSelectBlock(UISheetState* state);

LONG_PTR MultiSelectInit(HWND page, const UIControlRecord* record, UISheetState* state,
                         LONG_PTR first);
LONG_PTR MultiSelectRefresh(HWND page, const UIControlRecord* record, UISheetState* state);
LONG_PTR MultiSelectCommand(HWND page, const UIControlRecord* record, UISheetState* state,
                            LONG_PTR controlId, LONG_PTR code, LONG_PTR position);
LONG_PTR MultiSelectResetToDefault(HWND page, const UIControlRecord* record, UISheetState* state,
                                   LONG_PTR phase, const CompleteDevmode* source);

#endif
