// The own look's static controls of four styles: left-aligned texts (wrapped or not) drawn on the
// current brush, black rectangles as sunken frames and grey frames as etched ones. Other statics
// keep their own painting.
#include <windows.h>

#include "uiengine/core/look-internal.h"
#include "uiengine/core/look-private.h"

namespace {

// Paints text and frame statics in the look and forwards the messages of other types untouched.
// LookStaticProc reads the style on each message and answers WM_PAINT through PaintText or
// PaintFrame, without the previous procedure. Enabling or disabling goes to that procedure first
// and is then followed by a repaint. The type is a number in the low five bits, so it is compared
// whole, not tested bit by bit.
constexpr LONG kStaticTypeMask = 0x1F;

bool IsText(LONG type) { return type == SS_LEFT || type == SS_LEFTNOWORDWRAP; }
bool IsFrame(LONG type) { return type == SS_BLACKRECT || type == SS_GRAYFRAME; }

void PaintText(HWND window, HDC dc, LONG style) {
  RECT rect{};
  GetClientRect(window, &rect);
  HWND parent = GetParent(window);
  // The parent may set the text colour in `dc` while answering, so it is asked before the text is
  // drawn; the brush it returns is not deleted here.
  auto brush = parent ? reinterpret_cast<HBRUSH>(SendMessageW(parent, WM_CTLCOLORSTATIC,
                                                              reinterpret_cast<WPARAM>(dc),
                                                              reinterpret_cast<LPARAM>(window)))
                      : nullptr;
  FillRect(dc, &rect, brush ? brush : GetSysColorBrush(COLOR_BTNFACE));
  WCHAR text[1024] = {};
  // Text past 1023 characters is cut, as the buffer also holds the ending null.
  int length = GetWindowTextW(window, text, 1024);
  auto font = reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0));
  HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
  UINT format = DT_LEFT | DT_EXPANDTABS;
  format |= (style & kStaticTypeMask) == SS_LEFT ? DT_WORDBREAK : DT_SINGLELINE;
  if (style & SS_NOPREFIX) format |= DT_NOPREFIX;
  int oldMode = SetBkMode(dc, TRANSPARENT);
  // This comes after the parent's answer, so the grey wins over a text colour set there.
  if (!IsWindowEnabled(window)) SetTextColor(dc, LookColourOf(kLookGreyText));
  DrawTextW(dc, text, length, &rect, format);
  SetBkMode(dc, oldMode);
  if (oldFont) SelectObject(dc, oldFont);
}

void PaintFrame(HWND window, HDC dc, LONG type) {
  RECT rect{};
  GetClientRect(window, &rect);
  COLORREF dark = LookColourOf(kLookDarkGrey), white = LookColourOf(kLookWhite);
  if (type == SS_BLACKRECT) {
    // Sunken: dark grey top and left, white bottom and right.
    FillColour(dc, rect.left, rect.top, rect.right, rect.top + 1, dark);
    FillColour(dc, rect.left, rect.top, rect.left + 1, rect.bottom, dark);
    FillColour(dc, rect.left, rect.bottom - 1, rect.right, rect.bottom, white);
    FillColour(dc, rect.right - 1, rect.top, rect.right, rect.bottom, white);
    return;
  }
  // Etched: white one pixel right and down, then dark grey.
  HBRUSH whiteBrush = CreateSolidBrush(white), darkBrush = CreateSolidBrush(dark);
  // In a client area of 100 by 50 the white frame spans 1, 1 to 100, 50 and the dark one 0, 0 to
  // 99, 49; drawn second, the dark one wins where they cross.
  RECT moved = {rect.left + 1, rect.top + 1, rect.right, rect.bottom};
  FrameRect(dc, &moved, whiteBrush);
  RECT first = {rect.left, rect.top, rect.right - 1, rect.bottom - 1};
  FrameRect(dc, &first, darkBrush);
  DeleteObject(whiteBrush);
  DeleteObject(darkBrush);
}

}  // namespace

LRESULT CALLBACK LookStaticProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  LONG style = GetWindowLongW(window, GWL_STYLE);
  LONG type = style & kStaticTypeMask;
  if (!IsText(type) && !IsFrame(type)) return ForwardLook(window, message, wParam, lParam);
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint{};
      HDC dc = BeginPaint(window, &paint);
      if (dc) {
        if (IsText(type))
          PaintText(window, dc, style);
        else
          PaintFrame(window, dc, type);
      }
      EndPaint(window, &paint);
      return 0;
    }
    case WM_ENABLE: {
      // The previous procedure may draw in answer to this message, so the look's painting has to
      // follow it.
      LRESULT result = ForwardLook(window, message, wParam, lParam);
      if (IsText(type)) {
        InvalidateRect(window, nullptr, TRUE);
      } else if (HDC dc = GetDC(window)) {
        PaintFrame(window, dc, type);
        ReleaseDC(window, dc);
      }
      return result;
    }
    default:
      break;
  }
  return ForwardLook(window, message, wParam, lParam);
}
