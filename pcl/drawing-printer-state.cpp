// The printer-state caches of the drawing code: what the printer was last told, so that a command
// is sent only when its value changes.
#include <cstring>

#include "pcl/drawing-private.h"
#include "pcl/pcl-private.h"
#include "pcl/text-private.h"
#include "pcl/vector-private.h"

// Prepares the drawing caches at three depths, each calling the next: full initialisation, printer
// reset, page start. Initialisation zeroes the groups before storing the model's values in them,
// and resets last, because zero is a real value in several caches: a zero shade would pass for
// black already selected.
void pdlInitDrawingState(PclPdev* device) {
  memset(&device->cursor, 0, sizeof device->cursor);
  memset(&device->hpgl, 0, sizeof device->hpgl);
  memset(&device->fill, 0, sizeof device->fill);
  memset(&device->brushes, 0, sizeof device->brushes);
  memset(&device->blits, 0, sizeof device->blits);
  memset(&device->text, 0, sizeof device->text);
  DriverInstance* instance = device->pdev.pInstance;
  device->brushes.greyWeights = pdlGetGreyWeights(instance, device->pdev.pSettings);
  device->hpgl.lineWidthRounding = pdlGetLineWidthRounding(instance);
  device->refuseComplexClip = pdlRefuseComplexClip(instance, device->pdev.pSettings);
  pdlResetPrinterState(device);
}

void pdlForgetPageDrawingState(PclPdev* device) {
  device->cursor.position = {-1, -1};
  PclHpglState& hpgl = device->hpgl;
  hpgl.penPosition = {-1, -1};
  // Clearing both flags lets the next merge control through, even with an unchanged code.
  hpgl.mergeCodeValid = FALSE;
  hpgl.mergeControlDone = FALSE;
  hpgl.penWidth = kUnknownPenWidth;
  hpgl.lineEnd = kUnknownLineState;
  hpgl.lineJoin = kUnknownLineState;
  hpgl.lineType = kUnknownLineState;
  // All zeros would mean the default window, and a request for that would then send nothing.
  hpgl.inputWindow = {-1, -1, -1, -1};
  hpgl.pixelPlacement = kUnknownPixelPlacement;
  pdlForgetLargePatterns(device);
  device->fill.kind = 0;
  device->fill.id = 0;
  device->printerState.rgbForeground = kFlushedForeground;
}

void pdlResetPrinterState(PclPdev* device) {
  pdlForgetPageDrawingState(device);
  device->cursor.printDirection = 0;
  device->hpgl.miterLimit = -1.0f;
  device->printerState.sourceTransparency = kUnknownSourceTransparency;
  PclBrushState& brushes = device->brushes;
  brushes.pclShade = kUnknownShade;
  // Every byte becomes 0xFF, so no slot keeps an earlier hatch, and slots are handed out from 0
  // again.
  memset(brushes.hatches, 0xFF, sizeof brushes.hatches);
  brushes.nextHatchSlot = 0;
  device->drawOverride.mode = 0;
  device->drawOverride.outlineWidth = 0;
  pdlResetTextState(device);
}
