// The classic look's drawing functions: frames, edges, focus rectangles, inverted rectangles and
// the frame controls (buttons, check boxes, radio buttons, caption buttons, scroll arrows and menu
// marks), all drawn with GDI in the system colours.
#include <windows.h>

#include <cmath>
#include <cstring>
#include <iterator>

#include "user/paint-private.h"

namespace {

// Fills a rectangle with a system colour.
void FillWithColor(HDC dc, const RECT& rect, int colorIndex) {
  // GetSysColorBrush hands out a brush the system owns, so there is nothing to delete here.
  FillRect(dc, &rect, GetSysColorBrush(colorIndex));
}

// One ring of an edge: its top and left lines in one colour, its bottom and right in another.
void DrawBorder(HDC dc, const RECT& rect, UINT sides, int topLeft, int bottomRight) {
  // The order settles the two shared corners: bottom and right are filled last, so in a 10 by 10
  // rectangle at the origin the pixels (9, 0) and (0, 9) end in the bottomRight colour when all
  // sides are asked for.
  if (sides & BF_TOP)
    FillWithColor(dc, RECT{rect.left, rect.top, rect.right, rect.top + 1}, topLeft);
  if (sides & BF_LEFT)
    FillWithColor(dc, RECT{rect.left, rect.top, rect.left + 1, rect.bottom}, topLeft);
  if (sides & BF_BOTTOM)
    FillWithColor(dc, RECT{rect.left, rect.bottom - 1, rect.right, rect.bottom}, bottomRight);
  if (sides & BF_RIGHT)
    FillWithColor(dc, RECT{rect.right - 1, rect.top, rect.right, rect.bottom}, bottomRight);
}

// The colours of an edge's rings, as {top and left, bottom and right}.
struct RingColors {
  // Both fields hold COLOR_* indices for FillWithColor, not COLORREF values.
  int topLeft;
  int bottomRight;
};

// The flags are tested in order of precedence: mono beats flat, and flat beats the edge's own
// raised or sunken look. DrawEdge calls this when a BDR_OUTER bit is set, so an edge without
// BDR_RAISEDOUTER is a sunken one by the last line.
RingColors OuterColors(UINT edge, UINT flags) {
  if (flags & BF_MONO) return {COLOR_WINDOWFRAME, COLOR_WINDOWFRAME};
  if (flags & BF_FLAT) return {COLOR_3DSHADOW, COLOR_3DSHADOW};
  if (edge & BDR_RAISEDOUTER)
    return {(flags & BF_SOFT) ? COLOR_3DHIGHLIGHT : COLOR_3DLIGHT, COLOR_3DDKSHADOW};
  return {COLOR_3DSHADOW, COLOR_3DHIGHLIGHT};  // BDR_SUNKENOUTER
}

// Works as OuterColors does, for the ring one pixel further in. For a raised edge BF_SOFT swaps
// the light and highlight colours between the two rings, so both functions must change together.
RingColors InnerColors(UINT edge, UINT flags) {
  if (flags & BF_MONO) return {COLOR_WINDOW, COLOR_WINDOW};
  if (flags & BF_FLAT) return {COLOR_3DFACE, COLOR_3DFACE};
  if (edge & BDR_RAISEDINNER)
    return {(flags & BF_SOFT) ? COLOR_3DLIGHT : COLOR_3DHIGHLIGHT, COLOR_3DSHADOW};
  return {(flags & BF_SOFT) ? COLOR_3DSHADOW : COLOR_3DDKSHADOW, COLOR_3DLIGHT};  // SUNKENINNER
}

// A diagonal edge: a line from one corner of the rectangle to the other in the edge's colours.
BOOL DrawDiagonalEdge(HDC dc, RECT* rect, UINT edge, UINT flags) {
  // The right and bottom of a RECT lie just outside it, hence the - 1. This default line rises
  // from the bottom left to the top right.
  POINT from{rect->left, rect->bottom - 1}, to{rect->right - 1, rect->top};
  // Each of these constants is several bits including BF_DIAGONAL itself, so the whole mask is
  // compared; a plain non-zero test would match any diagonal edge.
  if ((flags & BF_DIAGONAL_ENDTOPLEFT) == BF_DIAGONAL_ENDTOPLEFT ||
      (flags & BF_DIAGONAL_ENDBOTTOMRIGHT) == BF_DIAGONAL_ENDBOTTOMRIGHT) {
    from = POINT{rect->left, rect->top};
    to = POINT{rect->right - 1, rect->bottom - 1};
  }
  int color = (edge & (BDR_RAISEDOUTER | BDR_RAISEDINNER)) ? COLOR_3DDKSHADOW : COLOR_3DHIGHLIGHT;
  if (flags & BF_MONO) color = COLOR_WINDOWFRAME;
  HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(color));
  HGDIOBJ old = SelectObject(dc, pen);
  MoveToEx(dc, from.x, from.y, nullptr);
  LineTo(dc, to.x, to.y);
  // The pen has to leave the DC before it is deleted, since GDI does not delete a selected pen
  // properly.
  SelectObject(dc, old);
  DeleteObject(pen);
  return TRUE;
}

