// The paper window class: the sheet scaled against the largest paper the model takes, drawn
// double-buffered with its printable area, N-up cells, envelope flap and dimensions; clicks on
// the sheet become WM_COMMAND to the parent.
#include "uiengine/classes/class-paper-internal.h"

#include <windows.h>

#include <algorithm>
#include <utility>

#include "uiengine/classes/class-image-internal.h"
#include "uiengine/classes/class-registration-private.h"
#include "uiengine/controls/control-type-internal.h"
#include "uiengine/sheet/theme-api-internal.h"

namespace {

// Draws a sheet of paper to scale with its printable area, cells, envelope lines and dimensions,
// and turns presses on it into requests to the parent. A PaperState in the window's first extra
// slot holds the settings; PAPM_SETSIZE and PAPM_SETLAYOUT update it. Painting and hit testing
// both derive their geometry from that state through ComputePaperLayout, so the clickable area
// matches the drawn sheet. The frame, flag-message and cell functions are also used by the page
// preview.
constexpr LONG kDefaultDimensionUnit = 300;
constexpr LONG kArrowHeadMinimum = 11;  // a dimension line this long or shorter has no heads
// The length without the terminator; the buffer that uses it is one longer.
constexpr size_t kSeparatorChars = 10;

PaperState* StateOf(HWND window) {
  return reinterpret_cast<PaperState*>(GetWindowLongPtrW(window, 0));
}

void Initialise(PaperState* state, LONG style) {
  state->style = style;
  state->edgeToEdge = 0;
  state->landscape = 1;
  state->showDimensions = !(style & PAPS_NODIMENSIONS);
  state->clickable = !(style & PAPS_STATIC);
  state->separatorLines = 0;
  state->showPrintable = !(style & PAPS_NOPRINTABLE);
  state->showGrid = !(style & PAPS_NOGRID);
  state->nUpCode = 1;
  state->unitMode = 2;
  state->dimensionUnit = kDefaultDimensionUnit;
  state->referenceWidth = 2600;
  state->referenceHeight = 4250;
  state->gridColumns = state->gridRows = 0;
  state->paperWidth = kGenericPaperWidth;
  state->paperHeight = kGenericPaperHeight;
  state->printableWidth = 2436;
  state->printableHeight = 4050;
  state->leftMargin = 71;
  state->topMargin = 75;
  state->paperKind = 0;
  state->measureSystem = 1;
  // Both cursors belong to this record and are released by DestroyCursors.
  state->hoverCursor = LoadHandCursor(false);
  state->pressedCursor = LoadHandCursor(true);
}

// The generic sheet of a static control, turned for landscape.
void SetGenericSheet(PaperState* state) {
  state->referenceWidth = kStaticReferenceWidth;
  state->referenceHeight = kStaticReferenceHeight;
  LONG paper[2] = {kGenericPaperWidth, kGenericPaperHeight};
  LONG printable[2] = {2436, 4050};
  LONG margins[2] = {71, 75};
  // Landscape swaps the paper, the printable size and the margins together: 4150 by 2580, 4050 by
  // 2436, and margins of 75 and 71.
  if (state->landscape) {
    std::swap(paper[0], paper[1]);
    std::swap(printable[0], printable[1]);
    std::swap(margins[0], margins[1]);
  }
  state->paperWidth = paper[0];
  state->paperHeight = paper[1];
  state->printableWidth = printable[0];
  state->printableHeight = printable[1];
  state->leftMargin = margins[0];
  state->topMargin = margins[1];
}

bool MetricUnits(const PaperState* state) {
  // In the user's regional settings iMeasure is 0 for metric and 1 for US units; a missing entry
  // counts as metric here.
  bool systemMetric = GetProfileIntW(u"Intl", u"iMeasure", 0) == 0;
  switch (state->unitMode) {
    case 0:
      return systemMetric;
    case 1:
      return true;
    case 2:
      return false;
    case 3:
      // Mode 3 follows the measure system stored with the paper: 0 defers to the regional setting,
      // 1 is metric and other values mean inches.
      return state->measureSystem == 0 ? systemMetric : state->measureSystem == 1;
    default:
      return false;
  }
}

// The dimension unit; a unit of 0 or less (which the texts would divide by) is taken as 300.
LONG DimensionUnit(const PaperState* state) {
  return state->dimensionUnit > 0 ? static_cast<LONG>(state->dimensionUnit) : kDefaultDimensionUnit;
}

// LineTo leaves out its end point, so the pixel at x1, y1 is not drawn.
void Line(HDC dc, int x0, int y0, int x1, int y1) {
  MoveToEx(dc, x0, y0, nullptr);
  LineTo(dc, x1, y1);
}

void Polyline3(HDC dc, POINT a, POINT b, POINT c) {
  MoveToEx(dc, a.x, a.y, nullptr);
  LineTo(dc, b.x, b.y);
  LineTo(dc, c.x, c.y);
}

// Polygon fills with the brush selected by the caller, which makes the head solid.
void DrawHead(HDC dc, POINT tip, POINT left, POINT right) {
  POINT head[3] = {tip, left, right};
  Polygon(dc, head, 3);
}

// The flap opens from the left edge in portrait and from the top edge in landscape, with its tip
// two thirds across the sheet. The two lines from the opposite corners end on the flap's edges: on
// a 90 by 120 sheet the tip is at 60, 60 and the lines end at 45, 45 and 45, 75.
void DrawEnvelope(HDC dc, const RECT& p, bool landscape) {
  LONG L = p.left, T = p.top, R = p.right, B = p.bottom, W = R - L, H = B - T;
  if (!landscape) {
    Polyline3(dc, {L + 1, T + 1}, {L + 2 * W / 3, T + H / 2}, {L + 1, B});
    Line(dc, R - 1, T + 1, L + W / 2, T + 3 * H / 8);
    Line(dc, R - 1, B - 1, L + W / 2, T + 5 * H / 8);
  } else {
    Polyline3(dc, {L + 1, T + 1}, {L + W / 2, T + 2 * H / 3}, {R - 1, T});
    Line(dc, L, B - 1, L + 3 * W / 8, T + H / 2);
    Line(dc, R, B - 1, L + 5 * W / 8, T + H / 2);
  }
}

void DrawDimensions(HDC dc, const PaperLayout& layout) {
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(BLACK_BRUSH));
  const RECT& paper = layout.paper;
  const RECT& printable = layout.printable;
  // The dimension lines run 4 pixels outside the paper but span the printable area, to the right
  // for the height and above for the width.
  LONG x = paper.right + 4;
  Line(dc, x, printable.bottom, x, printable.top);
  // Each head is 4 pixels long, so on a very short line the two would run into each other.
  if (printable.bottom - printable.top > kArrowHeadMinimum) {
    DrawHead(dc, {x, printable.top}, {x - 3, printable.top + 4}, {x + 3, printable.top + 4});
    DrawHead(dc, {x, printable.bottom}, {x - 3, printable.bottom - 4},
             {x + 3, printable.bottom - 4});
  }
  LONG y = paper.top - 4;
  Line(dc, printable.left, y, printable.right, y);
  if (printable.right - printable.left > kArrowHeadMinimum) {
    DrawHead(dc, {printable.left, y}, {printable.left + 4, y - 3}, {printable.left + 4, y + 3});
    DrawHead(dc, {printable.right, y}, {printable.right - 4, y - 3}, {printable.right - 4, y + 3});
  }
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
}

