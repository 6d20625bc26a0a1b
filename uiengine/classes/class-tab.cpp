// The UI core's own tab control: its state with the tabs, the staggered layout that moves the
// control to make room for its strip, painting, the keyboard and the mouse, and the messages the
// tab type sends it.
#include "uiengine/classes/class-tab-internal.h"

#include <windows.h>
#include <commctrl.h>

#include <cstring>

#include "uiengine/classes/class-registration-private.h"
#include "uiengine/core/core-heap-internal.h"
#include "uiengine/core/process-state-internal.h"
#include "uiengine/sheet/theme-api-internal.h"

namespace {

// A tab's caption rectangle lies this far inside the tab's outer end; a tab of a row starts this
// far from the row's shifted left edge.
constexpr int kTabInset = 5;
// Unselected tabs are drawn this much shorter at their outer end; outline corners are cut by
// kCornerCut pixels.
constexpr int kUnselectedInset = 3;
constexpr int kCornerCut = 2;

// InsertTab allocates one and FreeTab releases it together with its text. Layout rewrites both
// rectangles whenever tabs are added or removed or sizes change, so they hold only until the next
// Layout.
struct TabControlItem {
  LONG_PTR data;  // -1 when inserted
  RECT tab;       // client coordinates
  RECT caption;
  LPWSTR text;  // an owned copy
};

// One per window, from WM_NCCREATE to WM_NCDESTROY. The first count entries of tabs are owned and
// non-null. The selected index may stay 0 while count is 0, so code that uses it to reach a tab
// checks it against count first.
struct TabControlState {
  int selected;
  int tabWidth;
  int tabHeight;
  int stripHeight;
  int stripWidth;
  // At most kMostTabs; InsertTab refuses beyond that, which keeps its memmove inside the array.
  int count;
  int rows;
  HWND window;
  HWND parent;
  bool vertical;
  bool selectionSet;  // TABM_GETCURSEL answers -1 until TABM_SETCURSEL
  // In the parent's client coordinates: the strip, the window as last placed and the body (the
  // rectangle the owner gave the control).
  RECT strip;
  RECT windowRect;
  // Layout reads this but does not change it; only WM_CREATE and a WM_SIZE from outside set it.
  // The strip is added to it afresh each time, so repeated layouts do not make the control creep.
  RECT body;
  // This font and the thin one are the control's own copies, made by MakeFonts and deleted by
  // DeleteFonts.
  HFONT boldFont;
  HFONT thinFont;
  // Kept only to answer WM_GETFONT and as the model for the two copies; the control does not
  // delete it.
  HFONT font;  // the one WM_SETFONT gave
  // The four pens exist only while Paint runs: it makes them anew, so each paint uses the current
  // system colours, and sets them back to null at the end.
  HPEN facePen;
  HPEN textPen;
  HPEN shadowPen;
  HPEN highlightPen;
  TabControlItem* tabs[kMostTabs];
  // Set around MoveWindow in Layout, which sends WM_SIZE before it returns. Without it that
  // message would take body plus strip as the new body and lay out again, growing without end.
  bool moving;  // the control is moving itself: its own WM_SIZE is ignored
};

// Null before WM_NCCREATE has stored the state and again after WM_NCDESTROY. The pointer sits at
// offset 0 of the window's extra bytes, so the class has to reserve room for it.
TabControlState* StateOf(HWND window) {
  return reinterpret_cast<TabControlState*>(GetWindowLongPtrW(window, 0));
}

// WPARAM is unsigned, so a negative index sent by a caller turns into a huge number and fails this
// one comparison.
bool ValidIndex(const TabControlState* state, WPARAM index) {
  return index < static_cast<WPARAM>(state->count);
}

// The window's rectangle in its parent's client coordinates.
RECT RectInParent(HWND window, HWND parent) {
  RECT rect{};
  GetWindowRect(window, &rect);
  // Passing exactly two points makes the system treat them as a rectangle, which keeps left below
  // right even when the parent is mirrored. With a null parent the result stays in screen
  // coordinates.
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

// The union of every tab, each one pixel larger, in the control's client coordinates; empty
// without tabs.
RECT TabArea(const TabControlState* state) {
  RECT area{};
  for (int i = 0; i < state->count; ++i) {
    RECT tab = state->tabs[i]->tab;
    // The extra pixel takes in the selected tab's box, which PaintTabBox extends one pixel over
    // the body's edge.
    InflateRect(&tab, 1, 1);
    // UnionRect ignores an empty rectangle, so the zeroed start adds nothing to the result.
    UnionRect(&area, &area, &tab);
  }
  return area;
}

// The tab area redrawn: the parent erases what lies under it, the control paints its tabs again.
void InvalidateTabArea(const TabControlState* state) {
  RECT area = TabArea(state);
  if (IsRectEmpty(&area)) return;
  InvalidateRect(state->window, &area, TRUE);
  if (state->parent) {
    // The conversion uses the window's present position. Callers about to change the layout
    // therefore call this first: the parent's copy of the area still covers the old tabs after the
    // control has moved.
    MapWindowPoints(state->window, state->parent, reinterpret_cast<POINT*>(&area), 2);
    InvalidateRect(state->parent, &area, TRUE);
  }
}

// An index out of range is ignored, so callers can pass a former selection without checking it.
void InvalidateTab(const TabControlState* state, int index) {
  if (index < 0 || index >= state->count) return;
  RECT tab = state->tabs[index]->tab;
  InflateRect(&tab, 1, 1);
  InvalidateRect(state->window, &tab, TRUE);
}

// Works in three passes: tabs are placed in rows counted outward from the body's edge at 0, then
// shifted so that the outermost row starts at client 0, and last the window is resized to body
// plus strip. Call it after any change to the tabs, their size or the body, and call
// InvalidateTabArea before the change so that the old places are redrawn too.
void Layout(TabControlState* state) {
  RECT current = RectInParent(state->window, state->parent);
  int width = current.right - current.left;
  int height = current.bottom - current.top;
  // Along runs in the direction of a row and across runs away from the body, so one loop serves
  // both orientations.
  int along = state->vertical ? state->tabHeight : state->tabWidth;
  int across = state->vertical ? state->tabWidth : state->tabHeight;
  int limit = state->vertical ? height : width;
  int row = 0;
  int column = 0;
  for (int i = 0; i < state->count; ++i) {
    int shift = along * row / 2;
    // A row always takes at least one tab, even one longer than the limit. With tabs 80 wide and a
    // limit of 200, the third tab would need 3 * 80 = 240, so it opens row 1 with a shift of 80 *
    // 1 / 2 = 40 and starts at 0 + 40 + 5 = 45.
    if (column > 0 && (column + 1) * along + shift > limit) {
      ++row;
      column = 0;
      shift = along * row / 2;
    }
    int start = column * along + shift + kTabInset;
    RECT& tab = state->tabs[i]->tab;
    // Each tab reaches all the way to the body's edge at 0, whatever its row, so tabs of outer
    // rows lie partly beneath those of nearer rows. Paint and TabAt depend on this overlap and on
    // lower indexes being in front.
    if (state->vertical)
      tab = {-(row + 1) * across, start, 0, start + along};
    else
      tab = {start, -(row + 1) * across, start + along, 0};
    ++column;
  }
  // Row is the index of the last row begun, and it is 0 without tabs too, so the empty case needs
  // its own answer.
  state->rows = state->count ? row + 1 : 0;
  state->stripHeight = state->rows * state->tabHeight;
  state->stripWidth = state->rows * state->tabWidth;
  for (int i = 0; i < state->count; ++i) {
    TabControlItem* item = state->tabs[i];
    if (state->vertical) {
      OffsetRect(&item->tab, state->stripWidth, 0);
      item->caption = {item->tab.left, item->tab.top, item->tab.left + state->tabWidth,
                       item->tab.bottom};
    } else {
      // With two rows of height 20 the shift is 40: a tab of row 0 goes from -20..0 to 20..40, and
      // one of row 1 from -40..0 to 0..40.
      OffsetRect(&item->tab, 0, state->stripHeight);
      // Only the outermost tabHeight pixels carry the caption, since the rest of an outer row's
      // tab may be covered by nearer rows.
      item->caption = {item->tab.left, item->tab.top, item->tab.right,
                       item->tab.top + state->tabHeight};
    }
    InflateRect(&item->caption, -kTabInset, -kTabInset);
  }
  // The window covers the body and the strip beside it.
  RECT placed = state->body;
  // Only the side facing the strip is derived from the body; the ends along the strip keep the
  // window's current position. A body whose top is 100 with a strip of 40 puts the window's top at
  // 60.
  if (state->vertical) {
    placed.left -= state->stripWidth;
    placed.top = current.top;
    placed.bottom = current.bottom;
    state->strip = {placed.left, placed.top, state->body.left, placed.bottom};
  } else {
    placed.top -= state->stripHeight;
    placed.left = current.left;
    placed.right = current.right;
    state->strip = {placed.left, placed.top, placed.right, state->body.top};
  }
  // Skipping the move when nothing changed spares a needless WM_SIZE and repaint, as when a tab is
  // added to a row that still has room.
  if (!EqualRect(&placed, &current)) {
    state->moving = true;
    MoveWindow(state->window, placed.left, placed.top, placed.right - placed.left,
               placed.bottom - placed.top, TRUE);
    state->moving = false;
  }
  state->windowRect = placed;
  InvalidateTabArea(state);
}

void DeleteFonts(TabControlState* state) {
  for (HFONT* font : {&state->boldFont, &state->thinFont}) {
    if (*font) DeleteObject(*font);
    *font = nullptr;
  }
}

// Copies the given font's face twice, changing only the weight. A null font, or a handle
// GetObjectW can't read, falls back to the stock GUI font. The previous pair is deleted first, so
// this can be called again for each WM_SETFONT.
void MakeFonts(TabControlState* state, HFONT font) {
  DeleteFonts(state);
  LOGFONTW face{};
  if (!font || !GetObjectW(font, sizeof face, &face))
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof face, &face);
  face.lfWeight = FW_BOLD;
  state->boldFont = CreateFontIndirectW(&face);
  face.lfWeight = FW_THIN;
  state->thinFont = CreateFontIndirectW(&face);
}

void FreeTab(TabControlItem* item) {
  if (!item) return;
  CoreFree(item->text);
  CoreFree(item);
}

// Everything that can fail happens before the array is touched, so a failed insertion leaves the
// tabs as they were. The parent is not notified, not even when the first tab becomes the selected
// one.
LRESULT InsertTab(TabControlState* state, WPARAM index, LPCWSTR caption) {
  if (!caption) return 0;
  if (state->count >= kMostTabs) return -1;
  auto* item = static_cast<TabControlItem*>(CoreAlloc(sizeof(TabControlItem)));
  if (!item) return -1;
  // Zeroed so that text is null, not garbage, if its allocation fails and FreeTab receives the
  // half-built item.
  memset(item, 0, sizeof *item);
  size_t length = static_cast<size_t>(lstrlenW(caption));
  item->text = static_cast<LPWSTR>(CoreAlloc((length + 1) * sizeof(WCHAR)));
  if (!item->text) {
    FreeTab(item);
    return -1;
  }
  memcpy(item->text, caption, (length + 1) * sizeof(WCHAR));
  item->data = -1;
  // Must come before Layout, while the rectangles still describe what is on the screen.
  InvalidateTabArea(state);
  int at = ValidIndex(state, index) ? static_cast<int>(index) : state->count;
  // Moves the tail up by one slot. Inserting at 1 among 3 tabs moves entries 1 and 2 to 2 and 3;
  // the check on count above guarantees the free slot.
  memmove(&state->tabs[at + 1], &state->tabs[at],
          static_cast<size_t>(state->count - at) * sizeof state->tabs[0]);
  state->tabs[at] = item;
  bool first = state->count == 0;
  ++state->count;
  Layout(state);
  if (first) state->selected = 0;
  return at;
}

LRESULT DeleteTab(TabControlState* state, WPARAM index) {
  if (!ValidIndex(state, index)) return 0;
  InvalidateTabArea(state);
  // Keeps the selection in range once count drops: with 3 tabs and index 2 selected, it becomes 1.
  // When the only tab goes, selected stays 0 with count 0. The parent hears nothing of the change.
  if (state->selected == state->count - 1 && state->selected > 0) --state->selected;
  int at = static_cast<int>(index);
  FreeTab(state->tabs[at]);
  memmove(&state->tabs[at], &state->tabs[at + 1],
          static_cast<size_t>(state->count - at - 1) * sizeof state->tabs[0]);
  state->tabs[--state->count] = nullptr;
  Layout(state);
  return 1;
}

// A selection the user makes: asked first, the two tabs repainted, told after.
void UserSelect(TabControlState* state, int index) {
  if (index < 0 || index >= state->count || index == state->selected) return;
  // The id shares wParam with the notification code, so only its low 16 bits may go in.
  WPARAM id = static_cast<WPARAM>(GetDlgCtrlID(state->window)) & 0xFFFF;
  LPARAM from = reinterpret_cast<LPARAM>(state->window);
  if (SendMessageW(state->parent, WM_COMMAND, MAKEWPARAM(id, TABN_SELCHANGING), from)) return;
  // Read after the parent has answered, so a selection the parent changed while handling
  // TABN_SELCHANGING is the one repainted as old.
  int old = state->selected;
  state->selected = index;
  InvalidateTab(state, old);
  InvalidateTab(state, index);
  SendMessageW(state->parent, WM_COMMAND, MAKEWPARAM(id, TABN_SELCHANGE), from);
}

// The selected index must be valid here; both callers check it first.
RECT FocusRect(const TabControlState* state) {
  RECT focus = state->tabs[state->selected]->caption;
  focus.left -= 1;
  focus.right += 1;
  focus.top -= 1;
  focus.bottom += 2;
  return focus;
}

// DrawFocusRect inverts pixels, so drawing the same rectangle twice removes it. WM_SETFOCUS and
// WM_KILLFOCUS can thus share this function, as long as the selected tab's caption has not moved
// in between without a repaint.
void ToggleFocusRect(TabControlState* state) {
  if (state->selected < 0 || state->selected >= state->count) return;
  HDC dc = GetDC(state->window);
  if (!dc) return;
  RECT focus = FocusRect(state);
  DrawFocusRect(dc, &focus);
  ReleaseDC(state->window, dc);
}

// ---- Painting ----

void Line(HDC dc, HPEN pen, int x1, int y1, int x2, int y2) {
  // Leaves the pen selected in the DC. Paint puts the old pen back before DeletePens, because a
  // pen still selected can't be deleted. LineTo leaves out the end point, hence the + 1 on many
  // end coordinates.
  SelectObject(dc, pen);
  MoveToEx(dc, x1, y1, nullptr);
  LineTo(dc, x2, y2);
}

void MakePens(TabControlState* state) {
  state->facePen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNFACE));
  state->textPen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNTEXT));
  state->shadowPen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
  state->highlightPen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
}

