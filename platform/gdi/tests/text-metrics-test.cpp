// The selected font's metrics on a memory DC: GetTextMetricsW against the font file's own
// tables, GetOutlineTextMetricsW, string extents with character extra and justification,
// character widths, glyph indices, the face's name, GGO_NATIVE and GGO_BEZIER outlines and
// GGO_BITMAP bitmaps, and their errors; a memory DC on a root whose fonts came after its first
// font use.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <windows.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <platform/root.h>
#include <platform/testing.h>

namespace {

// The vertical metrics a TrueType file's head, hhea and OS/2 tables give.
struct FileMetrics {
  int unitsPerEm = 0, winAscent = 0, winDescent = 0, averageWidth = 0, lineGap = 0;
  int hheaAscent = 0, hheaDescent = 0;
};

FileMetrics ReadFileMetrics(const char* path) {
  std::string bytes = platform::testing::ReadHostFile(path);
  std::vector<unsigned char> file(bytes.begin(), bytes.end());
  auto u16 = [&](size_t at) { return int(file.at(at) << 8 | file.at(at + 1)); };
  auto s16 = [&](size_t at) { return int(int16_t(uint16_t(u16(at)))); };
  auto u32 = [&](size_t at) { return size_t(u16(at)) << 16 | size_t(u16(at + 2)); };
  FileMetrics metrics;
  int tables = u16(4);
  for (int at = 0; at < tables; ++at) {
    size_t record = 12 + size_t(at) * 16;
    std::string tag(file.begin() + long(record), file.begin() + long(record) + 4);
    size_t offset = u32(record + 8);
    if (tag == "head") metrics.unitsPerEm = u16(offset + 18);
    if (tag == "hhea") {
      metrics.hheaAscent = s16(offset + 4);
      metrics.hheaDescent = s16(offset + 6);
      metrics.lineGap = s16(offset + 8);
    }
    if (tag == "OS/2") {
      metrics.averageWidth = s16(offset + 2);
      metrics.winAscent = u16(offset + 74);
      metrics.winDescent = u16(offset + 76);
    }
  }
  return metrics;
}

LONG Scaled(int units, double em, int unitsPerEm) {
  return LONG(std::lround(units * em / unitsPerEm));
}

class TextMetrics : public ::testing::Test {
 protected:
  void SetUp() override {
    dc = CreateCompatibleDC(nullptr);
    // 12 points at 600 dpi: an em of 100 pixels.
    font = CreateFontW(-100, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, u"Arial");
    previous = SelectObject(dc, font);
  }
  void TearDown() override {
    SelectObject(dc, previous);
    DeleteObject(font);
    DeleteDC(dc);
  }
  HDC dc = nullptr;
  HFONT font = nullptr;
  HGDIOBJ previous = nullptr;
};

TEST_F(TextMetrics, ArialAtTwelvePointsOnSixHundredDpiFollowsTheFontsTables) {
  FileMetrics file =
      ReadFileMetrics("/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf");
  ASSERT_GT(file.unitsPerEm, 0);
  TEXTMETRICW metrics{};
  ASSERT_TRUE(GetTextMetricsW(dc, &metrics));
  EXPECT_EQ(metrics.tmAscent, Scaled(file.winAscent, 100, file.unitsPerEm));
  EXPECT_EQ(metrics.tmDescent, Scaled(file.winDescent, 100, file.unitsPerEm));
  EXPECT_EQ(metrics.tmHeight, metrics.tmAscent + metrics.tmDescent);
  EXPECT_EQ(metrics.tmInternalLeading, metrics.tmHeight - 100);
  int gap = file.lineGap -
            ((file.winAscent + file.winDescent) - (file.hheaAscent - file.hheaDescent));
  EXPECT_EQ(metrics.tmExternalLeading, std::max<LONG>(0, Scaled(gap, 100, file.unitsPerEm)));
  EXPECT_NEAR(metrics.tmAveCharWidth, Scaled(file.averageWidth, 100, file.unitsPerEm), 1);
  EXPECT_EQ(metrics.tmWeight, FW_NORMAL);
  EXPECT_EQ(metrics.tmItalic, 0);
  EXPECT_EQ(metrics.tmCharSet, ANSI_CHARSET);
  // A TrueType outline face of variable pitch (TMPF_FIXED_PITCH set means variable).
  EXPECT_EQ(metrics.tmPitchAndFamily & (TMPF_TRUETYPE | TMPF_VECTOR | TMPF_FIXED_PITCH),
            TMPF_TRUETYPE | TMPF_VECTOR | TMPF_FIXED_PITCH);
  EXPECT_EQ(metrics.tmPitchAndFamily & TMPF_DEVICE, 0);
  // A positive height asks for the cell.
  HFONT cell = CreateFontW(112, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, u"Arial");
  SelectObject(dc, cell);
  TEXTMETRICW byCell{};
  ASSERT_TRUE(GetTextMetricsW(dc, &byCell));
  EXPECT_NEAR(byCell.tmHeight, 112, 1);
  SelectObject(dc, font);
  DeleteObject(cell);
}

TEST_F(TextMetrics, MetricsAreInLogicalUnits) {
  TEXTMETRICW device{};
  GetTextMetricsW(dc, &device);
  // Two device pixels a logical unit: a font of 50 units is the font of 100 pixels.
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowExtEx(dc, 1, 1, nullptr);
  SetViewportExtEx(dc, 2, 2, nullptr);
  HFONT half = CreateFontW(-50, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, u"Arial");
  SelectObject(dc, half);
  TEXTMETRICW logical{};
  ASSERT_TRUE(GetTextMetricsW(dc, &logical));
  EXPECT_NEAR(logical.tmHeight * 2, device.tmHeight, 2);
  SIZE extent{}, deviceExtent{};
  GetTextExtentPoint32W(dc, u"Hello", 5, &extent);
  SetMapMode(dc, MM_TEXT);
  SelectObject(dc, font);
  GetTextExtentPoint32W(dc, u"Hello", 5, &deviceExtent);
  EXPECT_NEAR(extent.cx * 2, deviceExtent.cx, 2);
  SelectObject(dc, font);
  DeleteObject(half);
}

TEST_F(TextMetrics, BoldAndItalicAreSimulatedOrChosen) {
  HFONT bold = CreateFontW(-100, 0, 0, 0, FW_BOLD, TRUE, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, u"Arial");
  SelectObject(dc, bold);
  TEXTMETRICW metrics{};
  ASSERT_TRUE(GetTextMetricsW(dc, &metrics));
  EXPECT_EQ(metrics.tmWeight, FW_BOLD);
  EXPECT_EQ(metrics.tmItalic, 1);
  WCHAR face[LF_FACESIZE];
  EXPECT_GT(GetTextFaceW(dc, LF_FACESIZE, face), 0);
  EXPECT_EQ(std::u16string(face), u"Liberation Sans");
  SelectObject(dc, font);
  DeleteObject(bold);
}

TEST_F(TextMetrics, ExtentsAddCharacterExtraAndJustification) {
  SIZE plain{}, spaced{}, justified{};
  ASSERT_TRUE(GetTextExtentPoint32W(dc, u"A B C", 5, &plain));
  INT widths[5];
  ASSERT_TRUE(GetCharWidth32W(dc, u'A', u'E', widths));
  INT a = widths[0], b = widths[1], c = widths[2];
  INT space;
  ASSERT_TRUE(GetCharWidthW(dc, u' ', u' ', &space));
  EXPECT_NEAR(plain.cx, a + b + c + 2 * space, 2);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  EXPECT_EQ(plain.cy, metrics.tmHeight);
  SetTextCharacterExtra(dc, 3);
  ASSERT_TRUE(GetTextExtentPoint32W(dc, u"A B C", 5, &spaced));
  EXPECT_EQ(spaced.cx, plain.cx + 15);
  SetTextCharacterExtra(dc, 0);
  SetTextJustification(dc, 11, 2);
  ASSERT_TRUE(GetTextExtentPoint32W(dc, u"A B C", 5, &justified));
  EXPECT_EQ(justified.cx, plain.cx + 11);
  SetTextJustification(dc, 0, 0);
  SIZE empty{};
  ASSERT_TRUE(GetTextExtentPoint32W(dc, u"", 0, &empty));
  EXPECT_EQ(empty.cx, 0);
}

TEST_F(TextMetrics, OutlineMetricsCarryTheNames) {
  UINT size = GetOutlineTextMetricsW(dc, 0, nullptr);
  ASSERT_GT(size, sizeof(OUTLINETEXTMETRICW));
  std::vector<BYTE> buffer(size);
  auto* metrics = reinterpret_cast<OUTLINETEXTMETRICW*>(buffer.data());
  ASSERT_EQ(GetOutlineTextMetricsW(dc, size, metrics), size);
  EXPECT_EQ(metrics->otmSize, size);
  EXPECT_EQ(metrics->otmEMSquare, 2048u);
  TEXTMETRICW text{};
  GetTextMetricsW(dc, &text);
  EXPECT_EQ(metrics->otmTextMetrics.tmHeight, text.tmHeight);
  auto name = [&](PSTR field) {
    return std::u16string(
        reinterpret_cast<const char16_t*>(buffer.data() + reinterpret_cast<size_t>(field)));
  };
  EXPECT_EQ(name(metrics->otmpFamilyName), u"Liberation Sans");
  EXPECT_EQ(name(metrics->otmpStyleName), u"Regular");
  EXPECT_LT(metrics->otmsUnderscorePosition, 0);
  EXPECT_GT(metrics->otmsStrikeoutPosition, 0);
}

TEST_F(TextMetrics, NativeOutlineOfASimpleGlyph) {
  MAT2 identity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
  GLYPHMETRICS glyph{};
  DWORD size = GetGlyphOutlineW(dc, u'I', GGO_NATIVE, &glyph, 0, nullptr, &identity);
  ASSERT_NE(size, DWORD(GDI_ERROR));
  ASSERT_GT(size, sizeof(TTPOLYGONHEADER));
  std::vector<BYTE> buffer(size);
  ASSERT_EQ(GetGlyphOutlineW(dc, u'I', GGO_NATIVE, &glyph, size, buffer.data(), &identity), size);
  // 'I' of a sans face is one rectangle: one contour of lines, its points on the black box.
  const auto* header = reinterpret_cast<const TTPOLYGONHEADER*>(buffer.data());
  EXPECT_EQ(header->dwType, DWORD(TT_POLYGON_TYPE));
  EXPECT_EQ(header->cb, size);
  double left = 1e9, right = -1e9, bottom = 1e9, top = -1e9;
  auto see = [&](const POINTFX& point) {
    double x = point.x.value + point.x.fract / 65536.0, y = point.y.value + point.y.fract / 65536.0;
    left = std::min(left, x);
    right = std::max(right, x);
    bottom = std::min(bottom, y);
    top = std::max(top, y);
  };
  see(header->pfxStart);
  size_t at = sizeof(TTPOLYGONHEADER);
  int curves = 0;
  while (at < header->cb) {
    const auto* curve = reinterpret_cast<const TTPOLYCURVE*>(buffer.data() + at);
    EXPECT_EQ(curve->wType, TT_PRIM_LINE);
    for (WORD point = 0; point < curve->cpfx; ++point) see(curve->apfx[point]);
    at += 4 + curve->cpfx * sizeof(POINTFX);
    ++curves;
  }
  EXPECT_GE(curves, 1);
  EXPECT_NEAR(bottom, 0, 1);  // on the baseline
  EXPECT_NEAR(top, glyph.gmptGlyphOrigin.y, 1.5);
  EXPECT_NEAR(right - left, double(glyph.gmBlackBoxX), 1.5);
  INT width;
  GetCharWidthW(dc, u'I', u'I', &width);
  EXPECT_EQ(glyph.gmCellIncX, width);
  EXPECT_EQ(glyph.gmCellIncY, 0);
  // The metrics alone.
  GLYPHMETRICS only{};
  EXPECT_NE(GetGlyphOutlineW(dc, u'I', GGO_METRICS, &only, 0, nullptr, &identity),
            DWORD(GDI_ERROR));
  EXPECT_EQ(only.gmBlackBoxX, glyph.gmBlackBoxX);
}

// GGO_BEZIER: the native outline with every curve raised to cubic Beziers; the points on the
// curve stay where they are.
TEST_F(TextMetrics, BezierOutlineIsTheNativeOneInCubicCurves) {
  MAT2 identity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
  struct Record {
    WORD type;
    std::vector<std::pair<double, double>> points;
  };
  struct Contour {
    std::pair<double, double> start;
    std::vector<Record> records;
  };
  auto outline = [&](UINT format) {
    GLYPHMETRICS glyph{};
    DWORD size = GetGlyphOutlineW(dc, u'O', format, &glyph, 0, nullptr, &identity);
    EXPECT_NE(size, DWORD(GDI_ERROR));
    std::vector<BYTE> buffer(size == DWORD(GDI_ERROR) ? 0 : size);
    EXPECT_EQ(GetGlyphOutlineW(dc, u'O', format, &glyph, size, buffer.data(), &identity), size);
    auto value = [](const POINTFX& p) {
      return std::make_pair(p.x.value + p.x.fract / 65536.0, p.y.value + p.y.fract / 65536.0);
    };
    std::vector<Contour> contours;
    for (size_t at = 0; at < buffer.size();) {
      const auto* header = reinterpret_cast<const TTPOLYGONHEADER*>(buffer.data() + at);
      Contour contour{value(header->pfxStart), {}};
      for (size_t in = sizeof(TTPOLYGONHEADER); in < header->cb;) {
        const auto* curve = reinterpret_cast<const TTPOLYCURVE*>(buffer.data() + at + in);
        Record record{curve->wType, {}};
        for (WORD point = 0; point < curve->cpfx; ++point)
          record.points.push_back(value(curve->apfx[point]));
        contour.records.push_back(record);
        in += 4 + curve->cpfx * sizeof(POINTFX);
      }
      contours.push_back(contour);
      at += header->cb;
    }
    return contours;
  };
  std::vector<Contour> native = outline(GGO_NATIVE), bezier = outline(GGO_BEZIER);
  ASSERT_EQ(native.size(), 2u);  // O's outer and inner contours
  ASSERT_EQ(bezier.size(), native.size());
  auto near = [](std::pair<double, double> a, std::pair<double, double> b) {
    return std::fabs(a.first - b.first) < 0.01 && std::fabs(a.second - b.second) < 0.01;
  };
  for (size_t c = 0; c < native.size(); ++c) {
    EXPECT_TRUE(near(bezier[c].start, native[c].start));
    // The points on the curve, in order: line points and each curve's end.
    auto onCurve = [](const Contour& contour, WORD curveType, size_t every) {
      std::vector<std::pair<double, double>> points;
      for (const Record& record : contour.records)
        for (size_t at = 0; at < record.points.size(); ++at)
          if (record.type == TT_PRIM_LINE || (record.type == curveType && at % every == every - 1))
            points.push_back(record.points[at]);
      return points;
    };
    bool quadratic = false;
    for (const Record& record : native[c].records) quadratic |= record.type == TT_PRIM_QSPLINE;
    EXPECT_TRUE(quadratic);
    for (const Record& record : bezier[c].records) {
      EXPECT_NE(record.type, TT_PRIM_QSPLINE);
      if (record.type == TT_PRIM_CSPLINE) {
        EXPECT_EQ(record.points.size() % 3, 0u);
      }
    }
    // Every on-curve point of the native outline (a line's points, a curve's last point) is
    // one of the Bezier outline's.
    std::vector<std::pair<double, double>> cubicEnds = onCurve(bezier[c], TT_PRIM_CSPLINE, 3);
    for (const Record& record : native[c].records) {
      std::vector<std::pair<double, double>> ends = record.points;
      if (record.type == TT_PRIM_QSPLINE) ends = {record.points.back()};
      for (const auto& point : ends) {
        bool found = false;
        for (const auto& end : cubicEnds) found |= near(end, point);
        EXPECT_TRUE(found) << point.first << "," << point.second;
      }
    }
  }
}

// GGO_BITMAP: the glyph as the engine draws it, in DWORD-aligned rows from the top; through a
// rotation its box turns with it.
TEST_F(TextMetrics, BitmapOfAGlyphIsWhatTextOutDraws) {
  MAT2 identity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
  auto bitmapOf = [&](WCHAR character, const MAT2& matrix, GLYPHMETRICS* glyph) {
    DWORD size = GetGlyphOutlineW(dc, character, GGO_BITMAP, glyph, 0, nullptr, &matrix);
    EXPECT_NE(size, DWORD(GDI_ERROR));
    std::vector<BYTE> bits(size == DWORD(GDI_ERROR) ? 0 : size);
    if (size) {
      EXPECT_EQ(GetGlyphOutlineW(dc, character, GGO_BITMAP, glyph, size, bits.data(), &matrix),
                size);
    }
    return bits;
  };
  constexpr int kWidth = 300, kHeight = 200, kX = 50, kY = 150;
  std::vector<BYTE> info(sizeof(BITMAPINFOHEADER) + 2 * sizeof(RGBQUAD));
  auto* header = reinterpret_cast<BITMAPINFO*>(info.data());
  header->bmiHeader =
      BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), kWidth, -kHeight, 1, 1, BI_RGB, 0, 0, 0, 0, 0};
  header->bmiColors[0] = RGBQUAD{0, 0, 0, 0};
  header->bmiColors[1] = RGBQUAD{255, 255, 255, 0};
  void* pixels = nullptr;
  HBITMAP canvas = CreateDIBSection(nullptr, header, DIB_RGB_COLORS, &pixels, nullptr, 0);
  ASSERT_NE(canvas, nullptr);
  HGDIOBJ original = SelectObject(dc, canvas);
  SetTextAlign(dc, TA_BASELINE);
  SetBkMode(dc, TRANSPARENT);
  for (WCHAR character : {u'O', u'g'}) {
    SCOPED_TRACE(char(character));
    PatBlt(dc, 0, 0, kWidth, kHeight, WHITENESS);
    ASSERT_TRUE(TextOutW(dc, kX, kY, &character, 1));
    GLYPHMETRICS glyph{};
    std::vector<BYTE> bits = bitmapOf(character, identity, &glyph);
    size_t stride = (glyph.gmBlackBoxX + 31) / 32 * 4;
    ASSERT_EQ(bits.size(), stride * glyph.gmBlackBoxY);
    int inked = 0, differ = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        bool drawn = GetPixel(dc, x, y) == RGB(0, 0, 0);
        int column = x - kX - glyph.gmptGlyphOrigin.x, row = y - (kY - glyph.gmptGlyphOrigin.y);
        bool set = column >= 0 && row >= 0 && column < int(glyph.gmBlackBoxX) &&
                   row < int(glyph.gmBlackBoxY) &&
                   (bits[size_t(row) * stride + size_t(column) / 8] & (0x80 >> (column % 8)));
        inked += drawn;
        differ += drawn != set;
      }
    EXPECT_GT(inked, 100);
    EXPECT_LE(differ, inked / 100);
    // A quarter turn: the box's sides change places.
    MAT2 quarter{{0, 0}, {0, 1}, {0, -1}, {0, 0}};
    GLYPHMETRICS turned{};
    bitmapOf(character, quarter, &turned);
    EXPECT_NEAR(double(turned.gmBlackBoxX), double(glyph.gmBlackBoxY), 1);
    EXPECT_NEAR(double(turned.gmBlackBoxY), double(glyph.gmBlackBoxX), 1);
  }
  // A space fills nothing: no bits, a box of one pixel.
  GLYPHMETRICS space{};
  EXPECT_EQ(GetGlyphOutlineW(dc, u' ', GGO_BITMAP, &space, 0, nullptr, &identity), 0u);
  EXPECT_EQ(space.gmBlackBoxX, 1u);
  EXPECT_EQ(space.gmBlackBoxY, 1u);
  SelectObject(dc, original);
  DeleteObject(canvas);
}

