// The small model queries that device capabilities and the driver callback table share: the
// address of a setting, the paper and orientation counts, the current paper record, the custom
// extents, the copy limit, duplex, the paper sources' names and the module files.
#include <cstring>

#include "settings/model/capabilities.h"

namespace {

// Item ids, not setting offsets: three of them open an option iterator, and the copies id is
// turned into a setting offset through the instance's itemIdToSettingOffset slot.
constexpr int kPaperSizeItem = 1002;
constexpr int kCopiesItem = 1005;
constexpr int kPaperSourceItem = 1006;
constexpr int kOrientationItem = 1001;

const ModelDescriptor* DescriptorOf(const DriverInstance* instance) {
  return instance ? instance->descriptor : nullptr;
}

// The provider's option count of an item, or -1 when the instance has no provider.
LONG ProviderOptionCount(DriverInstance* instance, CompleteDevmode* settings, int itemId) {
  // No option is stepped through here, only the count read. The -1 keeps "no provider" apart from
  // a provider that offers 0 options, so callers test for >= 0 and fall back to the model only on
  // -1.
  OptionIterator options;
  if (!OptionIteratorInit(&options, instance, settings, itemId)) return -1;
  return options.optionCount;
}

// A paper extent, from the provider when there is one, else from the model.
void QueryExtent(DriverInstance* instance, CompleteDevmode* settings, const PaperExtent* model,
                 LONG widthQuery, LONG heightQuery, LONG extent[2]) {
  // A provider's answer is final, even when it is 0; the model's extent is not consulted after it.
  if (instance && instance->settingsProvider) {
    extent[0] =
        static_cast<LONG>(instance->settingsProvider(instance, settings, widthQuery, nullptr));
    extent[1] =
        static_cast<LONG>(instance->settingsProvider(instance, settings, heightQuery, nullptr));
    return;
  }
  extent[0] = model ? static_cast<LONG>(model->width) : 0;
  extent[1] = model ? static_cast<LONG>(model->height) : 0;
}

}  // namespace

// Null when the instance or record is missing or when the setting would reach past the record. The
// pointer goes into the caller's record, so a write through it changes the settings.
BYTE* GetSettingPtr(const DriverInstance* instance, CompleteDevmode* settings,
                    SettingOffset setting) {
  if (!instance || !settings) return nullptr;
  ULONG offset;
  BOOL stored;
  DecodeSettingOffset(instance, setting, &offset, &stored);
  // The whole LONG must fit, not just its first byte: with a complete size of 1000, offset 996
  // passes and 997 gives null.
  if (ULONG_PTR{offset} + sizeof(LONG) > instance->completeSize) return nullptr;
  return reinterpret_cast<BYTE*>(settings) + offset;
}

LONG CountPaperSizes(DriverInstance* instance, CompleteDevmode* settings) {
  LONG provided = ProviderOptionCount(instance, settings, kPaperSizeItem);
  if (provided >= 0) return provided;
  const ModelDescriptor* descriptor = DescriptorOf(instance);
  return descriptor ? static_cast<LONG>(descriptor->paperCount) : 0;
}

// The provider's count wins. Without one, the pairs of the model's orientation map before its end
// key are counted, so a map of two pairs and the end key gives 2, and a null map gives 0.
LONG CountOrientations(DriverInstance* instance, CompleteDevmode* settings) {
  LONG provided = ProviderOptionCount(instance, settings, kOrientationItem);
  if (provided >= 0) return provided;
  const ModelDescriptor* descriptor = DescriptorOf(instance);
  LONG count = 0;
  for (const ValueMapEntry* pair = descriptor ? descriptor->orientationMap : nullptr;
       pair && pair->key != kValueMapEnd; ++pair)
    ++count;
  return count;
}

// The count may be null when only the table is wanted. Without a descriptor it is set to 0, so a
// loop over it does not touch the null table.
const PaperRecord* GetPaperTable(const DriverInstance* instance, LONG* count) {
  const ModelDescriptor* descriptor = DescriptorOf(instance);
  if (count) *count = descriptor ? static_cast<LONG>(descriptor->paperCount) : 0;
  return descriptor ? descriptor->papers : nullptr;
}

LONG GetPaperRecordSize(const DriverInstance* instance) {
  const ModelDescriptor* descriptor = DescriptorOf(instance);
  return descriptor ? static_cast<LONG>(descriptor->paperRecordSize) : 0;
}

LONG GetPaperUnitsPerInch(DriverInstance* instance, CompleteDevmode* settings) {
  if (instance && instance->settingsProvider)
    return static_cast<LONG>(
        instance->settingsProvider(instance, settings, kProviderUnitsPerInch, nullptr));
  const ModelDescriptor* descriptor = DescriptorOf(instance);
  return descriptor ? static_cast<LONG>(descriptor->paperUnits) : 0;
}

// The result points either into the model's constant table or at the caller's scratch, so it must
// not be used after scratch is gone or reused.
const PaperRecord* GetCurrentPaperRecord(DriverInstance* instance, CompleteDevmode* settings,
                                         PaperRecord* scratch) {
  const ModelDescriptor* descriptor = DescriptorOf(instance);
  if (!descriptor || !settings || settings->iPaperSize < 0) return nullptr;
  LONG index = settings->iPaperSize;
  // The count may come from the provider and exceed the model's table, hence the second check.
  // With 19 model papers and a provider count of 25, index 18 gives the last record, index 20
  // gives null and index 25 goes to the hook.
  if (index < CountPaperSizes(instance, settings)) {
    if (!descriptor->papers || static_cast<ULONG_PTR>(index) >= descriptor->paperCount)
      return nullptr;
    return &descriptor->papers[index];
  }
  if (!scratch || !instance->callModelHook) return nullptr;
  // Cleared first, so that a field the hook leaves alone reads as zero and not as stale data. Only
  // an answer of exactly 1 counts as filled.
  memset(scratch, 0, sizeof *scratch);
  if (instance->callModelHook(instance, instance, settings, kModelHookPaperRecord, scratch, 0) != 1)
    return nullptr;
  return scratch;
}

