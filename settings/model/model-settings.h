// The model layer that keeps a settings record whole: the translation between the public DEVMODE
// fields and the private fields through the model's tables, the paper machinery, the merge of an
// incoming DEVMODE, the derivation and validation of the private fields, the consistency rules
// between settings and the lookups of the page-list add-on's parts. Functions that neither
// allocate nor throw, so that the kernel-mode driver carries the same layer.
#ifndef VELMAR_SETTINGS_MODEL_MODEL_SETTINGS_H
#define VELMAR_SETTINGS_MODEL_MODEL_SETTINGS_H

#include <windows.h>

#include <cstddef>
#include <type_traits>

#include "shared/complete-devmode.h"
#include "shared/device-tools.h"
#include "shared/driver-instance.h"
#include "shared/model-tables.h"

// The caller value every option rule of a conversion receives, so that a rule can tell the
// direction of the conversion it takes part in.
enum ConversionDirection : int {
  kPrivateToPublic = 0,
  kPublicToPrivate = 1,
  kMergingPublic = 2,
  kCheckingPrivate = 3,
};

// The model hook ids the paper operations ask before they read the paper table.
constexpr int kHookPaperOptionCount = 40;  // block: PaperOptionCountQuery
constexpr int kHookPaperEntry = 6;         // block: PaperEntryQuery

struct PaperOptionCountQuery {
  SettingOffset setting;  // the setting whose options are counted (iPaperSize)
  LONG count;             // the answer
};

struct PaperEntryQuery {
  CompleteDevmode* settings;
  LONG index;
  PaperRecord* entry;  // filled by the hook
};

// The add-on whose document part holds the user-defined page lists and chapter pages, and the
// size that part needs; a shorter part counts as none.
constexpr ULONG_PTR kPageListAddOnId = 5151;
constexpr ULONG_PTR kPageListPartSize = 1124;

// The longest paper display name, terminator included.
constexpr int kPaperNameCapacity = CCHFORMNAME;

// The one string seam of the model layer: loads a paper's or source's display name into
// `buffer` (at most `capacity` characters with the terminator) and returns its length; an
// unloadable name gives the empty text and 0; the whole buffer is cleared first. The user-mode
// build reads the instance's language module; a kernel build links its own loader in place of
// this one.
int LoadModelString(const DriverInstance* instance, LONG stringId, WCHAR* buffer, int capacity);

// The kernel-mode string loader (kernel builds only): string `stringId` of the string table of
// `module`, an engine module (EngLoadModule), read through EngFindResource. Copies at most
// `maxChars` - 1 characters, ends them with NUL and returns the count; a missing or malformed
// block or string gives the empty text and 0. Nothing is written when `buffer` is null or
// `maxChars` is below 1.
int LoadResourceString(HANDLE module, LONG stringId, WCHAR* buffer, int maxChars);

// Paper units (model units per inch `unitsPerInch`) and tenths of a millimetre, computed in 64
// bits: tenths of a millimetre stay within the 16-bit range of the public fields, paper units
// within the 32-bit range of the private ones.
LONG PaperUnitsToTenthsMm(LONG paperUnits, ULONG_PTR unitsPerInch);
LONG TenthsMmToPaperUnits(LONG tenthsMm, ULONG_PTR unitsPerInch);

// The paper record at `index`: the model's for indexes below its paper count, the model hook's
// answer in `scratch` for higher ones, none for a negative index or an unanswered one.
const PaperRecord* GetPaperEntry(DriverInstance* instance, LONG index, CompleteDevmode* settings,
                                 PaperRecord* scratch);

// The rule-checked choice of a paper or a source: the value when its entry's rule holds, else
// the fallback when its entry's does, else 0. Codes and indexes by direction: 0 takes indexes
// and gives codes, 1 takes codes and gives indexes, 3 takes and gives indexes, others take and
// give codes. `invalid` is set when the value itself was not taken.
LONG ValidatePaperChoice(DriverInstance* instance, CompleteDevmode* settings, LONG value,
                         int direction, LONG fallback, BOOL* invalid);
