// The model's watermark record and the values it gives, and the search for VelmarWU's own
// core-module record in a driver instance.
#include <windows.h>

#include <cstring>

#include "shared/complete-devmode.h"
#include "shared/model-descriptor.h"
#include "watermark/add-on-record-private.h"
#include "watermark/model-data-private.h"

namespace {

// The setting a value addresses, read from `settings`; false when there is no record to read
// or the setting lies outside it.
bool ReadSettingValue(const DriverInstance* instance, const CompleteDevmode* settings,
                      SettingOffset offset, LONG* value) {
  // A null settings record is allowed: the read just fails, and ReadWatermarkValue then answers
  // with its fallback.
  if (!instance || !settings) return false;
  ULONG byteOffset = 0;
  BOOL stored = FALSE;
  if (!DecodeSettingOffset(instance, offset, &byteOffset, &stored)) return false;
  // The whole LONG must lie inside the record: with a completeSize of 100, offset 96 is accepted
  // and 97 refused.
  if (byteOffset + sizeof(LONG) > instance->completeSize) return false;
  // Copied bytewise, because nothing here guarantees that the offset is aligned for a LONG.
  memcpy(value, reinterpret_cast<const BYTE*>(settings) + byteOffset, sizeof(LONG));
  return true;
}

// Keeps a selector within the contiguous range 10..12; a model or setting that yields 0 or 13 is
// drawn as glyph text (10).
LONG MethodOrGlyphText(LONG method) {
  return method >= kRenderGlyphText && method <= kRenderTextPath ? method : kRenderGlyphText;
}

// A flag override: whether the model has one, and its value (`fallback` when unreadable).
bool ReadFlagOverride(const DriverInstance* instance, const CompleteDevmode* settings,
                      const WatermarkValueRecord* WatermarkModelData::*field, LONG fallback,
                      LONG* value) {
  const WatermarkModelData* model = GetWatermarkModelData(instance);
  bool present = false;
  // An override that exists but cannot be read still counts as present, with `fallback` as its
  // value. Without a model record `*value` stays untouched and the result is false, which sends
  // the callers to the settings part.
  if (model) *value = ReadWatermarkValue(instance, settings, model->*field, fallback, &present);
  return present;
}

}  // namespace

// The first named row with the add-on's id decides the result: if its model data fails a check the
// search ends with null, and later rows are not tried.
const WatermarkModelData* GetWatermarkModelData(const DriverInstance* instance) {
  if (!instance || !instance->descriptor) return nullptr;
  const ModelDescriptor* descriptor = instance->descriptor;
  if (!descriptor->moduleFiles) return nullptr;
  for (ULONG_PTR row = kFirstAddOnRow; row < descriptor->moduleFileCount; ++row) {
    const ModuleFileEntry& entry = descriptor->moduleFiles[row];
    if (!entry.name || static_cast<ULONG_PTR>(entry.index) != kWatermarkAddOnId) continue;
    // The index is checked before it is used, since modelData is read as an array with one pointer
    // for each model.
    if (!entry.modelData || instance->modelIndex >= static_cast<ULONG_PTR>(kModelCount))
      return nullptr;
    auto model = static_cast<const WatermarkModelData*>(entry.modelData[instance->modelIndex]);
    // The table holds untyped pointers, so kind and size are compared before a caller may rely on
    // the record's layout.
    if (!model || model->kind != kWatermarkModelKind || model->size != kWatermarkModelSize)
      return nullptr;
    return model;
  }
  return nullptr;
}

// The value passes through up to three stages: the record's own number, the setting it may
// address, and the table that may translate the result. With a setting that reads 2 and a table of
// {10, 12, 11}, the answer is 11. A failure at any stage gives `fallback` unchanged, without a
// table lookup.
LONG ReadWatermarkValue(const DriverInstance* instance, const CompleteDevmode* settings,
                        const WatermarkValueRecord* record, LONG fallback, bool* present) {
  if (present) *present = record != nullptr;
  if (!record) return fallback;
  LONG value = static_cast<LONG>(record->value);
  // Bits under the region mask mark the number as the address of a setting; without them it is the
  // value itself, and `settings` is not touched.
  if (record->value & kSettingRegionMask) {
    if (!ReadSettingValue(instance, settings, static_cast<SettingOffset>(record->value), &value))
      return fallback;
  }
  if (record->table) {
    // A table of 3 entries accepts 0 to 2; the value comes from a settings record, so it can be
    // anything.
    if (value < 0 || static_cast<ULONG_PTR>(value) >= record->count) return fallback;
    value = record->table[value];
  }
  // Tested last, so for a flag with a table it is the translated value that must be 0 or 1, not
  // the index.
  if (record->kind == kWatermarkFlagValueKind && value != 0 && value != 1) return fallback;
  return value;
}

