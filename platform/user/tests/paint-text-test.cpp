// DrawTextW, tabbed text and greyed text on a memory DC: measuring (lines, leading, prefixes,
// word breaks, tabs), where the ink goes for each alignment, the mnemonic's underline.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "user/tests/paint-canvas.h"

namespace {

class PaintText : public platform::user::testing::Canvas {
 protected:
  void SetUp() override {
    Canvas::SetUp();
    LOGFONTW logical{};
    logical.lfHeight = -11;
    memcpy(logical.lfFaceName, u"MS Shell Dlg", sizeof u"MS Shell Dlg");
    font = CreateFontIndirectW(&logical);
    previousFont = SelectObject(dc, font);
    GetTextMetricsW(dc, &metrics);
    SetBkMode(dc, TRANSPARENT);
  }
  void TearDown() override {
    SelectObject(dc, previousFont);
    DeleteObject(font);
    Canvas::TearDown();
  }
  int Width(const std::u16string& text) {
    SIZE size{};
    GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &size);
    return size.cx;
  }
  // The rectangle DT_CALCRECT gives for the text from (0, 0) with the given width.
  RECT Calculated(const std::u16string& text, UINT format, int width = 1000) {
    RECT rect{0, 0, width, 0};
    DrawTextW(dc, text.data(), -1, &rect, format | DT_CALCRECT);
    return rect;
  }
  HFONT font = nullptr;
  HGDIOBJ previousFont = nullptr;
  TEXTMETRICW metrics{};
};

TEST_F(PaintText, CalcRectMeasuresLinesWithoutThePrefixes) {
  struct Case {
    const char16_t* text;
    UINT format;
    std::u16string widest;
    int lines;
  };
  const Case cases[] = {
      {u"Settings", DT_SINGLELINE, u"Settings", 1},
      {u"&File", DT_SINGLELINE, u"File", 1},
      {u"Fish && chips", DT_SINGLELINE, u"Fish & chips", 1},
      {u"&File", DT_SINGLELINE | DT_NOPREFIX, u"&File", 1},
      {u"one\r\nlonger line\nend", 0, u"longer line", 3},
      {u"one\r\nlonger line", DT_SINGLELINE, u"one\r\nlonger line", 1},
  };
  for (const Case& c : cases) {
    RECT rect = Calculated(c.text, c.format);
    EXPECT_EQ(rect.right, Width(c.widest)) << std::string(c.widest.begin(), c.widest.end());
    EXPECT_EQ(rect.bottom, c.lines * metrics.tmHeight);
  }
  RECT leading = Calculated(u"a\nb", DT_EXTERNALLEADING);
  EXPECT_EQ(leading.bottom, 2 * (metrics.tmHeight + metrics.tmExternalLeading));
}

TEST_F(PaintText, WordBreaksKeepLinesWithinTheWidthAndALongWordWhole) {
  int width = Width(u"alpha beta") + 1;
  RECT rect = Calculated(u"alpha beta gamma", DT_WORDBREAK, width);
  EXPECT_EQ(rect.bottom, 2 * metrics.tmHeight);
  EXPECT_LE(rect.right, width);
  // A word wider than the rectangle stands alone on its line.
  RECT narrow = Calculated(u"a extraordinarily b", DT_WORDBREAK, Width(u"a b"));
  EXPECT_EQ(narrow.bottom, 3 * metrics.tmHeight);
  EXPECT_EQ(narrow.right, Width(u"extraordinarily"));
}

TEST_F(PaintText, InkFollowsTheAlignment) {
  struct Case {
    const char* name;
    UINT format;
  };
  const Case cases[] = {{"left", DT_LEFT},
                        {"centre", DT_CENTER},
                        {"right", DT_RIGHT},
                        {"bottom right", DT_RIGHT | DT_BOTTOM | DT_SINGLELINE},
                        {"centred both ways", DT_CENTER | DT_VCENTER | DT_SINGLELINE}};
  for (const Case& c : cases) {
    PatBlt(dc, 0, 0, kWidth, kHeight, WHITENESS);
    RECT rect{10, 5, 110, 55};
    int height = DrawTextW(dc, u"Wide", -1, &rect, c.format);
    RECT ink = InkBox();
    int middle = (ink.left + ink.right) / 2;
    if (c.format & DT_CENTER)
      EXPECT_NEAR(middle, 60, 2) << c.name;
    else if (c.format & DT_RIGHT)
      EXPECT_GE(ink.right, 106) << c.name;
    else
      EXPECT_LE(ink.left, 12) << c.name;
    EXPECT_LE(ink.right, 110) << c.name;
    if (c.format & DT_BOTTOM) {
      EXPECT_GE(ink.bottom, 55 - metrics.tmDescent - 1) << c.name;
      EXPECT_EQ(height, 50) << c.name;  // from the top to the text's bottom
    } else if (c.format & DT_VCENTER) {
      EXPECT_NEAR((ink.top + ink.bottom) / 2, 30, 3) << c.name;
    } else {
      EXPECT_LE(ink.top, 5 + metrics.tmAscent) << c.name;
      EXPECT_EQ(height, metrics.tmHeight) << c.name;
    }
  }
}

