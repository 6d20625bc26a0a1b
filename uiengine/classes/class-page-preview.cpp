// The page preview window class: a blank page in its orientation's proportions with a letter F
// turned by the rotation, mirrored, scaled, clipped to the printable area unless edge-to-edge
// printing is on, and in inverted colours for negative printing.
#include <windows.h>

#include <algorithm>
#include <utility>

#include "uiengine/classes/class-image-internal.h"
#include "uiengine/classes/class-registration-private.h"
#include "uiengine/classes/class-paper-internal.h"
#include "uiengine/controls/control-type-internal.h"
#include "uiengine/sheet/right-to-left-internal.h"

namespace {

// Draws a small page with a letter F that shows how print settings turn, mirror, scale and clip a
// page. The window keeps a PageState in its first extra slot from WM_NCCREATE to WM_NCDESTROY, and
// PAGM_SETPREVIEW replaces the settings in it. Painting computes the page rectangle, then a glyph
// box centred on it, then the ten corners of the F, and draws them through an off-screen bitmap.
// The geometry functions use no window and work from their arguments alone.
PageState* StateOf(HWND window) {
  return reinterpret_cast<PageState*>(GetWindowLongPtrW(window, 0));
}

// F0: upright (or its turns by half), the stem from X, the bars toward X2.
void F0(POINT* p, LONG X, LONG X2, LONG Y, LONG a1, LONG a2, LONG a3, LONG Y2) {
  // With X 0, X2 50, Y 0, Y2 100 and thicknesses 10, 25 and 20, the stem is 10 wide, the top bar
  // fills y 0 to 20 across 50, and the middle bar fills y 40 to 60 out to x 25. Negative
  // thicknesses with swapped ends give the reflected letter.
  const POINT points[10] = {{X, Y},
                            {X2, Y},
                            {X2, Y + a3},
                            {X + a1, Y + a3},
                            {X + a1, Y + 2 * a3},
                            {X + a2, Y + 2 * a3},
                            {X + a2, Y2 - 2 * a3},
                            {X + a1, Y2 - 2 * a3},
                            {X + a1, Y2},
                            {X, Y2}};
  std::copy(points, points + 10, p);
}

// F1: lying on its side, the stem along E, the bars toward C.
void F1(POINT* p, LONG D, LONG C, LONG E, LONG a1, LONG a2, LONG a3, LONG a4) {
  // With D 0, C 0, E 50, a1 20, a2 100, a3 10 and a4 25, the letter's top bar stands at x 0 to 20,
  // the stem runs along y 40 to 50, and the middle bar stands at x 40 to 60 up to y 25.
  const POINT points[10] = {{D, E},
                            {D, C},
                            {D + a1, C},
                            {D + a1, E - a3},
                            {D + 2 * a1, E - a3},
                            {D + 2 * a1, E - a4},
                            {a2 - 2 * a1, E - a4},
                            {a2 - 2 * a1, E - a3},
                            {a2, E - a3},
                            {a2, E}};
  std::copy(points, points + 10, p);
}

void Paint(HWND window, PageState* state) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  if (!dc) return;
  RECT client;
  GetClientRect(window, &client);
  HDC buffer = CreateCompatibleDC(dc);
  HBITMAP bitmap = buffer ? CreateCompatibleBitmap(dc, client.right, client.bottom) : nullptr;
  if (!bitmap) {
    if (buffer) DeleteDC(buffer);
    // EndPaint is needed here too: without it the area stays invalid and WM_PAINT keeps coming.
    EndPaint(window, &paint);
    return;
  }
  HGDIOBJ oldBitmap = SelectObject(buffer, bitmap);
  bool raised = (state->style & PAGS_RAISED) != 0;
  DrawPictureControlFrame(window, buffer, client, raised, !raised && (state->style & PAGS_SUNKEN));
  const PagePreviewDesc& preview = state->preview;
  RECT page = ComputePageRect(client.right, client.bottom, preview.landscape != 0);
  bool negative = preview.negative != 0;
  HGDIOBJ oldBrush = SelectObject(buffer, GetStockObject(negative ? GRAY_BRUSH : WHITE_BRUSH));
  Rectangle(buffer, page.left, page.top, page.right, page.bottom);
  LONG inset = preview.edgeToEdge ? 0 : 3;
  // The clip is set after the page outline is drawn, so the inset cuts the glyph but not the page
  // border.
  IntersectClipRect(buffer, page.left + inset, page.top + inset, page.right - inset,
                    page.bottom - inset);
  LONG width = page.right - page.left, height = page.bottom - page.top;
  // A quarter turn lays the letter on its side, so its box takes the page's height as width. The
  // box shares the page's centre, and what reaches past the page is clipped.
  if (preview.rotation == 1 || preview.rotation == 3) std::swap(width, height);
  RECT box;
  box.left = (client.right - width) >> 1;
  box.top = (client.bottom - height) >> 1;
  box.right = box.left + width;
  box.bottom = box.top + height;
  // On a natively mirrored window the flag is inverted, so a mirror setting there yields the
  // unmirrored points.
  bool mirror = (preview.mirror != 0) != (HasNativeMirroring(window) != 0);
  POINT glyph[10];
  if (ComputePageGlyph(preview, mirror, box, glyph)) {
    SelectObject(buffer, GetStockObject(negative ? WHITE_BRUSH : GRAY_BRUSH));
    Polygon(buffer, glyph, 10);
  }
  SelectObject(buffer, oldBrush);
  SelectClipRgn(buffer, nullptr);
  BitBlt(dc, 0, 0, client.right, client.bottom, buffer, 0, 0, SRCCOPY);
  // The bitmap must be out of the device context before it can be deleted.
  SelectObject(buffer, oldBitmap);
  DeleteObject(bitmap);
  DeleteDC(buffer);
  EndPaint(window, &paint);
}

}  // namespace

