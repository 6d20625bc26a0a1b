// A printer's macro list ("MacroData") as any administrator of the printer may leave it: the
// input is the value's bytes, walked record by record as the macro manager and the spooler-side
// module walk it. Every record the walk gives lies within the value, its texts ended inside it.
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "settings/macro-list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;
  // A block of exactly the value's size, as the reader's copy is, so that any overread shows.
  auto* list = static_cast<BYTE*>(malloc(size ? size : 1));
  memcpy(list, data, size);
  MacroListEntry entry;
  DWORD at = 0;
  while (ReadMacroListRecord(list, static_cast<DWORD>(size), at, &entry)) {
    const BYTE* path = reinterpret_cast<const BYTE*>(entry.path);
    const BYTE* title = reinterpret_cast<const BYTE*>(entry.title);
    if (entry.offset != at || path < list + at || title <= path ||
        title >= list + at + entry.header.length || at + entry.header.length > size ||
        lstrlenW(entry.title) * sizeof(WCHAR) + (title - list) >= at + entry.header.length)
      abort();
    at += entry.header.length;
  }
  free(list);
  return 0;
}
