// Painting's part in the life of windows: each top-level window's own 32-bit bitmap, the update
// regions, WM_PAINT with BeginPaint and EndPaint, WM_ERASEBKGND with the class brush, the window
// and client DCs with their visible regions, and the default painting messages.
//
// Update regions are kept in each window's client coordinates; a window's area in its top-level
// window's bitmap ("root coordinates") follows from the screen rectangles of the core.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>

#include "gdi/gdi-internal.h"
#include <platform/user.h>

#include "user/control-private.h"
#include "user/menu-private.h"
#include "user/paint-private.h"
#include "user/window-private.h"

namespace platform::user {
namespace {

using gdi::BitmapObject;
using gdi::Region;

// What painting keeps of a window. Guarded by LockUser().
struct PaintState {
  Region update;           // client coordinates
  bool erase = false;      // WM_ERASEBKGND is due with the next BeginPaint
  bool frame = false;      // WM_NCPAINT is due
  bool internal = false;   // RDW_INTERNALPAINT: WM_PAINT even with no update region
  bool redrawOff = false;  // WM_SETREDRAW FALSE
  HICON bigIcon = nullptr;
  HICON smallIcon = nullptr;
  std::shared_ptr<BitmapObject> bitmap;  // a top-level window's pixels
};

std::map<HWND, PaintState>& States() {
  static auto* states = new std::map<HWND, PaintState>;
  return *states;
}

PaintState* StateLocked(HWND window) {
  auto found = States().find(window);
  return found == States().end() ? nullptr : &found->second;
}

RECTL ToRectl(const RECT& rect) { return RECTL{rect.left, rect.top, rect.right, rect.bottom}; }
RECT ToRect(const RECTL& rect) { return RECT{rect.left, rect.top, rect.right, rect.bottom}; }
LONG Width(const RECT& rect) { return rect.right - rect.left; }
LONG Height(const RECT& rect) { return rect.bottom - rect.top; }

RECT Offset(RECT rect, LONG dx, LONG dy) {
  OffsetRect(&rect, dx, dy);
  return rect;
}

// A window and its ancestors are all visible and none has its redrawing turned off. Locked.
bool ShownLocked(const Window& window) {
  for (const Window* at = &window; at;) {
    if (!(at->style & WS_VISIBLE)) return false;
    if (PaintState* state = StateLocked(at->handle); state && state->redrawOff) return false;
    if (!(at->style & WS_CHILD)) return true;
    WindowPtr parent = FindWindowObject(at->parent);
    if (!parent || IsDesktop(parent->handle)) return true;
    at = parent.get();
  }
  return true;
}

// The top-level window a window paints into, and the offset from screen to root coordinates.
struct Root {
  WindowPtr window;
  POINT screenOrigin{0, 0};
};

Root RootOfLocked(const Window& window) {
  Root root;
  root.window = FindWindowObject(RootWindowLocked(window));
  if (root.window) {
    RECT screen = ScreenRectLocked(*root.window);
    root.screenOrigin = POINT{screen.left, screen.top};
  }
  return root;
}

// Where drawing on a window may reach in its root's bitmap: its area (the client or the whole
// window) within each ancestor's client area, less its visible children (WS_CLIPCHILDREN or
// DCX_CLIPCHILDREN) and the visible siblings above it (WS_CLIPSIBLINGS). Root coordinates.
Region VisibleRegionLocked(const Window& window, const RECT& area, bool clipChildren,
                           bool clipSiblings, const Root& root) {
  if (!ShownLocked(window)) return Region();
  Region region(ToRectl(area));
  LONG dx = -root.screenOrigin.x, dy = -root.screenOrigin.y;
  const Window* at = &window;
  while (at->style & WS_CHILD) {
    WindowPtr parent = FindWindowObject(at->parent);
    if (!parent || IsDesktop(parent->handle)) break;
    if (clipSiblings && at == &window) {
      for (HWND sibling : parent->children) {
        if (sibling == at->handle) break;  // the ones after it are below it
        WindowPtr above = FindWindowObject(sibling);
        if (above && (above->style & WS_VISIBLE))
          region =
              region.Combined(Region(ToRectl(Offset(ScreenRectLocked(*above), dx, dy))), RGN_DIFF);
      }
    }
    region =
        region.Combined(Region(ToRectl(Offset(ClientScreenRectLocked(*parent), dx, dy))), RGN_AND);
    at = parent.get();
  }
  if (root.window)
    region = region.Combined(
        Region(RECTL{0, 0, Width(root.window->rect), Height(root.window->rect)}), RGN_AND);
  if (clipChildren) {
    for (HWND child : window.children) {
      WindowPtr below = FindWindowObject(child);
      if (below && (below->style & WS_VISIBLE))
        region =
            region.Combined(Region(ToRectl(Offset(ScreenRectLocked(*below), dx, dy))), RGN_DIFF);
    }
  }
  return region;
}

// The bitmap the last top-level window to go (or to be resized) left, kept for the next one of its
// size: a dialog closed and opened again, or windows made one after the other, paint into memory
// already touched rather than allocating and faulting in up to a screen's worth of pixels each
// time. Guarded by LockUser().
std::shared_ptr<BitmapObject>& SpareBitmapLocked() {
  static auto* spare = new std::shared_ptr<BitmapObject>;  // never destroyed: exit-time windows
  return *spare;
}

// Keeps a bitmap a window let go of as the spare, unless something else still holds it (a DC on
// the window outlives it): its pixels are then not the next window's to paint over.
void KeepSpareLocked(std::shared_ptr<BitmapObject> bitmap) {
  if (bitmap && bitmap.use_count() == 1) SpareBitmapLocked() = std::move(bitmap);
}

// The bitmap of a top-level window, made or remade to its size. A window can be made far larger
// than the screen (a pop-up's size is not held to the tracking size), yet no more of it than a
// maximised window's rectangle can ever be seen: the bitmap holds its top left part of at most
// that size, and drawing beyond it is clipped away. Locked.
std::shared_ptr<BitmapObject> RootBitmapLocked(const Window& root) {
  PaintState* state = StateLocked(root.handle);
  if (!state) return nullptr;
  LONG width = std::clamp<LONG>(Width(root.rect), 1, GetSystemMetrics(SM_CXMAXTRACK));
  LONG height = std::clamp<LONG>(Height(root.rect), 1, GetSystemMetrics(SM_CYMAXTRACK));
  if (!state->bitmap || state->bitmap->Width() != width || state->bitmap->Height() != height) {
    std::shared_ptr<BitmapObject> old = std::move(state->bitmap);
    std::shared_ptr<BitmapObject>& spare = SpareBitmapLocked();
    if (spare && spare->Width() == width && spare->Height() == height && spare.use_count() == 1) {
      state->bitmap = std::move(spare);
      ++state->bitmap->surface->iUniq;  // its pixels are new ones
    } else {
      state->bitmap = BitmapObject::Create(width, height, 32, {}, nullptr, true, nullptr);
    }
    KeepSpareLocked(std::move(old));
    if (state->bitmap) {
      // A new bitmap starts in the window colour, as an unpainted window shows: its first row
      // set pixel by pixel, the others copied from it.
      ULONG white = state->bitmap->PixelOf(GetSysColor(COLOR_WINDOW));
      for (LONG x = 0; x < width; ++x) state->bitmap->SetPixelValue(x, 0, white);
      for (LONG y = 1; y < height; ++y)
        memcpy(state->bitmap->Row(y), state->bitmap->Row(0), state->bitmap->Stride());
    }
  }
  return state->bitmap;
}

// Adds to (or with `validate` takes from) the update regions of a window, and of its children
// (all of them with RDW_ALLCHILDREN, none with RDW_NOCHILDREN, else those of a parent without
// WS_CLIPCHILDREN). `area` is in the window's client coordinates; null for the whole client.
void ChangeUpdateLocked(const Window& window, const Region* area, UINT flags) {
  PaintState* state = StateLocked(window.handle);
  if (!state) return;
  RECT client = window.client;
  Region whole(RECTL{0, 0, Width(client), Height(client)});
  Region part = area ? area->Combined(whole, RGN_AND) : whole;
  if (flags & RDW_INVALIDATE) {
    if (ShownLocked(window)) {
      state->update = state->update.Combined(part, RGN_OR);
      if (flags & RDW_ERASE) state->erase = true;
      if (flags & RDW_FRAME) state->frame = true;
      if (flags & RDW_INTERNALPAINT) state->internal = true;
    }
  } else if (flags & RDW_VALIDATE) {
    state->update = state->update.Combined(part, RGN_DIFF);
    if (state->update.Empty()) state->erase = false;
    if (flags & RDW_NOFRAME) state->frame = false;
    if (flags & RDW_NOINTERNALPAINT) state->internal = false;
  }
  bool children = (flags & RDW_ALLCHILDREN) ||
                  (!(flags & RDW_NOCHILDREN) && !(window.style & WS_CLIPCHILDREN));
  if (!children) return;
  RECT clientScreen = ClientScreenRectLocked(window);
  for (HWND handle : window.children) {
    WindowPtr child = FindWindowObject(handle);
    if (!child) continue;
    RECT childClient = ClientScreenRectLocked(*child);
    Region childArea = part;
    childArea.Offset(clientScreen.left - childClient.left, clientScreen.top - childClient.top);
    // A child's frame lies in its parent's area too.
    UINT childFlags = flags;
    if (flags & RDW_INVALIDATE) childFlags |= RDW_FRAME;
    ChangeUpdateLocked(*child, &childArea, childFlags);
  }
}

void ChangeUpdate(HWND handle, const Region* area, UINT flags) {
  WindowPtr window = FindWindowObject(handle);
  if (!window) return;
  DWORD thread;
  {
    auto lock = LockUser();
    ChangeUpdateLocked(*window, area, flags);
    thread = window->threadId;
  }
  if (flags & RDW_INVALIDATE) WakeQueue(thread);
}

// Whether the window has painting due. Locked.
bool PaintDueLocked(const Window& window) {
  PaintState* state = StateLocked(window.handle);
  return state && ShownLocked(window) &&
         (!state->update.Empty() || state->internal || state->frame);
}

// The first window of a tree, parents before children, that has painting due. Locked.
HWND FirstDueLocked(const Window& window) {
  if (!(window.style & WS_VISIBLE)) return nullptr;
  if (PaintDueLocked(window)) return window.handle;
  for (HWND handle : window.children)
    if (WindowPtr child = FindWindowObject(handle))
      if (HWND due = FirstDueLocked(*child)) return due;
  return nullptr;
}

// A right-to-left window's client area is named from its right edge: a region of it between those
// logical pixels and its own (mirroring again gives the region back); others' stay as they are.
Region ClientMirrored(const Window& window, Region region) {
  if (!(window.exStyle & WS_EX_LAYOUTRTL)) return region;
  RECT client = ClientScreenRectLocked(window);
  LONG width = client.right - client.left;
  std::vector<RECTL> rectangles = region.Rectangles();
  for (RECTL& rectangle : rectangles) {
    LONG left = width - rectangle.right;
    rectangle.right = width - rectangle.left;
    rectangle.left = left;
  }
  return Region::FromRectangles(rectangles);
}

// A DC on a window's root bitmap: its client area or, with DCX_WINDOW, its whole rectangle,
// limited to its visible region and, optionally, to a region (root coordinates).
HDC WindowDC(HWND handle, DWORD flags, const std::optional<Region>& limit, bool limitExcludes) {
  if (!handle) {
    std::shared_ptr<BitmapObject> desktop = gdi::DesktopBitmap();
    if (!desktop) return nullptr;
    return gdi::CreateDisplayDC(
        gdi::BitmapView(desktop, RECT{0, 0, desktop->Width(), desktop->Height()}), std::nullopt);
  }
  WindowPtr window = CheckWindow(handle);
  if (!window) return nullptr;
  auto lock = LockUser();
  Root root = RootOfLocked(*window);
  if (!root.window) return nullptr;
  std::shared_ptr<BitmapObject> bitmap = RootBitmapLocked(*root.window);
  if (!bitmap) return nullptr;
  RECT screen = (flags & DCX_WINDOW) ? ScreenRectLocked(*window) : ClientScreenRectLocked(*window);
  RECT area = Offset(screen, -root.screenOrigin.x, -root.screenOrigin.y);
  bool clipChildren = (flags & DCX_CLIPCHILDREN) || (window->style & WS_CLIPCHILDREN);
  bool clipSiblings = (flags & DCX_CLIPSIBLINGS) || (window->style & WS_CLIPSIBLINGS);
  Region visible = VisibleRegionLocked(*window, area, clipChildren, clipSiblings, root);
  if (limit) visible = visible.Combined(*limit, limitExcludes ? RGN_DIFF : RGN_AND);
  // The view is the part of the window inside the bitmap; a window reaching beyond the bitmap's
  // top or left draws nothing there.
  RECT bounds{0, 0, bitmap->Width(), bitmap->Height()};
  RECT part;
  if (!IntersectRect(&part, &area, &bounds) || part.left != area.left || part.top != area.top) {
    if (!IntersectRect(&part, &area, &bounds)) part = RECT{0, 0, 1, 1};
    visible = Region();
  }
  visible.Offset(-area.left, -area.top);
  HDC dc = gdi::CreateDisplayDC(gdi::BitmapView(bitmap, part), visible);
  // A right-to-left window draws mirrored, as its extended style says at the time.
  if (dc && (window->exStyle & WS_EX_LAYOUTRTL)) SetLayout(dc, LAYOUT_RTL);
  return dc;
}

// The update region of a window in root coordinates. Locked.
Region UpdateInRootLocked(const Window& window, const PaintState& state) {
  Root root = RootOfLocked(window);
  RECT client = ClientScreenRectLocked(window);
  Region update = state.update;
  update.Offset(client.left - root.screenOrigin.x, client.top - root.screenOrigin.y);
  return update;
}

// ---- The non-client area in the classic look ----

HICON CaptionIcon(HWND window) {
  HICON icon = reinterpret_cast<HICON>(SendMessageW(window, WM_GETICON, ICON_SMALL2, 0));
  if (!icon) icon = reinterpret_cast<HICON>(GetClassLongPtrW(window, GCLP_HICONSM));
  if (!icon) icon = reinterpret_cast<HICON>(GetClassLongPtrW(window, GCLP_HICON));
  return icon;
}

void PaintFrame(HWND handle, HDC dc) {
  WindowPtr window = FindWindowObject(handle);
  if (!window) return;
  DWORD style, exStyle;
  RECT whole, place;
  std::u16string title;
  {
    auto lock = LockUser();
    style = window->style;
    exStyle = window->exStyle;
    whole = RECT{0, 0, Width(window->rect), Height(window->rect)};
    place = window->rect;
    title = window->text;
  }
  // A minimised top-level window waits out of sight, as the system arranges it when the task bar
  // shows it: nobody sees its frame, so none is drawn.
  RECT desktop = DesktopRectangle(), seen;
  if ((style & WS_MINIMIZE) && !(style & WS_CHILD) && !IntersectRect(&seen, &place, &desktop))
    return;
  NonClientLayout layout = WindowNonClientLayout(handle);
  RECT rect = whole;
  // The frame: a raised edge filled with the border or face colour, or a single line.
  if (layout.frame > 0) {
    if (style & WS_THICKFRAME || style & WS_DLGFRAME || exStyle & WS_EX_DLGMODALFRAME) {
      DrawEdge(dc, &rect, EDGE_RAISED, BF_RECT | BF_ADJUST);
      int fill = (style & WS_THICKFRAME) ? COLOR_ACTIVEBORDER : COLOR_3DFACE;
      for (int ring = 2; ring < layout.frame; ++ring) {
        FrameRect(dc, &rect, GetSysColorBrush(fill));
        InflateRect(&rect, -1, -1);
      }
    } else if (exStyle & WS_EX_STATICEDGE) {
      DrawEdge(dc, &rect, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
    } else {
      FrameRect(dc, &rect, GetSysColorBrush(COLOR_WINDOWFRAME));
    }
  }
  if (!IsRectEmpty(&layout.caption)) {
    bool active = GetActiveWindow() == handle;
    RECT caption = layout.caption;
    FillRect(dc, &caption, GetSysColorBrush(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
    RECT line{caption.left, caption.bottom, caption.right, caption.bottom + 1};
    FillRect(dc, &line, GetSysColorBrush(COLOR_3DFACE));
    int textLeft = caption.left + 2;
    if (!IsRectEmpty(&layout.systemMenu)) {
      if (HICON icon = CaptionIcon(handle)) {
        RECT at = layout.systemMenu;
        DrawIconEx(dc, at.left + (Width(at) - 16) / 2, at.top + (Height(at) - 16) / 2, icon, 16, 16,
                   0, nullptr, DI_NORMAL);
      }
      textLeft = layout.systemMenu.right + 2;
    }
    int textRight = caption.right - 2;
    const RECT* buttons[] = {&layout.closeButton, &layout.helpButton, &layout.maximizeButton,
                             &layout.minimizeButton};
    for (const RECT* button : buttons)
      if (!IsRectEmpty(button) && button->left < textRight) textRight = button->left - 2;
    HFONT font = CreateFontIndirectW(&NonClientMetrics().lfCaptionFont);
    HGDIOBJ oldFont = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
    RECT text{textLeft, caption.top, textRight, caption.bottom};
    DrawTextW(dc, title.c_str(), static_cast<int>(title.size()), &text,
              DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX | DT_END_ELLIPSIS);
    SelectObject(dc, oldFont);
    DeleteObject(font);
    auto button = [&](const RECT& place, UINT kind, UINT state) {
      if (IsRectEmpty(&place)) return;
      RECT at = place;
      InflateRect(&at, 0, -2);
      at.right -= 2;
      DrawFrameControl(dc, &at, DFC_CAPTION, kind | state);
    };
    UINT closeState = (GetClassLongPtrW(handle, GCL_STYLE) & CS_NOCLOSE) ? DFCS_INACTIVE : 0;
    button(layout.closeButton, DFCS_CAPTIONCLOSE, closeState);
    button(layout.helpButton, DFCS_CAPTIONHELP, 0);
    button(layout.maximizeButton, (style & WS_MAXIMIZE) ? DFCS_CAPTIONRESTORE : DFCS_CAPTIONMAX,
           (style & WS_MAXIMIZEBOX) ? 0 : DFCS_INACTIVE);
    button(layout.minimizeButton, DFCS_CAPTIONMIN, (style & WS_MINIMIZEBOX) ? 0 : DFCS_INACTIVE);
  }
  if (!IsRectEmpty(&layout.menuBar)) PaintMenuBar(handle, dc, layout.menuBar);
  DrawWindowScrollBars(handle, dc);
  if (layout.clientEdge > 0) {
    // The edge goes around the client area and the scroll bars inside it.
    RECT edge = layout.client;
    for (const RECT* bar :
         {&layout.verticalScrollBar, &layout.horizontalScrollBar, &layout.sizeBox})
      if (!IsRectEmpty(bar)) UnionRect(&edge, &edge, bar);
    InflateRect(&edge, layout.clientEdge, layout.clientEdge);
    DrawEdge(dc, &edge, EDGE_SUNKEN, BF_RECT);
  }
}

// The colours DefWindowProcW gives a control for WM_CTLCOLOR*: the window colours for edits and
// list boxes, the face colour for the others.
LRESULT ControlColors(UINT message, HDC dc) {
  bool window = message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX;
  int background = window                            ? COLOR_WINDOW
                   : message == WM_CTLCOLORSCROLLBAR ? COLOR_SCROLLBAR
                                                     : COLOR_3DFACE;
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  SetBkColor(dc, GetSysColor(background));
  return reinterpret_cast<LRESULT>(GetSysColorBrush(background));
}

// A DC given to a right-to-left window's WM_ERASEBKGND and WM_PRINTCLIENT for WM_PRINT, mirrored
// over the window's client area (whose logical x then runs from its right edge) while it lives.
class MirroredClient {
 public:
  MirroredClient(HWND window, HDC dc) : dc_(dc), layout_(GetLayout(dc)) {
    std::shared_ptr<gdi::BitmapObject> bitmap = gdi::SelectedBitmap(dc);
    RECT client;
    POINT corner{0, 0}, windowOrigin;
    if (!(GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_LAYOUTRTL) || (layout_ & LAYOUT_RTL) ||
        !bitmap || !GetClientRect(window, &client) || !LPtoDP(dc, &corner, 1) ||
        !GetWindowOrgEx(dc, &windowOrigin) || !GetViewportOrgEx(dc, &viewport_))
      return;
    // Mirrored over the DC's width W, x lands on W - 1 - (x + viewport - window origin); the
    // viewport that puts x = 0 on the client's rightmost pixel.
    LONG width = bitmap->Width();
    SetLayout(dc, layout_ | LAYOUT_RTL);
    SetViewportOrgEx(dc, width - corner.x - client.right + windowOrigin.x, viewport_.y, nullptr);
    active_ = true;
  }
  ~MirroredClient() {
    if (!active_) return;
    SetLayout(dc_, layout_);
    SetViewportOrgEx(dc_, viewport_.x, viewport_.y, nullptr);
  }
  MirroredClient(const MirroredClient&) = delete;
  MirroredClient& operator=(const MirroredClient&) = delete;

 private:
  HDC dc_;
  DWORD layout_;
  POINT viewport_{0, 0};
  bool active_ = false;
};

// WM_PRINT: the frame, the background, the client area and the children, as the options say,
// drawn into the DC given.
void PrintWindow(HWND window, HDC dc, LPARAM options) {
  if ((options & PRF_CHECKVISIBLE) && !IsWindowVisible(window)) return;
  NonClientLayout layout = WindowNonClientLayout(window);
  if (options & PRF_NONCLIENT) PaintFrame(window, dc);
  POINT origin;
  OffsetViewportOrgEx(dc, layout.client.left, layout.client.top, &origin);
  {
    MirroredClient mirrored(window, dc);
    if (options & PRF_ERASEBKGND)
      SendMessageW(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    if (options & PRF_CLIENT)
      SendMessageW(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), options);
  }
  if (options & PRF_CHILDREN) {
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
      if (!IsWindowVisible(child)) continue;
      RECT place;
      GetWindowRect(child, &place);
      MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&place), 2);
      POINT inner;
      OffsetViewportOrgEx(dc, place.left, place.top, &inner);
      SendMessageW(child, WM_PRINT, reinterpret_cast<WPARAM>(dc), options | PRF_NONCLIENT);
      SetViewportOrgEx(dc, inner.x, inner.y, nullptr);
    }
  }
  SetViewportOrgEx(dc, origin.x, origin.y, nullptr);
}

}  // namespace

void PaintWindowCreated(HWND handle) {
  WindowPtr window = FindWindowObject(handle);
  if (!window) return;
  auto lock = LockUser();
  // A top-level window's bitmap is made when it is first drawn on or read, at the size the
  // window has then: a window shown minimised never needs one of its full size.
  States()[handle];
  ChangeUpdateLocked(*window, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME);
}

void PaintWindowDestroyed(HWND handle) {
  HWND parent = nullptr;
  RECT place{};
  {
    WindowPtr window = FindWindowObject(handle);
    auto lock = LockUser();
    if (PaintState* state = StateLocked(handle)) KeepSpareLocked(std::move(state->bitmap));
    States().erase(handle);
    if (window && (window->style & WS_CHILD) && (window->style & WS_VISIBLE)) {
      parent = window->parent;
      place = window->rect;
    }
  }
  // What the child covered shows its parent again.
  if (parent) InvalidateRect(parent, &place, TRUE);
}

void PaintWindowMoved(HWND handle, const RECT& oldWindowRect) {
  WindowPtr window = FindWindowObject(handle);
  if (!window) return;
  HWND parent = nullptr;
  {
    auto lock = LockUser();
    ChangeUpdateLocked(*window, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    if ((window->style & WS_CHILD) && (window->style & WS_VISIBLE)) parent = window->parent;
  }
  WakeQueue(window->threadId);
  if (parent) {
    RECT old = oldWindowRect;
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&old), 2);
    InvalidateRect(parent, &old, TRUE);
  }
}

