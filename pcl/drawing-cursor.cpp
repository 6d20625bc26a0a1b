// The PCL cursor, the print direction, the foreground colour and the rectangle fill. Each
// remembers what the printer was last told and sends nothing when the printer already has it.
#include "pcl/drawing-private.h"
#include "pcl/pcl-private.h"

namespace {

// A coordinate in the grid of the larger of the two resolutions.
LONG ToCommonGrid(LONG value, LONG resolution, LONG larger) {
  if (resolution <= 0 || resolution == larger) return value;
  return EngMulDiv(value, larger, resolution);
}

char SignOf(LONG value) { return value > 0 ? '+' : '-'; }
LONG Magnitude(LONG value) { return value < 0 ? -value : value; }

bool InPcl(const PclPdev* device) { return (device->pdev.languageMode & 0xFF) == LANG_PCL; }

}  // namespace

void pdlMoveCursor(PclPdev* device, ULONG kind, LONG x, LONG y) {
  LONG larger = device->resolutionX > device->resolutionY ? device->resolutionX
                                                          : device->resolutionY;
  x = ToCommonGrid(x, device->resolutionX, larger);
  y = ToCommonGrid(y, device->resolutionY, larger);
  if (kind == kMoveAbsolute) {
    pdlWriteFormat(device, LANG_PCL, "\x1b*p%dx%dY", x, y);
  } else if (kind == kMoveRelative) {
    if (x && y)
      pdlWriteFormat(device, LANG_PCL, "\x1b*p%c%dx%c%dY", SignOf(x), Magnitude(x), SignOf(y),
                     Magnitude(y));
    else if (y)
      pdlWriteFormat(device, LANG_PCL, "\x1b*p%c%dY", SignOf(y), Magnitude(y));
    else if (x)
      pdlWriteFormat(device, LANG_PCL, "\x1b*p%c%dX", SignOf(x), Magnitude(x));
  }
}

void pdlPositionCursor(PclPdev* device, const POINTL* target, USHORT kind, BOOL forceAbsolute) {
  if (kind != kMoveRelative || !target) return;
  PclCursorState& cursor = device->cursor;
  LONG dx = target->x - cursor.position.x;
  LONG dy = target->y - cursor.position.y;
  // A relative move from a position the printer is not known to have would land anywhere.
  bool known = cursor.position.x != -1 || cursor.position.y != -1;
  if ((dx && dy) || !known) {
    // Absolute coordinates are always those of the unrotated page.
    USHORT direction = cursor.printDirection;
    if (direction) pdlSetPrintDirection(device, 0);
    pdlMoveCursor(device, kMoveAbsolute, target->x, target->y);
    if (direction) pdlSetPrintDirection(device, direction);
  } else if (forceAbsolute && cursor.printDirection == 0) {
    pdlMoveCursor(device, kMoveAbsolute, target->x, target->y);
  } else {
    // The move in the coordinates of the current print direction.
    LONG x = dx, y = dy;
    switch (cursor.printDirection) {
      case 90:
        x = -dy, y = dx;
        break;
      case 180:
        x = -dx, y = -dy;
        break;
      case 270:
        x = dy, y = -dx;
        break;
      default:
        break;
    }
    pdlMoveCursor(device, kMoveRelative, x, y);
  }
  cursor.position = *target;
}

void pdlNoteCursorPosition(PclPdev* device, const POINTL* position, USHORT kind) {
  if (!position) return;
  if (kind == kMoveRelative)
    device->cursor.position = *position;
  else
    device->hpgl.penPosition = *position;
}

void pdlSetPrintDirection(PclPdev* device, USHORT degrees) {
  if (degrees == device->cursor.printDirection) return;
  pdlWriteFormat(device, LANG_PCL, "\x1b&a%dP", degrees);
  device->cursor.printDirection = degrees;
}

void pdlSetForegroundColour(PclPdev* device, ULONG colour, BOOL select) {
  ULONG& sent = device->printerState.rgbForeground;
  // Leaving HP-GL/2 makes the printer's colour unknown, so the colour goes again there.
  if (colour == sent && InPcl(device)) return;
  pdlWriteFormat(device, LANG_PCL, "\x1b*v%da%db%dc1I", colour & 0xFF, (colour >> 8) & 0xFF,
                 (colour >> 16) & 0xFF);
  // After the write: the switch into PCL forgets the colour.
  sent = colour;
  if (select) pdlWriteString(device, LANG_PCL, "\x1b*v1S");
  // Palette entry 1 back to black; the foreground chosen from it stays in effect.
  pdlWriteString(device, LANG_PCL, "\x1b*v0a0b0c1I");
}

void pdlFillRectangle(PclPdev* device, const RECTL* rectangle, BRUSHOBJ* brush, CLIPOBJ* clip,
                      ULONG passThrough) {
  if (!rectangle) return;
  pdlSetMergeControl(device, kMergePatternCopy);
  if (clip || device->pdev.languageMode == LANG_HPGL2) {
    pdlHpglFillRectangle(device, rectangle, brush, device->hpgl.mergeCode, clip, passThrough);
  } else if (rectangle->right > rectangle->left && rectangle->bottom > rectangle->top) {
    POINTL topLeft = {rectangle->left, rectangle->top};
    pdlPositionCursor(device, &topLeft, kMoveRelative, TRUE);
    ULONG colour = brush ? brush->iSolidColor : 0;
    pdlSetForegroundColour(device, colour == kNotSolidColour ? 0 : colour, TRUE);
    pdlWriteFormat(device, LANG_PCL, "\x1b*c%da%db0P", rectangle->right - rectangle->left,
                   rectangle->bottom - rectangle->top);
  }
  // The fill is a drawing operation of its own: the next one sets its logical operation again.
  device->hpgl.mergeControlDone = FALSE;
}
