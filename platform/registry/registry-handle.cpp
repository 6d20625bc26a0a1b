// Registry key handles: the predefined keys and the handles that opening a key gives.
#include <platform/handle-table.h>

#include "registry/registry-private.h"

namespace platform::registry {
namespace {

// What a key handle stands for. A handle names its key by id, so that it keeps naming that key
// whatever other handles and processes do, and reports ERROR_KEY_DELETED once it is deleted.
class RegistryKeyObject final : public HandleObject {
 public:
  RegistryKeyObject(KeyId key, REGSAM access)
      : HandleObject(HandleKind::RegistryKey), key_(key), access_(access) {}
  KeyId Key() const { return key_; }
  REGSAM Access() const { return access_; }

 private:
  const KeyId key_;
  const REGSAM access_;
};

// The key rights a desired access grants: generic rights map to the key rights, and without
// security descriptors every right asked for is granted.
REGSAM GrantedAccess(REGSAM desired) {
  REGSAM granted = desired;
  if (desired & (MAXIMUM_ALLOWED | GENERIC_ALL)) granted |= KEY_ALL_ACCESS;
  if (desired & GENERIC_READ) granted |= KEY_READ;
  if (desired & GENERIC_WRITE) granted |= KEY_WRITE;
  if (desired & GENERIC_EXECUTE) granted |= KEY_EXECUTE;
  return granted & KEY_ALL_ACCESS;
}

}  // namespace

LSTATUS ResolveKey(HKEY key, OpenKey* open) {
  if (key == HKEY_LOCAL_MACHINE) {
    *open = {kLocalMachineKey, KEY_ALL_ACCESS};
  } else if (key == HKEY_CURRENT_USER) {
    *open = {kCurrentUserKey, KEY_ALL_ACCESS};
  } else if (key == HKEY_CLASSES_ROOT) {
    *open = {kClassesRootKey, KEY_ALL_ACCESS};
  } else {
    auto object = LookupHandleAs<RegistryKeyObject>(key, HandleKind::RegistryKey);
    if (!object) return ERROR_INVALID_HANDLE;
    *open = {object->Key(), object->Access()};
  }
  return ERROR_SUCCESS;
}

LSTATUS CheckAccess(const OpenKey& open, REGSAM needed) {
  return (open.access & needed) == needed ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

LSTATUS NewKeyHandle(KeyId id, REGSAM desired, PHKEY result) {
  DWORD value = InsertHandle(std::make_shared<RegistryKeyObject>(id, GrantedAccess(desired)));
  if (!value) return ERROR_NOT_ENOUGH_MEMORY;
  *result = HandleFromValue<HKEY>(value);
  return ERROR_SUCCESS;
}

}  // namespace platform::registry

extern "C" LSTATUS WINAPI RegCloseKey(HKEY hKey) {
  using namespace platform;
  if (hKey == HKEY_LOCAL_MACHINE || hKey == HKEY_CURRENT_USER || hKey == HKEY_CLASSES_ROOT)
    return ERROR_SUCCESS;  // predefined keys stay open
  return RemoveHandle(HandleValue(hKey), HandleKind::RegistryKey) ? ERROR_SUCCESS
                                                                  : ERROR_INVALID_HANDLE;
}
