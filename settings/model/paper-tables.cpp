// The model's paper, paper-source and value tables (shared by the three models) and the lookups
// over them.
#include <array>

#include "settings/model/model-data.h"
#include "settings/model/model-tables-private.h"
#include "shared/rule-stream.h"

namespace {

// Rule streams are written in postfix order: two operands come before each comparison, and a
// joining operator follows the results it combines. This rule reads (OptLCTTAVRIK == 1) or
// (OptLCTMOLVENA == 1), so either option alone is enough. kRuleEnd must stay last because the
// array carries no length with it.
constexpr ModelRuleStream kLargeCapacityTraysInstalled[] = {PRINTER_SETTING(OptLCTTAVRIK),
                                                            1,
                                                            kRuleEqual,
                                                            PRINTER_SETTING(OptLCTMOLVENA),
                                                            1,
                                                            kRuleEqual,
                                                            kRuleOr,
                                                            kRuleEnd};
constexpr ModelRuleStream kTray7Installed[] = {PRINTER_SETTING(OptTray7), 1, kRuleEqual, kRuleEnd};
// Compares 1 with 0, so it fails whatever the settings are. An entry can stay in a table, and keep
// its index, without being offered.
constexpr ModelRuleStream kNever[] = {1, 0, kRuleEqual, kRuleEnd};
constexpr ModelRuleStream kHardwareCollator[] = {PRINTER_SETTING(HWCollator), 1, kRuleEqual,
                                                 kRuleEnd};

// Paper number n (index + 1) is media-ready when a present tray's available-size field names
// it: trays 1-3 always count, trays 4-6 with a large-capacity option, tray 7 with its option;
// the bypass, large-capacity and one-sheet bypass terms are and-ed with a false constant.
constexpr size_t kMediaReadyRuleLength = 54;
// Spells the rule out once for all papers, with only the number n changing. The array length is
// exact: an added term needs a larger kMediaReadyRuleLength or the list does not compile, and a
// removed one leaves zeros after kRuleEnd.
constexpr std::array<ModelRuleStream, kMediaReadyRuleLength> MediaReadyRule(LONG n) {
  // Each tray term leaves one result, which the following kRuleOr folds into the running answer.
  // The tray 4-6 results are joined first and then and-ed with the option test, so the options do
  // not restrict trays 1-3. For n = 4, a 4 in tray 5 counts only if one of the two options is 1,
  // while a 4 in tray 1 is enough by itself.
  return {PRINTER_SETTING(AvailableSizesTray1),
          n,
          kRuleEqual,
          PRINTER_SETTING(AvailableSizesTray2),
          n,
          kRuleEqual,
          kRuleOr,
          PRINTER_SETTING(AvailableSizesTray3),
          n,
          kRuleEqual,
          kRuleOr,
          PRINTER_SETTING(AvailableSizesTray4),
          n,
          kRuleEqual,
          PRINTER_SETTING(AvailableSizesTray5),
          n,
          kRuleEqual,
          kRuleOr,
          PRINTER_SETTING(AvailableSizesTray6),
          n,
          kRuleEqual,
          kRuleOr,
          PRINTER_SETTING(OptLCTTAVRIK),
          1,
          kRuleEqual,
          PRINTER_SETTING(OptLCTMOLVENA),
          1,
          kRuleEqual,
          kRuleOr,
          kRuleAnd,
          kRuleOr,
          PRINTER_SETTING(AvailableSizesTray7),
          n,
          kRuleEqual,
          PRINTER_SETTING(OptTray7),
          1,
          kRuleEqual,
          kRuleAnd,
          kRuleOr,
          PRINTER_SETTING(AvailableSizesBypass),
          n,
          kRuleEqual,
          PRINTER_SETTING(AvailableSizesLCT),
          n,
          kRuleEqual,
          kRuleOr,
          PRINTER_SETTING(AvailableSizesOneSheetBypass),
          n,
          kRuleEqual,
          kRuleOr,
          0,
          kRuleAnd,
          kRuleOr,
          kRuleEnd};
}
// Gives each paper number its own array with static storage, so the pointer that data() yields
// stays valid for the whole run. A pointer into the value returned by MediaReadyRule would dangle.
template <LONG n>
constexpr std::array<ModelRuleStream, kMediaReadyRuleLength> kMediaReady = MediaReadyRule(n);

// {width, height, printable width, printable height, left margin, top margin} in portrait,
// then in landscape.
constexpr PaperGeometry kGeometry[kPaperCount][2] = {
    {{3600, 5400, 3456, 5300, 71, 50}, {5400, 3600, 5080, 3500, 158, 50}},  // 12 x 18 in
    {{3300, 5100, 3144, 5000, 75, 50}, {5100, 3300, 4976, 3200, 60, 50}},   // 11 x 17 in
    {{2550, 4200, 2400, 4100, 75, 50}, {4200, 2550, 4080, 2450, 60, 50}},   // Legal
    {{2550, 3300, 2400, 3200, 75, 50}, {3300, 2550, 3180, 2450, 60, 50}},   // Letter
    {{2175, 3150, 2024, 3050, 75, 50}, {3150, 2175, 3024, 2075, 60, 50}},   // Executive
    {{1650, 2550, 1496, 2450, 75, 50}, {2550, 1650, 2424, 1550, 60, 50}},   // 5.5 x 8.5 in
    {{3507, 4960, 3360, 4860, 71, 50}, {4960, 3507, 4840, 3407, 59, 50}},   // A3
    {{2480, 3507, 2336, 3407, 71, 50}, {3507, 2480, 3384, 2380, 59, 50}},   // A4
    {{1748, 2480, 1600, 2380, 71, 50}, {2480, 1748, 2360, 1648, 59, 50}},   // A5
    {{1240, 1748, 1096, 1648, 71, 50}, {1748, 1240, 1624, 1140, 59, 50}},   // A6
    {{3035, 4299, 2888, 4199, 71, 50}, {4299, 3035, 4176, 2935, 59, 50}},   // B4 JIS
    {{2149, 3035, 2000, 2935, 71, 50}, {3035, 2149, 2912, 2049, 59, 50}},   // B5 JIS
    {{1511, 2149, 1368, 2049, 71, 50}, {2149, 1511, 2024, 1411, 59, 50}},   // B6
    {{2400, 3900, 2248, 3800, 75, 50}, {3900, 2400, 3776, 2300, 60, 50}},   // 8 x 13 in
    {{2475, 3900, 2320, 3800, 75, 50}, {3900, 2475, 3776, 2375, 60, 50}},   // 8.25 x 13 in
    {{2550, 3900, 2400, 3800, 75, 50}, {3900, 2550, 3776, 2450, 60, 50}},   // 8.5 x 13 in
    {{3153, 4606, 3008, 4506, 71, 50}, {4606, 3153, 4488, 3053, 59, 50}},   // 8K
    {{2303, 3153, 2160, 3053, 71, 50}, {3153, 2303, 3032, 2203, 59, 50}},   // 16K
    {{-1, -1, -1, -1, 75, 50}, {-1, -1, -1, -1, 59, 50}},                   // user-defined size
};

// Builds one record around the geometry row at the same index, portrait first and landscape
// second. The row order of kGeometry and the index passed here must therefore change together.
constexpr PaperRecord Paper(int index, LONG code, LONG nameId, BYTE measure,
                            const ModelRuleStream* mediaReady) {
  // The record keeps pointers into kGeometry, not copies of the sizes. Letter, index 3, points at
  // 2550 x 3300, which is 8.5 x 11 inches at 300 units per inch.
  return {code,    nameId,    &kGeometry[index][0], &kGeometry[index][1], 0, measure, 0,
          nullptr, mediaReady};
}

// Shared filter for tables whose entries keep their rule in different members; the member pointer
// `rule` says which one to test. A null table gives 0.
template <class T>
int ListOffered(DriverInstance* instance, CompleteDevmode* settings, const T* table, int count,
                const ModelRuleStream* T::*rule, int* indexes, int capacity) {
  int offered = 0;
  for (int index = 0; table && index < count; ++index) {
    if (!RuleHolds(instance, table[index].*rule, settings)) continue;
    // Counting goes on after the buffer is full, so the result may exceed `capacity` and callers
    // must not read that many indexes blindly. If entries 0 and 2 hold and capacity is 1, only 0
    // is stored but 2 is returned. A capacity of 0 just counts.
    if (offered < capacity) indexes[offered] = index;
    ++offered;
  }
  return offered;
}

const ModelDescriptor* DescriptorOf(const DriverInstance* instance) {
  return instance ? instance->descriptor : nullptr;
}

}  // namespace

