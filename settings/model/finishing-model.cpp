// The finishing description of the three models (module file table row 8): which settings decide
// a job's finishing and how their values become the journal's codes. The settings behind it:
//   iJFOption, as ComputeJobFinishingOption sets it: 0 no finishing, 1 several pages per sheet,
//     3 booklet, 4 print on another paper fitted to it, 5 zoom, 7 print on another paper at
//     natural size, 8 booklet of a paper bound on the other side (2 and 6 are never set);
//   iMultiImage: the index of the pages-per-sheet choice (1, 2, 4, 6, 9, 16), 0 for one page;
//   iPageLayout, iBorderType, iScalePosition (1-9, 5 the centre), fPrintCards, iPageChange and
//     iRotationRule: their values 0 and up as the tables below list them.
// The printers duplex in hardware, so manual duplex is never needed; a printer with its collator
// (HWCollator 1) collates the copies itself.
#include "shared/complete-devmode.h"
#include "shared/finishing-model.h"
#include "shared/rule-stream.h"

namespace {

// By iJFOption: the job-finishing mode.
constexpr LONG kModes[] = {1, 3, 1, 4, 2, 5, 1, 7, 4};
constexpr FinishingValueMap kModeMap = {9, kModes};

// By iJFOption: the booklet options.
constexpr LONG kBooklet[] = {0, 0, 0, 1, 0, 0, 0, 0, 1};
constexpr FinishingValueMap kBookletMap = {9, kBooklet};

// By iPageLayout: across then down, down then across, up then across.
constexpr LONG kCellOrders[] = {1, 2, 3};
constexpr FinishingValueMap kCellOrderMap = {3, kCellOrders};

// By iBorderType: none, lines between the cells, a frame around each cell, both; black solid
// lines one unit wide, on both sides of the sheet.
// (Line style 2 is solid; 1 would mean no borders at all.)
constexpr FinishingBorderRow kBorders[] = {
    {{0}, nullptr},
    {{0x01, 0x01, 0, 0, 0, 0, 0, 0, 2, 0, 1, 0, 0, 0, 0, 0}, nullptr},
    {{0x02, 0x01, 0, 0, 0, 0, 0, 0, 2, 0, 1, 0, 0, 0, 0, 0}, nullptr},
    {{0x03, 0x01, 0, 0, 0, 0, 0, 0, 2, 0, 1, 0, 0, 0, 0, 0}, nullptr},
};
constexpr FinishingTable<FinishingBorderRow> kBorderTable = {4, kBorders};

// By iMultiImage from 1: {cells, columns}. Two pages share a portrait sheet one above the other,
// so that the player turns the sheet and puts them side by side.
constexpr FinishingCellsRow kCells[] = {{2, 1}, {4, 2}, {6, 3}, {9, 3}, {16, 4}};
constexpr FinishingTable<FinishingCellsRow> kCellsTable = {5, kCells};

// By iStaple (10 values): the printer staples the sheets as they come.
constexpr LONG kOutputOrders[] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
constexpr FinishingValueMap kOutputOrderMap = {10, kOutputOrders};

// By iScalePosition: 1-3 top left, centre, right; 4-6 the middle; 7-9 the bottom.
constexpr LONG kScalePositions[] = {17, 17, 20, 18, 33, 36, 34, 65, 68, 66};
constexpr FinishingValueMap kScalePositionMap = {10, kScalePositions};

// By iPageChange: a new side at a change of paper size only where the mode needs it.
constexpr LONG kPageChanges[] = {0x0101};
constexpr FinishingValueMap kPageChangeMap = {1, kPageChanges};

// By iRotationRule: the sheet and the cells turn as the pages need.
constexpr FinishingRotationRow kRotations[] = {{2, 0, 0, 0, 0, 2, 0, 0, 90, 270, 0}};
constexpr FinishingTable<FinishingRotationRow> kRotationTable = {1, kRotations};

// By fPrintCards: each page once, or repeated in the cells.
constexpr LONG kCards[] = {1, 2};
constexpr FinishingValueMap kCardMap = {2, kCards};

constexpr ModelRuleStream kHasCollator[] = {PRINTER_SETTING(HWCollator), 1, kRuleEqual, kRuleEnd};

}  // namespace

constinit const FinishingModel kFinishingModel = {
    kFinishingModelKind,
    kFinishingModelSize,
    kFinishingNoManualDuplex,
    nullptr,  // no start-page actions
    nullptr,  // no end-page actions
    nullptr,  // finishing is never forced on
    nullptr,  // no reversed second manual-duplex pass
    DEVMODE_SETTING(iPageLayout),
    DEVMODE_SETTING(iJFOption),
    DEVMODE_SETTING(iBorderType),
    DEVMODE_SETTING(iJFOption),
    0,
    DEVMODE_SETTING(iStaple),
    DEVMODE_SETTING(iMultiPaperInd),
    DEVMODE_SETTING(iScalePosition),
    DEVMODE_SETTING(iScaleFactor),
    DEVMODE_SETTING(iSizeUnits),
    DEVMODE_SETTING(iPageChange),
    DEVMODE_SETTING(iPosterOverlap),
    &kCellOrderMap,
    &kModeMap,
    &kBorderTable,
    &kBookletMap,
    nullptr,  // booklets are fitted to the page's own paper turned
    &kCellsTable,
    &kOutputOrderMap,
    &kScalePositionMap,
    &kPageChangeMap,
    nullptr,  // TrueType fonts are embedded only as the job needs them
    nullptr,  // border widths do not scale with the cell
    nullptr,  // cells and booklet pages run left to right
    nullptr,  // manual duplex: see the flags
    kHasCollator,
    DEVMODE_SETTING(iRotationRule),
    &kRotationTable,
    nullptr,  // the player's window is shown minimised
    nullptr,  // a trailing blank side is printed
    DEVMODE_SETTING(fPrintCards),
    &kCardMap,
};
