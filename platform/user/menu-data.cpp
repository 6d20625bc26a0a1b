// Menus as data: handles, items, their flags and texts.
#include <windows.h>

#include <algorithm>
#include <memory>

#include <platform/handle-table.h>
#include "base/base-internal.h"

#include "user/menu-private.h"

namespace platform::user {
namespace {

// The object behind an HMENU. The entry points below that touch `items` take MenuLock, find the
// entry through Locate or FindMenuItem and work on it in place. An item names its popup by handle
// alone, so the popup can be destroyed while the item still refers to it; users of that handle
// look it up again each time.
class Menu : public HandleObject {
 public:
  explicit Menu(bool popup) : HandleObject(HandleKind::Menu), popup(popup) {}
  bool popup;
  std::vector<MenuItem> items;
};

HMENU NewMenu(bool popup) {
  DWORD value = InsertHandle(std::make_shared<Menu>(popup));
  // A value of zero means the table took no handle.
  if (!value) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return HandleFromValue<HMENU>(value);
}

// The item `flags` and `id` and `text` describe, as AppendMenuW and InsertMenuW take them; false
// for a popup that is no menu.
bool MakeItem(UINT flags, UINT_PTR id, LPCWSTR text, MenuItem* item) {
  // The MF_ flags of the callers share their bits with the MFT_ and MFS_ values, so masking is
  // enough to sort one flag word into type and state.
  item->type = flags & (MFT_BITMAP | MFT_MENUBARBREAK | MFT_MENUBREAK | MFT_OWNERDRAW |
                        MFT_SEPARATOR | MFT_RIGHTJUSTIFY);
  item->state = flags & (MFS_GRAYED | MFS_CHECKED | MFS_DEFAULT | MFS_HILITE);
  if (flags & MF_POPUP) {
    // With MF_POPUP the id argument carries the popup's handle. The item's own id stays 0, and
    // searches by command pass over it.
    item->popup = reinterpret_cast<HMENU>(id);
    if (!LookupHandle(HandleValue(item->popup), HandleKind::Menu)) return false;
  } else {
    item->id = static_cast<UINT>(id);
  }
  if (!(flags & (MF_SEPARATOR | MF_BITMAP | MF_OWNERDRAW)) && text) item->text = text;
  // For an owner-drawn item the pointer is the application's own value, not a string, so it is
  // stored and never read through.
  if ((flags & MF_OWNERDRAW) && text) item->data = reinterpret_cast<ULONG_PTR>(text);
  return true;
}

// Where a position or command names an item: its menu and index.
bool Locate(HMENU menu, UINT position, UINT flags, HMENU* holder, size_t* index, int depth = 0) {
  std::vector<MenuItem>* items = MenuItems(menu);
  // The depth limit ends the recursion even when a menu has been inserted into itself or into one
  // of its own popups.
  if (!items || depth > 32) return false;
  if (flags & MF_BYPOSITION) {
    if (position >= items->size()) return false;
    *holder = menu;
    *index = position;
    return true;
  }
  // The search by command goes depth first in item order, and the first match wins. If item 0
  // opens a popup holding command 5 and item 1 is itself command 5, the one in the popup is found.
  for (size_t i = 0; i < items->size(); ++i) {
    const MenuItem& item = (*items)[i];
    if (!item.popup && !(item.type & MFT_SEPARATOR) && item.id == position) {
      *holder = menu;
      *index = i;
      return true;
    }
    if (item.popup && Locate(item.popup, position, flags, holder, index, depth + 1)) return true;
  }
  return false;
}

// Removes the item; DeleteMenu destroys the popup it opens, RemoveMenu keeps it.
BOOL TakeOutItem(HMENU menu, UINT position, UINT flags, bool destroyPopup) {
  HMENU popup = nullptr;
  {
    std::lock_guard<std::mutex> guard(MenuLock());
    HMENU holder = nullptr;
    size_t index = 0;
    if (!Locate(menu, position, flags, &holder, &index)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    std::vector<MenuItem>* items = MenuItems(holder);
    // Copied out before the erase, which destroys the item.
    popup = (*items)[index].popup;
    items->erase(items->begin() + static_cast<ptrdiff_t>(index));
  }
  // Called after the guard's scope has ended: DestroyMenu takes MenuLock itself, and a std::mutex
  // locked twice by one thread would deadlock.
  if (destroyPopup && popup) DestroyMenu(popup);
  return TRUE;
}

}  // namespace

std::mutex& MenuLock() {
  static std::mutex lock;
  return lock;
}

std::vector<MenuItem>* MenuItems(HMENU menu) {
  auto object = LookupHandleAs<Menu>(menu, HandleKind::Menu);
  // The table keeps the object alive while its handle is open; DestroyMenu closes it under the
  // menu lock, so the items stay valid while the caller holds the lock.
  return object ? &object->items : nullptr;
}

// The pointer leads into the holder's vector, so inserting into or erasing from that menu
// invalidates it, as does destroying the menu. Use it only while the lock that covered the call is
// still held.
MenuItem* FindMenuItem(HMENU menu, UINT position, UINT flags, HMENU* holder) {
  HMENU found = nullptr;
  size_t index = 0;
  if (!Locate(menu, position, flags, &found, &index)) return nullptr;
  if (holder) *holder = found;
  return &(*MenuItems(found))[index];
}

std::u16string MenuItemLabel(std::u16string_view text) {
  std::u16string label;
  for (size_t i = 0; i < text.size() && text[i] != u'\t'; ++i) {
    // Steps over the marking & and keeps the character after it, so "&Save && E&xit" gives "Save &
    // Exit". An & that ends the text has nothing to mark and is kept.
    if (text[i] == u'&' && i + 1 < text.size()) ++i;
    label += text[i];
  }
  return label;
}

char16_t MenuItemMnemonic(std::u16string_view text) {
  for (size_t i = 0; i + 1 < text.size() && text[i] != u'\t'; ++i) {
    if (text[i] != u'&') continue;
    if (text[i + 1] != u'&') {
      return UpcaseChar(text[i + 1]);
    }
    // Skips the second & of a pair, which would otherwise be taken as a mark itself: in "A&&B&c"
    // the mnemonic is C, not B.
    ++i;
  }
  return 0;
}

}  // namespace platform::user

using namespace platform;
using namespace platform::user;

extern "C" HMENU WINAPI CreateMenu(void) { return NewMenu(false); }

extern "C" HMENU WINAPI CreatePopupMenu(void) { return NewMenu(true); }

extern "C" BOOL WINAPI IsMenu(HMENU hMenu) {
  return LookupHandle(HandleValue(hMenu), HandleKind::Menu) != nullptr;
}

extern "C" BOOL WINAPI DestroyMenu(HMENU hMenu) {
  // Popup handles are gathered under the lock and destroyed after it is released, since each
  // recursive call locks again. This menu's handle is closed before that, so a menu reached a
  // second time through a cycle is no longer found and the recursion ends. The result for a popup
  // is ignored: one already destroyed doesn't make this call fail.
  std::vector<HMENU> popups;
  {
    std::lock_guard<std::mutex> guard(MenuLock());
    std::vector<MenuItem>* items = MenuItems(hMenu);
    if (!items) {
      SetLastError(ERROR_INVALID_MENU_HANDLE);
      return FALSE;
    }
    for (const MenuItem& item : *items)
      if (item.popup) popups.push_back(item.popup);
    RemoveHandle(HandleValue(hMenu), HandleKind::Menu);
  }
  for (HMENU popup : popups) DestroyMenu(popup);
  return TRUE;
}

extern "C" BOOL WINAPI InsertMenuW(HMENU hMenu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem,
                                   LPCWSTR lpNewItem) {
  MenuItem item;
  std::lock_guard<std::mutex> guard(MenuLock());
  std::vector<MenuItem>* items = MenuItems(hMenu);
  if (!items) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return FALSE;
  }
  // Built before anything is inserted, so a bad popup handle leaves the menu unchanged.
  if (!MakeItem(uFlags, uIDNewItem, lpNewItem, &item)) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return FALSE;
  }
  // By position: before that item, at the end for a position beyond the last (and for -1). By
  // command: before the item with that command, in whichever popup holds it; else at the end.
  HMENU holder = hMenu;
  size_t index = items->size();
  if (uPosition != UINT(-1)) {
    HMENU found = nullptr;
    size_t at = 0;
    if (Locate(hMenu, uPosition, uFlags & MF_BYPOSITION, &found, &at)) {
      holder = found;
      index = at;
    }
  }
  // Looked up again because a search by command may have settled on a popup rather than `hMenu`;
  // `index` counts within that holder.
  std::vector<MenuItem>* target = MenuItems(holder);
  target->insert(target->begin() + static_cast<ptrdiff_t>(index), std::move(item));
  return TRUE;
}

