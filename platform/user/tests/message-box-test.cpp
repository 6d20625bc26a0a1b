#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <thread>
#include <vector>

#include <platform/testing-png.h>

#include <platform/user.h>

namespace {

using platform::user::RecordedMessageBoxes;

TEST(MessageBox, IsRecordedWithCaptionTextAndStyle) {
  EXPECT_EQ(MessageBoxW(nullptr, u"The system cannot find the file specified.\r\n", u"GetLastError",
                        MB_OK | MB_ICONINFORMATION),
            IDOK);
  // A box shown on another thread (the spooler's) is recorded too; no caption is "Error".
  std::thread([] { MessageBoxW(nullptr, nullptr, nullptr, MB_ICONSTOP); }).join();
  auto boxes = RecordedMessageBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].caption, u"GetLastError");
  EXPECT_EQ(boxes[0].text, u"The system cannot find the file specified.\r\n");
  EXPECT_EQ(boxes[0].style, UINT(MB_OK | MB_ICONINFORMATION));
  EXPECT_EQ(boxes[1].caption, u"Error");
  EXPECT_EQ(boxes[1].text, u"");
  EXPECT_EQ(boxes[1].style, UINT(MB_ICONSTOP));
}

TEST(MessageBox, AnswersWithTheDefaultButton) {
  struct Case {
    UINT style;
    int answer;
  };
  const Case cases[] = {
      {MB_OK, IDOK},
      {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
      {MB_YESNO, IDYES},
      {MB_YESNO | MB_DEFBUTTON2, IDNO},
      {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
      {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY},
      {MB_CANCELTRYCONTINUE | MB_DEFBUTTON3, IDCONTINUE},
      {MB_RETRYCANCEL | MB_DEFBUTTON3, IDRETRY},  // no third button: the first
      {MB_OK | MB_DEFBUTTON4, IDOK},
      {0x0000000F, IDOK},  // no such button set: an OK box
  };
  for (const Case& c : cases)
    EXPECT_EQ(MessageBoxW(nullptr, u"text", u"caption", c.style), c.answer) << std::hex << c.style;
}

}  // namespace

namespace {

using platform::user::AddMessageBoxAnswer;
using platform::user::MessageBoxAnswerOfName;
using platform::user::PendingMessageBoxAnswers;

// Buttons and static texts of the tests' own (global classes, found before the system's), so
// that a box's parts can be looked at whatever the standard controls draw.
LRESULT CALLBACK PartProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_GETDLGCODE) {
    return (GetWindowLongPtrW(window, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON
               ? DLGC_BUTTON | DLGC_DEFPUSHBUTTON
               : DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

void RegisterParts() {
  for (const char16_t* name : {u"Button", u"Static"}) {
    WNDCLASSW part{};
    part.style = CS_GLOBALCLASS;
    part.lpfnWndProc = PartProcedure;
    part.lpszClassName = name;
    RegisterClassW(&part);
  }
}

std::u16string TextOf(HWND window) {
  char16_t text[64] = {};
  GetWindowTextW(window, text, 64);
  return text;
}

// What a window of the test saw of the box while it showed, from a message posted before it.
struct Seen {
  bool ownerDisabled = false;
  HWND box = nullptr;
  std::vector<std::u16string> buttons;
  int focusId = 0;
};
Seen seen;
UINT pressWhileShowing = 0;
HWND owner;

LRESULT CALLBACK OwnerProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_USER) {
    seen.ownerDisabled = !IsWindowEnabled(window);
    seen.box = GetLastActivePopup(window);
    if (seen.box == window) seen.box = nullptr;
    for (int id : {IDOK, IDCANCEL, IDYES, IDNO})
      if (HWND button = GetDlgItem(seen.box, id)) seen.buttons.push_back(TextOf(button));
    seen.focusId = GetDlgCtrlID(GetFocus());
    if (pressWhileShowing) {
      platform::user::KeyDown(pressWhileShowing);
      platform::user::KeyUp(pressWhileShowing);
    }
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

HWND MakeOwner() {
  RegisterParts();
  WNDCLASSW ownerClass{};
  ownerClass.lpfnWndProc = OwnerProcedure;
  ownerClass.lpszClassName = u"BoxOwner";
  RegisterClassW(&ownerClass);
  return CreateWindowExW(0, u"BoxOwner", u"Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300,
                         nullptr, nullptr, nullptr, nullptr);
}

TEST(MessageBoxWindow, ShowsItsButtonsWithTheOwnerDisabled) {
  owner = MakeOwner();
  ASSERT_NE(owner, nullptr);
  PostMessageW(owner, WM_USER, 0, 0);
  EXPECT_EQ(MessageBoxW(owner, u"Overwrite the stamp?", u"Stamps", MB_YESNO | MB_DEFBUTTON2), IDNO);
  EXPECT_TRUE(seen.ownerDisabled);
  ASSERT_NE(seen.box, nullptr);
  EXPECT_EQ(seen.buttons, (std::vector<std::u16string>{u"&Yes", u"&No"}));
  EXPECT_EQ(seen.focusId, IDNO);  // the default button has the focus
  EXPECT_FALSE(IsWindow(seen.box));
  EXPECT_TRUE(IsWindowEnabled(owner));
  auto boxes = RecordedMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].answer, IDNO);
  EXPECT_TRUE(boxes[0].unscripted);  // nobody answered: Enter did
}

TEST(MessageBoxWindow, TakesScriptedAnswersByCaptionAndTextInOrder) {
  AddMessageBoxAnswer({u"Second", u"", IDCANCEL});
  AddMessageBoxAnswer({u"", u"Which?", IDNO});
  AddMessageBoxAnswer({u"", u"", IDRETRY});  // no box below has Retry: it stays
  EXPECT_EQ(MessageBoxW(nullptr, u"Which?", u"First", MB_YESNO), IDNO);
  EXPECT_EQ(MessageBoxW(nullptr, u"Sure?", u"Second", MB_OKCANCEL), IDCANCEL);
  EXPECT_EQ(MessageBoxW(nullptr, u"Again?", u"Third", MB_YESNOCANCEL | MB_DEFBUTTON3), IDCANCEL);
  auto boxes = RecordedMessageBoxes();
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_FALSE(boxes[0].unscripted);
  EXPECT_FALSE(boxes[1].unscripted);
  EXPECT_TRUE(boxes[2].unscripted);
  auto pending = PendingMessageBoxAnswers();
  ASSERT_EQ(pending.size(), 1u);
  EXPECT_EQ(pending[0].answer, IDRETRY);
  platform::user::ClearMessageBoxAnswers();
  EXPECT_TRUE(PendingMessageBoxAnswers().empty());
}

TEST(MessageBoxWindow, IsAnsweredOnASecondThread) {
  AddMessageBoxAnswer({u"Spooler", u"", IDRETRY});
  int answered = 0, byDefault = 0;
  std::thread([&] {
    answered = MessageBoxW(nullptr, u"The port is busy.", u"Spooler", MB_RETRYCANCEL);
    byDefault = MessageBoxW(nullptr, u"Out of paper.", u"Printer", MB_OKCANCEL | MB_DEFBUTTON2);
  }).join();
  EXPECT_EQ(answered, IDRETRY);
  EXPECT_EQ(byDefault, IDCANCEL);
  auto boxes = RecordedMessageBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_FALSE(boxes[0].unscripted);
  EXPECT_TRUE(boxes[1].unscripted);
}

// Escape cancels a box that has Cancel and closes an OK box; a Yes/No box has nothing for it.
TEST(MessageBoxWindow, EscapeAnswersOnlyBoxesItCanClose) {
  owner = MakeOwner();
  struct Case {
    UINT style;
    int answer;
    bool unscripted;
  };
  const Case cases[] = {
      {MB_OKCANCEL, IDCANCEL, false},
      {MB_OK, IDOK, false},
      {MB_YESNO, IDYES, true},  // Escape did nothing; idle, the box took its default
  };
  pressWhileShowing = VK_ESCAPE;
  for (const Case& c : cases) {
    PostMessageW(owner, WM_USER, 0, 0);
    EXPECT_EQ(MessageBoxW(owner, u"text", u"caption", c.style), c.answer) << c.style;
    EXPECT_EQ(RecordedMessageBoxes().back().unscripted, c.unscripted) << c.style;
  }
}

TEST(MessageBoxWindow, NamesItsAnswers) {
  struct Case {
    const char16_t* name;
    int answer;
  };
  const Case cases[] = {{u"OK", IDOK},
                        {u"cancel", IDCANCEL},
                        {u"YES", IDYES},
                        {u"No", IDNO},
                        {u"Abort", IDABORT},
                        {u"Retry", IDRETRY},
                        {u"Ignore", IDIGNORE},
                        {u"try again", IDTRYAGAIN},
                        {u"Continue", IDCONTINUE},
                        {u"&Yes", 0},
                        {u"Maybe", 0}};
  for (const Case& c : cases)
    EXPECT_EQ(MessageBoxAnswerOfName(c.name), c.answer) << std::string(c.name, c.name + 2);
}

// ---- Help ----

std::vector<HELPINFO> helpAsked;
HWND helpBox = nullptr;
RECT helpButtons[3] = {};  // OK, Cancel and Help, in the box's window coordinates

LRESULT CALLBACK HelpOwnerProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_HELP) {
    helpAsked.push_back(*reinterpret_cast<const HELPINFO*>(lParam));
    return TRUE;
  }
  if (message == WM_USER) {
    helpBox = GetLastActivePopup(window);
    RECT frame{};
    GetWindowRect(helpBox, &frame);
    int ids[] = {IDOK, IDCANCEL, IDHELP};
    for (int i = 0; i < 3; ++i) {
      GetWindowRect(GetDlgItem(helpBox, ids[i]), &helpButtons[i]);
      OffsetRect(&helpButtons[i], -frame.left, -frame.top);
    }
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

void CALLBACK HelpCallback(LPHELPINFO info) { helpAsked.push_back(*info); }

HWND MakeHelpOwner() {
  // The system's buttons, not the parts other tests of this process may have registered, and
  // no answer or step left from them.
  for (const char16_t* name : {u"Button", u"Static"}) UnregisterClassW(name, nullptr);
  platform::user::ClearMessageBoxAnswers();
  platform::user::ClearScript();
  platform::user::ClearScriptRecords();
  WNDCLASSW ownerClass{};
  ownerClass.lpfnWndProc = HelpOwnerProcedure;
  ownerClass.lpszClassName = u"HelpOwner";
  RegisterClassW(&ownerClass);
  return CreateWindowExW(0, u"HelpOwner", u"Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400,
                         300, nullptr, nullptr, nullptr, nullptr);
}

// MB_HELP adds a Help button after the answers. It and F1 ask the owner for help about the box,
// which stays open until answered.
TEST(MessageBoxHelp, TheHelpButtonAndF1AskTheOwner) {
  HWND helpOwner = MakeHelpOwner();
  ASSERT_NE(helpOwner, nullptr);
  helpAsked.clear();
  std::string png = ::testing::TempDir() + "message-box-help.png";
  std::string error;
  ASSERT_TRUE(
      platform::user::LoadScript("png \"" + png + "\"\nclick 9\nkey F1\nanswer Cancel\n", &error))
      << error;
  PostMessageW(helpOwner, WM_USER, 0, 0);
  EXPECT_EQ(MessageBoxW(helpOwner, u"Print a cover sheet first?", u"Cover", MB_OKCANCEL | MB_HELP),
            IDCANCEL);
  ASSERT_EQ(helpAsked.size(), 2u);
  for (const HELPINFO& help : helpAsked) {
    EXPECT_EQ(help.iContextType, HELPINFO_WINDOW);
    EXPECT_EQ(help.hItemHandle, helpBox);
    EXPECT_EQ(help.dwContextId, 0u);
  }
  EXPECT_TRUE(platform::user::UnscriptedAnswers().empty());

  // The picture: three buttons in a row, Help at the right with its text.
  platform::testing::PngImage image;
  ASSERT_TRUE(platform::testing::ReadPng(png, &image));
  COLORREF face = GetSysColor(COLOR_BTNFACE);
  EXPECT_EQ(helpButtons[1].top, helpButtons[2].top);
  EXPECT_GT(helpButtons[2].left, helpButtons[1].right);
  EXPECT_LE(helpButtons[2].right, image.width);
  RECT inside = helpButtons[2];
  InflateRect(&inside, -3, -3);
  EXPECT_EQ(image.At(inside.left, inside.top), face);
  RECT ink = image.InkBox(inside, face);
  EXPECT_GT(ink.right, ink.left);
  DestroyWindow(helpOwner);
}

// MessageBoxIndirectW: the box's help context reaches its callback, which takes the owner's place.
TEST(MessageBoxHelp, IndirectBoxesGiveTheirContextToTheirCallback) {
  HWND helpOwner = MakeHelpOwner();
  ASSERT_NE(helpOwner, nullptr);
  helpAsked.clear();
  std::string error;
  ASSERT_TRUE(platform::user::LoadScript("click 9\nkey F1\nanswer OK\n", &error)) << error;
  MSGBOXPARAMSW params{sizeof params};
  params.hwndOwner = helpOwner;
  params.lpszText = u"The tray is empty.";
  params.lpszCaption = u"Trays";
  params.dwStyle = MB_OK | MB_HELP;
  params.dwContextHelpId = 2024;
  params.lpfnMsgBoxCallback = HelpCallback;
  EXPECT_EQ(MessageBoxIndirectW(&params), IDOK);
  ASSERT_EQ(helpAsked.size(), 2u);
  for (const HELPINFO& help : helpAsked) EXPECT_EQ(help.dwContextId, 2024u);
  // Without the callback the owner is asked, with the context.
  helpAsked.clear();
  ASSERT_TRUE(platform::user::LoadScript("click 9\nanswer OK\n", &error)) << error;
  params.lpfnMsgBoxCallback = nullptr;
  EXPECT_EQ(MessageBoxIndirectW(&params), IDOK);
  ASSERT_EQ(helpAsked.size(), 1u);
  EXPECT_EQ(helpAsked[0].dwContextId, 2024u);
  // A wrong size is refused.
  params.cbSize = 0;
  EXPECT_EQ(MessageBoxIndirectW(&params), 0);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
  DestroyWindow(helpOwner);
}

// MB_USERICON shows the icon the record names: a standard icon by a null instance shows as the
// box with that standard icon's style does.
TEST(MessageBoxIndirect, AUserIconShowsTheIconTheRecordNames) {
  std::string error;
  std::string withUserIcon = ::testing::TempDir() + "message-box-user-icon.png";
  std::string withStyleIcon = ::testing::TempDir() + "message-box-style-icon.png";
  ASSERT_TRUE(platform::user::LoadScript("png \"" + withUserIcon + "\"\nanswer OK\npng \"" +
                                             withStyleIcon + "\"\nanswer OK\n",
                                         &error))
      << error;
  MSGBOXPARAMSW params{sizeof params};
  params.lpszText = u"Replace the toner cartridge?";
  params.lpszCaption = u"Toner";
  params.dwStyle = MB_OK | MB_USERICON;
  params.lpszIcon = IDI_QUESTION;
  EXPECT_EQ(MessageBoxIndirectW(&params), IDOK);
  params.dwStyle = MB_OK | MB_ICONQUESTION;
  params.lpszIcon = nullptr;
  EXPECT_EQ(MessageBoxIndirectW(&params), IDOK);
  platform::testing::PngImage user, standard;
  ASSERT_TRUE(platform::testing::ReadPng(withUserIcon, &user));
  ASSERT_TRUE(platform::testing::ReadPng(withStyleIcon, &standard));
  ASSERT_EQ(user.width, standard.width);
  ASSERT_EQ(user.height, standard.height);
  int differing = 0;
  for (int y = 0; y < user.height; ++y)
    for (int x = 0; x < user.width; ++x) differing += user.At(x, y) != standard.At(x, y);
  EXPECT_EQ(differing, 0);
  // The icon is there: the face colour does not fill the place left of the text.
  RECT iconPlace{0, GetSystemMetrics(SM_CYCAPTION), 60, user.height / 2};
  RECT ink = user.InkBox(iconPlace, GetSysColor(COLOR_BTNFACE));
  EXPECT_GT(ink.right, ink.left);
}

}  // namespace
