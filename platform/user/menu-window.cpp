// Menus' part in the life of windows: menu bars, the system menu and the default menu messages.
#include <windows.h>

#include <map>

#include "user/menu-private.h"
#include "user/user-private.h"

namespace platform::user {
namespace {

// A top-level window's menu bar is its id, as CreateWindowExW's hMenu gave it; the system menu's
// copies are kept here.
std::mutex windowMenusLock;
std::map<HWND, HMENU> systemMenus;  // guarded by windowMenusLock

HMENU TakeSystemMenu(HWND window) {
  std::lock_guard<std::mutex> guard(windowMenusLock);
  auto found = systemMenus.find(window);
  if (found == systemMenus.end()) return nullptr;
  HMENU menu = found->second;
  systemMenus.erase(found);
  return menu;
}

// The system menu of a window of this style: the commands its frame offers.
HMENU MakeSystemMenu(HWND window) {
  auto style = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE));
  bool minimised = IsIconic(window), maximised = IsZoomed(window);
  HMENU menu = CreatePopupMenu();
  if (!menu) return nullptr;
  if (style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX))
    AppendMenuW(menu, minimised || maximised ? MF_ENABLED : MF_GRAYED, SC_RESTORE, u"&Restore");
  AppendMenuW(menu, maximised ? MF_GRAYED : MF_ENABLED, SC_MOVE, u"&Move");
  if (style & WS_THICKFRAME)
    AppendMenuW(menu, minimised || maximised ? MF_GRAYED : MF_ENABLED, SC_SIZE, u"&Size");
  if (style & WS_MINIMIZEBOX)
    AppendMenuW(menu, minimised ? MF_GRAYED : MF_ENABLED, SC_MINIMIZE, u"Mi&nimize");
  if (style & WS_MAXIMIZEBOX)
    AppendMenuW(menu, maximised ? MF_GRAYED : MF_ENABLED, SC_MAXIMIZE, u"Ma&ximize");
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(menu, MF_ENABLED, SC_CLOSE, u"&Close\tAlt+F4");
  return menu;
}

// The top-level item of the menu bar whose mnemonic is `character`: its position, or -1.
int FindMnemonic(HMENU menu, char16_t character) {
  std::lock_guard<std::mutex> guard(MenuLock());
  std::vector<MenuItem>* items = MenuItems(menu);
  if (!items) return -1;
  char16_t wanted = MenuItemMnemonic(std::u16string{u'&', character});
  for (size_t i = 0; i < items->size(); ++i)
    if (MenuItemMnemonic((*items)[i].text) == wanted) return static_cast<int>(i);
  return -1;
}

// The menu loop on the window's menu bar, from the item at `position`; a command chosen goes
// to the window as WM_COMMAND.
void TrackMenuBar(HWND window, HMENU bar, int position, bool openItem, bool keyboard) {
  MenuLoopStart start;
  start.owner = window;
  start.menu = bar;
  start.bar = true;
  start.barItem = position;
  start.openItem = openItem;
  start.keyboard = keyboard;
  if (UINT command = RunMenuLoop(start)) PostMessageW(window, WM_COMMAND, command, 0);
}

// The user's Alt+letter on a window with a menu bar: the letter's item opens (a popup) or is
// chosen (a command); no such item beeps.
void OpenMenuBarItem(HWND window, HMENU bar, char16_t character) {
  int position = FindMnemonic(bar, character);
  UINT state = position < 0 ? UINT(-1)
                            : GetMenuState(bar, static_cast<UINT>(position), MF_BYPOSITION);
  if (position < 0 || (state & (MF_GRAYED | MF_DISABLED))) {
    MessageBeep(0);
    return;
  }
  TrackMenuBar(window, bar, position, true, true);
}

}  // namespace

void MenuWindowDestroyed(HWND window) {
  if (HMENU bar = GetMenu(window)) DestroyMenu(bar);
  if (HMENU system = TakeSystemMenu(window)) DestroyMenu(system);
}

