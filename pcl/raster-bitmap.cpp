// Monochrome bitmap printing: a 1-bit source rectangle printed as PCL raster graphics at its
// device position, cut by the clip region into one whole graphic per visible piece.
#include <cstring>

#include "pcl/drawing-private.h"
#include "pcl/pcl-private.h"
#include "pcl/raster-private.h"
#include "pcl/vector-private.h"

namespace {

constexpr ULONG kWhite = 0xFFFFFF;
constexpr ULONG kBlack = 0x000000;

// The logical operations of a plain copy, and of the exclusive-or that cuts a copy to its clip.
constexpr BYTE kMergeSourceCopy = 204;
constexpr BYTE kMergeSourceXorDestination = 102;
constexpr BYTE kMergeBlackness = 0;
// The model's feature flag that turns the printer's own clipping of copies off.
constexpr ULONG_PTR kFeatureNoExclusiveOrClip = 0x1000;

LONG Abs(LONG value) { return value < 0 ? -value : value; }

bool Inside(const RECTL& inner, const RECTL& outer) {
  return inner.left >= outer.left && inner.right <= outer.right && inner.top >= outer.top &&
         inner.bottom <= outer.bottom;
}

void SetOwnMergeControl(PclPdev* device, BYTE code) {
  device->hpgl.mergeControlDone = FALSE;
  pdlSetMergeControl(device, code);
}

// A copy cut to a complex clip by the printer: the piece within the clip's bounds printed with
// exclusive-or, the clip path filled black, and the piece printed with exclusive-or again, which
// leaves the source inside the clip and the page as it was outside.
void PrintExclusiveOrClipped(PclPdev* device, const BitmapView& view, PATHOBJ* clipPath,
                             const RECTL& bounds, const RECTL* targetRect, LONG verticalOffset,
                             BOOL copyRows) {
  SetOwnMergeControl(device, kMergeSourceXorDestination);
  pdlSetInputWindow(device, &bounds);
  pdlPrintBitmapPiece(device, view, &bounds, targetRect, 0, verticalOffset, copyRows);
  SetOwnMergeControl(device, kMergeBlackness);
  if (pdlWritePath(device, clipPath, FALSE, nullptr)) pdlWriteString(device, LANG_HPGL2, "FP");
  SetOwnMergeControl(device, kMergeSourceXorDestination);
  pdlPrintBitmapPiece(device, view, &bounds, targetRect, 0, verticalOffset, copyRows);
}

// The translation's table when it maps the source's two indices: {entry 0, entry 1}.
bool TwoEntryTable(XLATEOBJ* translation, ULONG* entries) {
  const ULONG* table = nullptr;
  if (pdlTranslationTable(translation, &table) != 2) return false;
  entries[0] = table[0];
  entries[1] = table[1];
  return true;
}

// How far the first row (pvScan0) lies from the start of the bitmap's memory.
LONG_PTR Scan0Offset(const SURFOBJ* source) {
  return source->lDelta < 0 ? LONG_PTR(source->sizlBitmap.cy - 1) * -LONG_PTR(source->lDelta) : 0;
}

bool SourceRectInside(const SURFOBJ* source, const RECTL* rect) {
  return rect->left >= 0 && rect->top >= 0 && rect->left <= rect->right &&
         rect->top <= rect->bottom && rect->right <= source->sizlBitmap.cx &&
         rect->bottom <= source->sizlBitmap.cy;
}

RECTL Normalised(const RECTL& rect) {
  RECTL out = rect;
  if (out.left > out.right) {
    out.left = rect.right;
    out.right = rect.left;
  }
  if (out.top > out.bottom) {
    out.top = rect.bottom;
    out.bottom = rect.top;
  }
  return out;
}

}  // namespace

ULONG pdlTranslationTable(XLATEOBJ* translation, const ULONG** entries) {
  if (!translation || (translation->flXlate & XO_TRIVIAL) || !(translation->flXlate & XO_TABLE) ||
      !translation->pulXlate)
    return 0;
  *entries = translation->pulXlate;
  return translation->cEntries;
}

