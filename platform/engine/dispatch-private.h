// What the drawing dispatch and the banding record share: each operation performed on a
// surface (the driver's hook, the engine's fallback) with the origin of the band being drawn,
// and the recorded calls of a banding page.
#ifndef VELMAR_PLATFORM_ENGINE_DISPATCH_PRIVATE_H
#define VELMAR_PLATFORM_ENGINE_DISPATCH_PRIVATE_H

#include <windows.h>
#include <winddi.h>

#include <memory>

#include <platform/engine.h>

#include "engine/engine-private.h"

namespace platform::engine {

// The driver function of an operation the surface hooks; null when the surface does not hook
// it, belongs to no device, or its driver does not publish the function. `keep` holds the
// driver while it is called.
template <class Function>
Function Hooked(SURFOBJ* surface, FLONG hook, ULONG index, std::shared_ptr<DriverImage>* keep) {
  if (!surface || !surface->hsurf) return nullptr;
  SurfaceState state;
  if (!QuerySurfaceState(surface->hsurf, &state) || !(state.hooks & hook) || !state.device)
    return nullptr;
  auto device = LookupEngineObject<DeviceRecord>(state.device);
  if (!device) return nullptr;
  *keep = device->driver;
  return *keep ? (*keep)->Get<Function>(index) : nullptr;
}

// What a driver made of a call: done, failed (FALSE with a last error, or DDI_ERROR), or
// declined (FALSE without a last error), which the engine answers another way.
enum class DriverAnswer { Done, Failed, Declined };
template <class Call>
DriverAnswer AskDriver(Call call) {
  SetLastError(ERROR_SUCCESS);
  BOOL result = call();
  if (result == static_cast<BOOL>(DDI_ERROR)) {
    if (GetLastError() == ERROR_SUCCESS) SetLastError(ERROR_INVALID_PARAMETER);
    return DriverAnswer::Failed;
  }
  if (result) return DriverAnswer::Done;
  return GetLastError() != ERROR_SUCCESS ? DriverAnswer::Failed : DriverAnswer::Declined;
}

// An origin relative to the band, for the engine's own drawing on the band's bitmap.
struct BandOrigin {
  POINTL value;
  POINTL* pointer;
  BandOrigin(POINTL* given, POINTL band) : value{}, pointer(given) {
    if (given && (band.x || band.y)) {
      value = {given->x - band.x, given->y - band.y};
      pointer = &value;
    }
  }
};

// The operations as the dispatch performs them. `band` is the page position of the target's top
// left pixel: (0, 0) outside banding. The driver gets the brush and halftone origins as given
// (page-relative); the engine's own functions get them relative to the band. A path operation
// the driver declines is answered as the platform does (dispatch-paths.cpp).
BOOL PerformBitBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip,
                   XLATEOBJ* translation, RECTL* targetRectangle, POINTL* sourcePoint,
                   POINTL* maskPoint, BRUSHOBJ* brush, POINTL* brushOrigin, ROP4 rop4, POINTL band);
BOOL PerformCopyBits(SURFOBJ* target, SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ* translation,
                     RECTL* targetRectangle, POINTL* sourcePoint);
BOOL PerformStretchBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip,
                       XLATEOBJ* translation, COLORADJUSTMENT* colorAdjustment,
                       POINTL* halftoneOrigin, RECTL* targetRectangle, RECTL* sourceRectangle,
                       POINTL* maskPoint, ULONG mode, POINTL band);
BOOL PerformPaint(SURFOBJ* target, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* brushOrigin, MIX mix,
                  POINTL band);
BOOL PerformStrokePath(SURFOBJ* target, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* transform,
                       BRUSHOBJ* brush, POINTL* brushOrigin, LINEATTRS* line, MIX mix, POINTL band);
BOOL PerformFillPath(SURFOBJ* target, PATHOBJ* path, CLIPOBJ* clip, BRUSHOBJ* brush,
                     POINTL* brushOrigin, MIX mix, FLONG options, POINTL band);
BOOL PerformStrokeAndFillPath(SURFOBJ* target, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* transform,
                              BRUSHOBJ* strokeBrush, LINEATTRS* line, BRUSHOBJ* fillBrush,
                              POINTL* brushOrigin, MIX mix, FLONG options, POINTL band);
BOOL PerformTextOut(SURFOBJ* target, STROBJ* string, FONTOBJ* font, CLIPOBJ* clip,
                    RECTL* extraRectangles, RECTL* opaqueRectangle, BRUSHOBJ* foreground,
                    BRUSHOBJ* opaque, POINTL* brushOrigin, MIX mix, POINTL band);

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
                                           POINTL* maskPoint, BRUSHOBJ* brush, POINTL* brushOrigin,
                                           ROP4 rop4);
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
std::unique_ptr<RecordedCall> RecordPath(PathOperation operation, SURFOBJ* target, PATHOBJ* path,
                                         CLIPOBJ* clip, XFORMOBJ* transform, BRUSHOBJ* strokeBrush,
                                         LINEATTRS* line, BRUSHOBJ* fillBrush, POINTL* brushOrigin,
                                         MIX mix, FLONG options);
// A string with copies of its glyph positions and text, its font (a font object of the same
// face, transform and realisation id, so that it outlives the caller's), its rectangles up to
// the all-zero one that ends the extra rectangles, and its brushes.
std::unique_ptr<RecordedCall> RecordTextOut(SURFOBJ* target, STROBJ* string, FONTOBJ* font,
                                            CLIPOBJ* clip, RECTL* extraRectangles,
                                            RECTL* opaqueRectangle, BRUSHOBJ* foreground,
                                            BRUSHOBJ* opaque, POINTL* brushOrigin, MIX mix);

// Whether an escape gives nothing back and acts on the drawing around it, so that on a banding
// page it is recorded with the page's calls: the drawing override, the pass-through of raw
// printer data and the path escapes.
bool IsDrawingEscape(ULONG escape);
// A copy of such an escape for the driver's DrvEscape; raw printer data is sent in the first band
// only.
std::unique_ptr<RecordedCall> RecordEscape(PFN_DrvEscape function, ULONG escape, ULONG inSize,
                                           const void* in);

}  // namespace platform::engine

#endif