TEST_F(PaintText, TheMnemonicIsUnderlinedUnderItsCharacterOnly) {
  RECT rect{0, 0, 100, 20};
  DrawTextW(dc, u"a&bc", -1, &rect, DT_SINGLELINE);
  int row = metrics.tmAscent + 1;
  int from = Width(u"a"), to = Width(u"ab");
  EXPECT_EQ(Count(RECT{from, row, to, row + 1}, RGB(0, 0, 0)), to - from);
  EXPECT_EQ(Count(RECT{0, row, from, row + 1}, RGB(0, 0, 0)) +
                Count(RECT{to + 1, row, 100, row + 1}, RGB(0, 0, 0)),
            0);
  // DT_HIDEPREFIX keeps the prefix out of the text but draws no line.
  PatBlt(dc, 0, 0, kWidth, kHeight, WHITENESS);
  DrawTextW(dc, u"a&bc", -1, &rect, DT_SINGLELINE | DT_HIDEPREFIX);
  EXPECT_LT(Count(RECT{from, row, to, row + 1}, RGB(0, 0, 0)), to - from);
}

TEST_F(PaintText, TextIsClippedToTheRectangleUnlessNoClip) {
  RECT rect{0, 0, 8, 20};
  DrawTextW(dc, u"WWWWWW", -1, &rect, DT_SINGLELINE);
  EXPECT_LE(InkBox().right, 8);
  DrawTextW(dc, u"WWWWWW", -1, &rect, DT_SINGLELINE | DT_NOCLIP);
  EXPECT_GT(InkBox().right, 8);
}

TEST_F(PaintText, TabsStopAtTheGivenPositions) {
  const INT stops[] = {40, 70};
  DWORD extent = GetTabbedTextExtentW(dc, u"a\tb\tc", 5, 2, stops);
  EXPECT_EQ(LOWORD(extent), 70 + Width(u"c"));
  EXPECT_EQ(HIWORD(extent), metrics.tmHeight);
  // One position is the interval between stops.
  const INT every[] = {25};
  EXPECT_EQ(LOWORD(GetTabbedTextExtentW(dc, u"a\t\tb", 4, 1, every)), 50 + Width(u"b"));
  // No positions: every eight average characters.
  EXPECT_EQ(LOWORD(GetTabbedTextExtentW(dc, u"\tb", 2, 0, nullptr)),
            8 * metrics.tmAveCharWidth + Width(u"b"));
  LONG drawn = TabbedTextOutW(dc, 0, 0, u"a\tb", 3, 2, stops, 0);
  EXPECT_EQ(LOWORD(drawn), 40 + Width(u"b"));
  EXPECT_GE(InkBox().right, 40);
  // DrawTextW expands tabs with DT_EXPANDTABS.
  EXPECT_EQ(Calculated(u"\tb", DT_SINGLELINE | DT_EXPANDTABS).right,
            8 * metrics.tmAveCharWidth + Width(u"b"));
}

TEST_F(PaintText, GrayStringDrawsHalfTheInkInTheBrushColour) {
  SetTextColor(dc, RGB(0, 0, 0));
  TextOutW(dc, 0, 0, u"Grey", 4);
  int full = Count(RECT{0, 0, kWidth, kHeight}, RGB(0, 0, 0));
  PatBlt(dc, 0, 0, kWidth, kHeight, WHITENESS);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  EXPECT_TRUE(GrayStringW(dc, red, nullptr, reinterpret_cast<LPARAM>(u"Grey"), 4, 0, 0, 0, 0));
  DeleteObject(red);
  int grey = Count(RECT{0, 0, kWidth, kHeight}, RGB(255, 0, 0));
  EXPECT_GT(grey, full / 4);
  EXPECT_LT(grey, full * 3 / 4);
  EXPECT_EQ(Count(RECT{0, 0, kWidth, kHeight}, RGB(0, 0, 0)), 0);
}

}  // namespace

// A stroke thinner than a pixel (the apostrophe at dialog sizes) keeps its ink: its cell, in the
// upper part of the line, has ink in every face and size a dialog uses.
TEST_F(PaintText, AnApostropheLeavesInkInItsCell) {
  struct Case {
    const char16_t* face;
    int height;
  };
  const Case cases[] = {{u"MS Shell Dlg", -11},
                        {u"MS Shell Dlg", -13},
                        {u"Tahoma", -11},
                        {u"MS Shell Dlg 2", -11}};
  for (const Case& c : cases) {
    LOGFONTW logical{};
    logical.lfHeight = c.height;
    std::char_traits<char16_t>::copy(logical.lfFaceName, c.face,
                                     std::char_traits<char16_t>::length(c.face) + 1);
    HFONT face = CreateFontIndirectW(&logical);
    SelectObject(dc, face);
    TEXTMETRICW faceMetrics{};
    GetTextMetricsW(dc, &faceMetrics);
    for (int shift = 0; shift < 4; ++shift) {
      PatBlt(dc, 0, 0, kWidth, kHeight, WHITENESS);
      RECT line{10 + shift, 5, kWidth, kHeight};
      DrawTextW(dc, u"a'b", 3, &line, DT_SINGLELINE | DT_NOPREFIX);
      RECT cell{line.left + Width(u"a"), 5, line.left + Width(u"a'"), 5 + faceMetrics.tmAscent / 2};
      EXPECT_GT(Count(cell, RGB(0, 0, 0)), 0)
          << std::string(c.face, c.face + std::char_traits<char16_t>::length(c.face)) << " "
          << c.height << " shifted " << shift;
    }
    SelectObject(dc, font);
    DeleteObject(face);
  }
}

