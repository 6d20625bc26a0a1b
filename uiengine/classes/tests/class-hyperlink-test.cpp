// The hyperlink window class in a parent of the test's own: the underline by mode and hover, the
// hover ended by the timer, clicks that count only when released on the link, the named colours,
// the behaviour without a Unicode shell, and opening the target through the shell or the ".htm"
// open command with the requests the platform records.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <platform/request-journal.h>
#include <platform/root-settings.h>
#include <platform/testing-png.h>
#include <platform/testing.h>
#include <platform/user.h>

#include "uiengine/classes/class-hyperlink-internal.h"
#include "uiengine/core/process-state-internal.h"
#include "uiengine/testing/sheet-fixture.h"

namespace {

using platform::RecordedRequests;
using platform::RequestKind;
using platform::testing::PngImage;

constexpr int kLinkId = 88;
// In the parent's client coordinates; the link itself is 120 by 24.
constexpr RECT kLinkRect = {10, 10, 130, 34};

// The window procedure is a plain callback without access to the fixture, so it collects here.
// SetUp empties it for each test.
std::vector<NMHDR> notifications;

LRESULT CALLBACK ParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NOTIFY) {
    // The header is copied, since the sender's structure need not outlive the message.
    notifications.push_back(*reinterpret_cast<NMHDR*>(lParam));
    return 0;
  }
  if (message == WM_GETFONT) return reinterpret_cast<LRESULT>(GetStockObject(DEFAULT_GUI_FONT));
  return DefWindowProcW(window, message, wParam, lParam);
}

// Positions in the link's own client area, packed as mouse messages carry them.
LPARAM At(int x, int y) { return MAKELPARAM(x, y); }

// The ".htm" class and its open command, as a browser's installation leaves them.
void WriteHtmlOpenCommand(LPCWSTR command) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, u".htm", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            &key, nullptr),
            ERROR_SUCCESS);
  const WCHAR kClass[] = u"htmlfile";
  // REG_SZ data is stored with its terminating null: sizeof counts 9 characters, 18 bytes.
  RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(kClass), sizeof kClass);
  RegCloseKey(key);
  // RegCreateKeyExW also makes the missing keys on the way down to "command".
  ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, u"htmlfile\\shell\\open\\command", 0, nullptr, 0,
                            KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(command),
                 static_cast<DWORD>((lstrlenW(command) + 1) * sizeof(WCHAR)));
  RegCloseKey(key);
}

void RemoveHtmlOpenCommand() {
  // The deepest key comes first, because RegDeleteKeyW does not remove a key that still has
  // subkeys. Keys that were never written merely return an error, which is ignored.
  for (LPCWSTR key : {u"htmlfile\\shell\\open\\command", u"htmlfile\\shell\\open",
                      u"htmlfile\\shell", u"htmlfile", u".htm"})
    RegDeleteKeyW(HKEY_CLASSES_ROOT, key);
}

