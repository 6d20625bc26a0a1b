// Grey shades: a colour's darkness, its shade pattern, the pattern's download and selection, and
// the dither cell the engine asks for.
#include <cstring>

#include "pcl/drawing-private.h"
#include "pcl/pcl-private.h"

namespace {

// Turns a colour into a darkness by the device's grey weights, and the darkness into a stored
// pattern by the halftone record's level map. The PCL side downloads that pattern once and selects
// it by id; the engine's dither cell is filled from the same bits. The brush state remembers both
// the downloaded patterns and the selected shade, and a download can invalidate the latter.
constexpr BYTE kBlackest = 255;
// The engine's dither cells are whole multiples of 32 pixels a side.
constexpr ULONG kDitherCellStep = 32;

const DitherRecord* DitherOf(const PclPdev* device) {
  return static_cast<const DitherRecord*>(device->ditherRecord);
}

// A value of 33 becomes 64, while 32 stays 32.
ULONG RoundUpToCell(ULONG value) {
  return (value + kDitherCellStep - 1) / kDitherCellStep * kDitherCellStep;
}

void DownloadShadePattern(PclPdev* device, const DitherRecord* dither, BYTE pattern) {
  // The shades must reach the printer even when the job data is kept elsewhere.
  pdlSelectDataOp(device, TRUE);
  pdlBeginPatternDownload(device, pattern, dither->bytesPerPattern, dither->cellHeight,
                          dither->cellWidth, ULONG(device->resolutionX),
                          ULONG(device->resolutionY));
  pdlWriteBytes(device, LANG_PCL, dither->patterns + ULONG(pattern) * dither->bytesPerPattern,
                dither->bytesPerPattern);
  pdlSelectDataOp(device, FALSE);
}

}  // namespace

// Each weight takes one byte, in the order of the colour's channels, and the 128 rounds to
// nearest. With weights 77, 151 and 28, colour 0x0000FF gives light (255 * 77 + 128) >> 8 = 77 and
// darkness 178.
BYTE pdlColorToDarkness(PclPdev* device, ULONG colour) {
  ULONG weights = device->brushes.greyWeights;
  ULONG light = ((colour & 0xFF) * (weights & 0xFF) +
                 ((colour >> 8) & 0xFF) * ((weights >> 8) & 0xFF) +
                 ((colour >> 16) & 0xFF) * ((weights >> 16) & 0xFF) + 128) >>
                8;
  return BYTE(kBlackest - (light > kBlackest ? kBlackest : light));
}

const BYTE* pdlGetShadeBits(PclPdev* device, USHORT darkness) {
  const DitherRecord* dither = DitherOf(device);
  if (!dither) return nullptr;
  BYTE level = darkness > kBlackest ? kBlackest : BYTE(darkness);
  return dither->patterns + ULONG(dither->levelMap[level]) * dither->bytesPerPattern;
}

void pdlForgetShadePattern(PclPdev* device) {
  const DitherRecord* dither = DitherOf(device);
  USHORT shade = device->brushes.pclShade;
  // With 17 patterns, ids 1 to 15 are forgotten.
  if (dither && shade >= 1 && LONG(shade) <= dither->patternCount - 2)
    device->brushes.pclShade = kUnknownShade;
}

USHORT pdlEnsureShadePattern(PclPdev* device, BYTE darkness) {
  const DitherRecord* dither = DitherOf(device);
  // Without a halftone set a colour is black or white.
  if (!dither) return darkness >= 128 ? kShadeBlack : kShadeWhite;
  BYTE pattern = dither->levelMap[darkness];
  // Patterns are compared rather than levels, so a near-white darkness that shares level 0's
  // pattern becomes plain white without a download.
  if (pattern == dither->levelMap[0]) return kShadeWhite;
  if (pattern == dither->levelMap[kBlackest]) return kShadeBlack;
  BYTE& downloaded = device->brushes.downloadedShades[pattern];
  if (!downloaded) {
    DownloadShadePattern(device, dither, pattern);
    pdlForgetShadePattern(device);
    downloaded = 1;
  }
  return pattern;
}

void pdlSelectPclShade(PclPdev* device, ULONG colour) {
  // This has to come before the comparison below: a download in it may forget the remembered
  // shade, which makes the selection go out again.
  USHORT shade = pdlEnsureShadePattern(device, pdlColorToDarkness(device, colour));
  USHORT& selected = device->brushes.pclShade;
  if (shade == selected) return;
  selected = shade;
  if (shade == kShadeBlack)
    pdlWriteString(device, LANG_PCL, "\x1b*v0T");
  else if (shade == kShadeWhite)
    pdlWriteString(device, LANG_PCL, "\x1b*v1T");
  else
    pdlWriteFormat(device, LANG_PCL, "\x1b*c%dG\x1b*v4T", shade);
}

ULONG pdlDitherColor(CorePdev* core, ULONG mode, ULONG rgb, ULONG* cell) {
  if (!pdlIsValidPdev(core) || !cell) return DCR_DRIVER;
  PclPdev* device = AsPclPdev(core);
  const DitherRecord* dither = DitherOf(device);
  if (!dither || !dither->cellWidth || !dither->cellHeight) return DCR_DRIVER;
  const BYTE* shade = pdlGetShadeBits(device, pdlColorToDarkness(device, rgb));
  ULONG width = RoundUpToCell(dither->cellWidth);
  ULONG height = RoundUpToCell(dither->cellHeight);
  // The width is a multiple of 32, so a row is a whole number of bytes.
  ULONG rowBytes = width / 8;
  BYTE* bits = reinterpret_cast<BYTE*>(cell);
  // 1 marks a white pixel; black pixels are left as the engine gave them.
  for (ULONG y = 0; y < height; ++y) {
    const BYTE* shadeRow = shade + (y % dither->cellHeight) * dither->bytesPerRow;
    for (ULONG x = 0; x < width; ++x) {
      ULONG column = x % dither->cellWidth;
      // A set pattern bit is black, the reverse of the cell, and the leftmost pixel is the highest
      // bit. With a 16-pixel pattern, x = 21 tests bit 2 of pattern byte 0 and sets 0x04 in cell
      // byte 2.
      if (!((shadeRow[column / 8] >> (7 - column % 8)) & 1))
        bits[y * rowBytes + x / 8] |= BYTE(0x80 >> (x % 8));
    }
  }
  return DCR_DRIVER;
}
