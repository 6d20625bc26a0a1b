// The process-wide handle table: every handle the platform hands out (kernel objects, modules,
// memory blocks, registry keys, printers, GDI objects, windows) is a 32-bit value from this table,
// so that a stored 32-bit handle field can hold any of them. No value below 32 is handed out (0 is
// no handle, and callers take a module or instance handle below 32 for an error code), and values
// stay below 2^31 so that widening to a pointer and narrowing back gives the same value.
#ifndef VELMAR_PLATFORM_HANDLE_TABLE_H
#define VELMAR_PLATFORM_HANDLE_TABLE_H

#include <windows.h>

#ifndef RC_INVOKED
#include <memory>

namespace platform {

enum class HandleKind : uint8_t {
  File,
  Event,
  Mutex,
  Semaphore,
  Thread,
  Process,
  FileMapping,
  FindFile,
  Module,
  GlobalMemory,
  LocalMemory,
  Heap,
  RegistryKey,
  Printer,
  Gdi,
  Window,
  Hook,             // a window-system hook
  WindowPositions,  // BeginDeferWindowPos's set
  Icon,             // icons and cursors
  Menu,             // a menu bar or popup menu
  Engine,
  ActivationContext,
  Theme,      // UxTheme.dll's theme data
  PrinterUi,  // a group or page of the common printer UI's sheet
  Token,      // a process's access token
  Test,
  ForeignWindow,  // a window of another process on the root
};

// True for the kinds that CloseHandle closes (kernel objects).
bool IsKernelObjectKind(HandleKind kind);

// What a handle stands for. Objects are shared: a wait or a call in progress keeps the object alive
// after its handle is closed.
class HandleObject {
 public:
  explicit HandleObject(HandleKind kind) : kind_(kind) {}
  virtual ~HandleObject() = default;
  HandleObject(const HandleObject&) = delete;
  HandleObject& operator=(const HandleObject&) = delete;
  HandleKind Kind() const { return kind_; }

 private:
  HandleKind kind_;
};

// Adds an object and returns its new handle value, or 0 when the table is full.
DWORD InsertHandle(std::shared_ptr<HandleObject> object);

// The object behind a handle value if it is open and of the given kind, else null.
std::shared_ptr<HandleObject> LookupHandle(DWORD value, HandleKind kind);

// The object behind a handle value, of whatever kind, else null.
std::shared_ptr<HandleObject> LookupAnyHandle(DWORD value);

// Removes a handle of the given kind; false when no such handle is open.
bool RemoveHandle(DWORD value, HandleKind kind);

// The handles of a kind open now: what a test compares before and after a job to find what the
// job left behind.
size_t OpenHandleCount(HandleKind kind);

// Handle values and the pointer-sized handle types. A pointer that is not a table value (its value
// is 0, negative as a pseudo handle, or does not fit 31 bits) gives 0.
inline DWORD HandleValue(const void* handle) {
  auto raw = reinterpret_cast<uintptr_t>(handle);
  return raw <= 0x7fffffffu ? static_cast<DWORD>(raw) : 0;
}
template <class H = HANDLE>
inline H HandleFromValue(DWORD value) {
  return reinterpret_cast<H>(static_cast<uintptr_t>(value));
}

template <class T>
std::shared_ptr<T> LookupHandleAs(const void* handle, HandleKind kind) {
  return std::static_pointer_cast<T>(LookupHandle(HandleValue(handle), kind));
}

}  // namespace platform
#endif  // RC_INVOKED

#endif
