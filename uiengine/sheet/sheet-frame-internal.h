// The data and decoration of a property-sheet frame: global memory in window property "KR_PI_PS"
// of the frame, made by the first page that opens and destroyed with the last; the frame's
// subclassed window procedure and its private messages.
#ifndef VELMAR_UIENGINE_SHEET_SHEET_FRAME_INTERNAL_H
#define VELMAR_UIENGINE_SHEET_SHEET_FRAME_INTERNAL_H

#include <windows.h>

#include "shared/driver-callback-table.h"
#include "shared/ui-page.h"

struct RightToLeftHelper;

constexpr LONG_PTR kSheetFrameMagic = 262;
constexpr WCHAR kSheetFrameProperty[] = u"KR_PI_PS";
constexpr int kCompanionSlotCount = 10;

// Option flags: bits 0-2 are the printer's "Popup" value.
constexpr LONG_PTR kOptionTooltips = 0x1;    // system menu item 301
constexpr LONG_PTR kOptionMessages = 0x2;    // item 302: the message lists are shown
constexpr LONG_PTR kOptionPrintTime = 0x4;   // item 303: the sheet shows at print time
constexpr LONG_PTR kOptionsMenuAdded = 0x8;  // the options submenu is in the system menu
constexpr LONG_PTR kPopupOptionMask = 0x7;
constexpr LONG kDefaultPopupOptions = 7;

// The frame's private messages.
constexpr UINT kFrameReinitMessage = 2024;     // wParam a page or 0, lParam the state or 0
constexpr UINT kFrameCompanionMessage = 2025;  // wParam nonzero adds lParam's window, 0 removes
constexpr UINT kFrameMovedMessage = 2026;      // to companions: wParam 1 moved, 0 moving
constexpr UINT kValuesChangedMessage = 2027;   // to companions: lParam the working values

// The resources and ids the frame uses.
constexpr UINT kOptionsMenuId = 300;
constexpr UINT kOptionsMenuTextId = 740;
constexpr UINT kTooltipsItem = 301;
constexpr UINT kMessagesItem = 302;
constexpr UINT kPrintTimeItem = 303;
constexpr int kBannerControlId = 12340;
constexpr int kBannerAnchorFallbackId = 12323;
constexpr WCHAR kPopupValueName[] = u"Popup";

struct SheetFrameData {
  LONG_PTR magic;  // kSheetFrameMagic
  LONG_PTR size;   // sizeof(SheetFrameData)
  LONG_PTR optionFlags;
  WNDPROC previousProc;
  LONG_PTR openPageCount;
  HMODULE driverModule;
  HWND companions[kCompanionSlotCount];
  LPCWSTR printerName;
  HMENU menu;
  const DriverCallbackTable* hostTable;
  void* theme;
  RightToLeftHelper* rightToLeft;
};

// The locked frame data of `frame`; with a page entry it is made (and the frame decorated) when
// there is none. Null when there is none or it cannot be made.
SheetFrameData* GetSheetFrameData(HWND frame, const UIPageEntry* entry);
void ReleaseSheetFrameData(HWND frame);
// Writes "Popup" back when the options menu was added, restores the frame's procedure and frees
// the data and its property.
void DestroySheetFrameData(HWND frame);

// The frame data of a window's sheet (the window's first ancestor, itself included, that holds
// the property), locked until ReleaseSheetFrameData of the frame it gives.
HWND FindSheetFrame(HWND window);

// Whether the message lists are to be shown for a window of the sheet: option bit 1, or always
// without frame data (dependent dialogs run on their own).
bool MessageListsShown(HWND window);

// Sends a message to every companion window of the frame.
void NotifyCompanions(HWND frame, UINT message, WPARAM wParam, LPARAM lParam);

// The subclass procedure of the frame.
LRESULT CALLBACK SheetFrameWndProc(HWND frame, UINT message, WPARAM wParam, LPARAM lParam);

#endif
