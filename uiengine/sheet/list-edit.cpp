// Run-time edits: the sheet's override tree (string overrides and edited pages, ordered by kind,
// then key), the block list that holds every copy, the list edits of UI slots 25-30 and the
// rebuilding of a record's dependent offsets from the rules it and its entries carry.
#include <windows.h>

#include <cstring>

#include "shared/rule-stream.h"
#include "uiengine/core/avl-tree-internal.h"
#include "uiengine/core/core-heap-internal.h"
#include "uiengine/sheet/host-forwarders-internal.h"
#include "uiengine/sheet/list-edit-internal.h"
#include "uiengine/sheet/sheet-state-internal.h"

// Keeps one sheet's run-time edits: string overrides and private copies of page records, found
// through a tree in the state, with the copies' memory held in a ring of blocks. An edit locks the
// sheet, fetches or makes the page's copy, builds a new list beside the old one, hangs it on the
// record and then rebuilds the record's dependent offsets. Override texts and tree items are freed
// one by one, while blocks replaced by a later edit stay in the ring until the state goes. A page
// must be copied before its records are written, because until then they are the host's.
struct SheetBlockLink {
  SheetBlockLink* next;
  SheetBlockLink* prev;
};
// AllocSheetBlock returns the address just behind the link, so a link size that is no multiple of
// 16 would shift the caller's data off the heap block's alignment.
static_assert(sizeof(SheetBlockLink) % 16 == 0);

enum SheetOverrideKind : LONG_PTR {
  kOverrideString = 1,      // key: string id; data: the text, copied into the heap
  kOverrideEditedPage = 2,  // key: page key; data: the sheet's copy of the records
};

// One item of the override tree. A string item owns its text and frees it; an edited page's item
// only points at a sheet block, which the block list frees.
struct SheetOverride {
  // Must stay the first field: the tree hands back AvlNode pointers, and they are cast straight to
  // SheetOverride.
  AvlNode node;
  LONG_PTR kind;
  LONG_PTR key;
  LONG_PTR sizeOrCount;  // a text's bytes with its terminator, or a page's record count
  void* data;
};

