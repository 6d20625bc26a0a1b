// The spooler's property-sheet calls: DocumentPropertiesW, AdvancedDocumentPropertiesW and
// PrinterProperties load the printer's interface DLL and either ask its
// DrvDocumentPropertySheets for the settings alone or show its sheet through the common printer
// UI. There the spooler's own function is the root: its INIT adds the driver's export as a group
// (its lParamInit the header), it leaves the sheet's header to the driver, and it keeps the result
// the driver reports with SET_RESULT. The sheet counts as OK only when that result is CPSUI_OK.
// No spooler pages are added.
#include <windows.h>
#include <compstui.h>
#include <winddiui.h>
#include <winspool.h>

#include <string>

#include <platform/spooler.h>

namespace platform::compstui {
namespace {

// The printer's interface DLL with one of its exports, released with the object; `export_` is
// null with the last error set when either is missing.
class InterfaceExport {
 public:
  InterfaceExport(std::u16string_view printerName, const char* name)
      : module_(platform::LoadPrinterInterfaceDll(printerName)) {
    if (!module_) return;
    export_ = reinterpret_cast<PFNPROPSHEETUI>(
        reinterpret_cast<void (*)()>(GetProcAddress(module_, name)));
    if (!export_) SetLastError(ERROR_PROC_NOT_FOUND);
  }
  ~InterfaceExport() {
    if (module_) FreeLibrary(module_);
  }
  InterfaceExport(const InterfaceExport&) = delete;
  InterfaceExport& operator=(const InterfaceExport&) = delete;

  PFNPROPSHEETUI Function() const { return export_; }

 private:
  HMODULE module_;
  PFNPROPSHEETUI export_ = nullptr;
};

// What the spooler's root function works with: the driver's export and its header, and what the
// sheet brought.
struct SpoolerSheet {
  PFNPROPSHEETUI driver = nullptr;
  LPARAM header = 0;
  bool driverAdded = false;
  ULONG_PTR result = CPSUI_CANCEL;  // what the driver reported by SET_RESULT
};

LONG CALLBACK SpoolerFunction(PPROPSHEETUI_INFO info, LPARAM lParam) {
  auto* sheet = reinterpret_cast<SpoolerSheet*>(info->lParamInit);
  switch (info->Reason) {
    case PROPSHEETUI_REASON_INIT:
      sheet->driverAdded = info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_ADD_PFNPROPSHEETUIW,
                                                 reinterpret_cast<LPARAM>(sheet->driver),
                                                 sheet->header) != 0;
      return sheet->driverAdded ? 1 : -1;
    case PROPSHEETUI_REASON_GET_INFO_HEADER:
      return 0;  // the driver's own
    case PROPSHEETUI_REASON_SET_RESULT:
      sheet->result = static_cast<ULONG_PTR>(reinterpret_cast<PSETRESULT_INFO>(lParam)->Result);
      info->Result = sheet->result;
      return 1;
    case PROPSHEETUI_REASON_DESTROY:
      return 1;
    default:
      return -1;
  }
}

// Shows the driver's sheet; false with the last error set when it did not run.
bool RunDriverSheet(HWND owner, PFNPROPSHEETUI driver, LPARAM header, ULONG_PTR* result) {
  SpoolerSheet sheet;
  sheet.driver = driver;
  sheet.header = header;
  LONG answer =
      CommonPropertySheetUIW(owner, SpoolerFunction, reinterpret_cast<LPARAM>(&sheet), nullptr);
  if (answer < CPSUI_OK || !sheet.driverAdded) {
    if (GetLastError() == ERROR_SUCCESS) SetLastError(ERROR_CANCELLED);
    return false;
  }
  *result = sheet.result;
  return true;
}

// The name the driver is told: the caller's, else the printer's.
LPWSTR PrinterNameFor(const std::u16string& printer, LPWSTR given) {
  return given && *given ? given : const_cast<LPWSTR>(printer.c_str());
}

}  // namespace
}  // namespace platform::compstui

using namespace platform::compstui;

extern "C" LONG WINAPI DocumentPropertiesW(HWND hWnd, HANDLE hPrinter, LPWSTR pDeviceName,
                                           PDEVMODEW pDevModeOutput, PDEVMODEW pDevModeInput,
                                           DWORD fMode) {
  std::u16string printer;
  if (!platform::PrinterNameOfHandle(hPrinter, &printer)) return -1;
  InterfaceExport driver(printer, "DrvDocumentPropertySheets");
  if (!driver.Function()) return -1;
  DOCUMENTPROPERTYHEADER header{};
  header.cbSize = sizeof header;
  header.hPrinter = hPrinter;
  header.pszPrinterName = PrinterNameFor(printer, pDeviceName);
  // The driver's DEVMODE size first: the size of the output buffer the caller gives.
  LONG size = driver.Function()(nullptr, reinterpret_cast<LPARAM>(&header));
  if (fMode == 0 || size <= 0) return size;
  header.pdmIn = (fMode & DM_IN_BUFFER) ? pDevModeInput : nullptr;
  header.pdmOut = (fMode & DM_OUT_BUFFER) ? pDevModeOutput : nullptr;
  header.cbOut = static_cast<DWORD>(size);
  header.fMode = fMode;
  if (!(fMode & DM_IN_PROMPT)) {
    LONG answer = driver.Function()(nullptr, reinterpret_cast<LPARAM>(&header));
    if (answer > 0) return IDOK;
    if (GetLastError() == ERROR_SUCCESS) SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  ULONG_PTR result = CPSUI_CANCEL;
  if (!RunDriverSheet(hWnd, driver.Function(), reinterpret_cast<LPARAM>(&header), &result))
    return -1;
  return result == CPSUI_OK ? IDOK : IDCANCEL;
}

extern "C" LONG WINAPI AdvancedDocumentPropertiesW(HWND hWnd, HANDLE hPrinter, LPWSTR pDeviceName,
                                                   PDEVMODEW pDevModeOutput,
                                                   PDEVMODEW pDevModeInput) {
  return DocumentPropertiesW(hWnd, hPrinter, pDeviceName, pDevModeOutput, pDevModeInput,
                             DM_IN_BUFFER | DM_IN_PROMPT | DM_OUT_BUFFER) == IDOK
             ? 1
             : 0;
}

extern "C" BOOL WINAPI PrinterProperties(HWND hWnd, HANDLE hPrinter) {
  std::u16string printer;
  if (!platform::PrinterNameOfHandle(hPrinter, &printer)) return FALSE;
  InterfaceExport driver(printer, "DrvDevicePropertySheets");
  if (!driver.Function()) return FALSE;
  DEVICEPROPERTYHEADER header{};
  header.cbSize = sizeof header;
  header.Flags = platform::UserAdministersPrinter(printer) ? 0 : DPS_NOPERMISSION;
  header.hPrinter = hPrinter;
  header.pszPrinterName = const_cast<LPWSTR>(printer.c_str());
  ULONG_PTR result = CPSUI_CANCEL;
  return RunDriverSheet(hWnd, driver.Function(), reinterpret_cast<LPARAM>(&header), &result);
}
