// Selection of the fonts the core downloaded: the sub-font of a glyph made the printer's current
// PCL or HP-GL/2 font, with the caches that keep each selection from being sent twice.
#include "pcl/pcl-private.h"

void SelectSoftFontPcl(PclPdev* device, const SoftFontRecord* record, ULONG glyph, BOOL primary) {
  // placeholder: "\e*c%dD" and "\e(0%dX" for a sub-font.
}

void SelectSoftFontHpgl(PclPdev* device, const SoftFontRecord* record, ULONG glyph) {
  // placeholder: "FI%d;SS" for a sub-font.
}

void AnnounceSoftFontId(PclPdev* device, const SoftFontRecord* record, ULONG glyph,
                        BOOL primary) {
  // placeholder: "\e*c%dD" before a font header.
}

void ForgetSoftFontSelection(PclPdev* device, BOOL primary) {
  // placeholder: the current-font slot cleared.
}

void ForgetSoftFontHpgl(PclPdev* device) {
  // placeholder: the HP-GL/2 current font cleared.
}
