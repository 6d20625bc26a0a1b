// DrvConvertDevMode and its worker, the printer-initialisation step of the first default request,
// and DevQueryPrintEx.
#include "settings/convert-devmode.h"

#include <winspool.h>

#include <cstring>
#include <type_traits>

#include "settings/instance.h"
#include "settings/model/model-data.h"
#include "settings/settings.h"
#include "shared/add-on.h"
#include "shared/complete-devmode.h"

static_assert(std::is_same_v<decltype(&DrvConvertDevMode), PFN_DrvConvertDevMode>);
static_assert(std::is_same_v<decltype(&DevQueryPrintEx), PFN_DevQueryPrintEx>);

namespace {

bool IsKnownMode(DWORD mode) {
  return mode == CDM_CONVERT || mode == CDM_CONVERT351 || mode == CDM_DRIVER_DEFAULT;
}

HANDLE OpenPrinterByName(LPCWSTR printerName, ACCESS_MASK access) {
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, access};
  HANDLE printer = nullptr;
  return OpenPrinterW(const_cast<LPWSTR>(printerName), &printer, &defaults) ? printer : nullptr;
}

// Fills the working record as the printer has it: the instance's defaults, the stored printer
// part and the printer's own DEVMODE when it is this driver's. The printer is closed again, so
// the record names no printer. FALSE (the last error set) when the printer does not open.
bool ReadPrinterIntoRecord(DriverInstance* instance, LPCWSTR printerName, CompleteDevmode* record) {
  HANDLE printer = OpenPrinterByName(printerName, PRINTER_ACCESS_USE);
  if (!printer) return false;
  AttachedPrinterUI()->readPrinterSettings(instance, printer, record);
  ClosePrinter(printer);
  RuntimePartOf(instance, record)->hPrinter = 0;
  return true;
}

// The given DEVMODE over the record. The merge sets the public fields; the private fields are
// derived from them before the consistency pass writes the public fields back from the private
// ones, so that the caller's settings survive the pass.
void MergeIncoming(DriverInstance* instance, CompleteDevmode* record, const DEVMODEW* devmodeIn) {
  if (!devmodeIn) return;
  if (instance->mergeDevmode) instance->mergeDevmode(instance, record, devmodeIn);
  if (instance->initModelSettings) instance->initModelSettings(instance, record);
  if (instance->validateModelSettings) instance->validateModelSettings(instance, record);
}

// Copies the record's DEVMODE region into the caller's DEVMODE when `byteCount` holds it whole;
// a smaller buffer (at least the public DEVMODE) gets the public DEVMODE alone, which then says
// it has no private part.
void CopyOut(const DriverInstance* instance, const CompleteDevmode* record, DEVMODEW* devmodeOut,
             LONG byteCount) {
  size_t regionSize = instance->devmodeSize;
  if (static_cast<size_t>(byteCount) >= regionSize) {
    memcpy(devmodeOut, record, regionSize);
    return;
  }
  memcpy(devmodeOut, record, kPublicDevmodeSize);
  devmodeOut->dmDriverExtra = 0;
}

// A private copy of the instance for one default request: the header and core-module records as
// the instance has them, with a default record of its own that holds the printer's stored
// defaults over the instance's. The cached instance's default record is never written, so
// requests for several printers at once do not see each other's defaults. Null when the block
// cannot be allocated.
DriverInstance* NewInstanceWithStoredDefaults(DriverInstance* instance, LPCWSTR printerName) {
  size_t recordsSize = instance->coreModuleCount * sizeof(CoreModuleRecord);
  size_t headerSize = sizeof(DriverInstance) + recordsSize;
  auto* copy =
      static_cast<DriverInstance*>(GlobalAlloc(GMEM_FIXED, headerSize + instance->completeSize));
  if (!copy) return nullptr;
  memcpy(copy, instance, headerSize);
  copy->defaultSettings =
      reinterpret_cast<CompleteDevmode*>(reinterpret_cast<BYTE*>(copy) + headerSize);
  memcpy(copy->defaultSettings, instance->defaultSettings, instance->completeSize);
  LoadPrinterDefaultSettings(instance, printerName, copy->defaultSettings);
  return copy;
}

