// Registry values: reading, writing, deleting and enumerating them. Data is kept as the bytes
// given, whatever the type says: a string stored without its terminator comes back without it.
#include <cstring>

#include "registry/registry-private.h"

using namespace platform::registry;

namespace {

// The name of a value to look for; a null or empty name is the key's default value. A name no
// value can have is not found.
LSTATUS LookupName(LPCWSTR name, StoredName* stored) {
  LSTATUS result = MakeStoredName(name ? name : u"", kMaxValueNameLength, stored);
  return result ? ERROR_FILE_NOT_FOUND : ERROR_SUCCESS;
}

// Hands data to a caller's buffer of *size bytes. A null buffer asks for the size only; a short
// one gives ERROR_MORE_DATA and the size needed, and is left alone.
LSTATUS CopyData(const std::string& data, LPBYTE buffer, LPDWORD size) {
  if (!size) return ERROR_SUCCESS;
  auto needed = static_cast<DWORD>(data.size());
  if (buffer && needed > *size) {
    *size = needed;
    return ERROR_MORE_DATA;
  }
  if (buffer) memcpy(buffer, data.data(), needed);
  *size = needed;
  return ERROR_SUCCESS;
}

}  // namespace

extern "C" LSTATUS WINAPI RegQueryValueExW(HKEY hKey, LPCWSTR lpValueName, LPDWORD lpReserved,
                                           LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData) {
  if (lpReserved || (lpData && !lpcbData)) return ERROR_INVALID_PARAMETER;
  StoredName name;
  StoredValue value;
  LSTATUS result =
      WithOpenKey(hKey, KEY_QUERY_VALUE, Transaction::Read, [&](sqlite3* db, KeyId key) {
        LSTATUS named = LookupName(lpValueName, &name);
        return named ? named : ReadValue(db, key, name, &value);
      });
  if (result) return result;
  if (lpType) *lpType = value.type;
  return CopyData(value.data, lpData, lpcbData);
}

extern "C" LSTATUS WINAPI RegSetValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD Reserved,
                                         DWORD dwType, const BYTE* lpData, DWORD cbData) {
  if (!lpData && cbData) return ERROR_NOACCESS;
  StoredName name;
  if (LSTATUS result = MakeStoredName(lpValueName ? lpValueName : u"", kMaxValueNameLength, &name))
    return result;
  return WithOpenKey(hKey, KEY_SET_VALUE, Transaction::Write, [&](sqlite3* db, KeyId key) {
    return WriteValue(db, key, name, dwType, lpData, cbData);
  });
}

extern "C" LSTATUS WINAPI RegDeleteValueW(HKEY hKey, LPCWSTR lpValueName) {
  return WithOpenKey(hKey, KEY_SET_VALUE, Transaction::Write, [&](sqlite3* db, KeyId key) {
    StoredName name;
    LSTATUS named = LookupName(lpValueName, &name);
    return named ? named : DeleteValue(db, key, name);
  });
}

namespace platform::registry {

LSTATUS ReadKeyValues(HKEY key, LPCWSTR subKey, std::vector<StoredValue>* values) {
  values->clear();
  // As RegOpenKeyExW then RegQueryValueExW would: opening needs no right on `key`, reading the
  // key's values needs KEY_QUERY_VALUE, which every handle of a path opened for reading has.
  bool own = !subKey || !*subKey;
  return WithOpenKey(key, own ? KEY_QUERY_VALUE : 0, Transaction::Read,
                     [&](sqlite3* db, KeyId base) {
                       KeyId found = base;
                       LSTATUS result = own ? ERROR_SUCCESS : FindPath(db, base, subKey, &found);
                       return result ? result : ValuesOfKey(db, found, values);
                     });
}

LSTATUS ReadKeyStamps(HKEY key, const std::vector<LPCWSTR>& subKeys,
                      std::vector<KeyStamp>* stamps) {
  stamps->assign(subKeys.size(), KeyStamp{});
  return WithOpenKey(key, 0, Transaction::Read, [&](sqlite3* db, KeyId base) {
    for (size_t at = 0; at < subKeys.size(); ++at) {
      KeyId found = base;
      LSTATUS result = FindPath(db, base, subKeys[at], &found);
      if (result == ERROR_FILE_NOT_FOUND) continue;
      if (!result) result = StampOfKey(db, found, &(*stamps)[at]);
      if (result) return result;
    }
    return LSTATUS(ERROR_SUCCESS);
  });
}

}  // namespace platform::registry

extern "C" LSTATUS WINAPI RegEnumValueW(HKEY hKey, DWORD dwIndex, LPWSTR lpValueName,
                                        LPDWORD lpcchValueName, LPDWORD lpReserved, LPDWORD lpType,
                                        LPBYTE lpData, LPDWORD lpcbData) {
  if (!lpValueName || !lpcchValueName || lpReserved || (lpData && !lpcbData))
    return ERROR_INVALID_PARAMETER;
  StoredValue value;
  LSTATUS result =
      WithOpenKey(hKey, KEY_QUERY_VALUE, Transaction::Read,
                  [&](sqlite3* db, KeyId key) { return ValueAt(db, key, dwIndex, &value); });
  if (result) return result;
  if (!FitsBuffer(value.name, *lpcchValueName)) return ERROR_MORE_DATA;
  // The name and type come back even when the data does not fit, so that the caller can ask for
  // the value by name with a buffer of the size reported.
  CopyToBuffer(value.name, lpValueName, lpcchValueName);
  if (lpType) *lpType = value.type;
  return CopyData(value.data, lpData, lpcbData);
}
