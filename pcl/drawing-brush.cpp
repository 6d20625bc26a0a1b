// Brushes: realised patterns, their pixels, and their download as PCL user-defined patterns, with
// the cache of downloaded hatches.
#include <cstring>

#include "pcl/drawing-private.h"
#include "pcl/pcl-private.h"

namespace {

// The standard hatches, 8 x 8, one byte a row, top row first, a set bit pixel value 1.
constexpr BYTE kStandardHatches[kStandardHatchCount][8] = {
    {0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},  // HS_HORIZONTAL
    {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80},  // HS_VERTICAL
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},  // HS_FDIAGONAL
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},  // HS_BDIAGONAL
    {0x08, 0x08, 0x08, 0x08, 0xFF, 0x08, 0x08, 0x08},  // HS_CROSS
    {0x01, 0x82, 0x44, 0x28, 0x10, 0x28, 0x44, 0x82},  // HS_DIAGCROSS
};
constexpr ULONG kHatchSize = 8;

constexpr ULONG kWhite = 0xFFFFFF;
constexpr ULONG kLargestPatternSide = 0xFFFF;

// The palette lies behind the pixel rows in the same allocation; paletteOffset counts bytes from
// the start of the record, not from bits.
const ULONG* PaletteOf(const RealizedBrush* brush) {
  return reinterpret_cast<const ULONG*>(reinterpret_cast<const BYTE*>(brush) +
                                        brush->paletteOffset);
}

// A one-bit brush that is plain black and white needs no halftoning.
bool IsBlackAndWhite(const RealizedBrush* brush) {
  if (brush->format != BMF_1BPP) return false;
  // Without a palette, pdlGetBrushPixel reads 0 as black and 1 as white, so such a brush
  // qualifies. With two entries, either order will do.
  if (brush->paletteCount == 0) return true;
  if (brush->paletteCount != 2) return false;
  const ULONG* palette = PaletteOf(brush);
  return (palette[0] == 0 && palette[1] == kWhite) || (palette[0] == kWhite && palette[1] == 0);
}

// Euclid's algorithm on the magnitudes: 12 and 8 become 8 and 4, then 4 and 0, giving 4. If one
// argument is 0 the result is the other's magnitude; only two zeros give 0, which a caller must
// not divide by.
LONG GreatestCommonDivisor(LONG a, LONG b) {
  a = a < 0 ? -a : a;
  b = b < 0 ? -b : b;
  while (b) {
    LONG rest = a % b;
    a = b;
    b = rest;
  }
  return a;
}

// Bits per pixel of a pattern surface's rows as the brush keeps them; 0 for a format it cannot.
ULONG BrushRowBits(ULONG format) {
  // The three direct formats share 24 because CopyPatternRows converts them to three bytes a
  // pixel; indexed formats keep their own depth.
  switch (format) {
    case BMF_1BPP:
      return 1;
    case BMF_4BPP:
      return 4;
    case BMF_8BPP:
      return 8;
    case BMF_16BPP:
    case BMF_24BPP:
    case BMF_32BPP:
      return 24;
    default:
      return 0;
  }
}

// The pixel of a 16, 24 or 32-bit surface's row as the surface stores it.
ULONG DirectPixel(const BYTE* row, ULONG x, ULONG format) {
  switch (format) {
    case BMF_16BPP:
      return ULONG(row[2 * x]) | ULONG(row[2 * x + 1]) << 8;
    case BMF_24BPP:
      return ULONG(row[3 * x]) | ULONG(row[3 * x + 1]) << 8 | ULONG(row[3 * x + 2]) << 16;
    default: {
      ULONG value;
      memcpy(&value, row + 4 * x, sizeof value);
      return value;
    }
  }
}

