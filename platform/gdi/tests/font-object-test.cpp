// Logical fonts and the DC's text state: CreateFontW and CreateFontIndirectW as GetObjectW
// gives them back, the stock fonts, selecting and deleting fonts, SaveDC of the text state,
// and the errors of bad handles and arguments.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

namespace {

// Exercises font handles and a DC's text attributes purely through GDI calls, judging them by what
// the getters report afterwards. Fonts are read back through GetObjectW into a LOGFONTW, whose
// face name FaceOf turns into a string and which must therefore be terminated. The DC tests use a
// memory DC with no bitmap of their own, since nothing is drawn. Error tests clear the last error
// first, so a code left by an earlier call cannot satisfy them.
std::u16string FaceOf(const LOGFONTW& font) { return std::u16string(font.lfFaceName); }

TEST(FontObject, CreateFontKeepsEveryField) {
  // Escapement and orientation differ (450 and 900), so swapping them would be noticed; the same
  // goes for height and width.
  HFONT font = CreateFontW(-24, 10, 450, 900, FW_BOLD, TRUE, TRUE, FALSE, GREEK_CHARSET,
                           OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS, PROOF_QUALITY,
                           VARIABLE_PITCH | FF_ROMAN, u"Times New Roman");
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(GetObjectType(font), DWORD(OBJ_FONT));
  LOGFONTW back{};
  EXPECT_EQ(GetObjectW(font, sizeof back, &back), int(sizeof(LOGFONTW)));
  EXPECT_EQ(back.lfHeight, -24);
  EXPECT_EQ(back.lfWidth, 10);
  EXPECT_EQ(back.lfEscapement, 450);
  EXPECT_EQ(back.lfOrientation, 900);
  EXPECT_EQ(back.lfWeight, FW_BOLD);
  EXPECT_EQ(back.lfItalic, 1);
  EXPECT_EQ(back.lfUnderline, 1);
  EXPECT_EQ(back.lfStrikeOut, 0);
  EXPECT_EQ(back.lfCharSet, GREEK_CHARSET);
  EXPECT_EQ(back.lfOutPrecision, OUT_TT_PRECIS);
  EXPECT_EQ(back.lfQuality, PROOF_QUALITY);
  EXPECT_EQ(back.lfPitchAndFamily, VARIABLE_PITCH | FF_ROMAN);
  EXPECT_EQ(FaceOf(back), u"Times New Roman");
  // With no buffer the call reports the size a caller has to provide.
  EXPECT_EQ(GetObjectW(font, 0, nullptr), int(sizeof(LOGFONTW)));
  EXPECT_TRUE(DeleteObject(font));
  // The deleted handle is passed once more on purpose: it must yield 0 and not the old
  // description.
  EXPECT_EQ(GetObjectW(font, sizeof back, &back), 0);
}

TEST(FontObject, AFaceNameTooLongIsCut) {
  // 40 characters exceed the 32 of lfFaceName, so 31 survive and the last place holds the
  // terminator.
  std::u16string longName(40, u'x');
  HFONT font = CreateFontW(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, longName.c_str());
  LOGFONTW back{};
  GetObjectW(font, sizeof back, &back);
  EXPECT_EQ(FaceOf(back), std::u16string(LF_FACESIZE - 1, u'x'));
  // Here all 32 places are filled and none is a terminator. Creation has to end the name itself,
  // so the last character gives way and 31 remain.
  LOGFONTW unterminated{};
  for (WCHAR& c : unterminated.lfFaceName) c = u'y';
  HFONT indirect = CreateFontIndirectW(&unterminated);
  GetObjectW(indirect, sizeof back, &back);
  EXPECT_EQ(FaceOf(back), std::u16string(LF_FACESIZE - 1, u'y'));
  DeleteObject(font);
  DeleteObject(indirect);
}

TEST(FontObject, StockFontsDescribeThemselves) {
  struct StockCase {
    int index;
    const char16_t* face;
    LONG height;
  };
  // Positive heights are cell heights; the GUI font's -11 is an em height. Two indexes describe
  // the same System font.
  const StockCase cases[] = {
      {SYSTEM_FONT, u"System", 16},
      {DEVICE_DEFAULT_FONT, u"System", 16},
      {ANSI_VAR_FONT, u"MS Sans Serif", 12},
      {ANSI_FIXED_FONT, u"Courier", 12},
      {OEM_FIXED_FONT, u"Terminal", 12},
      {SYSTEM_FIXED_FONT, u"Fixedsys", 16},
      {DEFAULT_GUI_FONT, u"MS Shell Dlg", -11},
  };
  for (const StockCase& test : cases) {
    HGDIOBJ font = GetStockObject(test.index);
    ASSERT_NE(font, nullptr) << test.index;
    EXPECT_EQ(GetObjectType(font), DWORD(OBJ_FONT));
    LOGFONTW back{};
    EXPECT_EQ(GetObjectW(font, sizeof back, &back), int(sizeof back));
    EXPECT_EQ(FaceOf(back), test.face) << test.index;
    EXPECT_EQ(back.lfHeight, test.height) << test.index;
    // A stock font is never deleted.
    EXPECT_TRUE(DeleteObject(font));
    EXPECT_EQ(GetObjectType(font), DWORD(OBJ_FONT));
  }
}

TEST(FontObject, SelectingAFontGivesThePreviousOne) {
  HDC dc = CreateCompatibleDC(nullptr);
  HFONT font = CreateFontW(-10, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, u"Arial");
  // A new DC starts with the system font, and selecting returns what was there before.
  EXPECT_EQ(SelectObject(dc, font), GetStockObject(SYSTEM_FONT));
  EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), font);
  // Selecting another font releases this one, so that it can be deleted.
  EXPECT_EQ(SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT)), font);
  EXPECT_TRUE(DeleteObject(font));
  DeleteDC(dc);
}

