// The trackbar: a thumb on a channel that a user moves by keys, page clicks and dragging, with
// tick marks beside the channel; the parent hears of each move through WM_HSCROLL or WM_VSCROLL.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <vector>

#include "comctl/comctl-private.h"

namespace platform::comctl {

namespace {

struct TrackbarState {
  int minimum = 0;
  int maximum = 100;
  int position = 0;
  int pageSize = -1;  // -1: a fifth of the range
  int lineSize = 1;
  int ticFrequency = 1;
  std::vector<int> tics;  // those TBM_SETTIC set, in order
  bool focused = false;
  bool dragging = false;
  int grabOffset = 0;      // where along the thumb it was taken, from its centre
  int pagingCode = -1;     // TB_PAGEUP or TB_PAGEDOWN while the channel is held
  POINT pagingPoint = {};  // where it is held
};

// The layout's measures in pixels: the thumb's size along and across the channel, the channel's
// thickness, the margin around the thumb and the length of a tick mark.
constexpr int kThumbAlong = 11;
constexpr int kThumbAcross = 21;
constexpr int kChannelThickness = 4;
constexpr int kMargin = 4;
constexpr int kTickLength = 3;
constexpr int kTickGap = 2;

constexpr UINT_PTR kPageTimer = 1;
constexpr UINT kPageFirstDelay = 500;
constexpr UINT kPageDelay = 100;

DWORD StyleOf(HWND window) { return static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE)); }
bool IsVertical(HWND window) { return (StyleOf(window) & TBS_VERT) != 0; }

int PageSize(const TrackbarState& state) {
  if (state.pageSize >= 0) return state.pageSize;
  return std::max(1, (state.maximum - state.minimum) / 5);
}

struct Layout {
  RECT channel;
  RECT thumb;
  int ticksBefore = -1;  // where the tick marks above (left of) the thumb start, -1 for none
  int ticksAfter = -1;   // and below (right of) it
};

// The thumb's place across the client: with ticks on both sides or at the top (left) it leaves
// room for them before it.
int ThumbAcrossStart(DWORD style) {
  bool ticksBefore = !(style & TBS_NOTICKS) && (style & (TBS_TOP | TBS_BOTH));
  return kMargin + (ticksBefore ? kTickLength + kTickGap : 0);
}

// Along the channel: where a position's thumb centre lies.
int OffsetOf(const TrackbarState& state, const RECT& channel, bool vertical, int position) {
  int start = vertical ? channel.top : channel.left;
  int length = (vertical ? channel.bottom - channel.top : channel.right - channel.left) - 1;
  int range = state.maximum - state.minimum;
  if (range <= 0 || length <= 0) return start;
  return start +
         static_cast<int>(static_cast<long long>(position - state.minimum) * length / range);
}

Layout LayOut(HWND window, const TrackbarState& state) {
  RECT client = {};
  GetClientRect(window, &client);
  DWORD style = StyleOf(window);
  bool vertical = (style & TBS_VERT) != 0;
  int across = ThumbAcrossStart(style);
  int channelMiddle = across + kThumbAcross / 2;
  int channelStart = kThumbAlong / 2 + kMargin;
  Layout layout = {};
  if (vertical) {
    layout.channel = RECT{channelMiddle - kChannelThickness / 2, channelStart,
                          channelMiddle + kChannelThickness / 2,
                          std::max<int>(channelStart + 1, client.bottom - channelStart)};
    int centre = OffsetOf(state, layout.channel, true, state.position);
    layout.thumb =
        RECT{across, centre - kThumbAlong / 2, across + kThumbAcross, centre + kThumbAlong / 2 + 1};
  } else {
    layout.channel = RECT{channelStart, channelMiddle - kChannelThickness / 2,
                          std::max<int>(channelStart + 1, client.right - channelStart),
                          channelMiddle + kChannelThickness / 2};
    int centre = OffsetOf(state, layout.channel, false, state.position);
    layout.thumb =
        RECT{centre - kThumbAlong / 2, across, centre + kThumbAlong / 2 + 1, across + kThumbAcross};
  }
  if (!(style & TBS_NOTICKS)) {
    if (style & (TBS_TOP | TBS_BOTH)) layout.ticksBefore = across - kTickGap - kTickLength;
    if (!(style & TBS_TOP) || (style & TBS_BOTH))
      layout.ticksAfter = across + kThumbAcross + kTickGap;
  }
  return layout;
}

