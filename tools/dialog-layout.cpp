// Dialog descriptions read and laid out in dialog units (see dialog-layout.h).
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "tools/dialog-layout.h"

namespace dialoglayout {

namespace {

// What a kind of control is to the layout.
enum class Shape {
  Label,
  // Also stands for a custom class, which has no row in kKinds; its width comes from what a row
  // has left.
  Field,
  // Images and balloons alike: small squares that Row moves to the right end of their row.
  Icon,
  Check,
  Button,
  Group,
  Separator,
  Spinner,
  List,
  Scroll,
  Combo
};

// One row of the table below. ControlLine copies its name, class and style into the control;
// KindOf later finds the row again by that name.
struct Kind {
  const char* name;
  const char16_t* className;  // null: the image, spinner or balloon classes below
  uint32_t style;
  Shape shape;
};

// These names go into the script as they stand. Windows looks a control's class up by name when it
// creates the dialog, so each must equal the name its class is registered under.
constexpr char kImageClass[] = "VelmarC_1_3_0_0_IMAGE";
constexpr char kSpinnerClass[] = "VelmarC_1_3_0_0_SPINNER";
constexpr char kBalloonClass[] = "Velmarita";

// The kinds, longest names first where one begins another ("check box" / "manual check box").
const Kind kKinds[] = {
    {"push button", u"Button", BS_PUSHBUTTON | WS_TABSTOP, Shape::Button},
    {"default button", u"Button", BS_DEFPUSHBUTTON | WS_TABSTOP, Shape::Button},
    {"manual check box", u"Button", BS_CHECKBOX | WS_TABSTOP, Shape::Check},
    {"check box", u"Button", BS_AUTOCHECKBOX | WS_TABSTOP, Shape::Check},
    {"manual radio button", u"Button", BS_RADIOBUTTON, Shape::Check},
    {"radio button", u"Button", BS_AUTORADIOBUTTON, Shape::Check},
    {"manual 3-state box", u"Button", BS_3STATE | WS_TABSTOP, Shape::Check},
    {"3-state box", u"Button", BS_AUTO3STATE | WS_TABSTOP, Shape::Check},
    {"group box", u"Button", BS_GROUPBOX, Shape::Group},
    {"owner-draw button", u"Button", BS_OWNERDRAW | WS_TABSTOP, Shape::Button},
    {"centred label", u"Static", SS_CENTER, Shape::Label},
    {"right label", u"Static", SS_RIGHT, Shape::Label},
    {"label", u"Static", SS_LEFT, Shape::Label},
    {"edit", u"Edit", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, Shape::Field},
    {"list box", u"ListBox", LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP, Shape::List},
    {"scroll bar", u"ScrollBar", SBS_HORZ | WS_TABSTOP, Shape::Scroll},
    {"drop-down list", u"ComboBox", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, Shape::Combo},
    {"drop-down combo", u"ComboBox", CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP, Shape::Combo},
    {"combo box", u"ComboBox", CBS_SIMPLE | WS_VSCROLL | WS_TABSTOP, Shape::Combo},
    {"image", nullptr, 0, Shape::Icon},
    {"spinner", nullptr, 0, Shape::Spinner},
    {"balloon", nullptr, 0, Shape::Icon},
};

// Dialog units.
constexpr int kMargin = 7;
// A field of 12 and a gap of 4.
constexpr int kRowPitch = 16;
constexpr int kFieldHeight = 12;
constexpr int kLinesPadding = 3;  // an edit of several lines: its frame and its text's margins
constexpr int kLabelHeight = 8;
constexpr int kCheckHeight = 10;
constexpr int kCheckPitch = 12;
constexpr int kCheckTextWidth = 16;  // the check mark and its gap before the text
constexpr int kIconSize = 10;
constexpr int kSpinnerWidth = 10;
constexpr int kButtonHeight = 14;
constexpr int kButtonMinWidth = 50;
constexpr int kDroppedListHeight = 100;
// Between neighbours in a row, and also the space left below most blocks, which is why the checks
// for overrun take one gap off before comparing.
constexpr int kGap = 4;
// A character of "MS Shell Dlg" 8 is about four dialog units wide on average.
constexpr int kCharacterWidth = 4;

std::string Utf16ToUtf8(const char16_t* text) {
  std::string out;
  for (; *text; ++text) out += char(*text);  // the class names are ASCII
  return out;
}

int CodePoints(const std::string& text) {
  int count = 0;
  // In UTF-8 the bytes 10xxxxxx continue a character, so counting the others counts characters:
  // "é" is the two bytes C3 A9 and counts once.
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++count;
  return count;
}

// The words of a line: quoted texts (with "" as a quote) and `CLASS` names are single words.
std::vector<std::string> Words(const std::string& line) {
  // No word is ever empty, so callers may look at a word's first character without a check; an
  // empty text "" comes back as a lone quote.
  std::vector<std::string> words;
  size_t i = 0;
  while (i < line.size()) {
    if (line[i] == ' ' || line[i] == '\t') {
      ++i;
      continue;
    }
    std::string word;
    if (line[i] == '"') {
      // The opening quote is kept and the closing one dropped. Callers tell a text from a bare
      // word by that first character and strip it with substr(1).
      word = "\"";
      for (++i; i < line.size(); ++i) {
        if (line[i] == '"' && i + 1 < line.size() && line[i + 1] == '"') {
          word += '"';
          ++i;
        } else if (line[i] == '"') {
          ++i;
          break;
        } else {
          word += line[i];
        }
      }
    } else if (line[i] == '`') {
      size_t end = line.find('`', i + 1);
      // Without a closing backtick the word runs to the end of the line.
      if (end == std::string::npos) end = line.size() - 1;
      word = line.substr(i, end - i + 1);
      i = end + 1;
    } else {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t') word += line[i++];
    }
    words.push_back(word);
  }
  return words;
}

// An optional minus and at least one digit. A lone "-" is no number, which leaves it free to mean
// a row's blank label.
bool IsNumber(const std::string& word) {
  if (word.empty()) return false;
  size_t start = word[0] == '-' ? 1 : 0;
  return start < word.size() &&
         std::all_of(word.begin() + start, word.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Takes a description in one pass: the header, the control lines, the word "layout", then
// directives. Directives place controls from area_.left and y_ and move y_ down for what follows.
// Frames, widths_ and lines_ hold pointers into dialog_.controls, so no control may be added once
// the layout has begun: a growing vector would move them. The first failure ends the reading.
class Reader {
 public:
  Reader(const std::string& fileName, const std::map<int, std::string>& strings, Dialog* dialog,
         std::string* error)
      : fileName_(fileName), strings_(strings), dialog_(*dialog), error_(*error) {}

  // Nothing is reset here, so a Reader serves for one text.
  bool Read(const std::string& text) {
    std::istringstream lines(text);
    std::string line;
    bool inLayout = false;
    bool haveHeader = false;
    while (std::getline(lines, line)) {
      ++line_;
      // getline leaves the carriage return of a CRLF line, which would otherwise become part of
      // the last word and make "layout" unknown.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      std::vector<std::string> words = Words(line);
      // Blank and "#" lines are skipped after line_ has counted them, so that messages give the
      // true line.
      if (words.empty() || words[0][0] == '#') continue;
      if (!haveHeader) {
        if (!Header(words)) return false;
        haveHeader = true;
      } else if (!inLayout && words.size() == 1 && words[0] == "layout") {
        inLayout = true;
        area_ = {kMargin, dialog_.width - kMargin};
        y_ = kMargin;
        // Two fifths of the width inside the margins: a dialog 252 wide gives 238 * 2 / 5 = 95.
        // Groups and columns do not narrow it; "labels" sets another.
        labelWidth_ = (dialog_.width - 2 * kMargin) * 2 / 5;
      } else if (!inLayout) {
        if (!ControlLine(words)) return false;
      } else if (!Directive(words)) {
        return false;
      }
    }
    if (!haveHeader) return Fail("no dialog line");
    if (!stack_.empty()) return Fail("a group, columns or panel is not ended");
    // A control that no directive placed would have no position, so it is an error. "hidden"
    // counts as placing.
    for (const Control& control : dialog_.controls)
      if (!control.placed) {
        // The reading has reached the end by now; the message should name the line that declares
        // the control.
        line_ = control.line;
        return Fail("control " + std::to_string(control.id) + " is not placed");
      }
    MarkRadioGroups();
    return true;
  }

 private:
  // The horizontal bounds that directives lay out between; the vertical position is y_.
  struct Area {
    int left, right;
  };
  enum class FrameKind { Group, Columns, Panel };
  // An open group, columns or panel. "end" closes the innermost one and, for a group or columns,
  // puts back the area saved here.
  struct Frame {
    FrameKind kind;
    // The group's box, placed at its "end", when its height is known.
    Control* group = nullptr;
    Area saved{};
    int top = 0;
    int firstBottom = 0;  // columns: where the left column ended
    bool secondColumn = false;
    int bottom = 0;  // panels: the lowest set so far
    // Which of the panel's sets is being laid out, from 0; "next" raises it.
    int set = 0;
  };

  // A run of radio buttons in the template's order is one group: its first button starts it
  // (and takes the tab stop), the control after its last starts the next.
  void MarkRadioGroups() {
    std::vector<Control>& controls = dialog_.controls;
    for (size_t i = 0; i < controls.size(); ++i) {
      // Matches "manual radio button" too. Neither kind has WS_TABSTOP in kKinds, so the first of
      // a run is its only tab stop. For label, radio, radio, edit, the first radio gets WS_GROUP
      // and WS_TABSTOP and the edit gets WS_GROUP.
      bool radio = controls[i].kind.find("radio button") != std::string::npos;
      bool previousRadio = i > 0 && controls[i - 1].kind.find("radio button") != std::string::npos;
      if (radio && !previousRadio) controls[i].style |= WS_GROUP | WS_TABSTOP;
      if (!radio && previousRadio) controls[i].style |= WS_GROUP;
    }
  }

  // Returns false so that callers can write "return Fail(...)". A later call replaces the message
  // of an earlier one.
  bool Fail(const std::string& problem) {
    error_ = fileName_ + ":" + std::to_string(line_) + ": " + problem;
    return false;
  }

  bool Header(const std::vector<std::string>& words) {
    if (words.size() < 5 || words[0] != "dialog" || !IsNumber(words[3]) || !IsNumber(words[4]))
      return Fail("expected: dialog ID|NAME page|popup|about WIDTH HEIGHT [\"CAPTION\"]");
    dialog_.name = words[1];
    if (words[2] == "page") {
      dialog_.form = DialogForm::Page;
      dialog_.style = kPageStyle;
    } else if (words[2] == "popup") {
      dialog_.form = DialogForm::Popup;
      dialog_.style = kPopupStyle;
    } else if (words[2] == "about") {
      // Has the popup's style; the form alone makes ResourceScript write the extended template.
      dialog_.form = DialogForm::About;
      dialog_.style = kPopupStyle;
    } else {
      return Fail("unknown form " + words[2]);
    }
    dialog_.width = atoi(words[3].c_str());
    dialog_.height = atoi(words[4].c_str());
    if (words.size() > 5) dialog_.caption = words[5].substr(1);
    return true;
  }

  bool ControlLine(const std::vector<std::string>& words) {
    Control control;
    control.line = line_;
    // Unnumbered controls share the id -1, so where there are several, directives must name them
    // by "@K".
    if (words[0] == "unnumbered")
      control.id = -1;
    else if (IsNumber(words[0]))
      control.id = atoi(words[0].c_str());
    else
      return Fail("a control line starts with its id or \"unnumbered\"");
    // Joins the bare words after the id up to the quoted text. For 104 image 0x5 "#12", rest
    // becomes "image 0x5" and next becomes 3, the index of the text; without a text, next equals
    // words.size().
    size_t next = 1;
    std::string rest;
    for (size_t i = 1; i < words.size() && words[i][0] != '"'; ++i) {
      if (!rest.empty()) rest += ' ';
      rest += words[i];
      next = i + 1;
    }
    const Kind* kind = nullptr;
    std::string lowWord;
    if (!rest.empty() && rest[0] == '`') {
      // No row of kKinds has this name, so ShapeOf falls back to a field.
      control.kind = "custom";
      control.className = rest.substr(1, rest.size() - 2);
      control.style = WS_TABSTOP;
    } else {
      for (const Kind& row : kKinds) {
        std::string name = row.name;
        // The name must end where rest ends or at a space, so "labels" is not taken for "label".
        // What follows the space is the style word: "image 0x5" leaves "0x5".
        if (rest == name || rest.compare(0, name.size() + 1, name + " ") == 0) {
          kind = &row;
          lowWord = rest.size() > name.size() ? rest.substr(name.size() + 1) : "";
          break;
        }
      }
      if (!kind) return Fail("unknown kind \"" + rest + "\"");
      control.kind = kind->name;
      control.style = kind->style;
      if (kind->className) {
        control.className = Utf16ToUtf8(kind->className);
        if (!lowWord.empty()) return Fail("only images and spinners take a style word");
      } else if (control.kind == "balloon") {
        control.className = kBalloonClass;
      } else {
        control.className = control.kind == "image" ? kImageClass : kSpinnerClass;
        if (lowWord.compare(0, 2, "0x") != 0) return Fail("an image or spinner takes 0xN");
        // The low half of a window style belongs to the control's class and the high half holds
        // the WS_ bits, so only the low 16 bits are taken: 0x10005 gives 0x0005.
        control.style = uint32_t(strtoul(lowWord.c_str(), nullptr, 16)) & 0xFFFF;
      }
    }
    control.style |= WS_CHILD | WS_VISIBLE;
    if (next < words.size()) control.text = words[next].substr(1);
    if (next + 1 < words.size()) return Fail("text after the control's text");
    // The position here is the K of "@K", counted from 1, and the order in which the script lists
    // the controls.
    dialog_.controls.push_back(control);
    return true;
  }

  // The text a control shows: a string of the table for "#N".
  std::string ShownText(const Control& control) const {
    // Only measuring uses the table's string: the script still carries "#12". An id missing from
    // the table measures as an empty text, and "#" alone is an ordinary text.
    if (control.text.size() > 1 && control.text[0] == '#' && IsNumber(control.text.substr(1))) {
      auto found = strings_.find(atoi(control.text.c_str() + 1));
      return found == strings_.end() ? std::string() : found->second;
    }
    return control.text;
  }
  int TextWidth(const Control& control) const {
    // "Cancel" is 6 * 4 = 24 units. An "&" that marks an access key counts as a character too.
    return CodePoints(ShownText(control)) * kCharacterWidth;
  }

  const Kind* KindOf(const Control& control) const {
    for (const Kind& row : kKinds)
      if (control.kind == row.name) return &row;
    return nullptr;
  }
  Shape ShapeOf(const Control& control) const {
    const Kind* kind = KindOf(control);
    return kind ? kind->shape : Shape::Field;
  }

  // Finds a control by id or, as "@K", by the K-th control line. When it returns null, Fail has
  // already set the message, so callers need only return false.
  Control* Find(const std::string& word) {
    if (word.size() > 1 && word[0] == '@' && IsNumber(word.substr(1))) {
      size_t index = size_t(atoi(word.c_str() + 1));
      if (index >= 1 && index <= dialog_.controls.size()) return &dialog_.controls[index - 1];
      Fail("no control line " + word);
      return nullptr;
    }
    if (!IsNumber(word)) {
      Fail("\"" + word + "\" names no control (an id or @K)");
      return nullptr;
    }
    int id = atoi(word.c_str());
    Control* found = nullptr;
    for (Control& control : dialog_.controls) {
      if (control.id != id) continue;
      // The search goes on after a match to catch a repeated id, since taking the first would
      // place the wrong control without a word.
      if (found) {
        Fail("id " + word + " is repeated: name it by @K");
        return nullptr;
      }
      found = &control;
    }
    if (!found) Fail("no control " + word);
    return found;
  }

  // Layout directives set positions through here, so a control named by two of them is caught. The
  // panel tag is the panel's number times 100 plus the set: the second set of the first panel is
  // 101.
  bool Place(Control* control, int x, int y, int cx, int cy) {
    if (control->placed) return Fail("control " + std::to_string(control->id) + " placed twice");
    control->placed = true;
    control->x = x;
    control->y = y;
    control->cx = cx;
    control->cy = cy;
    for (const Frame& frame : stack_)
      if (frame.kind == FrameKind::Panel) control->panel = panelNumber_ * 100 + frame.set;
    return true;
  }

  // The controls a directive names; "ID:W" gives a control of a row the width W.
  bool Controls(const std::vector<std::string>& words, size_t from, std::vector<Control*>* out) {
    for (size_t i = from; i < words.size(); ++i) {
      std::string word = words[i];
      int width = 0;
      size_t colon = word.find(':');
      if (colon != std::string::npos) {
        if (!IsNumber(word.substr(colon + 1))) return Fail("a width after \":\" is a number");
        width = atoi(word.c_str() + colon + 1);
        word.resize(colon);
      }
      // Directive turns a "-" word down for other directives, whose code uses the pointers without
      // looking for null.
      if (word == "-") {  // an empty cell: a row's label column left blank
        out->push_back(nullptr);
        continue;
      }
      Control* control = Find(word);
      if (!control) return false;
      // NaturalWidth returns this before measuring the text. A width of 0 is not stored and leaves
      // the control its usual width.
      if (width) widths_[control] = width;
      out->push_back(control);
    }
    return true;
  }

  // The height a field takes in the template (a combo box's includes its dropped list).
  int FieldHeight(const Control& control) const {
    switch (ShapeOf(control)) {
      case Shape::Combo:
        // A simple combo box shows its list all the time, so it gets a fixed 36 units instead of
        // the dropped height.
        return control.kind == "combo box" ? 3 * kFieldHeight : kDroppedListHeight;
      case Shape::Scroll:
        return kIconSize;
      case Shape::Label:
        return kLabelHeight;
      case Shape::Button:
        return kButtonHeight;
      case Shape::Check:
        return kCheckHeight;
      default: {
        auto lines = lines_.find(&control);
        // An edit of three lines is 3 * 8 + 3 = 27 units high.
        return lines == lines_.end() ? kFieldHeight : lines->second * kLabelHeight + kLinesPadding;
      }
    }
  }
  // Centres a control on the 12 units of a field in the same row: a label of 8 starts 2 lower, a
  // check box or scroll bar of 10 starts 1 lower, a button of 14 starts 1 higher.
  int FieldTop(const Control& control, int rowTop) const {
    Shape shape = ShapeOf(control);
    if (shape == Shape::Label) return rowTop + (kFieldHeight - kLabelHeight) / 2;
    if (shape == Shape::Check || shape == Shape::Scroll) return rowTop + 1;
    if (shape == Shape::Button) return rowTop - 1;
    return rowTop;
  }

  // Works from the outside in: icons go to the right end, a leading label to the label column, and
  // the rest share the space between. The list is a copy because icons and the blank label are
  // taken out of it.
  bool Row(std::vector<Control*> items) {
    if (items.empty()) return Fail("an empty row");
    bool blankLabel = items[0] == nullptr;
    if (blankLabel) items.erase(items.begin());
    if (items.empty() || std::count(items.begin(), items.end(), nullptr))
      return Fail("\"-\" stands only for a row's label");
    int top = y_;
    int right = area_.right;
    // The icons at the row's end: the field's image and its balloons.
    std::vector<Control*> icons;
    // Stops at one item, so a row of icons alone still has something to lay out from the left.
    while (items.size() > 1 && ShapeOf(*items.back()) == Shape::Icon) {
      icons.insert(icons.begin(), items.back());
      items.pop_back();
    }
    // Each icon takes 10 units and a gap of 2, with no gap after the last. Two icons with right at
    // 245 start at 245 - 24 + 2 = 223 and 235, and the second ends at 245.
    int iconsLeft = right - int(icons.size()) * (kIconSize + 2) + 2;
    for (size_t i = 0; i < icons.size(); ++i)
      if (!Place(icons[i], iconsLeft + int(i) * (kIconSize + 2), top + 1, kIconSize, kIconSize))
        return false;
    int end = icons.empty() ? right : iconsLeft - kGap;
    int x = area_.left;
    size_t first = 0;
    // A leading label or check box fills the label column only if something other than icons
    // follows it and it was given no width of its own. Otherwise it is laid out among the rest.
    Shape leading = ShapeOf(*items[0]);
    if (blankLabel) {
      x += labelWidth_;
    } else if (items.size() > 1 && (leading == Shape::Label || leading == Shape::Check) &&
               !widths_.count(items[0])) {
      if (!Place(items[0], x, FieldTop(*items[0], top), labelWidth_ - kGap, FieldHeight(*items[0])))
        return false;
      x += labelWidth_;
      first = 1;
    }
    // The rest: controls with a width of their own, and fields sharing what is left.
    int fixed = 0, flexible = 0, count = 0;
    for (size_t i = first; i < items.size(); ++i) {
      Shape shape = ShapeOf(*items[i]);
      if (shape == Shape::Spinner) {
        fixed += kSpinnerWidth;
        continue;
      }
      ++count;
      int natural = NaturalWidth(*items[i]);
      // A width of 0 marks a field that shares what is left.
      if (natural)
        fixed += natural;
      else
        ++flexible;
    }
    // With x at 102, end at 245, one edit and a button of 50, the edit gets 245 - 102 - 50 - 4 =
    // 89. What the division drops stays free at the right.
    int share = flexible ? (end - x - fixed - (count - 1) * kGap) / flexible : 0;
    if (flexible && share < 10) return Fail("the row does not fit");
    for (size_t i = first; i < items.size(); ++i) {
      Control& item = *items[i];
      if (ShapeOf(item) == Shape::Spinner) {
        Control* buddy = i > first ? items[i - 1] : nullptr;
        // The item before must be an edit already placed in this loop, as its position and size
        // are read next; a label in the label column does not count.
        if (!buddy || buddy->kind != "edit") return Fail("a spinner follows its edit in a row");
        // The spinner takes its width from the edit's right end, so x, already past the edit,
        // stays where it is.
        buddy->cx -= kSpinnerWidth;
        if (!Place(&item, buddy->x + buddy->cx, buddy->y, kSpinnerWidth, buddy->cy)) return false;
        continue;
      }
      int width = NaturalWidth(item);
      if (!width) width = share;
      if (!Place(&item, x, FieldTop(item, top), width, FieldHeight(item))) return false;
      x += width + kGap;
    }
    // x stands one gap past the last item, so that gap comes off first. One unit too many is let
    // through.
    if (x - kGap > end + 1) return Fail("the row does not fit");
    // A field of several lines makes its row as tall as it needs, the next row as close below it
    // as one check box below another.
    int pitch = kRowPitch;
    // Three lines give 27 + 12 - 10 = 29, so the next row starts 2 units below the edit.
    for (Control* item : items)
      if (lines_.count(item))
        pitch = std::max(pitch, FieldHeight(*item) + kCheckPitch - kCheckHeight);
    y_ = top + pitch;
    return true;
  }

  // The width a control takes by its text; 0 for a field that shares the row.
  int NaturalWidth(const Control& control) const {
    auto given = widths_.find(&control);
    if (given != widths_.end()) return given->second;
    switch (ShapeOf(control)) {
      case Shape::Label:
        // The minimum keeps a label without text from getting width 0, which would mean a shared
        // field.
        return std::max(8, TextWidth(control));
      case Shape::Check:
        return TextWidth(control) + kCheckTextWidth;
      case Shape::Button:
        return std::max(kButtonMinWidth, TextWidth(control) + 10);
      case Shape::Icon:
        return kIconSize;
      default:
        return 0;
    }
  }

  // Places the first item at its text's width and the others after it as icons, 2 units apart.
  // Unlike Row it keeps to no label column.
  bool Check(std::vector<Control*> items) {
    int top = y_;
    int x = area_.left;
    Control* box = items[0];
    if (ShapeOf(*box) != Shape::Check) return Fail("check places a check box or radio button");
    int balloons = int(items.size() - 1) * (kIconSize + 2);
    // A text longer than the row goes on into a second line.
    int room = area_.right - x - balloons;
    // In a room of 226, a text of 60 characters needs 60 * 4 + 16 = 256. The box then gets width
    // 226, height 18 and BS_MULTILINE, without which the button would keep to one line, and y_
    // moves 20 instead of 12.
    bool wraps = NaturalWidth(*box) > room;
    int width = std::min(NaturalWidth(*box), room);
    if (wraps) box->style |= BS_MULTILINE;
    if (!Place(box, x, top, width, wraps ? kCheckHeight + kLabelHeight : kCheckHeight))
      return false;
    x += width + 2;
    for (size_t i = 1; i < items.size(); ++i) {
      if (!Place(items[i], x, top, kIconSize, kIconSize)) return false;
      x += kIconSize + 2;
    }
    if (x - 2 > area_.right) return Fail("the check box's row does not fit");
    y_ = top + kCheckPitch + (wraps ? kLabelHeight : 0);
    return true;
  }

  // Goes from right to left, so the last button named stands at the right margin. In a dialog 200
  // high the first row's top is 200 - 7 - 14 = 179 and the next row's is 161. y_ stays as it is.
  bool Buttons(const std::vector<Control*>& items) {
    // The first row of buttons sits at the bottom, each later one above the one before.
    int top = buttonsTop_ ? buttonsTop_ - kButtonHeight - kGap
                          : dialog_.height - kMargin - kButtonHeight;
    int x = dialog_.width - kMargin;
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
      int width = std::max(kButtonMinWidth, TextWidth(**it) + 10);
      x -= width;
      if (!Place(*it, x, top, width, kButtonHeight)) return false;
      x -= kGap;
    }
    // x is one gap left of the leftmost button, hence the gap in the limit.
    if (x < kMargin - kGap) return Fail("the buttons do not fit");
    buttonsTop_ = top;
    return true;
  }

  // Carries out one layout line. Directives that fill the area use y_ and leave it below what they
  // placed; the check at the end then holds it against the room left.
  bool Directive(const std::vector<std::string>& words) {
    const std::string& name = words[0];
    std::vector<Control*> items;
    if (name != "row" && std::count(words.begin(), words.end(), std::string("-")))
      return Fail("\"-\" stands only for a row's label");
    auto number = [&](size_t i, int* out) {
      if (i >= words.size() || !IsNumber(words[i])) return Fail(name + " needs a number");
      *out = atoi(words[i].c_str());
      return true;
    };
    bool ok = true;
    bool needsControl = name != "columns" && name != "column" && name != "panel" &&
                        name != "next" && name != "end" && name != "gap" && name != "labels";
    if (needsControl && words.size() < 2) return Fail(name + " names a control");
    if (name == "row") {
      ok = Controls(words, 1, &items) && Row(items);
    } else if (name == "check") {
      ok = Controls(words, 1, &items) && !items.empty() && Check(items);
    } else if (name == "group") {
      if (!Controls(words, 1, &items) || items.size() != 1) return Fail("group names its box");
      Frame frame{FrameKind::Group};
      frame.group = items[0];
      frame.saved = area_;
      frame.top = y_;
      stack_.push_back(frame);
      // The contents sit 6 units inside the box at both sides and start 11 below its top. With one
      // row and a top of 7, y_ goes to 18 and 34; "end" makes the box 37 - 7 = 30 high and the
      // next block starts at 41.
      area_ = {area_.left + 6, area_.right - 6};
      y_ += 11;
    } else if (name == "columns") {
      Frame frame{FrameKind::Columns};
      frame.saved = area_;
      frame.top = y_;
      stack_.push_back(frame);
      // The columns meet around the middle with 6 units between them: an area from 7 to 245 splits
      // into 7 to 123 and 129 to 245.
      area_.right = (area_.left + area_.right) / 2 - 3;
    } else if (name == "column") {
      if (stack_.empty() || stack_.back().kind != FrameKind::Columns || stack_.back().secondColumn)
        return Fail("column comes once inside columns");
      Frame& frame = stack_.back();
      frame.secondColumn = true;
      frame.firstBottom = y_;
      // Reckoned from the saved area, since area_ now holds just the left column.
      area_ = {(frame.saved.left + frame.saved.right) / 2 + 3, frame.saved.right};
      y_ = frame.top;
    } else if (name == "panel") {
      // The sets of a panel lie over one another in the same space: "next" goes back to the top,
      // and "end" goes on below the tallest set.
      Frame frame{FrameKind::Panel};
      frame.top = y_;
      frame.bottom = y_;
      ++panelNumber_;
      stack_.push_back(frame);
    } else if (name == "next") {
      if (stack_.empty() || stack_.back().kind != FrameKind::Panel)
        return Fail("next comes inside a panel");
      Frame& frame = stack_.back();
      frame.bottom = std::max(frame.bottom, y_);
      y_ = frame.top;
      ++frame.set;
    } else if (name == "end") {
      if (stack_.empty()) return Fail("end without a group, columns or panel");
      // A copy, because pop_back destroys the frame that is still needed below.
      Frame frame = stack_.back();
      stack_.pop_back();
      if (frame.kind == FrameKind::Group) {
        y_ += 3;
        area_ = frame.saved;
        if (!Place(frame.group, area_.left, frame.top, area_.right - area_.left, y_ - frame.top))
          return false;
        y_ += kGap;
      } else if (frame.kind == FrameKind::Columns) {
        area_ = frame.saved;
        // Goes on below the longer column. Without a "column" line there is no first bottom to
        // compare.
        y_ = std::max(y_, frame.secondColumn ? frame.firstBottom : 0);
      } else {
        y_ = std::max(y_, frame.bottom);
      }
    } else if (name == "separator") {
      ok = Controls(words, 1, &items) && items.size() == 1 &&
           Place(items[0], area_.left, y_ + 2, area_.right - area_.left, 2);
      // The line is 2 units high with 2 above it and 2 below.
      y_ += 6;
    } else if (name == "text") {
      int lines = 1;
      if (words.size() > 2 && !number(2, &lines)) return false;
      // Hands over just the name and the control; given the whole line, Controls would take the
      // line count for a control's id.
      if (!Controls({name, words[1]}, 1, &items)) return false;
      ok = Place(items[0], area_.left, y_, area_.right - area_.left, lines * kLabelHeight);
      y_ += lines * kLabelHeight + kGap;
    } else if (name == "list") {
      int lines = 0;
      if (words.size() != 3 || !number(2, &lines)) return Fail("list A LINES");
      if (!Controls({name, words[1]}, 1, &items)) return false;
      ok = Place(items[0], area_.left, y_, area_.right - area_.left, lines * kLabelHeight + 4);
      y_ += lines * kLabelHeight + 4 + kGap;
    } else if (name == "headings") {
      if (!Controls(words, 1, &items) || items.empty()) return Fail("headings name labels");
      // Three headings in 238 units get 79 each: they start at 7, 86 and 165 and are 75 wide.
      int width = (area_.right - area_.left) / int(items.size());
      for (size_t i = 0; i < items.size() && ok; ++i)
        ok = Place(items[i], area_.left + int(i) * width, y_, width - kGap, kLabelHeight);
      y_ += kLabelHeight + 2;
    } else if (name == "buttons") {
      ok = Controls(words, 1, &items) && Buttons(items);
    } else if (name == "hidden") {
      ok = Controls(words, 1, &items);
      // Out of sight until the model's rules show one: never drawn at the origin meanwhile.
      for (Control* item : items) {
        // Placing it here also satisfies the check in Read that no control is left unplaced.
        ok = ok && Place(item, 0, 0, 1, 1);
        item->hidden = true;
        item->style &= ~uint32_t(WS_VISIBLE);
      }
    } else if (name == "at") {
      int x, y, cx, cy;
      if (words.size() != 6 || !number(2, &x) || !number(3, &y) || !number(4, &cx) ||
          !number(5, &cy))
        return Fail("at A X Y W H");
      ok = Controls({name, words[1]}, 1, &items) && items.size() == 1 &&
           Place(items[0], x, y, cx, cy);
      // Coordinates given outright neither move y_ nor depend on it, so this returns before the
      // check against the bottom.
      return ok;
    } else if (name == "gap") {
      int gap = 0;
      if (!number(1, &gap)) return false;
      // A negative number moves the next block up.
      y_ += gap;
    } else if (name == "labels") {
      if (!number(1, &labelWidth_)) return false;
    } else if (name == "multiline") {
      // An edit that holds lines, before the row that places it, which it makes that tall.
      int lines = 0;
      if (words.size() != 3 || !number(2, &lines) || lines < 2) return Fail("multiline A LINES");
      if (!Controls({name, words[1]}, 1, &items)) return false;
      if (items[0]->kind != "edit") return Fail("multiline does not apply to a " + items[0]->kind);
      if (items[0]->placed) return Fail("multiline comes before the row that places its edit");
      // Without ES_AUTOHSCROLL a multiline edit wraps its text at the right edge instead of
      // scrolling sideways.
      items[0]->style = (items[0]->style & ~uint32_t(ES_AUTOHSCROLL)) | ES_MULTILINE |
                        ES_AUTOVSCROLL;
      // FieldHeight and Row take the height from this, so it must be set before the edit's row is
      // laid out.
      lines_[items[0]] = lines;
    } else if (name == "password" || name == "tabstops" || name == "vertical") {
      // These change the style and not the layout, so they may come before or after the line that
      // places the control.
      if (!Controls(words, 1, &items)) return false;
      for (Control* item : items) {
        if (name == "password" && item->kind == "edit")
          item->style |= ES_PASSWORD;
        else if (name == "tabstops" && item->kind == "list box")
          item->style |= LBS_USETABSTOPS;
        else if (name == "vertical" && item->kind == "scroll bar")
          item->style = (item->style & ~uint32_t(SBS_HORZ)) | SBS_VERT;
        else
          return Fail(name + " does not apply to a " + item->kind);
      }
    } else {
      return Fail("unknown directive " + name);
    }
    if (!ok) return false;
    // The limit is 2 units above the topmost row of buttons or, while there are none, the bottom
    // margin. In a dialog 200 high that is 193, or 177 with one row of buttons. Checking after
    // each directive makes the message name the line that ran over.
    int bottom = buttonsTop_ ? buttonsTop_ - 2 : dialog_.height - kMargin;
    if (y_ - kGap > bottom + 1) return Fail("the layout runs past the dialog's bottom");
    return true;
  }

  std::string fileName_;
  // This and the two below are references, so what they refer to must outlive the reader;
  // ReadDescription keeps it for a single call.
  const std::map<int, std::string>& strings_;
  Dialog& dialog_;
  std::string& error_;
  int line_ = 0;
  Area area_{};
  int y_ = 0;
  int labelWidth_ = 0;
  int panelNumber_ = 0;
  // The top of the highest row of buttons so far; 0 means none yet.
  int buttonsTop_ = 0;
  std::vector<Frame> stack_;
  // Keyed by the control's address rather than its id, as ids may repeat.
  std::map<const Control*, int> widths_;
  std::map<const Control*, int> lines_;  // the edits of several lines, by their line count
};

// Doubles the quotes that Words made single. Backslashes pass through both unchanged, so an escape
// in a description reaches the resource compiler as written.
std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"')
      out += "\"\"";
    else
      out += c;
  }
  return out + "\"";
}

std::string Hex(uint32_t value) {
  char buffer[16];
  // "0x", eight digits and the final null take 11 of the 16 characters.
  snprintf(buffer, sizeof buffer, "0x%08X", value);
  return buffer;
}

}  // namespace

