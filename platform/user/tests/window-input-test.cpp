// Input: hooks on the keyboard and on windows' lives, what keys and clicks become (help, context
// menus, the menu and closing), mouse messages and double clicks, key state, translation, focus
// across attached threads and the last active pop-up.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <thread>

#include <platform/user.h>

#include "platform/user/tests/message-log.h"

namespace {

using platform::user::KeyDown;
using platform::user::KeyUp;
using platform::user::MouseButtonDown;
using platform::user::MouseButtonUp;
using platform::user::MoveMouse;
using user_test::LoggedMessage;
using user_test::MessageLog;
using user_test::Pump;

// Both key events are queued before Pump runs, so what they caused can be checked in the log as
// soon as this returns. Only its own key is released: a modifier pressed earlier with KeyDown
// stays held through the call, which is how the tests build Shift+F10 or Alt+F4.
void Press(UINT key) {
  KeyDown(key);
  KeyUp(key);
  Pump();
}

// The point is in screen coordinates. No virtual time passes between two calls, so a second click
// at the same point counts as a double click unless the clock is advanced first.
void Click(POINT point, UINT button = VK_LBUTTON) {
  MoveMouse(point);
  MouseButtonDown(button);
  MouseButtonUp(button);
  Pump();
}

// A top-level window with a child that has the focus.
struct FocusedChild {
  // The order of these members matters: the log must exist before it creates the windows, and the
  // child needs its parent's handle. Members are initialized in the order they are declared.
  MessageLog log;
  HWND top = log.Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, 0, 0, 300, 200);
  HWND child = log.Create(WS_CHILD | WS_VISIBLE, top, 10, 10, 100, 30, 1001);
  FocusedChild() {
    SetFocus(child);
    Pump();
    // Drops what creation, activation and focus produced, so that each test counts only the
    // messages it causes itself.
    log.Clear();
  }
};

// A hook procedure gets no user pointer, so what it saw goes into a global, which the test empties
// before installing the hook.
std::vector<LPARAM> keyboardHookCalls;
// A nonzero return without CallNextHookEx keeps the message from the window. Bit 31 of lParam is
// clear on a press and set on a release, so 0x003B0001 is swallowed while 0xC03B0001 goes on.
LRESULT CALLBACK SwallowF1(int code, WPARAM wParam, LPARAM lParam) {
  // Recorded before the decision, so the swallowed press is counted too: F1 down and up plus B
  // down and up make the four calls the test expects.
  keyboardHookCalls.push_back(lParam);
  // The press of F1 goes no further; its release does.
  if (code == HC_ACTION && wParam == VK_F1 && !(lParam & 0x80000000)) return 1;
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST(WindowHook, AKeyboardHookSwallowsF1BeforeTheWindowSeesIt) {
  FocusedChild ui;
  keyboardHookCalls.clear();
  // A null module with this thread's id hooks this thread alone, through a procedure in the same
  // program.
  HHOOK hook = SetWindowsHookExW(WH_KEYBOARD, SwallowF1, nullptr, GetCurrentThreadId());
  ASSERT_NE(hook, nullptr);
  Press(VK_F1);
  // The help request is made while WM_KEYDOWN is handled, so swallowing the press removes both
  // messages.
  EXPECT_TRUE(ui.log.Of(WM_HELP).empty());
  EXPECT_TRUE(ui.log.Of(WM_KEYDOWN).empty());
  EXPECT_EQ(ui.log.Of(WM_KEYUP).size(), 1u);  // the release passes
  Press('B');
  EXPECT_EQ(ui.log.Of(WM_KEYDOWN).size(), 1u);
  // The hook saw repeat count 1, the scan code, and the transition bits of the release.
  ASSERT_EQ(keyboardHookCalls.size(), 4u);
  // The low word 0x0001 is the repeat count and the byte 0x3B above it is the scan code.
  EXPECT_EQ(keyboardHookCalls[0], LPARAM(0x003B0001));
  // The top byte 0xC0 sets bits 30 and 31: the key was down before and is now going up. The casts
  // compare the low 32 bits only, whatever the upper half of a 64-bit LPARAM holds.
  EXPECT_EQ(DWORD(keyboardHookCalls[1]), DWORD(0xC03B0001));
  EXPECT_TRUE(UnhookWindowsHookEx(hook));
  // The handle died with the first call, so a second removal has to fail with an error of its own.
  EXPECT_FALSE(UnhookWindowsHookEx(hook));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HOOK_HANDLE));
  // The same key without the hook does ask for help, which shows that it was the hook that held it
  // back.
  Press(VK_F1);
  EXPECT_EQ(ui.log.Of(WM_HELP).size(), 2u);  // the child's, passed on to the top-level window
}

