// Cell mapping, borders and page marks: each cell's isotropic mapping with the booklet's gutter
// and creep, the 180-degree mirroring and the cell's clip region; the grid metrics and border
// insets the placement uses; the border lines and corner marks; and the page-mark escape and the
// two cell notifications that tell the driver about every side and cell.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "player/player-private.h"

namespace player {

namespace {

// The family is the high byte of the style word and is compared as a whole, so a border has one
// family at a time, while the two low style bits are tested separately. A low byte of 3 sets both
// bits, so one-unit lines also ask for the side's grid and the cell's frame.
constexpr WORD kFamilyLines = 0x01, kFamilyShadow = 0x02, kFamilyInnerLines = 0x04;
constexpr WORD kFamilyCropMarks = 0x10, kFamilyCrosses = 0x20;
constexpr WORD kStyleSideGrid = 0x01, kStyleCellFrame = 0x02;
constexpr BYTE kOneUnitLines = 3;

const FinishingSettings& Settings(const PlayerContext* context) { return context->finishing; }

// Reads a border setting by its byte offset from the start of the finishing settings. The copy
// through memcpy keeps the read valid whatever the alignment or declared type at that offset; the
// offset plus the size of T must stay inside the structure.
template <class T>
T BorderField(const PlayerContext* context, size_t offset) {
  T value{};
  memcpy(&value, reinterpret_cast<const BYTE*>(&context->finishing) + offset, sizeof value);
  return value;
}

WORD BorderStyle(const PlayerContext* context) { return BorderField<WORD>(context, 4); }
WORD BorderFamily(const PlayerContext* context) { return BorderStyle(context) >> 8; }
bool OneUnitLines(const PlayerContext* context) {
  return (BorderStyle(context) & 0xFF) == kOneUnitLines;
}
SHORT LineStyle(const PlayerContext* context) { return BorderField<SHORT>(context, 12); }
SHORT LineWidth(const PlayerContext* context) { return BorderField<SHORT>(context, 14); }
SHORT MarkLength(const PlayerContext* context) { return BorderField<SHORT>(context, 16); }
SHORT MarkDistance(const PlayerContext* context) { return BorderField<SHORT>(context, 18); }
// The edges run left, top, right, bottom, as in the insets, so edge 2 is read at offset 24. Any
// other edge number would read past the four spacings.
SHORT Spacing(const PlayerContext* context, int edge) {
  return BorderField<SHORT>(context, 20 + 2 * size_t(edge));
}

// A line style of 1 stands for no border at all. Cover sides go without, and a value of 22 at
// offset 6 keeps borders off the back sides.
bool BordersDrawn(const PlayerContext* context, const SheetSide* side) {
  if (!(Settings(context).wFlags & kFinishingBorder) || LineStyle(context) == 1) return false;
  if (side->marks & kSideMarkCover) return false;
  return !(BorderField<SHORT>(context, 6) == 22 && (side->flags & kSideBack));
}

// The caller owns the pen and has to select another one before deleting it. A style outside the
// table falls back to a solid line.
HPEN CreateBorderPen(const PlayerContext* context, LONG width) {
  static constexpr DWORD kStyles[] = {PS_SOLID, PS_SOLID,   PS_SOLID,     PS_DASH,
                                      PS_DOT,   PS_DASHDOT, PS_DASHDOTDOT};
  SHORT style = LineStyle(context);
  DWORD penStyle = style >= 0 && size_t(style) < std::size(kStyles) ? kStyles[style] : PS_SOLID;
  LOGBRUSH brush{BS_SOLID, BorderField<COLORREF>(context, 8), 0};
  // GDI accepts a cosmetic pen with a width of 1 only, so thin patterned lines take this branch
  // and the others become geometric. Flat end caps make a geometric line stop exactly at its end
  // points, which is why DrawGridLines lengthens its lines itself.
  if (width <= 1 && penStyle != PS_SOLID)
    return ExtCreatePen(PS_COSMETIC | penStyle, 1, &brush, 0, nullptr);
  return ExtCreatePen(PS_GEOMETRIC | penStyle | PS_ENDCAP_FLAT, DWORD(std::max<LONG>(1, width)),
                      &brush, 0, nullptr);
}

void Line(HDC dc, LONG x1, LONG y1, LONG x2, LONG y2) {
  MoveToEx(dc, x1, y1, nullptr);
  LineTo(dc, x2, y2);
}

void SendRecord(PlayerContext* context, PageMarkRecord* record) {
  if (context->cellFlags & kPlayPageMarkRefused) return;
  record->cbSize = kPageMarkRecordSize;
  record->wKind = kPageMarkRecordKind;
  record->dwAnswer = 0;
  // The answer buffer starts as a copy with dwAnswer at 0, so a driver that writes nothing back
  // counts as having refused.
  PageMarkRecord answer = *record;
  ExtEscape(context->printerDC, JFESC_PAGEMARK, sizeof *record, reinterpret_cast<LPCSTR>(record),
            sizeof answer, reinterpret_cast<LPSTR>(&answer));
  // An answering module that leaves the answer at 0 wants no more page marks in this job.
  if (answer.dwAnswer == 0) context->cellFlags |= kPlayPageMarkRefused;
}

// Draws the grid shared by all cells of the side. Mark families draw nothing here, since their
// marks belong to single cells, and one-unit lines leave the shadow to DrawCellBorders.
void DrawSideBorders(PlayerContext* context, const SheetSide* side) {
  if (!BordersDrawn(context, side) || (side->flags & kSideBlank)) return;
  if (!(BorderStyle(context) & kStyleSideGrid)) return;
  WORD family = BorderFamily(context);
  if (family == kFamilyLines || family == kFamilyInnerLines)
    DrawGridLines(context, side, side->grid, false, false);
  else if (family == kFamilyShadow)
    DrawGridLines(context, side, side->grid, !OneUnitLines(context), false);
}

void DrawCellBorders(PlayerContext* context, const SheetSide* side, const LogicalPage* cell) {
  if (!BordersDrawn(context, side) || !(BorderStyle(context) & kStyleCellFrame)) return;
  WORD family = BorderFamily(context);
  if (family == kFamilyLines)
    DrawGridLines(context, side, cell->grid, false, true);
  else if (family == kFamilyShadow)
    DrawGridLines(context, side, cell->grid, true, true);
  else if (family == kFamilyCropMarks || family == kFamilyCrosses)
    DrawCornerMarks(context, side, cell->grid);
}

}  // namespace

// Turns a border length of the settings into device units by the horizontal resolution, for
// vertical lengths too; with wSizeUnits at 0 the length already is in device units. A length of 10
// at 100 units per inch and 600 dpi gives 60, and a borderScale of 500 makes that 30 if borders
// scale.
LONG ScaleBorderLength(const PlayerContext* context, const SheetSide* side, LONG length) {
  const FinishingSettings& finishing = Settings(context);
  LONG result = length;
  if (finishing.wSizeUnits)
    result = MulDiv(length, side->metrics.resolution.cx, finishing.wSizeUnits);
  if (finishing.wFlags & kFinishingBorderScales) result = MulDiv(result, side->borderScale, 1000);
  // Even a given length of 0 comes back as 1, so callers cannot use 0 to switch a border part off.
  return result == 0 ? 1 : result;
}

// Finds, in thousandths, how far a page of the side's printable size shrinks to fit one cell. For
// 4800 by 6800 in two rows the cell is 4800 by 3400; it is turned to 3400 by 4800, the page fits
// at 3388 by 4800, and the result is 71 percent, stored as 710.
void ComputeBorderScale(PlayerContext* context, SheetSide* side, LONG width, LONG height, int rows,
                        int columns, bool keepUnturned) {
  // Set before the early returns, because ScaleBorderLength may multiply by it even when nothing
  // is fitted.
  side->borderScale = 1000;
  if (!(Settings(context).wFlags & kFinishingFitted) || width <= 0 || height <= 0) return;
  LONG cw = width / std::max(1, columns), ch = height / std::max(1, rows);
  LONG pw = side->metrics.printable.cx, ph = side->metrics.printable.cy;
  if (!keepUnturned && ((cw > ch) != (pw > ph))) std::swap(cw, ch);
  LONG sw = pw, sh = ph;
  FitInside(cw, ch, &sw, &sh, true);
  if (pw <= 0 || ph <= 0) return;
  side->borderScale = 10 * MulDiv(100, sw, pw);
}

// Fills the side's grid and its insets (left, top, right, bottom) and returns in totals the width
// and height that borders take away from the cells together. It must run before AlignOffset, which
// reads the insets, and before any cell is sized from the totals.
void ComputeGrid(PlayerContext* context, SheetSide* side, LONG width, LONG height, int rows,
                 int columns, bool keepUnturned, POINT* totals) {
  rows = std::max(1, rows);
  columns = std::max(1, columns);
  side->grid = {WORD(rows), WORD(columns), 0, 0, width / columns, height / rows};
  std::fill(std::begin(side->insets), std::end(side->insets), 0);
  *totals = {0, 0};
  // Has to come before the insets are worked out: ScaleBorderLength reads the borderScale that
  // this call sets.
  ComputeBorderScale(context, side, width, height, rows, columns, keepUnturned);
  const FinishingSettings& finishing = Settings(context);
  bool custom = finishing.wFlags & kFinishingCellSpacing;
  if (!(finishing.wFlags & kFinishingBorder) && !custom) return;
  bool increase = finishing.wFlags & kFinishingFitted;
  WORD family = BorderFamily(context);
  LONG line = LineWidth(context);
  LONG* insets = side->insets;
  if (custom) {
    for (int edge = 0; edge < 4; ++edge)
      insets[edge] = ScaleBorderLength(context, side, Spacing(context, edge));
  } else if (family == kFamilyLines) {
    std::fill(insets, insets + 4, line);
  } else if (family == kFamilyShadow) {
    insets[0] = insets[1] = line;
    // The shadow lies to the right of and below the cell, so these two edges need room for the
    // line and for the shadow's thickness, which is the mark length.
    insets[2] = insets[3] = line + ScaleBorderLength(context, side, MarkLength(context));
  } else if (family == kFamilyCropMarks) {
    // Crop marks begin at the distance from the corner and run on for their length, so the sum is
    // how far they reach outwards.
    LONG inset = ScaleBorderLength(context, side, MarkDistance(context)) +
                 ScaleBorderLength(context, side, MarkLength(context));
    std::fill(insets, insets + 4, inset);
  } else if (family == kFamilyCrosses) {
    std::fill(insets, insets + 4, ScaleBorderLength(context, side, MarkLength(context)));
  }
  // Without fitting, the cells keep their size and the totals stay 0; AlignOffset then lets the
  // insets lie outside the cell.
  if (!increase) return;
  if (!custom && OneUnitLines(context))
    for (int edge = 0; edge < 4; ++edge) ++insets[edge];
  if (custom) {
    *totals = {(Spacing(context, 0) + Spacing(context, 2)) * columns,
               (Spacing(context, 1) + Spacing(context, 3)) * rows};
  } else if (family == kFamilyLines) {
    *totals = {(columns + 1) * line, (rows + 1) * line};
  } else if (family == kFamilyShadow) {
    *totals = {columns * (line + MarkLength(context)), rows * (line + MarkLength(context))};
  }
  // Two columns have three vertical lines, so one-unit lines add 3 to the width taken; with a line
  // width of 4 in the lines family the total becomes 12 + 3 = 15.
  if (!custom && OneUnitLines(context)) {
    totals->x += columns + 1;
    totals->y += rows + 1;
  }
  // Leaves room for the closing line at the right and bottom. With a width of 4800, two columns
  // and an inset of 4, the step is 2398; a 4-unit line then has its last centre at 2 + 4796 = 4798
  // and ends at 4800.
  if (BorderStyle(context) & kStyleSideGrid)
    side->grid.width = (width - insets[2]) / columns,
    side->grid.height = (height - insets[3]) / rows;
}

// Draws columns + 1 vertical and rows + 1 horizontal lines at the given grid, in the mapping that
// is in force on the printer DC. The side's grid keeps its outer lines inside the area, while cell
// mode lays them around the cell so that they do not cover its content.
void DrawGridLines(PlayerContext* context, const SheetSide* side, const BorderGrid& grid,
                   bool shadow, bool cellMode) {
  HDC dc = context->printerDC;
  int saved = SaveDC(dc);
  LONG w = OneUnitLines(context) ? 1 : ScaleBorderLength(context, side, LineWidth(context));
  HPEN pen = CreateBorderPen(context, w);
  HGDIOBJ old = SelectObject(dc, pen);
  SetROP2(dc, R2_COPYPEN);
  LONG d = w / 2;
  // In cell mode the step includes one line width. A cell at 100 with a width of 500 and 4-unit
  // lines gets line centres at 98 and 602, covering 96 to 100 and 600 to 604, so both lines touch
  // the cell from outside.
  LONG stepX = cellMode ? grid.width + w : grid.width;
  LONG stepY = cellMode ? grid.height + w : grid.height;
  LONG startX = cellMode ? grid.x - d : grid.x + d;
  LONG startY = cellMode ? grid.y - d : grid.y + d;
  bool innerOnly = BorderFamily(context) == kFamilyInnerLines;
  LONG right = startX + grid.columns * stepX, bottom = startY + grid.rows * stepY;
  for (int i = 0; i <= grid.columns; ++i) {
    if (innerOnly && (i == 0 || i == grid.columns)) continue;
    LONG x = startX + i * stepX;
    // The extra half width at both ends fills the corners, which flat end caps would otherwise
    // leave notched.
    Line(dc, x, startY - d, x, bottom + d);
  }
  for (int i = 0; i <= grid.rows; ++i) {
    if (innerOnly && (i == 0 || i == grid.rows)) continue;
    LONG y = startY + i * stepY;
    Line(dc, startX - d, y, right + d, y);
  }
  if (shadow) {
    LONG s = ScaleBorderLength(context, side, MarkLength(context));
    LONG r = ScaleBorderLength(context, side, MarkDistance(context));
    HPEN shadowPen = CreateBorderPen(context, s);
    // The shadow pen is selected before the line pen is deleted, since GDI does not delete a pen
    // that is still selected. From here on `pen` names the shadow pen, so the common clean-up
    // below deletes the right one.
    SelectObject(dc, shadowPen);
    DeleteObject(pen);
    pen = shadowPen;
    // On half-turned output the shadow goes to the left and top, which become right and bottom
    // when the page is read upright.
    if (context->cellFlags & kPlayTurn180) {
      LONG x = startX - s / 2 - w, y = startY - s / 2 - w;
      Line(dc, x, bottom - r, x, startY);
      Line(dc, right - r, y, startX, y);
    } else {
      LONG x = right + s / 2 + w, y = bottom + s / 2 + w;
      Line(dc, x, startY + r, x, bottom + s);
      Line(dc, startX + r, y, right + s, y);
    }
  }
  SelectObject(dc, old);
  DeleteObject(pen);
  RestoreDC(dc, saved);
}

// Crop marks are two strokes per corner that start at the distance and run away from the cell;
// crosses are centred on the corner and reach the mark length in all four directions.
void DrawCornerMarks(PlayerContext* context, const SheetSide* side, const BorderGrid& grid) {
  HDC dc = context->printerDC;
  int saved = SaveDC(dc);
  LONG w = OneUnitLines(context) ? 1 : ScaleBorderLength(context, side, LineWidth(context));
  HPEN pen = CreateBorderPen(context, w);
  HGDIOBJ old = SelectObject(dc, pen);
  SetROP2(dc, R2_COPYPEN);
  LONG length = ScaleBorderLength(context, side, MarkLength(context));
  LONG distance = ScaleBorderLength(context, side, MarkDistance(context));
  LONG left = grid.x - w, top = grid.y - w;
  LONG right = grid.x + grid.width + w, bottom = grid.y + grid.height + w;
  const POINT corners[4] = {{left, top}, {right, top}, {left, bottom}, {right, bottom}};
  for (const POINT& corner : corners) {
    // The signs point away from the cell. With a left edge of 100, a distance of 10 and a length
    // of 30, the horizontal crop mark runs from 90 to 60.
    LONG sx = corner.x == left ? -1 : 1, sy = corner.y == top ? -1 : 1;
    if (BorderFamily(context) == kFamilyCropMarks) {
      Line(dc, corner.x + sx * distance, corner.y, corner.x + sx * (distance + length), corner.y);
      Line(dc, corner.x, corner.y + sy * distance, corner.x, corner.y + sy * (distance + length));
    } else {
      Line(dc, corner.x - length, corner.y, corner.x + length, corner.y);
      Line(dc, corner.x, corner.y - length, corner.x, corner.y + length);
    }
  }
  SelectObject(dc, old);
  DeleteObject(pen);
  RestoreDC(dc, saved);
}

// Brings the DC back to one logical unit per device unit over the side's printable area and drops
// the last cell's clip region. Cell coordinates no longer apply after this call.
void ResetSideMapping(PlayerContext* context, const SheetSide* side) {
  HDC dc = context->printerDC;
  SetMapMode(dc, MM_ISOTROPIC);
  // In isotropic mode GDI adjusts the viewport to the window's proportions, so the window extents
  // have to be set before the viewport extents.
  SetWindowOrgEx(dc, 0, 0, nullptr);
  SetWindowExtEx(dc, side->metrics.printable.cx, side->metrics.printable.cy, nullptr);
  SetViewportOrgEx(dc, 0, 0, nullptr);
  SetViewportExtEx(dc, side->metrics.printable.cx, side->metrics.printable.cy, nullptr);
  if (context->cellClip) {
    SelectClipRgn(dc, nullptr);
    DeleteObject(context->cellClip);
    context->cellClip = nullptr;
  }
  context->graphicsMode = 0;
}

// Moves the two pages of a booklet side apart, away from the fold, by half the gutter plus the
// creep. With A = 20, B = 2, C set and three sheets outside, the shift is 10 + 6 = 16 units, which
// at 100 units per inch and 600 dpi is 96; the side's first cell gets -96 and the other one +96.
POINT GutterShift(const PlayerContext* context, const SheetSide* side, const LogicalPage* cell) {
  const FinishingSettings& finishing = Settings(context);
  if (finishing.fBooklet != 1 || (side->flags & kSideInstruction) || (side->marks & kSideMarkCover))
    return {0, 0};
  LONG c = finishing.wBookletA / 2;
  // The creep grows with the sheets of the signature outside this one, as the booklet order
  // planned them: every copy of a sheet shifts alike.
  if (finishing.wBookletC) c += finishing.wBookletB * cell->sheetsOutside;
  if (!side->cells.empty() && side->cells.front() == cell) c = -c;
  if (finishing.wSizeUnits) c = MulDiv(c, side->metrics.resolution.cx, finishing.wSizeUnits);
  return side->orientation == DMORIENT_LANDSCAPE ? POINT{c, 0} : POINT{0, c};
}

// Sets the mapping and clip for a cell placed by PlaceCells and then reports both to the driver.
// It takes the side from context->currentSide, which must be the one that holds this cell.
void StartCellMapping(PlayerContext* context, const LogicalPage* cell) {
  HDC dc = context->printerDC;
  POINT shift = GutterShift(context, context->currentSide, cell);
  SetMapMode(dc, MM_ISOTROPIC);
  POINT windowOrigin = cell->windowOrigin;
  SIZE windowExtent = cell->windowExtent;
  // Starting at the far corner with negative extents turns the picture by 180 degrees without
  // touching the viewport: for a window of 1000 by 1400, the point (0, 0) lands on the viewport's
  // far corner and (1000, 1400) on its origin.
  if (cell->cellFlags & kCellTurn180) {
    windowOrigin.x += windowExtent.cx;
    windowOrigin.y += windowExtent.cy;
    windowExtent.cx = -windowExtent.cx;
    windowExtent.cy = -windowExtent.cy;
  }
  SetWindowOrgEx(dc, windowOrigin.x, windowOrigin.y, nullptr);
  SetWindowExtEx(dc, windowExtent.cx, windowExtent.cy, nullptr);
  SetViewportOrgEx(dc, shift.x + cell->viewportOrigin.x, shift.y + cell->viewportOrigin.y, nullptr);
  SetViewportExtEx(dc, cell->viewportExtent.cx, cell->viewportExtent.cy, nullptr);
  // Clip regions are in device units and ignore the mapping, so the gutter shift has to be added
  // here as well.
  RECT clip{shift.x + cell->clipOrigin.x, shift.y + cell->clipOrigin.y,
            shift.x + cell->clipOrigin.x + cell->clipExtent.cx,
            shift.y + cell->clipOrigin.y + cell->clipExtent.cy};
  HRGN region = CreateRectRgn(clip.left, clip.top, clip.right, clip.bottom);
  // SelectClipRgn works with a copy, so the context keeps its own handle and frees it when the
  // next cell or ResetSideMapping replaces it.
  if (context->cellClip) DeleteObject(context->cellClip);
  context->cellClip = region;
  SelectClipRgn(dc, region);
  // Must follow the mapping calls, because the matrix is built from the extents read back from the
  // DC.
  SendCellTransform(context, cell, shift);
  SendCellClip(context, &clip);
}

// Sends the cell's matrix to the driver, or an empty escape when `cell` is null. A result of 0 is
// remembered as -1 and stops later calls; any other result is stored as 1.
void SendCellTransform(PlayerContext* context, const LogicalPage* cell, POINT shift) {
  if (context->cellTransformAnswer == -1) return;
  int result;
  if (cell) {
    SIZE viewport{}, window{};
    GetViewportExtEx(context->printerDC, &viewport);
    GetWindowExtEx(context->printerDC, &window);
    // The scale from the extents' sizes: a half-turned cell's window extents are already
    // negative in GDI, and its turn gives the matrix its sign once, below.
    LONGLONG m11 = window.cx ? (LONGLONG(viewport.cx) << 32) / std::abs(window.cx) : 0;
    // The factors are fixed-point numbers with 32 fraction bits: a viewport of 500 over a window
    // of 1000 gives 0x80000000, one half. An empty window extent gives 0 instead of a division by
    // zero.
    LONGLONG m22 = window.cy ? (LONGLONG(viewport.cy) << 32) / std::abs(window.cy) : 0;
    LONGLONG m12 = 0, m21 = 0;
    LONG dx = cell->viewportOrigin.x + shift.x, dy = cell->viewportOrigin.y + shift.y;
    if (cell->cellFlags & kCellTurn180) {
      m11 = -m11;
      m22 = -m22;
      dx += viewport.cx;
      dy += viewport.cy;
    }
    // A quarter turn swaps the axes, so the factors move off the diagonal, carrying the signs of a
    // half turn with them. They must be copied before the diagonal is cleared, and this block must
    // stay after the half turn.
    if (cell->cellFlags & kCellQuarterTurn) {
      m12 = m11;
      m21 = m22;
      m11 = m22 = 0;
      if (cell->cellFlags & kCellTurn90)
        dy = cell->rotationExtent - dy;
      else
        dx = cell->rotationExtent - dx;
    }
    // The escape's layout is four 8-byte factors followed by two 4-byte offsets, 40 bytes without
    // padding.
    BYTE data[40];
    memcpy(data, &m11, 8);
    memcpy(data + 8, &m12, 8);
    memcpy(data + 16, &m21, 8);
    memcpy(data + 24, &m22, 8);
    memcpy(data + 32, &dx, 4);
    memcpy(data + 36, &dy, 4);
    BYTE out[40];
    memcpy(out, data, sizeof out);
    result = ExtEscape(context->printerDC, JFESC_CELLTRANSFORM, sizeof data,
                       reinterpret_cast<LPCSTR>(data), sizeof out, reinterpret_cast<LPSTR>(out));
  } else {
    result = ExtEscape(context->printerDC, JFESC_CELLTRANSFORM, 0, nullptr, 0, nullptr);
  }
  context->cellTransformAnswer = result == 0 ? -1 : 1;
}

// Works like SendCellTransform but remembers its own answer, so a driver may take one notification
// and refuse the other.
void SendCellClip(PlayerContext* context, const RECT* clip) {
  if (context->cellClipAnswer == -1) return;
  int result;
  if (clip) {
    RECT out = *clip;
    result = ExtEscape(context->printerDC, JFESC_CELLCLIP, sizeof *clip,
                       reinterpret_cast<LPCSTR>(clip), sizeof out, reinterpret_cast<LPSTR>(&out));
  } else {
    result = ExtEscape(context->printerDC, JFESC_CELLCLIP, 0, nullptr, 0, nullptr);
  }
  context->cellClipAnswer = result == 0 ? -1 : 1;
}

void SendPageMark(PlayerContext* context, const LogicalPage* cell, WORD mark) {
  const SheetSide* side = context->currentSide;
  // The frame is drawn before the record goes out, so the driver hears of the cell's start with
  // its borders already on the page.
  if (mark == kPageMarkCellStartWithBorders) DrawCellBorders(context, side, cell);
  PageMarkRecord record{};
  record.wMark = mark;
  record.wTurn180 = (cell->cellFlags & kCellTurn180) ? 180 : 0;
  record.bBackSide = (side->flags & kSideBack) ? 0xFF : 0;
  record.dwScale = DWORD(cell->scaleX);
  if (cell->cellFlags & kCellQuarterTurn)
    record.wQuarterTurn = (cell->cellFlags & kCellTurn90) ? 90 : 270;
  // For a poster above 100 percent the numbers count tiles instead of cells: the first tile, index
  // 0, is reported as number 1, one cell per side, with the side's tile total.
  bool poster = Settings(context).wJFMode == kJFModePoster && Settings(context).wScalePercent > 100;
  record.wCellNumber = poster ? WORD(cell->tileIndex + 1) : WORD(context->cellNumber);
  record.sBodyPage = SHORT(cell->bodyPageNumber);
  record.wCellsPerSide = poster ? 1 : WORD(CellsPerSide(context));
  record.wTileCount = poster ? WORD(side->posterTiles) : 1;
  record.dwRotationExtent = DWORD(cell->rotationExtent);
  record.viewport[0] = cell->viewportOrigin.x;
  record.viewport[1] = cell->viewportOrigin.y;
  record.viewport[2] = cell->viewportOrigin.x + cell->viewportExtent.cx;
  record.viewport[3] = cell->viewportOrigin.y + cell->viewportExtent.cy;
  // For other marks the content stays at the zeros from the initialisation.
  if (mark == kPageMarkCellStartWithBorders || mark == kPageMarkCellEndAfterReset) {
    record.content[0] = cell->content.left;
    record.content[1] = cell->content.top;
    record.content[2] = cell->content.right;
    record.content[3] = cell->content.bottom;
  }
  SendRecord(context, &record);
}

// Reuses the cell record for a whole side: rows stand in wQuarterTurn and columns in wCellNumber,
// so a receiver must look at wMark before reading them. The side's grid is drawn before the start
// mark is sent.
void SendSidePageMark(PlayerContext* context, const SheetSide* side, WORD mark) {
  if (mark == kPageMarkSideStart) DrawSideBorders(context, side);
  PageMarkRecord record{};
  record.wMark = mark;
  record.wTurn180 = (!(side->flags & kSideBlank) && (side->flags & kSideTurn180)) ? 180 : 0;
  record.bBackSide = (side->flags & kSideBack) ? 0xFF : 0;
  record.dwScale = DWORD(side->borderScale);
  record.wQuarterTurn = side->grid.rows;
  record.wCellNumber = side->grid.columns;
  // The side record's cell width and height stand where a cell record has its page numbers.
  LONG width = side->grid.width, height = side->grid.height;
  // Copied as four whole bytes from the field's offset on; an assignment to sBodyPage would cut
  // the width to 16 bits.
  memcpy(reinterpret_cast<BYTE*>(&record) + offsetof(PageMarkRecord, sBodyPage), &width, 4);
  memcpy(reinterpret_cast<BYTE*>(&record) + offsetof(PageMarkRecord, wTileCount), &height, 4);
  SendRecord(context, &record);
}

}  // namespace player
