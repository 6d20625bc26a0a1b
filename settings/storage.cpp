// Single printer-data values read whole into global memory, as the macro manager keeps them.
#include <windows.h>
#include <winspool.h>

#include "settings/storage.h"

void* ReadPrinterDataAlloc(HANDLE printer, LPCWSTR valueName, DWORD* size) {
  if (size) *size = 0;
  if (!printer || !valueName) return nullptr;
  LPWSTR name = const_cast<LPWSTR>(valueName);
  DWORD needed = 0;
  if (GetPrinterDataW(printer, name, nullptr, nullptr, 0, &needed) != ERROR_MORE_DATA ||
      needed == 0)
    return nullptr;
  // Two zero bytes past the value end a text value that was stored without its terminator.
  void* block = GlobalAlloc(GPTR, SIZE_T{needed} + sizeof(WCHAR));
  if (!block) return nullptr;
  DWORD read = 0;
  if (GetPrinterDataW(printer, name, nullptr, static_cast<LPBYTE>(block), needed, &read) !=
          ERROR_SUCCESS ||
      read == 0) {
    GlobalFree(block);
    return nullptr;
  }
  if (size) *size = read;
  return block;
}

void* ReadMacroCreateName(HANDLE printer, DWORD* size) {
  return ReadPrinterDataAlloc(printer, u"MacroCreateName", size);
}

void FreeGlobalBuffer(void* buffer) {
  if (buffer) GlobalFree(buffer);
}
