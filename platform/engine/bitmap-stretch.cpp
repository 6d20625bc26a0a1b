// The engine's stretching blits: a source rectangle scaled to a target rectangle, mirrored where
// either rectangle runs backwards, with the stretching mode deciding how shrinking combines
// source pixels (BLACKONWHITE keeps black, WHITEONBLACK keeps white, COLORONCOLOR drops pixels,
// HALFTONE averages colours and dithers them with the device's halftone cell). On a device
// surface the engine draws the result in pieces, halftoned one-bit bitmaps or bitmaps of the
// surface's format, and hands each to the driver's DrvCopyBits.
#include <winddi.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "engine/bitmap-private.h"
#include "engine/engine-private.h"
#include "engine/halftone-private.h"

namespace platform::engine {
namespace {

// How target pixels map onto source pixels along one axis.
struct Axis {
  LONG targetStart = 0, targetSize = 0;  // the ordered target span
  LONG sourceStart = 0, sourceSize = 0;  // the ordered source span
  bool mirrored = false;

  // The source span [first, last) that target pixel t covers, at least one pixel.
  void SourceSpan(LONG t, LONG* first, LONG* last) const {
    int64_t i = t - targetStart;
    if (mirrored) i = targetSize - 1 - i;
    int64_t from = sourceStart + i * sourceSize / targetSize;
    int64_t to = sourceStart + (i + 1) * sourceSize / targetSize;
    *first = static_cast<LONG>(from);
    *last = static_cast<LONG>(std::max(to, from + 1));
  }
  // The source pixel nearest target pixel t's centre.
  LONG Nearest(LONG t) const {
    int64_t i = t - targetStart;
    if (mirrored) i = targetSize - 1 - i;
    return static_cast<LONG>(sourceStart + (2 * i + 1) * sourceSize / (2 * int64_t{targetSize}));
  }
};

Axis MakeAxis(LONG targetFrom, LONG targetTo, LONG sourceFrom, LONG sourceTo) {
  Axis axis;
  axis.targetStart = std::min(targetFrom, targetTo);
  axis.targetSize = std::max(targetFrom, targetTo) - axis.targetStart;
  axis.sourceStart = std::min(sourceFrom, sourceTo);
  axis.sourceSize = std::max(sourceFrom, sourceTo) - axis.sourceStart;
  axis.mirrored = (targetFrom > targetTo) != (sourceFrom > sourceTo);
  return axis;
}

// What a target pixel takes from the source along one axis: the source pixel nearest its
// centre and the source span it covers, cut to the source bitmap (empty when outside it).
struct Sample {
  LONG nearest;
  LONG first, last;
};

std::vector<Sample> SamplesOf(const Axis& axis, LONG from, LONG to, LONG sourceSize) {
  std::vector<Sample> samples;
  samples.reserve(size_t(std::max<LONG>(0, to - from)));
  for (LONG t = from; t < to; ++t) {
    Sample sample{axis.Nearest(t), 0, 0};
    axis.SourceSpan(t, &sample.first, &sample.last);
    sample.last = std::min(sample.last, sourceSize);
    sample.first = std::max<LONG>(sample.first, 0);
    samples.push_back(sample);
  }
  return samples;
}

// The colours of source values, remembered for the values seen last, so that a translation is
// looked up once per value rather than once per pixel.
class SourceColors {
 public:
  explicit SourceColors(XLATEOBJ* translation) : translation_(translation) {}
  COLORREF Of(ULONG value) {
    Known& known = known_[(value ^ value >> 10 ^ value >> 20) % kKnown];
    if (!known.filled || known.value != value)
      known = Known{value, SourceColor(translation_, value), true};
    return known.color;
  }

