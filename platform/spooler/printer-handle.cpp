// Printer handles: opening a printer with the rights asked for, and the check of the rights that
// administering a printer needs. Whether the user may administer a printer is a setting of the
// root ("AdministeredPrinters": "*" for every printer, else printer names separated by ';').
#include <platform/root-settings.h>
#include <platform/spooler.h>

#include "base/base-internal.h"
#include "spooler/spooler-private.h"

namespace platform::spooler {
namespace {

// The printer rights a desired access stands for. Nothing asked for is the right to print.
ACCESS_MASK PrinterAccess(ACCESS_MASK desired) {
  ACCESS_MASK access = desired;
  if (desired & (GENERIC_ALL | MAXIMUM_ALLOWED)) access |= PRINTER_ALL_ACCESS;
  if (desired & GENERIC_READ) access |= PRINTER_READ;
  if (desired & GENERIC_WRITE) access |= PRINTER_WRITE;
  if (desired & GENERIC_EXECUTE) access |= PRINTER_EXECUTE;
  access &= PRINTER_ALL_ACCESS;
  return access ? access : PRINTER_ACCESS_USE;
}

}  // namespace

bool UserAdministers(std::u16string_view printerName) {
  std::u16string list = GetRootSetting("AdministeredPrinters");
  size_t start = 0;
  while (start <= list.size()) {
    size_t end = list.find(u';', start);
    if (end == std::u16string::npos) end = list.size();
    std::u16string_view entry = std::u16string_view(list).substr(start, end - start);
    if (entry == u"*" || (!entry.empty() && EqualNoCase(entry, printerName))) return true;
    start = end + 1;
  }
  return false;
}

std::shared_ptr<PrinterHandle> ResolvePrinter(HANDLE handle) {
  auto printer = LookupHandleAs<PrinterHandle>(handle, HandleKind::Printer);
  if (!printer) SetLastError(ERROR_INVALID_HANDLE);
  return printer;
}

bool MayAdminister(const PrinterHandle& printer, DWORD* error) {
  if (printer.access & PRINTER_ACCESS_ADMINISTER) return true;
  if (error)
    *error = ERROR_ACCESS_DENIED;
  else
    SetLastError(ERROR_ACCESS_DENIED);
  return false;
}

}  // namespace platform::spooler

namespace platform {

bool PrinterNameOfHandle(HANDLE printer, std::u16string* name) {
  auto resolved = spooler::ResolvePrinter(printer);
  if (!resolved) return false;
  *name = resolved->name;
  return true;
}

HMODULE LoadPrinterInterfaceDll(std::u16string_view printerName) {
  return spooler::LoadInterfaceDll(printerName);
}

bool UserAdministersPrinter(std::u16string_view printerName) {
  return spooler::UserAdministers(printerName);
}

}  // namespace platform

using namespace platform::spooler;

extern "C" BOOL WINAPI OpenPrinterW(LPWSTR pPrinterName, LPHANDLE phPrinter,
                                    LPPRINTER_DEFAULTSW pDefault) {
  if (!phPrinter) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *phPrinter = nullptr;
  PrinterRecord record;
  if (DWORD error = ReadPrinterRecord(pPrinterName ? pPrinterName : u"", &record)) {
    SetLastError(error);
    return FALSE;
  }
  ACCESS_MASK access = PrinterAccess(pDefault ? pDefault->DesiredAccess : 0);
  if ((access & PRINTER_ACCESS_ADMINISTER) && !UserAdministers(record.name)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  std::u16string datatype = pDefault && pDefault->pDatatype ? std::u16string(pDefault->pDatatype)
                                                            : record.datatype;
  DWORD value =
      platform::InsertHandle(std::make_shared<PrinterHandle>(record.name, access, datatype));
  if (!value) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  *phPrinter = platform::HandleFromValue(value);
  return TRUE;
}

extern "C" BOOL WINAPI ClosePrinter(HANDLE hPrinter) {
  auto printer = ResolvePrinter(hPrinter);
  if (!printer) return FALSE;
  EndOpenDocument(*printer);
  platform::RemoveHandle(platform::HandleValue(hPrinter), platform::HandleKind::Printer);
  return TRUE;
}

extern "C" BOOL WINAPI ResetPrinterW(HANDLE hPrinter, LPPRINTER_DEFAULTSW pDefault) {
  // The defaults a handle gives its jobs are fixed when it is opened.
  if (!ResolvePrinter(hPrinter)) return FALSE;
  SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
  return FALSE;
}
