// A script's text read into steps, with the line of each mistake.
#include <windows.h>

#include <cctype>
#include <cstdlib>

#include <platform/script-help.h>
#include <platform/text.h>

#include "user/script-private.h"

namespace platform::user {
namespace {

// Turns script text into ScriptStep values without touching any window. ParseScript cuts the text
// into lines, SplitLine cuts a line into tokens, and ParseStep takes the first token as the step's
// name and checks the others, with ParseNumber for numbers and ParseKeys for keys, whose codes
// come from ScriptKeyCode. A mistake travels back as false with a problem text, to which
// ParseScript adds the line number. Nothing is kept between calls, and the caller's list grows
// only once the whole text has parsed.
struct NamedValue {
  const char* name;
  UINT value;
};

// Names here must be lower case, because SameNoCase lowers only the script's side. Several names
// may share a key. Single letters, digits and F1 to F24 are worked out in ScriptKeyCode and need
// no entry.
constexpr NamedValue kKeyNames[] = {
    {"ctrl", VK_CONTROL},  {"control", VK_CONTROL}, {"shift", VK_SHIFT},    {"alt", VK_MENU},
    {"tab", VK_TAB},       {"enter", VK_RETURN},    {"return", VK_RETURN},  {"escape", VK_ESCAPE},
    {"esc", VK_ESCAPE},    {"space", VK_SPACE},     {"backspace", VK_BACK}, {"back", VK_BACK},
    {"delete", VK_DELETE}, {"del", VK_DELETE},      {"insert", VK_INSERT},  {"home", VK_HOME},
    {"end", VK_END},       {"pageup", VK_PRIOR},    {"pagedown", VK_NEXT},  {"left", VK_LEFT},
    {"right", VK_RIGHT},   {"up", VK_UP},           {"down", VK_DOWN},      {"apps", VK_APPS},
    {"menukey", VK_APPS},
};

// Lowers only `a`, so `b` has to be lower case already. Both must end together: "page" stops at i
// = 4 while "pageup" goes on, and is no match.
bool SameNoCase(std::string_view a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i]; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != b[i]) return false;
  return i == a.size() && !b[i];
}

bool IsModifier(UINT key) { return key == VK_CONTROL || key == VK_SHIFT || key == VK_MENU; }

// One word of a line: a bare word, or a quoted text with its escapes undone.
struct Token {
  std::string text;
  bool quoted = false;
};

// A quote opens a text only where a token starts: a"b is one bare word, while "a"b gives two
// tokens, a text and a word. Tokens already found stay in the list on failure, so the caller must
// drop it.
bool SplitLine(std::string_view line, std::vector<Token>* tokens, std::string* problem) {
  size_t i = 0;
  while (i < line.size()) {
    // The carriage return counts as a blank so that CRLF scripts read the same: ParseScript cuts
    // at the line feed and leaves the \r at the line's end.
    if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
      ++i;
      continue;
    }
    Token token;
    if (line[i] == '"') {
      token.quoted = true;
      ++i;
      bool closed = false;
      while (i < line.size()) {
        char c = line[i++];
        if (c == '"') {
          closed = true;
          break;
        }
        // The escaped character is taken here, past the test for a closing quote, so "a\"b" runs
        // on to its last quote and gives a"b.
        if (c == '\\') {
          if (i >= line.size() || (line[i] != '"' && line[i] != '\\')) {
            *problem = "only \\\" and \\\\ are escapes in a text";
            return false;
          }
          c = line[i++];
        }
        token.text += c;
      }
      if (!closed) {
        *problem = "a text without its closing \"";
        return false;
      }
    } else {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
        token.text += line[i++];
    }
    // An empty text "" is pushed too and counts as an argument. A bare word has at least one
    // character, which ParseScript relies on when it looks at text[0].
    tokens->push_back(std::move(token));
  }
  return true;
}