LONG GetMaxTextLength(const DriverInstance* instance) {
  const WatermarkModelData* model = GetWatermarkModelData(instance);
  // A zero in the record means that the model sets no limit of its own, so the default applies, as
  // it does without a record.
  return model && model->maxTextLength ? static_cast<LONG>(model->maxTextLength)
                                       : kDefaultMaxTextLength;
}

LONG GetMaxTextSize(const DriverInstance* instance) {
  const WatermarkModelData* model = GetWatermarkModelData(instance);
  return model && model->maxTextSize ? static_cast<LONG>(model->maxTextSize) : kDefaultMaxTextSize;
}

LONG GetPageRenderMethod(const DriverInstance* instance, const CompleteDevmode* settings) {
  const WatermarkModelData* model = GetWatermarkModelData(instance);
  if (!model) return kRenderGlyphText;
  return MethodOrGlyphText(
      ReadWatermarkValue(instance, settings, model->pageRenderSelector, kRenderGlyphText, nullptr));
}

LONG GetImageRenderMethod(const DriverInstance* instance, const CompleteDevmode* settings) {
  const WatermarkModelData* model = GetWatermarkModelData(instance);
  if (!model) return kRenderGlyphText;
  return MethodOrGlyphText(ReadWatermarkValue(instance, settings, model->imageRenderSelector,
                                              kRenderGlyphText, nullptr));
}

LONG GetListLocationFlag(const DriverInstance* instance) {
  const WatermarkModelData* model = GetWatermarkModelData(instance);
  // Compares the record's raw number and does not go through ReadWatermarkValue, so a table or
  // setting address has no effect here.
  return model && model->listLocation && model->listLocation->value == 1 ? 1 : 0;
}

bool IsTransparentWatermark(const DriverInstance* instance, const CompleteDevmode* settings,
                            const WatermarkSettings& part) {
  LONG value = 0;
  // The fallback is 1 here but 0 in the two functions below: an unreadable override makes the
  // watermark transparent, while outline-only and first-page-only are then off. The part's own
  // flag counts only when the model has no override.
  if (ReadFlagOverride(instance, settings, &WatermarkModelData::transparentOverride, 1, &value))
    return value == 1;
  return part.wmTransparent != 0;
}

bool IsOutlineOnlyWatermark(const DriverInstance* instance, const CompleteDevmode* settings,
                            const WatermarkSettings& part) {
  LONG value = 0;
  if (ReadFlagOverride(instance, settings, &WatermarkModelData::outlineOverride, 0, &value))
    return value == 1;
  return part.wmOutlineOnly != 0;
}

bool IsFirstPageOnlyWatermark(const DriverInstance* instance, const CompleteDevmode* settings,
                              const WatermarkSettings& part) {
  LONG value = 0;
  if (ReadFlagOverride(instance, settings, &WatermarkModelData::firstPageOverride, 0, &value))
    return value == 1;
  return part.wmFirstPageOnly != 0;
}

const CoreModuleRecord* FindWatermarkModuleRecord(const DriverInstance* instance) {
  if (!instance) return nullptr;
  const CoreModuleRecord* records = CoreModuleRecords(instance);
  // Records without an add-on record are passed over before the id is read.
  for (ULONG_PTR at = 0; at < instance->coreModuleCount; ++at)
    if (records[at].addOn && records[at].addOn->idAddOn == kWatermarkAddOnId) return &records[at];
  return nullptr;
}

WatermarkSettings* WatermarkSettingsOf(const CoreModuleRecord& record, void* settings,
                                       ULONG_PTR size) {
  // The offset is compared with the size first, so that the unsigned subtraction cannot wrap to a
  // huge remainder. The result points into the caller's record and lives only as long as it does.
  if (!settings || record.documentPartOffset > size ||
      size - record.documentPartOffset < sizeof(WatermarkSettings))
    return nullptr;
  return reinterpret_cast<WatermarkSettings*>(static_cast<BYTE*>(settings) +
                                              record.documentPartOffset);
}