namespace {

// Counts the closing -1 too, so a list holds at most 1023 offsets; CollectRuleOffsets stops adding
// there.
constexpr int kDependentCapacity = 1024;
// Stands in a condition field in place of a rule's address, so it has to be ruled out before the
// field is cast to a pointer.
constexpr LONG_PTR kAlways = -1;

struct OverrideKey {
  LONG_PTR kind;
  LONG_PTR key;
};

constexpr LONG_PTR kOptionListType = 35;

// The image list, option list, animation and HTML view types take the larger grouped entries.
bool HasGroupedEntries(const UIControlRecord* record) {
  // The answer decides how pEntries is read: as UIGroupedListEntry for these types, as UIListEntry
  // for others. The two differ in size, so a type missing here would be walked with the wrong
  // stride.
  return record->iType == 12 || record->iType == kOptionListType || record->iType == 38 ||
         record->iType == 45;
}

// Orders by kind before key, so a string id and a page key of the same number are two items: {1,
// 900} comes before {2, 5}, although 900 is the larger key.
int CompareOverride(const void* key, const AvlNode* node) {
  auto* wanted = static_cast<const OverrideKey*>(key);
  auto* item = reinterpret_cast<const SheetOverride*>(node);
  if (wanted->kind != item->kind) return wanted->kind < item->kind ? -1 : 1;
  if (wanted->key != item->key) return wanted->key < item->key ? -1 : 1;
  return 0;
}

SheetOverride* FindOverride(UISheetState* state, LONG_PTR kind, LONG_PTR key) {
  OverrideKey wanted{kind, key};
  return reinterpret_cast<SheetOverride*>(
      AvlFind(reinterpret_cast<AvlNode*>(state->overrides), &wanted, CompareOverride));
}

// Null means no memory, and `data` then still belongs to the caller, who has to free it. The key
// must not be in the tree yet; both callers look it up first.
SheetOverride* AddOverride(UISheetState* state, LONG_PTR kind, LONG_PTR key, LONG_PTR size,
                           void* data) {
  auto* item = static_cast<SheetOverride*>(CoreAlloc(sizeof(SheetOverride)));
  if (!item) return nullptr;
  *item = {{}, kind, key, size, data};
  OverrideKey wanted{kind, key};
  auto** root = reinterpret_cast<AvlNode**>(&state->overrides);
  AvlInsert(root, &item->node, &wanted, CompareOverride);
  return item;
}

void RemoveOverride(UISheetState* state, LONG_PTR kind, LONG_PTR key) {
  OverrideKey wanted{kind, key};
  auto** root = reinterpret_cast<AvlNode**>(&state->overrides);
  auto* item = reinterpret_cast<SheetOverride*>(AvlRemove(root, &wanted, CompareOverride));
  if (!item) return;
  // Only a text is freed with its item. The records of an edited page are a sheet block, and
  // freeing them here would leave the block list with a dead link.
  if (item->kind == kOverrideString) CoreFree(item->data);
  CoreFree(item);
}

// A copy of `text` in the heap; its size in bytes with the terminator in *size.
WCHAR* CopyText(LPCWSTR text, LONG_PTR* size) {
  size_t length = 0;
  while (text[length]) ++length;
  // Two bytes for each character and the terminator: "ab" takes (2 + 1) * 2 = 6 bytes. *size is
  // written only once the copy exists.
  size_t bytes = (length + 1) * sizeof(WCHAR);
  auto* copy = static_cast<WCHAR*>(CoreAlloc(bytes));
  if (!copy) return nullptr;
  memcpy(copy, text, bytes);
  *size = static_cast<LONG_PTR>(bytes);
  return copy;
}

// Pages are searched before dialogs, so a key found in both lists gives the page. The definition
// returned is the host's own and is only read.
const UIPageDefinition* FindHostPage(UISheetState* state, LONG_PTR pageKey) {
  if (const PageList* pages = HostGetSheetPageList(state)) {
    for (ULONG_PTR i = 0; i < pages->count; ++i)
      if (pages->pages[i].page.templateId == pageKey) return &pages->pages[i].page;
  }
  if (const DialogList* dialogs = HostGetSheetDialogList(state)) {
    for (ULONG_PTR i = 0; i < dialogs->count; ++i)
      if (dialogs->dialogs[i].page.templateId == pageKey) return &dialogs->dialogs[i].page;
  }
  return nullptr;
}

// The record of `controlId` in the sheet's copy of the page, made on first use.
UIControlRecord* EditableRecord(UISheetState* state, LONG_PTR pageKey, LONG controlId) {
  UIControlRecord* records;
  // The page is copied even if it turns out to have no such control. A failed copy gives a count
  // of 0, which skips the loop and leads to null.
  LONG_PTR count = GetEditablePageRecords(state, pageKey, &records);
  for (LONG_PTR i = 0; i < count; ++i)
    if (records[i].iCtrlId == controlId) return &records[i];
  return nullptr;
}

enum class ListEdit { Insert, Replace, Delete };

// What an edit of one list made: a new list, nothing to do, or a failure.
enum class EditOutcome { Edited, Unchanged, Failed };

// A new list of the entries of `old` with the edit made, in a sheet block; an empty list is
// null.
EditOutcome EditEntries(UISheetState* state, const UIListEntry* old, LONG_PTR count, ListEdit edit,
                        LONG_PTR position, const UIListEntry* entry, bool deleteBeyondEndIsDone,
                        const UIListEntry** edited, LONG_PTR* editedCount) {
  LONG_PTR newCount = count;
  switch (edit) {
    case ListEdit::Insert:
      if (!entry) return EditOutcome::Failed;
      // An insert position outside the list means the end: with 3 entries, both -1 and 9 become 3.
      if (position < 0 || position >= count) position = count;
      newCount = count + 1;
      break;
    case ListEdit::Replace:
      if (!entry || position < 0 || position >= count) return EditOutcome::Failed;
      break;
    case ListEdit::Delete:
      if (position < 0) return EditOutcome::Failed;
      // A delete behind the end counts as done for a control's own list but as a failure for a
      // sub-list; the caller chooses by `deleteBeyondEndIsDone`.
      if (position >= count)
        return deleteBeyondEndIsDone ? EditOutcome::Unchanged : EditOutcome::Failed;
      newCount = count - 1;
      break;
  }
  // Stays null when the last entry is deleted, so an empty list takes no block and readers must
  // test the pointer as well as the count.
  UIListEntry* list = nullptr;
  if (newCount > 0) {
    list = static_cast<UIListEntry*>(
        AllocSheetBlock(state, static_cast<size_t>(newCount) * sizeof(UIListEntry)));
    if (!list) return EditOutcome::Failed;
  }
  LONG_PTR to = 0;
  // Runs one step past the old entries so that an insert at the end is still made. With A B C and
  // X at position 1, insert gives A X B C, replace gives A X C (B is skipped after X is written),
  // and delete gives A C.
  for (LONG_PTR from = 0; from <= count; ++from) {
    if (from == position && edit != ListEdit::Delete) list[to++] = *entry;
    if (from == count) break;
    if (from == position && edit != ListEdit::Insert) continue;
    list[to++] = old[from];
  }
  *edited = list;
  *editedCount = newCount;
  return EditOutcome::Edited;
}

// The common path of the three list edits. It returns 1 when the list is as asked and 0 otherwise.
// The record's fields change only after the new lists are complete, so a failure leaves the record
// with its former list.
LONG_PTR EditControlList(HWND window, LONG_PTR pageKey, LONG controlId, LONG subList, ListEdit edit,
                         LONG position, const void* entry) {
  LockedSheet sheet(window);
  UISheetState* state = sheet.get();
  if (!state) return 0;
  UIControlRecord* record = EditableRecord(state, pageKey, controlId);
  if (!record) return 0;
  // The entry is copied by value into the new list; the rule its condition points to is not copied
  // and has to outlive its use in the sheet.
  auto* newEntry = static_cast<const UIListEntry*>(entry);
  const UIListEntry* edited;
  LONG_PTR editedCount;
  // The grouped types' own list is of 44-byte entries, not of pairs; the HTML view's sub-lists
  // are its nodes' children.
  if ((subList == 0 && HasGroupedEntries(record)) || (subList != 0 && record->iType == 45))
    return 0;
  if (subList == 0) {
    EditOutcome outcome = EditEntries(state, static_cast<const UIListEntry*>(record->pEntries),
                                      record->nEntries, edit, position, newEntry, true, &edited,
                                      &editedCount);
    if (outcome == EditOutcome::Failed) return 0;
    if (outcome == EditOutcome::Unchanged) return 1;
    // The former list is not freed: it may be the host's, and if it is a sheet block it goes with
    // the state.
    record->pEntries = edited;
    record->nEntries = editedCount;
    RebuildDependents(state, record, HasGroupedEntries(record));
    return 1;
  }
  // From here `subList` is an index into the record's entries, from 1 to nEntries - 1, since 0 has
  // meant the record's own list above.
  if (subList < 0 || subList >= record->nEntries) return 0;
  size_t entriesBytes = static_cast<size_t>(record->nEntries) * sizeof(UIGroupedListEntry);
  // The whole entry array is copied before one group is changed, because the page copy is shallow
  // and pEntries can still point at the host's array.
  auto* entries = static_cast<UIGroupedListEntry*>(AllocSheetBlock(state, entriesBytes));
  if (!entries) return 0;
  memcpy(entries, record->pEntries, entriesBytes);
  UIGroupedListEntry& group = entries[subList];
  EditOutcome outcome = EditEntries(state, static_cast<const UIListEntry*>(group.items),
                                    group.itemCount, edit, position, newEntry, false, &edited,
                                    &editedCount);
  if (outcome != EditOutcome::Edited) {
    // The array copy is not yet reachable from the record, so it can be given back at once.
    FreeSheetBlock(state, entries);
    return 0;
  }
  group.items = edited;
  group.itemCount = editedCount;
  // Must come before the rebuild, which reads the items through record->pEntries and writes each
  // entry's own list through `entries`; both have to be the same new array.
  record->pEntries = entries;
  RebuildDependents(state, record, true, entries);
  return 1;
}

// Passes over the two values that are no rule addresses, 0 for no condition and -1 for always.
// Duplicates are left in, so that the caller can remove them once, after the last rule.
void CollectCondition(LONG_PTR condition, LONG_PTR* list) {
  if (condition != 0 && condition != kAlways)
    CollectRuleOffsets(reinterpret_cast<const ModelRuleStream*>(condition), list,
                       kDependentCapacity, false);
}

int ListLength(const LONG_PTR* list) {
  int count = 0;
  while (list[count] != -1) ++count;
  return count;
}

// Works in place, which is possible because `kept` never passes `i`: 7 3 7 9 3 becomes 7 3 9, each
// offset at the place of its first appearance.
void RemoveDuplicateOffsets(LONG_PTR* list) {
  int kept = 0;
  for (int i = 0; list[i] != -1; ++i) {
    bool seen = false;
    for (int j = 0; j < kept && !seen; ++j) seen = list[j] == list[i];
    if (!seen) list[kept++] = list[i];
  }
  list[kept] = -1;
}

}  // namespace

