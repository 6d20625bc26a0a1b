#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include <platform/root-settings.h>

namespace {

std::string ToMultiByte(UINT codePage, const std::u16string& text, BOOL* usedDefault = nullptr) {
  int size = WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr,
                                 0, nullptr, usedDefault);
  std::string out(static_cast<size_t>(size), '\0');
  EXPECT_EQ(WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), out.data(),
                                size, nullptr, usedDefault),
            size);
  return out;
}

std::u16string ToWide(UINT codePage, const std::string& bytes, DWORD flags = 0) {
  int size = MultiByteToWideChar(codePage, flags, bytes.data(), static_cast<int>(bytes.size()),
                                 nullptr, 0);
  std::u16string out(static_cast<size_t>(size), u'\0');
  EXPECT_EQ(MultiByteToWideChar(codePage, flags, bytes.data(), static_cast<int>(bytes.size()),
                                out.data(), size),
            size);
  return out;
}

TEST(CodePages, ItalianTextsRoundTrip) {
  const std::u16string texts[] = {
      u"Perch\u00E9 \u00E8 gi\u00E0 cos\u00EC pi\u00F9",
      u"Qualit\u00E0 di stampa",
      u"Citt\u00E0, perci\u00F2, virt\u00F9",
      u"\u00C8 \u00C0 \u00D9 \u00D2 \u00CC",
  };
  for (UINT codePage : {1252u, 850u, 65001u}) {
    for (const std::u16string& text : texts) {
      BOOL usedDefault = TRUE;
      std::string bytes = codePage == CP_UTF8 ? ToMultiByte(codePage, text)
                                              : ToMultiByte(codePage, text, &usedDefault);
      if (codePage != CP_UTF8) {
        EXPECT_FALSE(usedDefault) << codePage;
      }
      EXPECT_EQ(ToWide(codePage, bytes, MB_ERR_INVALID_CHARS), text) << codePage;
    }
  }
}

TEST(CodePages, AccentedLettersHaveEachCodePagesBytes) {
  const std::u16string text = u"Perch\u00E9 \u00E8 gi\u00E0 \u00C8";
  EXPECT_EQ(ToMultiByte(1252, text), "Perch\xE9 \xE8 gi\xE0 \xC8");
  EXPECT_EQ(ToMultiByte(850, text), "Perch\x82 \x8A gi\x85 \xD4");
  EXPECT_EQ(ToMultiByte(CP_UTF8, text), "Perch\xC3\xA9 \xC3\xA8 gi\xC3\xA0 \xC3\x88");
  EXPECT_EQ(ToMultiByte(1252, u"\u20AC\u0081"), "\x80\x81");  // the euro, an unassigned byte
  EXPECT_EQ(ToWide(1252, "\x80\x81\x9D"), u"\u20AC\u0081\u009D");
}

// Letters that a following mark could combine with (Hebrew, Vietnamese) convert alone too.
TEST(CodePages, EveryByteOfTheWindowsCodePagesRoundTrips) {
  for (UINT codePage = 1250; codePage <= 1258; ++codePage) {
    for (int byte = 0x20; byte < 0x100; ++byte) {
      std::string bytes(1, static_cast<char>(byte));
      std::u16string text = ToWide(codePage, bytes, MB_ERR_INVALID_CHARS);
      if (text.empty()) continue;  // not defined in the code page
      ASSERT_EQ(text.size(), 1u) << codePage << " " << byte;
      EXPECT_EQ(ToMultiByte(codePage, text), bytes) << codePage << " " << byte;
    }
  }
  EXPECT_EQ(ToMultiByte(1255, u"\u05D0\u05E9"), "\xE0\xF9");
  EXPECT_EQ(ToMultiByte(1258, u"\u01B0"), "\xFD");
}

TEST(CodePages, AnsiAndOemCodePagesFollowTheRootSettings) {
  EXPECT_EQ(GetACP(), 1252u);
  EXPECT_EQ(GetOEMCP(), 437u);
  EXPECT_EQ(ToMultiByte(CP_ACP, u"\u00E9"), "\xE9");
  EXPECT_EQ(ToMultiByte(CP_OEMCP, u"\u00E9"), "\x82");
  ASSERT_TRUE(platform::SetRootSettingNumber("AnsiCodePage", 850));
  EXPECT_EQ(GetACP(), 850u);
  EXPECT_EQ(ToMultiByte(CP_ACP, u"\u00E9"), "\x82");
  EXPECT_EQ(ToWide(CP_ACP, "\x82"), u"\u00E9");
}

TEST(CodePages, TerminatedSourcesCountTheTerminator) {
  EXPECT_EQ(MultiByteToWideChar(1252, 0, "gi\xE0", -1, nullptr, 0), 4);
  WCHAR wide[8];
  EXPECT_EQ(MultiByteToWideChar(1252, 0, "gi\xE0", -1, wide, 8), 4);
  EXPECT_EQ(std::u16string(wide), u"gi\u00E0");
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"gi\u00E0", -1, nullptr, 0, nullptr, nullptr), 5);
}