HFONT ThinArial(int height, int escapement) {
  // The angle is in tenths of a degree counterclockwise, so 2700 makes text read downwards.
  // OUT_TT_ONLY_PRECIS restricts the choice to TrueType fonts, which can be rotated.
  return CreateFontW(height, 0, escapement, escapement, 100, FALSE, FALSE, FALSE, ANSI_CHARSET,
                     OUT_TT_ONLY_PRECIS, CLIP_LH_ANGLES, PROOF_QUALITY, VARIABLE_PITCH | FF_SWISS,
                     u"Arial");
}

int TextLength(const WCHAR* text) {
  int length = 0;
  while (text[length]) ++length;
  return length;
}

void DrawDimensionTexts(HDC dc, const PaperState* state, const PaperLayout& layout) {
  LONG unit = DimensionUnit(state);
  // With edge-to-edge printing the texts give the full paper size, otherwise the printable size.
  // They come from the stored units, not from the scaled pixels.
  LONG width = static_cast<LONG>(state->edgeToEdge ? state->paperWidth : state->printableWidth);
  LONG height = static_cast<LONG>(state->edgeToEdge ? state->paperHeight : state->printableHeight);
  // The layout may have turned the sheet to suit its cells; the two numbers must follow or each
  // would stand at the wrong side.
  if (layout.turned) std::swap(width, height);
  WCHAR separator[kSeparatorChars + 1] = {};
  GetProfileStringW(u"Intl", u"sDecimal", u".", separator, kSeparatorChars + 1);
  bool metric = MetricUnits(state);
  WCHAR widthText[64], heightText[64];
  FormatPaperDimension(width, unit, metric, state->edgeToEdge != 0, separator, widthText, 64);
  FormatPaperDimension(height, unit, metric, state->edgeToEdge != 0, separator, heightText, 64);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0, 0, 0));
  const RECT& paper = layout.paper;
  LONG centreX = (paper.left + paper.right) / 2, centreY = (paper.top + paper.bottom) / 2;
  if (HFONT font = ThinArial(14, 0)) {
    HGDIOBJ old = SelectObject(dc, font);
    SIZE extent{};
    GetTextExtentPoint32W(dc, widthText, TextLength(widthText), &extent);
    // The text is centred over the sheet and its bottom stays 10 pixels above it, clear of the
    // dimension line and its heads.
    TextOutW(dc, centreX - extent.cx / 2, paper.top - extent.cy - 10, widthText,
             TextLength(widthText));
    SelectObject(dc, old);
    // The font must be deselected before it is deleted.
    DeleteObject(font);
  }
  if (HFONT font = ThinArial(12, 2700)) {
    HGDIOBJ old = SelectObject(dc, font);
    SIZE extent{};
    // The extent is measured as if the text were horizontal, so below cx serves as the length down
    // the page and cy as the thickness across.
    GetTextExtentPoint32W(dc, heightText, TextLength(heightText), &extent);
    // Reading downwards, the text lies to the left of its reference point.
    TextOutW(dc, paper.right + 8 + extent.cy + 2, centreY - extent.cx / 2, heightText,
             TextLength(heightText));
    SelectObject(dc, old);
    DeleteObject(font);
  }
}

