// winspool: printers, printer drivers, printer data, ports, forms and print jobs. Records carry
// pointer-sized slots in the field order of the 32-bit layout; the Get/Enum calls pack the strings
// and the DEVMODE a record points to into the caller's buffer after the records.
#ifndef VELMAR_WINSPOOL_H
#define VELMAR_WINSPOOL_H

#include <windows.h>

#ifndef WINSPOOLAPI
#define WINSPOOLAPI
#endif

#ifndef RC_INVOKED
// This is an untyped pointer, so the compiler accepts any object pointer where a descriptor is
// wanted.
typedef PVOID PSECURITY_DESCRIPTOR;
#endif  // RC_INVOKED

// Access rights of printers, print servers and jobs.
#define SERVER_ACCESS_ADMINISTER 0x00000001
#define SERVER_ACCESS_ENUMERATE 0x00000002
#define PRINTER_ACCESS_ADMINISTER 0x00000004
#define PRINTER_ACCESS_USE 0x00000008
#define JOB_ACCESS_ADMINISTER 0x00000010
#define JOB_ACCESS_READ 0x00000020
// This comes to 0xF000C. The server and job rights are other bits and are not part of it.
#define PRINTER_ALL_ACCESS \
  (STANDARD_RIGHTS_REQUIRED | PRINTER_ACCESS_ADMINISTER | PRINTER_ACCESS_USE)
// Read, write and execute all come to 0x20008, as the standard rights behind them are all
// READ_CONTROL. None gives the right to administer the printer.
#define PRINTER_READ (STANDARD_RIGHTS_READ | PRINTER_ACCESS_USE)
#define PRINTER_WRITE (STANDARD_RIGHTS_WRITE | PRINTER_ACCESS_USE)
#define PRINTER_EXECUTE (STANDARD_RIGHTS_EXECUTE | PRINTER_ACCESS_USE)

// DocumentPropertiesW's fMode (and DOCUMENTPROPERTYHEADER.fMode).
#define DM_UPDATE 1
// The fMode bits combine: DM_IN_BUFFER | DM_OUT_BUFFER is 8 | 2 = 10, which merges the caller's
// settings and hands back the result. An fMode of zero asks for the size of the DEVMODE, which
// must be known before the output buffer is allocated, as drivers append data of their own.
#define DM_COPY 2
#define DM_PROMPT 4
#define DM_MODIFY 8
// These names say which way the settings travel and are equal to the four above, so either set may
// be used in one expression.
#define DM_IN_BUFFER DM_MODIFY
#define DM_IN_PROMPT DM_PROMPT
#define DM_OUT_BUFFER DM_COPY
#define DM_OUT_DEFAULT DM_UPDATE
#define DM_ADVANCED 0x10
#define DM_NOPERMISSION 0x20
#define DM_USER_DEFAULT 0x40

// EnumPrintersW flags.
#define PRINTER_ENUM_DEFAULT 0x00000001
#define PRINTER_ENUM_LOCAL 0x00000002
#define PRINTER_ENUM_CONNECTIONS 0x00000004
// This has the same value as PRINTER_ENUM_CONNECTIONS, so the two cannot be told apart in a flags
// word.
#define PRINTER_ENUM_FAVORITE 0x00000004
#define PRINTER_ENUM_NAME 0x00000008
#define PRINTER_ENUM_REMOTE 0x00000010
#define PRINTER_ENUM_SHARED 0x00000020
#define PRINTER_ENUM_NETWORK 0x00000040

// PRINTER_INFO_1W Flags.
#define PRINTER_ENUM_EXPAND 0x00004000
#define PRINTER_ENUM_CONTAINER 0x00008000
#define PRINTER_ENUM_ICON8 0x00800000

// Printer attributes.
#define PRINTER_ATTRIBUTE_QUEUED 0x00000001
// Attributes are bits and a printer can have several at once: shared and local is 0x48.
#define PRINTER_ATTRIBUTE_DIRECT 0x00000002
#define PRINTER_ATTRIBUTE_DEFAULT 0x00000004
#define PRINTER_ATTRIBUTE_SHARED 0x00000008
#define PRINTER_ATTRIBUTE_NETWORK 0x00000010
#define PRINTER_ATTRIBUTE_HIDDEN 0x00000020
#define PRINTER_ATTRIBUTE_LOCAL 0x00000040
#define PRINTER_ATTRIBUTE_ENABLE_DEVQ 0x00000080
#define PRINTER_ATTRIBUTE_KEEPPRINTEDJOBS 0x00000100
#define PRINTER_ATTRIBUTE_DO_COMPLETE_FIRST 0x00000200
#define PRINTER_ATTRIBUTE_WORK_OFFLINE 0x00000400
#define PRINTER_ATTRIBUTE_ENABLE_BIDI 0x00000800
#define PRINTER_ATTRIBUTE_RAW_ONLY 0x00001000
#define PRINTER_ATTRIBUTE_PUBLISHED 0x00002000