bool MenuDefaultMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_KEYMENU && lParam) {
    // Alt with a letter: Alt+Space opens the system menu, a letter the menu bar's item.
    *result = 0;
    HWND top = GetAncestor(window, GA_ROOT);
    if (lParam == u' ') {
      if (GetWindowLongPtrW(top, GWL_STYLE) & WS_SYSMENU) TrackSystemMenu(top);
      return true;
    }
    HMENU bar = GetMenu(top);
    if (bar)
      OpenMenuBarItem(top, bar, static_cast<char16_t>(lParam));
    else
      MessageBeep(0);
    return true;
  }
  if (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_KEYMENU &&
      !(GetWindowLongPtrW(window, GWL_STYLE) & WS_CHILD)) {
    // Alt alone or F10: the menu bar's first item selected, nothing open yet. A window without
    // a menu bar is left to the core.
    HMENU bar = GetMenu(window);
    if (!bar || GetMenuItemCount(bar) <= 0) return false;
    *result = 0;
    TrackMenuBar(window, bar, 0, false, true);
    return true;
  }
  if (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_MOUSEMENU) {
    *result = 0;
    HMENU bar = GetMenu(window);
    int position = bar ? MenuBarItemAt(window, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)})
                       : -1;
    if (position >= 0) TrackMenuBar(window, bar, position, true, false);
    return true;
  }
  if (message == WM_NCLBUTTONDOWN && wParam == HTSYSMENU) {
    *result = 0;
    TrackSystemMenu(window);
    return true;
  }
  if (message == WM_NCLBUTTONDOWN && wParam == HTMENU) {
    *result = 0;
    SendMessageW(window, WM_SYSCOMMAND, SC_MOUSEMENU, lParam);
    return true;
  }
  return false;
}

void TrackSystemMenu(HWND window) {
  HMENU menu = GetSystemMenu(window, FALSE);
  if (!menu) return;
  SendMessageW(window, WM_INITMENU, reinterpret_cast<WPARAM>(menu), 0);
  MenuLoopStart start;
  start.owner = window;
  start.menu = menu;
  start.system = true;
  start.notify = false;
  // It opens below the caption's icon, or the window's top left corner.
  RECT place{};
  GetWindowRect(window, &place);
  RECT icon = WindowNonClientLayout(window).systemMenu;
  start.at = IsRectEmpty(&icon) ? POINT{place.left, place.top}
                                : POINT{place.left + icon.left, place.top + icon.bottom};
  if (UINT command = RunMenuLoop(start)) PostMessageW(window, WM_SYSCOMMAND, command, 0);
}

}  // namespace platform::user

using namespace platform::user;

extern "C" BOOL WINAPI SetMenu(HWND hWnd, HMENU hMenu) {
  if (!IsWindow(hWnd) || (GetWindowLongPtrW(hWnd, GWL_STYLE) & WS_CHILD)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (hMenu && !IsMenu(hMenu)) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return FALSE;
  }
  SetWindowLongPtrW(hWnd, GWLP_ID, reinterpret_cast<LONG_PTR>(hMenu));
  // The menu bar is part of the frame: the client area shrinks or grows by it.
  SetWindowPos(hWnd, nullptr, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  return TRUE;
}

extern "C" HMENU WINAPI GetMenu(HWND hWnd) {
  if (!IsWindow(hWnd) || (GetWindowLongPtrW(hWnd, GWL_STYLE) & WS_CHILD)) return nullptr;
  auto menu = reinterpret_cast<HMENU>(GetWindowLongPtrW(hWnd, GWLP_ID));
  return IsMenu(menu) ? menu : nullptr;
}

extern "C" BOOL WINAPI DrawMenuBar(HWND hWnd) {
  if (!IsWindow(hWnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  return SetWindowPos(hWnd, nullptr, 0, 0, 0, 0,
                      SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

extern "C" HMENU WINAPI GetSystemMenu(HWND hWnd, BOOL bRevert) {
  if (!IsWindow(hWnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  if (bRevert) {
    if (HMENU copy = TakeSystemMenu(hWnd)) DestroyMenu(copy);
    return nullptr;
  }
  {
    std::lock_guard<std::mutex> guard(windowMenusLock);
    auto found = systemMenus.find(hWnd);
    if (found != systemMenus.end() && IsMenu(found->second)) return found->second;
  }
  HMENU menu = MakeSystemMenu(hWnd);
  if (!menu) return nullptr;
  std::lock_guard<std::mutex> guard(windowMenusLock);
  auto [place, added] = systemMenus.emplace(hWnd, menu);
  if (!added) {  // another thread made it meanwhile
    DestroyMenu(menu);
    return place->second;
  }
  return menu;
}
