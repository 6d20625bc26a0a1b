// The state of the watermark page and of its edit dialogs: the private area the UI core keeps for
// the window (window property "WATERMRK"), holding the watermark being edited, the list file's
// name and the look of the preview.
#ifndef VELMAR_WATERMARK_PAGE_STATE_PRIVATE_H
#define VELMAR_WATERMARK_PAGE_STATE_PRIVATE_H

#include <windows.h>

#include "watermark/list-file-private.h"

// A colour option of the preview; `set` is 0 when the language module configures none.
struct PreviewColor {
  COLORREF color;
  LONG set;
};

struct WatermarkPageState {
  WatermarkDefinition definition;       // the watermark being edited
  WCHAR listFile[kWatermarkPathChars];  // the list file it comes from and goes to
  LONG changed;                         // the definition differs from the list entry
  HCURSOR hoverCursor;
  HCURSOR dragCursor;
  // Options read from the language module.
  LONG dragEnabled;  // the preview's sheet can be grabbed to place the watermark
  LONG greyscale;    // colours are grey levels, chosen with a scroll bar
  LONG frameStyle;   // 0 none, 1 sunken, 2 raised, 3 black outline
  PreviewColor background;
  PreviewColor border;
  PreviewColor shadow;
  LONG mode;       // 0 the page, 1 a dialog
  LONG addDialog;  // dialog mode: 1 the add dialog, 0 the edit dialog
  LONG yFlip;      // 1: the y position is shown negated
};

// The page's modes.
constexpr LONG kWatermarkPageMode = 0;
constexpr LONG kWatermarkDialogMode = 1;

#endif