// Takes a bare decimal token that is a number to its last character, so "12px" is refused, and
// lies within both bounds, ends included. `value` is written only on success, so a caller's
// default survives a refusal.
bool ParseNumber(const Token& token, long minimum, long maximum, long* value) {
  if (token.quoted || token.text.empty()) return false;
  char* end = nullptr;
  // strtol sets errno on overflow but never clears it, so without this an older error would refuse
  // a good number.
  errno = 0;
  long number = std::strtol(token.text.c_str(), &end, 10);
  if (errno || *end || number < minimum || number > maximum) return false;
  *value = number;
  return true;
}

// KEYS: names joined by +, the modifiers before at most one other key.
bool ParseKeys(const Token& token, bool modifiersOnly, std::vector<UINT>* keys,
               std::string* problem) {
  std::string_view rest = token.text;
  while (!rest.empty()) {
    // The search starts at the second character, so a name is never empty: in "ctrl++" the rest
    // after the first plus is "+", which is looked up as a name and refused as unknown.
    size_t plus = rest.find('+', 1);
    std::string_view name = rest.substr(0, plus);
    UINT key = ScriptKeyCode(name);
    if (!key) {
      *problem = "unknown key '" + std::string(name) + "'";
      return false;
    }
    if (modifiersOnly && !IsModifier(key)) {
      *problem = "only ctrl, shift and alt can be held, not '" + std::string(name) + "'";
      return false;
    }
    // Whatever stands before another key must be a modifier. For "a+ctrl", A is in the list when
    // ctrl is read; the part quoted back is the token less the rest and its plus, 6 - 4 - 1 = 1
    // character, "a".
    if (!keys->empty() && !IsModifier(keys->back())) {
      *problem = "a key after '" + token.text.substr(0, token.text.size() - rest.size() - 1) +
                 "', which is no modifier";
      return false;
    }
    keys->push_back(key);
    rest = plus == std::string_view::npos ? std::string_view() : rest.substr(plus + 1);
  }
  if (keys->empty()) *problem = "no key";
  return !keys->empty();
}

