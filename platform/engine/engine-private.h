// What the graphics engine's parts share: the engine objects behind HDEV, HSURF, HPALETTE and
// HSEMAPHORE handles, all of the handle table's Engine kind.
#ifndef VELMAR_PLATFORM_ENGINE_PRIVATE_H
#define VELMAR_PLATFORM_ENGINE_PRIVATE_H

#include <windows.h>
#include <winddi.h>

#include <memory>
#include <string>
#include <vector>

#include <platform/engine.h>
#include <platform/handle-table.h>

namespace platform::engine {

enum class EngineObjectType { Device, Surface, Palette, Semaphore };

class EngineObject : public HandleObject {
 public:
  explicit EngineObject(EngineObjectType type) : HandleObject(HandleKind::Engine), type_(type) {}
  EngineObjectType Type() const { return type_; }

 private:
  EngineObjectType type_;
};

// The engine object behind a handle if it is open and of T's type, else null.
template <class T>
std::shared_ptr<T> LookupEngineObject(const void* handle) {
  auto object =
      std::static_pointer_cast<EngineObject>(LookupHandle(HandleValue(handle), HandleKind::Engine));
  if (!object || object->Type() != T::kType) return nullptr;
  return std::static_pointer_cast<T>(object);
}

// Removes the handle of an engine object of T's type; false with ERROR_INVALID_HANDLE when the
// handle is none. The object lives on while a call still holds it.
template <class T>
bool RemoveEngineObject(const void* handle) {
  if (LookupEngineObject<T>(handle) && RemoveHandle(HandleValue(handle), HandleKind::Engine))
    return true;
  SetLastError(ERROR_INVALID_HANDLE);
  return false;
}

// Adds an engine object to the handle table; null when the table is full.
template <class H, class T>
H InsertEngineObject(std::shared_ptr<T> object) {
  return HandleFromValue<H>(InsertHandle(std::move(object)));
}

// What an HDEV stands for: the device as the engine's services see it.
class DeviceRecord final : public EngineObject {
 public:
  static constexpr EngineObjectType kType = EngineObjectType::Device;
  DeviceRecord() : EngineObject(kType) {}

  std::u16string driverPath;      // what EngGetDriverName gives, with its terminator in place
  DHPDEV driverDevice = nullptr;  // the driver's PDEV, once DrvEnablePDEV gave it
  // What the engine's drawing needs of the device: the driver's functions and what
  // DrvEnablePDEV filled in.
  std::shared_ptr<DriverImage> driver;
  const Device* device = nullptr;  // the device whose record this is
  GDIINFO capabilities{};
  DEVINFO information{};
};

// An engine bitmap or a device-managed surface, and the SURFOBJ the engine lends out for it.
class SurfaceRecord final : public EngineObject {
 public:
  static constexpr EngineObjectType kType = EngineObjectType::Surface;
  SurfaceRecord() : EngineObject(kType) {}
  ~SurfaceRecord() override;

  SURFOBJ object{};
  void* ownBits = nullptr;  // bits the engine allocated (freed with the surface)
  FLONG hooks = 0;
  bool banding = false;
};

// A graphics DLL the engine loaded as code, with the functions its driver entry published. One
// record per module file; the record's end is the driver's end: DrvDisableDriver, then the image
// is unloaded.
class DriverImage {
 public:
  // The loaded driver of a graphics DLL (a Windows path), or the DLL loaded now and its entry
  // called with the root's engine version and a zeroed function list. Null with the last error
  // set when the file is no graphics DLL or its entry fails.
  static std::shared_ptr<DriverImage> Acquire(const std::u16string& windowsPath);
  ~DriverImage();
  DriverImage(const DriverImage&) = delete;
  DriverImage& operator=(const DriverImage&) = delete;

  // A published function as its signature; null when the driver did not publish it.
  template <class Function>
  Function Get(ULONG index) const {
    if (index >= kDriverFunctionSlots) return nullptr;
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(functions_[index]));
  }

 private:
  DriverImage() = default;
  // Takes the functions from the list the entry filled: either written entry by entry until the
  // first null handler, or a DRVENABLEDATA naming the driver's own list.
  void TakeFunctions(const BYTE* list, size_t entries);

  HANDLE image_ = nullptr;
  PFN functions_[kDriverFunctionSlots] = {};
};

}  // namespace platform::engine

#endif
