// The own look's buttons: push buttons with their bevels and the default button's second frame,
// check boxes, radio buttons and three-state boxes from the check-mark cells, and etched group
// boxes. The state messages pass on while the button is invisible, so that the system draws
// nothing, and what changed is painted after them.
#include <windows.h>

#include "uiengine/core/look-internal.h"
#include "uiengine/core/look-private.h"

namespace {

// With the cell at the left edge the text starts 18 pixels in; with BS_LEFTTEXT the cell moves to
// the right edge and the text starts at 4.
constexpr int kCheckTextLeft = 18;
constexpr int kLeftTextTextLeft = 4;
constexpr int kGroupTextLeft = 4;
// Measured but not drawn: PaintGroup uses its height, in the button's font, for the band that
// holds the caption and the top line.
constexpr WCHAR kBandText[] = u"My\u00A6^,";

enum class Kind { Push, Check, Radio, ThreeState, Group, Other };

// The types are numbers, not flags, so the whole masked value is compared: BS_GROUPBOX is 7 and
// shares bits with BS_AUTOCHECKBOX, 3. The style is read afresh for each message, so a changed
// type counts from the next one.
Kind KindOf(HWND button) {
  switch (GetWindowLongW(button, GWL_STYLE) & BS_TYPEMASK) {
    case BS_PUSHBUTTON:
    case BS_DEFPUSHBUTTON:
      return Kind::Push;
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
      return Kind::Check;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
      return Kind::Radio;
    case BS_3STATE:
    case BS_AUTO3STATE:
      return Kind::ThreeState;
    case BS_GROUPBOX:
      return Kind::Group;
    // Owner-drawn buttons, among others, end here and are left to the system.
    default:
      return Kind::Other;
  }
}

// The parent's brush for the button's background, else the button face.
HBRUSH BackgroundBrush(HWND button, HDC dc) {
  HWND parent = GetParent(button);
  // The parent may also change the DC's colours while it answers, so the painters ask for the
  // brush before they set their text colour.
  auto brush = parent ? reinterpret_cast<HBRUSH>(SendMessageW(parent, WM_CTLCOLORBTN,
                                                              reinterpret_cast<WPARAM>(dc),
                                                              reinterpret_cast<LPARAM>(button)))
                      : nullptr;
  // Neither brush belongs to the caller: one is the parent's, the other a shared system brush, so
  // the painters delete neither.
  return brush ? brush : GetSysColorBrush(COLOR_BTNFACE);
}

struct ButtonText {
  WCHAR text[256];
  int length;
};
ButtonText TextOf(HWND button) {
  ButtonText text{};
  // The count excludes the terminating null; a caption longer than 255 characters is cut.
  text.length = GetWindowTextW(button, text.text, 256);
  return text;
}

HGDIOBJ SelectFont(HWND button, HDC dc) {
  auto font = reinterpret_cast<HFONT>(SendMessageW(button, WM_GETFONT, 0, 0));
  // Null when the button has no font of its own; the DC then keeps its font and the callers have
  // nothing to restore.
  return font ? SelectObject(dc, font) : nullptr;
}

// Works from the outside in: `inner` shrinks past each frame and the bevel until the face is left.
// The text is centred on `rect` instead, so the default button's second frame does not move it.
void PaintPush(HWND button, HDC dc, const RECT& rect) {
  LONG style = GetWindowLongW(button, GWL_STYLE);
  LRESULT state = SendMessageW(button, BM_GETSTATE, 0, 0);
  bool pushed = (state & BST_PUSHED) != 0;
  bool enabled = IsWindowEnabled(button) != FALSE;
  bool focused = GetFocus() == button;
  // A disabled default button loses its second frame.
  bool isDefault = (style & BS_TYPEMASK) == BS_DEFPUSHBUTTON && enabled;
  HBRUSH frame = CreateSolidBrush(LookColourOf(kLookWindowFrame));
  RECT inner = rect;
  FrameRect(dc, &inner, frame);
  InflateRect(&inner, -1, -1);
  if (isDefault) {
    FrameRect(dc, &inner, frame);
    InflateRect(&inner, -1, -1);
  }
  DeleteObject(frame);
  // The outer corners take the background.
  HBRUSH background = BackgroundBrush(button, dc);
  // A RECT's right and bottom lie just outside it, hence the - 1 for the last pixel.
  const POINT corners[] = {{rect.left, rect.top},
                           {rect.right - 1, rect.top},
                           {rect.left, rect.bottom - 1},
                           {rect.right - 1, rect.bottom - 1}};
  for (const POINT& corner : corners) {
    RECT pixel = {corner.x, corner.y, corner.x + 1, corner.y + 1};
    FillRect(dc, &pixel, background);
  }
  COLORREF highlight = LookColourOf(kLookHighlight), shadow = LookColourOf(kLookShadow);
  if (!pushed) {
    FillColour(dc, inner.left, inner.top, inner.right, inner.top + 2, highlight);
    FillColour(dc, inner.left, inner.top, inner.left + 2, inner.bottom, highlight);
    FillColour(dc, inner.right - 2, inner.top, inner.right, inner.bottom, shadow);
    FillColour(dc, inner.left, inner.bottom - 2, inner.right, inner.bottom, shadow);
    // The shadow strips have covered the ends of the highlight at the top right and bottom left;
    // one pixel given back in each corner makes the edges meet in a step.
    FillColour(dc, inner.right - 2, inner.top, inner.right - 1, inner.top + 1, highlight);
    FillColour(dc, inner.left, inner.bottom - 2, inner.left + 1, inner.bottom - 1, highlight);
    InflateRect(&inner, -2, -2);
  } else {
    // Pushed, there is a shadow one pixel wide at the top and left only, so just those two edges
    // move in and the face reaches the frame on the other sides.
    FillColour(dc, inner.left, inner.top, inner.right, inner.top + 1, shadow);
    FillColour(dc, inner.left, inner.top, inner.left + 1, inner.bottom, shadow);
    inner.left += 1;
    inner.top += 1;
  }
  FillColour(dc, inner.left, inner.top, inner.right, inner.bottom, LookColourOf(kLookFace));
  ButtonText text = TextOf(button);
  HGDIOBJ oldFont = SelectFont(button, dc);
  RECT measure{};
  DrawTextW(dc, text.text, text.length, &measure, DT_CALCRECT | DT_SINGLELINE);
  int width = measure.right - measure.left, height = measure.bottom - measure.top;
  RECT place = {(rect.left + rect.right - width) / 2, (rect.top + rect.bottom - height) / 2, 0, 0};
  // Must come before right and bottom are derived from the moved corner. In a button 80 wide, a
  // text 30 wide runs from 25 to 55, and from 26 to 56 when pushed.
  if (pushed) OffsetRect(&place, 1, 1);
  place.right = place.left + width;
  place.bottom = place.top + height;
  int oldMode = SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, LookColourOf(enabled ? kLookButtonText : kLookGreyText));
  DrawTextW(dc, text.text, text.length, &place, DT_SINGLELINE);
  if (focused && text.length) {
    RECT focus = place;
    InflateRect(&focus, 1, 1);
    // DrawFocusRect inverts pixels, so a second call at the same place would remove the frame; the
    // face filled above gives it a clean ground.
    DrawFocusRect(dc, &focus);
  }
  SetBkMode(dc, oldMode);
  if (oldFont) SelectObject(dc, oldFont);
}

