// Menus from MENU (version 0) and MENUEX (version 1) resources, read within the resource's size:
// a template cut short gives no menu instead of reading past its end.
#include <windows.h>

#include <algorithm>
#include <cstring>

#include "user/menu-private.h"

namespace platform::user {
namespace {

// MENUEX items' wFlags: the last item of its level, an item that opens a popup.
constexpr WORD kExLastItem = 0x80;
constexpr WORD kExPopup = 0x01;

class TemplateReader {
 public:
  TemplateReader(const BYTE* data, size_t size) : data_(data), size_(size) {}

  bool Word(WORD* value) { return Read(value, sizeof *value); }
  bool Dword(DWORD* value) { return Read(value, sizeof *value); }
  bool Text(std::u16string* text) {
    text->clear();
    for (;;) {
      WORD unit = 0;
      if (!Word(&unit)) return false;
      if (!unit) return true;
      *text += static_cast<char16_t>(unit);
    }
  }
  // The padding to the next DWORD; a template may end before the last item's padding.
  void AlignDword() { offset_ = std::min((offset_ + 3) & ~size_t{3}, size_); }
  bool Skip(size_t count) {
    if (count > size_ - offset_) return false;
    offset_ += count;
    return true;
  }

 private:
  bool Read(void* value, size_t count) {
    if (count > size_ - offset_) return false;
    memcpy(value, data_ + offset_, count);
    offset_ += count;
    return true;
  }
  const BYTE* data_;
  size_t size_;
  size_t offset_ = 0;
};

// Popups nest at most this deep in a template, so that a hostile one cannot exhaust the stack.
constexpr int kMaxDepth = 16;

bool ReadMenuItems(TemplateReader& reader, HMENU menu, int depth) {
  if (depth > kMaxDepth) return false;
  for (;;) {
    WORD flags = 0;
    if (!reader.Word(&flags)) return false;
    std::u16string text;
    UINT itemFlags = flags & ~UINT(MF_END | MF_POPUP);
    bool appended = false;
    if (flags & MF_POPUP) {
      if (!reader.Text(&text)) return false;
      HMENU popup = CreatePopupMenu();
      if (!popup || !ReadMenuItems(reader, popup, depth + 1) ||
          !AppendMenuW(menu, itemFlags | MF_POPUP, reinterpret_cast<UINT_PTR>(popup),
                       text.c_str())) {
        if (popup) DestroyMenu(popup);
        return false;
      }
      appended = true;
    } else {
      WORD id = 0;
      if (!reader.Word(&id) || !reader.Text(&text)) return false;
      // A separator is written as an item with neither flags nor id nor text.
      if (!itemFlags && !id && text.empty()) itemFlags = MF_SEPARATOR;
      appended = AppendMenuW(menu, itemFlags, id, text.c_str());
    }
    if (!appended) return false;
    if (flags & MF_END) return true;
  }
}

bool ReadMenuExItems(TemplateReader& reader, HMENU menu, int depth) {
  if (depth > kMaxDepth) return false;
  for (;;) {
    DWORD type = 0, state = 0, id = 0, helpId = 0;
    WORD flags = 0;
    std::u16string text;
    reader.AlignDword();
    if (!reader.Dword(&type) || !reader.Dword(&state) || !reader.Dword(&id) ||
        !reader.Word(&flags) || !reader.Text(&text))
      return false;
    reader.AlignDword();
    UINT itemFlags = (type & ~UINT(MFT_RADIOCHECK)) | state;
    if (flags & kExPopup) {
      if (!reader.Dword(&helpId)) return false;
      HMENU popup = CreatePopupMenu();
      if (!popup || !ReadMenuExItems(reader, popup, depth + 1) ||
          !AppendMenuW(menu, itemFlags | MF_POPUP, reinterpret_cast<UINT_PTR>(popup),
                       text.c_str())) {
        if (popup) DestroyMenu(popup);
        return false;
      }
    } else if (!AppendMenuW(menu, itemFlags, id, text.c_str())) {
      return false;
    }
    // What AppendMenuW's flags cannot say: the radio check mark and a popup item's own id.
    {
      std::lock_guard<std::mutex> guard(MenuLock());
      std::vector<MenuItem>* items = MenuItems(menu);
      items->back().type |= type & MFT_RADIOCHECK;
      if (flags & kExPopup) items->back().id = id;
    }
    if (flags & kExLastItem) return true;
  }
}

}  // namespace

HMENU ReadMenuTemplate(const BYTE* data, size_t size) {
  TemplateReader reader(data, size);
  WORD version = 0, headerSize = 0;
  if (!reader.Word(&version) || !reader.Word(&headerSize)) return nullptr;
  HMENU menu = CreateMenu();
  if (!menu) return nullptr;
  bool read = false;
  if (version == 0) {
    read = reader.Skip(headerSize) && ReadMenuItems(reader, menu, 0);
  } else if (version == 1) {
    // The items start headerSize bytes after the header's second word.
    read = headerSize >= 4 && reader.Skip(headerSize) && ReadMenuExItems(reader, menu, 0);
  }
  if (!read) {
    DestroyMenu(menu);
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  return menu;
}

}  // namespace platform::user

extern "C" HMENU WINAPI LoadMenuW(HINSTANCE hInstance, LPCWSTR lpMenuName) {
  HRSRC resource = FindResourceW(hInstance, lpMenuName, RT_MENU);
  if (!resource) return nullptr;
  HGLOBAL loaded = LoadResource(hInstance, resource);
  const void* data = loaded ? LockResource(loaded) : nullptr;
  if (!data) return nullptr;
  return platform::user::ReadMenuTemplate(static_cast<const BYTE*>(data),
                                          SizeofResource(hInstance, resource));
}

extern "C" HMENU WINAPI LoadMenuIndirectW(const void* lpMenuTemplate) {
  if (!lpMenuTemplate) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // The caller's memory holds the whole template; its size is not known, so the reader is
  // bounded only by the template's own end marks.
  return platform::user::ReadMenuTemplate(static_cast<const BYTE*>(lpMenuTemplate), SIZE_MAX / 2);
}
