// Device fonts: the printer's resident fonts and the glyph sets they map characters through.
#include "pcl/pcl-private.h"

BOOL pdlLoadGlyphSets(PclPdev* device) {
  // placeholder: the glyph sets of the model's fonts; until then none, which succeeds.
  return TRUE;
}

BOOL pdlLoadDeviceFonts(PclPdev* device) {
  // placeholder: the device-font table; until then it loads empty and succeeds.
  device->deviceFonts = nullptr;
  device->deviceFontCount = 0;
  return TRUE;
}

void pdlFreeDeviceFonts(PclPdev* device) {
  // placeholder: the device-font entries' fonts and glyph trees; until then nothing is held.
}

void pdlFreeSharedGlyphSets() {
  // placeholder: the module-wide merged glyph sets; until then nothing is held.
}

BYTE pdlCodePageToCharset(USHORT codePage) {
  // placeholder: the code-page to character-set table; until then every code page gives 0.
  return 0;
}