// The position is the private paper number and the first number after it is the public code:
// Letter is index 3 with code 1. Inserting or moving a row changes what a stored index means, and
// also requires moving its geometry row and its kMediaReady number, which is index + 1. The
// user-defined entry has -1 sizes, which the conversion code takes as having no fixed size.
constinit const PaperRecord kPaperRecords[kPaperCount] = {
    Paper(0, 260, 7424, kPaperInch, kMediaReady<1>.data()),
    Paper(1, 3, 7425, kPaperInch, kMediaReady<2>.data()),
    Paper(2, 5, 7426, kPaperInch, kMediaReady<3>.data()),
    Paper(3, 1, 7427, kPaperInch, kMediaReady<4>.data()),
    Paper(4, 7, 7428, kPaperInch, kMediaReady<5>.data()),
    Paper(5, 6, 7429, kPaperInch, kMediaReady<6>.data()),
    Paper(6, 8, 7430, kPaperMetric, kMediaReady<7>.data()),
    Paper(7, 9, 7431, kPaperMetric, kMediaReady<8>.data()),
    Paper(8, 11, 7432, kPaperMetric, kMediaReady<9>.data()),
    Paper(9, 457, 7433, kPaperMetric, kMediaReady<10>.data()),
    Paper(10, 12, 7434, kPaperMetric, kMediaReady<11>.data()),
    Paper(11, 13, 7435, kPaperMetric, kMediaReady<12>.data()),
    Paper(12, 262, 7436, kPaperMetric, kMediaReady<13>.data()),
    Paper(13, 257, 7437, kPaperInch, kMediaReady<14>.data()),
    Paper(14, 258, 7438, kPaperInch, kMediaReady<15>.data()),
    Paper(15, 14, 7439, kPaperInch, kMediaReady<16>.data()),
    Paper(16, 259, 7440, kPaperMetric, kMediaReady<17>.data()),
    Paper(17, 480, 7441, kPaperMetric, kMediaReady<18>.data()),
    Paper(18, kUserDefinedPaperCode, 7489, kPaperMetric, kMediaReady<19>.data()),
};

