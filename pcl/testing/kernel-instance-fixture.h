// A hand-built kernel-mode driver instance for the core's tests: the header, no add-ons and the
// default settings record, with the slots the core calls (27, 31, 32, 33, 34 and 55) filled from
// the kernel build of the model layer the way the kernel-mode graphics DLL fills them, and the
// language module and the font resource module (VelmarX) loaded as engine modules.
#ifndef VELMAR_PCL_TESTING_KERNEL_INSTANCE_FIXTURE_H
#define VELMAR_PCL_TESTING_KERNEL_INSTANCE_FIXTURE_H

#include <windows.h>

#include <memory>
#include <vector>

#include "shared/complete-devmode.h"
#include "shared/driver-instance.h"
#include "shared/model-descriptor.h"

class KernelInstance {
 public:
  // The instance of a model; `descriptor` replaces the model's own (a test's variant of it).
  explicit KernelInstance(int modelIndex, const ModelDescriptor* descriptor = nullptr);
  ~KernelInstance();
  KernelInstance(const KernelInstance&) = delete;
  KernelInstance& operator=(const KernelInstance&) = delete;

  DriverInstance* instance() { return instance_; }
  CompleteDevmode* defaults() { return instance_->defaultSettings; }
  // A copy of the default record, owned by the fixture.
  CompleteDevmode* CopyOfDefaults();
  // The printer part slot 55 answers with from now on; `StoreNoPrinterPart` answers "none".
  static void StorePrinterPart(const void* data, size_t size);
  static void StoreNoPrinterPart();
  // Replaces the font resource module by `module` (an engine module the instance then owns;
  // null for none).
  void UseFontResources(HANDLE module);
  // Puts the header and the default record back as the constructor made them, and forgets the
  // stored printer part: what a job on the instance may have changed.
  void Reset();

 private:
  std::vector<ULONG_PTR> block_;
  std::vector<ULONG_PTR> made_;
  std::vector<std::vector<ULONG_PTR>> records_;
  DriverInstance* instance_ = nullptr;
  HANDLE language_ = nullptr;
  HANDLE fontResources_ = nullptr;
};

// For a process that makes one instance after another (a fuzz target): the language module and
// the font resource module loaded once for the rest of the process, so that every instance
// shares them instead of reading their resources from their files again.
void KeepInstanceModulesLoaded();

// For a process that runs one job after another (a fuzz target): the instance of the first model,
// made at the first call and kept until the process ends, reset at every call.
KernelInstance& ReusedKernelInstance();

// A descriptor that tests may change: a copy of a model's own.
std::unique_ptr<ModelDescriptor> CopyOfDescriptor(int modelIndex);

#endif
