// The static control: texts (left, centred, right, simple, left without wrapping), icons and
// bitmaps, frames, rectangles and etched lines, and owner-drawn statics.
#include "user/control-private.h"

namespace platform::user {

namespace {

// Kept per window from WM_NCCREATE to WM_NCDESTROY. A null font draws as the system font, and
// DrawImage shows only the handle that matches the window's type.
struct StaticState {
  HFONT font = nullptr;
  HICON icon = nullptr;
  HBITMAP bitmap = nullptr;
};

DWORD StyleOf(HWND window) { return static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE)); }
// The type is a number in the low style bits, not a set of flags, so it is compared with == after
// masking off flags such as SS_NOTIFY and SS_CENTERIMAGE.
UINT TypeOf(HWND window) { return StyleOf(window) & SS_TYPEMASK; }

std::u16string TextOf(HWND window) {
  int length = GetWindowTextLengthW(window);
  // One unit more than the length, for the terminator: "OK" needs three units, and the resize
  // below cuts the string back to two.
  std::u16string text(static_cast<size_t>(length) + 1, u'\0');
  length = GetWindowTextW(window, text.data(), length + 1);
  text.resize(static_cast<size_t>(length > 0 ? length : 0));
  return text;
}

// An image control names its image by the window text: a resource name, or "#id" / an ordinal.
LPCWSTR ImageName(LPCWSTR text) {
  // This test comes first because an ordinal is not a readable address, and text[0] would fault on
  // it.
  if (!text || IS_INTRESOURCE(text)) return text;
  // The pair 0xFFFF, 101 becomes ordinal 101. The string test below would take it for a name,
  // since its first unit is not zero.
  if (text[0] == 0xFFFF) return MAKEINTRESOURCEW(text[1]);
  return text[0] ? text : nullptr;
}

void Repaint(HWND window) { InvalidateRect(window, nullptr, TRUE); }

void DrawText(HWND window, HDC dc, const StaticState& state) {
  RECT rect = ClientRectOf(window);
  // Asked for on every paint, so the parent can change the background between paints. The fill
  // that follows stands in for the erase that ControlDrawingMessage skips.
  HBRUSH brush = ControlColorBrush(window, dc, WM_CTLCOLORSTATIC);
  FillRect(dc, &rect, brush);
  DWORD style = StyleOf(window);
  DWORD exStyle = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE));
  UINT format = DT_EXPANDTABS;
  switch (TypeOf(window)) {
    case SS_CENTER:
      format |= DT_CENTER | DT_WORDBREAK;
      break;
    case SS_RIGHT:
      format |= DT_RIGHT | DT_WORDBREAK;
      break;
    case SS_SIMPLE:
      format |= DT_LEFT | DT_SINGLELINE;
      break;
    case SS_LEFTNOWORDWRAP:
      // Without DT_WORDBREAK long lines are clipped, but line breaks in the text still start new
      // lines, unlike SS_SIMPLE with DT_SINGLELINE.
      format |= DT_LEFT;
      break;
    default:
      // Only plain left text follows WS_EX_RIGHT; the other types keep their own alignment.
      format |= ((exStyle & WS_EX_RIGHT) ? DT_RIGHT : DT_LEFT) | DT_WORDBREAK;
      break;
  }
  if (style & SS_NOPREFIX) format |= DT_NOPREFIX;
  // DT_VCENTER works only together with DT_SINGLELINE, so a vertically centred text gives up its
  // line breaks.
  if (style & SS_CENTERIMAGE) format |= DT_SINGLELINE | DT_VCENTER;
  if (exStyle & WS_EX_RTLREADING) format |= DT_RTLREADING;
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  HGDIOBJ oldFont = SelectObject(dc, ControlFont(state.font));
  DrawControlText(dc, TextOf(window), &rect, format, IsWindowEnabled(window) != FALSE);
  // The DC goes back to its owner, which for WM_PRINTCLIENT is the sender, so the font must not
  // stay selected.
  SelectObject(dc, oldFont);
}

