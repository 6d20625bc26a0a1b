// The watermark renderer: its arithmetic, the corners of the text box, the drawing bracket's
// words, the box shown for small sizes and the three render methods drawn into a bitmap.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "watermark/model-data-private.h"
#include "watermark/render-private.h"
#include "watermark/tests/ink-canvas.h"

namespace {

TEST(WatermarkArithmetic, SinesOfTenthsOfADegree) {
  struct Case {
    LONG angle, sine;
  } cases[] = {{0, 0},        {450, 7071},   {900, 10000}, {1800, 0},   {2700, -10000},
               {3150, -7071}, {-450, -7071}, {3600, 0},    {520, 7880}, {-3600, 0}};
  for (const Case& c : cases) EXPECT_EQ(SineTenths(c.angle), c.sine) << c.angle;
  EXPECT_EQ(CosineTenths(0), 10000);
  EXPECT_EQ(CosineTenths(900), 0);
  EXPECT_EQ(CosineTenths(1800), -10000);
  EXPECT_EQ(CosineTenths(450), 7071);
}

TEST(WatermarkArithmetic, SquareRootsRoundToTheNearest) {
  struct Case {
    uint64_t value;
    ULONG root;
  } cases[] = {{0, 0},
               {2, 1},
               {3, 2},
               {8, 3},
               {9, 3},
               {uint64_t{1} << 32, 65536},
               {(uint64_t{1} << 40) + 12345, 1048576}};
  for (const Case& c : cases) EXPECT_EQ(IntegerSqrt(c.value), c.root) << c.value;
}

TEST(WatermarkArithmetic, DitherPatternOfAGrey) {
  // Colour 192,192,192 is grey 192: 48 of the 64 cells white.
  EXPECT_EQ(GreyLevelOf(RGB(192, 192, 192)), 192);
  EXPECT_EQ(GreyLevelOf(RGB(0, 0, 0)), 0);
  BYTE pattern[16];
  FillDitherPattern(GreyLevelOf(RGB(192, 192, 192)) >> 2, pattern);
  int white = 0;
  for (int row = 0; row < 8; ++row) {
    EXPECT_EQ(pattern[2 * row + 1], 0) << row;  // only the first byte of a row is used
    for (int bit = 0; bit < 8; ++bit) white += (pattern[2 * row] >> bit) & 1;
  }
  EXPECT_EQ(white, 48);
  EXPECT_EQ(pattern[6] & 0x10, 0x10);  // the first cell to turn white: row 3, column 3
  EXPECT_EQ(pattern[8] & 0x80, 0);     // the 49th: row 4, column 0
  FillDitherPattern(64, pattern);
  for (int row = 0; row < 8; ++row) EXPECT_EQ(pattern[2 * row], 0xFF);
  FillDitherPattern(0, pattern);
  for (BYTE byte : pattern) EXPECT_EQ(byte, 0);
}

TEST(WatermarkArithmetic, VectorsTurnCounterClockwiseOnAPageWhoseYRunsDown) {
  POINT turned = RotateVector(100, 0, 900);
  EXPECT_EQ(turned.x, 0);
  EXPECT_EQ(turned.y, -100);  // up the page
  turned = RotateVector(100, 0, 450);
  EXPECT_EQ(turned.x, 70);
  EXPECT_EQ(turned.y, -70);
}

class RendererBitmap : public watermark_tests::InkCanvas {
 protected:
  static WatermarkDrawRecord Record(LONG points, LONG angle) {
    WatermarkDrawRecord record{};
    memcpy(record.text, u"CONFIDENTIAL", sizeof u"CONFIDENTIAL");
    record.font.lfHeight = points;
    record.font.lfEscapement = record.font.lfOrientation = angle;
    record.font.lfWeight = FW_NORMAL;
    record.font.lfOutPrecision = OUT_TT_PRECIS;
    memcpy(record.font.lfFaceName, u"Arial", sizeof u"Arial");
    record.color = RGB(0, 0, 0);
    record.penWidth = 1;
    record.unitsPerInch = 300;
    record.drawMode = kDrawFilled;
    return record;
  }
};

TEST_F(RendererBitmap, CornerZeroAtZeroDegreesIsTheCentredBoxsTopLeft) {
  HFONT font = CreateFontW(-40, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, u"Arial");
  HGDIOBJ old = SelectObject(dc_, font);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc_, &metrics);
  WatermarkDrawRecord record = Record(30, 0);
  POINT corners[4];
  ComputeTextCorners(dc_, 300, 300, record, SIZE{1000, 800}, SIZE{200, 50}, 0, corners);
  LONG halfHeight = 25 - metrics.tmExternalLeading / 2;
  EXPECT_EQ(corners[0].x, 500 - 100);
  EXPECT_EQ(corners[0].y, 400 - halfHeight);
  EXPECT_EQ(corners[2].x, 500 + 100);
  EXPECT_EQ(corners[2].y, 400 + halfHeight);
  // An offset of 300 paper units at 300 per inch is one inch at the target's resolution.
  record.x = 300;
  record.y = -150;
  ComputeTextCorners(dc_, 300, 600, record, SIZE{1000, 800}, SIZE{200, 50}, 0, corners);
  EXPECT_EQ(corners[0].x, 500 + 600 - 100);
  EXPECT_EQ(corners[0].y, 400 - 300 - halfHeight);
  // At 90 degrees the box stands on end around the same centre.
  record.x = record.y = 0;
  ComputeTextCorners(dc_, 300, 300, record, SIZE{1000, 800}, SIZE{200, 50}, 90, corners);
  EXPECT_EQ(corners[0].x, 500 - halfHeight);
  EXPECT_EQ(corners[0].y, 400 + 100);
  SelectObject(dc_, old);
  DeleteObject(font);
}

