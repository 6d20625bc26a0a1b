#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include <platform/root-settings.h>

namespace {

TEST(Strings, CopyBoundedAlwaysTerminates) {
  struct Case {
    int maxLength;
    const char16_t* expected;
  };
  const Case cases[] = {{1, u""}, {3, u"ab"}, {6, u"abcde"}, {7, u"abcdef"}, {50, u"abcdef"}};
  for (const Case& c : cases) {
    WCHAR buffer[64];
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    EXPECT_EQ(lstrcpynW(buffer, u"abcdef", c.maxLength), buffer);
    EXPECT_EQ(std::u16string(buffer), c.expected) << "max length " << c.maxLength;
  }
  WCHAR untouched[4] = u"xyz";
  lstrcpynW(untouched, u"abcdef", 0);
  EXPECT_EQ(std::u16string(untouched), u"xyz");
  lstrcpynW(untouched, u"abcdef", -5);
  EXPECT_EQ(std::u16string(untouched), u"xyz");
}

TEST(Strings, CopyConcatenateAndLength) {
  WCHAR buffer[32];
  lstrcpyW(buffer, u"Qualit\u00E0");
  lstrcatW(buffer, u" di stampa");
  EXPECT_EQ(std::u16string(buffer), u"Qualit\u00E0 di stampa");
  EXPECT_EQ(lstrlenW(buffer), 17);
  EXPECT_EQ(lstrlenW(nullptr), 0);
  EXPECT_EQ(lstrcpyW(nullptr, u"x"), nullptr);
}

int Sign(int value) { return (value > 0) - (value < 0); }

TEST(Strings, CompareSortsWordsAsThePlatform) {
  struct Case {
    const char16_t* left;
    const char16_t* right;
    int compare;        // lstrcmpW
    int compareNoCase;  // lstrcmpiW
  };
  const Case cases[] = {
      {u"abc", u"abc", 0, 0},
      {u"a", u"B", -1, -1},  // letters before case
      {u"a", u"A", -1, 0},   // lower case first
      {u"Qualit\u00E0", u"qualit\u00E0", 1, 0},
      {u"e", u"\u00E9", -1, -1},        // the plain letter before the accented one
      {u"\u00E9", u"f", -1, -1},        // an accent does not move a letter past the next
      {u"citt\u00E0", u"citta", 1, 1},  // accents count without case too
      {u"1", u"a", -1, -1},             // digits before letters
      {u"!", u"1", -1, -1},             // symbols before digits
      {u"_", u"a", -1, -1},
      {u"", u"a", -1, -1},
      {u"ab", u"abc", -1, -1},
      {u"coop", u"co-op", -1, -1},  // a hyphen counts only when all else is equal
      {u"co-op", u"cop", -1, -1},
      {u"\u00C6", u"B", -1, -1},
  };
  for (const Case& c : cases) {
    std::string label = std::to_string(&c - cases);
    EXPECT_EQ(Sign(lstrcmpW(c.left, c.right)), c.compare) << "case " << label;
    EXPECT_EQ(Sign(lstrcmpW(c.right, c.left)), -c.compare) << "case " << label;
    EXPECT_EQ(Sign(lstrcmpiW(c.left, c.right)), c.compareNoCase) << "case " << label;
  }
  EXPECT_EQ(lstrcmpW(nullptr, nullptr), 0);
  EXPECT_LT(lstrcmpW(nullptr, u"a"), 0);
}

TEST(Strings, CaseConversionInPlaceAndOfOneCharacter) {
  WCHAR text[] = u"Perch\u00E9 \u00E8 gi\u00E0 cos\u00EC";
  EXPECT_EQ(CharUpperW(text), text);
  EXPECT_EQ(std::u16string(text), u"PERCH\u00C9 \u00C8 GI\u00C0 COS\u00CC");
  CharLowerW(text);
  EXPECT_EQ(std::u16string(text), u"perch\u00E9 \u00E8 gi\u00E0 cos\u00EC");

  auto single = [](LPWSTR (*convert)(LPWSTR), WCHAR c) {
    return static_cast<WCHAR>(reinterpret_cast<uintptr_t>(convert(reinterpret_cast<LPWSTR>(c))));
  };
  EXPECT_EQ(single(CharUpperW, u'\u00F9'), u'\u00D9');
  EXPECT_EQ(single(CharLowerW, u'\u03A3'), u'\u03C3');
  EXPECT_EQ(single(CharLowerW, u'7'), u'7');
}

TEST(Strings, CharNextStepsOverWholeCharacters) {
  const WCHAR* wide = u"ab";
  EXPECT_EQ(CharNextW(wide), wide + 1);
  EXPECT_EQ(CharNextW(wide + 2), wide + 2);  // the terminator is not passed

  const char* ansi = "\x82\xA0z";
  EXPECT_EQ(CharNextA(ansi), ansi + 1);  // 1252: every byte is a character
  ASSERT_TRUE(platform::SetRootSettingNumber("AnsiCodePage", 932));
  EXPECT_EQ(CharNextA(ansi), ansi + 2);  // a lead byte takes its trail byte
  EXPECT_EQ(CharNextA(ansi + 2), ansi + 3);
  const char* cut = "\x82";
  EXPECT_EQ(CharNextA(cut), cut + 1);  // a lead byte at the end stands alone
  EXPECT_EQ(CharNextA(cut + 1), cut + 1);
}

}  // namespace
