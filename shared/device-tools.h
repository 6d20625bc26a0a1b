// What VelmarU and the outside device tools of the driver package agree on, in this build's
// pointer width: the printer configuration module (Halvapi), the remote communication module
// (Yarcomsv), the printer information module (VelmarPI) with its information record, and the
// device discovery module (Tursapi) with its device information and tray list. The job-control
// module has its own header (shared/job-control.h); the bidirectional program is a process that
// VelmarU meets only through its window and its registry values.
#ifndef VELMAR_SHARED_DEVICE_TOOLS_H
#define VELMAR_SHARED_DEVICE_TOOLS_H

#include <windows.h>

#include <cstddef>

// ---- The printer information module ----

inline constexpr char16_t kPrinterInfoModuleName[] = u"VelmarPI.DLL";

// One tray as the printer reports it: 64 bytes, the media code at byte 40 (-1 when the printer
// does not know it); the rest is the module's.
struct PrinterTrayRecord {
  BYTE reserved0[40];
  LONG mediaCode;
  BYTE reserved44[20];
};
static_assert(sizeof(PrinterTrayRecord) == 64);
static_assert(offsetof(PrinterTrayRecord, mediaCode) == 40);

// The information record: 2,656 bytes that the module fills. From byte 0 the printer's trays,
// indexed by the printer tray index of the page lists' tray table; the manufacturer's and the
// model's names are ANSI text of at most 32 bytes at 2592 and 2624.
constexpr DWORD kPrinterInfoRecordSize = 2656;
constexpr int kPrinterInfoTrayCount = 40;
constexpr DWORD kPrinterInfoNameBytes = 32;
struct PrinterInfoRecord {
  PrinterTrayRecord trays[kPrinterInfoTrayCount];
  BYTE reserved2560[32];
  char manufacturer[kPrinterInfoNameBytes];
  char model[kPrinterInfoNameBytes];
};
static_assert(sizeof(PrinterInfoRecord) == kPrinterInfoRecordSize);
static_assert(offsetof(PrinterInfoRecord, manufacturer) == 2592);
static_assert(offsetof(PrinterInfoRecord, model) == 2624);

// "PrtInfo_GetDLLVersion": 0 when it gave the version.
using PrtInfoGetDllVersion = LONG(WINAPI*)(LONG* major, LONG* minor, LONG* build);
// "PrtInfo_GetFromDevInfo2" and "PrtInfo_GetFromDevInfo3": 0 when the record was filled.
using PrtInfoGetFromDevInfo = LONG(WINAPI*)(PrinterInfoRecord* record, LPCSTR printerName);

// The version the driver works with: 0.3, any build.
constexpr LONG kPrinterInfoMajorVersion = 0;
constexpr LONG kPrinterInfoMinorVersion = 3;

// ---- The printer configuration module ----

inline constexpr char16_t kPrinterConfigModuleName[] = u"Halvapi.dll";
// "QuenlorMetaSetPrinterConfig" (printer name, 1, connection flag: 1 for an added connection).
using QuenlorMetaSetPrinterConfig = LONG(WINAPI*)(LPCWSTR printerName, DWORD mode,
                                                  DWORD connection);

// ---- The remote communication module ----

inline constexpr char16_t kRemoteModuleName[] = u"Yarcomsv.dll";

// The server types the copy of a print server's settings takes.
constexpr DWORD kRemoteServerType17 = 17;
constexpr DWORD kRemoteServerType18 = 18;
// Characters of each name buffer of "QMGetServerType".
constexpr DWORD kRemoteNameChars = 521;

// "QMClientOSType"'s record: 276 bytes, its size in the first field; the module leaves 2 in the
// fifth field for a client it serves.
struct RemoteClientOsRecord {
  DWORD size;
  DWORD reserved1[3];
  DWORD clientKind;
  BYTE reserved20[256];
};
static_assert(sizeof(RemoteClientOsRecord) == 276);
static_assert(offsetof(RemoteClientOsRecord, clientKind) == 16);
constexpr DWORD kRemoteClientServed = 2;

// The token "QMRevertToPrinterSelf" gives (null: none) and "QMImpersonatePrinterClient" takes.
using QMRevertToPrinterSelf = HANDLE(WINAPI*)(int event);
using QMImpersonatePrinterClient = BOOL(WINAPI*)(HANDLE token, int event);
// The server type of the printer's print server, its name in `serverName`.
using QMGetServerType = DWORD(WINAPI*)(LPCWSTR printerName, DWORD serverChars, DWORD secondChars,
                                       LPWSTR serverName, LPWSTR secondName);
// 0 when connected.
using QMPrintConfigConnectEx = LONG(WINAPI*)(DWORD serverType, LPCWSTR secondName,
                                             HANDLE* connection);
