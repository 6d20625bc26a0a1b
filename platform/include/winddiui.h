// The printer interface DLL's functions that GDI and the spooler call: the document events of a
// printer DC, the device capabilities, the conversion of DEVMODEs and the acceptance of jobs. The property-sheet functions are declared with the user
// interface.
#ifndef VELMAR_WINDDIUI_H
#define VELMAR_WINDDIUI_H

#include <windows.h>

// Document events: DrvDocumentEvent's iEsc.
#define DOCUMENTEVENT_FIRST 1
#define DOCUMENTEVENT_CREATEDCPRE 1
#define DOCUMENTEVENT_CREATEDCPOST 2
#define DOCUMENTEVENT_RESETDCPRE 3
#define DOCUMENTEVENT_RESETDCPOST 4
#define DOCUMENTEVENT_STARTDOC 5
#define DOCUMENTEVENT_STARTDOCPRE 5
#define DOCUMENTEVENT_STARTPAGE 6
#define DOCUMENTEVENT_ENDPAGE 7
#define DOCUMENTEVENT_ENDDOC 8
#define DOCUMENTEVENT_ENDDOCPRE 8
#define DOCUMENTEVENT_ABORTDOC 9
#define DOCUMENTEVENT_DELETEDC 10
#define DOCUMENTEVENT_ESCAPE 11
#define DOCUMENTEVENT_ENDDOCPOST 12
#define DOCUMENTEVENT_STARTDOCPOST 13
#define DOCUMENTEVENT_QUERYFILTER 14
#define DOCUMENTEVENT_LAST 15

// DrvDocumentEvent's results.
#define DOCUMENTEVENT_SUCCESS 1
#define DOCUMENTEVENT_UNSUPPORTED 0
#define DOCUMENTEVENT_FAILURE (-1)

#ifndef RC_INVOKED
// The input of DOCUMENTEVENT_CREATEDCPRE; the output is a PDEVMODEW the driver may set to the
// DEVMODE the DC is to use.
typedef struct _DOCEVENT_CREATEDCPRE {
  PWSTR pszDriver;
  PWSTR pszDevice;
  PDEVMODEW pdm;
  BOOL bIC;
} DOCEVENT_CREATEDCPRE, *PDOCEVENT_CREATEDCPRE;

// The input of DOCUMENTEVENT_ESCAPE: the application's ExtEscape arguments.
typedef struct _DOCEVENT_ESCAPE {
  int iEscape;
  int cjInput;
  PVOID pvInData;
} DOCEVENT_ESCAPE, *PDOCEVENT_ESCAPE;

// The other events' arguments:
//   CREATEDCPOST    input: a PDEVMODEW, the output of CREATEDCPRE; the DC is null when creation
//                   failed
//   RESETDCPRE      input: a PDEVMODEW, the new DEVMODE; output: a PDEVMODEW the driver may set
//   RESETDCPOST     input: a PDEVMODEW, the output of RESETDCPRE
//   STARTDOCPRE     input: a DOCINFOW pointer; the driver may change the DOCINFOW it points to
//   STARTDOCPOST    input: the LONG job id that StartDoc returns
//   the others      no input, no output
typedef int(WINAPI *PFN_DrvDocumentEvent)(HANDLE hPrinter, HDC hdc, int iEsc, ULONG cbIn,
                                          PVOID pvIn, ULONG cbOut, PVOID pvOut);

// DeviceCapabilitiesW's question as the printer interface DLL answers it: the capability
// (DC_*) of the printer, with the settings of pDevMode when one is given; -1 (as a DWORD) when
// the capability is not supported or cannot be answered. A null pvOutput asks for the count of
// a list only.
typedef DWORD(WINAPI *PFN_DrvDeviceCapabilities)(HANDLE hPrinter, PWSTR pDeviceName, WORD iDevCap,
                                                 VOID *pvOutput, DEVMODEW *pDevMode);

// DrvConvertDevMode's fMode: convert pdmIn into the current-version DEVMODE in pdmOut (from a
// caller of the current or of the 3.51 generation), or produce the driver's default DEVMODE.
#define CDM_CONVERT 0x01
#define CDM_CONVERT351 0x02
#define CDM_DRIVER_DEFAULT 0x04

// The spooler's conversion of DEVMODEs: *pcbNeeded holds the size of pdmOut on entry; a buffer
// that is too small gives FALSE with ERROR_INSUFFICIENT_BUFFER and the size needed in *pcbNeeded.
typedef BOOL(WINAPI *PFN_DrvConvertDevMode)(LPWSTR pPrinterName, PDEVMODEW pdmIn,
                                            PDEVMODEW pdmOut, PLONG pcbNeeded, DWORD fMode);

// DevQueryPrintEx's question: may the job described by pDevMode print on hPrinter now? The driver
// may explain a refusal in pszErrorStr (cchErrorStr bytes) and gives the text's full length in
// cchNeeded.
typedef struct _DEVQUERYPRINT_INFO {
  WORD cbSize;
  WORD Level;
  HANDLE hPrinter;
  DEVMODEW *pDevMode;
  LPWSTR pszErrorStr;
  DWORD cchErrorStr;
  DWORD cchNeeded;
} DEVQUERYPRINT_INFO, *PDEVQUERYPRINT_INFO;

typedef BOOL(WINAPI *PFN_DevQueryPrintEx)(PDEVQUERYPRINT_INFO pDQPInfo);
#endif  // RC_INVOKED

#endif
