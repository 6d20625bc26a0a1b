// Registry keys: opening, creating, deleting, enumerating and describing them.
#include "base/base-internal.h"
#include "registry/registry-private.h"

using namespace platform::registry;

// The key is looked up first and its handle made only once the lookup succeeded, so a missing key
// leaves *phkResult null. A null or empty path gives a second handle to the key of hKey, with the
// rights of samDesired rather than those of hKey, to be closed on its own.
extern "C" LSTATUS WINAPI RegOpenKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD ulOptions,
                                        REGSAM samDesired, PHKEY phkResult) {
  if (!phkResult) return ERROR_INVALID_PARAMETER;
  *phkResult = nullptr;
  // Opening a key needs no right on the handle it starts from.
  KeyId key = 0;
  // The body can run twice: first with a null db, answered from kept reads alone, then again in a
  // transaction. It must only pass db on to store operations and stay repeatable.
  LSTATUS result = WithOpenKey(hKey, 0, Transaction::Read, [&](sqlite3* db, KeyId base) {
    return FindPath(db, base, lpSubKey, &key);
  });
  return result ? result : NewKeyHandle(key, samDesired, phkResult);
}

extern "C" LSTATUS WINAPI RegOpenKeyW(HKEY hKey, LPCWSTR lpSubKey, PHKEY phkResult) {
  if (!phkResult) return ERROR_INVALID_PARAMETER;
  if (lpSubKey && *lpSubKey) return RegOpenKeyExW(hKey, lpSubKey, 0, MAXIMUM_ALLOWED, phkResult);
  // No subkey: the same handle comes back.
  OpenKey base;
  // Only the handle is checked here, not whether its key still exists. As no new handle is made,
  // closing the result closes hKey too, unless it is predefined.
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
  std::string keyClass = lpClass ? platform::Utf16ToUtf8(lpClass) : std::string();

  // Creating a key needs no right on the handle it starts from: without security descriptors
  // every caller may create keys. Most calls find the key there already, which needs no write.
  std::vector<StoredName> path;
  KeyId key = 0;
  bool created = false;
  LSTATUS result = WithOpenKey(hKey, 0, Transaction::Read, [&](sqlite3* db, KeyId base) {
    return FindPath(db, base, lpSubKey, &key);
  });
  // FindPath keeps the split names to itself, so the path is split again here. Another process may
  // have made the key since the read; CreateKey then finds it and `created` stays false. With only
  // "a" present, "a\b\c" adds b with an empty class and c with keyClass, both or neither.
  if (result == ERROR_FILE_NOT_FOUND) {
    result = WithOpenKey(hKey, 0, Transaction::Write, [&](sqlite3* db, KeyId base) {
      LSTATUS split = SplitKeyPath(lpSubKey, &path);
      return split ? split : CreateKey(db, base, path, keyClass, &key, &created);
    });
  }
  if (result) return result;
  // A new key is already committed here, so failing to make the handle does not remove it.
  if ((result = NewKeyHandle(key, samDesired, phkResult))) return result;
  if (lpdwDisposition) *lpdwDisposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  return ERROR_SUCCESS;
}

extern "C" LSTATUS WINAPI RegCreateKeyW(HKEY hKey, LPCWSTR lpSubKey, PHKEY phkResult) {
  // RegCreateKeyExW would refuse a null path and give a new handle for an empty one; this way both
  // give hKey itself back.
  if (!lpSubKey || !*lpSubKey) return RegOpenKeyW(hKey, lpSubKey, phkResult);
  return RegCreateKeyExW(hKey, lpSubKey, 0, nullptr, REG_OPTION_NON_VOLATILE, MAXIMUM_ALLOWED,
                         nullptr, phkResult, nullptr);
}

