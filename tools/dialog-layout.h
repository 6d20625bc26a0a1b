// Dialog descriptions and their layout: a dialog template written as its list of controls (id,
// kind, text, in the order the template holds them) and layout directives that place them, turned
// into the rectangles of a DIALOG resource script. The language module's templates are written
// this way, and laid out at build time by velmar-dialog-layout.
//
// A description file:
//   # a comment
//   dialog ID|NAME page|popup|about WIDTH HEIGHT ["CAPTION"]
//   ID|unnumbered KIND ["TEXT"]       one line a control, in the template's order
//   ...
//   layout
//   DIRECTIVE ...                     one line a directive, top to bottom
//
// Kinds: push button, default button, check box, manual check box, radio button, manual radio
// button, 3-state box, manual 3-state box, group box, owner-draw button, label, centred label,
// right label, edit, list box, scroll bar, drop-down list, drop-down combo, combo box,
// image 0xN, spinner 0xN, balloon, and `CLASS` for a class by its name. A text "#N" is string N.
//
// Directives name controls by id, or by "@K" for the K-th control line (unnumbered controls and
// ids the list repeats); every control is placed exactly once:
//   row A B ...        label (or check box), field, its spinner, image and balloons on one row;
//                      A:W gives a control of the row the width W; "-" as A leaves the
//                      label column blank
//   check A [B ...]    a check box, radio button or 3-state box (and its balloons) on a row
//   group G ... end    a group box around the directives inside it
//   separator A        a full-width image line between sections
//   text A [LINES]     a label the width of the area
//   list A LINES       a list box the width of the area
//   headings A B ...   column headings over a list, side by side
//   columns ... column ... end   two columns side by side, each a flow of its own
//   panel ... next ... end       sets of controls shown one at a time, in one rectangle
//   buttons A B ...    push buttons at the bottom right, in that order (a later row above)
//   hidden A B ...     controls always hidden by the model: at the origin, 1 x 1, not visible
//   at A X Y W H       a control placed as given
//   gap N              N dialog units of space
//   labels N           the width of the label column from here on
//   password A ... | tabstops A ... | vertical A ...   a style the kind leaves open
//   multiline A LINES  an edit of LINES lines (before the row that places it)
#ifndef VELMAR_TOOLS_DIALOG_LAYOUT_H
#define VELMAR_TOOLS_DIALOG_LAYOUT_H

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace dialoglayout {

enum class DialogForm { Page, Popup, About };

struct Control {
  int line = 0;           // the description's line
  int id = -1;            // -1 for unnumbered
  std::string kind;       // as the description writes it ("drop-down list", "image" ...)
  std::string className;  // the window class the template names
  uint32_t style = 0;     // the whole style, WS_CHILD | WS_VISIBLE included
  std::string text;       // as written: "#7204", a plain text, or empty
  int x = 0, y = 0, cx = 0, cy = 0;
  int panel = -1;  // the panel set it belongs to (panel number * 100 + set), -1 for none
  bool placed = false;
  bool hidden = false;  // placed by a `hidden` directive: always hidden by the model
};

struct Dialog {
  std::string name;  // a number or a name
  DialogForm form = DialogForm::Page;
  int width = 0, height = 0;
  std::string caption;
  uint32_t style = 0;
  std::vector<Control> controls;
};

// The texts of a string table script ("  7204 \"ID utente:\"" lines), by id.
std::map<int, std::string> ReadStringTable(const std::string& script);

// Reads a description and lays it out; false with "FILE:LINE: what is wrong" in *error.
bool ReadDescription(const std::string& text, const std::string& fileName,
                     const std::map<int, std::string>& strings, Dialog* dialog, std::string* error);

// The dialog as a DIALOG (or, for the About box, DIALOGEX) statement of a resource script.
std::string ResourceScript(const Dialog& dialog);

// The style word of a template form.
constexpr uint32_t kPageStyle = 0x48C00040;
constexpr uint32_t kPopupStyle = 0x90C820C4;

}  // namespace dialoglayout

#endif
