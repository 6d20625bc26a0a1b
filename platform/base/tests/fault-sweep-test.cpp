// The fault sweep: a count run, then one run on a fresh setup for each call it counted, that call
// failed, each run's failures named by the site and the call.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include <platform/testing.h>

namespace {

using platform::testing::FaultSite;
using platform::testing::FaultSweep;
using platform::testing::SweepFaultSite;

// Three heap blocks, freed again; whether each was allocated.
std::vector<bool> AllocateThree() {
  std::vector<bool> made;
  for (int i = 0; i < 3; ++i) {
    void* block = HeapAlloc(GetProcessHeap(), 0, 16);
    made.push_back(block != nullptr);
    if (block) HeapFree(GetProcessHeap(), 0, block);
  }
  return made;
}

TEST(FaultSweep, FailsEachCountedCallInTurnOnAFreshSetup) {
  int setups = 0, counted = -1;
  std::vector<bool> made;
  std::vector<int> checked;
  FaultSweep sweep;
  sweep.setup = [&] { ++setups, made.clear(); };
  sweep.job = [&] { made = AllocateThree(); };
  sweep.counted = [&](int calls) {
    counted = calls;
    EXPECT_EQ(made, std::vector<bool>(3, true));
  };
  sweep.check = [&](int failing) {
    checked.push_back(failing);
    std::vector<bool> expected(3, true);
    expected[failing - 1] = false;
    EXPECT_EQ(made, expected);
  };
  EXPECT_EQ(SweepFaultSite(FaultSite::HeapAllocation, sweep), 3);
  EXPECT_EQ(counted, 3);
  EXPECT_EQ(setups, 4);
  EXPECT_EQ(checked, (std::vector<int>{1, 2, 3}));
  // The site is disarmed after the sweep.
  EXPECT_EQ(AllocateThree(), std::vector<bool>(3, true));
}

TEST(FaultSweep, AJobWithoutCallsAtTheSiteIsRunOnce) {
  int jobs = 0, checks = 0;
  FaultSweep sweep;
  sweep.job = [&] { ++jobs, AllocateThree(); };
  sweep.check = [&](int) { ++checks; };
  EXPECT_EQ(SweepFaultSite(FaultSite::FileMove, sweep), 0);
  EXPECT_EQ(jobs, 1);
  EXPECT_EQ(checks, 0);
}

TEST(FaultSweep, AFailureNamesTheSiteAndTheRun) {
  FaultSweep sweep;
  sweep.job = [] { AllocateThree(); };
  sweep.check = [](int failing) { EXPECT_NE(failing, 2); };
  EXPECT_NONFATAL_FAILURE(SweepFaultSite(FaultSite::HeapAllocation, sweep),
                          "HeapAllocation: call 2 of 3 failed");
  sweep.counted = [](int) { ADD_FAILURE(); };
  sweep.check = [](int) {};
  EXPECT_NONFATAL_FAILURE(SweepFaultSite(FaultSite::HeapAllocation, sweep),
                          "HeapAllocation: the count run");
}

// A fatal failure ends the sweep. The test framework's own checks of a failure catch it before
// the test sees it, so the sweep runs in a child process, whose failures go to its output alone:
// its exit code tells the runs it made, (setups) * 10 + (checks).
TEST(FaultSweep, AFatalFailureEndsTheSweep) {
  auto sweepInChild = [](bool failSetup) {
    return platform::testing::RunInChildProcess([failSetup] {
      int setups = 0, checks = 0;
      FaultSweep sweep;
      sweep.setup = [&] {
        ++setups;
        if (failSetup) FAIL() << "(the setup's failure this test expects)";
      };
      sweep.job = [] { AllocateThree(); };
      sweep.check = [&](int failing) {
        ++checks;
        ASSERT_NE(failing, 2) << "(the failure this test expects)";
      };
      SweepFaultSite(FaultSite::HeapAllocation, sweep);
      return setups * 10 + checks;
    });
  };
  EXPECT_EQ(sweepInChild(false), 32);  // the count run and the runs failing calls 1 and 2
  EXPECT_EQ(sweepInChild(true), 10);   // the count run's setup alone
}

}  // namespace
