// The button control: push buttons, check boxes, radio buttons, three-state boxes, group boxes
// and owner-drawn buttons, in the classic look.
#include "user/control-private.h"

namespace platform::user {

namespace {

// What a button keeps between messages. It is created at WM_NCCREATE and destroyed at
// WM_NCDESTROY; the window's type and alignment are not copied here but read from its style each
// time.
struct ButtonState {
  // One of BST_UNCHECKED, BST_CHECKED and BST_INDETERMINATE; SetCheck is the only place that
  // changes it and keeps it in that range.
  UINT check = BST_UNCHECKED;
  bool pushed = false;  // drawn pressed (mouse held inside, Space held, or BM_SETSTATE)
  bool focused = false;
  bool tracking = false;  // the left button went down on it and is not released
  // Set from the first WM_KEYDOWN of Space until its release or the loss of focus, so that key
  // repeats do not press the button again.
  bool spaceDown = false;
  HFONT font = nullptr;
  // Belongs to whoever set it: nothing here deletes it, and BM_SETIMAGE hands the previous one
  // back.
  HANDLE image = nullptr;  // BM_SETIMAGE
  UINT imageType = IMAGE_BITMAP;
};

// The side of a check box's or radio button's square.
constexpr int kCheckSize = 13;
// The text of a check box or radio button starts this far from the square.
constexpr int kCheckTextGap = 4;

// The type is a number in the masked bits, not a set of flags, so it has to be compared with ==
// and never tested with &.
UINT TypeOf(HWND window) {
  return static_cast<UINT>(GetWindowLongPtrW(window, GWL_STYLE)) & BS_TYPEMASK;
}
DWORD StyleOf(HWND window) { return static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE)); }
DWORD ExStyleOf(HWND window) { return static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE)); }

bool IsCheckType(UINT type) {
  return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE ||
         type == BS_AUTO3STATE;
}
bool IsRadioType(UINT type) { return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON; }

// Allows one more character for the terminator GetWindowTextW writes, then cuts the string to the
// count really copied; a count of 0 gives an empty string.
std::u16string TextOf(HWND window) {
  int length = GetWindowTextLengthW(window);
  std::u16string text(static_cast<size_t>(length) + 1, u'\0');
  length = GetWindowTextW(window, text.data(), length + 1);
  text.resize(static_cast<size_t>(length > 0 ? length : 0));
  return text;
}

// The horizontal alignment from BS_LEFT/BS_RIGHT/BS_CENTER, with WS_EX_RIGHT as right.
UINT HorizontalFormat(HWND window, UINT fallback) {
  DWORD style = StyleOf(window);
  // BS_CENTER is the BS_LEFT and BS_RIGHT bits together, so it serves as the mask. With neither
  // bit set no case matches, and WS_EX_RIGHT or the fallback decides.
  switch (style & BS_CENTER) {
    case BS_LEFT:
      return DT_LEFT;
    case BS_RIGHT:
      return DT_RIGHT;
    case BS_CENTER:
      return DT_CENTER;
  }
  return (ExStyleOf(window) & WS_EX_RIGHT) ? DT_RIGHT : fallback;
}

UINT TextFormat(HWND window, UINT fallbackAlignment) {
  UINT format = HorizontalFormat(window, fallbackAlignment);
  if (StyleOf(window) & BS_MULTILINE) {
    format |= DT_WORDBREAK;
  } else {
    // DT_VCENTER takes effect only with DT_SINGLELINE, so wrapped text starts at the top instead.
    format |= DT_SINGLELINE | DT_VCENTER;
  }
  if (ExStyleOf(window) & WS_EX_RTLREADING) format |= DT_RTLREADING;
  return format;
}

// Asks for a repaint without erasing first; push buttons, check boxes and radio buttons fill their
// whole client area when they paint.
void Repaint(HWND window) { InvalidateRect(window, nullptr, FALSE); }

