/*
 * Checks the script parser against small scripts, covering which ScriptStep fields a line fills,
 * how lines are counted and the exact text of its errors. The first test sends its lines through
 * ParseOne, which expects a successful parse with exactly one step. The other two call ParseScript
 * directly, since they look at several steps at once or at scripts that must fail. Each test owns
 * its vectors and strings, so no state passes between tests.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <platform/user.h>

namespace {

using platform::user::ParseScript;
using platform::user::ScriptAction;
using platform::user::ScriptStep;

// Uses EXPECT because the fatal ASSERT macros cannot stand in a function that returns a value. A
// failed parse therefore still returns: the default step keeps front() from being called on an
// empty vector, and the caller's own checks go on.
ScriptStep ParseOne(const std::string& line) {
  std::vector<ScriptStep> steps;
  std::string error;
  EXPECT_TRUE(ParseScript(line, &steps, &error)) << line << ": " << error;
  EXPECT_EQ(steps.size(), 1u) << line;
  return steps.empty() ? ScriptStep{} : steps.front();
}

TEST(ScriptParse, EachStepReadsItsArguments) {
  ScriptStep click = ParseOne("click 1");
  EXPECT_EQ(click.action, ScriptAction::Click);
  EXPECT_EQ(click.control, 1);
  EXPECT_FALSE(click.atPoint);

  // One number is a control id and two are a point; atPoint tells which of the two was given.
  // Coordinates may be negative.
  ScriptStep point = ParseOne("press 30 -4");
  EXPECT_EQ(point.action, ScriptAction::Press);
  EXPECT_TRUE(point.atPoint);
  EXPECT_EQ(point.point.x, 30);
  EXPECT_EQ(point.point.y, -4);
  EXPECT_EQ(ParseOne("release").action, ScriptAction::Release);
  ScriptStep moved = ParseOne("move 12 7");
  EXPECT_EQ(moved.action, ScriptAction::Move);
  EXPECT_TRUE(moved.atPoint);
  EXPECT_EQ(moved.point.x, 12);
  EXPECT_EQ(ParseOne("move 1003").control, 1003);

  // The text needs no quotes when it is a single word, and the digit 3 stays text here although
  // the id before it is read as a number.
  ScriptStep typed = ParseOne("type 1015 3");
  EXPECT_EQ(typed.action, ScriptAction::Type);
  EXPECT_EQ(typed.control, 1015);
  EXPECT_EQ(typed.text, u"3");
  ScriptStep quoted = ParseOne(R"(type "Ann's \"hi\" \\ café")");
  EXPECT_EQ(quoted.control, -1);  // into the focus window
  EXPECT_EQ(quoted.text, uR"(Ann's "hi" \ café)");

  // The quotes decide how the item is named: a bare number is a position with empty text, while a
  // quoted text leaves index at -1, even when it has a digit in it as "Tray 2" does.
  ScriptStep byIndex = ParseOne("select 1020 2");
  EXPECT_EQ(byIndex.index, 2);
  EXPECT_TRUE(byIndex.text.empty());
  ScriptStep byText = ParseOne(R"(select 1020 "Tray 2")");
  EXPECT_EQ(byText.index, -1);
  EXPECT_EQ(byText.text, u"Tray 2");

  // Keys are kept in the order written, modifiers before the key they modify. Names match in any
  // case, and a letter becomes its virtual key code, which is the upper-case character: "a" gives
  // 'A'.
  EXPECT_EQ(ParseOne("key F1").keys, std::vector<UINT>{VK_F1});
  EXPECT_EQ(ParseOne("key ctrl+shift+F10").keys, (std::vector<UINT>{VK_CONTROL, VK_SHIFT, VK_F10}));
  EXPECT_EQ(ParseOne("key Alt+a").keys, (std::vector<UINT>{VK_MENU, 'A'}));
  EXPECT_EQ(ParseOne("key TAB").keys, std::vector<UINT>{VK_TAB});
  // "down" and "up" change the action, not the key list, so one key can be pressed in one step and
  // let go in a later one.
  ScriptStep down = ParseOne("key down shift");
  EXPECT_EQ(down.action, ScriptAction::KeyDown);
  EXPECT_EQ(down.keys, std::vector<UINT>{VK_SHIFT});
  EXPECT_EQ(ParseOne("key up escape").action, ScriptAction::KeyUp);

  EXPECT_EQ(ParseOne("hold ctrl+shift").keys, (std::vector<UINT>{VK_CONTROL, VK_SHIFT}));
  EXPECT_TRUE(ParseOne("hold none").keys.empty());
  EXPECT_EQ(ParseOne("wait 750").milliseconds, 750u);

  // The button's name becomes the ID a message box returns; the caption comes before the message.
  // A name of two words, like "try again" below, needs quotes because blanks separate arguments.
  ScriptStep answer = ParseOne(R"(answer yes "Print" "Print both sides?")");
  EXPECT_EQ(answer.answer, IDYES);
  EXPECT_EQ(answer.caption, u"Print");
  EXPECT_EQ(answer.message, u"Print both sides?");
  EXPECT_EQ(ParseOne("answer \"try again\"").answer, IDTRYAGAIN);

  EXPECT_EQ(ParseOne("menu 211").command, 211u);
  ScriptStep menuText = ParseOne(R"(sysmenu "About...")");
  EXPECT_EQ(menuText.action, ScriptAction::SystemMenu);
  EXPECT_EQ(menuText.text, u"About...");
  EXPECT_EQ(ParseOne(R"(png "out/a b.png")").text, u"out/a b.png");

  // A path is a quoted text like any other, so the script has to double its backslashes; a single
  // one before another letter would be refused as an unknown escape.
  ScriptStep file = ParseOne(R"(answer-file "C:\\My Files\\out.prn")");
  EXPECT_EQ(file.action, ScriptAction::AnswerFile);
  EXPECT_EQ(file.text, uR"(C:\My Files\out.prn)");
  // The three numbers are packed into command as a COLORREF with red in the low byte: 255 + 128 *
  // 256 + 0 gives 0x80FF.
  ScriptStep color = ParseOne("answer-color 255 128 0");
  EXPECT_EQ(color.action, ScriptAction::AnswerColor);
  EXPECT_EQ(color.command, RGB(255, 128, 0));
  // The face goes to text, the size to index and the style to message. The style is put into a
  // fixed order, so "italic bold" still gives "Bold Italic".
  ScriptStep font = ParseOne(R"(answer-font "Courier New" 12 italic bold)");
  EXPECT_EQ(font.action, ScriptAction::AnswerFont);
  EXPECT_EQ(font.text, u"Courier New");
  EXPECT_EQ(font.index, 12);
  EXPECT_EQ(font.message, u"Bold Italic");
  EXPECT_EQ(ParseOne("answer-font Arial 9").message, u"Regular");
  EXPECT_EQ(ParseOne("answer-font Arial 9 italic").message, u"Italic");
  EXPECT_EQ(ParseOne("answer-cancel").action, ScriptAction::AnswerCancel);
  EXPECT_EQ(ParseOne("answer-error 0x3003").command, 0x3003u);
  EXPECT_EQ(ParseOne("answer-error 2").command, 2u);
}

TEST(ScriptParse, CommentsAndBlankLinesAreSkippedAndLinesCounted) {
  std::vector<ScriptStep> steps;
  std::string error;
  ASSERT_TRUE(ParseScript("# fill in the name\n\n  type 1015 \"Ann\"\r\nclick 1\n", &steps, &error))
      << error;
  ASSERT_EQ(steps.size(), 2u);
  EXPECT_EQ(steps[0].line, 3);
  EXPECT_EQ(steps[1].line, 4);
  EXPECT_EQ(steps[0].text, u"Ann");  // the carriage return is no part of the text
  // An empty script is valid and adds nothing; the two steps already in the vector stay there.
  EXPECT_TRUE(ParseScript("", &steps, &error));
  EXPECT_EQ(steps.size(), 2u);
}

// Errors are compared whole, so a change of wording in the parser has to be made here too. Several
// cases sit just past a limit: F0 and F25 around the function keys, 256 for a color part, 0 and
// 0x10000 for an error code.
TEST(ScriptParse, MistakesNameTheirLine) {
  struct Case {
    const char* script;
    const char* error;
  } cases[] = {
      {"jump 1", "line 1: unknown step 'jump'"},
      {"click 1\nclick", "line 2: 'click' takes a control id or a point X Y"},
      {"click one", "line 1: 'click' takes a control id or a point X Y"},
      {"click 70000", "line 1: 'click' takes a control id or a point X Y"},
      {"type 1015 \"open", "line 1: a text without its closing \""},
      {"type \"a\\nb\"", "line 1: only \\\" and \\\\ are escapes in a text"},
      {"key F25", "line 1: unknown key 'F25'"},
      {"key F0", "line 1: unknown key 'F0'"},
      {"key a+b", "line 1: a key after 'a', which is no modifier"},
      {"key down ctrl+a", "line 1: 'key' takes one key after 'down' or 'up'"},
      {"hold ctrl+a", "line 1: only ctrl, shift and alt can be held, not 'a'"},
      {"select 1020", "line 1: 'select' takes a control id and an item's position or text"},
      {"select 1020 two",
       "line 1: 'select' takes a control id and an item's position or a quoted text"},
      {"answer maybe",
       "line 1: unknown button 'maybe' (OK, Cancel, Yes, No, Abort, Retry, Ignore, "
       "\"Try Again\", Continue)"},
      {"wait -1", "line 1: 'wait' takes milliseconds"},
      {"png", "line 1: 'png' takes a file name"},
      {"release now", "line 1: 'release' takes nothing"},
      {"\"click\" 1", "line 1: a step starts with its name, not a text"},
      {"answer-file", "line 1: 'answer-file' takes a file's path"},
      {"answer-color 1 2 256",
       "line 1: 'answer-color' takes red, green and blue, each from 0 to 255"},
      {"answer-font Arial",
       "line 1: 'answer-font' takes a face, its size in points (1-1638), then "
       "'bold' and 'italic' if wanted"},
      {"answer-font Arial 9 bold bold",
       "line 1: 'answer-font' takes a face, its size in points "
       "(1-1638), then 'bold' and 'italic' if wanted"},
      {"answer-font Arial 9 heavy",
       "line 1: 'answer-font' takes a face, its size in points "
       "(1-1638), then 'bold' and 'italic' if wanted"},
      {"answer-cancel now", "line 1: 'answer-cancel' takes nothing"},
      {"answer-error 0x10000", "line 1: 'answer-error' takes an error code from 1 to 0xFFFF"},
      {"answer-error 0", "line 1: 'answer-error' takes an error code from 1 to 0xFFFF"},
  };
  // Each case gets a fresh vector and string, so nothing left by an earlier one can hide a
  // failure. "click 1\nclick" is the telling case for the last check: its first line is good, yet
  // its step must not be handed out.
  for (const Case& test : cases) {
    std::vector<ScriptStep> steps;
    std::string error;
    EXPECT_FALSE(ParseScript(test.script, &steps, &error)) << test.script;
    EXPECT_EQ(error, test.error) << test.script;
    EXPECT_TRUE(steps.empty()) << test.script;  // nothing of a bad script is kept
  }
}

}  // namespace