// A character the font has gives its glyph; one it lacks glyph 0 (TrueType's missing glyph), or
// 0xFFFF when asked to mark it.
TEST_F(TextMetrics, GlyphIndicesMarkTheCharactersTheFontLacks) {
  const WCHAR text[] = u"A\u03B1\u4E2D";  // Arial's substitute has Latin and Greek, no CJK
  WORD plain[3] = {1, 1, 1}, marked[3] = {1, 1, 1};
  ASSERT_EQ(GetGlyphIndicesW(dc, text, 3, plain, 0), 3u);
  ASSERT_EQ(GetGlyphIndicesW(dc, text, 3, marked, GGI_MARK_NONEXISTING_GLYPHS), 3u);
  EXPECT_NE(plain[0], 0);
  EXPECT_NE(plain[1], 0);
  EXPECT_NE(plain[0], plain[1]);
  EXPECT_EQ(plain[2], 0);
  EXPECT_EQ(marked[0], plain[0]);
  EXPECT_EQ(marked[1], plain[1]);
  EXPECT_EQ(marked[2], 0xFFFF);
  EXPECT_EQ(GetGlyphIndicesW(dc, text, 0, nullptr, 0), 0u);
  EXPECT_EQ(GetGlyphIndicesW(dc, text, 1, plain, 2), DWORD(GDI_ERROR));  // no such flag
  EXPECT_EQ(GetGlyphIndicesW(dc, text, 1, nullptr, 0), DWORD(GDI_ERROR));
  EXPECT_EQ(GetGlyphIndicesW(nullptr, text, 1, plain, 0), DWORD(GDI_ERROR));
}

