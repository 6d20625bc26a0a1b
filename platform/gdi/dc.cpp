// Printer device contexts and information contexts: created on a printer by name, with the
// printer's graphics DLL enabled through the engine's driver host and the printer interface DLL
// told of each document event; reset with a new DEVMODE; deleted.
#include <windows.h>
#include <winddiui.h>
#include <winspool.h>

#include <cstddef>
#include <cstring>

#include <platform/gdi.h>
#include <platform/text.h>

#include "gdi/gdi-private.h"
#include "spooler/spooler-internal.h"

namespace platform::gdi {

using spooler::DevModeBytes;

namespace {

// A record of a printer's in the two-call pattern; empty when it cannot be read.
template <class Read>
std::vector<BYTE> ReadRecord(Read read) {
  DWORD needed = 0;
  read(nullptr, 0, &needed);
  std::vector<BYTE> record(needed);
  if (!needed || !read(record.data(), needed, &needed)) record.clear();
  return record;
}

HDC CreatePrinterContext(LPCWSTR driver, LPCWSTR device, const DEVMODEW* devMode,
                         bool informationOnly) {
  if (!device || !*device) {
    // The display's DC is CreateDC of "DISPLAY" without a device; memory device contexts come
    // from CreateCompatibleDC.
    if (driver && platform::EqualNoCase(driver, u"DISPLAY")) return CreateDesktopContext();
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::string given;
  if (devMode && !DevModeBytes(devMode, &given)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto dc = std::make_shared<DeviceContext>();
  dc->informationOnly = informationOnly;
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ACCESS_USE};
  if (!OpenPrinterW(const_cast<LPWSTR>(device), &dc->printer, &defaults)) return nullptr;
  std::vector<BYTE> printerInfo = ReadRecord([&](LPBYTE buffer, DWORD size, LPDWORD needed) {
    return GetPrinterW(dc->printer, 2, buffer, size, needed);
  });
  std::vector<BYTE> driverInfo = ReadRecord([&](LPBYTE buffer, DWORD size, LPDWORD needed) {
    return GetPrinterDriverW(dc->printer, nullptr, 3, buffer, size, needed);
  });
  if (printerInfo.empty() || driverInfo.empty()) return nullptr;
  auto* printer = reinterpret_cast<PRINTER_INFO_2W*>(printerInfo.data());
  auto* driverFiles = reinterpret_cast<DRIVER_INFO_3W*>(driverInfo.data());
  dc->printerName = printer->pPrinterName ? printer->pPrinterName : device;
  dc->portName = printer->pPortName ? printer->pPortName : u"";
  dc->driverPath = driverFiles->pDriverPath ? driverFiles->pDriverPath : u"";

  // The printer interface DLL hears the DC's document events when it exports DrvDocumentEvent.
  if (driverFiles->pConfigFile && *driverFiles->pConfigFile) {
    dc->interfaceModule = LoadLibraryW(driverFiles->pConfigFile);
    if (dc->interfaceModule)
      dc->documentEvent = reinterpret_cast<PFN_DrvDocumentEvent>(
          reinterpret_cast<void (*)()>(GetProcAddress(dc->interfaceModule, "DrvDocumentEvent")));
  }

  std::u16string driverName = driver ? driver : u"";
  std::u16string deviceName = device;
  DOCEVENT_CREATEDCPRE creation{driver ? driverName.data() : nullptr, deviceName.data(),
                                given.empty() ? nullptr : reinterpret_cast<PDEVMODEW>(given.data()),
                                informationOnly};
  PDEVMODEW chosen = nullptr;
  SetLastError(ERROR_SUCCESS);
  if (dc->DocumentEvent(nullptr, DOCUMENTEVENT_CREATEDCPRE, sizeof creation, &creation,
                        sizeof chosen, &chosen) == DOCUMENTEVENT_FAILURE) {
    if (GetLastError() == ERROR_SUCCESS) SetLastError(ERROR_CANCELLED);
    return nullptr;
  }
  // The DEVMODE the interface DLL chose, else the application's, else the printer's own.
  const DEVMODEW* use = chosen ? chosen : creation.pdm ? creation.pdm : printer->pDevMode;
  if (use && !DevModeBytes(use, &dc->devMode)) dc->devMode.clear();
  dc->device = dc->EnableDevice(
      dc->devMode.empty() ? nullptr : reinterpret_cast<const DEVMODEW*>(dc->devMode.data()));
  HDC handle = dc->device ? InsertGdiObject<HDC>(dc) : nullptr;
  // The event also follows a creation that failed, with no DC.
  DWORD error = GetLastError();
  dc->DocumentEvent(handle, DOCUMENTEVENT_CREATEDCPOST, sizeof chosen, &chosen, 0, nullptr);
  if (!handle) SetLastError(error);
  return handle;
}

}  // namespace

DeviceContext::~DeviceContext() {
  DWORD error = GetLastError();
  device.reset();
  if (printer) ClosePrinter(printer);
  if (interfaceModule) FreeLibrary(interfaceModule);
  SetLastError(error);
}

int DeviceContext::DocumentEvent(HDC dc, int event, ULONG inSize, PVOID in, ULONG outSize,
                                 PVOID out) {
  if (!documentEvent) return DOCUMENTEVENT_UNSUPPORTED;
  return documentEvent(printer, dc, event, inSize, in, outSize, out);
}

std::unique_ptr<engine::Device> DeviceContext::EnableDevice(const DEVMODEW* devMode) {
  engine::Device::Request request;
  request.driverPath = driverPath;
  request.devMode = devMode;
  request.deviceName = printerName;
  request.logicalAddress = portName;
  request.printer = printer;
  std::unique_ptr<engine::Device> enabled = engine::Device::Enable(request);
  if (enabled && !informationOnly && !enabled->EnableSurface()) enabled.reset();
  return enabled;
}

std::shared_ptr<DeviceContext> ResolveDC(HDC handle) {
  auto dc = LookupGdiObject<DeviceContext>(handle);
  if (!dc) SetLastError(ERROR_INVALID_HANDLE);
  return dc;
}

std::shared_ptr<BitmapObject> SelectedBitmap(HDC handle) {
  return WithDC(handle, std::shared_ptr<BitmapObject>(),
                [](DeviceContext& dc) { return dc.state.bitmap; });
}

DHPDEV DriverDeviceOf(HDC handle) {
  std::shared_ptr<DeviceContext> dc = ResolveDC(handle);
  if (!dc) return nullptr;
  std::lock_guard<std::recursive_mutex> guard(dc->lock);
  return dc->device ? dc->device->DriverDevice() : nullptr;
}

}  // namespace platform::gdi

using namespace platform::gdi;

extern "C" HDC WINAPI CreateDCW(LPCWSTR pwszDriver, LPCWSTR pwszDevice, LPCWSTR pszPort,
                                const DEVMODEW* pdm) {
  return CreatePrinterContext(pwszDriver, pwszDevice, pdm, false);
}

extern "C" HDC WINAPI CreateICW(LPCWSTR pszDriver, LPCWSTR pszDevice, LPCWSTR pszPort,
                                const DEVMODEW* pdm) {
  return CreatePrinterContext(pszDriver, pszDevice, pdm, true);
}

extern "C" HDC WINAPI ResetDCW(HDC hdc, const DEVMODEW* lpdm) {
  auto dc = ResolveDC(hdc);
  if (!dc) return nullptr;
  std::lock_guard<std::recursive_mutex> guard(dc->lock);
  if (!dc->device) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  std::string given;
  // A reset between a page's start and end would lose the page.
  if (!lpdm || !DevModeBytes(lpdm, &given) || dc->pageOpen) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  PDEVMODEW asked = reinterpret_cast<PDEVMODEW>(given.data());
  PDEVMODEW chosen = nullptr;
  SetLastError(ERROR_SUCCESS);
  if (dc->DocumentEvent(hdc, DOCUMENTEVENT_RESETDCPRE, sizeof asked, &asked, sizeof chosen,
                        &chosen) == DOCUMENTEVENT_FAILURE) {
    if (GetLastError() == ERROR_SUCCESS) SetLastError(ERROR_CANCELLED);
    return nullptr;
  }
  std::string devMode;
  if (!DevModeBytes(chosen ? chosen : asked, &devMode)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // The new device takes over the driver's state; the old one stays in use until it has.
  std::unique_ptr<platform::engine::Device> device =
      dc->EnableDevice(reinterpret_cast<const DEVMODEW*>(devMode.data()));
  if (!device) return nullptr;
  if (!device->TakeStateFrom(*dc->device)) {
    if (GetLastError() == ERROR_SUCCESS) SetLastError(ERROR_BAD_DRIVER);
    return nullptr;
  }
  dc->device = std::move(device);  // the old device is disabled here
  dc->devMode = std::move(devMode);
  // A reset inside a document continues it on the new device.
  if (dc->jobId && !dc->device->StartDoc(nullptr, 0)) {
    dc->AbortDocument();
    return nullptr;
  }
  dc->DocumentEvent(hdc, DOCUMENTEVENT_RESETDCPOST, sizeof chosen, &chosen, 0, nullptr);
  return hdc;
}

extern "C" BOOL WINAPI DeleteDC(HDC hdc) {
  auto dc = ResolveDC(hdc);
  if (!dc) return FALSE;
  {
    std::lock_guard<std::recursive_mutex> guard(dc->lock);
    // A document left open is incomplete: it is aborted rather than printed in part, and the
    // interface DLL hears the abort before the DC's deletion.
    if (dc->jobId) dc->AbortDocument();
    dc->DocumentEvent(hdc, DOCUMENTEVENT_DELETEDC, 0, nullptr, 0, nullptr);
    // The DC's bitmaps are free to be selected elsewhere, or deleted.
    std::vector<std::shared_ptr<BitmapObject>> bitmaps{dc->state.bitmap};
    for (const DcState& saved : dc->savedStates) bitmaps.push_back(saved.bitmap);
    dc->savedStates.clear();
    dc->state.bitmap.reset();
    for (const auto& bitmap : bitmaps) MarkBitmapSelection(*dc, bitmap);
  }
  platform::RemoveHandle(platform::HandleValue(hdc), platform::HandleKind::Gdi);
  return TRUE;
}

extern "C" DWORD WINAPI GetObjectType(HGDIOBJ h) {
  auto object = std::static_pointer_cast<GdiObject>(
      platform::LookupHandle(platform::HandleValue(h), platform::HandleKind::Gdi));
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return object->ObjectType();
}