// SetPrinterW commands.
#define PRINTER_CONTROL_PAUSE 1
// Commands are plain numbers, of which one is given per call. Combining them gives another
// command: 1 | 2 is 3, which purges.
#define PRINTER_CONTROL_RESUME 2
#define PRINTER_CONTROL_PURGE 3
#define PRINTER_CONTROL_SET_STATUS 4

// Job status bits.
#define JOB_STATUS_PAUSED 0x00000001
// Status bits can be set together: a job that is printing while the paper is out has 0x50. Test
// single bits and do not compare the whole value.
#define JOB_STATUS_ERROR 0x00000002
#define JOB_STATUS_DELETING 0x00000004
#define JOB_STATUS_SPOOLING 0x00000008
#define JOB_STATUS_PRINTING 0x00000010
#define JOB_STATUS_OFFLINE 0x00000020
#define JOB_STATUS_PAPEROUT 0x00000040
#define JOB_STATUS_PRINTED 0x00000080
#define JOB_STATUS_DELETED 0x00000100
#define JOB_STATUS_BLOCKED_DEVQ 0x00000200
#define JOB_STATUS_USER_INTERVENTION 0x00000400
#define JOB_STATUS_RESTART 0x00000800
#define JOB_STATUS_COMPLETE 0x00001000

// SetJobW commands.
#define JOB_CONTROL_PAUSE 1
// These too are numbers and not bits, in contrast to the job status above: 3 cancels the job and
// is not pause with resume.
#define JOB_CONTROL_RESUME 2
#define JOB_CONTROL_CANCEL 3
#define JOB_CONTROL_RESTART 4
#define JOB_CONTROL_DELETE 5
#define JOB_CONTROL_SENT_TO_PRINTER 6
#define JOB_CONTROL_LAST_PAGE_EJECTED 7

// This lies outside the range of real priorities, which runs from MIN_PRIORITY to MAX_PRIORITY, 1
// to 99.
#define NO_PRIORITY 0
#define MAX_PRIORITY 99
#define MIN_PRIORITY 1
#define DEF_PRIORITY 1

// Form flags.
#define FORM_USER 0x00000000
#define FORM_BUILTIN 0x00000001
#define FORM_PRINTER 0x00000002

// WaitForPrinterChange flags.
#define PRINTER_CHANGE_ADD_PRINTER 0x00000001
#define PRINTER_CHANGE_SET_PRINTER 0x00000002
#define PRINTER_CHANGE_DELETE_PRINTER 0x00000004
#define PRINTER_CHANGE_FAILED_CONNECTION_PRINTER 0x00000008
// This covers the whole low byte, so it takes in the four printer events above: `changed &
// PRINTER_CHANGE_PRINTER` tells whether the printer itself changed.
#define PRINTER_CHANGE_PRINTER 0x000000FF
#define PRINTER_CHANGE_ADD_JOB 0x00000100
#define PRINTER_CHANGE_SET_JOB 0x00000200
#define PRINTER_CHANGE_DELETE_JOB 0x00000400
#define PRINTER_CHANGE_WRITE_JOB 0x00000800
// This covers the second byte in the same way, for the job events from 0x0100 to 0x0800.
#define PRINTER_CHANGE_JOB 0x0000FF00
// The low 16 bits are all set, so both groups above are included.
#define PRINTER_CHANGE_ALL 0x7777FFFF

#ifndef RC_INVOKED
// With 8-byte pointers the compiler puts 4 bytes of padding after Flags, and the record takes 32
// bytes where 4-byte pointers give 16. Step through an array with the type or sizeof and not with
// fixed offsets.
typedef struct _PRINTER_INFO_1W {
  DWORD Flags;
  LPWSTR pDescription;
  LPWSTR pName;
  LPWSTR pComment;
} PRINTER_INFO_1W, *PPRINTER_INFO_1W, *LPPRINTER_INFO_1W;

