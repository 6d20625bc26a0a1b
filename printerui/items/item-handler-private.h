// The model's item handlers: the handlers of the host events that the UI core sends for the
// controls and pages whose records carry an event id, one handler per event id, in a table that
// the dispatcher looks the event's id up in. ("Item" here is an event id of a page's control or
// of the page itself; the UI core's control records and the settings' item ids are other things.)
#ifndef VELMAR_PRINTERUI_ITEMS_ITEM_HANDLER_PRIVATE_H
#define VELMAR_PRINTERUI_ITEMS_ITEM_HANDLER_PRIVATE_H

#include <windows.h>

#include <span>

#include "shared/complete-devmode.h"
#include "shared/driver-instance.h"
#include "shared/ui-page.h"

// A handler leaves 1 (taken), -1 (taken, refresh the page) or 0 (refused) in the event's result
// and returns nonzero when it took the event.
using ItemHandler = LONG_PTR (*)(UIHostEvent* event, DriverInstance* instance,
                                 CompleteDevmode* settings);

struct ItemHandlerRow {
  LONG_PTR eventId;
  ItemHandler handler;
};

// The model's table (item-handler-table.cpp): one row per event id, in ascending order of id.
std::span<const ItemHandlerRow> ItemHandlerTable();

// The handler of `eventId` in `rows` (ascending by id); null when no row lists the id.
ItemHandler FindItemHandler(std::span<const ItemHandlerRow> rows, LONG_PTR eventId);

// The model's switch from event id to item handler: the result of the handler of the event's id,
// 0 (without touching the settings) for an id the table does not list or no event.
LONG_PTR ModelUIDispatch(UIHostEvent* event, DriverInstance* instance, CompleteDevmode* settings);

#endif
