#include "tools/text-document.h"

#include <limits.h>
#include <windows.h>

namespace tools {
namespace {

constexpr int kTabColumns = 8;
constexpr char16_t kReplacement = u'\xFFFD';
constexpr char16_t kByteOrderMark = u'\xFEFF';

bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }

bool OnlyLineEndsFrom(const std::u16string& text, size_t at) {
  for (; at < text.size(); ++at)
    if (text[at] != u'\n' && text[at] != u'\r') return false;
  return true;
}

// The pieces of one line (tabs already expanded) that fit the line width.
std::vector<std::u16string> WrapLine(const std::u16string& line, const TextMeasure& measure) {
  std::vector<std::u16string> pieces;
  size_t start = 0;
  const size_t size = line.size();
  auto fits = [&](size_t count) {
    return measure.width(line.data() + start, static_cast<int>(count)) <= measure.lineWidth;
  };
  while (start < size) {
    size_t remaining = size - start;
    // The most characters that fit, at least one: widths only grow with the count. Counts
    // double until one no longer fits, then the last step is halved, so a piece costs measures
    // of a few times its own length and a line's wrapping grows with the line, never with the
    // square of it (the rest of a long line is never measured whole).
    size_t fitting = 0, failing = remaining + 1;
    for (size_t probe = 1;; probe *= 2) {
      size_t count = probe < remaining ? probe : remaining;
      if (!fits(count)) {
        failing = count;
        break;
      }
      fitting = count;
      if (count == remaining) break;
    }
    if (fitting == remaining) {
      pieces.push_back(line.substr(start));
      break;
    }
    while (failing - fitting > 1) {
      size_t middle = fitting + (failing - fitting) / 2;
      if (fits(middle))
        fitting = middle;
      else
        failing = middle;
    }
    size_t count = fitting ? fitting : 1;
    // Never between the two halves of a surrogate pair.
    if (IsLowSurrogate(line[start + count]) && IsHighSurrogate(line[start + count - 1]))
      count = count > 1 ? count - 1 : count + 1;
    // Break after the last space that fits; the first character that no longer fits may be it.
    size_t space = start + count;
    while (space > start && line[space] != u' ') --space;
    size_t end = space;
    while (end > start && line[end - 1] == u' ') --end;
    if (space > start && end > start) {
      pieces.push_back(line.substr(start, end - start));
      start = space;
      while (start < size && line[start] == u' ') ++start;
    } else {
      pieces.push_back(line.substr(start, count));
      start += count;
    }
  }
  if (pieces.empty()) pieces.emplace_back();
  return pieces;
}

}  // namespace

char16_t PrintedCharacter(char16_t c) {
  bool layout = c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
  bool control = c < 0x20 || (c >= 0x7F && c <= 0x9F);
  return control && !layout ? kReplacement : c;
}

std::u16string DecodeTextFile(const std::string& bytes) {
  std::u16string text;
  if (bytes.empty() || bytes.size() > static_cast<size_t>(INT_MAX)) return text;
  int length = static_cast<int>(bytes.size());
  int count = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), length, nullptr, 0);
  if (count <= 0) return text;
  text.resize(static_cast<size_t>(count));
  MultiByteToWideChar(CP_UTF8, 0, bytes.data(), length, text.data(), count);
  if (!text.empty() && text[0] == kByteOrderMark) text.erase(0, 1);
  return text;
}

std::vector<TextPage> LayOutText(const std::u16string& text, const TextMeasure& measure) {
  std::vector<TextPage> pages(1);
  const size_t linesPerPage = measure.linesPerPage > 1 ? size_t(measure.linesPerPage) : 1;
  bool newPage = false;  // a form feed ended the last line
  auto addLine = [&](const std::u16string& line) {
    for (std::u16string& piece : WrapLine(line, measure)) {
      if (newPage || pages.back().size() >= linesPerPage) pages.emplace_back();
      newPage = false;
      pages.back().push_back(std::move(piece));
    }
  };

  std::u16string line;
  int column = 0;
  bool lineOpen = false;  // characters or a tab since the last line end
  for (size_t at = 0; at < text.size(); ++at) {
    char16_t c = text[at];
    if (c == u'\n' || c == u'\r' || c == u'\f') {
      addLine(line);
      line.clear();
      column = 0;
      lineOpen = false;
      if (c == u'\r' && at + 1 < text.size() && text[at + 1] == u'\n') ++at;
      if (c == u'\f') {
        if (OnlyLineEndsFrom(text, at + 1)) break;
        newPage = true;
      }
      continue;
    }
    lineOpen = true;
    if (c == u'\t') {
      int spaces = kTabColumns - column % kTabColumns;
      line.append(static_cast<size_t>(spaces), u' ');
      column += spaces;
      continue;
    }
    line += PrintedCharacter(c);
    if (!IsLowSurrogate(c)) ++column;  // a column per character, not per code unit
  }
  if (lineOpen) addLine(line);
  return pages;
}

}  // namespace tools
