// ExtTextOutW and TextOutW on memory DCs over 24-bit and 1-bit DIB sections: glyphs where the
// metrics put them for each alignment, the current position of TA_UPDATECP, lpDx, the opaque
// box and background mode, clipping, and underlines.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

// The ink of a canvas: the box of pixels that are not the background.
struct Ink {
  LONG left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;  // right and bottom inclusive
  bool Any() const { return right >= 0; }
};

class TextCanvas : public ::testing::TestWithParam<int> {
 protected:
  static constexpr int kWidth = 400, kHeight = 200;
  void SetUp() override {
    bitCount = GetParam();
    std::vector<BYTE> info(sizeof(BITMAPINFOHEADER) + 2 * sizeof(RGBQUAD));
    auto* header = reinterpret_cast<BITMAPINFO*>(info.data());
    header->bmiHeader = BITMAPINFOHEADER{
        sizeof(BITMAPINFOHEADER), kWidth, -kHeight, 1, WORD(bitCount), BI_RGB, 0, 0, 0, 0, 0};
    header->bmiColors[0] = RGBQUAD{0, 0, 0, 0};
    header->bmiColors[1] = RGBQUAD{255, 255, 255, 0};
    bitmap = CreateDIBSection(nullptr, header, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits),
                              nullptr, 0);
    ASSERT_NE(bitmap, nullptr);
    dc = CreateCompatibleDC(nullptr);
    original = SelectObject(dc, bitmap);
    PatBlt(dc, 0, 0, kWidth, kHeight, WHITENESS);
    font = CreateFontW(-40, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, u"Arial");
    originalFont = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    GetTextMetricsW(dc, &metrics);
  }
  void TearDown() override {
    SelectObject(dc, originalFont);
    DeleteObject(font);
    SelectObject(dc, original);
    DeleteDC(dc);
    DeleteObject(bitmap);
  }
  COLORREF Pixel(int x, int y) const { return GetPixel(dc, x, y); }
  // The box of pixels of a colour (the default: anything but white).
  Ink InkOf(COLORREF color = CLR_INVALID) const {
    Ink ink;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        COLORREF pixel = Pixel(x, y);
        if (color == CLR_INVALID ? pixel == RGB(255, 255, 255) : pixel != color) continue;
        ink.left = std::min<LONG>(ink.left, x);
        ink.right = std::max<LONG>(ink.right, x);
        ink.top = std::min<LONG>(ink.top, y);
        ink.bottom = std::max<LONG>(ink.bottom, y);
      }
    return ink;
  }
  void Clear() { PatBlt(dc, 0, 0, kWidth, kHeight, WHITENESS); }
  int bitCount = 0;
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HFONT font = nullptr;
  HGDIOBJ original = nullptr, originalFont = nullptr;
  BYTE* bits = nullptr;
  TEXTMETRICW metrics{};
};

TEST_P(TextCanvas, GlyphsSitOnTheBaselineTheAlignmentGives) {
  // 'I' stands on the baseline and reaches up to the capital height.
  struct AlignCase {
    const char* what;
    UINT align;
    LONG baseline;  // for y = 100
  };
  const AlignCase cases[] = {
      {"top", TA_TOP, 100 + 0},
      {"baseline", TA_BASELINE, 100},
      {"bottom", TA_BOTTOM, 100},
  };
  for (const AlignCase& test : cases) {
    Clear();
    SetTextAlign(dc, TA_LEFT | test.align);
    ASSERT_TRUE(TextOutW(dc, 50, 100, u"I", 1)) << test.what;
    Ink ink = InkOf();
    ASSERT_TRUE(ink.Any()) << test.what;
    LONG baseline = test.align == TA_TOP      ? 100 + metrics.tmAscent
                    : test.align == TA_BOTTOM ? 100 - metrics.tmDescent
                                              : 100;
    EXPECT_NEAR(ink.bottom, baseline - 1, 1) << test.what;
    EXPECT_GE(ink.left, 50) << test.what;
    EXPECT_LT(ink.left, 50 + 10) << test.what;
  }
}

TEST_P(TextCanvas, RightAndCenterAlignmentMeasureTheString) {
  SIZE extent{};
  ASSERT_TRUE(GetTextExtentPoint32W(dc, u"HH", 2, &extent));
  SetTextAlign(dc, TA_RIGHT | TA_BASELINE);
  TextOutW(dc, 300, 100, u"HH", 2);
  Ink right = InkOf();
  EXPECT_LE(right.right, 300);
  EXPECT_GE(right.right, 300 - 8);
  Clear();
  SetTextAlign(dc, TA_CENTER | TA_BASELINE);
  TextOutW(dc, 200, 100, u"HH", 2);
  Ink center = InkOf();
  EXPECT_NEAR((center.left + center.right) / 2.0, 200, 3);
  EXPECT_NEAR(center.right - center.left, right.right - right.left, 1);
}

