// Dialog descriptions laid out: the rows' geometry, and the mistakes a description can make, each
// told with its line.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "tools/dialog-layout.h"

namespace {

using dialoglayout::Control;
using dialoglayout::Dialog;

// Lays out small dialog descriptions and checks the resulting numbers, the error texts and the
// written resource script. LaidOut reads descriptions that must succeed, ById picks controls out
// of the result, and the mistake test calls the reader directly because it needs the failure and
// its message. This string table goes into each read.
const std::map<int, std::string> kStrings = {{1, "Name:"}, {2, "OK"}, {3, "Restore defaults"}};

// The read is checked with EXPECT, since gtest's ASSERT macros cannot be used in a function that
// returns a value. After a failed read the test therefore goes on with whatever the dialog holds,
// and the first failure shown is the one to look at.
Dialog LaidOut(const std::string& text) {
  Dialog dialog;
  std::string error;
  EXPECT_TRUE(dialoglayout::ReadDescription(text, "t.dlg", kStrings, &dialog, &error)) << error;
  return dialog;
}

// Gives the first control with the id, as a reference into the dialog, so the dialog must outlive
// it. A missing id is recorded as a failure and the first control stands in, because a reference
// has to be returned. Unnumbered controls share the id -1 and cannot be told apart here.
const Control& ById(const Dialog& dialog, int id) {
  for (const Control& control : dialog.controls)
    if (control.id == id) return control;
  ADD_FAILURE() << "no control " << id;
  return dialog.controls.front();
}

TEST(DialogLayout, PlacesARowsLabelFieldSpinnerAndIcons) {
  Dialog dialog = LaidOut(
      "dialog 10 popup 200 100 \"#1\"\n"
      "11 label \"#1\"\n"
      "12 edit\n"
      "13 spinner 0x1 \"1,9,1,0,0,12\"\n"
      "14 image 0x2\n"
      "15 balloon \"Help\"\n"
      "1 default button \"#2\"\n"
      "layout\n"
      "labels 60\n"
      "row 11 12 13 14 15\n"
      "buttons 1\n");
  EXPECT_EQ(dialog.style, dialoglayout::kPopupStyle);
  // The caption keeps its "#1" reference; it is not replaced by "Name:" from the table.
  EXPECT_EQ(dialog.caption, "#1");
  const Control& label = ById(dialog, 11);
  const Control& edit = ById(dialog, 12);
  const Control& spinner = ById(dialog, 13);
  EXPECT_EQ(label.x, 7);
  // The label column of 60 starts at the margin, 7, so the field starts at 67. The label is 56
  // wide, which leaves a gap of 4 before the field.
  EXPECT_EQ(label.cx, 56);
  // Twice the centre is compared, so an odd height needs no rounding.
  EXPECT_EQ(label.y * 2 + label.cy, edit.y * 2 + edit.cy);  // centred on the field
  EXPECT_EQ(edit.x, 67);
  EXPECT_EQ(spinner.x, edit.x + edit.cx);  // against the edit's right edge
  EXPECT_EQ(spinner.cx, 10);
  EXPECT_EQ(ById(dialog, 15).x + ById(dialog, 15).cx, 193);  // the icons end at the margin
  EXPECT_EQ(ById(dialog, 14).cx, 10);
  const Control& ok = ById(dialog, 1);
  // The margin of 7 again: 200 - 7 = 193 across and 100 - 7 = 93 down.
  EXPECT_EQ(ok.x + ok.cx, 193);
  EXPECT_EQ(ok.y + ok.cy, 93);
  EXPECT_EQ(ok.cx, 50);
  // The low four bits hold the button's type, a value rather than separate flags, so they are
  // compared as a whole.
  EXPECT_EQ(ok.style & 0xF, DWORD(BS_DEFPUSHBUTTON));
  EXPECT_EQ(ok.style & (WS_CHILD | WS_VISIBLE), DWORD(WS_CHILD | WS_VISIBLE));
}

TEST(DialogLayout, GroupsRadioRunsAndPanels) {
  // The last label has no id, so the layout names it by its place in the list: @7 is the seventh
  // control, counted from 1.
  Dialog dialog = LaidOut(
      "dialog 10 page 200 120\n"
      "20 group box\n"
      "21 radio button \"a\"\n"
      "22 radio button \"b\"\n"
      "23 check box \"c\"\n"
      "24 drop-down list\n"
      "25 drop-down list\n"
      "unnumbered label \"x\"\n"
      "layout\n"
      "group 20\n"
      "check 21\n"
      "check 22\n"
      "end\n"
      "check 23\n"
      "panel\n"
      "row 24\n"
      "next\n"
      "row 25\n"
      "end\n"
      "hidden @7\n");
  EXPECT_EQ(dialog.style, dialoglayout::kPageStyle);
  // The run's first button starts the group and takes the tab stop; the control after it starts
  // the next group.
  EXPECT_TRUE(ById(dialog, 21).style & WS_GROUP);
  EXPECT_TRUE(ById(dialog, 21).style & WS_TABSTOP);
  EXPECT_FALSE(ById(dialog, 22).style & WS_GROUP);
  // WS_GROUP here ends the radio buttons' group; without it the arrow keys would carry on from
  // them into this check box.
  EXPECT_TRUE(ById(dialog, 23).style & WS_GROUP);
  // The group box encloses its radio buttons.
  const Control& box = ById(dialog, 20);
  EXPECT_LT(box.y, ById(dialog, 21).y);
  EXPECT_GT(box.y + box.cy, ById(dialog, 22).y + ById(dialog, 22).cy);
  // The panel's two sets share one place.
  EXPECT_EQ(ById(dialog, 24).y, ById(dialog, 25).y);
  EXPECT_NE(ById(dialog, 24).panel, ById(dialog, 25).panel);
  // The number divided by 100 is the same for both sets of one panel, and the rest tells the sets
  // apart.
  EXPECT_EQ(ById(dialog, 24).panel / 100, ById(dialog, 25).panel / 100);
  EXPECT_EQ(ById(dialog, 24).cy, 100);  // a drop-down list's template height holds its list
  const Control& hidden = dialog.controls.back();
  EXPECT_EQ(hidden.id, -1);
  EXPECT_EQ(hidden.x + hidden.y, 0);
  // One unit by one unit, at the dialog's corner.
  EXPECT_EQ(hidden.cx * hidden.cy, 1);
  // Out of sight until a rule shows it; the others visible.
  EXPECT_FALSE(hidden.style & WS_VISIBLE);
  EXPECT_TRUE(ById(dialog, 23).style & WS_VISIBLE);
}

// An edit of several lines: its row as tall as its lines, the next row below it, and the style
// that shows line breaks as breaks.
TEST(DialogLayout, AMultiLineEditMakesItsRowTall) {
  Dialog dialog = LaidOut(
      "dialog 10 popup 200 100\n"
      "11 check box \"#1\"\n"
      "12 edit\n"
      "13 balloon \"Help\"\n"
      "14 edit\n"
      "layout\n"
      "labels 60\n"
      "multiline 12 3\n"
      "row 11 12 13\n"
      "row 14\n");
  const Control& lines = ById(dialog, 12);
  // Three lines of 8 and 3 more make 27, against 12 for the single-line edit below.
  EXPECT_EQ(lines.cy, 3 * 8 + 3);
  EXPECT_EQ(ById(dialog, 14).cy, 12);
  EXPECT_EQ(ById(dialog, 14).y, lines.y + lines.cy + 2);
  EXPECT_EQ(lines.style & (ES_MULTILINE | ES_AUTOVSCROLL), DWORD(ES_MULTILINE | ES_AUTOVSCROLL));
  // Without ES_AUTOHSCROLL a multi-line edit wraps its text at its width instead of scrolling
  // sideways.
  EXPECT_FALSE(lines.style & ES_AUTOHSCROLL);
  EXPECT_TRUE(ById(dialog, 14).style & ES_AUTOHSCROLL);
  EXPECT_FALSE(ById(dialog, 14).style & ES_MULTILINE);
}

// Lines count from 1, and the line told is where the mistake shows. An unplaced control is told at
// its own line, a repeated id at the row that uses it, and an unended group at the last line. In
// the dialog 30 high, the first row ends at 7 + 12 = 19, but the second would end at 19 + 2 + 12 =
// 33.
TEST(DialogLayout, TellsEachMistakeWithItsLine) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"11 label\n", "t.dlg:1: expected: dialog ID|NAME page|popup|about WIDTH HEIGHT"},
      {"dialog 10 window 100 100\n", "t.dlg:1: unknown form window"},
      {"dialog 10 popup 100 100\n11 knob\nlayout\n", "t.dlg:2: unknown kind \"knob\""},
      {"dialog 10 popup 100 100\n11 edit\nlayout\n", "t.dlg:2: control 11 is not placed"},
      {"dialog 10 popup 100 100\n11 edit\nlayout\nrow 11\nrow 11\n",
       "t.dlg:5: control 11 placed twice"},
      {"dialog 10 popup 100 100\n11 edit\nlayout\nrow 12\n", "t.dlg:4: no control 12"},
      {"dialog 10 popup 100 100\n11 edit\n11 edit\nlayout\nrow 11\n",
       "t.dlg:5: id 11 is repeated: name it by @K"},
      {"dialog 10 popup 100 30\n11 edit\n12 edit\nlayout\nrow 11\nrow 12\n",
       "t.dlg:6: the layout runs past the dialog's bottom"},
      {"dialog 10 popup 100 100\n11 edit\nlayout\ngroup 11\nrow 11\n",
       "t.dlg:5: a group, columns or panel is not ended"},
      {"dialog 10 popup 100 100\n11 spinner 0x1\nlayout\nrow 11\n",
       "t.dlg:4: a spinner follows its edit in a row"},
      {"dialog 10 popup 100 100\n11 image\nlayout\n", "t.dlg:2: an image or spinner takes 0xN"},
      {"dialog 10 popup 100 100\n11 edit\nlayout\nrow - - 11\n",
       "t.dlg:4: \"-\" stands only for a row's label"},
      {"dialog 10 popup 100 100\n11 edit\nlayout\nwiggle 11\n",
       "t.dlg:4: unknown directive wiggle"},
      {"dialog 10 popup 100 100\n11 edit\nlayout\nrow 11\nmultiline 11 3\n",
       "t.dlg:5: multiline comes before the row that places its edit"},
      {"dialog 10 popup 100 100\n11 list box\nlayout\nmultiline 11 3\n",
       "t.dlg:4: multiline does not apply to a list box"},
      {"dialog 10 popup 100 100\n11 edit\nlayout\nmultiline 11\n", "t.dlg:4: multiline A LINES"},
  };
  for (const auto& test : cases) {
    Dialog dialog;
    std::string error;
    EXPECT_FALSE(dialoglayout::ReadDescription(test.text, "t.dlg", kStrings, &dialog, &error))
        << test.text;
    // Only the start of the message is compared, so a case may leave out its tail; a message
    // shorter than expected still fails.
    EXPECT_EQ(error.substr(0, strlen(test.error)), test.error) << test.text;
  }
}