// The block is linked in front of the head, which in a ring is the tail, so the head stays the
// oldest block. The result is the memory behind the link and has to be released with
// FreeSheetBlock, not CoreFree, which would be given the wrong address.
void* AllocSheetBlock(UISheetState* state, size_t byteCount) {
  auto* link = static_cast<SheetBlockLink*>(CoreAlloc(sizeof(SheetBlockLink) + byteCount));
  if (!link) return nullptr;
  if (SheetBlockLink* head = state->blocks) {
    link->next = head;
    link->prev = head->prev;
    head->prev->next = link;
    head->prev = link;
  } else {
    // A lone block points at itself both ways, so linking and unlinking need no null tests.
    link->next = link->prev = link;
    state->blocks = link;
  }
  return link + 1;
}

// Takes the address AllocSheetBlock returned and steps back to its link; null is ignored.
void FreeSheetBlock(UISheetState* state, void* block) {
  if (!block) return;
  SheetBlockLink* link = static_cast<SheetBlockLink*>(block) - 1;
  // The head moves on before the block is freed. A block that is its own successor is the last
  // one, and the list becomes null, which also ends the loop in FreeSheetEdits.
  if (state->blocks == link) state->blocks = link->next == link ? nullptr : link->next;
  link->prev->next = link->next;
  link->next->prev = link->prev;
  CoreFree(link);
}

