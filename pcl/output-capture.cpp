// The capture buffer of banded pages: job data collected while a page is captured, written to
// the output when the capture is flushed.
#include <cstring>

#include "pcl/drawing-private.h"
#include "pcl/pcl-private.h"

namespace {

constexpr ULONG kCaptureGrowth = 1024;

}  // namespace

BOOL pdlAppendCapture(PclPdev* device, const void* data, ULONG length) {
  PclCaptureState& capture = device->capture;
  if (!length) return TRUE;
  if (!data) return FALSE;
  if (ULONGLONG(capture.used) + length > capture.capacity) {
    ULONGLONG needed = ULONGLONG(capture.used) + length;
    ULONGLONG capacity = (needed + kCaptureGrowth - 1) / kCaptureGrowth * kCaptureGrowth;
    if (capacity > 0xFFFFFFFFull) return FALSE;
    auto* larger = static_cast<BYTE*>(pdlAlloc(static_cast<ULONG>(capacity)));
    if (!larger) return FALSE;
    if (capture.used) memcpy(larger, capture.buffer, capture.used);
    pdlFree(capture.buffer);
    capture.buffer = larger;
    capture.capacity = static_cast<ULONG>(capacity);
  }
  memcpy(capture.buffer + capture.used, data, length);
  capture.used += length;
  return TRUE;
}

BOOL pdlFlushCapture(PclPdev* device) {
  PclCaptureState& capture = device->capture;
  device->documentFlags &= ~kCaptureOn;
  if (!capture.used) return TRUE;
  BOOL ok = pdlWriteBytes(device, capture.startMode, capture.buffer, capture.used) != 0;
  capture.used = 0;
  device->pdev.languageMode = capture.savedLanguageMode;
  // The captured commands changed what the printer holds: colours and patterns go again.
  device->printerState.rgbForeground = kFlushedForeground;
  capture.foreground[0] = kFlushedForeground;
  capture.foreground[1] = kFlushedForeground;
  capture.stateWord = 0xFFFF;
  return ok;
}

namespace {

// The device's language mode and printer-state caches change places with the capture's.
void ExchangeCaptureState(PclPdev* device) {
  PclCaptureState& capture = device->capture;
  LONG mode = device->pdev.languageMode;
  device->pdev.languageMode = capture.savedLanguageMode;
  capture.savedLanguageMode = mode;
  ULONG foreground = device->printerState.rgbForeground;
  device->printerState.rgbForeground = capture.foreground[0];
  capture.foreground[0] = foreground;
  // The merge-control cache: an unknown code is kept as kUnknownMergeControl in the copy. A copy
  // of kUnknownMergeControl or 0 (the value a raster page starts the copy with) installs an
  // unknown code, so that the first drawing sends its logical operation again: sending it once
  // more costs a few bytes, taking a code the printer never got would draw wrongly.
  PclHpglState& hpgl = device->hpgl;
  BYTE merge = hpgl.mergeCodeValid ? hpgl.mergeCode : kUnknownMergeControl;
  hpgl.mergeCodeValid = capture.mergeControl != kUnknownMergeControl && capture.mergeControl != 0;
  hpgl.mergeCode = hpgl.mergeCodeValid ? capture.mergeControl : 0;
  capture.mergeControl = merge;
  // The PCL pattern text and raster prints its foreground with (the second foreground copy; an
  // unknown colour there is an unknown pattern), and the source-transparency mode (the 16-bit
  // state copy; 0xFFFF unknown).
  PclBrushState& brushes = device->brushes;
  ULONG shade = brushes.pclShade;
  ULONG shadeCopy = capture.foreground[1];
  brushes.pclShade = shadeCopy == kUnknownForeground || shadeCopy == kFlushedForeground ||
                             shadeCopy > 0xFFFF
                         ? kUnknownShade
                         : USHORT(shadeCopy);
  capture.foreground[1] = shade == kUnknownShade ? kUnknownForeground : shade;
  PclPrinterState& printer = device->printerState;
  LONG transparency = printer.sourceTransparency;
  printer.sourceTransparency = capture.stateWord;
  capture.stateWord = USHORT(transparency);
}

}  // namespace

BOOL pdlBeginCapture(PclPdev* device) {
  if (device->documentFlags & kCaptureOn) return FALSE;
  device->documentFlags |= kCaptureOn;
  ExchangeCaptureState(device);
  return TRUE;
}

BOOL pdlEndCapture(PclPdev* device) {
  if (!(device->documentFlags & kCaptureOn)) return FALSE;
  device->documentFlags &= ~kCaptureOn;
  ExchangeCaptureState(device);
  return TRUE;
}