// The image a BS_ICON or BS_BITMAP button shows instead of its text; null for its text.
HANDLE ShownImage(HWND window, const ButtonState& state) {
  DWORD style = StyleOf(window);
  // The style has to agree with the kind of image set: an icon on a button with only BS_BITMAP is
  // not shown, and the text is drawn.
  bool wanted = state.imageType == IMAGE_ICON ? (style & BS_ICON) != 0 : (style & BS_BITMAP) != 0;
  return wanted ? state.image : nullptr;
}

SIZE ImageSize(const ButtonState& state) {
  BITMAP bitmap = {};
  if (state.imageType == IMAGE_BITMAP) {
    GetObjectW(state.image, sizeof bitmap, &bitmap);
    return SIZE{bitmap.bmWidth, bitmap.bmHeight};
  }
  ICONINFO info = {};
  if (!GetIconInfo(static_cast<HICON>(state.image), &info)) return SIZE{0, 0};
  GetObjectW(info.hbmMask, sizeof bitmap, &bitmap);
  // GetIconInfo makes new bitmaps that its caller has to delete; kept, they would pile up with
  // each paint.
  DeleteObject(info.hbmMask);
  DeleteObject(info.hbmColor);
  return SIZE{bitmap.bmWidth, bitmap.bmHeight};
}

// Draws the button's image in `area`, placed as its text would be: BS_LEFT, BS_RIGHT or centred
// across, BS_TOP, BS_BOTTOM or centred down.
void DrawImage(HWND window, HDC dc, const ButtonState& state, const RECT& area, UINT alignment) {
  SIZE size = ImageSize(state);
  // Centred unless the alignment says otherwise: a 32 wide image in a 100 wide area starts 34 from
  // its left. An image wider than the area sticks out on both sides.
  int x = area.left + (area.right - area.left - size.cx) / 2;
  if (alignment == DT_LEFT) x = area.left;
  if (alignment == DT_RIGHT) x = area.right - size.cx;
  int y = area.top + (area.bottom - area.top - size.cy) / 2;
  // BS_VCENTER is BS_TOP and BS_BOTTOM together, so both bits or neither leave the image centred
  // down.
  DWORD vertical = StyleOf(window) & BS_VCENTER;
  if (vertical == BS_TOP) y = area.top;
  if (vertical == BS_BOTTOM) y = area.bottom - size.cy;
  if (state.imageType == IMAGE_ICON) {
    DrawIconEx(dc, x, y, static_cast<HICON>(state.image), size.cx, size.cy, 0, nullptr, DI_NORMAL);
    return;
  }
  HDC source = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(source, state.image);
  BitBlt(dc, x, y, size.cx, size.cy, source, 0, 0, SRCCOPY);
  // The bitmap has to leave the memory DC before that is deleted, as a bitmap can be selected into
  // only one DC at a time.
  SelectObject(source, old);
  DeleteDC(source);
}

// Leaves the drawing to the parent. The message is sent, not posted, so the parent has finished
// with the DC and this local structure when the call returns. Without a parent nothing is drawn.
void DrawOwnerDrawn(HWND window, HDC dc, const ButtonState& state, UINT action) {
  DRAWITEMSTRUCT item = {};
  item.CtlType = ODT_BUTTON;
  item.CtlID = static_cast<UINT>(GetWindowLongPtrW(window, GWLP_ID));
  item.itemID = 0;
  item.itemAction = action;
  if (state.pushed) item.itemState |= ODS_SELECTED;
  if (state.focused) item.itemState |= ODS_FOCUS;
  if (!IsWindowEnabled(window)) item.itemState |= ODS_DISABLED;
  item.hwndItem = window;
  item.hDC = dc;
  item.rcItem = ClientRectOf(window);
  HWND parent = GetParent(window);
  if (parent) SendMessageW(parent, WM_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item));
}