// With 8-byte pointers the 13 pointers take 104 bytes and the eight DWORDs 32, 136 in all. The
// strings of a record filled by GetPrinterW lie in the same buffer, so they are gone once the
// caller frees it.
typedef struct _PRINTER_INFO_2W {
  LPWSTR pServerName;
  LPWSTR pPrinterName;
  LPWSTR pShareName;
  LPWSTR pPortName;
  LPWSTR pDriverName;
  LPWSTR pComment;
  LPWSTR pLocation;
  // After GetPrinterW this points into the caller's buffer. Copy the DEVMODE, with its driver
  // data, if it must outlive that buffer.
  LPDEVMODEW pDevMode;
  LPWSTR pSepFile;
  LPWSTR pPrintProcessor;
  LPWSTR pDatatype;
  LPWSTR pParameters;
  PSECURITY_DESCRIPTOR pSecurityDescriptor;
  DWORD Attributes;
  DWORD Priority;
  DWORD DefaultPriority;
  // StartTime and UntilTime are minutes after midnight GMT: 90 means 01:30.
  DWORD StartTime;
  DWORD UntilTime;
  DWORD Status;
  DWORD cJobs;
  DWORD AveragePPM;
} PRINTER_INFO_2W, *PPRINTER_INFO_2W, *LPPRINTER_INFO_2W;

// The printer's name comes before the server's here, the reverse of PRINTER_INFO_2W, so code
// cannot read one level through the other's type.
typedef struct _PRINTER_INFO_4W {
  LPWSTR pPrinterName;
  LPWSTR pServerName;
  DWORD Attributes;
} PRINTER_INFO_4W, *PPRINTER_INFO_4W, *LPPRINTER_INFO_4W;

// This is input to OpenPrinterW and ResetPrinterW. DesiredAccess takes the printer or server
// rights above; later calls on the handle are limited to what was asked for when it was opened.
typedef struct _PRINTER_DEFAULTSW {
  LPWSTR pDatatype;
  LPDEVMODEW pDevMode;
  ACCESS_MASK DesiredAccess;
} PRINTER_DEFAULTSW, *PPRINTER_DEFAULTSW, *LPPRINTER_DEFAULTSW;

typedef struct _DRIVER_INFO_1W {
  LPWSTR pName;
} DRIVER_INFO_1W, *PDRIVER_INFO_1W, *LPDRIVER_INFO_1W;

// The fields match the first six of DRIVER_INFO_3W in type and order, so the level 3 record starts
// with a level 2 one. A new field belongs at neither place, as callers rely on the fixed layout.
typedef struct _DRIVER_INFO_2W {
  DWORD cVersion;
  LPWSTR pName;
  LPWSTR pEnvironment;
  LPWSTR pDriverPath;
  LPWSTR pDataFile;
  LPWSTR pConfigFile;
} DRIVER_INFO_2W, *PDRIVER_INFO_2W, *LPDRIVER_INFO_2W;

typedef struct _DRIVER_INFO_3W {
  DWORD cVersion;
  LPWSTR pName;
  LPWSTR pEnvironment;
  LPWSTR pDriverPath;
  LPWSTR pDataFile;
  LPWSTR pConfigFile;
  LPWSTR pHelpFile;
  // A length taken with a string function stops at the first name, so copying needs a walk to the
  // double zero: the names "a" and "bc" take 2 + 3 + 1 = 6 characters, 12 bytes.
  LPWSTR pDependentFiles;  // file names, each ended by a zero, the list by a second zero
  LPWSTR pMonitorName;
  LPWSTR pDefaultDataType;
} DRIVER_INFO_3W, *PDRIVER_INFO_3W, *LPDRIVER_INFO_3W;

typedef struct _DRIVER_DIRECTORY_1W {
  LPWSTR pDirectory;
} DRIVER_DIRECTORY_1W;

// StartDocPrinterW takes this record as a byte pointer with Level 1, so the compiler does not
// check that the level and the record agree.
typedef struct _DOC_INFO_1W {
  LPWSTR pDocName;
  LPWSTR pOutputFile;
  LPWSTR pDatatype;
} DOC_INFO_1W, *PDOC_INFO_1W, *LPDOC_INFO_1W;