// Position and code are different numbers here too: tray 2 is index 2 with code 3, and tray 3 is
// index 3 with code 2. The last two rows carry kNever, so ValidateSourceChoice refuses them even
// though their codes are listed.
constinit const PaperSourceRecord kPaperSources[kPaperSourceCount] = {
    {7, 7367, nullptr},                         // automatic selection
    {1, 7368, nullptr},                         // tray 1
    {3, 7369, nullptr},                         // tray 2
    {2, 7370, nullptr},                         // tray 3
    {257, 7371, kLargeCapacityTraysInstalled},  // tray 4
    {258, 7372, kLargeCapacityTraysInstalled},  // tray 5
    {259, 7373, kLargeCapacityTraysInstalled},  // tray 6
    {260, 7374, kTray7Installed},               // tray 7
    {11, 7377, kNever},                         // large capacity
    {4, 7375, kNever},                          // bypass tray
};

// The middle value 65535 stands for any paper, so a listed source is kept with whatever paper is
// chosen. A source code not in the list is replaced by the first group's, 7.
constinit const SourceCopyTriple kSourceTriples[] = {
    {7, 65535, 16384},   {1, 65535, 16384},   {3, 65535, 16384},    {2, 65535, 16384},
    {257, 65535, 16384}, {258, 65535, 16384}, {259, 65535, 16384},  {260, 65535, 16384},
    {11, 65535, 16384},  {4, 65535, 16384},   {kValueMapEnd, 0, 0},
};

// Keyed by source code, not by position in kPaperSources; a new source needs a row here as well as
// in kSourceTriples.
constinit const ValueMapEntry kSourceCopyLimits[] = {
    {7, 9999},
    {1, 9999},
    {3, 9999},
    {2, 9999},
    {257, 9999},
    {258, 9999},
    {259, 9999},
    {260, 9999},
    {11, 9999},
    {4, 9999},
    {kValueMapEnd, kValueMapEnd},
};
// dmPrintQuality: 300 and 600 dpi, then high, medium, low and draft.
constinit const ValueMapEntry kPrintQualityMap[] = {
    {300, 0}, {600, 1}, {-4, 1}, {-3, 1}, {-2, 0}, {-1, 0}, {kValueMapEnd, kValueMapEnd}};
// Value 3 has no row, so MapDevmodeValue resolves it through the default it is given.
constinit const ValueMapEntry kTTOptionMap[] = {
    {4, 0}, {2, 1}, {1, 2}, {kValueMapEnd, kValueMapEnd}};
constinit const ValueMapEntry kOrientationMap[] = {{1, 0}, {2, 1}, {kValueMapEnd, kValueMapEnd}};
constinit const ValueMapEntry kDuplexMap[] = {{1, 0}, {2, 1}, {3, 2}, {kValueMapEnd, kValueMapEnd}};
constinit const ValueMapEntry kCollateMap[] = {{0, 0}, {1, 1}, {kValueMapEnd, kValueMapEnd}};
constinit const ValueMapEntry kColorMap[] = {{1, 0}, {2, 1}, {kValueMapEnd, kValueMapEnd}};

// HighestCopyCount takes the first entry whose rule holds, so a conditional limit must stand
// before a more general one.
constinit const CopiesRuleEntry kCopiesRules[] = {{9999, nullptr}, {kValueMapEnd, nullptr}};

constinit const FeatureSwitch kDuplexSwitch = {1, kAlwaysHolds};
constinit const FeatureSwitch kCollateSwitch = {1, kHardwareCollator};

