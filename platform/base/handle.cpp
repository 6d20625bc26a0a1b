// The handle table and CloseHandle.
#include <platform/handle-table.h>

#include <mutex>
#include <unordered_map>

namespace platform {
namespace {

// Callers test module and instance handles as results of the old program and module calls,
// where a value below 32 is an error code: no handle of any kind is ever below 32.
constexpr DWORD kFirstHandleValue = 32;
constexpr DWORD kHandleStep = 4;
constexpr DWORD kLastHandleValue = 0x7ffffffc;

struct HandleTable {
  std::mutex lock;
  std::unordered_map<DWORD, std::shared_ptr<HandleObject>> objects;
  DWORD nextValue = kFirstHandleValue;
};

HandleTable& Table() {
  // Never destroyed: modules detached at exit may still close handles.
  static HandleTable* table = new HandleTable;
  return *table;
}

}  // namespace

bool IsKernelObjectKind(HandleKind kind) {
  switch (kind) {
    case HandleKind::File:
    case HandleKind::Event:
    case HandleKind::Mutex:
    case HandleKind::Semaphore:
    case HandleKind::Thread:
    case HandleKind::Process:
    case HandleKind::FileMapping:
    case HandleKind::Token:
    case HandleKind::Test:
      return true;
    default:
      return false;
  }
}

DWORD InsertHandle(std::shared_ptr<HandleObject> object) {
  if (!object) return 0;
  HandleTable& table = Table();
  std::lock_guard<std::mutex> guard(table.lock);
  // Values are handed out in increasing order and reused only after the whole range has been
  // used once, so a stale handle stays invalid for as long as possible.
  constexpr DWORD kValueCount = (kLastHandleValue - kFirstHandleValue) / kHandleStep + 1;
  if (table.objects.size() >= kValueCount) return 0;
  for (;;) {
    DWORD value = table.nextValue;
    table.nextValue = value >= kLastHandleValue ? kFirstHandleValue : value + kHandleStep;
    if (table.objects.emplace(value, object).second) return value;
  }
}

std::shared_ptr<HandleObject> LookupAnyHandle(DWORD value) {
  HandleTable& table = Table();
  std::lock_guard<std::mutex> guard(table.lock);
  auto found = table.objects.find(value);
  return found == table.objects.end() ? nullptr : found->second;
}

std::shared_ptr<HandleObject> LookupHandle(DWORD value, HandleKind kind) {
  auto object = LookupAnyHandle(value);
  return object && object->Kind() == kind ? object : nullptr;
}

bool RemoveHandle(DWORD value, HandleKind kind) {
  std::shared_ptr<HandleObject> removed;  // released outside the lock
  HandleTable& table = Table();
  std::lock_guard<std::mutex> guard(table.lock);
  auto found = table.objects.find(value);
  if (found == table.objects.end() || found->second->Kind() != kind) return false;
  removed = std::move(found->second);
  table.objects.erase(found);
  return true;
}

size_t OpenHandleCount(HandleKind kind) {
  HandleTable& table = Table();
  std::lock_guard<std::mutex> guard(table.lock);
  size_t count = 0;
  for (const auto& entry : table.objects) count += entry.second->Kind() == kind;
  return count;
}

}  // namespace platform

extern "C" BOOL WINAPI CloseHandle(HANDLE hObject) {
  using namespace platform;
  DWORD value = HandleValue(hObject);
  auto object = LookupAnyHandle(value);
  if (!object || !IsKernelObjectKind(object->Kind()) || !RemoveHandle(value, object->Kind())) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}
