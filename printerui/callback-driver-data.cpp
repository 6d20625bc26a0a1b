// The driver callback table's single printer-driver values: small numbers kept as decimal text
// in the printer's driver-data key, read from the registry and written through the spooler.
#include <windows.h>
#include <winspool.h>

#include <cstdio>
#include <string>

#include "printerui/callback-table-private.h"

namespace {

constexpr char16_t kPrintersKey[] = u"System\\CurrentControlSet\\control\\Print\\Printers\\";
constexpr char16_t kDriverDataKey[] = u"\\PrinterDriverData";
// A value is read into 16 bytes: up to 7 characters and the terminator.
constexpr DWORD kValueBufferBytes = 16;

}  // namespace

void ReplaceBackslashWithComma(LPWSTR text) {
  for (; text && *text; ++text)
    if (*text == u'\\') *text = u',';
}

LONG ParseDecimalField(LPCWSTR* cursor, WCHAR separator) {
  LONG value = 0;
  LPCWSTR at = *cursor;
  while (*at && *at != separator) {
    if (*at >= u'0' && *at <= u'9') value = value * 10 + (*at - u'0');
    ++at;
  }
  if (*at && *at == separator) ++at;
  *cursor = at;
  return value;
}

LONG ReadPrinterDriverDataInt(LPCWSTR printerName, LPCWSTR valueName, LONG fallback) {
  if (!printerName || !valueName) return fallback;
  std::u16string printer(printerName);
  ReplaceBackslashWithComma(printer.data());
  std::u16string keyName = kPrintersKey + printer + kDriverDataKey;
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, keyName.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
    return fallback;
  WCHAR text[kValueBufferBytes / sizeof(WCHAR)] = {};
  DWORD type = 0, size = sizeof text;
  LONG status =
      RegQueryValueExW(key, valueName, nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
  RegCloseKey(key);
  if (status != ERROR_SUCCESS || type != REG_SZ) return fallback;
  // A value stored without its terminator still ends inside the buffer.
  text[std::size(text) - 1] = 0;
  LPCWSTR cursor = text;
  return ParseDecimalField(&cursor, u' ');
}

LONG WritePrinterDriverDataInt(LPCWSTR printerName, LPCWSTR valueName, LONG number) {
  if (!printerName || !valueName) return 0;
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ACCESS_ADMINISTER};
  HANDLE printer = nullptr;
  if (!OpenPrinterW(const_cast<LPWSTR>(printerName), &printer, &defaults)) return 0;
  char digits[16];
  int length = snprintf(digits, sizeof digits, "%d", static_cast<int>(number));
  WCHAR text[16] = {};
  for (int i = 0; i < length; ++i) text[i] = static_cast<WCHAR>(digits[i]);
  DWORD bytes = static_cast<DWORD>((length + 1) * sizeof(WCHAR));
  DWORD status = SetPrinterDataW(printer, const_cast<LPWSTR>(valueName), REG_SZ,
                                 reinterpret_cast<BYTE*>(text), bytes);
  ClosePrinter(printer);
  return status == ERROR_SUCCESS ? 1 : 0;
}
