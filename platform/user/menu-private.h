// The menus' own declarations: a menu's items as data, shared by the menu functions, the menu
// loop and scripting.
#ifndef VELMAR_PLATFORM_USER_MENU_PRIVATE_H
#define VELMAR_PLATFORM_USER_MENU_PRIVATE_H

#include <windows.h>

#include <mutex>
#include <string>
#include <vector>

namespace platform::user {

struct MenuItem {
  UINT type = MFT_STRING;  // MFT_* (MFT_SEPARATOR, MFT_RADIOCHECK, breaks)
  UINT state = 0;          // MFS_* (MFS_GRAYED, MFS_CHECKED, MFS_DEFAULT, MFS_HILITE)
  UINT id = 0;             // the command; 0 for a separator
  HMENU popup = nullptr;   // the popup this item opens, or null
  std::u16string text;
  ULONG_PTR data = 0;
};

// Every menu's items live under this one lock; menus are few and small.
std::mutex& MenuLock();
// The items of an open menu (MenuLock held), or null for a handle that is no menu.
std::vector<MenuItem>* MenuItems(HMENU menu);

// The item that `position` names (MF_BYPOSITION: an index; else a command, searched in the popups
// too), with the menu that holds it; null when there is none. MenuLock held.
MenuItem* FindMenuItem(HMENU menu, UINT position, UINT flags, HMENU* holder = nullptr);

// An item's text as a user reads it: without the & of the mnemonic (&& stays one &) and without
// what follows a tab (the shortcut).
std::u16string MenuItemLabel(std::u16string_view text);
// The item's mnemonic (the letter after a single &, upper case), or 0.
char16_t MenuItemMnemonic(std::u16string_view text);

// A menu from a MENU or MENUEX template of `size` bytes; null (ERROR_INVALID_DATA) when it is cut
// short or malformed.
HMENU ReadMenuTemplate(const BYTE* data, size_t size);

// How a menu loop starts: a popup tracked on its own (TrackPopupMenuEx, the system menu) or the
// owner's menu bar (Alt, F10, a click on the bar, Alt with a letter).
struct MenuLoopStart {
  HWND owner = nullptr;
  HMENU menu = nullptr;   // the popup tracked, or the owner's menu bar
  bool bar = false;       // `menu` is the owner's menu bar
  bool system = false;    // the system menu: WM_INITMENUPOPUP's high word, MF_SYSMENU
  bool notify = true;     // WM_ENTERMENULOOP, WM_MENUSELECT, WM_INITMENUPOPUP, ... are sent
  POINT at{};             // where a popup tracked opens, in screen coordinates
  int barItem = 0;        // the bar item selected first
  bool openItem = false;  // ... and taken at once (its popup opens, a command is chosen)
  bool keyboard = true;   // by the keyboard: an opened popup's first item is highlighted
};
// The thread's modal menu loop, until a command is chosen (its id) or the loop ends without one
// (0). Each open popup shows as a window of the popup menu class.
UINT RunMenuLoop(const MenuLoopStart& start);
// The window's system menu as the user opens it (Alt+Space, a click on the icon): the chosen
// command goes to the window as WM_SYSCOMMAND.
void TrackSystemMenu(HWND window);

// A command chosen in the thread's innermost menu loop, as a user's click on the item would: the
// loop ends with it. False when no loop runs on the thread or its menus have no such enabled
// item.
bool ChooseInMenuLoop(UINT command);
// Whether a menu loop runs on the thread; EndMenu ends it. MenuLoopMenu is the innermost loop's
// own menu (null without a loop).
bool MenuLoopRunning();
HMENU MenuLoopMenu();
// Whether the menu or one of its popups holds the command as an enabled item, with the popups on
// the way to it in *path.
bool MenuHoldsCommand(HMENU menu, UINT command, std::vector<HMENU>* path);

// ---- Menus on the screen (menu-draw.cpp) ----

// The system class of popup menu windows; each keeps its menu in its first extra bytes.
constexpr const char16_t* kPopupMenuClass = u"#32768";
LRESULT CALLBACK PopupMenuWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// A popup menu window for `menu`, owned by `owner`, shown at `at` (screen coordinates; moved to
// stay on the desktop) without being activated; null when it cannot be made.
HWND CreatePopupMenuWindow(HMENU menu, HWND owner, POINT at);
// Where each item of a popup menu lies in its window's client area, a rectangle per item.
std::vector<RECT> PopupItemRects(HMENU menu);
SIZE PopupMenuSize(HMENU menu);
// The item of a popup window under a point of its client area, or -1.
int PopupMenuItemAt(HWND popup, POINT clientPoint);
// Where each item of the window's menu bar lies, in window coordinates; empty without a bar.
std::vector<RECT> MenuBarItemRects(HWND window);
// The menu bar item under a point of the screen, or -1.
int MenuBarItemAt(HWND window, POINT screenPoint);
// The window's menu bar drawn in `area` (window coordinates) of its window DC; the item with
// MFS_HILITE is drawn highlighted.
void PaintMenuBar(HWND window, HDC dc, const RECT& area);

}  // namespace platform::user

#endif