// Copies the pattern's rows, top row first in scan order, into `bits`, in the memory order the
// flags give; direct colours go through the translation and become red, green, blue bytes.
void CopyPatternRows(const SURFOBJ* pattern, XLATEOBJ* translation, ULONG rowSize, bool topDown,
                     bool direct, BYTE* bits) {
  ULONG width = ULONG(pattern->sizlBitmap.cx);
  ULONG height = ULONG(pattern->sizlBitmap.cy);
  ULONG stride = ULONG(pattern->lDelta < 0 ? -pattern->lDelta : pattern->lDelta);
  for (ULONG r = 0; r < height; ++r) {
    // The signed lDelta walks down the picture from pvScan0 whichever way the surface lies in
    // memory, so r = 0 is the top row.
    const BYTE* source = static_cast<const BYTE*>(pattern->pvScan0) + LONG(r) * pattern->lDelta;
    // For a bottom-up brush the top row goes last: with height 8, r = 0 lands in row 7.
    BYTE* target = bits + (topDown ? r : height - 1 - r) * rowSize;
    if (!direct) {
      // The shorter length keeps the copy inside both rows, as the surface's stride may differ
      // from the brush's. Indexed pixels stay indices here; their colours come from the palette.
      memcpy(target, source, stride < rowSize ? stride : rowSize);
      continue;
    }
    for (ULONG x = 0; x < width; ++x) {
      ULONG value = DirectPixel(source, x, pattern->iBitmapFormat);
      ULONG colour = translation ? XLATEOBJ_iXlate(translation, value) : value;
      target[3 * x] = BYTE(colour);
      target[3 * x + 1] = BYTE(colour >> 8);
      target[3 * x + 2] = BYTE(colour >> 16);
    }
  }
}

}  // namespace

void pdlBeginPatternDownload(PclPdev* device, ULONG id, ULONG dataBytes, ULONG height, ULONG width,
                             ULONG xDpi, ULONG yDpi) {
  // The byte count includes the 12 header bytes, so the caller must follow with exactly dataBytes
  // bytes of rows, or the printer would take later commands for pattern data.
  pdlWriteFormat(device, LANG_PCL, "\x1b*c%dg%dW", LONG(id), LONG(dataBytes + 12));
  // Format 20 (with resolution), continuation 0, one bit a pixel, reserved, then big-endian
  // height, width and resolution.
  BYTE header[12] = {20, 0, 1, 0};
  const ULONG values[4] = {height, width, xDpi, yDpi};
  for (int i = 0; i < 4; ++i) {
    // Only the low 16 bits of each value are sent: 600 (0x0258) goes as 0x02, 0x58.
    header[4 + 2 * i] = BYTE(values[i] >> 8);
    header[5 + 2 * i] = BYTE(values[i]);
  }
  pdlWriteBytes(device, LANG_PCL, header, sizeof header);
}

