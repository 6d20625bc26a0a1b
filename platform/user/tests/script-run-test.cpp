#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include <platform/testing.h>
#include <platform/user.h>

#include "user/menu-private.h"
#include "user/user-private.h"

namespace {

using platform::user::LoadScript;
using platform::user::ModalLoop;
using platform::user::UnscriptedAnswers;

// What the test windows were told, a line per message that matters here.
std::vector<std::string> events;
// The modal loop of the test runs until its window sees Escape or Enter (as a dialog would).
bool loopEnded = false;

std::string Name(HWND window) {
  return (GetWindowLongPtrW(window, GWL_STYLE) & WS_CHILD)
             ? "child " + std::to_string(GetWindowLongPtrW(window, GWLP_ID))
             : std::string("frame");
}

LRESULT CALLBACK RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_LBUTTONDOWN:
      events.push_back(Name(window) + " button down at " + std::to_string(LOWORD(lParam)) + "," +
                       std::to_string(HIWORD(lParam)));
      return 0;
    case WM_LBUTTONUP:
      events.push_back(Name(window) + " button up");
      return 0;
    case WM_CHAR:
      events.push_back(Name(window) + " char " + std::string(1, static_cast<char>(wParam)));
      return 0;
    case WM_KEYDOWN:
      if (wParam == VK_ESCAPE || wParam == VK_RETURN) {
        events.push_back(Name(window) + (wParam == VK_ESCAPE ? " escape" : " enter"));
        loopEnded = true;
      }
      return 0;
    case WM_COMMAND:
      events.push_back(Name(window) + " command " + std::to_string(LOWORD(wParam)));
      return 0;
    case WM_SYSCOMMAND:
      if (wParam < 0xF000) {
        events.push_back(Name(window) + " syscommand " + std::to_string(wParam));
        return 0;
      }
      break;
    case WM_INITMENUPOPUP:
      events.push_back(Name(window) + " initmenupopup" + (HIWORD(lParam) ? " system" : ""));
      return 0;
    case WM_TIMER:
      events.push_back(Name(window) + " timer " + std::to_string(wParam));
      return 0;
    case WM_USER:
      events.push_back(Name(window) + " posted " + std::to_string(wParam));
      return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

class ScriptRun : public ::testing::Test {
 protected:
  void SetUp() override {
    events.clear();
    loopEnded = false;
    WNDCLASSEXW windowClass{sizeof windowClass};
    windowClass.lpfnWndProc = RecordingProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = u"ScriptTestWindow";
    ASSERT_NE(RegisterClassExW(&windowClass), 0);
    frame_ = CreateWindowExW(0, u"ScriptTestWindow", u"Script test",
                             WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 100, 100, 300,
                             200, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(frame_, nullptr);
    child_ = CreateWindowExW(0, u"ScriptTestWindow", u"", WS_CHILD | WS_VISIBLE, 10, 20, 50, 30,
                             frame_, reinterpret_cast<HMENU>(7), GetModuleHandleW(nullptr),
                             nullptr);
    ASSERT_NE(child_, nullptr);
    SetForegroundWindow(frame_);
  }

  // The frame's modal loop, as a dialog's runs: the script's steps run while it is idle.
  void RunModalLoop() {
    platform::user::ScriptModalLoopEntered(frame_, ModalLoop::Dialog);
    MSG message;
    while (!loopEnded && GetMessageW(&message, nullptr, 0, 0) > 0) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    platform::user::ScriptModalLoopLeft(frame_);
  }

  void Load(const char* script) {
    std::string error;
    ASSERT_TRUE(LoadScript(script, &error)) << error;
  }

  HWND frame_ = nullptr;
  HWND child_ = nullptr;
};

TEST_F(ScriptRun, StepsRunWhileTheLoopIsIdleAndAnIdleLoopEndsAsEscape) {
  SetTimer(child_, 5, 100, nullptr);
  Load("click 7\ntype 7 \"ab\"\nwait 99\nclick 100 70\nwait 1\n");
  RunModalLoop();
  EXPECT_EQ(events, (std::vector<std::string>{"child 7 button down at 25,15", "child 7 button up",
                                              "child 7 char a", "child 7 char b",
                                              "frame button down at 100,70", "frame button up",
                                              "child 7 timer 5", "child 7 escape"}));
  auto unscripted = UnscriptedAnswers();
  ASSERT_EQ(unscripted.size(), 1u);
  EXPECT_EQ(unscripted[0].kind, u"dialog");
  EXPECT_EQ(unscripted[0].caption, u"Script test");
  EXPECT_EQ(unscripted[0].key, u"Escape");
  EXPECT_TRUE(platform::user::ScriptProblems().empty());
}

TEST_F(ScriptRun, AStepThatCannotBeDoneIsReportedWithItsLine) {
  Load("# nothing has id 99\nclick 99\nkey ESCAPE\n");
  RunModalLoop();
  EXPECT_EQ(platform::user::ScriptProblems(),
            std::vector<std::string>{"line 2: no control 99 in \"Script test\""});
  EXPECT_TRUE(UnscriptedAnswers().empty());  // Escape was a step of the script
}

TEST_F(ScriptRun, PopupMenusAreChosenByScriptKeyboardOrEndedByEscape) {
  HMENU popup = CreatePopupMenu();
  AppendMenuW(popup, MF_STRING, 301, u"&One");
  AppendMenuW(popup, MF_STRING | MF_GRAYED, 302, u"&Two");
  AppendMenuW(popup, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(popup, MF_STRING, 303, u"T&hree");
  struct Case {
    const char* script;
    BOOL chosen;
  } cases[] = {
      {"menu 303\n", 303},
      {"menu \"three\"\n", 303},
      {"key DOWN\nkey DOWN\nkey ENTER\n", 303},  // the grayed item and the separator are passed
      {"key h\n", 303},
      {"key ESCAPE\n", 0},
  };
  for (const Case& test : cases) {
    Load(test.script);
    EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD, 0, 0, 0, frame_, nullptr), test.chosen)
        << test.script;
    EXPECT_EQ(platform::user::PendingScriptSteps(), 0u) << test.script;
  }
  EXPECT_TRUE(UnscriptedAnswers().empty());
  EXPECT_TRUE(platform::user::ScriptProblems().empty());

