// DrawThemeParentBackground: the parent paints its background (WM_ERASEBKGND) and its client
// (WM_PRINTCLIENT) into the child's device context, moved by the child's place in the parent and
// clipped to the rectangle asked for; the context comes back as it was.
#include <windows.h>
#include <uxtheme.h>

#include "uxtheme/uxtheme-private.h"

extern "C" HRESULT WINAPI DrawThemeParentBackground(HWND hwnd, HDC hdc, const RECT* prc) {
  if (!IsWindow(hwnd)) return E_HANDLE;
  if (!hdc) return E_INVALIDARG;
  HWND parent = GetParent(hwnd);
  if (!parent) return E_FAIL;
  RECT area;
  if (prc)
    area = *prc;
  else
    GetClientRect(hwnd, &area);
  // The child's client origin in the parent's client coordinates.
  POINT origin = {0, 0};
  MapWindowPoints(hwnd, parent, &origin, 1);

  int saved = SaveDC(hdc);
  if (!saved) return E_FAIL;
  IntersectClipRect(hdc, area.left, area.top, area.right, area.bottom);
  OffsetViewportOrgEx(hdc, -origin.x, -origin.y, nullptr);
  SendMessageW(parent, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0);
  SendMessageW(parent, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(hdc), PRF_CLIENT);
  RestoreDC(hdc, saved);
  return S_OK;
}