BYTE* pdlDitherTwoColourBitmap(PclPdev* device, SURFOBJ* source, const RECTL* sourceRect,
                               const RECTL* targetRect, XLATEOBJ* translation) {
  const auto* dither = static_cast<const DitherRecord*>(device->ditherRecord);
  ULONG entries[2];
  if (!dither || !dither->cellWidth || !dither->cellHeight || !TwoEntryTable(translation, entries))
    return nullptr;
  const BYTE* shades[2];
  for (int i = 0; i < 2; ++i) {
    shades[i] = pdlGetShadeBits(device, pdlColorToDarkness(device, entries[i]));
    if (!shades[i]) return nullptr;
  }
  LONG stride = Abs(source->lDelta);
  LONG height = source->sizlBitmap.cy;
  auto* buffer = static_cast<BYTE*>(pdlAlloc(static_cast<ULONG>(stride) * height));
  if (!buffer) return nullptr;
  memset(buffer, 0, static_cast<size_t>(stride) * height);
  // The copy keeps the source's layout: its rows lie where the source's rows lie.
  BYTE* outScan0 = buffer + Scan0Offset(source);
  for (LONG row = sourceRect->top; row < sourceRect->bottom; ++row) {
    const BYTE* in = static_cast<const BYTE*>(source->pvScan0) + LONG_PTR(row) * source->lDelta;
    BYTE* out = outScan0 + LONG_PTR(row) * source->lDelta;
    LONG deviceY = targetRect->top + row - sourceRect->top;
    LONG patternRow = ((deviceY % dither->cellHeight) + dither->cellHeight) % dither->cellHeight;
    for (LONG column = sourceRect->left; column < sourceRect->right; ++column) {
      int index = (in[column / 8] >> (7 - column % 8)) & 1;
      LONG deviceX = targetRect->left + column - sourceRect->left;
      LONG patternColumn = ((deviceX % dither->cellWidth) + dither->cellWidth) % dither->cellWidth;
      const BYTE* patternRowBits = shades[index] + patternRow * dither->bytesPerRow;
      if (patternRowBits[patternColumn / 8] & (0x80 >> (patternColumn % 8)))
        out[column / 8] |= static_cast<BYTE>(0x80 >> (column % 8));
    }
  }
  return buffer;
}

BOOL pdlShiftBitmapRows(const BitmapView& view, ULONG shift, LONG firstRow, LONG rows,
                        BitmapView* copy) {
  ULONG n = (static_cast<ULONG>(view.width) + 7) / 8;
  auto* buffer = static_cast<BYTE*>(pdlAlloc(n * static_cast<ULONG>(rows > 0 ? rows : 1)));
  if (!buffer) return FALSE;
  for (LONG r = 0; r < rows; ++r) {
    const BYTE* in = view.bits + LONG_PTR(firstRow + r) * view.stride;
    BYTE* out = buffer + LONG_PTR(r) * n;
    for (ULONG k = 0; k < n; ++k) {
      BYTE next = k + 1 < view.readable ? in[k + 1] : 0;
      out[k] = static_cast<BYTE>((in[k] << shift) | (next >> (8 - shift)));
    }
  }
  *copy = {buffer, static_cast<LONG>(n), view.width, rows, n};
  return TRUE;
}

LONG pdlGetClipBounds(CLIPOBJ* clip, RECTL* bounds, PATHOBJ** pathOut) {
  if (pathOut) *pathOut = nullptr;
  if (clip->iMode == TC_PATHOBJ) {
    PATHOBJ* path = CLIPOBJ_ppoGetPath(clip);
    if (!path) return 0;
    RECTFX fixed;
    PATHOBJ_vGetBounds(path, &fixed);
    *bounds = {fixed.xLeft >> 4, fixed.yTop >> 4, fixed.xRight >> 4, fixed.yBottom >> 4};
    if (pathOut)
      *pathOut = path;
    else
      EngDeletePath(path);
    return 1;
  }
  // The union of every rectangle; an empty region has empty bounds.
  bool any = false;
  *bounds = {0, 0, 0, 0};
  CLIPOBJ_cEnumStart(clip, TRUE, CT_RECTANGLES, CD_ANY, 0);
  ClipBatch batch;
  BOOL more;
  do {
    more = CLIPOBJ_bEnum(clip, sizeof batch, reinterpret_cast<ULONG*>(&batch));
    for (ULONG i = 0; i < batch.c && i < kClipBatch; ++i) {
      const RECTL& rect = batch.arcl[i];
      if (rect.left >= rect.right || rect.top >= rect.bottom) continue;
      if (!any) {
        *bounds = rect;
        any = true;
        continue;
      }
      if (rect.left < bounds->left) bounds->left = rect.left;
      if (rect.top < bounds->top) bounds->top = rect.top;
      if (rect.right > bounds->right) bounds->right = rect.right;
      if (rect.bottom > bounds->bottom) bounds->bottom = rect.bottom;
    }
  } while (more);
  return 1;
}

ULONG pdlPrintBitmapPiece(PclPdev* device, const BitmapView& view, const RECTL* clipRect,
                          const RECTL* targetRect, ULONG colour, LONG verticalOffset,
                          BOOL copyRows) {
  RECTL target = *targetRect;
  RECTL clip = clipRect ? Normalised(*clipRect) : target;
  // What lies inside both; a piece with no width or no height prints nothing.
  RECTL visible = {target.left > clip.left ? target.left : clip.left,
                   target.top > clip.top ? target.top : clip.top,
                   target.right < clip.right ? target.right : clip.right,
                   target.bottom < clip.bottom ? target.bottom : clip.bottom};
  if (visible.left >= visible.right || visible.top >= visible.bottom) return 1;
  // The view and the target have one size: the visible part is an offset into the view.
  LONG sx0 = visible.left - target.left;
  LONG sx1 = visible.right - target.left;
  LONG sy0 = visible.top - target.top;
  LONG sy1 = visible.bottom - target.top;
  if (sx1 > view.width) sx1 = view.width;
  if (sy1 > view.height) sy1 = view.height;
  if (sx0 >= sx1 || sy0 >= sy1) return 1;
  BitmapView piece = {view.bits + LONG_PTR(sy0) * view.stride + sx0 / 8, view.stride, sx1 - sx0,
                      sy1 - sy0, view.readable > ULONG(sx0 / 8) ? view.readable - sx0 / 8 : 0};
  BitmapView shifted{};
  if (sx0 % 8) {
    // A piece whose shifted copy cannot be made is skipped.
    if (!pdlShiftBitmapRows(piece, static_cast<ULONG>(sx0 % 8), 0, piece.height, &shifted))
      return 0;
    piece = shifted;
  }
  ULONG sent = pdlSendRasterImage(device, piece.bits, static_cast<ULONG>(piece.width), piece.stride,
                                  static_cast<ULONG>(piece.height), visible.left,
                                  visible.top + verticalOffset, TRUE, colour, copyRows);
  pdlFree(const_cast<BYTE*>(shifted.bits));
  return sent;
}

