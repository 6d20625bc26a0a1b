// Bit-block transfers onto the device's surface. In raster mode the engine draws them into the
// band, halftoning whatever must reach the 1-bit band from another format; in vector mode 1-bit
// sources print as PCL raster, other sources come back halftoned through pdlCopyBits, and fills
// without a source become HP-GL/2 rectangle fills.
#include "pcl/drawing-private.h"
#include "pcl/pcl-private.h"
#include "pcl/raster-private.h"

namespace {

constexpr ROP4 kSourceCopy = 0xCCCC;
// The transparent blits that print the source's pixels in the brush's colour.
constexpr ROP4 kTransparentBrushRops[] = {0xB8B8, 0xB8AA};
constexpr BYTE kSourceCopyRop3 = 0xCC;
// The merge codes of a transparent blit whose halftoned pieces come back through pdlCopyBits.
constexpr BYTE kTransparentMerge = 226;
constexpr BYTE kTransparentPieceMerge = 48;
constexpr ULONG kWhite = 0xFFFFFF;
constexpr ULONG kBlack = 0x000000;
// The pass-through value of the blits' rectangle fills.
constexpr ULONG kBlitFillValue = 3;

COLORADJUSTMENT* JobColourAdjustment(PclPdev* device) {
  return pdlGetColorAdjustment(device->pdev.pInstance, device->pdev.pSettings);
}

RECTL SourceRectOf(const RECTL* target, const POINTL* sourcePoint) {
  LONG x = sourcePoint ? sourcePoint->x : 0;
  LONG y = sourcePoint ? sourcePoint->y : 0;
  if (!sourcePoint) return {0, 0, 0, 0};
  return {x, y, x + (target->right - target->left), y + (target->bottom - target->top)};
}

LONG Height(const RECTL& rect) { return rect.bottom - rect.top; }
LONG Width(const RECTL& rect) { return rect.right - rect.left; }

bool DrawOverrideActive(const PclPdev* device) {
  return device->drawOverride.mode != 0 && device->drawOverride.outlineWidth != 0;
}

// Whether the source bits are already black where set: a {white, black} table.
BOOL SourceIsPrinterPolarity(XLATEOBJ* translation) {
  const ULONG* entries = nullptr;
  return pdlTranslationTable(translation, &entries) == 2 && entries[0] == kWhite &&
         entries[1] == kBlack;
}

}  // namespace