// The step on one line; false with the problem (without the line number).
bool ParseStep(const std::vector<Token>& tokens, ScriptStep* step, std::string* problem) {
  // Needs at least one token, which ParseScript ensures by skipping blank lines. `step` should
  // come in fresh: fields the line does not give are left as they were, and a refused line may
  // already have filled some.
  const std::string& verb = tokens[0].text;
  size_t count = tokens.size() - 1;  // the step's arguments
  auto argument = [&](size_t i) -> const Token& { return tokens[i + 1]; };
  auto usage = [&](const char* form) {
    *problem = std::string("'") + verb + "' takes " + form;
    return false;
  };
  long number = 0;
  // The number of arguments decides: `click 40` is the control with id 40, `click 40 12` the point
  // x 40, y 12. Points may be negative, within the signed 16-bit range, while ids run from 0 to
  // 65535.
  auto controlOrPoint = [&](const char* form) {
    long x = 0, y = 0;
    if (count == 1 && ParseNumber(argument(0), 0, 0xFFFF, &number)) {
      step->control = static_cast<int>(number);
      return true;
    }
    if (count == 2 && ParseNumber(argument(0), -32768, 32767, &x) &&
        ParseNumber(argument(1), -32768, 32767, &y)) {
      step->atPoint = true;
      step->point = {static_cast<LONG>(x), static_cast<LONG>(y)};
      return true;
    }
    return usage(form);
  };
  if (tokens[0].quoted) {
    *problem = "a step starts with its name, not a text";
    return false;
  }
  if (verb == "click" || verb == "press") {
    step->action = verb == "click" ? ScriptAction::Click : ScriptAction::Press;
    return controlOrPoint("a control id or a point X Y");
  }
  if (verb == "move") {
    step->action = ScriptAction::Move;
    return controlOrPoint("a control id or a point X Y");
  }
  if (verb == "release") {
    step->action = ScriptAction::Release;
    return count == 0 || usage("nothing");
  }
  if (verb == "key") {
    step->action = ScriptAction::Key;
    size_t keysAt = 0;
    // Only with two arguments do down and up mean an edge of a key; `key down` has one argument
    // and goes to ParseKeys as the Down arrow.
    if (count == 2 && !argument(0).quoted &&
        (argument(0).text == "down" || argument(0).text == "up")) {
      step->action = argument(0).text == "down" ? ScriptAction::KeyDown : ScriptAction::KeyUp;
      keysAt = 1;
    } else if (count != 1) {
      return usage("KEYS, 'down KEY' or 'up KEY'");
    }
    if (!ParseKeys(argument(keysAt), false, &step->keys, problem)) return false;
    // An edge belongs to a single key: `key down ctrl` passes, `key down ctrl+a` gives two codes
    // and is refused.
    if (step->action != ScriptAction::Key && step->keys.size() != 1)
      return usage("one key after 'down' or 'up'");
    return true;
  }
  if (verb == "type") {
    step->action = ScriptAction::Type;
    // A lone argument is the text even if it is a number: `type 12` types 12, `type 12 "ab"` aims
    // ab at control 12.
    if (count == 2) {
      if (!ParseNumber(argument(0), 0, 0xFFFF, &number)) return usage("[a control id] and a text");
      step->control = static_cast<int>(number);
    } else if (count != 1) {
      return usage("[a control id] and a text");
    }
    step->text = Utf8ToUtf16(argument(count - 1).text);
    return true;
  }
  if (verb == "hold") {
    step->action = ScriptAction::Hold;
    if (count != 1) return usage("the keys to hold (ctrl+shift) or 'none'");
    if (!argument(0).quoted && argument(0).text == "none") return true;
    return ParseKeys(argument(0), true, &step->keys, problem);
  }
  if (verb == "select") {
    step->action = ScriptAction::Select;
    if (count != 2 || !ParseNumber(argument(0), 0, 0xFFFF, &number))
      return usage("a control id and an item's position or text");
    // Stored before the second argument is read, because ParseNumber below writes into the same
    // `number`.
    step->control = static_cast<int>(number);
    // The quotes choose between text and position: `select 3 "2"` asks for the text 2, `select 3
    // 2` for position 2.
    if (argument(1).quoted) {
      step->text = Utf8ToUtf16(argument(1).text);
    } else if (ParseNumber(argument(1), 0, INT32_MAX, &number)) {
      step->index = static_cast<int>(number);
    } else {
      return usage("a control id and an item's position or a quoted text");
    }
    return true;
  }
  if (verb == "menu" || verb == "sysmenu") {
    step->action = verb == "menu" ? ScriptAction::Menu : ScriptAction::SystemMenu;
    if (count != 1) return usage("a command id or an item's text");
    // Unlike in select, a bare word that is no number from 0 to 65535 falls through to being a
    // text, so `menu Copy` needs no quotes, and `menu "12"` means the text 12.
    if (!argument(0).quoted && ParseNumber(argument(0), 0, 0xFFFF, &number))
      step->command = static_cast<UINT>(number);
    else
      step->text = Utf8ToUtf16(argument(0).text);
    return true;
  }
  if (verb == "answer") {
    step->action = ScriptAction::Answer;
    if (count < 1 || count > 3) return usage("a button, then the box's caption and text if wanted");
    step->answer = MessageBoxAnswerOfName(Utf8ToUtf16(argument(0).text));
    if (!step->answer) {
      *problem = "unknown button '" + argument(0).text +
                 "' (OK, Cancel, Yes, No, Abort, Retry, Ignore, \"Try Again\", Continue)";
      return false;
    }
    step->text = Utf8ToUtf16(argument(0).text);
    if (count >= 2) step->caption = Utf8ToUtf16(argument(1).text);
    if (count >= 3) step->message = Utf8ToUtf16(argument(2).text);
    return true;
  }
  if (verb == "wait") {
    step->action = ScriptAction::Wait;
    if (count != 1 || !ParseNumber(argument(0), 0, INT32_MAX, &number))
      return usage("milliseconds");
    step->milliseconds = static_cast<DWORD>(number);
    return true;
  }
  if (verb == "png" || verb == "png-desktop") {
    step->action = verb == "png" ? ScriptAction::Png : ScriptAction::PngDesktop;
    if (count != 1 || argument(0).text.empty()) return usage("a file name");
    step->text = Utf8ToUtf16(argument(0).text);
    return true;
  }
  if (verb == "sheet-tab") {
    step->action = ScriptAction::SheetTab;
    if (count != 1) return usage("a tab's position or its quoted text");
    if (argument(0).quoted)
      step->text = Utf8ToUtf16(argument(0).text);
    else if (ParseNumber(argument(0), 0, INT32_MAX, &number))
      step->index = static_cast<int>(number);
    else
      return usage("a tab's position or its quoted text");
    return true;
  }
  if (verb == "tab") {
    step->action = ScriptAction::Tab;
    long index = 0;
    if (count != 2 || !ParseNumber(argument(0), 0, 0xFFFF, &number) ||
        !ParseNumber(argument(1), 0, INT32_MAX, &index))
      return usage("a control id and a tab's position");
    step->control = static_cast<int>(number);
    step->index = static_cast<int>(index);
    return true;
  }
  if (verb == "sheet") {
    step->action = ScriptAction::SheetButton;
    constexpr NamedValue kSheetButtons[] = {{"ok", IDOK},
                                            {"cancel", IDCANCEL},
                                            {"apply", 12321},
                                            {"help", 9}};
    // index changes only when a name matches, so index >= 0 afterwards means a button was found.
    // This rests on a new ScriptStep starting with a negative index.
    for (const NamedValue& button : kSheetButtons)
      if (count == 1 && !argument(0).quoted && SameNoCase(argument(0).text, button.name))
        step->index = static_cast<int>(button.value);
    return step->index >= 0 || usage("ok, cancel, apply or help");
  }
  if (verb == "tree") {
    step->action = ScriptAction::Tree;
    if (count != 2 || !ParseNumber(argument(0), 0, 0xFFFF, &number) || argument(1).text.empty())
      return usage("a control id and an item's path of texts (\"A/B\")");
    step->control = static_cast<int>(number);
    step->text = Utf8ToUtf16(argument(1).text);
    return true;
  }
  if (verb == "drag") {
    step->action = ScriptAction::Drag;
    long position = 0;
    if (count != 2 || !ParseNumber(argument(0), 0, 0xFFFF, &number) ||
        !ParseNumber(argument(1), INT32_MIN, INT32_MAX, &position))
      return usage("a control id and a position");
    step->control = static_cast<int>(number);
    step->index = static_cast<int>(position);
    return true;
  }
  if (verb == "step") {
    step->action = ScriptAction::Step;
    // Stays 1 when the count is left out. `step 7 up 3` gives control 7, text "up" and index 3:
    // index carries the count here, not a position.
    long times = 1;
    if ((count != 2 && count != 3) || !ParseNumber(argument(0), 0, 0xFFFF, &number) ||
        argument(1).quoted || (argument(1).text != "up" && argument(1).text != "down") ||
        (count == 3 && !ParseNumber(argument(2), 1, 10000, &times)))
      return usage("a control id, 'up' or 'down', and how many times if more than once");
    step->control = static_cast<int>(number);
    step->text = Utf8ToUtf16(argument(1).text);
    step->index = static_cast<int>(times);
    return true;
  }
  if (verb == "answer-file") {
    step->action = ScriptAction::AnswerFile;
    if (count != 1 || argument(0).text.empty()) return usage("a file's path");
    step->text = Utf8ToUtf16(argument(0).text);
    return true;
  }
  if (verb == "answer-color") {
    step->action = ScriptAction::AnswerColor;
    long red = 0, green = 0, blue = 0;
    if (count != 3 || !ParseNumber(argument(0), 0, 255, &red) ||
        !ParseNumber(argument(1), 0, 255, &green) || !ParseNumber(argument(2), 0, 255, &blue))
      return usage("red, green and blue, each from 0 to 255");
    // RGB puts red in the lowest byte: 255 128 0 becomes 0x000080FF, carried in `command`.
    step->command = RGB(red, green, blue);
    return true;
  }
  if (verb == "answer-font") {
    step->action = ScriptAction::AnswerFont;
    if (count < 2 || count > 4 || argument(0).text.empty() ||
        !ParseNumber(argument(1), 1, 1638, &number))
      return usage("a face, its size in points (1-1638), then 'bold' and 'italic' if wanted");
    step->text = Utf8ToUtf16(argument(0).text);
    step->index = static_cast<int>(number);
    bool bold = false, italic = false;
    for (size_t i = 2; i < count; ++i) {
      // Any word but bold picks the italic flag for the moment; the test that follows refuses a
      // word that is neither, and a flag already set, so `bold bold` fails. The order is free:
      // `italic bold` gives Bold Italic.
      bool& flag = SameNoCase(argument(i).text, "bold") ? bold : italic;
      if (argument(i).quoted || flag ||
          (!SameNoCase(argument(i).text, "bold") && !SameNoCase(argument(i).text, "italic")))
        return usage("a face, its size in points (1-1638), then 'bold' and 'italic' if wanted");
      flag = true;
    }
    step->message = bold && italic ? u"Bold Italic"
                    : bold         ? u"Bold"
                    : italic       ? u"Italic"
                                   : u"Regular";
    return true;
  }
  if (verb == "answer-cancel") {
    step->action = ScriptAction::AnswerCancel;
    return count == 0 || usage("nothing");
  }
  if (verb == "answer-error") {
    step->action = ScriptAction::AnswerError;
    long code = 0;
    bool hex = count == 1 && !argument(0).quoted && argument(0).text.size() > 2 &&
               argument(0).text[0] == '0' &&
               (argument(0).text[1] == 'x' || argument(0).text[1] == 'X');
    if (hex) {
      char* end = nullptr;
      code = std::strtol(argument(0).text.c_str() + 2, &end, 16);
      // A hex form with leftovers or out of range goes on to the decimal test, which stops at the
      // x and refuses it, so both forms end in the same message. An overflow in strtol gives
      // LONG_MAX or LONG_MIN and fails the range as well.
      if (*end || code < 1 || code > 0xFFFF) hex = false, code = 0;
    }
    if (!hex && (count != 1 || !ParseNumber(argument(0), 1, 0xFFFF, &code)))
      return usage("an error code from 1 to 0xFFFF");
    step->command = static_cast<UINT>(code);
    return true;
  }
  *problem = "unknown step '" + verb + "'";
  return false;
}

}  // namespace

