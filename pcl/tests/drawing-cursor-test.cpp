// The PCL cursor, print direction, foreground colour and rectangle fill: the commands each sends
// and the caches that keep them from being sent twice.
#include <platform/engine-objects.h>

#include "pcl/drawing-private.h"
#include "pcl/tests/drawing-fixture.h"

using namespace drawing_tests;

namespace {

// Everything but the colour is zero, so a fill can go by `iSolidColor` alone.
BRUSHOBJ Solid(ULONG colour) {
  BRUSHOBJ brush = {};
  brush.iSolidColor = colour;
  return brush;
}

struct MoveCase {
  ULONG kind;
  LONG x;
  LONG y;
  const char* sent;
};

// An absolute move sends both axes even at 0, while a relative one leaves out an axis that doesn't
// change and writes the plus sign, which is what tells the printer it is relative. A kind that is
// neither sends nothing.
TEST(CursorMove, EachKindAndSignHasItsForm) {
  const MoveCase cases[] = {
      {kMoveAbsolute, 0, 0, "\x1b*p0x0Y"},
      {kMoveAbsolute, 120, 4800, "\x1b*p120x4800Y"},
      {kMoveRelative, 0, 0, ""},
      {kMoveRelative, -5, 0, "\x1b*p-5X"},
      {kMoveRelative, 0, 7, "\x1b*p+7Y"},
      {kMoveRelative, 3, -4, "\x1b*p+3x-4Y"},
      {3, 10, 10, ""},
  };
  for (const MoveCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + ": " + std::to_string(c.x) + "," + std::to_string(c.y));
    DrawingDevice device;
    pdlMoveCursor(device.get(), c.kind, c.x, c.y);
    EXPECT_EQ(device.Take(), c.sent);
    // The plain move doesn't record where it went; the position is still the unknown -1. Keeping
    // track is left to `pdlPositionCursor`.
    EXPECT_EQ(device->cursor.position.x, -1);
  }
}

// With x at 300 dpi and y at 600, x is multiplied by 600 / 300, so 10 becomes 20 while y stays 10.
TEST(CursorMove, UnequalResolutionsScaleToTheLargerGrid) {
  DrawingDevice device;
  device->resolutionX = 300;
  pdlMoveCursor(device.get(), kMoveAbsolute, 10, 10);
  EXPECT_EQ(device.Take(), "\x1b*p20x10Y");
}

// `from` is the position the device believes in before the call, in page coordinates, and (-1, -1)
// means unknown.
struct PositionCase {
  const char* name;
  USHORT direction;
  POINTL from;
  POINTL to;
  BOOL force;
  const char* sent;
};

TEST(CursorPosition, MovesRelativeWhereItCanAndAbsoluteWhereItMust) {
  // A change on one axis goes as a relative move turned into the print direction: 10 to the right
  // on the page is +Y at 90 degrees, -X at 180 and -Y at 270. A change on both axes needs an
  // absolute move, for which a rotated direction is set to 0 and put back afterwards. Forcing
  // makes the move absolute when unrotated, but leaves a rotated one-axis move relative.
  const PositionCase cases[] = {
      {"same place", 0, {50, 50}, {50, 50}, FALSE, ""},
      {"same place forced", 0, {50, 50}, {50, 50}, TRUE, "\x1b*p50x50Y"},
      {"x only", 0, {50, 50}, {45, 50}, FALSE, "\x1b*p-5X"},
      {"y only", 0, {50, 50}, {50, 57}, FALSE, "\x1b*p+7Y"},
      {"both", 0, {50, 50}, {60, 70}, FALSE, "\x1b*p60x70Y"},
      {"rotated 90", 90, {50, 50}, {60, 50}, FALSE, "\x1b*p+10Y"},
      {"rotated 180", 180, {50, 50}, {60, 50}, FALSE, "\x1b*p-10X"},
      {"rotated 270", 270, {50, 50}, {60, 50}, FALSE, "\x1b*p-10Y"},
      {"forced but rotated", 90, {50, 50}, {60, 50}, TRUE, "\x1b*p+10Y"},
      {"both rotated", 90, {50, 50}, {60, 70}, FALSE, "\x1b&a0P\x1b*p60x70Y\x1b&a90P"},
      // From an unknown position only an absolute move lands, even on the line x = -1.
      {"unknown", 0, {-1, -1}, {-1, 40}, FALSE, "\x1b*p-1x40Y"},
      {"unknown rotated", 180, {-1, -1}, {30, -1}, FALSE, "\x1b&a0P\x1b*p30x-1Y\x1b&a180P"},
  };
  for (const PositionCase& c : cases) {
    SCOPED_TRACE(c.name);
    DrawingDevice device;
    // Set directly, so that no direction command shows up in the output.
    device->cursor.printDirection = c.direction;
    device->cursor.position = c.from;
    pdlPositionCursor(device.get(), &c.to, kMoveRelative, c.force);
    EXPECT_EQ(device.Take(), c.sent);
    // The target is recorded in page coordinates, unrotated, even when nothing had to be sent.
    EXPECT_EQ(device->cursor.position.x, c.to.x);
    EXPECT_EQ(device->cursor.position.y, c.to.y);
    EXPECT_EQ(device->cursor.printDirection, c.direction);
  }
}

