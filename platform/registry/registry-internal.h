// What the registry offers the platform's other components beyond the registry API: a key's
// values read whole, for callers that walk every value of a key.
#ifndef VELMAR_PLATFORM_REGISTRY_INTERNAL_H
#define VELMAR_PLATFORM_REGISTRY_INTERNAL_H

#include <windows.h>

#include <cstdint>

#include <string>
#include <vector>

namespace platform::registry {

struct StoredValue {
  std::u16string name;
  DWORD type = REG_NONE;
  std::string data;
};

// The values of the key that `subKey` names below `key` (the key itself for a null or empty
// path), in the order RegEnumValueW gives them, read by one statement in one read transaction:
// one state of the key, whatever other processes write meanwhile. ERROR_FILE_NOT_FOUND when the
// key does not exist, else what opening the key and RegQueryValueExW fail with.
LSTATUS ReadKeyValues(HKEY key, LPCWSTR subKey, std::vector<StoredValue>* values);

// What tells whether a key may have been written since it was last looked at: the key itself
// (a key deleted and made again is another), its last write, which moves forward with every
// value set or deleted and every subkey added or deleted, and how many values it has. Two equal
// stamps of a key mean no value of it changed in between. A key that does not exist has id 0.
struct KeyStamp {
  std::int64_t id = 0;
  std::int64_t writeTime = 0;
  DWORD values = 0;
  bool operator==(const KeyStamp&) const = default;
};

// A count that moves before and after every registry write of this process, whether it commits
// or not: two equal counts mean this process wrote nothing to the registry in between.
std::uint64_t RegistryWritesOfProcess();

// The stamps of the keys that `subKeys` name below `key`, read in one read transaction;
// ERROR_SUCCESS also when some of them do not exist, else what opening `key` fails with.
LSTATUS ReadKeyStamps(HKEY key, const std::vector<LPCWSTR>& subKeys, std::vector<KeyStamp>* stamps);

}  // namespace platform::registry

#endif
