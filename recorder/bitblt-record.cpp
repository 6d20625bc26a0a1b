// Bit-block records: every bitmap transfer of a recorded page (bit-block, copy and stretch)
// becomes one JR_BITBLT, with the objects it uses written ahead of it: the palette of the source's
// colour translation, the pattern brush when the raster operation uses one, and the clip. The
// source is written cropped to the rectangle the call reads, the mask whole.
#include <algorithm>

#include "recorder/palette-private.h"
#include "recorder/recorder-private.h"
#include "recorder/surface-private.h"

namespace {

constexpr LONG kErrorOutOfMemory = 14;  // ERROR_OUTOFMEMORY

// Whether the raster operation reads the pattern: the nibbles of a byte differ, or (without a
// mask) the two bytes do.
bool UsesPattern(ROP4 rop4, bool masked) {
  BYTE low = BYTE(rop4 & 0xFF);
  BYTE high = BYTE((rop4 >> 8) & 0xFF);
  return (low >> 4) != (low & 0x0F) || (high >> 4) != (high & 0x0F) || (!masked && low != high);
}

bool IsRunLength(const SURFOBJ* bitmap) {
  return bitmap->iBitmapFormat == BMF_4RLE || bitmap->iBitmapFormat == BMF_8RLE;
}

// A bitmap the recorder can write as a surface: the engine's own bitmap memory.
bool IsPlainBitmap(const SURFOBJ* bitmap) {
  if (bitmap->iType != STYPE_BITMAP) return false;
  switch (bitmap->iBitmapFormat) {
    case BMF_1BPP:
    case BMF_4BPP:
    case BMF_8BPP:
    case BMF_16BPP:
    case BMF_24BPP:
    case BMF_32BPP:
      return bitmap->pvScan0 != nullptr;
    case BMF_4RLE:
    case BMF_8RLE:
      return bitmap->pvBits != nullptr;
    default:
      return false;
  }
}

JournalRectSize SizeOf(const RECTL& rect) {
  return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

RECTL Ordered(const RECTL& rect) {
  return {std::min(rect.left, rect.right), std::min(rect.top, rect.bottom),
          std::max(rect.left, rect.right), std::max(rect.top, rect.bottom)};
}

// Where the cropped source surface begins: the rectangle's left edge clamped to the bitmap and
// aligned as the surface aligns it.
LONG CroppedLeft(const SURFOBJ* source, LONG left) {
  left = std::max<LONG>(left, 0);
  if (source->iBitmapFormat == BMF_1BPP) return left & ~7L;
  if (source->iBitmapFormat == BMF_4BPP) return left & ~1L;
  return left;
}

}  // namespace

BOOL jfWriteBitBlt(CorePdev* device, BYTE operation, SURFOBJ* target, SURFOBJ* source,
                   SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* translation,
                   COLORADJUSTMENT* colourAdjustment, const RECTL* targetRect,
                   const RECTL* sourceRect, const POINTL* maskPoint, BRUSHOBJ* brush, ROP4 rop4,
                   ULONG stretchMode) {
  JobFinishingState* state = jfStateOf(device);
  if (!jfBeginDrawing(device)) return FALSE;
  if (!targetRect) return TRUE;  // nothing to draw
  // A source the recorder cannot read (a device surface) is not recorded: the target is erased
  // to white, which comes back through the device's own hooks.
  if (source && !IsPlainBitmap(source)) {
    RECTL erased = Ordered(*targetRect);
    ULONG white = state->surfaceFormat == BMF_1BPP ? 1 : 0xFFFFFF;
    return EngEraseSurface(target, &erased, white);
  }

  BitBltRecordHead head{};
  head.wRop4 = WORD(rop4);
  head.bFlags = BYTE(operation & kBitBltOperationMask);
  if (source) head.bFlags |= kBitBltSource;
  if (mask) head.bFlags |= kBitBltMask;
  if (colourAdjustment) head.bFlags |= kBitBltColourAdjustment;
  if (operation == kBitBltStretch)
    head.bFlags |= BYTE((stretchMode << kBitBltStretchModeShift) & kBitBltStretchModeMask);

  ULONG palette = 0;
  if (source && translation &&
      jfWritePaletteFor(device, translation, source->iBitmapFormat, &palette))
    return FALSE;
  // References go through locals: the packed head's fields are not aligned.
  ULONG brushReference = 0;
  if (brush && UsesPattern(rop4, mask != nullptr) && !jfWriteBrush(device, brush, &brushReference))
    return FALSE;
  head.dwBrush = brushReference;

  // The source rectangle, relative to the cropped source surface.
  RECTL cropped{};
  if (source && sourceRect) {
    head.source = SizeOf(*sourceRect);
    cropped = Ordered(*sourceRect);
    if (!IsRunLength(source)) {
      LONG left = CroppedLeft(source, cropped.left);
      head.source.x = std::max<LONG>(cropped.left, 0) - left;
      head.source.y = 0;
    }
  }
  head.target = SizeOf(*targetRect);
  if (mask && maskPoint) {
    head.xMask = maskPoint->x;
    head.yMask = maskPoint->y;
  }
  ULONG clipReference = 0;
  if (!jfGetClipRef(device, clip, &clipReference)) return FALSE;
  head.dwClip = clipReference;
  // Room in the surface-size table first, so that the record is written whole or not at all.
  if (!jfReserveSurfaceSizes(state, (source ? 1 : 0) + (mask ? 1 : 0))) {
    EngSetLastError(kErrorOutOfMemory);
    return FALSE;
  }

  LONG error = jfWriteRecordType(device, JR_BITBLT);
  if (!error) error = jfWriteBytes(device, &head, sizeof head);
  if (!error && colourAdjustment)
    error = jfWriteBytes(device, colourAdjustment, kJournalColourAdjustmentSize);
  if (!error && source)
    error = jfWriteSurface(device, source, translation, palette, sourceRect ? &cropped : nullptr,
                           nullptr);
  if (!error && mask) error = jfWriteSurface(device, mask, nullptr, 0, nullptr, nullptr);
  return error == 0;
}

BOOL jfBitBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* translation,
              RECTL* targetRect, POINTL* sourcePoint, POINTL* maskPoint, BRUSHOBJ* brush, POINTL*,
              ROP4 rop4) {
  if (!targetRect) return jfBeginDrawing(jfDeviceOf(target));  // nothing to draw
  // The source rectangle: the source point extended by the target's size.
  POINTL origin = sourcePoint ? *sourcePoint : POINTL{0, 0};
  RECTL sourceRect = {origin.x, origin.y, origin.x + (targetRect->right - targetRect->left),
                      origin.y + (targetRect->bottom - targetRect->top)};
  return jfWriteBitBlt(jfDeviceOf(target), kBitBltBlock, target, source, mask, clip, translation,
                       nullptr, targetRect, &sourceRect, maskPoint, brush, rop4, 0);
}

