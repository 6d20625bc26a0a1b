// UxTheme.dll (from Windows XP on): visual styles as a program asks for them.
#ifndef VELMAR_UXTHEME_H
#define VELMAR_UXTHEME_H

#include <windows.h>

#ifndef RC_INVOKED
typedef HANDLE HTHEME;

#ifdef __cplusplus
extern "C" {
#endif

// The theme data of the first class of the list (names split by ';' or ',') that the active
// visual style draws for the window; null without visual styles, for a window whose style is
// switched off, or when no class of the list is drawn.
HTHEME WINAPI OpenThemeData(HWND hwnd, LPCWSTR pszClassList);
HRESULT WINAPI CloseThemeData(HTHEME hTheme);
// Whether visual styles are on for the user, and for this program.
BOOL WINAPI IsThemeActive(void);
BOOL WINAPI IsAppThemed(void);
// The style the window is drawn with from now on: two empty strings switch visual styles off for
// it, two nulls give it back the default.
HRESULT WINAPI SetWindowTheme(HWND hwnd, LPCWSTR pszSubAppName, LPCWSTR pszSubIdList);
// Paints, into the child's device context, what its parent draws behind it (its WM_ERASEBKGND and
// WM_PRINTCLIENT), within the rectangle of the child's client area (null: all of it).
HRESULT WINAPI DrawThemeParentBackground(HWND hwnd, HDC hdc, const RECT* prc);

#ifdef __cplusplus
}
#endif
#endif  // RC_INVOKED

#endif
