// A printer's stored default settings: the default DEVMODE region and printer part that outside
// tools leave in printer data, taken over the instance's defaults only when they are this
// driver's and of the instance's sizes.
#include <windows.h>
#include <winspool.h>

#include <cstring>

#include "settings/settings.h"
#include "settings/storage.h"

namespace {

// A default blob of `kind` in a new zero-filled block of its stored size; null when there is
// none or it cannot be read whole.
BYTE* ReadDefaultBlob(HANDLE printer, int kind, DWORD* size) {
  *size = 0;
  DWORD stored = 0;
  if (!ReadDefaultSettingsChunks(printer, &stored, nullptr, 0, kind) || stored == 0) return nullptr;
  auto blob = static_cast<BYTE*>(GlobalAlloc(GPTR, stored));
  if (!blob) return nullptr;
  if (!ReadDefaultSettingsChunks(printer, nullptr, blob, stored, kind)) {
    GlobalFree(blob);
    return nullptr;
  }
  *size = stored;
  return blob;
}

// The DEVMODE region: the instance's defaults with the stored region over them when it matches.
bool TakeStoredDevmode(DriverInstance* instance, HANDLE printer, CompleteDevmode* target) {
  DWORD size;
  BYTE* blob = ReadDefaultBlob(printer, kDefaultDocumentSettings, &size);
  if (!blob) return false;
  DWORD devmodeSize = static_cast<DWORD>(instance->devmodeSize);
  memcpy(target, instance->defaultSettings, devmodeSize);
  bool taken = CopyMatchingSettings(instance, printer, target, devmodeSize, blob, size) != 0;
  GlobalFree(blob);
  return taken;
}

// The printer part: the instance's defaults with the stored part over them when its size is the
// instance's. The part is placed by the instance's layout, whatever offset a stored region
// claims.
bool TakeStoredPrinterPart(DriverInstance* instance, HANDLE printer, CompleteDevmode* target) {
  DWORD size;
  BYTE* blob = ReadDefaultBlob(printer, kDefaultPrinterSettings, &size);
  ULONG_PTR partSize = instance->runtimeOffset - instance->devmodeSize;
  memcpy(PrinterPartOf(instance, target), PrinterPartOf(instance, instance->defaultSettings),
         partSize);
  bool taken = blob && size == partSize;
  if (taken) memcpy(PrinterPartOf(instance, target), blob, partSize);
  if (blob) GlobalFree(blob);
  return taken;
}

HANDLE PrinterOfRecord(const DriverInstance* instance, const CompleteDevmode* settings) {
  return reinterpret_cast<HANDLE>(
      static_cast<ULONG_PTR>(RuntimePartOf(instance, settings)->hPrinter));
}

}  // namespace

BOOL LoadPrinterDefaultSettings(DriverInstance* instance, LPCWSTR printerName,
                                CompleteDevmode* target) {
  if (!instance || !printerName || !target) return FALSE;
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_READ};
  HANDLE printer = nullptr;
  if (!OpenPrinterW(const_cast<LPWSTR>(printerName), &printer, &defaults)) return FALSE;
  bool loaded = TakeStoredDevmode(instance, printer, target) &&
                TakeStoredPrinterPart(instance, printer, target);
  ClosePrinter(printer);
  return loaded;
}

BOOL GetPrinterSettingsOrDefaults(DriverInstance* instance, LPCWSTR printerName,
                                  CompleteDevmode* target, ULONG_PTR targetSize, BOOL tryStored) {
  if (!instance || !target || targetSize < instance->completeSize) return FALSE;
  if (!tryStored || !LoadPrinterDefaultSettings(instance, printerName, target))
    memcpy(target, instance->defaultSettings, instance->runtimeOffset);
  memcpy(RuntimePartOf(instance, target), RuntimePartOf(instance, instance->defaultSettings),
         instance->completeSize - instance->runtimeOffset);
  return TRUE;
}

CompleteDevmode* LoadStoredSettingsCopy(DriverInstance* instance, const CompleteDevmode* settings) {
  if (!instance || !settings) return nullptr;
  auto info = static_cast<PRINTER_INFO_2W*>(GetPrinterInfo(PrinterOfRecord(instance, settings), 2));
  CompleteDevmode* copy = nullptr;
  if (info && info->pPrinterName) {
    copy = static_cast<CompleteDevmode*>(GlobalAlloc(GPTR, instance->completeSize));
    if (copy && !LoadPrinterDefaultSettings(instance, info->pPrinterName, copy)) {
      GlobalFree(copy);
      copy = nullptr;
    }
  }
  FreeGlobalBuffer(info);
  return copy;
}

BOOL CheckStoredSettings(DriverInstance* instance, const CompleteDevmode* settings) {
  CompleteDevmode* copy = LoadStoredSettingsCopy(instance, settings);
  FreeGlobalBuffer(copy);
  return copy != nullptr;
}
