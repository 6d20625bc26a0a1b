// Font management: the escapes that load, query and remove the device's downloaded fonts.
#include "pcl/pcl-private.h"

ULONG pdlFontManagement(SURFOBJ* surface, FONTOBJ* font, ULONG mode, ULONG inSize, PVOID in,
                        ULONG outSize, PVOID out) {
  // placeholder: the font-management modes; until then none is supported.
  return 0;
}

void pdlCarryLoadedFonts(PclPdev* newDevice, PclPdev* oldDevice) {
  // placeholder: the fonts the font-management escapes loaded move to the reset device.
}

void pdlPrepareFontDownloadJob(PclPdev* device) {
  // placeholder: the settings of a font-download job.
}