void DrawPushButton(HWND window, HDC dc, const ButtonState& state) {
  RECT rect = ClientRectOf(window);
  HBRUSH brush = ControlColorBrush(window, dc, WM_CTLCOLORBTN);
  FillRect(dc, &rect, brush);
  bool isDefault = TypeOf(window) == BS_DEFPUSHBUTTON;
  if (isDefault) {
    // The default button has a black frame around its raised edges.
    FrameRect(dc, &rect, GetSysColorBrush(COLOR_WINDOWFRAME));
    // Everything after this is laid out inside the black frame, so the face, text and focus
    // rectangle of a default button sit one pixel further in.
    rect = Shrunk(rect, 1, 1);
  }
  if (state.pushed) {
    FrameRect(dc, &rect, GetSysColorBrush(COLOR_3DSHADOW));
    RECT inner = Shrunk(rect, 1, 1);
    FillRect(dc, &inner, GetSysColorBrush(COLOR_3DFACE));
  } else {
    DrawFrameControl(dc, &rect, DFC_BUTTON, DFCS_BUTTONPUSH);
  }
  RECT textRect = Shrunk(rect, 3, 3);
  // The content moves one pixel right and down with the press.
  if (state.pushed) textRect = Moved(textRect, 1, 1);
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  if (ShownImage(window, state))
    DrawImage(window, dc, state, textRect, HorizontalFormat(window, DT_CENTER));
  else
    DrawControlText(dc, TextOf(window), &textRect, TextFormat(window, DT_CENTER),
                    IsWindowEnabled(window) != FALSE);
  if (state.focused) {
    // Measured from the button's edges and not from textRect, so it stays in place while the
    // content moves.
    RECT focus = Shrunk(rect, 3, 3);
    DrawFocusRect(dc, &focus);
  }
}

void DrawCheckOrRadio(HWND window, HDC dc, const ButtonState& state) {
  RECT client = ClientRectOf(window);
  HBRUSH brush = ControlColorBrush(window, dc, WM_CTLCOLORSTATIC);
  FillRect(dc, &client, brush);
  UINT type = TypeOf(window);
  bool textLeft = (StyleOf(window) & BS_LEFTTEXT) != 0;
  // Centres the square down: in a client area 21 high it starts at 4, since (21 - 13) / 2 is 4.
  int top = client.top + (client.bottom - client.top - kCheckSize) / 2;
  RECT box = textLeft ? MakeRect(client.right - kCheckSize, top, client.right, top + kCheckSize)
                      : MakeRect(client.left, top, client.left + kCheckSize, top + kCheckSize);
  UINT frame = IsRadioType(type) ? DFCS_BUTTONRADIO : DFCS_BUTTONCHECK;
  if ((type == BS_3STATE || type == BS_AUTO3STATE) && state.check == BST_INDETERMINATE) {
    // Replaces the check box frame instead of adding to it, as the three-state look is a frame
    // kind of its own.
    frame = DFCS_BUTTON3STATE | DFCS_CHECKED;
  } else if (state.check == BST_CHECKED) {
    frame |= DFCS_CHECKED;
  }
  if (state.pushed) frame |= DFCS_PUSHED;
  if (!IsWindowEnabled(window)) frame |= DFCS_INACTIVE;
  DrawFrameControl(dc, &box, DFC_BUTTON, frame);

  // The text gets what the square and the gap leave. In a width of 100 the square takes 0 to 13
  // and the text 17 to 100; with BS_LEFTTEXT the square takes 87 to 100 and the text 0 to 83.
  RECT textRect =
      textLeft ? MakeRect(client.left, client.top, box.left - kCheckTextGap, client.bottom)
               : MakeRect(box.right + kCheckTextGap, client.top, client.right, client.bottom);
  std::u16string text = TextOf(window);
  UINT format = TextFormat(window, textLeft ? DT_RIGHT : DT_LEFT);
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  // An image takes the place of the text, and the focus rectangle, which is measured from the
  // text, is left out with it.
  if (ShownImage(window, state)) {
    DrawImage(window, dc, state, textRect, HorizontalFormat(window, textLeft ? DT_RIGHT : DT_LEFT));
    return;
  }
  DrawControlText(dc, text, &textRect, format, IsWindowEnabled(window) != FALSE);
  if (state.focused && !text.empty()) {
    // The focus rectangle surrounds the text itself.
    RECT measured = textRect;
    // DT_CALCRECT draws nothing and only writes the size of the text into the rectangle. It takes
    // the same format as the drawing, so that wrapped lines are measured as they were drawn.
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &measured, format | DT_CALCRECT);
    int width = measured.right - measured.left;
    int height = measured.bottom - measured.top;
    RECT focus = textRect;
    if (format & DT_RIGHT) {
      focus.left = focus.right - width;
    } else if (format & DT_CENTER) {
      focus.left += (textRect.right - textRect.left - width) / 2;
      focus.right = focus.left + width;
    } else {
      focus.right = focus.left + width;
    }
    // Single-line text was centred down, so its rectangle is too: a text 13 high in an area 21
    // high starts at 4. Wrapped text keeps the top of the area.
    if (!(format & DT_WORDBREAK)) {
      focus.top = textRect.top + (textRect.bottom - textRect.top - height) / 2;
    }
    focus.bottom = focus.top + height;
    // Shrinking by -1 grows the rectangle one pixel on each side, to keep it off the letters; the
    // checks below keep it within the client area's left and right edges.
    focus = Shrunk(focus, -1, -1);
    if (focus.left < client.left) focus.left = client.left;
    if (focus.right > client.right) focus.right = client.right;
    DrawFocusRect(dc, &focus);
  }
}

