// The raster side of the core: the raster transfer and row compression (raster.cpp), the
// monochrome bitmap printing (raster-bitmap.cpp) and the blits (raster-blit.cpp), whose state in
// the device record is in device-state-private.h.
#ifndef VELMAR_PCL_RASTER_PRIVATE_H
#define VELMAR_PCL_RASTER_PRIVATE_H

#include <windows.h>
#include <winddi.h>

#include "pcl/device-state-private.h"

struct PclPdev;

// ---------------------------------------------------------------------------------------------
// Raster transfer (raster.cpp)

// An encoder's answer when its output would not be shorter than the row.
constexpr ULONG RASTER_NO_GAIN = 0x80000000;

// The row methods of adaptive compression (method 5): the command byte of each row record.
enum RasterRowMethod : USHORT {
  kRowUncompressed = 0,
  kRowPackBits = 2,
  kRowDeltaRow = 3,
  kRowEmpty = 4,      // all-white rows; the count is the number of rows
  kRowDuplicate = 5,  // rows equal to the one before; the count is the number of rows
};

// One raster graphic: rows of 1-bit pixels, most significant bit leftmost, `stride` bytes apart
// (negative for a bottom-up image), sent with its first row's left edge at (x, y).
struct RasterGraphic {
  const BYTE* bits;
  ULONG width;  // pixels
  LONG stride;
  ULONG rows;
  LONG x;
  LONG y;
  BOOL copyRows;  // the rows hold printer polarity (1 = black); else they are inverted
};

// PackBits (PCL method 2) of the n bytes of `source` into `destination` (n bytes of room): the
// encoded length when it is shorter than n, else RASTER_NO_GAIN.
ULONG pdlPackBitsEncode(const BYTE* source, BYTE* destination, ULONG n);
// Delta row (PCL method 3) of `current` against `previous` into `destination` (n bytes of
// room): the encoded length, at most n; RASTER_NO_GAIN without a previous row or when longer.
ULONG pdlDeltaRowEncode(const BYTE* previous, const BYTE* current, BYTE* destination, ULONG n);
// The adaptive-compression method of one row in printer polarity and its encoded byte count (0
// for empty and duplicate rows); the encodings are left in the two outputs.
ULONG pdlChooseRowMethod(const BYTE* previous, const BYTE* current, BYTE* deltaOutput,
                         BYTE* packBitsOutput, ULONG n, USHORT* method);
// One row transfer with its data; the method is named only when it differs from *currentMethod.
ULONG pdlSendRasterRow(PclPdev* device, const BYTE* row, const BYTE* output, ULONG length,
                       USHORT method, USHORT* currentMethod);
// One raster graphic with adaptive compression, or with delta rows (model value 3) or
// uncompressed rows; 0 with nothing sent when the work area cannot be allocated.
ULONG pdlSendRasterAdaptive(PclPdev* device, const RasterGraphic& graphic, BYTE* deltaOutput,
                            BYTE* packBitsOutput);
ULONG pdlSendRasterRows(PclPdev* device, const RasterGraphic& graphic, BYTE* deltaOutput,
                        BYTE* packBitsOutput);
// A 1-bit image printed in `colour` (0x00BBGGRR): as one graphic (`wholeBlock`), or as one
// graphic per run of rows with ink, each cut after its right-most byte with ink (rows in the
// engine's polarity; white rows are never sent). 0 when a work area could not be allocated;
// the other graphics are still sent.
ULONG pdlSendRasterImage(PclPdev* device, const BYTE* bits, ULONG width, LONG stride, ULONG rows,
                         LONG x, LONG y, BOOL wholeBlock, ULONG colour, BOOL copyRows);
// A band of `rows` rows in the engine's polarity printed in black with its first row at (0, y),
// as pdlSendRasterImage prints one cut into runs of rows with ink; each run is set to white once
// sent (its rows' `stride` bytes whole), so that the band is left white, as an erase leaves it,
// for the price of its rows with ink. 0 when a work area could not be allocated: the band is
// then not all white.
ULONG pdlSendBand(PclPdev* device, BYTE* bits, ULONG width, LONG stride, ULONG rows, LONG y);
// The PCL cursor is where a raster graphic left it: unknown to the cursor cache.
void pdlForgetRasterPosition(PclPdev* device);

