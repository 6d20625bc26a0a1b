// The model's finishing description: the record that module file table row 8 gives for each model
// and that only the job-finishing recorder reads. It names the settings that decide a job's
// finishing by SettingOffset, maps their values to the journal's codes through small tables and
// holds the rules that switch single behaviours on. An in-memory record of pointer-sized words, in
// this order; the size word is the record's size in its 32-bit layout (39 words).
//
// A word of 0 (no setting, table or rule) gives the default its reader states. Every table knows
// its length: a setting's value outside the table takes the default too.
#ifndef VELMAR_SHARED_FINISHING_MODEL_H
#define VELMAR_SHARED_FINISHING_MODEL_H

#include <windows.h>

#include "shared/driver-instance.h"

constexpr ULONG_PTR kFinishingModelKind = 3;
constexpr ULONG_PTR kFinishingModelSize = 156;

// Flags word.
constexpr ULONG_PTR kFinishingNoManualDuplex = 0x1;  // manual duplex is never needed
constexpr ULONG_PTR kFinishingNoCollation = 0x2;     // collation is never needed

// A table of `count` rows, row 0 first.
template <class Row>
struct FinishingTable {
  ULONG_PTR count;
  const Row* rows;
};

// A value map: one i32 per value of its setting. The mode and page-change maps hold a u16 code
// and a u16 0 per value, that is the code as an i32.
using FinishingValueMap = FinishingTable<LONG>;

// A row of the border table: 16 bytes copied to the journal's border field, then the two extra
// words of custom cell spacing, or none.
struct FinishingBorderRow {
  BYTE border[16];
  const ULONG* extra;  // two u32, or null
};

// A row of the cells table, by iMultiImage (value 1 is row 0).
struct FinishingCellsRow {
  ULONG cells;
  ULONG columns;
};

// A row of the booklet paper map; the map ends with a paper of -1.
struct FinishingBookletPaperRow {
  SHORT paper;
  SHORT orientation;
  SHORT sheetPaper;
  SHORT sheetOrientation;
};
constexpr SHORT kFinishingBookletPaperEnd = -1;

// A row of the rotation table (32 bytes), turned into the journal's rotation block.
struct FinishingRotationRow {
  ULONG kind;
  SHORT a;
  SHORT b;
  ULONG c;
  ULONG d;
  ULONG e;
  USHORT f;
  USHORT g;
  SHORT firstAngle;
  SHORT secondAngle;
  ULONG h;
};
static_assert(sizeof(FinishingRotationRow) == 32);

// An entry of a page action list.
struct PageAction {
  ULONG_PTR type;    // kPageAction*
  const void* data;  // by type: a PageActionBranch, a module id, a PageActionEvent
};
enum PageActionType : ULONG_PTR {
  kPageActionReturn = 0,      // back to where the last branch was taken
  kPageActionEnd = 1,         // the end of the list
  kPageActionBranch = 2,      // data: PageActionBranch
  kPageActionAddOnHook = 4,   // data: the add-on's module id
  kPageActionHostEvent = 12,  // data: PageActionEvent
};
struct PageActionBranch {
  const ModelRuleStream* rule;
  const PageAction* whenHolds;
  const PageAction* otherwise;
};
struct PageActionEvent {
  LONG_PTR eventId;
  void* data;
};

struct FinishingModel {
  ULONG_PTR kind;                                // 1: kFinishingModelKind
  ULONG_PTR size;                                // 2: kFinishingModelSize
  ULONG_PTR flags;                               // 3: kFinishingNo*
  const PageAction* startPageActions;            // 4
  const PageAction* endPageActions;              // 5
  const ModelRuleStream* forcedOnRule;           // 6: finishing applies whatever the settings
  const ModelRuleStream* reverseSecondPassRule;  // 7: the second manual-duplex pass runs reversed
  ULONG_PTR cellOrderSetting;                    // 8: iPageLayout
  ULONG_PTR modeSetting;                         // 9: iJFOption, for the mode
  ULONG_PTR borderSetting;                       // 10: iBorderType
  ULONG_PTR bookletSetting;                      // 11: iJFOption, for the booklet flag
  ULONG_PTR unused12;                            // 12
  ULONG_PTR stapleSetting;                       // 13: iStaple, for the output order
  ULONG_PTR multiPaperSetting;                   // 14: iMultiPaperInd, or 0
  ULONG_PTR scalePositionSetting;                // 15: iScalePosition
  ULONG_PTR scaleFactorSetting;                  // 16: iScaleFactor
  ULONG_PTR sizeUnitsSetting;                    // 17: iSizeUnits
  ULONG_PTR pageChangeSetting;                   // 18: iPageChange
  ULONG_PTR posterOverlapSetting;                // 19: iPosterOverlap
  const FinishingValueMap* cellOrderMap;         // 20: by word 8
  const FinishingValueMap* modeMap;              // 21: by word 9; the low 16 bits are the mode
  const FinishingTable<FinishingBorderRow>* borderTable;  // 22: by word 10
  const FinishingValueMap* bookletMap;                    // 23: by word 11; 0 or 1
  const FinishingBookletPaperRow* bookletPaperMap;        // 24
  const FinishingTable<FinishingCellsRow>* cellsTable;    // 25: by iMultiImage, 1 first
  const FinishingValueMap* outputOrderMap;                // 26: by word 13
  const FinishingValueMap* scalePositionMap;              // 27: by word 15
  const FinishingValueMap* pageChangeMap;     // 28: by word 18; the low 16 bits are the code
  const ModelRuleStream* embedTrueTypeRule;   // 29
  const ModelRuleStream* borderScalesRule;    // 30
  const ModelRuleStream* rightToLeftRule;     // 31
  const ModelRuleStream* noManualDuplexRule;  // 32
  const ModelRuleStream* noCollationRule;     // 33
  ULONG_PTR rotationSetting;                  // 34: iRotationRule
  const FinishingTable<FinishingRotationRow>* rotationTable;  // 35: by word 34
  const ModelRuleStream* hiddenPlayerRule;                    // 36
  const ModelRuleStream* dropBlankSideRule;                   // 37
  ULONG_PTR cardSetting;                                      // 38: fPrintCards
  const FinishingValueMap* cardMap;                           // 39: by word 38
};
static_assert(sizeof(FinishingModel) == 39 * sizeof(void*));

// The record of module file table row 8, the same for the three models.
extern const FinishingModel kFinishingModel;

#endif
