// The driver-instance tests' process state: VelmarU loaded and the instance cache attached with
// the printer interface's services, as VelmarU's process attach does.
#include "printerui/testing/driver-fixture.h"

#include "printerui/printerui.h"
#include "settings/instance.h"

namespace driver_tests {

void DriverInstances::SetUp() {
  module_ = LoadLibraryW(kVelmarU);
  ASSERT_NE(module_, nullptr) << GetLastError();
  AttachDriverInstanceCache(module_, &kPrinterUIServices);
}

// Undoes the setup in reverse: the cache is detached while the module it was attached with is
// still loaded. GoogleTest also runs this after a fatal failure in SetUp, hence the null checks.
void DriverInstances::TearDown() {
  if (printer_) ClosePrinter(printer_);
  DetachDriverInstanceCache();
  if (module_) FreeLibrary(module_);
}

void DriverInstances::UseModelPrinter(const char16_t* printerName, const char16_t* driverName,
                                      const char16_t* graphicsDll) {
  AddModelPrinter(printerName, driverName, graphicsDll);
  // Kept in the member so that TearDown closes it, even when a later assertion ends the test.
  printer_ = OpenModelPrinter(printerName, PRINTER_ALL_ACCESS);
  ASSERT_NE(printer_, nullptr);
  instance_ = GetDriverInstance(nullptr, nullptr, printer_);
  ASSERT_NE(instance_, nullptr);
}

// Needs the instance that UseModelPrinter resolves. The record is a full copy, so edits leave the
// instance's defaults alone.
void DriverInstances::StartFromDefaults(bool withPrinter) {
  const auto* defaults = reinterpret_cast<const BYTE*>(instance_->defaultSettings);
  record_.assign(defaults, defaults + instance_->completeSize);
  if (!withPrinter) return;
  auto handle = reinterpret_cast<ULONG_PTR>(printer_);
  // The runtime field holds 32 bits, so a wider handle fails here rather than being cut short.
  ASSERT_LE(handle, 0xFFFFFFFFu);
  runtime()->hPrinter = static_cast<DWORD>(handle);
}

}  // namespace driver_tests
