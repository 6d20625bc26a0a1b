// The common printer UI (COMPSTUI.DLL): the host of a printer's property sheets. A caller hands
// CommonPropertySheetUIW a function that it calls with the protocol's reasons; through the host's
// ComPropSheet function that caller (and each group of pages it adds) adds pages and groups and
// reports its result.
#ifndef VELMAR_COMPSTUI_H
#define VELMAR_COMPSTUI_H

#include <windows.h>
#include <prsht.h>

// ---- The common printer UI: constants ----

// PROPSHEETUI_INFO.Version and .Flags.
#define PROPSHEETUI_INFO_VERSION 0x0100
#define PSUIINFO_UNICODE 0x0001

// The reasons a PFNPROPSHEETUI function is called for (PROPSHEETUI_INFO.Reason).
#define PROPSHEETUI_REASON_INIT 0
#define PROPSHEETUI_REASON_GET_INFO_HEADER 1
#define PROPSHEETUI_REASON_DESTROY 2
#define PROPSHEETUI_REASON_SET_RESULT 3
#define PROPSHEETUI_REASON_GET_ICON 4

// PROPSHEETUI_INFO_HEADER.Flags.
#define PSUIHDRF_NOAPPLYNOW 0x0002
#define PSUIHDRF_PROPTITLE 0x0004
#define PSUIHDRF_USEHICON 0x0008
#define PSUIHDRF_DEFTITLE 0x0010
#define PSUIHDRF_EXACT_PTITLE 0x0020

// The functions of ComPropSheet.
#define CPSFUNC_ADD_HPROPSHEETPAGE 0
#define CPSFUNC_ADD_PROPSHEETPAGEW 1
#define CPSFUNC_ADD_PCOMPROPSHEETUIA 2
#define CPSFUNC_ADD_PCOMPROPSHEETUIW 3
#define CPSFUNC_ADD_PFNPROPSHEETUIA 4
#define CPSFUNC_ADD_PFNPROPSHEETUIW 5
#define CPSFUNC_DELETE_HCOMPROPSHEET 6
#define CPSFUNC_SET_HSTARTPAGE 7
#define CPSFUNC_GET_PAGECOUNT 8
#define CPSFUNC_SET_RESULT 9
#define CPSFUNC_GET_HPSUIPAGES 10

// CommonPropertySheetUIW's results, and the results a caller reports with CPSFUNC_SET_RESULT.
#define CPSUI_CANCEL 0
#define CPSUI_OK 1
#define CPSUI_RESTARTWINDOWS 2
#define CPSUI_REBOOTSYSTEM 3

// CommonPropertySheetUIW's failures.
#define ERR_CPSUI_GETLASTERROR (-1)
#define ERR_CPSUI_ALLOCMEM_FAILED (-2)
#define ERR_CPSUI_INVALID_PDATA (-3)
#define ERR_CPSUI_INVALID_LPARAM (-4)
#define ERR_CPSUI_NO_PROPSHEETPAGE (-8)
#define ERR_CPSUI_TOO_MANY_PROPSHEETPAGES (-9)
#define ERR_CPSUI_CREATEPROPPAGE_FAILED (-10)

// The host's own icons (resources of COMPSTUI.DLL).
#define IDI_CPSUI_ICONID_FIRST 64000
#define IDI_CPSUI_PRINTER 64082

// ---- end of the common printer UI: constants ----

#ifndef RC_INVOKED
// ---- The common printer UI: types and functions ----

typedef LONG_PTR(CALLBACK *PFNCOMPROPSHEET)(HANDLE hComPropSheet, UINT Function, LPARAM lParam1,
                                            LPARAM lParam2);

// What the host tells a function on each call; one record per function, kept for the host's
// whole run, so that UserData and Result stay from call to call.
typedef struct _PROPSHEETUI_INFO {
  WORD cbSize;
  WORD Version;
  WORD Flags;
  WORD Reason;
  HANDLE hComPropSheet;
  PFNCOMPROPSHEET pfnComPropSheet;
  LPARAM lParamInit;
  ULONG_PTR UserData;
  ULONG_PTR Result;
} PROPSHEETUI_INFO, *PPROPSHEETUI_INFO;

typedef LONG(CALLBACK *PFNPROPSHEETUI)(PPROPSHEETUI_INFO pPSUIInfo, LPARAM lParam);

// PROPSHEETUI_REASON_GET_INFO_HEADER's lParam: the sheet's title, owner and icon.
typedef struct _PROPSHEETUI_INFO_HEADER {
  WORD cbSize;
  WORD Flags;
  LPCWSTR pTitle;  // a text, or a string id (MAKEINTRESOURCE) of hInst
  HWND hWndParent;
  HINSTANCE hInst;
  union {
    HICON hIcon;       // with PSUIHDRF_USEHICON
    ULONG_PTR IconID;  // an icon of hInst, else of COMPSTUI.DLL
  };
} PROPSHEETUI_INFO_HEADER, *PPROPSHEETUI_INFO_HEADER;

// PROPSHEETUI_REASON_SET_RESULT's lParam.
typedef struct _SETRESULT_INFO {
  WORD cbSize;
  WORD wReserved;
  HANDLE hSetResult;
  LRESULT Result;
} SETRESULT_INFO, *PSETRESULT_INFO;

extern "C" {
LONG WINAPI CommonPropertySheetUIW(HWND hWndOwner, PFNPROPSHEETUI pfnPropSheetUI, LPARAM lParam,
                                   LPDWORD pResult);
}

// ---- end of the common printer UI: types and functions ----
#endif  // RC_INVOKED

#endif