extern "C" BOOL WINAPI AppendMenuW(HMENU hMenu, UINT uFlags, UINT_PTR uIDNewItem,
                                   LPCWSTR lpNewItem) {
  // Position -1 skips the search in InsertMenuW, which then inserts at the end of `hMenu` itself.
  return InsertMenuW(hMenu, UINT(-1), uFlags | MF_BYPOSITION, uIDNewItem, lpNewItem);
}

extern "C" BOOL WINAPI DeleteMenu(HMENU hMenu, UINT uPosition, UINT uFlags) {
  return TakeOutItem(hMenu, uPosition, uFlags, true);
}

extern "C" BOOL WINAPI RemoveMenu(HMENU hMenu, UINT uPosition, UINT uFlags) {
  return TakeOutItem(hMenu, uPosition, uFlags, false);
}

extern "C" DWORD WINAPI CheckMenuItem(HMENU hMenu, UINT uIDCheckItem, UINT uCheck) {
  std::lock_guard<std::mutex> guard(MenuLock());
  // `uCheck` does double duty: its MF_BYPOSITION bit says how to find the item, its MF_CHECKED bit
  // is the new state.
  MenuItem* item = FindMenuItem(hMenu, uIDCheckItem, uCheck);
  if (!item) return DWORD(-1);
  DWORD previous = item->state & MF_CHECKED;
  item->state = (item->state & ~UINT(MF_CHECKED)) | (uCheck & MF_CHECKED);
  return previous;
}