// Builds one block holding header, rows and palette. A standard hatch takes its pixels from the
// table above, but pattern is still needed for its iUniq. The engine owns the block from
// BRUSHOBJ_pvAllocRbrush, so it must not go to pdlFree.
BOOL pdlRealizeBrush(BRUSHOBJ* brush, SURFOBJ* target, SURFOBJ* pattern, SURFOBJ* mask,
                     XLATEOBJ* translation, ULONG hatch) {
  CorePdev* core = target ? reinterpret_cast<CorePdev*>(target->dhpdev) : nullptr;
  bool isHatch = hatch < kStandardHatchCount;
  if (!brush || !pdlIsValidPdev(core) || !pattern) {
    EngSetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  ULONG rowBits = isHatch ? 8 : BrushRowBits(pattern->iBitmapFormat);
  LONG width = isHatch ? LONG(kHatchSize) : pattern->sizlBitmap.cx;
  LONG height = isHatch ? LONG(kHatchSize) : pattern->sizlBitmap.cy;
  // Compressed and unknown formats, and surfaces without rows, are not patterns this can read.
  if (rowBits == 0 || width <= 0 || height <= 0 || (!isHatch && !pattern->pvScan0)) {
    EngSetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Hatch rows are one byte; others are padded to 32 bits. A 24-bit row 3 pixels wide has 72 bits
  // and takes 12 bytes. The 64-bit arithmetic lets the size check below see the true total before
  // anything is narrowed.
  ULONGLONG rowSizeWide = isHatch ? 1 : (ULONGLONG(width) * rowBits + 31) / 32 * 4;
  ULONGLONG bitsSizeWide = rowSizeWide * ULONGLONG(height);
  // Only a translation that carries a colour table gives the brush a palette; otherwise the count
  // is 0 and readers fall back on the pixel values.
  ULONG paletteCount = translation && (translation->flXlate & XO_TABLE) && translation->pulXlate
                           ? translation->cEntries
                           : 0;
  ULONGLONG recordSize = bitsSizeWide + 4ULL * paletteCount + kRealizedBrushHeaderSize + 4;
  if (recordSize > 0x7FFFFFFF) {
    EngSetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto rowSize = ULONG(rowSizeWide);
  auto bitsSize = ULONG(bitsSizeWide);
  auto* realized = static_cast<RealizedBrush*>(BRUSHOBJ_pvAllocRbrush(brush, ULONG(recordSize)));
  if (!realized) return FALSE;
  // Clears the row padding too, which the copy need not reach.
  memset(realized, 0, size_t(recordSize));
  realized->hatchStyle = hatch;
  realized->patternIdentity = pattern->iUniq;
  realized->paletteCount = paletteCount;
  realized->paletteOffset = bitsSize + kRealizedBrushHeaderSize + 4;
  if (paletteCount)
    memcpy(reinterpret_cast<BYTE*>(realized) + realized->paletteOffset, translation->pulXlate,
           4 * size_t(paletteCount));
  realized->width = ULONG(width);
  realized->height = ULONG(height);
  if (isHatch) {
    realized->format = BMF_1BPP;
    realized->flags = BMF_TOPDOWN;
    memcpy(realized->bits, kStandardHatches[hatch], sizeof kStandardHatches[hatch]);
  } else {
    ULONG format = pattern->iBitmapFormat;
    bool direct = rowBits == 24;
    realized->format = direct ? BMF_24BPP : format;
    // Direct colours are always stored top-down, whatever the surface's flag; indexed patterns
    // keep the surface's order.
    realized->flags = direct ? (pattern->fjBitmap | BMF_TOPDOWN) : pattern->fjBitmap;
    CopyPatternRows(pattern, translation, rowSize, realized->flags & BMF_TOPDOWN, direct,
                    realized->bits);
  }
  // The sign repeats what BMF_TOPDOWN says. pdlGetBrushPixel picks the row by the flag and takes
  // the magnitude for bottom-up rows, so the two must agree.
  realized->stride = realized->flags & BMF_TOPDOWN ? LONG(rowSize) : -LONG(rowSize);
  return TRUE;
}

// Coordinates count from the top left whatever the memory order, and must lie inside the brush, as
// nothing here checks them. With asColour the palette turns an index into a colour; without it the
// raw index comes back.
ULONG pdlGetBrushPixel(const RealizedBrush* brush, LONG x, LONG y, BOOL asColour) {
  LONG rowSize = brush->stride < 0 ? -brush->stride : brush->stride;
  const BYTE* row = brush->flags & BMF_TOPDOWN
                        ? brush->bits + y * brush->stride
                        : brush->bits + (LONG(brush->height) - 1 - y) * rowSize;
  ULONG value;
  switch (brush->format) {
    case BMF_1BPP:
      // The leftmost pixel is the highest bit: x = 10 reads bit 5 of byte 1.
      value = (row[x / 8] >> (7 - x % 8)) & 1;
      break;
    case BMF_4BPP:
      // The even pixel of a pair is in the high four bits.
      value = x % 2 ? row[x / 2] & 0xF : row[x / 2] >> 4;
      break;
    case BMF_8BPP:
      value = row[x];
      break;
    case BMF_24BPP:
      value = ULONG(row[3 * x]) | ULONG(row[3 * x + 1]) << 8 | ULONG(row[3 * x + 2]) << 16;
      break;
    default:
      value = 0;
      break;
  }
  if (!asColour || brush->format == BMF_24BPP) return value;
  if (value < brush->paletteCount) return PaletteOf(brush)[value];
  // An index the palette does not cover: one-bit pixels become black or white, and deeper ones
  // return the index itself.
  if (brush->format == BMF_1BPP) return value ? kWhite : 0;
  return value;
}

LONG pdlLeastCommonMultiple(LONG a, LONG b) {
  if (a == 0 && b == 0) return 0;
  // Dividing before multiplying keeps the intermediate value small: for 12 and 8 it is 8 * (12 /
  // 4) = 24. The check above avoids a division by zero.
  LONG multiple = b * (a / GreatestCommonDivisor(a, b));
  return multiple < 0 ? -multiple : multiple;
}

// Scales the brush to the raster resolution, reduces it to one bit a pixel and sends it row by row
// under id. Sides the header cannot hold, or a failed row allocation, end it before anything is
// sent.
void pdlDownloadBrushPattern(PclPdev* device, const RealizedBrush* brush, USHORT id) {
  LONG cell[4];
  pdlGetRasterScale(device->pdev.pInstance, device->pdev.pSettings, cell);
  LONG scaledWidth = LONG(brush->width) * cell[2];
  LONG scaledHeight = LONG(brush->height) * cell[3];
  const auto* dither = static_cast<const DitherRecord*>(device->ditherRecord);
  // Without a usable dither cell a coloured brush also takes the plain path, where only colour 0
  // prints black.
  bool halftone = !IsBlackAndWhite(brush) && dither && dither->cellWidth && dither->cellHeight;
  // The pattern must end where both the brush and the dither cell end, or the repeats would show a
  // seam. A scaled width of 16 with a cell of 12 gives 48: three brushes, four cells.
  LONG width = halftone ? pdlLeastCommonMultiple(scaledWidth, dither->cellWidth) : scaledWidth;
  LONG height = halftone ? pdlLeastCommonMultiple(scaledHeight, dither->cellHeight) : scaledHeight;
  // The pattern header holds 16-bit sides.
  if (width <= 0 || height <= 0 || ULONG(width) > kLargestPatternSide ||
      ULONG(height) > kLargestPatternSide)
    return;
  ULONG rowBytes = (ULONG(width) + 7) / 8;
  auto* row = static_cast<BYTE*>(pdlAlloc(rowBytes));
  if (!row) return;
  pdlBeginPatternDownload(device, id, rowBytes * ULONG(height), ULONG(height), ULONG(width),
                          ULONG(cell[0]), ULONG(cell[1]));
  for (LONG r = 0; r < height; ++r) {
    memset(row, 0, rowBytes);
    for (LONG c = 0; c < width; ++c) {
      // The modulo repeats the brush across the larger pattern and the division undoes the
      // scaling: with scaledWidth 16 and a scale of 2, c = 19 becomes 3 and reads brush pixel 1.
      ULONG colour =
          pdlGetBrushPixel(brush, (c % scaledWidth) / cell[2], (r % scaledHeight) / cell[3], TRUE);
      bool black;
      if (halftone) {
        // The colour's darkness chooses a shade cell, and the pixel's place within that cell
        // decides whether it is black.
        const BYTE* shade = pdlGetShadeBits(device, pdlColorToDarkness(device, colour));
        LONG x = c % dither->cellWidth;
        const BYTE* shadeRow = shade + (r % dither->cellHeight) * dither->bytesPerRow;
        black = (shadeRow[x / 8] >> (7 - x % 8)) & 1;
      } else {
        black = colour == 0;
      }
      if (black) row[c / 8] |= BYTE(0x80 >> (c % 8));
    }
    pdlWriteBytes(device, LANG_PCL, row, rowBytes);
  }
  pdlFree(row);
  // The download has set another pattern id in the printer, so what was remembered of the shade
  // pattern no longer holds.
  pdlForgetShadePattern(device);
}

// Returns the id of a matching cached hatch without sending anything, or else downloads it into
// the next slot. The key is the hatch style with the first and last palette colours; a brush
// without a palette counts as black and white, as pdlGetBrushPixel reads it.
USHORT pdlGetHatchPatternId(PclPdev* device, const RealizedBrush* brush) {
  const ULONG* palette = PaletteOf(brush);
  HatchCacheEntry key = {
      brush->paletteCount ? palette[0] : 0,
      brush->paletteCount ? palette[brush->paletteCount - 1] : kWhite,
      brush->hatchStyle,
  };
  PclBrushState& state = device->brushes;
  for (int i = 0; i < kHatchCacheEntries; ++i) {
    const HatchCacheEntry& entry = state.hatches[i];
    if (entry.firstColour == key.firstColour && entry.lastColour == key.lastColour &&
        entry.hatchStyle == key.hatchStyle)
      return USHORT(kHatchPatternBase + i);
  }
  USHORT slot = state.nextHatchSlot;
  state.hatches[slot] = key;
  // Slots are reused in turn, 31 being followed by 0, so a new hatch overwrites the entry filled
  // longest ago and takes over its id.
  state.nextHatchSlot = USHORT((slot + 1) % kHatchCacheEntries);
  USHORT id = USHORT(kHatchPatternBase + slot);
  pdlDownloadBrushPattern(device, brush, id);
  return id;
}

// Sends the pattern on every call and looks in no cache. The caller chooses the id and has to
// remember which brush it holds.
USHORT pdlDownloadLargePattern(PclPdev* device, const RealizedBrush* brush, USHORT id) {
  pdlDownloadBrushPattern(device, brush, id);
  return id;
}
