// Scroll bars: the scroll bar control and a window's own bars (WS_HSCROLL, WS_VSCROLL), drawn
// and hit-tested alike; Set/GetScrollInfo and their older forms.
#include "user/control-private.h"
#include "user/paint-private.h"
#include "user/user-private.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace platform::user {

namespace {

// Lays out, draws and hit-tests scroll bars, and turns mouse and key input into WM_HSCROLL and
// WM_VSCROLL messages. One layout routine serves painting, clicks and drags, so what is seen and
// what is hit agree. A scroll bar control keeps its state with its window and reports to its
// parent; a window's own bars live in a locked map and report to the window itself, with the press
// in progress held per thread. Input never moves the position: the program does that in answer to
// the message, through SetScrollInfo or its relatives. A drag records only the track position.
int ArrowLength(bool vertical) { return GetSystemMetrics(vertical ? SM_CYVSCROLL : SM_CXHSCROLL); }

// The smallest thumb that can still be taken.
constexpr int kSmallestThumb = 8;

// The length of the rectangle in the direction the bar scrolls.
int Along(const RECT& rect, bool vertical) {
  return vertical ? rect.bottom - rect.top : rect.right - rect.left;
}

}  // namespace

// Splits the bar into arrows, track and thumb. With 16-pixel arrows, a 200-pixel bar has a track
// of 168; the range 0 to 99 with page 25 gives a thumb of 168 * 25 / 100 = 42. The position then
// runs from 0 to 75 over the 126 pixels left, so position 25 puts the thumb at offset 42 and
// position 75 puts it flush with the track's end.
ScrollLayout LayOutScrollBar(const RECT& rect, bool vertical, const ScrollState& state) {
  ScrollLayout layout = {};
  int length = Along(rect, vertical);
  // Arrows share a bar too short for both at full length.
  int arrow = std::min(ArrowLength(vertical), length / 2);
  if (vertical) {
    layout.lineUp = MakeRect(rect.left, rect.top, rect.right, rect.top + arrow);
    layout.lineDown = MakeRect(rect.left, rect.bottom - arrow, rect.right, rect.bottom);
    layout.track = MakeRect(rect.left, rect.top + arrow, rect.right, rect.bottom - arrow);
  } else {
    layout.lineUp = MakeRect(rect.left, rect.top, rect.left + arrow, rect.bottom);
    layout.lineDown = MakeRect(rect.right - arrow, rect.top, rect.right, rect.bottom);
    layout.track = MakeRect(rect.left + arrow, rect.top, rect.right - arrow, rect.bottom);
  }
  int track = Along(layout.track, vertical);
  // Counted in long long, since the number of positions in a range as wide as int does not fit an
  // int.
  long long range = static_cast<long long>(state.maximum) - state.minimum + 1;
  // A page of 0 means the program gave none: the bar then scrolls whenever its range has more than
  // one position, and the thumb takes the system's fixed size instead of a proportional one.
  bool scrolls = state.maximum > state.minimum &&
                 (state.page == 0 || static_cast<long long>(state.page) < range);
  int thumb = state.page == 0 ? GetSystemMetrics(vertical ? SM_CYVTHUMB : SM_CXHTHUMB)
                              : static_cast<int>(std::max<long long>(kSmallestThumb,
                                                                     track * state.page / range));
  // The thumb stays the empty rectangle from the initialisation. Callers read that as a bar that
  // cannot be used: DrawScrollBar greys it and ScrollPartAt finds no page areas. A bar whose track
  // is shorter than its thumb ends up here too, even if its range could scroll.
  if (!scrolls || thumb > track) return layout;
  int travel = state.HighestPosition() - state.minimum;
  // The product is formed in long long because pixels times a large position can exceed an int.
  // Dividing by the travel, not the range, is what lets the highest position reach the end of the
  // track.
  int offset = travel > 0 ? static_cast<int>(static_cast<long long>(track - thumb) *
                                             (state.position - state.minimum) / travel)
                          : 0;
  if (vertical) {
    layout.thumb = MakeRect(rect.left, layout.track.top + offset, rect.right,
                            layout.track.top + offset + thumb);
  } else {
    layout.thumb = MakeRect(layout.track.left + offset, rect.top,
                            layout.track.left + offset + thumb, rect.bottom);
  }
  return layout;
}

// Names the part under the point, which must be in the same coordinates as the rectangle. Contains
// leaves out the right and bottom edges, so a pixel on the border of two neighbouring parts
// belongs to just one, and an empty rectangle is never hit.
ScrollPart ScrollPartAt(const RECT& rect, bool vertical, const ScrollState& state, POINT point) {
  if (!Contains(rect, point)) return ScrollPart::None;
  ScrollLayout layout = LayOutScrollBar(rect, vertical, state);
  if (Contains(layout.lineUp, point)) return ScrollPart::LineUp;
  if (Contains(layout.lineDown, point)) return ScrollPart::LineDown;
  if (Contains(layout.thumb, point)) return ScrollPart::Thumb;
  // Without a thumb there is nothing to page towards, so the track is dead; the arrows were tested
  // before and still answer.
  if (layout.thumb.right <= layout.thumb.left) return ScrollPart::None;
  // The point is in the track but off the thumb, so comparing it with the thumb's leading edge
  // alone tells the two page areas apart.
  bool before = vertical ? point.y < layout.thumb.top : point.x < layout.thumb.left;
  return before ? ScrollPart::PageUp : ScrollPart::PageDown;
}