// A glyph of a frame control: rows of 'X' (ink) and '.' (none), drawn centred in a rectangle.
struct Glyph {
  int width;
  int height;
  // Eleven rows fit the tallest glyph, the size grip. Shorter glyphs leave the rest null, which
  // WellFormed reports if the height claims a row that was not given.
  const char* rows[11];
};

// Whether a glyph has as many rows as its height, each as long as its width.
constexpr bool WellFormed(const Glyph& glyph) {
  // Checked first, because a height above 11 would index past the array below.
  if (glyph.height < 0 || glyph.height > int(std::size(glyph.rows))) return false;
  for (int y = 0; y < glyph.height; ++y) {
    if (!glyph.rows[y]) return false;
    int length = 0;
    while (glyph.rows[y][length]) ++length;
    // DrawGlyph reads width characters of each row without looking for the terminator, so a
    // shorter row would be read past its end.
    if (length != glyph.width) return false;
  }
  return true;
}

constexpr Glyph kCheckGlyph = {
    7, 7, {"......X", ".....XX", "X...XXX", "XX.XXX.", "XXXXX..", ".XXX...", "..X...."}};
constexpr Glyph kCloseGlyph = {
    8, 7, {"XX....XX", ".XX..XX.", "..XXXX..", "...XX...", "..XXXX..", ".XX..XX.", "XX....XX"}};
constexpr Glyph kHelpGlyph = {6,
                              9,
                              {".XXXX.", "XX..XX", "....XX", "...XX.", "..XX..", "..XX..", "......",
                               "..XX..", "..XX.."}};
// The blank rows count towards the height, so centring the glyph puts the bar low in the button
// instead of in its middle.
constexpr Glyph kMinimizeGlyph = {
    6, 7, {"......", "......", "......", "......", "......", "XXXXXX", "XXXXXX"}};
constexpr Glyph kMaximizeGlyph = {9,
                                  8,
                                  {"XXXXXXXXX", "XXXXXXXXX", "X.......X", "X.......X", "X.......X",
                                   "X.......X", "X.......X", "XXXXXXXXX"}};
constexpr Glyph kRestoreGlyph = {8,
                                 8,
                                 {"..XXXXXX", "..XXXXXX", "..X....X", "XXXXXX.X", "XXXXXX.X",
                                  "X....XXX", "X....X..", "XXXXXX.."}};
