// An enabled device of the PCL core on a hand-built kernel instance, with the surface its
// document calls pass and every EngWritePrinter call recorded: the fixture of the job control
// and escape tests.
#ifndef VELMAR_PCL_TESTING_JOB_FIXTURE_H
#define VELMAR_PCL_TESTING_JOB_FIXTURE_H

#include <gtest/gtest.h>
#include <windows.h>
#include <winddi.h>

#include <optional>
#include <string>
#include <vector>

#include <platform/engine.h>

#include "pcl/pcl-private.h"
#include "pcl/testing/kernel-instance-fixture.h"

namespace job_tests {

inline HANDLE const kPrinter = reinterpret_cast<HANDLE>(0x1234);

class JobDevice {
 public:
  // `descriptor` replaces the model's own; `tagged` chooses the output's framing; `prepare`
  // changes the instance's default settings the device is enabled with.
  using PrepareSettings = void (*)(DriverInstance* instance, CompleteDevmode* settings);
  explicit JobDevice(int model = 0, const ModelDescriptor* descriptor = nullptr,
                     bool tagged = false, PrepareSettings prepare = nullptr);
  // A device of an instance the caller keeps (ReusedKernelInstance, say), which outlives it.
  JobDevice(KernelInstance& kernel, bool tagged, PrepareSettings prepare = nullptr);
  ~JobDevice();
  JobDevice(const JobDevice&) = delete;
  JobDevice& operator=(const JobDevice&) = delete;

  PclPdev* device() { return AsPclPdev(core_); }
  CorePdev* core() { return core_; }
  SURFOBJ* surface() { return &surface_; }
  DriverInstance* instance() { return kernel_->instance(); }
  CompleteDevmode* settings() { return core_->pSettings; }

  // Everything the spooler received, and forgets it.
  std::string TakeWritten();

  std::vector<std::string> writes;
  bool failWrites = false;

 private:
  void Enable(bool tagged, PrepareSettings prepare);

  std::optional<KernelInstance> owned_;
  KernelInstance* kernel_;
  CorePdev* core_ = nullptr;
  SURFOBJ surface_{};
};

// For a process that runs one job after another (a fuzz target): the driver set up once for the
// process, the jobs of its scope run on it. The reused instance (ReusedKernelInstance), and a
// device that stays enabled on it for the rest of the process, as a second DC on the printer
// would: the module's merged glyph sets live while a device does, so the sets of the default and
// of the printer's fonts are merged once, not at every job's enable. When the scope ends (after its
// jobs' devices are disabled), the merged sets its jobs added are freed, so that the next scope
// starts as this one did.
class ReusedDriver {
 public:
  ReusedDriver();
  ~ReusedDriver();
  ReusedDriver(const ReusedDriver&) = delete;
  ReusedDriver& operator=(const ReusedDriver&) = delete;

  KernelInstance& kernel() { return kernel_; }

 private:
  KernelInstance& kernel_;
  ULONG sharedGlyphSets_;
};

}  // namespace job_tests

#endif