void QueryMinExtent(DriverInstance* instance, CompleteDevmode* settings, LONG extent[2]) {
  const ModelDescriptor* descriptor = DescriptorOf(instance);
  QueryExtent(instance, settings, descriptor ? &descriptor->smallestPaper : nullptr,
              kProviderSmallestWidth, kProviderSmallestHeight, extent);
}

// In paper units: the model's 3900 at 300 units per inch is a width of 13 inches.
void QueryMaxExtent(DriverInstance* instance, CompleteDevmode* settings, LONG extent[2]) {
  const ModelDescriptor* descriptor = DescriptorOf(instance);
  QueryExtent(instance, settings, descriptor ? &descriptor->largestPaper : nullptr,
              kProviderLargestWidth, kProviderLargestHeight, extent);
}

// With a provider, the highest limit among the allowed paper sources; otherwise the first copies
// rule that holds. Either way the answer is at least 1.
LONG GetMaxCopies(DriverInstance* instance, CompleteDevmode* settings) {
  OptionIterator sources;
  if (OptionIteratorInit(&sources, instance, settings, kPaperSourceItem)) {
    LONG query =
        kProviderMaxCopies |
        (instance->itemIdToSettingOffset ? instance->itemIdToSettingOffset(kCopiesItem) : 0);
    // Starting at 1 gives a usable limit when no source is allowed or each reports 0.
    LONG largest = 1;
    while (OptionIteratorNext(&sources)) {
      // A source that is not allowed must not raise the limit: an allowed 99 beside a disallowed
      // 999 gives 99.
      if (!OptionIteratorIsAllowed(&sources)) continue;
      LONG copies = static_cast<LONG>(OptionIteratorQuery(&sources, query, nullptr));
      if (copies > largest) largest = copies;
    }
    // Runs after the walk and before the return; an early exit added to the loop would skip it.
    OptionIteratorRestore(&sources);
    return largest;
  }
  const ModelDescriptor* descriptor = DescriptorOf(instance);
  LONG copies = descriptor ? HighestCopyCount(instance, descriptor->copiesRules, settings) : 0;
  // HighestCopyCount gives 0 when no rule holds, which becomes 1 here.
  return copies > 0 ? copies : 1;
}

BOOL QueryDuplexCapability(DriverInstance* instance, CompleteDevmode* settings) {
  const ModelDescriptor* descriptor = DescriptorOf(instance);
  // The tests run in order: the descriptor is checked before its duplex switch is read, and a
  // record without DM_DUPLEX in dmFields answers no whatever the switch says.
  return descriptor && settings && (settings->dm.dmFields & DM_DUPLEX) &&
         IsFeatureAvailable(instance, descriptor->duplexSwitch, settings);
}

// Taking the array by reference fixes its size at compile time, so a shorter one cannot be passed.
int ListOfferedForAnswer(DriverInstance* instance, CompleteDevmode* settings, OfferedList list,
                         int (&offered)[kCapabilityListCapacity]) {
  // The count returned is of entries offered, which can exceed those written; clamping it keeps
  // callers from reading indexes that were never filled.
  int count = ListOfferedEntries(instance, settings, list, offered, kCapabilityListCapacity);
  return count > kCapabilityListCapacity ? kCapabilityListCapacity : count;
}

LONG QueryBinNames(DriverInstance* instance, WCHAR* names, CompleteDevmode* settings) {
  const ModelDescriptor* descriptor = DescriptorOf(instance);
  int offered[kCapabilityListCapacity];
  int count = ListOfferedForAnswer(instance, settings, OfferedList::PaperSources, offered);
  // With null names only the count is returned, so a caller can size its buffer first. Name i
  // starts at i * kCapabilityBinNameChars, and a name that cannot be loaded leaves an empty slot,
  // keeping later names in place.
  for (int i = 0; names && i < count; ++i)
    LoadModelString(instance, descriptor->paperSources[offered[i]].nameId,
                    names + i * kCapabilityBinNameChars, kCapabilityBinNameChars);
  return count;
}

LONG GetModuleFileCount(const DriverInstance* instance) {
  const ModelDescriptor* descriptor = DescriptorOf(instance);
  return descriptor ? static_cast<LONG>(descriptor->moduleFileCount) : 0;
}

const ModuleFileEntry* GetModuleFileTable(const DriverInstance* instance) {
  const ModelDescriptor* descriptor = DescriptorOf(instance);
  return descriptor ? descriptor->moduleFiles : nullptr;
}

// The core module records less the one for the extra core: 5 records with row 7 named give 4. The
// row count is tested before row 7 is read, and the count > 0 test keeps the result from becoming
// -1.
LONG GetAddOnModuleCount(const DriverInstance* instance) {
  if (!instance) return 0;
  LONG count = static_cast<LONG>(instance->coreModuleCount);
  const ModuleFileEntry* table = GetModuleFileTable(instance);
  // Instance creation gives row 7 a record of its own whenever the row has a name.
  if (table && GetModuleFileCount(instance) > kExtraCoreModuleRow &&
      table[kExtraCoreModuleRow].name && count > 0)
    --count;
  return count;
}