// The arrows serve both the scroll buttons and the menu marks, so a change of shape shows in both.
constexpr Glyph kArrowUpGlyph = {7, 4, {"...X...", "..XXX..", ".XXXXX.", "XXXXXXX"}};
constexpr Glyph kArrowDownGlyph = {7, 4, {"XXXXXXX", ".XXXXX.", "..XXX..", "...X..."}};
constexpr Glyph kArrowLeftGlyph = {4, 7, {"...X", "..XX", ".XXX", "XXXX", ".XXX", "..XX", "...X"}};
constexpr Glyph kArrowRightGlyph = {4, 7, {"X...", "XX..", "XXX.", "XXXX", "XXX.", "XX..", "X..."}};
constexpr Glyph kBulletGlyph = {4, 4, {".XX.", "XXXX", "XXXX", ".XX."}};
constexpr Glyph kSizeGripGlyph = {11,
                                  11,
                                  {"..........X", ".........XX", "........X.X", ".......X..X",
                                   "......X..XX", ".....X..X.X", "....X..X..X", "...X..X..XX",
                                   "..X..X..X.X", ".X..X..X..X", "X..X..X..XX"}};
// A malformed glyph stops the build here. A new glyph must be added to this list to be checked.
static_assert(WellFormed(kCheckGlyph) && WellFormed(kCloseGlyph) && WellFormed(kHelpGlyph) &&
              WellFormed(kMinimizeGlyph) && WellFormed(kMaximizeGlyph) &&
              WellFormed(kRestoreGlyph) && WellFormed(kArrowUpGlyph) &&
              WellFormed(kArrowDownGlyph) && WellFormed(kArrowLeftGlyph) &&
              WellFormed(kArrowRightGlyph) && WellFormed(kBulletGlyph) &&
              WellFormed(kSizeGripGlyph));

// Paints the ink alone and leaves the rest of the area as it was. Nothing clips to the area: a
// glyph bigger than it spills over the sides.
void DrawGlyph(HDC dc, const RECT& area, const Glyph& glyph, COLORREF color, int shift) {
  // Integer division leaves the odd pixel on the right: a 7 wide glyph in a 16 wide area starts at
  // (16 - 7) / 2 = 4, with 4 pixels free before it and 5 after.
  int left = area.left + (area.right - area.left - glyph.width) / 2 + shift;
  int top = area.top + (area.bottom - area.top - glyph.height) / 2 + shift;
  HBRUSH brush = CreateSolidBrush(color);
  for (int y = 0; y < glyph.height; ++y) {
    const char* row = glyph.rows[y];
    // The body moves x itself, by one over a blank and by a whole run over ink, so each run costs
    // one FillRect. "XX....XX" gives two, for columns 0 to 2 and 6 to 8, ends excluded.
    for (int x = 0; x < glyph.width;) {
      if (row[x] != 'X') {
        ++x;
        continue;
      }
      int run = x;
      while (run < glyph.width && row[run] == 'X') ++run;
      RECT ink{left + x, top + y, left + run, top + y + 1};
      FillRect(dc, &ink, brush);
      x = run;
    }
  }
  DeleteObject(brush);
}

// A glyph in the button-text colour, or embossed (highlight below right, shadow) when inactive.
void DrawStateGlyph(HDC dc, const RECT& area, const Glyph& glyph, UINT state, int textColor) {
  // A pushed button's glyph moves one pixel right and down, to follow the sunken face.
  int shift = (state & DFCS_PUSHED) ? 1 : 0;
  if (state & DFCS_INACTIVE) {
    // The highlight goes first, one pixel further right and down; the shadow copy then covers the
    // overlap and leaves the highlight as a rim. The other order would bury the shadow.
    DrawGlyph(dc, area, glyph, GetSysColor(COLOR_3DHIGHLIGHT), shift + 1);
    DrawGlyph(dc, area, glyph, GetSysColor(COLOR_3DSHADOW), shift);
    return;
  }
  DrawGlyph(dc, area, glyph, GetSysColor(textColor), shift);
}