// The horizontal codes have the same values as the vertical ones, so one table serves both
// directions. None gives -1, because 0 is SB_LINEUP.
int ScrollCodeOf(ScrollPart part) {
  switch (part) {
    case ScrollPart::LineUp:
      return SB_LINEUP;
    case ScrollPart::LineDown:
      return SB_LINEDOWN;
    case ScrollPart::PageUp:
      return SB_PAGEUP;
    case ScrollPart::PageDown:
      return SB_PAGEDOWN;
    case ScrollPart::Thumb:
      return SB_THUMBTRACK;
    case ScrollPart::None:
      break;
  }
  return -1;
}

// Paints arrows, track, pressed page area and thumb, in that order. A disabled bar, or one without
// a thumb, gets only greyed arrows and the bare track.
void DrawScrollBar(HDC dc, const RECT& rect, bool vertical, const ScrollState& state,
                   ScrollPart pressed, bool enabled) {
  ScrollLayout layout = LayOutScrollBar(rect, vertical, state);
  bool hasThumb = layout.thumb.right > layout.thumb.left;
  bool active = enabled && hasThumb;
  UINT upFlags = vertical ? DFCS_SCROLLUP : DFCS_SCROLLLEFT;
  UINT downFlags = vertical ? DFCS_SCROLLDOWN : DFCS_SCROLLRIGHT;
  // Each arrow is greyed for itself: by the bar as a whole being inactive, or by its own bit in
  // disabledArrows.
  if (!active || (state.disabledArrows & ESB_DISABLE_LTUP)) upFlags |= DFCS_INACTIVE;
  if (!active || (state.disabledArrows & ESB_DISABLE_RTDN)) downFlags |= DFCS_INACTIVE;
  if (pressed == ScrollPart::LineUp) upFlags |= DFCS_PUSHED | DFCS_FLAT;
  if (pressed == ScrollPart::LineDown) downFlags |= DFCS_PUSHED | DFCS_FLAT;
  DrawFrameControl(dc, const_cast<RECT*>(&layout.lineUp), DFC_SCROLL, upFlags);
  DrawFrameControl(dc, const_cast<RECT*>(&layout.lineDown), DFC_SCROLL, downFlags);
  // The track is the dither of the scroll-bar and highlight colours.
  HBRUSH dither = CreateDitherBrush();
  // The DC's colours are changed for this one fill and put back at once, since the DC belongs to
  // the caller and may be used for more drawing.
  COLORREF text = SetTextColor(dc, GetSysColor(COLOR_SCROLLBAR));
  COLORREF back = SetBkColor(dc, GetSysColor(COLOR_3DHILIGHT));
  FillRect(dc, &layout.track, dither);
  SetTextColor(dc, text);
  SetBkColor(dc, back);
  DeleteObject(dither);
  if (!active) return;
  // The pressed page area shows inverted.
  if (pressed == ScrollPart::PageUp || pressed == ScrollPart::PageDown) {
    // The inverted area runs from the track's end on the pressed side up to the near edge of the
    // thumb, so the thumb itself is not inverted.
    RECT page = layout.track;
    if (pressed == ScrollPart::PageUp) {
      (vertical ? page.bottom : page.right) = vertical ? layout.thumb.top : layout.thumb.left;
    } else {
      (vertical ? page.top : page.left) = vertical ? layout.thumb.bottom : layout.thumb.right;
    }
    InvertRect(dc, &page);
  }
  RECT thumb = layout.thumb;
  DrawEdge(dc, &thumb, EDGE_RAISED, BF_RECT | BF_MIDDLE);
}

// ---- The scroll bar control ----

