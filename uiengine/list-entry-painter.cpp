// The entry painter of the owner-drawn bitmap lists and combo boxes.
#include <windows.h>

#include "uiengine/list-control-private.h"

LONG_PTR PaintListEntry(HWND, const UIControlRecord*, UISheetState*, DRAWITEMSTRUCT* draw) {
  if (!draw || draw->itemID == static_cast<UINT>(-1)) return 0;
  auto* info = static_cast<ListBitmapInfo*>(GetPropW(draw->hwndItem, kListBitmapProperty));
  if (!info) return 0;
  // placeholder: the image and text of the item
  return 0;
}
