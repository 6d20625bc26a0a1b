// The names of this process's events, semaphores and mutexes, and the handles to named objects.
#include <windows.h>

#include <map>
#include <mutex>

#include "sync-private.h"

namespace platform {
namespace {

struct NamedObjects {
  std::mutex lock;
  // Entries whose object has gone are stale and count as absent.
  std::map<std::u16string, std::weak_ptr<WaitableObject>> byName;
};

NamedObjects& Names() {
  static auto* names = new NamedObjects;
  return *names;
}

HANDLE InsertSyncHandle(std::shared_ptr<WaitableObject> object, DWORD lastError) {
  DWORD value = InsertHandle(std::move(object));
  if (!value) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  SetLastError(lastError);
  return HandleFromValue(value);
}

// Object names are case-sensitive. The "Global\" and "Local\" namespaces are one on a machine
// with one session.
std::u16string ObjectName(LPCWSTR name) {
  std::u16string text(name);
  for (std::u16string_view prefix : {u"Global\\", u"Local\\"})
    if (text.compare(0, prefix.size(), prefix) == 0) return text.substr(prefix.size());
  return text;
}

// The live object of a name, or null. False, with the last error set, when an object of another
// kind has the name.
bool FindLive(NamedObjects& names, const std::u16string& name, HandleKind kind,
              std::shared_ptr<WaitableObject>* live) {
  live->reset();
  auto found = names.byName.find(name);
  if (found == names.byName.end()) return true;
  auto object = found->second.lock();
  if (!object) {
    names.byName.erase(found);
    return true;
  }
  if (object->Kind() != kind) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  *live = std::move(object);
  return true;
}

bool ValidName(LPCWSTR name) {
  if (lstrlenW(name) > MAX_PATH) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return false;
  }
  return true;
}

}  // namespace

HANDLE CreateSyncObject(LPCWSTR name, HandleKind kind, const CreateNamedObject& create) {
  bool existed = false;
  if (!name || !*name) {
    auto object = create(u"", &existed);
    return object ? InsertSyncHandle(std::move(object), ERROR_SUCCESS) : nullptr;
  }
  if (!ValidName(name)) return nullptr;
  std::u16string key = ObjectName(name);
  NamedObjects& names = Names();
  std::lock_guard<std::mutex> guard(names.lock);
  std::shared_ptr<WaitableObject> object;
  if (!FindLive(names, key, kind, &object)) return nullptr;
  if (object) {
    existed = true;
  } else {
    object = create(key, &existed);
    if (!object) return nullptr;
    names.byName[key] = object;
  }
  return InsertSyncHandle(std::move(object), existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
}

HANDLE OpenSyncObject(LPCWSTR name, HandleKind kind, const OpenNamedObject& open) {
  if (!name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (!ValidName(name)) return nullptr;
  std::u16string key = ObjectName(name);
  NamedObjects& names = Names();
  std::lock_guard<std::mutex> guard(names.lock);
  std::shared_ptr<WaitableObject> object;
  if (!FindLive(names, key, kind, &object)) return nullptr;
  if (!object && open) {
    object = open(key);
    if (!object) return nullptr;
    names.byName[key] = object;
  }
  if (!object) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  return InsertSyncHandle(std::move(object), ERROR_SUCCESS);
}

}  // namespace platform
