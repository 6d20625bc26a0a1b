// The engine's drawing dispatch: each call goes to the driver when the target surface (or, for
// a blit from a device, the source) hooks it, to the engine's own function when the driver
// declines a blit or paint or nothing hooks it, and into the page's record on a banding surface.
// The path operations are performed in dispatch-paths.cpp.
#include <windows.h>
#include <winddi.h>

#include <platform/engine-drawing.h>

#include "engine/dispatch-private.h"
#include "engine/engine-private.h"
#include "engine/font-private.h"

namespace platform::engine {
namespace {

// Calls the driver when there is one; its decline is answered by the engine's function.
template <class Function, class DriverCall, class EngineCall>
BOOL DriverOrEngine(Function function, DriverCall driver, EngineCall engine) {
  // A null function means Hooked found no driver to call, because the surface does not hook the
  // operation, has no device, or its driver does not publish the function. The engine then draws
  // straight away.
  if (function) {
    // AskDriver clears the last error before it runs the lambda, so a FALSE from the driver can be
    // told apart as a failure (an error is set) or a decline (none is).
    DriverAnswer answer = AskDriver([&] { return driver(function); });
    // A failure ends the call with FALSE and the driver's last error still in place; the engine
    // does not draw in its stead. DDI_ERROR is nonzero, but it counts as Failed here and so also
    // gives FALSE.
    if (answer != DriverAnswer::Declined) return answer == DriverAnswer::Done;
  }
  return engine();
}

// Gives FALSE with an error set, so that a caller who tells failure from decline by the last error
// sees a failure.
BOOL Invalid() {
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}

// A null call is a copy that failed with its last error already set, so that error is passed on
// untouched. Otherwise ownership of the call moves to the surface's record, and TRUE means
// recorded, not yet drawn.
BOOL Recorded(SURFOBJ* target, std::unique_ptr<RecordedCall> call) {
  if (!call) return FALSE;
  return Record(target, std::move(call));
}

}  // namespace

BOOL PerformBitBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip,
                   XLATEOBJ* translation, RECTL* targetRectangle, POINTL* sourcePoint,
                   POINTL* maskPoint, BRUSHOBJ* brush, POINTL* brushOrigin, ROP4 rop4,
                   POINTL band) {
  // Holds the driver image until this function returns; the function pointer found below belongs
  // to that image and must not outlive it.
  std::shared_ptr<DriverImage> keep;
  auto function = Hooked<PFN_DrvBitBlt>(target, HOOK_BITBLT, INDEX_DrvBitBlt, &keep);
  // The source is asked only when the target yields no function, as when a device surface is read
  // into a plain bitmap. Hooked gives null for a null source, so a blit without one needs no
  // check. If the target's driver declines, the engine answers and the source's driver is not
  // tried.
  if (!function) function = Hooked<PFN_DrvBitBlt>(source, HOOK_BITBLT, INDEX_DrvBitBlt, &keep);
  return DriverOrEngine(
      function,
      [&](PFN_DrvBitBlt blit) {
        return blit(target, source, mask, clip, translation, targetRectangle, sourcePoint,
                    maskPoint, brush, brushOrigin, rop4);
      },
      [&] {
        // With a brush origin of (10, 700) and a band at (0, 512), the engine gets (10, 188),
        // which keeps a pattern in step from band to band. A null origin or a band at (0, 0)
        // leaves the pointer as given. The object must outlive the engine call, since its pointer
        // may point into itself.
        BandOrigin origin(brushOrigin, band);
        return EngBitBlt(target, source, mask, clip, translation, targetRectangle, sourcePoint,
                         maskPoint, brush, origin.pointer, rop4);
      });
}

// Takes no band, unlike its neighbours, because a plain copy has no brush or halftone origin to
// shift.
BOOL PerformCopyBits(SURFOBJ* target, SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ* translation,
                     RECTL* targetRectangle, POINTL* sourcePoint) {
  std::shared_ptr<DriverImage> keep;
  auto function = Hooked<PFN_DrvCopyBits>(target, HOOK_COPYBITS, INDEX_DrvCopyBits, &keep);
  if (!function)
    function = Hooked<PFN_DrvCopyBits>(source, HOOK_COPYBITS, INDEX_DrvCopyBits, &keep);
  return DriverOrEngine(
      function,
      [&](PFN_DrvCopyBits copy) {
        return copy(target, source, clip, translation, targetRectangle, sourcePoint);
      },
      [&] { return EngCopyBits(target, source, clip, translation, targetRectangle, sourcePoint); });
}