std::vector<std::pair<int, std::u16string>> cbtCalls;
// The one window whose focus RecordCbt refuses; the test sets it after the child has been created.
HWND refusedFocus;
// Both refusals return before the call is recorded, so a refused creation or focus change leaves
// no entry in cbtCalls.
LRESULT CALLBACK RecordCbt(int code, WPARAM wParam, LPARAM lParam) {
  std::u16string detail;
  if (code == HCBT_CREATEWND) {
    auto* create = reinterpret_cast<CBT_CREATEWNDW*>(lParam);
    // The name is read without a null check, so each window created while this hook is installed
    // needs a name, as the three in the test have.
    detail = create->lpcs->lpszName;
    if (detail == u"refused") return 1;
  }
  // For HCBT_SETFOCUS, wParam is the window about to gain the focus. Refusing it leaves the focus
  // where it was.
  if (code == HCBT_SETFOCUS && reinterpret_cast<HWND>(wParam) == refusedFocus) return 1;
  cbtCalls.emplace_back(code, detail);
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST(WindowHook, CbtHooksSeeCreationDestructionActivationAndFocusAndMayRefuse) {
  MessageLog log;
  cbtCalls.clear();
  HHOOK hook = SetWindowsHookExW(WH_CBT, RecordCbt, nullptr, GetCurrentThreadId());
  HWND window = CreateWindowExW(0, MessageLog::kClassName, u"named", WS_OVERLAPPEDWINDOW, 0, 0, 100,
                                100, nullptr, nullptr, nullptr, nullptr);
  // The hook's nonzero answer to HCBT_CREATEWND makes the creation fail, and the caller sees a
  // null handle.
  EXPECT_EQ(CreateWindowExW(0, MessageLog::kClassName, u"refused", WS_POPUP, 0, 0, 100, 100,
                            nullptr, nullptr, nullptr, nullptr),
            nullptr);
  HWND child = CreateWindowExW(0, MessageLog::kClassName, u"child", WS_CHILD, 0, 0, 10, 10, window,
                               nullptr, nullptr, nullptr);
  // Showing the window activates it and gives it the focus, which accounts for the HCBT_ACTIVATE
  // and the single HCBT_SETFOCUS in the list below.
  ShowWindow(window, SW_SHOW);
  refusedFocus = child;
  EXPECT_EQ(SetFocus(child), nullptr);
  EXPECT_EQ(GetFocus(), window);
  DestroyWindow(window);
  UnhookWindowsHookEx(hook);
  // Two creations are listed, not three, and one focus change, not two, because refusals are not
  // recorded. Destroying the window takes the child along but gives a single HCBT_DESTROYWND.
  std::vector<int> codes;
  for (const auto& call : cbtCalls) codes.push_back(call.first);
  EXPECT_EQ(codes, (std::vector<int>{HCBT_CREATEWND, HCBT_CREATEWND, HCBT_ACTIVATE, HCBT_SETFOCUS,
                                     HCBT_DESTROYWND}));
  EXPECT_EQ(cbtCalls[0].second, u"named");
  EXPECT_EQ(cbtCalls[1].second, u"child");
  EXPECT_TRUE(log.Messages().size() > 0);
}

std::vector<char> chainCalls;
// Global so that NewerHook can name its own handle when it removes itself.
HHOOK newerHook;
LRESULT CALLBACK OlderHook(int code, WPARAM wParam, LPARAM lParam) {
  chainCalls.push_back('o');
  return CallNextHookEx(nullptr, code, wParam, lParam);
}
// The hook installed last runs first, so this one stands before OlderHook in the chain.
LRESULT CALLBACK NewerHook(int code, WPARAM wParam, LPARAM lParam) {
  chainCalls.push_back('n');
  UnhookWindowsHookEx(newerHook);  // removes itself, then passes the call on
  // The handle is already removed here, yet the call must still find the next hook; otherwise
  // OlderHook would miss the first creation.
  return CallNextHookEx(newerHook, code, wParam, lParam);
}

TEST(WindowHook, AHookThatRemovesItselfStillPassesTheCallOn) {
  MessageLog log;
  chainCalls.clear();
  HHOOK older = SetWindowsHookExW(WH_CBT, OlderHook, nullptr, GetCurrentThreadId());
  newerHook = SetWindowsHookExW(WH_CBT, NewerHook, nullptr, GetCurrentThreadId());
  // A window that is not shown gives one hook call, its creation. The first create runs both hooks
  // (n, o) and the second only the older (o), which makes "noo".
  log.Create(WS_POPUP);
  log.Create(WS_POPUP);
  EXPECT_EQ(std::string(chainCalls.begin(), chainCalls.end()), "noo");
  UnhookWindowsHookEx(older);
}

TEST(WindowHelp, F1AsksForHelpOnTheFocusWindowAndThePartsPassItOn) {
  FocusedChild ui;
  // A top-level window given another window at creation has it as owner, not as parent. Help
  // therefore has to climb two kinds of link: child to parent, then owned window to owner.
  HWND owned = ui.log.Create(WS_POPUP | WS_VISIBLE, ui.top, 50, 50, 100, 100);
  HWND inOwned = ui.log.Create(WS_CHILD | WS_VISIBLE, owned, 0, 0, 50, 50, 77);
  EXPECT_EQ(GetWindowContextHelpId(inOwned), 0u);
  EXPECT_TRUE(SetWindowContextHelpId(inOwned, 4321));
  EXPECT_EQ(GetWindowContextHelpId(inOwned), 4321u);
  // A null window is refused, and asking one for its id gives 0, the same as a window that has
  // none.
  EXPECT_FALSE(SetWindowContextHelpId(nullptr, 1));
  EXPECT_EQ(GetWindowContextHelpId(nullptr), 0u);
  SetFocus(inOwned);
  Pump();
  ui.log.Clear();
  Press(VK_F1);
  auto help = ui.log.Of(WM_HELP);
  ASSERT_EQ(help.size(), 3u);  // the child, its parent, that window's owner
  EXPECT_EQ(help[0].window, inOwned);
  EXPECT_EQ(help[1].window, owned);
  EXPECT_EQ(help[2].window, ui.top);
  auto* info = reinterpret_cast<HELPINFO*>(help[0].lParam);
  (void)info;  // gone once the message was answered; checked while sent below
  // This answer returns TRUE without calling the default procedure, so help stops at the first
  // window asked. The next request therefore adds one WM_HELP to the three already logged, not
  // three more.
  ui.log.Answer(WM_HELP, [&](HWND window, WPARAM, LPARAM lParam) -> LRESULT {
    auto* info = reinterpret_cast<const HELPINFO*>(lParam);
    EXPECT_EQ(info->cbSize, sizeof(HELPINFO));
    EXPECT_EQ(info->iContextType, HELPINFO_WINDOW);
    EXPECT_EQ(info->hItemHandle, inOwned);
    EXPECT_EQ(info->iCtrlId, 77);
    EXPECT_EQ(info->dwContextId, 4321u);
    return TRUE;
  });
  // A sent WM_KEYDOWN asks too; Alt+F1 does not.
  SendMessageW(inOwned, WM_KEYDOWN, VK_F1, 0x003B0001);
  EXPECT_EQ(ui.log.Of(WM_HELP).size(), 4u);
  // With Alt held the key arrives as WM_SYSKEYDOWN, which asks for no help, so the count stays at
  // 4.
  KeyDown(VK_MENU);
  Press(VK_F1);
  KeyUp(VK_MENU);
  Pump();
  EXPECT_EQ(ui.log.Of(WM_HELP).size(), 4u);
}

TEST(WindowHelp, F1InAnEditAsksForHelpOnTheEdit) {
  FocusedChild ui;
  // For a child window the menu argument carries the control id, here 30306, which must come back
  // as iCtrlId.
  HWND edit = CreateWindowExW(0, u"Edit", u"1234", WS_CHILD | WS_VISIBLE | ES_PASSWORD, 10, 50, 100,
                              20, ui.top, reinterpret_cast<HMENU>(INT_PTR(30306)), nullptr,
                              nullptr);
  ASSERT_NE(edit, nullptr);
  SetFocus(edit);
  Pump();
  ui.log.Clear();
  int asked = 0;
  // The edit has a window procedure of its own, so the log sees the request only when it reaches
  // the parent, with hItemHandle still naming the edit.
  ui.log.Answer(WM_HELP, [&](HWND window, WPARAM, LPARAM lParam) -> LRESULT {
    auto* info = reinterpret_cast<const HELPINFO*>(lParam);
    EXPECT_EQ(window, ui.top);
    EXPECT_EQ(info->hItemHandle, edit);
    EXPECT_EQ(info->iCtrlId, 30306);
    ++asked;
    return TRUE;
  });
  Press(VK_F1);
  EXPECT_EQ(asked, 1);
  // The edit's own keys stay its own: its text is untouched.
  WCHAR text[8] = {};
  GetWindowTextW(edit, text, 8);
  EXPECT_EQ(std::u16string(text), u"1234");
}

TEST(WindowHelp, TheCaptionHelpButtonAsksForHelpOnTheNextClickedControl) {
  MessageLog log;
  HWND dialog = log.Create(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, nullptr, 0, 0, 200, 100,
                           0, WS_EX_DLGMODALFRAME | WS_EX_CONTEXTHELP);
  // The control is disabled and so would take no ordinary click, yet help mode must still find it.
  HWND control = log.Create(WS_CHILD | WS_VISIBLE | WS_DISABLED, dialog, 10, 10, 50, 20, 42);
  SetWindowContextHelpId(control, 9001);
  DWORD_PTR contextId = 0;
  // The HELPINFO is valid only while the message is being sent, so the id is copied here. Calling
  // DefWindowProcW by hand passes the request on to the dialog; without it, only one WM_HELP would
  // be logged.
  log.Answer(WM_HELP, [&](HWND window, WPARAM, LPARAM lParam) -> LRESULT {
    if (window == control) contextId = reinterpret_cast<const HELPINFO*>(lParam)->dwContextId;
    return DefWindowProcW(window, WM_HELP, 0, lParam);
  });
  Pump();
  Click(POINT{172, 10});  // the "?" button
  auto commands = log.Of(WM_SYSCOMMAND);
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].wParam, WPARAM(SC_CONTEXTHELP));
  // Clears the messages of the click on the button, so the checks below concern the click on the
  // control alone.
  log.Clear();
  RECT r;
  GetWindowRect(control, &r);
  // GetWindowRect gives screen coordinates, which is what Click expects.
  Click(POINT{r.left + 5, r.top + 5});
  auto help = log.Of(WM_HELP);
  ASSERT_EQ(help.size(), 2u);  // the control, then its dialog
  EXPECT_EQ(help[0].window, control);
  EXPECT_EQ(contextId, 9001u);
  // The click that picks the control is used up by help mode: neither its press nor its release
  // reaches a window.
  EXPECT_TRUE(log.Of(WM_LBUTTONDOWN).empty());
  EXPECT_TRUE(log.Of(WM_LBUTTONUP).empty());
  // Help mode is over: the next click is a click.
  Click(POINT{150, 60});
  EXPECT_EQ(log.Of(WM_LBUTTONDOWN).size(), 1u);
}

