// Command lines as the platform splits and builds them.
//
// The program name (the first argument) ends at the first blank or tab, or, when it begins with a
// quote, at the next quote. Each later argument ends at a blank or tab outside quotes; a quote
// switches quoting on and off; inside quotes two quotes stand for one; 2n backslashes before a
// quote stand for n backslashes (the quote then quotes), 2n+1 for n backslashes and a literal
// quote; other backslashes stand for themselves.
#include "loader/loader-private.h"

namespace platform {
namespace {

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

}  // namespace

std::vector<std::u16string> SplitCommandLine(std::u16string_view line) {
  std::vector<std::u16string> arguments;
  size_t at = 0;
  std::u16string program;
  if (at < line.size() && line[at] == u'"') {
    size_t end = line.find(u'"', at + 1);
    if (end == std::u16string_view::npos) end = line.size();
    program = line.substr(at + 1, end - at - 1);
    at = end < line.size() ? end + 1 : end;
  } else {
    while (at < line.size() && !IsBlank(line[at])) program += line[at++];
  }
  arguments.push_back(program);

  for (;;) {
    while (at < line.size() && IsBlank(line[at])) ++at;
    if (at >= line.size()) break;
    std::u16string argument;
    bool quoted = false;
    while (at < line.size() && (quoted || !IsBlank(line[at]))) {
      char16_t c = line[at];
      if (c == u'\\') {
        size_t backslashes = 0;
        while (at < line.size() && line[at] == u'\\') ++backslashes, ++at;
        if (at < line.size() && line[at] == u'"') {
          argument.append(backslashes / 2, u'\\');
          if (backslashes % 2) argument += line[at++];  // an escaped quote
        } else {
          argument.append(backslashes, u'\\');
        }
      } else if (c == u'"') {
        if (quoted && at + 1 < line.size() && line[at + 1] == u'"') {
          argument += u'"';
          at += 2;
        } else {
          quoted = !quoted;
          ++at;
        }
      } else {
        argument += c;
        ++at;
      }
    }
    arguments.push_back(std::move(argument));
  }
  return arguments;
}

std::u16string QuoteArgument(std::u16string_view argument) {
  if (!argument.empty() && argument.find_first_of(u" \t\"") == std::u16string_view::npos)
    return std::u16string(argument);
  std::u16string quoted = u"\"";
  size_t backslashes = 0;
  for (char16_t c : argument) {
    if (c == u'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes before a quote are doubled, and the quote escaped.
    quoted.append(c == u'"' ? backslashes * 2 + 1 : backslashes, u'\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(backslashes * 2, u'\\');  // before the closing quote
  return quoted + u"\"";
}

}  // namespace platform
