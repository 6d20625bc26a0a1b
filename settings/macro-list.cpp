// The checked walk over a printer's macro list.
#include "settings/macro-list.h"

#include <cstring>

namespace {

// The smallest record: the header and two empty texts.
constexpr DWORD kSmallestRecord = kMacroRecordHeaderSize + 2 * sizeof(WCHAR);

// Whether the text at `from` (bytes into the record) ends before `to`.
bool TerminatedWithin(const BYTE* record, DWORD from, DWORD to) {
  for (DWORD at = from; at + sizeof(WCHAR) <= to; at += sizeof(WCHAR)) {
    WCHAR c;
    memcpy(&c, record + at, sizeof c);
    if (!c) return true;
  }
  return false;
}

}  // namespace

BOOL ReadMacroListRecord(const BYTE* list, DWORD size, DWORD offset, MacroListEntry* entry) {
  if (!list || offset % 2 || offset > size || size - offset < kSmallestRecord) return FALSE;
  const BYTE* record = list + offset;
  MacroListRecord header;
  memcpy(&header, record, sizeof header);
  if (header.length < kSmallestRecord || header.length > size - offset || header.length % 2 ||
      header.pathOffset != kMacroRecordHeaderSize)
    return FALSE;
  if (header.titleOffset < header.pathOffset + sizeof(WCHAR) ||
      header.titleOffset > header.length - sizeof(WCHAR) || header.titleOffset % 2)
    return FALSE;
  if (!TerminatedWithin(record, header.pathOffset, header.titleOffset) ||
      !TerminatedWithin(record, header.titleOffset, header.length))
    return FALSE;
  entry->offset = offset;
  entry->header = header;
  entry->path = reinterpret_cast<LPCWSTR>(record + header.pathOffset);
  entry->title = reinterpret_cast<LPCWSTR>(record + header.titleOffset);
  return TRUE;
}
