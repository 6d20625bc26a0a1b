// What GDI's parts share: the GDI objects behind HDC (and later the other GDI handles), all of
// the handle table's Gdi kind, and the printer device context.
#ifndef VELMAR_PLATFORM_GDI_PRIVATE_H
#define VELMAR_PLATFORM_GDI_PRIVATE_H

#include <windows.h>
#include <winddiui.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <platform/engine.h>
#include <platform/handle-table.h>

namespace platform::gdi {

// A GDI object, typed by its OBJ_* value.
class GdiObject : public HandleObject {
 public:
  explicit GdiObject(DWORD objectType) : HandleObject(HandleKind::Gdi), objectType_(objectType) {}
  DWORD ObjectType() const { return objectType_; }

 private:
  DWORD objectType_;
};

// The GDI object behind a handle if it is open and of T's type, else null.
template <class T>
std::shared_ptr<T> LookupGdiObject(const void* handle) {
  auto object =
      std::static_pointer_cast<GdiObject>(LookupHandle(HandleValue(handle), HandleKind::Gdi));
  if (!object || object->ObjectType() != T::kObjectType) return nullptr;
  return std::static_pointer_cast<T>(object);
}

// A printer device context or information context: the printer handle it was opened with, the
// engine device of the printer's graphics DLL, the printer interface DLL that hears its document
// events, and the document in progress.
class DeviceContext final : public GdiObject {
 public:
  static constexpr DWORD kObjectType = OBJ_DC;
  DeviceContext() : GdiObject(kObjectType) {}
  // Disables the device, closes the printer and lets the interface DLL go.
  ~DeviceContext() override;

  // Calls of one DC are serialised; the interface DLL may call back into the DC from an event.
  std::recursive_mutex lock;
  HDC handle = nullptr;
  bool informationOnly = false;
  HANDLE printer = nullptr;
  std::u16string printerName;
  std::u16string portName;
  std::u16string driverPath;       // the graphics DLL
  std::string devMode;             // the DEVMODE the device was enabled with; empty for none
  std::unique_ptr<engine::Device> device;
  HMODULE interfaceModule = nullptr;
  PFN_DrvDocumentEvent documentEvent = nullptr;
  ABORTPROC abortProc = nullptr;
  DWORD jobId = 0;  // non-zero while a document is open
  bool pageOpen = false;

  // DrvDocumentEvent of the interface DLL; DOCUMENTEVENT_UNSUPPORTED when it has none.
  int DocumentEvent(HDC dc, int event, ULONG inSize, PVOID in, ULONG outSize, PVOID out);
  // Enables a device for `devMode` (null: none) on this DC's printer, with its surface unless
  // this is an information context.
  std::unique_ptr<engine::Device> EnableDevice(const DEVMODEW* devMode);
  // Ends the open document as aborted: the driver's DrvEndDoc with ED_ABORTDOC, and the job
  // stopped so that nothing more reaches the port.
  void AbortDocument();
};

// The DC behind a handle, or null with ERROR_INVALID_HANDLE.
std::shared_ptr<DeviceContext> ResolveDC(HDC handle);

}  // namespace platform::gdi

#endif
