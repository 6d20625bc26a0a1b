// Unicode symbol sets: the 8-bit code and symbol set of a 16-bit character of a device font or
// an unbound downloaded font, through the default glyph set or a symbol set the core defines
// and downloads for the character's high byte.
#include "pcl/pcl-private.h"

ULONG MapDeviceFontChar(PclPdev* device, WCHAR character, BOOL hpgl) {
  // placeholder: the default glyph set, else a downloaded set.
  return 0;
}

ULONG DeviceFontCharCode(PclPdev* device, const DeviceFontResource* font, WCHAR character,
                         HGLYPH glyph, BOOL hpgl) {
  // placeholder: a device font's character through its runs.
  return 0;
}

ULONG SelectUnicodeSymbolSet(PclPdev* device, WCHAR character, BOOL hpgl) {
  // placeholder: the downloaded set of the character's high byte selected.
  return 0;
}

void DownloadUnicodeSymbolSet(PclPdev* device, WCHAR character) {
  // placeholder: the set of the character's high byte defined.
}

void ForgetUnicodeSymbolSets(PclPdev* device) {
  // placeholder: the job's map of downloaded sets cleared.
}