// A push button's face or a caption or scroll button: raised, sunken when pushed, flat or mono.
void DrawButtonFace(HDC dc, RECT* rect, UINT state) {
  UINT flags = BF_RECT | BF_MIDDLE | BF_SOFT;
  if (state & DFCS_FLAT) flags |= BF_FLAT;
  if (state & DFCS_MONO) flags |= BF_MONO;
  // A checked push button looks the same as one held down.
  UINT edge = (state & (DFCS_PUSHED | DFCS_CHECKED)) ? EDGE_SUNKEN : EDGE_RAISED;
  RECT face = *rect;
  // DrawEdge shrinks the copy past its two rings, so a 16 by 16 button leaves a 12 by 12 face. The
  // caller's rectangle takes that value just when DFCS_ADJUSTRECT asks for it.
  DrawEdge(dc, &face, edge, flags | BF_ADJUST);
  if (state & DFCS_ADJUSTRECT) *rect = face;
}

// The square of a check box or the circle of a radio button: centred, as wide as the menu check
// metric, never bigger than the rectangle.
RECT MarkBox(const RECT& rect) {
  // In a 20 by 9 rectangle with a metric of 13, the height cuts the size to 9 and the square
  // starts 5 pixels in from the left and 0 from the top.
  int size = GetSystemMetrics(SM_CXMENUCHECK);
  int width = rect.right - rect.left, height = rect.bottom - rect.top;
  if (width < size) size = width;
  if (height < size) size = height;
  int left = rect.left + (width - size) / 2, top = rect.top + (height - size) / 2;
  return RECT{left, top, left + size, top + size};
}

// Draws the frame, shrinks box to what is inside it, fills that and puts the check on top. The
// kind is 0 or DFCS_BUTTON3STATE by the time DrawButtonControl calls this, so a bit test tells the
// two apart.
BOOL DrawCheckBox(HDC dc, const RECT& rect, UINT state) {
  RECT box = MarkBox(rect);
  bool grey = (state & (DFCS_INACTIVE | DFCS_PUSHED)) || (state & DFCS_BUTTON3STATE);
  if (state & DFCS_MONO) {
    // The whole square is filled and the inside painted over below, which leaves a frame one pixel
    // wide.
    FillWithColor(dc, box, COLOR_WINDOWFRAME);
    InflateRect(&box, -1, -1);
  } else {
    // BF_ADJUST is needed for the fill below to spare the two rings: a 13 pixel box leaves 9 by 9
    // inside, enough for the 7 by 7 check with a pixel around it.
    DrawEdge(dc, &box, EDGE_SUNKEN,
             (state & DFCS_FLAT) ? BF_RECT | BF_FLAT | BF_ADJUST : BF_RECT | BF_ADJUST);
  }
  FillWithColor(dc, box, grey ? COLOR_3DFACE : COLOR_WINDOW);
  if (state & DFCS_CHECKED) {
    int ink = (state & DFCS_INACTIVE) || (state & DFCS_BUTTON3STATE) ? COLOR_3DSHADOW
                                                                     : COLOR_WINDOWTEXT;
    DrawGlyph(dc, box, kCheckGlyph, GetSysColor(ink), 0);
  }
  return TRUE;
}

