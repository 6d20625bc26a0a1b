#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "user/tests/fixtures/user-fixture.h"
#include "user/menu-private.h"

namespace {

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
    for (char16_t c : ItemText(menu, static_cast<UINT>(i), MF_BYPOSITION))
      line += static_cast<char>(c);
    if (state & MF_SEPARATOR) line += "----";
    if (!(state & MF_POPUP)) line += " " + std::to_string(GetMenuItemID(menu, i));
    if (state & MF_CHECKED) line += " checked";
    if (state & MF_GRAYED) line += " grayed";
    outline += line + "\n";
    if (HMENU popup = GetSubMenu(menu, i)) outline += Outline(popup, depth + 1);
  }
  return outline;
}

class MenuResources : public ::testing::Test {
 protected:
  void SetUp() override {
    module_ = LoadLibraryExW(u"UserFixture.DLL", nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module_, nullptr);
  }
  void TearDown() override { FreeLibrary(module_); }
  HMODULE module_ = nullptr;
};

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
    std::string outline = Outline(menu);
    if (id == IDM_FILE_MENUEX) {
      // The extended form has radio check marks and the first one checked.
      EXPECT_EQ(GetMenuState(menu, IDM_BIG, MF_BYCOMMAND) & (MFT_RADIOCHECK | MF_CHECKED),
                UINT(MFT_RADIOCHECK | MF_CHECKED));
      CheckMenuItem(menu, IDM_BIG, MF_UNCHECKED);
      outline = Outline(menu);
    }
    EXPECT_EQ(outline, kFixtureOutline) << id;
    EXPECT_TRUE(DestroyMenu(menu));
    EXPECT_FALSE(IsMenu(menu));
  }
  EXPECT_EQ(LoadMenuW(module_, MAKEINTRESOURCEW(999)), nullptr);
}

TEST_F(MenuResources, ATemplateCutShortGivesNoMenu) {
  for (int id : {IDM_FILE_MENU, IDM_FILE_MENUEX}) {
    HRSRC resource = FindResourceW(module_, MAKEINTRESOURCEW(id), RT_MENU);
    ASSERT_NE(resource, nullptr);
    auto data = static_cast<const BYTE*>(LockResource(LoadResource(module_, resource)));
    DWORD size = SizeofResource(module_, resource);
    HMENU whole = platform::user::ReadMenuTemplate(data, size);
    ASSERT_NE(whole, nullptr);
    DestroyMenu(whole);
    for (DWORD cut = 0; cut < size; ++cut)
      EXPECT_EQ(platform::user::ReadMenuTemplate(data, cut), nullptr) << id << " cut at " << cut;
  }
}

LRESULT CALLBACK ClassMenuProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(window, message, wParam, lParam);
}

TEST_F(MenuResources, AClassMenuIsLoadedFromTheClassInstanceForWindowsGivenNoMenu) {
  HMENU own = CreateMenu();
  AppendMenuW(own, MF_STRING, 1, u"Own");
  struct Case {
    LPCWSTR className;
    LPCWSTR menuName;
    DWORD style;
    HMENU given;
    int items;  // of the window's menu bar; -1: none
  };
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
    EXPECT_EQ(bar ? GetMenuItemCount(bar) : -1, c.items) << &c - cases;
    if (c.given) EXPECT_EQ(bar, c.given);
    // The bar takes its row of the frame.
    RECT client;
    GetClientRect(window, &client);
    int withoutMenu = 200 - GetSystemMetrics(SM_CYCAPTION) - 2 * GetSystemMetrics(SM_CYFRAME);
    if (c.style & WS_THICKFRAME)
      EXPECT_EQ(client.bottom, withoutMenu - (bar ? GetSystemMetrics(SM_CYMENU) : 0)) << &c - cases;
    EXPECT_TRUE(DestroyWindow(window));
    if (bar) EXPECT_FALSE(IsMenu(bar));  // destroyed with the window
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
  HWND child = CreateWindowExW(0, u"VelmarChildMenuClass", u"", WS_CHILD, 0, 0, 10, 10, parent,
                               nullptr, module_, nullptr);
  EXPECT_EQ(GetWindowLongPtrW(child, GWLP_ID), 0);
  DestroyWindow(parent);
  UnregisterClassW(u"VelmarChildMenuClass", module_);
}