LONG ValidateSourceChoice(DriverInstance* instance, CompleteDevmode* settings, LONG value,
                          int direction, LONG fallback, BOOL* invalid);

// Translates a value through a ValueMap: direction 0 from a private value to its public key,
// 1 from a public key to its private value, 3 checks a private value, others check a public
// key. When the value is not found `invalid` is set and the fallback is returned (for
// directions 1 and 3 translated, when it is a key).
LONG TranslateValueMap(const ValueMapEntry* map, LONG value, int direction, LONG fallback,
                       BOOL* invalid);

// A value for a 16-bit public field, clamped to its range.
inline short AsPublicValue(LONG value) {
  return static_cast<short>(value < -32768 ? -32768 : value > 32767 ? 32767 : value);
}

// A public value that is a key of `map` stays; any other is replaced.
LONG KeepIfKey(const ValueMapEntry* map, LONG value, LONG replacement);

// The TrueType option a DEVMODE takes when its own is no key of the model's map: the default
// record's when that is a key, else the model's default (model field 48).
LONG DefaultTrueTypeOption(DriverInstance* instance);

// The model's final consistency rule (model field 21), when it has one, over `settings` with
// the direction as caller value.
void RunFinalConsistencyRule(DriverInstance* instance, CompleteDevmode* settings, int direction);

// The paper fields of one conversion's source: the public paper fields and the private ones.
// A merge builds it from an incoming DEVMODE whose own size it has checked.
struct PaperRequest {
  DWORD fields;  // dmFields
  LONG paperSize;
  LONG paperWidth;   // tenths of a millimetre
  LONG paperLength;  // tenths of a millimetre
  WCHAR formName[CCHFORMNAME];
  LONG paperIndex;     // iPaperSize
  LONG privateWidth;   // iPaperWidth, paper units
  LONG privateHeight;  // iPaperHeight, paper units
};
// The public fields from `publicPart`, the private ones from `privatePart`.
PaperRequest PaperRequestOf(const DEVMODEW& publicPart, const CompleteDevmode* privatePart);

// Fills the target's public paper fields from the source's paper code, form name or size,
// with the custom size as the last resort.
void MatchPaperSize(DriverInstance* instance, CompleteDevmode* target,
                    const CompleteDevmode* source);
// The source's private paper to the target's public fields; 1 when the custom width had to be
// clamped to the model's paper range.
int PrivatePaperToPublic(DriverInstance* instance, CompleteDevmode* target,
                         const CompleteDevmode* source);
// The source's public paper to the target's private fields; 1 when the custom width had to be
// clamped to the model's paper range.
int PublicPaperToPrivate(DriverInstance* instance, const CompleteDevmode* source,
                         CompleteDevmode* target);
// The public or private paper fields of the model's paper with `code`; no such paper, no
// change.
void SetPublicPaperByCode(DriverInstance* instance, CompleteDevmode* record, LONG code);
void SetPrivatePaperByCode(DriverInstance* instance, CompleteDevmode* record, LONG code);

// Converts the paper in `direction` (skipping the conversion itself for directions 0 and 1
// while `flag` is set), checks the resulting paper against its rule and makes the source at
// `sourceField` one that holds the paper. `flag` comes back set when the paper failed its rule
// and the source was not kept. Returns the target's iPaperSize for directions 1 and 3, its
// dmPaperSize otherwise.
LONG ConvertPaperSettings(DriverInstance* instance, CompleteDevmode* target,
                          const CompleteDevmode* source, int direction, short* sourceField,
                          LONG previousCode, BOOL* flag);
LONG ConvertPaperRequest(DriverInstance* instance, CompleteDevmode* target,
                         const PaperRequest& source, int direction, short* sourceField,
                         LONG previousCode, BOOL* flag);

