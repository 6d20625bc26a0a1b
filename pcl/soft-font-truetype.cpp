// TrueType soft fonts: the font header (formats 15 and 16) and the characters (format 15) that
// make a text run's font and glyphs exist in the printer, and the run's font selection.
#include "pcl/pcl-private.h"

BOOL DownloadTextRun(PclPdev* device, FONTOBJ* fontObject, STROBJ* string,
                     DownloadRunState* state, BOOL pcl) {
  // placeholder: the run's font and glyphs downloaded.
  return FALSE;
}

LONG RunGlyphAdvance(const SoftFontRecord* record, ULONG glyph, WCHAR character) {
  // placeholder: the glyph's hmtx advance.
  return 0;
}

LONG ScaledFontLength(XFORMOBJ* transform, LONG fontUnits) {
  // placeholder: font units through the font transform.
  return 0;
}

ULONG SoftFontCharCode(PclPdev* device, const SoftFontRecord* record, ULONG glyph) {
  // placeholder: the character code of a glyph in its sub-font.
  return 0;
}