  // Without a step the menu ends as Escape ends it; a command goes to the window as WM_COMMAND.
  EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD, 0, 0, 0, frame_, nullptr), 0);
  ASSERT_EQ(UnscriptedAnswers().size(), 1u);
  EXPECT_EQ(UnscriptedAnswers()[0].kind, u"menu");
  Load("menu 302\nmenu 301\nkey ESCAPE\n");  // the grayed item cannot be chosen
  EXPECT_TRUE(TrackPopupMenu(popup, 0, 0, 0, 0, frame_, nullptr));
  RunModalLoop();
  EXPECT_EQ(platform::user::ScriptProblems(),
            std::vector<std::string>{"line 1: the open menu has no enabled item 302"});
  EXPECT_EQ(std::count(events.begin(), events.end(), "frame command 301"), 1);
  DestroyMenu(popup);
}

TEST_F(ScriptRun, SystemMenuItemsAndMenuBarItemsAreChosenAsTheUserOpensThem) {
  HMENU system = GetSystemMenu(frame_, FALSE);
  ASSERT_NE(system, nullptr);
  EXPECT_EQ(GetMenuState(system, SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED, 0u);
  HMENU options = CreatePopupMenu();
  AppendMenuW(options, MF_STRING, 401, u"&Expert");
  AppendMenuW(options, MF_STRING | MF_GRAYED, 402, u"&Hidden");
  AppendMenuW(system, MF_POPUP, reinterpret_cast<UINT_PTR>(options), u"&Options");
  HMENU bar = CreateMenu();
  HMENU view = CreatePopupMenu();
  AppendMenuW(view, MF_STRING, 501, u"&Big");
  AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(view), u"&View");
  ASSERT_TRUE(SetMenu(frame_, bar));
  EXPECT_EQ(GetMenu(frame_), bar);

  Load("sysmenu 401\nsysmenu \"Hidden\"\nmenu \"Big\"\nkey ESCAPE\n");
  RunModalLoop();
  EXPECT_EQ(events,
            (std::vector<std::string>{"frame initmenupopup system", "frame initmenupopup system",
                                      "frame syscommand 401", "frame initmenupopup system",
                                      "frame initmenupopup", "frame command 501", "frame escape"}));
  EXPECT_EQ(platform::user::ScriptProblems(),
            std::vector<std::string>{
                "line 2: \"Script test\"'s system menu has no enabled item \"Hidden\""});

  // The window's menus go with it.
  DestroyWindow(frame_);
  EXPECT_FALSE(IsMenu(bar));
  EXPECT_FALSE(IsMenu(options));
}

