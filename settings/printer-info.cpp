// A printer's information record, read whole into global memory.
#include <windows.h>
#include <winspool.h>

#include "settings/storage.h"

void* GetPrinterInfo(HANDLE printer, DWORD level) {
  if (!printer) return nullptr;
  DWORD needed = 0;
  if (GetPrinterW(printer, level, nullptr, 0, &needed) || needed == 0) return nullptr;
  void* block = GlobalAlloc(GPTR, needed);
  if (!block) return nullptr;
  DWORD read = 0;
  if (!GetPrinterW(printer, level, static_cast<LPBYTE>(block), needed, &read)) {
    GlobalFree(block);
    return nullptr;
  }
  return block;
}