// Tries the table, then a single letter or digit, then F1 to F24, so a lone "f" is the letter F
// and not an unfinished function key.
UINT ScriptKeyCode(std::string_view name) {
  for (const NamedValue& key : kKeyNames)
    if (SameNoCase(name, key.name)) return key.value;
  // Windows gives letters and digits the code of their upper-case ASCII character: "a" becomes
  // 0x41, "7" stays 0x37. The casts keep bytes above 127 from reaching isalnum as negative values.
  if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0])))
    return static_cast<UINT>(std::toupper(static_cast<unsigned char>(name[0])));
  if (name.size() >= 2 && (name[0] == 'F' || name[0] == 'f')) {
    int number = 0;
    for (char c : name.substr(1)) {
      if (!std::isdigit(static_cast<unsigned char>(c))) return 0;
      number = number * 10 + (c - '0');
      // Tested after each digit, so a long row of digits ends early and `number` cannot overflow.
      if (number > 24) return 0;
    }
    // F10 gives VK_F1 + 9. The test on name[1] refuses a leading zero such as F05, which would
    // otherwise pass as 5.
    if (number >= 1 && name[1] != '0') return VK_F1 + static_cast<UINT>(number) - 1;
  }
  return 0;
}

// Adjacent literals make one constant string, so the caller has nothing to free. It is not built
// from ParseStep: a step added or changed there has to be written here by hand.
const char* ScriptStepsHelp() {
  return "  IDs are the control ids of the active window (the innermost dialog, message box or\n"
         "  menu), points are in its client area; texts are in double quotes, with \\\" and \\\\\n"
         "  the only escapes (one word needs none).\n"
         "    click ID | click X Y          the left button pressed and released there\n"
         "    press ID | press X Y          the left button pressed and held there\n"
         "    release                       the held button let go\n"
         "    move ID | move X Y            the pointer moved there\n"
         "    key KEYS                      keys pressed and released: F1, TAB, ENTER, ESCAPE,\n"
         "                                  SPACE, UP, A, 7, or modifiers first: ctrl+shift+F10\n"
         "    key down KEY | key up KEY     one edge of a key\n"
         "    type [ID] TEXT                the text typed (into the control)\n"
         "    hold KEYS | hold none         ctrl, shift and alt held until the next hold\n"
         "    select ID INDEX|\"TEXT\"        a list box or combo box item chosen\n"
         "    menu ID|\"TEXT\"                a menu item chosen\n"
         "    sysmenu ID|\"TEXT\"             a system menu item chosen\n"
         "    answer BUTTON [\"CAPTION\" [\"TEXT\"]]   a message box answered with its button (OK,\n"
         "                                  Cancel, Yes, No, Abort, Retry, Ignore, \"Try Again\",\n"
         "                                  Continue), or the next one whose caption and text match\n"
         "    wait MS                       the virtual clock moved on, each timer period\n"
         "                                  giving the loop its tick\n"
         "    tree ID \"A/B\"                 a tree view's item clicked by its path of texts\n"
         "    drag ID POS                   a trackbar's thumb dragged to the position\n"
         "    step ID up|down [N]           an up-down control's arrow clicked N times\n"
         "    sheet-tab N|\"TEXT\"            the property sheet's tab clicked\n"
         "    tab ID N                      a tab control's tab N clicked\n"
         "    sheet ok|cancel|apply|help    the property sheet's button clicked\n"
         "    answer-file PATH              the open file dialog answered with the path (OK)\n"
         "    answer-color R G B            the colour dialog answered with the colour (OK)\n"
         "    answer-font FACE POINTS [bold] [italic]   the font dialog answered (OK)\n"
         "    answer-cancel                 the common dialog open now cancelled\n"
         "    answer-error CODE             the common dialog open now ended with the error\n"
         "    png FILE                      a picture of the active window\n"
         "    png-desktop FILE              a picture of the whole desktop\n";
}

