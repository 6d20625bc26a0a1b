// The owner-button window class: its state record, its answers to the dialog manager, mouse and
// space-key clicks, the bitmap list of WM_USER and its drawing, the parent's WM_DRAWITEM first.
#include "uiengine/classes/class-owner-button-internal.h"

#include <windows.h>

#include <initializer_list>

#include "uiengine/classes/class-registration-private.h"
#include "uiengine/controls/control-type-internal.h"
#include "uiengine/core/text-lookup-internal.h"

namespace {

// Runs a child push button that stores its state in a heap record whose pointer sits in the
// window's first extra slot. WM_NCCREATE sets that slot, WM_CREATE fills the record and WM_DESTROY
// frees it, so handlers read the slot first and cope with null. Mouse, focus and space-key
// messages change flags in the record and then either draw at once or invalidate. Drawing offers
// the button to the parent through WM_DRAWITEM and falls back to the bitmaps loaded by WM_USER. A
// completed click goes synchronously to the parent as WM_COMMAND.
OwnerButtonState* StateOf(HWND window) {
  return reinterpret_cast<OwnerButtonState*>(GetWindowLongPtrW(window, 0));
}

LONG StyleOf(HWND window) { return GetWindowLongW(window, GWL_STYLE); }

// Each handle is nulled after deletion, so a later call, or a list shorter than the previous one,
// finds no stale handle.
void DeleteBitmaps(OwnerButtonState* state) {
  for (HBITMAP* bitmap : {&state->normal, &state->pressed, &state->focusedBitmap}) {
    if (*bitmap) DeleteObject(*bitmap);
    *bitmap = nullptr;
  }
}

void Repaint(HWND window, bool erase) { InvalidateRect(window, nullptr, erase); }

// A one-bit-per-pixel copy of the bitmap, made through a device-independent bitmap.
HBITMAP MonochromeCopy(HDC dc, HBITMAP bitmap, int width, int height) {
  // BITMAPINFO declares a single colour entry, but a 1-bit DIB has two and GetDIBits writes both,
  // so the header is followed by room for two.
  struct {
    BITMAPINFOHEADER header;
    RGBQUAD colours[2];
  } info{};
  info.header.biSize = sizeof(BITMAPINFOHEADER);
  info.header.biWidth = width;
  info.header.biHeight = height;
  info.header.biPlanes = 1;
  info.header.biBitCount = 1;
  info.header.biCompression = BI_RGB;
  // DIB rows are padded to 32 bits: a width of 16 gives 4 bytes a row, a width of 33 gives 8.
  size_t stride = ((static_cast<size_t>(width) + 31) / 32) * 4;
  void* bits = LocalAlloc(LPTR, stride * static_cast<size_t>(height));
  if (!bits) return nullptr;
  HBITMAP copy = nullptr;
  auto* bitmapInfo = reinterpret_cast<BITMAPINFO*>(&info);
  // The source bitmap must not be selected into a device context during this call, which is why
  // the caller makes the copy before its SelectObject.
  if (GetDIBits(dc, bitmap, 0, static_cast<UINT>(height), bits, bitmapInfo, DIB_RGB_COLORS)) {
    copy = CreateBitmap(width, height, 1, 1, nullptr);
    if (copy) SetDIBits(dc, copy, 0, static_cast<UINT>(height), bits, bitmapInfo, DIB_RGB_COLORS);
  }
  LocalFree(bits);
  return copy;
}

void DrawOwnBitmap(HWND window, HDC dc, const OwnerButtonState* state) {
  // The pressed look wins over the focus, so a focused button that is held down shows the pressed
  // bitmap.
  HBITMAP bitmap = (state->pressedLook || state->pressedLook2) ? state->pressed
                   : state->focused                            ? state->focusedBitmap
                                                               : state->normal;
  if (!bitmap) return;
  BITMAP size{};
  GetObjectW(bitmap, sizeof size, &size);
  bool enabled = IsWindowEnabled(window) != FALSE;
  bool isDefault = (StyleOf(window) & kOwnerButtonDefault) != 0;
  // For a disabled button this is a temporary copy that this function deletes below; for an
  // enabled one it is the record's own bitmap, which must survive.
  HBITMAP shown = enabled ? bitmap : MonochromeCopy(dc, bitmap, size.bmWidth, size.bmHeight);
  if (shown) {
    HDC source = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(source, shown);
    // These colours matter when a monochrome bitmap is copied to a colour device: 0 bits take the
    // text colour and 1 bits the background colour. A disabled button therefore appears in shadow
    // on button face.
    SetTextColor(dc, GetSysColor(enabled ? COLOR_BTNFACE : COLOR_BTNSHADOW));
    SetBkColor(dc, GetSysColor(enabled ? COLOR_BTNSHADOW : COLOR_BTNFACE));
    BitBlt(dc, state->client.left, state->client.top, size.bmWidth, size.bmHeight, source, 0, 0,
           SRCCOPY);
    SelectObject(source, old);
    DeleteDC(source);
    if (!enabled) DeleteObject(shown);
  }
  // The frame lies one pixel outside the bitmap on every side.
  bool shadowFrame = enabled == isDefault;
  RECT frame = {state->client.left - 1, state->client.top - 1,
                state->client.left + size.bmWidth + 1, state->client.top + size.bmHeight + 1};
  FrameRect(dc, &frame, GetSysColorBrush(shadowFrame ? COLOR_BTNSHADOW : COLOR_BTNFACE));
}

// The parent draws the button when it answers WM_DRAWITEM; else the button draws itself.
void DrawButton(HWND window, HDC given, UINT action) {
  // A null device context means drawing outside WM_PAINT; the one obtained here is released at the
  // end, while a given one stays with the caller.
  HDC dc = given ? given : GetDC(window);
  if (!dc) return;
  OwnerButtonState* state = StateOf(window);
  if (!state) {
    RECT client;
    GetClientRect(window, &client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
  } else {
    DRAWITEMSTRUCT draw{};
    draw.CtlType = ODT_BUTTON;
    draw.CtlID = static_cast<UINT>(GetDlgCtrlID(window));
    draw.itemID = 0;
    draw.itemAction = action;
    // The parent sees the same state the button would use itself: a focused button held down
    // reports ODS_FOCUS and ODS_SELECTED together.
    draw.itemState = (IsWindowEnabled(window) ? 0 : ODS_DISABLED) |
                     (state->focused ? ODS_FOCUS : 0) | (state->pressedLook ? ODS_SELECTED : 0);
    draw.hwndItem = window;
    draw.hDC = dc;
    draw.rcItem = state->client;
    draw.itemData = 0;
    if (!SendMessageW(GetParent(window), WM_DRAWITEM, draw.CtlID, reinterpret_cast<LPARAM>(&draw)))
      DrawOwnBitmap(window, dc, state);
  }
  if (!given) ReleaseDC(window, dc);
}

// The parent handles the click before this returns and may destroy the button meanwhile, so a
// caller must read the state again before touching it afterwards.
void SendClick(HWND window) {
  SendMessageW(GetParent(window), WM_COMMAND,
               MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(window)), 0),
               reinterpret_cast<LPARAM>(window));
}

