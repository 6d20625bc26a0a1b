// The own look's two-line sunken frame.
#include "uiengine/core/look-frame-internal.h"

#include <windows.h>

namespace {

// Draws the frame as two nested one-pixel rectangles, the outer one first, each made of filled
// lines. The functions that take a window work in its parent's device context, because the outer
// line lies outside the window; with no parent they do nothing.
constexpr COLORREF kLightGrey = RGB(192, 192, 192);
constexpr COLORREF kDarkGrey = RGB(128, 128, 128);
constexpr COLORREF kWhite = RGB(255, 255, 255);

void Line(HDC dc, int left, int top, int right, int bottom, COLORREF colour) {
  if (right <= left || bottom <= top) return;
  HBRUSH brush = CreateSolidBrush(colour);
  RECT line = {left, top, right, bottom};
  FillRect(dc, &line, brush);
  DeleteObject(brush);
}

// One line of the frame on `rect`'s edge pixels.
void FrameLine(HDC dc, const RECT& rect, COLORREF topLeft, COLORREF bottomRight, bool withLeft) {
  Line(dc, rect.left, rect.top, rect.right, rect.top + 1, topLeft);
  if (withLeft) Line(dc, rect.left, rect.top, rect.left + 1, rect.bottom, topLeft);
  // The bottom line starts one pixel in, leaving the corner to the left line; without a left line
  // it starts at the edge.
  Line(dc, rect.left + (withLeft ? 1 : 0), rect.bottom - 1, rect.right, rect.bottom, bottomRight);
  Line(dc, rect.right - 1, rect.top + 1, rect.right, rect.bottom, bottomRight);
}

// The window's rectangle in its parent's client coordinates.
RECT PlaceInParent(HWND window, HWND parent) {
  RECT rect;
  GetWindowRect(window, &rect);
  MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

}  // namespace

void DrawSunkenFrame(HDC dc, const RECT& inner, bool leaveOutLeft) {
  RECT outer = inner;
  // An inner rectangle of 10, 10, 50, 30 gives an outer one of 9, 9, 51, 31.
  InflateRect(&outer, 1, 1);
  FrameLine(dc, outer, kDarkGrey, kWhite, !leaveOutLeft);
  FrameLine(dc, inner, GetSysColor(COLOR_WINDOWFRAME), kLightGrey, !leaveOutLeft);
}

void DrawSunkenFrameAround(HWND window, bool leaveOutLeft) {
  HWND parent = GetParent(window);
  if (!parent) return;
  HDC dc = GetDC(parent);
  if (!dc) return;
  DrawSunkenFrame(dc, PlaceInParent(window, parent), leaveOutLeft);
  ReleaseDC(parent, dc);
}

void EraseSunkenFrameAround(HWND window) {
  HWND parent = GetParent(window);
  if (!parent) return;
  HDC dc = GetDC(parent);
  if (!dc) return;
  RECT rect = PlaceInParent(window, parent);
  InflateRect(&rect, 1, 1);
  // This brush belongs to the system, so it is not deleted, unlike the ones Line makes.
  FillRect(dc, &rect, GetSysColorBrush(COLOR_BTNFACE));
  ReleaseDC(parent, dc);
}
