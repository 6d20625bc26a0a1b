// The instance's host-event slot: the events the cores raise while a job prints.
#include <windows.h>

#include "printerui/document-events-private.h"
#include "printerui/printerui.h"
#include "settings/instance.h"

namespace {

constexpr int kExtendedJobRecordEvent = 21;
constexpr int kPageMarkValue = 512;
// The page mark that ends a cell of the sheet.
constexpr LONGLONG kEndOfCellMark = 546;

}  // namespace

LONG_PTR HandleModelHostEvent(DriverInstance* instance, void* device, LONG_PTR value, void* data,
                              int code, const ExtendedJobRecord* record) {
  if (code != kExtendedJobRecordEvent) return 0;
  if (static_cast<LONG>(QueryEventRecordValue(record, kPageMarkValue)) == kEndOfCellMark)
    DrawCellWatermark(instance, static_cast<HDC>(data), reinterpret_cast<CompleteDevmode*>(value),
                      record);
  return 1;
}