void Paint(HWND window, PaperState* state) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  if (!dc) return;
  RECT client;
  GetClientRect(window, &client);
  HDC buffer = CreateCompatibleDC(dc);
  HBITMAP bitmap = buffer ? CreateCompatibleBitmap(dc, client.right, client.bottom) : nullptr;
  // Without a buffer nothing is drawn, but EndPaint must still run to validate the area, or
  // WM_PAINT would keep coming.
  if (!bitmap) {
    if (buffer) DeleteDC(buffer);
    EndPaint(window, &paint);
    return;
  }
  HGDIOBJ oldBitmap = SelectObject(buffer, bitmap);
  // The frame covers the whole client area first, since WM_ERASEBKGND is answered without painting
  // and a new bitmap has no defined background.
  DrawPictureControlFrame(window, buffer, client, (state->style & PAPS_RAISED) != 0,
                          (state->style & PAPS_SUNKEN) != 0);
  PaperLayout layout = ComputePaperLayout(state, client.right, client.bottom);
  const RECT& paper = layout.paper;
  HGDIOBJ oldPen = SelectObject(buffer, GetStockObject(BLACK_PEN));
  HGDIOBJ oldBrush = SelectObject(buffer, GetStockObject(WHITE_BRUSH));
  Rectangle(buffer, paper.left, paper.top, paper.right, paper.bottom);
  bool dimensions = state->showDimensions != 0;
  if (state->showPrintable) {
    HPEN dotted = CreatePen(PS_DOT, 1, RGB(0, 0, 0));
    SelectObject(buffer, dotted);
    LONG top = paper.top - (dimensions ? 8 : 0), right = paper.right + (dimensions ? 8 : 0);
    for (LONG x : {layout.printable.left, layout.printable.right})
      Line(buffer, x, top, x, paper.bottom);
    for (LONG y : {layout.printable.top, layout.printable.bottom})
      Line(buffer, paper.left, y, right, y);
    // A stock pen replaces the dotted one first, because a pen still selected in a device context
    // must not be deleted.
    SelectObject(buffer, GetStockObject(BLACK_PEN));
    DeleteObject(dotted);
  }
  if (state->paperKind) DrawEnvelope(buffer, paper, state->landscape != 0);
  if (state->showGrid) {
    HPEN pen = CreatePen(state->separatorLines ? PS_SOLID : PS_DOT, 1, RGB(192, 192, 192));
    SelectObject(buffer, pen);
    // Lines are drawn between cells only: 3 columns give lines at one and two cell widths, and 0
    // or 1 column gives none.
    for (LONG k = 1; k < layout.cells.columns; ++k)
      Line(buffer, paper.left + k * layout.cells.cellWidth, paper.top,
           paper.left + k * layout.cells.cellWidth, paper.bottom);
    for (LONG k = 1; k < layout.cells.rows; ++k)
      Line(buffer, paper.left, paper.top + k * layout.cells.cellHeight, paper.right,
           paper.top + k * layout.cells.cellHeight);
    SelectObject(buffer, GetStockObject(BLACK_PEN));
    DeleteObject(pen);
  }
  // The original brush and pen return before the dimensions are drawn; DrawDimensions selects and
  // restores its own.
  SelectObject(buffer, oldBrush);
  SelectObject(buffer, oldPen);
  if (dimensions) {
    DrawDimensions(buffer, layout);
    IntersectClipRect(buffer, 0, 0, client.right, client.bottom);
    DrawDimensionTexts(buffer, state, layout);
  }
  BitBlt(dc, 0, 0, client.right, client.bottom, buffer, 0, 0, SRCCOPY);
  // The bitmap leaves the buffer before deletion, and the buffer goes before EndPaint ends the use
  // of its reference device context.
  SelectObject(buffer, oldBitmap);
  DeleteObject(bitmap);
  DeleteDC(buffer);
  EndPaint(window, &paint);
}