// The printer's "EDSPrinterInit" flags; false when the value cannot be read as 4 bytes.
bool ReadPrinterInitFlags(LPCWSTR printerName, DWORD* flags) {
  HANDLE printer = OpenPrinterByName(printerName, PRINTER_READ);
  if (!printer) return false;
  DWORD type = 0, needed = 0, value = 0;
  DWORD error = GetPrinterDataW(printer, const_cast<LPWSTR>(kPrinterInitValue), &type,
                                reinterpret_cast<LPBYTE>(&value), sizeof value, &needed);
  ClosePrinter(printer);
  if (error != ERROR_SUCCESS || needed != sizeof value) return false;
  *flags = value;
  return true;
}

void WritePrinterInitFlags(LPCWSTR printerName, DWORD flags) {
  HANDLE printer = OpenPrinterByName(printerName, PRINTER_ALL_ACCESS);
  if (!printer) return;
  SetPrinterDataW(printer, const_cast<LPWSTR>(kPrinterInitValue), REG_DWORD,
                  reinterpret_cast<LPBYTE>(&flags), sizeof flags);
  ClosePrinter(printer);
}

// Whether the file opens for reading and holds at least one byte.
bool IsFilePresent(LPCWSTR path) {
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD high = 0;
  DWORD low = GetFileSize(file, &high);
  CloseHandle(file);
  return low != INVALID_FILE_SIZE && (low != 0 || high != 0);
}

// Marks the file as processed: creation, last-access and last-write time 2000-01-01 00:00:00.
// A file that does not open for writing keeps its times.
void StampProcessedFile(LPCWSTR path) {
  SYSTEMTIME stamp = {};
  stamp.wYear = 2000;
  stamp.wMonth = 1;
  stamp.wDay = 1;
  FILETIME time;
  if (!SystemTimeToFileTime(&stamp, &time)) return;
  HANDLE file = CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  SetFileTime(file, &time, &time, &time);
  CloseHandle(file);
}

LPCWSTR PrinterInitFileName(const DriverInstance* instance) {
  return ModuleFileName(instance->descriptor, kPrinterInitFileRow);
}

}  // namespace

LONG GetFullDevmodeSize() {
  const ModelDescriptor* descriptor = kModelTable[0].descriptor;
  LONG size = static_cast<LONG>(descriptor->devmodeSize);
  int rows[kMaxCoreModuleRecords];
  int count = ListCoreModuleRows(descriptor->moduleFiles,
                                 static_cast<int>(descriptor->moduleFileCount), ModuleMode::User,
                                 rows, kMaxCoreModuleRecords);
  if (count > kMaxCoreModuleRecords) count = kMaxCoreModuleRecords;
  for (int i = 0; i < count; ++i) {
    if (rows[i] < 0) continue;
    HMODULE module = LoadSiblingModule(descriptor->moduleFiles[rows[i]].name);
    if (!module) continue;
    auto getFuncTable = reinterpret_cast<GetFuncTableEntry>(
        reinterpret_cast<void (*)()>(GetProcAddress(module, "GetFuncTable")));
    const AddOnFuncTable* addOn = getFuncTable ? getFuncTable() : nullptr;
    if (addOn && addOn->kind == kAddOnFuncTableKind)
      size += static_cast<LONG>(addOn->cbDevmodePart);
    FreeLibrary(module);
  }
  return size;
}