TEST_F(ScriptRun, WindowsAreFoundByClassIdTextAndOwner) {
  using platform::user::FindWindows;
  using platform::user::WindowQuery;
  WindowQuery byId;
  byId.id = 7;
  EXPECT_EQ(FindWindows(byId), std::vector<HWND>{child_});
  WindowQuery byClass;
  byClass.className = u"scripttestwindow";
  EXPECT_EQ(FindWindows(byClass), (std::vector<HWND>{frame_, child_}));
  WindowQuery byText;
  byText.matchText = true;
  byText.text = u"Script test";
  EXPECT_EQ(FindWindows(byText), std::vector<HWND>{frame_});
  WindowQuery byOwner;
  byOwner.owner = frame_;
  EXPECT_EQ(FindWindows(byOwner), std::vector<HWND>{child_});
  EXPECT_EQ(platform::user::FindControl(frame_, 7), child_);
  EXPECT_EQ(platform::user::FindControl(frame_, 8), nullptr);

  std::string tree = platform::user::DescribeWindowTree(frame_);
  EXPECT_EQ(tree.substr(0, tree.find(" style=")), "ScriptTestWindow id=0 \"Script test\"");
  EXPECT_NE(tree.find("\n  ScriptTestWindow id=7 \"\" style=0x50000000 exstyle=0x00000000 rect=("),
            std::string::npos)
      << tree;
}

TEST_F(ScriptRun, AChildProcessFollowsTheRootsScriptAndRecordsWhatItShowed) {
  std::string error;
  ASSERT_TRUE(platform::user::PutScriptInRoot("click 7\n", &error)) << error;
  std::string bad;
  EXPECT_FALSE(platform::user::PutScriptInRoot("fly 7\n", &bad));
  EXPECT_EQ(bad, "line 1: unknown step 'fly'");
  int status = platform::testing::RunInChildProcess([this] {
    // The child's thread makes windows of its own and shows one modally.
    events.clear();
    frame_ = CreateWindowExW(0, u"ScriptTestWindow", u"Child's window",
                             WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, 0, 0, 200, 100, nullptr,
                             nullptr, GetModuleHandleW(nullptr), nullptr);
    CreateWindowExW(0, u"ScriptTestWindow", u"", WS_CHILD | WS_VISIBLE, 0, 0, 20, 20, frame_,
                    reinterpret_cast<HMENU>(7), GetModuleHandleW(nullptr), nullptr);
    SetForegroundWindow(frame_);
    RunModalLoop();  // the click, then Escape as nothing more is scripted
    return events == std::vector<std::string>{"child 7 button down at 10,10", "child 7 button up",
                                              "frame escape"}
               ? 0
               : 1;
  });
  EXPECT_EQ(status, 0);
  auto shown = platform::user::ShownModalWindows();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].kind, u"dialog");
  EXPECT_EQ(shown[0].caption, u"Child's window");
  auto unscripted = UnscriptedAnswers(true);
  ASSERT_EQ(unscripted.size(), 1u);
  EXPECT_EQ(unscripted[0].key, u"Escape");
  EXPECT_TRUE(UnscriptedAnswers().empty());  // the child's, not this process's
}