BOOL PerformStretchBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip,
                       XLATEOBJ* translation, COLORADJUSTMENT* colorAdjustment,
                       POINTL* halftoneOrigin, RECTL* targetRectangle, RECTL* sourceRectangle,
                       POINTL* maskPoint, ULONG mode, POINTL band) {
  std::shared_ptr<DriverImage> keep;
  // Only the target's hook chooses the driver here; the source is passed along but not looked up.
  auto function = Hooked<PFN_DrvStretchBlt>(target, HOOK_STRETCHBLT, INDEX_DrvStretchBlt, &keep);
  return DriverOrEngine(
      function,
      [&](PFN_DrvStretchBlt stretch) {
        return stretch(target, source, mask, clip, translation, colorAdjustment, halftoneOrigin,
                       targetRectangle, sourceRectangle, maskPoint, mode);
      },
      [&] {
        // For a page origin of (0, 0) and a band at (0, 256) this gives (0, -256), so row 0 of the
        // band falls at the same place in the halftone pattern as row 256 of the page.
        BandOrigin origin(halftoneOrigin, band);
        return EngStretchBlt(target, source, mask, clip, translation, colorAdjustment,
                             origin.pointer, targetRectangle, sourceRectangle, maskPoint, mode);
      });
}

BOOL PerformPaint(SURFOBJ* target, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* brushOrigin, MIX mix,
                  POINTL band) {
  std::shared_ptr<DriverImage> keep;
  auto function = Hooked<PFN_DrvPaint>(target, HOOK_PAINT, INDEX_DrvPaint, &keep);
  return DriverOrEngine(
      function, [&](PFN_DrvPaint paint) { return paint(target, clip, brush, brushOrigin, mix); },
      [&] {
        BandOrigin origin(brushOrigin, band);
        return EngPaint(target, clip, brush, origin.pointer, mix);
      });
}

BOOL PerformTextOut(SURFOBJ* target, STROBJ* string, FONTOBJ* font, CLIPOBJ* clip,
                    RECTL* extraRectangles, RECTL* opaqueRectangle, BRUSHOBJ* foreground,
                    BRUSHOBJ* opaque, POINTL* brushOrigin, MIX mix, POINTL band) {
  std::shared_ptr<DriverImage> keep;
  auto function = Hooked<PFN_DrvTextOut>(target, HOOK_TEXTOUT, INDEX_DrvTextOut, &keep);
  return DriverOrEngine(
      function,
      [&](PFN_DrvTextOut text) {
        // Done only on the driver's road, and before the driver sees the string. It runs after
        // AskDriver has cleared the last error, so an error left set here would turn a driver's
        // decline into a failure.
        GiveGlyphData(string);
        return text(target, string, font, clip, extraRectangles, opaqueRectangle, foreground,
                    opaque, brushOrigin, mix);
      },
      [&] {
        BandOrigin origin(brushOrigin, band);
        return EngTextOut(target, string, font, clip, extraRectangles, opaqueRectangle, foreground,
                          opaque, origin.pointer, mix);
      });
}

BOOL DrawBitBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip,
                XLATEOBJ* translation, RECTL* targetRectangle, POINTL* sourcePoint,
                POINTL* maskPoint, BRUSHOBJ* brush, POINTL* brushOrigin, ROP4 rop4) {
  // Source, mask and brush may be null, since the ROP4 decides which of them the blit uses.
  // Checking before recording reports a bad call to its caller at once, not when the page is
  // played.
  if (!target || !targetRectangle) return Invalid();
  // Recording is false while the page is played back, so calls made then are performed and not
  // added to the record again.
  if (Recording(target))
    return Recorded(target, RecordBitBlt(target, source, mask, clip, translation, targetRectangle,
                                         sourcePoint, maskPoint, brush, brushOrigin, rop4));
  // A zero band means the target's pixels are already in the coordinates of the origins, so
  // BandOrigin passes them on unchanged.
  return PerformBitBlt(target, source, mask, clip, translation, targetRectangle, sourcePoint,
                       maskPoint, brush, brushOrigin, rop4, POINTL{});
}

BOOL DrawCopyBits(SURFOBJ* target, SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ* translation,
                  RECTL* targetRectangle, POINTL* sourcePoint) {
  if (!target || !source || !targetRectangle || !sourcePoint) return Invalid();
  if (Recording(target))
    return Recorded(target, RecordCopyBits(target, source, clip, translation, targetRectangle,
                                           sourcePoint));
  return PerformCopyBits(target, source, clip, translation, targetRectangle, sourcePoint);
}

