// The drawing primitives the raster, blit, vector and text code share: the PCL cursor, print
// direction, colour and rectangle fill; the HP-GL/2 number encoding, pen moves, line attributes,
// merge control, input window and pixel placement; brushes, grey shades, pattern downloads and
// dithering. Their state groups in the device record are in device-state-private.h.
//
// Every cache says what the printer is known to hold, so that a command goes out only when its
// value changes; an unknown value is one no real value can equal.
#ifndef VELMAR_PCL_DRAWING_PRIVATE_H
#define VELMAR_PCL_DRAWING_PRIVATE_H

#include <windows.h>
#include <winddi.h>

#include "pcl/device-state-private.h"

struct PclPdev;

// ---------------------------------------------------------------------------------------------
// Values

// Cursor and pen moves.
constexpr ULONG kMoveAbsolute = 1;
constexpr ULONG kMoveRelative = 2;

// The unknown values of the caches.
constexpr LONG kUnknownPenWidth = 10000000;
constexpr USHORT kUnknownLineState = 0xFFFF;
constexpr LONG kUnknownPixelPlacement = 0xFFFF;
constexpr USHORT kUnknownShade = 0xFFFF;
constexpr LONG kUnknownSourceTransparency = 0xFFFF;

// The merge code that stands for the default logical operation, and that operation.
constexpr BYTE kDefaultMergeCode = 1;
constexpr BYTE kMergeSourceOrPattern = 252;
constexpr BYTE kMergePatternCopy = 240;

// The brush's mark for a colour that is not solid.
constexpr ULONG kNotSolidColour = 0xFFFFFFFF;

// Shade selections and pattern ids.
constexpr USHORT kShadeBlack = 0;
constexpr USHORT kShadeWhite = 255;
constexpr USHORT kHatchPatternBase = 256;
constexpr USHORT kLargePatternIds[2] = {300, 301};

// The record a brush is realised into, in the memory the engine gives for the brush: this header,
// the pattern bits from `bits`, and the palette (colours 0x00BBGGRR) at `paletteOffset` bytes from
// the record's start, four bytes after the end of the bits.
struct RealizedBrush {
  ULONG width;
  ULONG height;
  ULONG format;  // BMF_1BPP, BMF_4BPP, BMF_8BPP or BMF_24BPP (red first)
  LONG stride;   // the row size, negative when the rows are stored bottom row first
  ULONG flags;   // BMF_TOPDOWN
  ULONG paletteCount;
  ULONG paletteOffset;
  ULONG hatchStyle;       // 0-5 a standard hatch, larger a bitmap pattern
  ULONG patternIdentity;  // the pattern surface's iUniq
  BYTE bits[1];
};
constexpr ULONG kRealizedBrushHeaderSize = 36;
constexpr ULONG kStandardHatchCount = 6;

// One batch of clip rectangles as CLIPOBJ_bEnum fills it.
constexpr ULONG kClipBatch = 32;
struct ClipBatch {
  ULONG c;
  RECTL arcl[kClipBatch];
};

// Calls visit(const RECTL&) for each rectangle of a complex clip, enumerated right then down in
// batches of 32, where the rectangles of one batch that continue the one above them (same left
// and right, top at its bottom) are joined to it first. Stops at the first visit that returns
// false and returns FALSE; TRUE when every visit succeeded.
template <typename Visit>
BOOL pdlForEachJoinedClipRect(CLIPOBJ* clip, Visit&& visit) {
  CLIPOBJ_cEnumStart(clip, FALSE, CT_RECTANGLES, CD_RIGHTDOWN, 0);
  ClipBatch batch;
  BOOL more;
  do {
    batch.c = 0;
    more = CLIPOBJ_bEnum(clip, sizeof batch, reinterpret_cast<ULONG*>(&batch));
    ULONG count = batch.c < kClipBatch ? batch.c : kClipBatch;
    RECTL joined{};
    for (ULONG i = 0; i < count; ++i) {
      const RECTL& rect = batch.arcl[i];
      if (i > 0 && rect.left == joined.left && rect.right == joined.right &&
          rect.top == joined.bottom) {
        joined.bottom = rect.bottom;
        continue;
      }
      if (i > 0 && !visit(static_cast<const RECTL&>(joined))) return FALSE;
      joined = rect;
    }
    if (count && !visit(static_cast<const RECTL&>(joined))) return FALSE;
  } while (more);
  return TRUE;
}

// ---------------------------------------------------------------------------------------------
// The drawing state's life (drawing-printer-state.cpp)

// At enable: every group zeroed, the model's grey weights kept, every cache unknown.
void pdlInitDrawingState(PclPdev* device);
// Every printer-state cache of the device back to unknown: at enable, at the end of each document
// and when a script resets the printer.
void pdlResetPrinterState(PclPdev* device);
// The page-start subset: the cursor and pen positions, the line, window, placement, merge-control,
// pen-width and fill caches and the foreground colour.
void pdlForgetPageDrawingState(PclPdev* device);

