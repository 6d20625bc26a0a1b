// The names of this process's events, semaphores and mutexes, and the handles to named objects.
#include <windows.h>

#include <map>
#include <mutex>

#include "base/sync-private.h"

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

// A name looked up under the names' lock, which `guard` holds until the caller is done.
struct Lookup {
  std::unique_lock<std::mutex> guard;
  std::u16string key;
  std::shared_ptr<WaitableObject> object;  // the name's live object, or null
};

// Checks a name and finds its live object. False, with the last error set, for a name that is
// too long or that an object of another kind has.
bool LookUp(LPCWSTR name, HandleKind kind, Lookup* lookup) {
  if (lstrlenW(name) > MAX_PATH) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return false;
  }
  NamedObjects& names = Names();
  lookup->guard = std::unique_lock<std::mutex>(names.lock);
  lookup->key = ObjectName(name);
  auto found = names.byName.find(lookup->key);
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
  lookup->object = std::move(object);
  return true;
}

void Remember(const Lookup& lookup) { Names().byName[lookup.key] = lookup.object; }

}  // namespace

HANDLE CreateSyncObject(LPCWSTR name, HandleKind kind, const CreateNamedObject& create) {
  bool existed = false;
  if (!name || !*name) {
    auto object = create(u"", &existed);
    return object ? InsertSyncHandle(std::move(object), ERROR_SUCCESS) : nullptr;
  }
  Lookup lookup;
  if (!LookUp(name, kind, &lookup)) return nullptr;
  if (lookup.object) {
    existed = true;
  } else {
    lookup.object = create(lookup.key, &existed);
    if (!lookup.object) return nullptr;
    Remember(lookup);
  }
  return InsertSyncHandle(std::move(lookup.object), existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
}

HANDLE OpenSyncObject(LPCWSTR name, HandleKind kind, const OpenNamedObject& open) {
  if (!name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  Lookup lookup;
  if (!LookUp(name, kind, &lookup)) return nullptr;
  if (!lookup.object && open) {
    lookup.object = open(lookup.key);
    if (!lookup.object) return nullptr;
    Remember(lookup);
  }
  if (!lookup.object) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  return InsertSyncHandle(std::move(lookup.object), ERROR_SUCCESS);
}

}  // namespace platform
