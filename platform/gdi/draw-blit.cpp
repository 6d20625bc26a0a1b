// Bit-block transfers: PatBlt, BitBlt, StretchBlt (mirrored and stretched in the DC's stretch
// mode), MaskBlt with its two raster operations, user32's FillRect, and single pixels.
#include <windows.h>
#include <winddi.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "gdi/draw-private.h"
#include "gdi/metafile-private.h"

namespace platform::gdi {
namespace {

// Turns logical rectangles into device rectangles and drives the engine's blit calls with them.
// PatBlt and FillRect call Blit directly, while BitBlt, StretchBlt and MaskBlt go through
// BlitBetween, which finds the source and mask bitmaps. Rectangles keep their direction on the
// way: right less than left, or bottom less than top, means mirrored, and Normalized puts the
// edges in order where an extent is wanted. Blit cuts the source to its bitmap, settles mask, clip
// and brush, then chooses a plain blit, a direct stretch, or a stretched copy that it blits by
// calling itself again.
RECTL Normalized(const RECTL& rect) {
  return RECTL{std::min(rect.left, rect.right), std::min(rect.top, rect.bottom),
               std::max(rect.left, rect.right), std::max(rect.top, rect.bottom)};
}

// SRCCOPY's operation byte 0xCC in both halves, foreground and background: the one operation Blit
// hands to DrawStretchBlt directly.
constexpr ROP4 kSourceCopy = 0xCCCC;

// The source stretched (and mirrored) into a bitmap of its own format, for raster operations
// that stretching alone cannot do; a mask is stretched pixel for pixel, whatever the DC's mode.
std::shared_ptr<BitmapObject> StretchedCopy(const DeviceContext& dc, const BitmapObject& source,
                                            const RECTL& target, const RECTL& sourceRect,
                                            bool isMask = false) {
  // The copy has the target's size in whole pixels, without its direction, so the later blit from
  // it runs one to one.
  LONG width = std::abs(target.right - target.left), height = std::abs(target.bottom - target.top);
  std::shared_ptr<BitmapObject> copy = BitmapObject::Create(
      width, height, source.bitCount, source.colors, source.masks, false, nullptr);
  if (!copy) return nullptr;
  RECTL into{0, 0, width, height};
  // Mirroring goes into the copy when just one of the two rectangles runs backwards; when both do,
  // the two reversals cancel out.
  if ((target.right < target.left) != (sourceRect.right < sourceRect.left))
    std::swap(into.left, into.right);
  if ((target.bottom < target.top) != (sourceRect.bottom < sourceRect.top))
    std::swap(into.top, into.bottom);
  RECTL from = Normalized(sourceRect);
  // Both sides use the source's palette, so colours stay in the source's format here; translation
  // to the target happens in the blit that follows.
  engine::Translation same(source.palette, source.palette);
  engine::ClipObject clip(RECTL{0, 0, width, height});
  COLORADJUSTMENT adjustment = dc.state.colorAdjustment;
  POINTL origin{0, 0};
  // HALFTONE is replaced by COLORONCOLOR for this intermediate copy, and a mask gets COLORONCOLOR
  // too, so its bits are picked rather than combined.
  ULONG mode = dc.state.stretchBltMode == HALFTONE || isMask ? COLORONCOLOR
                                                             : ULONG(dc.state.stretchBltMode);
  if (!EngStretchBlt(copy->surface, source.surface, nullptr, clip.Get(), same.Get(), &adjustment,
                     &origin, &into, &from, nullptr, mode))
    return nullptr;
  return copy;
}

// Cuts a blit down to the part whose source pixels exist: the source rectangle to the source
// bitmap, the target by as much, in proportion when stretching. False when nothing is left.
bool ClipToSource(const BitmapObject& source, RECTL* target, RECTL* sourceRect) {
  // Handles one axis, and rewrites the ends in place. With size 100, source 50 to 150 and target 0
  // to 200, the scale is 2, the source becomes 50 to 100 and the target 0 to 100. Mirrored, source
  // 150 to 50 gives a scale of -2, source 100 to 50 and target 100 to 200.
  auto clipAxis = [](LONG* from, LONG* to, LONG* targetFrom, LONG* targetTo, LONG size) {
    bool mirrored = *to < *from;
    LONG low = std::min(*from, *to), high = std::max(*from, *to);
    LONG clippedLow = std::clamp<LONG>(low, 0, size), clippedHigh = std::clamp<LONG>(high, 0, size);
    // An empty source axis leaves here as well, which keeps the division below from dividing by
    // zero.
    if (clippedLow >= clippedHigh) return false;
    if (clippedLow == low && clippedHigh == high) return true;
    double scale = double(*targetTo - *targetFrom) / (*to - *from);
    // The new ends keep the old direction, so a mirrored source stays mirrored after the cut.
    LONG newFrom = mirrored ? clippedHigh : clippedLow, newTo = mirrored ? clippedLow : clippedHigh;
    // The starting edge is saved because both new target edges are measured from it; likewise the
    // source ends are overwritten only after both are computed.
    LONG targetStart = *targetFrom;
    *targetFrom = targetStart + static_cast<LONG>(std::lround((newFrom - *from) * scale));
    *targetTo = targetStart + static_cast<LONG>(std::lround((newTo - *from) * scale));
    *from = newFrom;
    *to = newTo;
    // Rounding can shrink a heavily reduced target to no pixels, which counts as nothing left.
    return *targetFrom != *targetTo;
  };
  return clipAxis(&sourceRect->left, &sourceRect->right, &target->left, &target->right,
                  source.Width()) &&
         clipAxis(&sourceRect->top, &sourceRect->bottom, &target->top, &target->bottom,
                  source.Height());
}

}  // namespace

// Maps two opposite corners and leaves them in the order they come out, so a negative width or a
// flipping transform reaches Blit as a reversed rectangle.
RECTL DeviceCorners(const DcState& state, int x, int y, int width, int height) {
  POINTL first = ToDevice(state, POINT{x, y});
  POINTL second = ToDevice(state, POINT{x + width, y + height});
  // Edges are half-open, and mirroring swaps which side is open. If logical 0 falls on column 99
  // and logical 10 on column 89, the ten pixels are 90 to 99, so the edges must be 100 and 90: one
  // more than each mapped value. Swapping x afterwards restores left-to-right order for a layout
  // that keeps bitmaps unmirrored.
  if (Mirrored(state)) {
    ++first.x;
    ++second.x;
    if (state.layout & LAYOUT_BITMAPORIENTATIONPRESERVED) std::swap(first.x, second.x);
  }
  return RECTL{first.x, first.y, second.x, second.y};
}

BOOL Blit(DeviceContext& dc, const BitmapObject* source, const RECTL& target,
          const RECTL& sourceRect, DWORD rop, const BitmapObject* mask, POINTL maskOrigin,
          const BrushObject* brush, std::optional<COLORREF> sourceBackground) {
  if (IsRecording(dc)) return TRUE;  // a recording DC draws nothing: its calls were recorded
  DrawTarget drawTarget;
  if (!TargetOf(dc, &drawTarget)) return FALSE;
  // With a mask, the low byte of the ROP4 is the foreground operation and the next byte the
  // background one: rop 0xAACC0020 gives 0xAACC.
  ROP4 rop4 = mask ? ((rop >> 16) & 0xFF) | ((rop >> 24) & 0xFF) << 8 : Rop4Of(rop);
  if (RopUsesSource(rop4) && !source) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The cut is made on copies because the uncut source rectangle is still needed to place the
  // mask.
  RECTL clippedTarget = target, clippedSource = sourceRect;
  // A source rectangle wholly outside its bitmap is a success that draws nothing, not an error.
  if (source && RopUsesSource(rop4) && !ClipToSource(*source, &clippedTarget, &clippedSource))
    return TRUE;
  RECTL bounds = Normalized(clippedTarget);
  if (bounds.left == bounds.right || bounds.top == bounds.bottom) return TRUE;
  LONG sourceWidth = clippedSource.right - clippedSource.left;
  LONG sourceHeight = clippedSource.bottom - clippedSource.top;
  // Requires a source that runs forwards, so a mirrored one takes the stretching path even when
  // its size matches the target.
  bool sameSize = sourceWidth == clippedTarget.right - clippedTarget.left &&
                  sourceHeight == clippedTarget.bottom - clippedTarget.top && sourceWidth > 0 &&
                  sourceHeight > 0;
  // With a source the mask covers the source rectangle from its origin (moved as far as the
  // source was cut), and stretches with it; without one it covers the target.
  bool maskStretches = mask && source && RopUsesSource(rop4) && !sameSize;
  RECTL maskRect{maskOrigin.x, maskOrigin.y, maskOrigin.x + (bounds.right - bounds.left),
                 maskOrigin.y + (bounds.bottom - bounds.top)};
  // Moves the mask by what was cut from the source. For a source from -10 to 90 with the mask
  // origin at 5, the cut source starts at 0 and the mask at 5 + 0 + 10 = 15.
  if (mask && source && RopUsesSource(rop4)) {
    RECTL from = Normalized(clippedSource), whole = Normalized(sourceRect);
    maskRect = RECTL{maskOrigin.x + from.left - whole.left, maskOrigin.y + from.top - whole.top,
                     maskOrigin.x + from.right - whole.left,
                     maskOrigin.y + from.bottom - whole.top};
  }
  // The mask must cover the whole remaining rectangle; it is neither cut nor repeated to fit.
  if (mask && (maskRect.left < 0 || maskRect.top < 0 || maskRect.right > mask->Width() ||
               maskRect.bottom > mask->Height())) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  POINTL maskPoint{maskRect.left, maskRect.top};
  std::unique_ptr<engine::ClipObject> clip = ClipWithin(dc, bounds);
  if (!clip) return TRUE;  // nothing of it is visible
  // Declared out here because brushObject points into it and must stay valid through the drawing
  // calls below.
  std::unique_ptr<RealizedBrush> realized;
  BRUSHOBJ* brushObject = nullptr;
  if (RopUsesPattern(rop4)) {
    // A brush passed by the caller, as FillRect does, takes the place of the one selected in the
    // DC.
    realized = std::make_unique<RealizedBrush>(dc, brush ? *brush : *dc.state.brush, drawTarget);
    brushObject = realized->Get();
    if (!brushObject) return TRUE;  // a null brush paints nothing
  }
  POINTL brushOrigin{dc.state.brushOrigin.x, dc.state.brushOrigin.y};
  if (!RopUsesSource(rop4) && !mask)
    return DrawBitBlt(drawTarget.surface, nullptr, nullptr, clip->Get(), nullptr, &bounds, nullptr,
                      nullptr, brushObject, &brushOrigin, rop4);

  if (!sameSize && source) {
    SourceTranslation xlate(dc, *source, drawTarget, sourceBackground);
    if (rop4 == kSourceCopy && !mask) {
      // The source's mirroring moves to the target, which reaches the driver unnormalised.
      RECTL to = clippedTarget, from = clippedSource;
      // Swapping both pairs keeps the picture the same: source 100 to 0 on target 0 to 200 becomes
      // source 0 to 100 on target 200 to 0.
      if (from.right < from.left) {
        std::swap(from.left, from.right);
        std::swap(to.left, to.right);
      }
      if (from.bottom < from.top) {
        std::swap(from.top, from.bottom);
        std::swap(to.top, to.bottom);
      }
      COLORADJUSTMENT adjustment = dc.state.colorAdjustment;
      return DrawStretchBlt(drawTarget.surface, source->surface, nullptr, clip->Get(), xlate.Get(),
                            &adjustment, &brushOrigin, &to, &from, nullptr,
                            static_cast<ULONG>(dc.state.stretchBltMode));
    }
    // Other raster operations, and masked copies, are done in two steps: stretch into a bitmap
    // first, then combine that with the target at equal size. The copy is already mirrored and
    // exactly as large as bounds, so the nested Blit finds sameSize true and does not stretch
    // again.
    std::shared_ptr<BitmapObject> stretched =
        StretchedCopy(dc, *source, clippedTarget, clippedSource);
    if (!stretched) return FALSE;
    RECTL whole{0, 0, stretched->Width(), stretched->Height()};
    if (maskStretches) {
      // The mask rectangle takes on the source's direction so that StretchedCopy mirrors both
      // alike and their pixels still line up.
      RECTL maskFrom = maskRect;
      if (clippedSource.right < clippedSource.left) std::swap(maskFrom.left, maskFrom.right);
      if (clippedSource.bottom < clippedSource.top) std::swap(maskFrom.top, maskFrom.bottom);
      std::shared_ptr<BitmapObject> stretchedMask =
          StretchedCopy(dc, *mask, clippedTarget, maskFrom, true);
      if (!stretchedMask) return FALSE;
      // The stretched mask begins at its own corner, so its origin is 0, 0 and the caller's offset
      // must not be applied twice.
      return Blit(dc, stretched.get(), bounds, whole, rop, stretchedMask.get(), POINTL{0, 0}, brush,
                  sourceBackground);
    }
    return Blit(dc, stretched.get(), bounds, whole, rop, mask, maskPoint, brush, sourceBackground);
  }
  // Stays empty for a masked operation without a source; the source surface and point are then
  // passed as null too.
  std::unique_ptr<SourceTranslation> xlate;
  if (source)
    xlate = std::make_unique<SourceTranslation>(dc, *source, drawTarget, sourceBackground);
  POINTL sourcePoint{clippedSource.left, clippedSource.top};
  return DrawBitBlt(drawTarget.surface, source ? source->surface : nullptr,
                    mask ? mask->surface : nullptr, clip->Get(), xlate ? xlate->Get() : nullptr,
                    &bounds, source ? &sourcePoint : nullptr, mask ? &maskPoint : nullptr,
                    brushObject, &brushOrigin, rop4);
}

namespace {

// A blit between two DCs: the source's logical rectangle in its own device pixels.
BOOL BlitBetween(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc, int xSrc,
                 int ySrc, int wSrc, int hSrc, DWORD rop, HBITMAP maskHandle, int xMask,
                 int yMask) {
  return WithDC(hdcDest, FALSE, [&](DeviceContext& dc) -> BOOL {
    RECTL target = DeviceCorners(dc.state, xDest, yDest, wDest, hDest);
    std::shared_ptr<BitmapObject> mask;
    if (maskHandle) {
      mask = LookupGdiObject<BitmapObject>(maskHandle);
      // A mask must be monochrome; an unknown handle gets the same error as a bitmap of another
      // depth.
      if (!mask || mask->bitCount != 1) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
      }
    }
    // Recording takes the logical coordinates, not the device target, and comes before the source
    // checks, so RecordBlit receives hdcSrc as the caller gave it.
    if (IsRecording(dc))
      return RecordBlit(dc, xDest, yDest, wDest, hDest, hdcSrc, xSrc, ySrc, wSrc, hSrc, rop,
                        mask.get(), xMask, yMask);
    // Must be derived just as Blit derives it, or the two could disagree on whether a source is
    // needed.
    ROP4 rop4 = maskHandle ? ((rop >> 16) & 0xFF) | ((rop >> 24) & 0xFF) << 8 : Rop4Of(rop);
    // hdcSrc is ignored when the operation needs no source, so it may be null; target is passed
    // twice only to fill the source rectangle.
    if (!RopUsesSource(rop4))
      return Blit(dc, nullptr, target, target, rop, mask.get(), POINTL{xMask, yMask});
    if (!hdcSrc) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    return WithDC(hdcSrc, FALSE, [&](DeviceContext& sourceDc) -> BOOL {
      std::shared_ptr<BitmapObject> source = SourceBitmapOf(sourceDc);
      if (!source) return FALSE;
      // The source rectangle goes through the source DC's own transform and layout, which may
      // differ from the destination's.
      RECTL sourceRect = DeviceCorners(sourceDc.state, xSrc, ySrc, wSrc, hSrc);
      // The null brush leaves the destination's selected brush in use, while the background colour
      // comes from the source DC.
      return Blit(dc, source.get(), target, sourceRect, rop, mask.get(), POINTL{xMask, yMask},
                  nullptr, sourceDc.state.backgroundColor);
    });
  });
}

}  // namespace
}  // namespace platform::gdi

