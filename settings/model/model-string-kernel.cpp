// The kernel-mode string seam of the model layer: display names from the string table of the
// language module, which the kernel-mode driver loads as an engine module (EngLoadModule).
#include <winddi.h>

#include <cstring>

#include "settings/model/model-settings.h"

namespace {

constexpr int kStringTableType = 6;  // RT_STRING
constexpr LONG kStringsPerBlock = 16;

}  // namespace

int LoadResourceString(HANDLE module, LONG stringId, WCHAR* buffer, int maxChars) {
  if (!buffer || maxChars < 1) return 0;
  buffer[0] = 0;
  if (!module || stringId < 0 || stringId > 0xFFFF) return 0;

  // A string table block holds sixteen strings, each a 16-bit length and that many characters.
  ULONG size = 0;
  const auto* block = static_cast<const BYTE*>(
      EngFindResource(module, stringId / kStringsPerBlock + 1, kStringTableType, &size));
  if (!block) return 0;
  ULONG at = 0;
  for (LONG index = 0; index <= stringId % kStringsPerBlock; ++index) {
    if (at > size || size - at < sizeof(WORD)) return 0;
    WORD length = 0;
    memcpy(&length, block + at, sizeof length);
    at += sizeof length;
    if (ULONGLONG(length) * sizeof(WCHAR) > size - at) return 0;
    if (index == stringId % kStringsPerBlock) {
      int copied = length < maxChars - 1 ? length : maxChars - 1;
      memcpy(buffer, block + at, static_cast<size_t>(copied) * sizeof(WCHAR));
      buffer[copied] = 0;
      return copied;
    }
    at += ULONG(length) * sizeof(WCHAR);
  }
  return 0;
}

int LoadModelString(const DriverInstance* instance, LONG stringId, WCHAR* buffer, int capacity) {
  if (!buffer || capacity <= 0) return 0;
  memset(buffer, 0, static_cast<size_t>(capacity) * sizeof(WCHAR));
  if (!instance) return 0;
  return LoadResourceString(reinterpret_cast<HANDLE>(instance->languageModule), stringId, buffer,
                            capacity);
}
