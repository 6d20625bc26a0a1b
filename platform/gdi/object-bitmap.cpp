// Bitmaps: engine bitmap surfaces with the colours of their pixels; device-dependent bitmaps
// (CreateBitmap, CreateCompatibleBitmap) and the 1x1 monochrome bitmap every memory DC starts
// with.
#include <windows.h>

#include <cstring>

#include "gdi/gdi-private.h"

namespace platform::gdi {
namespace {

// Zero marks a depth with no engine format, and BitmapObject::Create turns it into
// ERROR_INVALID_PARAMETER.
ULONG FormatOf(ULONG bitCount) {
  switch (bitCount) {
    case 1:
      return BMF_1BPP;
    case 4:
      return BMF_4BPP;
    case 8:
      return BMF_8BPP;
    case 16:
      return BMF_16BPP;
    case 24:
      return BMF_24BPP;
    case 32:
      return BMF_32BPP;
    default:
      return 0;
  }
}

// The colour a mask's field holds, widened to eight bits.
BYTE FieldValue(ULONG pixel, DWORD mask) {
  // An absent channel reads as 0. Without this test the count of trailing zeros would be undefined
  // and the division below would be by zero.
  if (!mask) return 0;
  int shift = __builtin_ctz(mask);
  DWORD field = (pixel & mask) >> shift;
  DWORD top = mask >> shift;
  // Adding half the divisor rounds to nearest: 16 in a 5-bit field gives (16 * 255 + 15) / 31 =
  // 132, and the full field 31 gives 255.
  return static_cast<BYTE>((field * 255 + top / 2) / top);
}

// The reverse of FieldValue, also rounded to nearest: 132 under mask 0x7C00 gives (132 * 31 + 127)
// / 255 = 16, then 16 << 10 = 0x4000.
ULONG FieldOf(BYTE value, DWORD mask) {
  if (!mask) return 0;
  int shift = __builtin_ctz(mask);
  DWORD top = mask >> shift;
  return ((value * top + 127) / 255) << shift;
}

}  // namespace

// Both tables run red, green, blue, the order in which PixelColor and PixelOf index the masks.
const DWORD kMasks555[3] = {0x7C00, 0x03E0, 0x001F};
const DWORD kMasks888[3] = {0xFF0000, 0x00FF00, 0x0000FF};

std::vector<RGBQUAD> MonochromeColors() { return {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}}; }

// The platform's default colours of 4- and 8-bit device bitmaps: the 16 standard colours, then
// for 8 bits a 6x6x6 colour cube and a grey ramp.
std::vector<RGBQUAD> DefaultColors(ULONG bitCount) {
  // Rows are red, green, blue, while RGBQUAD starts with blue, so the loop below swaps the ends.
  static const BYTE kStandard[16][3] = {
      {0, 0, 0},     {128, 0, 0},     {0, 128, 0},     {128, 128, 0},  {0, 0, 128}, {128, 0, 128},
      {0, 128, 128}, {192, 192, 192}, {128, 128, 128}, {255, 0, 0},    {0, 255, 0}, {255, 255, 0},
      {0, 0, 255},   {255, 0, 255},   {0, 255, 255},   {255, 255, 255}};
  if (bitCount == 1) return MonochromeColors();
  std::vector<RGBQUAD> colors;
  for (const auto& rgb : kStandard) colors.push_back(RGBQUAD{rgb[2], rgb[1], rgb[0], 0});
  if (bitCount == 8) {
    // The cube takes indices 16 to 231, at 16 + 36r + 6g + b, so pure red (r = 5) is entry 196.
    // Steps of 51 run from 0 to exactly 255.
    for (int r = 0; r < 6; ++r)
      for (int g = 0; g < 6; ++g)
        for (int b = 0; b < 6; ++b)
          colors.push_back(RGBQUAD{BYTE(b * 51), BYTE(g * 51), BYTE(r * 51), 0});
    // The 24 entries left, 232 to 255, run from grey 8 to 8 + 23 * 10 = 238, so the BYTE casts
    // lose nothing.
    for (int grey = 0; colors.size() < 256; ++grey)
      colors.push_back(RGBQUAD{BYTE(8 + grey * 10), BYTE(8 + grey * 10), BYTE(8 + grey * 10), 0});
  }
  return colors;
}

