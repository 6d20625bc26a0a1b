// The About box every page and dependent dialog opens on command 302: the printer's name and
// the driver set's modules with their versions, or their banners with Ctrl and Shift held.
#ifndef VELMAR_UIENGINE_SHEET_ABOUT_BOX_INTERNAL_H
#define VELMAR_UIENGINE_SHEET_ABOUT_BOX_INTERNAL_H

#include <windows.h>

#include "uiengine/sheet/sheet-state-internal.h"

constexpr WCHAR kAboutBoxTemplate[] = u"AboutBox";
constexpr int kAboutPrinterNameId = 750;
constexpr int kAboutLogoId = 751;  // an image list showing bitmap 751 as its background
constexpr ULONG_PTR kAboutLogoBitmap = 751;
constexpr int kAboutModuleListId = 752;
constexpr size_t kAboutTitleChars = 1024;

// Runs the box modally over the sheet's owner window, on a copy of the language module's
// "AboutBox" template; the state stays locked by the caller meanwhile.
void OpenAboutBox(UISheetState* state);

INT_PTR CALLBACK AboutBoxDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

#endif