// With 8-byte pointers, JobId is followed by 4 bytes of padding, and the record ends with 4 more
// after Submitted, for 96 bytes in all.
typedef struct _JOB_INFO_1W {
  DWORD JobId;
  LPWSTR pPrinterName;
  LPWSTR pMachineName;
  LPWSTR pUserName;
  LPWSTR pDocument;
  LPWSTR pDatatype;
  LPWSTR pStatus;
  DWORD Status;
  DWORD Priority;
  // This is the place in the queue and changes as other jobs leave it. Keep JobId to find a job
  // again.
  DWORD Position;
  DWORD TotalPages;
  DWORD PagesPrinted;
  SYSTEMTIME Submitted;
} JOB_INFO_1W, *PJOB_INFO_1W, *LPJOB_INFO_1W;

// AddJobW fills this. The caller writes the job's data to the file at Path itself and then passes
// JobId to ScheduleJob, which lets the job print.
typedef struct _ADDJOB_INFO_1W {
  LPWSTR Path;
  DWORD JobId;
} ADDJOB_INFO_1W, *PADDJOB_INFO_1W, *LPADDJOB_INFO_1W;

typedef struct _PORT_INFO_1W {
  LPWSTR pName;
} PORT_INFO_1W, *PPORT_INFO_1W, *LPPORT_INFO_1W;

typedef struct _FORM_INFO_1W {
  DWORD Flags;
  LPWSTR pName;
  // Size and ImageableArea are in thousandths of a millimetre: an A4 form is 210000 by 297000.
  SIZEL Size;
  RECTL ImageableArea;
} FORM_INFO_1W, *PFORM_INFO_1W, *LPFORM_INFO_1W;

// The names without W are aliases of the wide records and not separate narrow ones, in line with
// TCHAR being WCHAR here.
typedef PRINTER_INFO_1W PRINTER_INFO_1;
typedef PRINTER_INFO_2W PRINTER_INFO_2;
typedef PRINTER_INFO_4W PRINTER_INFO_4;
typedef PRINTER_DEFAULTSW PRINTER_DEFAULTS;
typedef DRIVER_INFO_2W DRIVER_INFO_2;
typedef DRIVER_INFO_3W DRIVER_INFO_3;
typedef DOC_INFO_1W DOC_INFO_1;
typedef JOB_INFO_1W JOB_INFO_1;
typedef PORT_INFO_1W PORT_INFO_1;
typedef FORM_INFO_1W FORM_INFO_1;

#ifdef __cplusplus
extern "C" {
#endif

// Printers.
WINSPOOLAPI BOOL WINAPI OpenPrinterW(LPWSTR pPrinterName, LPHANDLE phPrinter,
                                     LPPRINTER_DEFAULTSW pDefault);
// Each handle from OpenPrinterW or AddPrinterW is to be closed here once, also after
// DeletePrinter.
WINSPOOLAPI BOOL WINAPI ClosePrinter(HANDLE hPrinter);
WINSPOOLAPI BOOL WINAPI ResetPrinterW(HANDLE hPrinter, LPPRINTER_DEFAULTSW pDefault);
// The result is a printer handle and not a BOOL; it is null on failure, and otherwise the caller
// must close it.
WINSPOOLAPI HANDLE WINAPI AddPrinterW(LPWSTR pName, DWORD Level, LPBYTE pPrinter);
WINSPOOLAPI BOOL WINAPI DeletePrinter(HANDLE hPrinter);
// Level picks the record type that pPrinter is filled with. Strings make the size variable, so
// callers ask with a small buffer, allocate pcbNeeded bytes and ask again; the second call can
// still fail if the printer changed in between.
WINSPOOLAPI BOOL WINAPI GetPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD cbBuf,
                                    LPDWORD pcbNeeded);
WINSPOOLAPI BOOL WINAPI SetPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD Command);
// pcReturned counts the records at the start of the buffer. Do not derive it from pcbNeeded, which
// also includes the strings packed behind them.
WINSPOOLAPI BOOL WINAPI EnumPrintersW(DWORD Flags, LPWSTR Name, DWORD Level, LPBYTE pPrinterEnum,
                                      DWORD cbBuf, LPDWORD pcbNeeded, LPDWORD pcReturned);
// The result is a set of PRINTER_CHANGE_ bits and not a BOOL; zero means failure.
WINSPOOLAPI DWORD WINAPI WaitForPrinterChange(HANDLE hPrinter, DWORD Flags);