// The kind doesn't choose the form of the move here: `kMoveRelative` lets the function pick one,
// while `kMoveAbsolute` does nothing, even when forced, and leaves the position unknown.
TEST(CursorPosition, OnlyKindTwoMovesTheCursor) {
  DrawingDevice device;
  POINTL target = {10, 10};
  pdlPositionCursor(device.get(), &target, kMoveAbsolute, TRUE);
  EXPECT_EQ(device.Take(), "");
  EXPECT_EQ(device->cursor.position.x, -1);
}

TEST(CursorPosition, TheFirstPositionOfAPageIsAbsolute) {
  DrawingDevice device;
  POINTL target = {10, 10};
  pdlPositionCursor(device.get(), &target, kMoveRelative, FALSE);
  // The reset makes the position unknown. Without it the second call would find the cursor already
  // in place and send nothing.
  pdlResetCursorState(device.get());
  pdlPositionCursor(device.get(), &target, kMoveRelative, FALSE);
  EXPECT_EQ(device.Take(), "\x1b*p10x10Y\x1b*p10x10Y");
}

// Noting records a position without sending it. The kind picks the record: `kMoveRelative` the PCL
// cursor, `kMoveAbsolute` the HP-GL/2 pen.
TEST(CursorPosition, NotedPositionsGoToTheCursorOrThePen) {
  DrawingDevice device;
  POINTL cursor = {5, 6};
  POINTL pen = {7, 8};
  pdlNoteCursorPosition(device.get(), &cursor, kMoveRelative);
  pdlNoteCursorPosition(device.get(), &pen, kMoveAbsolute);
  EXPECT_EQ(device.Take(), "");
  EXPECT_EQ(device->cursor.position.y, 6);
  EXPECT_EQ(device->hpgl.penPosition.y, 8);
}

// The direction starts as 0, so the first call already matches it and sends nothing.
TEST(PrintDirection, IsSentOnlyWhenItChanges) {
  DrawingDevice device;
  pdlSetPrintDirection(device.get(), 0);
  pdlSetPrintDirection(device.get(), 270);
  pdlSetPrintDirection(device.get(), 270);
  EXPECT_EQ(device.Take(), "\x1b&a270P");
}

// The low byte is red: 0x10, 0x20 and 0x30 become 16, 32 and 48. The colour is loaded into palette
// entry 1, selected with `*v1S`, and then the entry is set back to black. Passing FALSE leaves out
// the select, as the last call shows.
TEST(ForegroundColour, IsLoadedSelectedAndTheEntryRestored) {
  DrawingDevice device;
  pdlSetForegroundColour(device.get(), 0x00302010, TRUE);
  EXPECT_EQ(device.Take(), "\x1b*v16a32b48c1I\x1b*v1S\x1b*v0a0b0c1I");
  pdlSetForegroundColour(device.get(), 0x00302010, TRUE);
  EXPECT_EQ(device.Take(), "");
  pdlSetForegroundColour(device.get(), 0x00FFFFFF, FALSE);
  EXPECT_EQ(device.Take(), "\x1b*v255a255b255c1I\x1b*v0a0b0c1I");
}