using QMClientOSType = LONG(WINAPI*)(HANDLE connection, DWORD serverType,
                                     RemoteClientOsRecord* record);
using QMSaveInformationClear = LONG(WINAPI*)(LPCWSTR printerName, DWORD serverType);
// The size of a printer-data value on the server; 0 when it gave it.
using QMGetPrinterDataSize = LONG(WINAPI*)(HANDLE connection, LPCSTR serverName, LPCSTR keyName,
                                           LPCSTR valueName, DWORD* size);
// A printer-data value of the server into `buffer` of `size` bytes; 0 when it was read whole.
using QMGetPrinterData = LONG(WINAPI*)(HANDLE connection, LPCSTR serverName, LPCSTR keyName,
                                       LPCSTR valueName, BYTE* buffer, DWORD size);
using QMPrintConfigDisConnect = LONG(WINAPI*)(HANDLE connection);

// ---- The device discovery module ----

inline constexpr char16_t kDeviceDiscoveryModuleName[] = u"Tursapi.dll";

// One input tray of the device: its name, the paper's two dimensions in millimetres and a flag
// word (0x100: a custom size). In the 32-bit layout the name pointer is at 0, the dimensions at
// 20 and 24 and the flags at 48; in the 64-bit layout the pointer takes 8 bytes and everything
// after it moves on by 4: the dimensions at 24 and 28, the flags at 52.
struct DeviceTrayRecord {
  const char* name;
  BYTE reserved[16];
  DWORD width;
  DWORD height;
  BYTE reserved2[20];
  DWORD flags;
  DWORD reserved3[3];
};
static_assert(offsetof(DeviceTrayRecord, width) == (sizeof(void*) == 4 ? 20 : 24));
static_assert(offsetof(DeviceTrayRecord, height) == (sizeof(void*) == 4 ? 24 : 28));
static_assert(offsetof(DeviceTrayRecord, flags) == (sizeof(void*) == 4 ? 48 : 52));
constexpr DWORD kDeviceTrayCustomSize = 0x100;

// The tray list: a 16-bit count and, at byte 4 (8 in the 64-bit layout), the array of that many
// tray pointers.
struct DeviceTrayList {
  WORD count;
  WORD reserved;
  DeviceTrayRecord** trays;
};
static_assert(offsetof(DeviceTrayList, trays) == (sizeof(void*) == 4 ? 4 : 8));

// The device information "PMDevGetInfo" gives: the tray list in its second 32-bit field (at byte
// 8 in the 64-bit layout).
struct DeviceInformation {
  DWORD kind;
  DeviceTrayList* trayList;
};
static_assert(offsetof(DeviceInformation, trayList) == (sizeof(void*) == 4 ? 4 : 8));

// The category asked for, and the information level.
constexpr DWORD kDeviceCategoryTrays = 71;
constexpr DWORD kDeviceInformationLevel = 2;
constexpr DWORD kDeviceAddressBytes = 64;

// 0 = success for every entry.
using PMGetWinPrnAddr = LONG(WINAPI*)(LPCSTR printerName, DWORD reserved, DWORD addressBytes,
                                      char* address, DWORD flags);
using PMDevOpen = LONG(WINAPI*)(const char* address, LONG port, DWORD flags, HANDLE* device);
using PMDevGetCategory = LONG(WINAPI*)(HANDLE device, DWORD reserved, DWORD flags, DWORD* category);
using PMDevGetInfo = LONG(WINAPI*)(HANDLE device, DWORD category, DWORD reserved, DWORD level,
                                   DWORD flags, DWORD options, DeviceInformation** information);
using PMDevFreeInfo = LONG(WINAPI*)(DeviceInformation* information, DWORD level, DWORD flags);
using PMDevClose = LONG(WINAPI*)(HANDLE device, DWORD flags);

// ---- The bidirectional communication program ----

inline constexpr char16_t kBidiProgramName[] = u"QuorinX";
inline constexpr char16_t kBidiWindowClass[] = u"SC/QCP Bi-di Module";
// Its window's title: the printer's name and this.
inline constexpr char16_t kBidiWindowTitleSuffix[] = u" bidi";
// Asks a running program to collect the printer's configuration again.
constexpr UINT kBidiCollectMessage = WM_USER + 1;
// Under the printer's key in the machine's printers, what it writes (REG_DWORD each).
inline constexpr char16_t kBidiResultsSubkey[] = u"PrinterDriverData\\Local";
inline constexpr char16_t kBidiCollectingValue[] = u"InCreateWindow";
inline constexpr char16_t kBidiOptionInputValue[] = u"Option Input";
inline constexpr char16_t kBidiOptionOutputValue[] = u"Option Output";
inline constexpr char16_t kBidiOptionOthersValue[] = u"Option Others";
inline constexpr char16_t kBidiAdditionalMemoryValue[] = u"Additional Memory";

#endif