 private:
  static constexpr size_t kKnown = 1024;
  struct Known {
    ULONG value = 0;
    COLORREF color = 0;
    bool filled = false;
  };
  XLATEOBJ* translation_;
  std::vector<Known> known_ = std::vector<Known>(kKnown);
};

struct Stretch {
  SURFOBJ* source;
  SURFOBJ* mask;
  POINTL maskOffset;  // mask point minus the source rectangle's corner
  XLATEOBJ* translation;
  Axis x, y;
  ULONG mode;
  const Halftone* halftone;
  bool oneBitTarget;
  bool draft;            // halftoning samples the nearest source pixel instead of averaging
  ULONG white, black;    // the target's values of white and black
  SourceColors* colors;  // the source's colours, for halftoning
};

// The value of target pixel (tx, ty), which takes the samples `across` and `down` of the
// source; false where the mask leaves the target as it is.
bool StretchedValue(const Stretch& s, LONG tx, LONG ty, const Sample& across, const Sample& down,
                    ULONG* value) {
  LONG sx = across.nearest, sy = down.nearest;
  if (s.mask) {
    LONG mx = sx - s.x.sourceStart + s.maskOffset.x, my = sy - s.y.sourceStart + s.maskOffset.y;
    if (mx < 0 || my < 0 || mx >= s.mask->sizlBitmap.cx || my >= s.mask->sizlBitmap.cy ||
        !ReadPixel(s.mask, mx, my))
      return false;
  }
  LONG x0 = across.first, x1 = across.last, y0 = down.first, y1 = down.last;
  if (x0 >= x1 || y0 >= y1) return false;
  switch (s.mode) {
    case HALFTONE: {
      if (s.draft) {
        x0 = std::clamp(sx, x0, x1 - 1), x1 = x0 + 1;
        y0 = std::clamp(sy, y0, y1 - 1), y1 = y0 + 1;
      }
      uint64_t red = 0, green = 0, blue = 0, count = 0;
      for (LONG yy = y0; yy < y1; ++yy)
        for (LONG xx = x0; xx < x1; ++xx) {
          COLORREF c = s.colors->Of(ReadPixel(s.source, xx, yy));
          red += GetRValue(c), green += GetGValue(c), blue += GetBValue(c), ++count;
        }
      COLORREF average = RGB(red / count, green / count, blue / count);
      if (s.oneBitTarget)
        *value = s.halftone->IsWhite(average, tx, ty) ? s.white : s.black;
      else
        *value = TargetValue(s.translation, s.halftone->AdjustColor(average));
      return true;
    }
    case BLACKONWHITE:
    case WHITEONBLACK: {
      // Onto a monochrome target from colours the pixels become black or white first.
      bool toMonochrome = s.translation && (s.translation->flXlate & XO_TO_MONO);
      ULONG combined = s.mode == BLACKONWHITE ? 0xFFFFFFFF : 0;
      for (LONG yy = y0; yy < y1; ++yy)
        for (LONG xx = x0; xx < x1; ++xx) {
          ULONG v = ReadPixel(s.source, xx, yy);
          if (toMonochrome) v = TranslateColor(s.translation, v);
          combined = s.mode == BLACKONWHITE ? combined & v : combined | v;
        }
      *value = toMonochrome ? combined : TranslateColor(s.translation, combined);
      return true;
    }
    default:  // COLORONCOLOR
      if (sx < 0 || sy < 0 || sx >= s.source->sizlBitmap.cx || sy >= s.source->sizlBitmap.cy)
        return false;
      *value = TranslateColor(s.translation, ReadPixel(s.source, sx, sy));
      return true;
  }
}

// Whether halftoning onto `out` takes each target pixel's colour from one source pixel: a
// one-bit target without a mask, a palette source and an image not shrunk along either axis
// (each target pixel's span is then a single source pixel, whose colour is its average).
bool HalftonesOneToOne(const Stretch& s, const SURFOBJ* out) {
  ULONG bits = BitsPerPixel(s.source->iBitmapFormat);
  return s.mode == HALFTONE && s.oneBitTarget && !s.mask && out->iBitmapFormat == BMF_1BPP &&
         (bits == 1 || bits == 4 || bits == 8) && s.x.sourceSize <= s.x.targetSize &&
         s.y.sourceSize <= s.y.targetSize;
}

// Packs one byte per pixel (0 or 1) into bits, the first pixel at bit `offset` (0 .. 7, from the
// most significant) of bytes[0]; the bits before it and after the last pixel are 0. Whole bytes
// take eight pixels at once: multiplying the eight bytes (the first the lowest) by
// 0x8040201008040201 gathers their low bits into the top byte, the first pixel highest.
void PackPixelBits(const BYTE* pixels, LONG count, LONG offset, BYTE* bytes) {
  LONG i = 0;
  size_t at = 0;
  auto packSome = [&](LONG end, LONG firstBit) {
    unsigned pending = 0;
    LONG bit = firstBit;
    for (; i < end; ++i, ++bit) pending = pending << 1 | pixels[i];
    bytes[at++] = static_cast<BYTE>(pending << (8 - bit));
  };
  if (offset) packSome(std::min(count, 8 - offset), offset);
  for (; i + 8 <= count; i += 8) {
    uint64_t eight;
    memcpy(&eight, pixels + i, sizeof eight);
    bytes[at++] = static_cast<BYTE>((eight * 0x8040201008040201ull) >> 56);
  }
  if (i < count) packSome(count, 0);
}

// One row's source values at the given columns, for a palette source of `Bits` bits.
template <ULONG Bits>
void ReadValues(const BYTE* line, const LONG* columns, LONG count, BYTE* values) {
  for (LONG i = 0; i < count; ++i) {
    LONG x = columns[i];
    if constexpr (Bits == 8)
      values[i] = line[x];
    else if constexpr (Bits == 4)
      values[i] = static_cast<BYTE>((line[x >> 1] >> ((~x & 1) * 4)) & 0x0F);
    else
      values[i] = static_cast<BYTE>((line[x >> 3] >> (7 - (x & 7))) & 1);
  }
}

// The halftoning of HalftonesOneToOne: each source value's lightness once, the thresholds of the
// halftone cell's rows once per area, and eight target pixels written a byte at a time, only
// the end bytes of a row merged with what the target holds.
void DrawHalftonedOneToOne(const Stretch& s, SURFOBJ* out, POINTL shift,
                           const std::vector<RECTL>& areas) {
  ULONG bits = BitsPerPixel(s.source->iBitmapFormat);
  BYTE lightness[256] = {};
  for (ULONG value = 0; value < (1u << bits); ++value)
    lightness[value] = static_cast<BYTE>(s.halftone->Lightness(s.colors->Of(value) & 0x00FFFFFF));
  // Where lightness never falls as the value rises (a grey ramp), a pixel is white from the
  // least value lighter than its threshold on: `firstWhite` of each threshold (the count of
  // values where none is lighter; 256 off a ramp).
  ULONG valueCount = 1u << bits;
  bool ramp = true;
  for (ULONG value = 1; value < valueCount; ++value)
    ramp = ramp && lightness[value] >= lightness[value - 1];
  USHORT firstWhite[256];
  for (ULONG threshold = 0, value = 0; threshold < 256; ++threshold) {
    while (value < valueCount && lightness[value] <= threshold) ++value;
    firstWhite[threshold] = static_cast<USHORT>(ramp ? value : 256);
  }
  BYTE blackBit = s.black & 1;  // the white bit is the other one
  LONG cell = s.halftone->CellSize();
  for (const RECTL& area : areas) {
    if (IsEmptyRect(area)) continue;
    LONG width = area.right - area.left;
    auto pixels = static_cast<size_t>(width);
    // The source column of each target column; columns outside the source stay as they are.
    std::vector<LONG> columns(pixels, 0);
    std::vector<BYTE> inside(pixels, 0);
    for (LONG i = 0; i < width; ++i) {
      LONG first, last;
      s.x.SourceSpan(area.left + i, &first, &last);
      if (first >= 0 && first < s.source->sizlBitmap.cx)
        columns[size_t(i)] = first, inside[size_t(i)] = 1;
    }
    // Source columns one after another, left to right, are read where they lie.
    bool contiguous = true;
    for (LONG i = 0; i < width && contiguous; ++i)
      contiguous = inside[size_t(i)] && columns[size_t(i)] == columns[0] + i;
    LONG outLeft = area.left - shift.x;
    size_t bytes = size_t(((outLeft + width - 1) >> 3) - (outLeft >> 3) + 1);
    std::vector<BYTE> keep(bytes, 0);  // the target bits the area writes, by byte
    PackPixelBits(inside.data(), width, outLeft & 7, keep.data());
    // The thresholds of each row of the cell across the area.
    std::vector<BYTE> thresholds(size_t(cell) * pixels);
    for (LONG row = 0; row < cell; ++row)
      s.halftone->ThresholdsAcross(area.left, area.top + row, width,
                                   thresholds.data() + size_t(row) * pixels);
    // On a ramp each threshold becomes the value from which pixels are white, so that a row's
    // decisions are comparisons of its values alone.
    bool compareValues = true;
    for (BYTE threshold : thresholds) compareValues = compareValues && firstWhite[threshold] < 256;
    if (compareValues)
      for (BYTE& threshold : thresholds) threshold = static_cast<BYTE>(firstWhite[threshold]);
    std::vector<BYTE> values(pixels), decisions(pixels), packed(bytes);
    for (LONG ty = area.top; ty < area.bottom; ++ty) {
      LONG sy, last;
      s.y.SourceSpan(ty, &sy, &last);
      if (sy < 0 || sy >= s.source->sizlBitmap.cy) continue;
      const BYTE* line = ScanLine(s.source, sy);
      const BYTE* read = values.data();
      if (bits == 8 && contiguous)
        read = line + columns[0];
      else if (bits == 8)
        ReadValues<8>(line, columns.data(), width, values.data());
      else if (bits == 4)
        ReadValues<4>(line, columns.data(), width, values.data());
      else
        ReadValues<1>(line, columns.data(), width, values.data());
      const BYTE* threshold = thresholds.data() + size_t((ty - area.top) % cell) * pixels;
      // The decisions in loops the compiler vectorises: on a ramp comparisons of the values,
      // else the lookups first and then the comparisons.
      BYTE* decided = decisions.data();
      if (compareValues) {
        for (LONG i = 0; i < width; ++i)
          decided[i] = static_cast<BYTE>((read[i] >= threshold[i]) ^ blackBit);
      } else {
        for (LONG i = 0; i < width; ++i) decided[i] = lightness[read[i]];
        for (LONG i = 0; i < width; ++i)
          decided[i] = static_cast<BYTE>((decided[i] > threshold[i]) ^ blackBit);
      }
      PackPixelBits(decisions.data(), width, outLeft & 7, packed.data());
      BYTE* target = ScanLine(out, ty - shift.y) + (outLeft >> 3);
      for (size_t at = 0; at < bytes; ++at)
        target[at] = static_cast<BYTE>((target[at] & ~keep[at]) | (packed[at] & keep[at]));
    }
  }
}

// Draws the target pixels of `areas` into `out`, target (x, y) landing on (x - shift.x,
// y - shift.y).
void DrawStretched(const Stretch& s, SURFOBJ* out, POINTL shift, const std::vector<RECTL>& areas) {
  if (HalftonesOneToOne(s, out)) {
    DrawHalftonedOneToOne(s, out, shift, areas);
    return;
  }
  for (const RECTL& area : areas) {
    if (IsEmptyRect(area)) continue;
    std::vector<Sample> across = SamplesOf(s.x, area.left, area.right, s.source->sizlBitmap.cx);
    for (LONG ty = area.top; ty < area.bottom; ++ty) {
      Sample down = SamplesOf(s.y, ty, ty + 1, s.source->sizlBitmap.cy)[0];
      for (LONG tx = area.left; tx < area.right; ++tx) {
        ULONG value;
        if (StretchedValue(s, tx, ty, across[size_t(tx - area.left)], down, &value))
          WritePixel(out, tx - shift.x, ty - shift.y, value);
      }
    }
  }
}

// The device behind a surface, for its halftone cell and its DrvCopyBits.
std::shared_ptr<DeviceRecord> DeviceOfSurface(const SURFOBJ* surface) {
  return surface->hdev ? LookupEngineObject<DeviceRecord>(surface->hdev) : nullptr;
}

// Rows of a piece handed to the driver: about a megabyte of bits each.
constexpr uint64_t kPieceBytes = 1 << 20;

}  // namespace

}  // namespace platform::engine

