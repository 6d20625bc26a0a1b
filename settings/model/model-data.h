// The model data of the three printer models and the functions that read it: the model table and
// descriptors, the module file table with its add-on walk, the paper, paper-source and value
// tables with their lookups, the rule evaluator and the item-id map. Constant data and functions
// that neither allocate nor throw, so that the kernel-mode driver can carry the same layer.
#ifndef VELMAR_SETTINGS_MODEL_MODEL_DATA_H
#define VELMAR_SETTINGS_MODEL_MODEL_DATA_H

#include <windows.h>

#include <type_traits>

#include "shared/complete-devmode.h"
#include "shared/driver-instance.h"
#include "shared/model-descriptor.h"
#include "shared/model-tables.h"

// Model table and descriptors.
extern const ModelTable kModelTable;

// The address of the descriptor word that `fieldId` names (for id 49 the 16-bit half at byte 2
// of word 48), or null for an id that names no word or a null descriptor.
const void* GetModelField(const ModelDescriptor* descriptor, int fieldId);

// Module file table.
extern const ModuleFileTable kModuleFileTable;

// The About box lists plain rows only among the first rows of the table.
constexpr int kAboutBoxPlainRows = 30;

enum class ModuleMode { User, Kernel };

// The core-module records an instance builds from `table`, in order: writes the row of each
// record's file (the extra core of row 7 when it names a file, then the user-mode or kernel-mode
// file of each add-on pair) into `fileRows`, at most `capacity`, and returns the number of
// records. A record whose row lies outside the table gets -1.
int ListCoreModuleRows(const ModuleFileEntry* table, int rowCount, ModuleMode mode, int* fileRows,
                       int capacity);

// Whether the About box lists a plain (non-add-on) row: one of the first 30 rows with a file
// name and a description, except the printer interface DLL's own row 4.
bool IsAboutBoxModuleRow(const ModuleFileEntry* table, int rowCount, int row);
// Whether the About box reports the module of a row as a kernel-mode module.
bool IsKernelModeModuleRow(int row);

// Rule evaluation.
LONG EvaluateSettingExpression(DriverInstance* instance, const ModelRuleStream* stream,
                               CompleteDevmode* recordA, CompleteDevmode* recordB, LONG value);
// Whether a condition holds for `settings`: a null rule always holds.
bool RuleHolds(DriverInstance* instance, const ModelRuleStream* rule, CompleteDevmode* settings);
// A value-or-rule word: a constant up to 2 as it stands, else its rule's result over `settings`.
LONG EvaluateValueOrRule(DriverInstance* instance, ValueOrRule word, CompleteDevmode* settings);

// Paper, paper-source and value tables.
constexpr int kPaperCount = 19;
constexpr int kPaperSourceCount = 10;
constexpr int kResolutionCount = 2;
constexpr int kNupChoiceCount = 6;

// The paper record with a DEVMODE paper code, and its index, or null.
const PaperRecord* FindPaperByCode(const ModelDescriptor* descriptor, LONG code, int* index);

// The value of the first pair whose key is `key`; false when no key matches.
bool LookupValueMap(const ValueMapEntry* map, LONG key, LONG* value);
// A DEVMODE value's private value: its own mapping, else the mapping of the default record's
// value of the same field, else 0.
LONG MapDevmodeValue(const ValueMapEntry* map, LONG value, LONG defaultValue);

// The lists of entries offered by their rules.
enum class OfferedList { Papers, PaperSources, Resolutions, NupChoices };

// The indexes of a list's entries offered for `settings`, in index order (at most `capacity`
// written); the result is the number offered.
int ListOfferedEntries(DriverInstance* instance, CompleteDevmode* settings, OfferedList list,
                       int* indexes, int capacity);

// Whether the paper of `paperIndex` is loaded in an installed tray.
bool IsPaperMediaReady(DriverInstance* instance, int paperIndex, CompleteDevmode* settings);
// Whether a feature is available: a non-zero value and a rule that holds.
bool IsFeatureAvailable(DriverInstance* instance, const FeatureSwitch* feature,
                        CompleteDevmode* settings);
// The copy count of the first pair of a copies rule list whose rule holds; 0 when none does.
LONG HighestCopyCount(DriverInstance* instance, const CopiesRuleEntry* list,
                      CompleteDevmode* settings);

// Item ids to settings.
SettingOffset ItemIdToSettingOffset(int itemId);

// The services the driver instance offers in its slots.
static_assert(std::is_same_v<decltype(&GetModelField), GetModelFieldService>);
static_assert(std::is_same_v<decltype(&EvaluateSettingExpression), RuleEvaluatorService>);
static_assert(std::is_same_v<decltype(&ItemIdToSettingOffset), ItemIdToSettingOffsetService>);

#endif
