// Taking a stored DEVMODE region over a live one: only the same driver's, of the same size.
#include <cstring>

#include "settings/settings.h"

namespace {

// The private part reaches past szDeviceName.
constexpr size_t kDeviceNameEnd = offsetof(CompleteDevmode, szDeviceName) + sizeof(WCHAR) * 32;

size_t BoundedLength(const WCHAR* text, size_t capacity) {
  size_t length = 0;
  while (length < capacity && text[length]) ++length;
  return length;
}

bool SameNameIgnoringCase(const WCHAR* a, const WCHAR* b, size_t capacity) {
  WCHAR first[33] = {};
  WCHAR second[33] = {};
  memcpy(first, a, BoundedLength(a, capacity) * sizeof(WCHAR));
  memcpy(second, b, BoundedLength(b, capacity) * sizeof(WCHAR));
  return lstrcmpiW(first, second) == 0;
}

}  // namespace

BOOL IsSameDriverDevmode(const DEVMODEW* a, const DEVMODEW* b) {
  if (!a || !b) return FALSE;
  if (a->dmSpecVersion != b->dmSpecVersion || a->dmDriverVersion != b->dmDriverVersion ||
      a->dmSize != b->dmSize || a->dmDriverExtra != b->dmDriverExtra)
    return FALSE;
  if (SameNameIgnoringCase(a->dmDeviceName, b->dmDeviceName, CCHDEVICENAME)) return TRUE;
  // The model names of the private parts, when both records have them: b's name with its
  // terminator (the whole field when it has none) equals a's.
  if (size_t{b->dmSize} + b->dmDriverExtra < kDeviceNameEnd) return FALSE;
  auto nameA = reinterpret_cast<const CompleteDevmode*>(a)->szDeviceName;
  auto nameB = reinterpret_cast<const CompleteDevmode*>(b)->szDeviceName;
  size_t units = BoundedLength(nameB, 32);
  if (units < 32) ++units;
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
