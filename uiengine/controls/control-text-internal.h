// The text edit, file-name and paper size range types (8, 10, 32, 30) and the file dialogs' hook
// procedure (UI slot 14): their handlers, which the built-in type table names slot by slot.
#ifndef VELMAR_UIENGINE_CONTROLS_CONTROL_TEXT_INTERNAL_H
#define VELMAR_UIENGINE_CONTROLS_CONTROL_TEXT_INTERNAL_H

#include <windows.h>

#include "shared/ui-page.h"

// The file-type combo box of the common file dialogs, and the property with which the hook keeps
// the dialog's structure.
constexpr int kFileTypeComboId = 1136;
constexpr WCHAR kFileDialogProperty[] = u"KrelOFN";

// Text edit (8) and file name (10): a wide string of at most iLength x 2 characters.
LONG_PTR TextInit(HWND page, const UIControlRecord* record, UISheetState* state, LONG_PTR first);
LONG_PTR TextRefresh(HWND page, const UIControlRecord* record, UISheetState* state);
LONG_PTR TextCommand(HWND page, const UIControlRecord* record, UISheetState* state,
                     LONG_PTR controlId, LONG_PTR code, LONG_PTR position);
LONG_PTR TextResetToDefault(HWND page, const UIControlRecord* record, UISheetState* state,
                            LONG_PTR phase, const CompleteDevmode* source);
LONG_PTR TextIsChanged(const UIControlRecord* record, UISheetState* state);
LONG_PTR TextToControl(HWND control, const UIControlRecord* record, UISheetState* state,
                       LONG_PTR result);
LONG_PTR TextFromControl(HWND control, const UIControlRecord* record, UISheetState* state,
                         LONG_PTR value, void* extra, LONG_PTR result);
LONG_PTR FileNameInit(HWND page, const UIControlRecord* record, UISheetState* state,
                      LONG_PTR first);
LONG_PTR FileNameRefresh(HWND page, const UIControlRecord* record, UISheetState* state);
LONG_PTR FileNameDisable(HWND page, const UIControlRecord* record, UISheetState* state);
// The edit and the browse button, or the two fields of a size range.
LONG_PTR OwnsControlPair(const UIControlRecord* record, LONG_PTR controlId);

// Paper size ranges: 32 the custom width's limits, 30 the custom height's.
LONG_PTR SizeRangeInit(HWND page, const UIControlRecord* record, UISheetState* state,
                       LONG_PTR first);
LONG_PTR SizeRangeRefresh(HWND page, const UIControlRecord* record, UISheetState* state);
LONG_PTR SizeRangeDisable(HWND page, const UIControlRecord* record, UISheetState* state);

// UI slot 14: keeps an open or save dialog's default extension in step with its file type.
UINT_PTR CALLBACK FileDialogHookProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

#endif
