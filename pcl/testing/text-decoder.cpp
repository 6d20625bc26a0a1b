/*
 * Walks a printer stream byte by byte and records each printed character with the cursor, page,
 * direction and font in force. Decode first runs the whole stream through the HP-GL/2 reader to
 * get its labels, then makes its own pass over PJL lines, HP-GL/2 blocks, control codes and escape
 * sequences, putting the labels in where their offsets fall. Escape sequences change the printer
 * state held in the members, Advance and LineAdvance turn that state into distances, and Print
 * uses it up. Text and Lines then read the finished list. State and characters are not cleared at
 * the start of Decode, so each stream takes a new object.
 */
#include "pcl/testing/text-decoder.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "pcl/testing/hpgl-decoder.h"

namespace text_tests {

namespace {

constexpr uint8_t kEscape = 0x1B;
constexpr char kPjlPrefix[] = "@PJL";
constexpr int kTabColumns = 8;

bool IsDigitOrSign(uint8_t byte) {
  return byte == '+' || byte == '-' || byte == '.' || (byte >= '0' && byte <= '9');
}

// Halves round away from zero, as lround does.
int Round(double value) { return static_cast<int>(std::lround(value)); }

// A value given absolutely, or relative to `current` when it carries a sign.
double Moved(double current, double value, bool relative) {
  return relative ? current + value : value;
}

}  // namespace

// Keeps the first description, and returns false so that a caller can write "return Fail(...)".
bool PrintedText::Fail(const std::string& why) {
  if (error_.empty()) error_ = why;
  return false;
}

double PrintedText::Advance() const {
  // A set HMI wins over the pitch. At 600 units per inch an HMI of 6 gives 6 * 600 / 120 = 30
  // units, and a pitch of 10 gives 60. With neither, as for a proportional font, the result is 0.
  if (hmi_ >= 0) return hmi_ * units_ / 120;
  if (font_.spacing == 0 && font_.pitch > 0) return units_ / font_.pitch;
  return 0;
}

// The default VMI of 8 at 600 units per inch gives 8 * 600 / 48 = 100 units, six lines per inch.
double PrintedText::LineAdvance() const { return vmi_ * units_ / 48; }

// Records the character at the cursor and then advances. Rounding touches the record alone; x_
// keeps its fraction, so rounding errors don't add up along a run.
void PrintedText::Print(int code, bool transparent) {
  PrintedChar printed;
  printed.code = code;
  printed.x = Round(x_);
  printed.y = Round(y_);
  printed.page = page_;
  printed.direction = direction_;
  printed.transparent = transparent;
  printed.font = font_;
  characters.push_back(printed);
  // Kept for backspace, because the font or HMI may have changed by the time one arrives.
  lastAdvance_ = Advance();
  x_ += lastAdvance_;
}

bool PrintedText::Decode(const std::string& stream) {
  // The labels come from the HP-GL/2 reader and are put in at their place in the stream.
  hpgl_tests::HpglPage hpgl(1, 1);
  // A refused HP-GL/2 block fails here, before a character is recorded. The page is 1 x 1 because
  // its pixels are not used.
  if (!hpgl.Decode(stream)) return Fail("HP-GL/2: " + hpgl.error());
  size_t nextLabel = 0;
  // Adds the labels that start before `offset`. nextLabel only moves forward, so no label is added
  // twice, and the loop counts on labels being in stream order. The bytes of one label all get the
  // label's pen position, since their widths are not known.
  auto putLabelsBefore = [&](size_t offset) {
    for (; nextLabel < hpgl.labels.size() && hpgl.labels[nextLabel].offset < offset; ++nextLabel) {
      const hpgl_tests::HpglPage::Label& label = hpgl.labels[nextLabel];
      for (unsigned char byte : label.text) {
        PrintedChar printed;
        printed.code = byte;
        printed.x = Round(label.x);
        printed.y = Round(label.y);
        printed.page = page_;
        printed.direction = direction_;
        printed.label = true;
        printed.font = font_;
        characters.push_back(printed);
      }
    }
  };

  const auto* bytes = reinterpret_cast<const uint8_t*>(stream.data());
  const size_t size = stream.size();
  bool pjl = false;  // after a universal exit: PJL lines until the first byte of a language
  bool hpglMode = false;
  size_t at = 0;
  while (at < size) {
    putLabelsBefore(at);
    uint8_t byte = bytes[at];
    // In PJL mode "@PJL" lines are skipped through their newline, and so are bare line ends.
    // Another byte ends the mode and is handled below in the same pass, so the first byte of PCL
    // text is not lost.
    if (pjl && byte != kEscape) {
      if (size - at >= 4 && memcmp(bytes + at, kPjlPrefix, 4) == 0) {
        while (at < size && bytes[at] != '\n') ++at;
        ++at;
        continue;
      }
      if (byte == '\r' || byte == '\n') {
        ++at;
        continue;
      }
      pjl = false;
    }
    // Block contents were read by the HP-GL/2 reader already. Escapes still go through, as one of
    // them has to end the block.
    if (hpglMode && byte != kEscape) {
      ++at;
      continue;
    }
    if (byte != kEscape) {
      ++at;
      switch (byte) {
        case '\r':
          x_ = 0;
          break;
        case '\n':
          y_ += LineAdvance();
          break;
        case '\f':
          ++page_;
          ++formFeeds;
          x_ = y_ = 0;
          break;
        case '\b':
          // Stops at the left edge when the cursor is closer to it than one advance.
          x_ = x_ > lastAdvance_ ? x_ - lastAdvance_ : 0;
          break;
        case '\t': {
          double stop = Advance() * kTabColumns;
          // With an advance of 60 the stops are 480 apart, so from 1000 the cursor goes to (2 + 1)
          // * 480 = 1440. The small term keeps a cursor that is a rounding error short of a stop
          // from being sent to that same stop. A zero advance has no stops, and the tab does
          // nothing.
          if (stop > 0) x_ = (std::floor(x_ / stop + 1e-9) + 1) * stop;
          break;
        }
        default:
          if (byte >= 0x20) Print(byte, false);  // other control codes print nothing
          break;
      }
      continue;
    }

    // An escape sequence: PCL (or HP-GL/2) from now on, unless it is a universal exit.
    pjl = false;
    ++at;
    if (at >= size) return Fail("an escape ends the stream");
    uint8_t parameterised = bytes[at++];
    // A byte outside this range completes a two-character sequence, and of those E alone has an
    // effect. The reset leaves the page number and the recorded characters as they are.
    if (parameterised < 0x21 || parameterised > 0x2F) {
      if (parameterised == 'E') {  // printer reset
        x_ = y_ = 0;
        units_ = 300;
        hmi_ = -1;
        vmi_ = 8;
        direction_ = 0;
        font_ = FontSelection();
      }
      continue;
    }
    char group = 0;
    // The group character is optional: "\e(19U" and "\e%-12345X" have none.
    if (at < size && bytes[at] >= 0x60 && bytes[at] <= 0x7E) group = static_cast<char>(bytes[at++]);
    // One prefix can carry several commands. In "\e*p100x200Y" the lowercase x ends the first
    // value and keeps the sequence open, and the uppercase Y closes it.
    for (bool last = false; !last;) {
      size_t start = at;
      while (at < size && IsDigitOrSign(bytes[at])) ++at;
      if (at >= size) return Fail("an escape sequence ends the stream");
      std::string number(stream, start, at - start);
      bool relative = !number.empty() && (number[0] == '+' || number[0] == '-');
      double value = strtod(number.c_str(), nullptr);
      uint8_t letter = bytes[at++];
      if (letter >= 0x40 && letter <= 0x5E) {
        last = true;
      } else if (letter < 0x60 || letter > 0x7E) {
        return Fail("a malformed escape sequence");
      }
      // Folds the closing letter to lowercase, so a command is matched alike in the middle and at
      // the end. "@" is left alone because adding 0x20 would turn it into a backquote.
      char lower = static_cast<char>(
          letter >= 0x40 && letter <= 0x5E && letter != '@' ? letter + 0x20 : letter);
      int whole = static_cast<int>(value);

      // Sequences followed by data: transparent print data prints it, the others carry it.
      bool transparent = parameterised == '&' && group == 'p' && lower == 'x';
      if (lower == 'w' || transparent) {
        // The sign is tested before the cast, and the count is compared with the bytes left, so a
        // huge count can't wrap the sum.
        if (whole < 0 || size - at < static_cast<size_t>(whole))
          return Fail("data runs past the stream");
        if (transparent)
          for (int i = 0; i < whole; ++i) Print(bytes[at + i], true);
        at += static_cast<size_t>(whole);
        continue;
      }

      if (parameterised == '%') {
        if (letter == 'X' && whole == -12345) {
          pjl = true;
          hpglMode = false;
        } else if (letter == 'B') {
          hpglMode = true;
        } else if (letter == 'A') {
          hpglMode = false;
        }
      } else if (parameterised == '(' && group == 's') {
        switch (lower) {
          case 'p':
            font_.spacing = whole;
            break;
          case 'h':
            font_.pitch = value;
            break;
          case 'v':
            font_.height = value;
            break;
          case 's':
            font_.style = whole;
            break;
          case 'b':
            font_.strokeWeight = whole;
            break;
          case 't':
            font_.typeface = whole;
            break;
          default:
            break;
        }
        // Choosing by a characteristic cancels a choice by font ID, and clearing the HMI lets the
        // new pitch set the advance again.
        font_.fontId = -1;
        hmi_ = -1;
      } else if (parameterised == '(' && group == 0) {
        if (letter == 'X') {
          font_.fontId = whole;
        } else if (letter != '@') {
          // Joins the number and its letter, "19" and 'U' giving "19U".
          font_.symbolSet = number + static_cast<char>(letter);
        }
        hmi_ = -1;
      } else if (parameterised == '*' && group == 'p') {
        if (lower == 'x') x_ = Moved(x_, value, relative);
        if (lower == 'y') y_ = Moved(y_, value, relative);
      } else if (parameterised == '*' && group == 'c' && lower == 'd') {
        font_.assignedId = whole;
      } else if (parameterised == '&' && group == 'a') {
        switch (lower) {
          case 'h':
            // A decipoint is 1/720 inch, so 720 of them at 600 units per inch are 600 units.
            x_ = Moved(x_, value * units_ / 720, relative);
            break;
          case 'v':
            y_ = Moved(y_, value * units_ / 720, relative);
            break;
          case 'c':
            x_ = Moved(x_, value * Advance(), relative);
            break;
          case 'r':
            y_ = Moved(y_, value * LineAdvance(), relative);
            break;
          case 'p':
            direction_ = whole;
            break;
          default:
            break;
        }
      } else if (parameterised == '&' && group == 'k' && lower == 'h') {
        hmi_ = value;
      } else if (parameterised == '&' && group == 'l') {
        if (lower == 'c') vmi_ = value;
        // Lines per inch become 1/48 inch steps: 4 gives 12. The test for a positive value avoids
        // a division by zero.
        if (lower == 'd' && value > 0) vmi_ = 48 / value;
      } else if (parameterised == '&' && group == 'u' && lower == 'd' && whole > 0) {
        units_ = whole;
      }
    }
  }
  // Adds the labels that started after the last position the loop looked at.
  putLabelsBefore(size);
  return error_.empty();
}

std::string PrintedText::Text() const {
  std::string text;
  for (const PrintedChar& printed : characters) text += static_cast<char>(printed.code);
  return text;
}

std::vector<PrintedLine> PrintedText::Lines() const {
  std::vector<PrintedLine> lines;
  const PrintedChar* previous = nullptr;
  for (const PrintedChar& printed : characters) {
    // A step to the left on the same row also starts a new line. Equal x still joins, since
    // characters without an advance share one position.
    bool joins = previous && previous->page == printed.page && previous->y == printed.y &&
                 previous->label == printed.label && printed.x >= previous->x;
    if (!joins) lines.push_back({printed.page, printed.x, printed.y, "", printed.label});
    lines.back().text += static_cast<char>(printed.code);
    previous = &printed;
  }
  return lines;
}

}  // namespace text_tests
