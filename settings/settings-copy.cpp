// Taking a stored DEVMODE region over a live one: only the same driver's, of the same size.
#include <cstring>

#include "settings/settings.h"

namespace {

// Device names, public and private, are 32 characters; a full field has no terminator.
constexpr size_t kNameChars = CCHDEVICENAME;
static_assert(sizeof(CompleteDevmode::szDeviceName) == kNameChars * sizeof(WCHAR));
// A record whose sizes reach this far has a private model name.
constexpr size_t kDeviceNameEnd = offsetof(CompleteDevmode, szDeviceName) +
                                  kNameChars * sizeof(WCHAR);

size_t NameLength(const WCHAR* name) {
  size_t length = 0;
  while (length < kNameChars && name[length]) ++length;
  return length;
}

bool SameNameIgnoringCase(const WCHAR* a, const WCHAR* b) {
  WCHAR first[kNameChars + 1] = {};
  WCHAR second[kNameChars + 1] = {};
  memcpy(first, a, NameLength(a) * sizeof(WCHAR));
  memcpy(second, b, NameLength(b) * sizeof(WCHAR));
  return lstrcmpiW(first, second) == 0;
}

}  // namespace

BOOL IsSameDriverDevmode(const DEVMODEW* a, const DEVMODEW* b) {
  if (!a || !b) return FALSE;
  if (a->dmSpecVersion != b->dmSpecVersion || a->dmDriverVersion != b->dmDriverVersion ||
      a->dmSize != b->dmSize || a->dmDriverExtra != b->dmDriverExtra)
    return FALSE;
  if (SameNameIgnoringCase(a->dmDeviceName, b->dmDeviceName)) return TRUE;
  // The model names of the private parts, when both records have them: b's name with its
  // terminator (the whole field when it has none) equals a's.
  if (size_t{b->dmSize} + b->dmDriverExtra < kDeviceNameEnd) return FALSE;
  auto nameA = reinterpret_cast<const CompleteDevmode*>(a)->szDeviceName;
  auto nameB = reinterpret_cast<const CompleteDevmode*>(b)->szDeviceName;
  size_t units = NameLength(nameB);
  if (units < kNameChars) ++units;
  return memcmp(nameA, nameB, units * sizeof(WCHAR)) == 0;
}

BOOL CopyMatchingSettings(DriverInstance* instance, HANDLE printer, CompleteDevmode* target,
                          DWORD targetSize, const void* blob, DWORD blobSize) {
  if (!target || !blob || blobSize != targetSize || targetSize < kPublicDevmodeSize) return 0;
  auto stored = static_cast<const DEVMODEW*>(blob);
  // The sizes a record claims must lie within the bytes given.
  if (size_t{stored->dmSize} + stored->dmDriverExtra > blobSize) return 0;
  if (!IsSameDriverDevmode(&target->dm, stored)) return 0;
  memcpy(target, blob, blobSize);
  return 1;
}