bool OverPaper(HWND window, const PaperState* state, POINT point) {
  RECT client;
  GetClientRect(window, &client);
  // The layout is computed afresh from the current state and client size, so no cached rectangle
  // can fall behind a resize or a new paper.
  PaperLayout layout = ComputePaperLayout(state, client.right, client.bottom);
  return PtInRect(&layout.paper, point) != FALSE;
}

POINT CursorPoint(HWND window) {
  POINT point;
  GetCursorPos(&point);
  ScreenToClient(window, &point);
  return point;
}

LRESULT SetPaperCursor(HWND window, const PaperState* state, bool pressed) {
  if (state->clickable && OverPaper(window, state, CursorPoint(window))) {
    // A return of 1 tells WM_SETCURSOR that the cursor is settled; off the sheet, or on a static
    // control, the class cursor is set and the answer is 0.
    SetCursor(pressed ? state->pressedCursor : state->hoverCursor);
    return 1;
  }
  SetCursor(reinterpret_cast<HCURSOR>(GetClassLongPtrW(window, GCLP_HCURSOR)));
  return 0;
}

void ButtonDown(HWND window, PaperState* state, LPARAM lParam) {
  // The pressed flag is set before the capture and focus calls, which can run other handlers
  // before they return.
  state->flags |= kPaperPressed;
  SetCapture(window);
  if (!(state->style & PAPS_NOFOCUS) && GetFocus() != window) SetFocus(window);
  // SetFocus sends messages synchronously and a handler may destroy this window, so the state is
  // read again before further use.
  if (!(state = StateOf(window))) return;
  if (state->pressedCursor) SetCursor(state->pressedCursor);
  POINT point = {static_cast<LONG>(LOWORD(lParam)), static_cast<LONG>(HIWORD(lParam))};
  if (!OverPaper(window, state, point)) return;
  // GetKeyState is negative while the key is down. The request goes out on the press, not on the
  // release, and is the last step because the parent may change or destroy the control in answer.
  WORD code = GetKeyState(VK_CONTROL) < 0 ? PAPN_NEXTORIENTATION : PAPN_NEXTSIZE;
  SendMessageW(GetParent(window), WM_COMMAND,
               MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(window)), code),
               reinterpret_cast<LPARAM>(window));
}

