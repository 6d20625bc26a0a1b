// The position types: the scroll bar (11), the scroll value (22), the trackbar (39) and the track
// value (40), whose values show in a companion and whose companions follow their state. Their
// handlers, which the built-in type table names slot by slot.
#ifndef VELMAR_UIENGINE_CONTROLS_CONTROL_SCROLL_PRIVATE_H
#define VELMAR_UIENGINE_CONTROLS_CONTROL_SCROLL_PRIVATE_H

#include <windows.h>

#include "shared/ui-page.h"

// The parsed configuration, in the control's property "DSS".
constexpr WCHAR kScrollSettingsProperty[] = u"DSS";
constexpr int kScrollCompanionCount = 4;
struct ScrollSettings {
  LONG minimum;
  LONG maximum;
  LONG pageStep;
  LONG decimals;
  LONG suffix;         // the value text's last character; 0 for "%"
  LONG tickFrequency;  // trackbars
  LONG companions[kScrollCompanionCount];
};

LONG_PTR ScrollInit(HWND page, const UIControlRecord* record, UISheetState* state, LONG_PTR first);
LONG_PTR ScrollRefresh(HWND page, const UIControlRecord* record, UISheetState* state);
LONG_PTR ScrollCommand(HWND page, const UIControlRecord* record, UISheetState* state,
                       LONG_PTR controlId, LONG_PTR code, LONG_PTR position);
LONG_PTR ScrollDestroy(HWND page, const UIControlRecord* record, UISheetState* state);
LONG_PTR ScrollDisable(HWND page, const UIControlRecord* record, UISheetState* state);
LONG_PTR ScrollToControl(HWND window, const UIControlRecord* record, UISheetState* state,
                         LONG_PTR result);
LONG_PTR ScrollFromControl(HWND window, const UIControlRecord* record, UISheetState* state,
                           LONG_PTR value, void* extra, LONG_PTR result);
// The trackbar's class slots: nothing to register; prefix + "_Trackbar" removed if present.
LONG_PTR RegisterTrackbarClass(HMODULE module, LPCWSTR classPrefix);
LONG_PTR UnregisterTrackbarClass(HMODULE module, LPCWSTR classPrefix);

#endif