// Ellipses cut a line too wide for the rectangle; DT_MODIFYSTRING gives back the text as drawn
// (with its prefixes), in a buffer four characters longer than the text. Each case's width is
// that of the text expected, so what is cut is exactly what does not fit.
TEST_F(PaintText, EllipsesCutWhatDoesNotFitAndModifyStringGivesItBack) {
  struct Case {
    const char16_t* text;
    UINT format;
    const char16_t* shown;     // as DT_MODIFYSTRING writes it back
    const char16_t* measured;  // what is drawn, prefixes taken out
  };
  const Case cases[] = {
      {u"Printer settings", DT_END_ELLIPSIS, u"Printer se...", u"Printer se..."},
      {u"Short", DT_END_ELLIPSIS, u"Short", u"Short"},
      {u"&File name here", DT_END_ELLIPSIS, u"&File n...", u"File n..."},
      {u"Fish && chips and more", DT_END_ELLIPSIS, u"Fish && ch...", u"Fish & ch..."},
      {u"&File name here", DT_END_ELLIPSIS | DT_NOPREFIX, u"&File n...", u"&File n..."},
      // The path's last part stays whole while the folders before it can give way...
      {u"C:\\Program Files\\Velmar\\notes.txt", DT_PATH_ELLIPSIS, u"C:\\Program...\\notes.txt",
       u"C:\\Program...\\notes.txt"},
      {u"C:\\Program Files\\Velmar\\notes.txt", DT_PATH_ELLIPSIS, u"...\\notes.txt",
       u"...\\notes.txt"},
      // ... then its own start goes; without a backslash, the middle goes.
      {u"C:\\a\\averylongname.txt", DT_PATH_ELLIPSIS, u"...longname.txt", u"...longname.txt"},
      {u"abcdefghij", DT_PATH_ELLIPSIS, u"abc...fghij", u"abc...fghij"},
      {u"&Save as C:\\Temp\\x.txt", DT_PATH_ELLIPSIS, u"&Save...\\x.txt", u"Save...\\x.txt"},
  };
  for (const Case& c : cases) {
    std::u16string text = c.text;
    SCOPED_TRACE(std::string(text.begin(), text.end()));
    std::u16string buffer = text + std::u16string(5, u'\0');
    buffer[text.size() + 4] = u'|';
    RECT rect{0, 0, Width(c.measured), 40};
    if (std::u16string(c.shown) == text) rect.right = 200;
    ASSERT_GT(DrawTextW(dc, buffer.data(), static_cast<int>(text.size()), &rect,
                        c.format | DT_SINGLELINE | DT_MODIFYSTRING),
              0);
    EXPECT_EQ(std::u16string(buffer.c_str()), std::u16string(c.shown));
    EXPECT_EQ(buffer[text.size() + 4], u'|');  // nothing written past the room given
    // Without DT_MODIFYSTRING the text stays as it was, and what is drawn is as wide.
    std::u16string kept = text;
    RECT measured = rect;
    DrawTextW(dc, kept.data(), -1, &measured, c.format | DT_SINGLELINE | DT_CALCRECT);
    EXPECT_EQ(kept, text);
    EXPECT_EQ(measured.right - measured.left, Width(c.measured));
  }
}

// DT_END_ELLIPSIS cuts only the text's last line (a long word standing alone before it is
// clipped); DT_WORD_ELLIPSIS cuts every line too wide.
TEST_F(PaintText, WordEllipsisCutsEveryLineEndEllipsisOnlyTheLast) {
  const std::u16string text = u"one Extraordinarily two Unbelievably";
  int width = Width(u"Extraord");
  auto widest = [&](UINT format) {
    RECT rect{0, 0, width, 0};
    DrawTextW(dc, text.data(), -1, &rect, format | DT_WORDBREAK | DT_CALCRECT);
    return rect.right - rect.left;
  };
  EXPECT_EQ(widest(DT_END_ELLIPSIS), Width(u"Extraordinarily"));
  EXPECT_LE(widest(DT_WORD_ELLIPSIS), width);
  RECT rect{0, 0, width, 40};
  std::u16string kept = text;
  DrawTextW(dc, kept.data(), -1, &rect, DT_WORDBREAK | DT_END_ELLIPSIS | DT_MODIFYSTRING);
  EXPECT_EQ(kept, text);  // several lines: the text is not given back
}
