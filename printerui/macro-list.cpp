// The printer's macro list: read from and written to printer data, walked record by record with
// every record checked, and edited by whole records. Sizes are checked before every block is
// made, so that no record of the printer data can make an edit write outside its block.
#include <windows.h>

#include <cstring>

#include "printerui/macro-manager-private.h"
#include "settings/storage.h"

namespace {

constexpr WCHAR kMacroDataValue[] = u"MacroData";

// The bytes of the checked records from the start of the list.
DWORD CheckedLength(const MacroList* list) {
  MacroListEntry entry;
  DWORD at = 0;
  while (ReadMacroListRecord(list->data, list->size, at, &entry)) at += entry.header.length;
  return at;
}

// A new zeroed block for a list of `used` bytes of records plus the end.
BYTE* NewListBlock(DWORD used) {
  return static_cast<BYTE*>(GlobalAlloc(GPTR, SIZE_T{used} + kMacroListEndSize));
}

void ReplaceData(MacroList* list, BYTE* data, DWORD used) {
  if (list->data) GlobalFree(list->data);
  list->data = data;
  list->size = data ? used + kMacroListEndSize : 0;
}

void PutDword(BYTE* at, DWORD value) { memcpy(at, &value, sizeof value); }

int Walk(MacroList* list, MacroListCallback callback, void* user, bool editing) {
  MacroListEntry entry;
  DWORD at = 0;
  while (ReadMacroListRecord(list->data, list->size, at, &entry)) {
    int answer = callback(list, entry, user);
    if (answer == 0) return 0;
    if (!(editing && answer == 2)) at += entry.header.length;
  }
  return 1;
}

}  // namespace

BOOL ReadMacroList(HANDLE printer, MacroList* list) {
  FreeMacroList(list);
  DWORD size = 0;
  auto* data = static_cast<BYTE*>(ReadPrinterDataAlloc(printer, kMacroDataValue, &size));
  if (!data) return FALSE;
  // The reader's block holds two bytes more than the value; the list is the value's bytes.
  auto* copy = static_cast<BYTE*>(GlobalAlloc(GPTR, size));
  if (!copy) {
    FreeGlobalBuffer(data);
    return FALSE;
  }
  memcpy(copy, data, size);
  FreeGlobalBuffer(data);
  list->data = copy;
  list->size = size;
  return TRUE;
}

BOOL WriteMacroList(HANDLE printer, const MacroList* list) {
  return SetPrinterDataIfChanged(printer, kMacroDataValue, REG_BINARY, list->data, list->size);
}

void FreeMacroList(MacroList* list) { ReplaceData(list, nullptr, 0); }

int MacroListForEach(MacroList* list, MacroListCallback callback, void* user) {
  return Walk(list, callback, user, false);
}

int MacroListEdit(MacroList* list, MacroListCallback callback, void* user) {
  return Walk(list, callback, user, true);
}

BOOL FindMacroByPath(const MacroList* list, LPCWSTR path, MacroListEntry* found) {
  MacroListEntry entry;
  for (DWORD at = 0; ReadMacroListRecord(list->data, list->size, at, &entry);
       at += entry.header.length) {
    if (lstrcmpiW(entry.path, path) == 0) {
      if (found) *found = entry;
      return TRUE;
    }
  }
  return FALSE;
}

void RemoveMacroRecordAt(MacroList* list, DWORD offset) {
  MacroListEntry entry;
  if (!ReadMacroListRecord(list->data, list->size, offset, &entry)) return;
  DWORD next = offset + entry.header.length;
  memmove(list->data + offset, list->data + next, list->size - next);
  // The bytes freed at the end are zero, so the list stays ended.
  memset(list->data + list->size - entry.header.length, 0, entry.header.length);
}

BOOL RemoveMacroByPath(MacroList* list, LPCWSTR path) {
  BOOL removed = FALSE;
  MacroListEntry entry;
  DWORD at = 0;
  while (ReadMacroListRecord(list->data, list->size, at, &entry)) {
    if (lstrcmpiW(entry.path, path) == 0) {
      RemoveMacroRecordAt(list, at);
      removed = TRUE;
    } else {
      at += entry.header.length;
    }
  }
  return removed;
}

DWORD NextFreeMacroId(const MacroList* list) {
  for (DWORD id = 1;; ++id) {
    bool used = false;
    MacroListEntry entry;
    for (DWORD at = 0; !used && ReadMacroListRecord(list->data, list->size, at, &entry);
         at += entry.header.length)
      used = entry.header.id == id;
    if (!used) return id;
  }
}

BOOL AddMacroRecord(MacroList* list, LPCWSTR path, LPCWSTR title, DWORD id, DWORD storage) {
  DWORD pathChars = lstrlenW(path), titleChars = lstrlenW(title);
  if (!pathChars || pathChars > kMaxMacroPathChars || titleChars > kMaxMacroTitleChars)
    return FALSE;
  RemoveMacroByPath(list, path);
  DWORD used = CheckedLength(list);
  DWORD pathBytes = (pathChars + 1) * sizeof(WCHAR), titleBytes = (titleChars + 1) * sizeof(WCHAR);
  DWORD length = kMacroRecordHeaderSize + pathBytes + titleBytes;
  BYTE* data = NewListBlock(used + length);
  if (!data) return FALSE;
  if (used) memcpy(data, list->data, used);
  BYTE* record = data + used;
  PutDword(record, length);
  PutDword(record + 4, id);
  PutDword(record + 8, storage);
  PutDword(record + 12, kMacroRecordHeaderSize);
  PutDword(record + 16, kMacroRecordHeaderSize + pathBytes);
  memcpy(record + kMacroRecordHeaderSize, path, pathBytes);
  memcpy(record + kMacroRecordHeaderSize + pathBytes, title, titleBytes);
  ReplaceData(list, data, used + length);
  return TRUE;
}