using namespace platform::engine;

extern "C" BOOL APIENTRY EngStretchBlt(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask,
                                       CLIPOBJ* pco, XLATEOBJ* pxlo, COLORADJUSTMENT* pca,
                                       POINTL* pptlHTOrg, RECTL* prclDest, RECTL* prclSrc,
                                       POINTL* pptlMask, ULONG iMode) {
  if (!psoDest || !IsEngineBitmap(psoSrc) || !prclDest || !prclSrc ||
      (psoMask && (psoMask->iBitmapFormat != BMF_1BPP || !psoMask->pvScan0)) ||
      !BitsPerPixel(psoDest->iBitmapFormat) || iMode < BLACKONWHITE || iMode > HALFTONE) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Stretch s{};
  s.source = psoSrc;
  s.mask = psoMask;
  s.maskOffset = pptlMask ? *pptlMask : POINTL{0, 0};
  s.translation = pxlo;
  s.x = MakeAxis(prclDest->left, prclDest->right, prclSrc->left, prclSrc->right);
  s.y = MakeAxis(prclDest->top, prclDest->bottom, prclSrc->top, prclSrc->bottom);
  if (!s.x.targetSize || !s.y.targetSize || !s.x.sourceSize || !s.y.sourceSize) return TRUE;
  s.mode = iMode;
  SourceColors colors(pxlo);
  s.colors = &colors;
  auto device = DeviceOfSurface(psoDest);
  Halftone halftone(device ? &device->capabilities : nullptr, pca,
                    pptlHTOrg ? *pptlHTOrg : POINTL{0, 0});
  s.halftone = &halftone;
  const GDIINFO* capabilities = device ? &device->capabilities : nullptr;
  s.draft = capabilities && (capabilities->flHTFlags & HT_FLAG_PRINT_DRAFT_MODE);
  bool onDevice = !IsEngineBitmap(psoDest);
  // Halftoning dithers to black and white on a one-bit target, and on any target of a device
  // whose halftone output is one bit; onto a device surface it makes one-bit pieces.
  s.oneBitTarget =
      psoDest->iBitmapFormat == BMF_1BPP ||
      (iMode == HALFTONE && capabilities && capabilities->ulHTOutputFormat == HT_FORMAT_1BPP);
  ULONG pieceFormat = psoDest->iBitmapFormat;
  if (onDevice && iMode == HALFTONE) {
    pieceFormat = BMF_1BPP;
    s.oneBitTarget = true;
    s.white = 1, s.black = 0;
  } else if (s.oneBitTarget) {
    ULONG mask = psoDest->iBitmapFormat == BMF_1BPP ? 1 : 0xFFFFFFFF;
    s.white = TargetValue(pxlo, 0xFFFFFF) & mask;
    s.black = TargetValue(pxlo, 0x000000) & mask;
    if (s.white == s.black) s.white = 1, s.black = 0;
  }

  RECTL target{s.x.targetStart, s.y.targetStart, s.x.targetStart + s.x.targetSize,
               s.y.targetStart + s.y.targetSize};
  RECTL surface{0, 0, psoDest->sizlBitmap.cx, psoDest->sizlBitmap.cy};
  RECTL reach = IntersectRect(target, surface);
  if (!onDevice) {
    DrawStretched(s, psoDest, POINTL{0, 0}, VisibleRectangles(pco, reach));
    ++psoDest->iUniq;
    return TRUE;
  }

  // A device surface: pieces, halftoned one-bit ones or ones of the surface's format, each
  // handed to DrvCopyBits.
  auto copy = device && device->driver ? device->driver->Get<PFN_DrvCopyBits>(INDEX_DrvCopyBits)
                                       : nullptr;
  if (!copy) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
  }
  std::vector<RECTL> visible = VisibleRectangles(pco, reach);
  if (visible.empty()) return TRUE;
  RECTL box = visible.front();
  for (const RECTL& r : visible)
    box = RECTL{std::min(box.left, r.left), std::min(box.top, r.top), std::max(box.right, r.right),
                std::max(box.bottom, r.bottom)};
  LONG width = box.right - box.left;
  uint64_t rowBytes = (uint64_t(width) * BitsPerPixel(pieceFormat) + 31) / 32 * 4;
  LONG rows = static_cast<LONG>(std::max<uint64_t>(1, kPieceBytes / rowBytes));
  // Halftoned pieces hold black (0) and white (1), translated to the device's colours; other
  // pieces hold the device's own values already.
  PaletteDescription devicePalette;
  if (!DescribePalette(device->information.hpalDefault, &devicePalette))
    devicePalette.mode = PAL_RGB;
  PaletteDescription piecePalette = devicePalette;
  if (pieceFormat == BMF_1BPP && iMode == HALFTONE)
    piecePalette = PaletteDescription{PAL_INDEXED, {0x000000, 0xFFFFFF}};
  Translation toDevice(piecePalette, devicePalette);
  ULONG pieceWhite = ValueOfColor(piecePalette, 0xFFFFFF);
  for (LONG top = box.top; top < box.bottom; top += rows) {
    LONG bottom = std::min(box.bottom, top + rows);
    HBITMAP bitmap =
        EngCreateBitmap(SIZEL{width, bottom - top}, 0, pieceFormat, BMF_TOPDOWN, nullptr);
    SURFOBJ* piece = bitmap ? EngLockSurface(reinterpret_cast<HSURF>(bitmap)) : nullptr;
    if (!piece) {
      if (bitmap) EngDeleteSurface(reinterpret_cast<HSURF>(bitmap));
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return FALSE;
    }
    // Where the mask leaves the target unchanged the piece holds white, which a printer's page
    // already is.
    RECTL whole{0, 0, width, bottom - top};
    EngEraseSurface(piece, &whole, pieceWhite);
    RECTL band{box.left, top, box.right, bottom};
    std::vector<RECTL> inBand;
    for (const RECTL& r : visible)
      if (RECTL part = IntersectRect(r, band); !IsEmptyRect(part)) inBand.push_back(part);
    DrawStretched(s, piece, POINTL{box.left, top}, inBand);
    POINTL origin{0, 0};
    BOOL copied = copy(psoDest, piece, pco, toDevice.Get(), &band, &origin);
    EngUnlockSurface(piece);
    EngDeleteSurface(reinterpret_cast<HSURF>(bitmap));
    if (!copied) return FALSE;
  }
  return TRUE;
}