TEST(WatermarkDrawOverride, TheFourDrawModesAndTheEnd) {
  WatermarkDrawRecord record{};
  record.penWidth = 7;
  struct Case {
    LONG drawMode;
    LONG words[3];
  } cases[] = {{kDrawFilled, {11, 0, 13}},
               {kDrawFilledTransparent, {11, 0, 9}},
               {kDrawOutline, {11, 7, 13}},
               {kDrawOutlineTransparent, {11, 7, 9}}};
  for (const Case& c : cases) {
    record.drawMode = c.drawMode;
    DrawOverrideWords words = RendererOverrideWords(11, &record);
    EXPECT_EQ(memcmp(words.words, c.words, sizeof c.words), 0) << c.drawMode;
    DrawOverrideWords end = RendererOverrideWords(0, &record);
    EXPECT_EQ(end.words[0] | end.words[1] | end.words[2], 0);
  }
}

TEST(WatermarkPageRotation, TurnedAndLandscapePages) {
  WatermarkDrawRecord record{};
  record.font.lfEscapement = record.font.lfOrientation = 450;
  record.x = 10;
  record.y = -20;
  SIZE area = {100, 200};
  // No page information: nothing changes.
  AdjustForPageRotation(nullptr, &record, &area);
  EXPECT_EQ(record.font.lfEscapement, 450);
  // A page turned by 180 degrees without a cell: the text turns and its offset is mirrored.
  WatermarkPageInfo turned{};
  turned.sRotationA = 180;
  AdjustForPageRotation(&turned, &record, &area);
  EXPECT_EQ(record.font.lfEscapement, 2250 - 3600);
  EXPECT_EQ(record.font.lfOrientation, 2250 - 3600);
  EXPECT_EQ(record.x, -10);
  EXPECT_EQ(record.y, 20);
  EXPECT_EQ(area.cx, 100);
  // A landscape cell turned by 90: the angles add rotation B, the area turns.
  WatermarkPageInfo landscape{};
  landscape.dwValid = 1;
  landscape.dwLandscape = 1;
  landscape.sRotationB = 90;
  landscape.dwPageExtent = 1000;
  record.font.lfEscapement = record.font.lfOrientation = 0;
  AdjustForPageRotation(&landscape, &record, &area);
  EXPECT_EQ(record.font.lfEscapement, 900);
  EXPECT_EQ(area.cx, 200);
  EXPECT_EQ(area.cy, 100);
  POINT points[2] = {{10, 20}, {300, 400}};
  RotatePagePoints(&landscape, points, 2);
  EXPECT_EQ(points[0].x, 20);
  EXPECT_EQ(points[0].y, 990);
  landscape.sRotationB = 270;
  RotatePagePoints(&landscape, points, 1);
  EXPECT_EQ(points[0].x, 10);
  EXPECT_EQ(points[0].y, 20);
  // Angles come below a full circle.
  LOGFONTW font{};
  font.lfEscapement = 3500;
  WatermarkPageInfo both{1, 1, 90, 270, 0, 0, 0, 0, 0};
  AddPageRotation(both, &font);
  EXPECT_EQ(font.lfEscapement, 3500);
}