TEST(WindowMouse, APressInAChildIsToldToItsParent) {
  FocusedChild ui;
  Click(POINT{30, 50});  // the child lies at 10, 10 in the client area below the caption
  auto notes = ui.log.Of(WM_PARENTNOTIFY);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].window, ui.top);
  EXPECT_EQ(notes[0].wParam, WPARAM(WM_LBUTTONDOWN));
  POINT inTop{30, 50};
  ScreenToClient(ui.top, &inTop);
  // The position is in the parent's client coordinates, not the child's, so the clicked screen
  // point is converted with ui.top.
  EXPECT_EQ(notes[0].lParam, MAKELPARAM(inTop.x, inTop.y));
}

TEST(WindowContextMenu, ComesFromShiftF10TheMenuKeyAndARightClickAndGoesToTheParent) {
  FocusedChild ui;
  KeyDown(VK_SHIFT);
  Press(VK_F10);
  KeyUp(VK_SHIFT);
  Pump();
  Press(VK_APPS);
  Click(POINT{50, 40}, VK_RBUTTON);  // inside the child
  auto menus = ui.log.Of(WM_CONTEXTMENU);
  // Three triggers with two messages each: the child gets it first, and its default handling
  // passes it to the parent.
  ASSERT_EQ(menus.size(), 6u);
  for (size_t i = 0; i < menus.size(); i += 2) {
    EXPECT_EQ(menus[i].window, ui.child);
    EXPECT_EQ(menus[i + 1].window, ui.top);
    // After being passed on, wParam still names the window where the request began.
    EXPECT_EQ(menus[i + 1].wParam, reinterpret_cast<WPARAM>(ui.child));
  }
  // A position of -1 marks a menu asked for by keyboard; the right click instead gives its screen
  // position, 50, 40.
  EXPECT_EQ(menus[0].lParam, -1);
  EXPECT_EQ(menus[2].lParam, -1);
  EXPECT_EQ(menus[4].lParam, MAKELPARAM(50, 40));
  // Shift+F10 opens no menu bar.
  EXPECT_TRUE(ui.log.Of(WM_SYSCOMMAND).empty());
}