void DrawGroupBox(HWND window, HDC dc) {
  RECT client = ClientRectOf(window);
  HBRUSH brush = ControlColorBrush(window, dc, WM_CTLCOLORSTATIC);
  std::u16string text = TextOf(window);
  SIZE extent = {};
  // The line height comes from a fixed letter, so the frame sits at the same height with or
  // without a text. It depends on the font Paint selected before.
  GetTextExtentPoint32W(dc, u"X", 1, &extent);
  int lineHeight = extent.cy;
  RECT frame = client;
  frame.top += lineHeight / 2;
  DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
  if (text.empty()) return;
  // The 16 are the 8 pixels kept free at each end, the same 8 used to place the text below.
  RECT measured = MakeRect(0, 0, client.right - client.left - 16, lineHeight);
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &measured,
            DT_SINGLELINE | DT_CALCRECT);
  int width = measured.right - measured.left;
  UINT alignment = HorizontalFormat(window, DT_LEFT);
  int left = client.left + 8;
  if (alignment == DT_RIGHT) left = client.right - 8 - width;
  if (alignment == DT_CENTER) left = client.left + (client.right - client.left - width) / 2;
  // The text stands in a gap of the frame, filled with the background.
  RECT textRect = MakeRect(left - 2, client.top, left + width + 2, client.top + lineHeight);
  FillRect(dc, &textRect, brush);
  textRect = Shrunk(textRect, 2, 0);
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  DrawControlText(dc, text, &textRect, DT_SINGLELINE | DT_LEFT | DT_TOP,
                  IsWindowEnabled(window) != FALSE);
}

void Paint(HWND window, HDC dc, ButtonState& state) {
  // Selected before any drawing, because the kinds below measure their text with the DC's font.
  // The old font goes back at the end, as the DC is the caller's.
  HGDIOBJ oldFont = SelectObject(dc, ControlFont(state.font));
  UINT type = TypeOf(window);
  if (type == BS_OWNERDRAW) {
    DrawOwnerDrawn(window, dc, state, ODA_DRAWENTIRE);
  } else if (type == BS_GROUPBOX) {
    DrawGroupBox(window, dc);
  } else if (IsCheckType(type) || IsRadioType(type)) {
    DrawCheckOrRadio(window, dc, state);
  } else {
    // Any type not handled above is drawn as a push button.
    DrawPushButton(window, dc, state);
  }
  SelectObject(dc, oldFont);
}

