// Font management: the escapes that load, query and remove the device's downloaded fonts.
#include "pcl/pcl-private.h"

ULONG pdlFontManagement(SURFOBJ* surface, FONTOBJ* font, ULONG mode, ULONG inSize, PVOID in,
                        ULONG outSize, PVOID out) {
  // placeholder: the font-management modes; until then none is supported.
  return 0;
}
