// What GDI's drawing calls share: the target a DC draws on, and the DC's state turned into the
// engine's objects (clip objects, brush objects, colour translations, line attributes, mixes)
// for one drawing call.
#ifndef VELMAR_PLATFORM_GDI_DRAW_PRIVATE_H
#define VELMAR_PLATFORM_GDI_DRAW_PRIVATE_H

#include <windows.h>
#include <winddi.h>

#include <memory>
#include <optional>
#include <vector>

#include <platform/engine-drawing.h>
#include <platform/engine-objects.h>

#include "gdi/gdi-private.h"

namespace platform::gdi {

// The surface a DC draws on, its colours, and the device whose driver may hook the drawing
// (null for a bitmap of a memory DC).
struct DrawTarget {
  SURFOBJ* surface = nullptr;
  HPALETTE palette = nullptr;
  const engine::Device* device = nullptr;
  engine::BrushTarget BrushTarget() const { return engine::BrushTarget{surface, palette, device}; }
};
// False with ERROR_INVALID_HANDLE for a DC that cannot be drawn on (an information context).
bool TargetOf(const DeviceContext& dc, DrawTarget* target);

// The DC's visible region within `bounds` as a clip object; null when nothing of it is visible.
std::unique_ptr<engine::ClipObject> ClipWithin(const DeviceContext& dc, const RECTL& bounds);

// A brush realised for one target, with the palette it may need for a monochrome pattern.
class RealizedBrush {
 public:
  RealizedBrush(const DeviceContext& dc, const BrushObject& brush, const DrawTarget& target);
  // The same for a colour alone.
  RealizedBrush(COLORREF color, const DrawTarget& target);
  ~RealizedBrush();
  RealizedBrush(const RealizedBrush&) = delete;
  RealizedBrush& operator=(const RealizedBrush&) = delete;
  // Null for a brush that paints nothing (BS_NULL).
  BRUSHOBJ* Get() { return object_ ? object_->Get() : nullptr; }

 private:
  HPALETTE patternPalette_ = nullptr;
  std::unique_ptr<engine::BrushObject> object_;
};

// A colour translation from a source bitmap to a target: a monochrome source takes the DC's
// text colour for 0 and its background colour for 1. A colour source of a blit between DCs
// (`sourceBackground`, the source DC's background colour) onto a monochrome target keeps white
// where it shows that colour and black everywhere else (XO_TO_MONO); other sources take the
// nearest colours.
class SourceTranslation {
 public:
  SourceTranslation(const DeviceContext& dc, const BitmapObject& source, const DrawTarget& target,
                    std::optional<COLORREF> sourceBackground);
  ~SourceTranslation();
  SourceTranslation(const SourceTranslation&) = delete;
  SourceTranslation& operator=(const SourceTranslation&) = delete;
  XLATEOBJ* Get() { return translation_->Get(); }

 private:
  HPALETTE monochrome_ = nullptr;
  std::unique_ptr<engine::Translation> translation_;
};

// The DC's binary raster operation as a MIX: the foreground mix, and for the background the same
// where the background is opaque, R2_NOP where it is transparent.
MIX MixOf(const DeviceContext& dc);
// The ROP4 of a ternary raster operation (bits 16-23 of a blit's rop) with itself as background.
ROP4 Rop4Of(DWORD rop);
bool RopUsesSource(ROP4 rop4);
bool RopUsesPattern(ROP4 rop4);

// The engine's dispatch: the driver where it hooks an operation, the engine's drawing otherwise.
using engine::DrawBitBlt;
using engine::DrawFillPath;
using engine::DrawStretchBlt;
using engine::DrawStrokeAndFillPath;
using engine::DrawStrokePath;
using engine::DrawTextOut;

// The pixels of a bitmap source as a DC's blits see them.
std::shared_ptr<BitmapObject> SourceBitmapOf(const DeviceContext& dc);

// A logical rectangle of a position and an extent as device corners, in their order. Mirrored,
// the corners cover the mirror image of the pixels (and the image drawn there comes out
// mirrored) unless the layout preserves bitmaps' orientation.
RECTL DeviceCorners(const DcState& state, int x, int y, int width, int height);

// A blit of `source` (device pixels of the source, possibly mirrored) onto the device rectangle
// `target` (possibly mirrored) of a DC with a ternary raster operation: the DC's clip, brush and
// brush origin, stretching in the DC's stretch mode when the sizes differ. `sourceBackground` is
// the source DC's background colour for a blit between DCs.
BOOL Blit(DeviceContext& dc, const BitmapObject* source, const RECTL& target,
          const RECTL& sourceRect, DWORD rop, const BitmapObject* mask = nullptr,
          POINTL maskOrigin = {0, 0}, const BrushObject* brush = nullptr,
          std::optional<COLORREF> sourceBackground = {});

// Figures drawn with the DC's pen (stroke) and brush (fill, in the DC's fill mode).
BOOL StrokeFigures(DeviceContext& dc, const Figures& figures);
BOOL FillFigures(DeviceContext& dc, const Figures& figures);
BOOL StrokeAndFillFigures(DeviceContext& dc, const Figures& figures);
// Figures filled with a solid colour and `mix` by the winding rule, within the DC's clip and
// `within` (device pixels) when given.
BOOL FillFiguresWithColor(DeviceContext& dc, const Figures& figures, COLORREF color, MIX mix,
                          const RECTL* within);
// Whether the DC's pen draws cosmetic lines (one pixel wide, along the pixels its points round
// to) rather than geometric ones (an outline filled like a shape).
bool PenIsCosmetic(const DeviceContext& dc);
// The pixels a path's fill covers in `fillMode` (FP_ALTERNATEMODE or FP_WINDINGMODE), within
// `within` (device pixels) when given.
std::optional<Region> RegionOfFigures(const Figures& figures, FLONG fillMode,
                                      const RECTL* within = nullptr);

}  // namespace platform::gdi

#endif