TEST(WindowKeys, AltAndF10AloneOpenTheMenuAltWithALetterChoosesAndAltF4Closes) {
  FocusedChild ui;
  // Alt pressed and released with no other key between them is what opens the menu.
  Press(VK_MENU);
  Press(VK_F10);
  // Here a letter comes between, so releasing Alt must not open the menu again. The total is three
  // commands: Alt, F10 and Alt+X.
  KeyDown(VK_MENU);
  Press('X');
  KeyUp(VK_MENU);
  Pump();
  auto commands = ui.log.Of(WM_SYSCOMMAND);
  ASSERT_EQ(commands.size(), 3u);
  for (const auto& command : commands) {
    EXPECT_EQ(command.window, ui.top);
    EXPECT_EQ(command.wParam, WPARAM(SC_KEYMENU));
  }
  EXPECT_EQ(commands[0].lParam, 0);
  // The command carries the character, not the key code: Shift is up, so the X key gives a
  // lower-case x.
  EXPECT_EQ(commands[2].lParam, LPARAM(u'x'));
  auto keys = ui.log.Of(WM_SYSKEYDOWN);
  ASSERT_FALSE(keys.empty());
  EXPECT_TRUE(keys[0].lParam & (LPARAM(1) << 29));  // Alt is down
  // Alt+F4 becomes SC_CLOSE, which sends WM_CLOSE, whose default handling destroys the window.
  // Nothing may use the windows after this.
  KeyDown(VK_MENU);
  Press(VK_F4);
  KeyUp(VK_MENU);
  Pump();
  EXPECT_EQ(ui.log.Of(WM_SYSCOMMAND).back().wParam, WPARAM(SC_CLOSE));
  EXPECT_EQ(ui.log.Of(WM_CLOSE).size(), 1u);
  EXPECT_FALSE(IsWindow(ui.top));
}

