// What the standard controls share: their painting and font messages, notifying the parent, its
// colours, fonts and text drawing.
#include "user/control-private.h"

namespace platform::user {

// The message is sent, not posted, so the parent has finished handling it, and may even have
// destroyed the control, when this returns.
void NotifyParent(HWND control, WORD code) {
  HWND parent = GetParent(control);
  if (!parent) return;
  int id = static_cast<int>(GetWindowLongPtrW(control, GWLP_ID));
  // The id shares wParam with the code, so only its low 16 bits arrive: 0x10005 reaches the parent
  // as 5.
  SendMessageW(parent, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(control));
}

// Returns true when the message is fully handled, with its answer in result; on false the caller
// goes on with its own handling. A null font leaves the font messages to the caller.
bool ControlDrawingMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, HFONT* font,
                           const ControlDrawing& drawing, LRESULT* result) {
  *result = 0;
  if (drawing.ownScrollBars && ScrollBarNonClientMessage(window, message, wParam, lParam, result))
    return true;
  switch (message) {
    // Claims the erase without drawing anything, so the paint callback has to fill the background
    // itself.
    case WM_ERASEBKGND:
      *result = 1;
      return true;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window, &paint);
      if (dc) drawing.paint(window, dc);
      EndPaint(window, &paint);
      return true;
    }
    case WM_PRINTCLIENT:
      drawing.paint(window, reinterpret_cast<HDC>(wParam));
      return true;
    case WM_SETFONT: {
      if (!font) return false;
      *font = reinterpret_cast<HFONT>(wParam);
      BOOL redraw = LOWORD(lParam) != 0;
      // Called even when no redraw is asked for, after the new font is stored and before the
      // repaint.
      if (drawing.fontChanged) drawing.fontChanged(window, redraw);
      if (!redraw) return true;
      if (drawing.repaint) {
        drawing.repaint(window);
      } else {
        InvalidateRect(window, nullptr, FALSE);
      }
      return true;
    }
    case WM_GETFONT:
      if (!font) return false;
      *result = reinterpret_cast<LRESULT>(*font);
      return true;
    default:
      return false;
  }
}

// The parent may also set colours in dc while it answers, so this has to come before the drawing.
HBRUSH ControlColorBrush(HWND control, HDC dc, UINT message) {
  HWND parent = GetParent(control);
  HBRUSH brush = nullptr;
  if (parent) {
    brush = reinterpret_cast<HBRUSH>(SendMessageW(parent, message, reinterpret_cast<WPARAM>(dc),
                                                  reinterpret_cast<LPARAM>(control)));
  }
  // Reached without a parent or when the parent answers null; the default handling then supplies
  // colours and brush.
  if (!brush) {
    brush = reinterpret_cast<HBRUSH>(DefWindowProcW(parent ? parent : control, message,
                                                    reinterpret_cast<WPARAM>(dc),
                                                    reinterpret_cast<LPARAM>(control)));
  }
  return brush;
}

HFONT ControlFont(HFONT font) {
  return font ? font : static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
}

void DrawControlText(HDC dc, std::u16string_view text, RECT* rect, UINT format, bool enabled) {
  // An opaque background would let the grey text blot out the highlight copy beneath it.
  int oldMode = SetBkMode(dc, TRANSPARENT);
  if (enabled) {
    DrawTextW(dc, text.data(), static_cast<int>(text.size()), rect, format);
  } else {
    // The classic disabled look: a highlight copy one pixel down and right under the grey text.
    COLORREF oldColor = SetTextColor(dc, GetSysColor(COLOR_3DHILIGHT));
    RECT shifted = Moved(*rect, 1, 1);
    DrawTextW(dc, text.data(), static_cast<int>(text.size()), &shifted, format);
    SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    DrawTextW(dc, text.data(), static_cast<int>(text.size()), rect, format);
    SetTextColor(dc, oldColor);
  }
  SetBkMode(dc, oldMode);
}

// Measures on a temporary memory DC, so no window is needed; a null font measures the system font.
int FontLineHeight(HFONT font) {
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, ControlFont(font));
  TEXTMETRICW metrics = {};
  GetTextMetricsW(dc, &metrics);
  SelectObject(dc, old);
  DeleteDC(dc);
  return metrics.tmHeight;
}

// The high bit means down; the low bit, the toggle state, is masked out.
bool IsKeyHeld(int virtualKey) { return (GetKeyState(virtualKey) & 0x8000) != 0; }

}  // namespace platform::user