void DeletePens(TabControlState* state) {
  for (HPEN* pen : {&state->facePen, &state->textPen, &state->shadowPen, &state->highlightPen}) {
    if (*pen) DeleteObject(*pen);
    *pen = nullptr;
  }
}

// The body's frame, and the edge next to the strip left open under the selected tab.
void PaintBody(HDC dc, const TabControlState* state, const RECT& client) {
  int left = state->vertical ? state->stripWidth : 0;
  int top = state->vertical ? 0 : state->stripHeight;
  // The frame is two pixels thick. In a client area 200 wide, right is 198: the shadow line goes
  // at 198 and the dark line at 199, the last column.
  int right = client.right - 2;
  int bottom = client.bottom - 2;
  Line(dc, state->textPen, right + 1, top, right + 1, bottom + 2);
  Line(dc, state->shadowPen, right, top + 1, right, bottom + 1);
  Line(dc, state->textPen, left, bottom + 1, right + 1, bottom + 1);
  Line(dc, state->shadowPen, left + 1, bottom, right, bottom);
  // The edge opposite the strip.
  if (state->vertical) {
    Line(dc, state->shadowPen, left, top, right + 1, top);
    Line(dc, state->highlightPen, left + 1, top + 1, right, top + 1);
  } else {
    Line(dc, state->shadowPen, left, top, left, bottom + 1);
    Line(dc, state->highlightPen, left + 1, top + 1, left + 1, bottom);
  }
  // The edge next to the strip, open under the selected tab (in the middle without tabs).
  int openFrom, openTo;
  if (state->selected >= 0 && state->selected < state->count) {
    const RECT& tab = state->tabs[state->selected]->tab;
    openFrom = state->vertical ? tab.top : tab.left;
    openTo = state->vertical ? tab.bottom : tab.right;
  } else {
    // Both ends meet at the same point, so the two halves of the edge join into an unbroken line.
    openFrom = openTo = state->vertical ? (top + bottom) / 2 : (left + right) / 2;
  }
  if (state->vertical) {
    Line(dc, state->highlightPen, left, top, left, openFrom);
    Line(dc, state->highlightPen, left, openTo, left, bottom + 1);
    Line(dc, state->shadowPen, left - 1, top, left - 1, openFrom);
    Line(dc, state->shadowPen, left - 1, openTo, left - 1, bottom + 1);
  } else {
    Line(dc, state->highlightPen, left, top, openFrom, top);
    Line(dc, state->highlightPen, openTo, top, right + 1, top);
    Line(dc, state->shadowPen, left, top - 1, openFrom, top - 1);
    Line(dc, state->shadowPen, openTo, top - 1, right + 1, top - 1);
  }
}

