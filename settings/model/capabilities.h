// Device capabilities and the small model queries that the driver callback table reuses: the
// current paper record, the paper and orientation counts, the copy limit, the address of a
// setting, the module-file queries, the option iterator over a settings provider, and the answer
// to every DeviceCapabilities index from the model's tables and rules. Like the rest of the model
// layer these neither allocate nor throw, except QueryDeviceCapability (user mode only), which
// builds its working record in global memory.
#ifndef VELMAR_SETTINGS_MODEL_CAPABILITIES_H
#define VELMAR_SETTINGS_MODEL_CAPABILITIES_H

#include <windows.h>

#include "settings/model/model-data.h"
#include "settings/model/model-settings.h"

// Sizes of the caller's output elements, in characters.
constexpr int kCapabilityNameChars = 64;         // paper names, media-ready names, data types,
                                                 // file dependencies
constexpr int kCapabilityBinNameChars = 24;      // bin names
constexpr int kCapabilityPersonalityChars = 32;  // personalities

// The most entries a list answer holds (the model's lists have at most 19).
constexpr int kCapabilityListCapacity = 64;

// The indexes of a list's entries offered for `settings`, at most kCapabilityListCapacity;
// the result is their number.
int ListOfferedForAnswer(DriverInstance* instance, CompleteDevmode* settings, OfferedList list,
                         int (&offered)[kCapabilityListCapacity]);

// The answer of an unsupported capability, or of one that cannot be answered.
constexpr LONG kCapabilityNotSupported = -1;

// The model hook service's ids used here (DriverInstance slot 53): the number of papers of the
// setting iPaperSize (the record is a LONG), and the paper record and the display name (the
// record is a PaperRecord, or kCapabilityNameChars characters) of the paper that the settings'
// iPaperSize selects. The service answers 1 when it fills the record.
constexpr int kModelHookPaperRecord = 6;
constexpr int kModelHookPaperName = 39;
constexpr int kModelHookPaperCount = 40;

// The settings provider's queries (DriverInstance slot 48; nothing in this system installs one).
constexpr LONG kProviderUnitsPerInch = 0;
constexpr LONG kProviderSmallestWidth = 7;
constexpr LONG kProviderLargestWidth = 8;
constexpr LONG kProviderSmallestHeight = 9;
constexpr LONG kProviderLargestHeight = 10;
constexpr LONG kProviderOptionCount = 0x50000;  // + SettingOffset: the item's number of options
constexpr LONG kProviderOptionRule = 0x70000;   // + SettingOffset: the option's rule, or 0
constexpr LONG kProviderMaxCopies = 0xA0000;    // + SettingOffset: the highest copy count

// The address of the field that `setting` addresses inside `settings` (laid out by `instance`):
// the low 14 bits are a byte offset; the printer-part region adds the devmode size, the runtime
// region the runtime offset, the other two take the offset unchanged. Null when the 32-bit field
// would not lie wholly inside the record.
BYTE* GetSettingPtr(const DriverInstance* instance, CompleteDevmode* settings,
                    SettingOffset setting);

// Papers.
LONG CountPaperSizes(DriverInstance* instance, CompleteDevmode* settings);
LONG CountOrientations(DriverInstance* instance, CompleteDevmode* settings);
const PaperRecord* GetPaperTable(const DriverInstance* instance, LONG* count);
LONG GetPaperRecordSize(const DriverInstance* instance);
LONG GetPaperUnitsPerInch(DriverInstance* instance, CompleteDevmode* settings);
// The paper record of the settings' iPaperSize: the model's record below CountPaperSizes; for a
// larger index `scratch` as the model hook service fills it; null for a negative index or when
// the hook service answers nothing.
const PaperRecord* GetCurrentPaperRecord(DriverInstance* instance, CompleteDevmode* settings,
                                         PaperRecord* scratch);