class HyperlinkTest : public SheetTest {
 protected:
  void SetUp() override {
    SheetTest::SetUp();
    // Set by hand so that the links react; the test without a Unicode shell attaches the core anew
    // to get the opposite.
    uiCoreProcess.unicodeShell = true;
    notifications.clear();
    platform::ClearRecordedRequests();
    OpenParent({u"Links", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 200, 100, COLOR_BTNFACE, &ParentProc});
    className_ = std::u16string(uiCoreProcess.classPrefix) + kHyperlinkSuffix;
  }
  void TearDown() override {
    // TearDown also runs when an assertion ends a test early, so registry keys and prepared
    // answers do not leak into the next one.
    RemoveHtmlOpenCommand();
    platform::ResetRootSetting("ShellExecuteAnswer");
    platform::ResetRootSetting("WinExecAnswer");
    SheetTest::TearDown();
  }
  HWND MakeLink(LONG style = 0, LPCWSTR text = u"Visit us") {
    HWND link = CreateWindowExW(0, className_.c_str(), text, WS_CHILD | WS_VISIBLE | style,
                                kLinkRect.left, kLinkRect.top, kLinkRect.right - kLinkRect.left,
                                kLinkRect.bottom - kLinkRect.top, parent_,
                                reinterpret_cast<HMENU>(kLinkId), nullptr, nullptr);
    EXPECT_NE(link, nullptr);
    return link;
  }
  // Takes the picture of the whole parent by way of a PNG file. The name becomes part of the file
  // name, so the shots of one test do not overwrite each other.
  PngImage Shot(const std::string& name) {
    std::string mkdir = "mkdir -p " + platform::testing::ShellQuoted(VELMAR_UIENGINE_SCREENSHOTS);
    EXPECT_EQ(system(mkdir.c_str()), 0);
    std::string path = std::string(VELMAR_UIENGINE_SCREENSHOTS) + "/hyperlink-" + name + ".png";
    EXPECT_TRUE(platform::user::SavePng(parent_, path));
    PngImage image;
    EXPECT_TRUE(platform::testing::ReadPng(path, &image));
    return image;
  }
  // How many pixels of the link have the colour, in the parent's client coordinates.
  // (The shot holds the whole window, its frame and caption too.)
  int Ink(const PngImage& image, COLORREF colour) {
    RECT window;
    GetWindowRect(parent_, &window);
    POINT origin = {0, 0};
    ClientToScreen(parent_, &origin);
    RECT area = kLinkRect;
    // Shifts the link's rectangle by the size of the frame and caption. If the client area starts
    // 4 right of and 23 below the window's corner, (10,10)-(130,34) becomes (14,33)-(134,57).
    OffsetRect(&area, origin.x - window.left, origin.y - window.top);
    return image.Count(area, colour);
  }
  void Pump() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
  }

  std::u16string className_;
};

TEST_F(HyperlinkTest, TheUnderlineFollowsTheModeTheHoverAndTheEnabledState) {
  const struct {
    LONG mode;
    bool hoverShown, underlined;
  } cases[] = {
      {0, false, false}, {0, true, false}, {1, false, true}, {1, true, true},  {2, false, false},
      {2, true, true},   {3, false, true}, {3, true, false}, {4, true, false}, {-1, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + (c.hoverShown ? " hovering" : ""));
    EXPECT_EQ(HyperlinkUnderlined(c.mode, c.hoverShown), c.underlined);
  }
  // Drawn: mode 2 underlines only while the mouse is over an enabled link, in the normal blue.
  HWND link = MakeLink();
  PngImage plain = Shot("plain");
  // Sent straight to the link, so the hover starts without moving the mouse or pumping messages.
  SendMessageW(link, WM_MOUSEMOVE, 0, At(5, 5));
  PngImage hovered = Shot("hovered");
  int blue = Ink(plain, RGB(0, 0, 255));
  EXPECT_GT(blue, 0);
  // The text is the same in both shots, so the extra blue pixels can only come from the line below
  // it.
  EXPECT_GT(Ink(hovered, RGB(0, 0, 255)), blue);  // the underline
  EnableWindow(link, FALSE);
  PngImage disabled = Shot("disabled");
  // A disabled link has no blue left at all; its ink is the button shadow colour.
  EXPECT_EQ(Ink(disabled, RGB(0, 0, 255)), 0);
  EXPECT_GT(Ink(disabled, GetSysColor(COLOR_BTNSHADOW)), 0);
}

TEST_F(HyperlinkTest, TheHoverEndsAtTheFirstTickAfterTheMouseLeft) {
  HWND link = MakeLink();
  HyperlinkState* state = HyperlinkStateOf(link);
  ASSERT_NE(state, nullptr);
  // MoveMouse takes screen coordinates, unlike the mouse messages that other tests send directly.
  POINT inside = {kLinkRect.left + 5, kLinkRect.top + 5};
  ClientToScreen(parent_, &inside);
  platform::user::MoveMouse(inside);
  Pump();
  EXPECT_TRUE(state->hovering);
  // Long enough for a tick of the hover timer, which finds the mouse still over the link and lets
  // the hover go on.
  platform::user::AdvanceClock(100);
  Pump();
  EXPECT_TRUE(state->hovering);  // still over it
  POINT outside = {kLinkRect.right + 20, kLinkRect.bottom + 20};
  ClientToScreen(parent_, &outside);
  platform::user::MoveMouse(outside);
  Pump();
  // Moving away sends the link nothing by itself, so the state changes only once the clock has
  // advanced and the timer looks again.
  EXPECT_TRUE(state->hovering);  // the link does not see the mouse leave
  platform::user::AdvanceClock(100);
  Pump();
  EXPECT_FALSE(state->hovering);
}