void PaintWindowShown(HWND handle, bool visible) {
  WindowPtr window = FindWindowObject(handle);
  if (!window) return;
  HWND parent = nullptr;
  RECT place{};
  {
    auto lock = LockUser();
    if (visible)
      ChangeUpdateLocked(*window, nullptr,
                         RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    else if (window->style & WS_CHILD) {
      parent = window->parent;
      place = window->rect;
    }
  }
  WakeQueue(window->threadId);
  if (parent) InvalidateRect(parent, &place, TRUE);
}

HWND PaintNextWindowToPaint(DWORD threadId) {
  auto lock = LockUser();
  for (HWND top : TopLevelWindowsLocked(threadId))
    if (WindowPtr window = FindWindowObject(top))
      if (HWND due = FirstDueLocked(*window)) return due;
  return nullptr;
}

bool PaintDefaultMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      if (BeginPaint(window, &paint)) EndPaint(window, &paint);
      *result = 0;
      return true;
    }
    case WM_ERASEBKGND: {
      HBRUSH brush = reinterpret_cast<HBRUSH>(GetClassLongPtrW(window, GCLP_HBRBACKGROUND));
      if (reinterpret_cast<UINT_PTR>(brush) <= COLOR_MENUBAR + 1 && brush)
        brush = GetSysColorBrush(static_cast<int>(reinterpret_cast<UINT_PTR>(brush)) - 1);
      *result = 0;
      if (brush) {
        RECT client;
        GetClientRect(window, &client);
        *result = FillRect(reinterpret_cast<HDC>(wParam), &client, brush) ? 1 : 0;
      }
      return true;
    }
    case WM_NCPAINT: {
      HDC dc = GetWindowDC(window);
      if (dc) {
        PaintFrame(window, dc);
        ReleaseDC(window, dc);
      }
      *result = 0;
      return true;
    }
    case WM_NCACTIVATE:
      // The caption changes colour; the core gives the answer.
      RedrawWindow(window, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_NOCHILDREN);
      return false;
    case WM_PRINT:
      PrintWindow(window, reinterpret_cast<HDC>(wParam), lParam);
      *result = 0;
      return true;
    case WM_PRINTCLIENT:
      *result = 0;
      return true;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
      *result = ControlColors(message, reinterpret_cast<HDC>(wParam));
      return true;
    case WM_SETREDRAW: {
      WindowPtr object = FindWindowObject(window);
      if (!object) return false;
      {
        auto lock = LockUser();
        if (PaintState* state = StateLocked(window)) {
          state->redrawOff = !wParam;
          if (!wParam) {
            state->update = Region();
            state->erase = state->frame = state->internal = false;
          }
        }
      }
      *result = 0;
      return true;
    }
    case WM_SETICON:
    case WM_GETICON: {
      WindowPtr object = FindWindowObject(window);
      if (!object) return false;
      bool changed = false;
      {
        auto lock = LockUser();
        PaintState* state = StateLocked(window);
        if (!state) return false;
        HICON& slot = wParam == ICON_BIG ? state->bigIcon : state->smallIcon;
        if (message == WM_GETICON) {
          HICON icon = wParam == ICON_BIG ? state->bigIcon : state->smallIcon;
          // ICON_SMALL2: the small icon, else the big one (drawn small).
          if (wParam == ICON_SMALL2 && !icon) icon = state->bigIcon;
          *result = reinterpret_cast<LRESULT>(icon);
          return true;
        }
        if (wParam != ICON_BIG && wParam != ICON_SMALL) {
          *result = 0;
          return true;
        }
        *result = reinterpret_cast<LRESULT>(slot);
        changed = slot != reinterpret_cast<HICON>(lParam);
        slot = reinterpret_cast<HICON>(lParam);
      }
      if (changed)
        RedrawWindow(window, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_NOCHILDREN);
      return true;
    }
    default:
      return false;
  }
}