// The code of the paper at iPaperSize; the custom code when iPaperSize is outside the model's
// table.
LONG GetPaperCode(DriverInstance* instance, const CompleteDevmode* settings);
// The highest copy count allowed with the record's source; at least 1.
LONG GetCopyLimit(DriverInstance* instance, CompleteDevmode* settings);
// A copy count within [1, limit].
LONG LimitCopies(LONG copies, LONG limit);

// Makes the public fields acceptable to the model; returns the new iJFOption.
LONG NormalizePublicFields(DriverInstance* instance, CompleteDevmode* settings);

// Instance slots 41-45: one private field from its public field; the value stored.
LONG OrientationFromDevmode(DriverInstance* instance, CompleteDevmode* settings);
LONG PaperSizeFromDevmode(DriverInstance* instance, CompleteDevmode* settings);
LONG PaperSourceFromDevmode(DriverInstance* instance, CompleteDevmode* settings);
LONG CopiesFromDevmode(DriverInstance* instance, CompleteDevmode* settings);
LONG DuplexFromDevmode(DriverInstance* instance, CompleteDevmode* settings);

// Instance slot 31: takes an incoming DEVMODE (of any size; only read) into a settings record.
void MergeDevmode(DriverInstance* instance, CompleteDevmode* settings, const DEVMODEW* incoming);
// Instance slot 32: derives the private fields from the public ones and runs the initial
// consistency rules; returns the new iJFOption.
LONG InitModelSettings(DriverInstance* instance, CompleteDevmode* settings);
// Instance slot 33: runs the finishing consistency rules, then writes the public fields back
// from the private ones; returns the new iJFOption.
LONG ValidateModelSettings(DriverInstance* instance, CompleteDevmode* settings);

// The consistency rules between settings.
void ApplyInitConsistencyRules(DriverInstance* instance, CompleteDevmode* settings);
void ApplyFinishingConsistencyRules(DriverInstance* instance, CompleteDevmode* settings);
void UpdateJobOffset(DriverInstance* instance, CompleteDevmode* settings);
// Sets iJFOption, the job-finishing option the recorder reads, and returns it.
LONG ComputeJobFinishingOption(DriverInstance* instance, CompleteDevmode* settings);

// The printer part and the document part that the page-list add-on owns inside `settings`, or
// null when no such add-on is loaded (or its document part is too short for the page lists).
BYTE* GetModelPrinterPart(const DriverInstance* instance, CompleteDevmode* settings);
BYTE* GetModelDocPart(const DriverInstance* instance, CompleteDevmode* settings);
// The tray paper assignment in that printer part: bytes 1-10, one paper row number per tray row
// (Tray 1 to Tray 7, the large-capacity tray, the bypass tray, the one-sheet bypass tray); the
// address of byte 1, or null when the add-on is not loaded or its printer part ends before byte
// 11.
constexpr ULONG_PTR kTrayAssignmentFirstByte = 1;
constexpr ULONG_PTR kTrayAssignmentBytes = 10;
BYTE* GetModelTrayAssignment(const DriverInstance* instance, CompleteDevmode* settings);
// The printer's name in that document part: ANSI, 128 bytes with the terminator, from byte 1752;
// null when the add-on is not loaded or its document part ends before the field does.
constexpr ULONG_PTR kModelPrinterNameFirstByte = 1752;
constexpr ULONG_PTR kModelPrinterNameBytes = 128;
LPSTR GetModelPrinterNameField(const DriverInstance* instance, CompleteDevmode* settings);
// The user-defined page lists by tray-table row (1-7: trays 1-7) and the chapter pages by chapter
// tray (0-6: trays 1-7, 7 and 8 the cover interposer's trays). Whether a row's list has pages;
// empties it and marks its tray unused (1 when it had pages). Whether an entry uses a chapter
// tray; removes those entries and marks the tray unused (1 when it removed any).
int HasUserDefPages(const DriverInstance* instance, CompleteDevmode* settings, int row);
int ClearUserDefTrayList(const DriverInstance* instance, CompleteDevmode* settings, int row);
int IsChapterTrayUsed(const DriverInstance* instance, CompleteDevmode* settings, int tray);
int RemoveChapterTrayEntries(const DriverInstance* instance, CompleteDevmode* settings, int tray);
// Whether the two blocks of a page-list part that come from outside (its first 706 bytes, the
// page lists, and its 416 bytes from byte 708 on, the chapter list) are well formed: 7 lists,
// counts within their arrays, media in the table, pages 1-32767 without overlap within or
// between the lists; at most 100 chapter entries, sorted by page without repeats, modes 0-3,
// trays in the table, slots within the 8 there are.
BOOL CheckPageListBlocks(const BYTE* pageLists, const BYTE* chapters);

