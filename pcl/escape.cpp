// The driver's escapes.
#include "pcl/pcl-private.h"

ULONG pdlEscape(SURFOBJ* surface, ULONG escape, ULONG inSize, PVOID in, ULONG outSize, PVOID out) {
  // placeholder: the escapes of the core; until then every escape is unsupported.
  return ULONG(-1);
}
