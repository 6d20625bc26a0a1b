// The engine's stroking and filling of paths on the surfaces it draws: the path's pixels as
// FreeType's rasteriser (fills, geometric wide lines) or the cosmetic line walk gives them,
// painted through the clip by EngPaint with the call's brush and mix. A stroke and fill fills
// first and strokes over the fill, both with the one mix.
#include <windows.h>
#include <winddi.h>

#include "engine/engine-private.h"
#include "engine/path-private.h"

namespace platform::engine {
namespace {

// Turns paths into pixel spans and paints them. The exported calls check their pointers, read the
// path into figures and pass these to Fill or Stroke, which gather the spans before painting. A
// fill rasterises one outline made of all the figures; a stroke either walks cosmetic lines
// straight into spans or widens the lines into outlines and fills those. WidenFigures stops at the
// outlines and gives them back as figures.
BOOL Invalid() {
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}

BOOL Fill(SURFOBJ* surface, const std::vector<Figure>& figures, CLIPOBJ* clip, BRUSHOBJ* brush,
          POINTL* brushOrigin, MIX mix, FLONG options) {
  std::vector<Span> spans;
  // Painting waits until the spans are complete, so a failure here leaves the surface untouched.
  if (!FillSpans(surface, figures, clip, options, &spans)) return FALSE;
  return PaintSpans(surface, std::move(spans), clip, brush, brushOrigin, mix);
}

BOOL Stroke(SURFOBJ* surface, const std::vector<Figure>& figures, CLIPOBJ* clip,
            XFORMOBJ* transform, BRUSHOBJ* brush, POINTL* brushOrigin, LINEATTRS* line, MIX mix) {
  std::vector<Span> spans;
  if (!StrokeSpans(surface, figures, clip, transform, line, &spans)) return FALSE;
  return PaintSpans(surface, std::move(spans), clip, brush, brushOrigin, mix);
}

}  // namespace

bool FillSpans(SURFOBJ* surface, const std::vector<Figure>& figures, CLIPOBJ* clip, FLONG options,
               std::vector<Span>* spans) {
  Outline outline;
  outline.AddFigures(figures);
  return outline.Fill(DrawableArea(surface, clip), (options & FP_WINDINGMODE) != 0, spans);
}

bool StrokeSpans(SURFOBJ* surface, const std::vector<Figure>& figures, CLIPOBJ* clip,
                 XFORMOBJ* transform, LINEATTRS* line, std::vector<Span>* spans) {
  RECTL area = DrawableArea(surface, clip);
  // The cosmetic walk writes the advanced style state back into `line`, so a pattern goes on in
  // the next stroke with the same attributes. The geometric stroke takes it as const and leaves it
  // alone.
  if (!(line->fl & LA_GEOMETRIC)) {
    CosmeticStroke(figures, line, SurfaceStyleSteps(surface), area, spans);
    return true;
  }
  std::vector<Outline> outlines;
  if (!GeometricStroke(figures, transform, *line, &outlines, &area)) return false;
  // Winding fill, whatever the path's own fill mode: an outline can overlap itself, and alternate
  // filling would leave holes there.
  for (const Outline& outline : outlines)
    if (!outline.Fill(area, true, spans)) return false;
  return true;
}

bool WidenFigures(const std::vector<Figure>& figures, XFORMOBJ* transform, const LINEATTRS& line,
                  std::vector<Figure>* widened) {
  std::vector<Outline> outlines;
  // No visible area is passed, so no segment is left out and the result does not depend on a
  // surface.
  if (!GeometricStroke(figures, transform, line, &outlines)) return false;
  for (const Outline& outline : outlines) outline.AppendFigures(widened);
  return true;
}

StyleSteps SurfaceStyleSteps(SURFOBJ* surface) {
  StyleSteps steps;
  auto device = surface ? LookupEngineObject<DeviceRecord>(surface->hdev) : nullptr;
  if (!device) return steps;
  const GDIINFO& capabilities = device->capabilities;
  // The three values are taken together or not at all, since they work as ratios. With x 1 and
  // denominator 3, a dash of 2 style steps is 6 units long and covers 6 pixels along x.
  if (capabilities.xStyleStep > 0 && capabilities.yStyleStep > 0 && capabilities.denStyleStep > 0) {
    steps.x = capabilities.xStyleStep;
    steps.y = capabilities.yStyleStep;
    steps.denominator = capabilities.denStyleStep;
  }
  return steps;
}

}  // namespace platform::engine

using namespace platform::engine;

extern "C" BOOL APIENTRY EngStrokePath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo,
                                       BRUSHOBJ* pbo, POINTL* pptlBrushOrg, LINEATTRS* plineattrs,
                                       MIX mix) {
  if (!pso || !ppo || !pbo || !plineattrs) return Invalid();
  return Stroke(pso, ReadFigures(ppo), pco, pxo, pbo, pptlBrushOrg, plineattrs, mix);
}

extern "C" BOOL APIENTRY EngFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, BRUSHOBJ* pbo,
                                     POINTL* pptlBrushOrg, MIX mix, FLONG flOptions) {
  if (!pso || !ppo || !pbo) return Invalid();
  return Fill(pso, ReadFigures(ppo), pco, pbo, pptlBrushOrg, mix, flOptions);
}

extern "C" BOOL APIENTRY EngStrokeAndFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco,
                                              XFORMOBJ* pxo, BRUSHOBJ* pboStroke,
                                              LINEATTRS* plineattrs, BRUSHOBJ* pboFill,
                                              POINTL* pptlBrushOrg, MIX mixFill, FLONG flOptions) {
  if (!pso || !ppo || !pboStroke || !plineattrs || !pboFill) return Invalid();
  std::vector<Figure> figures = ReadFigures(ppo);
  // The fill must come first to lie under the stroke. A failed fill skips the stroke; a failed
  // stroke leaves the fill on the surface.
  return Fill(pso, figures, pco, pboFill, pptlBrushOrg, mixFill, flOptions) &&
         Stroke(pso, figures, pco, pxo, pboStroke, pptlBrushOrg, plineattrs, mixFill);
}