using namespace platform::gdi;

extern "C" BOOL WINAPI PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop) {
  // There is no source here, so an operation that reads one is refused before the DC is looked up.
  if (RopUsesSource(Rop4Of(rop))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return WithDC(hdc, FALSE, [&](DeviceContext& dc) -> BOOL {
    if (IsRecording(dc)) return RecordBlit(dc, x, y, w, h, nullptr, 0, 0, 0, 0, rop, nullptr, 0, 0);
    RECTL target = DeviceCorners(dc.state, x, y, w, h);
    return Blit(dc, nullptr, target, target, rop);
  });
}

extern "C" BOOL WINAPI BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1,
                              DWORD rop) {
  // The sizes match in logical units only. If 10 units are 20 pixels on the destination but 10 on
  // the source, Blit still stretches.
  return BlitBetween(hdc, x, y, cx, cy, hdcSrc, x1, y1, cx, cy, rop, nullptr, 0, 0);
}

extern "C" BOOL WINAPI StretchBlt(HDC hdcDest, int xDest, int yDest, int wDest, int hDest,
                                  HDC hdcSrc, int xSrc, int ySrc, int wSrc, int hSrc, DWORD rop) {
  return BlitBetween(hdcDest, xDest, yDest, wDest, hDest, hdcSrc, xSrc, ySrc, wSrc, hSrc, rop,
                     nullptr, 0, 0);
}