// The cell of the check-mark image for the button's state.
void CellOf(HWND button, Kind kind, int* column, int* row) {
  LRESULT state = SendMessageW(button, BM_GETSTATE, 0, 0);
  // The low two bits hold the check state: 0 unchecked, 1 checked, 2 indeterminate.
  int checked = static_cast<int>(state & 3);
  bool pushed = (state & BST_PUSHED) != 0;
  bool enabled = IsWindowEnabled(button) != FALSE;
  *row = kind == Kind::Radio ? kCheckCellHeight : 0;
  if (kind == Kind::ThreeState && checked == BST_INDETERMINATE) *row = 2 * kCheckCellHeight;
  // Indeterminate counts as on; the row, not the column, sets it apart from checked.
  int on = checked ? 1 : 0;
  // Enabled cells run 0 off, 1 on, 2 pushed off, 3 pushed on. Disabled and on has a cell of its
  // own, 4, while disabled and off shares cell 2 with pushed and off.
  if (!enabled)
    *column = on ? 4 * kCheckCellWidth : 2 * kCheckCellWidth;
  else
    *column = kCheckCellWidth * (2 * (pushed ? 1 : 0) + on);
}

// The text's rectangle of a check box (single line, vertically centred).
RECT CheckTextRect(HWND button, HDC dc, const RECT& rect, const ButtonText& text) {
  bool leftText = (GetWindowLongW(button, GWL_STYLE) & BS_LEFTTEXT) != 0;
  RECT measure{};
  DrawTextW(dc, text.text, text.length, &measure, DT_CALCRECT | DT_SINGLELINE);
  int height = measure.bottom - measure.top;
  RECT place = rect;
  place.left += leftText ? kLeftTextTextLeft : kCheckTextLeft;
  place.top = (rect.top + rect.bottom - height) / 2;
  place.bottom = place.top + height;
  place.right = place.left + (measure.right - measure.left);
  // The text is cut at the client edge: 120 pixels of text starting at 18 in a button 100 wide
  // gets 18 to 100, and the focus frame follows that rectangle.
  if (place.right > rect.right) place.right = rect.right;
  return place;
}

