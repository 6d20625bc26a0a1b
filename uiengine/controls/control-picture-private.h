// The picture types: the image list (12), the paper (13) and the page preview (23), each feeding
// its own window class from the sheet's values and turning its clicks into value changes.
#ifndef VELMAR_UIENGINE_CONTROLS_CONTROL_PICTURE_PRIVATE_H
#define VELMAR_UIENGINE_CONTROLS_CONTROL_PICTURE_PRIVATE_H

#include <windows.h>

#include "shared/ui-page.h"

// Image list.
LONG_PTR ImageListInit(HWND page, const UIControlRecord* record, UISheetState* state,
                       LONG_PTR first);
LONG_PTR ImageListRefresh(HWND page, const UIControlRecord* record, UISheetState* state);
LONG_PTR ImageListNotify(HWND page, const UIControlRecord* record, UISheetState* state,
                         NMHDR* header);
LONG_PTR ImageListIsChanged(const UIControlRecord* record, UISheetState* state);
LONG_PTR ImageListGetHelpText(HWND page, const UIControlRecord* record, UISheetState* state,
                              LONG_PTR controlId, POINT* point);

// Paper.
LONG_PTR PaperInit(HWND page, const UIControlRecord* record, UISheetState* state, LONG_PTR first);
LONG_PTR PaperRefresh(HWND page, const UIControlRecord* record, UISheetState* state);
LONG_PTR PaperCommand(HWND page, const UIControlRecord* record, UISheetState* state,
                      LONG_PTR controlId, LONG_PTR code, LONG_PTR position);

// Page preview.
LONG_PTR PagePreviewInit(HWND page, const UIControlRecord* record, UISheetState* state,
                         LONG_PTR first);
LONG_PTR PagePreviewRefresh(HWND page, const UIControlRecord* record, UISheetState* state);

#endif
