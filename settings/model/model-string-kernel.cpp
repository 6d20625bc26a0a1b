// The kernel-mode string seam of the model layer: display names from the language module loaded
// as an engine module.
#include <cstring>

#include "settings/model/model-settings.h"

int LoadModelString(const DriverInstance* instance, LONG stringId, WCHAR* buffer, int capacity) {
  if (!buffer || capacity <= 0) return 0;
  memset(buffer, 0, static_cast<size_t>(capacity) * sizeof(WCHAR));
  // placeholder: the string table of the language module through the engine's resources.
  return 0;
}
