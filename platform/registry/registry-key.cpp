// Registry keys: opening, creating, deleting, enumerating and describing them.
#include "base/base-private.h"
#include "registry-private.h"

using namespace platform::registry;

namespace {

// The key that `path` names below `base`, which must still exist.
LSTATUS FindExistingKey(sqlite3* db, KeyId base, const std::vector<StoredName>& path, KeyId* key) {
  if (LSTATUS result = CheckKeyExists(db, base)) return result;
  return FindKey(db, base, path, key);
}

}  // namespace

extern "C" LSTATUS WINAPI RegOpenKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD ulOptions,
                                        REGSAM samDesired, PHKEY phkResult) {
  if (!phkResult) return ERROR_INVALID_PARAMETER;
  *phkResult = nullptr;
  OpenKey base;
  std::vector<StoredName> path;
  if (LSTATUS result = ResolveKey(hKey, &base)) return result;
  if (LSTATUS result = SplitKeyPath(lpSubKey, &path)) return result;
  KeyId key = 0;
  LSTATUS result =
      ReadRegistry([&](sqlite3* db) { return FindExistingKey(db, base.id, path, &key); });
  return result ? result : NewKeyHandle(key, samDesired, phkResult);
}

extern "C" LSTATUS WINAPI RegOpenKeyW(HKEY hKey, LPCWSTR lpSubKey, PHKEY phkResult) {
  if (!phkResult) return ERROR_INVALID_PARAMETER;
  if (lpSubKey && *lpSubKey) return RegOpenKeyExW(hKey, lpSubKey, 0, MAXIMUM_ALLOWED, phkResult);
  // No subkey: the same handle comes back.
  OpenKey base;
  if (LSTATUS result = ResolveKey(hKey, &base)) return result;
  *phkResult = hKey;
  return ERROR_SUCCESS;
}

extern "C" LSTATUS WINAPI RegCreateKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD Reserved,
                                          LPWSTR lpClass, DWORD dwOptions, REGSAM samDesired,
                                          const LPSECURITY_ATTRIBUTES lpSecurityAttributes,
                                          PHKEY phkResult, LPDWORD lpdwDisposition) {
  if (!phkResult || !lpSubKey) return ERROR_INVALID_PARAMETER;
  *phkResult = nullptr;
  // Volatile keys are kept like the others: a root is never restarted.
  if (dwOptions & ~(REG_OPTION_VOLATILE | REG_OPTION_BACKUP_RESTORE | REG_OPTION_OPEN_LINK))
    return ERROR_INVALID_PARAMETER;
  OpenKey base;
  std::vector<StoredName> path;
  if (LSTATUS result = ResolveKey(hKey, &base)) return result;
  if (LSTATUS result = SplitKeyPath(lpSubKey, &path)) return result;
  std::string keyClass = lpClass ? platform::Utf16ToUtf8(lpClass) : std::string();

  // Creating a key needs no right on the handle it starts from: without security descriptors
  // every caller may create keys. Most calls find the key there already, which needs no write.
  KeyId key = 0;
  bool created = false;
  LSTATUS result =
      ReadRegistry([&](sqlite3* db) { return FindExistingKey(db, base.id, path, &key); });
  if (result == ERROR_FILE_NOT_FOUND) {
    result = WriteRegistry([&](sqlite3* db) {
      if (LSTATUS exists = CheckKeyExists(db, base.id)) return exists;
      return CreateKey(db, base.id, path, keyClass, &key, &created);
    });
  }
  if (result) return result;
  if ((result = NewKeyHandle(key, samDesired, phkResult))) return result;
  if (lpdwDisposition) *lpdwDisposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  return ERROR_SUCCESS;
}

extern "C" LSTATUS WINAPI RegCreateKeyW(HKEY hKey, LPCWSTR lpSubKey, PHKEY phkResult) {
  if (!lpSubKey || !*lpSubKey) return RegOpenKeyW(hKey, lpSubKey, phkResult);
  return RegCreateKeyExW(hKey, lpSubKey, 0, nullptr, REG_OPTION_NON_VOLATILE, MAXIMUM_ALLOWED,
                         nullptr, phkResult, nullptr);
}