TEST_F(HyperlinkTest, AClickCountsOnlyWhenReleasedOnTheLink) {
  HWND link = MakeLink();
  SendMessageW(link, WM_LBUTTONDOWN, MK_LBUTTON, At(5, 5));
  // With the capture the link gets the release even when it happens elsewhere, which lets it tell
  // a cancelled click from a real one.
  EXPECT_EQ(GetCapture(), link);
  EXPECT_EQ(GetFocus(), link);
  // The link is 120 wide, so x = 300 lies outside it. Under capture the link does see this move
  // and ends the hover at once, without waiting for a tick.
  SendMessageW(link, WM_MOUSEMOVE, MK_LBUTTON, At(300, 5));
  EXPECT_FALSE(HyperlinkStateOf(link)->hovering);
  SendMessageW(link, WM_LBUTTONUP, 0, At(300, 5));
  EXPECT_TRUE(notifications.empty());
  // The capture is given back even though the click did not count.
  EXPECT_EQ(GetCapture(), nullptr);

  SendMessageW(link, WM_LBUTTONDOWN, MK_LBUTTON, At(5, 5));
  // Leaving the link and coming back does not cancel the click; the place of the release decides.
  SendMessageW(link, WM_MOUSEMOVE, MK_LBUTTON, At(300, 5));
  SendMessageW(link, WM_MOUSEMOVE, MK_LBUTTON, At(6, 6));
  SendMessageW(link, WM_LBUTTONUP, 0, At(6, 6));
  ASSERT_EQ(notifications.size(), 1u);
  EXPECT_EQ(notifications[0].hwndFrom, link);
  EXPECT_EQ(notifications[0].idFrom, static_cast<UINT_PTR>(kLinkId));
  EXPECT_EQ(notifications[0].code, static_cast<UINT>(NM_CLICK));
}

