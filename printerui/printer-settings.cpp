// Loading a printer's settings into a record: the instance's defaults, the printer part the
// property sheets stored, and the printer's own DEVMODE when it is this driver's.
#include <windows.h>
#include <winspool.h>

#include <cstring>
#include <type_traits>
#include <vector>

#include "printerui/printerui-private.h"
#include "settings/settings.h"
#include "settings/storage.h"

// Builds a settings record in layers, each written over the one before: the instance's defaults,
// the stored printer part, the printer's DEVMODE, the caller's DEVMODE and last the model's
// derived fields. ReadPrinterSettings lays down the first three for a given handle;
// LoadPrinterSettings finds the handle and adds the other two through hooks the instance may leave
// empty. A layer that is absent or does not fit is skipped, so the values below it stay.
static_assert(std::is_same_v<decltype(&LoadPrinterSettings), LoadPrinterSettingsService>);

ULONG_PTR CopyDefaultSettings(DriverInstance* instance, CompleteDevmode* buffer) {
  memcpy(buffer, instance->defaultSettings, instance->completeSize);
  return instance->completeSize;
}

BOOL ReadPrinterSettings(DriverInstance* instance, HANDLE printer, CompleteDevmode* settings) {
  CopyDefaultSettings(instance, settings);
  // The printer part lies between the DEVMODE part and the runtime part: with devmodeSize 1000 and
  // runtimeOffset 1400 it has 400 bytes.
  DWORD partSize = static_cast<DWORD>(instance->runtimeOffset - instance->devmodeSize);
  DWORD storedSize = 0;
  if (instance->readChunkedPrinterData(printer, &storedSize, nullptr, 0) &&
      storedSize == partSize) {
    // Read into a temporary first, so that a failed second read leaves the defaults whole.
    std::vector<BYTE> part(partSize);
    if (instance->readChunkedPrinterData(printer, nullptr, part.data(), partSize))
      memcpy(PrinterPartOf(instance, settings), part.data(), partSize);
  }
  if (auto info = static_cast<PRINTER_INFO_2W*>(GetPrinterInfo(printer, 2))) {
    if (const DEVMODEW* devmode = info->pDevMode)
      CopyMatchingSettings(instance, printer, settings, static_cast<DWORD>(instance->devmodeSize),
                           devmode, DWORD{devmode->dmSize} + devmode->dmDriverExtra);
    // The DEVMODE points into this buffer, so it is freed only after the copy.
    FreeGlobalBuffer(info);
  }
  RuntimePartOf(instance, settings)->hPrinter =
      static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(printer));
  return TRUE;
}

LONG_PTR LoadPrinterSettings(DriverInstance* instance, HANDLE printer, CompleteDevmode* settings,
                             LPCWSTR printerName, const DEVMODEW* devmode) {
  HANDLE opened = nullptr;
  // A given handle wins over the name. When opening fails, the load goes on with a null handle and
  // still returns 1.
  if (!printer && printerName) {
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ACCESS_USE};
    if (OpenPrinterW(const_cast<LPWSTR>(printerName), &opened, &defaults)) printer = opened;
  }
  ReadPrinterSettings(instance, printer, settings);
  // Only a handle opened here is closed; a caller's handle stays open and stays in the record.
  if (opened) {
    ClosePrinter(opened);
    // The handle is gone with the call: the record must not name it.
    RuntimePartOf(instance, settings)->hPrinter = 0;
  }
  if (devmode && instance->mergeDevmode) instance->mergeDevmode(instance, settings, devmode);
  // Runs last so that it works on the merged values.
  if (instance->initModelSettings) instance->initModelSettings(instance, settings);
  return 1;
}

BOOL LoadPrinterSettingsByName(DriverInstance* instance, LPCWSTR printerName,
                               CompleteDevmode* settings, ULONG_PTR size, LONG_PTR ignored) {
  return GetPrinterSettingsOrDefaults(instance, printerName, settings, size, TRUE);
}