TEST(WindowKeys, TheCloseButtonClosesTheWindow) {
  MessageLog log;
  HWND window = log.Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, 0, 0, 200, 100);
  // A sizing frame of 4; the close button ends two pixels in from the caption's right end.
  Click(POINT{188, 10});
  EXPECT_EQ(log.Of(WM_SYSCOMMAND).at(0).wParam, WPARAM(SC_CLOSE));
  EXPECT_FALSE(IsWindow(window));
}

TEST(WindowMouse, ClicksArriveInClientCoordinatesWithTheKeysAndDoubleClicksForTheClass) {
  MessageLog log;
  // With its corner at 100, 100 and no frame, the screen point 110, 120 is 10, 20 in client
  // coordinates.
  HWND window = log.Create(WS_POPUP | WS_VISIBLE, nullptr, 100, 100, 200, 100);
  MoveMouse(POINT{110, 120});
  KeyDown(VK_CONTROL);
  MouseButtonDown(VK_LBUTTON);
  MouseButtonUp(VK_LBUTTON);
  // No virtual time has passed since the first press, so this one arrives as WM_LBUTTONDBLCLK in
  // place of a second WM_LBUTTONDOWN. Windows sends that message only to classes that have the
  // CS_DBLCLKS style.
  MouseButtonDown(VK_LBUTTON);
  MouseButtonUp(VK_LBUTTON);
  KeyUp(VK_CONTROL);
  Pump();
  auto downs = log.Of(WM_LBUTTONDOWN);
  ASSERT_EQ(downs.size(), 1u);
  EXPECT_TRUE(log.Of(WM_PARENTNOTIFY).empty());  // a top-level window has no parent to tell
  EXPECT_EQ(downs[0].lParam, MAKELPARAM(10, 20));
  EXPECT_EQ(downs[0].wParam, WPARAM(MK_LBUTTON | MK_CONTROL));
  EXPECT_EQ(log.Of(WM_LBUTTONDBLCLK).size(), 1u);
  // By the time of the release the button no longer counts as down, so only Ctrl is left in
  // wParam.
  EXPECT_EQ(log.Of(WM_LBUTTONUP).at(0).wParam, WPARAM(MK_CONTROL));
  EXPECT_EQ(GetMessagePos(), DWORD(MAKELONG(110, 120)));
  // WM_SETCURSOR comes before each mouse message, with the hit test and the message.
  auto cursors = log.Of(WM_SETCURSOR);
  ASSERT_FALSE(cursors.empty());
  EXPECT_EQ(cursors.back().lParam, MAKELPARAM(HTCLIENT, WM_LBUTTONUP));
  // Too late for a double click: two single ones.
  log.Clear();
  // This press follows a completed double click at the same point and time, yet counts as a single
  // one: a double click does not begin another.
  MouseButtonDown(VK_LBUTTON);
  MouseButtonUp(VK_LBUTTON);
  // One millisecond past the limit, which makes the next press a click of its own.
  platform::user::AdvanceClock(GetDoubleClickTime() + 1);
  MouseButtonDown(VK_LBUTTON);
  MouseButtonUp(VK_LBUTTON);
  Pump();
  EXPECT_EQ(log.Of(WM_LBUTTONDOWN).size(), 2u);
  EXPECT_TRUE(log.Of(WM_LBUTTONDBLCLK).empty());
  // The capture takes the mouse wherever it is.
  SetCapture(window);
  log.Clear();
  Click(POINT{5, 5});
  // The point lies outside the window, so 5 - 100 = -95 on both axes. Each half of lParam is a
  // signed 16-bit value.
  EXPECT_EQ(log.Of(WM_LBUTTONDOWN).at(0).lParam, MAKELPARAM(-95, -95));
  ReleaseCapture();
  EXPECT_EQ(log.Of(WM_CAPTURECHANGED).size(), 1u);
}

