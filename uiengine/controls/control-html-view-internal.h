// The HTML view type (45): a page shown as an HTML form by a window class of the outside module
// Nelvax, which VelmarC loads beside itself. The type sends the view its configuration and each
// form element's value and properties as messages 2025-2039 with an argument list, and takes the
// values back when the view reports a change or the page is left.
#ifndef VELMAR_UIENGINE_CONTROLS_CONTROL_HTML_VIEW_INTERNAL_H
#define VELMAR_UIENGINE_CONTROLS_CONTROL_HTML_VIEW_INTERNAL_H

#include <windows.h>

#include "shared/ui-page.h"

LONG_PTR HtmlViewInit(HWND page, const UIControlRecord* record, UISheetState* state,
                      LONG_PTR first);
LONG_PTR HtmlViewRefresh(HWND page, const UIControlRecord* record, UISheetState* state);
LONG_PTR HtmlViewResetToDefault(HWND page, const UIControlRecord* record, UISheetState* state,
                                LONG_PTR phase, const CompleteDevmode* source);
LONG_PTR HtmlViewDestroy(HWND page, const UIControlRecord* record, UISheetState* state);
LONG_PTR HtmlViewNotify(HWND page, const UIControlRecord* record, UISheetState* state,
                        NMHDR* header);
LONG_PTR HtmlViewIsChanged(const UIControlRecord* record, UISheetState* state);
LONG_PTR HtmlViewKillActive(HWND page, const UIControlRecord* record, UISheetState* state);
// Loads Nelvax beside VelmarC; 1 whether or not it is there (without it the type works on no
// window, and the registration of the other types goes on).
LONG_PTR LoadHtmlViewModule(HMODULE module, LPCWSTR classPrefix);
// Frees it, unless the process is ending; 1.
LONG_PTR FreeHtmlViewModule(HMODULE module, LPCWSTR classPrefix);
// The loaded module, null when it is not.
HMODULE HtmlViewModule();

// The value offsets of the type-45 records' elements that may be restored from default values,
// for the host's reload of the printer settings: written from `at`, at most `room`; the count.
size_t HtmlViewDefaultOffsets(UISheetState* state, const UIControlRecord* record, LONG* at,
                              size_t room);
size_t HtmlViewElementCount(const UIControlRecord* record);

#endif
