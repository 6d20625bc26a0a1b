// The storage routines' calls in user mode: the spooler and global memory.
#include <windows.h>
#include <winspool.h>

#include "settings/storage-seam-private.h"

// Forwards the storage routines' calls to the spooler and to global memory, casting const away
// because the spooler's prototypes take non-const pointers.
DWORD StoreGetPrinterData(HANDLE printer, LPCWSTR name, LPDWORD type, LPBYTE data, DWORD size,
                          LPDWORD needed) {
  return GetPrinterDataW(printer, const_cast<LPWSTR>(name), type, data, size, needed);
}

DWORD StoreSetPrinterData(HANDLE printer, LPCWSTR name, DWORD type, const void* data, DWORD size) {
  return SetPrinterDataW(printer, const_cast<LPWSTR>(name), type,
                         static_cast<LPBYTE>(const_cast<void*>(data)), size);
}

BOOL StoreGetPrinter(HANDLE printer, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed) {
  return GetPrinterW(printer, level, buffer, size, needed);
}

// GPTR memory is fixed, so the returned handle is itself the pointer and needs no GlobalLock.
void* StoreAllocZeroed(SIZE_T size) { return GlobalAlloc(GPTR, size); }

void StoreFree(void* block) {
  // For the same reason the pointer can go straight back to GlobalFree.
  if (block) GlobalFree(block);
}

void StoreSetLastError(DWORD error) { SetLastError(error); }
