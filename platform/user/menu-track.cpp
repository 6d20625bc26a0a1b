// The modal menu loop of popup menus and the system menu: the keyboard moves through the items
// (arrows, Enter, Escape, mnemonics), a script chooses a command or ends the loop.
#include <windows.h>

#include <vector>

#include "user/menu-private.h"
#include "user/user-private.h"

namespace platform::user {
namespace {

struct MenuLoopState {
  HWND owner = nullptr;
  bool system = false;
  bool notify = true;
  std::vector<HMENU> open;  // the popups opened, the first the loop's own
  int highlighted = -1;     // in the innermost popup
  UINT chosen = 0;
  bool ended = false;
};

// The thread's menu loops, the innermost last (a command's handler may track another popup).
thread_local std::vector<MenuLoopState*> menuLoops;

bool Selectable(const MenuItem& item) {
  return !(item.type & MFT_SEPARATOR) && !(item.state & (MF_GRAYED | MF_DISABLED));
}

// Opens a popup below the innermost one.
void OpenPopup(MenuLoopState& loop, HMENU popup) {
  loop.open.push_back(popup);
  loop.highlighted = -1;
  if (loop.notify)
    SendMessageW(loop.owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup),
                 MAKELPARAM(0, loop.system ? 1 : 0));
}

void EndLoop(MenuLoopState& loop, UINT command) {
  loop.chosen = command;
  loop.ended = true;
  // The loop sleeps in GetMessageW: a message wakes it to see it has ended.
  PostMessageW(loop.owner, WM_NULL, 0, 0);
}

// The item at `position` of the innermost popup is taken: a popup opens, a command ends the
// loop; false for an item that cannot be taken.
bool TakeItem(MenuLoopState& loop, int position) {
  HMENU popup = nullptr;
  UINT command = 0;
  {
    std::lock_guard<std::mutex> guard(MenuLock());
    std::vector<MenuItem>* items = MenuItems(loop.open.back());
    if (!items || position < 0 || position >= static_cast<int>(items->size())) return false;
    const MenuItem& item = (*items)[static_cast<size_t>(position)];
    if (!Selectable(item)) return false;
    popup = item.popup;
    command = item.id;
  }
  if (popup) OpenPopup(loop, popup);
  else EndLoop(loop, command);
  return true;
}

// The next selectable item after `from` (direction +1 or -1), wrapping; -1 when there is none.
int NextSelectable(HMENU menu, int from, int direction) {
  std::lock_guard<std::mutex> guard(MenuLock());
  std::vector<MenuItem>* items = MenuItems(menu);
  int count = items ? static_cast<int>(items->size()) : 0;
  for (int step = 1; step <= count; ++step) {
    int position = ((from < 0 && direction < 0 ? count : from) + direction * step + count * 2) % count;
    if (Selectable((*items)[static_cast<size_t>(position)])) return position;
  }
  return -1;
}

int FindMnemonicItem(HMENU menu, char16_t character) {
  std::lock_guard<std::mutex> guard(MenuLock());
  std::vector<MenuItem>* items = MenuItems(menu);
  if (!items) return -1;
  char16_t wanted = MenuItemMnemonic(std::u16string{u'&', character});
  for (size_t i = 0; i < items->size(); ++i)
    if (Selectable((*items)[i]) && MenuItemMnemonic((*items)[i].text) == wanted)
      return static_cast<int>(i);
  return -1;
}

void HandleKey(MenuLoopState& loop, UINT key) {
  switch (key) {
    case VK_ESCAPE:
    case VK_LEFT:
      if (loop.open.size() > 1) {
        loop.open.pop_back();
        loop.highlighted = -1;
      } else if (key == VK_ESCAPE) {
        EndLoop(loop, 0);
      }
      break;
    case VK_UP:
    case VK_DOWN:
      loop.highlighted = NextSelectable(loop.open.back(), loop.highlighted, key == VK_UP ? -1 : 1);
      break;
    case VK_RETURN:
    case VK_RIGHT:
      if (loop.highlighted >= 0) TakeItem(loop, loop.highlighted);
      break;
    default:
      break;
  }
}

// Whether the menu (or a popup of it) holds the command as an item that can be chosen, with the
// popups on the way to it.
bool FindChoosable(HMENU menu, UINT command, std::vector<HMENU>* path, int depth = 0) {
  std::vector<MenuItem>* items = MenuItems(menu);
  if (!items || depth > 16) return false;
  for (const MenuItem& item : *items) {
    if (!Selectable(item)) continue;
    if (!item.popup && item.id == command) return true;
    if (item.popup) {
      path->push_back(item.popup);
      if (FindChoosable(item.popup, command, path, depth + 1)) return true;
      path->pop_back();
    }
  }
  return false;
}

}  // namespace

