// The print provider's calls that a printer driver may make itself (exports of SPOOLSS.DLL, which
// a driver loads by its path): RevertToPrinterSelf takes the spooler's own security context and
// gives the token of the client it served; ImpersonatePrinterClient goes back to that client and
// closes the token.
#ifndef VELMAR_WINSPLP_H
#define VELMAR_WINSPLP_H

#include <windows.h>

#ifdef __cplusplus
extern "C" {
#endif
HANDLE WINAPI RevertToPrinterSelf(void);
BOOL WINAPI ImpersonatePrinterClient(HANDLE hToken);
#ifdef __cplusplus
}
#endif

#endif
