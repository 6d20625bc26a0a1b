// The model table and the model descriptor: everything that distinguishes one printer model from
// another is data reached from its descriptor. The descriptor is an in-memory table of 82
// pointer-sized words; a model field id names a word (id 49 the 16-bit half at byte 2 of word
// 48), and GetModelField maps ids to word addresses.
#ifndef VELMAR_SHARED_MODEL_DESCRIPTOR_H
#define VELMAR_SHARED_MODEL_DESCRIPTOR_H

#include <windows.h>

#include <cstddef>

#include "shared/driver-instance.h"

struct ModuleFileEntry;
struct SettingsItemNameTable;
struct SettingsFieldEntry;
struct ValueMapEntry;
struct SourceCopyTriple;
struct CopiesRuleEntry;
struct PaperRecord;
struct PaperSourceRecord;
struct ResolutionEntry;
struct FeatureSwitch;
struct DataTypeEntry;
struct TaggingRecord;
struct NupChoice;
struct PersonalityEntry;
struct PrintRateRecord;

constexpr int kModelCount = 3;
constexpr size_t kModelNameLength = 32;

struct ModelTableRow {
  WCHAR name[kModelNameLength];  // the model's display name, NUL-padded
  const ModelDescriptor* descriptor;
};

// One row per model, indexed by the model index (iPrinterIndex).
using ModelTable = ModelTableRow[kModelCount];

// A capability word that is either a small constant (0, 1 or 2; each reader gives them their
// meaning) or the address of a rule stream evaluated over the settings asked about.
union ValueOrRule {
  ULONG_PTR value;
  const ModelRuleStream* rule;
};
static_assert(sizeof(ValueOrRule) == sizeof(void*));

// Largest value a value-or-rule word holds as a constant.
constexpr ULONG_PTR kValueOrRuleLargestConstant = 2;

struct PaperExtent {
  ULONG_PTR width;
  ULONG_PTR height;
};

