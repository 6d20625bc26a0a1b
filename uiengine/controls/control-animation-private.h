// The animation type (38): fills its `_Animation` window from the first clip record whose
// condition holds (or lets the host fill it), replays an unbound clip only when its list changed
// and a value-bound clip at every fill, and stops the clip when the page is left.
#ifndef VELMAR_UIENGINE_CONTROLS_CONTROL_ANIMATION_PRIVATE_H
#define VELMAR_UIENGINE_CONTROLS_CONTROL_ANIMATION_PRIVATE_H

#include <windows.h>

#include "shared/ui-page.h"

LONG_PTR AnimationInit(HWND page, const UIControlRecord* record, UISheetState* state,
                       LONG_PTR first);
LONG_PTR AnimationRefresh(HWND page, const UIControlRecord* record, UISheetState* state);
LONG_PTR AnimationCommand(HWND page, const UIControlRecord* record, UISheetState* state,
                          LONG_PTR controlId, LONG_PTR code, LONG_PTR position);
LONG_PTR AnimationApply(HWND page, const UIControlRecord* record, UISheetState* state);
LONG_PTR AnimationResetToDefault(HWND page, const UIControlRecord* record, UISheetState* state,
                                 LONG_PTR phase, const CompleteDevmode* source);
LONG_PTR AnimationDestroy(HWND page, const UIControlRecord* record, UISheetState* state);
LONG_PTR AnimationKillActive(HWND page, const UIControlRecord* record, UISheetState* state);
LONG_PTR AnimationValueToControl(HWND control, const UIControlRecord* record, UISheetState* state,
                                 LONG_PTR result);

#endif