// Where the mask is 1 the foreground operation (bits 16-23) applies, where it is 0 the
// background one (bits 24-31); without a mask the foreground one everywhere.
extern "C" BOOL WINAPI MaskBlt(HDC hdcDest, int xDest, int yDest, int width, int height, HDC hdcSrc,
                               int xSrc, int ySrc, HBITMAP hbmMask, int xMask, int yMask,
                               DWORD rop) {
  // Without a mask Rop4Of gets the plain foreground operation: 0xAACC0020 becomes 0x00CC0020,
  // which is SRCCOPY.
  if (!hbmMask) rop &= 0x00FFFFFF;
  return BlitBetween(hdcDest, xDest, yDest, width, height, hdcSrc, xSrc, ySrc, width, height, rop,
                     hbmMask, xMask, yMask);
}

extern "C" int WINAPI FillRect(HDC hDC, const RECT* lprc, HBRUSH hbr) {
  auto brush = LookupGdiObject<BrushObject>(hbr);
  if (!lprc || !brush) {
    // A bad brush decides the error code even when the rectangle is null as well.
    SetLastError(brush ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    return 0;
  }
  return WithDC(hDC, 0, [&](DeviceContext& dc) -> int {
    // The rectangle takes its left and top edges, not its right and bottom ones.
    if (lprc->right <= lprc->left || lprc->bottom <= lprc->top) return 1;
    // An empty or reversed rectangle has already returned 1 by now, so it leaves no record either.
    if (IsRecording(dc)) return RecordFillRect(dc, *lprc, brush) ? 1 : 0;
    RECTL target = DeviceCorners(dc.state, lprc->left, lprc->top, lprc->right - lprc->left,
                                 lprc->bottom - lprc->top);
    return Blit(dc, nullptr, target, target, PATCOPY, nullptr, POINTL{0, 0}, brush.get());
  });
}

extern "C" COLORREF WINAPI GetPixel(HDC hdc, int x, int y) {
  return WithDC(hdc, CLR_INVALID, [&](DeviceContext& dc) -> COLORREF {
    POINTL point = ToDevice(dc.state, POINT{x, y});
    // Pixels can be read back only from a DC that draws on a bitmap, and the clip is tested before
    // the bitmap is touched.
    if (!dc.DrawsOnBitmap() || !EffectiveClip(dc).Contains(point.x, point.y)) return CLR_INVALID;
    const BitmapObject& bitmap = *dc.state.bitmap;
    return bitmap.PixelColor(bitmap.GetPixelValue(point.x, point.y));
  });
}

// The colour set: on a bitmap the nearest it holds.
extern "C" COLORREF WINAPI SetPixel(HDC hdc, int x, int y, COLORREF color) {
  return WithDC(hdc, CLR_INVALID, [&](DeviceContext& dc) -> COLORREF {
    const POINT at[1] = {POINT{x, y}};
    // Nothing is drawn while recording, so success returns the requested colour without its high
    // byte, not the nearest one a bitmap holds.
    if (IsRecording(dc))
      return Record(dc, EMR_SETPIXELV, EMRSETPIXELV{{}, POINTL{x, y}, color},
                    DrawnBounds(dc, at, false))
                 ? color & 0x00FFFFFF
                 : CLR_INVALID;
    DrawTarget target;
    if (!TargetOf(dc, &target)) return CLR_INVALID;
    POINTL point = ToDevice(dc.state, POINT{x, y});
    // The point is a pixel and not an edge, so it needs none of the mirroring shift in
    // DeviceCorners; one is added to make a half-open rectangle of one pixel.
    RECTL pixel{point.x, point.y, point.x + 1, point.y + 1};
    std::unique_ptr<platform::engine::ClipObject> clip = ClipWithin(dc, pixel);
    // Unlike the rectangle blits, a pixel clipped away is reported as a failure, because no colour
    // was set.
    if (!clip) return CLR_INVALID;
    RealizedBrush brush(color & 0x00FFFFFF, target);
    POINTL origin{0, 0};
    if (!DrawBitBlt(target.surface, nullptr, nullptr, clip->Get(), nullptr, &pixel, nullptr,
                    nullptr, brush.Get(), &origin, Rop4Of(PATCOPY)))
      return CLR_INVALID;
    // Off a bitmap there is no stored pixel value to convert back, so the requested colour is the
    // answer.
    if (!dc.DrawsOnBitmap()) return color & 0x00FFFFFF;
    const BitmapObject& bitmap = *dc.state.bitmap;
    return bitmap.PixelColor(bitmap.PixelOf(color));
  });
}