RECT ComputePageRect(LONG clientWidth, LONG clientHeight, bool landscape) {
  // The page is three quarters of the client width at a ratio of 40 to 50, or three quarters of
  // the height if that would be too tall. A 160 by 200 client gives 120 by 150, while 200 by 100
  // gives 60 by 75.
  LONG width = (3 * clientWidth) >> 2, height;
  if (MulDiv(width, 50, 40) < clientHeight) {
    height = width * 50 / 40;
  } else {
    height = (3 * clientHeight) >> 2;
    width = height * 40 / 50;
  }
  PaperCells cells;
  // Code 0 means no cells, so this call merely turns the page for landscape: 120 by 150 becomes
  // 150 by 120.
  ComputePaperCells(0, 0, 0, landscape, &width, &height, &cells);
  LONG left = (clientWidth - width) >> 1, top = (clientHeight - height) >> 1;
  return RECT{left, top, left + width, top + height};
}

bool ComputePageGlyph(const PagePreviewDesc& preview, bool mirror, RECT box, POINT points[10]) {
  LONG_PTR rotation = preview.rotation;
  // The points stay unwritten for a rotation outside the range, so the caller must check the
  // result before drawing.
  if (rotation < 0 || rotation > 3) return false;
  bool landscape = preview.landscape != 0, sideways = rotation == 1 || rotation == 3;
  // The insets depend on orientation and turn: an upright letter on a portrait page loses 10
  // pixels left and right and 5 at top and bottom.
  LONG h = sideways ? (landscape ? 0 : 15) : (landscape ? 5 : 10);
  LONG v = sideways ? (landscape ? 15 : 0) : 5;
  LONG x0 = box.left + h, x1 = box.right - h, y0 = box.top + v, y1 = box.bottom - v;
  if (preview.scale != 100) {
    LONG scale = static_cast<LONG>(preview.scale);
    // Scaling keeps the centre: an x range of 20 to 120 at 50 percent is 50 wide and becomes 45 to
    // 95.
    LONG nw = MulDiv(x1 - x0, scale, 100);
    x0 = ((x0 + x1) >> 1) - (nw >> 1);
    x1 = x0 + nw;
    LONG nh = MulDiv(y1 - y0, scale, 100);
    y0 = ((y0 + y1) >> 1) - (nh >> 1);
    y1 = y0 + nh;
  }
  LONG W = x1 - x0, H = y1 - y0;
  // Bars and stem are a fifth of the box thick, and the middle bar reaches half way across.
  LONG a = W / 5, b = H / 5, hw = W >> 1, hh = H >> 1;
  // Mirroring swaps the ends across the bars and negates the matching thicknesses. Unmirrored,
  // rotation 1 puts the letter's top at the left and rotation 3 at the right.
  switch (rotation) {
    case 0:
      if (!mirror)
        F0(points, x0, x1, y0, a, hw, b, y1);
      else
        F0(points, x1, x0, y0, -a, -hw, b, y1);
      break;
    case 1:
      if (!mirror)
        F1(points, x0, y0, y1, a, x1, b, hh);
      else
        F1(points, x0, y1, y0, a, x1, -b, -hh);
      break;
    case 2:
      if (!mirror)
        F0(points, x1, x0, y1, -a, -hw, -b, y0);
      else
        F0(points, x0, x1, y1, a, hw, -b, y0);
      break;
    default:
      if (!mirror)
        F1(points, x1, y1, y0, -a, x0, -b, -hh);
      else
        F1(points, x1, y0, y1, -a, x0, b, hh);
      break;
  }
  return true;
}

