// The printer interface DLL's functions that GDI and the spooler call: the document events of a
// printer DC, the device capabilities, the conversion of DEVMODEs and the acceptance of jobs; and
// the stream hooks of the printer's spooler-side module; and its property sheets, which the
// spooler shows through the common printer UI.
#ifndef VELMAR_WINDDIUI_H
#define VELMAR_WINDDIUI_H

#include <windows.h>
#include <compstui.h>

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
typedef BOOL(WINAPI *PFN_DrvConvertDevMode)(LPWSTR pPrinterName, PDEVMODEW pdmIn, PDEVMODEW pdmOut,
                                            PLONG pcbNeeded, DWORD fMode);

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

// The property sheets of a document's settings and of the printer's. The spooler calls each
// export as a function of the common printer UI (pPSUIInfo set, the header in its lParamInit), or
// DrvDocumentPropertySheets without it (pPSUIInfo null, the header in lParam) for the settings
// alone: the DEVMODE's size when fMode is 0, else the settings written to pdmOut without a sheet.
typedef struct _DOCUMENTPROPERTYHEADER {
  WORD cbSize;
  WORD Reserved;
  HANDLE hPrinter;
  LPWSTR pszPrinterName;
  PDEVMODEW pdmIn;   // given with DM_IN_BUFFER only
  PDEVMODEW pdmOut;  // given with DM_OUT_BUFFER only
  DWORD cbOut;       // the size of pdmOut: the driver's DEVMODE size
  DWORD fMode;       // DM_* of DocumentPropertiesW
} DOCUMENTPROPERTYHEADER, *PDOCUMENTPROPERTYHEADER;

// DEVICEPROPERTYHEADER.Flags: the user may look at the printer's settings but not change them.
#define DPS_NOPERMISSION 0x0001

typedef struct _DEVICEPROPERTYHEADER {
  WORD cbSize;
  WORD Flags;
  HANDLE hPrinter;
  LPWSTR pszPrinterName;
} DEVICEPROPERTYHEADER, *PDEVICEPROPERTYHEADER;

typedef LONG(WINAPI *PFN_DrvDocumentPropertySheets)(PPROPSHEETUI_INFO pPSUIInfo, LPARAM lParam);
typedef LONG(WINAPI *PFN_DrvDevicePropertySheets)(PPROPSHEETUI_INFO pPSUIInfo, LPARAM lParam);

// The printer events the spooler tells the printer interface DLL (DrvPrinterEvent's
// DriverEvent): a connection to the printer was added, the printer was added (initialise), it is
// being deleted, and a client's cache of it was refreshed.
#define PRINTER_EVENT_ADD_CONNECTION 1
#define PRINTER_EVENT_INITIALIZE 3
#define PRINTER_EVENT_DELETE 4
#define PRINTER_EVENT_CACHE_REFRESH 5

// The driver events (DrvDriverEvent's dwDriverEvent): the driver was installed or is being
// removed.
#define DRIVER_EVENT_INITIALIZE 0x00000001
#define DRIVER_EVENT_DELETE 0x00000002

// DrvUpgradePrinter's information: the printer whose driver files were replaced, and at level
// 2 also the DEVMODE it had before.
typedef struct _DRIVER_UPGRADE_INFO_1 {
  LPWSTR pPrinterName;
  LPWSTR pOldDriverDirectory;
} DRIVER_UPGRADE_INFO_1, *PDRIVER_UPGRADE_INFO_1;

typedef struct _DRIVER_UPGRADE_INFO_2 {
  LPWSTR pPrinterName;
  LPWSTR pOldDriverDirectory;
  DWORD cVersion;
  LPWSTR pName;
  LPWSTR pEnvironment;
  LPWSTR pDriverPath;
  LPWSTR pDataFile;
  LPWSTR pConfigFile;
  LPWSTR pHelpFile;
  LPWSTR pDependentFiles;
  LPWSTR pMonitorName;
  LPWSTR pDefaultDataType;
  LPWSTR pszzPreviousNames;
} DRIVER_UPGRADE_INFO_2, *PDRIVER_UPGRADE_INFO_2;