void FreeSheetEdits(UISheetState* state) {
  // The callback frees the very node it is given, so this depends on AvlVisit not reading a node
  // again after the callback has had it.
  AvlVisit(
      reinterpret_cast<AvlNode*>(state->overrides),
      [](AvlNode* node, void*) {
        auto* item = reinterpret_cast<SheetOverride*>(node);
        if (item->kind == kOverrideString) CoreFree(item->data);
        CoreFree(item);
      },
      nullptr);
  state->overrides = nullptr;
  while (state->blocks) FreeSheetBlock(state, state->blocks + 1);
}

// The text stays owned by the override: the pointer is good until that string is set again,
// removed, or the sheet's edits are freed.
LPCWSTR FindStringOverride(UISheetState* state, ULONG stringId) {
  SheetOverride* item = FindOverride(state, kOverrideString, stringId);
  return item ? static_cast<LPCWSTR>(item->data) : nullptr;
}

// Only looks and never makes a copy, so reading a page leaves it shared with the host; a null
// state counts as no copy.
LONG_PTR FindEditedPageRecords(UISheetState* state, LONG_PTR pageKey,
                               const UIControlRecord** records) {
  SheetOverride* item = state ? FindOverride(state, kOverrideEditedPage, pageKey) : nullptr;
  *records = item ? static_cast<const UIControlRecord*>(item->data) : nullptr;
  return item ? item->sizeOrCount : 0;
}

LONG_PTR GetEditablePageRecords(UISheetState* state, LONG_PTR pageKey, UIControlRecord** records) {
  *records = nullptr;
  if (SheetOverride* item = FindOverride(state, kOverrideEditedPage, pageKey)) {
    *records = static_cast<UIControlRecord*>(item->data);
    return item->sizeOrCount;
  }
  const UIPageDefinition* page = FindHostPage(state, pageKey);
  if (!page || page->controlCount <= 0 || !page->controls) return 0;
  size_t bytes = static_cast<size_t>(page->controlCount) * sizeof(UIControlRecord);
  auto* copy = static_cast<UIControlRecord*>(AllocSheetBlock(state, bytes));
  if (!copy) return 0;
  // A shallow copy: the records become the sheet's, but the lists and rules they point to are
  // still the host's and must not be written through them.
  memcpy(copy, page->controls, bytes);
  // Without an item in the tree the copy could not be found again, so a failed insertion gives the
  // block back and reports no records.
  if (!AddOverride(state, kOverrideEditedPage, pageKey, page->controlCount, copy)) {
    FreeSheetBlock(state, copy);
    return 0;
  }
  *records = copy;
  return page->controlCount;
}

