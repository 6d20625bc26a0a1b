// The use counts and the teardown of the kernel instance cache, also with devices of several
// threads coming and going at once.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <thread>
#include <vector>

#include "kmdriver/tests/model-devmode-fixture.h"

using namespace kernel_tests;

namespace {

TEST(KernelInstanceCache, TheLastDeviceTearsDownAndALaterDeviceStartsAgain) {
  ASSERT_TRUE(StartKernelDriver(0x50000));
  auto first = ModelDevmode(0);
  auto second = ModelDevmode(2);
  DriverInstance* a = AcquireKernelDriverInstance(nullptr, AsDevmode(first), nullptr);
  DriverInstance* b = AcquireKernelDriverInstance(nullptr, AsDevmode(second), nullptr);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_GT(LiveDriverBlocks(), 0u);
  ReleaseKernelDriverInstance(a);
  // Another model still has a device: nothing is freed.
  EXPECT_EQ(FirstKernelDriverInstance(), a);
  EXPECT_EQ(a->useCount, 0u);
  EXPECT_FALSE(NoDeviceEnabled());
  ReleaseKernelDriverInstance(b);
  EXPECT_EQ(FirstKernelDriverInstance(), nullptr);
  EXPECT_EQ(LiveDriverBlocks(), 0u);
  // The driver's own disable after the early teardown finds nothing to do.
  RunDriverTeardown();
  // A device after the teardown builds its instance again, and its release tears down again.
  DriverInstance* again = AcquireKernelDriverInstance(nullptr, AsDevmode(first), nullptr);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->useCount, 1u);
  EXPECT_NE(again->pclCoreTable, nullptr);
  ReleaseKernelDriverInstance(again);
  EXPECT_EQ(FirstKernelDriverInstance(), nullptr);
  EXPECT_EQ(LiveDriverBlocks(), 0u);
}

TEST(KernelInstanceCache, TheDriversDisableFreesEveryBlock) {
  ASSERT_TRUE(StartKernelDriver(0x50000));
  for (int model = 0; model < kModelCount; ++model) {
    auto block = ModelDevmode(model);
    ASSERT_NE(AcquireKernelDriverInstance(nullptr, AsDevmode(block), nullptr), nullptr);
  }
  RunDriverTeardown();
  EXPECT_EQ(FirstKernelDriverInstance(), nullptr);
  EXPECT_EQ(LiveDriverBlocks(), 0u);
  RunDriverTeardown();
}

TEST(KernelInstanceCache, AReleaseAfterTheTeardownTouchesNothing) {
  ASSERT_TRUE(StartKernelDriver(0x50000));
  auto block = ModelDevmode(1);
  DriverInstance* instance = AcquireKernelDriverInstance(nullptr, AsDevmode(block), nullptr);
  ASSERT_NE(instance, nullptr);
  RunDriverTeardown();
  // The instance is gone; its release must not reach it (the sanitizer would see it).
  ReleaseKernelDriverInstance(instance);
  ReleaseKernelDriverInstance(nullptr);
  EXPECT_EQ(LiveDriverBlocks(), 0u);
}

TEST(KernelInstanceCache, DevicesOnSeveralThreadsNeverLoseTheirInstance) {
  ASSERT_TRUE(StartKernelDriver(0x50000));
  constexpr int kThreads = 4;
  constexpr int kRounds = 12;
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &failures] {
      auto block = ModelDevmode(t % kModelCount);
      for (int round = 0; round < kRounds; ++round) {
        DriverInstance* instance = AcquireKernelDriverInstance(nullptr, AsDevmode(block), nullptr);
        if (!instance) {
          ++failures;
          continue;
        }
        // While counted, the instance and its default record stay whole, whatever the other
        // threads' releases do.
        if (instance->kind != kDriverInstanceKind || instance->useCount == 0 ||
            instance->defaultSettings->iPrinterIndex != LONG(t % kModelCount))
          ++failures;
        ReleaseKernelDriverInstance(instance);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(failures.load(), 0);
  EXPECT_EQ(FirstKernelDriverInstance(), nullptr);
  EXPECT_EQ(LiveDriverBlocks(), 0u);
  RunDriverTeardown();
}

}  // namespace
