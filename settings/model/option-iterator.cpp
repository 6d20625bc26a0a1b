// The walk over the options a settings provider offers for one item: each option is selected in
// the item's field while the provider is asked about it, and the field gets its value back at
// the end.
#include <cstring>

#include "settings/model/capabilities.h"

namespace {

// The field is a byte pointer into the settings with no promise of LONG alignment, so values are
// copied bytewise in both directions.
LONG ReadField(const BYTE* field) {
  LONG value;
  memcpy(&value, field, sizeof value);
  return value;
}

void WriteField(BYTE* field, LONG value) { memcpy(field, &value, sizeof value); }

bool HasCurrentOption(const OptionIterator* iterator) {
  return iterator && iterator->provider && iterator->field && iterator->index >= 0 &&
         iterator->index < iterator->optionCount;
}

}  // namespace

BOOL OptionIteratorInit(OptionIterator* iterator, DriverInstance* instance,
                        CompleteDevmode* settings, int itemId) {
  if (!iterator) return FALSE;
  memset(iterator, 0, sizeof *iterator);
  // The walk starts before the first option: a query is answered only after OptionIteratorNext or
  // OptionIteratorSeek has succeeded.
  iterator->index = -1;
  if (!instance || !instance->settingsProvider || !instance->itemIdToSettingOffset) return FALSE;
  SettingOffset setting = instance->itemIdToSettingOffset(itemId);
  BYTE* field = setting ? GetSettingPtr(instance, settings, setting) : nullptr;
  if (!field) return FALSE;
  // The provider is stored only once the field is known, so an iterator whose setup failed keeps a
  // null provider and the other functions refuse it.
  iterator->provider = instance->settingsProvider;
  iterator->instance = instance;
  iterator->settings = settings;
  iterator->setting = setting;
  iterator->field = field;
  iterator->savedValue = ReadField(field);
  LONG count = static_cast<LONG>(
      iterator->provider(instance, settings, kProviderOptionCount | setting, nullptr));
  iterator->optionCount = count > 0 ? count : 0;
  return TRUE;
}

BOOL OptionIteratorHasProvider(const OptionIterator* iterator) {
  return iterator && iterator->provider != nullptr;
}

BOOL OptionIteratorNext(OptionIterator* iterator) {
  // With three options the index runs 0, 1, 2; a further call returns FALSE and leaves option 2
  // current.
  if (!OptionIteratorHasProvider(iterator) || iterator->index + 1 >= iterator->optionCount)
    return FALSE;
  ++iterator->index;
  return TRUE;
}

BOOL OptionIteratorSeek(OptionIterator* iterator, LONG index) {
  if (!OptionIteratorHasProvider(iterator) || index < 0 || index >= iterator->optionCount)
    return FALSE;
  iterator->index = index;
  return TRUE;
}

LONG_PTR OptionIteratorQuery(OptionIterator* iterator, LONG query, void* output) {
  if (!HasCurrentOption(iterator)) return 0;
  // The field keeps this index after the call, so a walk must end with OptionIteratorRestore, or
  // the settings are left with the last option asked about.
  WriteField(iterator->field, iterator->index);
  return iterator->provider(iterator->instance, iterator->settings, query, output);
}

BOOL OptionIteratorIsAllowed(OptionIterator* iterator) {
  if (!HasCurrentOption(iterator)) return FALSE;
  LONG_PTR rule = OptionIteratorQuery(iterator, kProviderOptionRule | iterator->setting, nullptr);
  // A null answer means the option has no rule and is allowed. Otherwise the rule is evaluated
  // while the field still holds this option, so it can test the option itself.
  return !rule || RuleHolds(iterator->instance, reinterpret_cast<const ModelRuleStream*>(rule),
                            iterator->settings);
}

void OptionIteratorRestore(OptionIterator* iterator) {
  if (OptionIteratorHasProvider(iterator) && iterator->field)
    WriteField(iterator->field, iterator->savedValue);
}