bool PointInside(const OwnerButtonState* state, LPARAM lParam) {
  // During capture the pointer can be left of or above the client area. The cast to short keeps
  // the sign: a low word of 0xFFFB becomes -5, which lies outside.
  POINT point = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  return PtInRect(&state->client, point) != FALSE;
}

// "normal,pressed,focused" as unsigned decimals; a missing number gives no bitmap.
void LoadBitmapList(OwnerButtonState* state, HINSTANCE module, LPCWSTR list) {
  // The old bitmaps go first, so a null or empty list leaves the button without any.
  DeleteBitmaps(state);
  HBITMAP* targets[] = {&state->normal, &state->pressed, &state->focusedBitmap};
  LPCWSTR cursor = list;
  for (HBITMAP* target : targets) {
    if (!cursor || !*cursor) break;
    auto id = static_cast<ULONG>(ParseNumber(&cursor, u','));
    // Resource identifiers are 16-bit, so 0 and values above 0xFFFF leave their slot empty; the
    // numbers after them are still read.
    if (id != 0 && id <= 0xFFFF) *target = LoadBitmapW(module, MAKEINTRESOURCEW(id));
  }
}

LRESULT SetStyle(HWND window, WPARAM style) {
  LONG old = StyleOf(window);
  // Any value but BS_DEFPUSHBUTTON clears the default bit, including the two own bits added below.
  // From 0x01, a style of 0x80 gives 0x80, and the lost default bit causes a repaint.
  LONG now = style == BS_DEFPUSHBUTTON ? (old | kOwnerButtonDefault) : (old & ~kOwnerButtonDefault);
  if (style == kOwnerButtonNoFocus || style == kOwnerButtonSpaceKey)
    now |= static_cast<LONG>(style);
  SetWindowLongW(window, GWL_STYLE, now);
  if ((old ^ now) & kOwnerButtonDefault) Repaint(window, true);
  return 0;
}

}  // namespace

