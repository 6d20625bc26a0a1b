// The driver callback table: VelmarU's services for the UI core and its add-on support.
#include <windows.h>

#include <cstring>
#include <iterator>

#include "printerui/callback-table-private.h"
#include "printerui/printerui-private.h"
#include "printerui/sheet-session-private.h"
#include "settings/model/capabilities.h"
#include "settings/model/model-data.h"
#include "shared/model-tables.h"
#include "shared/ui-func-table.h"

namespace {

// The file-table rows that the About box lists before the add-ons, and where the add-on rows
// begin (each add-on's user-mode file is the second row of its pair).
constexpr LONG kFirstAddOnFileRow = 31;

// Settings that the paper, orientation and picture slots read.
constexpr int kItemOrientation = 1001;
// These are item ids, not offsets. The instance translates each into a setting offset before a
// record can be read.
constexpr int kItemPaperSize = 1002;
constexpr int kItemPaperWidth = 1003;
constexpr int kItemPaperHeight = 1004;
constexpr int kItemEdgeToEdge = 1016;
constexpr int kItemScale = 1017;
constexpr int kItemMirror = 1019;
constexpr int kItemNegative = 1020;
// The table reads this setting as a WORD, unlike the other settings here, which are read as LONG.
constexpr int kItemRotation = 1021;
constexpr int kItemMultiImage = 1023;
constexpr int kItemMultiSeparatorLines = 1027;
// Zero means metric for a custom paper and any other value means inches; see
// GetPaperMeasureSystem.
constexpr int kItemPaperUnits = 3010;

// The orientation keys of the model's orientation map.
constexpr LONG kPortraitKey = 1;

// Bit 15 of a paper-source code asks for the change without telling the top-level windows.
constexpr LONG kQuietSourceChange = 0x8000;

// The kind of extension query that asks for an option, and its record.
constexpr int kOptionQuery = 40;
// Passed by address to the model hook, which reads the code and may overwrite the result. The
// layout is therefore shared with the hook and must not change on one side only.
struct OptionQueryRecord {
  LONG code;
  LONG result;
};

// There is no null check, so the instance's UI table must be set before any of the forwarders
// below is called.
UIFuncTable* UI(DriverInstance* instance) { return instance->uiFuncTable; }

// The lookup returns the address of the field, or null when the model has none. For a field that
// is itself a pointer, Value is the pointer type and the caller has two things to test: the
// returned address and the pointer stored there.
template <class Value>
const Value* ModelField(DriverInstance* instance, int fieldId) {
  return static_cast<const Value*>(instance->getModelField(instance->descriptor, fieldId));
}

// A setting's address in a record, by item id; null for an unknown item.
BYTE* SettingAddress(DriverInstance* instance, CompleteDevmode* settings, int itemId) {
  // An offset of 0 stands for an unknown item. Other offsets are encoded and have to go through
  // DecodeSettingOffset before they can be added to the record's address.
  SettingOffset offset = instance->itemIdToSettingOffset(itemId);
  ULONG byteOffset;
  BOOL stored;
  // The check asks for four bytes inside the complete record, even for a setting that is later
  // read as a WORD. With a complete size of 1000, byte offset 996 is accepted and 997 is refused.
  if (!offset || !DecodeSettingOffset(instance, offset, &byteOffset, &stored) ||
      byteOffset + sizeof(LONG) > instance->completeSize)
    return nullptr;
  return reinterpret_cast<BYTE*>(settings) + byteOffset;
}

// An item that cannot be located reads as 0, which a caller cannot tell from a stored 0. Because
// item and field type are template parameters, each instance is a plain function that fits a table
// slot.
template <int kItemId, class Field = LONG>
LONG SettingValue(DriverInstance* instance, CompleteDevmode* settings) {
  const BYTE* address = SettingAddress(instance, settings, kItemId);
  if (!address) return 0;
  // The copy takes exactly the size of Field and needs no alignment at the address. A WORD is
  // widened without sign, so 0xFFFF gives 65535, and the two bytes behind it do not leak into the
  // result.
  Field value;
  memcpy(&value, address, sizeof value);
  return static_cast<LONG>(value);
}

// Hands out the offset in its encoded form, as the instance returns it; SettingAddress shows the
// decoding it needs before use as a byte position.
template <int kItemId>
LONG ItemOffset(DriverInstance* instance) {
  return instance->itemIdToSettingOffset(kItemId);
}

// Runs one of the instance's field derivations (instance slots 41-45) when it is set.
void DeriveField(FieldFromDevmodeService derive, DriverInstance* instance,
                 CompleteDevmode* settings) {
  // The service works on the record as it stands, so callers store the new devmode member first
  // and call this afterwards. An instance without the service keeps its derived field unchanged.
  if (derive) derive(instance, settings);
}

// Tells every top-level window that the settings of the device named first in `settings`
// changed.
void BroadcastDevmodeChange(CompleteDevmode* settings) {
  // The message parameter is the address of the device name, which works because the name is the
  // first member of the DEVMODE at the start of the record. SendMessageW waits for the receiving
  // windows, so the record must stay valid until it returns.
  SendMessageW(HWND_BROADCAST, WM_DEVMODECHANGE, 0, reinterpret_cast<LPARAM>(settings));
}

// Host services (slots 0-8).
const void* GetDriverInfo(DriverInstance* instance, LONG kind) {
  // The position in this array is the kind: 0 asks for the job-start commands and 4 for the fourth
  // command set. Inserting an entry in the middle would renumber the kinds that callers pass.
  constexpr int kFieldOfKind[] = {kModelFieldJobStartCommands, kModelFieldJobEndCommands,
                                  kModelFieldPageStartCommands, kModelFieldPageEndCommands,
                                  kModelFieldCommandSet4};
  if (kind < 0 || kind >= static_cast<LONG>(std::size(kFieldOfKind))) return nullptr;
  // The field holds a pointer, so a missing field and a null pointer in an existing field both
  // come back as null.
  const void* const* field = ModelField<const void*>(instance, kFieldOfKind[kind]);
  return field ? *field : nullptr;
}

// Mode 0, 1 or 2 (anything else counts as 0) is stored as dmDuplex 1, 2 or 3.
LONG_PTR SetDuplexMode(DriverInstance* instance, CompleteDevmode* settings, const LONG* mode) {
  // A null mode or a model that cannot print duplex with these settings gives 0, and the record is
  // left untouched.
  if (!mode || !QueryDuplexCapability(instance, settings)) return 0;
  // The shift by one leads to the DMDUP values: mode 0 is stored as 1 (simplex), mode 2 as 3
  // (horizontal), and an out-of-range 7 is treated as 0 and stored as 1.
  LONG value = *mode < 0 || *mode > 2 ? 0 : *mode;
  settings->dm.dmDuplex = static_cast<short>(value + 1);
  DeriveField(instance->duplexFromDevmode, instance, settings);
  return 1;
}

// The count is kept within [1, the model's maximum]: a record never asks for no copies.
LONG_PTR SetCopyCount(DriverInstance* instance, CompleteDevmode* settings, const LONG* copies,
                      LONG* copiesSet) {
  // Without a requested count the record's present one goes through the limit again. This brings a
  // count back into range after another setting has lowered the maximum.
  LONG value =
      LimitCopies(copies ? *copies : settings->dm.dmCopies, GetMaxCopies(instance, settings));
  settings->dm.dmCopies = static_cast<short>(value);
  DeriveField(instance->copiesFromDevmode, instance, settings);
  // Reports the count after limiting, which can differ from the one requested. The result is 1
  // either way, so this is how a caller learns of a correction.
  if (copiesSet) *copiesSet = value;
  return 1;
}

// The model's paper sources whose rules hold for `settings`: the table and, in `offered`, the
// indexes of the sources offered; the result is their number.
int OfferedSources(DriverInstance* instance, CompleteDevmode* settings,
                   const PaperSourceRecord** table, int (&offered)[kCapabilityListCapacity]) {
  // The field's address and the table pointer stored in it can each be null. Both cases set the
  // caller's table to null and give 0, so the offered array is then not filled and must not be
  // read.
  const PaperSourceRecord* const* sources =
      ModelField<const PaperSourceRecord*>(instance, kModelFieldPaperSources);
  *table = sources ? *sources : nullptr;
  if (!*table) return 0;
  // The array receives row indexes into the whole table, not source codes; callers go through the
  // table to get from an index to its record.
  return ListOfferedForAnswer(instance, settings, OfferedList::PaperSources, offered);
}

// Fills one caller buffer with two arrays: first maxCount codes of type LONG, then maxCount names
// of kCapabilityBinNameChars characters each. The buffer must have room for both arrays in full.
LONG_PTR GetPaperSourceList(DriverInstance* instance, CompleteDevmode* settings,
                            const LONG* maxCount, void* entries) {
  if (!maxCount || !entries || *maxCount <= 0) return 0;
  const PaperSourceRecord* sources;
  int offered[kCapabilityListCapacity];
  int count = OfferedSources(instance, settings, &sources, offered);
  LONG* codes = static_cast<LONG*>(entries);
  // The names start behind room for maxCount codes, not behind the codes actually written, so
  // their place does not depend on how many sources are offered. With maxCount 10 they begin 40
  // bytes into the buffer, even if only three sources follow.
  WCHAR* names = reinterpret_cast<WCHAR*>(codes + *maxCount);
  // Stops at the shorter of the two counts: surplus sources are dropped, and entries behind the
  // last offered source are not written. With no table the count is 0, so the null table pointer
  // is not touched.
  for (int i = 0; i < count && i < *maxCount; ++i) {
    const PaperSourceRecord& source = sources[offered[i]];
    codes[i] = source.code;
    LoadModelString(instance, source.nameId, names + i * kCapabilityBinNameChars,
                    kCapabilityBinNameChars);
  }
  return 1;
}

// The position of the source with `code` among the offered sources; -1 when it is not offered.
LONG FindPaperSourceIndex(DriverInstance* instance, CompleteDevmode* settings, LONG code) {
  const PaperSourceRecord* sources;
  int offered[kCapabilityListCapacity];
  int count = OfferedSources(instance, settings, &sources, offered);
  for (int i = 0; i < count; ++i)
    if (sources[offered[i]].code == code) return i;
  return -1;
}

// Returns 0 when the source was changed and 1 when it was not. A null sourceCode turns the call
// into a pure query of the position.
LONG_PTR SetPaperSource(DriverInstance* instance, CompleteDevmode* settings, const LONG* sourceCode,
                        LONG* position) {
  LONG_PTR unchanged = 1;
  if (sourceCode) {
    // The quiet bit is removed before comparing and storing: 0x800F selects source 15 without a
    // broadcast, while 0x000F selects the same source with one.
    LONG code = *sourceCode & ~kQuietSourceChange;
    // Choosing the source already set does nothing, so neither the derivation nor the broadcast
    // runs again.
    if (code != settings->dm.dmDefaultSource) {
      settings->dm.dmDefaultSource = static_cast<short>(code);
      // The derived field is brought up to date before other windows hear of the change.
      DeriveField(instance->paperSourceFromDevmode, instance, settings);
      if (!(*sourceCode & kQuietSourceChange)) BroadcastDevmodeChange(settings);
      unchanged = 0;
    }
  }
  if (position) {
    // The caller must provide two LONGs: the position of the current source among the offered
    // ones, or -1, and then the result of QueryBinNames, called here without a name buffer. They
    // are filled in whether or not the source changed, and describe the record after the change.
    position[0] = FindPaperSourceIndex(instance, settings, settings->dm.dmDefaultSource);
    position[1] = QueryBinNames(instance, nullptr, settings);
  }
  return unchanged;
}

// Returns the orientation from before the call, so a null orientation simply queries it. From
// portrait (1), asking for 2 stores landscape and returns 1; asking for 3 stores nothing and also
// returns 1.
LONG_PTR SetOrientation(DriverInstance* instance, CompleteDevmode* settings,
                        const LONG* orientation) {
  LONG before = settings->dm.dmOrientation;
  // A record whose orientation is neither portrait nor landscape is left as it is, even if the
  // requested value is valid.
  if (before != DMORIENT_PORTRAIT && before != DMORIENT_LANDSCAPE) return -1;
  if (orientation && *orientation != before &&
      (*orientation == DMORIENT_PORTRAIT || *orientation == DMORIENT_LANDSCAPE)) {
    settings->dm.dmOrientation = static_cast<short>(*orientation);
    BroadcastDevmodeChange(settings);
    DeriveField(instance->orientationFromDevmode, instance, settings);
  }
  return before;
}

// The settings provider, extensions and reload (slots 9-12). No settings provider is ever
// installed, so the provider's questions go unanswered.
LONG QueryProviderSetting(DriverInstance* instance, CompleteDevmode* settings, LONG code,
                          LONG* answer) {
  // The answer is not written, so a caller has to look at the result before it reads it.
  return 0;
}

LONG QueryProviderOption(DriverInstance* instance, CompleteDevmode* settings, LONG code,
                         LONG fallback) {
  // The record starts out with the fallback as its result, so a hook that answers 1 without
  // setting a result still yields the fallback.
  OptionQueryRecord record = {code, fallback};
  if (instance->callModelHook &&
      instance->callModelHook(instance, instance, settings, kOptionQuery, &record, 0) == 1)
    return record.result;
  return fallback;
}

// Serves both provider-list slots of the table; -1 is given for every index.
LONG QueryProviderList(DriverInstance* instance, LONG index) { return -1; }

void HostReloadPrinterSettings(DriverInstance* instance, CompleteDevmode* settings,
                               const LONG* valueOffsets) {
  // The value offsets are not passed on, so the reload does not depend on them. Without a reload
  // service the call does nothing; CanReloadPrinterSettings lets a caller find that out first.
  if (instance->reloadSettingsFromPrinter) instance->reloadSettingsFromPrinter(instance, settings);
}

LONG CanReloadPrinterSettings(DriverInstance* instance) {
  return instance->reloadSettingsFromPrinter != nullptr;
}

// The About box's module list (slots 13-17).
struct ModuleFiles {
  // When there is no table, rows is null and rowCount is 0, so loops over the rows end at once.
  const ModuleFileEntry* rows = nullptr;
  LONG rowCount = 0;
};

ModuleFiles ModuleFilesOf(DriverInstance* instance) {
  const ModuleFileEntry* rows = GetModuleFileTable(instance);
  if (!rows) return {};
  return {rows, GetModuleFileCount(instance)};
}

// Counts the rows that IsAboutBoxModuleRow accepts within the plain part of the table. The second
// bound covers a model whose table is shorter than that part.
LONG ListedRowCount(const ModuleFiles& files) {
  LONG listed = 0;
  for (LONG row = 0; row < kAboutBoxPlainRows && row < files.rowCount; ++row)
    if (IsAboutBoxModuleRow(files.rows, files.rowCount, row)) ++listed;
  return listed;
}

// List positions run over the listed plain rows first and over the add-ons after them.
// GetModuleListRow walks the same order, so the two must be changed together.
LONG GetModuleListCount(DriverInstance* instance) {
  return ListedRowCount(ModuleFilesOf(instance)) + GetAddOnModuleCount(instance);
}

// Turns a list position into a table row. With 5 listed rows and 2 add-ons, position 2 is the
// third listed row, position 6 is row 33 (31 + 2 * 1), and position 7 gives -1.
LONG GetModuleListRow(DriverInstance* instance, LONG index) {
  ModuleFiles files = ModuleFilesOf(instance);
  if (!files.rows || index < 0) return -1;
  // The index drops by one for each listed row passed and the row that meets it at 0 is the
  // answer. The row test has to stand before the decrement, otherwise rows that are not listed
  // would use up positions.
  for (LONG row = 0; row < kAboutBoxPlainRows && row < files.rowCount; ++row)
    if (IsAboutBoxModuleRow(files.rows, files.rowCount, row) && index-- == 0) return row;
  // By now the index has been reduced by the number of listed rows, so it counts add-ons from 0.
  // The step of 2 skips the other file of each add-on's pair.
  return index < GetAddOnModuleCount(instance) ? kFirstAddOnFileRow + 2 * index : -1;
}

// A row the About box may name: a listed row, or an add-on row with a file and a description.
const ModuleFileEntry* NamedModuleRow(DriverInstance* instance, LONG row) {
  ModuleFiles files = ModuleFilesOf(instance);
  // The row comes from the caller, so it is checked against the table before it is used as an
  // index.
  if (!files.rows || row < 0 || row >= files.rowCount) return nullptr;
  // The entry lies in the model's table and not in the local ModuleFiles, so its address stays
  // usable after this function returns.
  const ModuleFileEntry& entry = files.rows[row];
  if (IsAboutBoxModuleRow(files.rows, files.rowCount, row)) return &entry;
  // Each add-on extends the accepted range by the two rows of its pair. A row in that range still
  // needs a name and a description id other than -1, whereas a listed row was accepted above
  // without these tests.
  if (row <= kAboutBoxPlainRows - 1 + 2 * GetAddOnModuleCount(instance) && entry.name &&
      entry.descriptionId != -1)
    return &entry;
  return nullptr;
}

LONG GetModuleStringId(DriverInstance* instance, LONG row) {
  const ModuleFileEntry* entry = NamedModuleRow(instance, row);
  // A row that may not be named gives 0 here and a null name in GetModuleFileName, so both slots
  // refuse the same rows.
  return entry ? entry->descriptionId : 0;
}

LPCWSTR GetModuleFileName(DriverInstance* instance, LONG row) {
  const ModuleFileEntry* entry = NamedModuleRow(instance, row);
  return entry ? entry->name : nullptr;
}

// Decided by the row number alone: the instance's table is not consulted, and the row does not
// pass through NamedModuleRow.
LONG IsKernelModeModule(DriverInstance* instance, LONG row) { return IsKernelModeModuleRow(row); }

// Paper, orientation and picture settings (slots 18-47).
// iOrientation's key in the model's orientation map: 1 portrait, 2 landscape, 0 not found.
LONG OrientationKey(DriverInstance* instance, CompleteDevmode* settings) {
  const ValueMapEntry* const* map =
      ModelField<const ValueMapEntry*>(instance, kModelFieldOrientationMap);
  // A model without an orientation map gives 0, the same key as a value that the map does not
  // contain.
  if (!map || !*map) return 0;
  BOOL invalid = FALSE;
  // The record keeps the model's private value, so the map is searched from private to public. The
  // invalid flag is not passed on, since the default key 0 already tells callers that nothing was
  // found.
  return TranslateValueMap(*map, settings->iOrientation, kPrivateToPublic, 0, &invalid);
}

LONG IsPortrait(DriverInstance* instance, CompleteDevmode* settings) {
  // Key 0 is not portrait either, so a value that cannot be translated is reported like landscape.
  return OrientationKey(instance, settings) == kPortraitKey;
}

// The current paper and the dimension block of the settings' orientation.
struct CurrentPaper {
  PaperRecord scratch;
  const PaperRecord* record;
  const PaperGeometry* block;
  bool portrait;
  bool custom;
};

// Gathers what the paper slots below need, so that they agree on which paper is current and which
// of its two blocks applies. It is worked out anew on each call and follows changes to the
// settings.
CurrentPaper CurrentPaperOf(DriverInstance* instance, CompleteDevmode* settings) {
  // Clearing the structure first matters when no paper is found: block then stays null and custom
  // stays false, which is what the callers test.
  CurrentPaper paper = {};
  paper.record = GetCurrentPaperRecord(instance, settings, &paper.scratch);
  paper.portrait = OrientationKey(instance, settings) == kPortraitKey;
  if (paper.record) {
    // Any key other than portrait selects the landscape block, including 0 for an orientation that
    // was not found.
    paper.block = paper.portrait ? paper.record->portrait : paper.record->landscape;
    paper.custom = paper.record->code == kUserDefinedPaperCode;
  }
  return paper;
}

LONG GetPaperKind(DriverInstance* instance, CompleteDevmode* settings) {
  CurrentPaper paper = CurrentPaperOf(instance, settings);
  // Gives 0 when the settings name no paper that can be found.
  return paper.record ? paper.record->kind : 0;
}

// The index is a row of the model's whole paper table, not a position among the papers offered.
LONG IsPaperSizeAvailable(DriverInstance* instance, CompleteDevmode* settings, LONG index) {
  LONG count;
  const PaperRecord* papers = GetPaperTable(instance, &count);
  // The order of the tests matters: the rule is read from the table only after the pointer and the
  // index have passed.
  return papers && index >= 0 && index < count &&
         RuleHolds(instance, papers[index].availability, settings);
}

LONG IsOrientationAvailable(DriverInstance* instance, CompleteDevmode* settings, LONG index) {
  // Valid indexes run from 0 to one less than the number of orientations for these settings; the
  // index is not an orientation key or a dmOrientation value.
  return index >= 0 && index < CountOrientations(instance, settings);
}

LONG GetTopMargin(DriverInstance* instance, CompleteDevmode* settings) {
  CurrentPaper paper = CurrentPaperOf(instance, settings);
  // The block already belongs to the current orientation, so this is the top edge of the page as
  // it is turned. Without a paper the margin is 0.
  return paper.block ? paper.block->topMargin : 0;
}

LONG GetLeftMargin(DriverInstance* instance, CompleteDevmode* settings) {
  CurrentPaper paper = CurrentPaperOf(instance, settings);
  return paper.block ? paper.block->leftMargin : 0;
}

// The custom paper's record has no printable area: its bottom and right margins repeat its top
// and left ones.
LONG GetBottomMargin(DriverInstance* instance, CompleteDevmode* settings) {
  CurrentPaper paper = CurrentPaperOf(instance, settings);
  if (!paper.block) return 0;
  const PaperGeometry& block = *paper.block;
  // What the printable area and the top margin leave of the height is the bottom margin: for a
  // height of 2970, a printable height of 2850 and a top margin of 50 it is 70.
  return paper.custom ? block.topMargin : block.height - block.printableHeight - block.topMargin;
}

LONG GetRightMargin(DriverInstance* instance, CompleteDevmode* settings) {
  CurrentPaper paper = CurrentPaperOf(instance, settings);
  if (!paper.block) return 0;
  const PaperGeometry& block = *paper.block;
  // The same subtraction across the page: a width of 2100 less a printable width of 1980 and a
  // left margin of 50 gives 70.
  return paper.custom ? block.leftMargin : block.width - block.printableWidth - block.leftMargin;
}

// The width of the current paper (its height with kHeight); the custom paper's size is
// the settings' own, iPaperWidth across a portrait page.
template <bool kHeight>
LONG PaperDimension(DriverInstance* instance, CompleteDevmode* settings) {
  CurrentPaper paper = CurrentPaperOf(instance, settings);
  // The custom paper is handled before the block is looked at, because its size comes from the
  // settings and not from the record.
  if (paper.custom)
    return paper.portrait != kHeight ? SettingValue<kItemPaperWidth>(instance, settings)
                                     : SettingValue<kItemPaperHeight>(instance, settings);
  if (!paper.block) return 0;
  // A paper from the table needs no swap here, since its block was already chosen by orientation.
  return kHeight ? paper.block->height : paper.block->width;
}

LONG GetPaperMeasureSystem(DriverInstance* instance, CompleteDevmode* settings) {
  CurrentPaper paper = CurrentPaperOf(instance, settings);
  // Metric is the answer when no paper is found, so a caller always gets a usable unit.
  if (!paper.record) return kPaperMetric;
  if (paper.custom)
    return SettingValue<kItemPaperUnits>(instance, settings) ? kPaperInch : kPaperMetric;
  // A paper from the table carries its own measure, so the units setting has no influence on it.
  return paper.record->measure;
}

// The smallest or largest custom paper's width (axis 0) or height (axis 1).
template <void (*kQueryExtent)(DriverInstance*, CompleteDevmode*, LONG[2]), int kAxis>
LONG CustomPaperExtent(DriverInstance* instance, CompleteDevmode* settings) {
  // The array is not preset, so the query function must fill it on every path. It delivers both
  // axes at once and the template picks one, which gives four table slots from a single body.
  LONG extent[2];
  kQueryExtent(instance, settings, extent);
  return extent[kAxis];
}

// Forwarders to the UI table (slots 50-55, 97-110, 115-118).
LONG_PTR HostAddPageDescriptors(DriverInstance* instance, LONG_PTR a, LONG_PTR b, LONG_PTR c,
                                LONG_PTR d, LONG_PTR e, LONG_PTR f) {
  // The UI function takes the driver's callback table where this slot takes the instance, and
  // through it the UI core can call back into the driver. This slot has no arguments for the last
  // three parameters, so they are always 0.
  return UI(instance)->addPageDescriptors(instance->callbackTable,
                                          reinterpret_cast<SheetSession*>(a),
                                          reinterpret_cast<const void*>(b), c, d, e, f, 0, 0, 0);
}
LONG_PTR HostDialogNotify(DriverInstance* instance, HWND window, UINT code, LONG_PTR ignored) {
  // The last argument is handed on unchanged, and the instance serves only to find the UI table.
  return UI(instance)->dialogNotify(window, code, ignored);
}
// In the slots that begin with a window, the instance comes second and is dropped on the way: the
// UI function gets the window and the remaining arguments in their order.
LONG HostGetControlValue(HWND window, DriverInstance* instance, LONG offset, LONG which) {
  return UI(instance)->getControlValue(window, offset, which);
}
LONG HostSetControlValue(HWND window, DriverInstance* instance, LONG offset, LONG value,
                         LONG which) {
  return UI(instance)->setControlValue(window, offset, value, which);
}
void* HostGetControlString(HWND window, DriverInstance* instance, LONG offset, LONG which) {
  return UI(instance)->getControlString(window, offset, which);
}
void* HostSetControlData(HWND window, DriverInstance* instance, LONG offset, const void* source,
                         LONG byteCount, LONG which) {
  return UI(instance)->setControlData(window, offset, source, byteCount, which);
}
void* HostCreateAddOnPageState(DriverInstance* instance, HWND window, LONG_PTR privateSize,
                               HMODULE addOnModule, HMODULE languageModule) {
  // Both create calls pass the callback table in place of the instance. The state they return is
  // the caller's handle for the slots below that take a state.
  return UI(instance)->createAddOnPageState(instance->callbackTable, window, privateSize,
                                            addOnModule, languageModule);
}
void* HostCreateAddOnDialogState(DriverInstance* instance, HWND window, LONG_PTR privateSize,
                                 HMODULE addOnModule, HMODULE languageModule) {
  return UI(instance)->createAddOnDialogState(instance->callbackTable, window, privateSize,
                                              addOnModule, languageModule);
}
void HostDestroyAddOnState(DriverInstance* instance, void* state) {
  UI(instance)->destroyAddOnState(state);
}
SheetSession* HostGetAddOnHostContext(DriverInstance* instance, void* state) {
  return UI(instance)->getAddOnHostContext(state);
}
LONG_PTR HostIsAddOnAttached(DriverInstance* instance, void* state) {
  return UI(instance)->isAddOnAttached(state);
}
CompleteDevmode* HostGetAddOnSettings(DriverInstance* instance, void* state) {
  return UI(instance)->getAddOnSettings(state);
}
void HostHideAddOnWindow(DriverInstance* instance, void* state) {
  UI(instance)->hideAddOnWindow(state);
}
LONG_PTR HostEnableAddOnWindow(DriverInstance* instance, void* state, HWND window, BOOL enable) {
  return UI(instance)->enableAddOnWindow(state, window, enable);
}
INT_PTR HostRunAddOnDialog(DriverInstance* instance, HMODULE module, LONG_PTR templateId,
                           HWND owner, DLGPROC dialogProc, const void* definition) {
  // As in the create calls, the callback table goes along in place of the instance, and the result
  // is the UI function's own.
  return UI(instance)->runAddOnDialog(instance->callbackTable, module, templateId, owner,
                                      dialogProc, definition);
}
const UIPageDefinition* HostGetAddOnTemplate(DriverInstance* instance, void* state) {
  return UI(instance)->getAddOnTemplate(state);
}
LONG_PTR HostRegisterControlType(DriverInstance* instance, const UIControlType* controlType,
                                 HMODULE module, LPCWSTR classPrefix) {
  return UI(instance)->registerControlType(controlType, module, classPrefix);
}
LONG_PTR HostUnregisterControlType(DriverInstance* instance, const UIControlType* controlType,
                                   HMODULE module, LPCWSTR classPrefix) {
  return UI(instance)->unregisterControlType(controlType, module, classPrefix);
}
CompleteDevmode* HostGetSavedValues(DriverInstance* instance, void* state) {
  return UI(instance)->getSavedValues(state);
}
CompleteDevmode* HostGetWorkingValues(DriverInstance* instance, void* state) {
  return UI(instance)->getWorkingValues(state);
}
LONG_PTR HostIsAddOnThemed(HWND window, DriverInstance* instance) {
  // The UI function identifies the add-on by its window alone; the instance only supplies the
  // table.
  return UI(instance)->isAddOnThemed(window);
}
LONG_PTR HostDrawAddOnThemeBackground(HWND window, DriverInstance* instance, HDC dc,
                                      const RECT* rect) {
  return UI(instance)->drawAddOnThemeBackground(window, dc, rect);
}
LONG_PTR HostIsAddOnRightToLeft(HWND window, DriverInstance* instance) {
  return UI(instance)->isAddOnRightToLeft(window);
}
LONG_PTR HostAddOnHasNativeMirroring(HWND window, DriverInstance* instance) {
  return UI(instance)->addOnHasNativeMirroring(window);
}

// One constant table serves all instances, so no slot may keep per-instance data here; the
// instance or session arrives as an argument instead. The initializers must follow the order in
// which the structure declares its members, and a slot left out would silently become null. A
// function's position is what its callers rely on, so a new slot must not shift the existing ones.
const DriverCallbackTable kDriverCallbackTable = {
    .hostServices =
        {
            .loadPrinterSettings = LoadPrinterSettings,
            .evaluateSettingExpression = EvaluateSettingExpression,
            .getDriverInfo = GetDriverInfo,
            .setDuplexMode = SetDuplexMode,
            .setCopyCount = SetCopyCount,
            .getPaperSourceList = GetPaperSourceList,
            .setPaperSource = SetPaperSource,
            .setOrientation = SetOrientation,
            .commitSettings = CommitSettings,
        },
    .queryProviderSetting = QueryProviderSetting,
    .queryProviderOption = QueryProviderOption,
    .hostReloadPrinterSettings = HostReloadPrinterSettings,
    .canReloadPrinterSettings = CanReloadPrinterSettings,
    .getModuleListCount = GetModuleListCount,
    .getModuleListRow = GetModuleListRow,
    .getModuleStringId = GetModuleStringId,
    .getModuleFileName = GetModuleFileName,
    .isKernelModeModule = IsKernelModeModule,
    .isPortrait = IsPortrait,
    .getMirror = SettingValue<kItemMirror>,
    .getNegative = SettingValue<kItemNegative>,
    .getEdgeToEdge = SettingValue<kItemEdgeToEdge>,
    .getPaperKind = GetPaperKind,
    .getPaperUnits = SettingValue<kItemPaperUnits>,
    .isPaperSizeAvailable = IsPaperSizeAvailable,
    .isOrientationAvailable = IsOrientationAvailable,
    .getMultiSeparatorLines = SettingValue<kItemMultiSeparatorLines>,
    .getMinCustomPaperWidth = CustomPaperExtent<QueryMinExtent, 0>,
    .getMinCustomPaperHeight = CustomPaperExtent<QueryMinExtent, 1>,
    .getMaxCustomPaperWidth = CustomPaperExtent<QueryMaxExtent, 0>,
    .getMaxCustomPaperHeight = CustomPaperExtent<QueryMaxExtent, 1>,
    .getScale = SettingValue<kItemScale>,
    .getRotation = SettingValue<kItemRotation, WORD>,
    .getPaperDimensionUnit = GetPaperUnitsPerInch,
    .getMultiImage = SettingValue<kItemMultiImage>,
    .queryProviderListA = QueryProviderList,
    .queryProviderListB = QueryProviderList,
    .getTopMargin = GetTopMargin,
    .getLeftMargin = GetLeftMargin,
    .getBottomMargin = GetBottomMargin,
    .getRightMargin = GetRightMargin,
    .getPaperWidth = PaperDimension<false>,
    .getPaperHeight = PaperDimension<true>,
    .getPaperMeasureSystem = GetPaperMeasureSystem,
    .getPaperSizeCount = CountPaperSizes,
    .hostGetOrientationCount = CountOrientations,
    .getPaperSizeItemOffset = ItemOffset<kItemPaperSize>,
    .getOrientationItemOffset = ItemOffset<kItemOrientation>,
    .readPrinterDriverDataInt = ReadPrinterDriverDataInt,
    .writePrinterDriverDataInt = WritePrinterDriverDataInt,
    .hostAddPageDescriptors = HostAddPageDescriptors,
    .hostDialogNotify = HostDialogNotify,
    .hostGetControlValue = HostGetControlValue,
    .hostSetControlValue = HostSetControlValue,
    .hostGetControlString = HostGetControlString,
    .hostSetControlData = HostSetControlData,
    .callSessionCallback = CallSessionCallback,
    .callComPropSheet = CallComPropSheet,
    .endSheetSessionCall = EndSheetSessionCall,
    .getSheetPageList = GetSheetPageList,
    .getSheetDialogList = GetSheetDialogList,
    .getSheetChangeMessages = GetSheetChangeMessages,
    .getSheetPageLeaveMessages = GetSheetPageLeaveMessages,
    .getSheetApplyMessages = GetSheetApplyMessages,
    .getSheetHtmlViewValue = GetSheetModelValue79,
    .getSheetInstance = GetSheetInstance,
    .getSheetResourceModule = GetSheetResourceModule,
    .getSheetDriverModule = GetSheetDriverModule,
    .getSheetDeviceName = GetSheetDeviceName,
    .getSheetTitle = GetSheetTitle,
    .getSheetAboutTitle = GetSheetAboutTitle,
    .getSheetContextValue = GetSheetContextValue,
    .getSheetUserValue = GetSheetUserValue,
    .getSheetComPropHandle = GetSheetComPropHandle,
    .getSheetPageEntries = GetSheetPageEntries,
    .getSheetPageEntryCount = GetSheetPageEntryCount,
    .getSheetDevmodeSize = GetSheetDevmodeSize,
    .getSheetRuntimeOffset = GetSheetRuntimeOffset,
    .getSheetSettingsSize = GetSheetSettingsSize,
    .getSheetDevmodeSizeAtStart = GetSheetDevmodeSizeAtStart,
    .getSheetRuntimeOffsetAtStart = GetSheetRuntimeOffsetAtStart,
    .getSheetSettings = GetSheetSettings,
    .getSheetDefaultSettings = GetSheetDefaultSettings,
    .setSheetResult = SetSheetResult,
    .setSheetUserValue = SetSheetUserValue,
    .adjustSheetBusyCount = AdjustSheetBusyCount,
    .setSheetPageEntries = SetSheetPageEntries,
    .setSheetPageEntryCount = SetSheetPageEntryCount,
    .hasComPropSheet = HasComPropSheet,
    .hasSheetEndFunction = HasSheetEndFunction,
    .getSheetResult = GetSheetResult,
    .isDocumentSheet = IsDocumentSheet,
    .isDeviceSheet = IsDeviceSheet,
    .isSheetBusy = IsSheetBusy,
    .isSheetNoPermission = IsSheetNoPermission,
    .isSheetAlternatePageSet = IsSheetAlternatePageSet,
    .isNotDeviceSheet = IsNotDeviceSheet,
    .hostCreateAddOnPageState = HostCreateAddOnPageState,
    .hostCreateAddOnDialogState = HostCreateAddOnDialogState,
    .hostDestroyAddOnState = HostDestroyAddOnState,
    .hostGetAddOnHostContext = HostGetAddOnHostContext,
    .hostIsAddOnAttached = HostIsAddOnAttached,
    .hostGetAddOnSettings = HostGetAddOnSettings,
    .hostHideAddOnWindow = HostHideAddOnWindow,
    .hostEnableAddOnWindow = HostEnableAddOnWindow,
    .hostRunAddOnDialog = HostRunAddOnDialog,
    .hostGetAddOnTemplate = HostGetAddOnTemplate,
    .hostRegisterControlType = HostRegisterControlType,
    .hostUnregisterControlType = HostUnregisterControlType,
    .hostGetSavedValues = HostGetSavedValues,
    .hostGetWorkingValues = HostGetWorkingValues,
    .getSheetOptionFlag = GetSheetOptionFlag,
    .isSheetRightToLeft = IsSheetRightToLeft,
    .getSheetCreatedPageCount = GetSheetCreatedPageCount,
    .setSheetCreatedPageCount = SetSheetCreatedPageCount,
    .hostIsAddOnThemed = HostIsAddOnThemed,
    .hostDrawAddOnThemeBackground = HostDrawAddOnThemeBackground,
    .hostIsAddOnRightToLeft = HostIsAddOnRightToLeft,
    .hostAddOnHasNativeMirroring = HostAddOnHasNativeMirroring,
    .end = 0,
};

}  // namespace

// The address refers to static storage, so the caller must not free it, and it is valid only while
// this module stays loaded.
const DriverCallbackTable* GetDriverCallbackTable() { return &kDriverCallbackTable; }

// Copies the host services group, slots 0 to 8, into the instance's UI table and leaves the rest
// of that table alone. The UI table must already be attached to the instance, because it is
// written without a check. The result is always 1.
LONG_PTR FillVelmarCCallbacks(DriverInstance* instance) {
  instance->uiFuncTable->hostServices = kDriverCallbackTable.hostServices;
  return 1;
}