TEST_F(HyperlinkTest, FocusDialogCodesAndText) {
  HWND link = MakeLink(kHyperlinkDefault);
  // The default style adds DLGC_DEFPUSHBUTTON; the link without it below answers with just the
  // other two codes.
  EXPECT_EQ(SendMessageW(link, WM_GETDLGCODE, 0, 0),
            DLGC_BUTTON | DLGC_WANTCHARS | DLGC_DEFPUSHBUTTON);
  SetFocus(link);
  EXPECT_TRUE(HyperlinkStateOf(link)->focused);
  HWND quiet = MakeLink(kHyperlinkNoFocus);
  EXPECT_EQ(SendMessageW(quiet, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_WANTCHARS);
  SendMessageW(quiet, WM_LBUTTONDOWN, MK_LBUTTON, At(5, 5));
  SendMessageW(quiet, WM_LBUTTONUP, 0, At(5, 5));
  // The click on the second link has left the focus where it was.
  EXPECT_EQ(GetFocus(), link);
  // Even a focus message sent directly does not mark this link as focused.
  SendMessageW(quiet, WM_SETFOCUS, 0, 0);
  EXPECT_FALSE(HyperlinkStateOf(quiet)->focused);
  // The text lives in the state: the window manager's copy never sees WM_SETTEXT.
  EXPECT_TRUE(SetWindowTextW(link, u"Our pages"));
  WCHAR text[32] = {};
  EXPECT_EQ(GetWindowTextLengthW(link), 9);
  EXPECT_EQ(GetWindowTextW(link, text, 32), 9);
  EXPECT_EQ(std::u16string(text), u"Our pages");
  // A buffer of 4 holds three characters and the terminating null, and the returned count leaves
  // the null out.
  EXPECT_EQ(GetWindowTextW(link, text, 4), 3);
  EXPECT_EQ(std::u16string(text), u"Our");
}

TEST_F(HyperlinkTest, NamedColoursAndTheirFallbacks) {
  EXPECT_EQ(LookupNamedColor(9, 0), RGB(0, 0, 255));
  EXPECT_EQ(LookupNamedColor(33, 0), RGB(143, 188, 139));  // darkseagreen
  EXPECT_EQ(LookupNamedColor(112, 0), RGB(128, 0, 128));
  EXPECT_EQ(LookupNamedColor(113, 0), RGB(255, 0, 0));
  EXPECT_EQ(LookupNamedColor(139, 0), RGB(154, 205, 50));  // yellowgreen
  // From here the index stands for a system colour: 140 is COLOR_ACTIVEBORDER and 167, the last
  // one, COLOR_WINDOWTEXT.
  EXPECT_EQ(LookupNamedColor(140, 0), GetSysColor(COLOR_ACTIVEBORDER));
  EXPECT_EQ(LookupNamedColor(167, 0), GetSysColor(COLOR_WINDOWTEXT));
  // On either side of 0 to 167 the caller's second argument comes back unchanged.
  EXPECT_EQ(LookupNamedColor(-1, RGB(1, 2, 3)), RGB(1, 2, 3));
  EXPECT_EQ(LookupNamedColor(168, RGB(1, 2, 3)), RGB(1, 2, 3));
  // Drawn: index 140 in the active border's colour; -1 and 168 in the fallback blue.
  HWND link = MakeLink();
  HyperlinkState* state = HyperlinkStateOf(link);
  for (LONG index : {140L, -1L, 168L}) {
    SCOPED_TRACE(index);
    // Writing the field directly does not repaint the link, so it has to be invalidated before the
    // shot.
    state->normalColor = index;
    InvalidateRect(link, nullptr, TRUE);
    PngImage image = Shot("colour-" + std::to_string(index));
    COLORREF expected = index == 140 ? GetSysColor(COLOR_ACTIVEBORDER) : RGB(0, 0, 255);
    EXPECT_GT(Ink(image, expected), 0);
  }
}

TEST_F(HyperlinkTest, WithoutAUnicodeShellNothingReacts) {
  // The setting has to be in force while the core attaches, because that is when unicodeShell is
  // determined. It can be reset right afterwards, since the result is kept in uiCoreProcess.
  platform::SetRootSetting("OsVersionQueryFails", u"1");
  DetachUICoreProcess();
  ASSERT_TRUE(AttachUICoreProcess(nullptr));
  platform::ResetRootSetting("OsVersionQueryFails");
  ASSERT_FALSE(uiCoreProcess.unicodeShell);
  HWND link = MakeLink();
  HyperlinkState* state = HyperlinkStateOf(link);
  SendMessageW(link, WM_MOUSEMOVE, 0, At(5, 5));
  SendMessageW(link, WM_LBUTTONDOWN, MK_LBUTTON, At(5, 5));
  SendMessageW(link, WM_LBUTTONUP, 0, At(5, 5));
  // A space opens the target when there is a Unicode shell; here it must not even reach the shell.
  SendMessageW(link, WM_CHAR, u' ', 0);
  EXPECT_FALSE(state->hovering);
  EXPECT_FALSE(state->captured);
  EXPECT_TRUE(notifications.empty());
  EXPECT_TRUE(RecordedRequests().empty());
  EXPECT_EQ(SendMessageW(link, WM_GETDLGCODE, 0, 0), DLGC_STATIC);
}

TEST_F(HyperlinkTest, TheShellOpensTheTargetAndTheLinkTurnsPurple) {
  // ShellExecute reports success with a value above 32, so 42 makes the link take the target as
  // opened.
  platform::SetRootSetting("ShellExecuteAnswer", u"42");
  HWND link = MakeLink();
  SendMessageW(link, WM_CHAR, u' ', 0);
  auto requests = RecordedRequests();
  // Exactly one request: after the shell has succeeded, the ".htm" command is not tried.
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].kind, RequestKind::ShellExecute);
  // The texts are the verb, the target, the parameters and the directory, the last two empty.
  EXPECT_EQ(requests[0].texts,
            (std::vector<std::u16string>{u"open", u"http://www.example.com/", u"", u""}));
  EXPECT_EQ(requests[0].command, static_cast<UINT>(SW_SHOWNORMAL));
  EXPECT_TRUE(HyperlinkStateOf(link)->visited);
  PngImage image = Shot("visited");
  EXPECT_GT(Ink(image, RGB(128, 0, 128)), 0);
  // The visited colour replaces the normal one entirely.
  EXPECT_EQ(Ink(image, RGB(0, 0, 255)), 0);
}

