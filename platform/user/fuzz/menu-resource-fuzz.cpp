// Menu templates as a module's resource gives them (standard and extended): read within the
// bytes given into a menu, then every item of it and of its popups read back and the menu
// destroyed.
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "user/menu-private.h"

namespace {

size_t Walk(HMENU menu, int depth) {
  size_t sum = 0;
  int count = GetMenuItemCount(menu);
  for (int position = 0; position < count; ++position) {
    WCHAR text[64];
    MENUITEMINFOW item{sizeof item};
    item.fMask = MIIM_ID | MIIM_STATE | MIIM_SUBMENU | MIIM_FTYPE | MIIM_STRING;
    item.dwTypeData = text;
    item.cch = 64;
    if (GetMenuItemInfoW(menu, UINT(position), TRUE, &item)) sum += item.wID + item.cch;
    // A template nests its popups only as deep as its reader allows; the walk follows it.
    if (HMENU popup = GetSubMenu(menu, position); popup && depth < 64)
      sum += Walk(popup, depth + 1);
  }
  return sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A copy of exactly the input's size, so that a read past it shows.
  std::vector<BYTE> bytes(data, data + size);
  HMENU menu = platform::user::ReadMenuTemplate(bytes.data(), bytes.size());
  if (!menu) return 0;
  size_t sum = Walk(menu, 0);
  DestroyMenu(menu);
  return sum == size_t(-1) ? 1 : 0;
}