extern "C" BOOL WINAPI EnableMenuItem(HMENU hMenu, UINT uIDEnableItem, UINT uEnable) {
  std::lock_guard<std::mutex> guard(MenuLock());
  MenuItem* item = FindMenuItem(hMenu, uIDEnableItem, uEnable);
  if (!item) return -1;
  BOOL previous = static_cast<BOOL>(item->state & (MF_GRAYED | MF_DISABLED));
  // Replaces just these two bits. A checked and grayed item (8 | 1) given MF_ENABLED, which is 0,
  // returns 1 and keeps 8.
  item->state = (item->state & ~UINT(MF_GRAYED | MF_DISABLED)) |
                (uEnable & (MF_GRAYED | MF_DISABLED));
  return previous;
}

extern "C" UINT WINAPI GetMenuState(HMENU hMenu, UINT uId, UINT uFlags) {
  std::lock_guard<std::mutex> guard(MenuLock());
  MenuItem* item = FindMenuItem(hMenu, uId, uFlags);
  if (!item) return UINT(-1);
  UINT state = item->type | item->state;
  if (item->popup) {
    std::vector<MenuItem>* popupItems = MenuItems(item->popup);
    // The count goes into bits 8 to 15, so it is capped at 255 to stay within them. A popup of 3
    // items adds 0x300 to MF_POPUP (0x10), giving 0x310; a popup already destroyed counts as 0.
    UINT count = popupItems ? static_cast<UINT>(std::min<size_t>(popupItems->size(), 0xFF)) : 0;
    state |= MF_POPUP | (count << 8);
  }
  return state;
}

