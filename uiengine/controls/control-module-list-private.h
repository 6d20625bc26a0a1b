// Control types 41-44: the module list in a list box (41) or a combo box (42), the printer's name
// (43) and the sheet's About title (44) on ordinary pages.
#ifndef VELMAR_UIENGINE_CONTROLS_CONTROL_MODULE_LIST_PRIVATE_H
#define VELMAR_UIENGINE_CONTROLS_CONTROL_MODULE_LIST_PRIVATE_H

#include <windows.h>

#include "shared/ui-page.h"

LONG_PTR ModuleListInit(HWND page, const UIControlRecord* record, UISheetState* state,
                        LONG_PTR first);
LONG_PTR ModuleComboInit(HWND page, const UIControlRecord* record, UISheetState* state,
                         LONG_PTR first);
LONG_PTR ModuleListRefresh(HWND page, const UIControlRecord* record, UISheetState* state);
LONG_PTR ModuleListValueToControl(HWND window, const UIControlRecord* record, UISheetState* state,
                                  LONG_PTR result);
LONG_PTR HostTextInit(HWND page, const UIControlRecord* record, UISheetState* state,
                      LONG_PTR first);
LONG_PTR HostTextRefresh(HWND page, const UIControlRecord* record, UISheetState* state);
LONG_PTR AboutTextInit(HWND page, const UIControlRecord* record, UISheetState* state,
                       LONG_PTR first);
LONG_PTR AboutTextRefresh(HWND page, const UIControlRecord* record, UISheetState* state);

#endif
