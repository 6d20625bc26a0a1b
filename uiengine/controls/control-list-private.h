// The list and combo types (5, 6, 26-29): item data, the fill from the record's entries, a
// profile file or the host, the selection kept as the value, and the entry painter of the
// owner-drawn bitmap lists, which the bitmap button falls back on.
#ifndef VELMAR_UIENGINE_CONTROLS_CONTROL_LIST_PRIVATE_H
#define VELMAR_UIENGINE_CONTROLS_CONTROL_LIST_PRIVATE_H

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

// What the host writes into a UIEV_LISTENTRY event's extra data for one host entry: the entry's
// text and, for the bitmap types, its image index.
struct UIListHostEntry {
  LPCWSTR text;
  LONG_PTR imageIndex;
};

// Item data: the entry number in bits 0-15 (bit 15 marks a host entry while the host's entries
// are merged), the image index in bits 16-31.
constexpr LONG_PTR kEntryNumberMask = 0xFFFF;
constexpr LONG_PTR kHostEntryMark = 0x8000;
constexpr LONG_PTR kEntryNumberLimit = 0x8000;

// Types 5, 6 and 26-29.
LONG_PTR ListInit(HWND page, const UIControlRecord* record, UISheetState* state, LONG_PTR first);
LONG_PTR ListRefresh(HWND page, const UIControlRecord* record, UISheetState* state);
LONG_PTR ListCommand(HWND page, const UIControlRecord* record, UISheetState* state,
                     LONG_PTR controlId, LONG_PTR code, LONG_PTR position);
LONG_PTR ListApply(HWND page, const UIControlRecord* record, UISheetState* state);
LONG_PTR ListResetToDefault(HWND page, const UIControlRecord* record, UISheetState* state,
                            LONG_PTR phase, const CompleteDevmode* source);
LONG_PTR ListDestroy(HWND page, const UIControlRecord* record, UISheetState* state);
LONG_PTR ListMeasureItem(HWND page, const UIControlRecord* record, UISheetState* state,
                         LONG_PTR controlId, MEASUREITEMSTRUCT* measure);
LONG_PTR ListDrawItem(HWND page, const UIControlRecord* record, UISheetState* state,
                      LONG_PTR controlId, DRAWITEMSTRUCT* draw);
LONG_PTR ListCtlColor(HWND page, const UIControlRecord* record, UISheetState* state, HDC dc,
                      UINT message);
LONG_PTR ListGetHelpText(HWND page, const UIControlRecord* record, UISheetState* state,
                         LONG_PTR controlId, POINT* point);
LONG_PTR ListToControl(HWND control, const UIControlRecord* record, UISheetState* state,
                       LONG_PTR result);
LONG_PTR ListFromControl(HWND control, const UIControlRecord* record, UISheetState* state,
                         LONG_PTR value, void* extra, LONG_PTR result);

// Where the entry painter puts an item's image, text and focus rectangle.
struct EntryLayout {
  RECT item;     // the item's rectangle, less the scroll bar's room of a multi-column list
  POINT image;   // the image cell's top left corner
  LONG sourceX;  // the image cell's left edge in the strip
  RECT text;     // the first text line's rectangle
  UINT align;    // DT_CENTER, DT_LEFT or DT_RIGHT
  RECT focus;
};
// The sheet's reading order as the painter sees it.
struct EntryMirroring {
  bool rightToLeft;  // a right-to-left sheet
  bool native;       // the system mirrors its windows (and device contexts) itself
};
EntryLayout LayOutEntry(const ListBitmapInfo& info, const RECT& item, LONG_PTR imageIndex,
                        bool comboBox, bool multiColumn, EntryMirroring mirroring);

// The entry painter: draws an owner-drawn item of a control with ListBitmapInfo; 0 (nothing
// drawn) for a control without it or an empty item.
LONG_PTR PaintListEntry(HWND page, const UIControlRecord* record, UISheetState* state,
                        DRAWITEMSTRUCT* draw);

#endif