LRESULT SetSize(HWND window, PaperState* state, const PaperSizeDesc* desc) {
  (void)window;
  // A null description answers 1.
  if (!desc) return 1;
  // A static control keeps its generic sheet: the call succeeds with 0 but stores nothing.
  if (!state->clickable) return 0;
  // Storing the size does not repaint; the new sheet appears with the next repaint, such as the
  // one PAPM_SETLAYOUT asks for when its wParam is non-zero.
  state->paperWidth = desc->paperWidth;
  state->paperHeight = desc->paperHeight;
  state->printableWidth = desc->printableWidth;
  state->printableHeight = desc->printableHeight;
  state->leftMargin = desc->leftMargin;
  state->topMargin = desc->topMargin;
  state->paperKind = desc->paperKind;
  state->measureSystem = desc->measureSystem;
  return 0;
}

LRESULT ApplyLayout(HWND window, PaperState* state, WPARAM repaint, const PaperLayoutDesc* desc) {
  if (!desc) return 1;
  state->edgeToEdge = desc->edgeToEdge;
  state->landscape = desc->landscape;
  state->separatorLines = desc->separatorLines;
  state->nUpCode = desc->nUpCode;
  state->unitMode = desc->unitMode;
  state->dimensionUnit = desc->dimensionUnit;
  state->gridColumns = desc->gridColumns;
  state->gridRows = desc->gridRows;
  // A clickable control is scaled against the reference size from the caller. A static one
  // rebuilds its generic sheet instead, after the new landscape value is stored because the sheet
  // is turned by it.
  if (state->clickable) {
    state->referenceWidth = desc->referenceWidth;
    state->referenceHeight = desc->referenceHeight;
  } else {
    SetGenericSheet(state);
  }
  if (repaint) InvalidateRect(window, nullptr, FALSE);
  return 0;
}

void DestroyCursors(PaperState* state) {
  if (state->hoverCursor) DestroyCursor(state->hoverCursor);
  if (state->pressedCursor) DestroyCursor(state->pressedCursor);
  // Both WM_DESTROY and WM_NCDESTROY call this; the nulled handles keep the second call from
  // destroying a cursor twice.
  state->hoverCursor = state->pressedCursor = nullptr;
}

}  // namespace

bool ComputePaperCells(LONG_PTR code, LONG customColumns, LONG customRows, bool landscape,
                       LONG* width, LONG* height, PaperCells* cells) {
  // Each entry is columns then rows, with 0 for a direction that is not divided: code 1 is two
  // rows and code 3 is two columns by three rows. Code 0 and codes outside the table leave the
  // sheet whole.
  static constexpr LONG kGrids[7][2] = {{0, 0}, {0, 2}, {2, 2}, {2, 3}, {2, 4}, {3, 3}, {4, 4}};
  LONG columns = 0, rows = 0;
  if (code == -1) {
    columns = customColumns;
    rows = customRows;
  } else if (code >= 1 && code <= 6) {
    columns = kGrids[code][0];
    rows = kGrids[code][1];
  }
  bool turned = false;
  // First the sheet is turned if the grid has more cells along the wrong direction for the
  // orientation.
  if (landscape ? rows > columns : columns > rows) {
    std::swap(*width, *height);
    turned = true;
  }
  // A count of 0 must not be divided by; the cell then takes the full side.
  LONG cellWidth = columns ? *width / columns : *width;
  LONG cellHeight = rows ? *height / rows : *height;
  // Then the cells themselves must match the orientation. A portrait 2550 by 3300 sheet with code
  // 1 has cells of 2550 by 1650, so everything is swapped: 3300 by 2550 with two columns of 1650
  // by 2550, and the sheet counts as turned.
  if (landscape ? cellHeight > cellWidth : cellWidth > cellHeight) {
    std::swap(columns, rows);
    std::swap(*width, *height);
    std::swap(cellWidth, cellHeight);
    // A second turn undoes the first, so the flag is toggled rather than set.
    turned = !turned;
  }
  *cells = PaperCells{columns, rows, cellWidth, cellHeight};
  return turned;
}

