// Text output: the glyphs of a text call as printer text or downloaded characters.
#include "pcl/pcl-private.h"

BOOL pdlTextOut(SURFOBJ* surface, STROBJ* text, FONTOBJ* font, CLIPOBJ* clip, RECTL* extra,
                RECTL* opaque, BRUSHOBJ* foreground, BRUSHOBJ* opaqueBrush, POINTL* origin,
                MIX mix) {
  // placeholder: text output; until then the engine draws the text itself.
  return FALSE;
}

ULONG pdlGetGlyphMode(CorePdev* device, FONTOBJ* font) {
  // placeholder: the glyph mode of a device font; until then 0.
  return 0;
}