TEST(FontObject, TextStateIsSavedAndRestored) {
  HDC dc = CreateCompatibleDC(nullptr);
  EXPECT_EQ(GetTextAlign(dc), UINT(TA_LEFT | TA_TOP | TA_NOUPDATECP));
  // The setter returns the old value. TA_LEFT, TA_TOP and TA_NOUPDATECP are all zero, so this
  // equals the combination checked above.
  EXPECT_EQ(SetTextAlign(dc, TA_RIGHT | TA_BASELINE | TA_UPDATECP), UINT(TA_LEFT));
  EXPECT_EQ(SetTextCharacterExtra(dc, 3), 0);
  EXPECT_EQ(GetTextCharacterExtra(dc), 3);
  int saved = SaveDC(dc);
  // Both values are changed after the save; otherwise the restore would have nothing to prove.
  SetTextAlign(dc, TA_CENTER);
  SetTextCharacterExtra(dc, -2);
  EXPECT_TRUE(RestoreDC(dc, saved));
  EXPECT_EQ(GetTextAlign(dc), UINT(TA_RIGHT | TA_BASELINE | TA_UPDATECP));
  EXPECT_EQ(GetTextCharacterExtra(dc), 3);
  EXPECT_TRUE(SetTextJustification(dc, 10, 2));
  // Zero for both arguments switches justification off again.
  EXPECT_TRUE(SetTextJustification(dc, 0, 0));
  DeleteDC(dc);
}

TEST(FontObject, Errors) {
  SetLastError(0);
  EXPECT_EQ(CreateFontIndirectW(nullptr), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
  HDC dc = CreateCompatibleDC(nullptr);
  SetLastError(0);
  // A negative count of break characters is refused.
  EXPECT_FALSE(SetTextJustification(dc, 4, -1));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
  DeleteDC(dc);
  SetLastError(0);
  EXPECT_EQ(SetTextAlign(nullptr, TA_LEFT), UINT(GDI_ERROR));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
  // The DC was deleted above, so a stale handle is tested here as well as a null one.
  EXPECT_EQ(GetTextAlign(dc), UINT(GDI_ERROR));
  // Spacing may be negative, as -2 above, so failure needs a value outside normal use.
  EXPECT_EQ(SetTextCharacterExtra(nullptr, 1), int(0x80000000));
  EXPECT_FALSE(SetTextJustification(nullptr, 1, 1));
}

}  // namespace
