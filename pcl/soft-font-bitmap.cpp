// Bitmap soft fonts: glyphs rendered by the engine at the device resolution, downloaded as PCL
// resolution-specified bitmap fonts (header format 20, character format 4).
#include "pcl/pcl-private.h"

BOOL DownloadBitmapHeader(PclPdev* device, FONTOBJ* fontObject, XFORMOBJ* transform,
                          const IFIMETRICS* metrics, SoftFontRecord* record, ULONG glyph) {
  // placeholder: the sub-font's bitmap header.
  return FALSE;
}

BOOL DownloadBitmapGlyph(PclPdev* device, FONTOBJ* fontObject, XFORMOBJ* transform,
                         HGLYPH handle, ULONG glyph, SoftFontRecord* record) {
  // placeholder: one bitmap character.
  return FALSE;
}