TEST_F(ScriptRun, HeldKeysAreDownWhileTheWindowIsMade) {
  Load("hold ctrl+shift\nclick 7\nhold none\nkey ESCAPE\n");
  platform::user::RunScriptStepsBeforeWindows();
  EXPECT_LT(GetAsyncKeyState(VK_CONTROL), 0);
  EXPECT_LT(GetAsyncKeyState(VK_SHIFT), 0);
  EXPECT_EQ(platform::user::PendingScriptSteps(), 3u);
  RunModalLoop();
  EXPECT_GE(GetAsyncKeyState(VK_CONTROL), 0);
  EXPECT_GE(GetAsyncKeyState(VK_SHIFT), 0);
}

// The ticks the clock tests' timers saw, as "tick ID at T" in events, T from the test's start.
DWORD clockStart = 0;
void RecordTick(HWND window, UINT_PTR id, DWORD time) {
  events.push_back("tick " + std::to_string(id) + " at " + std::to_string(time - clockStart));
}

// Timer 1's first tick starts timer 2, whose ticks post a message to the window.
void CALLBACK StartingTick(HWND window, UINT, UINT_PTR id, DWORD time) {
  RecordTick(window, id, time);
  if (id == 1 && events.size() == 1) SetTimer(window, 2, 400, StartingTick);
  if (id == 2) PostMessageW(window, WM_USER, id, 0);
}

// An idle loop gets a tick for each period of each timer the wait passes: timer 1 (750 ms) twice
// in 1500 ms, and timer 2, started by its first tick, at its own time; what a tick posts is
// handled before the next tick.
TEST_F(ScriptRun, AWaitGivesTheIdleLoopEachPeriodsTickOfEachTimer) {
  clockStart = platform::user::ClockNow();
  SetTimer(child_, 1, 750, StartingTick);
  Load("wait 1500\n");
  RunModalLoop();
  EXPECT_EQ(events, (std::vector<std::string>{"tick 1 at 750", "tick 2 at 1150", "child 7 posted 2",
                                              "tick 1 at 1500", "frame escape"}));
  EXPECT_EQ(platform::user::ClockNow() - clockStart, 1500u);
  EXPECT_EQ(platform::user::PendingScriptSteps(), 0u);
}

// The first tick keeps the thread busy for 350 ms: the three periods it missed give one tick as
// soon as it looks again, and the ticks go on a period after that one.
void CALLBACK BusyTick(HWND window, UINT, UINT_PTR id, DWORD time) {
  RecordTick(window, id, time);
  if (events.size() == 1) platform::user::AdvanceClock(350);
}

TEST_F(ScriptRun, PeriodsMissedWhileTheThreadWasBusyGiveOneTick) {
  clockStart = platform::user::ClockNow();
  SetTimer(child_, 1, 100, BusyTick);
  Load("wait 800\nkey ESCAPE\n");
  RunModalLoop();
  EXPECT_EQ(events, (std::vector<std::string>{"tick 1 at 100", "tick 1 at 450", "tick 1 at 550",
                                              "tick 1 at 650", "tick 1 at 750", "frame escape"}));
}

}  // namespace

namespace {

// A dialog that takes Escape without ending is ended outright at the next idle turn, and its
// loop sees the end although no message follows.
INT_PTR CALLBACK KeepsOpenOnCancel(HWND, UINT message, WPARAM wParam, LPARAM) {
  return message == WM_INITDIALOG || (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL);
}

TEST(ScriptIdle, ADialogThatIgnoresEscapeIsEndedOutright) {
  struct {
    DLGTEMPLATE dialog;
    WORD menu, windowClass, title;
  } empty{};
  empty.dialog.style = WS_POPUP | WS_CAPTION;
  empty.dialog.cx = 100;
  empty.dialog.cy = 50;
  EXPECT_EQ(DialogBoxIndirectParamW(nullptr, &empty.dialog, nullptr, KeepsOpenOnCancel, 0),
            IDCANCEL);
  EXPECT_EQ(UnscriptedAnswers().size(), 1u);
}

}  // namespace
