// The visual-style wrapper: UxTheme.dll reached through one small object per sheet frame and per
// add-on page or dialog, so that the UI core runs on systems without the module. The module is
// loaded on first use (once per object) and every function it lacks gives a harmless answer.
#ifndef VELMAR_UIENGINE_SHEET_THEME_API_INTERNAL_H
#define VELMAR_UIENGINE_SHEET_THEME_API_INTERNAL_H

#include <windows.h>
#include <uxtheme.h>

// The UxTheme functions the wrapper calls, each with its slot of cached entry points.
enum ThemeEntry : int {
  kThemeOpenThemeData,
  kThemeCloseThemeData,
  kThemeIsThemeActive,
  kThemeSetWindowTheme,
  kThemeDrawThemeParentBackground,
  kThemeEntryCount,
};

struct ThemeApi {
  HTHEME theme;                       // 0: none
  HMODULE module;                     // UxTheme.dll, 0 until loaded (or when it cannot be)
  BOOL loadTried;                     // the module is loaded at most once per object
  FARPROC entries[kThemeEntryCount];  // the export, or the fallback, once resolved
};

// The class list every wrapper of the UI core opens its theme data for.
constexpr WCHAR kThemeClassList[] = u"Window,Dialog,TabCtrl";

// A new object (from the private heap) holding OpenThemeData(window, classList); null when out of
// memory.
ThemeApi* CreateThemeApi(HWND window, LPCWSTR classList);
// Closes the theme handle it holds and frees the object; UxTheme.dll stays loaded.
void DestroyThemeApi(ThemeApi* api);

// Whether the windows the object serves are drawn with visual styles: they are active and the
// object holds a theme handle.
LONG_PTR ThemeApiThemed(ThemeApi* api);
HRESULT ThemeApiDrawParentBackground(ThemeApi* api, HWND window, HDC dc, const RECT* rect);
HRESULT ThemeApiSetWindowTheme(ThemeApi* api, HWND window, LPCWSTR subAppName, LPCWSTR idList);

// UI slots 47 and 48, through the wrapper of the control's sheet frame (made by the first slot 47
// call); 0 without a sheet frame above the control.
LONG_PTR IsPageThemed(HWND control);
LONG_PTR DrawPageThemeBackground(HWND control, HDC dc, const RECT* rect);
// SetWindowTheme for a control of a sheet through its frame's wrapper; 1 when the wrapper exists.
LONG_PTR SetPageWindowTheme(HWND control, LPCWSTR subAppName, LPCWSTR idList);

#endif