namespace {

// What one scroll bar control keeps between messages. `pressed` is None exactly when no press is
// being followed; `tracking` is set only together with a pressed Thumb.
struct ScrollBarState {
  ScrollState scroll;
  ScrollPart pressed = ScrollPart::None;
  bool tracking = false;  // the thumb is being dragged
  int grabOffset = 0;     // where on the thumb it was taken
  bool focused = false;
};

// A held arrow or page area scrolls at once, again after 400 ms and then every 50 ms. The two
// delays also serve a window's own bars, which have their own timer id.
constexpr UINT_PTR kRepeatTimer = 1;
constexpr UINT kRepeatFirstDelay = 400;
constexpr UINT kRepeatDelay = 50;

bool IsVertical(HWND window) { return (GetWindowLongPtrW(window, GWL_STYLE) & SBS_VERT) != 0; }

// The background is not erased, as painting covers the control itself.
void Repaint(HWND window) { InvalidateRect(window, nullptr, FALSE); }

// Tells the parent: WM_VSCROLL or WM_HSCROLL with the control as lParam.
void SendScroll(HWND window, int code, int position) {
  HWND parent = GetParent(window);
  if (!parent) return;
  UINT message = IsVertical(window) ? WM_VSCROLL : WM_HSCROLL;
  // The message carries only the low 16 bits of the position: 70000 arrives as 4464. A program
  // with a larger range reads the full value with GetScrollInfo, which is why a drag stores
  // trackPosition before it sends.
  SendMessageW(parent, message, MAKEWPARAM(code, static_cast<WORD>(position)),
               reinterpret_cast<LPARAM>(window));
}

// The position of a thumb whose leading edge is at `offset` along the track.
int PositionAtOffset(const ScrollState& scroll, const ScrollLayout& layout, bool vertical,
                     int offset) {
  int track = Along(layout.track, vertical);
  int thumb = Along(layout.thumb, vertical);
  int travel = scroll.HighestPosition() - scroll.minimum;
  // No room for the thumb to move, or only one position to reach. This also keeps the division
  // below from having a zero divisor.
  if (track <= thumb || travel <= 0) return scroll.minimum;
  offset = std::clamp(offset, 0, track - thumb);
  // The reverse of the offset in LayOutScrollBar, with half the divisor added to round to the
  // nearest position. With a track of 168, a thumb of 42 and a travel of 75, offset 42 gives (42 *
  // 75 + 63) / 126 = 25, and offset 43 gives 26.
  return scroll.minimum +
         static_cast<int>((static_cast<long long>(offset) * travel + (track - thumb) / 2) /
                          (track - thumb));
}

// Paints the whole client area. The size box styles show just a grip and have no arrows, track or
// thumb, so they leave before any scroll layout.
void PaintControl(HWND window, HDC dc, const ScrollBarState& state) {
  RECT client = ClientRectOf(window);
  DWORD style = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE));
  if (style & (SBS_SIZEBOX | SBS_SIZEGRIP)) {
    FillRect(dc, &client, GetSysColorBrush(COLOR_3DFACE));
    DrawFrameControl(dc, &client, DFC_SCROLL, DFCS_SCROLLSIZEGRIP);
    return;
  }
  ControlColorBrush(window, dc, WM_CTLCOLORSCROLLBAR);
  DrawScrollBar(dc, client, IsVertical(window), state.scroll, state.pressed,
                IsWindowEnabled(window) != FALSE);
  if (state.focused) {
    // The focus rectangle goes on the thumb, so a focused bar with nothing to scroll shows none.
    ScrollLayout layout = LayOutScrollBar(client, IsVertical(window), state.scroll);
    if (layout.thumb.right > layout.thumb.left) {
      RECT focus = Shrunk(layout.thumb, 2, 2);
      DrawFocusRect(dc, &focus);
    }
  }
}

// Answers with the position after ScrollState::Set has brought it into range, which can differ
// from the one asked for: with range 0 to 100 and page 10, position 95 becomes 91.
LRESULT SetInfo(HWND window, ScrollBarState& state, const SCROLLINFO& info, bool redraw) {
  int position = state.scroll.Set(info);
  if (redraw) Repaint(window);
  return position;
}

// Turns a key into the scroll request a mouse press would make, followed by SB_ENDSCROLL as after
// a press. Up and Left mean the same whichever way the bar lies. Other keys send nothing.
void KeyScroll(HWND window, const ScrollBarState& state, UINT key) {
  int code = -1;
  switch (key) {
    case VK_UP:
    case VK_LEFT:
      code = SB_LINEUP;
      break;
    case VK_DOWN:
    case VK_RIGHT:
      code = SB_LINEDOWN;
      break;
    case VK_PRIOR:
      code = SB_PAGEUP;
      break;
    case VK_NEXT:
      code = SB_PAGEDOWN;
      break;
    case VK_HOME:
      code = SB_TOP;
      break;
    case VK_END:
      code = SB_BOTTOM;
      break;
  }
  if (code < 0) return;
  SendScroll(window, code, state.scroll.position);
  // Read again from the live state, so this carries the position the parent may just have set in
  // answer to the first message.
  SendScroll(window, SB_ENDSCROLL, state.scroll.position);
}

constexpr ControlDrawing kScrollBarDrawing = {.paint = [](HWND window, HDC dc) {
  PaintControl(window, dc, *ControlState<ScrollBarState>(window));
}};

}  // namespace

