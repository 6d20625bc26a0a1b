// The TrueType file of a downloaded font: its tables found and checked, glyphs looked up through
// its cmap, glyph data and advances read. The file is outside input: every read is checked
// against its table and the file.
#include "pcl/pcl-private.h"

BOOL ParseTrueTypeFile(PclPdev* device, SoftFontRecord* record, const WCHAR* faceName) {
  // placeholder: the file's offset table, directory and cmap.
  return FALSE;
}

BOOL LookupGlyph(const SoftFontRecord* record, ULONG code, ULONG* glyph) {
  // placeholder: the cmap lookup.
  return FALSE;
}