TEST(WindowKeys, KeyStateIsWhatTheThreadReadAndTranslationGivesCharacters) {
  FocusedChild ui;
  KeyDown(VK_SHIFT);
  // The asynchronous state changes with the key at once, while GetKeyState follows the messages
  // this thread has read. A set high bit makes either result negative.
  EXPECT_LT(GetAsyncKeyState(VK_SHIFT), 0);
  EXPECT_GE(GetKeyState(VK_SHIFT), 0);  // not read yet
  Pump();
  EXPECT_LT(GetKeyState(VK_SHIFT), 0);
  // Pressing the general Shift key also marks the left one as down.
  EXPECT_LT(GetKeyState(VK_LSHIFT), 0);
  // Shift held gives "A", the same key after the release gives "a", and VK_OEM_1 unshifted gives
  // ";". The typed characters follow as they are.
  Press('A');
  KeyUp(VK_SHIFT);
  Press('A');
  Press(VK_OEM_1);
  for (char16_t character : std::u16string(u"?'\"\u00e9")) platform::user::TypeCharacter(character);
  Pump();
  std::u16string typed;
  for (const auto& entry : ui.log.Of(WM_CHAR)) typed += char16_t(entry.wParam);
  EXPECT_EQ(typed, u"Aa;?'\"\u00e9");
  EXPECT_GE(GetKeyState(VK_SHIFT), 0);
  BYTE keys[256];
  GetKeyboardState(keys);
  EXPECT_EQ(keys[VK_SHIFT] & 0x80, 0);
}

