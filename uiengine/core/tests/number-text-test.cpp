// Number texts: the writers and parsers with the locale's separator as win.ini gives it at each
// use, saturation of the combined value, and the edit length a range needs.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "uiengine/core/number-text-internal.h"
#include "uiengine/testing/sheet-fixture.h"

namespace {

// The separator is written to the user's profile and outlasts the test, so TearDown puts the point
// back. Tests that set no separator rely on it.
class NumberTextTest : public SheetTest {
 protected:
  void TearDown() override {
    WriteProfileStringW(u"Intl", u"sDecimal", u".");
    SheetTest::TearDown();
  }
  static void UseSeparator(LPCWSTR separator) {
    // A fatal assertion needs a function returning void, and it leaves only this helper: the
    // calling test goes on.
    ASSERT_TRUE(WriteProfileStringW(u"Intl", u"sDecimal", separator));
  }
};

TEST_F(NumberTextTest, WritersShowTheSignOnceAndEveryFractionDigit) {
  // A value counts units of its last decimal, so 5 with two decimals is 0.05, padded with zeros.
  // The smallest LONG is written as a subtraction because 2147483648 is no int literal.
  const struct {
    LONG value;
    int decimals;
    std::u16string signedText;
  } cases[] = {
      {1250, 2, u"12.50"},
      {-15, 1, u"-1.5"},
      {-125, 1, u"-12.5"},
      {5, 2, u"0.05"},
      {-5, 3, u"-0.005"},
      {0, 3, u"0.000"},
      {42, 0, u"42"},
      {-42, 0, u"-42"},
      {2147483647, 3, u"2147483.647"},
      {-2147483647 - 1, 0, u"-2147483648"},
      {-2147483647 - 1, 2, u"-21474836.48"},
      {1234, 7, u"1.234"},  // decimals above 3 count as 3
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(FormatSignedNumber(c.value, c.decimals), c.signedText);
  }
  EXPECT_EQ(FormatUnsignedNumber(1250, 2), u"12.50");
  EXPECT_EQ(FormatUnsignedNumber(0xFFFFFFFFu, 0), u"4294967295");
  EXPECT_EQ(FormatUnsignedNumber(0xFFFFFFFFu, 1), u"429496729.5");
  // The unsigned writer only for numbers that are not negative.
  EXPECT_EQ(FormatNumber(-15, 1, false), u"-1.5");
  EXPECT_EQ(FormatNumber(15, 1, false), u"1.5");
}

TEST_F(NumberTextTest, TheSeparatorIsReadAtEachUse) {
  UseSeparator(u",");
  EXPECT_EQ(DecimalSeparator(), u",");
  EXPECT_EQ(FormatSignedNumber(1250, 2), u"12,50");
  // Missing digits are filled up, so "12,5" gives 1250; surplus ones are cut, not rounded, so
  // "12,567" gives 1256. A second separator makes the whole text 0, while another foreign
  // character only ends the number: "7x9" is 7, hence 700.
  const struct {
    std::u16string text;
    LONG number;
  } cases[] = {
      {u"12,5", 1250},  {u"12,567", 1256}, {u"1,2,3", 0}, {u"12", 1200},
      {u"12.5", 1200},  // "." is no separator now: it ends the number
      {u"-3,25", -325}, {u",5", 50},       {u"", 0},      {u"7x9", 700},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
    EXPECT_EQ(ParseSignedNumberText(c.text.c_str(), 2), c.number);
  }
  UseSeparator(u".");
  EXPECT_EQ(FormatSignedNumber(1250, 2), u"12.50");
  // The comma now ends the number, leaving 12, which two decimals turn into 1200.
  EXPECT_EQ(ParseSignedNumberText(u"12,5", 2), 1200);
  // An empty separator in win.ini keeps the default.
  UseSeparator(u"");
  EXPECT_EQ(DecimalSeparator(), u".");
}

TEST_F(NumberTextTest, ALongSeparatorIsMatchedWholeAndCutAtTenCharacters) {
  UseSeparator(u"::");
  EXPECT_EQ(FormatSignedNumber(-125, 1), u"-12::5");
  EXPECT_EQ(ParseSignedNumberText(u"-12::5", 1), -125);
  EXPECT_EQ(ParseSignedNumberText(u"12:5", 1), 120);  // half a separator ends the number
  EXPECT_EQ(ParseSignedNumberText(u"1::2::3", 1), 0);
  EXPECT_EQ(NumberTextLimit(-50, 200, 1), 6u);  // "-200::0" would need the whole separator
  UseSeparator(u"abcdefghijklmn");
  // Of the 14 letters the first ten remain.
  EXPECT_EQ(DecimalSeparator(), u"abcdefghij");
}

TEST_F(NumberTextTest, ParsersSaturateOnTheCombinedValue) {
  // Saturation is symmetric: the lower bound is -2147483647, so even "-2147483648", which a LONG
  // could hold, is raised by one. "2147483.648" with three decimals combines to 2147483648, one
  // too many. The unsigned parser turns negatives into 0 and also stops at 2147483647.
  const struct {
    std::u16string text;
    int decimals;
    LONG signedNumber;
    LONG unsignedNumber;
  } cases[] = {
      {u"2147483647", 0, 2147483647, 2147483647},
      {u"2147483648", 0, 2147483647, 2147483647},
      {u"-2147483648", 0, -2147483647, 0},
      {u"99999999999999999999999", 0, 2147483647, 2147483647},
      // The whole part fits, the combined value does not.
      {u"2147483.648", 3, 2147483647, 2147483647},
      {u"3000000", 3, 2147483647, 2147483647},
      {u"-3000000.5", 3, -2147483647, 0},
      {u"2147483.647", 3, 2147483647, 2147483647},
      {u"12.5", 0, 12, 12},
      {u"-7", 1, -70, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
    EXPECT_EQ(ParseSignedNumberText(c.text.c_str(), c.decimals), c.signedNumber);
    EXPECT_EQ(ParseUnsignedNumberText(c.text.c_str(), c.decimals), c.unsignedNumber);
  }
}

TEST_F(NumberTextTest, EditLimitsHoldTheFormattedBounds) {
  // The limit adds a minus sign, if the minimum is negative, to the longest digits of either
  // bound. For -50 to 200 that is 1 + 3 = 4, although each bound alone takes three characters; one
  // decimal adds the separator and gives 5.
  const struct {
    LONG minimum, maximum;
    int decimals;
    size_t limit;
  } cases[] = {
      {-50, 200, 0, 4}, {-50, 200, 1, 5},       {0, 5, 2, 4},  // "0.05"
      {0, 9, 0, 1},     {0, 10, 0, 2},          {1, 9999, 0, 4},
      {-1000, 5, 0, 5}, {0, 2147483647, 0, 10}, {-2147483647 - 1, 0, 0, 11},
      {0, 5, 3, 5},  // "0.005"
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.minimum << ".." << c.maximum << "/" << c.decimals);
    EXPECT_EQ(NumberTextLimit(c.minimum, c.maximum, c.decimals), c.limit);
  }
}

}  // namespace
