// The option list type (35): a tree view of options, each an item whose text is a label with
// the option's value between "<" and ">", painted in its own colours (red or magenta while it
// differs from the session's value); the selected item's id is the control's value, and choosing
// an item shows the embedded control group that edits that option.
#ifndef VELMAR_UIENGINE_CONTROLS_CONTROL_OPTION_LIST_PRIVATE_H
#define VELMAR_UIENGINE_CONTROLS_CONTROL_OPTION_LIST_PRIVATE_H

#include <windows.h>
#include <commctrl.h>

#include "shared/ui-page.h"

// The tree's own record, in its window property "TVS" from the first build to Destroy.
constexpr WCHAR kOptionListProperty[] = u"TVS";
constexpr int kOptionIconMapSize = 1024;
constexpr int kOptionRowCount = 512;

// A row of the item table; id -1 marks a free row.
struct OptionRow {
  HTREEITEM parent;  // null for an item at the root
  LONG_PTR id;
  HTREEITEM item;
};

struct OptionListState {
  WNDPROC previous;    // the tree's procedure while it is subclassed
  BOOL systemColours;  // the sheet was not read-only at the first build
  HIMAGELIST images;
  // Icon id -> image index + 1; 0 not yet asked for, -1 in no module.
  int iconMap[kOptionIconMapSize];
  OptionRow* rows;  // kOptionRowCount of them
  LONG_PTR rowCount;
};

// Item data: bit 0 the changed mark, bits 1-8 the position of "<" in the item's text, bits 9-17
// that of ">" (both 0: no value part), bits 18-31 the item id.
constexpr LPARAM kOptionChangedMark = 1;
inline LONG OptionItemId(LPARAM data) { return static_cast<LONG>(data) >> 18; }
inline int OptionOpenPosition(LPARAM data) { return static_cast<int>((data >> 1) & 0xFF); }
inline int OptionClosePosition(LPARAM data) { return static_cast<int>((data >> 9) & 0x1FF); }

LONG_PTR OptionListInit(HWND page, const UIControlRecord* record, UISheetState* state,
                        LONG_PTR first);
LONG_PTR OptionListRefresh(HWND page, const UIControlRecord* record, UISheetState* state);
LONG_PTR OptionListResetToDefault(HWND page, const UIControlRecord* record, UISheetState* state,
                                  LONG_PTR phase, const CompleteDevmode* source);
LONG_PTR OptionListDestroy(HWND page, const UIControlRecord* record, UISheetState* state);
LONG_PTR OptionListNotify(HWND page, const UIControlRecord* record, UISheetState* state,
                          NMHDR* header);
LONG_PTR OptionListIsChanged(const UIControlRecord* record, UISheetState* state);
// The tree build, with the tree (or its page) as the window.
LONG_PTR OptionListToControl(HWND window, const UIControlRecord* record, UISheetState* state,
                             LONG_PTR result);
// The selection step for UIEV_CHANGED's default: `value` the notification code, `extra` the
// notification.
LONG_PTR OptionListFromControl(HWND window, const UIControlRecord* record, UISheetState* state,
                               LONG_PTR value, void* extra, LONG_PTR result);
// The tree's subclass: the tree paints itself, then the value parts are painted over.
LRESULT CALLBACK OptionListWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

#endif