void DrawImage(HWND window, HDC dc, const StaticState& state) {
  RECT rect = ClientRectOf(window);
  HBRUSH brush = ControlColorBrush(window, dc, WM_CTLCOLORSTATIC);
  FillRect(dc, &rect, brush);
  bool centred = (StyleOf(window) & SS_CENTERIMAGE) != 0;
  if (TypeOf(window) == SS_ICON && state.icon) {
    ICONINFO info = {};
    // Used when the icon has no colour bitmap to measure or the query fails.
    int width = 32, height = 32;
    if (GetIconInfo(state.icon, &info)) {
      BITMAP bitmap = {};
      if (info.hbmColor && GetObjectW(info.hbmColor, sizeof bitmap, &bitmap)) {
        width = bitmap.bmWidth;
        height = bitmap.bmHeight;
      }
      // GetIconInfo hands out new copies of both bitmaps, so they are freed on each paint; the
      // icon itself is untouched.
      if (info.hbmColor) DeleteObject(info.hbmColor);
      if (info.hbmMask) DeleteObject(info.hbmMask);
    }
    // In a client area 100 wide a 32 pixel icon starts at 34. In one 20 wide it starts at -6 and
    // is cropped on both sides.
    int x = centred ? (rect.right - width) / 2 : 0;
    int y = centred ? (rect.bottom - height) / 2 : 0;
    DrawIconEx(dc, x, y, state.icon, width, height, 0, nullptr, DI_NORMAL);
  } else if (TypeOf(window) == SS_BITMAP && state.bitmap) {
    BITMAP bitmap = {};
    // A handle that is no longer a bitmap leaves just the filled background.
    if (!GetObjectW(state.bitmap, sizeof bitmap, &bitmap)) return;
    HDC source = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(source, state.bitmap);
    int x = centred ? (rect.right - bitmap.bmWidth) / 2 : 0;
    int y = centred ? (rect.bottom - bitmap.bmHeight) / 2 : 0;
    BitBlt(dc, x, y, bitmap.bmWidth, bitmap.bmHeight, source, 0, 0, SRCCOPY);
    // The bitmap is taken out before the DC goes, because it outlives this paint and can be
    // selected into only one DC at a time.
    SelectObject(source, old);
    DeleteDC(source);
  }
}

// Rectangles and frames: black is the window frame colour, grey the shadow, white the
// highlight.
void DrawShape(HWND window, HDC dc) {
  // Frames and etched lines draw only their edges; the inside keeps whatever pixels were there, as
  // no background is filled here. A type without a case draws nothing.
  RECT rect = ClientRectOf(window);
  switch (TypeOf(window)) {
    case SS_BLACKRECT:
      FillRect(dc, &rect, GetSysColorBrush(COLOR_WINDOWFRAME));
      break;
    case SS_GRAYRECT:
      FillRect(dc, &rect, GetSysColorBrush(COLOR_3DSHADOW));
      break;
    case SS_WHITERECT:
      FillRect(dc, &rect, GetSysColorBrush(COLOR_3DHILIGHT));
      break;
    case SS_BLACKFRAME:
      FrameRect(dc, &rect, GetSysColorBrush(COLOR_WINDOWFRAME));
      break;
    case SS_GRAYFRAME:
      FrameRect(dc, &rect, GetSysColorBrush(COLOR_3DSHADOW));
      break;
    case SS_WHITEFRAME:
      FrameRect(dc, &rect, GetSysColorBrush(COLOR_3DHILIGHT));
      break;
    case SS_ETCHEDHORZ:
      DrawEdge(dc, &rect, EDGE_ETCHED, BF_TOP);
      break;
    case SS_ETCHEDVERT:
      DrawEdge(dc, &rect, EDGE_ETCHED, BF_LEFT);
      break;
    case SS_ETCHEDFRAME:
      DrawEdge(dc, &rect, EDGE_ETCHED, BF_RECT);
      break;
  }
}

// The parent does all the drawing, background included. The message is sent synchronously, so the
// item can live on the stack and is valid only during the call.
void DrawOwnerDrawn(HWND window, HDC dc) {
  DRAWITEMSTRUCT item = {};
  item.CtlType = ODT_STATIC;
  item.CtlID = static_cast<UINT>(GetWindowLongPtrW(window, GWLP_ID));
  item.itemAction = ODA_DRAWENTIRE;
  if (!IsWindowEnabled(window)) item.itemState |= ODS_DISABLED;
  item.hwndItem = window;
  item.hDC = dc;
  item.rcItem = ClientRectOf(window);
  HWND parent = GetParent(window);
  if (parent) SendMessageW(parent, WM_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item));
}

void Paint(HWND window, HDC dc, const StaticState& state) {
  switch (TypeOf(window)) {
    case SS_LEFT:
    case SS_CENTER:
    case SS_RIGHT:
    case SS_SIMPLE:
    case SS_LEFTNOWORDWRAP:
      DrawText(window, dc, state);
      break;
    case SS_ICON:
    case SS_BITMAP:
      DrawImage(window, dc, state);
      break;
    case SS_OWNERDRAW:
      DrawOwnerDrawn(window, dc);
      break;
    default:
      DrawShape(window, dc);
      break;
  }
  // Drawn last so that the content does not cover the edge; it applies to every type.
  if (StyleOf(window) & SS_SUNKEN) {
    RECT rect = ClientRectOf(window);
    DrawEdge(dc, &rect, BDR_SUNKENOUTER, BF_RECT);
  }
}

