// The storage routines' calls in kernel mode: the graphics engine's printer data and pool memory,
// tagged as every allocation of the graphics DLL is.
#include <windows.h>
#include <winddi.h>

#include "settings/storage-seam-private.h"

namespace {

constexpr ULONG kStoragePoolTag = 0x6E696D44;  // "Dmin" in memory order

}  // namespace

DWORD StoreGetPrinterData(HANDLE printer, LPCWSTR name, LPDWORD type, LPBYTE data, DWORD size,
                          LPDWORD needed) {
  return EngGetPrinterData(printer, const_cast<LPWSTR>(name), type, data, size, needed);
}

DWORD StoreSetPrinterData(HANDLE printer, LPCWSTR name, DWORD type, const void* data, DWORD size) {
  return EngSetPrinterData(printer, const_cast<LPWSTR>(name), type,
                           static_cast<LPBYTE>(const_cast<void*>(data)), size);
}

BOOL StoreGetPrinter(HANDLE printer, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed) {
  return EngGetPrinter(printer, level, buffer, size, needed);
}

void* StoreAllocZeroed(SIZE_T size) {
  if (size > 0xFFFFFFFFu) return nullptr;
  return EngAllocMem(FL_ZERO_MEMORY, static_cast<ULONG>(size), kStoragePoolTag);
}

void StoreFree(void* block) {
  if (block) EngFreeMem(block);
}

void StoreSetLastError(DWORD error) { EngSetLastError(error); }
