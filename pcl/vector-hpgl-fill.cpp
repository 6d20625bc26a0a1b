// HP-GL/2 fill types and screened vectors, which turn brushes into black, white, grey shades or
// downloaded patterns, and the vector rectangle fill of the blits and the PCL rectangle fill.
#include <cstring>

#include "pcl/drawing-private.h"
#include "pcl/pcl-private.h"
#include "pcl/vector-private.h"

namespace {

// Fill kinds of "FT".
constexpr ULONG kFillSolid = 1;
// The value goes into `fill.kind`, while the command strings in `pdlSetFillType` spell out the
// same number again, so the two must change together.
constexpr ULONG kFillWhite = 10;
constexpr ULONG kFillPattern = 22;

// Drawing override modes of the watermark module that replace the call's mix.
constexpr ULONG kOverrideOutline = 1;
constexpr ULONG kOverrideOutlineAlternate = 10;

// Feature flags of the model for the rectangle fill.
constexpr ULONG_PTR kFeatureRectangleFromBottom = 0x800;
constexpr ULONG_PTR kFeatureRectangleQuick = 0x800000;

constexpr ULONG kBlack = 0x000000;
constexpr ULONG kWhite = 0xFFFFFF;

// A realisation already attached to the brush is used first; otherwise GDI is asked for one, which
// can yield null, so callers test the result.
const RealizedBrush* RealizationOf(BRUSHOBJ* brush) {
  if (brush->pvRbrush) return static_cast<const RealizedBrush*>(brush->pvRbrush);
  return static_cast<const RealizedBrush*>(BRUSHOBJ_pvGetRbrush(brush));
}

// The bytes of a realised brush: its header, bits and palette.
ULONG RealizationSize(const RealizedBrush* brush) {
  // The palette comes last, at four bytes an entry: an offset of 100 with 2 entries gives 108
  // bytes.
  return brush->paletteOffset + 4 * brush->paletteCount;
}

// The sizes are compared before the bytes, so `memcmp` never reads past the end of the stored
// copy.
bool HoldsBrush(const PclFillState& fill, int slot, const RealizedBrush* brush, ULONG size) {
  return fill.largePatterns[slot] && fill.largePatternSizes[slot] == size &&
         memcmp(fill.largePatterns[slot], brush, size) == 0;
}

// The id (300 or 301) of a bitmap brush: the slot that holds the same brush, header, bits and
// palette alike, or the slot not used by the last pattern fill, downloaded anew. A brush whose
// copy cannot be kept is downloaded every time.
USHORT LargePatternId(PclPdev* device, const RealizedBrush* brush) {
  PclFillState& fill = device->fill;
  ULONG size = RealizationSize(brush);
  for (int slot = 0; slot < 2; ++slot)
    if (HoldsBrush(fill, slot, brush, size)) return kLargePatternIds[slot];
  // The slot whose id was last sent is spared. Reusing that id for new contents would make
  // `pdlSetFillType` see an unchanged kind and id and skip its command. With `fill.id` at 300 slot
  // 1 is replaced; with 301 or a shade's id, slot 0 is.
  int slot = fill.id == kLargePatternIds[0] ? 1 : 0;
  pdlFree(fill.largePatterns[slot]);
  fill.largePatterns[slot] = pdlAlloc(size);
  // A failed allocation leaves null and size 0, so `HoldsBrush` misses this slot next time.
  fill.largePatternSizes[slot] = fill.largePatterns[slot] ? size : 0;
  if (fill.largePatterns[slot]) memcpy(fill.largePatterns[slot], brush, size);
  return pdlDownloadLargePattern(device, brush, kLargePatternIds[slot]);
}

}  // namespace

BOOL pdlDrawOverrideApplies(const PclPdev* device) {
  ULONG mode = device->drawOverride.mode;
  return mode == kOverrideOutline || mode == kOverrideOutlineAlternate;
}

void pdlForgetLargePatterns(PclPdev* device) {
  PclFillState& fill = device->fill;
  for (int slot = 0; slot < 2; ++slot) {
    pdlFree(fill.largePatterns[slot]);
    // Nulling the pointer makes the next lookup miss and keeps a later `pdlFree` from releasing
    // the same block twice.
    fill.largePatterns[slot] = nullptr;
    fill.largePatternSizes[slot] = 0;
  }
}

