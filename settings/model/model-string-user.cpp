// The user-mode string seam of the model layer: display names come from the instance's language
// module.
#include "settings/model/model-settings.h"

int LoadModelString(const DriverInstance* instance, LONG stringId, WCHAR* buffer, int capacity) {
  if (!buffer || capacity <= 0) return 0;
  buffer[0] = 0;
  if (!instance || !instance->languageModule) return 0;
  int length = LoadStringW(instance->languageModule, static_cast<UINT>(stringId), buffer, capacity);
  if (length <= 0) {
    buffer[0] = 0;
    return 0;
  }
  return length;
}
