// The engine's drawing dispatch: GDI's drawing calls on any surface.
#include <windows.h>
#include <winddi.h>

#include <platform/engine-drawing.h>

namespace platform::engine {

// placeholder: every call below goes to the engine's own function; the driver's hooks, the
// fallback of a declining driver and the recording of banding pages come with the dispatch.

BOOL DrawBitBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip,
                XLATEOBJ* translation, RECTL* targetRectangle, POINTL* sourcePoint,
                POINTL* maskPoint, BRUSHOBJ* brush, POINTL* brushOrigin, ROP4 rop4) {
  return EngBitBlt(target, source, mask, clip, translation, targetRectangle, sourcePoint,
                   maskPoint, brush, brushOrigin, rop4);
}

BOOL DrawCopyBits(SURFOBJ* target, SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ* translation,
                  RECTL* targetRectangle, POINTL* sourcePoint) {
  return EngCopyBits(target, source, clip, translation, targetRectangle, sourcePoint);
}

BOOL DrawStretchBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip,
                    XLATEOBJ* translation, COLORADJUSTMENT* colorAdjustment,
                    POINTL* halftoneOrigin, RECTL* targetRectangle, RECTL* sourceRectangle,
                    POINTL* maskPoint, ULONG mode) {
  return EngStretchBlt(target, source, mask, clip, translation, colorAdjustment, halftoneOrigin,
                       targetRectangle, sourceRectangle, maskPoint, mode);
}

BOOL DrawPaint(SURFOBJ* target, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* brushOrigin, MIX mix) {
  return EngPaint(target, clip, brush, brushOrigin, mix);
}

BOOL DrawStrokePath(SURFOBJ* target, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* transform,
                    BRUSHOBJ* brush, POINTL* brushOrigin, LINEATTRS* line, MIX mix) {
  return EngStrokePath(target, path, clip, transform, brush, brushOrigin, line, mix);
}

BOOL DrawFillPath(SURFOBJ* target, PATHOBJ* path, CLIPOBJ* clip, BRUSHOBJ* brush,
                  POINTL* brushOrigin, MIX mix, FLONG options) {
  return EngFillPath(target, path, clip, brush, brushOrigin, mix, options);
}

BOOL DrawStrokeAndFillPath(SURFOBJ* target, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* transform,
                           BRUSHOBJ* strokeBrush, LINEATTRS* line, BRUSHOBJ* fillBrush,
                           POINTL* brushOrigin, MIX mix, FLONG options) {
  return EngStrokeAndFillPath(target, path, clip, transform, strokeBrush, line, fillBrush,
                              brushOrigin, mix, options);
}

// placeholder: the page hooks of banding surfaces; pages are drawn directly meanwhile.
void BeginPageDrawing(SURFOBJ* surface) { (void)surface; }
BOOL EndPageDrawing(SURFOBJ* surface) {
  (void)surface;
  return TRUE;
}
void DiscardPageDrawing(SURFOBJ* surface) { (void)surface; }

}  // namespace platform::engine
