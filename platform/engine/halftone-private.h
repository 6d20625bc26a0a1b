// The engine's halftoning of colours onto one-bit targets.
#ifndef VELMAR_PLATFORM_ENGINE_HALFTONE_PRIVATE_H
#define VELMAR_PLATFORM_ENGINE_HALFTONE_PRIVATE_H

#include <windows.h>
#include <winddi.h>

#include <vector>

namespace platform::engine {

class Halftone {
 public:
  // The device's halftone cell (a default cell without a device), the application's colour
  // adjustment (none when null or of the wrong size) and the halftone origin on the target.
  Halftone(const GDIINFO* device, const COLORADJUSTMENT* adjustment, POINTL origin);

  COLORREF AdjustColor(COLORREF color) const;
  // Whether the target pixel (x, y) of a colour is white in the dither.
  bool IsWhite(COLORREF color, LONG x, LONG y) const;
  // The lightness of a colour after the adjustment, 0 .. 255: a pixel is white where it passes
  // the cell's threshold at the pixel.
  ULONG Lightness(COLORREF color) const;
  // The thresholds of target row y for the pixels [left, left + width), into `thresholds`.
  void ThresholdsAcross(LONG left, LONG y, LONG width, BYTE* thresholds) const;

  // The width and height of the halftone cell, in pixels.
  LONG CellSize() const { return static_cast<LONG>(size_); }
  // A colour's dither over one cell from the halftone origin, as a brush's one-bit pattern:
  // rows of whole dwords, top row first, the leftmost pixel in the most significant bit, each
  // pixel `whiteBit` where it is white and the other bit where it is black.
  std::vector<BYTE> Cell(COLORREF color, ULONG whiteBit) const;

 private:
  POINTL origin_;
  ULONG size_ = 8;
  bool mirrored_ = false;
  std::vector<BYTE> thresholds_;
  bool adjusted_ = false;
  COLORADJUSTMENT adjustment_{};

  // The lightness of the colours seen last: a picture repeats its colours, and the adjustment is
  // costly.
  struct KnownLightness {
    COLORREF color = 0xFFFFFFFF;  // no colour: COLORREFs keep their high byte clear
    ULONG lightness = 0;
  };
  mutable std::vector<KnownLightness> known_;
};

}  // namespace platform::engine

#endif