// The position whose thumb centre is nearest to `offset` along the channel.
int PositionAt(const TrackbarState& state, const RECT& channel, bool vertical, int offset) {
  int start = vertical ? channel.top : channel.left;
  int length = (vertical ? channel.bottom - channel.top : channel.right - channel.left) - 1;
  int range = state.maximum - state.minimum;
  if (range <= 0 || length <= 0) return state.minimum;
  long long along = std::clamp(offset - start, 0, length);
  return state.minimum + static_cast<int>((along * range + length / 2) / length);
}

// The positions that carry a tick mark: both ends, every ticFrequency with TBS_AUTOTICKS, and
// those TBM_SETTIC set.
std::vector<int> TickPositions(HWND window, const TrackbarState& state) {
  std::vector<int> ticks = {state.minimum};
  if ((StyleOf(window) & TBS_AUTOTICKS) && state.ticFrequency > 0)
    for (long long at = static_cast<long long>(state.minimum) + state.ticFrequency;
         at < state.maximum; at += state.ticFrequency)
      ticks.push_back(static_cast<int>(at));
  for (int tic : state.tics) ticks.push_back(tic);
  if (state.maximum != state.minimum) ticks.push_back(state.maximum);
  return ticks;
}

// The thumb: a raised rectangle, or with the tick marks on one side a raised shape that points to
// them. It is drawn across u (along the channel, kThumbAlong) and v (across it, kThumbAcross,
// from the back toward the point), each pixel's colour found from its place in its row's span:
// the sides toward the top left are lit, those toward the bottom right shaded, as DrawEdge's
// raised edge; a disabled thumb is hatched with the highlight colour inside its edges.
void DrawThumb(HDC dc, const RECT& thumb, DWORD style, bool enabled) {
  bool vertical = (style & TBS_VERT) != 0;
  bool pointed = !(style & (TBS_NOTICKS | TBS_BOTH));
  bool backward = (style & TBS_TOP) != 0;  // TBS_TOP, TBS_LEFT: pointing up or left
  int width = kThumbAlong, depth = kThumbAcross, half = width / 2;
  COLORREF lightOuter = GetSysColor(COLOR_3DLIGHT), lightInner = GetSysColor(COLOR_3DHILIGHT);
  COLORREF darkOuter = GetSysColor(COLOR_3DDKSHADOW), darkInner = GetSysColor(COLOR_3DSHADOW);
  COLORREF face = GetSysColor(COLOR_3DFACE);
  // The back row is lit where it is the top or left side, shaded where the point turns it over.
  bool backLit = !backward;
  for (int v = 0; v < depth; ++v) {
    // Rows of the point narrow by one pixel on each side down to its one-pixel tip.
    int inset = pointed ? std::max(0, half - (depth - 1 - v)) : 0;
    int first = inset, last = width - 1 - inset;
    for (int u = first; u <= last; ++u) {
      bool tip = pointed && v == depth - 1;
      bool backRow = v == 0, tipRow = !pointed && v == depth - 1;
      COLORREF color = face;
      if (u == last || tip || (backRow && !backLit) || (tipRow && backLit)) {
        color = darkOuter;
      } else if (u == first || backRow || tipRow) {
        color = lightOuter;
      } else if (u == last - 1 || (v == 1 && !backLit) || (!pointed && v == depth - 2 && backLit)) {
        color = darkInner;
      } else if (u == first + 1 || v == 1 || (!pointed && v == depth - 2)) {
        color = lightInner;
      } else if (!enabled && ((u + v) & 1) == 0) {
        color = GetSysColor(COLOR_3DHILIGHT);
      }
      int along = vertical ? thumb.top + u : thumb.left + u;
      int across = backward ? (vertical ? thumb.right : thumb.bottom) - 1 - v
                            : (vertical ? thumb.left : thumb.top) + v;
      SetPixel(dc, vertical ? across : along, vertical ? along : across, color);
    }
  }
}

void Paint(HWND window, HDC dc, const TrackbarState& state) {
  RECT client = {};
  GetClientRect(window, &client);
  FillRect(dc, &client, ParentBackground(window, dc));
  DWORD style = StyleOf(window);
  bool vertical = (style & TBS_VERT) != 0;
  Layout layout = LayOut(window, state);
  RECT channel = layout.channel;
  DrawEdge(dc, &channel, EDGE_SUNKEN, BF_RECT | BF_MIDDLE);
  HBRUSH tick = GetSysColorBrush(COLOR_BTNTEXT);
  for (int position : TickPositions(window, state)) {
    int at = OffsetOf(state, layout.channel, vertical, position);
    for (int start : {layout.ticksBefore, layout.ticksAfter}) {
      if (start < 0) continue;
      RECT mark = vertical ? RECT{start, at, start + kTickLength, at + 1}
                           : RECT{at, start, at + 1, start + kTickLength};
      FillRect(dc, &mark, tick);
    }
  }
  if (!(style & TBS_NOTHUMB)) DrawThumb(dc, layout.thumb, style, IsWindowEnabled(window) != FALSE);
  if (state.focused) DrawFocusRect(dc, &client);
}