PaperLayout ComputePaperLayout(const PaperState* state, LONG clientWidth, LONG clientHeight) {
  PaperLayout layout{};
  // The 1200 extra units leave room around the largest sheet. Reference and client sizes are both
  // divided by 16, which keeps their ratio.
  LONG rw = static_cast<LONG>(state->referenceWidth + 1200) >> 4;
  LONG rh = static_cast<LONG>(state->referenceHeight + 1200) >> 4;
  LONG aw = clientWidth >> 4, ah = clientHeight >> 4;
  LONG width = static_cast<LONG>(state->paperWidth), height = static_cast<LONG>(state->paperHeight);
  // With the grid hidden the cells stay zero and the sheet is not turned.
  if (state->showGrid)
    layout.turned = ComputePaperCells(state->nUpCode, static_cast<LONG>(state->gridColumns),
                                      static_cast<LONG>(state->gridRows), state->landscape != 0,
                                      &width, &height, &layout.cells);
  // The side that limits the drawing sets the scale. A 200 by 200 client and a 2600 by 4250
  // reference give rw 237 and rh 340; 200 times 340 over 237 is 287, more than 200, so the height
  // decides.
  bool byHeight = rw && MulDiv(clientWidth, rh, rw) > clientHeight;
  auto scale = [&](LONG length) {
    // In that example ah is 12, so a length of 4150 becomes 146 pixels and 2580 becomes 91. One
    // factor serves both axes, which keeps the proportions; a zero rw gives 0 rather than a
    // division by zero.
    return byHeight ? MulDiv(ah, length, rh) : rw ? MulDiv(aw, length, rw) : 0;
  };
  width = scale(width);
  height = scale(height);
  layout.cells.cellWidth = scale(layout.cells.cellWidth);
  layout.cells.cellHeight = scale(layout.cells.cellHeight);
  bool dimensions = state->showDimensions != 0;
  RECT& paper = layout.paper;
  // With dimensions shown the sheet moves 10 pixels left and 8 down, making room for the texts at
  // its right and top.
  paper.left = (clientWidth - width) / 2 - (dimensions ? 10 : 0);
  paper.top = (clientHeight - height) / 2 + (dimensions ? 8 : 0);
  paper.right = paper.left + width;
  paper.bottom = paper.top + height;
  // The printable area is schematic: its inset is a tenth of the drawn side and at least 4 pixels,
  // not the stored margins. A width of 91 gives 9; edge-to-edge printing gives 1.
  LONG insetX = state->edgeToEdge ? 1 : std::max<LONG>(4, width / 10);
  LONG insetY = state->edgeToEdge ? 1 : std::max<LONG>(4, height / 10);
  layout.printable = RECT{paper.left + insetX, paper.top + insetY, paper.right - insetX - 1,
                          paper.bottom - insetY - 1};
  return layout;
}

