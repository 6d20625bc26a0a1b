// The model's item handlers by event id.
//
// An item event reaches this table by one road: the UI core sends it through the driver callback
// table's session callback (slot 56, CallSessionHook in printerui/sheet-session.cpp) to the
// driver instance's item-event service (slot 35, DispatchItemEvent in
// settings/instance-services.cpp), which offers it to the macro page first (MacroPageDispatch)
// and then to the model's entry (PrinterUIServices::modelUIEventHook, ModelUIEventHook in
// item-dispatch.cpp); that entry calls ModelUIDispatch, the one call that looks an id up here.
//
// A handler is added as one row of its event id, kept in ascending order of id; an id without a
// row is not taken.
#include <windows.h>

#include <initializer_list>

#include "printerui/items/item-handler-private.h"

namespace {

constexpr std::initializer_list<ItemHandlerRow> kItemHandlers = {
    // placeholder: the handlers of the pages' and dialogs' events and of the information buttons
};

constexpr bool IdsAscend(std::initializer_list<ItemHandlerRow> rows) {
  const ItemHandlerRow* previous = nullptr;
  for (const ItemHandlerRow& row : rows) {
    if (previous && previous->eventId >= row.eventId) return false;
    previous = &row;
  }
  return true;
}
static_assert(IdsAscend(kItemHandlers), "one row per event id, in ascending order of id");

}  // namespace

std::span<const ItemHandlerRow> ItemHandlerTable() {
  return {kItemHandlers.begin(), kItemHandlers.size()};
}
