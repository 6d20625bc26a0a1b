// The entries of the model's item events: the macro page's share, the model's entry and the
// switch that finds an event's handler in the table (item-handler-table.cpp).
#include <windows.h>

#include <algorithm>

#include "printerui/items/item-handler-private.h"
#include "printerui/printerui-private.h"

LONG_PTR MacroPageDispatch(int eventId, UIHostEvent* event, DriverInstance* instance,
                           CompleteDevmode* settings, BOOL* handled) {
  // placeholder: the macro manager's page (its events by the model's macro descriptor); until
  // then no event is the macro page's.
  *handled = FALSE;
  return 0;
}

ItemHandler FindItemHandler(std::span<const ItemHandlerRow> rows, LONG_PTR eventId) {
  auto row =
      std::lower_bound(rows.begin(), rows.end(), eventId,
                       [](const ItemHandlerRow& entry, LONG_PTR id) { return entry.eventId < id; });
  return row != rows.end() && row->eventId == eventId ? row->handler : nullptr;
}

LONG_PTR ModelUIDispatch(UIHostEvent* event, DriverInstance* instance, CompleteDevmode* settings) {
  if (!event) return 0;
  ItemHandler handler = FindItemHandler(ItemHandlerTable(), event->eventId);
  return handler ? handler(event, instance, settings) : 0;
}

LONG_PTR ModelUIEventHook(LONG_PTR context, UIHostEvent* event, DriverInstance* instance,
                          CompleteDevmode* settings) {
  // No next model-event handler is ever installed: an event the model does not take ends here.
  return ModelUIDispatch(event, instance, settings) ? 1 : 0;
}