struct ModelDescriptor {
  ULONG_PTR formatWord;                            // 0 (id 0)
  ULONG_PTR driverVersion;                         // 1 (id 1): dmDriverVersion's source
  ULONG_PTR devmodeSize;                           // 2 (id 2): public and private part
  ULONG_PTR runtimeOffset;                         // 3 (id 3)
  ULONG_PTR completeSize;                          // 4 (id 4): without add-on parts
  const void* defaultDevmode;                      // 5 (id 5): devmodeSize bytes
  const void* defaultPrinterPart;                  // 6 (id 8): runtimeOffset - devmodeSize bytes
  ULONG_PTR moduleFileCount;                       // 7 (id 9)
  const ModuleFileEntry* moduleFiles;              // 8 (id 10)
  const void* jobStartCommands;                    // 9 (id 11): command-sequence set 0
  const void* jobEndCommands;                      // 10 (id 12): set 1
  const void* commandSet4;                         // 11 (id 13): set 4, offered to the UI side
  const void* pageStartCommands;                   // 12 (id 14): set 2
  const void* pageEndCommands;                     // 13 (id 15): set 3
  const SettingsItemNameTable* settingsItemNames;  // 14 (id 16)
  const void* pageList;                            // 15 (id 17): {count, page descriptors}
  const void* jobDialogChecks;                     // 16 (id 18)
  const void* jobDialogChecks2;                    // 17 (id 19)
  const void* jobDialogChecks3;                    // 18 (id 20)
  const ModelRuleStream* finalConsistencyRule;     // 19 (id 21)
  const void* secondPageList;                      // 20 (id 22)
  const SourceCopyTriple* sourceTriples;           // 21 (id 23)
  const ValueMapEntry* sourceCopyLimits;           // 22 (id 24)
  const ValueMapEntry* printQualityMap;            // 23 (id 25)
  const ValueMapEntry* ttOptionMap;                // 24 (id 26)
  const ValueMapEntry* orientationMap;             // 25 (id 27)
  const ValueMapEntry* duplexMap;                  // 26 (id 28)
  const ValueMapEntry* collateMap;                 // 27 (id 29)
  const ValueMapEntry* colorMap;                   // 28 (id 30)
  const ValueMapEntry* unusedMaps[4];              // 29-32 (ids 31-34)
  const CopiesRuleEntry* copiesRules;              // 33 (id 35)
  const SettingsFieldEntry* settingsFields;        // 34 (id 36)
  ULONG_PTR deviceFeatureFlags;                    // 35 (id 37)
  ULONG_PTR paperUnits;                            // 36 (id 38): units per inch
  ULONG_PTR paperCount;                            // 37 (id 39)
  const PaperRecord* papers;                       // 38 (id 40)
  PaperExtent largestPaper;                        // 39-40 (id 41)
  PaperExtent smallestPaper;                       // 41-42 (id 42)
  ULONG_PTR paperSourceCount;                      // 43 (id 43)
  const PaperSourceRecord* paperSources;           // 44 (id 44)
  ULONG_PTR resolutionCount;                       // 45 (id 45)
  const ResolutionEntry* resolutions;              // 46 (id 46)
  const void* renderingRecords;                    // 47 (id 47)
  ULONG_PTR trueTypeCapsAndRotation;               // 48: low 16 bits id 48, bits 16-31 id 49
  const FeatureSwitch* duplexSwitch;               // 49 (id 50)
  const FeatureSwitch* collateSwitch;              // 50 (id 51)
  ULONG_PTR capabilityNumber;                      // 51 (id 52): answered as a 16-bit number
  ULONG_PTR emfCompliant;                          // 52 (id 53)
  ULONG_PTR dataTypeCount;                         // 53 (id 54)
  const DataTypeEntry* dataTypes;                  // 54 (id 55)
  const void* fontDownloadRecord;                  // 55 (id 56)
  LONG_PTR unused56;                               // 56 (id 57)
  LONG_PTR unused57;                               // 57 (id 58)
  const void* pclModelRecord;                      // 58 (id 59)
  ULONG_PTR printerClass;                          // 59 (id 60)
  ULONG_PTR word60;                                // 60 (id 61)
  const BYTE* zeroArea;                            // 61 (id 62): 32 zero bytes
  ULONG_PTR printTimeSwitch;                       // 62 (id 63): copied into the user-mode instance
  ULONG_PTR paperRecordSize;                       // 63 (id 64)
  ULONG_PTR word64;                                // 64 (id 65)
  const TaggingRecord* tagging;                    // 65 (id 66)
  const void* macroNumberList;                     // 66 (id 67): the MacroDescriptor
                                                   //   (shared/macro-descriptor.h), null for none
  ULONG_PTR word67;                                // 67 (id 68)
  ValueOrRule colorCapability;                     // 68 (id 70): 1 monochrome, 2 colour
  ValueOrRule mediaReadyCapability;                // 69 (id 71)
  ULONG_PTR nupCount;                              // 70 (id 72)
  const NupChoice* nupChoices;                     // 71 (id 73)
  ULONG_PTR personalityCount;                      // 72 (id 74)
  const PersonalityEntry* personalities;           // 73 (id 75)
  ValueOrRule memoryCapability;                    // 74 (id 76): 0 computed, 1 no answer
  const PrintRateRecord* printRate;                // 75 (id 77): the one per-model word
  ValueOrRule stapleCapability;                    // 76 (id 78)
  ULONG_PTR word77;                                // 77 (id 79)
  ULONG_PTR word78;                                // 78 (id 80)
  const void* pathFillRecord;                      // 79 (id 81)
  ULONG_PTR word80;                                // 80
  ULONG_PTR word81;                                // 81
};

constexpr size_t kModelDescriptorWords = 82;
static_assert(sizeof(ModelDescriptor) == kModelDescriptorWords * sizeof(void*));
static_assert(offsetof(ModelDescriptor, defaultPrinterPart) == 6 * sizeof(void*));
static_assert(offsetof(ModelDescriptor, unusedMaps) == 29 * sizeof(void*));
static_assert(offsetof(ModelDescriptor, settingsFields) == 34 * sizeof(void*));
static_assert(offsetof(ModelDescriptor, largestPaper) == 39 * sizeof(void*));
static_assert(offsetof(ModelDescriptor, paperSourceCount) == 43 * sizeof(void*));
static_assert(offsetof(ModelDescriptor, trueTypeCapsAndRotation) == 48 * sizeof(void*));
static_assert(offsetof(ModelDescriptor, printerClass) == 59 * sizeof(void*));
static_assert(offsetof(ModelDescriptor, colorCapability) == 68 * sizeof(void*));
static_assert(offsetof(ModelDescriptor, printRate) == 75 * sizeof(void*));
static_assert(offsetof(ModelDescriptor, pathFillRecord) == 79 * sizeof(void*));

