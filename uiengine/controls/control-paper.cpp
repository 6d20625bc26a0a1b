// The paper type and the page preview type: each fills its window from the host's view of the
// working values; a click on the paper steps the paper size (with Ctrl, the orientation) to the
// next one the model allows.
#include <windows.h>

#include "shared/ui-picture-classes.h"
#include "uiengine/controls/control-picture-private.h"
#include "uiengine/controls/control-record-internal.h"
#include "uiengine/sheet/host-forwarders-internal.h"
#include "uiengine/sheet/sheet-state-internal.h"
#include "uiengine/sheet/value-store-internal.h"

namespace {

// Gathers figures from the host over the sheet's working copy, packs them into descriptors and
// sends these to the control. SendMessageW returns after the window has handled the message, so
// the descriptors can live on the stack. Refresh is Init called with `first` as 0. Clicks arrive
// in PaperCommand, which picks the next allowed index and writes it to the working copy; it sends
// nothing to the paper control, so the picture follows at the next refresh.
constexpr LONG kDefaultDimensionUnit = 300;

HWND ControlOf(HWND page, const UIControlRecord* record) {
  return GetDlgItem(page, static_cast<int>(record->iCtrlId));
}

void FillPaper(HWND page, HWND control, UISheetState* state) {
  CompleteDevmode* values = WorkingValues(state);
  LONG width = HostGetPaperWidth(state, values), height = HostGetPaperHeight(state, values);
  LONG top = HostGetTopMargin(state, values), left = HostGetLeftMargin(state, values);
  LONG bottom = HostGetBottomMargin(state, values), right = HostGetRightMargin(state, values);
  // The printable area is what the margins leave: a width of 2100 with left and right margins of
  // 50 gives 2000.
  PaperSizeDesc size{width,
                     height,
                     width - right - left,
                     height - bottom - top,
                     left,
                     top,
                     HostGetPaperKind(state, values),
                     HostGetPaperMeasureSystem(state, values)};
  SendMessageW(control, PAPM_SETSIZE, 0, reinterpret_cast<LPARAM>(&size));
  PaperLayoutDesc layout{};
  layout.edgeToEdge = HostGetEdgeToEdge(state, values);
  layout.landscape = HostIsPortrait(state, values) ? 0 : 1;
  layout.separatorLines = HostGetMultiSeparatorLines(state, values);
  layout.nUpCode = HostGetMultiImage(state, values);
  // The reference divides by the unit: a unit of 0 or less is taken as 300.
  LONG unit = HostGetPaperDimensionUnit(state, values);
  if (unit <= 0) unit = kDefaultDimensionUnit;
  layout.unitMode = 3;
  layout.dimensionUnit = unit;
  // The reference is the largest custom paper plus four units on each axis: with a unit of 300, a
  // maximum width of 3000 gives 4200.
  layout.referenceWidth = HostGetMaxCustomPaperWidth(state, values) + 4 * unit;
  layout.referenceHeight = HostGetMaxCustomPaperHeight(state, values) + 4 * unit;
  // The provider's grid, asked with the N-up code.
  LONG code = static_cast<LONG>(layout.nUpCode);
  LONG columns = HostQueryProviderListB(state, code), rows = HostQueryProviderListA(state, code);
  // The page window is asked only when the host knows neither number. The grid starts at -1, so a
  // page that does not answer the message leaves it unused, and an answer counts only when both
  // numbers are filled in.
  if (columns == -1 && rows == -1) {
    INT grid[2] = {-1, -1};
    SendMessageW(page, PAPM_QUERYGRID, static_cast<WPARAM>(code), reinterpret_cast<LPARAM>(grid));
    if (grid[0] != -1 && grid[1] != -1) {
      columns = grid[0];
      rows = grid[1];
    }
  }
  // One known grid number is enough to replace the N-up code by -1. The code was copied before
  // this, because both queries need its original value.
  if (columns != -1 || rows != -1) layout.nUpCode = -1;
  layout.gridColumns = columns;
  layout.gridRows = rows;
  SendMessageW(control, PAPM_SETLAYOUT, 1, reinterpret_cast<LPARAM>(&layout));
}

// The next index after the current one that the model allows, each other index tried once; the
// current one itself when none is.
LONG NextAvailable(UISheetState* state, LONG current, LONG count, bool orientation) {
  // Without this check a count of 0 would divide by zero in the remainder below.
  if (count <= 0) return current;
  // The remainder takes the sign of `current`, so adding the count brings it into range: -1 with a
  // count of 5 becomes 4, and the first index tried is then 0.
  LONG start = ((current % count) + count) % count;
  // Stopping before `count` steps leaves out the start itself: with a count of 3 and a start of 2,
  // the loop tries 0 and then 1.
  for (LONG step = 1; step < count; ++step) {
    LONG index = (start + step) % count;
    CompleteDevmode* values = WorkingValues(state);
    bool available = orientation ? HostIsOrientationAvailable(state, values, index) != 0
                                 : HostIsPaperSizeAvailable(state, values, index) != 0;
    if (available) return index;
  }
  return current;
}

void FillPagePreview(HWND control, UISheetState* state) {
  CompleteDevmode* values = WorkingValues(state);
  PagePreviewDesc preview{HostIsPortrait(state, values) ? 0 : 1, HostGetMirror(state, values),
                          HostGetNegative(state, values),        HostGetEdgeToEdge(state, values),
                          HostGetScale(state, values),           HostGetRotation(state, values)};
  SendMessageW(control, PAGM_SETPREVIEW, 1, reinterpret_cast<LPARAM>(&preview));
  InvalidateRect(control, nullptr, TRUE);
}

}  // namespace