extern "C" LSTATUS WINAPI RegDeleteKeyW(HKEY hKey, LPCWSTR lpSubKey) {
  if (!lpSubKey) return ERROR_INVALID_PARAMETER;
  // The rights of the handle do not matter: deleting is checked against the key itself.
  OpenKey base;
  std::vector<StoredName> path;
  if (LSTATUS result = ResolveKey(hKey, &base)) return result;
  if (LSTATUS result = SplitKeyPath(lpSubKey, &path)) return result;
  return WriteRegistry([&](sqlite3* db) {
    KeyId key = 0;
    LSTATUS result = FindExistingKey(db, base.id, path, &key);
    return result ? result : DeleteKey(db, key);
  });
}

extern "C" LSTATUS WINAPI RegEnumKeyExW(HKEY hKey, DWORD dwIndex, LPWSTR lpName,
                                        LPDWORD lpcchName, LPDWORD lpReserved, LPWSTR lpClass,
                                        LPDWORD lpcchClass, PFILETIME lpftLastWriteTime) {
  if (!lpName || !lpcchName || lpReserved || (lpClass && !lpcchClass))
    return ERROR_INVALID_PARAMETER;
  OpenKey open;
  if (LSTATUS result = ResolveKey(hKey, &open)) return result;
  if (LSTATUS result = CheckAccess(open, KEY_ENUMERATE_SUB_KEYS)) return result;
  StoredKey subkey;
  LSTATUS result = ReadRegistry([&](sqlite3* db) {
    LSTATUS exists = CheckKeyExists(db, open.id);
    return exists ? exists : SubkeyAt(db, open.id, dwIndex, &subkey);
  });
  if (result) return result;
  if (!FitsBuffer(subkey.name, *lpcchName) || (lpClass && !FitsBuffer(subkey.keyClass, *lpcchClass)))
    return ERROR_MORE_DATA;
  CopyToBuffer(subkey.name, lpName, lpcchName);
  if (lpClass) CopyToBuffer(subkey.keyClass, lpClass, lpcchClass);
  if (lpftLastWriteTime) *lpftLastWriteTime = subkey.writeTime;
  return ERROR_SUCCESS;
}

extern "C" LSTATUS WINAPI RegQueryInfoKeyW(HKEY hKey, LPWSTR lpClass, LPDWORD lpcchClass,
                                           LPDWORD lpReserved, LPDWORD lpcSubKeys,
                                           LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen,
                                           LPDWORD lpcValues, LPDWORD lpcbMaxValueNameLen,
                                           LPDWORD lpcbMaxValueLen,
                                           LPDWORD lpcbSecurityDescriptor,
                                           PFILETIME lpftLastWriteTime) {
  if (lpReserved || (lpClass && !lpcchClass)) return ERROR_INVALID_PARAMETER;
  OpenKey open;
  if (LSTATUS result = ResolveKey(hKey, &open)) return result;
  if (LSTATUS result = CheckAccess(open, KEY_QUERY_VALUE)) return result;
  KeyInfo info;
  if (LSTATUS result =
          ReadRegistry([&](sqlite3* db) { return ReadKeyInfo(db, open.id, &info); }))
    return result;
  if (lpClass) {
    if (!FitsBuffer(info.keyClass, *lpcchClass)) {
      *lpcchClass = static_cast<DWORD>(info.keyClass.size());
      return ERROR_MORE_DATA;
    }
    CopyToBuffer(info.keyClass, lpClass, lpcchClass);
  } else if (lpcchClass) {
    *lpcchClass = static_cast<DWORD>(info.keyClass.size());
  }
  if (lpcSubKeys) *lpcSubKeys = info.subkeys;
  if (lpcbMaxSubKeyLen) *lpcbMaxSubKeyLen = info.maxSubkeyNameLength;
  if (lpcbMaxClassLen) *lpcbMaxClassLen = info.maxSubkeyClassLength;
  if (lpcValues) *lpcValues = info.values;
  if (lpcbMaxValueNameLen) *lpcbMaxValueNameLen = info.maxValueNameLength;
  if (lpcbMaxValueLen) *lpcbMaxValueLen = info.maxValueSize;
  if (lpcbSecurityDescriptor) *lpcbSecurityDescriptor = 0;  // keys carry no security descriptor
  if (lpftLastWriteTime) *lpftLastWriteTime = info.writeTime;
  return ERROR_SUCCESS;
}

extern "C" LSTATUS WINAPI RegFlushKey(HKEY hKey) {
  OpenKey open;
  if (LSTATUS result = ResolveKey(hKey, &open)) return result;
  LSTATUS result = ReadRegistry([&](sqlite3* db) { return CheckKeyExists(db, open.id); });
  return result ? result : FlushRegistry();
}
