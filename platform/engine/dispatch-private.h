// What the drawing dispatch and the banding record share: each operation performed on a
// surface (the driver's hook, the engine's fallback) with the origin of the band being drawn,
// and the recorded calls of a banding page.
#ifndef VELMAR_PLATFORM_ENGINE_DISPATCH_PRIVATE_H
#define VELMAR_PLATFORM_ENGINE_DISPATCH_PRIVATE_H

#include <windows.h>
#include <winddi.h>

#include <memory>

namespace platform::engine {

// The operations as the dispatch performs them. `band` is the page position of the target's top
// left pixel: (0, 0) outside banding. The driver gets the brush and halftone origins as given
// (page-relative); the engine's own functions get them relative to the band.
BOOL PerformBitBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip,
                   XLATEOBJ* translation, RECTL* targetRectangle, POINTL* sourcePoint,
                   POINTL* maskPoint, BRUSHOBJ* brush, POINTL* brushOrigin, ROP4 rop4,
                   POINTL band);
BOOL PerformCopyBits(SURFOBJ* target, SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ* translation,
                     RECTL* targetRectangle, POINTL* sourcePoint);
BOOL PerformStretchBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip,
                       XLATEOBJ* translation, COLORADJUSTMENT* colorAdjustment,
                       POINTL* halftoneOrigin, RECTL* targetRectangle, RECTL* sourceRectangle,
                       POINTL* maskPoint, ULONG mode, POINTL band);
BOOL PerformPaint(SURFOBJ* target, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* brushOrigin, MIX mix,
                  POINTL band);
BOOL PerformStrokePath(SURFOBJ* target, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* transform,
                       BRUSHOBJ* brush, POINTL* brushOrigin, LINEATTRS* line, MIX mix,
                       POINTL band);
BOOL PerformFillPath(SURFOBJ* target, PATHOBJ* path, CLIPOBJ* clip, BRUSHOBJ* brush,
                     POINTL* brushOrigin, MIX mix, FLONG options, POINTL band);
BOOL PerformStrokeAndFillPath(SURFOBJ* target, PATHOBJ* path, CLIPOBJ* clip,
                              XFORMOBJ* transform, BRUSHOBJ* strokeBrush, LINEATTRS* line,
                              BRUSHOBJ* fillBrush, POINTL* brushOrigin, MIX mix, FLONG options,
                              POINTL band);

// One recorded call of a banding page, with copies of its objects.
class RecordedCall {
 public:
  virtual ~RecordedCall() = default;
  // Performs the call on the band whose top left pixel is `band` on the page: clipped to the
  // band, with targets relative to it. TRUE when the call does not reach into the band.
  virtual BOOL Play(SURFOBJ* target, POINTL band) = 0;
};

// Whether calls on `surface` are recorded now (a banding surface's open page, not being
// played); if so, adds the call and gives TRUE, or FALSE with the last error set when the call
// could not be copied (nothing is recorded then).
bool Recording(SURFOBJ* surface);
BOOL Record(SURFOBJ* surface, std::unique_ptr<RecordedCall> call);

// Copies of the calls, taken while their objects are alive; null with the last error set when
// an object cannot be copied.
std::unique_ptr<RecordedCall> RecordBitBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask,
                                           CLIPOBJ* clip, XLATEOBJ* translation,
                                           RECTL* targetRectangle, POINTL* sourcePoint,
                                           POINTL* maskPoint, BRUSHOBJ* brush,
                                           POINTL* brushOrigin, ROP4 rop4);
std::unique_ptr<RecordedCall> RecordCopyBits(SURFOBJ* target, SURFOBJ* source, CLIPOBJ* clip,
                                             XLATEOBJ* translation, RECTL* targetRectangle,
                                             POINTL* sourcePoint);
std::unique_ptr<RecordedCall> RecordStretchBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask,
                                               CLIPOBJ* clip, XLATEOBJ* translation,
                                               COLORADJUSTMENT* colorAdjustment,
                                               POINTL* halftoneOrigin, RECTL* targetRectangle,
                                               RECTL* sourceRectangle, POINTL* maskPoint,
                                               ULONG mode);
std::unique_ptr<RecordedCall> RecordPaint(SURFOBJ* target, CLIPOBJ* clip, BRUSHOBJ* brush,
                                          POINTL* brushOrigin, MIX mix);
enum class PathOperation { Stroke, Fill, StrokeAndFill };
std::unique_ptr<RecordedCall> RecordPath(PathOperation operation, SURFOBJ* target,
                                         PATHOBJ* path, CLIPOBJ* clip,
                                         XFORMOBJ* transform, BRUSHOBJ* strokeBrush,
                                         LINEATTRS* line, BRUSHOBJ* fillBrush,
                                         POINTL* brushOrigin, MIX mix, FLONG options);

}  // namespace platform::engine

#endif