// One tab's box: filled, its outer corners cut, lit on the near sides and shaded on the far one.
void PaintTabBox(HDC dc, const TabControlState* state, int index, bool themed) {
  // Draws on a copy, so hit testing keeps using the full tab. The selected box grows one pixel
  // into the body and covers its edge line, which makes the two look joined; the others lose
  // kUnselectedInset pixels at the outer end.
  RECT box = state->tabs[index]->tab;
  bool selected = index == state->selected;
  if (state->vertical) {
    if (selected)
      box.right += 1;
    else
      box.left += kUnselectedInset;
  } else {
    if (selected)
      box.bottom += 1;
    else
      box.top += kUnselectedInset;
  }
  RECT fill = box;
  // The solid button face is used both without a theme and when the theme's drawing reports
  // failure.
  if (!themed || !DrawPageThemeBackground(state->window, dc, &fill)) {
    HBRUSH face = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
    FillRect(dc, &fill, face);
    DeleteObject(face);
  }
  // The last pixels inside the box. A selected tab {5, 20, 85, 40} becomes a box with bottom 41,
  // so l = 5, t = 20, r = 84, b = 40, and its top line starts at 7 and stops before 82, leaving
  // the corners to the diagonals.
  int l = box.left, t = box.top, r = box.right - 1, b = box.bottom - 1;
  if (state->vertical) {
    // The outer end is the left; the far side is the bottom.
    Line(dc, state->highlightPen, r + 1, t, l + kCornerCut, t);
    Line(dc, state->highlightPen, l + kCornerCut, t, l, t + kCornerCut);
    Line(dc, state->highlightPen, l, t + kCornerCut, l, b - kCornerCut);
    Line(dc, state->textPen, l, b - kCornerCut, l + kCornerCut, b);
    Line(dc, state->textPen, l + kCornerCut, b, r + 1, b);
    Line(dc, state->shadowPen, l + kCornerCut, b - 1, r + 1, b - 1);
  } else {
    // The outer end is the top; the far side is the right.
    Line(dc, state->highlightPen, l, b + 1, l, t + kCornerCut);
    Line(dc, state->highlightPen, l, t + kCornerCut, l + kCornerCut, t);
    Line(dc, state->highlightPen, l + kCornerCut, t, r - kCornerCut, t);
    Line(dc, state->textPen, r - kCornerCut, t, r, t + kCornerCut);
    Line(dc, state->textPen, r, t + kCornerCut, r, b + 1);
    Line(dc, state->shadowPen, r - 1, t + kCornerCut, r - 1, b + 1);
  }
}

