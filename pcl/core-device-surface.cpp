// The device's drawing surface: a banding bitmap in raster mode, a device surface otherwise, and
// the capture buffer that lives with it.
#include <cstring>

#include "pcl/pcl-private.h"

namespace {

constexpr ULONG kInvalidParameter = 87;  // ERROR_INVALID_PARAMETER
constexpr ULONG kCaptureBufferSize = 1024;
// In raster mode the engine draws paths into the band bitmap itself. A device surface has no bits
// the engine could draw on, so the vector set takes the path calls as well.
constexpr FLONG kRasterHooks = HOOK_BITBLT | HOOK_STRETCHBLT | HOOK_TEXTOUT | HOOK_COPYBITS;
constexpr FLONG kVectorHooks = kRasterHooks | HOOK_PAINT | HOOK_STROKEPATH | HOOK_FILLPATH |
                               HOOK_STROKEANDFILLPATH;

// Band heights are multiples of the halftone step of the pattern size.
LONG HalftoneStep(ULONG patternSize) {
  // Larger sizes are clamped to 15, so the step is 2 to 16 and never the 0 that would break the
  // divisions by it.
  return pdlHalftoneCellSize(patternSize < 16 ? patternSize : 15);
}

// Rounds up so that a partial last band counts; bandHeight must be positive.
LONG Bands(LONG height, LONG bandHeight) { return (height + bandHeight - 1) / bandHeight; }

// A class-1 device's halftone record without a realised pattern.
void ResetHalftonePattern(PclPdev* device) {
  PclHalftoneRecord* record = device->halftone;
  if (!record) return;
  pdlFree(record->patternBuffer);
  record->patternBuffer = nullptr;
  record->header[0] = 0;
  record->patternState = 255;
}

HSURF CreateBandBitmap(PclPdev* device) {
  const PageGeometry& page = device->pdev.pageGeometry;
  bool classOne = device->pdev.pInstance->printerClass == 1;
  LONG width = page.printableWidth;
  LONG height = page.printableHeight;
  if (width <= 0 || height <= 0) return nullptr;
  // Packed bytes per line, used only to estimate memory: 4,800 pixels need 600 bytes at 1 bit or
  // 14,400 at 24. The engine picks the bitmap's real line length, since the width passed below is
  // 0.
  ULONG scanLine = classOne ? static_cast<ULONG>((width + 7) / 8) : 3u * static_cast<ULONG>(width);
  ULONGLONG budget = ULONGLONG(pdlGetBandMemoryMegabytes(device->pdev.pInstance)) << 20;
  PclBandPlan plan = pdlPlanBands(height, scanLine, budget, device->halftonePatternSize);
  HSURF surface = nullptr;
  while (plan.bandCount > 0) {
    SIZEL size = {width, plan.bandHeight};
    surface = reinterpret_cast<HSURF>(EngCreateBitmap(size, 0, classOne ? BMF_1BPP : BMF_24BPP,
                                                      BMF_TOPDOWN | BMF_NOZEROINIT, nullptr));
    if (surface) break;
    // Bands shrink until a bitmap can be had or the plan comes back as {0, 0}, which ends the
    // loop.
    plan = pdlHalveBands(plan, height, device->halftonePatternSize);
  }
  // No band height at all could be had: the surface fails instead of retrying without end.
  if (!surface) return nullptr;
  device->counters.bandCount = plan.bandCount;
  device->counters.banding = plan.bandCount > 1;
  // Only a surface of several bands is marked as banding. If either call fails, the surface is
  // deleted and the counters set just above are cleared again.
  if ((device->counters.banding && !EngMarkBandingSurface(surface)) ||
      !EngAssociateSurface(surface, device->hdev, kRasterHooks)) {
    EngDeleteSurface(surface);
    device->counters.bandCount = 0;
    device->counters.banding = FALSE;
    return nullptr;
  }
  return surface;
}

HSURF CreateDeviceSurface(PclPdev* device) {
  const PageGeometry& page = device->pdev.pageGeometry;
  SIZEL size = {page.printableWidth, page.printableHeight};
  // The device pointer serves as the surface's driver handle.
  HSURF surface = EngCreateDeviceSurface(reinterpret_cast<DHSURF>(device), size, BMF_1BPP);
  if (!surface) return nullptr;
  if (!EngAssociateSurface(surface, device->hdev, kVectorHooks)) {
    EngDeleteSurface(surface);
    return nullptr;
  }
  return surface;
}

}  // namespace