LRESULT CALLBACK OwnerButtonWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  OwnerButtonState* state = StateOf(window);
  switch (message) {
    case WM_NCCREATE: {
      // A button without its state could neither draw nor track a click: its creation fails.
      void* made = AllocControlState(sizeof(OwnerButtonState));
      if (!made) return FALSE;
      // The slot is set before the other creation messages arrive, so WM_CREATE finds the record
      // there.
      SetWindowLongPtrW(window, 0, reinterpret_cast<LONG_PTR>(made));
      return DefWindowProcW(window, message, wParam, lParam);
    }
    case WM_CREATE:
      if (!state) return 0;
      *state = {};
      state->size = sizeof(OwnerButtonState);
      GetClientRect(window, &state->client);
      return 0;
    case WM_SIZE:
      if (!state) return 0;
      // The client rectangle is cached because drawing and hit testing both use the record's copy.
      GetClientRect(window, &state->client);
      Repaint(window, true);
      return 0;
    case WM_ENABLE:
      Repaint(window, false);
      return 0;
    case WM_DESTROY:
      if (!state) return 0;
      DeleteBitmaps(state);
      LocalFree(state);
      // Messages can still arrive after WM_DESTROY; the cleared slot makes them see a null state
      // instead of freed memory.
      SetWindowLongPtrW(window, 0, 0);
      return 0;
    case WM_GETDLGCODE: {
      LONG style = StyleOf(window);
      // The default bit is tested before the no-focus bit. A style of 0x81 answers
      // DLGC_DEFPUSHBUTTON with DLGC_WANTCHARS, and the latter makes the dialog manager pass the
      // space on as WM_CHAR.
      LRESULT code = (style & kOwnerButtonDefault)   ? DLGC_DEFPUSHBUTTON
                     : (style & kOwnerButtonNoFocus) ? DLGC_STATIC
                                                     : DLGC_UNDEFPUSHBUTTON;
      return code | ((style & kOwnerButtonSpaceKey) ? DLGC_WANTCHARS : 0);
    }
    case BM_GETSTATE:
      if (!state) return 0;
      return (state->buttonDown ? BST_PUSHED : 0) | (state->focused ? BST_FOCUS : 0);
    case BM_SETSTATE: {
      if (!state) return 0;
      LONG_PTR down = wParam != 0;
      if (down != state->buttonDown) {
        state->buttonDown = down;
        Repaint(window, true);
      }
      return 0;
    }
    case BM_SETSTYLE:
      return SetStyle(window, wParam);
    case WM_SETFOCUS:
      // A repeated WM_SETFOCUS stops here, so the parent gets no second ODA_FOCUS request for the
      // same change.
      if (!state || (StyleOf(window) & kOwnerButtonNoFocus) || state->focused) return 0;
      state->focused = 1;
      DrawButton(window, nullptr, ODA_FOCUS);
      return 0;
    case WM_KILLFOCUS:
      if (!state || !state->focused) return 0;
      state->focused = 0;
      DrawButton(window, nullptr, ODA_FOCUS);
      return 0;
    case WM_LBUTTONDOWN:
      if (!state) return 0;
      // Capture brings the moves and the release here even when the pointer has left the button.
      SetCapture(window);
      if (!(StyleOf(window) & kOwnerButtonNoFocus)) {
        if (GetFocus() != window) SetFocus(window);
        state->focused = 1;
      }
      state->buttonDown = 1;
      state->pressedLook = 1;
      DrawButton(window, nullptr, ODA_SELECT);
      return 0;
    case WM_MOUSEMOVE:
      if (state && state->buttonDown) {
        LONG_PTR inside = PointInside(state, lParam);
        // Redraws happen when the pointer crosses the edge, not on each move inside or outside.
        if (inside != state->pressedLook) {
          state->pressedLook = inside;
          Repaint(window, true);
        }
      }
      return 0;
    case WM_LBUTTONUP:
      if (!state || !state->buttonDown) return 0;
      ReleaseCapture();
      // Both flags are cleared before the click is sent, so the parent already finds the button
      // released, for example through BM_GETSTATE.
      state->buttonDown = 0;
      state->pressedLook = 0;
      // A release outside the button cancels the click and just repaints.
      if (PointInside(state, lParam)) {
        DrawButton(window, nullptr, ODA_SELECT);
        SendClick(window);
      } else {
        Repaint(window, true);
      }
      return 0;
    case WM_CHAR:
      if (state && (StyleOf(window) & kOwnerButtonSpaceKey) && state->focused && wParam == u' ') {
        state->pressedLook = 1;
        DrawButton(window, nullptr, ODA_SELECT);
        SendClick(window);
        // The click may have destroyed the button, so the state is read again and the released
        // look is drawn only if it still exists.
        if ((state = StateOf(window)) != nullptr) {
          state->pressedLook = 0;
          DrawButton(window, nullptr, ODA_SELECT);
        }
      }
      return DefWindowProcW(window, message, wParam, lParam);
    case WM_SYSCOMMAND:
      // The low four bits of a system command are used by the system and are masked off before the
      // comparison. A close command ends here.
      if ((wParam & 0xFFF0) == SC_CLOSE) return 0;
      return DefWindowProcW(window, message, wParam, lParam);
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window, &paint);
      DrawButton(window, dc, ODA_DRAWENTIRE);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_USER:
      if (!state) return 0;
      // wParam is the module that holds the bitmaps and lParam the list of their identifiers.
      LoadBitmapList(state, reinterpret_cast<HINSTANCE>(wParam), reinterpret_cast<LPCWSTR>(lParam));
      Repaint(window, true);
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

LONG_PTR RegisterOwnerButtonClass(HMODULE module, LPCWSTR classPrefix) {
  return RegisterCoreWindowClass(module, classPrefix, kOwnerButtonSuffix, &OwnerButtonWndProc);
}

LONG_PTR UnregisterOwnerButtonClass(HMODULE module, LPCWSTR classPrefix) {
  return UnregisterCoreWindowClass(module, classPrefix, kOwnerButtonSuffix);
}
