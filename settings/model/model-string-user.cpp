// The user-mode string seam of the model layer: display names come from the instance's language
// module.
#include <cstring>

#include "settings/model/model-settings.h"

int LoadModelString(const DriverInstance* instance, LONG stringId, WCHAR* buffer, int capacity) {
  if (!buffer || capacity <= 0) return 0;
  // The whole slot is cleared, so a name slot of a capability answer never carries old bytes.
  memset(buffer, 0, static_cast<size_t>(capacity) * sizeof(WCHAR));
  if (!instance || !instance->languageModule) return 0;
  int length = LoadStringW(instance->languageModule, static_cast<UINT>(stringId), buffer, capacity);
  return length > 0 ? length : 0;
}