// The order agrees with kPrintQualityMap, where 300 maps to 0 and 600 to 1, the positions of those
// resolutions here.
constinit const ResolutionEntry kResolutions[kResolutionCount] = {{300, 300, nullptr},
                                                                  {600, 600, nullptr}};

// Lists of offered choices hold positions, not these numbers: position 2 means 4.
constinit const NupChoice kNupChoices[kNupChoiceCount] = {
    {1, nullptr}, {2, nullptr}, {4, nullptr}, {6, nullptr}, {9, nullptr}, {16, nullptr}};

// There is no end marker, so a reader needs the element count.
constinit const DataTypeEntry kDataTypes[] = {{"RAW", nullptr}, {"EMF", nullptr}};

// Searches the descriptor's own table only; papers supplied by the model hook are not found here,
// unlike in FindPaperIndex. The result points into that table. `index` may be null, and it is left
// untouched when nothing matches.
const PaperRecord* FindPaperByCode(const ModelDescriptor* descriptor, LONG code, int* index) {
  if (!descriptor || !descriptor->papers) return nullptr;
  for (ULONG_PTR i = 0; i < descriptor->paperCount; ++i) {
    if (descriptor->papers[i].code != code) continue;
    if (index) *index = static_cast<int>(i);
    return &descriptor->papers[i];
  }
  return nullptr;
}

// The first row with the key wins. On a miss, or with a null map, `*value` keeps its old content,
// so callers must test the result or set it beforehand. The end marker itself can never be found
// as a key.
bool LookupValueMap(const ValueMapEntry* map, LONG key, LONG* value) {
  for (; map && map->key != kValueMapEnd; ++map) {
    if (map->key != key) continue;
    *value = map->value;
    return true;
  }
  return false;
}

// `defaultValue` is another key to look up, not a ready result. With kTTOptionMap, value 3 and
// default 2 give 1, the value mapped from 2. If neither key is listed the result is 0, which can
// also be a genuine mapped value.
LONG MapDevmodeValue(const ValueMapEntry* map, LONG value, LONG defaultValue) {
  LONG mapped = 0;
  if (LookupValueMap(map, value, &mapped) || LookupValueMap(map, defaultValue, &mapped))
    return mapped;
  return 0;
}

// Picks the table, its count and its rule member for ListOffered, and passes on its total, which
// can exceed `capacity`. Papers are filtered by availability, not by mediaReady. Without an
// instance or a descriptor nothing is offered.
int ListOfferedEntries(DriverInstance* instance, CompleteDevmode* settings, OfferedList list,
                       int* indexes, int capacity) {
  const ModelDescriptor* d = DescriptorOf(instance);
  if (!d) return 0;
  switch (list) {
    case OfferedList::Papers:
      return ListOffered(instance, settings, d->papers, static_cast<int>(d->paperCount),
                         &PaperRecord::availability, indexes, capacity);
    case OfferedList::PaperSources:
      return ListOffered(instance, settings, d->paperSources, static_cast<int>(d->paperSourceCount),
                         &PaperSourceRecord::rule, indexes, capacity);
    case OfferedList::Resolutions:
      return ListOffered(instance, settings, d->resolutions, static_cast<int>(d->resolutionCount),
                         &ResolutionEntry::rule, indexes, capacity);
    case OfferedList::NupChoices:
      return ListOffered(instance, settings, d->nupChoices, static_cast<int>(d->nupCount),
                         &NupChoice::rule, indexes, capacity);
  }
  return 0;
}

bool IsPaperMediaReady(DriverInstance* instance, int paperIndex, CompleteDevmode* settings) {
  const ModelDescriptor* descriptor = DescriptorOf(instance);
  // The negative test must come before the cast, which would turn -1 into a huge unsigned number.
  if (!descriptor || !descriptor->papers || paperIndex < 0 ||
      static_cast<ULONG_PTR>(paperIndex) >= descriptor->paperCount)
    return false;
  const ModelRuleStream* rule = descriptor->papers[paperIndex].mediaReady;
  // A paper without a media rule counts as not ready.
  return rule && RuleHolds(instance, rule, settings);
}

bool IsFeatureAvailable(DriverInstance* instance, const FeatureSwitch* feature,
                        CompleteDevmode* settings) {
  // A zero value switches the feature off before its rule is evaluated.
  return feature && feature->value != 0 && RuleHolds(instance, feature->rule, settings);
}

LONG HighestCopyCount(DriverInstance* instance, const CopiesRuleEntry* list,
                      CompleteDevmode* settings) {
  for (; list && list->highestCopyCount != kValueMapEnd; ++list)
    if (RuleHolds(instance, list->rule, settings)) return list->highestCopyCount;
  // Reached when the list is null or no rule holds; 0 then means that no limit was found.
  return 0;
}