TEST(ForegroundColour, GoesAgainAfterHpgl) {
  DrawingDevice device;
  pdlSetForegroundColour(device.get(), 0, TRUE);
  pdlSetLanguage(device.get(), LANG_HPGL2);
  // Drops the switch to HP-GL/2, so that the expected bytes begin with the return to PCL.
  device.Take();
  pdlSetForegroundColour(device.get(), 0, TRUE);
  EXPECT_EQ(device.Take(), "\x1b%0A\x1b*v0a0b0c1I\x1b*v1S\x1b*v0a0b0c1I");
  EXPECT_EQ(device->printerState.rgbForeground, 0u);
  // The cache holding the colour outside PCL: sent again, and still held afterwards.
  device->pdev.languageMode = LANG_PCL_FROM_PEN;
  pdlSetForegroundColour(device.get(), 0, FALSE);
  // The two equal sequences are the load and the restore of entry 1; they look alike because the
  // colour itself is black. No language switch comes before them.
  EXPECT_EQ(device.Take(), "\x1b*v0a0b0c1I\x1b*v0a0b0c1I");
  EXPECT_EQ(device->printerState.rgbForeground, 0u);
}

// The rectangle goes as a size from the cursor, 110 - 10 by 70 - 20, so the cursor has to be
// placed first.
TEST(FillRectangle, PrintsAPclRectangleInTheBrushColour) {
  DrawingDevice device;
  BRUSHOBJ brush = Solid(0x000000FF);
  RECTL rectangle = {10, 20, 110, 70};
  pdlFillRectangle(device.get(), &rectangle, &brush, nullptr, 0);
  EXPECT_EQ(device.Take(),
            "\x1b*l240O\x1b*p10x20Y\x1b*v255a0b0c1I\x1b*v1S\x1b*v0a0b0c1I\x1b*c100a50b0P");
  // The fill ended its operation: the next one sets its own logical operation.
  EXPECT_FALSE(device->hpgl.mergeControlDone);
}

TEST(FillRectangle, AColourThatIsNotSolidFillsBlack) {
  DrawingDevice device;
  BRUSHOBJ brush = Solid(kNotSolidColour);
  // The cursor is already at the corner, yet the expected output moves it there: the fill forces
  // its position.
  device->cursor.position = {10, 20};
  // A foreground other than black makes the fill load black instead of finding it already set.
  device->printerState.rgbForeground = 0x123456;
  RECTL rectangle = {10, 20, 12, 21};
  pdlFillRectangle(device.get(), &rectangle, &brush, nullptr, 0);
  EXPECT_EQ(device.Take(),
            "\x1b*l240O\x1b*p10x20Y\x1b*v0a0b0c1I\x1b*v1S\x1b*v0a0b0c1I\x1b*c2a1b0P");
}

// Left equals right, so the width is 0. The logical operation still goes out first, but no cursor
// move or colour follows it.
TEST(FillRectangle, AnEmptyRectangleFillsNothing) {
  DrawingDevice device;
  BRUSHOBJ brush = Solid(0);
  RECTL rectangle = {10, 20, 10, 70};
  pdlFillRectangle(device.get(), &rectangle, &brush, nullptr, 0);
  EXPECT_EQ(device.Take(), "\x1b*l240O");
}

// The two bytes are the corner in PE form: 10 and 20 are doubled and added to 191, giving 0xD3 and
// 0xE7. `RR` then takes the size, 100 by 50, relative to the pen.
TEST(FillRectangle, WithAClipOrInHpglTheVectorFillDoesIt) {
  RECTL rectangle = {10, 20, 110, 70};
  BRUSHOBJ brush = Solid(0);
  {
    DrawingDevice device;
    // The clip is built from the very rectangle being filled, and the fill still goes the vector
    // way.
    platform::engine::ClipObject clip(rectangle);
    pdlFillRectangle(device.get(), &rectangle, &brush, clip.Get(), 0);
    EXPECT_EQ(device.Take(),
              "\x1b*l240O\x1b*l1R\x1b%0BPE=<" + Bytes({0xD3, 0xE7}) + ";FT1IWRR100,50");
  }
  {
    DrawingDevice device;
    // Already in HP-GL/2, the operation and the pixel placement go as `MC` and `PP`, and no
    // language switch is needed.
    device->pdev.languageMode = LANG_HPGL2;
    pdlFillRectangle(device.get(), &rectangle, &brush, nullptr, 0);
    EXPECT_EQ(device.Take(), "MC1,240PP1PE=<" + Bytes({0xD3, 0xE7}) + ";FT1IWRR100,50");
  }
}

}  // namespace
