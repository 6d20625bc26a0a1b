// The registry's own interface between its handles, its API and its store: the keys and values
// live in the registry_keys and registry_values tables of the root's database.
#ifndef VELMAR_PLATFORM_REGISTRY_PRIVATE_H
#define VELMAR_PLATFORM_REGISTRY_PRIVATE_H

#include <sqlite3.h>
#include <windows.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "registry/registry-internal.h"

namespace platform::registry {

using KeyId = sqlite3_int64;

// The keys behind the predefined handles, as the root database's schema creates them. The
// registry never deletes them.
inline constexpr KeyId kLocalMachineKey = 1;
inline constexpr KeyId kCurrentUserKey = 2;
inline constexpr KeyId kClassesRootKey = 4;  // HKEY_LOCAL_MACHINE\SOFTWARE\Classes
inline constexpr KeyId kLastPredefinedKey = 4;

inline constexpr size_t kMaxKeyNameLength = 255;      // characters of one key name
inline constexpr size_t kMaxValueNameLength = 16383;  // characters of a value name

// An open key: the key it stands for and the rights it was opened with.
struct OpenKey {
  KeyId id = 0;
  REGSAM access = 0;
};

// The open key behind `key`: a predefined key the platform serves, or a handle from the handle
// table. ERROR_INVALID_HANDLE for anything else.
LSTATUS ResolveKey(HKEY key, OpenKey* open);
// ERROR_ACCESS_DENIED unless `open` holds every right of `needed`.
LSTATUS CheckAccess(const OpenKey& open, REGSAM needed);
// A new handle to a key, with the rights that `desired` asks for.
LSTATUS NewKeyHandle(KeyId id, REGSAM desired, PHKEY result);

// Whether a name and its terminator fit a caller's buffer of `count` characters, and the copy
// into such a buffer, which sets *count to the characters copied without the terminator.
inline bool FitsBuffer(const std::u16string& text, DWORD count) { return text.size() < count; }
inline void CopyToBuffer(const std::u16string& text, LPWSTR buffer, LPDWORD count) {
  text.copy(buffer, text.size());
  buffer[text.size()] = 0;
  *count = static_cast<DWORD>(text.size());
}

// A key or value name as the store keeps it: as given, and upper-cased for matching; both UTF-8.
struct StoredName {
  std::string name;
  std::string lookup;
};
// ERROR_INVALID_PARAMETER for a name longer than `maxLength` or that is no well-formed UTF-16.
LSTATUS MakeStoredName(std::u16string_view name, size_t maxLength, StoredName* stored);
// The names of a key path "a\b\c" relative to a key; none for a null or empty path. A path that
// starts with a backslash or has an empty name inside gives ERROR_BAD_PATHNAME; a trailing
// backslash is ignored.
LSTATUS SplitKeyPath(LPCWSTR path, std::vector<StoredName>* names);

// Runs `body` on the key behind `hKey` in a read or a write transaction of the root's database,
// once the handle is known to hold the rights `needed` (ERROR_INVALID_HANDLE, ERROR_ACCESS_DENIED)
// and its key to exist (ERROR_KEY_DELETED). Gives the body's result, or ERROR_REGISTRY_IO_FAILED
// when the database cannot be reached or does not commit; a write whose body fails leaves nothing
// behind.
enum class Transaction { Read, Write };
LSTATUS WithOpenKey(HKEY hKey, REGSAM needed, Transaction transaction,
                    const std::function<LSTATUS(sqlite3*, KeyId)>& body);

// Moves what was committed from the write-ahead log into the database file and syncs it, so that
// it survives the machine going down, not only a process dying.
LSTATUS FlushRegistry();

// The operations of the store, run inside WithOpenKey.

// The key reached from `start` through `names`; ERROR_FILE_NOT_FOUND when one is missing.
LSTATUS FindKey(sqlite3* db, KeyId start, const std::vector<StoredName>& names, KeyId* found);
// Finds or creates, from `start`, every key of `names`; `created` tells whether the last was
// created (with `keyClass` as its class).
LSTATUS CreateKey(sqlite3* db, KeyId start, const std::vector<StoredName>& names,
                  const std::string& keyClass, KeyId* key, bool* created);
// Deletes a key and its values; ERROR_ACCESS_DENIED when it has subkeys or is predefined.
LSTATUS DeleteKey(sqlite3* db, KeyId key);

struct StoredKey {
  std::u16string name;
  std::u16string keyClass;
  FILETIME writeTime{};
};
// The subkey at `index` in the registry's order (upper-case names); ERROR_NO_MORE_ITEMS past
// the last.
LSTATUS SubkeyAt(sqlite3* db, KeyId key, DWORD index, StoredKey* subkey);

struct KeyInfo {
  std::u16string keyClass;
  DWORD subkeys = 0;
  DWORD maxSubkeyNameLength = 0;  // characters, no terminator
  DWORD maxSubkeyClassLength = 0;
  DWORD values = 0;
  DWORD maxValueNameLength = 0;
  DWORD maxValueSize = 0;  // bytes
  FILETIME writeTime{};
};
LSTATUS ReadKeyInfo(sqlite3* db, KeyId key, KeyInfo* info);
// The key's stamp (registry-internal.h); ERROR_KEY_DELETED when it does not exist.
LSTATUS StampOfKey(sqlite3* db, KeyId key, KeyStamp* stamp);

// ERROR_FILE_NOT_FOUND when the key has no value of that name.
LSTATUS ReadValue(sqlite3* db, KeyId key, const StoredName& name, StoredValue* value);
// The value at `index` in the order values were created; ERROR_NO_MORE_ITEMS past the last.
LSTATUS ValueAt(sqlite3* db, KeyId key, DWORD index, StoredValue* value);
// Every value of a key, in the order values were created.
LSTATUS ValuesOfKey(sqlite3* db, KeyId key, std::vector<StoredValue>* values);
// The key that `path` names below `base` (`base` itself for a null or empty path).
LSTATUS FindPath(sqlite3* db, KeyId base, LPCWSTR path, KeyId* key);
// Sets a value; one that exists keeps its name, its place in the order and takes the new data.
LSTATUS WriteValue(sqlite3* db, KeyId key, const StoredName& name, DWORD type, const void* data,
                   DWORD size);
// ERROR_FILE_NOT_FOUND when the key has no value of that name.
LSTATUS DeleteValue(sqlite3* db, KeyId key, const StoredName& name);

}  // namespace platform::registry

#endif
