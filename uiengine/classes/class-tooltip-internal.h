// The hover-help window of a sheet (window class prefix + "_Tooltip"): a borderless pop-up that
// polls the mouse every 750 ms and, when it rests over a control of the active page, shows the
// control's help text in a small framed box below the cursor. It keeps no state of its own: it
// works on the sheet state whose memory handle is in its extra data, locked for each message.
#ifndef VELMAR_UIENGINE_CLASSES_CLASS_TOOLTIP_INTERNAL_H
#define VELMAR_UIENGINE_CLASSES_CLASS_TOOLTIP_INTERNAL_H

#include <windows.h>

#include "shared/ui-page.h"

constexpr WCHAR kTooltipClassSuffix[] = u"_Tooltip";
constexpr UINT_PTR kTooltipTimerId = 1000;
constexpr UINT kTooltipPeriod = 750;

// The tooltip type's (37) RegisterWindowClass and UnregisterWindowClass slots.
LONG_PTR RegisterTooltipClass(HMODULE module, LPCWSTR classPrefix);
LONG_PTR UnregisterTooltipClass(HMODULE module, LPCWSTR classPrefix);

// A hidden tooltip window owned by `owner` for the state in the global memory `stateMemory` (the
// state is locked as the window starts); null when it cannot be made.
HWND CreateTooltipWindow(HWND owner, HGLOBAL stateMemory);

// One tick as the timer runs it, on a locked state: shows, moves or hides the window.
void TooltipTick(HWND tooltip, UISheetState* state);

#endif