void FormatPaperDimension(LONG length, LONG unit, bool metric, bool edgeToEdge, LPCWSTR separator,
                          WCHAR* out, size_t chars) {
  // The unit is a divisor below, so this public function guards it even though DimensionUnit
  // already does.
  if (unit <= 0) unit = kDefaultDimensionUnit;
  WCHAR number[48];
  if (metric) {
    // An inch is 25.4 millimetres, so the length is multiplied by 254 and divided by ten units, in
    // 64 bits to avoid overflow. A length of 2580 at 300 gives 655320, hence 218 millimetres and a
    // remainder of 1320.
    LONGLONG scaled = LONGLONG(length) * 254;
    LONG millimetres = static_cast<LONG>(scaled / (10LL * unit));
    // The remainder over the unit gives the tenths: 1320 over 300 is 4, so the text is 218.4 mm
    // with a point as separator. Further digits are cut off, not rounded.
    LONG tenths = static_cast<LONG>((scaled % (10LL * unit)) / unit);
    if (edgeToEdge) {
      if (tenths >= 5) ++millimetres;
      tenths = 0;
    }
    if (tenths == 0)
      wsprintfW(number, u"%d", millimetres);
    else
      wsprintfW(number, u"%d%s%d", millimetres, separator, tenths);
  } else {
    LONG inches = length / unit, rest = length % unit;
    // Long division yields the two decimals: 2436 at 300 is 8 inches with 36 left, then 360 over
    // 300 gives 1 and the remaining 60 gives 2, written as 8.12.
    LONG tenths = rest * 10 / unit, hundredths = (rest * 10 % unit) * 10 / unit;
    if (tenths == 0 && hundredths == 0)
      wsprintfW(number, u"%d", inches);
    else if (hundredths == 0)
      wsprintfW(number, u"%d%s%d", inches, separator, tenths);
    else
      wsprintfW(number, u"%d%s%d%d", inches, separator, tenths, hundredths);
  }
  const WCHAR* suffix = metric ? u" mm" : u"\"";
  size_t at = 0;
  for (const WCHAR* part : {static_cast<const WCHAR*>(number), suffix})
    for (; *part && at + 1 < chars; ++part) out[at++] = *part;
  if (chars) out[at] = 0;
}

void DrawPictureControlFrame(HWND window, HDC dc, const RECT& client, bool raised, bool sunken) {
  // On a themed page the background is the whole frame, and the edge styles are ignored.
  if (IsPageThemed(window)) {
    DrawPageThemeBackground(window, dc, &client);
    return;
  }
  FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
  if (!raised && !sunken) return;
  COLORREF highlight = GetSysColor(COLOR_BTNHIGHLIGHT), shadow = GetSysColor(COLOR_BTNSHADOW);
  // Raised and sunken differ in which colour lies at the top left. Testing raised alone makes it
  // win when both are asked for.
  HPEN first = CreatePen(PS_SOLID, 1, raised ? highlight : shadow);
  HPEN second = CreatePen(PS_SOLID, 1, raised ? shadow : highlight);
  HGDIOBJ old = SelectObject(dc, first);
  // The first pen draws the left and top edges, the second the right and bottom ones, all inside
  // the client area.
  MoveToEx(dc, client.left, client.bottom - 1, nullptr);
  LineTo(dc, client.left, client.top);
  LineTo(dc, client.right, client.top);
  SelectObject(dc, second);
  MoveToEx(dc, client.right - 1, client.top + 1, nullptr);
  LineTo(dc, client.right - 1, client.bottom - 1);
  LineTo(dc, client.left, client.bottom - 1);
  // The original pen goes back first, because neither created pen may be deleted while selected.
  SelectObject(dc, old);
  DeleteObject(first);
  DeleteObject(second);
}

bool PaperFlagMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LONG_PTR* flags,
                      LRESULT* answer) {
  LONG_PTR flag = message == WM_ENABLE       ? kPaperDisabled
                  : message == WM_SETREDRAW  ? kPaperNoRedraw
                  : message == WM_SHOWWINDOW ? kPaperHidden
                                             : 0;
  // Other messages return with *answer unset, so the caller may read it only after true.
  if (!flag) return false;
  *flags = wParam ? (*flags & ~flag) : (*flags | flag);
  // Showing and hiding still need the default handling, whose result becomes the answer. The other
  // two messages are answered with 0 after an invalidation. All three clear their flag when wParam
  // is non-zero and set it when it is zero.
  if (message == WM_SHOWWINDOW) {
    *answer = DefWindowProcW(window, message, wParam, lParam);
  } else {
    InvalidateRect(window, nullptr, FALSE);
    *answer = 0;
  }
  return true;
}