// A radio button's circle: its outer ring in shadow above left and highlight below right, its
// inner ring in dark shadow and light, its inside in the window colour, and the dot when checked.
BOOL DrawRadioButton(HDC dc, const RECT& rect, UINT state) {
  RECT box = MarkBox(rect);
  int size = box.right - box.left;
  // Distances run between pixel centres. For size 13 the centre is 6.0 and the radius 6.5, so
  // along the middle row x = 0 (distance 6) is outer ring, x = 1 (5) inner ring, x = 3 (3) inside,
  // and x = 4 (2) dot, whose limit is 6.5 / 3 + 0.5, about 2.67.
  double centre = (size - 1) / 2.0;
  double radius = size / 2.0;
  // The mask kind paints the whole disc black, without rings or dot.
  bool maskOnly = (state & DFCS_BUTTONRADIOMASK) == DFCS_BUTTONRADIOMASK &&
                  !(state & DFCS_BUTTONRADIOIMAGE);
  COLORREF colors[5] = {GetSysColor(COLOR_3DSHADOW), GetSysColor(COLOR_3DHIGHLIGHT),
                        GetSysColor(COLOR_3DDKSHADOW), GetSysColor(COLOR_3DLIGHT),
                        GetSysColor((state & (DFCS_INACTIVE | DFCS_PUSHED)) ? COLOR_3DFACE
                                                                            : COLOR_WINDOW)};
  COLORREF dot = GetSysColor((state & DFCS_INACTIVE) ? COLOR_3DSHADOW : COLOR_WINDOWTEXT);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      double distance = std::hypot(x - centre, y - centre);
      // Pixels outside the circle are skipped, so the corners keep the background already there.
      if (distance > radius) continue;
      // Splits the rings along the diagonal from bottom left to top right; pixels on the diagonal
      // itself take the lower right colours.
      bool topLeft = x + y < size - 1;
      COLORREF color;
      if (maskOnly)
        color = RGB(0, 0, 0);
      else if (distance > radius - 1)
        color = topLeft ? colors[0] : colors[1];
      else if (distance > radius - 2)
        color = topLeft ? colors[2] : colors[3];
      else if ((state & DFCS_CHECKED) && distance < radius / 3 + 0.5)
        color = dot;
      else
        color = colors[4];
      SetPixel(dc, box.left + x, box.top + y, color);
    }
  }
  return TRUE;
}

BOOL DrawButtonControl(HDC dc, RECT* rect, UINT state) {
  // The low byte holds the kind and the bits above it the state, such as pushed or inactive.
  // DFCS_BUTTONCHECK is 0, so a state that names no kind draws a check box.
  switch (state & 0xFF) {
    case DFCS_BUTTONPUSH:
      DrawButtonFace(dc, rect, state);
      return TRUE;
    case DFCS_BUTTONCHECK:
    case DFCS_BUTTON3STATE:
      return DrawCheckBox(dc, *rect, state);
    case DFCS_BUTTONRADIO:
    case DFCS_BUTTONRADIOIMAGE:
    case DFCS_BUTTONRADIOMASK:
      return DrawRadioButton(dc, *rect, state);
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
  }
}

// A caption or scroll button: its face, then its glyph in the state's look.
BOOL DrawGlyphButton(HDC dc, RECT* rect, const Glyph& glyph, UINT state) {
  RECT face = *rect;
  // The adjusted face is always wanted here, to centre the glyph inside the rings, so the flag is
  // forced on a copy; the caller's rectangle changes further down, on the caller's own flag.
  DrawButtonFace(dc, &face, state | DFCS_ADJUSTRECT);
  DrawStateGlyph(dc, face, glyph, state, COLOR_BTNTEXT);
  if (state & DFCS_ADJUSTRECT) *rect = face;
  return TRUE;
}

// Picks the glyph and leaves the drawing to DrawGlyphButton. An unknown kind fails before anything
// is drawn.
BOOL DrawCaptionControl(HDC dc, RECT* rect, UINT state) {
  const Glyph* glyph;
  switch (state & 0xFF) {
    case DFCS_CAPTIONCLOSE:
      glyph = &kCloseGlyph;
      break;
    case DFCS_CAPTIONMIN:
      glyph = &kMinimizeGlyph;
      break;
    case DFCS_CAPTIONMAX:
      glyph = &kMaximizeGlyph;
      break;
    case DFCS_CAPTIONRESTORE:
      glyph = &kRestoreGlyph;
      break;
    case DFCS_CAPTIONHELP:
      glyph = &kHelpGlyph;
      break;
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
  }
  return DrawGlyphButton(dc, rect, *glyph, state);
}

