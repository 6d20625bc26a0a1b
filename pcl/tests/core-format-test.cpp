// The printer-command formatter and the wide-to-ANSI conversion.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "pcl/pcl-private.h"

namespace {

// The returned count must equal the length of the text without its terminator. The string is
// copied out of the local buffer, so a format used here may produce at most 63 characters.
std::string Formatted(const char* format, LONG value) {
  char out[64];
  int count = pdlPrintf(out, format, value);
  EXPECT_EQ(count, int(strlen(out)));
  return out;
}

TEST(CoreFormat, EveryConversionOfOneNumber) {
  struct Case {
    const char* format;
    LONG value;
    const char* expected;
  };
  // Hex pads to an even number of digits, so 5 gives 05. %f reads the value as 256ths and rounds
  // to three decimals without trailing zeros: 0x119 is 281, and 281 / 256 = 1.0977 gives 1.098.
  const Case cases[] = {
      {"%x", 0x1B, "1B"},
      {"%x", 5, "05"},
      {"%x", 0, "00"},
      {"%X", 0x1234, "1234"},
      {"%x", LONG(0xFFFFFFFF), "FFFFFFFF"},
      {"%d", -5, "-5"},
      {"%d", INT_MIN, "-2147483648"},
      {"%l", 600, "600"},
      {"%u", -1, "4294967295"},
      {"%c", 'R', "R"},
      {"%b", 2, "true"},
      {"%b", 0, "false"},
      {"%f", -384, "-1.5"},
      {"%f", 0x10, "0.063"},
      {"%f", 0x180, "1.5"},
      {"%f", 0x1C0, "1.75"},
      {"%f", 0x300, "3"},
      {"%f", 0, "0"},
      {"%f", 0xFF, "0.996"},
      {"%f", -0x10, "-0.063"},
      {"%f", 0x119, "1.098"},
      {"\x1b*p%dX", 150, "\x1b*p150X"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    EXPECT_EQ(Formatted(c.format, c.value), c.expected) << c.value;
  }
}

TEST(CoreFormat, UnknownConversionsTakeNoArgument) {
  char out[64];
  // %% gives a percent sign, %q gives just its letter and the lone % at the end gives nothing. The
  // 7 reaches %d only because %q consumed no argument.
  EXPECT_EQ(pdlPrintf(out, "%%%q%d%", 7), 3);
  EXPECT_STREQ(out, "%q7");
  EXPECT_EQ(pdlPrintf(out, "%s=%d,%s", "a", -1, "bc"), 7);
  EXPECT_STREQ(out, "a=-1,bc");
  EXPECT_EQ(pdlPrintf(out, ""), 0);
  EXPECT_STREQ(out, "");
}

int Bounded(char* out, size_t capacity, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  int count = pdlFormatBounded(out, capacity, format, arguments);
  va_end(arguments);
  return count;
}

TEST(CoreFormat, ABoundedBufferKeepsWhatFits) {
  char out[8];
  memset(out, 'z', sizeof out);
  // The full text would be the ten characters abcdef1234. Eight bytes hold seven and the
  // terminator, and the count is what was stored, not what was wanted.
  EXPECT_EQ(Bounded(out, sizeof out, "%s%d", "abcdef", 1234), 7);
  EXPECT_STREQ(out, "abcdef1");
  EXPECT_EQ(Bounded(out, 1, "%d", 5), 0);
  EXPECT_STREQ(out, "");
}

TEST(CoreFormat, WideToAnsi) {
  struct Case {
    const char16_t* wide;
    int size;
    const char* expected;
  };
  // Sizes 0 and -1 convert the whole string. A positive size includes the terminator, so 4 leaves
  // three letters and 7 just fits Letter.
  const Case cases[] = {
      {u"Letter", 0, "Letter"},
      {u"Letter", -1, "Letter"},
      {u"Letter", 4, "Let"},
      {u"Letter", 7, "Letter"},
      {u"", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    char out[16];
    memset(out, 'z', sizeof out);
    EXPECT_EQ(pdlWideToAnsi(out, c.wide, c.size), out);
    EXPECT_STREQ(out, c.expected);
  }
}

}  // namespace
