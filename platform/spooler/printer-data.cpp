// Printer data: the values of the printer's PrinterDriverData key (and of its subkeys for the Ex
// calls). The calls return their error and leave the last error alone. A value's needed size is
// its stored size; a zero-size value exists and reads back with success.
#include <winddi.h>

#include <algorithm>
#include <cstring>

#include "spooler/spooler-private.h"

namespace platform::spooler {
namespace {

// The printer data key of a handle's printer, or of one of its subkeys.
DWORD OpenDataKey(HANDLE hPrinter, LPCWSTR subkey, REGSAM access, bool needsAdminister,
                  RegistryKey* key) {
  // Looked up directly, not through ResolvePrinter, which would set the last error as well.
  auto printer = LookupHandleAs<PrinterHandle>(hPrinter, HandleKind::Printer);
  if (!printer) return ERROR_INVALID_HANDLE;
  DWORD error = ERROR_SUCCESS;
  // The right was fixed when the handle was opened, so a later change of the root's setting does
  // not count here. Passing &error makes MayAdminister write its error there instead of setting
  // the last error.
  if (needsAdminister && !MayAdminister(*printer, &error)) return error;
  // A printer deleted since the handle was opened gets no new keys.
  RegistryKey printerKey;
  if (OpenPrinterKey(printer->name, &printerKey)) return ERROR_INVALID_PRINTER_NAME;
  // The data key is found from the printer's key, open already.
  std::u16string below;
  // A null or empty subkey means the data key itself; a subkey "Tray" gives the data key's path, a
  // backslash and "Tray".
  if (subkey && *subkey) below = std::u16string(kPrinterDataKey) + u"\\" + subkey;
  const char16_t* path = below.empty() ? kPrinterDataKey : below.c_str();
  // Writers create a missing key, so a first value can be set in a new subkey. Readers only open
  // it, so a query leaves no empty key behind.
  return access & KEY_SET_VALUE ? key->Create(printerKey, path)
                                : key->Open(printerKey, path, access);
}

// Asks for type and size first and reads the data only once the buffer is known to fit. A 10-byte
// value with nSize 4 sets *pcbNeeded to 10, returns ERROR_MORE_DATA and leaves pData untouched.
DWORD GetData(HANDLE hPrinter, LPCWSTR subkey, LPCWSTR pValueName, LPDWORD pType, LPBYTE pData,
              DWORD nSize, LPDWORD pcbNeeded) {
  if (!pcbNeeded) return ERROR_INVALID_PARAMETER;
  RegistryKey key;
  if (DWORD error = OpenDataKey(hPrinter, subkey, KEY_QUERY_VALUE, false, &key)) return error;
  // The empty name is the registry key's default value.
  LPCWSTR name = pValueName ? pValueName : u"";
  DWORD type = REG_NONE;
  DWORD size = 0;
  if (LSTATUS result = RegQueryValueExW(key.get(), name, nullptr, &type, nullptr, &size))
    return result;
  *pcbNeeded = size;
  if (pType) *pType = type;
  // Tested before pData, so a size query with a null buffer and nSize 0 gets ERROR_MORE_DATA, not
  // ERROR_INVALID_PARAMETER.
  if (size > nSize) return ERROR_MORE_DATA;
  if (size) {
    if (!pData) return ERROR_INVALID_PARAMETER;
    // Here size goes in as the buffer's capacity. It is at most nSize, so a value that grew since
    // the first query fails with ERROR_MORE_DATA instead of running past the buffer.
    return RegQueryValueExW(key.get(), name, nullptr, nullptr, pData, &size);
  }
  return ERROR_SUCCESS;
}

DWORD SetData(HANDLE hPrinter, LPCWSTR subkey, LPCWSTR pValueName, DWORD Type, LPBYTE pData,
              DWORD cbData) {
  // Null data with a zero size is allowed and stores an empty value.
  if (!pData && cbData) return ERROR_INVALID_PARAMETER;
  RegistryKey key;
  if (DWORD error = OpenDataKey(hPrinter, subkey, KEY_SET_VALUE, true, &key)) return error;
  return RegSetValueExW(key.get(), pValueName ? pValueName : u"", 0, Type, pData, cbData);
}

}  // namespace
}  // namespace platform::spooler

using namespace platform::spooler;

extern "C" DWORD WINAPI GetPrinterDataW(HANDLE hPrinter, LPWSTR pValueName, LPDWORD pType,
                                        LPBYTE pData, DWORD nSize, LPDWORD pcbNeeded) {
  return GetData(hPrinter, nullptr, pValueName, pType, pData, nSize, pcbNeeded);
}

