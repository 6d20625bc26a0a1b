// The list and combo types (5, 6, 26-29): item data, the fill from the record's entries, a
// profile file or the host, the selection kept as the value, and the entry painter of the
// owner-drawn bitmap lists, which the bitmap button falls back on.
#ifndef VELMAR_UIENGINE_LIST_CONTROL_PRIVATE_H
#define VELMAR_UIENGINE_LIST_CONTROL_PRIVATE_H

#include <windows.h>

#include "shared/ui-page.h"

// The window property of a bitmap list's ListBitmapInfo.
constexpr WCHAR kListBitmapProperty[] = u"KR_UI_BM";

// The image strip and measurements of a bitmap list or combo box (zero-filled local memory).
struct ListBitmapInfo {
  LONG_PTR bitmapWidth;
  LONG_PTR bitmapHeight;
  LONG_PTR cellWidth;
  LONG_PTR layout;          // 0-4
  LONG_PTR backgroundKind;  // 0, 16 or 32
  LONG_PTR textWidthChars;
  LONG_PTR lineHeight;
  LONG_PTR perItemHelp;
  HBITMAP bitmap;
  HBRUSH backgroundBrush;
};

// The entry painter: draws an owner-drawn item of a control with ListBitmapInfo; 0 (nothing
// drawn) for a control without it or an empty item.
LONG_PTR PaintListEntry(HWND page, const UIControlRecord* record, UISheetState* state,
                        DRAWITEMSTRUCT* draw);

#endif