// The printer's property sheets, through its interface DLL: the document settings (a DEVMODE in
// and out, with or without the sheet, by fMode), the same sheet for pdmInput's settings alone
// (1 for OK, 0 otherwise), and the printer's own settings.
WINSPOOLAPI LONG WINAPI DocumentPropertiesW(HWND hWnd, HANDLE hPrinter, LPWSTR pDeviceName,
                                            PDEVMODEW pDevModeOutput, PDEVMODEW pDevModeInput,
                                            DWORD fMode);
WINSPOOLAPI LONG WINAPI AdvancedDocumentPropertiesW(HWND hWnd, HANDLE hPrinter, LPWSTR pDeviceName,
                                                    PDEVMODEW pDevModeOutput,
                                                    PDEVMODEW pDevModeInput);
WINSPOOLAPI BOOL WINAPI PrinterProperties(HWND hWnd, HANDLE hPrinter);

// Drivers.
WINSPOOLAPI BOOL WINAPI AddPrinterDriverW(LPWSTR pName, DWORD Level, LPBYTE pDriverInfo);
// pcbNeeded covers the record and its strings, as with GetPrinterW, so sizeof the record is too
// small a buffer.
WINSPOOLAPI BOOL WINAPI GetPrinterDriverW(HANDLE hPrinter, LPWSTR pEnvironment, DWORD Level,
                                          LPBYTE pDriverInfo, DWORD cbBuf, LPDWORD pcbNeeded);
WINSPOOLAPI BOOL WINAPI EnumPrinterDriversW(LPWSTR pName, LPWSTR pEnvironment, DWORD Level,
                                            LPBYTE pDriverInfo, DWORD cbBuf, LPDWORD pcbNeeded,
                                            LPDWORD pcReturned);
WINSPOOLAPI BOOL WINAPI GetPrinterDriverDirectoryW(LPWSTR pName, LPWSTR pEnvironment, DWORD Level,
                                                   LPBYTE pDriverDirectory, DWORD cbBuf,
                                                   LPDWORD pcbNeeded);

// Printer data: these return their error and leave the last error alone.
WINSPOOLAPI DWORD WINAPI GetPrinterDataW(HANDLE hPrinter, LPWSTR pValueName, LPDWORD pType,
                                         LPBYTE pData, DWORD nSize, LPDWORD pcbNeeded);
WINSPOOLAPI DWORD WINAPI SetPrinterDataW(HANDLE hPrinter, LPWSTR pValueName, DWORD Type,
                                         LPBYTE pData, DWORD cbData);
WINSPOOLAPI DWORD WINAPI DeletePrinterDataW(HANDLE hPrinter, LPWSTR pValueName);
// cbValueName and cbData are both in bytes, while RegEnumValueW counts the name in characters. A
// buffer of 64 WCHARs is 128 here.
WINSPOOLAPI DWORD WINAPI EnumPrinterDataW(HANDLE hPrinter, DWORD dwIndex, LPWSTR pValueName,
                                          DWORD cbValueName, LPDWORD pcbValueName, LPDWORD pType,
                                          LPBYTE pData, DWORD cbData, LPDWORD pcbData);
// The Ex calls name a key as well as a value, and take both names as const, while the calls
// without Ex take a writable LPWSTR.
WINSPOOLAPI DWORD WINAPI GetPrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPCWSTR pValueName,
                                           LPDWORD pType, LPBYTE pData, DWORD nSize,
                                           LPDWORD pcbNeeded);
WINSPOOLAPI DWORD WINAPI SetPrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPCWSTR pValueName,
                                           DWORD Type, LPBYTE pData, DWORD cbData);

// Ports.
WINSPOOLAPI BOOL WINAPI AddPortW(LPWSTR pName, HWND hWnd, LPWSTR pMonitorName);
WINSPOOLAPI BOOL WINAPI EnumPortsW(LPWSTR pName, DWORD Level, LPBYTE pPort, DWORD cbBuf,
                                   LPDWORD pcbNeeded, LPDWORD pcReturned);

// Jobs.
WINSPOOLAPI DWORD WINAPI StartDocPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pDocInfo);
// Pages lie inside a document: StartDocPrinterW, then for each page StartPagePrinter, WritePrinter
// and EndPagePrinter, and at last EndDocPrinter.
WINSPOOLAPI BOOL WINAPI StartPagePrinter(HANDLE hPrinter);
// pcWritten tells how many bytes were taken; it can be lower than cbBuf, so compare the two and
// not just the BOOL.
WINSPOOLAPI BOOL WINAPI WritePrinter(HANDLE hPrinter, LPVOID pBuf, DWORD cbBuf, LPDWORD pcWritten);
WINSPOOLAPI BOOL WINAPI EndPagePrinter(HANDLE hPrinter);
WINSPOOLAPI BOOL WINAPI EndDocPrinter(HANDLE hPrinter);
// This drops the current document, where EndDocPrinter would let what was written so far be
// printed.
WINSPOOLAPI BOOL WINAPI AbortPrinter(HANDLE hPrinter);
WINSPOOLAPI BOOL WINAPI ReadPrinter(HANDLE hPrinter, LPVOID pBuf, DWORD cbBuf,
                                    LPDWORD pNoBytesRead);
