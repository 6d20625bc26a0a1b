// Single printer-data values read whole into a block of their own, as the macro manager keeps
// them.
#include <windows.h>

#include "settings/storage-seam-private.h"
#include "settings/storage.h"

void* ReadPrinterDataAlloc(HANDLE printer, LPCWSTR valueName, DWORD* size) {
  if (size) *size = 0;
  if (!printer || !valueName) return nullptr;
  DWORD needed = 0;
  if (StoreGetPrinterData(printer, valueName, nullptr, nullptr, 0, &needed) != ERROR_MORE_DATA ||
      needed == 0)
    return nullptr;
  // Two zero bytes past the value end a text value that was stored without its terminator.
  void* block = StoreAllocZeroed(SIZE_T{needed} + sizeof(WCHAR));
  if (!block) return nullptr;
  DWORD read = 0;
  if (StoreGetPrinterData(printer, valueName, nullptr, static_cast<LPBYTE>(block), needed, &read) !=
          ERROR_SUCCESS ||
      read == 0) {
    StoreFree(block);
    return nullptr;
  }
  if (size) *size = read;
  return block;
}

void* ReadMacroCreateName(HANDLE printer, DWORD* size) {
  return ReadPrinterDataAlloc(printer, u"MacroCreateName", size);
}

void FreeGlobalBuffer(void* buffer) { StoreFree(buffer); }
