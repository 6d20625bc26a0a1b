// The printer-memory budget that soft-font downloads draw on.
#include "pcl/pcl-private.h"

namespace {
constexpr LONG kPrinterMemoryFloor = 0x80000;
}  // namespace

void pdlInitPrinterMemory(PclPdev* device) {
  // placeholder: the usable memory of the job's settings less the dither record's share.
  device->printerMemory = kPrinterMemoryFloor;
}
BOOL pdlHasPrinterMemory(PclPdev* device) { return device->printerMemory > 0; }
BOOL pdlTakePrinterMemory(PclPdev* device, LONG bytes) {
  device->printerMemory -= bytes;
  return device->printerMemory > 0;
}
BOOL pdlGivePrinterMemory(PclPdev* device, LONG bytes) {
  device->printerMemory += bytes;
  return device->printerMemory > 0;
}
