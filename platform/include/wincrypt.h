// The data protection services: a blob sealed for the user who seals it, so that only that user
// can open it again.
#ifndef VELMAR_WINCRYPT_H
#define VELMAR_WINCRYPT_H

#include <windows.h>

typedef struct _CRYPTOAPI_BLOB {
  DWORD cbData;
  BYTE* pbData;
} DATA_BLOB, *PDATA_BLOB;

typedef struct _CRYPTPROTECT_PROMPTSTRUCT {
  DWORD cbSize;
  DWORD dwPromptFlags;
  HWND hwndApp;
  LPCWSTR szPrompt;
} CRYPTPROTECT_PROMPTSTRUCT, *PCRYPTPROTECT_PROMPTSTRUCT;

#define CRYPTPROTECT_UI_FORBIDDEN 0x1
#define CRYPTPROTECT_LOCAL_MACHINE 0x4
#define CRYPTPROTECT_AUDIT 0x10

#ifndef RC_INVOKED
// The output blob (and the description) are allocated with LocalAlloc and freed with LocalFree.
// Only the user scope is offered: CRYPTPROTECT_LOCAL_MACHINE fails with ERROR_NOT_SUPPORTED.
extern "C" BOOL WINAPI CryptProtectData(DATA_BLOB* pDataIn, LPCWSTR szDataDescr,
                                        DATA_BLOB* pOptionalEntropy, PVOID pvReserved,
                                        CRYPTPROTECT_PROMPTSTRUCT* pPromptStruct, DWORD dwFlags,
                                        DATA_BLOB* pDataOut);
extern "C" BOOL WINAPI CryptUnprotectData(DATA_BLOB* pDataIn, LPWSTR* ppszDataDescr,
                                          DATA_BLOB* pOptionalEntropy, PVOID pvReserved,
                                          CRYPTPROTECT_PROMPTSTRUCT* pPromptStruct, DWORD dwFlags,
                                          DATA_BLOB* pDataOut);
#endif

#endif
