// An enabled device of the PCL core on a hand-built kernel instance, with the surface its
// document calls pass and every EngWritePrinter call recorded: the fixture of the job control
// and escape tests.
#ifndef VELMAR_PCL_TESTING_JOB_FIXTURE_H
#define VELMAR_PCL_TESTING_JOB_FIXTURE_H

#include <gtest/gtest.h>
#include <windows.h>
#include <winddi.h>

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
  ~JobDevice();
  JobDevice(const JobDevice&) = delete;
  JobDevice& operator=(const JobDevice&) = delete;

  PclPdev* device() { return AsPclPdev(core_); }
  CorePdev* core() { return core_; }
  SURFOBJ* surface() { return &surface_; }
  DriverInstance* instance() { return kernel_.instance(); }
  CompleteDevmode* settings() { return core_->pSettings; }

  // Everything the spooler received, and forgets it.
  std::string TakeWritten();

  std::vector<std::string> writes;
  bool failWrites = false;

 private:
  KernelInstance kernel_;
  CorePdev* core_ = nullptr;
  SURFOBJ surface_{};
};

}  // namespace job_tests

#endif
