// Splitting and quoting command lines by the platform's rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "loader/loader-private.h"

namespace {

using Arguments = std::vector<std::u16string>;

struct SplitCase {
  const char16_t* line;
  Arguments arguments;
};

TEST(CommandLine, SplitsByThePlatformRules) {
  const SplitCase cases[] = {
      {u"prog", {u"prog"}},
      {u"prog a  b\tc", {u"prog", u"a", u"b", u"c"}},
      {u"\"C:\\Program Files\\p.exe\" x", {u"C:\\Program Files\\p.exe", u"x"}},
      // The program name takes no escapes: its backslashes stay.
      {u"C:\\dir\\p.exe\\\" x", {u"C:\\dir\\p.exe\\\"", u"x"}},
      {u"p \"a b\" c", {u"p", u"a b", u"c"}},
      {u"p a\"b c\"d", {u"p", u"ab cd"}},
      {u"p \\\"a\\\"", {u"p", u"\"a\""}},              // \" is a quote
      {u"p a\\\\\"b c\"", {u"p", u"a\\b c"}},          // \\" is a backslash, then quoting
      {u"p a\\\\\\\"b", {u"p", u"a\\\"b"}},            // \\\" is a backslash and a quote
      {u"p C:\\dir\\ x", {u"p", u"C:\\dir\\", u"x"}},  // backslashes without a quote stay
      {u"p \"\"", {u"p", u""}},
      {u"p \"a\"\"b\"", {u"p", u"a\"b"}},  // two quotes inside quotes: one
      {u"p \"open", {u"p", u"open"}},
      {u"p   ", {u"p"}},
      {u"", {u""}},
  };
  for (const SplitCase& test : cases)
    EXPECT_EQ(platform::SplitCommandLine(test.line), test.arguments)
        << std::string(test.line, test.line + std::char_traits<char16_t>::length(test.line));
}

TEST(CommandLine, QuotedArgumentsSplitBackWhole) {
  const char16_t* arguments[] = {u"plain",     u"two words",    u"",       u"a\"b",
                                 u"C:\\dir\\", u"C:\\my dir\\", u"\\\\\"", u"tab\there"};
  std::u16string line = u"p";
  Arguments expected = {u"p"};
  for (const char16_t* argument : arguments) {
    line.append(u" ").append(platform::QuoteArgument(argument));
    expected.push_back(argument);
  }
  EXPECT_EQ(platform::SplitCommandLine(line), expected);
  EXPECT_EQ(platform::QuoteArgument(u"plain"), u"plain");
  EXPECT_EQ(platform::QuoteArgument(u"C:\\my dir\\"), u"\"C:\\my dir\\\\\"");
}

}  // namespace
