// A small PCL text reader for tests: it follows a printer stream (the PJL header skipped, raster
// and other data carried by escape sequences passed over, HP-GL/2 blocks left to the HP-GL/2
// reader) and gives the text it prints: every character code with the cursor position it prints
// at, the page, the print direction and the font selection in force, and the HP-GL/2 labels with
// their pen positions, in stream order.
//
// Cursor positions are in PCL units ("\e&u#D", 300 per inch until the stream sets them), which is
// device dots when the job sets the unit to its resolution. What moves the cursor: "\e*p#X/Y"
// (units), "\e&a#H/V" (decipoints), "\e&a#C/R" (columns and rows), each absolute or, with a
// sign, relative; CR (to the left edge), LF (down one line of the VMI, "\e&l#C" in 1/48 inch or
// "\e&l#D" lines per inch), BS (back one character), HT (to the next stop of 8 columns), FF (a
// new page, the cursor at the top left) and every printed character, which advances by the HMI
// ("\e&k#H" in 1/120 inch) or else by the pitch of a fixed-pitch selection. The reader knows no
// character widths of proportional fonts: their characters advance by nothing, so only a run's
// first character has its true position.
#ifndef VELMAR_PCL_TESTING_TEXT_DECODER_H
#define VELMAR_PCL_TESTING_TEXT_DECODER_H

#include <cstdint>
#include <string>
#include <vector>

namespace text_tests {

// The primary font selection in force. Values the stream never set keep these defaults.
struct FontSelection {
  std::string symbolSet;   // "\e(#X": the id text, e.g. "19U"; empty until one is selected
  int spacing = -1;        // "\e(s#P": 0 fixed, 1 proportional
  double pitch = 0;        // "\e(s#H": characters per inch
  double height = 0;       // "\e(s#V": points
  int style = -1;          // "\e(s#S"
  int strokeWeight = -99;  // "\e(s#B"
  int typeface = -1;       // "\e(s#T"
  int fontId = -1;         // "\e(#X": the soft font selected by its ID; -1 when selected by the
                           // characteristics above
  int assignedId = -1;     // "\e*c#D": the font ID the next font commands refer to
};

struct PrintedChar {
  int code = 0;  // the byte printed (a label's byte)
  int x = 0;     // the cursor (PCL units) or, for a label, the pen (HP-GL/2 units)
  int y = 0;
  int page = 0;              // from 0, one more after every form feed
  int direction = 0;         // "\e&a#P" degrees
  bool transparent = false;  // sent as transparent print data ("\e&p#X")
  bool label = false;        // a character of an HP-GL/2 label
  FontSelection font;        // the PCL selection in force (a label's is what PCL had)
};

// Printed characters one after the other on one page and one row (same y), such as one run.
struct PrintedLine {
  int page = 0;
  int x = 0;  // the first character's position
  int y = 0;
  std::string text;
  bool label = false;
};

class PrintedText {
 public:
  // Reads `stream`; false with a description in error() when it is not well formed (an escape
  // sequence or its data cut off, an HP-GL/2 block the HP-GL/2 reader refuses).
  bool Decode(const std::string& stream);
  const std::string& error() const { return error_; }

  std::vector<PrintedChar> characters;
  int formFeeds = 0;

  // The characters' codes, in order.
  std::string Text() const;
  // The characters grouped into lines: a character joins the line before it when it is on the
  // same page and row and of the same kind (PCL text or label).
  std::vector<PrintedLine> Lines() const;

 private:
  bool Fail(const std::string& why);
  void Print(int code, bool transparent);
  double Advance() const;
  double LineAdvance() const;

  std::string error_;
  // Printer state.
  double x_ = 0;
  double y_ = 0;
  int units_ = 300;
  double hmi_ = -1;  // 1/120 inch; -1 when the font's pitch decides
  double vmi_ = 8;   // 1/48 inch
  double lastAdvance_ = 0;
  int direction_ = 0;
  int page_ = 0;
  FontSelection font_;
};

}  // namespace text_tests

#endif