UINT RunMenuLoop(HMENU menu, HWND owner, bool system, bool notify) {
  MenuLoopState loop;
  loop.owner = owner;
  loop.system = system;
  loop.notify = notify;
  if (notify) SendMessageW(owner, WM_ENTERMENULOOP, !system, 0);
  OpenPopup(loop, menu);
  menuLoops.push_back(&loop);
  ScriptModalLoopEntered(owner, ModalLoop::Menu);
  while (!loop.ended) {
    MSG message;
    BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got <= 0) {
      if (got == 0) PostQuitMessage(static_cast<int>(message.wParam));  // for the outer loop
      break;
    }
    switch (message.message) {
      case WM_KEYDOWN:
      case WM_SYSKEYDOWN:
        if (message.wParam == VK_ESCAPE || message.wParam == VK_LEFT || message.wParam == VK_UP ||
            message.wParam == VK_DOWN || message.wParam == VK_RETURN || message.wParam == VK_RIGHT)
          HandleKey(loop, static_cast<UINT>(message.wParam));
        else
          TranslateMessage(&message);
        continue;
      case WM_CHAR:
      case WM_SYSCHAR: {
        int position = FindMnemonicItem(loop.open.back(), static_cast<char16_t>(message.wParam));
        if (position < 0 || !TakeItem(loop, position)) MessageBeep(0);
        continue;
      }
      case WM_KEYUP:
      case WM_SYSKEYUP:
        continue;
      case WM_LBUTTONDOWN:
      case WM_RBUTTONDOWN:
      case WM_NCLBUTTONDOWN:
      case WM_NCRBUTTONDOWN:
        // A click beside the menu closes it, as on a screen; the click itself is not passed on.
        EndLoop(loop, 0);
        continue;
      default:
        DispatchMessageW(&message);
    }
  }
  ScriptModalLoopLeft(owner);
  menuLoops.pop_back();
  if (notify) {
    for (auto popup = loop.open.rbegin(); popup != loop.open.rend(); ++popup)
      SendMessageW(owner, WM_UNINITMENUPOPUP, reinterpret_cast<WPARAM>(*popup),
                   MAKELPARAM(0, system ? 1 : 0));
    SendMessageW(owner, WM_EXITMENULOOP, !system, 0);
  }
  return loop.chosen;
}

bool ChooseInMenuLoop(UINT command) {
  if (menuLoops.empty()) return false;
  MenuLoopState& loop = *menuLoops.back();
  std::vector<HMENU> path;
  bool found;
  {
    std::lock_guard<std::mutex> guard(MenuLock());
    found = FindChoosable(loop.open.front(), command, &path);
  }
  if (!found) return false;
  // The popups on the way open as the user's pointer passes through them.
  loop.open.resize(1);
  for (HMENU popup : path) OpenPopup(loop, popup);
  EndLoop(loop, command);
  return true;
}

bool MenuLoopRunning() { return !menuLoops.empty(); }

HMENU MenuLoopMenu() { return menuLoops.empty() ? nullptr : menuLoops.back()->open.front(); }

bool MenuHoldsCommand(HMENU menu, UINT command, std::vector<HMENU>* path) {
  std::lock_guard<std::mutex> guard(MenuLock());
  return FindChoosable(menu, command, path);
}

}  // namespace platform::user

using namespace platform::user;

extern "C" BOOL WINAPI TrackPopupMenuEx(HMENU hMenu, UINT uFlags, int x, int y, HWND hwnd,
                                        LPTPMPARAMS lptpm) {
  (void)x;
  (void)y;
  (void)lptpm;
  if (!IsMenu(hMenu)) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return FALSE;
  }
  if (!IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  bool notify = !(uFlags & TPM_NONOTIFY);
  UINT command = RunMenuLoop(hMenu, hwnd, false, notify);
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