// The native outline's extent: its points' smallest and largest x and y.
struct OutlineBox {
  double left = 1e9, right = -1e9, bottom = 1e9, top = -1e9;
};
OutlineBox BoxOfNativeOutline(HDC dc, WCHAR character) {
  MAT2 identity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
  GLYPHMETRICS glyph{};
  DWORD size = GetGlyphOutlineW(dc, character, GGO_NATIVE, &glyph, 0, nullptr, &identity);
  OutlineBox box;
  if (size == DWORD(GDI_ERROR)) return box;
  std::vector<BYTE> buffer(size);
  GetGlyphOutlineW(dc, character, GGO_NATIVE, &glyph, size, buffer.data(), &identity);
  auto see = [&](const POINTFX& point) {
    double x = point.x.value + point.x.fract / 65536.0, y = point.y.value + point.y.fract / 65536.0;
    box.left = std::min(box.left, x);
    box.right = std::max(box.right, x);
    box.bottom = std::min(box.bottom, y);
    box.top = std::max(box.top, y);
  };
  for (size_t at = 0; at < buffer.size();) {
    const auto* header = reinterpret_cast<const TTPOLYGONHEADER*>(buffer.data() + at);
    see(header->pfxStart);
    for (size_t in = sizeof(TTPOLYGONHEADER); in < header->cb;) {
      const auto* curve = reinterpret_cast<const TTPOLYCURVE*>(buffer.data() + at + in);
      for (WORD point = 0; point < curve->cpfx; ++point) see(curve->apfx[point]);
      in += 4 + curve->cpfx * sizeof(POINTFX);
    }
    at += header->cb;
  }
  return box;
}