TEST_F(HyperlinkTest, WithoutTheShellTheHtmlOpenCommandRunsWithTheTargetQuoted) {
  const struct {
    LPCWSTR command, line;
  } cases[] = {
      {u"\"C:\\Program Files\\Browser\\browse.exe\" \"%1\"",
       u"\"C:\\Program Files\\Browser\\browse.exe\"  \"http://www.example.com/\""},
      {u"C:\\Browser\\browse.exe -nohome %1",
       u"C:\\Browser\\browse.exe -nohome  \"http://www.example.com/\""},
      {u"C:\\Browser\\browse.exe", u"C:\\Browser\\browse.exe \"http://www.example.com/\""},
  };
  // WinExec reports success with a value above 31.
  platform::SetRootSetting("WinExecAnswer", u"33");
  HWND link = MakeLink();
  for (const auto& c : cases) {
    SCOPED_TRACE(platform::testing::Narrow(c.command));
    WriteHtmlOpenCommand(c.command);
    platform::ClearRecordedRequests();
    SendMessageW(link, WM_CHAR, u' ', 0);
    auto requests = RecordedRequests();
    // No answer is prepared for the shell, so the link tries it first and then falls back to the
    // command.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].kind, RequestKind::ShellExecute);
    EXPECT_EQ(requests[1].kind, RequestKind::WinExec);
    EXPECT_EQ(requests[1].texts, std::vector<std::u16string>{c.line});
    EXPECT_EQ(requests[1].command, static_cast<UINT>(SW_SHOWNORMAL));
    EXPECT_TRUE(HyperlinkStateOf(link)->visited);
  }
}

TEST_F(HyperlinkTest, UnsafeCommandLinesAreRefusedAndClearVisited) {
  WriteHtmlOpenCommand(u"browse.exe \"%1\"");
  platform::SetRootSetting("WinExecAnswer", u"33");
  HWND link = MakeLink();
  HyperlinkState* state = HyperlinkStateOf(link);
  // "browse.exe " + space + the quoted target: 520 characters pass, 521 do not.
  std::u16string fits(520 - 11 - 3, u'a'), over(521 - 11 - 3, u'a');
  // "browse.exe " has 11 characters, and the space and two quotes add 3. So fits has 506 letters
  // for a line of 520, and over has 507 for one of 521.
  const struct {
    std::u16string target;
    bool runs;
  } cases[] = {
      {u"http://www.example.com/\" -evil", false},
      {u"http://www.example.com/\r\nx", false},
      {u"http://www.example.com/\u20AC", true},   // the euro sign is in code page 1252
      {u"http://www.example.com/\u0416", false},  // a Cyrillic letter is not
      {fits, true},
      {over, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target.size());
    // Set beforehand, so that a refusal shows as the flag being cleared and not merely left alone.
    state->visited = true;
    state->target.Assign(c.target.c_str());
    platform::ClearRecordedRequests();
    SendMessageW(link, WM_CHAR, u' ', 0);
    // Just the WinExec requests are counted, since the shell is asked first and records a request
    // of its own.
    EXPECT_EQ(RecordedRequests(RequestKind::WinExec).size(), c.runs ? 1u : 0u);
    EXPECT_EQ(state->visited, c.runs);
  }
}

TEST_F(HyperlinkTest, ARegistryValueOfAnotherTypeOrTooLongIsNotUsed) {
  HWND link = MakeLink();
  // Starts from a usable command; the value is then overwritten in place, so only its type or
  // length stands in the way.
  WriteHtmlOpenCommand(u"browse.exe %1");
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, u"htmlfile\\shell\\open\\command", 0, KEY_ALL_ACCESS,
                          &key),
            ERROR_SUCCESS);
  DWORD number = 7;
  // The same unnamed value, now a four-byte number where a string is expected.
  RegSetValueExW(key, nullptr, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), 4);
  SendMessageW(link, WM_CHAR, u' ', 0);
  EXPECT_TRUE(RecordedRequests(RequestKind::WinExec).empty());
  // 261 characters is one more than MAX_PATH. The type is REG_SZ again, so here the length alone
  // is tested.
  std::u16string longCommand(261, u'b');
  RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(longCommand.c_str()),
                 static_cast<DWORD>((longCommand.size() + 1) * sizeof(WCHAR)));
  RegCloseKey(key);
  SendMessageW(link, WM_CHAR, u' ', 0);
  EXPECT_TRUE(RecordedRequests(RequestKind::WinExec).empty());
  EXPECT_FALSE(HyperlinkStateOf(link)->visited);
}

}  // namespace