void SetCheck(HWND window, ButtonState& state, UINT check) {
  UINT type = TypeOf(window);
  // Push buttons, group boxes and owner-drawn buttons have no check, so setting one does nothing.
  if (!IsCheckType(type) && !IsRadioType(type)) return;
  // A value out of range counts as checked, so 7 becomes BST_CHECKED; so does the indeterminate
  // state on a kind with only two states.
  if (check > BST_INDETERMINATE) check = BST_CHECKED;
  if (check == BST_INDETERMINATE && type != BS_3STATE && type != BS_AUTO3STATE) {
    check = BST_CHECKED;
  }
  if (IsRadioType(type)) {
    // A checked radio button is its group's tab stop.
    LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
    LONG_PTR wanted = check ? (style | WS_TABSTOP) : (style & ~static_cast<LONG_PTR>(WS_TABSTOP));
    // Done before the check is compared, so the tab stop is brought in line even when the check
    // itself does not change.
    if (wanted != style) SetWindowLongPtrW(window, GWL_STYLE, wanted);
  }
  if (state.check != check) {
    state.check = check;
    Repaint(window);
  }
}

// Unchecks the other automatic radio buttons of the button's group.
void UncheckGroupSiblings(HWND window) {
  HWND parent = GetParent(window);
  if (!parent) return;
  // The group runs from the last sibling at or before the button with WS_GROUP to the next one.
  HWND first = window;
  // Walks back through the siblings and stops at the first one of all when none carries WS_GROUP.
  while (!(GetWindowLongPtrW(first, GWL_STYLE) & WS_GROUP)) {
    HWND previous = GetWindow(first, GW_HWNDPREV);
    if (!previous) break;
    first = previous;
  }
  for (HWND sibling = first; sibling; sibling = GetWindow(sibling, GW_HWNDNEXT)) {
    // The first window may carry WS_GROUP itself, so only a later one with it ends the group.
    if (sibling != first && (GetWindowLongPtrW(sibling, GWL_STYLE) & WS_GROUP)) break;
    if (sibling == window) continue;
    // Asks the window what it is before reading its type bits, since in another window class the
    // same bits mean something else. Plain BS_RADIOBUTTON siblings are left alone.
    if (SendMessageW(sibling, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) {
      if ((GetWindowLongPtrW(sibling, GWL_STYLE) & BS_TYPEMASK) == BS_AUTORADIOBUTTON) {
        // Sent as a message so that the sibling's own SetCheck runs, which also takes away its tab
        // stop and repaints it.
        SendMessageW(sibling, BM_SETCHECK, BST_UNCHECKED, 0);
      }
    }
  }
}

// What a completed click does: the automatic kinds change their state, then the parent hears
// BN_CLICKED.
void Clicked(HWND window, ButtonState& state) {
  switch (TypeOf(window)) {
    case BS_AUTOCHECKBOX:
      SetCheck(window, state, state.check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
      break;
    case BS_AUTO3STATE:
      // Steps through 0, 1, 2 and back to 0: unchecked, checked, indeterminate, unchecked.
      SetCheck(window, state, (state.check + 1) % 3);
      break;
    case BS_AUTORADIOBUTTON:
      SetCheck(window, state, BST_CHECKED);
      UncheckGroupSiblings(window);
      break;
    // The kinds that are not automatic keep their check; the parent has to change it with
    // BM_SETCHECK when it hears of the click.
    default:
      break;
  }
  // Comes last, so that the parent already finds the new check when it asks for it.
  NotifyParent(window, BN_CLICKED);
}

void SetPushed(HWND window, ButtonState& state, bool pushed) {
  // WM_MOUSEMOVE calls this for each move of a drag; without this test each would repaint the
  // button.
  if (state.pushed == pushed) return;
  state.pushed = pushed;
  if (TypeOf(window) == BS_OWNERDRAW) {
    HDC dc = GetDC(window);
    // A DC from GetDC comes with the default font, so the control's font is selected as Paint
    // does. The parent draws the change at once, before the repaint asked for below.
    HGDIOBJ oldFont = SelectObject(dc, ControlFont(state.font));
    DrawOwnerDrawn(window, dc, state, ODA_SELECT);
    SelectObject(dc, oldFont);
    ReleaseDC(window, dc);
  }
  Repaint(window);
}

// Tells the dialog code how to treat the button, such as which one can take over as default.
// UncheckGroupSiblings relies on the DLGC_RADIOBUTTON answer to find radio buttons.
LRESULT DialogCode(HWND window) {
  switch (TypeOf(window)) {
    case BS_DEFPUSHBUTTON:
      return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
    case BS_PUSHBUTTON:
    case BS_USERBUTTON:
    case BS_PUSHBOX:
      return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
      return DLGC_BUTTON | DLGC_RADIOBUTTON;
    case BS_GROUPBOX:
      return DLGC_STATIC;
    default:
      return DLGC_BUTTON;
  }
}

// The drawing hooks handed to SharedControlMessage; paint looks the state up from the window, as
// it is given only the window and the DC.
constexpr ControlDrawing kButtonDrawing = {
    .paint = [](HWND window, HDC dc) { Paint(window, dc, *ControlState<ButtonState>(window)); },
    .repaint = Repaint};

}  // namespace

LRESULT CALLBACK ButtonWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  ButtonState* state = nullptr;
  LRESULT shared = 0;
  // Sees each message first and answers some itself. It is also what fills in the state that the
  // cases below use.
  if (SharedControlMessage(window, message, wParam, lParam, kButtonDrawing, &state, &shared))
    return shared;
  switch (message) {
    case WM_NCCREATE:
      CreateControlState<ButtonState>(window);
      return DefWindowProcW(window, message, wParam, lParam);
    case WM_NCDESTROY:
      // The state is gone after this, so nothing may touch it from here on.
      DestroyControlState<ButtonState>(window);
      return DefWindowProcW(window, message, wParam, lParam);
    case WM_GETDLGCODE:
      return DialogCode(window);
    case WM_NCHITTEST:
      // Clicks on a group box reach the window under it.
      if (TypeOf(window) == BS_GROUPBOX) return HTTRANSPARENT;
      return DefWindowProcW(window, message, wParam, lParam);
    case WM_SETTEXT: {
      // The default procedure stores the text first, so that the repaint shows the new one.
      LRESULT result = DefWindowProcW(window, message, wParam, lParam);
      Repaint(window);
      return result;
    }
    case WM_ENABLE:
      Repaint(window);
      return 0;
    case WM_SETFOCUS:
      state->focused = true;
      if (TypeOf(window) == BS_OWNERDRAW) {
        HDC dc = GetDC(window);
        DrawOwnerDrawn(window, dc, *state, ODA_FOCUS);
        ReleaseDC(window, dc);
      }
      Repaint(window);
      if (StyleOf(window) & BS_NOTIFY) NotifyParent(window, BN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      state->focused = false;
      // Forgets the held key, so that its release after the focus has gone does not click.
      state->spaceDown = false;
      // Losing the focus in the middle of a press cancels it: giving up the capture brings
      // WM_CAPTURECHANGED, which ends the tracking, so the later release finds nothing to
      // complete.
      if (state->tracking && GetCapture() == window) ReleaseCapture();
      SetPushed(window, *state, false);
      if (TypeOf(window) == BS_OWNERDRAW) {
        HDC dc = GetDC(window);
        DrawOwnerDrawn(window, dc, *state, ODA_FOCUS);
        ReleaseDC(window, dc);
      }
      Repaint(window);
      if (StyleOf(window) & BS_NOTIFY) NotifyParent(window, BN_KILLFOCUS);
      return 0;
    case WM_LBUTTONDBLCLK:
      // A double click on a radio button or owner-drawn button tells the parent (with
      // BS_NOTIFY for the others); otherwise it is a second click.
      if (IsRadioType(TypeOf(window)) || TypeOf(window) == BS_OWNERDRAW ||
          (StyleOf(window) & BS_NOTIFY)) {
        NotifyParent(window, BN_DOUBLECLICKED);
        return 0;
      }
      [[fallthrough]];
    case WM_LBUTTONDOWN:
      if (TypeOf(window) == BS_GROUPBOX) return 0;
      // With the capture, moves and the release reach the button even when the mouse has left it.
      SetCapture(window);
      state->tracking = true;
      if (GetFocus() != window) SetFocus(window);
      SetPushed(window, *state, true);
      return 0;
    case WM_MOUSEMOVE:
      // Dragging out lets the button up and dragging back in presses it again; the tracking goes
      // on either way.
      if (state->tracking)
        SetPushed(window, *state, Contains(ClientRectOf(window), PointOf(lParam)));
      return 0;
    case WM_LBUTTONUP: {
      if (!state->tracking) return 0;
      // Cleared before the capture is released, so that the WM_CAPTURECHANGED this causes does not
      // take it for a cancelled press.
      state->tracking = false;
      bool inside = Contains(ClientRectOf(window), PointOf(lParam));
      SetPushed(window, *state, false);
      if (GetCapture() == window) ReleaseCapture();
      // Only a release inside counts as a click. It comes after the button is up and the capture
      // free, so a parent that opens a dialog from BN_CLICKED finds both settled.
      if (inside) Clicked(window, *state);
      return 0;
    }
    case WM_CAPTURECHANGED:
      // Another window took the capture before the release, so the press ends without a click.
      if (state->tracking) {
        state->tracking = false;
        SetPushed(window, *state, false);
      }
      return 0;
    case WM_KEYDOWN:
      // A held key repeats WM_KEYDOWN; only the first one presses the button.
      if (wParam == VK_SPACE && !state->spaceDown && TypeOf(window) != BS_GROUPBOX) {
        state->spaceDown = true;
        SetPushed(window, *state, true);
        return 0;
      }
      return DefWindowProcW(window, message, wParam, lParam);
    case WM_KEYUP:
      if (wParam == VK_SPACE && state->spaceDown) {
        state->spaceDown = false;
        // Read before SetPushed clears it: if the button was let up while Space was held, for
        // instance by BM_SETSTATE, the release does not click.
        bool wasPushed = state->pushed;
        SetPushed(window, *state, false);
        if (wasPushed) Clicked(window, *state);
        return 0;
      }
      return DefWindowProcW(window, message, wParam, lParam);
    case BM_GETCHECK:
      return state->check;
    case BM_SETCHECK:
      SetCheck(window, *state, static_cast<UINT>(wParam));
      return 0;
    case BM_GETSTATE:
      // The check fills the two low bits and the others lie above it: a checked button with the
      // focus answers 1 | 8 = 9.
      return state->check | (state->pushed ? BST_PUSHED : 0) | (state->focused ? BST_FOCUS : 0);
    case BM_SETSTATE:
      // Changes the pressed look only: it starts no tracking and tells the parent of no click.
      SetPushed(window, *state, wParam != 0);
      return 0;
    case BM_SETSTYLE: {
      LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
      // Swaps only the type bits and keeps the rest of the style. The check stays as it was, even
      // if the new type has none.
      LONG_PTR wanted = (style & ~static_cast<LONG_PTR>(BS_TYPEMASK)) | (wParam & BS_TYPEMASK);
      if (wanted != style) SetWindowLongPtrW(window, GWL_STYLE, wanted);
      if (LOWORD(lParam)) Repaint(window);
      return 0;
    }
    case BM_CLICK:
      // As a user's click on the button's corner.
      if (!IsWindowEnabled(window)) return 0;
      // Position 0 is the client area's upper left corner, so the release counts as inside. The
      // pair goes the whole way of a real click, with focus, capture and BN_CLICKED; a group box
      // ignores it, as no tracking starts.
      SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, 0);
      SendMessageW(window, WM_LBUTTONUP, 0, 0);
      return 0;
    case BM_SETIMAGE: {
      // wParam: IMAGE_BITMAP or IMAGE_ICON; the answer is the image set before.
      if (wParam != IMAGE_BITMAP && wParam != IMAGE_ICON) return 0;
      // The old image goes back to the caller, who has to delete it if it is no longer needed.
      HANDLE old = state->image;
      state->image = reinterpret_cast<HANDLE>(lParam);
      state->imageType = static_cast<UINT>(wParam);
      Repaint(window);
      return reinterpret_cast<LRESULT>(old);
    }
    case BM_GETIMAGE:
      // The image, when it is of the type asked for.
      return wParam == state->imageType ? reinterpret_cast<LRESULT>(state->image) : 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

}  // namespace platform::user
