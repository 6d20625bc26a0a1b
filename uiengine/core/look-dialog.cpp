// The own look's top-level dialogs: the frame and the caption painted in the look's colours, the
// caption's state following activation, the look switched off as the dialog goes.
#include <windows.h>

#include "uiengine/core/look-internal.h"
#include "uiengine/core/look-private.h"

namespace {

// Paints a top-level dialog's border and caption in place of the system. The window procedure
// hands activation and frame-painting messages to PaintFrame, which draws the border from the
// outside inwards and then the caption within it; BorderWidth gives the offset both use. On
// destruction the look is switched off before the previous procedure sees the message. Other
// messages, and a minimised dialog's painting, are forwarded.
int BorderWidth(HWND window) {
  LONG style = GetWindowLongW(window, GWL_STYLE);
  LONG extended = GetWindowLongW(window, GWL_EXSTYLE);
  // WS_CAPTION contains the WS_DLGFRAME bit, so a window with a caption gets this width even when
  // it also has WS_THICKFRAME. With metrics of 3 and 1 the border is 4.
  if ((extended & WS_EX_DLGMODALFRAME) || (style & DS_MODALFRAME) || (style & WS_DLGFRAME))
    return GetSystemMetrics(SM_CXDLGFRAME) + GetSystemMetrics(SM_CXBORDER);
  if (style & WS_THICKFRAME) return GetSystemMetrics(SM_CXFRAME);
  if (style & WS_BORDER) return GetSystemMetrics(SM_CXBORDER);
  return 0;
}

bool HasCaption(HWND window) {
  // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME; without the comparison a window with only a
  // border would count as captioned.
  return (GetWindowLongW(window, GWL_STYLE) & WS_CAPTION) == WS_CAPTION;
}

// A system bitmap (its part `source` of the given width, whole when 0) stretched into `target`.
void DrawSystemBitmap(HDC dc, WORD id, const RECT& target, bool leftHalf) {
  HBITMAP bitmap = LoadBitmapW(nullptr, MAKEINTRESOURCEW(id));
  if (!bitmap) return;
  BITMAP info{};
  GetObjectW(bitmap, sizeof info, &info);
  HDC source = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(source, bitmap);
  int width = leftHalf ? info.bmWidth / 2 : info.bmWidth;
  StretchBlt(dc, target.left, target.top, target.right - target.left, target.bottom - target.top,
             source, 0, 0, width, info.bmHeight, SRCCOPY);
  SelectObject(source, old);
  DeleteDC(source);
  DeleteObject(bitmap);
}

void PaintCaption(HWND window, HDC dc, int border, int width, bool active) {
  if (!HasCaption(window)) return;
  LONG style = GetWindowLongW(window, GWL_STYLE);
  int height = GetSystemMetrics(SM_CYCAPTION) - GetSystemMetrics(SM_CYBORDER);
  RECT caption = {border, border, width - border, border + height};
  if (caption.right <= caption.left || height <= 2) return;
  COLORREF shadow = LookColourOf(kLookShadow), highlight = LookColourOf(kLookHighlight);
  FillColour(dc, caption.left, caption.top, caption.left + 1, caption.bottom, shadow);
  FillColour(dc, caption.left, caption.bottom - 1, caption.right, caption.bottom, highlight);
  FillColour(dc, caption.right - 1, caption.top, caption.right, caption.bottom, highlight);
  // The top edge is not taken off, since the shadow line above the caption belongs to the border
  // and is drawn by PaintFrame.
  RECT text = {caption.left + 1, caption.top, caption.right - 1, caption.bottom - 1};
  // The buttons are squares that cut the title's area from both ends. With `text.right` at 300 and
  // a box of 17, zoom takes 283 to 300, reduce 266 to 283, and the title ends at 266.
  int box = text.bottom - text.top;
  if (style & WS_SYSMENU) {
    RECT menu = {text.left, text.top, text.left + box, text.bottom};
    DrawSystemBitmap(dc, OBM_CLOSE, menu, true);
    FillColour(dc, menu.right, text.top, menu.right + 1, text.bottom, LookColourOf(kLookBlack));
    text.left = menu.right + 1;
  }
  if (style & WS_MAXIMIZEBOX) {
    RECT zoom = {text.right - box, text.top, text.right, text.bottom};
    DrawSystemBitmap(dc, IsZoomed(window) ? OBM_RESTORE : OBM_ZOOM, zoom, false);
    text.right = zoom.left;
  }
  if (style & WS_MINIMIZEBOX) {
    RECT reduce = {text.right - box, text.top, text.right, text.bottom};
    DrawSystemBitmap(dc, OBM_REDUCE, reduce, false);
    text.right = reduce.left;
  }
  HBRUSH fill = GetSysColorBrush(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
  FillRect(dc, &text, fill);
  WCHAR title[256] = {};
  int length = GetWindowTextW(window, title, 256);
  HFONT font = reinterpret_cast<HFONT>(GetStockObject(SYSTEM_FONT));
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  HFONT captionFont = nullptr;
  // The caption font is made anew at each painting; the stock font, which needs no deletion,
  // stands in when that fails.
  if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
    captionFont = CreateFontIndirectW(&metrics.lfCaptionFont);
  HGDIOBJ oldFont = SelectObject(dc, captionFont ? captionFont : font);
  int oldMode = SetBkMode(dc, TRANSPARENT);
  COLORREF oldColour =
      SetTextColor(dc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
  DrawTextW(dc, title, length, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  SetTextColor(dc, oldColour);
  SetBkMode(dc, oldMode);
  SelectObject(dc, oldFont);
  if (captionFont) DeleteObject(captionFont);
}

void PaintFrame(HWND window, bool active) {
  // This device context has its origin at the window's corner, not the client area's, hence the
  // rectangles starting at 0.
  HDC dc = GetWindowDC(window);
  if (!dc) return;
  RECT rect{};
  GetWindowRect(window, &rect);
  int width = rect.right - rect.left, height = rect.bottom - rect.top;
  int border = BorderWidth(window);
  if (border > 0) {
    COLORREF face = LookColourOf(kLookFace);
    FillColour(dc, 0, 0, width, 1, face);
    FillColour(dc, 0, 0, 1, height, face);
    FillColour(dc, width - 1, 0, width, height, LookColourOf(kLookBlack));
    FillColour(dc, 0, height - 1, width, height, LookColourOf(kLookBlack));
    if (border > 1) {
      COLORREF highlight = LookColourOf(kLookHighlight), shadow = LookColourOf(kLookShadow);
      FillColour(dc, 1, 1, width - 2, 2, highlight);
      FillColour(dc, 1, 1, 2, height - 2, highlight);
      FillColour(dc, width - 2, 1, width - 1, height - 1, shadow);
      FillColour(dc, 1, height - 2, width - 1, height - 1, shadow);
    }
    // With a border of 4, the lines above cover pixels 0 and 1 on each side, and pixels 2 and 3
    // are filled with the face.
    if (border > 2) {
      FillColour(dc, 2, 2, width - 2, border, face);
      FillColour(dc, 2, height - border, width - 2, height - 2, face);
      FillColour(dc, 2, 2, border, height - 2, face);
      FillColour(dc, width - border, 2, width - 2, height - 2, face);
      if (HasCaption(window))
        FillColour(dc, border - 1, border - 1, width - border + 1, border,
                   LookColourOf(kLookShadow));
    }
  }
  PaintCaption(window, dc, border, width, active);
  ReleaseDC(window, dc);
}

}  // namespace

LRESULT CALLBACK LookDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCACTIVATE:
      if (!IsIconic(window)) {
        PaintFrame(window, wParam != FALSE);
        // The message is not forwarded, because the default handling would draw the system's
        // caption over this one; TRUE lets the activation change go ahead.
        return TRUE;
      }
      break;
    case WM_NCPAINT:
      if (!IsIconic(window)) {
        // WM_NCPAINT does not carry the activation state, so it is asked for; the whole frame is
        // painted whatever the update region.
        PaintFrame(window, GetActiveWindow() == window);
        return 0;
      }
      break;
    case WM_DESTROY:
      // The look leaves the dialog before it goes; the previous procedure is still to be called.
      if (auto previous = reinterpret_cast<WNDPROC>(GetPropW(window, kLookProcedureProperty))) {
        // Switching off removes the property, so `previous` has to be read first; ForwardLook
        // would no longer find it and would go to the default procedure.
        SwitchLookOff(window);
        return CallWindowProcW(previous, window, message, wParam, lParam);
      }
      break;
    default:
      break;
  }
  return ForwardLook(window, message, wParam, lParam);
}