BOOL pdlRenderBlit(PclPdev* device, SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip,
                   XLATEOBJ* translation, COLORADJUSTMENT* colorAdjustment, POINTL* halftoneOrigin,
                   RECTL* targetRect, RECTL* sourceRect, POINTL* maskPoint, BRUSHOBJ* brush,
                   ROP4 rop4, BOOL stretch) {
  if (source && source->iType != STYPE_BITMAP)
    return EngEraseSurface(target, targetRect, 0xFFFFFFFF);
  if (!source || target->hsurf != device->surface) {
    EngSetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  PclBlitState& state = device->blits;
  // Only the outermost call ends the blit's flags: the halftoned pieces of a fallback come back
  // through nested calls while the fallback is still drawing.
  BOOL outermost = !state.halftoneFallback;
  POINTL origin = halftoneOrigin ? *halftoneOrigin : POINTL{0, 0};
  if (!colorAdjustment) colorAdjustment = JobColourAdjustment(device);
  // The colour of the printed pixels.
  ULONG colour = kBlack;
  const ULONG* entries = nullptr;
  if (brush && brush->iSolidColor != kNotSolidColour) {
    colour = brush->iSolidColor;
  } else if (pdlTranslationTable(translation, &entries) >= 2 && entries[0] != kBlack &&
             entries[0] != kWhite) {
    colour = entries[0];
    if ((rop4 & 0xFF) == kSourceCopyRop3) rop4 = (rop4 & ~ROP4(0xFF)) | kMergeSourceOrPattern;
  }
  if (state.transparentBrushBlit) colour = state.rgbTransparentBrush;
  if (DrawOverrideActive(device))
    pdlSetMix(device, device->drawOverride.mixWord);
  else
    pdlSetMergeControl(device, static_cast<BYTE>(rop4 & 0xFF));

  bool sameSize = Width(*targetRect) == Width(*sourceRect) &&
                  Height(*targetRect) == Height(*sourceRect);
  bool negative = colorAdjustment && (colorAdjustment->caFlags & CA_NEGATIVE);
  bool printed = false;
  BOOL result = FALSE;
  if ((!stretch || sameSize) && targetRect->left <= targetRect->right &&
      (!negative || state.halftoneFallback)) {
    DriverInstance* instance = device->pdev.pInstance;
    LONG_PTR taken = instance->bandHook ? instance->bandHook(device, target, source, mask, clip,
                                                             translation, colorAdjustment, &origin,
                                                             targetRect, 0, sourceRect, maskPoint)
                                        : 0;
    if (taken) {
      printed = true;
      result = static_cast<BOOL>(taken);
    } else if (source->iBitmapFormat == BMF_1BPP) {
      printed = true;
      result = pdlPrintMonoBitmap(device, source, translation, clip, targetRect, sourceRect, colour,
                                  SourceIsPrinterPolarity(translation));
    }
  }
  if (!printed) {
    // Other formats, stretching, negative images and mirrored targets: the engine halftones
    // them and prints the 1-bit pieces through pdlCopyBits. A failing stretch is retried in
    // halves down to single rows; what still fails is reported.
    state.halftoneFallback = TRUE;
    result = EngStretchBlt(target, source, mask, clip, translation, colorAdjustment, &origin,
                           targetRect, sourceRect, maskPoint, HALFTONE);
    if (!result && (Height(*sourceRect) >= 2 || Height(*targetRect) >= 2)) {
      RECTL targetTop = *targetRect, targetBottom = *targetRect;
      RECTL sourceTop = *sourceRect, sourceBottom = *sourceRect;
      targetTop.bottom = targetBottom.top = targetRect->top + Height(*targetRect) / 2;
      sourceTop.bottom = sourceBottom.top = sourceRect->top + Height(*sourceRect) / 2;
      BOOL top = pdlRenderBlit(device, target, source, mask, clip, translation, colorAdjustment,
                               &origin, &targetTop, &sourceTop, maskPoint, brush, rop4, stretch);
      BOOL bottom = pdlRenderBlit(device, target, source, mask, clip, translation, colorAdjustment,
                                  &origin, &targetBottom, &sourceBottom, maskPoint, brush, rop4,
                                  stretch);
      result = top && bottom;
    }
  }
  if (outermost) {
    state.halftoneFallback = FALSE;
    state.transparentBrushBlit = FALSE;
    device->hpgl.mergeControlDone = FALSE;
  }
  return result;
}

BOOL pdlHalftoneBitBlt(PclPdev* device, SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask,
                       CLIPOBJ* clip, XLATEOBJ* translation, RECTL* targetRect, RECTL* sourceRect,
                       POINTL* maskPoint, BRUSHOBJ* brush, ROP4 rop4) {
  // The halftone origin is aligned to the device's halftone cell (T, not 0, when the target is).
  POINTL origin = {0, 0};
  if (LONG cell = pdlHalftoneCellSize(device->halftonePatternSize)) {
    origin.x = cell - ((targetRect->left % cell) + cell) % cell;
    origin.y = cell - ((targetRect->top % cell) + cell) % cell;
  }
  POINTL maskAt = maskPoint ? *maskPoint : POINTL{targetRect->left, targetRect->top};
  if (maskAt.x < 0 || maskAt.y < 0 || maskAt.x > target->sizlBitmap.cx ||
      maskAt.y > target->sizlBitmap.cy)
    maskAt = {targetRect->left, targetRect->top};
  LONG width = Width(*targetRect);
  LONG height = Height(*targetRect);
  if (width <= 0 || height <= 0) return TRUE;
  // The source halftoned into a temporary 1-bit bitmap of the target's size, then blitted.
  HBITMAP bitmap = EngCreateBitmap({width, height}, ((width + 31) / 32) * 4, BMF_1BPP,
                                   BMF_TOPDOWN | BMF_NOZEROINIT, nullptr);
  if (!bitmap) return FALSE;
  auto surface = reinterpret_cast<HSURF>(bitmap);
  SURFOBJ* temporary = nullptr;
  BOOL result = FALSE;
  if (EngAssociateSurface(surface, device->hdev, 0) && (temporary = EngLockSurface(surface))) {
    RECTL whole = {0, 0, width, height};
    if (EngStretchBlt(temporary, source, nullptr, nullptr, translation, JobColourAdjustment(device),
                      &origin, &whole, sourceRect, nullptr, HALFTONE)) {
      POINTL start = {0, 0};
      result = EngBitBlt(target, temporary, mask, clip, nullptr, targetRect, &start,
                         maskPoint ? &maskAt : nullptr, brush, &origin, rop4);
    }
  }
  if (temporary) EngUnlockSurface(temporary);
  EngDeleteSurface(surface);
  return result;
}

BOOL pdlCopyBits(SURFOBJ* target, SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ* translation,
                 RECTL* targetRect, POINTL* sourcePoint) {
  PclPdev* device = pdlDeviceOfSurface(target);
  if (!device || !targetRect) return FALSE;
  RECTL sourceRect = SourceRectOf(targetRect, sourcePoint);
  const PclHpglState& hpgl = device->hpgl;
  if (hpgl.mergeCodeValid && hpgl.mergeCode == kTransparentMerge &&
      device->blits.transparentBrushBlit) {
    device->hpgl.mergeControlDone = FALSE;
    pdlSetMergeControl(device, kTransparentPieceMerge);
  }
  if (device->rasterMode) {
    POINTL origin = {0, 0};
    return EngStretchBlt(target, source, nullptr, clip, translation, JobColourAdjustment(device),
                         &origin, targetRect, &sourceRect, nullptr, HALFTONE);
  }
  return pdlRenderBlit(device, target, source, nullptr, clip, translation, nullptr, nullptr,
                       targetRect, &sourceRect, nullptr, nullptr, kSourceCopy, FALSE);
}

BOOL pdlStretchBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip,
                   XLATEOBJ* translation, COLORADJUSTMENT* colorAdjustment, POINTL* halftoneOrigin,
                   RECTL* targetRect, RECTL* sourceRect, POINTL* maskPoint, ULONG mode) {
  (void)mode;  // every stretch is halftoned
  PclPdev* device = pdlDeviceOfSurface(target);
  if (!device || !targetRect || !sourceRect) return FALSE;
  // A source rectangle that does not lie within the source bitmap goes to the engine.
  if (!device->rasterMode && source && sourceRect->left >= 0 && sourceRect->top >= 0 &&
      sourceRect->left <= sourceRect->right && sourceRect->top <= sourceRect->bottom &&
      sourceRect->right <= source->sizlBitmap.cx && sourceRect->bottom <= source->sizlBitmap.cy) {
    POINTL origin = halftoneOrigin ? *halftoneOrigin : POINTL{0, 0};
    BOOL stretch = Width(*targetRect) != Width(*sourceRect) ||
                   Height(*targetRect) != Height(*sourceRect);
    return pdlRenderBlit(device, target, source, mask, clip, translation, colorAdjustment, &origin,
                         targetRect, sourceRect, maskPoint, nullptr, kSourceCopy, stretch);
  }
  return EngStretchBlt(target, source, mask, clip, translation,
                       colorAdjustment ? colorAdjustment : JobColourAdjustment(device),
                       halftoneOrigin, targetRect, sourceRect, maskPoint, HALFTONE);
}

