// shell32: opening a file with the program the shell associates with it.
#ifndef VELMAR_SHELLAPI_H
#define VELMAR_SHELLAPI_H

#include <windows.h>

// ShellExecuteW's answers at or below 32: the errors.
#define SE_ERR_FNF 2
#define SE_ERR_PNF 3
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_OOM 8
#define SE_ERR_DLLNOTFOUND 32
#define SE_ERR_SHARE 26
#define SE_ERR_ASSOCINCOMPLETE 27
#define SE_ERR_DDETIMEOUT 28
#define SE_ERR_DDEFAIL 29
#define SE_ERR_DDEBUSY 30
#define SE_ERR_NOASSOC 31

#ifndef RC_INVOKED
#ifdef __cplusplus
extern "C" {
#endif

// Performs the verb (null: the default one, "open") on the file: above 32 for success, else one
// of the errors above or ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND, ERROR_BAD_FORMAT, or 0 when
// the system has no room. The platform runs nothing: the request is recorded and the answer is
// the root's (platform/request-journal.h).
HINSTANCE WINAPI ShellExecuteW(HWND hwnd, LPCWSTR lpOperation, LPCWSTR lpFile, LPCWSTR lpParameters,
                               LPCWSTR lpDirectory, INT nShowCmd);

#ifdef __cplusplus
}
#endif
#endif  // RC_INVOKED

#endif
