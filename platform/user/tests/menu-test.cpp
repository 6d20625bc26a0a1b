/*
 * Checks the user library's menus from three sides: loading them from resources, editing them in
 * memory, and running the menu loop of a real window with simulated mouse and keyboard input. The
 * first tests turn a menu into text and compare that with an expected outline. The later ones
 * share a fixture that owns a window with a menu bar and logs its messages. There a test loads
 * script steps, sends the input that starts the loop and pumps messages, and the loop takes its
 * further input from the steps. Then the test compares the logged messages and commands, and
 * checks that no popup window or highlight is left. A script must therefore end its loop itself,
 * or the loop is recorded as an unscripted answer.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include <platform/testing-png.h>
#include <platform/user.h>

#include "platform/user/tests/message-log.h"
#include "user/menu-private.h"
#include "user/tests/fixtures/user-fixture.h"

namespace {

// The flags say whether item is a position or a command id. The buffer starts zeroed, so a call
// that writes nothing gives an empty string, and a text longer than 63 characters is cut.
std::u16string ItemText(HMENU menu, UINT item, UINT flags) {
  WCHAR text[64] = {};
  GetMenuStringW(menu, item, text, 64, flags);
  return text;
}

// What the user sees of a menu, a line per item: text, id, flags; popups indented below theirs.
std::string Outline(HMENU menu, int depth = 0) {
  std::string outline;
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    UINT state = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
    std::string line(static_cast<size_t>(depth) * 2, ' ');
    // Each UTF-16 unit is narrowed to one char, which suits the ASCII texts these tests use.
    for (char16_t c : ItemText(menu, static_cast<UINT>(i), MF_BYPOSITION))
      line += static_cast<char>(c);
    if (state & MF_SEPARATOR) line += "----";
    // A popup item has no command id, so none is printed for it. A separator does get one, which
    // is why the expected text has "---- 0".
    if (!(state & MF_POPUP)) line += " " + std::to_string(GetMenuItemID(menu, i));
    if (state & MF_CHECKED) line += " checked";
    if (state & MF_GRAYED) line += " grayed";
    outline += line + "\n";
    // GetSubMenu gives null for an item without a popup, and that ends the recursion.
    if (HMENU popup = GetSubMenu(menu, i)) outline += Outline(popup, depth + 1);
  }
  return outline;
}

// Holds the fixture module for tests that read its menu resources. The module is also the instance
// under which the class menu test registers its window classes.
class MenuResources : public ::testing::Test {
 protected:
  void SetUp() override {
    // As a data file the module is mapped without running any of its code, which is enough to find
    // and load resources.
    module_ = LoadLibraryExW(u"UserFixture.DLL", nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module_, nullptr);
  }
  void TearDown() override { FreeLibrary(module_); }
  HMODULE module_ = nullptr;
};

// The ampersands and the tab before the shortcut are part of the stored text and stay in the
// outline. Only the label functions tested further down strip them.
const char kFixtureOutline[] =
    "&File\n"
    "  &Open...\tCtrl+O 210\n"
    "  &Print 211 checked\n"
    "  ---- 0\n"
    "  E&xit 212 grayed\n"
    "&View\n"
    "  &Big 213\n"
    "  &Small 214\n"
    "&About 215\n";

TEST_F(MenuResources, MenuAndMenuExResourcesGiveTheSameMenu) {
  for (int id : {IDM_FILE_MENU, IDM_FILE_MENUEX}) {
    HMENU menu = LoadMenuW(module_, MAKEINTRESOURCEW(id));
    ASSERT_NE(menu, nullptr) << id;
    // Taken before the menu is changed. For the plain form this is the outline compared below.
    std::string outline = Outline(menu);
    if (id == IDM_FILE_MENUEX) {
      // The extended form has radio check marks and the first one checked.
      EXPECT_EQ(GetMenuState(menu, IDM_BIG, MF_BYCOMMAND) & (MFT_RADIOCHECK | MF_CHECKED),
                UINT(MFT_RADIOCHECK | MF_CHECKED));
      // The check mark on Big would add " checked" to its line. With it removed, one expected text
      // serves both resource forms.
      CheckMenuItem(menu, IDM_BIG, MF_UNCHECKED);
      outline = Outline(menu);
    }
    EXPECT_EQ(outline, kFixtureOutline) << id;
    EXPECT_TRUE(DestroyMenu(menu));
    // The handle must be dead after DestroyMenu, not merely emptied.
    EXPECT_FALSE(IsMenu(menu));
  }
  // No menu resource has the id 999, so loading reports null instead of an empty menu.
  EXPECT_EQ(LoadMenuW(module_, MAKEINTRESOURCEW(999)), nullptr);
}

// Feeds the template reader each proper prefix of a valid template, from 0 bytes to one byte
// short. This works only while the last byte of the resource is needed: with padding at its end,
// the longest prefixes would still be complete templates.
TEST_F(MenuResources, ATemplateCutShortGivesNoMenu) {
  for (int id : {IDM_FILE_MENU, IDM_FILE_MENUEX}) {
    HRSRC resource = FindResourceW(module_, MAKEINTRESOURCEW(id), RT_MENU);
    ASSERT_NE(resource, nullptr);
    // The bytes belong to the loaded module, so they stay valid until TearDown and are not freed
    // here.
    auto data = static_cast<const BYTE*>(LockResource(LoadResource(module_, resource)));
    DWORD size = SizeofResource(module_, resource);
    // Reading the full size first shows that the template is good, so a null below can come only
    // from the missing bytes.
    HMENU whole = platform::user::ReadMenuTemplate(data, size);
    ASSERT_NE(whole, nullptr);
    DestroyMenu(whole);
    for (DWORD cut = 0; cut < size; ++cut)
      EXPECT_EQ(platform::user::ReadMenuTemplate(data, cut), nullptr) << id << " cut at " << cut;
  }
}

// Adds nothing of its own, so the menu and the frame the test sees come from creation and default
// handling alone.
LRESULT CALLBACK ClassMenuProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(window, message, wParam, lParam);
}

TEST_F(MenuResources, AClassMenuIsLoadedFromTheClassInstanceForWindowsGivenNoMenu) {
  // One item, while the class menu of the case it is used in has three, so the item count tells
  // which of the two the window took.
  HMENU own = CreateMenu();
  AppendMenuW(own, MF_STRING, 1, u"Own");
  struct Case {
    LPCWSTR className;
    LPCWSTR menuName;
    DWORD style;
    HMENU given;
    int items;  // of the window's menu bar; -1: none
  };
  // The fixture's bar has File, View and About, hence 3. A menu name that is not found leaves the
  // window without a bar but does not stop its creation. In the last case the menu passed to
  // CreateWindowExW wins over the class menu, giving 1 and not 3.
  const Case cases[] = {
      {u"VelmarNumberedMenuClass", MAKEINTRESOURCEW(IDM_FILE_MENU), WS_OVERLAPPEDWINDOW, nullptr,
       3},
      {u"VelmarNamedMenuClass", u"ClassMenu", WS_POPUP | WS_CAPTION, nullptr, 1},
      {u"VelmarMissingMenuClass", u"NoSuchMenu", WS_OVERLAPPEDWINDOW, nullptr, -1},
      {u"VelmarGivenMenuClass", MAKEINTRESOURCEW(IDM_FILE_MENU), WS_OVERLAPPEDWINDOW, own, 1},
  };
  for (const Case& c : cases) {
    WNDCLASSEXW description{};
    description.cbSize = sizeof description;
    description.lpfnWndProc = ClassMenuProcedure;
    description.hInstance = module_;
    description.lpszClassName = c.className;
    description.lpszMenuName = c.menuName;
    ASSERT_TRUE(RegisterClassExW(&description));
    SetLastError(0);
    HWND window = CreateWindowExW(0, c.className, u"", c.style, 0, 0, 300, 200, nullptr, c.given,
                                  module_, nullptr);
    ASSERT_NE(window, nullptr);
    HMENU bar = GetMenu(window);
    // The difference of the pointers is the index of the case, shown when the check fails.
    EXPECT_EQ(bar ? GetMenuItemCount(bar) : -1, c.items) << &c - cases;
    if (c.given) {
      EXPECT_EQ(bar, c.given);
    }
    // The bar takes its row of the frame.
    RECT client;
    GetClientRect(window, &client);
    // The client height expected without a bar: the window's 200 less the caption and the sizing
    // border at top and bottom. It holds only for frames with WS_THICKFRAME, so the WS_POPUP case
    // skips the check. The bar then takes one SM_CYMENU more, which assumes that its items fit in
    // a single row.
    int withoutMenu = 200 - GetSystemMetrics(SM_CYCAPTION) - 2 * GetSystemMetrics(SM_CYFRAME);
    if (c.style & WS_THICKFRAME) {
      EXPECT_EQ(client.bottom, withoutMenu - (bar ? GetSystemMetrics(SM_CYMENU) : 0)) << &c - cases;
    }
    EXPECT_TRUE(DestroyWindow(window));
    // This covers the menu passed in as well: the window owns it once created with it, so the test
    // never destroys it itself.
    if (bar) {
      EXPECT_FALSE(IsMenu(bar));  // destroyed with the window
    }
    // A class can be unregistered only when none of its windows exist, so this has to follow
    // DestroyWindow.
    EXPECT_TRUE(UnregisterClassW(c.className, module_));
  }
  // A child's menu argument is its id: no class menu.
  WNDCLASSEXW description{};
  description.cbSize = sizeof description;
  description.lpfnWndProc = ClassMenuProcedure;
  description.hInstance = module_;
  description.lpszClassName = u"VelmarChildMenuClass";
  description.lpszMenuName = MAKEINTRESOURCEW(IDM_FILE_MENU);
  ASSERT_TRUE(RegisterClassExW(&description));
  HWND parent = CreateWindowExW(0, u"VelmarChildMenuClass", u"", WS_POPUP, 0, 0, 100, 100, nullptr,
                                nullptr, module_, nullptr);
  // The child uses the same class, whose menu name is valid. Were the class menu loaded for it
  // too, its handle would stand where the id is read below, and the id would not be 0.
  HWND child = CreateWindowExW(0, u"VelmarChildMenuClass", u"", WS_CHILD, 0, 0, 10, 10, parent,
                               nullptr, module_, nullptr);
  EXPECT_EQ(GetWindowLongPtrW(child, GWLP_ID), 0);
  // Destroying the parent destroys the child too, which leaves the class free to be unregistered.
  DestroyWindow(parent);
  UnregisterClassW(u"VelmarChildMenuClass", module_);
}

TEST(Menus, ItemsByCommandReachIntoPopupsAndByPositionStayInTheMenu) {
  HMENU bar = CreateMenu();
  HMENU popup = CreatePopupMenu();
  ASSERT_TRUE(AppendMenuW(popup, MF_STRING, 301, u"&One"));
  ASSERT_TRUE(AppendMenuW(popup, MF_STRING | MF_GRAYED, 303, u"&Three"));
  // By command, the new item goes in front of the item with that id: Two lands before 303, between
  // One and Three.
  ASSERT_TRUE(InsertMenuW(popup, 303, MF_BYCOMMAND | MF_STRING, 302, u"&Two"));
  ASSERT_TRUE(AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), u"&Options"));
  // Inserting at position 0 moves Options to position 1, the position the later checks use for it.
  ASSERT_TRUE(InsertMenuW(bar, 0, MF_BYPOSITION | MF_STRING, 300, u"&Go"));
  EXPECT_EQ(Outline(bar), "&Go 300\n&Options\n  &One 301\n  &Two 302\n  &Three 303 grayed\n");

  // The result is the state before the call, so the first call reports unchecked and the second
  // checked. The item lies in the popup though the bar is passed. An id found nowhere gives -1.
  EXPECT_EQ(CheckMenuItem(bar, 302, MF_BYCOMMAND | MF_CHECKED), DWORD(MF_UNCHECKED));
  EXPECT_EQ(CheckMenuItem(bar, 302, MF_BYCOMMAND | MF_UNCHECKED), DWORD(MF_CHECKED));
  EXPECT_EQ(CheckMenuItem(bar, 999, MF_BYCOMMAND | MF_CHECKED), DWORD(-1));
  // This too returns the earlier state: the item was appended grayed.
  EXPECT_EQ(EnableMenuItem(bar, 303, MF_BYCOMMAND | MF_ENABLED), BOOL(MF_GRAYED));
  EXPECT_EQ(GetMenuState(bar, 303, MF_BYCOMMAND), UINT(MF_ENABLED));
  // For a popup the low byte holds the flags and the high byte the number of items in it. Options
  // has three, so the value is 0x300 | 0x10 = 0x310.
  EXPECT_EQ(GetMenuState(bar, 1, MF_BYPOSITION), UINT(MF_POPUP | (3 << 8)));
  EXPECT_EQ(GetMenuState(bar, 5, MF_BYPOSITION), UINT(-1));
  EXPECT_EQ(GetMenuItemID(bar, 1), UINT(-1));  // a popup has no command
  EXPECT_EQ(ItemText(bar, 301, MF_BYCOMMAND), u"&One");

  // Room for two characters and the terminator: "&One" is cut to "&O", and the returned 2 counts
  // the characters copied. With a null buffer the call gives the full length, 4.
  WCHAR shortBuffer[3];
  EXPECT_EQ(GetMenuStringW(bar, 301, shortBuffer, 3, MF_BYCOMMAND), 2);
  EXPECT_EQ(std::u16string(shortBuffer), u"&O");
  EXPECT_EQ(GetMenuStringW(bar, 301, nullptr, 0, MF_BYCOMMAND), 4);

  // The second call fails because the first already took the item out of the popup.
  EXPECT_TRUE(DeleteMenu(bar, 302, MF_BYCOMMAND));
  EXPECT_FALSE(DeleteMenu(bar, 302, MF_BYCOMMAND));
  // RemoveMenu only detaches the popup. Until it is appended again below, it belongs to no menu
  // and would not be destroyed with the bar.
  EXPECT_TRUE(RemoveMenu(bar, 1, MF_BYPOSITION));
  EXPECT_TRUE(IsMenu(popup));  // removed, not destroyed
  EXPECT_EQ(Outline(bar), "&Go 300\n");
  ASSERT_TRUE(AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), u"&Options"));
  EXPECT_TRUE(DestroyMenu(bar));
  EXPECT_FALSE(IsMenu(popup));  // destroyed with the menu that held it
  // The bar's handle is dead by now. The next line passes a live menu, but 12345 is no menu
  // handle, so that append must fail as well.
  EXPECT_FALSE(AppendMenuW(bar, MF_STRING, 1, u"x"));
  EXPECT_FALSE(AppendMenuW(CreateMenu(), MF_POPUP, 12345, u"no such popup"));
}

TEST(Menus, LabelsAndMnemonicsReadAsTheUserSeesThem) {
  using platform::user::MenuItemLabel;
  using platform::user::MenuItemMnemonic;
  // The label ends at the tab, a single ampersand is dropped and a doubled one stands for a
  // literal ampersand.
  EXPECT_EQ(MenuItemLabel(u"&Open...\tCtrl+O"), u"Open...");
  EXPECT_EQ(MenuItemLabel(u"Fish && &Chips"), u"Fish & Chips");
  // The doubled ampersand is skipped, and the letter comes back in upper case whatever its case in
  // the text. The result is 0 if no single ampersand has a character after it before the tab.
  EXPECT_EQ(MenuItemMnemonic(u"Fish && &chips"), u'C');
  EXPECT_EQ(MenuItemMnemonic(u"No mnemonic\t&X"), 0);
  EXPECT_EQ(MenuItemMnemonic(u"Trailing &"), 0);
}

using platform::testing::PngImage;
using platform::testing::ReadPng;
using user_test::MessageLog;
using user_test::Pump;

// A frame with the fixture's menu bar (File: Open, Print checked, a separator, Exit grayed;
// View: Big, Small; About), whose menu messages are logged.
class MenuBarWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    module_ = LoadLibraryExW(u"UserFixture.DLL", nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module_, nullptr);
    bar_ = LoadMenuW(module_, MAKEINTRESOURCEW(IDM_FILE_MENU));
    ASSERT_NE(bar_, nullptr);
    // The popups are taken by position, File at 0 and View at 1. A test that makes menus of its
    // own adds them here, so that the log can name them.
    names_ = {{bar_, "bar"}, {GetSubMenu(bar_, 0), "file"}, {GetSubMenu(bar_, 1), "view"}};
    // The window gets the bar as its menu and destroys it when it goes, so TearDown has no
    // DestroyMenu.
    window_ = log_.Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, 0, 0, 300, 200,
                          reinterpret_cast<UINT_PTR>(bar_));
    ASSERT_NE(window_, nullptr);
    SetForegroundWindow(window_);
    // Creating and activating the window brings messages of its own. They are delivered and then
    // cleared, so that a test's log begins with its own input.
    Pump();
    platform::user::ClearScriptRecords();
    log_.Clear();
  }
  // The script is not held by the fixture, so steps left over by a failed test are dropped before
  // the next one. DestroyWindow merely fails when the test has already destroyed the window.
  void TearDown() override {
    platform::user::ClearScript();
    DestroyWindow(window_);
    FreeLibrary(module_);
  }

  // Call it before the messages are pumped, since the menu loop takes its steps while it runs. The
  // ASSERT leaves only this helper: the calling test is marked as failed but goes on.
  void Script(const char* text) {
    std::string error;
    ASSERT_TRUE(platform::user::LoadScript(text, &error)) << error;
  }

  // A menu missing from names_ reads "?", and a zero handle, as in the WM_MENUSELECT that closes a
  // menu, reads "null".
  std::string Name(LPARAM menu) {
    auto found = names_.find(reinterpret_cast<HMENU>(menu));
    return found != names_.end() ? found->second : menu ? "?" : "null";
  }

  // The menu messages the frame received, a line each with what they say.
  std::vector<std::string> MenuMessages() {
    std::vector<std::string> lines;
    for (const auto& entry : log_.Entries()) {
      if (entry.window != window_) continue;
      switch (entry.message) {
        // The system uses the low four bits of a WM_SYSCOMMAND value itself, so they are masked
        // off: 0xF095 becomes 0xF090, which is SC_MOUSEMENU.
        case WM_SYSCOMMAND:
          lines.push_back("syscommand " + std::to_string(entry.wParam & 0xFFF0));
          break;
        case WM_ENTERMENULOOP:
          lines.push_back("entermenuloop " + std::to_string(entry.wParam));
          break;
        case WM_EXITMENULOOP:
          lines.push_back("exitmenuloop " + std::to_string(entry.wParam));
          break;
        case WM_INITMENU:
          lines.push_back("initmenu " + Name(LPARAM(entry.wParam)));
          break;
        // The low word of lParam is the position of the item that opens the popup, within the menu
        // that holds it.
        case WM_INITMENUPOPUP:
          lines.push_back("initmenupopup " + Name(LPARAM(entry.wParam)) + " " +
                          std::to_string(LOWORD(entry.lParam)));
          break;
        case WM_UNINITMENUPOPUP:
          lines.push_back("uninitmenupopup " + Name(LPARAM(entry.wParam)));
          break;
        // The low word is a command id for a plain item but a position for an item with a popup.
        // So "menuselect 0 hilite popup mouse bar" is the bar's first item, while "menuselect 210
        // hilite file" is Open.
        case WM_MENUSELECT: {
          UINT flags = HIWORD(entry.wParam);
          std::string line = "menuselect " + std::to_string(LOWORD(entry.wParam));
          // 0xFFFF has all the flag bits set. Tested after the single flags, a closing message
          // would read as highlighted, popup, checked and mouse at once.
          if (flags == 0xFFFF) {
            line += " closed";
          } else {
            if (flags & MF_HILITE) line += " hilite";
            if (flags & MF_POPUP) line += " popup";
            if (flags & MF_CHECKED) line += " checked";
            if (flags & MF_MOUSESELECT) line += " mouse";
          }
          lines.push_back(line + " " + Name(entry.lParam));
          break;
        }
        case WM_COMMAND:
          lines.push_back("command " + std::to_string(LOWORD(entry.wParam)));
          break;
      }
    }
    return lines;
  }

  std::vector<UINT> Commands() {
    std::vector<UINT> commands;
    for (const auto& entry : log_.Of(WM_COMMAND)) commands.push_back(LOWORD(entry.wParam));
    return commands;
  }

  // The middle of a menu bar item, on the screen.
  POINT BarItemMiddle(int item) {
    // The item rectangles count from the window's top left corner, not from the client area, so
    // the window's place is added to get a screen point. An item index out of range throws.
    RECT place = platform::user::MenuBarItemRects(window_).at(static_cast<size_t>(item));
    RECT frame;
    GetWindowRect(window_, &frame);
    return POINT{frame.left + (place.left + place.right) / 2,
                 frame.top + (place.top + place.bottom) / 2};
  }

  // "#32768" is the system's window class for menus, so an empty result means that no popup is
  // open.
  static std::vector<HWND> PopupWindows() {
    platform::user::WindowQuery query;
    query.className = u"#32768";
    return platform::user::FindWindows(query);
  }

  MessageLog log_;
  HMODULE module_ = nullptr;
  HMENU bar_ = nullptr;
  HWND window_ = nullptr;
  std::map<HMENU, std::string> names_;
};

TEST_F(MenuBarWindow, AClickOnTheBarOpensThePopupAndTellsTheWindowInOrder) {
  Script("key DOWN\nkey ENTER\n");
  POINT file = BarItemMiddle(0);
  platform::user::MoveMouse(file);
  platform::user::MouseButtonDown(VK_LBUTTON);
  platform::user::MouseButtonUp(VK_LBUTTON);
  Pump();
  // The command comes last, after the loop has ended, so a handler for it runs with no menu open.
  // The popup's first selection is Open because of the DOWN step.
  EXPECT_EQ(MenuMessages(), (std::vector<std::string>{
                                "syscommand " + std::to_string(SC_MOUSEMENU),
                                "entermenuloop 0",
                                "initmenu bar",
                                "menuselect 0 hilite popup mouse bar",
                                "initmenupopup file 0",
                                "menuselect 210 hilite file",
                                "menuselect 0 closed null",
                                "uninitmenupopup file",
                                "exitmenuloop 0",
                                "command 210",
                            }));
  // An entry here would mean that the steps ran out before the loop ended.
  EXPECT_TRUE(platform::user::UnscriptedAnswers().empty());
  EXPECT_TRUE(PopupWindows().empty());
  // Nothing stays highlighted.
  EXPECT_EQ(GetMenuState(bar_, 0, MF_BYPOSITION) & MF_HILITE, 0u);
  EXPECT_EQ(GetMenuState(bar_, IDM_OPEN, MF_BYCOMMAND) & MF_HILITE, 0u);

  // A click on an item of the open popup chooses it; a click beside it closes the menu.
  log_.Clear();
  // This is the click beside the popup. It must end the loop by itself, with neither a command nor
  // an unscripted answer.
  Script("click 5 5\n");
  platform::user::MoveMouse(BarItemMiddle(1));
  platform::user::MouseButtonDown(VK_LBUTTON);
  platform::user::MouseButtonUp(VK_LBUTTON);
  Pump();
  EXPECT_TRUE(Commands().empty());
  EXPECT_TRUE(PopupWindows().empty());
  EXPECT_TRUE(platform::user::UnscriptedAnswers().empty());
}

TEST_F(MenuBarWindow, APopupItemIsChosenByAClickOnItsWindow) {
  HMENU view = GetSubMenu(bar_, 1);
  platform::user::MoveMouse(BarItemMiddle(1));
  platform::user::MouseButtonDown(VK_LBUTTON);
  // The popup opens on the press; the test clicks its second item from a timer's tick.
  SetTimer(window_, 9, 10, nullptr);
  // The click has to come while the popup window exists, which is only inside the loop, so a timer
  // message delivered there makes it. The captured locals outlive it, since the loop runs within
  // this test.
  log_.Answer(WM_TIMER, [&](HWND window, WPARAM, LPARAM) -> LRESULT {
    // One tick is enough. A timer left running would click a second time.
    KillTimer(window, 9);
    std::vector<HWND> popups = PopupWindows();
    EXPECT_EQ(popups.size(), 1u);
    // An ASSERT cannot be used in a function that returns a value, so an empty list is checked by
    // hand before popups[0] is read.
    if (popups.empty()) return 0;
    RECT place = platform::user::PopupItemRects(view).at(1);
    POINT small{(place.left + place.right) / 2, (place.top + place.bottom) / 2};
    ClientToScreen(popups[0], &small);
    platform::user::MoveMouse(small);
    platform::user::MouseButtonDown(VK_LBUTTON);
    platform::user::MouseButtonUp(VK_LBUTTON);
    return 0;
  });
  // The wait keeps the loop running until the timer ticks. The release that follows is still over
  // the bar item and must leave the popup open.
  Script("wait 10\n");
  platform::user::MouseButtonUp(VK_LBUTTON);
  Pump();
  EXPECT_EQ(Commands(), std::vector<UINT>{IDM_SMALL});
  EXPECT_TRUE(platform::user::UnscriptedAnswers().empty());
  EXPECT_TRUE(PopupWindows().empty());
}

TEST_F(MenuBarWindow, KeyboardMenuModeFollowsTheKeys) {
  struct Case {
    UINT start;  // the key pressed and released alone
    const char* script;
    UINT command;  // 0: the loop ends without one
  };
  // From the bar, DOWN or ENTER opens the popup with its first item selected. The case with two
  // LEFT steps shows when none opens: DOWN opens File, LEFT wraps to About, which has no popup,
  // and LEFT moves to View without opening it. DOWN then opens View at Big and ENTER chooses it.
  // Had the second LEFT opened View, DOWN would have reached Small.
  const Case cases[] = {
      {VK_MENU, "key RIGHT\nkey DOWN\nkey ENTER\n", IDM_BIG},
      {VK_MENU, "key DOWN\nkey DOWN\nkey ENTER\n", IDM_PRINT},    // Open first, then Print
      {VK_MENU, "key ENTER\nkey UP\nkey ENTER\n", IDM_PRINT},     // up past Exit (grayed)
      {VK_MENU, "key RIGHT\nkey RIGHT\nkey ENTER\n", IDM_ABOUT},  // a command on the bar
      {VK_MENU, "key LEFT\nkey ENTER\n", IDM_ABOUT},              // Left wraps
      // Right in a popup item without a popup opens the next bar item's popup.
      {VK_MENU, "key DOWN\nkey RIGHT\nkey DOWN\nkey ENTER\n", IDM_SMALL},
      // Left from the first popup onto a command of the bar selects it, opening nothing.
      {VK_MENU, "key DOWN\nkey LEFT\nkey LEFT\nkey DOWN\nkey ENTER\n", IDM_BIG},
      {VK_MENU, "key v\nkey s\n", IDM_SMALL},  // mnemonics on the bar, then in the popup
      // Escape closes the popup back to the bar, Enter on a bar item opens its popup.
      {VK_MENU, "key DOWN\nkey ESCAPE\nkey RIGHT\nkey ENTER\nkey ENTER\n", IDM_BIG},
      {VK_MENU, "menu 214\n", IDM_SMALL},  // a script step in the loop
      {VK_MENU, "key ESCAPE\n", 0},
      {VK_MENU, "key DOWN\nkey ESCAPE\nkey ESCAPE\n", 0},
      {VK_MENU, "key DOWN\nkey x\nkey ESCAPE\nkey ESCAPE\n", 0},  // Exit is grayed: a beep
      {VK_MENU, "key F10\n", 0},                                  // F10 leaves again
      {VK_F10, "key RIGHT\nkey RIGHT\nkey ENTER\n", IDM_ABOUT},
      {VK_F10, "key DOWN\nkey ENTER\n", IDM_OPEN},
  };
  // The cases share one window, so each must leave menu mode completely or it would spoil the
  // next.
  for (const Case& c : cases) {
    log_.Clear();
    Script(c.script);
    platform::user::KeyDown(c.start);
    platform::user::KeyUp(c.start);
    Pump();
    EXPECT_EQ(Commands(), c.command ? std::vector<UINT>{c.command} : std::vector<UINT>{})
        << c.script;
    // Steps left over mean that the loop ended too early. The line after this catches the
    // opposite, a loop that outlasted its steps.
    EXPECT_EQ(platform::user::PendingScriptSteps(), 0u) << c.script;
    EXPECT_TRUE(platform::user::UnscriptedAnswers().empty()) << c.script;
    EXPECT_TRUE(PopupWindows().empty()) << c.script;
    for (int item = 0; item < GetMenuItemCount(bar_); ++item)
      EXPECT_EQ(GetMenuState(bar_, static_cast<UINT>(item), MF_BYPOSITION) & MF_HILITE, 0u)
          << c.script;
    auto lines = MenuMessages();
    // Guards the indexing below. Only the first three lines are the same in all the cases, so only
    // they are compared.
    ASSERT_GE(lines.size(), 3u) << c.script;
    EXPECT_EQ(lines[0], "syscommand " + std::to_string(SC_KEYMENU)) << c.script;
    EXPECT_EQ(lines[1], "entermenuloop 0") << c.script;
    EXPECT_EQ(lines[2], "initmenu bar") << c.script;
  }
}

TEST_F(MenuBarWindow, ALoopLeftIdleEndsAsEscapeAndOneWhoseWindowGoesEnds) {
  // Escape first closes the open popup back to the bar, then the bar is left.
  Script("key DOWN\n");
  platform::user::KeyDown(VK_MENU);
  platform::user::KeyUp(VK_MENU);
  Pump();
  EXPECT_TRUE(Commands().empty());
  // Leaving takes two levels, the popup and then the bar, but counts as one answer.
  ASSERT_EQ(platform::user::UnscriptedAnswers().size(), 1u);
  EXPECT_EQ(platform::user::UnscriptedAnswers()[0].kind, u"menu");
  EXPECT_TRUE(PopupWindows().empty());
  // A window destroyed while its menu is open takes the loop with it.
  SetTimer(window_, 2, 10, nullptr);
  // The tick arrives during the wait step, when DOWN has already opened the popup, so the window
  // goes while its loop is still running.
  log_.Answer(WM_TIMER, [](HWND window, WPARAM, LPARAM) -> LRESULT {
    DestroyWindow(window);
    return 0;
  });
  Script("key DOWN\nwait 10\n");
  platform::user::KeyDown(VK_F10);
  platform::user::KeyUp(VK_F10);
  Pump();
  EXPECT_FALSE(IsWindow(window_));
  EXPECT_TRUE(PopupWindows().empty());
  // Still the one answer from the first part: a loop that ends with its window does not count as
  // left idle.
  EXPECT_EQ(platform::user::UnscriptedAnswers().size(), 1u);
}

TEST_F(MenuBarWindow, ATrackedPopupOpensAtThePointAsItsFlagsAlignIt) {
  HMENU popup = CreatePopupMenu();
  AppendMenuW(popup, MF_STRING, 31, u"&First");
  AppendMenuW(popup, MF_STRING | MF_CHECKED, 32, u"&Second");
  names_[popup] = "popup";
  RECT placed{};
  // The popup's window is gone when TrackPopupMenu returns, so its place is read during a
  // selection. It is stored only while exactly one popup is open, and therefore keeps its last
  // value afterwards.
  log_.Answer(WM_MENUSELECT, [&](HWND, WPARAM, LPARAM) -> LRESULT {
    std::vector<HWND> popups = PopupWindows();
    if (popups.size() == 1) GetWindowRect(popups[0], &placed);
    return 0;
  });
  SIZE size = platform::user::PopupMenuSize(popup);
  struct Case {
    UINT flags;
    POINT at;
    POINT corner;  // where the popup's top left corner lies
  };
  // Take a popup 80 wide and 50 high. Right and bottom alignment at 300, 400 puts its corner at
  // 220, 350, and centring puts it at 260, 375. The last point would push it past the 1024 by 768
  // desktop, so it is moved back until its edges touch: 944, 718.
  const Case cases[] = {
      {0, {100, 120}, {100, 120}},
      {TPM_RIGHTALIGN | TPM_BOTTOMALIGN, {300, 400}, {300 - size.cx, 400 - size.cy}},
      {TPM_CENTERALIGN | TPM_VCENTERALIGN, {300, 400}, {300 - size.cx / 2, 400 - size.cy / 2}},
      // Kept on the desktop.
      {0, {1020, 760}, {1024 - size.cx, 768 - size.cy}},
  };
  for (const Case& c : cases) {
    // Cleared for each case, so the message list compared after the loop is that of the last case
    // alone.
    log_.Clear();
    // Unlike a popup opened from the bar by key, a tracked one starts with nothing selected: the
    // first DOWN selects 31, the second 32.
    Script("key DOWN\nkey DOWN\nkey ENTER\n");
    EXPECT_EQ(TrackPopupMenu(popup, c.flags | TPM_RETURNCMD, c.at.x, c.at.y, 0, window_, nullptr),
              32);
    EXPECT_EQ(placed.left, c.corner.x) << c.flags;
    EXPECT_EQ(placed.top, c.corner.y) << c.flags;
    EXPECT_EQ(placed.right - placed.left, size.cx);
  }
  // The 1 on the loop messages marks a tracked popup, where the bar gives 0. There is no command
  // line because TPM_RETURNCMD hands the id back as the result.
  EXPECT_EQ(MenuMessages(), (std::vector<std::string>{
                                "entermenuloop 1",
                                "initmenupopup popup 0",
                                "menuselect 31 hilite popup",
                                "menuselect 32 hilite checked popup",
                                "menuselect 0 closed null",
                                "uninitmenupopup popup",
                                "exitmenuloop 1",
                            }));
  // TPM_NONOTIFY tells the window nothing; the command is posted without TPM_RETURNCMD.
  log_.Clear();
  Script("key DOWN\nkey ENTER\n");
  EXPECT_TRUE(TrackPopupMenu(popup, TPM_NONOTIFY, 0, 0, 0, window_, nullptr));
  // The command was posted, so it reaches the log only when messages are pumped.
  Pump();
  EXPECT_EQ(MenuMessages(), std::vector<std::string>{"command 31"});
  EXPECT_TRUE(platform::user::UnscriptedAnswers().empty());
  // This menu was never attached to the window or the bar, so the test has to destroy it.
  DestroyMenu(popup);
}

TEST_F(MenuBarWindow, ASubmenuOpensRightOfItsItemAndClosesWithLeft) {
  HMENU popup = CreatePopupMenu();
  HMENU more = CreatePopupMenu();
  AppendMenuW(more, MF_STRING, 41, u"&Inner");
  AppendMenuW(more, MF_STRING, 42, u"In&most");
  AppendMenuW(popup, MF_STRING, 40, u"&Plain");
  AppendMenuW(popup, MF_POPUP, reinterpret_cast<UINT_PTR>(more), u"&More");
  names_[popup] = "popup";
  names_[more] = "more";
  std::vector<RECT> places;  // of the popup windows open when the submenu's items are selected
  // Item 42 is selected only once, when both popups are open, so exactly two rectangles are
  // collected.
  log_.Answer(WM_MENUSELECT, [&](HWND, WPARAM wParam, LPARAM) -> LRESULT {
    if (LOWORD(wParam) != 42) return 0;
    for (HWND window : PopupWindows()) {
      RECT r;
      GetWindowRect(window, &r);
      places.push_back(r);
    }
    return 0;
  });
  // The two DOWN steps select Plain and then More, RIGHT opens the submenu at Inner, and LEFT
  // closes it again. RIGHT opens it afresh, DOWN goes on to Innermost and ENTER chooses it.
  Script("key DOWN\nkey DOWN\nkey RIGHT\nkey LEFT\nkey RIGHT\nkey DOWN\nkey ENTER\n");
  EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD, 50, 60, 0, window_, nullptr), 42);
  // Where "popup" stands twice, the first is the item's flag and the second the menu's name. More
  // is reported by its position 1, having no command id. Going back with LEFT brings no new
  // selection message.
  EXPECT_EQ(MenuMessages(), (std::vector<std::string>{
                                "entermenuloop 1",
                                "initmenupopup popup 0",
                                "menuselect 40 hilite popup",
                                "menuselect 1 hilite popup popup",
                                "initmenupopup more 1",
                                "menuselect 41 hilite more",
                                "uninitmenupopup more",
                                "initmenupopup more 1",
                                "menuselect 41 hilite more",
                                "menuselect 42 hilite more",
                                "menuselect 0 closed null",
                                "uninitmenupopup more",
                                "uninitmenupopup popup",
                                "exitmenuloop 1",
                            }));
  // Both popups show, the submenu's left edge at the right end of its item.
  ASSERT_EQ(places.size(), 2u);
  RECT item = platform::user::PopupItemRects(popup).at(1);
  // The order in which the windows are found is not relied on: the outer popup is the one whose
  // left edge is at 50, the x it was tracked at.
  RECT outer = places[0].left == 50 ? places[0] : places[1];
  RECT inner = places[0].left == 50 ? places[1] : places[0];
  EXPECT_EQ(outer.top, 60);
  EXPECT_EQ(inner.left, outer.left + item.right);
  EXPECT_EQ(inner.top, outer.top + item.top);
  EXPECT_TRUE(PopupWindows().empty());
  // Destroys the submenu too, since it is attached to this menu.
  DestroyMenu(popup);
}

TEST_F(MenuBarWindow, AnOpenPopupIsAWindowThatTheDesktopPictureShows) {
  std::string path = ::testing::TempDir() + "menu-popup.png";
  HWND shown = nullptr;
  RECT popupPlace{};
  SetTimer(window_, 1, 10, nullptr);
  // The picture must be taken while the popup is open, so the handler runs on a timer tick during
  // the wait step. It also keeps the window handle and place, which cannot be asked for once the
  // loop has ended.
  log_.Answer(WM_TIMER, [&](HWND window, WPARAM, LPARAM) -> LRESULT {
    KillTimer(window, 1);
    std::vector<HWND> popups = PopupWindows();
    EXPECT_EQ(popups.size(), 1u);
    if (!popups.empty()) {
      shown = popups[0];
      GetWindowRect(shown, &popupPlace);
    }
    EXPECT_TRUE(platform::user::SaveDesktopPng(path));
    return 0;
  });
  // Alt+F opens File with Open highlighted; Down moves to Print, a picture is taken.
  Script("key DOWN\nwait 10\nkey ESCAPE\nkey ESCAPE\n");
  // F goes down while Alt is held, so the mnemonic opens File directly. Of the two ESCAPE steps,
  // the first closes the popup and the second leaves the bar.
  platform::user::KeyDown(VK_MENU);
  platform::user::KeyDown('F');
  platform::user::KeyUp('F');
  platform::user::KeyUp(VK_MENU);
  Pump();
  // Without a popup its rectangle would stay empty and the pixel checks below would mean nothing.
  ASSERT_NE(shown, nullptr);
  EXPECT_FALSE(IsWindow(shown));  // gone with the loop
  EXPECT_TRUE(platform::user::UnscriptedAnswers().empty());

  PngImage image;
  ASSERT_TRUE(ReadPng(path, &image));
  HMENU file = GetSubMenu(bar_, 0);
  // The rectangles come from the menu itself, so they can still be read after the popup has
  // closed.
  std::vector<RECT> items = platform::user::PopupItemRects(file);
  ASSERT_EQ(items.size(), 4u);
  // Moves a rectangle from popup coordinates to those of the desktop picture. It works on a copy,
  // so items stays unchanged.
  auto onScreen = [&](RECT r) {
    OffsetRect(&r, popupPlace.left, popupPlace.top);
    return r;
  };
  auto area = [](const RECT& r) { return (r.right - r.left) * (r.bottom - r.top); };
  // The popup lies below the bar's File item, its frame raised.
  RECT fileItem = platform::user::MenuBarItemRects(window_).at(0);
  // Compared without an offset because the window stands at the desktop's origin.
  EXPECT_EQ(popupPlace.left, fileItem.left);
  EXPECT_EQ(popupPlace.top, fileItem.bottom);
  EXPECT_EQ(image.At(popupPlace.left, popupPlace.top + 10), GetSysColor(COLOR_3DLIGHT));
  // The right edge of a rectangle lies just outside it, so the last column of the popup is right -
  // 1.
  EXPECT_EQ(image.At(popupPlace.right - 1, popupPlace.top + 10), GetSysColor(COLOR_3DDKSHADOW));
  // Print is highlighted, its check mark in the highlighted text colour.
  RECT print = onScreen(items[1]);
  // The colour counts are lower bounds, not exact numbers, so small differences in how the glyphs
  // are drawn do not matter.
  EXPECT_GT(image.Count(print, GetSysColor(COLOR_HIGHLIGHT)), area(print) * 2 / 3);
  // The first 18 pixels hold the check mark and the text starts after them. Counting the two parts
  // apart keeps the text from passing for a mark.
  RECT check{print.left, print.top, print.left + 18, print.bottom};
  EXPECT_GT(image.Count(check, GetSysColor(COLOR_HIGHLIGHTTEXT)), 5);
  RECT printText{print.left + 18, print.top, print.right, print.bottom};
  EXPECT_GT(image.Count(printText, GetSysColor(COLOR_HIGHLIGHTTEXT)), 20);
  // Open is not, its text and shortcut in the menu text colour on the menu colour.
  RECT open = onScreen(items[0]);
  EXPECT_GT(image.Count(open, GetSysColor(COLOR_MENU)), area(open) / 2);
  // A strip 32 pixels wide, from 50 to 18 before the right edge, where the shortcut is drawn.
  RECT shortcut{open.right - 50, open.top, open.right - 18, open.bottom};
  EXPECT_GT(image.Count(shortcut, GetSysColor(COLOR_MENUTEXT)), 10);
  // The separator is an etched line; Exit is grayed: embossed, shadow over highlight.
  RECT separator = onScreen(items[2]);
  EXPECT_GT(image.Count(separator, GetSysColor(COLOR_3DSHADOW)),
            (separator.right - separator.left) / 2);
  RECT exit = onScreen(items[3]);
  EXPECT_GT(image.Count(exit, GetSysColor(COLOR_3DSHADOW)), 10);
  EXPECT_GT(image.Count(exit, GetSysColor(COLOR_3DHILIGHT)), 10);
  // Not a single pixel in the normal text colour: a grayed item is drawn with the two emboss
  // colours instead.
  EXPECT_EQ(image.Count(exit, GetSysColor(COLOR_MENUTEXT)), 0);
  // The bar's File item is highlighted while its popup is open; View is not.
  RECT frame;
  GetWindowRect(window_, &frame);
  // Bar rectangles count from the window's corner, so they are shifted to its place in the desktop
  // picture.
  RECT barFile = fileItem;
  OffsetRect(&barFile, frame.left, frame.top);
  EXPECT_GT(image.Count(barFile, GetSysColor(COLOR_HIGHLIGHT)), area(barFile) / 2);
  RECT barView = platform::user::MenuBarItemRects(window_).at(1);
  OffsetRect(&barView, frame.left, frame.top);
  EXPECT_EQ(image.Count(barView, GetSysColor(COLOR_HIGHLIGHT)), 0);
  EXPECT_GT(image.Count(barView, GetSysColor(COLOR_MENUTEXT)), 10);

  // Afterwards the bar shows no highlight.
  std::string after = ::testing::TempDir() + "menu-bar.png";
  // This picture is of the window alone, so fileItem is used without any shift.
  ASSERT_TRUE(platform::user::SavePng(window_, after));
  ASSERT_TRUE(ReadPng(after, &image));
  EXPECT_EQ(image.Count(fileItem, GetSysColor(COLOR_HIGHLIGHT)), 0);
  EXPECT_GT(image.Count(fileItem, GetSysColor(COLOR_MENUTEXT)), 10);
}

TEST_F(MenuBarWindow, TheBarShowsGrayedItemsEmbossedAndCheckedItemsWithTheirMark) {
  HMENU bar = CreateMenu();
  AppendMenuW(bar, MF_STRING, 51, u"&Plain");
  AppendMenuW(bar, MF_STRING | MF_GRAYED, 52, u"&Grayed");
  AppendMenuW(bar, MF_STRING | MF_CHECKED, 53, u"&Checked");
  // The window now holds the new bar, and bar_ belongs to nobody until it is put back at the end.
  ASSERT_TRUE(SetMenu(window_, bar));
  std::string path = ::testing::TempDir() + "menu-bar-states.png";
  ASSERT_TRUE(platform::user::SavePng(window_, path));
  PngImage image;
  ASSERT_TRUE(ReadPng(path, &image));
  std::vector<RECT> items = platform::user::MenuBarItemRects(window_);
  ASSERT_EQ(items.size(), 3u);
  EXPECT_GT(image.Count(items[0], GetSysColor(COLOR_MENUTEXT)), 10);
  EXPECT_GT(image.Count(items[1], GetSysColor(COLOR_3DSHADOW)), 10);
  EXPECT_GT(image.Count(items[1], GetSysColor(COLOR_3DHILIGHT)), 10);
  EXPECT_EQ(image.Count(items[1], GetSysColor(COLOR_MENUTEXT)), 0);
  // The check mark stands in the item's left part, before the text.
  int mark = GetSystemMetrics(SM_CXMENUCHECK);
  RECT markPlace{items[2].left, items[2].top, items[2].left + 3 + mark, items[2].bottom};
  EXPECT_GT(image.Count(markPlace, GetSysColor(COLOR_MENUTEXT)), 5);
  // The first bar goes back so that it is destroyed with the window in TearDown. Only then is the
  // other bar free for the test to destroy.
  SetMenu(window_, bar_);
  DestroyMenu(bar);
}

}  // namespace