TEST(DialogLayout, WritesTheTemplateAsAResourceScript) {
  Dialog dialog = LaidOut(
      "dialog AboutBox about 100 60\n"
      "unnumbered label \"Say \"\"hi\"\"\"\n"
      "layout\n"
      "text @1\n");
  // The whole script is compared, so a change in spacing or order fails too. The text is 100 - 2 *
  // 7 = 86 wide, and its quotes are doubled again on the way out.
  EXPECT_EQ(dialoglayout::ResourceScript(dialog),
            "AboutBox DIALOGEX 0, 0, 100, 60\n"
            "STYLE 0x90C820C4\n"
            "FONT 8, \"MS Shell Dlg\", 0, 0, 1\n"
            "BEGIN\n"
            "  CONTROL \"Say \"\"hi\"\"\", -1, \"Static\", 0x50000000, 7, 7, 86, 8\n"
            "END\n\n");
  // A hidden control says NOT visible, since the resource compiler makes every control visible.
  Dialog hidden = LaidOut(
      "dialog 10 popup 100 60\n"
      "11 check box\n"
      "layout\n"
      "hidden 11\n");
  // 0x10000000 is WS_VISIBLE, so it is missing from the style before the bar and cleared by the
  // NOT after it.
  EXPECT_NE(dialoglayout::ResourceScript(hidden).find(
                "  CONTROL \"\", 11, \"Button\", 0x40010003 | NOT 0x10000000, 0, 0, 1, 1\n"),
            std::string::npos)
      << dialoglayout::ResourceScript(hidden);
}

}  // namespace
