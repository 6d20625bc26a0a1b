// A printer's information record, read whole into a block of its own.
#include <windows.h>

#include "settings/storage-seam-private.h"
#include "settings/storage.h"

void* GetPrinterInfo(HANDLE printer, DWORD level) {
  if (!printer) return nullptr;
  DWORD needed = 0;
  if (StoreGetPrinter(printer, level, nullptr, 0, &needed) || needed == 0) return nullptr;
  void* block = StoreAllocZeroed(needed);
  if (!block) return nullptr;
  DWORD read = 0;
  if (!StoreGetPrinter(printer, level, static_cast<LPBYTE>(block), needed, &read)) {
    StoreFree(block);
    return nullptr;
  }
  return block;
}