// The job does not print until ScheduleJob is called with the id this gives, after the caller has
// written and closed the file.
WINSPOOLAPI BOOL WINAPI AddJobW(HANDLE hPrinter, DWORD Level, LPBYTE pData, DWORD cbBuf,
                                LPDWORD pcbNeeded);
WINSPOOLAPI BOOL WINAPI ScheduleJob(HANDLE hPrinter, DWORD JobId);
// FirstJob is a position in the queue counted from zero, not a job id, and NoJobs limits how many
// are looked at.
WINSPOOLAPI BOOL WINAPI EnumJobsW(HANDLE hPrinter, DWORD FirstJob, DWORD NoJobs, DWORD Level,
                                  LPBYTE pJob, DWORD cbBuf, LPDWORD pcbNeeded, LPDWORD pcReturned);
WINSPOOLAPI BOOL WINAPI GetJobW(HANDLE hPrinter, DWORD JobId, DWORD Level, LPBYTE pJob, DWORD cbBuf,
                                LPDWORD pcbNeeded);
// Command takes one JOB_CONTROL_ number, and Level says which record pJob is read as.
WINSPOOLAPI BOOL WINAPI SetJobW(HANDLE hPrinter, DWORD JobId, DWORD Level, LPBYTE pJob,
                                DWORD Command);

// Forms.
WINSPOOLAPI BOOL WINAPI AddFormW(HANDLE hPrinter, DWORD Level, LPBYTE pForm);
WINSPOOLAPI BOOL WINAPI DeleteFormW(HANDLE hPrinter, LPWSTR pFormName);
WINSPOOLAPI BOOL WINAPI GetFormW(HANDLE hPrinter, LPWSTR pFormName, DWORD Level, LPBYTE pForm,
                                 DWORD cbBuf, LPDWORD pcbNeeded);
WINSPOOLAPI BOOL WINAPI SetFormW(HANDLE hPrinter, LPWSTR pFormName, DWORD Level, LPBYTE pForm);
WINSPOOLAPI BOOL WINAPI EnumFormsW(HANDLE hPrinter, DWORD Level, LPBYTE pForm, DWORD cbBuf,
                                   LPDWORD pcbNeeded, LPDWORD pcReturned);

#ifdef __cplusplus
}
#endif
#endif  // RC_INVOKED

// These are macros without scope: after this header they rename every matching identifier, class
// members included. A method called GetJob or AddPort becomes GetJobW or AddPortW, and files that
// do and do not include the header then disagree on its name.
#define OpenPrinter OpenPrinterW
#define ResetPrinter ResetPrinterW
#define AddPrinter AddPrinterW
#define GetPrinter GetPrinterW
#define SetPrinter SetPrinterW
#define EnumPrinters EnumPrintersW
#define DocumentProperties DocumentPropertiesW
#define AdvancedDocumentProperties AdvancedDocumentPropertiesW
#define AddPrinterDriver AddPrinterDriverW
#define GetPrinterDriver GetPrinterDriverW
#define EnumPrinterDrivers EnumPrinterDriversW
#define GetPrinterDriverDirectory GetPrinterDriverDirectoryW
#define GetPrinterData GetPrinterDataW
#define SetPrinterData SetPrinterDataW
#define DeletePrinterData DeletePrinterDataW
#define EnumPrinterData EnumPrinterDataW
#define GetPrinterDataEx GetPrinterDataExW
#define SetPrinterDataEx SetPrinterDataExW
#define AddPort AddPortW
#define EnumPorts EnumPortsW
#define StartDocPrinter StartDocPrinterW
#define AddJob AddJobW
#define EnumJobs EnumJobsW
#define GetJob GetJobW
#define SetJob SetJobW
#define AddForm AddFormW
#define DeleteForm DeleteFormW
#define GetForm GetFormW
#define SetForm SetFormW
#define EnumForms EnumFormsW

#endif
