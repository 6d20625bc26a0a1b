// The PCL cursor, the print direction, the foreground colour and the rectangle fill.
#include "pcl/pcl-private.h"

// placeholder: the cursor, direction, colour and rectangle commands; until then nothing is sent.
void pdlMoveCursor(PclPdev* device, ULONG kind, LONG x, LONG y) {}
void pdlPositionCursor(PclPdev* device, const POINTL* target, USHORT kind, BOOL forceAbsolute) {}
void pdlNoteCursorPosition(PclPdev* device, const POINTL* position, USHORT kind) {}
void pdlSetPrintDirection(PclPdev* device, USHORT degrees) {}
void pdlSetForegroundColour(PclPdev* device, ULONG colour, BOOL select) {}
void pdlFillRectangle(PclPdev* device, const RECTL* rectangle, BRUSHOBJ* brush, CLIPOBJ* clip,
                      ULONG passThrough) {}