LRESULT CALLBACK PaperWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  PaperState* state = StateOf(window);
  if (message == WM_NCCREATE) {
    void* made = AllocControlState(sizeof(PaperState));
    // FALSE from WM_NCCREATE makes the window's creation fail, so no control exists without its
    // record.
    if (!made) return FALSE;
    SetWindowLongPtrW(window, 0, reinterpret_cast<LONG_PTR>(made));
    return DefWindowProcW(window, message, wParam, lParam);
  }
  // Messages that arrive before the record exists or after it is freed get the default handling.
  if (!state) return DefWindowProcW(window, message, wParam, lParam);
  if (LRESULT answer; PaperFlagMessage(window, message, wParam, lParam, &state->flags, &answer))
    return answer;
  switch (message) {
    case WM_CREATE:
      Initialise(state, GetWindowLongW(window, GWL_STYLE));
      return 0;
    case PAPM_SETSIZE:
      return SetSize(window, state, reinterpret_cast<const PaperSizeDesc*>(lParam));
    case PAPM_SETLAYOUT:
      return ApplyLayout(window, state, wParam, reinterpret_cast<const PaperLayoutDesc*>(lParam));
    case WM_DESTROY:
      // Only the cursors go here; the record stays, since more messages follow before WM_NCDESTROY
      // frees it.
      DestroyCursors(state);
      return 0;
    case WM_NCDESTROY:
      DestroyCursors(state);
      LocalFree(state);
      SetWindowLongPtrW(window, 0, 0);
      return DefWindowProcW(window, message, wParam, lParam);
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      Paint(window, state);
      return 0;
    case WM_CANCELMODE:
      // When the system cancels a mouse operation, such as for a modal dialog, capture and pressed
      // flag are given up together so that later moves do not act as if the button were held.
      if (GetCapture() == window) ReleaseCapture();
      state->flags &= ~kPaperPressed;
      return 0;
    case WM_SETCURSOR:
      // Messages for another window or for a non-client part keep the default cursor handling.
      if (reinterpret_cast<HWND>(wParam) != window || LOWORD(lParam) != HTCLIENT)
        return DefWindowProcW(window, message, wParam, lParam);
      return SetPaperCursor(window, state, false);
    case WM_LBUTTONDOWN:
      if (state->clickable) ButtonDown(window, state, lParam);
      return 0;
    case WM_MOUSEMOVE:
      // While the mouse is captured the system sends no WM_SETCURSOR, so the pressed cursor has to
      // be updated from the moves.
      if (state->clickable && (state->flags & kPaperPressed)) SetPaperCursor(window, state, true);
      return 0;
    case WM_LBUTTONUP:
      if (!state->clickable) return 0;
      if (GetCapture() == window) ReleaseCapture();
      // Releasing the capture sends a message, so the record is read again before use.
      if ((state = StateOf(window)) == nullptr) return 0;
      SetPaperCursor(window, state, false);
      state->flags &= ~kPaperPressed;
      return 0;
    default:
      // Unknown numbers above the two private messages, up to 0x7FFF, are refused with 1, as a
      // null description is.
      if (message > PAPM_SETLAYOUT && message <= 0x7FFF) return 1;
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

LONG_PTR RegisterPaperClass(HMODULE module, LPCWSTR classPrefix) {
  return RegisterCoreWindowClass(module, classPrefix, kPaperSuffix, &PaperWndProc);
}

LONG_PTR UnregisterPaperClass(HMODULE module, LPCWSTR classPrefix) {
  // The suffix must be the one used at registration, since prefix and suffix together identify the
  // class.
  return UnregisterCoreWindowClass(module, classPrefix, kPaperSuffix);
}
