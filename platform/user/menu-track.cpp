// The modal menu loop of popup menus, the system menu and the menu bar: each open popup shows as
// a window of the popup menu class; the keyboard moves through the items (arrows, Enter, Escape,
// mnemonics, Alt and F10 leaving the menu bar), the mouse opens and chooses them, a script
// chooses a command or ends the loop. The owner is told with WM_ENTERMENULOOP, WM_INITMENU (the
// menu bar), WM_MENUSELECT, WM_INITMENUPOPUP, WM_UNINITMENUPOPUP and WM_EXITMENULOOP.
#include <windows.h>

#include <vector>

#include "user/menu-private.h"
#include "user/user-private.h"

namespace platform::user {
namespace {

struct OpenPopup {
  HMENU menu = nullptr;
  HWND window = nullptr;  // its window, null when it could not be made
  int highlighted = -1;
};

struct MenuLoopState {
  HWND owner = nullptr;
  bool system = false;
  bool notify = true;
  HMENU bar = nullptr;  // the owner's menu bar the loop runs on; null for a popup on its own
  int barItem = -1;     // the bar's selected item
  std::vector<OpenPopup> open;  // outermost first
  UINT chosen = 0;
  bool ended = false;
};

// The thread's menu loops, the innermost last (a command's handler may track another popup).
thread_local std::vector<MenuLoopState*> menuLoops;

bool Selectable(const MenuItem& item) {
  return !(item.type & MFT_SEPARATOR) && !(item.state & (MF_GRAYED | MF_DISABLED));
}

// The menu the loop was started on: the bar, or the popup tracked.
HMENU RootMenu(const MenuLoopState& loop) {
  return loop.bar ? loop.bar : loop.open.empty() ? nullptr : loop.open.front().menu;
}

int ItemCount(HMENU menu) {
  std::lock_guard<std::mutex> guard(MenuLock());
  std::vector<MenuItem>* items = MenuItems(menu);
  return items ? static_cast<int>(items->size()) : 0;
}

// The item's popup (or null) and command; false for a position that is no item.
bool ItemAt(HMENU menu, int position, HMENU* popup, UINT* command, bool* selectable) {
  std::lock_guard<std::mutex> guard(MenuLock());
  std::vector<MenuItem>* items = MenuItems(menu);
  if (!items || position < 0 || position >= static_cast<int>(items->size())) return false;
  const MenuItem& item = (*items)[static_cast<size_t>(position)];
  *popup = item.popup;
  *command = item.id;
  *selectable = Selectable(item);
  return true;
}

// Whether the item opens a popup of its own.
bool HasSubmenu(HMENU menu, int position) {
  HMENU popup = nullptr;
  UINT command = 0;
  bool selectable = false;
  return ItemAt(menu, position, &popup, &command, &selectable) && popup;
}

// Marks an item of a menu highlighted (MFS_HILITE, which drawing follows) or not.
void SetHilite(HMENU menu, int position, bool on) {
  std::lock_guard<std::mutex> guard(MenuLock());
  std::vector<MenuItem>* items = MenuItems(menu);
  if (!items || position < 0 || position >= static_cast<int>(items->size())) return;
  UINT& state = (*items)[static_cast<size_t>(position)].state;
  state = on ? (state | MFS_HILITE) : (state & ~UINT(MFS_HILITE));
}

void RedrawBar(const MenuLoopState& loop) {
  RedrawWindow(loop.owner, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
}

// WM_MENUSELECT for the item now highlighted in `menu`.
void TellSelected(const MenuLoopState& loop, HMENU menu, int position, bool mouse) {
  if (!loop.notify) return;
  UINT flags = MF_HILITE, command = 0;
  {
    std::lock_guard<std::mutex> guard(MenuLock());
    std::vector<MenuItem>* items = MenuItems(menu);
    if (!items || position < 0 || position >= static_cast<int>(items->size())) return;
    const MenuItem& item = (*items)[static_cast<size_t>(position)];
    flags |= item.state & (MF_GRAYED | MF_DISABLED | MF_CHECKED);
    if (item.type & MFT_SEPARATOR) flags |= MF_SEPARATOR;
    if (item.popup) flags |= MF_POPUP;
    command = item.popup ? UINT(position) : item.id;
  }
  if (loop.system) flags |= MF_SYSMENU;
  if (mouse) flags |= MF_MOUSESELECT;
  SendMessageW(loop.owner, WM_MENUSELECT, MAKEWPARAM(command, flags),
               reinterpret_cast<LPARAM>(menu));
}

// Highlights an item of the innermost popup (-1: none).
void HighlightInPopup(MenuLoopState& loop, int position, bool mouse) {
  OpenPopup& popup = loop.open.back();
  if (popup.highlighted == position) return;
  SetHilite(popup.menu, popup.highlighted, false);
  popup.highlighted = position;
  SetHilite(popup.menu, position, true);
  if (popup.window) InvalidateRect(popup.window, nullptr, TRUE);
  if (position >= 0) TellSelected(loop, popup.menu, position, mouse);
}

void SelectBarItem(MenuLoopState& loop, int position, bool mouse) {
  if (loop.barItem == position) return;
  SetHilite(loop.bar, loop.barItem, false);
  loop.barItem = position;
  SetHilite(loop.bar, position, true);
  RedrawBar(loop);
  if (position >= 0) TellSelected(loop, loop.bar, position, mouse);
}

// Opens a popup at `at` (screen coordinates) below those open; `index` is its place in the menu
// that holds it, as WM_INITMENUPOPUP tells it.
void OpenPopupAt(MenuLoopState& loop, HMENU popup, int index, POINT at) {
  if (loop.notify)
    SendMessageW(loop.owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup),
                 MAKELPARAM(index, loop.system ? 1 : 0));
  // The window is made after WM_INITMENUPOPUP, so that it shows the items as the owner set them.
  loop.open.push_back(OpenPopup{popup, CreatePopupMenuWindow(popup, loop.owner, at), -1});
}

void CloseInnermostPopup(MenuLoopState& loop) {
  OpenPopup popup = loop.open.back();
  loop.open.pop_back();
  SetHilite(popup.menu, popup.highlighted, false);
  if (popup.window) DestroyWindow(popup.window);
  if (loop.notify)
    SendMessageW(loop.owner, WM_UNINITMENUPOPUP, reinterpret_cast<WPARAM>(popup.menu),
                 MAKELPARAM(0, loop.system ? 1 : 0));
}

// The popup of the innermost popup's highlighted item, opened right of that item.
void OpenSubmenu(MenuLoopState& loop, HMENU submenu, int position) {
  POINT at{0, 0};
  const OpenPopup& parent = loop.open.back();
  std::vector<RECT> places = PopupItemRects(parent.menu);
  if (parent.window && position < static_cast<int>(places.size())) {
    RECT place = places[static_cast<size_t>(position)];
    at = POINT{place.right, place.top};
    ClientToScreen(parent.window, &at);
  }
  OpenPopupAt(loop, submenu, position, at);
}

int NextSelectable(HMENU menu, int from, int direction) {
  std::lock_guard<std::mutex> guard(MenuLock());
  std::vector<MenuItem>* items = MenuItems(menu);
  int count = items ? static_cast<int>(items->size()) : 0;
  for (int step = 1; step <= count; ++step) {
    int position = ((from < 0 && direction < 0 ? count : from) + direction * step + count * 2) %
                   count;
    if (Selectable((*items)[static_cast<size_t>(position)])) return position;
  }
  return -1;
}

// The bar item's popup, opened below it; with `highlightFirst` (the keyboard) its first item
// that can be chosen is highlighted.
void OpenBarPopup(MenuLoopState& loop, bool highlightFirst) {
  HMENU popup = nullptr;
  UINT command = 0;
  bool selectable = false;
  if (!ItemAt(loop.bar, loop.barItem, &popup, &command, &selectable) || !popup || !selectable)
    return;
  POINT at{0, 0};
  std::vector<RECT> places = MenuBarItemRects(loop.owner);
  RECT windowRect{};
  GetWindowRect(loop.owner, &windowRect);
  if (loop.barItem < static_cast<int>(places.size())) {
    const RECT& place = places[static_cast<size_t>(loop.barItem)];
    at = POINT{windowRect.left + place.left, windowRect.top + place.bottom};
  }
  OpenPopupAt(loop, popup, loop.barItem, at);
  if (highlightFirst) HighlightInPopup(loop, NextSelectable(popup, -1, 1), false);
}

void EndLoop(MenuLoopState& loop, UINT command) {
  loop.chosen = command;
  loop.ended = true;
  // The loop sleeps in GetMessageW: a message wakes it to see it has ended.
  PostMessageW(loop.owner, WM_NULL, 0, 0);
}

// The item at `position` of the innermost popup is taken: its popup opens (its first item
// highlighted for the keyboard), a command ends the loop; false for an item that cannot be
// taken.
bool TakeItem(MenuLoopState& loop, int position, bool keyboard) {
  HMENU popup = nullptr;
  UINT command = 0;
  bool selectable = false;
  if (!ItemAt(loop.open.back().menu, position, &popup, &command, &selectable) || !selectable)
    return false;
  HighlightInPopup(loop, position, !keyboard);
  if (!popup) {
    EndLoop(loop, command);
    return true;
  }
  OpenSubmenu(loop, popup, position);
  if (keyboard) HighlightInPopup(loop, NextSelectable(popup, -1, 1), false);
  return true;
}

// A bar item taken: its popup opens, a command ends the loop.
bool TakeBarItem(MenuLoopState& loop, int position, bool keyboard) {
  HMENU popup = nullptr;
  UINT command = 0;
  bool selectable = false;
  if (!ItemAt(loop.bar, position, &popup, &command, &selectable)) return false;
  while (!loop.open.empty()) CloseInnermostPopup(loop);
  SelectBarItem(loop, position, !keyboard);
  if (!selectable) return false;
  if (!popup) {
    EndLoop(loop, command);
    return true;
  }
  OpenBarPopup(loop, keyboard);
  return true;
}

// The bar's next item to the left or right, wrapping.
int NextBarItem(const MenuLoopState& loop, int direction) {
  int count = ItemCount(loop.bar);
  if (count == 0) return -1;
  return ((loop.barItem < 0 ? 0 : loop.barItem) + direction + count) % count;
}

// The selection moved along the bar with popups open (Left, Right): the new item's popup opens
// in place of the old, a command item is only selected.
void MoveAlongBar(MenuLoopState& loop, int direction) {
  int position = NextBarItem(loop, direction);
  while (!loop.open.empty()) CloseInnermostPopup(loop);
  SelectBarItem(loop, position, false);
  OpenBarPopup(loop, true);
}

int FindMnemonicItem(HMENU menu, char16_t character, bool selectableOnly) {
  std::lock_guard<std::mutex> guard(MenuLock());
  std::vector<MenuItem>* items = MenuItems(menu);
  if (!items) return -1;
  char16_t wanted = MenuItemMnemonic(std::u16string{u'&', character});
  for (size_t i = 0; i < items->size(); ++i)
    if ((!selectableOnly || Selectable((*items)[i])) &&
        MenuItemMnemonic((*items)[i].text) == wanted)
      return static_cast<int>(i);
  return -1;
}

void HandleBarKey(MenuLoopState& loop, UINT key) {
  switch (key) {
    case VK_LEFT:
    case VK_RIGHT:
      SelectBarItem(loop, NextBarItem(loop, key == VK_LEFT ? -1 : 1), false);
      break;
    case VK_DOWN:
    case VK_UP:
      OpenBarPopup(loop, true);
      break;
    case VK_RETURN:
      TakeBarItem(loop, loop.barItem, true);
      break;
    case VK_ESCAPE:
      EndLoop(loop, 0);
      break;
    default:
      break;
  }
}

void HandlePopupKey(MenuLoopState& loop, UINT key) {
  OpenPopup& popup = loop.open.back();
  switch (key) {
    case VK_ESCAPE:
      // Back to the popup before, or to the bar; a popup on its own ends.
      if (loop.open.size() > 1 || loop.bar)
        CloseInnermostPopup(loop);
      else
        EndLoop(loop, 0);
      break;
    case VK_LEFT:
      if (loop.open.size() > 1)
        CloseInnermostPopup(loop);
      else if (loop.bar)
        MoveAlongBar(loop, -1);
      break;
    case VK_RIGHT:
      if (HasSubmenu(popup.menu, popup.highlighted))
        TakeItem(loop, popup.highlighted, true);
      else if (loop.bar)
        MoveAlongBar(loop, 1);
      break;
    case VK_UP:
    case VK_DOWN:
      HighlightInPopup(loop, NextSelectable(popup.menu, popup.highlighted, key == VK_UP ? -1 : 1),
                       false);
      break;
    case VK_RETURN:
      if (popup.highlighted >= 0) TakeItem(loop, popup.highlighted, true);
      break;
    default:
      break;
  }
}

bool IsMenuKey(WPARAM key) {
  return key == VK_ESCAPE || key == VK_LEFT || key == VK_UP || key == VK_DOWN || key == VK_RETURN ||
         key == VK_RIGHT;
}

// Alt and F10 leave the menu when they are let go (so that their release does not open it
// again).
bool IsLeavingKey(WPARAM key) { return key == VK_MENU || key == VK_F10; }

// The open popup whose window is `window`: its level, or -1.
int PopupLevel(const MenuLoopState& loop, HWND window) {
  for (size_t i = 0; i < loop.open.size(); ++i)
    if (window && loop.open[i].window == window) return static_cast<int>(i);
  return -1;
}

// A mouse message in the loop: a popup's items highlight under the pointer, open on a press and
// are chosen on the release; a press on the menu bar opens its item (or, on the open one, ends
// the loop); a press anywhere else ends the loop. Nothing is passed on.
void HandleMouse(MenuLoopState& loop, const MSG& message) {
  POINT point{GET_X_LPARAM(message.lParam), GET_Y_LPARAM(message.lParam)};
  int level = PopupLevel(loop, message.hwnd);
  if (level >= 0) {
    while (static_cast<int>(loop.open.size()) > level + 1 && (message.message != WM_MOUSEMOVE))
      CloseInnermostPopup(loop);
    if (static_cast<int>(loop.open.size()) != level + 1) return;  // a move over an outer popup
    int position = PopupMenuItemAt(message.hwnd, point);
    switch (message.message) {
      case WM_MOUSEMOVE:
        HighlightInPopup(loop, position, true);
        break;
      case WM_LBUTTONDOWN:
      case WM_RBUTTONDOWN:
        if (HasSubmenu(loop.open.back().menu, position))
          TakeItem(loop, position, false);
        else
          HighlightInPopup(loop, position, true);
        break;
      case WM_LBUTTONUP:
      case WM_RBUTTONUP:
        if (position >= 0 && !HasSubmenu(loop.open.back().menu, position))
          TakeItem(loop, position, false);
        break;
    }
    return;
  }
  bool press = message.message == WM_LBUTTONDOWN || message.message == WM_RBUTTONDOWN ||
               message.message == WM_NCLBUTTONDOWN || message.message == WM_NCRBUTTONDOWN;
  if (!press) return;
  if (loop.bar && message.hwnd == loop.owner && message.message == WM_NCLBUTTONDOWN &&
      message.wParam == HTMENU) {
    int position = MenuBarItemAt(loop.owner, point);
    if (position >= 0 && (position != loop.barItem || loop.open.empty())) {
      TakeBarItem(loop, position, false);
      return;
    }
  }
  // A press beside the menu closes it, as on a screen.
  EndLoop(loop, 0);
}

bool IsMouseMessage(UINT message) {
  return (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) ||
         (message >= WM_NCMOUSEMOVE && message <= WM_NCMBUTTONDBLCLK);
}

// Whether the menu (or a popup of it) holds the command as an item that can be chosen, with the
// popups on the way to it, each with its place in the menu that holds it.
bool FindChoosable(HMENU menu, UINT command, std::vector<HMENU>* path, std::vector<int>* places,
                   int depth = 0) {
  std::vector<MenuItem>* items = MenuItems(menu);
  if (!items || depth > 16) return false;
  for (size_t i = 0; i < items->size(); ++i) {
    const MenuItem& item = (*items)[i];
    if (!Selectable(item)) continue;
    if (!item.popup && item.id == command) return true;
    if (item.popup) {
      path->push_back(item.popup);
      if (places) places->push_back(static_cast<int>(i));
      if (FindChoosable(item.popup, command, path, places, depth + 1)) return true;
      path->pop_back();
      if (places) places->pop_back();
    }
  }
  return false;
}

UINT RunLoop(MenuLoopState& loop, const MenuLoopStart& start) {
  if (loop.notify) SendMessageW(loop.owner, WM_ENTERMENULOOP, !loop.system && !loop.bar, 0);
  if (loop.bar) {
    SendMessageW(loop.owner, WM_INITMENU, reinterpret_cast<WPARAM>(loop.bar), 0);
    if (start.openItem)
      TakeBarItem(loop, start.barItem, start.keyboard);
    else
      SelectBarItem(loop, start.barItem, false);
  } else {
    OpenPopupAt(loop, start.menu, 0, start.at);
  }
  menuLoops.push_back(&loop);
  ScriptModalLoopEntered(loop.owner, ModalLoop::Menu);
  WPARAM leavingKey = 0;  // Alt or F10 pressed in the loop, alone so far
  while (!loop.ended) {
    if (!IsWindow(loop.owner)) break;  // the menus went with their window
    MSG message;
    BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got <= 0) {
      if (got == 0) PostQuitMessage(static_cast<int>(message.wParam));  // for the outer loop
      break;
    }
    switch (message.message) {
      case WM_KEYDOWN:
      case WM_SYSKEYDOWN:
        leavingKey = IsLeavingKey(message.wParam) ? message.wParam : 0;
        if (IsMenuKey(message.wParam)) {
          if (loop.open.empty())
            HandleBarKey(loop, static_cast<UINT>(message.wParam));
          else
            HandlePopupKey(loop, static_cast<UINT>(message.wParam));
        } else {
          TranslateMessage(&message);
        }
        continue;
      case WM_CHAR:
      case WM_SYSCHAR: {
        auto character = static_cast<char16_t>(message.wParam);
        if (loop.open.empty()) {
          int position = FindMnemonicItem(loop.bar, character, false);
          if (position < 0 || !TakeBarItem(loop, position, true)) MessageBeep(0);
        } else {
          int position = FindMnemonicItem(loop.open.back().menu, character, true);
          if (position < 0 || !TakeItem(loop, position, true)) MessageBeep(0);
        }
        continue;
      }
      case WM_KEYUP:
      case WM_SYSKEYUP:
        if (leavingKey && message.wParam == leavingKey) EndLoop(loop, 0);
        continue;
      default:
        if (IsMouseMessage(message.message)) {
          HandleMouse(loop, message);
          continue;
        }
        DispatchMessageW(&message);
    }
  }
  ScriptModalLoopLeft(loop.owner);
  menuLoops.pop_back();
  if (loop.notify) SendMessageW(loop.owner, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
  while (!loop.open.empty()) CloseInnermostPopup(loop);
  if (loop.bar) SelectBarItem(loop, -1, false);
  if (loop.notify) SendMessageW(loop.owner, WM_EXITMENULOOP, !loop.system && !loop.bar, 0);
  return loop.chosen;
}

}  // namespace

UINT RunMenuLoop(const MenuLoopStart& start) {
  MenuLoopState loop;
  loop.owner = start.owner;
  loop.system = start.system;
  loop.notify = start.notify;
  if (start.bar) {
    loop.bar = start.menu;
    if (start.barItem < 0 || start.barItem >= ItemCount(start.menu)) return 0;
  }
  return RunLoop(loop, start);
}

bool ChooseInMenuLoop(UINT command) {
  if (menuLoops.empty()) return false;
  MenuLoopState& loop = *menuLoops.back();
  std::vector<HMENU> path;
  std::vector<int> places;
  bool found;
  {
    std::lock_guard<std::mutex> guard(MenuLock());
    found = FindChoosable(RootMenu(loop), command, &path, &places);
  }
  if (!found) return false;
  // The popups on the way open as the user's pointer passes through them.
  size_t keep = loop.bar ? 0 : 1;
  while (loop.open.size() > keep) CloseInnermostPopup(loop);
  for (size_t i = 0; i < path.size(); ++i) {
    if (loop.bar && i == 0)
      TakeBarItem(loop, places[0], false);
    else
      TakeItem(loop, places[i], false);
  }
  EndLoop(loop, command);
  return true;
}

bool MenuLoopRunning() { return !menuLoops.empty(); }

HMENU MenuLoopMenu() { return menuLoops.empty() ? nullptr : RootMenu(*menuLoops.back()); }

bool MenuHoldsCommand(HMENU menu, UINT command, std::vector<HMENU>* path) {
  std::lock_guard<std::mutex> guard(MenuLock());
  return FindChoosable(menu, command, path, nullptr);
}

}  // namespace platform::user

