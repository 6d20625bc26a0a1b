// Run-time edits of one open sheet: string overrides, and per-sheet copies of a page's control
// records whose lists and conditions the host changes (copy on write, so the host's records and
// other sheets stay as they are). Everything lives until the sheet state is destroyed.
#ifndef VELMAR_UIENGINE_SHEET_LIST_EDIT_INTERNAL_H
#define VELMAR_UIENGINE_SHEET_LIST_EDIT_INTERNAL_H

#include <windows.h>

#include "shared/ui-page.h"

// The sheet's block list: every copy an edit makes, freed all at once with the state.
void* AllocSheetBlock(UISheetState* state, size_t byteCount);
void FreeSheetBlock(UISheetState* state, void* block);
// Frees the block list, the overrides and their texts (sheet state destruction).
void FreeSheetEdits(UISheetState* state);

// The override text of a string id, null when there is none.
LPCWSTR FindStringOverride(UISheetState* state, ULONG stringId);

// The sheet's copy of a page's records when one was made (count, and *records; null when none).
LONG_PTR FindEditedPageRecords(UISheetState* state, LONG_PTR pageKey,
                               const UIControlRecord** records);
// The sheet's copy of the records of the page or dialog whose key is `pageKey`, made on first
// use from the host's page list (slot 59) or dialog list (slot 60); 0 and null when the key is
// unknown or the copy cannot be made.
LONG_PTR GetEditablePageRecords(UISheetState* state, LONG_PTR pageKey, UIControlRecord** records);

// Rebuilds a record's dependent offsets from its conditions and its list's conditions; in
// sub-list mode its entries are the larger grouped entries, and with `ownLists` (the sheet's
// writable copy of them) each entry's own list, from its items' conditions, goes into its fifth
// field.
void RebuildDependents(UISheetState* state, UIControlRecord* record, bool subListMode,
                       UIGroupedListEntry* ownLists = nullptr);
// Appends the setting offsets that `rule` reads or writes to the -1-ended `list` of `capacity`
// entries (the end included), optionally removing duplicates (the first kept); the entries then
// in the list, the end not counted.
int CollectRuleOffsets(const ModelRuleStream* rule, LONG_PTR* list, int capacity,
                       bool removeDuplicates);

// UI slots 22-30.
LONG_PTR AddStringOverride(HWND window, UINT stringId, LPCWSTR text);
LONG_PTR SetStringOverride(HWND window, UINT stringId, LPCWSTR text);
LONG_PTR RemoveStringOverride(HWND window, UINT stringId);
LONG_PTR InsertControlListEntry(HWND window, LONG_PTR pageKey, LONG controlId, LONG subList,
                                LONG position, const void* entry);
LONG_PTR ReplaceControlListEntry(HWND window, LONG_PTR pageKey, LONG controlId, LONG subList,
                                 LONG position, const void* entry);
LONG_PTR DeleteControlListEntry(HWND window, LONG_PTR pageKey, LONG controlId, LONG subList,
                                LONG position);
LONG_PTR SetControlHideCondition(HWND window, LONG_PTR pageKey, LONG controlId, LONG_PTR ignored,
                                 const ModelRuleStream* condition);
LONG_PTR SetControlDisableCondition(HWND window, LONG_PTR pageKey, LONG controlId, LONG_PTR ignored,
                                    const ModelRuleStream* condition);
LONG_PTR HideAndDisableControl(HWND window, LONG_PTR pageKey, LONG controlId);

#endif