// A font with an escapement gives its outlines turned with it: an upright 'I' of 90 degrees
// lies along the x axis, to the left of the origin's up direction turned counter-clockwise.
TEST_F(TextMetrics, OutlinesOfAFontWithAnEscapementAreTurnedWithIt) {
  OutlineBox upright = BoxOfNativeOutline(dc, u'I');
  HFONT turned =
      CreateFontW(-100, 0, 900, 900, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, u"Arial");
  SelectObject(dc, turned);
  OutlineBox box = BoxOfNativeOutline(dc, u'I');
  SelectObject(dc, font);
  DeleteObject(turned);
  double uprightWidth = upright.right - upright.left, uprightHeight = upright.top - upright.bottom;
  ASSERT_GT(uprightHeight, 2 * uprightWidth);
  // Turned by 90 degrees counter-clockwise: the stem runs along x, to the left of the origin.
  EXPECT_NEAR(box.right - box.left, uprightHeight, 1.5);
  EXPECT_NEAR(box.top - box.bottom, uprightWidth, 1.5);
  EXPECT_NEAR(box.right, 0, 1);
  EXPECT_LT(box.left, -uprightHeight + 1.5);
}

TEST_F(TextMetrics, LanguageInfoShapesOnlyComplexScripts) {
  EXPECT_EQ(GetFontLanguageInfo(dc), 0u);
  for (BYTE charSet : {BYTE(ARABIC_CHARSET), BYTE(HEBREW_CHARSET), BYTE(THAI_CHARSET)}) {
    HFONT complex = CreateFontW(-100, 0, 0, 0, FW_NORMAL, 0, 0, 0, charSet, 0, 0, 0, 0, u"Arial");
    SelectObject(dc, complex);
    EXPECT_EQ(GetFontLanguageInfo(dc), DWORD(GCP_GLYPHSHAPE)) << int(charSet);
    SelectObject(dc, font);
    DeleteObject(complex);
  }
  EXPECT_EQ(GetFontLanguageInfo(nullptr), DWORD(GCP_ERROR));
}

