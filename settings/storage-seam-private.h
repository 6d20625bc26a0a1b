// The calls under the storage routines: the spooler's printer data and global memory in user
// mode, the graphics engine's printer data and pool memory in kernel mode. Each build links the
// one file that supplies them (storage-seam-user.cpp or storage-seam-kernel.cpp).
#ifndef VELMAR_SETTINGS_STORAGE_SEAM_PRIVATE_H
#define VELMAR_SETTINGS_STORAGE_SEAM_PRIVATE_H

#include <windows.h>

// GetPrinterDataW / EngGetPrinterData: ERROR_SUCCESS or the error.
DWORD StoreGetPrinterData(HANDLE printer, LPCWSTR name, LPDWORD type, LPBYTE data, DWORD size,
                          LPDWORD needed);
// SetPrinterDataW / EngSetPrinterData: ERROR_SUCCESS or the error.
DWORD StoreSetPrinterData(HANDLE printer, LPCWSTR name, DWORD type, const void* data, DWORD size);
// GetPrinterW / EngGetPrinter.
BOOL StoreGetPrinter(HANDLE printer, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed);
// A zero-filled block, null when there is no memory; freed with StoreFree (null allowed).
void* StoreAllocZeroed(SIZE_T size);
void StoreFree(void* block);
void StoreSetLastError(DWORD error);

#endif
