// The modules of the driver set as the About box and the module-list controls show them: each
// module's file found in the driver directories, its product version, or (with Ctrl and Shift
// held) the banner its ModuleInfo export reports.
#ifndef VELMAR_UIENGINE_SHEET_MODULE_LIST_INTERNAL_H
#define VELMAR_UIENGINE_SHEET_MODULE_LIST_INTERNAL_H

#include <windows.h>

#include "uiengine/sheet/sheet-state-internal.h"

constexpr UINT kDebugBuildTextId = 706;      // "(debug)"
constexpr UINT kMissingVersionTextId = 707;  // "(information missing)"
constexpr UINT kOwnDescriptionTextId = 760;  // a module's own kind
constexpr size_t kBannerTextChars = 256;     // each banner line is read at most this far
constexpr size_t kVersionTextChars = 256;

// The full path of a module file in `path` (MAX_PATH characters): the printer-driver directory's
// "\3\" (from Windows 2000 on), "\2\" and itself, then the system directory; empty when the name
// is empty or none holds the file.
void FindModuleFile(WCHAR path[MAX_PATH], LPCWSTR fileName);

// The product version of the file (kVersionTextChars characters), with its special-build text
// and the debug mark; the language module's string 707 without a version resource.
void GetProductVersionText(UISheetState* state, LPCWSTR path, WCHAR* text);

// Fills a list box (`isList`) or combo box with a line per module: the normal view, or with Ctrl
// and Shift held the diagnostic view of the modules' banners.
void FillModuleList(UISheetState* state, HWND window, bool isList);

// The same with the About box's extent rule: a line wider than the rest widens the scrolled
// extent to its width plus `extentMargin` (0: plus half the client width).
void FillModuleLines(UISheetState* state, HWND window, bool isList, int extentMargin);
constexpr int kAboutBoxExtentMargin = 4;

// Whether Ctrl and Shift are both held now.
bool DiagnosticViewWanted();

#endif
