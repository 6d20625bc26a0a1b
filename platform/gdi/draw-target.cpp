// The DC's state as the engine's objects for one drawing call: the target surface and its
// colours, the clip object of what is visible, realised brushes, colour translations and mixes.
#include <windows.h>
#include <winddi.h>

#include <algorithm>

#include "gdi/draw-private.h"

namespace platform::gdi {

bool TargetOf(const DeviceContext& dc, DrawTarget* target) {
  target->surface = dc.Surface();
  target->palette = dc.SurfacePalette();
  target->device = dc.DrawsOnBitmap() ? nullptr : dc.device.get();
  if (!target->surface) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  return true;
}

std::unique_ptr<engine::ClipObject> ClipWithin(const DeviceContext& dc, const RECTL& bounds) {
  Region visible = EffectiveClip(dc).Combined(Region(bounds), RGN_AND);
  if (visible.Empty()) return nullptr;
  RECTL box = visible.Box();
  // A drawing wholly inside one visible rectangle needs no clipping.
  if (visible.Kind() == SIMPLEREGION && box.left <= bounds.left && box.top <= bounds.top &&
      box.right >= bounds.right && box.bottom >= bounds.bottom)
    return std::make_unique<engine::ClipObject>(bounds);
  return std::make_unique<engine::ClipObject>(box, visible.Rectangles());
}

RealizedBrush::RealizedBrush(const DeviceContext& dc, const BrushObject& brush,
                             const DrawTarget& target) {
  engine::BrushDescription description;
  switch (brush.style) {
    case BS_NULL:
      return;
    case BS_HATCHED:
      description.style = engine::BrushDescription::Style::Hatch;
      description.color = brush.color;
      description.hatch = static_cast<ULONG>(brush.hatch);
      description.background = dc.state.backgroundColor;
      break;
    case BS_PATTERN:
    case BS_DIBPATTERN: {
      description.style = engine::BrushDescription::Style::Pattern;
      description.pattern = brush.pattern->surfaceHandle;
      description.patternPalette = brush.pattern->palette;
      // A monochrome device pattern paints 0 in the text colour and 1 in the background colour.
      if (brush.pattern->monochromeDevice) {
        ULONG colors[2] = {dc.state.textColor, dc.state.backgroundColor};
        patternPalette_ = EngCreatePalette(PAL_INDEXED, 2, colors, 0, 0, 0);
        if (patternPalette_) description.patternPalette = patternPalette_;
      }
      break;
    }
    default:
      description.color = brush.dcColor ? dc.state.dcBrushColor : brush.color;
      break;
  }
  object_ = std::make_unique<engine::BrushObject>(description, target.BrushTarget());
}

RealizedBrush::RealizedBrush(COLORREF color, const DrawTarget& target) {
  engine::BrushDescription description;
  description.color = color;
  object_ = std::make_unique<engine::BrushObject>(description, target.BrushTarget());
}

RealizedBrush::~RealizedBrush() {
  object_.reset();
  if (patternPalette_) EngDeletePalette(patternPalette_);
}

SourceTranslation::SourceTranslation(const DeviceContext& dc, const BitmapObject& source,
                                     const DrawTarget& target,
                                     std::optional<COLORREF> sourceBackground) {
  HPALETTE from = source.palette;
  if (source.monochromeDevice) {
    ULONG colors[2] = {dc.state.textColor, dc.state.backgroundColor};
    monochrome_ = EngCreatePalette(PAL_INDEXED, 2, colors, 0, 0, 0);
    if (monochrome_) from = monochrome_;
  }
  if (sourceBackground && source.bitCount > 1 && target.surface->iBitmapFormat == BMF_1BPP)
    translation_ = std::make_unique<engine::Translation>(from, target.palette, *sourceBackground);
  else
    translation_ = std::make_unique<engine::Translation>(from, target.palette);
}

SourceTranslation::~SourceTranslation() {
  translation_.reset();
  if (monochrome_) EngDeletePalette(monochrome_);
}

MIX MixOf(const DeviceContext& dc) {
  MIX foreground = static_cast<MIX>(dc.state.rop2);
  MIX background = dc.state.backgroundMode == OPAQUE ? foreground : R2_NOP;
  return foreground | background << 8;
}

ROP4 Rop4Of(DWORD rop) {
  ROP4 rop3 = (rop >> 16) & 0xFF;
  return rop3 | rop3 << 8;
}

// A ROP3 reads the source when its result differs between source 0 and 1, the pattern likewise.
bool RopUsesSource(ROP4 rop4) {
  ROP4 fore = rop4 & 0xFF, back = (rop4 >> 8) & 0xFF;
  return (((fore >> 2) ^ fore) & 0x33) || (((back >> 2) ^ back) & 0x33);
}

bool RopUsesPattern(ROP4 rop4) {
  ROP4 fore = rop4 & 0xFF, back = (rop4 >> 8) & 0xFF;
  return (((fore >> 4) ^ fore) & 0x0F) || (((back >> 4) ^ back) & 0x0F);
}

std::shared_ptr<BitmapObject> SourceBitmapOf(const DeviceContext& dc) {
  if (!dc.DrawsOnBitmap()) {
    // A printer's device surface is the driver's and is not read back: blits take bitmaps as
    // sources (a limit of the platform).
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return dc.state.bitmap;
}

}  // namespace platform::gdi
