// The layout of text files apart from a device: decoding, line ends, tabs, control characters,
// wrapping at the line width and pages ended by their size or by form feeds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/text-document.h"

namespace {

using tools::DecodeTextFile;
using tools::LayOutText;
using tools::TextMeasure;
using tools::TextPage;

// A fixed-pitch device: every code unit is 10 units wide.
TextMeasure Measure(int columns, int linesPerPage) {
  TextMeasure measure;
  measure.width = [](const char16_t*, int count) { return count * 10; };
  measure.lineWidth = columns * 10;
  measure.linesPerPage = linesPerPage;
  return measure;
}

TEST(TextDocument, LaysOutLinesAndPages) {
  struct Case {
    const char* name;
    std::u16string text;
    int columns;
    int linesPerPage;
    std::vector<TextPage> pages;
  };
  const Case cases[] = {
      {"an empty file is one empty page", u"", 10, 3, {{}}},
      {"LF, CR LF and CR end lines", u"a\nb\r\nc\rd", 10, 3, {{u"a", u"b", u"c"}, {u"d"}}},
      {"the last line end starts no line", u"a\n", 10, 3, {{u"a"}}},
      {"an empty line before the end", u"a\n\n", 10, 3, {{u"a", u""}}},
      {"tabs stop every 8 columns",
       u"a\tb\n\tc\nabcdefgh\td",
       40,
       5,
       {{u"a       b", u"        c", u"abcdefgh        d"}}},
      {"control characters are replaced",
       u"a\x01"
       u"b\x7f\x85",
       10,
       3,
       {{u"a\xFFFD"
         u"b\xFFFD\xFFFD"}}},
      {"a line that fits exactly", u"abcdefghij", 10, 3, {{u"abcdefghij"}}},
      {"wrapped after the last space that fits",
       u"hello world again",
       10,
       3,
       {{u"hello", u"world", u"again"}}},
      {"spaces at the break are dropped", u"hello      world", 10, 3, {{u"hello", u"world"}}},
      {"the first character beyond the width is a space",
       u"abcdefghij klm",
       10,
       3,
       {{u"abcdefghij", u"klm"}}},
      {"a word longer than the line is broken",
       u"abcdefghijklmno",
       10,
       3,
       {{u"abcdefghij", u"klmno"}}},
      {"wrapped lines fill pages",
       u"aaaa bbbb cccc dddd",
       5,
       3,
       {{u"aaaa", u"bbbb", u"cccc"}, {u"dddd"}}},
      {"a surrogate pair is never split",
       u"abcdefghi\U0001F600",
       10,
       3,
       {{u"abcdefghi", u"\U0001F600"}}},
      {"a form feed starts a new page", u"a\fb", 10, 3, {{u"a"}, {u"b"}}},
      {"a form feed at the end starts none", u"a\f\r\n\n", 10, 3, {{u"a"}}},
      {"a form feed first leaves a blank page", u"\fb", 10, 3, {{u""}, {u"b"}}},
      {"two form feeds leave a blank page", u"a\f\fb", 10, 3, {{u"a"}, {u""}, {u"b"}}},
      {"a form feed after a full page", u"1\n2\n3\f4", 10, 3, {{u"1", u"2", u"3"}, {u"4"}}},
      {"a form feed in a line ends it", u"ab\fcd\n", 10, 3, {{u"ab"}, {u"cd"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LayOutText(c.text, Measure(c.columns, c.linesPerPage)), c.pages);
  }
}

TEST(TextDocument, DecodesUtf8WithReplacements) {
  struct Case {
    std::string bytes;
    std::u16string text;
  };
  const Case cases[] = {
      {"", u""},
      {"\xEF\xBB\xBFtext", u"text"},  // the byte-order mark is dropped
      {"caf\xC3\xA9 \xE2\x82\xAC", u"caf\u00E9 \u20AC"},
      {"a\xE2\x82z", u"a\xFFFDz"},  // a cut-off sequence
      {"a\xFF"
       "b\xC0\xAF",
       u"a\xFFFD"
       u"b\xFFFD\xFFFD"},  // invalid and overlong bytes
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeTextFile(c.bytes), c.text) << c.bytes;
}

TEST(TextDocument, AFiveMegabyteLineIsWrappedMeasuringEachCharacterAFewTimes) {
  // Measuring costs the characters measured, as on a device; the wrapping measured the rest of
  // the line for every piece once, which never ended on a line of this length.
  const size_t length = 5u << 20;
  std::u16string line(length, u'x');
  for (size_t at = 40; at < length; at += 73) line[at] = u' ';
  size_t measured = 0;
  TextMeasure measure;
  measure.width = [&measured](const char16_t* text, int count) {
    int width = 0;
    for (int at = 0; at < count; ++at) width += text[at] == u' ' ? 5 : 10;
    measured += size_t(count);
    return width;
  };
  measure.lineWidth = 800;
  measure.linesPerPage = 60;
  std::vector<TextPage> pages = LayOutText(line, measure);
  size_t printed = 0, lines = 0;
  for (const TextPage& page : pages) {
    for (const std::u16string& piece : page) {
      EXPECT_LE(piece.size(), 80u);
      EXPECT_FALSE(piece.empty());
      printed += piece.size();
      ++lines;
    }
  }
  // Every character but the spaces at the breaks is printed.
  EXPECT_GT(printed, length - lines);
  EXPECT_LE(printed, length);
  EXPECT_LT(measured, 32 * length);
}

}  // namespace