BOOL DrawScrollControl(HDC dc, RECT* rect, UINT state) {
  const Glyph* glyph;
  switch (state & 0xFF) {
    case DFCS_SCROLLUP:
      glyph = &kArrowUpGlyph;
      break;
    case DFCS_SCROLLDOWN:
    case DFCS_SCROLLCOMBOBOX:
      glyph = &kArrowDownGlyph;
      break;
    case DFCS_SCROLLLEFT:
      glyph = &kArrowLeftGlyph;
      break;
    case DFCS_SCROLLRIGHT:
      glyph = &kArrowRightGlyph;
      break;
    case DFCS_SCROLLSIZEGRIP:
    case DFCS_SCROLLSIZEGRIPRIGHT: {
      // The grip has no button face: the whole rectangle is filled, and the glyph goes in a corner
      // of exactly its own size, so DrawGlyph's centring adds no offset.
      FillWithColor(dc, *rect, COLOR_3DFACE);
      RECT corner{rect->right - kSizeGripGlyph.width, rect->bottom - kSizeGripGlyph.height,
                  rect->right, rect->bottom};
      DrawGlyph(dc, corner, kSizeGripGlyph, GetSysColor(COLOR_3DSHADOW), 0);
      return TRUE;
    }
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
  }
  return DrawGlyphButton(dc, rect, *glyph, state);
}

// Menu marks: drawn in the DC's text colour on what is there already.
BOOL DrawMenuControl(HDC dc, RECT* rect, UINT state) {
  const Glyph* glyph;
  switch (state & 0xFF) {
    case DFCS_MENUCHECK:
      glyph = &kCheckGlyph;
      break;
    case DFCS_MENUBULLET:
      glyph = &kBulletGlyph;
      break;
    case DFCS_MENUARROW:
      glyph = &kArrowRightGlyph;
      break;
    case DFCS_MENUARROWRIGHT:
      // Despite its name this kind points left: it marks submenus in right-to-left menus.
      glyph = &kArrowLeftGlyph;
      break;
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
  }
  // The caller chooses the colour with SetTextColor beforehand; state bits such as DFCS_INACTIVE
  // have no effect on a menu mark.
  DrawGlyph(dc, *rect, *glyph, GetTextColor(dc), 0);
  return TRUE;
}

}  // namespace

namespace platform::user {

// Makes a one-bit pattern brush, which takes its two colours from the DC's text and background
// colours when it paints, so a caller sets those first, as the caret's Invert does. The caller
// owns the brush and must delete it.
HBRUSH CreateDitherBrush() {
  static const WORD kPattern[8] = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};
  HBITMAP pattern = CreateBitmap(8, 8, 1, 1, kPattern);
  HBRUSH brush = CreatePatternBrush(pattern);
  // The brush keeps its own copy of the pattern, so the bitmap can go at once.
  DeleteObject(pattern);
  return brush;
}

}  // namespace platform::user

extern "C" int WINAPI FrameRect(HDC hDC, const RECT* lprc, HBRUSH hbr) {
  if (!lprc) return 0;
  const RECT& r = *lprc;
  if (r.right <= r.left || r.bottom <= r.top) return 0;
  // The strips share their corner pixels, which is harmless when filling with a brush but would
  // cancel out if they were inverted.
  RECT sides[4] = {{r.left, r.top, r.right, r.top + 1},
                   {r.left, r.bottom - 1, r.right, r.bottom},
                   {r.left, r.top, r.left + 1, r.bottom},
                   {r.right - 1, r.top, r.right, r.bottom}};
  for (const RECT& side : sides)
    if (!FillRect(hDC, &side, hbr)) return 0;
  return 1;
}

// Inverting the same rectangle twice restores it.
extern "C" BOOL WINAPI InvertRect(HDC hDC, const RECT* lprc) {
  if (!lprc) return FALSE;
  return PatBlt(hDC, lprc->left, lprc->top, lprc->right - lprc->left, lprc->bottom - lprc->top,
                DSTINVERT);
}