LONG pdlPrintClippedBitmap(PclPdev* device, const BitmapView& view, CLIPOBJ* clip,
                           const RECTL* targetRect, ULONG colour, LONG verticalOffset,
                           BOOL copyRows) {
  if (!clip || clip->iDComplexity == DC_TRIVIAL)
    return pdlPrintBitmapPiece(device, view, nullptr, targetRect, colour, verticalOffset,
                               copyRows) != 0;
  if (clip->iDComplexity == DC_RECTANGLE)
    return pdlPrintBitmapPiece(device, view, &clip->rclBounds, targetRect, colour, verticalOffset,
                               copyRows) != 0;
  if (clip->iDComplexity != DC_COMPLEX) return 1;
  const PclHpglState& hpgl = device->hpgl;
  bool copyLike = hpgl.mergeCodeValid &&
                  (hpgl.mergeCode == kMergeSourceCopy || hpgl.mergeCode == kMergeSourceOrPattern ||
                   hpgl.mergeCode == kDefaultMergeCode);
  if (!(device->featureFlags & kFeatureNoExclusiveOrClip) && copyLike) {
    RECTL bounds;
    PATHOBJ* path = nullptr;
    if (!pdlGetClipBounds(clip, &bounds, &path)) return 0;
    if (Inside(bounds, *targetRect)) {
      if (!path) path = CLIPOBJ_ppoGetPath(clip);
      if (!path) return 0;
      PrintExclusiveOrClipped(device, view, path, bounds, targetRect, verticalOffset, copyRows);
      EngDeletePath(path);
      return 1;
    }
    if (path) EngDeletePath(path);
  }
  // One piece per rectangle; a rectangle continuing the one above it (same left and right, its
  // top that one's bottom) in the same batch is joined to it.
  LONG printed = 1;
  pdlForEachJoinedClipRect(clip, [&](const RECTL& piece) -> BOOL {
    if (!pdlPrintBitmapPiece(device, view, &piece, targetRect, colour, verticalOffset, copyRows))
      printed = 0;
    return TRUE;
  });
  return printed;
}

BOOL pdlPrintMonoBitmap(PclPdev* device, SURFOBJ* source, XLATEOBJ* translation, CLIPOBJ* clip,
                        const RECTL* targetRect, const RECTL* sourceRect, ULONG colour,
                        BOOL copyRows) {
  if (!source || source->iBitmapFormat != BMF_1BPP || !source->pvScan0 ||
      !SourceRectInside(source, sourceRect)) {
    EngSetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const BYTE* scan0 = static_cast<const BYTE*>(source->pvScan0);
  // A two-colour image of colours other than black and white is dithered into printer polarity.
  BYTE* dithered = nullptr;
  ULONG entries[2];
  if (TwoEntryTable(translation, entries) && entries[1] != kWhite &&
      !(entries[0] == kWhite && entries[1] == kBlack)) {
    dithered = pdlDitherTwoColourBitmap(device, source, sourceRect, targetRect, translation);
    if (dithered) {
      scan0 = dithered + Scan0Offset(source);
      colour = 0;
      copyRows = TRUE;
    }
  }
  LONG left = sourceRect->left;
  ULONG rowBytes = static_cast<ULONG>(Abs(source->lDelta));
  BitmapView view = {scan0 + LONG_PTR(sourceRect->top) * source->lDelta + left / 8, source->lDelta,
                     sourceRect->right - sourceRect->left, sourceRect->bottom - sourceRect->top,
                     rowBytes - static_cast<ULONG>(left / 8)};
  if (device->printerState.sourceTransparency != 1) {
    pdlWriteString(device, LANG_PCL, "\x1b*v1N");
    device->printerState.sourceTransparency = 1;
  }
  BitmapView shifted{};
  if (left % 8) {
    if (!pdlShiftBitmapRows(view, static_cast<ULONG>(left % 8), 0, view.height, &shifted)) {
      pdlFree(dithered);
      return FALSE;
    }
    view = shifted;
  }
  LONG printed = pdlPrintClippedBitmap(device, view, clip, targetRect, colour, 0, copyRows);
  pdlFree(const_cast<BYTE*>(shifted.bits));
  pdlFree(dithered);
  return printed != 0;
}
