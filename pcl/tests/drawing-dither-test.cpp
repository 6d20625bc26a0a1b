// Grey shades: darkness, the shade patterns downloaded once per document and selected only when
// they change, the shade forgotten by other downloads, and the dither cell of a colour.
#include <cstring>
#include <vector>

#include "pcl/drawing-private.h"
#include "pcl/tests/drawing-fixture.h"

using namespace drawing_tests;

namespace {

struct DarknessCase {
  ULONG colour;
  BYTE darkness;
};

// The weights add up to 256 and darkness is 255 less the weighted level. Pure green gives 255 x
// 151 / 256 = 150.4, so its darkness is 105.
TEST(Darkness, ComesFromTheModelsGreyWeights) {
  // Red 77, green 151, blue 28.
  const DarknessCase cases[] = {
      {0x000000, 255}, {0xFFFFFF, 0},   {0x0000FF, 178},
      {0x00FF00, 105}, {0xFF0000, 227}, {0x808080, 127},
  };
  DrawingDevice device;
  for (const DarknessCase& c : cases) {
    SCOPED_TRACE(c.colour);
    EXPECT_EQ(pdlColorToDarkness(device.get(), c.colour), c.darkness);
  }
}

// A darkness whose pattern is neither white nor black, and the pattern's index.
BYTE GreyOf(DrawingDevice& device, BYTE* pattern) {
  // `levelMap` turns a darkness into a pattern index, and neighbouring darknesses may share one,
  // so the search compares indexes with those of darkness 0 and 255.
  const DitherRecord* dither = device.Dither();
  for (int darkness = 1; darkness < 255; ++darkness) {
    BYTE level = dither->levelMap[darkness];
    if (level != dither->levelMap[0] && level != dither->levelMap[255]) {
      *pattern = level;
      return BYTE(darkness);
    }
  }
  // This records a failure without stopping the test. `*pattern` is left as it was, so callers set
  // it beforehand.
  ADD_FAILURE() << "no grey in the set";
  return 0;
}

// The bytes expected for one shade's download: command, header, then the pattern cut from the
// device's own halftone set. The count in the command includes the 12 header bytes.
std::string ShadeDownload(DrawingDevice& device, BYTE pattern, int dpi) {
  const DitherRecord* dither = device.Dither();
  std::string bytes = "\x1b*c" + std::to_string(pattern) + "g" +
                      std::to_string(dither->bytesPerPattern + 12) + "W" +
                      PatternHeader(dither->cellHeight, dither->cellWidth, dpi, dpi);
  // Appended with an explicit length, because a pattern may contain zero bytes.
  bytes.append(reinterpret_cast<const char*>(dither->patterns) +
                   size_t(pattern) * dither->bytesPerPattern,
               dither->bytesPerPattern);
  return bytes;
}

// White and black come back as their own constants and need no pattern. The grey is asked for
// twice, and a single download in the output shows that the second request found it already there.
TEST(ShadePattern, WhiteAndBlackAreSolidAndGreysAreDownloadedOnce) {
  for (LONG row : {0, 1}) {
    SCOPED_TRACE(row);
    DrawingDevice device;
    device.UseSettings(row, 1);
    EXPECT_EQ(pdlEnsureShadePattern(device.get(), 0), kShadeWhite);
    EXPECT_EQ(pdlEnsureShadePattern(device.get(), 255), kShadeBlack);
    EXPECT_EQ(device.Take(), "");
    BYTE pattern = 0;
    BYTE grey = GreyOf(device, &pattern);
    EXPECT_EQ(pdlEnsureShadePattern(device.get(), grey), pattern);
    EXPECT_EQ(pdlEnsureShadePattern(device.get(), grey), pattern);
    EXPECT_EQ(device.Take(), ShadeDownload(device, pattern, row ? 600 : 300));
  }
}

// With no set to take patterns from, darkness is cut in the middle: 127 turns white and 128 black,
// and nothing is downloaded.
TEST(ShadePattern, WithoutAHalftoneSetColoursAreBlackOrWhite) {
  DrawingDevice device;
  device->ditherRecord = nullptr;
  EXPECT_EQ(pdlEnsureShadePattern(device.get(), 127), kShadeWhite);
  EXPECT_EQ(pdlEnsureShadePattern(device.get(), 128), kShadeBlack);
  EXPECT_EQ(device.Take(), "");
}

// Black and white have their own selection commands. A grey needs its pattern downloaded, its id
// set and then `*v4T`, in that order.
TEST(PclShade, IsSelectedOnlyWhenItChanges) {
  DrawingDevice device;
  device.UseSettings(1, 1);
  pdlSelectPclShade(device.get(), 0x000000);
  pdlSelectPclShade(device.get(), 0x000000);
  EXPECT_EQ(device.Take(), "\x1b*v0T");
  pdlSelectPclShade(device.get(), 0xFFFFFF);
  EXPECT_EQ(device.Take(), "\x1b*v1T");
  BYTE pattern = 0;
  BYTE grey = GreyOf(device, &pattern);
  // A neutral grey's darkness is 255 less its level.
  ULONG greyColour = ULONG(255 - grey) * 0x010101;
  // Confirms the inverse used above, as 0x808080 gives 255 - 128 = 127; otherwise the expected
  // pattern would belong to another shade.
  ASSERT_EQ(pdlColorToDarkness(device.get(), greyColour), grey);
  pdlSelectPclShade(device.get(), greyColour);
  pdlSelectPclShade(device.get(), greyColour);
  EXPECT_EQ(device.Take(),
            ShadeDownload(device, pattern, 600) + "\x1b*c" + std::to_string(pattern) + "G\x1b*v4T");
}

TEST(PclShade, AnotherDownloadForgetsASelectedPatternButNotBlackOrWhite) {
  DrawingDevice device;
  device.UseSettings(1, 1);
  const DitherRecord* dither = device.Dither();
  // Two greys of different patterns.
  BYTE first = 0, second = 0;
  int secondDarkness = 0;
  for (int darkness = 1; darkness < 255; ++darkness) {
    BYTE level = dither->levelMap[darkness];
    if (level == dither->levelMap[0] || level == dither->levelMap[255]) continue;
    // Index 0 stands for "not found yet", which is why the assertion after the loop wants both
    // indexes to be non-zero.
    if (!first) {
      first = level;
    } else if (level != first) {
      second = level, secondDarkness = darkness;
      break;
    }
  }
  ASSERT_TRUE(first && second);
  // Marks the first grey as selected without sending anything, so the download of the second is
  // what changes the state.
  device->brushes.pclShade = first;
  pdlEnsureShadePattern(device.get(), BYTE(secondDarkness));
  EXPECT_EQ(device->brushes.pclShade, kUnknownShade);
  for (USHORT solid : {kShadeBlack, kShadeWhite}) {
    device->brushes.pclShade = solid;
    // The second grey is already marked as downloaded. Clearing the mark forces a real download;
    // otherwise nothing would be sent and the check would pass without testing anything.
    device->brushes.downloadedShades[second] = 0;
    pdlEnsureShadePattern(device.get(), BYTE(secondDarkness));
    EXPECT_EQ(device->brushes.pclShade, solid);
  }
}

// A set bit is black in a shade but white in the cell, hence the inversion. The 8-pixel row is one
// byte, repeated four times across, and the rows repeat through `y % 8`.
TEST(DitherColor, SetsTheWhitePixelsOfTheCellTiledTo32) {
  DrawingDevice device;
  device.UseSettings(0, 0);  // the 8 x 8 set
  const DitherRecord* dither = device.Dither();
  ASSERT_EQ(dither->cellWidth, 8);
  for (ULONG colour : {0x000000u, 0xFFFFFFu, 0x808080u, 0x4080C0u}) {
    SCOPED_TRACE(colour);
    // Starting from zeros, any bit set afterwards comes from the call.
    std::vector<BYTE> cell(32 * 4, 0);
    EXPECT_EQ(pdlDitherColor(device.pdev(), 0, colour, reinterpret_cast<ULONG*>(cell.data())),
              ULONG(DCR_DRIVER));
    const BYTE* shade = pdlGetShadeBits(device.get(), pdlColorToDarkness(device.get(), colour));
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 4; ++x) EXPECT_EQ(cell[y * 4 + x], BYTE(~shade[y % 8])) << y << "," << x;
  }
  // Black pixels keep what the buffer held.
  std::vector<BYTE> cell(32 * 4, 0x5A);
  // Black has no white pixels to set, so the 0x5A filling must survive whole; a plain copy of the
  // cell would wipe it.
  pdlDitherColor(device.pdev(), 0, 0x000000, reinterpret_cast<ULONG*>(cell.data()));
  EXPECT_EQ(cell, std::vector<BYTE>(32 * 4, 0x5A));
}

TEST(DitherColor, AnInvalidDeviceOrNoBufferWritesNothing) {
  DrawingDevice device;
  device.UseSettings(0, 0);
  std::vector<BYTE> cell(32 * 4, 0);
  // A wrong guard value makes the device invalid. White is asked for because it would set all the
  // bits if the check let it through. The return value is the same either way, so the buffer is
  // what tells.
  device->endGuard = 0;
  EXPECT_EQ(pdlDitherColor(device.pdev(), 0, 0xFFFFFF, reinterpret_cast<ULONG*>(cell.data())),
            ULONG(DCR_DRIVER));
  EXPECT_EQ(cell, std::vector<BYTE>(32 * 4, 0));
  // The guard is put back so that the missing buffer is the sole reason to write nothing.
  device->endGuard = kCorePdevSignature;
  EXPECT_EQ(pdlDitherColor(device.pdev(), 0, 0xFFFFFF, nullptr), ULONG(DCR_DRIVER));
}

}  // namespace