// The control's window procedure. Its state exists from WM_NCCREATE to WM_NCDESTROY, and messages
// that SharedControlMessage handles never reach the switch.
LRESULT CALLBACK ScrollBarWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  ScrollBarState* state = nullptr;
  LRESULT shared = 0;
  if (SharedControlMessage(window, message, wParam, lParam, kScrollBarDrawing, &state, &shared))
    return shared;
  switch (message) {
    case WM_NCCREATE:
      CreateControlState<ScrollBarState>(window);
      return DefWindowProcW(window, message, wParam, lParam);
    case WM_NCDESTROY:
      DestroyControlState<ScrollBarState>(window);
      return DefWindowProcW(window, message, wParam, lParam);
    // Asks a dialog to pass the arrow keys on to the control rather than move the focus with them,
    // so that KeyScroll sees them.
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS;
    case WM_ENABLE:
      Repaint(window);
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      state->focused = message == WM_SETFOCUS;
      Repaint(window);
      return 0;
    case WM_KEYDOWN:
      KeyScroll(window, *state, static_cast<UINT>(wParam));
      return 0;
    case WM_LBUTTONDOWN:
    // A quick second press arrives as a double click; treating it alike keeps fast clicking on an
    // arrow from losing every other step.
    case WM_LBUTTONDBLCLK: {
      RECT client = ClientRectOf(window);
      bool vertical = IsVertical(window);
      POINT point = PointOf(lParam);
      ScrollPart part = ScrollPartAt(client, vertical, state->scroll, point);
      if (part == ScrollPart::None) return 0;
      if (GetWindowLongPtrW(window, GWL_STYLE) & WS_TABSTOP) SetFocus(window);
      // With the capture the control still gets the moves and the button's release when the mouse
      // leaves it, so the press has a sure end.
      SetCapture(window);
      state->pressed = part;
      if (part == ScrollPart::Thumb) {
        ScrollLayout layout = LayOutScrollBar(client, vertical, state->scroll);
        state->tracking = true;
        // Remembers where the thumb was taken, so that it keeps its place under the mouse instead
        // of jumping its edge there on the first move.
        state->grabOffset = vertical ? point.y - layout.thumb.top : point.x - layout.thumb.left;
        state->scroll.trackPosition = state->scroll.position;
      } else {
        SendScroll(window, ScrollCodeOf(part), 0);
        SetTimer(window, kRepeatTimer, kRepeatFirstDelay, nullptr);
      }
      Repaint(window);
      return 0;
    }
    case WM_TIMER:
      // A tick still queued when the press ended finds no pressed part and does nothing. Setting
      // the timer again under the same id replaces it, which shortens the first delay to the
      // repeat delay.
      if (wParam == kRepeatTimer && state->pressed != ScrollPart::None && !state->tracking) {
        SendScroll(window, ScrollCodeOf(state->pressed), 0);
        SetTimer(window, kRepeatTimer, kRepeatDelay, nullptr);
      }
      return 0;
    case WM_MOUSEMOVE:
      if (state->tracking) {
        RECT client = ClientRectOf(window);
        bool vertical = IsVertical(window);
        ScrollLayout layout = LayOutScrollBar(client, vertical, state->scroll);
        POINT point = PointOf(lParam);
        int offset = (vertical ? point.y - layout.track.top : point.x - layout.track.left) -
                     state->grabOffset;
        int position = PositionAtOffset(state->scroll, layout, vertical, offset);
        // Several pixels can map to one position, so the parent hears only of real changes. The
        // new value is stored before sending, so that a handler asking for SIF_TRACKPOS gets it in
        // full.
        if (position != state->scroll.trackPosition) {
          state->scroll.trackPosition = position;
          SendScroll(window, SB_THUMBTRACK, position);
        }
      }
      return 0;
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED: {
      // ReleaseCapture below sends WM_CAPTURECHANGED to this same procedure before it returns.
      // Because `pressed` is cleared first, that nested call stops here and the parent is told of
      // the end only once.
      if (state->pressed == ScrollPart::None) return 0;
      bool wasTracking = state->tracking;
      state->pressed = ScrollPart::None;
      state->tracking = false;
      KillTimer(window, kRepeatTimer);
      if (message == WM_LBUTTONUP && GetCapture() == window) ReleaseCapture();
      // A drag reports its final position before the SB_ENDSCROLL that closes every press. Without
      // a change of position by the parent, the repaint shows the thumb back at the old one.
      if (wasTracking) SendScroll(window, SB_THUMBPOSITION, state->scroll.trackPosition);
      SendScroll(window, SB_ENDSCROLL, 0);
      Repaint(window);
      return 0;
    }
    // Answers with the position before the change, unlike SBM_SETSCROLLINFO, which gives the one
    // after it.
    case SBM_SETPOS: {
      int old = state->scroll.position;
      SCROLLINFO info = {sizeof info, SIF_POS, 0, 0, 0, static_cast<int>(wParam), 0};
      SetInfo(window, *state, info, lParam != 0);
      return old;
    }
    case SBM_GETPOS:
      return state->scroll.position;
    case SBM_SETRANGE:
    case SBM_SETRANGEREDRAW: {
      int old = state->scroll.position;
      SCROLLINFO info = {
          sizeof info, SIF_RANGE, static_cast<int>(wParam), static_cast<int>(lParam), 0, 0, 0};
      // A narrower range can move the position too, since Set clamps it: position 80 with no page
      // becomes 50 when the range becomes 0 to 50.
      SetInfo(window, *state, info, message == SBM_SETRANGEREDRAW);
      return old;
    }
    case SBM_GETRANGE:
      // Either pointer may be null when the caller wants only the other end of the range.
      if (wParam) *reinterpret_cast<int*>(wParam) = state->scroll.minimum;
      if (lParam) *reinterpret_cast<int*>(lParam) = state->scroll.maximum;
      return 0;
    case SBM_ENABLE_ARROWS:
      state->scroll.disabledArrows = static_cast<UINT>(wParam) & ESB_DISABLE_BOTH;
      Repaint(window);
      return TRUE;
    case SBM_SETSCROLLINFO: {
      const auto* info = reinterpret_cast<const SCROLLINFO*>(lParam);
      if (!info) return 0;
      return SetInfo(window, *state, *info, wParam != 0);
    }
    case SBM_GETSCROLLINFO: {
      auto* info = reinterpret_cast<SCROLLINFO*>(lParam);
      if (!info) return FALSE;
      state->scroll.Get(info);
      return TRUE;
    }
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

// ---- A window's own scroll bars ----

namespace {

// The bars are indexed directly by SB_HORZ (0) and SB_VERT (1), so other bar codes must be sorted
// out before they get here.
struct WindowBars {
  ScrollState bars[2];  // SB_HORZ, SB_VERT
};

// Held only while the map is read or changed, never while a message is sent or a frame is laid
// out: a handler may call SetScrollInfo again, and this mutex cannot be locked twice by one
// thread.
std::mutex windowBarsLock;
std::map<HWND, WindowBars> windowBars;  // guarded by windowBarsLock

// A window's own bars start with the range 0 to 100.
WindowBars NewWindowBars() {
  WindowBars bars;
  for (ScrollState& bar : bars.bars) bar.maximum = 100;
  return bars;
}

// Gives a copy, so the caller can draw or send messages without the lock. A window that has no
// entry yet reads as having the starting range, and asking does not add one.
ScrollState BarState(HWND window, int bar) {
  std::lock_guard<std::mutex> lock(windowBarsLock);
  auto found = windowBars.find(window);
  return found == windowBars.end() ? NewWindowBars().bars[bar] : found->second.bars[bar];
}

DWORD StyleBit(int bar) { return bar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL; }

// The bars' rectangles in window coordinates, as the frame lays them out; empty for a bar the
// window does not show.
void BarRects(HWND window, RECT* horizontal, RECT* vertical, RECT* corner = nullptr) {
  NonClientLayout layout = WindowNonClientLayout(window);
  *horizontal = layout.horizontalScrollBar;
  *vertical = layout.verticalScrollBar;
  if (corner) *corner = layout.sizeBox;
}

// A press on a window's own bar, followed until the button goes up. The window has the capture
// meanwhile, so the mouse's messages reach its procedure and, through DefWindowProcW (or the
// control's own call), ScrollBarNonClientMessage. One per thread, as the capture is.
struct BarPress {
  HWND window = nullptr;
  int bar = SB_VERT;
  ScrollPart part = ScrollPart::None;
  int grabOffset = 0;     // a thumb drag: where on the thumb it was taken
  int trackPosition = 0;  // a thumb drag: where the thumb is
  POINT last{};           // the mouse, in window coordinates
};
thread_local BarPress barPress;

// The auto-repeat's timer goes to its own procedure, never through the window's.
constexpr UINT_PTR kBarRepeatTimer = 0xFFF5;

RECT WindowBarRect(HWND window, int bar) {
  RECT horizontal, vertical;
  BarRects(window, &horizontal, &vertical);
  return bar == SB_VERT ? vertical : horizontal;
}

// Window coordinates count from the window's outer corner, frame included, which is how the bars'
// rectangles are given.
POINT WindowPointOfScreen(HWND window, POINT screen) {
  RECT frame = {};
  GetWindowRect(window, &frame);
  return POINT{screen.x - frame.left, screen.y - frame.top};
}

// Goes to the window that owns the bar, with lParam 0; a scroll bar control's message has the
// control there, so a handler can tell the two apart.
void SendBarScroll(HWND window, int bar, int code, int position) {
  SendMessageW(window, bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL,
               MAKEWPARAM(code, static_cast<WORD>(position)), 0);
}

// Makes the dragged position visible to GetScrollInfo with SIF_TRACKPOS. Adds the entry when the
// window is dragged before any range was set for it.
void SetTrackPosition(HWND window, int bar, int position) {
  std::lock_guard<std::mutex> lock(windowBarsLock);
  auto found = windowBars.find(window);
  if (found == windowBars.end()) found = windowBars.emplace(window, NewWindowBars()).first;
  found->second.bars[bar].trackPosition = position;
}

void DrawWindowBars(HWND window, HDC dc) {
  RECT horizontal, vertical, corner;
  BarRects(window, &horizontal, &vertical, &corner);
  bool enabled = IsWindowEnabled(window) != FALSE;
  // Only the bar being pressed, on this very window, is drawn with a pressed part.
  auto pressed = [&](int bar) {
    return barPress.window == window && barPress.bar == bar ? barPress.part : ScrollPart::None;
  };
  if (vertical.right > vertical.left) {
    DrawScrollBar(dc, vertical, true, BarState(window, SB_VERT), pressed(SB_VERT), enabled);
  }
  if (horizontal.right > horizontal.left) {
    DrawScrollBar(dc, horizontal, false, BarState(window, SB_HORZ), pressed(SB_HORZ), enabled);
  }
  // The corner between the two bars.
  if (corner.right > corner.left) FillRect(dc, &corner, GetSysColorBrush(COLOR_3DFACE));
}

// Draws at once into a DC of the whole window, since the bars lie outside the client area that
// InvalidateRect covers.
void RedrawWindowBars(HWND window) {
  HDC dc = GetWindowDC(window);
  if (!dc) return;
  DrawWindowBars(window, dc);
  ReleaseDC(window, dc);
}

// Shows or hides a window's own bar by its style, and lays out its frame again.
void ShowWindowBar(HWND window, int bar, bool show) {
  LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
  LONG_PTR wanted = show ? (style | StyleBit(bar))
                         : (style & ~static_cast<LONG_PTR>(StyleBit(bar)));
  // An unchanged style ends here, so repeated calls cost no new frame layout. Otherwise
  // SWP_FRAMECHANGED is needed, as changing the style bit alone does not resize the client area.
  if (wanted == style) return;
  SetWindowLongPtrW(window, GWL_STYLE, wanted);
  SetWindowPos(window, nullptr, 0, 0, 0, 0,
               SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// While an arrow or the channel is held, it scrolls again every little while, as long as the
// mouse is over the part pressed.
void CALLBACK RepeatBarPress(HWND window, UINT, UINT_PTR, DWORD) {
  // The press may have ended while a handler ran inside SendBarScroll, and the SetTimer after it
  // still starts the timer. The next tick then finds no matching press and stops it here.
  if (barPress.window != window || barPress.part == ScrollPart::Thumb) {
    KillTimer(window, kBarRepeatTimer);
    return;
  }
  int bar = barPress.bar;
  // The part is looked up anew because the thumb moves as the program scrolls: paging stops once
  // the thumb reaches the mouse. The timer goes on meanwhile, so returning to the pressed part
  // resumes the scrolling.
  ScrollPart under = ScrollPartAt(WindowBarRect(window, bar), bar == SB_VERT, BarState(window, bar),
                                  barPress.last);
  if (under == barPress.part) SendBarScroll(window, bar, ScrollCodeOf(under), 0);
  SetTimer(window, kBarRepeatTimer, kRepeatDelay, RepeatBarPress);
}

// Starts following a press at a point in window coordinates. A thumb press only notes where it was
// taken; an arrow or page area scrolls at once and starts the repeat timer.
void BeginBarPress(HWND window, int bar, POINT point) {
  ScrollState state = BarState(window, bar);
  RECT rect = WindowBarRect(window, bar);
  bool vertical = bar == SB_VERT;
  ScrollPart part = ScrollPartAt(rect, vertical, state, point);
  // EnableScrollBar's disabled arrows take no clicks.
  if (part == ScrollPart::LineUp && (state.disabledArrows & ESB_DISABLE_LTUP)) return;
  if (part == ScrollPart::LineDown && (state.disabledArrows & ESB_DISABLE_RTDN)) return;
  if (part == ScrollPart::None) return;
  // The capture first: WM_CAPTURECHANGED to whoever had it must not end this press.
  SetCapture(window);
  barPress = BarPress{window, bar, part, 0, state.position, point};
  if (part == ScrollPart::Thumb) {
    ScrollLayout layout = LayOutScrollBar(rect, vertical, state);
    barPress.grabOffset = vertical ? point.y - layout.thumb.top : point.x - layout.thumb.left;
    SetTrackPosition(window, bar, state.position);
  } else {
    SendBarScroll(window, bar, ScrollCodeOf(part), 0);
    SetTimer(window, kBarRepeatTimer, kRepeatFirstDelay, RepeatBarPress);
  }
  RedrawWindowBars(window);
}

// Works out the position from the mouse's distance along the track, less the grab offset, so it
// does not depend on whether the program moves the thumb during the drag. State and layout are
// read again each time, since a handler may have changed the range or page.
void DragBarThumb(HWND window) {
  int bar = barPress.bar;
  bool vertical = bar == SB_VERT;
  ScrollState state = BarState(window, bar);
  ScrollLayout layout = LayOutScrollBar(WindowBarRect(window, bar), vertical, state);
  int offset =
      (vertical ? barPress.last.y - layout.track.top : barPress.last.x - layout.track.left) -
      barPress.grabOffset;
  int position = PositionAtOffset(state, layout, vertical, offset);
  if (position == barPress.trackPosition) return;
  barPress.trackPosition = position;
  SetTrackPosition(window, bar, position);
  SendBarScroll(window, bar, SB_THUMBTRACK, position);
}

// The button went up or the capture went elsewhere: a drag ends where the thumb is, and every
// press with SB_ENDSCROLL.
void EndBarPress(HWND window, bool releaseCapture) {
  // The press is copied and cleared before anything else. ReleaseCapture sends WM_CAPTURECHANGED
  // straight away, and ScrollBarNonClientMessage must then find no press, or the end would be
  // reported twice.
  BarPress ended = barPress;
  barPress = BarPress{};
  KillTimer(window, kBarRepeatTimer);
  if (releaseCapture && GetCapture() == window) ReleaseCapture();
  if (ended.part == ScrollPart::Thumb) {
    SendBarScroll(window, ended.bar, SB_THUMBPOSITION, ended.trackPosition);
  }
  SendBarScroll(window, ended.bar, SB_ENDSCROLL, 0);
  // The handlers of the messages just sent may have destroyed the window.
  if (IsWindow(window)) RedrawWindowBars(window);
}

}  // namespace

void DrawWindowScrollBars(HWND window, HDC dc) { DrawWindowBars(window, dc); }

// Takes the mouse messages that concern a window's own bars; true means handled, with `*result` as
// the answer. While a press is followed, moves, the release and a lost capture are taken;
// otherwise only a press on a bar's hit-test code is.
bool ScrollBarNonClientMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                               LRESULT* result) {
  *result = 0;
  if (barPress.window == window) {
    switch (message) {
      case WM_MOUSEMOVE: {
        POINT screen = PointOf(lParam);
        // WM_MOUSEMOVE gives client coordinates, so they go through the screen to window
        // coordinates. The non-client press below already comes in screen coordinates and needs
        // only the second step.
        ClientToScreen(window, &screen);
        barPress.last = WindowPointOfScreen(window, screen);
        if (barPress.part == ScrollPart::Thumb) DragBarThumb(window);
        return true;
      }
      case WM_LBUTTONUP:
        EndBarPress(window, true);
        return true;
      case WM_CAPTURECHANGED:
        EndBarPress(window, false);
        return true;
    }
  }
  if (message != WM_NCLBUTTONDOWN && message != WM_NCLBUTTONDBLCLK) return false;
  if (wParam != HTVSCROLL && wParam != HTHSCROLL) return false;
  DWORD style = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE));
  if (!(style & (WS_HSCROLL | WS_VSCROLL))) return false;
  int bar = wParam == HTVSCROLL ? SB_VERT : SB_HORZ;
  BeginBarPress(window, bar, WindowPointOfScreen(window, PointOf(lParam)));
  return true;
}