typedef BOOL(WINAPI *PFN_DrvPrinterEvent)(LPWSTR pPrinterName, INT DriverEvent, DWORD Flags,
                                          LPARAM lParam);
typedef BOOL(WINAPI *PFN_DrvDriverEvent)(DWORD dwDriverEvent, DWORD dwLevel, LPBYTE pDriverInfo,
                                         LPARAM lParam);
typedef BOOL(WINAPI *PFN_DrvUpgradePrinter)(DWORD dwLevel, LPBYTE pDriverUpgradeInfo);

#ifdef __cplusplus
extern "C" {
#endif
LONG WINAPI DrvDocumentPropertySheets(PPROPSHEETUI_INFO pPSUIInfo, LPARAM lParam);
LONG WINAPI DrvDevicePropertySheets(PPROPSHEETUI_INFO pPSUIInfo, LPARAM lParam);
BOOL WINAPI DrvPrinterEvent(LPWSTR pPrinterName, INT DriverEvent, DWORD Flags, LPARAM lParam);
BOOL WINAPI DrvDriverEvent(DWORD dwDriverEvent, DWORD dwLevel, LPBYTE pDriverInfo, LPARAM lParam);
BOOL WINAPI DrvUpgradePrinter(DWORD dwLevel, LPBYTE pDriverUpgradeInfo);
#ifdef __cplusplus
}
#endif

// The hooks of a printer's spooler-side module (the module the printer-data value
// "SPLUserModePrinterDriver" names), which the spooler's print processor calls for every job of
// the printer instead of writing the job's data to the port itself:
//   DrvSplStartDoc      at the start of the job, with a printer handle for the job and its id;
//                       gives the module's handle of the job (hDriver), null when it takes none
//   DrvSplStartPage     before each page's data
//   DrvSplEndPage       after each page's data
//   DrvSplWritePrinter  for each piece of the job's data, as the driver spooled it; the module
//                       writes what it makes of it with WritePrinter on the job's printer handle,
//                       which goes straight to the port. FALSE stops the job.
//   DrvSplEndDoc        at the end of a complete job
//   DrvSplAbort         instead of DrvSplEndDoc when the job is cancelled or aborted
//   DrvSplClose         last: the module releases its handle of the job
#ifdef __cplusplus
extern "C" {
#endif
HANDLE WINAPI DrvSplStartDoc(HANDLE hPrinter, DWORD JobId);
BOOL WINAPI DrvSplWritePrinter(HANDLE hDriver, LPVOID pBuf, DWORD cbBuf, LPDWORD pcWritten);
BOOL WINAPI DrvSplStartPage(HANDLE hDriver);
BOOL WINAPI DrvSplEndPage(HANDLE hDriver);
void WINAPI DrvSplEndDoc(HANDLE hDriver);
void WINAPI DrvSplAbort(HANDLE hDriver);
void WINAPI DrvSplClose(HANDLE hDriver);
#ifdef __cplusplus
}
#endif

typedef HANDLE(WINAPI *PFN_DrvSplStartDoc)(HANDLE hPrinter, DWORD JobId);
typedef BOOL(WINAPI *PFN_DrvSplWritePrinter)(HANDLE hDriver, LPVOID pBuf, DWORD cbBuf,
                                             LPDWORD pcWritten);
typedef BOOL(WINAPI *PFN_DrvSplStartPage)(HANDLE hDriver);
typedef BOOL(WINAPI *PFN_DrvSplEndPage)(HANDLE hDriver);
typedef void(WINAPI *PFN_DrvSplEndDoc)(HANDLE hDriver);
typedef void(WINAPI *PFN_DrvSplAbort)(HANDLE hDriver);
typedef void(WINAPI *PFN_DrvSplClose)(HANDLE hDriver);
#endif  // RC_INVOKED

#endif