// The model index (0..2) that a driver name names (exact, case-sensitive comparison of at most
// 32 characters with the model names in table order), or -1.
int FindModelIndex(LPCWSTR name);
// A DEVMODE names a model only when its private part reaches past the record's header.
constexpr size_t kModelDevmodeMinimumSize = offsetof(CompleteDevmode, iOffsetSS) + sizeof(LONG);
static_assert(kModelDevmodeMinimumSize == 556);
// The model of a DEVMODE: iPrinterIndex when dmSize + dmDriverExtra is at least
// kModelDevmodeMinimumSize, the index is 0..2 and szDeviceName is that model's name; else -1
// (also for a null DEVMODE).
int ModelIndexOfDevmode(const DEVMODEW* devmode);

// The instance's layout with its add-ons: appends each add-on's document, printer and runtime
// parts to their regions, in record order, setting each record's part offsets and growing the
// header's devmode size, runtime offset and complete size. Records without an add-on table get
// no parts.
void LayOutAddOnParts(DriverInstance* header, CoreModuleRecord* records, ULONG_PTR count);

// Fills the slots the model layer serves in both modes: 27, 31-34, 39-45 and 53.
void FillModelServiceSlots(DriverInstance* instance);

// Instance slots 39, 40 and 53, the same in both modes.
LONG_PTR OnSheetSessionStart(DriverInstance* instance, DriverInstance* owner,
                             SheetSession* session);
void OnSheetSessionEnd(DriverInstance* instance, DriverInstance* owner, SheetSession* session,
                       CompleteDevmode* settings);
// The model's extension query and hook call: no model answers a query or supplies a hook.
LONG_PTR CallModelHook(DriverInstance* instance, void* deviceOrInstance, CompleteDevmode* settings,
                       int queryOrHook, void* record, LONG_PTR reserved);

// Sets each user-defined page list's medium from the medium the printer reports for its tray:
// `trays` holds `trayCount` records indexed by the printer tray index of the page lists' tray
// table (the printer information record's trays). 1 when a list's medium was set.
int UpdateUserDefMediaFromPrinter(const DriverInstance* instance, CompleteDevmode* settings,
                                  const PrinterTrayRecord* trays, int trayCount);

// The services the driver instance offers in its slots.
static_assert(std::is_same_v<decltype(&OnSheetSessionStart), SheetSessionStartService>);
static_assert(std::is_same_v<decltype(&OnSheetSessionEnd), SheetSessionEndService>);
static_assert(std::is_same_v<decltype(&CallModelHook), CallModelHookService>);
static_assert(std::is_same_v<decltype(&MergeDevmode), MergeDevmodeService>);
static_assert(std::is_same_v<decltype(&InitModelSettings), ModelSettingsService>);
static_assert(std::is_same_v<decltype(&ValidateModelSettings), ModelSettingsService>);
static_assert(std::is_same_v<decltype(&OrientationFromDevmode), FieldFromDevmodeService>);
static_assert(std::is_same_v<decltype(&PaperSizeFromDevmode), FieldFromDevmodeService>);
static_assert(std::is_same_v<decltype(&PaperSourceFromDevmode), FieldFromDevmodeService>);
static_assert(std::is_same_v<decltype(&CopiesFromDevmode), FieldFromDevmodeService>);
static_assert(std::is_same_v<decltype(&DuplexFromDevmode), FieldFromDevmodeService>);

#endif