// `steps` must not be null and keeps what it already holds, with the new steps after it. `error`
// may be null and is left alone on success.
bool ParseScript(std::string_view text, std::vector<ScriptStep>* steps, std::string* error) {
  std::vector<ScriptStep> parsed;
  int lineNumber = 0;
  // An empty text gets one pass, finds no token and succeeds with no steps. A line feed at the end
  // starts no further line: "a\nb\n" is two lines.
  while (!text.empty() || lineNumber == 0) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    ++lineNumber;
    std::vector<Token> tokens;
    std::string problem;
    if (!SplitLine(line, &tokens, &problem)) {
      if (error) *error = "line " + std::to_string(lineNumber) + ": " + problem;
      return false;
    }
    // Skipped after counting, so reported line numbers match the text. # makes a comment only at
    // the start of a line's first word: `click 5 # x` has three arguments and is refused.
    if (tokens.empty() || (!tokens[0].quoted && tokens[0].text[0] == '#')) continue;
    ScriptStep step;
    step.line = lineNumber;
    if (!ParseStep(tokens, &step, &problem)) {
      if (error) *error = "line " + std::to_string(lineNumber) + ": " + problem;
      return false;
    }
    parsed.push_back(std::move(step));
  }
  steps->insert(steps->end(), parsed.begin(), parsed.end());
  return true;
}

}  // namespace platform::user