TEST_P(TextCanvas, UpdateCpAdvancesTheCurrentPosition) {
  SetTextAlign(dc, TA_UPDATECP | TA_BASELINE);
  MoveToEx(dc, 20, 100, nullptr);
  SIZE extent{};
  GetTextExtentPoint32W(dc, u"Hi", 2, &extent);
  ASSERT_TRUE(TextOutW(dc, 999, 999, u"Hi", 2));  // x and y are not used
  POINT position{};
  GetCurrentPositionEx(dc, &position);
  EXPECT_NEAR(position.x, 20 + extent.cx, 1);
  EXPECT_EQ(position.y, 100);
  Ink first = InkOf();
  EXPECT_GE(first.left, 20);
  EXPECT_LT(first.bottom, 100);
  // The next string continues where the first ended; TA_RIGHT goes back.
  TextOutW(dc, 0, 0, u"Hi", 2);
  GetCurrentPositionEx(dc, &position);
  EXPECT_NEAR(position.x, 20 + 2 * extent.cx, 2);
  SetTextAlign(dc, TA_UPDATECP | TA_RIGHT | TA_BASELINE);
  TextOutW(dc, 0, 0, u"Hi", 2);
  GetCurrentPositionEx(dc, &position);
  EXPECT_NEAR(position.x, 20 + extent.cx, 2);
}

TEST_P(TextCanvas, DxPlacesEachGlyph) {
  SetTextAlign(dc, TA_BASELINE);
  const INT dx[] = {100, 0};
  ASSERT_TRUE(ExtTextOutW(dc, 10, 100, 0, nullptr, u"II", 2, dx));
  // Two strokes, the second a hundred pixels after the first.
  int firstColumn = -1, secondColumn = -1;
  for (int x = 0; x < kWidth; ++x) {
    bool inked = false;
    for (int y = 0; y < kHeight && !inked; ++y) inked = Pixel(x, y) != RGB(255, 255, 255);
    if (inked && firstColumn < 0) firstColumn = x;
    if (inked && x > firstColumn + 50 && secondColumn < 0) secondColumn = x;
  }
  ASSERT_GE(firstColumn, 0);
  ASSERT_GE(secondColumn, 0);
  EXPECT_EQ(secondColumn - firstColumn, 100);
}

TEST_P(TextCanvas, OpaqueBoxAndBackgroundMode) {
  SetBkColor(dc, RGB(0, 0, 0));
  SetTextColor(dc, RGB(255, 255, 255));
  RECT box{10, 10, 120, 60};
  ASSERT_TRUE(ExtTextOutW(dc, 10, 10, ETO_OPAQUE, &box, u"", 0, nullptr));
  Ink black = InkOf(RGB(0, 0, 0));
  EXPECT_EQ(black.left, 10);
  EXPECT_EQ(black.top, 10);
  EXPECT_EQ(black.right, 119);
  EXPECT_EQ(black.bottom, 59);
  // An opaque background fills the text's cell.
  Clear();
  SetBkMode(dc, OPAQUE);
  SIZE extent{};
  GetTextExtentPoint32W(dc, u"ab", 2, &extent);
  TextOutW(dc, 30, 40, u"ab", 2);
  Ink cell = InkOf(RGB(0, 0, 0));
  EXPECT_EQ(cell.left, 30);
  EXPECT_EQ(cell.top, 40);
  EXPECT_NEAR(cell.right, 30 + extent.cx - 1, 1);
  EXPECT_NEAR(cell.bottom, 40 + metrics.tmHeight - 1, 1);
}

TEST_P(TextCanvas, ClippedToTheRectangle) {
  SetTextAlign(dc, TA_BASELINE);
  RECT clip{0, 0, 60, 90};
  ASSERT_TRUE(ExtTextOutW(dc, 40, 100, ETO_CLIPPED, &clip, u"HHHH", 4, nullptr));
  Ink ink = InkOf();
  ASSERT_TRUE(ink.Any());
  EXPECT_LE(ink.right, 59);
  EXPECT_LE(ink.bottom, 89);
  // The DC's clip region clips as well.
  Clear();
  IntersectClipRect(dc, 0, 0, 50, kHeight);
  TextOutW(dc, 40, 100, u"HHHH", 4);
  SelectClipRgn(dc, nullptr);  // GetPixel sees nothing outside the clip
  Ink clipped = InkOf();
  ASSERT_TRUE(clipped.Any());
  EXPECT_LE(clipped.right, 49);
}