TEST_F(TextMetrics, CharacterPlacementGivesTheGlyphsAndTheirAdvancesInOrder) {
  const char16_t text[] = u"Wave\u05d0";
  int count = 5;
  WCHAR glyphs[8] = {}, out[8] = {};
  int dx[8] = {}, carets[8] = {};
  UINT order[8] = {};
  GCP_RESULTSW results{sizeof results, out, order, dx, carets, nullptr, glyphs, 8, 0};
  DWORD placed = GetCharacterPlacementW(dc, text, count, 0, &results, GCP_GLYPHSHAPE);
  ASSERT_NE(placed, 0u);
  WORD indices[8] = {};
  ASSERT_EQ(GetGlyphIndicesW(dc, text, count, indices, 0), DWORD(count));
  SIZE extent{};
  ASSERT_TRUE(GetTextExtentPoint32W(dc, text, count, &extent));
  EXPECT_EQ(LOWORD(placed), extent.cx);
  EXPECT_EQ(HIWORD(placed), extent.cy);
  EXPECT_EQ(results.nGlyphs, UINT(count));
  int caret = 0;
  for (int at = 0; at < count; ++at) {
    EXPECT_EQ(glyphs[at], indices[at]) << at;
    EXPECT_EQ(order[at], UINT(at));
    EXPECT_EQ(out[at], text[at]);
    EXPECT_EQ(carets[at], caret);
    INT width = 0;
    GetCharWidth32W(dc, text[at], text[at], &width);
    EXPECT_EQ(dx[at], width) << at;
    caret += dx[at];
  }
  EXPECT_NEAR(caret, extent.cx, count);
  // Room for fewer glyphs places fewer; no results record still measures.
  GCP_RESULTSW few{sizeof few, nullptr, nullptr, dx, nullptr, nullptr, glyphs, 2, 0};
  EXPECT_NE(GetCharacterPlacementW(dc, text, count, 0, &few, 0), 0u);
  EXPECT_EQ(few.nGlyphs, 2u);
  EXPECT_EQ(GetCharacterPlacementW(dc, text, count, 0, nullptr, 0), placed);
  // Bad arguments.
  GCP_RESULTSW small{4, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0};
  EXPECT_EQ(GetCharacterPlacementW(dc, text, count, 0, &small, 0), 0u);
  EXPECT_EQ(GetCharacterPlacementW(dc, nullptr, 3, 0, nullptr, 0), 0u);
  EXPECT_EQ(GetCharacterPlacementW(nullptr, text, count, 0, nullptr, 0), 0u);
}