// ---------------------------------------------------------------------------------------------
// Monochrome bitmap printing (raster-bitmap.cpp)

// A piece of a 1-bit source ready for printing: its first pixel is the most significant bit of
// `bits`; each row may be read for `readable` bytes from its first byte and no further.
struct BitmapView {
  const BYTE* bits;
  LONG stride;  // bytes from one row to the next; negative for a bottom-up source
  LONG width;   // pixels per row
  LONG height;  // rows
  ULONG readable;
};

// The source rectangle of a 1-bit surface printed at the target rectangle (same size) in
// `colour`, cut by the clip; `copyRows` when the source's set bits are black. A two-colour
// translation of other colours than black and white is dithered. FALSE when the source is not a
// 1-bit bitmap holding the rectangle (last error 87), a needed shifted copy cannot be made, or a
// piece could not be printed.
BOOL pdlPrintMonoBitmap(PclPdev* device, SURFOBJ* source, XLATEOBJ* translation, CLIPOBJ* clip,
                        const RECTL* targetRect, const RECTL* sourceRect, ULONG colour,
                        BOOL copyRows);
// The view at the target rectangle cut by the clip: one piece without a clip or with a
// rectangle, one piece per clip rectangle (joined down within a batch) for a complex clip.
// 0 when a piece could not be printed.
LONG pdlPrintClippedBitmap(PclPdev* device, const BitmapView& view, CLIPOBJ* clip,
                           const RECTL* targetRect, ULONG colour, LONG verticalOffset,
                           BOOL copyRows);
// The part of the view inside the clip rectangle (none: the target) as one raster graphic, its
// rows moved down by `verticalOffset`; nothing when no pixel is visible. 0 when the piece could
// not be printed.
ULONG pdlPrintBitmapPiece(PclPdev* device, const BitmapView& view, const RECTL* clipRect,
                          const RECTL* targetRect, ULONG colour, LONG verticalOffset,
                          BOOL copyRows);
// A cleared buffer laid out like the source, the source rectangle dithered into it in printer
// polarity: each pixel's colour shaded at its device position. Null without memory.
BYTE* pdlDitherTwoColourBitmap(PclPdev* device, SURFOBJ* source, const RECTL* sourceRect,
                               const RECTL* targetRect, XLATEOBJ* translation);
// A copy of `rows` rows from `firstRow` shifted left by `shift` (1 to 7) bits, top-down, into
// *copy (free its bits with pdlFree); FALSE without memory.
BOOL pdlShiftBitmapRows(const BitmapView& view, ULONG shift, LONG firstRow, LONG rows,
                        BitmapView* copy);
// The entries of a translation's table (none for a trivial translation or one without a table):
// their count, with *entries pointing at them.
ULONG pdlTranslationTable(XLATEOBJ* translation, const ULONG** entries);
// The bounds of the clip: of its path (handed out in *path, else deleted) or the union of its
// rectangles (empty for none). 0 when the path cannot be obtained.
LONG pdlGetClipBounds(CLIPOBJ* clip, RECTL* bounds, PATHOBJ** path);

// ---------------------------------------------------------------------------------------------
// Blits (raster-blit.cpp)

// A vector-mode blit: 1-bit sources of the target's size print directly; everything else is
// halftoned by the engine and comes back through pdlCopyBits. A failing halftoning stretch is
// retried in halves; what ends unprinted is FALSE.
BOOL pdlRenderBlit(PclPdev* device, SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip,
                   XLATEOBJ* translation, COLORADJUSTMENT* colorAdjustment, POINTL* halftoneOrigin,
                   RECTL* targetRect, RECTL* sourceRect, POINTL* maskPoint, BRUSHOBJ* brush,
                   ROP4 rop4, BOOL stretch);
// A raster-mode blit of a source of another format with a ROP4 other than source copy: the
// source halftoned into a temporary 1-bit bitmap aligned to the halftone cell, then blitted.
BOOL pdlHalftoneBitBlt(PclPdev* device, SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask,
                       CLIPOBJ* clip, XLATEOBJ* translation, RECTL* targetRect, RECTL* sourceRect,
                       POINTL* maskPoint, BRUSHOBJ* brush, ROP4 rop4);

#endif
