// Devices of the driver host: a PDEV's life from DrvEnablePDEV to DrvDisablePDEV, its surface,
// its document calls and escapes, and the reset that moves a driver's state to a new PDEV.
#include <winddi.h>

#include <algorithm>
#include <cstring>

#include <platform/engine-drawing.h>
#include <platform/engine.h>

#include "engine/dispatch-private.h"
#include "engine/engine-private.h"

namespace platform::engine {
namespace {

// Sets `fallback` as the last error when a driver failed without saying why.
void KeepDriverError(DWORD fallback) {
  if (GetLastError() == ERROR_SUCCESS) SetLastError(fallback);
}

}  // namespace

std::unique_ptr<Device> Device::Enable(const Request& request) {
  std::shared_ptr<DriverImage> driver = DriverImage::Acquire(request.driverPath);
  if (!driver) return nullptr;
  std::unique_ptr<Device> device(new Device);
  device->driver_ = driver;

  auto record = std::make_shared<DeviceRecord>();
  record->driverPath = request.driverPath;
  DeviceRecord* deviceRecord = record.get();
  device->handle_ = InsertEngineObject<HDEV>(std::move(record));
  if (!device->handle_) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }

  // The driver's own copy of the DEVMODE, at least a whole public part long, so that a driver
  // may change it and read every public field of an older, shorter record.
  DEVMODEW* devMode = nullptr;
  if (const DEVMODEW* given = request.devMode) {
    size_t size = size_t{given->dmSize} + given->dmDriverExtra;
    device->devMode_.assign(std::max(size, sizeof(DEVMODEW)), 0);
    memcpy(device->devMode_.data(), given, size);
    devMode = reinterpret_cast<DEVMODEW*>(device->devMode_.data());
  }
  std::u16string deviceName = request.deviceName;
  std::u16string logicalAddress = request.logicalAddress;

  auto enable = driver->Get<PFN_DrvEnablePDEV>(INDEX_DrvEnablePDEV);
  SetLastError(ERROR_SUCCESS);
  DHPDEV driverDevice = enable(devMode, logicalAddress.data(), HS_DDI_MAX, device->patterns_,
                               sizeof(GDIINFO), reinterpret_cast<ULONG*>(&device->capabilities_),
                               sizeof(DEVINFO), &device->information_, device->handle_,
                               deviceName.data(), request.printer);
  if (!driverDevice) {
    KeepDriverError(ERROR_BAD_DRIVER);
    return nullptr;
  }
  device->driverDevice_ = driverDevice;
  deviceRecord->driverDevice = driverDevice;
  deviceRecord->driver = driver;
  deviceRecord->device = device.get();
  deviceRecord->capabilities = device->capabilities_;
  deviceRecord->information = device->information_;
  driver->Get<PFN_DrvCompletePDEV>(INDEX_DrvCompletePDEV)(driverDevice, device->handle_);
  return device;
}

Device::~Device() {
  DWORD error = GetLastError();  // a teardown does not change what the caller reports
  if (driverDevice_) {
    if (surface_) {
      DiscardPageDrawing(surface_);
      EngUnlockSurface(surface_);
      if (auto disable = driver_->Get<PFN_DrvDisableSurface>(INDEX_DrvDisableSurface))
        disable(driverDevice_);
    }
    driver_->Get<PFN_DrvDisablePDEV>(INDEX_DrvDisablePDEV)(driverDevice_);
  }
  if (handle_) RemoveHandle(HandleValue(handle_), HandleKind::Engine);
  driver_.reset();  // the last device of a driver ends the driver
  SetLastError(error);
}

bool Device::Publishes(ULONG index) const { return driver_->Get<PFN>(index) != nullptr; }

bool Device::EnableSurface() {
  if (surface_) return true;
  auto enable = driver_->Get<PFN_DrvEnableSurface>(INDEX_DrvEnableSurface);
  if (!enable) {
    SetLastError(ERROR_BAD_DRIVER);
    return false;
  }
  SetLastError(ERROR_SUCCESS);
  HSURF surface = enable(driverDevice_);
  SURFOBJ* locked = surface ? EngLockSurface(surface) : nullptr;
  if (!locked) {
    KeepDriverError(ERROR_BAD_DRIVER);
    if (surface)
      if (auto disable = driver_->Get<PFN_DrvDisableSurface>(INDEX_DrvDisableSurface))
        disable(driverDevice_);
    return false;
  }
  surfaceHandle_ = surface;
  surface_ = locked;
  return true;
}