BOOL DrawStretchBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip,
                    XLATEOBJ* translation, COLORADJUSTMENT* colorAdjustment, POINTL* halftoneOrigin,
                    RECTL* targetRectangle, RECTL* sourceRectangle, POINTL* maskPoint, ULONG mode) {
  if (!target || !source || !targetRectangle || !sourceRectangle) return Invalid();
  if (Recording(target))
    return Recorded(target, RecordStretchBlt(target, source, mask, clip, translation,
                                             colorAdjustment, halftoneOrigin, targetRectangle,
                                             sourceRectangle, maskPoint, mode));
  return PerformStretchBlt(target, source, mask, clip, translation, colorAdjustment, halftoneOrigin,
                           targetRectangle, sourceRectangle, maskPoint, mode, POINTL{});
}

BOOL DrawPaint(SURFOBJ* target, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* brushOrigin, MIX mix) {
  // The clip is required because a paint has no target rectangle: the clip alone says which pixels
  // are covered.
  if (!target || !clip) return Invalid();
  if (Recording(target))
    return Recorded(target, RecordPaint(target, clip, brush, brushOrigin, mix));
  return PerformPaint(target, clip, brush, brushOrigin, mix, POINTL{});
}

BOOL DrawStrokePath(SURFOBJ* target, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* transform,
                    BRUSHOBJ* brush, POINTL* brushOrigin, LINEATTRS* line, MIX mix) {
  // The line attributes are required because StrokeRoad reads their flags once a driver has
  // declined the path.
  if (!target || !path || !line) return Invalid();
  // RecordPath serves all three path operations; a stroke has no fill brush and no fill options,
  // hence the null and the 0.
  if (Recording(target))
    return Recorded(target, RecordPath(PathOperation::Stroke, target, path, clip, transform, brush,
                                       line, nullptr, brushOrigin, mix, 0));
  return PerformStrokePath(target, path, clip, transform, brush, brushOrigin, line, mix, POINTL{});
}

BOOL DrawFillPath(SURFOBJ* target, PATHOBJ* path, CLIPOBJ* clip, BRUSHOBJ* brush,
                  POINTL* brushOrigin, MIX mix, FLONG options) {
  if (!target || !path) return Invalid();
  // The nulls stand for the transform, stroke brush and line attributes, which a fill does not
  // have; its brush goes in the fill brush's place.
  if (Recording(target))
    return Recorded(target, RecordPath(PathOperation::Fill, target, path, clip, nullptr, nullptr,
                                       nullptr, brush, brushOrigin, mix, options));
  return PerformFillPath(target, path, clip, brush, brushOrigin, mix, options, POINTL{});
}

BOOL DrawStrokeAndFillPath(SURFOBJ* target, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* transform,
                           BRUSHOBJ* strokeBrush, LINEATTRS* line, BRUSHOBJ* fillBrush,
                           POINTL* brushOrigin, MIX mix, FLONG options) {
  if (!target || !path || !line) return Invalid();
  // Recorded as one call, not as a fill and a stroke, so the driver can still be offered both
  // together.
  if (Recording(target))
    return Recorded(target, RecordPath(PathOperation::StrokeAndFill, target, path, clip, transform,
                                       strokeBrush, line, fillBrush, brushOrigin, mix, options));
  return PerformStrokeAndFillPath(target, path, clip, transform, strokeBrush, line, fillBrush,
                                  brushOrigin, mix, options, POINTL{});
}

BOOL DrawTextOut(SURFOBJ* target, STROBJ* string, FONTOBJ* font, CLIPOBJ* clip,
                 RECTL* extraRectangles, RECTL* opaqueRectangle, BRUSHOBJ* foreground,
                 BRUSHOBJ* opaque, POINTL* brushOrigin, MIX mix) {
  // The opaque brush is needed only when there is an opaque rectangle to fill with it; without the
  // rectangle it may be null.
  if (!target || !string || !font || !foreground || (opaqueRectangle && !opaque)) return Invalid();
  if (Recording(target))
    return Recorded(target, RecordTextOut(target, string, font, clip, extraRectangles,
                                          opaqueRectangle, foreground, opaque, brushOrigin, mix));
  return PerformTextOut(target, string, font, clip, extraRectangles, opaqueRectangle, foreground,
                        opaque, brushOrigin, mix, POINTL{});
}

}  // namespace platform::engine
