// What the up-down control, the trackbar and the tree view share: notifying the parent, fonts and
// the parent's background.
#include <windows.h>
#include <commctrl.h>

#include "comctl/comctl-private.h"

namespace platform::comctl {

// The header must be the first member of its record, as the parent gets only this pointer and
// casts it by the code.
LRESULT NotifyParent(HWND control, UINT code, NMHDR* header) {
  HWND parent = GetParent(control);
  // Without a parent the header is left unfilled.
  if (!parent) return 0;
  header->hwndFrom = control;
  header->idFrom = static_cast<UINT_PTR>(GetWindowLongPtrW(control, GWLP_ID));
  header->code = code;
  return SendMessageW(parent, WM_NOTIFY, header->idFrom, reinterpret_cast<LPARAM>(header));
}

LRESULT NotifyParent(HWND control, UINT code) {
  // May live on the stack, since SendMessageW returns only once the parent has answered.
  NMHDR header = {};
  return NotifyParent(control, code, &header);
}

HFONT ControlFont(HFONT font) {
  return font ? font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

HBRUSH ParentBackground(HWND control, HDC dc) {
  HWND parent = GetParent(control);
  HBRUSH brush = nullptr;
  if (parent)
    brush = reinterpret_cast<HBRUSH>(SendMessageW(parent, WM_CTLCOLORSTATIC,
                                                  reinterpret_cast<WPARAM>(dc),
                                                  reinterpret_cast<LPARAM>(control)));
  // Callers must not delete the brush: it is the parent's or the system's.
  return brush ? brush : GetSysColorBrush(COLOR_3DFACE);
}

}  // namespace platform::comctl