LRESULT CALLBACK PageWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  PageState* state = StateOf(window);
  if (message == WM_NCCREATE) {
    void* made = AllocControlState(sizeof(PageState));
    if (!made) return FALSE;
    SetWindowLongPtrW(window, 0, reinterpret_cast<LONG_PTR>(made));
    return DefWindowProcW(window, message, wParam, lParam);
  }
  if (!state) return DefWindowProcW(window, message, wParam, lParam);
  // Enable, redraw and show messages are answered here and do not reach the switch.
  if (LRESULT answer; PaperFlagMessage(window, message, wParam, lParam, &state->flags, &answer))
    return answer;
  switch (message) {
    case WM_CREATE:
      *state = {};
      state->style = GetWindowLongW(window, GWL_STYLE);
      // A scale of 0 would collapse the letter to a point, so a new control starts at 100 percent.
      state->preview.scale = 100;
      return 0;
    case PAGM_SETPREVIEW: {
      const auto* preview = reinterpret_cast<const PagePreviewDesc*>(lParam);
      // A null description is refused with 1 and leaves the settings as they were; success answers
      // 0, and a non-zero wParam asks for a repaint.
      if (!preview) return 1;
      state->preview = *preview;
      if (wParam) InvalidateRect(window, nullptr, FALSE);
      return 0;
    }
    case WM_NCDESTROY:
      // The record lives until the last message of the window; clearing the slot sends later calls
      // to DefWindowProcW.
      LocalFree(state);
      SetWindowLongPtrW(window, 0, 0);
      return DefWindowProcW(window, message, wParam, lParam);
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      Paint(window, state);
      return 0;
    default:
      // Message numbers above the known one, up to 0x7FFF, get the same failure answer as a bad
      // argument.
      if (message > PAGM_SETPREVIEW && message <= 0x7FFF) return 1;
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

LONG_PTR RegisterPageClass(HMODULE module, LPCWSTR classPrefix) {
  return RegisterCoreWindowClass(module, classPrefix, kPagePreviewSuffix, &PageWndProc);
}

LONG_PTR UnregisterPageClass(HMODULE module, LPCWSTR classPrefix) {
  return UnregisterCoreWindowClass(module, classPrefix, kPagePreviewSuffix);
}