BOOL pdlSetFillType(PclPdev* device, BRUSHOBJ* brush) {
  ULONG kind;
  USHORT id;
  if (brush->iSolidColor != kNotSolidColour) {
    // The shade is ensured even if the fill command is then skipped as unchanged.
    id = pdlEnsureShadePattern(device, pdlColorToDarkness(device, brush->iSolidColor));
    kind = id == kShadeBlack ? kFillSolid : id == kShadeWhite ? kFillWhite : kFillPattern;
  } else {
    const RealizedBrush* realized = RealizationOf(brush);
    if (!realized) {
      EngSetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    kind = kFillPattern;
    id = realized->hatchStyle < kStandardHatchCount ? pdlGetHatchPatternId(device, realized)
                                                    : LargePatternId(device, realized);
  }
  PclFillState& fill = device->fill;
  // The kind alone is not enough: shades, hatches and bitmaps all share kind 22 and differ only in
  // id.
  if (kind == fill.kind && id == fill.id) return TRUE;
  fill.kind = kind;
  fill.id = id;
  if (kind == kFillSolid)
    pdlWriteString(device, LANG_HPGL2, "FT1");
  else if (kind == kFillWhite)
    pdlWriteString(device, LANG_HPGL2, "FT10,0");
  else
    pdlWriteFormat(device, LANG_HPGL2, "FT22,%d", id);
  return TRUE;
}

BOOL pdlSetScreenedVectors(PclPdev* device, BRUSHOBJ* brush, BOOL enable) {
  if (!enable) return TRUE;
  ULONG colour = brush->iSolidColor;
  if (colour == kNotSolidColour) {
    const RealizedBrush* realized = RealizationOf(brush);
    if (!realized) {
      EngSetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    // Lines take one shade, so a pattern brush is reduced to its first palette entry, or to black
    // (0) when it has no palette.
    colour = 0;
    if (realized->paletteCount)
      memcpy(&colour, reinterpret_cast<const BYTE*>(realized) + realized->paletteOffset,
             sizeof colour);
  }
  USHORT shade = pdlEnsureShadePattern(device, pdlColorToDarkness(device, colour));
  if (shade == kShadeBlack)
    pdlWriteString(device, LANG_HPGL2, "SV0");
  else if (shade == kShadeWhite)
    pdlWriteString(device, LANG_HPGL2, "SV1,0");
  else
    pdlWriteFormat(device, LANG_HPGL2, "SV22,%d", shade);
  return TRUE;
}

BOOL pdlHpglFillRectangle(PclPdev* device, const RECTL* rectangle, BRUSHOBJ* brush, BYTE code,
                          CLIPOBJ* clip, ULONG passThrough) {
  // Lives until the function returns, because `brush` may point to it.
  BRUSHOBJ solid{};
  if (!brush) {
    solid.iSolidColor = code == 0 ? kBlack : kWhite;
    brush = &solid;
  }
  if (pdlDrawOverrideApplies(device))
    pdlSetMix(device, device->drawOverride.mixWord);
  else
    pdlSetMergeControl(device, code);
  pdlSetPixelPlacement(device, 1);
  bool complex = clip && clip->iDComplexity == DC_COMPLEX;
  bool fromBottom = device->featureFlags & kFeatureRectangleFromBottom;
  // For left 10, top 20, right 110, bottom 70, the pen starts at (10,20) with extent (100,50), or
  // from the bottom at (10,70) with extent (100,-50). Both cover the same area.
  POINTL corner = {rectangle->left, fromBottom ? rectangle->bottom : rectangle->top};
  POINTL extent = {rectangle->right - rectangle->left, fromBottom
                                                           ? rectangle->top - rectangle->bottom
                                                           : rectangle->bottom - rectangle->top};
  // A complex clip needs no move here, since the polygon sink moves the pen to the start of each
  // span.
  if (!complex) pdlMovePen(device, kMoveAbsolute, &corner);
  BOOL filled = pdlSetFillType(device, brush);
  if (filled) {
    const char* command = device->featureFlags & kFeatureRectangleQuick ? "RQ%d,%d" : "RR%d,%d";
    if (!clip || clip->iDComplexity == DC_TRIVIAL) {
      pdlSetInputWindow(device, nullptr);
      pdlWriteFormat(device, LANG_HPGL2, command, extent.x, extent.y);
    } else if (clip->iDComplexity == DC_RECTANGLE) {
      // A rectangle wholly outside the clip draws nothing, yet the call still returns TRUE.
      if (pdlRectsIntersect(rectangle, &clip->rclBounds)) {
        pdlSetInputWindow(device, &clip->rclBounds);
        pdlWriteFormat(device, LANG_HPGL2, command, extent.x, extent.y);
      }
    } else if (complex) {
      // The sink removes the input window itself, as its polygons are already cut to the clip.
      pdlFillRectComplexClip(device, rectangle, brush, code, clip, passThrough);
    }
  }
  // Reached also when the fill type failed: the next operation must send its own logical
  // operation, and the recorded pen position no longer counts.
  device->hpgl.mergeControlDone = FALSE;
  device->hpgl.penPosition = {-1, -1};
  return filled;
}