TEST_F(TextMetrics, Errors) {
  MAT2 identity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
  GLYPHMETRICS glyph{};
  struct ErrorCase {
    const char* what;
    std::function<bool()> succeeds;
    DWORD error;
  };
  const ErrorCase cases[] = {
      {"metrics of no DC",
       [] {
         TEXTMETRICW m;
         return GetTextMetricsW(nullptr, &m) != 0;
       },
       ERROR_INVALID_HANDLE},
      {"metrics into nothing", [&] { return GetTextMetricsW(dc, nullptr) != 0; },
       ERROR_INVALID_PARAMETER},
      {"extent of no DC",
       [] {
         SIZE s;
         return GetTextExtentPoint32W(nullptr, u"a", 1, &s) != 0;
       },
       ERROR_INVALID_HANDLE},
      {"extent of a negative count",
       [&] {
         SIZE s;
         return GetTextExtentPoint32W(dc, u"a", -1, &s) != 0;
       },
       ERROR_INVALID_PARAMETER},
      {"widths backwards",
       [&] {
         INT w[2];
         return GetCharWidth32W(dc, 'b', 'a', w) != 0;
       },
       ERROR_INVALID_PARAMETER},
      {"outline without a matrix",
       [&] {
         return GetGlyphOutlineW(dc, 'a', GGO_NATIVE, &glyph, 0, nullptr, nullptr) != GDI_ERROR;
       },
       ERROR_INVALID_PARAMETER},
      {"outline of an unknown format",
       [&] { return GetGlyphOutlineW(dc, 'a', 77, &glyph, 0, nullptr, &identity) != GDI_ERROR; },
       ERROR_INVALID_PARAMETER},
      {"face into a buffer of nothing",
       [&] {
         WCHAR f[2];
         return GetTextFaceW(dc, 0, f) != 0;
       },
       ERROR_INVALID_PARAMETER},
      {"text out on no DC", [] { return TextOutW(nullptr, 0, 0, u"a", 1) != 0; },
       ERROR_INVALID_HANDLE},
      {"text out of no string",
       [&] { return ExtTextOutW(dc, 0, 0, 0, nullptr, nullptr, 2, nullptr) != 0; },
       ERROR_INVALID_PARAMETER},
  };
  for (const ErrorCase& test : cases) {
    SetLastError(0);
    EXPECT_FALSE(test.succeeds()) << test.what;
    EXPECT_EQ(GetLastError(), test.error) << test.what;
  }
  // Too small a buffer for an outline.
  BYTE small[4];
  EXPECT_EQ(GetGlyphOutlineW(dc, u'I', GGO_NATIVE, &glyph, sizeof small, small, &identity),
            DWORD(GDI_ERROR));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
}