BOOL Device::StartDoc(LPWSTR documentName, DWORD jobId) {
  auto start = driver_->Get<PFN_DrvStartDoc>(INDEX_DrvStartDoc);
  if (!start) return TRUE;
  if (!surface_) return SetLastError(ERROR_INVALID_HANDLE), FALSE;
  return start(surface_, documentName, jobId);
}

BOOL Device::StartPage() {
  auto start = driver_->Get<PFN_DrvStartPage>(INDEX_DrvStartPage);
  if (!surface_) return start ? (SetLastError(ERROR_INVALID_HANDLE), FALSE) : TRUE;
  if (start && !start(surface_)) return FALSE;
  BeginPageDrawing(surface_);  // a banding surface records the page from here
  return TRUE;
}

BOOL Device::SendPage() {
  // A banding surface's page is played band by band; any other goes to DrvSendPage.
  if (!surface_)
    return driver_->Get<PFN_DrvSendPage>(INDEX_DrvSendPage)
               ? (SetLastError(ERROR_INVALID_HANDLE), FALSE)
               : TRUE;
  return EndPageDrawing(surface_);
}

BOOL Device::EndDoc(FLONG flags) {
  if (surface_ && (flags & ED_ABORTDOC)) DiscardPageDrawing(surface_);
  auto end = driver_->Get<PFN_DrvEndDoc>(INDEX_DrvEndDoc);
  if (!end) return TRUE;
  if (!surface_) return SetLastError(ERROR_INVALID_HANDLE), FALSE;
  return end(surface_, flags);
}

ULONG Device::Escape(ULONG escape, ULONG inSize, PVOID in, ULONG outSize, PVOID out,
                     bool* answered) {
  auto function = driver_->Get<PFN_DrvEscape>(INDEX_DrvEscape);
  *answered = function != nullptr;
  if (!function) return 0;
  if (surface_ && outSize == 0 && IsDrawingEscape(escape) && Recording(surface_)) {
    // On a banding page it is played with the page's calls, in its place; it answers now as the
    // driver says it supports it.
    DWORD asked = escape;
    ULONG supported = function(surface_, QUERYESCSUPPORT, sizeof asked, &asked, 0, nullptr);
    if (!supported) return 0;
    std::unique_ptr<RecordedCall> call = RecordEscape(function, escape, inSize, in);
    return call && Record(surface_, std::move(call)) ? supported : 0;
  }
  SURFOBJ standIn = StandInSurface();
  return function(surface_ ? surface_ : &standIn, escape, inSize, in, outSize, out);
}

ULONG Device::FontManagement(FONTOBJ* font, ULONG mode, ULONG inSize, PVOID in, ULONG outSize,
                             PVOID out, bool* answered) {
  auto function = driver_->Get<PFN_DrvFontManagement>(INDEX_DrvFontManagement);
  *answered = function != nullptr;
  if (!function) return 0;
  SURFOBJ standIn = StandInSurface();
  return function(surface_ ? surface_ : &standIn, font, mode, inSize, in, outSize, out);
}

SURFOBJ Device::StandInSurface() const {
  // An information context has no surface: the driver gets one that names its device.
  SURFOBJ standIn{};
  standIn.dhpdev = driverDevice_;
  standIn.hdev = handle_;
  return standIn;
}

BOOL Device::TakeStateFrom(const Device& old) {
  auto reset = driver_->Get<PFN_DrvResetPDEV>(INDEX_DrvResetPDEV);
  if (!reset || old.driver_ != driver_) return TRUE;
  return reset(old.driverDevice_, driverDevice_);
}

}  // namespace platform::engine

using namespace platform::engine;

extern "C" LPWSTR APIENTRY EngGetDriverName(HDEV hdev) {
  auto device = LookupEngineObject<DeviceRecord>(hdev);
  if (!device) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return device->driverPath.data();
}