TEST(WindowFocus, AttachedThreadsShareTheFocus) {
  MessageLog log;
  HWND top = log.Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  DWORD mainThread = GetCurrentThreadId();
  // seenAfter starts as a non-null value, so finding null later proves that the thread really
  // wrote it.
  HWND seen = nullptr, seenAfter = reinterpret_cast<HWND>(1);
  std::thread([&] {
    GetFocus();  // the thread has a queue
    EXPECT_TRUE(AttachThreadInput(GetCurrentThreadId(), mainThread, TRUE));
    // While attached, this thread sees the main thread's focus window; once detached, it is back
    // to its own focus, which is none.
    seen = GetFocus();
    EXPECT_TRUE(AttachThreadInput(GetCurrentThreadId(), mainThread, FALSE));
    seenAfter = GetFocus();
  }).join();
  EXPECT_EQ(seen, top);
  EXPECT_EQ(seenAfter, nullptr);
}

TEST(WindowFocus, TheLastActivePopupIsTheNewestActiveOwnedWindow) {
  MessageLog log;
  HWND owner = log.Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  // With no owned window activated yet, the owner itself is the answer.
  EXPECT_EQ(GetLastActivePopup(owner), owner);
  HWND first = log.Create(WS_POPUP | WS_VISIBLE, owner);
  HWND second = log.Create(WS_POPUP | WS_VISIBLE, owner);
  EXPECT_EQ(GetLastActivePopup(owner), second);
  SetActiveWindow(first);
  EXPECT_EQ(GetLastActivePopup(owner), first);
  DestroyWindow(first);
  // Falls back to the owner, not to the second pop-up, although that one still exists.
  EXPECT_EQ(GetLastActivePopup(owner), owner);
  (void)second;
}

TEST(WindowFocus, DisablingTheFocusWindowTakesTheFocusAwayAndCancelsModes) {
  FocusedChild ui;
  // The child holds both the capture and the focus, so disabling it has to take away both, in the
  // order checked below.
  SetCapture(ui.child);
  EnableWindow(ui.child, FALSE);
  EXPECT_EQ(ui.log.Messages(ui.child, {WM_SETCURSOR}),
            (std::vector<UINT>{WM_CANCELMODE, WM_CAPTURECHANGED, WM_KILLFOCUS, WM_ENABLE}));
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(GetFocus(), nullptr);
  // A disabled owner stays active until the modal window it waits for takes over.
  EnableWindow(ui.top, FALSE);
  EXPECT_EQ(GetActiveWindow(), ui.top);
  EnableWindow(ui.top, TRUE);
  // Enabling the parent does not touch the child's own disabled state.
  EXPECT_FALSE(IsWindowEnabled(ui.child));
  // EnableWindow returns the former state, TRUE meaning the window was disabled, not whether the
  // call succeeded.
  EXPECT_TRUE(EnableWindow(ui.child, TRUE));
}

}  // namespace