// Measures in the font currently selected in the DC, so the bold selected caption may break
// differently from the same text unselected.
int TextWidth(HDC dc, LPCWSTR text, int length) {
  SIZE size{};
  GetTextExtentPoint32W(dc, text, length, &size);
  return size.cx;
}

void DrawLine(HDC dc, const RECT& clip, int x, int y, LPCWSTR text, int length, bool enabled) {
  if (enabled) {
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    ExtTextOutW(dc, x, y, ETO_CLIPPED, &clip, text, static_cast<UINT>(length), nullptr);
  } else if (uiCoreProcess.unicodeShell) {
    // A disabled caption looks engraved: the highlight copy goes one pixel down and right first,
    // and the grey copy is then drawn over it. Reversing the order would cover the grey text.
    SetTextColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
    ExtTextOutW(dc, x + 1, y + 1, ETO_CLIPPED, &clip, text, static_cast<UINT>(length), nullptr);
    SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    ExtTextOutW(dc, x, y, ETO_CLIPPED, &clip, text, static_cast<UINT>(length), nullptr);
  } else {
    SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    ExtTextOutW(dc, x, y, ETO_CLIPPED, &clip, text, static_cast<UINT>(length), nullptr);
  }
}

// The caption up to its first ';', broken at spaces into the longest runs of whole words that
// are narrower than the caption rectangle (a word too wide for it stands alone), each centred.
void PaintCaption(HDC dc, const TabControlItem* item, bool enabled) {
  LPCWSTR text = item->text;
  int end = 0;
  while (text[end] && text[end] != u';') ++end;
  const RECT& box = item->caption;
  int width = box.right - box.left;
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  int y = box.top;
  int at = 0;
  // Lines that begin inside the box are drawn, the last possibly cut by the clipping; further
  // words are dropped. An empty caption, or one that starts with ';', draws nothing.
  while (at < end && y < box.bottom) {
    while (at < end && text[at] == u' ') ++at;
    if (at >= end) break;
    // The first word always; further words while the line stays narrower than the box.
    int lineEnd = at;
    while (lineEnd < end && text[lineEnd] != u' ') ++lineEnd;
    while (lineEnd < end) {
      int next = lineEnd;
      while (next < end && text[next] == u' ') ++next;
      int wordEnd = next;
      while (wordEnd < end && text[wordEnd] != u' ') ++wordEnd;
      // Stops at trailing spaces or when the next word would no longer fit. If the box is 50 wide,
      // "Very long" measures 48 and "Very long name" 80, the first line is "Very long" and "name"
      // goes to the next.
      if (wordEnd == next || TextWidth(dc, text + at, wordEnd - at) >= width) break;
      lineEnd = wordEnd;
    }
    int length = lineEnd - at;
    // A word wider than the box gives a negative offset: 70 in a box of 50 starts 10 to the left,
    // so the clipping cuts both ends equally.
    int x = box.left + (width - TextWidth(dc, text + at, length)) / 2;
    DrawLine(dc, box, x, y, text + at, length, enabled);
    y += metrics.tmHeight + 1;
    at = lineEnd;
  }
}

