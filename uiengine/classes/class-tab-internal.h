// The UI core's own tab control, window class prefix + "_TabControl": a self-drawn strip of at most
// 20 tabs in staggered rows (or columns with TABS_VERTICAL) above (or left of) a body the control
// keeps as the rectangle its owner gave it; the control moves itself to make room for the strip.
// Captions end at ';' and wrap at spaces; the selected one is bold. The body lets the mouse and
// the painting through to the controls under it. The tab type (36) drives it through these
// messages and hears of the user's choices by WM_COMMAND: TABN_SELCHANGING first (a nonzero
// answer cancels), TABN_SELCHANGE after.
#ifndef VELMAR_UIENGINE_CLASSES_CLASS_TAB_INTERNAL_H
#define VELMAR_UIENGINE_CLASSES_CLASS_TAB_INTERNAL_H

#include <windows.h>

constexpr WCHAR kTabControlClassSuffix[] = u"_TabControl";
constexpr LONG kTabsVertical = 0x0040;  // TABS_VERTICAL
constexpr int kMostTabs = 20;

enum TabControlMessage : UINT {
  TABM_ADDTAB = 1024,      // lParam caption: its index, -1 when full or out of memory
  TABM_SETTABDATA = 1025,  // wParam index, lParam data: 1, 0 for a bad index
  TABM_INSERTTAB = 1026,   // wParam index (appends when out of range), lParam caption
  TABM_DELETETAB = 1027,   // wParam index: 1, 0 for a bad index
  TABM_FINDTEXT = 1028,    // lParam caption, any case: the first index, else -1
  TABM_FINDDATA = 1029,    // lParam data: the first index, else -1
  TABM_GETCOUNT = 1030,
  TABM_GETCURSEL = 1031,   // -1 until the first TABM_SETCURSEL
  TABM_SETCURSEL = 1032,   // wParam index, without notifying: 1, 0 for a bad index
  TABM_GETTEXTLEN = 1033,  // wParam index: 0 for a bad index
  TABM_GETTEXT = 1034,     // wParam index, lParam buffer of TABM_GETTEXTLEN + 1 characters
  TABM_GETTABWIDTH = 1035,
  TABM_GETTABHEIGHT = 1036,
  TABM_SETTABWIDTH = 1037,   // wParam pixels: lays out again; 0
  TABM_SETTABHEIGHT = 1038,  // wParam pixels: lays out again; 0
  TABM_GETTABDATA = 1039,    // wParam index: -1 for a bad index
};
// WM_COMMAND codes to the parent (high word), the control id in the low word.
constexpr WORD TABN_SELCHANGE = 0;
constexpr WORD TABN_SELCHANGING = 1;

// The tab type's RegisterWindowClass and UnregisterWindowClass slots.
LONG_PTR RegisterTabControlClass(HMODULE module, LPCWSTR classPrefix);
LONG_PTR UnregisterTabControlClass(HMODULE module, LPCWSTR classPrefix);

// A tab's rectangle in the control's client coordinates, for the tests; false for a bad index.
bool TabControlTabRect(HWND control, int index, RECT* rect);

#endif