using namespace platform::user;

extern "C" BOOL WINAPI TrackPopupMenuEx(HMENU hMenu, UINT uFlags, int x, int y, HWND hwnd,
                                        LPTPMPARAMS lptpm) {
  (void)lptpm;
  if (!IsMenu(hMenu)) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return FALSE;
  }
  if (!IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  MenuLoopStart start;
  start.owner = hwnd;
  start.menu = hMenu;
  start.notify = !(uFlags & TPM_NONOTIFY);
  start.at = POINT{x, y};
  // The alignment flags place the popup's corner or middle at the point.
  SIZE size = PopupMenuSize(hMenu);
  if (uFlags & TPM_RIGHTALIGN)
    start.at.x -= size.cx;
  else if (uFlags & TPM_CENTERALIGN)
    start.at.x -= size.cx / 2;
  if (uFlags & TPM_BOTTOMALIGN)
    start.at.y -= size.cy;
  else if (uFlags & TPM_VCENTERALIGN)
    start.at.y -= size.cy / 2;
  UINT command = RunMenuLoop(start);
  if (uFlags & TPM_RETURNCMD) return static_cast<BOOL>(command);
  if (command) PostMessageW(hwnd, WM_COMMAND, command, 0);
  return TRUE;
}

extern "C" BOOL WINAPI TrackPopupMenu(HMENU hMenu, UINT uFlags, int x, int y, int nReserved,
                                      HWND hWnd, const RECT* prcRect) {
  (void)nReserved;
  (void)prcRect;
  return TrackPopupMenuEx(hMenu, uFlags, x, y, hWnd, nullptr);
}

extern "C" BOOL WINAPI EndMenu(void) {
  if (menuLoops.empty()) return FALSE;
  EndLoop(*menuLoops.back(), 0);
  return TRUE;
}