// The order matters: the body's frame first, then the tabs over its edge, then the focus rectangle
// on top. The original font and pen go back into the DC before the pens are deleted.
void Paint(TabControlState* state) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(state->window, &paint);
  if (!dc) return;
  RECT client{};
  GetClientRect(state->window, &client);
  MakePens(state);
  HGDIOBJ oldPen = SelectObject(dc, state->textPen);
  HGDIOBJ oldFont =
      SelectObject(dc, state->thinFont ? state->thinFont : GetStockObject(DEFAULT_GUI_FONT));
  PaintBody(dc, state, client);
  bool themed = IsPageThemed(state->window) != 0;
  bool enabled = IsWindowEnabled(state->window) != FALSE;
  SetBkMode(dc, TRANSPARENT);
  // From last to first, so that tabs of the rows nearer the body are painted over the outer rows
  // they overlap. TabAt searches the other way round to match.
  for (int i = state->count - 1; i >= 0; --i) {
    PaintTabBox(dc, state, i, themed);
    SelectObject(dc, i == state->selected ? state->boldFont : state->thinFont);
    PaintCaption(dc, state->tabs[i], enabled);
  }
  // Painting replaces the tab's pixels, and with them any focus rectangle, so it has to be drawn
  // again here for a later ToggleFocusRect to remove it.
  if (GetFocus() == state->window && state->selected >= 0 && state->selected < state->count) {
    RECT focus = FocusRect(state);
    DrawFocusRect(dc, &focus);
  }
  SelectObject(dc, oldFont);
  SelectObject(dc, oldPen);
  DeletePens(state);
  EndPaint(state->window, &paint);
}