LONG pdlHalftoneCellSize(ULONG patternSize) {
  constexpr LONG kCellSizes[16] = {2, 2, 4, 4, 6, 6, 8, 8, 10, 10, 12, 12, 14, 14, 16, 16};
  return patternSize < 16 ? kCellSizes[patternSize] : 0;
}

// For 6,600 lines of 14,400 bytes, a 16 MB budget and pattern size 5, the page needs 6 bands of
// 1,100 lines. Rounding down to the step of 6 gives 1,098, and the count is then taken again: 7
// bands.
PclBandPlan pdlPlanBands(LONG height, ULONG scanLineBytes, ULONGLONG budgetBytes,
                         ULONG halftonePatternSize) {
  if (height <= 0) return {0, 0};
  ULONGLONG pageBytes = ULONGLONG(height) * scanLineBytes;
  if (budgetBytes == 0) budgetBytes = 1;
  ULONGLONG bands = (pageBytes + budgetBytes - 1) / budgetBytes;
  // A page that fits the budget keeps its full height, with no rounding to the halftone step.
  if (bands <= 1) return {1, height};
  if (bands > ULONGLONG(height)) bands = ULONGLONG(height);
  LONG bandHeight = Bands(height, static_cast<LONG>(bands));
  LONG step = HalftoneStep(halftonePatternSize);
  bandHeight = bandHeight / step * step;
  // A band is at least one step high, even beyond the budget, unless the page itself is shorter.
  if (bandHeight < step) bandHeight = step < height ? step : height;
  return {Bands(height, bandHeight), bandHeight};
}

// Halves and rounds down to the step: 1,098 becomes 549, then 546, making 13 bands for 6,600
// lines. A result of zero gives {0, 0}, which tells the caller to stop.
PclBandPlan pdlHalveBands(PclBandPlan plan, LONG height, ULONG halftonePatternSize) {
  LONG step = HalftoneStep(halftonePatternSize);
  LONG bandHeight = plan.bandHeight / 2 / step * step;
  if (bandHeight <= 0 || bandHeight >= plan.bandHeight) return {0, 0};
  return {Bands(height, bandHeight), bandHeight};
}

HSURF pdlEnableSurface(CorePdev* core) {
  if (!pdlIsValidPdev(core)) {
    EngSetLastError(kInvalidParameter);
    return nullptr;
  }
  PclPdev* device = AsPclPdev(core);
  // A surface left by an earlier call is replaced, not leaked.
  pdlReleaseSurface(device);
  ResetHalftonePattern(device);

  HSURF surface = device->rasterMode ? CreateBandBitmap(device) : CreateDeviceSurface(device);
  if (!surface) return nullptr;

  // The device does not hold the surface yet, so pdlReleaseSurface could not free it; a failure
  // here must delete it directly. Both are stored only once both exist.
  auto* capture = static_cast<BYTE*>(pdlAlloc(kCaptureBufferSize));
  if (!capture) {
    EngDeleteSurface(surface);
    return nullptr;
  }
  device->surface = surface;
  device->capture.buffer = capture;
  device->capture.capacity = kCaptureBufferSize;
  device->capture.used = 0;
  // Unknown values keep state from an earlier surface from being taken as current.
  device->capture.mergeControl = kUnknownMergeControl;
  device->capture.foreground[0] = kUnknownForeground;
  device->capture.foreground[1] = kUnknownForeground;
  return surface;
}

// Serves both enabling and disabling. Clearing each pointer after its release lets it run again
// without deleting anything twice.
void pdlReleaseSurface(PclPdev* device) {
  ResetHalftonePattern(device);
  device->bandWhite = FALSE;  // a new band surface holds anything
  pdlFree(device->capture.buffer);
  device->capture.buffer = nullptr;
  device->capture.capacity = 0;
  device->capture.used = 0;
  if (device->surface) {
    EngDeleteSurface(device->surface);
    device->surface = nullptr;
  }
}

VOID pdlDisableSurface(CorePdev* core) {
  // An invalid device is ignored without setting an error, unlike in pdlEnableSurface.
  if (!pdlIsValidPdev(core)) return;
  pdlReleaseSurface(AsPclPdev(core));
}