BOOL ConvertSettings(DriverInstance* instance, LPCWSTR printerName, const DEVMODEW* devmodeIn,
                     DEVMODEW* devmodeOut, LONG* byteCount, DWORD mode) {
  if (!instance || !byteCount || !IsKnownMode(mode)) return FALSE;
  auto* record = static_cast<CompleteDevmode*>(GlobalAlloc(GPTR, instance->completeSize));
  if (!record) return FALSE;
  const LONG devmodeSize = static_cast<LONG>(instance->devmodeSize);
  const bool fits = mode == CDM_DRIVER_DEFAULT
                        ? *byteCount >= devmodeSize
                        : devmodeOut && *byteCount >= static_cast<LONG>(kPublicDevmodeSize);
  // CDM_CONVERT reads the printer before it checks the buffer, the other modes after.
  const bool readFirst = mode == CDM_CONVERT;
  const bool read = readFirst && ReadPrinterIntoRecord(instance, printerName, record);
  BOOL result = FALSE;
  if (readFirst && !read) {
    // The printer did not open; its error stands.
  } else if (!fits && mode == CDM_CONVERT) {
    SetLastError(ERROR_INVALID_PARAMETER);
  } else if (!fits) {
    *byteCount = devmodeSize;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
  } else if (read || ReadPrinterIntoRecord(instance, printerName, record)) {
    MergeIncoming(instance, record, devmodeIn);
    if (devmodeOut) CopyOut(instance, record, devmodeOut, *byteCount);
    result = TRUE;
  }
  GlobalFree(record);
  return result;
}

BOOL BuildPrinterInitFilePath(LPCWSTR directory, LPCWSTR fileName, LPWSTR path) {
  path[0] = 0;
  if (!directory || !fileName) return FALSE;
  int directoryLength = lstrlenW(directory);
  int nameLength = lstrlenW(fileName);
  if (directoryLength + nameLength >= MAX_PATH) return FALSE;
  memcpy(path, directory, directoryLength * sizeof(WCHAR));
  memcpy(path + directoryLength, fileName, (nameLength + 1) * sizeof(WCHAR));
  return TRUE;
}

LONG ApplyPrinterInitFile(DriverInstance* instance, LPCWSTR printerName, int requestKind) {
  DWORD bit = requestKind == kDefaultRequest ? kPrinterInitByDefaultRequest
                                             : kPrinterInitByOtherRequest;
  DWORD flags = 0;
  if (ReadPrinterInitFlags(printerName, &flags) && (flags & bit)) return 0;
  flags |= bit;

  // A path that does not fit counts as no file: it is never cut short to another file's name.
  WCHAR directory[kDriverDirectoryChars];
  WCHAR path[MAX_PATH];
  bool hasPath = GetDriverDirectory(directory) &&
                 BuildPrinterInitFilePath(directory, PrinterInitFileName(instance), path);
  if (!hasPath) path[0] = 0;
  BOOL present = hasPath && IsFilePresent(path);
  LONG result = AttachedPrinterUI()->importHandOffSettings(instance, path, present, printerName);
  WritePrinterInitFlags(printerName, flags);
  if (hasPath) StampProcessedFile(path);
  return result;
}

BOOL WINAPI DrvConvertDevMode(LPWSTR pPrinterName, PDEVMODEW pdmIn, PDEVMODEW pdmOut,
                              PLONG pcbNeeded, DWORD fMode) {
  if (!IsKnownMode(fMode)) return FALSE;
  if (!pcbNeeded) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (fMode == CDM_DRIVER_DEFAULT && *pcbNeeded == 0) {
    *pcbNeeded = GetFullDevmodeSize();
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  if (!pPrinterName) return FALSE;
  DriverInstance* instance = GetDriverInstance(pPrinterName, nullptr, nullptr);
  if (!instance) return FALSE;
  if (fMode != CDM_DRIVER_DEFAULT)
    return ConvertSettings(instance, pPrinterName, pdmIn, pdmOut, pcbNeeded, fMode);

  // The initialisation step may change the cached default record; the request itself works on
  // a private copy with the printer's stored defaults (the cached record when none can be made).
  ApplyPrinterInitFile(instance, pPrinterName, kDefaultRequest);
  DriverInstance* working = NewInstanceWithStoredDefaults(instance, pPrinterName);
  BOOL result =
      ConvertSettings(working ? working : instance, pPrinterName, pdmIn, pdmOut, pcbNeeded, fMode);
  if (working) GlobalFree(working);
  return result;
}

BOOL WINAPI DevQueryPrintEx(PDEVQUERYPRINT_INFO pDQPInfo) {
  if (!pDQPInfo || !pDQPInfo->pDevMode) return FALSE;
  return GetDriverInstance(nullptr, pDQPInfo->pDevMode, pDQPInfo->hPrinter) != nullptr;
}