bool SavePng(HWND handle, const std::string& path) {
  WindowPtr window = CheckWindow(handle);
  if (!window) return false;
  RedrawWindow(handle, nullptr, nullptr,
               RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
  std::shared_ptr<BitmapObject> bitmap;
  RECT area;
  {
    auto lock = LockUser();
    Root root = RootOfLocked(*window);
    if (!root.window) return false;
    bitmap = RootBitmapLocked(*root.window);
    area = Offset(ScreenRectLocked(*window), -root.screenOrigin.x, -root.screenOrigin.y);
  }
  return bitmap && WriteBitmapPng(bitmap, area, path);
}

bool SaveDesktopPng(const std::string& path) {
  std::shared_ptr<BitmapObject> desktop = gdi::DesktopBitmap();
  if (!desktop) return false;
  HDC dc = WindowDC(nullptr, 0, std::nullopt, false);
  RECT all{0, 0, desktop->Width(), desktop->Height()};
  FillRect(dc, &all, GetSysColorBrush(COLOR_DESKTOP));
  // The top-level windows bottom first, each repainted and copied to its place.
  std::vector<HWND> windows;
  EnumWindows(
      [](HWND window, LPARAM list) -> BOOL {
        reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&windows));
  for (auto at = windows.rbegin(); at != windows.rend(); ++at) {
    HWND window = *at;
    if (!IsWindowVisible(window)) continue;
    RedrawWindow(window, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    RECT place;
    GetWindowRect(window, &place);
    HDC source = GetWindowDC(window);
    BitBlt(dc, place.left, place.top, Width(place), Height(place), source, 0, 0, SRCCOPY);
    ReleaseDC(window, source);
  }
  DeleteDC(dc);
  return WriteBitmapPng(desktop, all, path);
}

}  // namespace platform::user

using namespace platform::user;
using platform::gdi::Region;

extern "C" BOOL WINAPI RedrawWindow(HWND hWnd, const RECT* lprcUpdate, HRGN hrgnUpdate,
                                    UINT flags) {
  if (!hWnd) hWnd = DesktopWindow();
  WindowPtr window = CheckWindow(hWnd);
  if (!window) return FALSE;
  std::optional<Region> area;
  if (hrgnUpdate) {
    area = platform::gdi::CopyRegion(hrgnUpdate);
    if (!area) return FALSE;
  } else if (lprcUpdate) {
    area = Region(ToRectl(*lprcUpdate));
  }
  if (area) {
    auto lock = LockUser();
    area = ClientMirrored(*window, *area);
  }
  if (flags & (RDW_INVALIDATE | RDW_VALIDATE)) ChangeUpdate(hWnd, area ? &*area : nullptr, flags);
  if (flags & (RDW_UPDATENOW | RDW_ERASENOW)) {
    // The window and then (with RDW_ALLCHILDREN, or children not clipped away) its children
    // paint now, parents first.
    std::vector<HWND> pending{hWnd};
    for (size_t next = 0; next < pending.size(); ++next) {
      HWND at = pending[next];
      UpdateWindow(at);
      if (flags & RDW_NOCHILDREN) continue;
      for (HWND child = GetWindow(at, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        pending.push_back(child);
    }
  }
  return TRUE;
}

extern "C" BOOL WINAPI InvalidateRect(HWND hWnd, const RECT* lpRect, BOOL bErase) {
  return RedrawWindow(hWnd, lpRect, nullptr, RDW_INVALIDATE | (bErase ? RDW_ERASE : 0));
}

extern "C" BOOL WINAPI InvalidateRgn(HWND hWnd, HRGN hRgn, BOOL bErase) {
  if (!hRgn) return InvalidateRect(hWnd, nullptr, bErase);
  return RedrawWindow(hWnd, nullptr, hRgn, RDW_INVALIDATE | (bErase ? RDW_ERASE : 0));
}

extern "C" BOOL WINAPI ValidateRect(HWND hWnd, const RECT* lpRect) {
  return RedrawWindow(hWnd, lpRect, nullptr, RDW_VALIDATE | RDW_NOCHILDREN);
}

extern "C" BOOL WINAPI ValidateRgn(HWND hWnd, HRGN hRgn) {
  return RedrawWindow(hWnd, nullptr, hRgn, RDW_VALIDATE | RDW_NOCHILDREN);
}

// Sends WM_PAINT now to a window that has painting due.
extern "C" BOOL WINAPI UpdateWindow(HWND hWnd) {
  WindowPtr window = CheckWindow(hWnd);
  if (!window) return FALSE;
  bool due;
  {
    auto lock = LockUser();
    due = PaintDueLocked(*window);
  }
  if (due) SendMessageW(hWnd, WM_PAINT, 0, 0);
  return TRUE;
}

extern "C" BOOL WINAPI GetUpdateRect(HWND hWnd, LPRECT lpRect, BOOL bErase) {
  WindowPtr window = CheckWindow(hWnd);
  if (!window) return FALSE;
  RECT box{};
  bool erase = false;
  {
    auto lock = LockUser();
    if (PaintState* state = StateLocked(hWnd)) {
      box = ToRect(ClientMirrored(*window, state->update).Box());
      erase = state->erase;
    }
  }
  if (lpRect) *lpRect = box;
  if (bErase && erase && !IsRectEmpty(&box)) {
    HDC dc = GetDCEx(hWnd, nullptr, DCX_INTERSECTUPDATE);
    SendMessageW(hWnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    ReleaseDC(hWnd, dc);
    auto lock = LockUser();
    if (PaintState* state = StateLocked(hWnd)) state->erase = false;
  }
  return !IsRectEmpty(&box);
}

extern "C" int WINAPI GetUpdateRgn(HWND hWnd, HRGN hRgn, BOOL bErase) {
  RECT box;
  GetUpdateRect(hWnd, &box, bErase);
  WindowPtr window = CheckWindow(hWnd);
  if (!window || !hRgn) return ERROR;
  Region update;
  {
    auto lock = LockUser();
    if (PaintState* state = StateLocked(hWnd)) update = ClientMirrored(*window, state->update);
  }
  HRGN copy = platform::gdi::NewRegionHandle(update);
  int kind = CombineRgn(hRgn, copy, nullptr, RGN_COPY);
  DeleteObject(copy);
  return kind;
}

extern "C" HDC WINAPI BeginPaint(HWND hWnd, LPPAINTSTRUCT lpPaint) {
  WindowPtr window = CheckWindow(hWnd);
  if (!window || !lpPaint) return nullptr;
  bool frame;
  {
    auto lock = LockUser();
    PaintState* state = StateLocked(hWnd);
    if (!state) return nullptr;
    frame = state->frame;
    state->frame = false;
  }
  if (frame) SendMessageW(hWnd, WM_NCPAINT, 1, 0);
  Region update;
  bool erase;
  {
    auto lock = LockUser();
    PaintState* state = StateLocked(hWnd);
    if (!state) return nullptr;
    update = UpdateInRootLocked(*window, *state);
    *lpPaint = PAINTSTRUCT{};
    lpPaint->rcPaint = ToRect(ClientMirrored(*window, state->update).Box());
    erase = state->erase;
    state->update = Region();
    state->erase = false;
    state->internal = false;
  }
  CaretHoldForPaint(hWnd);
  HDC dc = WindowDC(hWnd, 0, update, false);
  lpPaint->hdc = dc;
  lpPaint->fErase = TRUE;
  if (dc && erase)
    lpPaint->fErase = SendMessageW(hWnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) == 0;
  return dc;
}

extern "C" BOOL WINAPI EndPaint(HWND hWnd, const PAINTSTRUCT* lpPaint) {
  if (!lpPaint) return FALSE;
  ReleaseDC(hWnd, lpPaint->hdc);
  CaretReleaseAfterPaint(hWnd);
  return TRUE;
}

extern "C" HDC WINAPI GetDC(HWND hWnd) { return GetDCEx(hWnd, nullptr, 0); }

extern "C" HDC WINAPI GetWindowDC(HWND hWnd) { return GetDCEx(hWnd, nullptr, DCX_WINDOW); }

extern "C" HDC WINAPI GetDCEx(HWND hWnd, HRGN hrgnClip, DWORD flags) {
  std::optional<Region> limit;
  bool excludes = false;
  if (hWnd && (flags & (DCX_INTERSECTRGN | DCX_EXCLUDERGN)) && hrgnClip) {
    // The region is in the window's (DCX_WINDOW) or client coordinates; the limit is in root's.
    limit = platform::gdi::CopyRegion(hrgnClip);
    excludes = (flags & DCX_EXCLUDERGN) != 0;
    WindowPtr window = CheckWindow(hWnd);
    if (!window || !limit) return nullptr;
    auto lock = LockUser();
    Root root = RootOfLocked(*window);
    RECT place = (flags & DCX_WINDOW) ? ScreenRectLocked(*window) : ClientScreenRectLocked(*window);
    limit->Offset(place.left - root.screenOrigin.x, place.top - root.screenOrigin.y);
  }
  if (hWnd && (flags & (DCX_INTERSECTUPDATE | DCX_EXCLUDEUPDATE))) {
    WindowPtr window = CheckWindow(hWnd);
    if (!window) return nullptr;
    auto lock = LockUser();
    PaintState* state = StateLocked(hWnd);
    Region update = state ? UpdateInRootLocked(*window, *state) : Region();
    limit = limit ? limit->Combined(update, (flags & DCX_EXCLUDEUPDATE) ? RGN_DIFF : RGN_AND)
                  : update;
    excludes = excludes || (flags & DCX_EXCLUDEUPDATE);
  }
  return WindowDC(hWnd, flags, limit, excludes);
}

extern "C" int WINAPI ReleaseDC(HWND hWnd, HDC hDC) {
  (void)hWnd;
  if (!hDC) return 0;
  return DeleteDC(hDC) ? 1 : 0;
}
