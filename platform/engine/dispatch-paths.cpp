// The path operations as the dispatch performs them. A path operation the surface does not hook
// is drawn by the engine's own function on a bitmap. One the driver declines (FALSE without a
// last error), or one a device-managed surface does not hook, is broken into simpler calls, as
// the platform does:
//   - a path with Bezier curves is flattened into lines and offered to the driver again;
//   - a stroke and fill is split into a fill and a stroke, each on its own road;
//   - a geometric line is widened into the path of its outline, filled by the winding rule;
//   - what is left (a fill, a cosmetic line) becomes the region of its pixels within the clip,
//     painted through DrvPaint, else through DrvBitBlt with that region as the clip, else
//     through DrvBitBlt with a mask of the region (no pixel outside the region is touched);
//     on the engine's own bitmap the engine paints the region itself.
// A driver's failure (FALSE with a last error) ends the call with that failure.
#include <windows.h>
#include <winddi.h>

#include <platform/engine-objects.h>

#include "engine/bitmap-private.h"
#include "engine/dispatch-private.h"
#include "engine/engine-private.h"
#include "engine/path-private.h"

namespace platform::engine {
namespace {

// Curves offered again are flattened to within a tenth of a pixel.
constexpr double kFlatteningTolerance = 0.1;
// The background ROP3 that leaves the destination as it is.
constexpr ROP4 kKeepDestination = 0xAA;

BOOL Invalid() {
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}

// What a path operation reached: an answer, or a decline still to be answered.
struct Road {
  DriverAnswer answer = DriverAnswer::Declined;
  std::unique_ptr<PathObject> flattened;  // the lines offered in place of the curves

  bool Ended() const { return answer != DriverAnswer::Declined; }
  BOOL Result() const { return answer == DriverAnswer::Done; }
};

// Offers the path to the driver's function, and when the driver declines a path with curves,
// the path flattened into lines. `figures` are the path's.
template <class Call>
Road OfferPath(bool hooked, PATHOBJ* path, const std::vector<Figure>& figures, Call call) {
  Road road;
  if (!hooked) return road;
  road.answer = AskDriver([&] { return call(path); });
  if (road.Ended() || !HasCurves(figures)) return road;
  road.flattened = PathFromFigures(FlattenFigures(figures, kFlatteningTolerance), POINTFIX{});
  road.answer = AskDriver([&] { return call(road.flattened->Get()); });
  return road;
}

// A one-bit engine bitmap of the region's bounds, 1 on the region's pixels.
class RegionMask {
 public:
  RegionMask(const std::vector<RECTL>& region, const RECTL& bounds) {
    SIZEL size{bounds.right - bounds.left, bounds.bottom - bounds.top};
    handle_ = reinterpret_cast<HSURF>(EngCreateBitmap(size, 0, BMF_1BPP, BMF_TOPDOWN, nullptr));
    surface_ = handle_ ? EngLockSurface(handle_) : nullptr;
    if (!surface_) return;
    RECTL whole{0, 0, size.cx, size.cy};
    EngEraseSurface(surface_, &whole, 0);
    for (const RECTL& r : region)
      for (LONG y = r.top; y < r.bottom; ++y)
        FillPixels(ScanLine(surface_, y - bounds.top), BMF_1BPP, r.left - bounds.left,
                   r.right - bounds.left, 1);
  }
  ~RegionMask() {
    if (surface_) EngUnlockSurface(surface_);
    if (handle_) EngDeleteSurface(handle_);
  }
  RegionMask(const RegionMask&) = delete;
  RegionMask& operator=(const RegionMask&) = delete;

  SURFOBJ* Get() const { return surface_; }