LONG_PTR PaperInit(HWND page, const UIControlRecord* record, UISheetState* state, LONG_PTR first) {
  if (first == 1) return 0;
  ApplyControlConditions(page, record, state);
  // The conditions come first because they can force a value into the working copy, which the fill
  // then reads.
  if (HWND control = ControlOf(page, record)) FillPaper(page, control, state);
  return 0;
}

LONG_PTR PaperRefresh(HWND page, const UIControlRecord* record, UISheetState* state) {
  return PaperInit(page, record, state, 0);
}

LONG_PTR PaperCommand(HWND page, const UIControlRecord* record, UISheetState* state,
                      LONG_PTR controlId, LONG_PTR code, LONG_PTR position) {
  (void)page;
  (void)position;
  if (controlId != record->iCtrlId || (code != PAPN_NEXTSIZE && code != PAPN_NEXTORIENTATION))
    return 0;
  bool orientation = code == PAPN_NEXTORIENTATION;
  // The value's place comes from the host, not from the record's own value offset.
  LONG offset = orientation ? HostGetOrientationItemOffset(state)
                            : HostGetPaperSizeItemOffset(state);
  CompleteDevmode* values = WorkingValues(state);
  LONG count = orientation ? HostGetOrientationCount(state, values)
                           : HostGetPaperSizeCount(state, values);
  LONG current = ReadValue(state, offset);
  LONG next = NextAvailable(state, current, count, orientation);
  // When no other index is allowed the sheet stays unmarked, and 0 reports that nothing changed.
  if (next == current) return 0;
  WriteValue(state, offset, next);
  state->flags |= kSheetChanged;
  return 1;
}

LONG_PTR PagePreviewInit(HWND page, const UIControlRecord* record, UISheetState* state,
                         LONG_PTR first) {
  if (first == 1) return 0;
  ApplyControlConditions(page, record, state);
  if (HWND control = ControlOf(page, record)) FillPagePreview(control, state);
  return 0;
}

LONG_PTR PagePreviewRefresh(HWND page, const UIControlRecord* record, UISheetState* state) {
  return PagePreviewInit(page, record, state, 0);
}
