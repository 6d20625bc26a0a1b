// The macro list a printer keeps in its printer data ("MacroData", REG_BINARY): a run of records,
// each a 20-byte header {length, macro id, storage, path offset, title offset} followed by the
// file path and the title, UTF-16 texts with terminators, and ended by 20 zero bytes (a header of
// length 0). Any administrator of the printer writes the value and every user's process reads it,
// so every record is checked before anything of it is used.
#ifndef VELMAR_SETTINGS_MACRO_LIST_H
#define VELMAR_SETTINGS_MACRO_LIST_H

#include <windows.h>

struct MacroListRecord {
  DWORD length;       // bytes, the texts included
  DWORD id;           // the macro's number on the printer (1 and up)
  DWORD storage;      // where it was downloaded (iMacroDest), 0 not downloaded
  DWORD pathOffset;   // from the record's start: always 20
  DWORD titleOffset;  // from the record's start
};
static_assert(sizeof(MacroListRecord) == 20);
constexpr DWORD kMacroRecordHeaderSize = sizeof(MacroListRecord);
// The bytes that end a list.
constexpr DWORD kMacroListEndSize = 20;

// A record of a list, as the walk found it.
struct MacroListEntry {
  DWORD offset;            // of the record in the list
  MacroListRecord header;  // a copy of its header
  LPCWSTR path;            // within the list, terminated within the record
  LPCWSTR title;
};

// The checked record at `offset` of `list` (`size` bytes) into `entry`: FALSE at the list's end
// (a length of 0 or fewer than 24 bytes left) and for a record that is malformed: a length below
// 24, odd or beyond the value, a path offset other than 20, a title offset outside the record or
// odd, or a text without its terminator inside the record. A walk stops at the first FALSE; the
// next record is at entry->offset + entry->header.length. `list` must be 2-byte aligned.
BOOL ReadMacroListRecord(const BYTE* list, DWORD size, DWORD offset, MacroListEntry* entry);

#endif