// ---------------------------------------------------------------------------------------------
// Cursor, print direction, colour and rectangle fill (drawing-cursor.cpp)

// One cursor command, absolute or relative, in the grid of the larger resolution; the cache is not
// touched.
void pdlMoveCursor(PclPdev* device, ULONG kind, LONG x, LONG y);
// Kind 2: the cursor moved to `target` (relative when one coordinate stays, absolute when both
// change or `forceAbsolute` asks for it in direction 0) and remembered there. Other kinds nothing.
void pdlPositionCursor(PclPdev* device, const POINTL* target, USHORT kind, BOOL forceAbsolute);
// No output: kind 2 remembers the PCL cursor, other kinds the HP-GL/2 pen position.
void pdlNoteCursorPosition(PclPdev* device, const POINTL* position, USHORT kind);
void pdlSetPrintDirection(PclPdev* device, USHORT degrees);
// Palette entry 1 loaded with `colour` (0x00BBGGRR) and, with `select`, made the foreground.
void pdlSetForegroundColour(PclPdev* device, ULONG colour, BOOL select);
// Fills `rectangle` (right and bottom exclusive) with the brush's solid colour (black when it has
// none); with a clip object or in HP-GL/2 the vector rectangle fill does it.
void pdlFillRectangle(PclPdev* device, const RECTL* rectangle, BRUSHOBJ* brush, CLIPOBJ* clip,
                      ULONG passThrough);

// ---------------------------------------------------------------------------------------------
// HP-GL/2 primitives (drawing-hpgl-primitives.cpp)

// x and y as two 8-bit PE numbers, without command letters.
void pdlEncodePE(PclPdev* device, const POINTL* pair);
// Pen-up move to (kind 1) or by (kind 2) the point.
void pdlMovePen(PclPdev* device, ULONG kind, const POINTL* point);
// The line ends and joins, miter limit, pen width and line type that changed.
void pdlSetLineAttributes(PclPdev* device, XFORMOBJ* transform, const LINEATTRS* attributes);
// The logical operation of the drawing operation: only its first merge control is sent.
void pdlSetMergeControl(PclPdev* device, BYTE code);
void pdlSetMix(PclPdev* device, MIX mix);
void pdlSetTextMix(PclPdev* device, MIX mix);
// The input window of `rectangle`, or the default window for null.
void pdlSetInputWindow(PclPdev* device, const RECTL* rectangle);
// 0 grid intersection, non-zero grid centre.
void pdlSetPixelPlacement(PclPdev* device, ULONG value);

// The rectangle fill of the vector drawing: FALSE without a last error when it declines.
BOOL pdlHpglFillRectangle(PclPdev* device, const RECTL* rectangle, BRUSHOBJ* brush, BYTE code,
                          CLIPOBJ* clip, ULONG passThrough);

// ---------------------------------------------------------------------------------------------
// Brushes, grey shades and dithering (drawing-brush.cpp, drawing-dither.cpp)

// 0 white to 255 black by the device's grey weights.
BYTE pdlColorToDarkness(PclPdev* device, ULONG colour);
// That darkness's pattern in the device's halftone set.
const BYTE* pdlGetShadeBits(PclPdev* device, USHORT darkness);
// 0 solid black, 255 white, else the id of the shade pattern, downloaded once per document.
USHORT pdlEnsureShadePattern(PclPdev* device, BYTE darkness);
// The PCL current pattern for `colour`: solid black, solid white or its shade.
void pdlSelectPclShade(PclPdev* device, ULONG colour);
// A remembered shade that is a pattern id is forgotten: another download changed the printer's
// current pattern id. Solid black and white stay selected.
void pdlForgetShadePattern(PclPdev* device);
// The command and 12-byte header of a PCL user-defined pattern `id` of `height` x `width` pixels
// at the resolution given, with `dataBytes` bytes of rows to follow.
void pdlBeginPatternDownload(PclPdev* device, ULONG id, ULONG dataBytes, ULONG height, ULONG width,
                             ULONG xDpi, ULONG yDpi);
// The pixel's value, or with `asColour` its colour; y = 0 is the top row.
ULONG pdlGetBrushPixel(const RealizedBrush* brush, LONG x, LONG y, BOOL asColour);
LONG pdlLeastCommonMultiple(LONG a, LONG b);
// The brush as PCL user-defined pattern `id`, scaled to the device and halftoned when coloured.
void pdlDownloadBrushPattern(PclPdev* device, const RealizedBrush* brush, USHORT id);
// The id (256-287) of a hatch brush's pattern, downloaded when new.
USHORT pdlGetHatchPatternId(PclPdev* device, const RealizedBrush* brush);
// A bitmap brush downloaded as `id` (300 or 301); returns the id.
USHORT pdlDownloadLargePattern(PclPdev* device, const RealizedBrush* brush, USHORT id);

#endif
