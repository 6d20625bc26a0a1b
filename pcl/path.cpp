// Painting, stroking and filling as HP-GL/2.
#include "pcl/pcl-private.h"

// placeholder: the vector drawing operations; until then each declines without an error and the
// engine draws.
BOOL pdlPaint(SURFOBJ* surface, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* brushOrigin, MIX mix) {
  return FALSE;
}

BOOL pdlStrokePath(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* transform,
                   BRUSHOBJ* brush, POINTL* brushOrigin, LINEATTRS* lineAttributes, MIX mix) {
  return FALSE;
}

BOOL pdlFillPath(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, BRUSHOBJ* brush,
                 POINTL* brushOrigin, MIX mix, FLONG options) {
  return FALSE;
}

BOOL pdlStrokeAndFillPath(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* transform,
                          BRUSHOBJ* stroke, LINEATTRS* lineAttributes, BRUSHOBJ* fill,
                          POINTL* brushOrigin, MIX fillMix, FLONG options) {
  return FALSE;
}
