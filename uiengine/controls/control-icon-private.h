// The icon (2) and picture (1) types: one image chosen by the first of the record's entries whose
// condition holds, an entry 0 with condition 0 being the default shown when no later one holds.
#ifndef VELMAR_UIENGINE_CONTROLS_CONTROL_ICON_PRIVATE_H
#define VELMAR_UIENGINE_CONTROLS_CONTROL_ICON_PRIVATE_H

#include <windows.h>

#include "shared/ui-page.h"

// The default entry's resource id (16 bits), kept on the control from its first Init; absent when
// the record has no default.
constexpr WCHAR kDefaultImageProperty[] = u"KR_NO_DSC";

// The icon type: a static icon control set with STM_SETICON.
LONG_PTR IconInit(HWND page, const UIControlRecord* record, UISheetState* state, LONG_PTR first);
LONG_PTR IconRefresh(HWND page, const UIControlRecord* record, UISheetState* state);
// The picture type: the background of an image list window; id 0 hides the control.
LONG_PTR PictureInit(HWND page, const UIControlRecord* record, UISheetState* state, LONG_PTR first);
LONG_PTR PictureRefresh(HWND page, const UIControlRecord* record, UISheetState* state);
// Both: clicks on the control itself are taken (1), others are not theirs (0).
LONG_PTR ImageControlCommand(HWND page, const UIControlRecord* record, UISheetState* state,
                             LONG_PTR controlId, LONG_PTR code, LONG_PTR position);
LONG_PTR ImageControlDestroy(HWND page, const UIControlRecord* record, UISheetState* state);

#endif
