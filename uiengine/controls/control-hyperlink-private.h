// The hyperlink type (46): configures its `_Hyperlink` window from the control record (colours,
// hover switch and underline mode in entry 0, the target in entry 1) and opens the target when
// the window reports a click.
#ifndef VELMAR_UIENGINE_CONTROLS_CONTROL_HYPERLINK_PRIVATE_H
#define VELMAR_UIENGINE_CONTROLS_CONTROL_HYPERLINK_PRIVATE_H

#include <windows.h>

#include "shared/ui-page.h"

LONG_PTR HyperlinkInit(HWND page, const UIControlRecord* record, UISheetState* state,
                       LONG_PTR first);
LONG_PTR HyperlinkRefresh(HWND page, const UIControlRecord* record, UISheetState* state);
LONG_PTR HyperlinkNotify(HWND page, const UIControlRecord* record, UISheetState* state,
                         NMHDR* header);

#endif