namespace {

using platform::user::MoveMouse;
using user_test::MessageLog;
using user_test::Pump;

TEST(WindowMouse, AnInactiveWindowIsAskedBeforeAClickActivatesItAndMayEatTheClick) {
  MessageLog log;
  HWND back = log.Create(WS_POPUP | WS_VISIBLE, nullptr, 0, 0, 100, 100);
  // Created last and visible, so it is the active window when the test begins.
  HWND front = log.Create(WS_POPUP | WS_VISIBLE, nullptr, 200, 0, 100, 100);
  EXPECT_EQ(GetActiveWindow(), front);
  // This answer both keeps the window inactive and drops the press, so neither an activation nor a
  // WM_LBUTTONDOWN may follow.
  log.Answer(WM_MOUSEACTIVATE, [](HWND, WPARAM, LPARAM) -> LRESULT { return MA_NOACTIVATEANDEAT; });
  Click(POINT{50, 50});
  EXPECT_EQ(GetActiveWindow(), front);
  EXPECT_TRUE(log.Of(WM_LBUTTONDOWN).empty());
  auto asked = log.Of(WM_MOUSEACTIVATE);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].wParam, reinterpret_cast<WPARAM>(back));
  EXPECT_EQ(asked[0].lParam, MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN));
  log.Answer(WM_MOUSEACTIVATE, [](HWND, WPARAM, LPARAM) -> LRESULT { return MA_ACTIVATE; });
  platform::user::AdvanceClock(GetDoubleClickTime() + 1);  // a click of its own, not a double
  Click(POINT{50, 50});
  EXPECT_EQ(GetActiveWindow(), back);
  // The low word tells how the window was activated; a mouse click is told apart from other ways.
  EXPECT_EQ(LOWORD(log.Of(WM_ACTIVATE).back().wParam), WA_CLICKACTIVE);
  EXPECT_EQ(log.Of(WM_LBUTTONDOWN).size(), 1u);
  // A disabled window takes no clicks.
  EnableWindow(front, FALSE);
  Click(POINT{250, 50});
  // The front window was not clicked before, so a press logged for it could come only from the
  // click just made.
  for (const auto& entry : log.Of(WM_LBUTTONDOWN)) EXPECT_NE(entry.window, front);
}

TEST(WindowMouse, TheCursorIsTheClassCursorUnlessTheParentSetsOne) {
  MessageLog log;
  HWND top = log.Create(WS_POPUP | WS_VISIBLE, nullptr, 0, 0, 100, 100);
  HWND child = log.Create(WS_CHILD | WS_VISIBLE, top, 10, 10, 50, 50);
  // A made-up handle: it is only stored and compared, never drawn.
  HCURSOR cursor = reinterpret_cast<HCURSOR>(0x4242);
  // This changes the window class, not just this window, so it is set back to 0 at the end of the
  // test.
  SetClassLongPtrW(child, GCLP_HCURSOR, reinterpret_cast<LONG_PTR>(cursor));
  SetCursor(nullptr);
  MoveMouse(POINT{20, 20});
  Pump();
  EXPECT_EQ(GetCursor(), cursor);
  auto asked = log.Of(WM_SETCURSOR);
  ASSERT_EQ(asked.size(), 2u);  // the child, then its parent first of all
  EXPECT_EQ(asked[1].window, top);
  EXPECT_EQ(asked[1].wParam, reinterpret_cast<WPARAM>(child));
  // The child's default handling asks its parent before using the class cursor, so TRUE from the
  // parent leaves the cursor as it is, here null.
  log.Answer(WM_SETCURSOR, [top](HWND window, WPARAM wParam, LPARAM lParam) -> LRESULT {
    if (window == top) return TRUE;
    return DefWindowProcW(window, WM_SETCURSOR, wParam, lParam);
  });
  SetCursor(nullptr);
  // One pixel further gives a new mouse move and so a new WM_SETCURSOR.
  MoveMouse(POINT{21, 20});
  Pump();
  EXPECT_EQ(GetCursor(), nullptr);
  SetClassLongPtrW(child, GCLP_HCURSOR, 0);
}

}  // namespace
