// Pixels of engine bitmaps and their colours: reading and writing a pixel of each depth, a
// pixel value's colour in a palette and the value nearest a colour.
#include <winddi.h>

#include <algorithm>
#include <cstring>
#include <limits>

#include "engine/bitmap-private.h"

namespace platform::engine {
namespace {

// A bit-field mask's lowest bit and its width.
struct Field {
  ULONG shift = 0;
  ULONG width = 0;
};

// Counts trailing zeros, then the run of ones above them: mask 0x07E0 gives shift 5 and width 6.
// Only the lowest run counts, and a zero mask keeps width 0, which both callers test before
// dividing or scaling.
Field FieldOf(FLONG mask) {
  Field field;
  // With no set bit to stop at, the first loop below would never end.
  if (!mask) return field;
  while (!(mask & 1)) mask >>= 1, ++field.shift;
  while (mask & 1) mask >>= 1, ++field.width;
  return field;
}

// Scales a field of any width to 0..255, rounding to nearest by adding half the divisor: 16 in a
// five-bit field gives (16 * 255 + 15) / 31 = 132, and 31 gives 255.
BYTE ChannelOf(ULONG value, FLONG mask) {
  Field field = FieldOf(mask);
  if (!field.width) return 0;
  // Shifting a 32-bit one by 32 is undefined, so a full-width mask takes its maximum directly.
  ULONG maximum = field.width >= 32 ? 0xFFFFFFFF : (1u << field.width) - 1;
  // Held in 64 bits because a wide field times 255 would overflow 32.
  uint64_t channel = (value & mask) >> field.shift;
  return static_cast<BYTE>((channel * 255 + maximum / 2) / maximum);
}

// The reverse scaling, again to nearest: 132 in a five-bit field gives (132 * 31 + 127) / 255 =
// 16, then moves to the mask's position.
ULONG ValueOfChannel(BYTE channel, FLONG mask) {
  Field field = FieldOf(mask);
  if (!field.width) return 0;
  ULONG maximum = field.width >= 32 ? 0xFFFFFFFF : (1u << field.width) - 1;
  return static_cast<ULONG>((uint64_t{channel} * maximum + 127) / 255) << field.shift & mask;
}

}  // namespace

// The 0 for an unknown format doubles as a validity test: IsEngineBitmap and EngStretchBlt both
// refuse such surfaces.
ULONG BitsPerPixel(ULONG format) {
  switch (format) {
    case BMF_1BPP:
      return 1;
    case BMF_4BPP:
      return 4;
    case BMF_8BPP:
      return 8;
    case BMF_16BPP:
      return 16;
    case BMF_24BPP:
      return 24;
    case BMF_32BPP:
      return 32;
    default:
      return 0;
  }
}

// Neither coordinate is checked, so callers must clip to the bitmap first.
ULONG ReadPixel(const SURFOBJ* surface, LONG x, LONG y) {
  const BYTE* row = ScanLine(surface, y);
  switch (surface->iBitmapFormat) {
    case BMF_1BPP:
      // The leftmost pixel is the highest bit: x = 10 reads bit 5 of byte 1.
      return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case BMF_4BPP:
      return (x & 1) ? row[x >> 1] & 0x0F : row[x >> 1] >> 4;
    case BMF_8BPP:
      return row[x];
    case BMF_16BPP:
      return ULONG{row[2 * x]} | ULONG{row[2 * x + 1]} << 8;
    case BMF_24BPP:
      return ULONG{row[3 * x]} | ULONG{row[3 * x + 1]} << 8 | ULONG{row[3 * x + 2]} << 16;
    case BMF_32BPP:
      return ULONG{row[4 * x]} | ULONG{row[4 * x + 1]} << 8 | ULONG{row[4 * x + 2]} << 16 |
             ULONG{row[4 * x + 3]} << 24;
    default:
      return 0;
  }
}

// Bits of the value above the pixel's depth are dropped, and pixels sharing the byte keep theirs.
// As in ReadPixel, the point must lie inside the bitmap.
void WritePixel(SURFOBJ* surface, LONG x, LONG y, ULONG value) {
  BYTE* row = ScanLine(surface, y);
  switch (surface->iBitmapFormat) {
    case BMF_1BPP: {
      BYTE bit = static_cast<BYTE>(0x80 >> (x & 7));
      row[x >> 3] = static_cast<BYTE>((value & 1) ? row[x >> 3] | bit : row[x >> 3] & ~bit);
      return;
    }
    case BMF_4BPP: {
      BYTE& pair = row[x >> 1];
      pair = (x & 1) ? static_cast<BYTE>((pair & 0xF0) | (value & 0x0F))
                     : static_cast<BYTE>((pair & 0x0F) | (value & 0x0F) << 4);
      return;
    }
    case BMF_8BPP:
      row[x] = static_cast<BYTE>(value);
      return;
    case BMF_16BPP:
      row[2 * x] = static_cast<BYTE>(value);
      row[2 * x + 1] = static_cast<BYTE>(value >> 8);
      return;
    case BMF_24BPP:
      row[3 * x] = static_cast<BYTE>(value);
      row[3 * x + 1] = static_cast<BYTE>(value >> 8);
      row[3 * x + 2] = static_cast<BYTE>(value >> 16);
      return;
    case BMF_32BPP:
      for (int i = 0; i < 4; ++i) row[4 * x + i] = static_cast<BYTE>(value >> (8 * i));
      return;
    default:
      return;
  }
}

// Columns count from the start of the row, not from left. Callers must keep left <= right: the
// 8-bit case turns the difference into an unsigned size, so a negative one would become huge.
void FillPixels(BYTE* row, ULONG format, LONG left, LONG right, ULONG value) {
  switch (format) {
    case BMF_1BPP: {
      BYTE fill = (value & 1) ? 0xFF : 0x00;
      auto one = [&](LONG x) {
        BYTE bit = static_cast<BYTE>(0x80 >> (x & 7));
        row[x >> 3] = static_cast<BYTE>((row[x >> 3] & ~bit) | (fill & bit));
      };
      LONG x = left;
      for (; x < right && (x & 7); ++x) one(x);
      // Only the ends go bit by bit: for [3, 21), pixels 3 to 7 singly, 8 to 15 as one byte, 16 to
      // 20 singly.
      if (LONG wholeBytes = (right - x) >> 3; wholeBytes > 0) {
        memset(row + (x >> 3), fill, static_cast<size_t>(wholeBytes));
        x += wholeBytes << 3;
      }
      for (; x < right; ++x) one(x);
      return;
    }
    case BMF_8BPP:
      memset(row + left, static_cast<int>(value & 0xFF), static_cast<size_t>(right - left));
      return;
    case BMF_16BPP:
    case BMF_24BPP:
    case BMF_32BPP: {
      size_t bytes = BitsPerPixel(format) / 8;
      BYTE pixel[4] = {BYTE(value), BYTE(value >> 8), BYTE(value >> 16), BYTE(value >> 24)};
      for (LONG x = left; x < right; ++x) memcpy(row + size_t(x) * bytes, pixel, bytes);
      return;
    }
    default: {  // four bits
      SURFOBJ line{};
      line.pvScan0 = row;
      line.iBitmapFormat = format;
      for (LONG x = left; x < right; ++x) WritePixel(&line, x, 0, value);
      return;
    }
  }
}

COLORREF ColorOfValue(const PaletteDescription& palette, ULONG value) {
  switch (palette.mode) {
    case PAL_INDEXED:
      // An index past the palette's end shows black.
      return value < palette.colors.size() ? palette.colors[value] & 0x00FFFFFF : 0;
    case PAL_BITFIELDS:
      return RGB(ChannelOf(value, palette.red), ChannelOf(value, palette.green),
                 ChannelOf(value, palette.blue));
    case PAL_BGR:
      return RGB((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF);
    case PAL_CMYK:  // cyan, magenta, yellow and black bytes from the lowest
      // Black adds to each ink, and the cap at 255 keeps the subtraction from wrapping: 0x80000040
      // has cyan 64 and black 128, so red is 63.
      return RGB(255 - std::min<ULONG>(255, (value & 0xFF) + (value >> 24)),
                 255 - std::min<ULONG>(255, ((value >> 8) & 0xFF) + (value >> 24)),
                 255 - std::min<ULONG>(255, ((value >> 16) & 0xFF) + (value >> 24)));
    default:  // PAL_RGB
      return value & 0x00FFFFFF;
  }
}

ULONG ValueOfColor(const PaletteDescription& palette, COLORREF color) {
  BYTE red = GetRValue(color), green = GetGValue(color), blue = GetBValue(color);
  switch (palette.mode) {
    case PAL_INDEXED: {
      ULONG best = 0;
      // The largest possible distance, 3 * 255 * 255 = 195075, fits easily, so the first entry
      // always replaces this start value.
      LONG bestDistance = std::numeric_limits<LONG>::max();
      for (ULONG i = 0; i < palette.colors.size(); ++i) {
        COLORREF entry = palette.colors[i];
        LONG dr = LONG{GetRValue(entry)} - red, dg = LONG{GetGValue(entry)} - green,
             db = LONG{GetBValue(entry)} - blue;
        LONG distance = dr * dr + dg * dg + db * db;
        // The strict comparison lets the lowest index win a tie; an empty palette yields 0.
        if (distance < bestDistance) best = i, bestDistance = distance;
        if (!distance) break;
      }
      return best;
    }
    case PAL_BITFIELDS:
      return ValueOfChannel(red, palette.red) | ValueOfChannel(green, palette.green) |
             ValueOfChannel(blue, palette.blue);
    case PAL_BGR:
      return ULONG{red} << 16 | ULONG{green} << 8 | blue;
    case PAL_CMYK: {
      // Black is what the brightest channel lacks, so no ink below can go negative: (200, 100, 50)
      // gives black 55 and inks 0, 100 and 150, which ColorOfValue turns back into the same
      // colour.
      BYTE black = static_cast<BYTE>(255 - std::max({red, green, blue}));
      auto ink = [black](BYTE channel) { return ULONG(255 - channel - black); };
      return ink(red) | ink(green) << 8 | ink(blue) << 16 | ULONG{black} << 24;
    }
    default:
      return color & 0x00FFFFFF;
  }
}

RECTL IntersectRect(const RECTL& a, const RECTL& b) {
  RECTL r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
          std::min(a.bottom, b.bottom)};
  // Disjoint inputs leave crossed edges, such as left 6 and right 4 from spans 0..4 and 6..9;
  // rectangles that merely touch also count as empty.
  if (IsEmptyRect(r)) r = RECTL{0, 0, 0, 0};
  return r;
}

}  // namespace platform::engine
