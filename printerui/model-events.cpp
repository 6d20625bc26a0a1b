// The entries of the model's item events and host events, and the driver's window classes.
#include <windows.h>

#include "printerui/document-events-private.h"
#include "printerui/printerui-private.h"
#include "settings/instance.h"
#include "shared/add-on.h"

namespace {

constexpr int kExtendedJobRecordEvent = 21;
constexpr int kPageMarkValue = 512;
// The page mark that ends a cell of the sheet.
constexpr LONGLONG kEndOfCellMark = 546;

}  // namespace

LONG_PTR MacroPageDispatch(int eventId, UIHostEvent* event, DriverInstance* instance,
                           CompleteDevmode* settings, BOOL* handled) {
  // placeholder: the macro manager's page (its events by the model's macro descriptor); until
  // then no event is the macro page's.
  *handled = FALSE;
  return 0;
}

LONG_PTR ModelUIEventHook(LONG_PTR context, UIHostEvent* event, DriverInstance* instance,
                          CompleteDevmode* settings) {
  // placeholder: the model's item handlers (ModelUIDispatch); until then no event is taken.
  return 0;
}

LONG_PTR HandleModelHostEvent(DriverInstance* instance, void* device, LONG_PTR value, void* data,
                              int code, const ExtendedJobRecord* record) {
  if (code != kExtendedJobRecordEvent) return 0;
  if (static_cast<LONG>(QueryEventRecordValue(record, kPageMarkValue)) == kEndOfCellMark)
    DrawCellWatermark(instance, static_cast<HDC>(data), reinterpret_cast<CompleteDevmode*>(value),
                      record);
  return 1;
}

BOOL RegisterDriverWindowClasses(HINSTANCE module) {
  // placeholder: registering "Velmarita", "CustomControl_pcl5" and "MsgPuntWnd_pcl5" (needs the
  // window system).
  return TRUE;
}

void UnregisterDriverWindowClasses(HINSTANCE module) {
  // placeholder: unregistering the driver's window classes (needs the window system).
}