// The dotted frame of the focus: the edge's pixels of one parity (those an even step from the
// top left corner) inverted, so that a second call takes it away.
extern "C" BOOL WINAPI DrawFocusRect(HDC hDC, const RECT* lprc) {
  if (!lprc) return FALSE;
  const RECT& r = *lprc;
  // An empty rectangle counts as success here, while FrameRect returns 0 for one.
  if (r.right <= r.left || r.bottom <= r.top) return TRUE;
  BOOL drawn = TRUE;
  auto invert = [&](LONG x, LONG y) {
    // Parity counts from the rectangle's own corner, so the dots move with it: at (10, 5) the
    // corner is inverted, (11, 5) is not. A failed pixel is remembered, and the rest are still
    // tried.
    if ((x - r.left + y - r.top) % 2 == 0 && !PatBlt(hDC, x, y, 1, 1, DSTINVERT)) drawn = FALSE;
  };
  for (LONG x = r.left; x < r.right; ++x) {
    invert(x, r.top);
    // In a rectangle one pixel high the top and bottom rows are the same, and a second inversion
    // would wipe out the first.
    if (r.bottom - 1 > r.top) invert(x, r.bottom - 1);
  }
  // The corners were done with the rows above, so the columns leave them out.
  for (LONG y = r.top + 1; y < r.bottom - 1; ++y) {
    invert(r.left, y);
    if (r.right - 1 > r.left) invert(r.right - 1, y);
  }
  return drawn;
}

// Draws up to two rings from the outside in, each on the rectangle the last one left, then the
// middle. It works on a copy, which goes back to the caller with BF_ADJUST.
extern "C" BOOL WINAPI DrawEdge(HDC hdc, LPRECT qrc, UINT edge, UINT grfFlags) {
  if (!qrc) return FALSE;
  if (grfFlags & BF_DIAGONAL) return DrawDiagonalEdge(hdc, qrc, edge, grfFlags);
  RECT rect = *qrc;
  UINT sides = grfFlags & BF_RECT;
  // Only sides that are drawn move in: EDGE_RAISED turns (0, 0, 20, 20) into (2, 2, 18, 18) with
  // BF_RECT, but into (0, 2, 20, 20) with BF_TOP alone.
  auto shrink = [&](RECT& r) {
    if (sides & BF_LEFT) ++r.left;
    if (sides & BF_TOP) ++r.top;
    if (sides & BF_RIGHT) --r.right;
    if (sides & BF_BOTTOM) --r.bottom;
  };
  if (edge & BDR_OUTER) {
    RingColors colors = OuterColors(edge, grfFlags);
    DrawBorder(hdc, rect, sides, colors.topLeft, colors.bottomRight);
    shrink(rect);
  }
  if (edge & BDR_INNER) {
    RingColors colors = InnerColors(edge, grfFlags);
    DrawBorder(hdc, rect, sides, colors.topLeft, colors.bottomRight);
    shrink(rect);
  }
  // In a tiny rectangle the sides may have crossed by now: one 3 wide ends with left 2 and right
  // 1, and has no middle to fill.
  if ((grfFlags & BF_MIDDLE) && rect.right > rect.left && rect.bottom > rect.top)
    FillWithColor(hdc, rect, (grfFlags & BF_MONO) ? COLOR_WINDOW : COLOR_3DFACE);
  if (grfFlags & BF_ADJUST) *qrc = rect;
  return TRUE;
}

// Sends each control type to its own function, which reads the kind from the low byte of uState.
// With DFCS_ADJUSTRECT, push, caption and scroll buttons shrink *lprc to the inside of their face.
extern "C" BOOL WINAPI DrawFrameControl(HDC hdc, LPRECT lprc, UINT uType, UINT uState) {
  if (!lprc) return FALSE;
  switch (uType) {
    case DFC_BUTTON:
      return DrawButtonControl(hdc, lprc, uState);
    case DFC_CAPTION:
      return DrawCaptionControl(hdc, lprc, uState);
    case DFC_SCROLL:
      return DrawScrollControl(hdc, lprc, uState);
    case DFC_MENU:
    case DFC_POPUPMENU:
      return DrawMenuControl(hdc, lprc, uState);
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
  }
}
