// The fault sweep: a count run of a job at a site, then a run for each call it counted, that
// call failed, each run's failures traced with the site and the call.
#include <gtest/gtest.h>

#include <string>

#include <platform/testing.h>

namespace platform::testing {

int SweepFaultSite(FaultSite site, const FaultSweep& sweep, const char* file, int line) {
  const std::string name = FaultSiteName(site);
  // A fatal failure that came before the sweep ends none of its runs.
  const bool fatalBefore = ::testing::Test::HasFatalFailure();
  auto failedFatally = [&] { return !fatalBefore && ::testing::Test::HasFatalFailure(); };
  // One run: the setup, the job with the `failing`th call failed (0: none), the site's count.
  auto run = [&](int failing) {
    if (sweep.setup) sweep.setup();
    if (failedFatally()) return -1;
    ScopedFailNth fault(site, failing);
    sweep.job();
    return fault.Calls();
  };
  int calls;
  {
    ::testing::ScopedTrace trace(file, line, name + ": the count run");
    calls = run(0);
    if (calls < 0) return 0;
    if (sweep.counted) sweep.counted(calls);
    if (failedFatally()) return calls;
  }
  for (int failing = 1; failing <= calls; ++failing) {
    ::testing::ScopedTrace trace(file, line,
                                 name + ": call " + std::to_string(failing) + " of " +
                                     std::to_string(calls) + " failed");
    if (run(failing) < 0) break;
    sweep.check(failing);
    if (failedFatally()) break;
  }
  return calls;
}

}  // namespace platform::testing
