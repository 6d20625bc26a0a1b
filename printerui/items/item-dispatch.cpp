// The entries of the model's item events: the model's entry and the switch that finds an
// event's handler: a row of the handler table (item-handler-table.cpp), else an information
// button (information-buttons.cpp). The macro page's share is macro-page.cpp's.
#include <windows.h>

#include <algorithm>

#include "printerui/items/item-handler-internal.h"
#include "printerui/printerui-private.h"
#include "settings/instance.h"
#include "shared/model-descriptor.h"
#include "shared/ui-page.h"

ItemHandler FindItemHandler(std::span<const ItemHandlerRow> rows, LONG_PTR eventId) {
  auto row =
      std::lower_bound(rows.begin(), rows.end(), eventId,
                       [](const ItemHandlerRow& entry, LONG_PTR id) { return entry.eventId < id; });
  return row != rows.end() && row->eventId == eventId ? row->handler : nullptr;
}

LONG_PTR ModelUIDispatch(UIHostEvent* event, DriverInstance* instance, CompleteDevmode* settings) {
  if (!event || !instance || !settings) return 0;
  ItemHandler handler = FindItemHandler(ItemHandlerTable(), event->eventId);
  if (handler) return handler(event, instance, settings);
  return HandleInformationButton(event, instance);
}

BOOL IsModelListControl(const DriverInstance* instance, const void* record) {
  if (!instance || !instance->getModelField || !record) return FALSE;
  for (int field : {kModelFieldPageList, kModelFieldSecondPageList}) {
    // The model field is the descriptor's word that holds the list's address.
    auto word =
        static_cast<const void* const*>(instance->getModelField(instance->descriptor, field));
    auto list = static_cast<const PageList*>(word ? *word : nullptr);
    if (!list || !list->pages) continue;
    for (ULONG_PTR i = 0; i < list->count; ++i) {
      const UIPageDefinition& page = list->pages[i].page;
      const UIControlRecord* controls = page.controls;
      if (controls && controls <= record && record < controls + page.controlCount) return TRUE;
    }
  }
  return FALSE;
}

LONG_PTR ModelUIEventHook(LONG_PTR context, UIHostEvent* event, DriverInstance* instance,
                          CompleteDevmode* settings) {
  if (ModelUIDispatch(event, instance, settings)) return 1;
  // No next model-event handler is ever installed: an event the model does not take ends here.
  return 0;
}