// A root opened before it was laid out has no fonts at its first font use; once it is laid out
// (its Fonts directory filled), a memory DC maps fonts on it as on any other root, and a
// metafile's text plays.
TEST(MemoryDcFonts, MapFontsOnARootLaidOutAfterItsFirstFontUse) {
  const char* temp = getenv("TMPDIR");
  std::string bare = std::string(temp && *temp ? temp : "/tmp") + "/velmar-bare-root-XXXXXX";
  ASSERT_NE(mkdtemp(bare.data()), nullptr);
  std::string error;
  ASSERT_TRUE(platform::OpenRoot(bare, &error)) << error;
  auto mapsArial = [] {
    HDC dc = CreateCompatibleDC(nullptr);
    HFONT font =
        CreateFontW(-40, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"Arial");
    HGDIOBJ previous = SelectObject(dc, font);
    TEXTMETRICW metrics{};
    WCHAR face[LF_FACESIZE] = {};
    bool mapped = GetTextMetricsW(dc, &metrics) && GetTextFaceW(dc, LF_FACESIZE, face) > 0 &&
                  std::u16string(face) == u"Liberation Sans" &&
                  ExtTextOutW(dc, 0, 0, 0, nullptr, u"Arial", 5, nullptr);
    SelectObject(dc, previous);
    DeleteObject(font);
    DeleteDC(dc);
    return mapped;
  };
  EXPECT_FALSE(mapsArial());  // no Fonts directory yet: no face at all
  ASSERT_TRUE(platform::CreateRoot(bare, &error)) << error;
  EXPECT_TRUE(mapsArial());
  platform::testing::RemoveTestRoot(bare);
}

}  // namespace