TEST_F(RendererBitmap, SmallSizesAreShownAsAFilledBox) {
  auto inkOf = [&](LONG points) {
    Clear();
    WatermarkDrawRecord record = Record(points, 0);
    DrawWatermarkText(dc_, kWidth, kHeight, 300, 96, &record, false, nullptr, kRenderGlyphText);
    std::vector<bool> ink = Ink();
    int count = 0, left = kWidth, right = -1, top = kHeight, bottom = -1;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        if (ink[y * kWidth + x]) {
          ++count;
          left = std::min(left, x), right = std::max(right, x);
          top = std::min(top, y), bottom = std::max(bottom, y);
        }
    int box = count ? (right - left + 1) * (bottom - top + 1) : 1;
    return std::make_pair(count, double(count) / box);
  };
  auto [boxInk, boxFill] = inkOf(19);
  EXPECT_GT(boxInk, 0);
  EXPECT_GT(boxFill, 0.95);  // a solid box
  auto [textInk, textFill] = inkOf(20);
  EXPECT_GT(textInk, 0);
  EXPECT_LT(textFill, 0.6);  // letters
}

TEST_F(RendererBitmap, TheThreeMethodsInkNearlyTheSamePixels) {
  std::vector<std::vector<bool>> inks;
  for (LONG method : {kRenderGlyphText, kRenderGlyphOutlines, kRenderTextPath}) {
    Clear();
    WatermarkDrawRecord record = Record(48, 300);
    DrawWatermarkText(dc_, kWidth, kHeight, 300, 96, &record, false, nullptr, method);
    inks.push_back(Ink());
  }
  // The share of one ink's pixels that have ink of the other within 4 pixels: the methods place
  // each glyph by their own rounding of the advances.
  auto nearShare = [](const std::vector<bool>& from, const std::vector<bool>& to) {
    int near = 0, all = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        if (!from[y * kWidth + x]) continue;
        ++all;
        bool found = false;
        for (int dy = -4; dy <= 4 && !found; ++dy)
          for (int dx = -4; dx <= 4 && !found; ++dx) {
            int nx = x + dx, ny = y + dy;
            found = nx >= 0 && ny >= 0 && nx < kWidth && ny < kHeight && to[ny * kWidth + nx];
          }
        near += found;
      }
    return all ? double(near) / all : 0.0;
  };
  double textX, textY;
  double textCount = InkCentre(inks[0], &textX, &textY);
  ASSERT_GT(textCount, 1000);
  // Centred on the area's centre (the capitals' ink sits above the cell's centre).
  EXPECT_NEAR(textX, kWidth / 2.0, 12);
  EXPECT_NEAR(textY, kHeight / 2.0, 12);
  for (size_t method = 1; method < inks.size(); ++method) {
    double x, y;
    double count = InkCentre(inks[method], &x, &y);
    EXPECT_NEAR(count, textCount, textCount * 0.15) << method;
    EXPECT_NEAR(x, textX, 6) << method;
    EXPECT_NEAR(y, textY, 6) << method;
    EXPECT_GT(nearShare(inks[method], inks[0]), 0.9) << method;
    EXPECT_GT(nearShare(inks[0], inks[method]), 0.9) << method;
  }
}

}  // namespace