int CollectRuleOffsets(const ModelRuleStream* rule, LONG_PTR* list, int capacity,
                       bool removeDuplicates) {
  // The list must already end in -1 on entry, since new offsets are appended behind what it holds.
  // This lets several rules be gathered into one list.
  int count = ListLength(list);
  // Each round takes one token, and operators with an operand advance a second time, so that the
  // operand is not read as a token. The limit leaves room for the closing -1, and a null rule adds
  // nothing.
  for (const ModelRuleStream* token = rule; rule && *token != kRuleEnd && count < capacity - 1;
       ++token) {
    ModelRuleStream value = *token;
    if (value == kRuleWideLength || value == kRuleStore) {
      list[count++] = *++token;  // the setting the operator reads or writes
    } else if (value == kRuleLiteral) {
      ++token;  // a literal operand, whatever its bits
    } else if (value >= 0 && (value & kRuleReferenceBits)) {
      list[count++] = value;
    }
  }
  // The end mark was overwritten by the first offset added, so it has to be set again before
  // anything measures the list.
  list[count] = -1;
  if (removeDuplicates) RemoveDuplicateOffsets(list);
  return ListLength(list);
}

namespace {

// A copy among the sheet's blocks of a -1-ended list; null when it is empty or there is no memory.
LONG_PTR* KeepList(UISheetState* state, const LONG_PTR* list) {
  int count = ListLength(list);
  if (count == 0) return nullptr;
  auto* copy = static_cast<LONG_PTR*>(
      AllocSheetBlock(state, static_cast<size_t>(count + 1) * sizeof(LONG_PTR)));
  if (copy) memcpy(copy, list, static_cast<size_t>(count + 1) * sizeof(LONG_PTR));
  return copy;
}

}  // namespace

void RebuildDependents(UISheetState* state, UIControlRecord* record, bool subListMode,
                       UIGroupedListEntry* ownLists) {
  LONG_PTR list[kDependentCapacity];
  list[0] = -1;
  // Both conditions of the record lead the list, followed by those of its entries. If the disable
  // rule reads setting 40 and an entry's rule reads 40 and 52, the list ends up as 40, 52.
  CollectCondition(record->iDisableCond, list);
  CollectCondition(record->iHideCond, list);
  if (!subListMode) {
    auto* entries = static_cast<const UIListEntry*>(record->pEntries);
    for (LONG_PTR i = 0; entries && i < record->nEntries; ++i)
      CollectCondition(entries[i].condition, list);
  } else {
    auto* entries = static_cast<const UIGroupedListEntry*>(record->pEntries);
    // An option's string pairs carry no conditions in their second words, and its own offset
    // lists stay as authored.
    bool pairConditions = record->iType != kOptionListType;
    for (LONG_PTR i = 0; entries && i < record->nEntries; ++i) {
      CollectCondition(entries[i].condition, list);
      if (!pairConditions) continue;
      // Started afresh for each entry. It takes the items' conditions only; the entry's own
      // condition counts for the record's list alone.
      LONG_PTR own[kDependentCapacity];
      own[0] = -1;
      auto* items = static_cast<const UIListEntry*>(entries[i].items);
      for (LONG_PTR j = 0; items && j < entries[i].itemCount; ++j) {
        CollectCondition(items[j].condition, list);
        CollectCondition(items[j].condition, own);
      }
      // Each entry's own list of dependents goes into its fifth field, the first of the lists
      // the image list's change test compares.
      if (ownLists) {
        RemoveDuplicateOffsets(own);
        ownLists[i].typeFields[0] = reinterpret_cast<LONG_PTR>(KeepList(state, own));
      }
    }
  }
  RemoveDuplicateOffsets(list);
  if (LONG_PTR* copy = KeepList(state, list)) record->pDependOffsets = copy;
}

LONG_PTR AddStringOverride(HWND window, UINT stringId, LPCWSTR text) {
  LockedSheet sheet(window);
  UISheetState* state = sheet.get();
  // Adding never replaces: an id that already has an override gives 0 and keeps its text.
  if (!state || !text || FindOverride(state, kOverrideString, stringId)) return 0;
  LONG_PTR size;
  WCHAR* copy = CopyText(text, &size);
  if (!copy) return 0;
  if (!AddOverride(state, kOverrideString, stringId, size, copy)) {
    CoreFree(copy);
    return 0;
  }
  return 1;
}