 private:
  HSURF handle_ = nullptr;
  SURFOBJ* surface_ = nullptr;
};

// Paints the region (rectangles that do not overlap) with the brush and mix.
BOOL PaintRegion(SURFOBJ* target, std::vector<RECTL> region, BRUSHOBJ* brush, POINTL* brushOrigin,
                 MIX mix, POINTL band) {
  if (region.empty()) return TRUE;
  RECTL bounds = RegionBounds(region);
  ULONG foreground = mix & 0xFF;
  if (foreground < R2_BLACK || foreground > R2_WHITE) return Invalid();
  ClipObject clip(bounds, region);
  std::shared_ptr<DriverImage> keep;
  if (auto paint = Hooked<PFN_DrvPaint>(target, HOOK_PAINT, INDEX_DrvPaint, &keep)) {
    DriverAnswer answer =
        AskDriver([&] { return paint(target, clip.Get(), brush, brushOrigin, mix); });
    if (answer != DriverAnswer::Declined) return answer == DriverAnswer::Done;
  }
  ULONG rop3 = MixToRop3(foreground);
  auto blit = Hooked<PFN_DrvBitBlt>(target, HOOK_BITBLT, INDEX_DrvBitBlt, &keep);
  if (blit) {
    DriverAnswer answer = AskDriver([&] {
      return blit(target, nullptr, nullptr, clip.Get(), nullptr, &bounds, nullptr, nullptr, brush,
                  brushOrigin, rop3 | rop3 << 8);
    });
    if (answer != DriverAnswer::Declined) return answer == DriverAnswer::Done;
  }
  if (IsEngineBitmap(target)) {
    BandOrigin origin(brushOrigin, band);
    return EngPaint(target, clip.Get(), brush, origin.pointer, mix);
  }
  // The last resort on a device's surface: the region as a mask, the brush where it is set and
  // the destination kept everywhere else.
  if (blit) {
    RegionMask mask(region, bounds);
    if (!mask.Get()) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return FALSE;
    }
    POINTL maskOrigin{0, 0};
    DriverAnswer answer = AskDriver([&] {
      return blit(target, nullptr, mask.Get(), nullptr, nullptr, &bounds, nullptr, &maskOrigin,
                  brush, brushOrigin, rop3 | kKeepDestination << 8);
    });
    if (answer != DriverAnswer::Declined) return answer == DriverAnswer::Done;
  }
  SetLastError(ERROR_NOT_SUPPORTED);  // the device's driver draws none of it
  return FALSE;
}

BOOL FillRoad(SURFOBJ* target, PATHOBJ* path, const std::vector<Figure>& figures, CLIPOBJ* clip,
              BRUSHOBJ* brush, POINTL* brushOrigin, MIX mix, FLONG options, POINTL band) {
  std::shared_ptr<DriverImage> keep;
  auto fill = Hooked<PFN_DrvFillPath>(target, HOOK_FILLPATH, INDEX_DrvFillPath, &keep);
  if (!fill && IsEngineBitmap(target)) {
    BandOrigin origin(brushOrigin, band);
    return EngFillPath(target, path, clip, brush, origin.pointer, mix, options);
  }
  Road road = OfferPath(fill != nullptr, path, figures, [&](PATHOBJ* offered) {
    return fill(target, offered, clip, brush, brushOrigin, mix, options);
  });
  if (road.Ended()) return road.Result();
  std::vector<Span> spans;
  if (!FillSpans(target, figures, clip, options, &spans)) return FALSE;
  return PaintRegion(target, SpanRegion(target, std::move(spans), clip), brush, brushOrigin, mix,
                     band);
}

BOOL StrokeRoad(SURFOBJ* target, PATHOBJ* path, const std::vector<Figure>& figures, CLIPOBJ* clip,
                XFORMOBJ* transform, BRUSHOBJ* brush, POINTL* brushOrigin, LINEATTRS* line, MIX mix,
                POINTL band) {
  std::shared_ptr<DriverImage> keep;
  auto stroke = Hooked<PFN_DrvStrokePath>(target, HOOK_STROKEPATH, INDEX_DrvStrokePath, &keep);
  if (!stroke && IsEngineBitmap(target)) {
    BandOrigin origin(brushOrigin, band);
    return EngStrokePath(target, path, clip, transform, brush, origin.pointer, line, mix);
  }
  Road road = OfferPath(stroke != nullptr, path, figures, [&](PATHOBJ* offered) {
    return stroke(target, offered, clip, transform, brush, brushOrigin, line, mix);
  });
  if (road.Ended()) return road.Result();
  if (line->fl & LA_GEOMETRIC) {
    std::vector<Figure> widened;
    if (!WidenFigures(figures, transform, *line, &widened)) return FALSE;
    std::unique_ptr<PathObject> outline = PathFromFigures(widened, POINTFIX{});
    return FillRoad(target, outline->Get(), widened, clip, brush, brushOrigin, mix, FP_WINDINGMODE,
                    band);
  }
  std::vector<Span> spans;
  if (!StrokeSpans(target, figures, clip, transform, line, &spans)) return FALSE;
  return PaintRegion(target, SpanRegion(target, std::move(spans), clip), brush, brushOrigin, mix,
                     band);
}

}  // namespace

BOOL PerformStrokePath(SURFOBJ* target, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* transform,
                       BRUSHOBJ* brush, POINTL* brushOrigin, LINEATTRS* line, MIX mix,
                       POINTL band) {
  return StrokeRoad(target, path, ReadFigures(path), clip, transform, brush, brushOrigin, line, mix,
                    band);
}

BOOL PerformFillPath(SURFOBJ* target, PATHOBJ* path, CLIPOBJ* clip, BRUSHOBJ* brush,
                     POINTL* brushOrigin, MIX mix, FLONG options, POINTL band) {
  return FillRoad(target, path, ReadFigures(path), clip, brush, brushOrigin, mix, options, band);
}

BOOL PerformStrokeAndFillPath(SURFOBJ* target, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* transform,
                              BRUSHOBJ* strokeBrush, LINEATTRS* line, BRUSHOBJ* fillBrush,
                              POINTL* brushOrigin, MIX mix, FLONG options, POINTL band) {
  std::shared_ptr<DriverImage> keep;
  auto both = Hooked<PFN_DrvStrokeAndFillPath>(target, HOOK_STROKEANDFILLPATH,
                                               INDEX_DrvStrokeAndFillPath, &keep);
  if (!both && IsEngineBitmap(target)) {
    BandOrigin origin(brushOrigin, band);
    return EngStrokeAndFillPath(target, path, clip, transform, strokeBrush, line, fillBrush,
                                origin.pointer, mix, options);
  }
  std::vector<Figure> figures = ReadFigures(path);
  Road road = OfferPath(both != nullptr, path, figures, [&](PATHOBJ* offered) {
    return both(target, offered, clip, transform, strokeBrush, line, fillBrush, brushOrigin, mix,
                options);
  });
  if (road.Ended()) return road.Result();
  // The fill, then the stroke over it, each offered as it is (the lines in place of curves the
  // driver declined).
  PATHOBJ* offered = road.flattened ? road.flattened->Get() : path;
  std::vector<Figure> offeredFigures = road.flattened ? ReadFigures(offered) : figures;
  return FillRoad(target, offered, offeredFigures, clip, fillBrush, brushOrigin, mix, options,
                  band) &&
         StrokeRoad(target, offered, offeredFigures, clip, transform, strokeBrush, brushOrigin,
                    line, mix, band);
}

}  // namespace platform::engine