extern "C" DWORD WINAPI GetPrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPCWSTR pValueName,
                                          LPDWORD pType, LPBYTE pData, DWORD nSize,
                                          LPDWORD pcbNeeded) {
  return GetData(hPrinter, pKeyName, pValueName, pType, pData, nSize, pcbNeeded);
}

extern "C" DWORD WINAPI SetPrinterDataW(HANDLE hPrinter, LPWSTR pValueName, DWORD Type,
                                        LPBYTE pData, DWORD cbData) {
  return SetData(hPrinter, nullptr, pValueName, Type, pData, cbData);
}

extern "C" DWORD WINAPI SetPrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPCWSTR pValueName,
                                          DWORD Type, LPBYTE pData, DWORD cbData) {
  return SetData(hPrinter, pKeyName, pValueName, Type, pData, cbData);
}

// Deleting opens the key as a writer does, so it needs a handle with the administer right.
extern "C" DWORD WINAPI DeletePrinterDataW(HANDLE hPrinter, LPWSTR pValueName) {
  RegistryKey key;
  if (DWORD error = OpenDataKey(hPrinter, nullptr, KEY_SET_VALUE, true, &key)) return error;
  return RegDeleteValueW(key.get(), pValueName ? pValueName : u"");
}

// Callers step dwIndex up from 0 until ERROR_NO_MORE_ITEMS. All sizes are in bytes, while the
// registry counts names in characters, hence the conversions below.
extern "C" DWORD WINAPI EnumPrinterDataW(HANDLE hPrinter, DWORD dwIndex, LPWSTR pValueName,
                                         DWORD cbValueName, LPDWORD pcbValueName, LPDWORD pType,
                                         LPBYTE pData, DWORD cbData, LPDWORD pcbData) {
  if (!pcbValueName || !pcbData) return ERROR_INVALID_PARAMETER;
  RegistryKey key;
  if (DWORD error = OpenDataKey(hPrinter, nullptr, KEY_QUERY_VALUE, false, &key)) return error;
  // Both sizes zero asks for the buffers that any value fits: the longest name with its
  // terminator, in bytes, and the largest data.
  if (cbValueName == 0 && cbData == 0) {
    DWORD values = 0, longestName = 0, largestData = 0;
    LSTATUS result = RegQueryInfoKeyW(key.get(), nullptr, nullptr, nullptr, nullptr, nullptr,
                                      nullptr, &values, &longestName, &largestData, nullptr,
                                      nullptr);
    if (result) return result;
    // With no values there is no size to report, and both outputs stay as they were.
    if (!values) return ERROR_NO_MORE_ITEMS;
    *pcbValueName = (longestName + 1) * sizeof(WCHAR);
    *pcbData = largestData;
    return ERROR_SUCCESS;
  }
  // Room for 16383 characters and a terminator, 32 KB of stack.
  WCHAR name[16384];
  DWORD nameLength = sizeof name / sizeof name[0];
  DWORD type = REG_NONE;
  DWORD size = 0;
  // Fetches only name, type and size; the data is read by name below, after the caller's buffers
  // have been checked. On return nameLength excludes the terminator.
  LSTATUS result =
      RegEnumValueW(key.get(), dwIndex, name, &nameLength, nullptr, &type, nullptr, &size);
  if (result) return result;
  *pcbValueName = (nameLength + 1) * sizeof(WCHAR);
  *pcbData = size;
  if (pType) *pType = type;
  // Both needed sizes are out by now. The name "Tray" needs (4 + 1) * 2 = 10 bytes, so a
  // cbValueName of 8 ends here with 10 reported and nothing copied.
  if (*pcbValueName > cbValueName || size > cbData) return ERROR_MORE_DATA;
  if (!pValueName || (size && !pData)) return ERROR_INVALID_PARAMETER;
  memcpy(pValueName, name, *pcbValueName);
  // A copy of the capacity, so that the read does not overwrite the size already reported in
  // *pcbData.
  DWORD read = cbData;
  return size ? RegQueryValueExW(key.get(), name, nullptr, nullptr, pData, &read) : ERROR_SUCCESS;
}

extern "C" DWORD APIENTRY EngGetPrinterData(HANDLE hPrinter, LPWSTR pValueName, LPDWORD pType,
                                            LPBYTE pData, DWORD cbBuf, LPDWORD pcbNeeded) {
  return GetPrinterDataW(hPrinter, pValueName, pType, pData, cbBuf, pcbNeeded);
}

extern "C" DWORD APIENTRY EngSetPrinterData(HANDLE hPrinter, LPWSTR pValueName, DWORD dwType,
                                            LPBYTE lpbPrinterData, DWORD cbPrinterData) {
  return SetPrinterDataW(hPrinter, pValueName, dwType, lpbPrinterData, cbPrinterData);
}