// ---- The window procedure ----

bool CreateState(HWND window) {
  auto* state = static_cast<TabControlState*>(CoreAlloc(sizeof(TabControlState)));
  if (!state) return false;
  memset(state, 0, sizeof *state);
  LONG units = GetDialogBaseUnits();
  // Converts 42 by 12 dialog units to pixels. With base units of 8 by 16 that gives 42 * 8 / 4 =
  // 84 wide and 12 * 16 / 8 = 24 high.
  state->tabWidth = MulDiv(42, LOWORD(units), 4);
  state->tabHeight = MulDiv(12, HIWORD(units), 8);
  state->window = window;
  SetWindowLongPtrW(window, 0, reinterpret_cast<LONG_PTR>(state));
  // With this style the siblings beneath are painted before the control, so its tabs and frame end
  // up over them.
  SetWindowLongW(window, GWL_EXSTYLE, GetWindowLongW(window, GWL_EXSTYLE) | WS_EX_TRANSPARENT);
  return true;
}

void DestroyState(HWND window) {
  TabControlState* state = StateOf(window);
  if (!state) return;
  for (int i = 0; i < state->count; ++i) FreeTab(state->tabs[i]);
  DeleteFonts(state);
  DeletePens(state);
  // Cleared before the memory is freed, so a later message finds no state and goes to
  // DefWindowProcW.
  SetWindowLongPtrW(window, 0, 0);
  CoreFree(state);
}