// Takes the lines that begin with a number followed by a quoted text and passes over the others,
// such as BEGIN or an id given by name. If an id comes twice, the later text stands.
std::map<int, std::string> ReadStringTable(const std::string& script) {
  std::map<int, std::string> strings;
  std::istringstream lines(script);
  std::string line;
  while (std::getline(lines, line)) {
    std::vector<std::string> words = Words(line);
    if (words.size() >= 2 && IsNumber(words[0]) && words[1][0] == '"')
      strings[atoi(words[0].c_str())] = words[1].substr(1);
  }
  return strings;
}

bool ReadDescription(const std::string& text, const std::string& fileName,
                     const std::map<int, std::string>& strings, Dialog* dialog,
                     std::string* error) {
  *dialog = Dialog{};
  // After a failure the dialog holds whatever was read up to then, so it is of use only when this
  // returns true.
  return Reader(fileName, strings, dialog, error).Read(text);
}

std::string ResourceScript(const Dialog& dialog) {
  bool extended = dialog.form == DialogForm::About;
  std::string out = dialog.name + (extended ? " DIALOGEX 0, 0, " : " DIALOG 0, 0, ") +
                    std::to_string(dialog.width) + ", " + std::to_string(dialog.height) + "\n";
  out += "STYLE " + Hex(dialog.style) + "\n";
  if (!dialog.caption.empty()) out += "CAPTION " + Quoted(dialog.caption) + "\n";
  // The extended template's FONT also takes weight, italic and character set, which the plain one
  // does not accept; 1 is DEFAULT_CHARSET.
  out += extended ? "FONT 8, \"MS Shell Dlg\", 0, 0, 1\n" : "FONT 8, \"MS Shell Dlg\"\n";
  out += "BEGIN\n";
  // Written in the order of the description, not of the layout. Windows takes the tab order and
  // the extent of the groups from it, and MarkRadioGroups reckoned with the same order.
  for (const Control& control : dialog.controls) {
    // The resource compiler makes every control visible unless its style says NOT.
    std::string style = Hex(control.style);
    if (!(control.style & WS_VISIBLE)) style += " | NOT " + Hex(WS_VISIBLE);
    out += "  CONTROL " + Quoted(control.text) + ", " + std::to_string(control.id) + ", " +
           Quoted(control.className) + ", " + style + ", " + std::to_string(control.x) + ", " +
           std::to_string(control.y) + ", " + std::to_string(control.cx) + ", " +
           std::to_string(control.cy) + "\n";
  }
  out += "END\n\n";
  return out;
}

}  // namespace dialoglayout