TEST_P(TextCanvas, UnderlineRunsUnderTheString) {
  HFONT underlined =
      CreateFontW(-40, 0, 0, 0, FW_NORMAL, 0, TRUE, 0, ANSI_CHARSET, 0, 0, 0, 0, u"Arial");
  SelectObject(dc, underlined);
  SetTextAlign(dc, TA_BASELINE);
  SIZE extent{};
  GetTextExtentPoint32W(dc, u"n n", 3, &extent);
  ASSERT_TRUE(TextOutW(dc, 20, 100, u"n n", 3));
  // Below the baseline the underline covers the whole advance, the space included.
  Ink below{};
  for (int y = 101; y < 100 + metrics.tmDescent; ++y) {
    int inked = 0;
    for (int x = 0; x < kWidth; ++x) inked += Pixel(x, y) != RGB(255, 255, 255);
    if (inked) {
      EXPECT_NEAR(inked, extent.cx, 1);
      below.bottom = y;
    }
  }
  EXPECT_GE(below.bottom, 101);
  SelectObject(dc, font);
  DeleteObject(underlined);
}

// Underline of text going up the page: a bar along the baseline, on the descent's side.
TEST_P(TextCanvas, UnderlineOfRotatedTextRunsAlongItsBaseline) {
  HFONT upward =
      CreateFontW(-40, 0, 900, 900, FW_NORMAL, 0, TRUE, 0, ANSI_CHARSET, 0, 0, 0, 0, u"Arial");
  SelectObject(dc, upward);
  SetTextAlign(dc, TA_BASELINE);
  SIZE extent{};
  GetTextExtentPoint32W(dc, u"n n", 3, &extent);
  ASSERT_TRUE(TextOutW(dc, 100, 180, u"n n", 3));
  // Right of the baseline (the descent's side) the bar covers the whole advance upwards.
  int columns = 0;
  for (int x = 101; x < 100 + metrics.tmDescent; ++x) {
    int inked = 0, top = kHeight, bottom = -1;
    for (int y = 0; y < kHeight; ++y)
      if (Pixel(x, y) != RGB(255, 255, 255)) {
        ++inked;
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    if (!inked) continue;
    ++columns;
    EXPECT_NEAR(inked, extent.cx, 1) << x;
    EXPECT_NEAR(bottom, 179, 1) << x;
    EXPECT_NEAR(top, 180 - extent.cx, 1) << x;
  }
  EXPECT_GE(columns, 1);
  SelectObject(dc, font);
  DeleteObject(upward);
}

// Text in an open path draws nothing and adds its glyphs' outlines; filled, the path covers
// what the text draws.
TEST_P(TextCanvas, TextInAPathAddsTheGlyphOutlines) {
  SetTextAlign(dc, TA_BASELINE);
  ASSERT_TRUE(TextOutW(dc, 20, 100, u"HO", 2));
  Ink drawn = InkOf();
  ASSERT_TRUE(drawn.Any());
  Clear();

  ASSERT_TRUE(BeginPath(dc));
  ASSERT_TRUE(TextOutW(dc, 20, 100, u"HO", 2));
  EXPECT_FALSE(InkOf().Any());
  ASSERT_TRUE(EndPath(dc));
  int count = GetPath(dc, nullptr, nullptr, 0);
  ASSERT_GT(count, 0);
  std::vector<POINT> points(static_cast<size_t>(count));
  std::vector<BYTE> types(static_cast<size_t>(count));
  ASSERT_EQ(GetPath(dc, points.data(), types.data(), count), count);
  int figures = 0, closed = 0, curves = 0;
  for (BYTE type : types) {
    figures += type == PT_MOVETO;
    closed += (type & PT_CLOSEFIGURE) != 0;
    curves += (type & ~PT_CLOSEFIGURE) == PT_BEZIERTO;
  }
  EXPECT_EQ(figures, 3);  // H's outline and O's two contours
  EXPECT_EQ(closed, figures);
  EXPECT_GT(curves, 0);  // O is curved
  EXPECT_EQ(types[0], PT_MOVETO);

  HRGN region = PathToRegion(dc);
  ASSERT_NE(region, nullptr);
  RECT box{};
  GetRgnBox(region, &box);
  EXPECT_NEAR(box.left, drawn.left, 1);
  EXPECT_NEAR(box.top, drawn.top, 1);
  EXPECT_NEAR(box.right - 1, drawn.right, 1);
  EXPECT_NEAR(box.bottom - 1, drawn.bottom, 1);
  DeleteObject(region);

  // Filled, the outlines paint where the glyphs were drawn.
  ASSERT_TRUE(BeginPath(dc));
  ASSERT_TRUE(TextOutW(dc, 20, 100, u"HO", 2));
  ASSERT_TRUE(EndPath(dc));
  HGDIOBJ brush = SelectObject(dc, GetStockObject(BLACK_BRUSH));
  ASSERT_TRUE(FillPath(dc));
  SelectObject(dc, brush);
  Ink filled = InkOf();
  EXPECT_NEAR(filled.left, drawn.left, 1);
  EXPECT_NEAR(filled.right, drawn.right, 1);
  EXPECT_NEAR(filled.top, drawn.top, 1);
  EXPECT_NEAR(filled.bottom, drawn.bottom, 1);
}

// In a path, an underline is one more closed figure of four corners under the glyphs.
TEST_P(TextCanvas, AnUnderlineInAPathIsARectangleFigure) {
  auto pathOf = [&](HFONT chosen) {
    SelectObject(dc, chosen);
    EXPECT_TRUE(BeginPath(dc));
    EXPECT_TRUE(TextOutW(dc, 20, 100, u"l", 1));
    EXPECT_TRUE(EndPath(dc));
    int count = GetPath(dc, nullptr, nullptr, 0);
    std::vector<POINT> points(static_cast<size_t>(std::max(count, 0)));
    std::vector<BYTE> types(points.size());
    GetPath(dc, points.data(), types.data(), count);
    return std::make_pair(points, types);
  };
  SetTextAlign(dc, TA_BASELINE);
  auto plain = pathOf(font);
  HFONT underlined =
      CreateFontW(-40, 0, 0, 0, FW_NORMAL, 0, TRUE, 0, ANSI_CHARSET, 0, 0, 0, 0, u"Arial");
  auto lined = pathOf(underlined);
  SelectObject(dc, font);
  DeleteObject(underlined);
  ASSERT_EQ(lined.first.size(), plain.first.size() + 4);
  size_t at = plain.first.size();
  EXPECT_EQ(lined.second[at], PT_MOVETO);
  EXPECT_EQ(lined.second[at + 3], PT_LINETO | PT_CLOSEFIGURE);
  // Centred below the baseline, from the origin to the advance.
  EXPECT_EQ(lined.first[at].x, 20);
  EXPECT_GT(lined.first[at].y + lined.first[at + 2].y, 2 * 100);
  EXPECT_GT(lined.first[at + 2].y, lined.first[at].y);
  INT advance = 0;
  GetCharWidth32W(dc, u'l', u'l', &advance);
  EXPECT_NEAR(lined.first[at + 1].x, 20 + advance, 1);
  EXPECT_EQ(lined.first[at + 1].y, lined.first[at].y);
}

// A display's small text advances by whole pixels: a run of one letter measures that many times
// the letter, and every copy in it has the same pixels, so no two letters of a word crowd each
// other or drift apart. For each face a dialog shows, in its plain and bold weights.
TEST_P(TextCanvas, SmallDisplayTextRepeatsALetterPixelForPixel) {
  struct Case {
    const char16_t* face;
    int weight;
    char16_t letter;
  };
  const Case cases[] = {
      {u"MS Shell Dlg", FW_NORMAL, u'o'},    {u"MS Shell Dlg", FW_NORMAL, u's'},
      {u"MS Shell Dlg", FW_BOLD, u's'},      {u"Arial", FW_NORMAL, u'e'},
      {u"Times New Roman", FW_NORMAL, u'a'},
  };
  SetTextAlign(dc, TA_TOP | TA_LEFT);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << static_cast<char>(c.letter) << " weight " << c.weight);
    Clear();
    HFONT small = CreateFontW(-11, 0, 0, 0, c.weight, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, c.face);
    HGDIOBJ previous = SelectObject(dc, small);
    constexpr int kCopies = 12;
    std::u16string run(kCopies, c.letter);
    SIZE one{}, all{};
    GetTextExtentPoint32W(dc, &c.letter, 1, &one);
    GetTextExtentPoint32W(dc, run.c_str(), kCopies, &all);
    EXPECT_EQ(all.cx, kCopies * one.cx);
    ASSERT_TRUE(TextOutW(dc, 10, 10, run.c_str(), kCopies));
    // The copies inside the run (the first and last may show their neighbours' ink differently).
    int differing = 0;
    for (int copy = 2; copy < kCopies - 1; ++copy)
      for (int y = 0; y < 10 + one.cy; ++y)
        for (int x = 0; x < one.cx; ++x)
          if (Pixel(10 + one.cx + x, y) != Pixel(10 + copy * one.cx + x, y)) ++differing;
    EXPECT_EQ(differing, 0);
    SelectObject(dc, previous);
    DeleteObject(small);
  }
}

INSTANTIATE_TEST_SUITE_P(Depths, TextCanvas, ::testing::Values(24, 1),
                         ::testing::PrintToStringParamName());

}  // namespace
