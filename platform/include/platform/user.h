// The window system's platform-only services, for tests and tools: the virtual keyboard, mouse
// and clock, screenshots, scripts and what the system recorded.
#ifndef VELMAR_PLATFORM_USER_H
#define VELMAR_PLATFORM_USER_H

#include <windows.h>

#ifndef RC_INVOKED
#include <string>
#include <string_view>
#include <vector>

namespace platform::user {

// ---- The virtual keyboard, mouse and clock ----

// Input as a user gives it: a key goes to the focus window's thread (through its WH_KEYBOARD
// hooks), a mouse event to the window under the cursor or the capture.
void KeyDown(UINT virtualKey);
void KeyUp(UINT virtualKey);
void TypeCharacter(char16_t character);
void MoveMouse(POINT screenPoint);
void MouseButtonDown(UINT button);  // VK_LBUTTON, VK_RBUTTON or VK_MBUTTON
void MouseButtonUp(UINT button);

// The clock that timers, message times and double clicks run on; it moves only when told to.
DWORD ClockNow();
void AdvanceClock(DWORD milliseconds);

// ---- Screenshots ----

// Repaints the window and its children and writes the window's rectangle as a PNG file.
bool SavePng(HWND window, const std::string& path);
// Composes the visible top-level windows on the desktop and writes it as a PNG file.
bool SaveDesktopPng(const std::string& path);

// ---- Scripts ----

// A script is what a user does, step by step: it runs on the UI thread whenever that thread's
// message loop is idle, one step each time. Its text has one step a line (a # line is a comment);
// IDs are control ids of the active window (found among its descendants, visible ones first),
// points are in its client area, texts are in double quotes with \" and \\ escapes (a single word
// needs none):
//   click ID | click X Y          the left button pressed and released on the control or point
//   press ID | press X Y          the left button pressed there and held ...
//   release                       ... and let go
//   key KEYS | key down KEY | key up KEY   a key pressed and released (KEYS: F1, ctrl+shift+F10,
//                                 alt+F, TAB, ENTER, ESCAPE, SPACE, UP, A, 7 ...), or one edge
//   type [ID] TEXT                the text typed, into the control after giving it the focus
//   hold KEYS | hold none         the modifier keys (ctrl, shift, alt) held until the next hold
//   select ID INDEX | select ID TEXT   a list box or combo box item chosen as a user does
//   menu ID | menu TEXT           a menu bar or open popup item chosen
//   sysmenu ID | sysmenu TEXT     a system menu item chosen (WM_SYSCOMMAND with its id)
//   answer BUTTON [CAPTION [TEXT]]   a message box answered (OK, Cancel, Yes, No, Abort, Retry,
//                                 Ignore, "Try Again", Continue): the box open now, or else the
//                                 next one whose caption and text match (AddMessageBoxAnswer)
//   wait MS                       the virtual clock advanced (timers fire)
//   png FILE                      a screenshot of the active window (a host path)
//   png-desktop FILE              a screenshot of the whole desktop, every visible top-level
//                                 window on it (pop-ups such as tooltips too)
//   tree ID "A/B"                 the tree view item at the path of item texts clicked, its
//                                 collapsed parents opened with their buttons first
//   drag ID POS                   the trackbar's thumb dragged to the position
//   step ID up|down [N]           the up-down control's arrow clicked N times (default once)
//   sheet-tab N | sheet-tab TEXT  the property sheet's tab clicked (by position from 0, or text)
//   tab ID N                      a tab control's tab clicked
//   sheet ok|cancel|apply|help    the property sheet's button clicked
// The common dialogs' shortcuts, each acting on the dialog open now:
//   answer-file PATH              the file dialog's name box (edt1) given PATH, then OK clicked
//   answer-color R G B            the colour dialog's red, green and blue boxes (706-708) given
//                                 the values (0-255), then OK clicked
//   answer-font FACE POINTS [bold] [italic]   the font dialog's face (cmb1), style (cmb2) and
//                                 size (cmb3) chosen, then OK clicked
//   answer-cancel                 the dialog's Cancel clicked
//   answer-error CODE             the dialog ends failing with the extended error CODE (decimal
//                                 or 0x hexadecimal), as CommDlgExtendedError then answers
// A modal loop left idle with no step to run ends as the user's Escape (dialogs and menus) or
// Enter (message boxes, which answer themselves so) would; each such ending is recorded as an
// unscripted answer.

enum class ScriptAction {
  Click,
  Press,
  Release,
  Key,
  KeyDown,
  KeyUp,
  Type,
  Hold,
  Select,
  Menu,
  SystemMenu,
  Answer,
  Wait,
  Png,
  Tree,
  Drag,
  Step,
  SheetTab,
  Tab,
  SheetButton,  // the property sheets' steps
  AnswerFile,
  AnswerColor,
  AnswerFont,
  AnswerCancel,
  AnswerError,  // the common dialogs' shortcuts
  Move,         // the pointer moved to a control or point, no button pressed
  PngDesktop,
};

struct ScriptStep {
  ScriptAction action = ScriptAction::Wait;
  int line = 0;          // where the script said it, from 1
  int control = -1;      // the control's id, -1 for none (a point, the focus window)
  bool atPoint = false;  // Click, Press and Move at `point` rather than on a control
  POINT point{};
  std::vector<UINT> keys;  // Key, KeyDown, KeyUp, Hold: virtual keys, the modifiers first
  std::u16string text;     // Type's text, Select's and Menu's item, Answer's button, Png's and
                           // PngDesktop's file, Tree's path, Step's arrow (u"up" or u"down"),
                           // SheetTab's tab, AnswerFile's path, AnswerFont's face
  int index = -1;          // Select, SheetTab and Tab by position, Drag's position, Step's
                           // count; Menu and SystemMenu by command (text empty); SheetButton:
                           // the button's id; AnswerFont's points
  UINT command = 0;        // AnswerColor's COLORREF, AnswerError's code
  int answer = 0;          // Answer: the button's id (IDYES ...)
  std::u16string caption;  // Answer: the box it is for (empty: any)
  std::u16string message;  // Answer: the box's text; AnswerFont: the style ("Regular",
                           // "Bold", "Italic", "Bold Italic")
  DWORD milliseconds = 0;  // Wait
};

// The steps of a script's text; false with "line N: what is wrong" in *error.
bool ParseScript(std::string_view text, std::vector<ScriptStep>* steps, std::string* error);
// Adds the script's steps after the steps still to run; false (nothing added) for a bad script.
bool LoadScript(std::string_view text, std::string* error);
// The same from a host file.
bool LoadScriptFile(const std::string& path, std::string* error);
void AddScriptSteps(const std::vector<ScriptStep>& steps);
// How many steps are still to run; ClearScript drops them.
size_t PendingScriptSteps();
void ClearScript();
// Runs the steps at the head of the script that need no window (hold, wait, key edges), for a
// tool about to show its window: a held key is then in effect while the window is created.
void RunScriptStepsBeforeWindows();

// A script for another process on the same root: checked, then kept in the root's settings; the
// first process whose loop goes idle with no script of its own takes it.
bool PutScriptInRoot(std::string_view text, std::string* error);

// A modal loop ended because it was idle with no step to run, as the user's key would.
struct UnscriptedAnswer {
  std::u16string kind;     // u"dialog", u"message box" or u"menu"
  std::u16string caption;  // the loop's window's text
  std::u16string key;      // u"Escape" or u"Enter"
};
// This process's unscripted answers, oldest first; with `fromRoot`, those of every process on the
// root (a child process's among them).
std::vector<UnscriptedAnswer> UnscriptedAnswers(bool fromRoot = false);
// The modal windows (dialogs, message boxes, menus' owners) that processes on the root showed:
// kind and caption, oldest first.
std::vector<UnscriptedAnswer> ShownModalWindows();
// The steps that could not be done ("line 3: no control 1015 in "Print""), oldest first.
std::vector<std::string> ScriptProblems();
// Forgets the records of this process (unscripted answers, problems) and those in the root.
void ClearScriptRecords();

// A module's dialog template as the dialog manager reads it, for tests and tools.
struct DialogTemplateItemInfo {
  DWORD id = 0;
  std::u16string className;  // the standard controls' names for their ordinals
  bool namedClass = false;   // the template names the class (it is no ordinal)
  std::u16string text;       // an ordinal text as "#N"
  DWORD style = 0;
  DWORD extendedStyle = 0;
  short x = 0, y = 0, cx = 0, cy = 0;
};
struct DialogTemplateInfo {
  bool extended = false;  // DLGTEMPLATEEX
  DWORD style = 0;
  DWORD extendedStyle = 0;
  short x = 0, y = 0, cx = 0, cy = 0;
  std::u16string title;
  bool hasFont = false;
  WORD pointSize = 0;
  std::u16string faceName;
  std::vector<DialogTemplateItemInfo> items;
};
// The template, read within its resource's size; false when there is none or it cannot be read.
bool ReadDialogTemplate(HINSTANCE module, LPCWSTR templateName, DialogTemplateInfo* info);

// The window classes a module's dialog template names for its controls (named classes only, not
// the system's ordinals), in the template's order; empty when there is no such template.
std::vector<std::u16string> DialogTemplateClassNames(HINSTANCE module, LPCWSTR templateName);

// ---- Queries ----

// Windows as a script sees them: every window of the process that matches all the criteria
// given (a class name, compared case-insensitively; an id; a text; an owner or parent), top-level
// windows in z-order, each followed by its descendants.
struct WindowQuery {
  std::u16string className;  // empty: any
  int id = -1;               // -1: any
  bool matchText = false;
  std::u16string text;
  HWND owner = nullptr;  // the window's owner or parent (GetParent); null: any
};
std::vector<HWND> FindWindows(const WindowQuery& query);
// The control of the window (or one of its descendants) with the id, visible ones first; null.
HWND FindControl(HWND window, int id);
// The window a script acts on: the innermost modal loop's window, else the foreground window.
HWND ScriptTargetWindow();

struct WindowNode {
  HWND window = nullptr;
  std::u16string className;
  std::u16string text;
  int id = 0;
  DWORD style = 0;
  DWORD exStyle = 0;
  RECT rect{};  // in screen coordinates
  std::vector<WindowNode> children;
};
// The window and its descendants.
WindowNode WindowTree(HWND window);
// The tree as text, a line per window, indented by depth:
// CLASS id=ID "TEXT" style=0x... exstyle=0x... rect=(L,T)-(R,B)
std::string DescribeWindowTree(HWND window);

// The window classes registered now, the system's own aside: what a test compares before and
// after a job to find a class the job left behind.
size_t RegisteredClassCount();

// The registered message (RegisterWindowMessageW) that a script's `answer-error CODE` sends to
// the common dialog open now: the dialog ends failing, CommDlgExtendedError answering wParam. A
// common dialog answers it with TRUE, any other window with 0.
inline constexpr char16_t kCommonDialogErrorMessage[] = u"VelmarCommonDialogError";

// ---- end of scripts ----

// ---- Message boxes ----

// A message box as MessageBoxW was asked to show it, and how it was answered.
struct RecordedMessageBox {
  std::u16string caption;
  std::u16string text;
  UINT style = 0;
  int answer = 0;           // the button's id (IDOK ...); 0 while it shows or when it could not
  bool unscripted = false;  // answered as Enter would, with no answer given for it
};

// The message boxes this process has shown, oldest first.
std::vector<RecordedMessageBox> RecordedMessageBoxes();

// An answer for a message box to come: a box takes the first answer whose caption and text
// match its own (an empty one matches any) and whose button it has, as a click on that button.
// A box that finds none when its loop is idle leaves the script its turn, then is answered with
// its default button, as Enter would, and recorded as unscripted.
struct MessageBoxAnswer {
  std::u16string caption;
  std::u16string text;
  int answer = IDOK;
};
void AddMessageBoxAnswer(const MessageBoxAnswer& answer);
// The answers no box has taken yet, in order.
std::vector<MessageBoxAnswer> PendingMessageBoxAnswers();
void ClearMessageBoxAnswers();
// The answer of a button by its name as a box shows it, without the mnemonic's "&" ("OK",
// "Cancel", "Abort", "Retry", "Ignore", "Yes", "No", "Try Again", "Continue"; any case), or 0.
int MessageBoxAnswerOfName(std::u16string_view name);

// ---- end of message boxes ----

}  // namespace platform::user
#endif  // RC_INVOKED

#endif