BOOL jfCopyBits(SURFOBJ* target, SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ* translation,
                RECTL* targetRect, POINTL* sourcePoint) {
  if (!source) return FALSE;
  if (!targetRect) return jfBeginDrawing(jfDeviceOf(target));  // nothing to draw
  POINTL origin = sourcePoint ? *sourcePoint : POINTL{0, 0};
  RECTL sourceRect = {origin.x, origin.y, origin.x + (targetRect->right - targetRect->left),
                      origin.y + (targetRect->bottom - targetRect->top)};
  return jfWriteBitBlt(jfDeviceOf(target), kBitBltCopy, target, source, nullptr, clip, translation,
                       nullptr, targetRect, &sourceRect, nullptr, nullptr, kRop4Copy, 0);
}

BOOL jfStretchBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip,
                  XLATEOBJ* translation, COLORADJUSTMENT* colourAdjustment, POINTL*,
                  RECTL* targetRect, RECTL* sourceRect, POINTL* maskPoint, ULONG mode) {
  return jfWriteBitBlt(jfDeviceOf(target), kBitBltStretch, target, source, mask, clip, translation,
                       colourAdjustment, targetRect, sourceRect, maskPoint, nullptr,
                       mask ? kRop4CopyMasked : kRop4Copy, mode);
}