TEST(CodePages, ShortBufferKeepsWhatFittedAndFails) {
  WCHAR wide[4] = {u'#', u'#', u'#', u'#'};
  SetLastError(0);
  EXPECT_EQ(MultiByteToWideChar(1252, 0, "Qualit\xE0", -1, wide, 3), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(std::u16string(wide, 3), u"Qua");
  EXPECT_EQ(wide[3], u'#');

  char bytes[4] = {'#', '#', '#', '#'};
  SetLastError(0);
  // A character of two bytes that does not fit whole is not written in part.
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"ab\u00E0", 3, bytes, 3, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(std::string(bytes, 4), "ab##");
}

TEST(CodePages, UnmappableCharactersTakeTheDefaultCharacter) {
  BOOL usedDefault = FALSE;
  EXPECT_EQ(ToMultiByte(850, u"5 \u20AC", &usedDefault), "5 ?");  // 850 has no euro
  EXPECT_TRUE(usedDefault);
  char bytes[8];
  usedDefault = FALSE;
  EXPECT_EQ(WideCharToMultiByte(1252, 0, u"\u65E5\U0001F600", -1, bytes, 8, "*", &usedDefault), 3);
  EXPECT_STREQ(bytes, "**");  // a surrogate pair is one character
  EXPECT_TRUE(usedDefault);

  // UTF-8 has no default character to ask about.
  SetLastError(0);
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"a", 1, bytes, 8, nullptr, &usedDefault), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(CodePages, Utf8IsCheckedStrictly) {
  EXPECT_EQ(ToWide(CP_UTF8, "\xF0\x9F\x98\x80"), u"\U0001F600");
  EXPECT_EQ(ToMultiByte(CP_UTF8, u"\U0001F600"), "\xF0\x9F\x98\x80");
  EXPECT_EQ(ToMultiByte(CP_UTF8, std::u16string(1, u'\xD800')), "\xEF\xBF\xBD");

  const std::string invalid[] = {"\xC0\xAF",         "\xE0\x80\xAF", "\xED\xA0\x80",
                                 "\xF4\x90\x80\x80", "\x80",         "\xE2\x82"};
  for (const std::string& bytes : invalid) {
    SetLastError(0);
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(),
                                  static_cast<int>(bytes.size()), nullptr, 0),
              0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
    std::u16string replaced = ToWide(CP_UTF8, bytes);
    EXPECT_FALSE(replaced.empty());
    EXPECT_EQ(replaced.find_first_not_of(u'\xFFFD'), std::u16string::npos);
  }
  EXPECT_EQ(ToWide(CP_UTF8, "a\xE2\x82z"), u"a\xFFFDz");  // a cut sequence is one replacement
}

TEST(CodePages, DoubleByteCodePages) {
  const std::u16string text = u"\u65E5\u672C a";
  std::string bytes = ToMultiByte(932, text);
  EXPECT_EQ(bytes, "\x93\xFA\x96\x7B a");
  EXPECT_EQ(ToWide(932, bytes), text);
  EXPECT_TRUE(IsDBCSLeadByteEx(932, 0x93));
  EXPECT_FALSE(IsDBCSLeadByteEx(932, 'a'));
  EXPECT_FALSE(IsDBCSLeadByteEx(1252, 0x93));
  CPINFO info;
  ASSERT_TRUE(GetCPInfo(932, &info));
  EXPECT_EQ(info.MaxCharSize, 2u);
  EXPECT_EQ(info.LeadByte[0], 0x81);
  EXPECT_EQ(info.DefaultChar[0], '?');
}

TEST(CodePages, BadRequestsFail) {
  struct Case {
    UINT codePage;
    DWORD flags;
    const char* source;
    int sourceSize;
    int targetSize;
    DWORD error;
  };
  WCHAR target[8];
  const Case cases[] = {
      {12345, 0, "a", 1, 8, ERROR_INVALID_PARAMETER},
      {1252, 0, nullptr, 1, 8, ERROR_INVALID_PARAMETER},
      {1252, 0, "a", 0, 8, ERROR_INVALID_PARAMETER},
      {1252, 0, "a", 1, -1, ERROR_INVALID_PARAMETER},
      {1252, MB_PRECOMPOSED | MB_COMPOSITE, "a", 1, 8, ERROR_INVALID_FLAGS},
      {CP_UTF8, MB_PRECOMPOSED, "a", 1, 8, ERROR_INVALID_FLAGS},
  };
  for (const Case& c : cases) {
    SetLastError(0);
    EXPECT_EQ(
        MultiByteToWideChar(c.codePage, c.flags, c.source, c.sourceSize, target, c.targetSize), 0);
    EXPECT_EQ(GetLastError(), c.error) << "case " << (&c - cases);
  }
  EXPECT_FALSE(IsValidCodePage(12345));
  EXPECT_TRUE(IsValidCodePage(850));
  EXPECT_TRUE(IsValidCodePage(CP_UTF8));
}

TEST(CodePages, SymbolCodePageUsesThePrivateArea) {
  EXPECT_EQ(ToWide(CP_SYMBOL, "\x41\xB7"), u"\uF041\uF0B7");
  EXPECT_EQ(ToMultiByte(CP_SYMBOL, u"\uF041\uF0B7"), "\x41\xB7");
}

}  // namespace
