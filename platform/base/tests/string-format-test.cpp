/*
 * Tests the wsprintf functions, wide and ANSI, against tables of expected output. A case holds a
 * function that makes the call with its own format and arguments; the loop gives it a buffer and
 * checks both the text and the returned length. The remaining tests cover the limit of 1024
 * characters and the form that takes a va_list.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>

namespace {

struct WideCase {
  const char16_t* expected;
  // The arguments differ in number and type from case to case, so the table holds a call that
  // needs just the buffer.
  std::function<int(LPWSTR)> format;
};

// Width counts the sign and the 0x prefix: %05d of -42 gives -0042 and %#06x of 255 gives 0x00ff.
// Precision pads with zeros before width pads with spaces, so %5.3d of 7 gives two spaces and 007.
// %hd keeps 16 bits: 70000 - 65536 = 4464. %.0d of 0 still prints 0, unlike printf in C. An
// unknown conversion such as %z loses its percent sign and keeps its letter.
TEST(FormatWide, Conversions) {
  const WideCase cases[] = {
      {u"42", [](LPWSTR out) { return wsprintfW(out, u"%d", 42); }},
      {u"-42", [](LPWSTR out) { return wsprintfW(out, u"%i", -42); }},
      {u"   42|", [](LPWSTR out) { return wsprintfW(out, u"%5d|", 42); }},
      {u"42   |", [](LPWSTR out) { return wsprintfW(out, u"%-5d|", 42); }},
      {u"-0042", [](LPWSTR out) { return wsprintfW(out, u"%05d", -42); }},
      {u"42   |", [](LPWSTR out) { return wsprintfW(out, u"%-05d|", 42); }},
      {u"  007", [](LPWSTR out) { return wsprintfW(out, u"%5.3d", 7); }},
      {u"0", [](LPWSTR out) { return wsprintfW(out, u"%.0d", 0); }},
      {u"4294967295", [](LPWSTR out) { return wsprintfW(out, u"%u", 0xFFFFFFFFu); }},
      {u"-1 7", [](LPWSTR out) { return wsprintfW(out, u"%ld %d", LONG{-1}, 7); }},
      {u"3000000000", [](LPWSTR out) { return wsprintfW(out, u"%lu", ULONG{3000000000u}); }},
      {u"ff FF", [](LPWSTR out) { return wsprintfW(out, u"%x %X", 255, 255); }},
      {u"0xff 0XFF 0", [](LPWSTR out) { return wsprintfW(out, u"%#x %#X %#x", 255, 255, 0); }},
      {u"0000BEEF", [](LPWSTR out) { return wsprintfW(out, u"%08lX", ULONG{0xBEEF}); }},
      {u"0x00ff", [](LPWSTR out) { return wsprintfW(out, u"%#06x", 255); }},
      {u"4464 1", [](LPWSTR out) { return wsprintfW(out, u"%hd %hu", 70000, 65537); }},
      {u"Qualit\u00E0", [](LPWSTR out) { return wsprintfW(out, u"%s", u"Qualit\u00E0"); }},
      {u"Qualit\u00E0", [](LPWSTR out) { return wsprintfW(out, u"%ls", u"Qualit\u00E0"); }},
      {u"Perch\u00E9", [](LPWSTR out) { return wsprintfW(out, u"%hs", "Perch\xE9"); }},
      {u"Perch\u00E9", [](LPWSTR out) { return wsprintfW(out, u"%S", "Perch\xE9"); }},
      {u"abc|", [](LPWSTR out) { return wsprintfW(out, u"%.3s|", u"abcdef"); }},
      {u"abc|", [](LPWSTR out) { return wsprintfW(out, u"%.3hs|", "abcdef"); }},
      {u"    ab|ab    |", [](LPWSTR out) { return wsprintfW(out, u"%6s|%-6s|", u"ab", u"ab"); }},
      {u"(null)", [](LPWSTR out) { return wsprintfW(out, u"%s", static_cast<LPCWSTR>(nullptr)); }},
      {u"\u00E8x\u00E0", [](LPWSTR out) { return wsprintfW(out, u"%cx%hc", u'\u00E8', '\xE0'); }},
      {u"[]", [](LPWSTR out) { return wsprintfW(out, u"[%c]", 0); }},
      {u"y", [](LPWSTR out) { return wsprintfW(out, u"%C", 'y'); }},
      {u"100% z", [](LPWSTR out) { return wsprintfW(out, u"100%% %z"); }},
      {u"0000000000001234",
       [](LPWSTR out) { return wsprintfW(out, u"%p", reinterpret_cast<void*>(0x1234)); }},
      {u"123456789", [](LPWSTR out) { return wsprintfW(out, u"%Ix", ULONG_PTR{0x123456789}); }},
      {u"sheet 3 of 10", [](LPWSTR out) { return wsprintfW(out, u"sheet %d of %d", 3, 10); }},
  };
  for (const WideCase& c : cases) {
    WCHAR buffer[1024];
    int length = c.format(buffer);
    EXPECT_EQ(std::u16string(buffer), c.expected) << "case " << (&c - cases);
    // Counts characters without the terminator. For "[%c]" with 0 it also shows that the zero
    // character is left out, since the string comparison alone would stop at it.
    EXPECT_EQ(length, static_cast<int>(std::u16string(c.expected).size()))
        << "case " << (&c - cases);
  }
}

struct AnsiCase {
  const char* expected;
  std::function<int(LPSTR)> format;
};

// Here %s takes narrow text, while %ls, %S, %lc and %C take wide text, which is converted to the
// ANSI code page: U+00E9 becomes the byte E9, and a character the page lacks becomes a question
// mark.
TEST(FormatAnsi, Conversions) {
  const AnsiCase cases[] = {
      {"-7|   7", [](LPSTR out) { return wsprintfA(out, "%d|%4u", -7, 7u); }},
      {"Perch\xE9", [](LPSTR out) { return wsprintfA(out, "%s", "Perch\xE9"); }},
      {"Perch\xE9", [](LPSTR out) { return wsprintfA(out, "%ls", u"Perch\u00E9"); }},
      {"Perch\xE9", [](LPSTR out) { return wsprintfA(out, "%S", u"Perch\u00E9"); }},
      {"Perch\xE9", [](LPSTR out) { return wsprintfA(out, "%hs", "Perch\xE9"); }},
      {"?", [](LPSTR out) { return wsprintfA(out, "%lc", u'\u65E5'); }},  // not in 1252
      {"\xE8", [](LPSTR out) { return wsprintfA(out, "%C", u'\u00E8'); }},
      {"ab", [](LPSTR out) { return wsprintfA(out, "%c%hc", 'a', 'b'); }},
      {"0x1f", [](LPSTR out) { return wsprintfA(out, "%#lx", ULONG{31}); }},
      {"%ld", [](LPSTR out) { return wsprintfA(out, "%%ld"); }},
  };
  for (const AnsiCase& c : cases) {
    char buffer[1024];
    int length = c.format(buffer);
    EXPECT_STREQ(buffer, c.expected) << "case " << (&c - cases);
    EXPECT_EQ(length, static_cast<int>(strlen(c.expected))) << "case " << (&c - cases);
  }
}

TEST(FormatWide, OutputStopsAt1024CharactersWithTheTerminator) {
  std::u16string longText(2000, u'x');
  WCHAR buffer[2048];
  // The filler makes a write beyond the limit visible.
  std::fill(std::begin(buffer), std::end(buffer), u'#');
  // 1023 characters go to indexes 0 to 1022 and the terminator to 1023, so index 1024 must still
  // hold the filler.
  EXPECT_EQ(wsprintfW(buffer, u"%s", longText.c_str()), 1023);
  EXPECT_EQ(buffer[1023], 0);
  EXPECT_EQ(buffer[1024], u'#');

  char ansi[2048];
  // The limit holds for padding too: the digit would come after 1999 spaces, so it is cut off and
  // just spaces remain.
  EXPECT_EQ(wsprintfA(ansi, "%2000d", 5), 1023);
  EXPECT_EQ(ansi[1023], 0);
}

// Passes its variable arguments on as a va_list. The length is kept in a variable because va_end
// has to run before the function returns.
int FormatThroughList(LPWSTR out, LPCWSTR format, ...) {
  va_list args;
  va_start(args, format);
  int length = wvsprintfW(out, format, args);
  va_end(args);
  return length;
}

TEST(FormatWide, ListFormTakesTheCallersArguments) {
  WCHAR buffer[64];
  // "copies", "=" and "2" make 6 + 1 + 1 = 8 characters.
  EXPECT_EQ(FormatThroughList(buffer, u"%s=%d", u"copies", 2), 8);
  EXPECT_EQ(std::u16string(buffer), u"copies=2");
}

}  // namespace
