// What the kernel instance tests share: DEVMODEs that name a model and the count of the graphics
// DLL's live pool blocks; printers come from the driver fixture of the user-mode instance tests.
#ifndef VELMAR_KMDRIVER_TESTS_MODEL_DEVMODE_FIXTURE_H
#define VELMAR_KMDRIVER_TESTS_MODEL_DEVMODE_FIXTURE_H

#include <gtest/gtest.h>
#include <windows.h>
#include <winspool.h>

#include <cstring>
#include <string>
#include <vector>

#include <platform/engine.h>
#include <platform/root.h>
#include <platform/spooler.h>

#include "printerui/testing/driver-fixture.h"

#include "kmdriver/kmdriver-private.h"
#include "settings/model/model-data.h"
#include "settings/model/model-settings.h"

namespace kernel_tests {

// A DEVMODE block of `totalSize` bytes (dmSize 220, the rest private) naming `index` as its
// model with `name` in szDeviceName.
inline std::vector<ULONG_PTR> ModelDevmode(size_t totalSize, LONG index, const WCHAR* name) {
  std::vector<ULONG_PTR> block(sizeof(CompleteDevmode) / sizeof(ULONG_PTR) + 1, 0);
  auto* record = reinterpret_cast<CompleteDevmode*>(block.data());
  record->dm.dmSize = sizeof(DEVMODEW);
  record->dm.dmDriverExtra = static_cast<WORD>(totalSize - sizeof(DEVMODEW));
  record->iPrinterIndex = index;
  memcpy(record->szDeviceName, name, sizeof record->szDeviceName);
  return block;
}

inline std::vector<ULONG_PTR> ModelDevmode(int modelIndex) {
  return ModelDevmode(kModelDevmodeMinimumSize, modelIndex, kModelTable[modelIndex].name);
}

inline const DEVMODEW* AsDevmode(const std::vector<ULONG_PTR>& block) {
  return reinterpret_cast<const DEVMODEW*>(block.data());
}

inline size_t LiveDriverBlocks() { return platform::engine::LivePoolBlocks(kKernelPoolTag); }

}  // namespace kernel_tests

#endif