// Model field ids of the words that the driver set reads.
enum ModelFieldId : int {
  kModelFieldDriverVersion = 1,
  kModelFieldDevmodeSize = 2,
  kModelFieldRuntimeOffset = 3,
  kModelFieldCompleteSize = 4,
  kModelFieldDefaultDevmode = 5,
  kModelFieldDefaultPrinterPart = 8,
  kModelFieldModuleFileCount = 9,
  kModelFieldModuleFiles = 10,
  kModelFieldJobStartCommands = 11,
  kModelFieldJobEndCommands = 12,
  kModelFieldCommandSet4 = 13,
  kModelFieldPageStartCommands = 14,
  kModelFieldPageEndCommands = 15,
  kModelFieldSettingsItemNames = 16,
  kModelFieldPageList = 17,
  kModelFieldJobDialogChecks = 18,
  kModelFieldJobDialogChecks2 = 19,
  kModelFieldJobDialogChecks3 = 20,
  kModelFieldFinalConsistencyRule = 21,
  kModelFieldSecondPageList = 22,
  kModelFieldSourceTriples = 23,
  kModelFieldSourceCopyLimits = 24,
  kModelFieldPrintQualityMap = 25,
  kModelFieldTTOptionMap = 26,
  kModelFieldOrientationMap = 27,
  kModelFieldDuplexMap = 28,
  kModelFieldCollateMap = 29,
  kModelFieldColorMap = 30,
  kModelFieldCopiesRules = 35,
  kModelFieldSettingsFields = 36,
  kModelFieldDeviceFeatureFlags = 37,
  kModelFieldPaperUnits = 38,
  kModelFieldPaperCount = 39,
  kModelFieldPapers = 40,
  kModelFieldLargestPaper = 41,
  kModelFieldSmallestPaper = 42,
  kModelFieldPaperSourceCount = 43,
  kModelFieldPaperSources = 44,
  kModelFieldResolutionCount = 45,
  kModelFieldResolutions = 46,
  kModelFieldRenderingRecords = 47,
  kModelFieldTrueTypeCaps = 48,
  kModelFieldLandscapeRotation = 49,
  kModelFieldDuplexSwitch = 50,
  kModelFieldCollateSwitch = 51,
  kModelFieldCapabilityNumber = 52,
  kModelFieldEmfCompliant = 53,
  kModelFieldDataTypeCount = 54,
  kModelFieldDataTypes = 55,
  kModelFieldFontDownloadRecord = 56,
  kModelFieldPclModelRecord = 59,
  kModelFieldPrinterClass = 60,
  kModelFieldPrintTimeSwitch = 63,
  kModelFieldPaperRecordSize = 64,
  kModelFieldTagging = 66,
  kModelFieldMacroNumberList = 67,
  kModelFieldColorCapability = 70,
  kModelFieldMediaReadyCapability = 71,
  kModelFieldNupCount = 72,
  kModelFieldNupChoices = 73,
  kModelFieldPersonalityCount = 74,
  kModelFieldPersonalities = 75,
  kModelFieldMemoryCapability = 76,
  kModelFieldPrintRate = 77,
  kModelFieldStapleCapability = 78,
  kModelFieldPathFillRecord = 81,
  kModelFieldLastId = 81,
};

// The module file table: one row per file of the driver set (an in-memory table).
struct ModuleFileEntry {
  LPCWSTR name;  // file name without directory; null: no such row; empty: no file of its own
  const void* const* modelData;  // null, or one model record per model index
  LONG index;          // row 0: the first add-on row; add-on rows: the module id; else the row
  LONG descriptionId;  // the description string's id in the language resources; -1 none
  const ModelRuleStream* addOnRule;  // null, or kept with the add-on's module record
};

constexpr int kModuleFileRowCount = 34;
using ModuleFileTable = ModuleFileEntry[kModuleFileRowCount];

// The rows of the module file table that the modules of the set load or read by number.
enum ModuleFileRow : int {
  kLanguageModuleRow = 1,    // VelmarL
  kResourceModuleRow = 2,    // VelmarX
  kUICoreRow = 3,            // VelmarC
  kInterfaceDllRow = 4,      // VelmarU itself
  kPclCoreRow = 5,           // VelmarP
  kExtraCoreModuleRow = 7,   // an extra core, when the row names a file
  kJobFinishingRow = 8,      // VelmarJ
  kSpoolerModuleRow = 14,    // VelmarS
  kPrinterInitFileRow = 25,  // the printer's initial settings file
  kJobTicketRow = 26,
  kExtDevSettingsRow = 28,
  kFirstAddOnRow = 30,  // add-on pairs from here on
};

// The file name of a row of a model's module file table; null for a row outside the table.
inline LPCWSTR ModuleFileName(const ModelDescriptor* descriptor, int row) {
  if (!descriptor || row < 0 || static_cast<ULONG_PTR>(row) >= descriptor->moduleFileCount)
    return nullptr;
  return descriptor->moduleFiles[row].name;
}

#endif