void SendScroll(HWND window, const TrackbarState& state, int code) {
  HWND parent = GetParent(window);
  if (!parent) return;
  WORD position =
      (code == TB_THUMBTRACK || code == TB_THUMBPOSITION) ? static_cast<WORD>(state.position) : 0;
  SendMessageW(parent, IsVertical(window) ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, position),
               reinterpret_cast<LPARAM>(window));
}

void Repaint(HWND window) { InvalidateRect(window, nullptr, FALSE); }

void MoveTo(HWND window, TrackbarState& state, long long position) {
  int clamped = static_cast<int>(std::clamp<long long>(position, state.minimum, state.maximum));
  if (clamped == state.position) return;
  state.position = clamped;
  Repaint(window);
}

// A user's move by `code`: the position moves first, then the parent hears of it.
void UserMove(HWND window, TrackbarState& state, int code) {
  long long position = state.position;
  switch (code) {
    case TB_LINEUP:
      position -= state.lineSize;
      break;
    case TB_LINEDOWN:
      position += state.lineSize;
      break;
    case TB_PAGEUP:
      position -= PageSize(state);
      break;
    case TB_PAGEDOWN:
      position += PageSize(state);
      break;
    case TB_TOP:
      position = state.minimum;
      break;
    case TB_BOTTOM:
      position = state.maximum;
      break;
  }
  MoveTo(window, state, position);
  SendScroll(window, state, code);
}

int KeyCode(WPARAM key) {
  switch (key) {
    case VK_LEFT:
    case VK_UP:
      return TB_LINEUP;
    case VK_RIGHT:
    case VK_DOWN:
      return TB_LINEDOWN;
    case VK_PRIOR:
      return TB_PAGEUP;
    case VK_NEXT:
      return TB_PAGEDOWN;
    case VK_HOME:
      return TB_TOP;
    case VK_END:
      return TB_BOTTOM;
  }
  return -1;
}

// One page toward the held point, unless the thumb has reached it.
void PageTowardPoint(HWND window, TrackbarState& state) {
  Layout layout = LayOut(window, state);
  bool vertical = IsVertical(window);
  int point = vertical ? state.pagingPoint.y : state.pagingPoint.x;
  int before = vertical ? layout.thumb.top : layout.thumb.left;
  int after = vertical ? layout.thumb.bottom : layout.thumb.right;
  if (state.pagingCode == TB_PAGEUP && point < before) UserMove(window, state, TB_PAGEUP);
  if (state.pagingCode == TB_PAGEDOWN && point >= after) UserMove(window, state, TB_PAGEDOWN);
}

void SetRange(HWND window, TrackbarState& state, int minimum, int maximum, bool redraw) {
  state.minimum = minimum;
  state.maximum = std::max(minimum, maximum);
  state.position = std::clamp(state.position, state.minimum, state.maximum);
  if (redraw) Repaint(window);
}

}  // namespace

