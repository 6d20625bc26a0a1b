// The HP-GL/2 rectangle fill of the blits and the PCL rectangle fill.
#include "pcl/pcl-private.h"

BOOL pdlHpglFillRectangle(PclPdev* device, const RECTL* rectangle, BRUSHOBJ* brush, BYTE code,
                          CLIPOBJ* clip, ULONG passThrough) {
  // placeholder: the vector rectangle fill with its fill type and clipping; until then it declines
  // without an error and the caller's fill is not printed by the printer's vector commands.
  return FALSE;
}
