// Glyph bitmap compression: a 1-bit glyph as PCL character data class 2, rows of alternating
// white and black runs with a repeat count for identical rows.
#include "pcl/pcl-private.h"

LONG pdlCompressGlyphBitmap(const GlyphBitmap* bitmap, BYTE* out, LONG capacity) {
  // placeholder: the class-2 encoder.
  return 0;
}

LONG pdlCountRepeatedRows(const GlyphBitmap* bitmap, LONG row) {
  // placeholder: the rows equal to a row.
  return 0;
}