LRESULT CALLBACK TrackbarWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  static const ControlDrawing kDrawing{
      [](HWND w, HDC dc) { Paint(w, dc, *ControlState<TrackbarState>(w)); }};
  TrackbarState* state = nullptr;
  LRESULT answer = 0;
  if (SharedControlMessage(window, message, wParam, lParam, kDrawing, &state, &answer))
    return answer;
  switch (message) {
    case WM_NCCREATE:
      CreateControlState<TrackbarState>(window);
      return DefWindowProcW(window, message, wParam, lParam);
    case WM_NCDESTROY:
      DestroyControlState<TrackbarState>(window);
      return DefWindowProcW(window, message, wParam, lParam);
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
    case WM_KEYDOWN: {
      int code = KeyCode(wParam);
      if (code >= 0) UserMove(window, *state, code);
      return 0;
    }
    case WM_KEYUP:
      if (KeyCode(wParam) >= 0) SendScroll(window, *state, TB_ENDTRACK);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      if (!IsWindowEnabled(window)) return 0;
      if (GetFocus() != window) SetFocus(window);
      POINT point = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      Layout layout = LayOut(window, *state);
      bool vertical = IsVertical(window);
      SetCapture(window);
      if (!(StyleOf(window) & TBS_NOTHUMB) && PtInRect(&layout.thumb, point)) {
        state->dragging = true;
        int centre = OffsetOf(*state, layout.channel, vertical, state->position);
        state->grabOffset = (vertical ? point.y : point.x) - centre;
        return 0;
      }
      int along = vertical ? point.y : point.x;
      int centre = OffsetOf(*state, layout.channel, vertical, state->position);
      state->pagingCode = along < centre ? TB_PAGEUP : TB_PAGEDOWN;
      state->pagingPoint = point;
      UserMove(window, *state, state->pagingCode);
      SetTimer(window, kPageTimer, kPageFirstDelay, nullptr);
      return 0;
    }
    case WM_TIMER:
      if (wParam == kPageTimer && state->pagingCode >= 0) {
        PageTowardPoint(window, *state);
        SetTimer(window, kPageTimer, kPageDelay, nullptr);
      }
      return 0;
    case WM_MOUSEMOVE:
      if (state->dragging) {
        POINT point = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        bool vertical = IsVertical(window);
        Layout layout = LayOut(window, *state);
        int position = PositionAt(*state, layout.channel, vertical,
                                  (vertical ? point.y : point.x) - state->grabOffset);
        if (position != state->position) {
          MoveTo(window, *state, position);
          SendScroll(window, *state, TB_THUMBTRACK);
        }
      } else if (state->pagingCode >= 0) {
        state->pagingPoint = POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      }
      return 0;
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED: {
      if (!state->dragging && state->pagingCode < 0) return 0;
      bool dragged = state->dragging;
      state->dragging = false;
      state->pagingCode = -1;
      KillTimer(window, kPageTimer);
      if (message == WM_LBUTTONUP && GetCapture() == window) ReleaseCapture();
      if (dragged) SendScroll(window, *state, TB_THUMBPOSITION);
      SendScroll(window, *state, TB_ENDTRACK);
      return 0;
    }
    case TBM_GETPOS:
      return state->position;
    case TBM_GETRANGEMIN:
      return state->minimum;
    case TBM_GETRANGEMAX:
      return state->maximum;
    case TBM_SETPOS:
      state->position = std::clamp(static_cast<int>(lParam), state->minimum, state->maximum);
      if (wParam) Repaint(window);
      return 0;
    case TBM_SETRANGE:
      SetRange(window, *state, static_cast<short>(LOWORD(lParam)),
               static_cast<short>(HIWORD(lParam)), wParam != 0);
      return 0;
    case TBM_SETRANGEMIN:
      SetRange(window, *state, static_cast<int>(lParam), state->maximum, wParam != 0);
      return 0;
    case TBM_SETRANGEMAX:
      SetRange(window, *state, std::min(state->minimum, static_cast<int>(lParam)),
               static_cast<int>(lParam), wParam != 0);
      return 0;
    case TBM_SETPAGESIZE: {
      int old = PageSize(*state);
      state->pageSize = std::max(0, static_cast<int>(lParam));
      return old;
    }
    case TBM_GETPAGESIZE:
      return PageSize(*state);
    case TBM_SETLINESIZE: {
      int old = state->lineSize;
      state->lineSize = std::max(0, static_cast<int>(lParam));
      return old;
    }
    case TBM_GETLINESIZE:
      return state->lineSize;
    case TBM_SETTICFREQ:
      state->ticFrequency = static_cast<int>(wParam);
      Repaint(window);
      return 0;
    case TBM_SETTIC: {
      int position = static_cast<int>(lParam);
      if (position < state->minimum || position > state->maximum) return FALSE;
      state->tics.push_back(position);
      Repaint(window);
      return TRUE;
    }
    case TBM_GETTIC:
      return wParam < state->tics.size() ? state->tics[wParam] : -1;
    case TBM_CLEARTICS:
      state->tics.clear();
      if (wParam) Repaint(window);
      return 0;
    case TBM_GETNUMTICS:
      return (StyleOf(window) & TBS_NOTICKS)
                 ? 0
                 : static_cast<LRESULT>(TickPositions(window, *state).size());
    case TBM_GETTHUMBRECT:
      if (lParam) *reinterpret_cast<RECT*>(lParam) = LayOut(window, *state).thumb;
      return 0;
    case TBM_GETCHANNELRECT:
      if (lParam) *reinterpret_cast<RECT*>(lParam) = LayOut(window, *state).channel;
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

}  // namespace platform::comctl
