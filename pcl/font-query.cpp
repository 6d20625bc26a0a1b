// The font queries of the engine: the device's fonts, their glyph trees, glyph data and widths.
#include "pcl/pcl-private.h"

PIFIMETRICS pdlQueryFont(CorePdev* device, ULONG_PTR file, ULONG face, ULONG_PTR* id) {
  // placeholder: the device-font metrics; until then the device has no fonts.
  return nullptr;
}

PVOID pdlQueryFontTree(CorePdev* device, ULONG_PTR file, ULONG face, ULONG mode, ULONG_PTR* id) {
  // placeholder: the glyph sets and kerning pairs of a device font; until then none.
  return nullptr;
}

LONG pdlQueryFontData(CorePdev* device, FONTOBJ* font, ULONG mode, HGLYPH glyph,
                      GLYPHDATA* glyphData, PVOID data, ULONG size) {
  // placeholder: glyph metrics of a device font; until then none.
  return 0;
}

BOOL pdlQueryAdvanceWidths(CorePdev* device, FONTOBJ* font, ULONG mode, HGLYPH* glyphs,
                           PVOID widths, ULONG glyphCount) {
  // placeholder: advance widths of a device font; until then the engine's own.
  return FALSE;
}