// The image of an SS_ICON or SS_BITMAP control named by its creation text, from the module that
// created it.
void LoadNamedImage(HWND window, StaticState& state, const CREATESTRUCTW& create) {
  // Needs the original creation data, since the window itself was given no text. If loading fails
  // the handle stays null and only the background is painted.
  LPCWSTR name = ImageName(create.lpszName);
  if (!name) return;
  if (TypeOf(window) == SS_ICON) {
    state.icon = LoadIconW(create.hInstance, name);
  } else if (TypeOf(window) == SS_BITMAP) {
    state.bitmap = LoadBitmapW(create.hInstance, name);
  }
}

// Stores the new handle and returns the one it replaces without deleting it, leaving the old image
// to the caller. Icons and cursors share one slot; an unknown type changes nothing and returns 0.
LRESULT SetImage(HWND window, StaticState& state, UINT type, HANDLE image) {
  HANDLE old = nullptr;
  if (type == IMAGE_ICON || type == IMAGE_CURSOR) {
    old = state.icon;
    state.icon = static_cast<HICON>(image);
  } else if (type == IMAGE_BITMAP) {
    old = state.bitmap;
    state.bitmap = static_cast<HBITMAP>(image);
  } else {
    return 0;
  }
  Repaint(window);
  return reinterpret_cast<LRESULT>(old);
}

// The paint callback dereferences the window's state unchecked, so it can run only between
// WM_NCCREATE and WM_NCDESTROY.
constexpr ControlDrawing kStaticDrawing = {
    .paint = [](HWND window, HDC dc) { Paint(window, dc, *ControlState<StaticState>(window)); },
    .repaint = Repaint};

}  // namespace

LRESULT CALLBACK StaticWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  StaticState* state = nullptr;
  LRESULT shared = 0;
  // Painting and font messages are answered here first; the switch sees only what is left over.
  if (SharedControlMessage(window, message, wParam, lParam, kStaticDrawing, &state, &shared))
    return shared;
  switch (message) {
    case WM_NCCREATE: {
      StaticState* created = CreateControlState<StaticState>(window);
      const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
      // The type is taken from the creation data, which is at hand before the default handling has
      // run.
      UINT type = static_cast<UINT>(create->style) & SS_TYPEMASK;
      if (type == SS_ICON || type == SS_BITMAP) {
        // An image control's text is the image's name, not a text to show.
        CREATESTRUCTW withoutText = *create;
        // Only the copy loses its name; the original still carries it to LoadNamedImage below.
        withoutText.lpszName = nullptr;
        LRESULT result =
            DefWindowProcW(window, message, wParam, reinterpret_cast<LPARAM>(&withoutText));
        LoadNamedImage(window, *created, *create);
        return result;
      }
      return DefWindowProcW(window, message, wParam, lParam);
    }
    case WM_NCDESTROY:
      DestroyControlState<StaticState>(window);
      return DefWindowProcW(window, message, wParam, lParam);
    case WM_GETDLGCODE:
      return DLGC_STATIC;
    case WM_NCHITTEST:
      // A static that does not notify lets clicks through to the window under it.
      if (!(StyleOf(window) & SS_NOTIFY)) return HTTRANSPARENT;
      return DefWindowProcW(window, message, wParam, lParam);
    case WM_LBUTTONDOWN:
      if (StyleOf(window) & SS_NOTIFY) NotifyParent(window, STN_CLICKED);
      return 0;
    case WM_LBUTTONDBLCLK:
      if (StyleOf(window) & SS_NOTIFY) NotifyParent(window, STN_DBLCLK);
      return 0;
    case WM_SETTEXT: {
      // The default handling stores the text first, because painting reads it back from the
      // window.
      LRESULT result = DefWindowProcW(window, message, wParam, lParam);
      Repaint(window);
      return result;
    }
    case WM_ENABLE:
      // Text looks different when disabled, and an owner-drawn parent is told the new state
      // through ODS_DISABLED.
      Repaint(window);
      if (StyleOf(window) & SS_NOTIFY) NotifyParent(window, wParam ? STN_ENABLE : STN_DISABLE);
      return 0;
    case STM_SETICON:
      // Same path as STM_SETIMAGE with an icon, so it too repaints and returns the previous
      // handle.
      return SetImage(window, *state, IMAGE_ICON, reinterpret_cast<HANDLE>(wParam));
    case STM_GETICON:
      return reinterpret_cast<LRESULT>(state->icon);
    case STM_SETIMAGE:
      return SetImage(window, *state, static_cast<UINT>(wParam), reinterpret_cast<HANDLE>(lParam));
    case STM_GETIMAGE:
      if (wParam == IMAGE_BITMAP) return reinterpret_cast<LRESULT>(state->bitmap);
      if (wParam == IMAGE_ICON || wParam == IMAGE_CURSOR)
        return reinterpret_cast<LRESULT>(state->icon);
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

}  // namespace platform::user