LONG_PTR SetStringOverride(HWND window, UINT stringId, LPCWSTR text) {
  {
    LockedSheet sheet(window);
    UISheetState* state = sheet.get();
    if (!state) return 0;
    SheetOverride* item = FindOverride(state, kOverrideString, stringId);
    if (!item && !text) return 0;
    // A null text takes the override away; with no override to take away, the call has failed
    // above.
    if (item && !text) {
      RemoveOverride(state, kOverrideString, stringId);
      return 1;
    }
    if (item) {
      LONG_PTR size;
      // The new text is copied before the old one is freed, so a lack of memory keeps the old
      // override, and `text` may even be the old text itself.
      WCHAR* copy = CopyText(text, &size);
      if (!copy) return 0;
      CoreFree(item->data);
      item->data = copy;
      item->sizeOrCount = size;
      return 1;
    }
  }
  // Reached only for a new id with a text. The block above has ended, so its LockedSheet is gone
  // before AddStringOverride makes its own.
  return AddStringOverride(window, stringId, text);
}

LONG_PTR RemoveStringOverride(HWND window, UINT stringId) {
  LockedSheet sheet(window);
  UISheetState* state = sheet.get();
  if (!state || !FindOverride(state, kOverrideString, stringId)) return 0;
  RemoveOverride(state, kOverrideString, stringId);
  return 1;
}

LONG_PTR InsertControlListEntry(HWND window, LONG_PTR pageKey, LONG controlId, LONG subList,
                                LONG position, const void* entry) {
  return EditControlList(window, pageKey, controlId, subList, ListEdit::Insert, position, entry);
}

LONG_PTR ReplaceControlListEntry(HWND window, LONG_PTR pageKey, LONG controlId, LONG subList,
                                 LONG position, const void* entry) {
  return EditControlList(window, pageKey, controlId, subList, ListEdit::Replace, position, entry);
}

LONG_PTR DeleteControlListEntry(HWND window, LONG_PTR pageKey, LONG controlId, LONG subList,
                                LONG position) {
  // A delete has no entry to pass; EditEntries asks for one only when it inserts or replaces.
  return EditControlList(window, pageKey, controlId, subList, ListEdit::Delete, position, nullptr);
}

LONG_PTR SetControlHideCondition(HWND window, LONG_PTR pageKey, LONG controlId, LONG_PTR,
                                 const ModelRuleStream* condition) {
  LockedSheet sheet(window);
  UIControlRecord* record = sheet.get() ? EditableRecord(sheet.get(), pageKey, controlId) : nullptr;
  if (!record) return 0;
  // The address is stored, not the tokens, so the rule must last as long as the sheet may read it.
  // Null becomes 0, which means no condition.
  record->iHideCond = reinterpret_cast<LONG_PTR>(condition);
  // No `ownLists` is passed: the entries may still be the host's, and their own lists depend on
  // the items' conditions, which have not changed.
  RebuildDependents(sheet.get(), record, HasGroupedEntries(record));
  return 1;
}

LONG_PTR SetControlDisableCondition(HWND window, LONG_PTR pageKey, LONG controlId, LONG_PTR,
                                    const ModelRuleStream* condition) {
  LockedSheet sheet(window);
  UIControlRecord* record = sheet.get() ? EditableRecord(sheet.get(), pageKey, controlId) : nullptr;
  if (!record) return 0;
  // The same ownership holds as for the hide condition. The rebuild below makes the settings this
  // rule reads part of the record's dependents.
  record->iDisableCond = reinterpret_cast<LONG_PTR>(condition);
  RebuildDependents(sheet.get(), record, HasGroupedEntries(record));
  return 1;
}

LONG_PTR HideAndDisableControl(HWND window, LONG_PTR pageKey, LONG controlId) {
  LockedSheet sheet(window);
  UIControlRecord* record = sheet.get() ? EditableRecord(sheet.get(), pageKey, controlId) : nullptr;
  if (!record) return 0;
  // Both fields take the fixed value instead of a rule address, so neither state depends on a
  // setting any more.
  record->iHideCond = kAlways;
  record->iDisableCond = kAlways;
  return 1;
}
