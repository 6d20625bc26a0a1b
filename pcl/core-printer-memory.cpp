// The printer-memory budget that soft-font downloads draw on: the job's usable printer memory less
// what the printer keeps for itself, never below a floor.
#include <cstring>
#include <limits>

#include "pcl/pcl-private.h"

namespace {

constexpr LONGLONG kPrinterMemoryFloor = 0x80000;
constexpr LONGLONG kPrinterMemoryKept = 0x80000;
constexpr size_t kDitherMemoryOffset = 8;  // the dither record's 16-bit pattern memory word

// A budget held within the range of its signed 32-bit count.
LONG ClampBudget(LONGLONG budget) {
  constexpr LONG kHighest = std::numeric_limits<LONG>::max();
  constexpr LONG kLowest = std::numeric_limits<LONG>::min();
  if (budget > kHighest) return kHighest;
  if (budget < kLowest) return kLowest;
  return static_cast<LONG>(budget);
}

}  // namespace

void pdlInitPrinterMemory(PclPdev* device) {
  LONGLONG budget = pdlGetAvailableMemory(device->pdev.pInstance, device->pdev.pSettings);
  if (device->ditherRecord) {
    USHORT ditherMemory;
    memcpy(&ditherMemory, static_cast<const BYTE*>(device->ditherRecord) + kDitherMemoryOffset,
           sizeof ditherMemory);
    budget -= 2 * LONGLONG(ditherMemory);
  }
  budget -= kPrinterMemoryKept;
  device->printerMemory = ClampBudget(budget < kPrinterMemoryFloor ? kPrinterMemoryFloor : budget);
}

BOOL pdlHasPrinterMemory(PclPdev* device) { return device->printerMemory > 0; }

BOOL pdlTakePrinterMemory(PclPdev* device, LONG bytes) {
  device->printerMemory = ClampBudget(LONGLONG(device->printerMemory) - bytes);
  return device->printerMemory > 0;
}

BOOL pdlGivePrinterMemory(PclPdev* device, LONG bytes) {
  device->printerMemory = ClampBudget(LONGLONG(device->printerMemory) + bytes);
  return device->printerMemory > 0;
}
