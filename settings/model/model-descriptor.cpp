// The model table and the three model descriptors. The descriptors are the same but for the
// print-rate record (word 75); every table they point to is shared.
#include "settings/model/command-scripts-private.h"
#include "settings/model/model-data.h"
#include "settings/model/model-tables-private.h"
#include "settings/settings-field-list.h"
#include "shared/macro-descriptor.h"

#if VELMAR_MODEL_SHEET_LISTS
#include "settings/model/sheet-lists-private.h"
#include "shared/ui-page.h"

extern const ModelRuleStream kInvalidUserCodeRule[];
extern const ModelRuleStream kInvalidUserIdRule[];
extern const ModelRuleStream kInvalidPasswordRule[];
extern const ModelRuleStream kInvalidFileNameRule[];
extern const ModelRuleStream kInvalidOwnerIdRule[];
extern const ModelRuleStream kInvalidNetworkKeyRule[];
#endif

namespace {

// The staple capability: 1 when a booklet finisher, the finisher or the booklet processor is
// installed, else 2.
constexpr ModelRuleStream kStapleRule[] = {PRINTER_SETTING(OptBookletFinisher),
                                           1,
                                           kRuleEqual,
                                           PRINTER_SETTING(OptFinisherAFE),
                                           1,
                                           kRuleEqual,
                                           PRINTER_SETTING(OptBookletProcessor),
                                           1,
                                           kRuleEqual,
                                           kRuleOr,
                                           kRuleOr,
                                           1,
                                           kRuleNotEqual,
                                           1,
                                           kRuleAdd,
                                           kRuleEnd};

constexpr ValueMapEntry kUnusedMap[] = {{1, 0}, {0x08000000, 0}};

constexpr TaggingRecord kTagging = {kAlwaysHolds, {0, 1, 0, 1}};

constexpr BYTE kZeroArea[32] = {};

// The macro manager: storage 0 the local files, storage 1 the printer's memory, each deleted
// whole by its runtime switch; one list box over the job's macro id, storage and file. Its event
// ids are a block no model page uses, so its page shows on none of the models.
constexpr MacroStorageEntry kMacroStorages[] = {
    {{kMacroSettingRuntime, offsetof(RuntimeSettings, iMDeleteFromLocal)}, 7183},
    {{kMacroSettingRuntime, offsetof(RuntimeSettings, iMDeleteFromMemory)}, 7184},
};
constexpr MacroListItem kMacroItems[] = {
    {{kMacroSettingRecord, offsetof(CompleteDevmode, iMacroID)},
     {kMacroSettingRecord, offsetof(CompleteDevmode, iMacroDest)},
     {kMacroSettingRecord, offsetof(CompleteDevmode, szMacro)},
     {0, 0},
     kMacroFirstEventId + 10},
};
constexpr MacroDescriptor kMacroDescriptor = {
    7170,
    7171,
    7172,
    7173,
    7174,
    7175,
    7176,
    7177,
    7178,
    7179,
    7180,
    7181,
    7182,
    2,
    kMacroStorages,
    1,
    kMacroItems,
    kMacroFirstEventId,
    kMacroFirstEventId + 1,
    kMacroFirstEventId + 2,
    kMacroFirstEventId + 3,
    kMacroFirstEventId + 4,
    kMacroFirstEventId + 5,
    kMacroFirstEventId + 6,
    kMacroFirstEventId + 7,
    {kMacroFirstEventId + 8, kMacroFirstEventId + 9},
    kMacroCaptureOffersCancel,
};

constexpr PersonalityEntry kPersonalities[] = {{u"PCL 5e", {.value = 1}}};

constexpr PrintRateRecord kPrintRates[kModelCount] = {
    {{.value = 1}, 90, 90, 1},
    {{.value = 1}, 110, 110, 1},
    {{.value = 1}, 135, 135, 1},
};

constexpr ULONG_PTR kTrueTypeCaps = 11;  // bitmap, download, download as outline
constexpr ULONG_PTR kLandscapeRotation = 90;

#if VELMAR_MODEL_SHEET_LISTS
// The job settings' checks (after a change; on leaving a page; none before apply): a check holds
// while a job dialog's field check marks its value invalid, and shows that value's message under
// the driver's caption 6000 with the exclamation icon. A change answers at once only the user
// code, which its box checks as it is typed: the job details are checked when the job type's list
// fills, so a check of them after a change would hold from the sheet's first change on, the
// details button's press among them, before their dialog could open; their dialog's OK tells
// them.
constexpr LONG_PTR kCheckCaption = 6000;
constexpr LONG_PTR kCheckStyle = MB_ICONEXCLAMATION;
LONG_PTR Rule(const ModelRuleStream* rule) { return reinterpret_cast<LONG_PTR>(rule); }
const SheetMessageEntry kChangeChecks[] = {
    {Rule(kInvalidUserCodeRule), kCheckCaption, 7851, kCheckStyle},
};
const SheetMessageEntry kPageLeaveChecks[] = {
    {Rule(kInvalidUserCodeRule), kCheckCaption, 7851, kCheckStyle},
    {Rule(kInvalidUserIdRule), kCheckCaption, 7849, kCheckStyle},
    {Rule(kInvalidPasswordRule), kCheckCaption, 7852, kCheckStyle},
    {Rule(kInvalidFileNameRule), kCheckCaption, 7853, kCheckStyle},
    {Rule(kInvalidOwnerIdRule), kCheckCaption, 7850, kCheckStyle},
    {Rule(kInvalidNetworkKeyRule), kCheckCaption, 7866, kCheckStyle},
};
const SheetMessageList kChangeCheckList = {1, kChangeChecks};
const SheetMessageList kPageLeaveCheckList = {6, kPageLeaveChecks};
const SheetMessageList kApplyCheckList = {0, nullptr};
constexpr const void* kPageList = &kSheetPageList;
constexpr const void* kChangeChecksField = &kChangeCheckList;
constexpr const void* kPageLeaveChecksField = &kPageLeaveCheckList;
constexpr const void* kApplyChecksField = &kApplyCheckList;
constexpr const void* kDialogList = &kSheetDialogList;
#else
// The kernel-mode driver shows no property sheets.
constexpr const void* kPageList = nullptr;
constexpr const void* kChangeChecksField = nullptr;
constexpr const void* kPageLeaveChecksField = nullptr;
constexpr const void* kApplyChecksField = nullptr;
constexpr const void* kDialogList = nullptr;
#endif

constexpr ModelDescriptor Descriptor(int model) {
  return {
      1,      // format
      0x11E,  // driver version
      kModelDevmodeSize,
      kModelRuntimeOffset,
      kModelCompleteSize,
      kDefaultDevmodeRegion.data(),
      kDefaultPrinterPart.data(),
      kModuleFileRowCount,
      kModuleFileTable,
      kJobStartCommands,
      kJobEndCommands,
      kCommandSet4,
      kPageStartCommands,
      kPageEndCommands,
      &kSettingsItemNameTable,
      kPageList,
      kChangeChecksField,
      kPageLeaveChecksField,
      kApplyChecksField,
      nullptr,  // no final consistency rule
      kDialogList,
      kSourceTriples,
      kSourceCopyLimits,
      kPrintQualityMap,
      kTTOptionMap,
      kOrientationMap,
      kDuplexMap,
      kCollateMap,
      kColorMap,
      {kUnusedMap, kUnusedMap, kUnusedMap, kUnusedMap},
      kCopiesRules,
      kSettingsFieldTable.data(),
      0x4240,  // the PCL core's device feature flags
      300,     // paper units per inch
      kPaperCount,
      kPaperRecords,
      {3900, 5409},  // largest paper
      {1182, 1650},  // smallest paper
      kPaperSourceCount,
      kPaperSources,
      kResolutionCount,
      kResolutions,
      kRenderingRecords,
      kTrueTypeCaps | kLandscapeRotation << 16,
      &kDuplexSwitch,
      &kCollateSwitch,
      0x103,
      1,  // EMF compliant
      2,
      kDataTypes,
      &kFontDownloadRecord,
      -1,
      -1,
      &kPclModelRecord,
      1,  // printer class
      1,
      kZeroArea,
      1,
      sizeof(PaperRecord),
      75,
      &kTagging,
      &kMacroDescriptor,
      33,
      {.value = 1},  // colour capability: monochrome
      {.value = 1},  // media-ready list answered
      kNupChoiceCount,
      kNupChoices,
      1,
      kPersonalities,
      {.value = 0},  // memory capability: computed from the printer memory setting
      &kPrintRates[model],
      {.rule = kStapleRule},
      0,
      0,
      nullptr,  // no path-filling record
      0,
      0,
  };
}

constinit const ModelDescriptor kDescriptors[kModelCount] = {Descriptor(0), Descriptor(1),
                                                             Descriptor(2)};

// The descriptor word of each model field id, or -1; id 49 is the upper half of word 48.
constexpr int kNoWord = -1;
constexpr int WordOfField(int id) {
  if (id < 0 || id > kModelFieldLastId || id == 6 || id == 7 || id == 69) return kNoWord;
  if (id <= 5) return id;
  if (id <= 41) return id - 2;
  if (id == 42) return 41;
  if (id <= 48) return id;
  if (id <= 68) return id - 1;
  return id - 2;
}
static_assert(WordOfField(8) == 6 && WordOfField(41) == 39 && WordOfField(50) == 49 &&
              WordOfField(68) == 67 && WordOfField(70) == 68 && WordOfField(81) == 79);

}  // namespace

constinit const ModelTable kModelTable = {
    {u"Tavelle 40 PCL 5e", &kDescriptors[0]},
    {u"Tavelle 45 PCL 5e", &kDescriptors[1]},
    {u"Tavelle 55 PCL 5e", &kDescriptors[2]},
};

const void* GetModelField(const ModelDescriptor* descriptor, int fieldId) {
  if (!descriptor) return nullptr;
  auto words = reinterpret_cast<const BYTE*>(descriptor);
  if (fieldId == kModelFieldLandscapeRotation)
    return words + offsetof(ModelDescriptor, trueTypeCapsAndRotation) + sizeof(WORD);
  int word = WordOfField(fieldId);
  return word == kNoWord ? nullptr : words + word * sizeof(void*);
}
