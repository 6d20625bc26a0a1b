// A plain text file laid out in pages of lines, apart from the device that prints it: the file's
// UTF-8 decoded (invalid sequences each become U+FFFD), its lines ended by LF, CR LF or a lone
// CR, tabs expanded to stops every 8 columns, lines too long for the line width wrapped, and the
// lines filled into pages, a form feed starting a new page.
#ifndef VELMAR_TOOLS_TEXT_DOCUMENT_H
#define VELMAR_TOOLS_TEXT_DOCUMENT_H

#include <functional>
#include <string>
#include <vector>

namespace tools {

// One page's lines, top to bottom; an empty line is an empty string.
using TextPage = std::vector<std::u16string>;

// The UTF-16 text of a UTF-8 file: a leading byte-order mark dropped, each invalid or cut-off
// sequence one U+FFFD.
std::u16string DecodeTextFile(const std::string& bytes);

// What the layout needs of the device: the width of a piece of a line (in device units), the
// line width, and how many lines a page holds (at least one is used).
struct TextMeasure {
  std::function<int(const char16_t* text, int count)> width;
  int lineWidth = 0;
  int linesPerPage = 1;
};

// The text's pages, at least one. A line ends at LF, CR LF, CR or a form feed; a form feed also
// ends the page, unless nothing but line ends follows it. The file's last line end starts no
// further line. A tab moves to the next multiple of 8 characters of its line; other control
// characters (and DEL) become U+FFFD. A line wider than the line width is broken after the last
// space that fits (the spaces at the break are dropped), or where it stops fitting when it has
// no such space; every piece holds at least one character.
std::vector<TextPage> LayOutText(const std::u16string& text, const TextMeasure& measure);

// The character the layout prints for `c`: U+FFFD for a control character (C0 and C1) or DEL
// other than the tab, line ends and form feed, which lay the text out; `c` itself otherwise.
char16_t PrintedCharacter(char16_t c);

}  // namespace tools

#endif