void PaintCheck(HWND button, HDC dc, const RECT& rect, Kind kind, bool image, bool text,
                bool focus) {
  bool leftText = (GetWindowLongW(button, GWL_STYLE) & BS_LEFTTEXT) != 0;
  HBRUSH background = BackgroundBrush(button, dc);
  HGDIOBJ oldFont = SelectFont(button, dc);
  ButtonText caption = TextOf(button);
  RECT textRect = CheckTextRect(button, dc, rect, caption);
  if (image) {
    int column = 0, row = 0;
    CellOf(button, kind, &column, &row);
    int x = leftText ? rect.right - kCheckCellWidth : rect.left;
    int y = (rect.top + rect.bottom - kCheckCellHeight) / 2;
    DrawCheckMark(dc, x, y, column, row);
  }
  // The focus frame surrounds the text, so the two are redrawn together. Clearing one pixel beyond
  // the text removes an old frame first; drawn over it, the new one would cancel it out.
  if (text || focus) {
    RECT clear = textRect;
    InflateRect(&clear, 1, 1);
    FillRect(dc, &clear, background);
    int oldMode = SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, LookColourOf(IsWindowEnabled(button) ? kLookButtonText : kLookGreyText));
    DrawTextW(dc, caption.text, caption.length, &textRect, DT_SINGLELINE | DT_VCENTER);
    SetBkMode(dc, oldMode);
    if (GetFocus() == button && caption.length) {
      RECT frame = textRect;
      InflateRect(&frame, 1, 1);
      DrawFocusRect(dc, &frame);
    }
  }
  if (oldFont) SelectObject(dc, oldFont);
}

// Order matters: the band is cleared, the frame drawn across it, then the caption's place cleared
// out of the frame. Nothing inside the frame is filled, so what stands there is left alone.
void PaintGroup(HWND button, HDC dc, const RECT& rect) {
  HBRUSH background = BackgroundBrush(button, dc);
  HGDIOBJ oldFont = SelectFont(button, dc);
  SIZE band{};
  GetTextExtentPoint32W(dc, kBandText, lstrlenW(kBandText), &band);
  RECT top = {rect.left, rect.top, rect.right, rect.top + band.cy};
  FillRect(dc, &top, background);
  // The top line runs through the middle of the band, level with the caption: a band 13 high puts
  // it 6 pixels down.
  int y = rect.top + band.cy / 2;
  COLORREF dark = LookColourOf(kLookDarkGrey), white = LookColourOf(kLookWhite);
  // The etched frame: dark grey, then white one pixel right and down.
  FillColour(dc, rect.left, y, rect.right - 1, y + 1, dark);
  FillColour(dc, rect.left, y, rect.left + 1, rect.bottom - 1, dark);
  FillColour(dc, rect.right - 2, y, rect.right - 1, rect.bottom - 1, dark);
  FillColour(dc, rect.left, rect.bottom - 2, rect.right - 1, rect.bottom - 1, dark);
  // White lies just inside the dark line at the top and left and just outside it at the right and
  // bottom, which is why the dark frame stops one pixel short of the client area there.
  FillColour(dc, rect.left + 1, y + 1, rect.right - 2, y + 2, white);
  FillColour(dc, rect.left + 1, y + 1, rect.left + 2, rect.bottom - 2, white);
  FillColour(dc, rect.right - 1, y, rect.right, rect.bottom, white);
  FillColour(dc, rect.left, rect.bottom - 1, rect.right, rect.bottom, white);
  ButtonText text = TextOf(button);
  if (text.length) {
    RECT measure{};
    DrawTextW(dc, text.text, text.length, &measure, DT_CALCRECT | DT_SINGLELINE);
    RECT place = {rect.left + kGroupTextLeft, rect.top,
                  rect.left + kGroupTextLeft + (measure.right - measure.left) + 2,
                  rect.top + band.cy};
    // Opens the gap in the top line: a caption 40 wide clears from 4 to 46. Without a caption the
    // line stays unbroken.
    FillRect(dc, &place, background);
    int oldMode = SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, LookColourOf(IsWindowEnabled(button) ? kLookButtonText : kLookGreyText));
    DrawTextW(dc, text.text, text.length, &place, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    SetBkMode(dc, oldMode);
  }
  if (oldFont) SelectObject(dc, oldFont);
}