// The first match is the tab in front, because lower indexes lie nearer the body and are painted
// last.
int TabAt(const TabControlState* state, POINT point) {
  for (int i = 0; i < state->count; ++i)
    if (PtInRect(&state->tabs[i]->tab, point)) return i;
  return -1;
}

// The state is created at WM_NCCREATE, and FALSE there makes the window's creation fail. Messages
// that arrive while there is no state get the default handling.
LRESULT CALLBACK TabControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    if (!CreateState(window)) return FALSE;
    return DefWindowProcW(window, message, wParam, lParam);
  }
  TabControlState* state = StateOf(window);
  if (!state) return DefWindowProcW(window, message, wParam, lParam);
  switch (message) {
    case WM_NCDESTROY:
      DestroyState(window);
      return DefWindowProcW(window, message, wParam, lParam);
    case WM_CREATE:
      // The parent and the orientation are read once here; changing the style bit later has no
      // effect on the layout.
      state->parent = GetParent(window);
      state->vertical = (GetWindowLongW(window, GWL_STYLE) & kTabsVertical) != 0;
      // The size given at creation becomes the body; with no tabs yet the strip is empty, and
      // Layout leaves the window where it is.
      state->windowRect = state->body = RectInParent(window, state->parent);
      state->font = reinterpret_cast<HFONT>(SendMessageW(state->parent, WM_GETFONT, 0, 0));
      MakeFonts(state, state->font);
      Layout(state);
      return 0;
    case WM_SIZE:
      // A size set from outside is taken as the new body, without the strip, and Layout then
      // enlarges the window again to make room for the tabs.
      if (!state->moving) {
        state->windowRect = state->body = RectInParent(window, state->parent);
        Layout(state);
      }
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      ToggleFocusRect(state);
      return 0;
    case WM_ENABLE:
      InvalidateTabArea(state);
      return 0;
    case WM_PAINT:
      Paint(state);
      return 0;
    case WM_SETFONT:
      state->font = reinterpret_cast<HFONT>(wParam);
      MakeFonts(state, state->font);
      if (lParam) InvalidateTabArea(state);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(state->font);
    case WM_NCHITTEST: {
      // The casts to short keep the sign: on a monitor left of the primary one x may be -10, which
      // arrives as 0xFFF6 and would otherwise be read as 65526.
      POINT point = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      ScreenToClient(window, &point);
      // HTTRANSPARENT hands the mouse to the window beneath in the same thread, so controls lying
      // in the body get their clicks.
      return TabAt(state, point) >= 0 ? HTCLIENT : HTTRANSPARENT;
    }
    case WM_GETDLGCODE:
      // Without this a dialog would use the arrow keys to move between controls, and WM_KEYDOWN
      // would not see them.
      return DLGC_WANTARROWS;
    case WM_KEYDOWN:
      if (!state->count) return 0;
      // Both directions wrap around: with 3 tabs, left from 0 goes to 2 and right from 2 goes to
      // 0. With a single tab the target equals the selection, and UserSelect ignores it.
      if (wParam == VK_LEFT || wParam == VK_UP)
        UserSelect(state, state->selected > 0 ? state->selected - 1 : state->count - 1);
      else if (wParam == VK_RIGHT || wParam == VK_DOWN)
        UserSelect(state, state->selected < state->count - 1 ? state->selected + 1 : 0);
      return 0;
    case WM_LBUTTONDOWN: {
      POINT point = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      int index = TabAt(state, point);
      if (index < 0) return 0;
      // Focus comes first, so a click on the tab already selected still gives the control the
      // keyboard.
      SetFocus(window);
      if (index != state->selected) UserSelect(state, index);
      return 0;
    }
    case TABM_ADDTAB:
      // An index of -1 is never valid, so InsertTab appends.
      return InsertTab(state, static_cast<WPARAM>(-1), reinterpret_cast<LPCWSTR>(lParam));
    case TABM_INSERTTAB:
      return InsertTab(state, wParam, reinterpret_cast<LPCWSTR>(lParam));
    case TABM_SETTABDATA:
      if (!ValidIndex(state, wParam)) return 0;
      state->tabs[wParam]->data = lParam;
      return 1;
    case TABM_DELETETAB:
      return DeleteTab(state, wParam);
    case TABM_FINDTEXT:
      // A null caption ends the loop at once and gives -1. The whole stored text is compared,
      // including whatever follows a ';'.
      for (int i = 0; lParam && i < state->count; ++i)
        if (!lstrcmpiW(state->tabs[i]->text, reinterpret_cast<LPCWSTR>(lParam))) return i;
      return -1;
    case TABM_FINDDATA:
      // Tabs whose data was never set hold -1, so a search for -1 finds the first of those.
      for (int i = 0; i < state->count; ++i)
        if (state->tabs[i]->data == lParam) return i;
      return -1;
    case TABM_GETCOUNT:
      return state->count;
    case TABM_GETCURSEL:
      return state->selectionSet ? state->selected : -1;
    case TABM_SETCURSEL: {
      if (!ValidIndex(state, wParam)) return 0;
      int old = state->selected;
      state->selected = static_cast<int>(wParam);
      state->selectionSet = true;
      // Repainting the two tabs is enough, since the places of the tabs do not depend on the
      // selection.
      InvalidateTab(state, old);
      InvalidateTab(state, state->selected);
      return 1;
    }
    case TABM_GETTEXTLEN:
      return ValidIndex(state, wParam) ? lstrlenW(state->tabs[wParam]->text) : 0;
    case TABM_GETTEXT:
      // The caller's buffer holds TABM_GETTEXTLEN + 1 characters.
      if (!ValidIndex(state, wParam) || !lParam) return 0;
      lstrcpyW(reinterpret_cast<LPWSTR>(lParam), state->tabs[wParam]->text);
      return 1;
    case TABM_GETTABWIDTH:
      return state->tabWidth;
    case TABM_GETTABHEIGHT:
      return state->tabHeight;
    case TABM_SETTABWIDTH:
      // The old places are invalidated before the size changes; Layout invalidates the new ones.
      InvalidateTabArea(state);
      state->tabWidth = static_cast<int>(wParam);
      Layout(state);
      return 0;
    case TABM_SETTABHEIGHT:
      InvalidateTabArea(state);
      state->tabHeight = static_cast<int>(wParam);
      Layout(state);
      return 0;
    // The system tab control's query for a tab's place, answered with the band of the tab that
    // shows (the rest lies under the rows nearer the body), so that whatever finds tabs by it
    // (a script clicking a tab) finds ours too.
    case TCM_GETITEMRECT:
      if (!ValidIndex(state, wParam) || !lParam) return FALSE;
      *reinterpret_cast<RECT*>(lParam) = state->tabs[wParam]->caption;
      // Undoes the inset Layout applied, giving back the full outer band: a row 1 tab {45, 0, 125,
      // 40} with height 20 answers {45, 0, 125, 20}.
      InflateRect(reinterpret_cast<RECT*>(lParam), kTabInset, kTabInset);
      return TRUE;
    case TABM_GETTABDATA:
      // A valid tab whose data was never set answers -1 as well, so this value alone does not
      // prove a bad index.
      return ValidIndex(state, wParam) ? state->tabs[wParam]->data : -1;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

}  // namespace

LONG_PTR RegisterTabControlClass(HMODULE module, LPCWSTR classPrefix) {
  return RegisterCoreWindowClass(module, classPrefix, kTabControlClassSuffix, &TabControlProc,
                                 nullptr);
}

// Takes the same module and prefix as the registration, since the class name is built from the
// prefix and the shared suffix.
LONG_PTR UnregisterTabControlClass(HMODULE module, LPCWSTR classPrefix) {
  return UnregisterCoreWindowClass(module, classPrefix, kTabControlClassSuffix);
}

// Gives the whole tab down to the body's edge, including any part under nearer rows, unlike
// TCM_GETITEMRECT, which answers only the outer band. The values are out of date after the next
// Layout.
bool TabControlTabRect(HWND control, int index, RECT* rect) {
  TabControlState* state = StateOf(control);
  if (!state || index < 0 || index >= state->count) return false;
  *rect = state->tabs[index]->tab;
  return true;
}
