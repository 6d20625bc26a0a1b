// Selection of the fonts the core downloaded: the sub-font of a glyph made the printer's current
// PCL or HP-GL/2 font, with the caches that keep each selection from being sent twice.
#include "pcl/pcl-private.h"
#include "pcl/soft-font-private.h"
#include "pcl/text-private.h"
#include "pcl/truetype-private.h"

namespace {

// The PCL current-font slot of a selection: the first one, except for a selection that is not
// the primary one in raster mode, whose downloads and page text go apart. The script interpreter
// keeps no alternate selection of its own, so raster mode alone decides.
ULONG& PclFontSlot(PclPdev* device, BOOL primary) {
  PclTextState& text = device->text;
  if (primary || !device->rasterMode) return text.pclFont;
  return text.pclSecondFont;
}

}  // namespace

void SelectSoftFontPcl(PclPdev* device, const SoftFontRecord* record, ULONG glyph, BOOL primary) {
  ULONG number = SoftFontNumber(device, record, glyph);
  ULONG& slot = PclFontSlot(device, primary);
  if (number == slot) return;
  FlushTextRun(device, TRUE);
  slot = number;
  ULONG id = kFontIdTop - number;
  pdlWriteFormat(device, LANG_PCL, "\x1b*c%dD\x1b(0%dX", id, id);
}

void SelectSoftFontHpgl(PclPdev* device, const SoftFontRecord* record, ULONG glyph) {
  ULONG number = SoftFontNumber(device, record, glyph);
  PclTextState& text = device->text;
  if (number == text.hpglFont) return;
  FlushTextRun(device, TRUE);
  text.hpglFont = number;
  pdlWriteFormat(device, LANG_HPGL2, "FI%d;SS", kFontIdTop - number);
}

void AnnounceSoftFontId(PclPdev* device, const SoftFontRecord* record, ULONG glyph, BOOL primary) {
  FlushTextRun(device, TRUE);
  pdlWriteFormat(device, LANG_PCL, "\x1b*c%dD", SoftFontId(device, record, glyph));
  PclFontSlot(device, primary) = 0;
}

void ForgetSoftFontSelection(PclPdev* device, BOOL primary) { PclFontSlot(device, primary) = 0; }

void ForgetSoftFontHpgl(PclPdev* device) { device->text.hpglFont = 0; }