// An empty path deletes the key of hKey itself. Lookup and deletion share one write transaction,
// so no other write comes between them. Handles still open on the key report ERROR_KEY_DELETED
// from then on.
extern "C" LSTATUS WINAPI RegDeleteKeyW(HKEY hKey, LPCWSTR lpSubKey) {
  if (!lpSubKey) return ERROR_INVALID_PARAMETER;
  // The rights of the handle do not matter: deleting is checked against the key itself.
  return WithOpenKey(hKey, 0, Transaction::Write, [&](sqlite3* db, KeyId base) {
    KeyId key = 0;
    LSTATUS result = FindPath(db, base, lpSubKey, &key);
    return result ? result : DeleteKey(db, key);
  });
}

extern "C" LSTATUS WINAPI RegEnumKeyExW(HKEY hKey, DWORD dwIndex, LPWSTR lpName, LPDWORD lpcchName,
                                        LPDWORD lpReserved, LPWSTR lpClass, LPDWORD lpcchClass,
                                        PFILETIME lpftLastWriteTime) {
  if (!lpName || !lpcchName || lpReserved || (lpClass && !lpcchClass))
    return ERROR_INVALID_PARAMETER;
  StoredKey subkey;
  // The index is counted afresh at each call: with subkeys A, B and C, deleting A after reading
  // index 0 makes index 1 give C, passing over B.
  LSTATUS result =
      WithOpenKey(hKey, KEY_ENUMERATE_SUB_KEYS, Transaction::Read,
                  [&](sqlite3* db, KeyId key) { return SubkeyAt(db, key, dwIndex, &subkey); });
  if (result) return result;
  // Both buffers are checked before either is filled, so ERROR_MORE_DATA leaves the caller's
  // buffers and counts unchanged. A name of 3 characters needs a count of at least 4.
  bool fits = FitsBuffer(subkey.name, *lpcchName) &&
              (!lpClass || FitsBuffer(subkey.keyClass, *lpcchClass));
  if (!fits) return ERROR_MORE_DATA;
  CopyToBuffer(subkey.name, lpName, lpcchName);
  if (lpClass) CopyToBuffer(subkey.keyClass, lpClass, lpcchClass);
  if (lpftLastWriteTime) *lpftLastWriteTime = subkey.writeTime;
  return ERROR_SUCCESS;
}

extern "C" LSTATUS WINAPI RegQueryInfoKeyW(HKEY hKey, LPWSTR lpClass, LPDWORD lpcchClass,
                                           LPDWORD lpReserved, LPDWORD lpcSubKeys,
                                           LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen,
                                           LPDWORD lpcValues, LPDWORD lpcbMaxValueNameLen,
                                           LPDWORD lpcbMaxValueLen, LPDWORD lpcbSecurityDescriptor,
                                           PFILETIME lpftLastWriteTime) {
  if (lpReserved || (lpClass && !lpcchClass)) return ERROR_INVALID_PARAMETER;
  KeyInfo info;
  LSTATUS result = WithOpenKey(hKey, KEY_QUERY_VALUE, Transaction::Read,
                               [&](sqlite3* db, KeyId key) { return ReadKeyInfo(db, key, &info); });
  if (result) return result;
  if (lpClass) {
    // A class of 5 characters with a count of 5 fails and sets the count to 5; the caller must add
    // one for the terminator. The other results are not written then.
    if (!FitsBuffer(info.keyClass, *lpcchClass)) {
      *lpcchClass = static_cast<DWORD>(info.keyClass.size());
      return ERROR_MORE_DATA;
    }
    CopyToBuffer(info.keyClass, lpClass, lpcchClass);
  } else if (lpcchClass) {
    *lpcchClass = static_cast<DWORD>(info.keyClass.size());
  }
  if (lpcSubKeys) *lpcSubKeys = info.subkeys;
  // Name and class lengths are characters without the terminator, so a longest name of 8 needs a
  // buffer of 9 in RegEnumKeyExW; lpcbMaxValueLen is in bytes.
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
  // The empty body only has the handle and its key checked. FlushRegistry skips the checkpoint
  // inside an open transaction, so it runs after this read has ended, and it covers the whole
  // database, not just this key.
  LSTATUS result = WithOpenKey(hKey, 0, Transaction::Read,
                               [](sqlite3*, KeyId) { return LSTATUS(ERROR_SUCCESS); });
  return result ? result : FlushRegistry();
}
