// Sheet metrics and cell placement: each side's paper, orientation and device measures, and the
// place and scale of every cell on its side for each scaling mode (fit, fixed percent, natural
// size, booklets, N-up, poster tiles, covers).
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "player/player-private.h"

namespace player {

// The measures of each distinct DEVMODE (public part) and level, so that each costs one
// information context per run.
struct DeviceMetricsCache {
  // The level is part of the key because the same DEVMODE is measured separately for a side (level
  // 1) and for a recorded page (level 0).
  struct Entry {
    DEVMODEW devmode;
    int level;
    DeviceMetrics metrics;
  };
  std::vector<Entry> entries;
};

namespace {

// The low four bits place horizontally and the next four vertically, so 0x11 is top left and 0x24
// the middle of the page.
constexpr WORD kAlignLeft = 0x01, kAlignRight = 0x02, kAlignCentre = 0x04;
constexpr WORD kAlignTop = 0x10, kAlignMiddle = 0x20, kAlignBottom = 0x40;

// Device and form names may fill their arrays without a terminating zero, so the search stops at
// the array's size.
size_t strnlen16(const char16_t* text, size_t most) {
  size_t length = 0;
  while (length < most && text[length]) ++length;
  return length;
}

// Names are compared up to their end, so leftover characters behind the terminator do not make two
// equal DEVMODEs differ. Members after the form name do not take part: DEVMODEs that differ just
// there share one measurement.
bool SameDevmode(const DEVMODEW& a, const DEVMODEW& b) {
  if (std::u16string_view(a.dmDeviceName, strnlen16(a.dmDeviceName, CCHDEVICENAME)) !=
      std::u16string_view(b.dmDeviceName, strnlen16(b.dmDeviceName, CCHDEVICENAME)))
    return false;
  // The 19 words from dmSpecVersion to dmCollate.
  const BYTE* from = reinterpret_cast<const BYTE*>(&a.dmSpecVersion);
  const BYTE* to = reinterpret_cast<const BYTE*>(&b.dmSpecVersion);
  if (memcmp(from, to, 19 * sizeof(WORD)) != 0) return false;
  return std::u16string_view(a.dmFormName, strnlen16(a.dmFormName, CCHFORMNAME)) ==
         std::u16string_view(b.dmFormName, strnlen16(b.dmFormName, CCHFORMNAME));
}

// A shorter DEVMODE leaves the remaining members at zero, and driver data behind the public part
// is cut off.
DEVMODEW PublicPart(const std::vector<BYTE>& devmode) {
  DEVMODEW dm{};
  memcpy(&dm, devmode.data(), std::min(devmode.size(), sizeof dm));
  return dm;
}

const FinishingSettings& Settings(const PlayerContext* context) { return context->finishing; }

bool IsBooklet(const PlayerContext* context) { return Settings(context).fBooklet == 1; }
// A booklet wins over several pages per side when both are set.
bool IsMultiple(const PlayerContext* context) {
  return !IsBooklet(context) && (Settings(context).wFlags & kFinishingMultiplePages);
}

// A length of the settings (1/wSizeUnits inch) in device units of `resolution`.
LONG SettingLength(const PlayerContext* context, LONG length, LONG resolution) {
  WORD units = Settings(context).wSizeUnits;
  return units ? MulDiv(length, resolution, units) : length;
}

// The page-index entry comes first here and the DEVMODE's orientation second; DrawnOrientationOf
// asks in the opposite order.
SHORT OrientationOf(const LogicalPage* page) {
  return page->entry.sOrientation ? page->entry.sOrientation : page->orientation;
}

// The orientation the page was drawn in, from the DEVMODE in force for it. A booklet's
// page-index entries carry the sheet's orientation instead (the recorder maps each page to the
// sheet it is imposed on), so a booklet cell turns by this one: the page's own.
SHORT DrawnOrientationOf(const LogicalPage* page) {
  return page->orientation ? page->orientation : OrientationOf(page);
}

const LogicalPage* FirstRecordedCell(const SheetSide* side) {
  for (const LogicalPage* cell : side->cells)
    if (!(cell->cellFlags & kCellBlank)) return cell;
  return nullptr;
}

// The front of the sheet whose back `side` is, or none.
const SheetSide* FrontOf(const PlayerContext* context, const SheetSide* side) {
  if (!(side->flags & kSideBack)) return nullptr;
  for (const Sheet& sheet : context->sheets)
    if (sheet.back == side) return sheet.front;
  return nullptr;
}

// The place of every mode begins the same: the page's printable area over the side's.
void StartPlacement(const SheetSide* side, LogicalPage* page) {
  page->viewportOrigin = {0, 0};
  page->viewportExtent = {side->metrics.printable.cx, side->metrics.printable.cy};
  page->windowOrigin = {0, 0};
  page->windowExtent = {page->metrics.printable.cx, page->metrics.printable.cy};
  page->content = page->metrics.margins;
}

// Has to run once the viewport is final, since later changes to it would not move the clip.
void ClipToViewport(LogicalPage* page) {
  page->clipOrigin = page->viewportOrigin;
  page->clipExtent = page->viewportExtent;
}

RECT ScaleRect(const RECT& rect, LONG numerator, LONG denominator) {
  if (denominator == 0) return rect;
  return {MulDiv(rect.left, numerator, denominator), MulDiv(rect.top, numerator, denominator),
          MulDiv(rect.right, numerator, denominator), MulDiv(rect.bottom, numerator, denominator)};
}

// Takes d ten-thousandths of a value, rounded to the nearest unit, with a 64-bit product so that
// large page sizes do not overflow. 4800 at 7071 gives 3394.
LONG RoundedPart(LONG value, LONG d) { return LONG((LONGLONG(d) * value + 5000) / 10000); }

// Scales the page, up or down, until it fills the side's printable area in one direction. Without
// `placed` it stays at the top left.
void PlaceFit(PlayerContext* context, SheetSide* side, LogicalPage* page, bool placed) {
  LONG w = side->metrics.printable.cx, h = side->metrics.printable.cy;
  LONG pw = std::max<LONG>(1, page->metrics.printable.cx);
  LONG ph = std::max<LONG>(1, page->metrics.printable.cy);
  // The smaller of the two ratios makes both directions fit. A page of 6800 by 4800 on a side of
  // 4800 by 6800 has ratios 7059 and 14167; with 7059 it becomes 4800 by 3388. The page sizes were
  // raised to at least 1 above, so neither division can fail.
  LONG d = LONG(std::min((LONGLONG(10000) * w + pw / 2) / pw, (LONGLONG(10000) * h + ph / 2) / ph));
  page->viewportExtent = {RoundedPart(pw, d), RoundedPart(ph, d)};
  const RECT& m = page->metrics.margins;
  page->content = {RoundedPart(m.left, d), RoundedPart(m.top, d), RoundedPart(m.right, d),
                   RoundedPart(m.bottom, d)};
  side->borderScale = d / 10;
  if (placed)
    page->viewportOrigin = AlignOffset(context, side, page, w, h, page->viewportExtent.cx,
                                       page->viewportExtent.cy, true);
}

// The extent is a percentage of the side's printable area, while the window stays the page's own.
// At 50 percent a side 4800 wide gives an extent of 2400.
void PlacePercent(PlayerContext* context, SheetSide* side, LogicalPage* page, LONG percent) {
  LONG w = side->metrics.printable.cx, h = side->metrics.printable.cy;
  page->viewportExtent = {w * percent / 100, h * percent / 100};
  page->viewportOrigin = AlignOffset(context, side, page, page->metrics.printable.cx,
                                     page->metrics.printable.cy, page->viewportExtent.cx,
                                     page->viewportExtent.cy, false);
  page->content = ScaleRect(page->metrics.margins, percent, 100);
  side->borderScale = percent * 10;
}

// Lays the page's paper, unscaled, against the side's printable area. A paper 5100 wide on a side
// of 4800, aligned right without insets, has an offset of 300; negated, it starts at -300 and ends
// at 4800, the side's right edge.
void PlaceNaturalAligned(PlayerContext* context, SheetSide* side, LogicalPage* page) {
  LONG w = side->metrics.printable.cx, h = side->metrics.printable.cy;
  POINT offset =
      AlignOffset(context, side, page, page->metrics.paper.cx, page->metrics.paper.cy, w, h, true);
  page->viewportOrigin = {-offset.x, -offset.y};
  // Recorded before the margins are added below, so the cell's borders follow the edge of the
  // paper and not of the printable area. The row count of 1 also keeps PlaceCells from replacing
  // this grid.
  page->grid = {1,
                1,
                page->viewportOrigin.x,
                page->viewportOrigin.y,
                page->metrics.paper.cx,
                page->metrics.paper.cy};
  page->viewportExtent = {page->metrics.printable.cx, page->metrics.printable.cy};
  page->viewportOrigin.x += page->metrics.margins.left;
  page->viewportOrigin.y += page->metrics.margins.top;
}

// The position of the two booklet pages of a side: the right (odd) page beyond the centre line,
// the left one before it.
POINT BookletPosition(const SheetSide* side, const LogicalPage* page, size_t cell,
                      const RECT& margins) {
  // Both pages use the larger of the two opposite margins, so they lie equally far from the fold.
  // With a centre line at 4700, a margin of 50 and pages 4000 wide, the left page covers 650 to
  // 4650 and the right one starts at 4750.
  LONG hx = std::max(margins.left, margins.right);
  LONG hy = std::max(margins.top, margins.bottom);
  // Positions count from the printable area, so the sheet's margins come off the paper's centre.
  // The page's viewport extent must be final, and already turned, because the page before the fold
  // is placed by its far edge.
  const DeviceMetrics& s = side->metrics;
  POINT at{0, 0};
  bool odd = cell % 2;
  if (side->orientation == DMORIENT_LANDSCAPE) {
    at.x = odd ? hx + (s.paper.cx / 2 - s.margins.left)
               : s.paper.cx / 2 - s.margins.left - page->viewportExtent.cx - hx;
    at.y = std::max<LONG>(0, margins.top - s.margins.top);
  } else {
    at.y = odd ? hy + s.paper.cy / 2 - s.margins.top
               : s.paper.cy / 2 - page->viewportExtent.cy - s.margins.top - hy;
    at.x = std::max<LONG>(0, margins.left - s.margins.left);
  }
  return at;
}

RECT TurnMargins(const RECT& m) { return {m.top, m.left, m.bottom, m.right}; }

// Keeps the page at its own size, viewport equal to window. A page drawn in the sheet's
// orientation cannot stand upright on half the sheet, so it gets a quarter turn and its extents
// and margins turn with it.
void PlaceBookletNatural(PlayerContext* context, SheetSide* side, LogicalPage* page, size_t cell) {
  LONG pw = page->metrics.printable.cx, ph = page->metrics.printable.cy;
  page->viewportExtent = page->windowExtent = page->clipExtent = {pw, ph};
  RECT margins = page->metrics.margins;
  if (!(Settings(context).wPageChange & kPageChangeBookletKeepsPages) &&
      DrawnOrientationOf(page) == side->orientation) {
    page->cellFlags |= kCellQuarterTurn;
    std::swap(page->viewportExtent.cx, page->viewportExtent.cy);
    std::swap(page->windowExtent.cx, page->windowExtent.cy);
    std::swap(page->clipExtent.cx, page->clipExtent.cy);
    margins = TurnMargins(margins);
  }
  page->viewportOrigin = page->clipOrigin = BookletPosition(side, page, cell, margins);
  page->content = margins;
}

// Fits the page's paper into half of the sheet, then takes the scaled margins off to get the
// printable part. Sizes stay in the page's own orientation until the fit is done and are turned to
// the sheet's just before the position is computed.
void PlaceBookletFit(PlayerContext* context, SheetSide* side, LogicalPage* page, size_t cell) {
  const FinishingSettings& finishing = Settings(context);
  const DeviceMetrics& s = side->metrics;
  LONG gutter = finishing.wBookletA;
  // Reserves room for the largest creep on both pages: with A = 20, B = 2 and C = 16 this is 20 +
  // 2 * 2 * 3 = 32, twice the 16 by which GutterShift moves a page with three sheets outside it.
  if (finishing.wBookletC) gutter += 2 * finishing.wBookletB * (finishing.wBookletC / 4 - 1);
  gutter = SettingLength(context, gutter, s.resolution.cx);
  LONG w = s.printable.cx, h = s.printable.cy;
  LONG aw, ah;
  bool landscape = side->orientation == DMORIENT_LANDSCAPE;
  // Taking the difference of opposite margins off leaves an area that is symmetrical about the
  // paper's centre.
  if (landscape) {
    aw = (w - gutter - std::abs(s.margins.left - s.margins.right)) / 2;
    ah = h - std::abs(s.margins.top - s.margins.bottom);
  } else {
    aw = w - std::abs(s.margins.left - s.margins.right);
    ah = (h - gutter - std::abs(s.margins.top - s.margins.bottom)) / 2;
  }
  bool keeps = finishing.wPageChange & kPageChangeBookletKeepsPages;
  bool turned = !keeps && !(finishing.wPageChange & kPageChangeNoAutoTurn) &&
                DrawnOrientationOf(page) == side->orientation;
  if (turned) {
    page->cellFlags |= kCellQuarterTurn;
    // From here the half sheet is described as the unturned page sees it, so the paper can be
    // fitted without being turned first.
    std::swap(aw, ah);
  }
  ComputeBorderScale(context, side, w, h, landscape ? 1 : 2, landscape ? 2 : 1,
                     finishing.wPageChange & kPageChangeNoAutoTurn);
  LONG pw = page->metrics.printable.cx, ph = page->metrics.printable.cy;
  LONG fw = page->metrics.paper.cx, fh = page->metrics.paper.cy;
  // If the booklet keeps its pages, the paper keeps its full size even where it exceeds the half
  // sheet.
  FitInside(aw, ah, &fw, &fh, !keeps);
  LONG paperWidth = std::max<LONG>(1, page->metrics.paper.cx);
  // One factor serves all four margins, because the fit keeps the paper's proportions: a paper of
  // 5100 fitted to 3400 turns a margin of 150 into 100.
  RECT margins = ScaleRect(page->metrics.margins, fw, paperWidth);
  page->viewportExtent = {fw - margins.left - margins.right, fh - margins.top - margins.bottom};
  page->windowExtent = {pw, ph};
  // Turns window, margins and viewport together. BookletPosition reads the turned viewport, so
  // this has to come first.
  if (turned) {
    std::swap(page->windowExtent.cx, page->windowExtent.cy);
    margins = TurnMargins(margins);
    std::swap(page->viewportExtent.cx, page->viewportExtent.cy);
  }
  POINT at = BookletPosition(side, page, cell, margins);
  if (landscape)
    at.y += (h - page->viewportExtent.cy) / 2 - s.margins.top;
  else
    at.x += (w - page->viewportExtent.cx) / 2 - s.margins.left;
  page->viewportOrigin = at;
  ClipToViewport(page);
  page->content = margins;
}

// Gives every tile the whole enlarged picture as its viewport, moved so that this tile's part lies
// on the side, and clips the rest away.
void PlacePosterTile(PlayerContext* context, SheetSide* side, LogicalPage* page) {
  const FinishingSettings& finishing = Settings(context);
  LONG s = finishing.wScalePercent;
  LONG pw = page->metrics.printable.cx, ph = page->metrics.printable.cy;
  // Rounded up to whole tiles: 250 percent needs 3 across. Tiles count row by row, so index 4 of a
  // poster 3 across is column 1 of row 1.
  LONG across = (s + 99) / 100 + page->extraAcross;
  LONG down = (s + 99) / 100 + page->extraDown;
  side->posterTiles = across * down;
  LONG column = page->tileIndex % across, row = page->tileIndex / across;
  // The unused part of the last tile as a negative size: at 250 percent it is minus half a page.
  // AlignOffset subtracts it from an area of 0, so right alignment moves the picture half a page
  // to the right and leaves the gap on the left.
  LONG ex = s % 100 ? (s % 100 - 100) * pw / 100 : 0;
  LONG ey = s % 100 ? (s % 100 - 100) * ph / 100 : 0;
  POINT base = AlignOffset(context, side, page, 0, 0, ex, ey, false);
  WORD code = finishing.wScalePosition;
  LONG ox = page->overlapX, oy = page->overlapY;
  LONG x, y;
  // The anchored edge stays in place and the other tiles move towards it by the overlap. Aligned
  // left with a page width of 4800 and an overlap of 100, column 1 starts at 100 - 4800 = -4700
  // and so repeats the last 100 units of column 0.
  switch (code & 0x0F) {
    case kAlignRight:
      x = page->extraAcross * pw - (across - column - 1) * ox;
      break;
    case kAlignCentre:
      x = column * ox + page->extraAcross * pw / 2 - ox * (across - 1) / 2;
      break;
    default:
      x = column * ox;
  }
  switch (code & 0xF0) {
    case kAlignBottom:
      y = page->extraDown * ph - (down - row - 1) * oy;
      break;
    case kAlignMiddle:
      y = row * oy + page->extraDown * ph / 2 - oy * (down - 1) / 2;
      break;
    default:
      y = row * oy;
  }
  page->viewportOrigin = {base.x + x - column * pw, base.y + y - row * ph};
  page->viewportExtent = {pw * s / 100, ph * s / 100};
  page->windowExtent = {pw, ph};
  // The clip is where the moved picture and one page-sized tile meet. For a start of -4700 and a
  // picture 12000 wide it runs from 0 to min(7300, 4800), that is 4800.
  page->clipOrigin = {std::max<LONG>(0, page->viewportOrigin.x),
                      std::max<LONG>(0, page->viewportOrigin.y)};
  page->clipExtent = {
      std::min(page->viewportOrigin.x + page->viewportExtent.cx, pw) - page->clipOrigin.x,
      std::min(page->viewportOrigin.y + page->viewportExtent.cy, ph) - page->clipOrigin.y};
  page->content = {};
  side->borderScale = s * 10;
}

// Finds the cell's row and column, decides on a quarter turn, fits the page's paper into the cell
// and aligns it there. ComputeGrid must have run for the side, as its grid, totals and insets are
// used here.
void PlaceMultipleCell(PlayerContext* context, SheetSide* side, LogicalPage* page, size_t i) {
  const FinishingSettings& finishing = Settings(context);
  int r = finishing.wRows ? finishing.wRows : 1;
  int c = finishing.wColumns ? finishing.wColumns : 1;
  int n = r * c;
  bool landscapeSide = side->orientation == DMORIENT_LANDSCAPE;
  // The settings give rows and columns for a portrait sheet; a landscape one exchanges them, as
  // PlaceCells does before it computes the grid.
  if (landscapeSide) std::swap(r, c);
  int e = int(i % size_t(n));
  int column, row;
  // With two rows and two columns, the second page (e = 1) goes to row 1 of column 0 when filling
  // downwards, and to row 0 of column 1 in the default order. Filling upwards starts in the bottom
  // row.
  switch (finishing.wPageLayout) {
    case kPageLayoutDownThenAcross:
      column = e / r;
      row = e % r;
      break;
    case kPageLayoutUpThenAcross:
      column = e / r;
      row = r - 1 - e % r;
      break;
    case kPageLayoutCustom: {
      const std::vector<DWORD>& map = context->cellMaps[landscapeSide ? 1 : 0];
      // The map lists for each place the 1-based number of the page that goes there, so the search
      // turns a page into its place: in {3, 1, 2, 4} page 0 is found at place 1. A page that is
      // not in the map keeps its plain order.
      for (size_t k = 0; k < map.size(); ++k) {
        if (map[k] == DWORD(e) + 1) {
          e = int(k);
          break;
        }
      }
      row = e / c;
      column = e % c;
      break;
    }
    default:
      row = e / c;
      column = e % c;
  }
  if ((finishing.wFlags & kFinishingRightToLeft) && finishing.wPageLayout != kPageLayoutCustom)
    column = c - 1 - column;
  // The half turn reverses the order on the sheet, so the first page goes to the opposite corner
  // and is first again once the sheet is turned.
  if (side->flags & kSideTurn180) {
    column = c - 1 - column;
    row = r - 1 - row;
  }
  LONG cw = (side->metrics.printable.cx - side->borderTotals.x) / c;
  LONG ch = (side->metrics.printable.cy - side->borderTotals.y) / r;
  LONG pw = page->metrics.printable.cx, ph = page->metrics.printable.cy;
  LONG pageResX = std::max<LONG>(1, page->metrics.resolution.cx);
  LONG pageResY = std::max<LONG>(1, page->metrics.resolution.cy);
  LONG sideWidth = MulDiv(pw, side->metrics.resolution.cx, pageResX);
  LONG sideHeight = MulDiv(ph, side->metrics.resolution.cy, pageResY);

  bool turned = false;
  if (!(finishing.wPageChange & kPageChangeNoAutoTurn)) {
    const RotationRule& rule = finishing.rotation;
    const LogicalPage* first = FirstRecordedCell(side);
    SHORT firstOrientation = first ? OrientationOf(first) : DMORIENT_PORTRAIT;
    // Rule 1 compares the page's orientation with a reference chosen by the side's first recorded
    // cell, whatever shape the cells have.
    if (rule.wCellTurnRule == 1) {
      WORD reference = firstOrientation == DMORIENT_LANDSCAPE ? rule.wLandscapeReference
                                                              : rule.wPortraitReference;
      turned = OrientationOf(page) != SHORT(reference);
    } else {
      // Otherwise the page turns when its shape and the cell's disagree. A square page turns in
      // any cell that is not square, and no page turns in a square one.
      bool areaPortrait = ch > cw, areaLandscape = cw > ch;
      bool pagePortrait = sideHeight > sideWidth;
      turned = (pagePortrait && areaLandscape) || (!pagePortrait && areaPortrait) ||
               (sideWidth == sideHeight && areaLandscape);
    }
    if (turned) {
      // Exchanging the cell's sides lets the fit below work in the page's own orientation.
      std::swap(cw, ch);
      page->cellFlags |= kCellQuarterTurn;
      SHORT reference = rule.bAngleBySide ? side->orientation : firstOrientation;
      WORD angle = reference == DMORIENT_LANDSCAPE ? rule.wLandscapeAngle : rule.wPortraitAngle;
      // Any angle other than 270 counts as 90.
      if (angle != 270) page->cellFlags |= kCellTurn90;
    }
  }
  // The page's paper is fitted into the cell and its printable area keeps its place on that
  // paper: the margins scaled by the paper's factor are what lies between the two, so the page
  // keeps its proportions (fitting the printable area and then taking the margins off it would
  // squeeze the page by its margins).
  LONG paperWidth = MulDiv(page->metrics.paper.cx, side->metrics.resolution.cx, pageResX);
  LONG paperHeight = MulDiv(page->metrics.paper.cy, side->metrics.resolution.cy, pageResY);
  LONG fw = paperWidth, fh = paperHeight;
  FitInside(cw, ch, &fw, &fh, true);
  // Margins in the page's units, scaled into the side's.
  RECT margins = ScaleRect(page->metrics.margins, fw, std::max<LONG>(1, page->metrics.paper.cx));
  // The quarter-turn flag must be set by now: AlignOffset uses it to turn these page-oriented
  // sizes back to the sheet's.
  POINT align = AlignOffset(context, side, page, cw, ch, fw, fh, false);
  page->viewportOrigin = {align.x + column * side->grid.width + margins.left,
                          align.y + row * side->grid.height + margins.top};
  page->viewportExtent = {fw - margins.left - margins.right, fh - margins.top - margins.bottom};
  page->windowExtent = {pw, ph};
  page->clipOrigin = page->viewportOrigin;
  // One unit wider and higher than the viewport, so that marks on the page's last column and row
  // are not cut off.
  page->clipExtent = {page->viewportExtent.cx + 1, page->viewportExtent.cy + 1};
  // Up to here the extents were in the page's orientation; the mapping needs them in the sheet's.
  if (turned) {
    std::swap(page->viewportExtent.cx, page->viewportExtent.cy);
    std::swap(page->windowExtent.cx, page->windowExtent.cy);
    std::swap(page->clipExtent.cx, page->clipExtent.cy);
  }
  page->content = {side->insets[0], side->insets[1], side->insets[2], side->insets[3]};
  page->grid = {1,
                1,
                page->viewportOrigin.x,
                page->viewportOrigin.y,
                page->viewportExtent.cx,
                page->viewportExtent.cy};
}

}  // namespace

// Returns the measures from the cache or asks the driver. A miss replaces context->printerDC and a
// hit leaves it alone, so after this call the DC need not belong to the given DEVMODE.
bool GetDeviceMetrics(PlayerContext* context, const std::vector<BYTE>& devmode, int level,
                      DeviceMetrics* metrics) {
  if (devmode.size() < sizeof(DEVMODEW)) {
    context->error = kPlayFailed;
    return false;
  }
  if (!context->metricsCache) context->metricsCache = new DeviceMetricsCache();
  DeviceMetricsCache& cache = *context->metricsCache;
  DEVMODEW key = PublicPart(devmode);
  for (const DeviceMetricsCache::Entry& entry : cache.entries) {
    if (entry.level == level && SameDevmode(entry.devmode, key)) {
      *metrics = entry.metrics;
      return true;
    }
  }
  // The new information context is made before the last one is deleted, so that the driver
  // stays loaded from one to the other.
  HDC previous = context->printerDC;
  context->printerDC = CreateICW(u"winspool", context->deviceName.c_str(), nullptr,
                                 reinterpret_cast<const DEVMODEW*>(devmode.data()));
  // Runs before the failure check, so when the new context cannot be made the old one is gone too
  // and printerDC is null.
  if (previous) DeleteDC(previous);
  if (!context->printerDC) {
    context->error = kPlayFailed;
    return false;
  }
  HDC dc = context->printerDC;
  DeviceMetrics measured{};
  measured.printable = {GetDeviceCaps(dc, HORZRES), GetDeviceCaps(dc, VERTRES)};
  measured.paper = {GetDeviceCaps(dc, PHYSICALWIDTH), GetDeviceCaps(dc, PHYSICALHEIGHT)};
  measured.resolution = {GetDeviceCaps(dc, LOGPIXELSX), GetDeviceCaps(dc, LOGPIXELSY)};
  LONG left = GetDeviceCaps(dc, PHYSICALOFFSETX), top = GetDeviceCaps(dc, PHYSICALOFFSETY);
  // GDI reports just the left and top offsets; the other two margins are what remains of the
  // paper. With a paper of 5100, a printable width of 4800 and a left offset of 150, the right
  // margin is 150.
  measured.margins = {left, top, measured.paper.cx - measured.printable.cx - left,
                      measured.paper.cy - measured.printable.cy - top};
  cache.entries.push_back({key, level, measured});
  *metrics = measured;
  return true;
}

// May be called without a cache or twice; GetDeviceMetrics builds a new one when it next needs it.
void FreeDeviceMetricsCache(PlayerContext* context) {
  delete context->metricsCache;
  context->metricsCache = nullptr;
}

// Reduces a size in proportion until it fits and never enlarges it; a size that fits already, or
// is not positive, stays as it is. 5100 by 6600 into 3300 by 5100 has ratios 647 and 773, so the
// width decides and the result is 3300 by 4271.
void FitInside(LONG availableWidth, LONG availableHeight, LONG* width, LONG* height, bool shrink) {
  LONG w = *width, h = *height;
  if (!shrink || (w <= availableWidth && h <= availableHeight) || w <= 0 || h <= 0) return;
  LONG rx = MulDiv(1000, availableWidth, w), ry = MulDiv(1000, availableHeight, h);
  if (rx < ry) {
    *width = availableWidth;
    *height = MulDiv(h, availableWidth, w);
  } else {
    *width = MulDiv(w, availableHeight, h);
    *height = availableHeight;
  }
}

// Exchanges left and right, so 0x11 becomes 0x12; any other horizontal code becomes centred.
WORD MirrorHorizontally(WORD code) {
  WORD low = code & 0x0F;
  low = low == kAlignLeft ? kAlignRight : low == kAlignRight ? kAlignLeft : kAlignCentre;
  return WORD((code & 0xF0) | low);
}

WORD MirrorVertically(WORD code) {
  WORD high = code & 0xF0;
  high = high == kAlignTop ? kAlignBottom : high == kAlignBottom ? kAlignTop : kAlignMiddle;
  return WORD(high | (code & 0x0F));
}

// Moves an alignment to where the turn carries it: top left, 0x11, goes to top right, 0x12,
// clockwise and to bottom left, 0x41, the other way. The two columns undo each other, and a code
// not in the table is returned unchanged.
WORD QuarterTurnAlignment(WORD code, bool clockwise) {
  struct Turn {
    WORD code, clockwise, counterClockwise;
  };
  static constexpr Turn kTurns[] = {
      {0x11, 0x12, 0x41}, {0x12, 0x42, 0x11}, {0x14, 0x22, 0x21},
      {0x21, 0x14, 0x44}, {0x22, 0x44, 0x14}, {0x24, 0x24, 0x24},
      {0x41, 0x11, 0x42}, {0x42, 0x41, 0x12}, {0x44, 0x21, 0x22},
  };
  for (const Turn& turn : kTurns)
    if (turn.code == (code & 0xFF)) return clockwise ? turn.clockwise : turn.counterClockwise;
  return code;
}

// Gives the offset at which a used area of uw by uh lies in an available one of aw by ah, by the
// alignment of the settings and the side's insets. `backRule` is for modes whose back side should
// line up with its front.
POINT AlignOffset(const PlayerContext* context, const SheetSide* side, const LogicalPage* cell,
                  LONG aw, LONG ah, LONG uw, LONG uh, bool backRule) {
  const FinishingSettings& finishing = Settings(context);
  WORD code = finishing.wScalePosition;
  bool insetsInside = finishing.wFlags & kFinishingFitted;
  // Without fitting, the insets enlarge the area here and are taken off the offset again at the
  // end. With 4800 available, 2400 used and insets of 10, centring still gives 1210 - 10 = 1200,
  // while left alignment gives -10.
  if (!insetsInside) {
    aw += side->insets[0] + side->insets[2];
    ah += side->insets[1] + side->insets[3];
  }
  if (IsMultiple(context)) {
    if (cell && (cell->cellFlags & kCellQuarterTurn)) {
      std::swap(aw, ah);
      std::swap(uw, uh);
    }
    if (side->flags & kSideTurn180) code = MirrorVertically(MirrorHorizontally(code));
  }
  if (backRule) {
    if (const SheetSide* front = FrontOf(context, side)) {
      // If front and back differ in orientation, the alignment is turned and then mirrored.
      // Otherwise one mirroring is enough, and its axis follows the edge the sheet is flipped
      // over: a portrait sheet mirrors left and right unless its duplex is horizontal, a landscape
      // one unless it is vertical.
      if (side->orientation != front->orientation) {
        code = MirrorVertically(QuarterTurnAlignment(code, front->duplex == DMDUP_VERTICAL));
      } else {
        bool portrait = front->orientation != DMORIENT_LANDSCAPE;
        bool horizontal = portrait ? front->duplex != DMDUP_HORIZONTAL
                                   : front->duplex != DMDUP_VERTICAL;
        code = horizontal ? MirrorHorizontally(code) : MirrorVertically(code);
      }
    }
  }
  // Left, top and unknown codes keep these zeros.
  LONG x = 0, y = 0;
  if ((code & 0x0F) == kAlignRight) x = aw - uw;
  if ((code & 0x0F) == kAlignCentre) x = (aw - uw) / 2;
  if ((code & 0xF0) == kAlignMiddle) y = (ah - uh) / 2;
  if ((code & 0xF0) == kAlignBottom) y = ah - uh;
  if (insetsInside) return {x + side->insets[0], y + side->insets[1]};
  return {x - side->insets[0], y - side->insets[1]};
}

// Reads the side's DEVMODE, copies its paper, source, copies and duplex to the side and measures
// the side and its recorded cells. Blank cells get no measures.
bool MeasureSide(PlayerContext* context, SheetSide* side) {
  std::vector<BYTE> devmode = ReadSideDevmode(context, side);
  if (devmode.size() < sizeof(DEVMODEW)) {
    context->error = kPlayFailed;
    return false;
  }
  auto* dm = reinterpret_cast<DEVMODEW*>(devmode.data());
  // An orientation or copy count already planned for the side wins over the DEVMODE's. The
  // orientation is written back so that the driver measures the sheet as it will be printed.
  if (!side->orientation) side->orientation = dm->dmOrientation;
  dm->dmOrientation = side->orientation;
  side->paperSize = dm->dmPaperSize;
  side->defaultSource = dm->dmDefaultSource;
  if (!side->copies) side->copies = dm->dmCopies;
  side->duplex = dm->dmDuplex;
  if (!GetDeviceMetrics(context, devmode, 1, &side->metrics)) return false;
  for (LogicalPage* cell : side->cells)
    if (!(cell->cellFlags & kCellBlank) &&
        !GetDeviceMetrics(context, ReadPageDevmode(context, cell), 0, &cell->metrics))
      return false;
  return true;
}

void PlaceNaturalCell(PlayerContext* context, SheetSide* side, LogicalPage* page) {
  // Needed even for a single cell: AlignOffset, called through PlacePercent, reads the insets that
  // this sets.
  ComputeGrid(context, side, side->metrics.printable.cx, side->metrics.printable.cy, 1, 1, false,
              &side->borderTotals);
  StartPlacement(side, page);
  PlacePercent(context, side, page, 100);
  ClipToViewport(page);
  page->scaleX = page->scaleY = 1000;
}

void PlaceCoverCell(PlayerContext* context, SheetSide* side, LogicalPage* page) {
  PlaceNaturalCell(context, side, page);
  // Putting both origins at the middle maps the centre of the page to the centre of the side,
  // whatever their sizes, and replaces the aligned position. The clip then has to be reset to the
  // full area.
  page->windowOrigin = {page->windowExtent.cx / 2, page->windowExtent.cy / 2};
  page->viewportOrigin = {page->viewportExtent.cx / 2, page->viewportExtent.cy / 2};
  page->clipOrigin = {0, 0};
  page->clipExtent = page->viewportExtent;
}

// Places every recorded cell of a side that MeasureSide has measured, then derives the values that
// all modes share: the cell's grid, its rotation extent, its scale and its half turn.
void PlaceCells(PlayerContext* context, SheetSide* side) {
  const FinishingSettings& finishing = Settings(context);
  ComputeGrid(context, side, side->metrics.printable.cx, side->metrics.printable.cy, 1, 1, false,
              &side->borderTotals);
  if (IsMultiple(context)) {
    // The side's grid of rows and columns, as its first cell finds it.
    int rows = finishing.wRows ? finishing.wRows : 1,
        columns = finishing.wColumns ? finishing.wColumns : 1;
    if (side->orientation == DMORIENT_LANDSCAPE) std::swap(rows, columns);
    ComputeGrid(context, side, side->metrics.printable.cx, side->metrics.printable.cy, rows,
                columns, finishing.wPageChange & kPageChangeNoAutoTurn, &side->borderTotals);
  }
  for (size_t i = 0; i < side->cells.size(); ++i) {
    LogicalPage* page = side->cells[i];
    if (page->cellFlags & kCellBlank) continue;
    // Turns left from an earlier placement are cleared, so that placing a side again gives the
    // same result.
    page->cellFlags &= ~(kCellQuarterTurn | kCellTurn90 | kCellTurn180);
    page->grid = {};
    StartPlacement(side, page);
    // The order of the tests matters: several pages per side come before the poster and the
    // single-page modes, and a booklet in another mode than these two is placed like a single
    // page. A poster at 100 percent or less ends in the default branch and fills the printable
    // area.
    if (IsMultiple(context)) {
      PlaceMultipleCell(context, side, page, i);
    } else if (IsBooklet(context) && finishing.wJFMode == kJFModeNatural) {
      PlaceBookletNatural(context, side, page, i);
    } else if (IsBooklet(context) && finishing.wJFMode == kJFModeBooklet) {
      PlaceBookletFit(context, side, page, i);
    } else if (finishing.wJFMode == kJFModePoster && finishing.wScalePercent > 100) {
      PlacePosterTile(context, side, page);
    } else {
      switch (finishing.wJFMode) {
        case kJFModeFit:
        case kJFModeFitPlaced:
          PlaceFit(context, side, page, finishing.wJFMode == kJFModeFitPlaced);
          ClipToViewport(page);
          break;
        case kJFModeScaled:
          PlacePercent(context, side, page, finishing.wScalePercent);
          ClipToViewport(page);
          break;
        case kJFModeNaturalOnPaper:
          PlaceNaturalAligned(context, side, page);
          ClipToViewport(page);
          break;
        default:
          ClipToViewport(page);
      }
    }
    // The cell's own grid: one row and one column over its placed area, unless its mode placed
    // it over its paper.
    if (page->grid.rows == 0)
      page->grid = {1,
                    1,
                    page->viewportOrigin.x,
                    page->viewportOrigin.y,
                    page->viewportExtent.cx,
                    page->viewportExtent.cy};
    // The extent is the last coordinate along the axis that is mirrored, in the window that has
    // already been turned. A page 1000 wide and 1400 high has a window of 1400 by 1000: turned by
    // 90 its extent is 999, otherwise 1399. Booklet cells turn by 90.
    if (page->cellFlags & kCellQuarterTurn) {
      if ((page->cellFlags & kCellTurn90) || IsBooklet(context)) {
        page->rotationExtent = page->windowExtent.cy - 1;
        page->cellFlags |= kCellTurn90;
      } else {
        page->rotationExtent = page->windowExtent.cx - 1;
      }
    }
    if (finishing.wJFMode == kJFModeNatural) {
      page->scaleX = page->scaleY = 1000;
    } else {
      LONG vw = page->viewportExtent.cx, vh = page->viewportExtent.cy;
      // The viewport is turned but the page's printable size is not, so the sides are exchanged
      // before they are compared.
      if (page->cellFlags & kCellQuarterTurn) std::swap(vw, vh);
      LONG x = MulDiv(1000, vw, std::max<LONG>(1, page->metrics.printable.cx));
      LONG y = MulDiv(1000, vh, std::max<LONG>(1, page->metrics.printable.cy));
      // If either direction shrinks, the smaller factor counts, else the larger: 707 and 710 give
      // 707, 1200 and 1210 give 1210.
      page->scaleX = page->scaleY = (x < 1000 || y < 1000) ? std::min(x, y) : std::max(x, y);
    }
    if (side->flags & kSideTurn180) page->cellFlags |= kCellTurn180;
  }
}

// Plans all sides of the chain in order: first which DEVMODE a side uses, then its orientation,
// then its measures and cells. A failure stops at that side, leaving the later ones unplanned.
bool PlanSideGeometry(PlayerContext* context) {
  const FinishingSettings& finishing = Settings(context);
  std::vector<SheetSide*>& chain = context->chain;
  // Each side's page-index entry and DEVMODE from its first recorded cell, or else the previous
  // side's, or else the next side's.
  std::vector<bool> given(chain.size(), false);
  const LogicalPage* last = nullptr;
  for (size_t i = 0; i < chain.size(); ++i) {
    if (const LogicalPage* first = FirstRecordedCell(chain[i])) last = first;
    if (last) {
      chain[i]->entry = last->entry;
      chain[i]->devmode = last->devmode;
      given[i] = true;
    }
  }
  // The second pass runs backwards and fills just the sides before the first recorded cell. In a
  // chain of blank, A, blank, B the third side has taken A in the first pass and the first side
  // takes A here.
  const LogicalPage* next = nullptr;
  for (size_t i = chain.size(); i-- > 0;) {
    if (const LogicalPage* first = FirstRecordedCell(chain[i])) next = first;
    if (!given[i] && next) {
      chain[i]->entry = next->entry;
      chain[i]->devmode = next->devmode;
    }
  }

  bool forcedLandscape = false, turnAll = false;
  SHORT bodyPaper = 0;
  if (IsBooklet(context)) {
    // One portrait DEVMODE in the job makes all booklet sheets landscape, so that two portrait
    // pages stand side by side. If there is none, each sheet's own orientation is turned instead.
    bool anyPortrait = false;
    for (const std::vector<BYTE>& devmode : context->devmodes)
      if (PublicPart(devmode).dmOrientation == DMORIENT_PORTRAIT) anyPortrait = true;
    forcedLandscape = anyPortrait;
    turnAll = !anyPortrait;
    for (const std::unique_ptr<LogicalPage>& page : context->pagePool)
      if (page->bodyPageNumber == 1) bodyPaper = page->entry.sPaperSize;
  }
  for (SheetSide* side : chain) {
    // A fitted booklet is printed on the paper of its first body page throughout. The entry is
    // changed before the DEVMODE is read, since the paper comes from it.
    if (IsBooklet(context) && finishing.wJFMode == kJFModeBooklet && bodyPaper)
      side->entry.sPaperSize = bodyPaper;
    std::vector<BYTE> devmode = ReadSideDevmode(context, side);
    if (devmode.size() < sizeof(DEVMODEW)) {
      context->error = kPlayFailed;
      return false;
    }
    auto* dm = reinterpret_cast<DEVMODEW*>(devmode.data());
    bool turned = turnAll;
    if (IsMultiple(context)) {
      SHORT original = dm->dmOrientation;
      // Rows and columns are defined for a portrait sheet, so the sheet is measured as one; the
      // original orientation returns before the turn is applied to it.
      dm->dmOrientation = DMORIENT_PORTRAIT;
      if (!GetDeviceMetrics(context, devmode, 1, &side->metrics)) return false;
      dm->dmOrientation = original;
      const LogicalPage* first = FirstRecordedCell(side);
      // A side without recorded cells counts as portrait.
      bool portraitPage = !first || OrientationOf(first) != DMORIENT_LANDSCAPE;
      const RotationRule& rule = finishing.rotation;
      if (rule.wKind == 1) {
        if (portraitPage ? rule.bPortraitTurn180 : rule.bLandscapeTurn180)
          side->flags |= kSideTurn180;
        turned = portraitPage ? rule.wPortraitSheet == 2 : rule.wLandscapeSheet == 1;
      } else {
        // The totals are local and the grid set here is provisional: PlaceCells computes both
        // again once the final orientation is known.
        POINT totals{};
        ComputeGrid(context, side, side->metrics.printable.cx, side->metrics.printable.cy,
                    finishing.wRows ? finishing.wRows : 1,
                    finishing.wColumns ? finishing.wColumns : 1,
                    finishing.wPageChange & kPageChangeNoAutoTurn, &totals);
        LONG cellHeight = (side->metrics.printable.cy - totals.y) /
                          (finishing.wRows ? finishing.wRows : 1);
        LONG cellWidth = (side->metrics.printable.cx - totals.x) /
                         (finishing.wColumns ? finishing.wColumns : 1);
        // Cells wider than they are high turn the sheet. Two rows in one column on 4800 by 6800
        // give cells of 4800 by 3400, so the sheet is turned and PlaceCells makes it one row of
        // two columns.
        turned = cellHeight < cellWidth;
      }
    }
    if (turned) dm->dmOrientation = dm->dmOrientation == DMORIENT_LANDSCAPE ? 1 : 2;
    if (forcedLandscape) side->flags |= kSideForcedLandscape;
    // A forced landscape booklet overrides the turn worked out above.
    side->orientation = forcedLandscape ? SHORT(DMORIENT_LANDSCAPE) : dm->dmOrientation;
    side->copies = dm->dmCopies;
    // MeasureSide takes the paper from the side's entry and the orientation set here.
    if (!MeasureSide(context, side)) return false;
    // Needs the measures that MeasureSide has just stored in the side and its cells.
    PlaceCells(context, side);
  }
  return true;
}

}  // namespace player