extern "C" int WINAPI GetMenuItemCount(HMENU hMenu) {
  std::lock_guard<std::mutex> guard(MenuLock());
  std::vector<MenuItem>* items = MenuItems(hMenu);
  if (!items) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    // Distinguishes a bad handle from an empty menu, which gives 0.
    return -1;
  }
  return static_cast<int>(items->size());
}

extern "C" UINT WINAPI GetMenuItemID(HMENU hMenu, int nPos) {
  std::lock_guard<std::mutex> guard(MenuLock());
  MenuItem* item = nPos < 0 ? nullptr : FindMenuItem(hMenu, static_cast<UINT>(nPos), MF_BYPOSITION);
  // An item that opens a popup has no command to report and gives the same -1 as a missing item.
  return item && !item->popup ? item->id : UINT(-1);
}

extern "C" HMENU WINAPI GetSubMenu(HMENU hMenu, int nPos) {
  std::lock_guard<std::mutex> guard(MenuLock());
  MenuItem* item = nPos < 0 ? nullptr : FindMenuItem(hMenu, static_cast<UINT>(nPos), MF_BYPOSITION);
  return item ? item->popup : nullptr;
}

extern "C" int WINAPI GetMenuStringW(HMENU hMenu, UINT uIDItem, LPWSTR lpString, int cchMax,
                                     UINT flags) {
  std::lock_guard<std::mutex> guard(MenuLock());
  MenuItem* item = FindMenuItem(hMenu, uIDItem, flags);
  if (!item) return 0;
  int length = static_cast<int>(item->text.size());
  // Without a usable buffer the call only measures: the full length, terminator not counted.
  if (!lpString || cchMax <= 0) return length;
  // One place is kept for the terminator: "Open file" with `cchMax` 5 is cut to "Open" and returns
  // 4.
  int copied = std::min(length, cchMax - 1);
  std::copy_n(item->text.data(), copied, lpString);
  lpString[copied] = u'\0';
  return copied;
}

extern "C" BOOL WINAPI GetMenuItemInfoW(HMENU hmenu, UINT item, BOOL fByPosition,
                                        LPMENUITEMINFOW lpmii) {
  // A smaller structure might not have the fields written below.
  if (!lpmii || lpmii->cbSize < sizeof(MENUITEMINFOW)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard<std::mutex> guard(MenuLock());
  MenuItem* found = FindMenuItem(hmenu, item, fByPosition ? MF_BYPOSITION : MF_BYCOMMAND);
  if (!found) {
    SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
    return FALSE;
  }
  // Fields not asked for in fMask keep the caller's values. MIIM_TYPE asks for both the type and
  // the text.
  if (lpmii->fMask & (MIIM_FTYPE | MIIM_TYPE)) lpmii->fType = found->type;
  if (lpmii->fMask & MIIM_STATE) lpmii->fState = found->state;
  if (lpmii->fMask & MIIM_ID) lpmii->wID = found->id;
  if (lpmii->fMask & MIIM_SUBMENU) lpmii->hSubMenu = found->popup;
  if (lpmii->fMask & MIIM_DATA) lpmii->dwItemData = found->data;
  if (lpmii->fMask & (MIIM_STRING | MIIM_TYPE)) {
    UINT length = static_cast<UINT>(found->text.size());
    // `cch` goes in as the buffer's size and comes out as a length. For a text of 10 characters, a
    // `cch` of 4 copies 3 and returns 3; a null buffer or a `cch` of 0 returns 10, so the caller
    // needs room for 11.
    if (lpmii->dwTypeData && lpmii->cch > 0) {
      UINT copied = std::min(length, lpmii->cch - 1);
      std::copy_n(found->text.data(), copied, lpmii->dwTypeData);
      lpmii->dwTypeData[copied] = u'\0';
      lpmii->cch = copied;
    } else {
      lpmii->cch = length;
    }
  }
  return TRUE;
}
