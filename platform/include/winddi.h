// The graphics engine's interface to drivers. This part declares the engine's printer services,
// which reach the spooler's printer store and the printer's current job, and the image and module
// loading that the graphics DLL and its cores use; the engine's other services and objects are
// declared with the graphics engine.
#ifndef VELMAR_WINDDI_H
#define VELMAR_WINDDI_H

#include <windows.h>

#ifndef ENGAPI
#define ENGAPI
#endif

#ifndef RC_INVOKED

// A fixed-point value with four decimal places (10000 is 1.0).
typedef LONG LDECI4;

// A colour's chromaticity and luminance.
typedef struct _CIECHROMA {
  LDECI4 x;
  LDECI4 y;
  LDECI4 Y;
} CIECHROMA;

// A device's colours and dyes, as the halftoning of the engine reads them.
typedef struct _COLORINFO {
  CIECHROMA Red;
  CIECHROMA Green;
  CIECHROMA Blue;
  CIECHROMA Cyan;
  CIECHROMA Magenta;
  CIECHROMA Yellow;
  CIECHROMA AlignmentWhite;
  LDECI4 RedGamma;
  LDECI4 GreenGamma;
  LDECI4 BlueGamma;
  LDECI4 MagentaInCyanDye;
  LDECI4 YellowInCyanDye;
  LDECI4 CyanInMagentaDye;
  LDECI4 YellowInMagentaDye;
  LDECI4 CyanInYellowDye;
  LDECI4 MagentaInYellowDye;
} COLORINFO, *PCOLORINFO;

// A device's halftoning description: 132 bytes.
typedef struct _DEVHTINFO {
  DWORD HTFlags;
  DWORD HTPatternSize;
  DWORD DevPelsDPI;
  COLORINFO ColorInfo;
} DEVHTINFO, *PDEVHTINFO;

#ifdef __cplusplus
static_assert(sizeof(DEVHTINFO) == 132, "DEVHTINFO is 132 bytes");
#endif

#ifdef __cplusplus
extern "C" {
#endif

// A printer's information record of the level asked for, as GetPrinterW gives it.
ENGAPI BOOL APIENTRY EngGetPrinter(HANDLE hPrinter, DWORD dwLevel, LPBYTE pPrinter, DWORD cbBuf,
                                   LPDWORD pcbNeeded);
// Printer data, as GetPrinterDataW and SetPrinterDataW: the error is the result.
ENGAPI DWORD APIENTRY EngGetPrinterData(HANDLE hPrinter, LPWSTR pValueName, LPDWORD pType,
                                        LPBYTE pData, DWORD cbBuf, LPDWORD pcbNeeded);
ENGAPI DWORD APIENTRY EngSetPrinterData(HANDLE hPrinter, LPWSTR pValueName, DWORD dwType,
                                        LPBYTE lpbPrinterData, DWORD cbPrinterData);

// Images (code): loaded and attached like a DLL, looked up by export name.
ENGAPI HANDLE APIENTRY EngLoadImage(LPWSTR pwszDriver);
ENGAPI PVOID APIENTRY EngFindImageProcAddress(HANDLE hModule, LPSTR lpProcName);
ENGAPI VOID APIENTRY EngUnloadImage(HANDLE hModule);

// Modules (data): any readable file mapped for reading; no code runs.
ENGAPI HANDLE APIENTRY EngLoadModule(LPWSTR pwsz);
ENGAPI VOID APIENTRY EngFreeModule(HANDLE h);
ENGAPI PVOID APIENTRY EngFindResource(HANDLE h, int iName, int iType, PULONG pulSize);

#ifdef __cplusplus
}
#endif

#endif  // RC_INVOKED

#endif
