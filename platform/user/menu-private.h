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

// The thread's modal menu loop over `menu` for `owner`, until a command is chosen (its id) or the
// loop ends without one (0). `system` marks the system menu (WM_INITMENUPOPUP's high word);
// `notify` sends WM_ENTERMENULOOP, WM_INITMENUPOPUP, WM_UNINITMENUPOPUP and WM_EXITMENULOOP.
UINT RunMenuLoop(HMENU menu, HWND owner, bool system, bool notify);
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

}  // namespace platform::user

#endif