std::shared_ptr<BitmapObject> BitmapObject::Create(LONG width, LONG height, ULONG bitCount,
                                                   const std::vector<RGBQUAD>& colors,
                                                   const DWORD masks[3], bool topDown, void* bits) {
  ULONG format = FormatOf(bitCount);
  if (!format || width <= 0 || height <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto bitmap = std::make_shared<BitmapObject>();
  bitmap->bitCount = bitCount;
  if (bitCount <= 8) {
    bitmap->colors = colors;
    // The table gets exactly one entry for each possible pixel value: a short one is padded with
    // black, a long one is cut. At 4 bits that is 16 entries.
    bitmap->colors.resize(size_t{1} << bitCount, RGBQUAD{0, 0, 0, 0});
  } else if (bitCount != 24) {
    // Null or all-zero masks mean the default layout for the depth: 5-5-5 at 16 bits, 8-8-8 at 32.
    // A 24-bit bitmap ignores the caller's masks altogether.
    const DWORD* use = masks && (masks[0] | masks[1] | masks[2])
                           ? masks
                           : (bitCount == 16 ? kMasks555 : kMasks888);
    memcpy(bitmap->masks, use, sizeof bitmap->masks);
  } else {
    memcpy(bitmap->masks, kMasks888, sizeof bitmap->masks);
  }
  FLONG flags = topDown ? BMF_TOPDOWN : 0;
  HBITMAP surface = EngCreateBitmap(SIZEL{width, height}, 0, format, flags, bits);
  if (!surface) return nullptr;
  bitmap->surfaceHandle = reinterpret_cast<HSURF>(surface);
  // The lock is held for the object's whole life and is released only in the destructor.
  bitmap->surface = EngLockSurface(bitmap->surfaceHandle);
  if (bitCount <= 8) {
    std::vector<ULONG> entries;
    // Engine palette entries keep red in the low byte, unlike RGBQUAD, so each colour is repacked
    // with RGB.
    for (const RGBQUAD& color : bitmap->colors)
      entries.push_back(RGB(color.rgbRed, color.rgbGreen, color.rgbBlue));
    bitmap->palette =
        EngCreatePalette(PAL_INDEXED, static_cast<ULONG>(entries.size()), entries.data(), 0, 0, 0);
  } else if (bitCount == 24 ||
             (bitCount == 32 && bitmap->masks[0] == kMasks888[0] &&
              bitmap->masks[1] == kMasks888[1] && bitmap->masks[2] == kMasks888[2])) {
    // Three whole bytes with blue lowest need no masks in the palette. Every 16-bit bitmap, and a
    // 32-bit one with other masks, takes the bitfields branch.
    bitmap->palette = EngCreatePalette(PAL_BGR, 0, nullptr, 0, 0, 0);
  } else {
    bitmap->palette = EngCreatePalette(PAL_BITFIELDS, 0, nullptr, bitmap->masks[0],
                                       bitmap->masks[1], bitmap->masks[2]);
  }
  // Returning null drops the last reference, so the destructor frees whichever of the surface and
  // palette was made.
  if (!bitmap->surface || !bitmap->palette) return nullptr;
  return bitmap;
}

// Each member is tested because Create can give up halfway. The surface is unlocked before it is
// deleted.
BitmapObject::~BitmapObject() {
  if (surface) EngUnlockSurface(surface);
  if (surfaceHandle) EngDeleteSurface(surfaceHandle);
  if (palette) EngDeletePalette(palette);
}

COLORREF BitmapObject::PixelColor(ULONG pixel) const {
  if (bitCount <= 8) {
    // The remainder keeps the index inside the table: with two colours, a pixel value of 3 reads
    // entry 1. It needs a table that is not empty, which Create ensures.
    const RGBQUAD& color = colors[pixel % colors.size()];
    return RGB(color.rgbRed, color.rgbGreen, color.rgbBlue);
  }
  return RGB(FieldValue(pixel, masks[0]), FieldValue(pixel, masks[1]), FieldValue(pixel, masks[2]));
}

// The nearest colour of the table by squared distance; the first of equals.
ULONG BitmapObject::PixelOf(COLORREF color) const {
  int red = GetRValue(color), green = GetGValue(color), blue = GetBValue(color);
  // Deeper formats need no search: each channel is rounded into its own field, so pure red under
  // the 5-5-5 masks becomes 0x7C00.
  if (bitCount > 8)
    return FieldOf(BYTE(red), masks[0]) | FieldOf(BYTE(green), masks[1]) |
           FieldOf(BYTE(blue), masks[2]);
  ULONG best = 0;
  // Larger than any possible distance (3 * 255 * 255 = 195075), so the first entry is always taken
  // as the starting best.
  int bestDistance = 1 << 30;
  for (size_t at = 0; at < colors.size(); ++at) {
    int dr = colors[at].rgbRed - red, dg = colors[at].rgbGreen - green,
        db = colors[at].rgbBlue - blue;
    int distance = dr * dr + dg * dg + db * db;
    if (distance < bestDistance) {
      bestDistance = distance;
      best = static_cast<ULONG>(at);
    }
  }
  return best;
}

// Coordinates are not checked here, so the caller must keep x and y inside the bitmap.
ULONG BitmapObject::GetPixelValue(LONG x, LONG y) const {
  const BYTE* row = Row(y);
  switch (bitCount) {
    case 1:
      // The leftmost pixel is the byte's high bit: x = 10 reads byte 1 shifted right by 5.
      return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 4:
      // The even pixel of a pair is in the high half of the byte: x = 5 reads the low half of byte
      // 2.
      return (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0F;
    case 8:
      return row[x];
    case 16:
      return ULONG(row[2 * x]) | ULONG(row[2 * x + 1]) << 8;
    case 24:
      return ULONG(row[3 * x]) | ULONG(row[3 * x + 1]) << 8 | ULONG(row[3 * x + 2]) << 16;
    default: {
      ULONG value;
      memcpy(&value, row + 4 * x, 4);
      return value;
    }
  }
}

void BitmapObject::SetPixelValue(LONG x, LONG y, ULONG pixel) const {
  BYTE* row = Row(y);
  switch (bitCount) {
    case 1: {
      // Mirrors the read in GetPixelValue: x = 10 selects bit 0x20 of byte 1, and the other seven
      // pixels in the byte are kept.
      BYTE bit = static_cast<BYTE>(0x80 >> (x & 7));
      row[x >> 3] = static_cast<BYTE>((pixel & 1) ? row[x >> 3] | bit : row[x >> 3] & ~bit);
      return;
    }
    case 4: {
      BYTE& pair = row[x >> 1];
      // Only the addressed half changes. Masking the pixel to four bits keeps a larger value from
      // spilling into its neighbour.
      pair = (x & 1) ? static_cast<BYTE>((pair & 0xF0) | (pixel & 0x0F))
                     : static_cast<BYTE>((pair & 0x0F) | (pixel & 0x0F) << 4);
      return;
    }
    case 8:
      row[x] = static_cast<BYTE>(pixel);
      return;
    case 16:
      row[2 * x] = BYTE(pixel);
      row[2 * x + 1] = BYTE(pixel >> 8);
      return;
    case 24:
      row[3 * x] = BYTE(pixel);
      row[3 * x + 1] = BYTE(pixel >> 8);
      row[3 * x + 2] = BYTE(pixel >> 16);
      return;
    default:
      memcpy(row + 4 * x, &pixel, 4);
      return;
  }
}

// Made once per process and kept to its end, like the stock objects.
std::shared_ptr<BitmapObject> DefaultBitmap() {
  // The static initialiser runs once, even with several threads calling. The shared pointer is
  // itself on the heap and never deleted, so no destructor runs for it at process exit.
  static auto* bitmap = new std::shared_ptr<BitmapObject>([] {
    std::shared_ptr<BitmapObject> made =
        BitmapObject::Create(1, 1, 1, MonochromeColors(), nullptr, false, nullptr);
    made->stock = true;
    made->monochromeDevice = true;
    InsertGdiObject<HBITMAP>(made);
    return made;
  }());
  return *bitmap;
}

// A bitmap in the format of what a DC draws on: a memory DC's bitmap, or a printer's surface
// with the device's colours.
std::shared_ptr<BitmapObject> CompatibleBitmap(const DeviceContext& dc, LONG width, LONG height) {
  std::shared_ptr<BitmapObject> bitmap;
  if (dc.IsMemory()) {
    // Taking the model's colour table and masks as well as its depth makes a pixel value mean the
    // same colour in both bitmaps.
    const BitmapObject& model = *dc.state.bitmap;
    bitmap = BitmapObject::Create(width, height, model.bitCount, model.colors, model.masks, false,
                                  nullptr);
    if (bitmap) bitmap->monochromeDevice = model.bitCount == 1;
    return bitmap;
  }
  SURFOBJ* surface = dc.Surface();
  // Indexed by the BMF_ format constants, 1 to 6. Format 0 yields depth 0, which Create refuses.
  static const ULONG kBits[] = {0, 1, 4, 8, 16, 24, 32};
  ULONG bitCount = surface && surface->iBitmapFormat <= BMF_32BPP ? kBits[surface->iBitmapFormat]
                                                                  : dc.Capabilities().cBitsPixel;
  // Above 8 bits the table is only a placeholder, since Create ignores colours at those depths.
  std::vector<RGBQUAD> colors = DefaultColors(bitCount <= 8 ? bitCount : 8);
  engine::PaletteDescription palette;
  // An indexed device palette replaces the default colours, so that pixel values match the
  // surface's own. Otherwise the defaults stay.
  if (bitCount <= 8 && engine::DescribePalette(dc.SurfacePalette(), &palette) &&
      palette.mode == PAL_INDEXED) {
    colors.clear();
    for (ULONG entry : palette.colors)
      colors.push_back(RGBQUAD{GetBValue(entry), GetGValue(entry), GetRValue(entry), 0});
  }
  bitmap = BitmapObject::Create(width, height, bitCount, colors, nullptr, false, nullptr);
  if (bitmap) bitmap->monochromeDevice = bitCount == 1;
  return bitmap;
}

}  // namespace platform::gdi

using namespace platform::gdi;

// Rows of the given bits are WORD-aligned, as device-dependent bitmaps keep them; a bitmap of
// no width or height is the 1x1 monochrome one.
extern "C" HBITMAP WINAPI CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitCount,
                                       const VOID* lpBits) {
  if (nWidth < 0 || nHeight < 0 || nPlanes != 1) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // Every zero-sized request returns the same shared handle, and lpBits is not read.
  if (!nWidth || !nHeight) return static_cast<HBITMAP>(DefaultBitmap()->handle);
  std::shared_ptr<BitmapObject> bitmap =
      BitmapObject::Create(nWidth, nHeight, nBitCount,
                           DefaultColors(nBitCount <= 8 ? nBitCount : 8), nullptr, true, nullptr);
  if (!bitmap) return nullptr;
  bitmap->monochromeDevice = nBitCount == 1;
  if (lpBits) {
    // Source rows round up to 16 bits: 3 pixels at 24 bits are 72 bits, so the stride is 10 bytes.
    size_t sourceStride = (size_t(nWidth) * nBitCount + 15) / 16 * 2;
    // Only bytes that hold pixels are copied, 9 in that example. Going row by row lets the
    // bitmap's own stride differ from the source's.
    size_t rowBytes = (size_t(nWidth) * nBitCount + 7) / 8;
    for (int y = 0; y < nHeight; ++y)
      memcpy(bitmap->Row(y), static_cast<const BYTE*>(lpBits) + y * sourceStride, rowBytes);
  }
  return InsertGdiObject<HBITMAP>(bitmap);
}

extern "C" HBITMAP WINAPI CreateCompatibleBitmap(HDC hdc, int cx, int cy) {
  if (cx < 0 || cy < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return WithDC(hdc, HBITMAP(nullptr), [&](DeviceContext& dc) -> HBITMAP {
    // The size test sits inside the callback, so the DC is resolved even for a zero-sized request.
    if (!cx || !cy) return static_cast<HBITMAP>(DefaultBitmap()->handle);
    std::shared_ptr<BitmapObject> bitmap = CompatibleBitmap(dc, cx, cy);
    return bitmap ? InsertGdiObject<HBITMAP>(bitmap) : nullptr;
  });
}