// The smallest and largest custom paper, {width, height} in paper units.
void QueryMinExtent(DriverInstance* instance, CompleteDevmode* settings, LONG extent[2]);
void QueryMaxExtent(DriverInstance* instance, CompleteDevmode* settings, LONG extent[2]);

// The highest copy count the model's copies rules allow for `settings` (1 when no rule holds);
// with a settings provider the largest of its maximum over every allowed paper source.
LONG GetMaxCopies(DriverInstance* instance, CompleteDevmode* settings);
// Whether the settings ask for duplex printing (dmFields has DM_DUPLEX) and the model's duplex
// switch holds for them.
BOOL QueryDuplexCapability(DriverInstance* instance, CompleteDevmode* settings);
// The number of paper sources offered for `settings`; with `names`, their names, one
// kCapabilityBinNameChars-character slot each.
LONG QueryBinNames(DriverInstance* instance, WCHAR* names, CompleteDevmode* settings);

// Module files.
LONG GetModuleFileCount(const DriverInstance* instance);
const ModuleFileEntry* GetModuleFileTable(const DriverInstance* instance);
// The instance's core-module records, less the extra core module of row 7 when the table
// names one.
LONG GetAddOnModuleCount(const DriverInstance* instance);

// The options of one item as a settings provider offers them. The iterator writes each option's
// index into the item's field while it walks, and OptionIteratorRestore puts the saved value
// back.
struct OptionIterator {
  SettingsProviderCallback provider;
  DriverInstance* instance;
  CompleteDevmode* settings;
  SettingOffset setting;
  BYTE* field;      // the item's field inside the settings, or null
  LONG savedValue;  // the field's value when the walk began
  LONG optionCount;
  LONG index;  // -1 before the first option
};

// Starts a walk over the options of `itemId`; false when the instance has no provider or the
// item has no field.
BOOL OptionIteratorInit(OptionIterator* iterator, DriverInstance* instance,
                        CompleteDevmode* settings, int itemId);
BOOL OptionIteratorHasProvider(const OptionIterator* iterator);
// Advances to the next option; 0 at the end.
BOOL OptionIteratorNext(OptionIterator* iterator);
// Makes `index` the current option when it is below the count.
BOOL OptionIteratorSeek(OptionIterator* iterator, LONG index);
// Selects the current option in the item's field and asks the provider `query` about it.
LONG_PTR OptionIteratorQuery(OptionIterator* iterator, LONG query, void* output);
// Whether the provider allows the current option: it names no rule for it, or its rule holds.
BOOL OptionIteratorIsAllowed(OptionIterator* iterator);
void OptionIteratorRestore(OptionIterator* iterator);

// Device capabilities. The settings are the complete working record the question is asked
// about, with the caller's DEVMODE merged.
//
// Limits a custom paper size the caller's DEVMODE asks for to the model's extents: the working
// record's dmPaperWidth and dmPaperLength take the DEVMODE's, within the smallest and largest
// paper, for each of DM_PAPERWIDTH and DM_PAPERLENGTH that the DEVMODE carries.
void LimitCustomPaperSize(DriverInstance* instance, CompleteDevmode* settings,
                          const DEVMODEW* devmode);
// The answer to DeviceCapabilities index `capability` for `settings`: lists are written to
// `output` when it is given and their count returned; kCapabilityNotSupported for an index the
// model does not answer.
LONG AnswerDeviceCapability(DriverInstance* instance, CompleteDevmode* settings, WORD capability,
                            void* output);
// DrvDeviceCapabilities' work for a resolved instance: a zeroed working record of the complete
// size, loaded with the printer's settings and the caller's DEVMODE (driver callback table slot
// 0), the custom size limited, and the capability answered; -1 when the record cannot be made or
// loaded. The record is freed before returning.
LONG QueryDeviceCapability(DriverInstance* instance, HANDLE printer, WORD capability,
                           LPCWSTR deviceName, void* output, const DEVMODEW* devmode);

#endif