void Paint(HWND button, HDC dc, Kind kind, bool image, bool text, bool focus) {
  RECT rect{};
  GetClientRect(button, &rect);
  switch (kind) {
    case Kind::Push:
      PaintPush(button, dc, rect);
      break;
    case Kind::Check:
    case Kind::Radio:
    case Kind::ThreeState:
      // Only a full paint clears the whole client area; a partial one must leave standing what it
      // does not redraw.
      if (image && text) FillRect(dc, &rect, BackgroundBrush(button, dc));
      PaintCheck(button, dc, rect, kind, image, text, focus);
      break;
    case Kind::Group:
      PaintGroup(button, dc, rect);
      break;
    case Kind::Other:
      break;
  }
}

void PaintNow(HWND button, Kind kind, bool image, bool text, bool focus) {
  // IsWindowVisible also looks at the parents, so nothing is drawn in a dialog that is still
  // hidden.
  if (!IsWindowVisible(button)) return;
  HDC dc = GetDC(button);
  if (!dc) return;
  Paint(button, dc, kind, image, text, focus);
  ReleaseDC(button, dc);
}

// Passes the message on while the button is invisible.
LRESULT ForwardHidden(HWND button, UINT message, WPARAM wParam, LPARAM lParam) {
  LONG style = GetWindowLongW(button, GWL_STYLE);
  bool visible = (style & WS_VISIBLE) != 0;
  // Changes the style bit directly, not through ShowWindow, which would really hide the button and
  // have the area behind it repainted.
  if (visible) SetWindowLongW(button, GWL_STYLE, style & ~WS_VISIBLE);
  LRESULT result = ForwardLook(button, message, wParam, lParam);
  // The style is read again because handling the message may have changed other bits; writing back
  // the saved value would undo that. A button that was invisible before stays so.
  if (visible) SetWindowLongW(button, GWL_STYLE, GetWindowLongW(button, GWL_STYLE) | WS_VISIBLE);
  return result;
}

}  // namespace

LRESULT CALLBACK LookButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Kind kind = KindOf(window);
  if (kind == Kind::Other) return ForwardLook(window, message, wParam, lParam);
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint{};
      // BeginPaint also validates the update region; without it WM_PAINT would keep coming.
      // EndPaint follows even when there is no DC.
      HDC dc = BeginPaint(window, &paint);
      if (dc) Paint(window, dc, kind, true, true, true);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_ENABLE:
    case BM_SETCHECK:
    case BM_SETSTATE: {
      if (message == WM_KILLFOCUS &&
          (GetWindowLongW(window, GWL_STYLE) & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
        ForwardHidden(window, BM_SETSTATE, FALSE, 0);
      // BM_GETSTATE has no case here and falls through to ForwardLook, so asking for the state
      // does not lead back into this branch.
      LRESULT before = SendMessageW(window, BM_GETSTATE, 0, 0);
      LRESULT result = ForwardHidden(window, message, wParam, lParam);
      LRESULT after = SendMessageW(window, BM_GETSTATE, 0, 0);
      bool stateMessage = message == BM_SETCHECK || message == BM_SETSTATE;
      // Setting a check the button already has paints nothing. Focus and enable messages go on
      // regardless, as the enabled state is not part of what BM_GETSTATE reports.
      if (stateMessage && before == after) return result;
      bool focusChange = message == WM_SETFOCUS || message == WM_KILLFOCUS;
      // Push buttons and group boxes are painted whole, and WM_ENABLE changes both the cell and
      // the text colour. Otherwise a focus change leaves the cell alone, while a state change
      // redraws it.
      if (kind == Kind::Push || kind == Kind::Group || message == WM_ENABLE)
        PaintNow(window, kind, true, true, true);
      else
        PaintNow(window, kind, !focusChange, focusChange, true);
      return result;
    }
    case WM_SETTEXT: {
      if (!IsWindowVisible(window)) break;
      LRESULT result = ForwardHidden(window, message, wParam, lParam);
      // Left to the next WM_PAINT, which clears the whole area: PaintCheck alone clears just the
      // new caption's rectangle, so the end of a longer old one would remain.
      InvalidateRect(window, nullptr, TRUE);
      return result;
    }
    default:
      break;
  }
  return ForwardLook(window, message, wParam, lParam);
}
