// The model's tables, shared by the three descriptors.
#ifndef VELMAR_SETTINGS_MODEL_MODEL_TABLES_PRIVATE_H
#define VELMAR_SETTINGS_MODEL_MODEL_TABLES_PRIVATE_H

#include "settings/model/model-data.h"
#include "shared/rule-stream.h"

// A rule that always holds.
inline constexpr ModelRuleStream kAlwaysHolds[] = {1, kRuleEnd};

// A const object at namespace scope has internal linkage by default, so the file that defines one
// of these tables must see its extern declaration first, or the other users fail to link.
extern const PaperRecord kPaperRecords[kPaperCount];
extern const PaperSourceRecord kPaperSources[kPaperSourceCount];
// An array declared without a bound has an incomplete type here, so sizeof and range-based for do
// not compile on it.
extern const SourceCopyTriple kSourceTriples[];
extern const ValueMapEntry kSourceCopyLimits[];
extern const ValueMapEntry kPrintQualityMap[];
extern const ValueMapEntry kTTOptionMap[];
extern const ValueMapEntry kOrientationMap[];
extern const ValueMapEntry kDuplexMap[];
extern const ValueMapEntry kCollateMap[];
extern const ValueMapEntry kColorMap[];
extern const CopiesRuleEntry kCopiesRules[];
extern const FeatureSwitch kDuplexSwitch;
extern const FeatureSwitch kCollateSwitch;
extern const ResolutionEntry kResolutions[kResolutionCount];
extern const NupChoice kNupChoices[kNupChoiceCount];
extern const DataTypeEntry kDataTypes[];

#endif