BOOL pdlBitBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip,
               XLATEOBJ* translation, RECTL* targetRect, POINTL* sourcePoint, POINTL* maskPoint,
               BRUSHOBJ* brush, POINTL* brushOrigin, ROP4 rop4) {
  PclPdev* device = pdlDeviceOfSurface(target);
  if (!device || !targetRect) return FALSE;
  RECTL sourceRect = SourceRectOf(targetRect, sourcePoint);
  if (device->rasterMode) {
    if (source && source->iBitmapFormat != target->iBitmapFormat) {
      if (rop4 == kSourceCopy) {
        POINTL origin = brushOrigin ? *brushOrigin : POINTL{0, 0};
        return EngStretchBlt(target, source, mask, clip, translation, JobColourAdjustment(device),
                             &origin, targetRect, &sourceRect, maskPoint, HALFTONE);
      }
      return pdlHalftoneBitBlt(device, target, source, mask, clip, translation, targetRect,
                               &sourceRect, maskPoint, brush, rop4);
    }
    // Brush origins are page positions; the band's bitmap starts at the band's top line.
    POINTL origin = brushOrigin ? *brushOrigin : POINTL{0, 0};
    PclBlitState& state = device->blits;
    BOOL shifted = !state.bandBlitActive;
    if (shifted) {
      origin.y -= device->bandTop;
      state.bandBlitActive = TRUE;
    }
    BOOL result = EngBitBlt(target, source, mask, clip, translation, targetRect, sourcePoint,
                            maskPoint, brush, &origin, rop4);
    if (shifted) state.bandBlitActive = FALSE;
    return result;
  }
  if (source) {
    for (ROP4 transparent : kTransparentBrushRops) {
      if (rop4 == transparent && brush && brush->iSolidColor != kNotSolidColour) {
        device->blits.transparentBrushBlit = TRUE;
        device->blits.rgbTransparentBrush = brush->iSolidColor;
      }
    }
    return pdlRenderBlit(device, target, source, mask, clip, translation, nullptr, nullptr,
                         targetRect, &sourceRect, maskPoint, brush, rop4, FALSE);
  }
  if (DrawOverrideActive(device) && clip) {
    // The watermark's outline: the clip's outline stroked as a cosmetic line.
    PATHOBJ* path = CLIPOBJ_ppoGetPath(clip);
    if (!path) return FALSE;
    LINEATTRS line{};
    line.elWidth.l = device->resolutionX * static_cast<LONG>(device->drawOverride.outlineWidth) /
                     720;
    BOOL stroked = pdlStrokePath(target, path, nullptr, nullptr, brush, brushOrigin, &line,
                                 device->drawOverride.mixWord);
    EngDeletePath(path);
    return stroked;
  }
  return pdlHpglFillRectangle(device, targetRect, brush, static_cast<BYTE>(rop4), clip,
                              kBlitFillValue);
}
