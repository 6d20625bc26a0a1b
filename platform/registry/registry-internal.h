// What the registry offers the platform's other components beyond the registry API: a key's
// values read whole, for callers that walk every value of a key.
#ifndef VELMAR_PLATFORM_REGISTRY_INTERNAL_H
#define VELMAR_PLATFORM_REGISTRY_INTERNAL_H

#include <windows.h>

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

}  // namespace platform::registry

#endif
