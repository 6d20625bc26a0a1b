// Halftoning of the engine's stretching: a colour adjustment (COLORADJUSTMENT) of each colour,
// then an ordered dither to a one-bit target, with the cell size of the device's halftone
// pattern (GDIINFO's ulHTPatternSize, the _M sizes mirrored) placed at the halftone origin.
#include <winddi.h>

#include <algorithm>
#include <cmath>

#include "engine/halftone-private.h"

namespace platform::engine {
namespace {

// The rank of (x, y) in a Bayer cell of 2^order pixels square, 0 .. 4^order - 1: each finer
// level of the recursive 2 x 2 cell {0 2 / 3 1} weighs four times the coarser one.
ULONG BayerIndex(ULONG x, ULONG y, ULONG order) {
  static const ULONG kBase[2][2] = {{0, 2}, {3, 1}};
  ULONG index = 0;
  for (ULONG bit = 0; bit < order; ++bit) index = index * 4 + kBase[(y >> bit) & 1][(x >> bit) & 1];
  return index;
}

BYTE ApplyGamma(double value, WORD gamma) {
  double v = value / 255.0;
  if (gamma >= RGB_GAMMA_MIN && gamma <= RGB_GAMMA_MAX && gamma != 10000)
    v = std::pow(v, 10000.0 / gamma);
  return static_cast<BYTE>(std::clamp(v * 255.0 + 0.5, 0.0, 255.0));
}

}  // namespace

Halftone::Halftone(const GDIINFO* device, const COLORADJUSTMENT* adjustment, POINTL origin)
    : origin_(origin) {
  ULONG pattern = device ? device->ulHTPatternSize : HT_PATSIZE_DEFAULT;
  if (pattern > HT_PATSIZE_MAX_INDEX) pattern = HT_PATSIZE_DEFAULT;
  // 2x2 .. 16x16 in steps of two; the supercell and the driver's own cells dither at 16x16.
  size_ = pattern < HT_PATSIZE_SUPERCELL ? 2 + 2 * (pattern / 2) : 16;
  mirrored_ = (pattern & 1) != 0;
  ULONG order = 1;
  while ((1u << order) < size_) ++order;
  ULONG span = 1u << order;
  thresholds_.resize(size_t(size_) * size_);
  for (ULONG y = 0; y < size_; ++y)
    for (ULONG x = 0; x < size_; ++x) {
      // Cells that are no power of two take the Bayer cell's ranks scaled to their own.
      ULONG rank = BayerIndex(x * span / size_, y * span / size_, order);
      thresholds_[size_t(y) * size_ + x] =
          static_cast<BYTE>((rank * 2 + 1) * 255 / (2 * span * span));
    }
  if (adjustment && adjustment->caSize == sizeof(COLORADJUSTMENT)) {
    adjustment_ = *adjustment;
    adjusted_ = true;
  }
}

COLORREF Halftone::AdjustColor(COLORREF color) const {
  if (!adjusted_) return color;
  const COLORADJUSTMENT& a = adjustment_;
  double channels[3] = {double(GetRValue(color)), double(GetGValue(color)),
                        double(GetBValue(color))};
  WORD gammas[3] = {a.caRedGamma, a.caGreenGamma, a.caBlueGamma};
  double black = std::clamp<int>(a.caReferenceBlack, REFERENCE_BLACK_MIN, REFERENCE_BLACK_MAX) *
                 255.0 / 10000.0;
  double white = std::clamp<int>(a.caReferenceWhite ? a.caReferenceWhite : 10000,
                                 REFERENCE_WHITE_MIN, REFERENCE_WHITE_MAX) *
                 255.0 / 10000.0;
  double contrast = 1.0 + std::clamp<int>(a.caContrast, COLOR_ADJ_MIN, COLOR_ADJ_MAX) / 100.0;
  double brightness = std::clamp<int>(a.caBrightness, COLOR_ADJ_MIN, COLOR_ADJ_MAX) * 255.0 / 100.0;
  double colorfulness = 1.0 +
                        std::clamp<int>(a.caColorfulness, COLOR_ADJ_MIN, COLOR_ADJ_MAX) / 100.0;
  double gray = (channels[0] * 77 + channels[1] * 151 + channels[2] * 28) / 256.0;
  BYTE out[3];
  for (int i = 0; i < 3; ++i) {
    double v = gray + (channels[i] - gray) * colorfulness;
    v = (v - black) * 255.0 / std::max(1.0, white - black);
    v = (v - 127.5) * contrast + 127.5 + brightness;
    v = std::clamp(v, 0.0, 255.0);
    out[i] = ApplyGamma(v, gammas[i]);
    if (a.caFlags & CA_NEGATIVE) out[i] = static_cast<BYTE>(255 - out[i]);
  }
  return RGB(out[0], out[1], out[2]);
}

ULONG Halftone::Lightness(COLORREF color) const {
  constexpr size_t kKnown = 4096;
  if (known_.empty()) known_.resize(kKnown);
  KnownLightness& known = known_[(color ^ color >> 12 ^ color >> 20) & (kKnown - 1)];
  if (known.color != color) {
    COLORREF c = AdjustColor(color);
    known.color = color;
    known.lightness = (GetRValue(c) * 77u + GetGValue(c) * 151u + GetBValue(c) * 28u) >> 8;
  }
  return known.lightness;
}

bool Halftone::IsWhite(COLORREF color, LONG x, LONG y) const {
  BYTE threshold;
  ThresholdsAcross(x, y, 1, &threshold);
  return Lightness(color & 0x00FFFFFF) > threshold;
}

void Halftone::ThresholdsAcross(LONG left, LONG y, LONG width, BYTE* thresholds) const {
  LONG size = static_cast<LONG>(size_);
  LONG cx = ((left - origin_.x) % size + size) % size;
  LONG cy = ((y - origin_.y) % size + size) % size;
  const BYTE* row = thresholds_.data() + size_t(cy) * size_;
  for (LONG i = 0; i < width; ++i) {
    thresholds[i] = row[mirrored_ ? size - 1 - cx : cx];
    if (++cx == size) cx = 0;
  }
}

std::vector<BYTE> Halftone::Cell(COLORREF color, ULONG whiteBit) const {
  LONG size = CellSize();
  size_t rowBytes = size_t(size + 31) / 32 * 4;
  std::vector<BYTE> cell(rowBytes * size_t(size), 0);
  for (LONG y = 0; y < size; ++y)
    for (LONG x = 0; x < size; ++x)
      if (IsWhite(color, origin_.x + x, origin_.y + y) == (whiteBit != 0))
        cell[size_t(y) * rowBytes + size_t(x >> 3)] |= static_cast<BYTE>(0x80 >> (x & 7));
  return cell;
}

}  // namespace platform::engine
