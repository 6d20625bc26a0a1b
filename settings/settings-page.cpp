// Restoring the defaults of a property-sheet page: every control of the page that owns a value
// gets the value back from the printer's stored defaults or the instance's defaults.
#include <cstring>

#include "settings/settings.h"
#include "settings/storage.h"
#include "shared/model-descriptor.h"

namespace {

// Copies default values into a settings record for the controls of one page or, with page id 0, of
// the model's whole page list. Each control names its field by an encoded offset, which is decoded
// once and applied to source and target alike, so the stored copy, the default record and the
// target must share one layout. The stored copy lives only for the length of the call.
const PageList* ModelPageList(const DriverInstance* instance) {
  if (!instance || !instance->descriptor) return nullptr;
  return static_cast<const PageList*>(instance->descriptor->pageList);
}

void RestoreControls(const DriverInstance* instance, const UIPageDefinition& page,
                     const CompleteDevmode* stored, CompleteDevmode* settings) {
  const BYTE* defaults = reinterpret_cast<const BYTE*>(instance->defaultSettings);
  for (LONG_PTR i = 0; page.controls && i < page.controlCount; ++i) {
    const UIControlRecord& control = page.controls[i];
    // The length test also keeps a negative count from becoming huge in the unsigned conversion
    // below.
    if (!control.fHasValue || control.iValueOffset == -1 || control.iLength <= 0) continue;
    ULONG offset;
    BOOL isStored;
    if (!DecodeSettingOffset(instance, static_cast<SettingOffset>(control.iValueOffset), &offset,
                             &isStored))
      continue;
    // iLength counts LONGs: a length of 3 copies 12 bytes.
    ULONG_PTR bytes = static_cast<ULONG_PTR>(control.iLength) * sizeof(LONG);
    // Subtracting after the first test cannot wrap. With a completeSize of 100 and offset 96, 4
    // bytes are copied and 8 are skipped.
    if (offset > instance->completeSize || bytes > instance->completeSize - offset) continue;
    // Chosen per control, so one page can mix both sources.
    const BYTE* source = isStored && stored ? reinterpret_cast<const BYTE*>(stored) : defaults;
    memcpy(reinterpret_cast<BYTE*>(settings) + offset, source + offset, bytes);
  }
}

}  // namespace

const PageDescriptor* FindPageDescriptor(const DriverInstance* instance, LONG_PTR pageId) {
  const PageList* list = ModelPageList(instance);
  for (ULONG_PTR i = 0; list && list->pages && i < list->count; ++i)
    if (list->pages[i].page.templateId == pageId) return &list->pages[i];
  return nullptr;
}

BOOL RestorePageDefaults(UIHostEvent* event, DriverInstance* instance, CompleteDevmode* settings,
                         LONG_PTR pageId, BOOL useStored) {
  if (!event || event->code != kItemEventChanged || !instance || !settings) return 0;
  const PageDescriptor* only = nullptr;
  if (pageId) {
    only = FindPageDescriptor(instance, pageId);
    if (!only) return 0;
  }
  // A null here does not fail the call; every control then falls back to the instance's defaults.
  CompleteDevmode* stored = useStored ? LoadStoredSettingsCopy(instance, settings) : nullptr;
  if (only) {
    RestoreControls(instance, only->page, stored, settings);
  } else if (const PageList* list = ModelPageList(instance)) {
    for (ULONG_PTR i = 0; list->pages && i < list->count; ++i)
      RestoreControls(instance, list->pages[i].page, stored, settings);
  }
  FreeGlobalBuffer(stored);
  event->result = kItemResultRefresh;
  return 1;
}
