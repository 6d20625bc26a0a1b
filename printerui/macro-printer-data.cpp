// The macro manager's printer data besides its list: the capture file of the next job
// ("MacroCreateName") and the directory offered for new macro files ("MacroDefaultDir"), written
// only when they change.
#include <windows.h>
#include <winspool.h>

#include <cstring>
#include <vector>

#include "printerui/macro-manager-private.h"
#include "settings/storage.h"

namespace {

// Keeps two text values in the printer's data, each written through a comparison with what is
// stored and read back into a buffer the caller supplies. Empty text is stored as a zero-length
// binary value, which the text reader reports as no value. The capture name can also be deleted
// outright, if need be through a second handle.
constexpr WCHAR kCreateNameValue[] = u"MacroCreateName";
constexpr WCHAR kDefaultDirValue[] = u"MacroDefaultDir";

BOOL WriteText(HANDLE printer, LPCWSTR valueName, LPCWSTR text) {
  DWORD chars = lstrlenW(text);
  // lstrlenW gives 0 for a null pointer too, so null and empty text both take this path.
  if (!chars) return SetPrinterDataIfChanged(printer, valueName, REG_BINARY, nullptr, 0);
  return SetPrinterDataIfChanged(printer, valueName, REG_SZ, text, (chars + 1) * sizeof(WCHAR));
}

// A text value into `text` of `chars` characters; FALSE (and empty) when it is missing, empty or
// does not fit.
BOOL ReadText(HANDLE printer, LPCWSTR valueName, LPWSTR text, DWORD chars) {
  text[0] = 0;
  auto* value = static_cast<LPCWSTR>(ReadPrinterDataAlloc(printer, valueName, nullptr));
  if (!value) return FALSE;
  DWORD length = lstrlenW(value);
  // The terminator needs a place: with 260 characters of room, 259 fit and 260 do not. Longer text
  // is refused whole, never cut.
  BOOL fits = length && length < chars;
  if (fits) memcpy(text, value, (length + 1) * sizeof(WCHAR));
  FreeGlobalBuffer(const_cast<LPWSTR>(value));
  return fits;
}

}  // namespace

// TRUE means a write took place and succeeded; FALSE covers both unchanged data and a failed
// write.
BOOL SetPrinterDataIfChanged(HANDLE printer, LPCWSTR valueName, DWORD type, const void* data,
                             DWORD size) {
  LPWSTR name = const_cast<LPWSTR>(valueName);
  DWORD storedType = 0, needed = 0;
  DWORD asked = GetPrinterDataW(printer, name, &storedType, nullptr, 0, &needed);
  // The query passes no buffer, so a value with content answers ERROR_MORE_DATA and a zero-length
  // one ERROR_SUCCESS.
  bool exists = asked == ERROR_MORE_DATA || asked == ERROR_SUCCESS;
  if (!exists && size == 0) return FALSE;
  // A different size already proves a change, so contents are read only when sizes match.
  if (exists && needed == size) {
    std::vector<BYTE> stored(size ? size : 1);
    DWORD read = 0;
    if (GetPrinterDataW(printer, name, &storedType, stored.data(), size, &read) == ERROR_SUCCESS &&
        read == size && (size == 0 || memcmp(stored.data(), data, size) == 0))
      return FALSE;
  }
  return SetPrinterDataW(printer, name, type, static_cast<LPBYTE>(const_cast<void*>(data)), size) ==
         ERROR_SUCCESS;
}

BOOL WriteMacroCreateName(HANDLE printer, LPCWSTR path) {
  return WriteText(printer, kCreateNameValue, path);
}

BOOL DeleteMacroCreateName(HANDLE printer, LPCWSTR printerName) {
  LPWSTR name = const_cast<LPWSTR>(kCreateNameValue);
  // The caller's handle may lack the right to delete, so a failure leads to a second try with
  // administer access, which needs the printer's name.
  if (printer && DeletePrinterDataW(printer, name) == ERROR_SUCCESS) return TRUE;
  if (!printerName) return FALSE;
  HANDLE administered = nullptr;
  PRINTER_DEFAULTSW access{nullptr, nullptr, PRINTER_ACCESS_ADMINISTER};
  if (!OpenPrinterW(const_cast<LPWSTR>(printerName), &administered, &access)) return FALSE;
  BOOL deleted = DeletePrinterDataW(administered, name) == ERROR_SUCCESS;
  ClosePrinter(administered);
  return deleted;
}

BOOL ReadMacroCaptureName(HANDLE printer, LPWSTR path) {
  path[0] = 0;
  auto* value = static_cast<LPCWSTR>(ReadMacroCreateName(printer, nullptr));
  // A rejected path leaves the caller's buffer empty.
  BOOL usable = value && IsLocalMacroPath(value);
  if (usable) memcpy(path, value, (lstrlenW(value) + 1) * sizeof(WCHAR));
  FreeGlobalBuffer(const_cast<LPWSTR>(value));
  return usable;
}

BOOL ReadMacroDefaultDir(HANDLE printer, LPWSTR directory) {
  // The caller's buffer must hold MAX_PATH characters.
  return ReadText(printer, kDefaultDirValue, directory, MAX_PATH);
}

BOOL WriteMacroDefaultDir(HANDLE printer, LPCWSTR directory) {
  return WriteText(printer, kDefaultDirValue, directory);
}