// Drops all that is kept for a window, without sending it any scroll message. The entry must go
// because the system can give the same handle to a later window, which would otherwise inherit the
// old range and position.
void ForgetWindowScrollBars(HWND window) {
  if (barPress.window == window) {
    barPress = BarPress{};
    KillTimer(window, kBarRepeatTimer);
  }
  std::lock_guard<std::mutex> lock(windowBarsLock);
  windowBars.erase(window);
}

}  // namespace platform::user

using platform::user::BarState;

extern "C" {

// Sets a bar's state and gives the resulting position, already brought into range; 0 also stands
// for a bad window, bar or pointer. SB_CTL means `hwnd` is itself a scroll bar control, which is
// then asked by message.
int WINAPI SetScrollInfo(HWND hwnd, int nBar, LPCSCROLLINFO lpsi, BOOL redraw) {
  using namespace platform::user;
  if (!lpsi || !IsWindow(hwnd)) return 0;
  if (nBar == SB_CTL) {
    return static_cast<int>(
        SendMessageW(hwnd, SBM_SETSCROLLINFO, redraw, reinterpret_cast<LPARAM>(lpsi)));
  }
  if (nBar != SB_HORZ && nBar != SB_VERT) return 0;
  ScrollState bar;
  {
    std::lock_guard<std::mutex> lock(windowBarsLock);
    auto found = windowBars.find(hwnd);
    if (found == windowBars.end()) found = windowBars.emplace(hwnd, NewWindowBars()).first;
    found->second.bars[nBar].Set(*lpsi);
    // Copied out so that the lock is gone before the frame is laid out and the window gets
    // messages.
    bar = found->second.bars[nBar];
  }
  // A bar with nothing to scroll goes away, unless it is to stay disabled.
  long long range = static_cast<long long>(bar.maximum) - bar.minimum + 1;
  // With range 0 to 100 there are 101 positions: page 100 still needs the bar, page 101 does not.
  bool needed = bar.maximum > bar.minimum && (bar.page == 0 || bar.page < range);
  // Only a change of range or page can show or hide the bar; setting a position leaves its
  // visibility alone. With SIF_DISABLENOSCROLL the bar stays, and having no thumb it is drawn
  // greyed.
  if (lpsi->fMask & (SIF_RANGE | SIF_PAGE)) {
    ShowWindowBar(hwnd, nBar, needed || (lpsi->fMask & SIF_DISABLENOSCROLL));
  }
  if (redraw) RedrawWindowBars(hwnd);
  return bar.position;
}

// Fills in only the fields named by the caller's mask. A window whose bars were never set reports
// the starting range 0 to 100.
BOOL WINAPI GetScrollInfo(HWND hwnd, int nBar, LPSCROLLINFO lpsi) {
  using namespace platform::user;
  if (!lpsi || !IsWindow(hwnd)) return FALSE;
  if (nBar == SB_CTL) {
    return static_cast<BOOL>(
        SendMessageW(hwnd, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(lpsi)));
  }
  if (nBar != SB_HORZ && nBar != SB_VERT) return FALSE;
  BarState(hwnd, nBar).Get(lpsi);
  return TRUE;
}

// Gives the old position. Reading it first also checks the window and bar, so a failure changes
// nothing; its answer of 0 looks the same as an old position of 0.
int WINAPI SetScrollPos(HWND hWnd, int nBar, int nPos, BOOL bRedraw) {
  SCROLLINFO old = {sizeof old, SIF_POS, 0, 0, 0, 0, 0};
  if (!GetScrollInfo(hWnd, nBar, &old)) return 0;
  SCROLLINFO info = {sizeof info, SIF_POS, 0, 0, 0, nPos, 0};
  SetScrollInfo(hWnd, nBar, &info, bRedraw);
  return old.nPos;
}

int WINAPI GetScrollPos(HWND hWnd, int nBar) {
  SCROLLINFO info = {sizeof info, SIF_POS, 0, 0, 0, 0, 0};
  return GetScrollInfo(hWnd, nBar, &info) ? info.nPos : 0;
}

BOOL WINAPI SetScrollRange(HWND hWnd, int nBar, int nMinPos, int nMaxPos, BOOL bRedraw) {
  SCROLLINFO info = {sizeof info, SIF_RANGE, nMinPos, nMaxPos, 0, 0, 0};
  // Checked here because SetScrollInfo answers with a position, from which a failure cannot be
  // told. Since the range is set, an empty one such as 0 to 0 hides a window's own bar.
  if (!IsWindow(hWnd)) return FALSE;
  SetScrollInfo(hWnd, nBar, &info, bRedraw);
  return TRUE;
}

BOOL WINAPI GetScrollRange(HWND hWnd, int nBar, LPINT lpMinPos, LPINT lpMaxPos) {
  SCROLLINFO info = {sizeof info, SIF_RANGE, 0, 0, 0, 0, 0};
  if (!GetScrollInfo(hWnd, nBar, &info)) return FALSE;
  if (lpMinPos) *lpMinPos = info.nMin;
  if (lpMaxPos) *lpMaxPos = info.nMax;
  return TRUE;
}

BOOL WINAPI ShowScrollBar(HWND hWnd, int wBar, BOOL bShow) {
  using namespace platform::user;
  if (!IsWindow(hWnd)) return FALSE;
  if (wBar == SB_CTL) {
    ShowWindow(hWnd, bShow ? SW_SHOW : SW_HIDE);
    return TRUE;
  }
  // SB_BOTH passes both tests. A bar whose style already matches is left as it is, and the range
  // and position are kept while it is hidden.
  if (wBar == SB_HORZ || wBar == SB_BOTH) ShowWindowBar(hWnd, SB_HORZ, bShow != FALSE);
  if (wBar == SB_VERT || wBar == SB_BOTH) ShowWindowBar(hWnd, SB_VERT, bShow != FALSE);
  return TRUE;
}

// Stores which arrows are off. For a window's own bars, DrawScrollBar greys those arrows and
// BeginBarPress ignores clicks on them, while the thumb and the page areas go on working.
BOOL WINAPI EnableScrollBar(HWND hWnd, UINT wSBflags, UINT wArrows) {
  using namespace platform::user;
  if (!IsWindow(hWnd)) return FALSE;
  if (wSBflags == SB_CTL)
    return static_cast<BOOL>(SendMessageW(hWnd, SBM_ENABLE_ARROWS, wArrows, 0));
  {
    std::lock_guard<std::mutex> lock(windowBarsLock);
    auto found = windowBars.find(hWnd);
    if (found == windowBars.end()) found = windowBars.emplace(hWnd, NewWindowBars()).first;
    if (wSBflags == SB_HORZ || wSBflags == SB_BOTH)
      found->second.bars[SB_HORZ].disabledArrows = wArrows;
    if (wSBflags == SB_VERT || wSBflags == SB_BOTH)
      found->second.bars[SB_VERT].disabledArrows = wArrows;
  }
  // Outside the block above, as drawing reads the state through BarState, which takes the same
  // lock.
  RedrawWindowBars(hWnd);
  return TRUE;
}

}  // extern "C"