TEST(Menus, ItemsByCommandReachIntoPopupsAndByPositionStayInTheMenu) {
  HMENU bar = CreateMenu();
  HMENU popup = CreatePopupMenu();
  ASSERT_TRUE(AppendMenuW(popup, MF_STRING, 301, u"&One"));
  ASSERT_TRUE(AppendMenuW(popup, MF_STRING | MF_GRAYED, 303, u"&Three"));
  ASSERT_TRUE(InsertMenuW(popup, 303, MF_BYCOMMAND | MF_STRING, 302, u"&Two"));
  ASSERT_TRUE(AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), u"&Options"));
  ASSERT_TRUE(InsertMenuW(bar, 0, MF_BYPOSITION | MF_STRING, 300, u"&Go"));
  EXPECT_EQ(Outline(bar), "&Go 300\n&Options\n  &One 301\n  &Two 302\n  &Three 303 grayed\n");

  EXPECT_EQ(CheckMenuItem(bar, 302, MF_BYCOMMAND | MF_CHECKED), DWORD(MF_UNCHECKED));
  EXPECT_EQ(CheckMenuItem(bar, 302, MF_BYCOMMAND | MF_UNCHECKED), DWORD(MF_CHECKED));
  EXPECT_EQ(CheckMenuItem(bar, 999, MF_BYCOMMAND | MF_CHECKED), DWORD(-1));
  EXPECT_EQ(EnableMenuItem(bar, 303, MF_BYCOMMAND | MF_ENABLED), BOOL(MF_GRAYED));
  EXPECT_EQ(GetMenuState(bar, 303, MF_BYCOMMAND), UINT(MF_ENABLED));
  EXPECT_EQ(GetMenuState(bar, 1, MF_BYPOSITION), UINT(MF_POPUP | (3 << 8)));
  EXPECT_EQ(GetMenuState(bar, 5, MF_BYPOSITION), UINT(-1));
  EXPECT_EQ(GetMenuItemID(bar, 1), UINT(-1));  // a popup has no command
  EXPECT_EQ(ItemText(bar, 301, MF_BYCOMMAND), u"&One");

  WCHAR shortBuffer[3];
  EXPECT_EQ(GetMenuStringW(bar, 301, shortBuffer, 3, MF_BYCOMMAND), 2);
  EXPECT_EQ(std::u16string(shortBuffer), u"&O");
  EXPECT_EQ(GetMenuStringW(bar, 301, nullptr, 0, MF_BYCOMMAND), 4);

  EXPECT_TRUE(DeleteMenu(bar, 302, MF_BYCOMMAND));
  EXPECT_FALSE(DeleteMenu(bar, 302, MF_BYCOMMAND));
  EXPECT_TRUE(RemoveMenu(bar, 1, MF_BYPOSITION));
  EXPECT_TRUE(IsMenu(popup));  // removed, not destroyed
  EXPECT_EQ(Outline(bar), "&Go 300\n");
  ASSERT_TRUE(AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), u"&Options"));
  EXPECT_TRUE(DestroyMenu(bar));
  EXPECT_FALSE(IsMenu(popup));  // destroyed with the menu that held it
  EXPECT_FALSE(AppendMenuW(bar, MF_STRING, 1, u"x"));
  EXPECT_FALSE(AppendMenuW(CreateMenu(), MF_POPUP, 12345, u"no such popup"));
}

TEST(Menus, LabelsAndMnemonicsReadAsTheUserSeesThem) {
  using platform::user::MenuItemLabel;
  using platform::user::MenuItemMnemonic;
  EXPECT_EQ(MenuItemLabel(u"&Open...\tCtrl+O"), u"Open...");
  EXPECT_EQ(MenuItemLabel(u"Fish && &Chips"), u"Fish & Chips");
  EXPECT_EQ(MenuItemMnemonic(u"Fish && &chips"), u'C');
  EXPECT_EQ(MenuItemMnemonic(u"No mnemonic\t&X"), 0);
  EXPECT_EQ(MenuItemMnemonic(u"Trailing &"), 0);
}

}  // namespace
