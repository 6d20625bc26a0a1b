// The clip spans under refused core heap allocations: each allocation the spans of a clip region
// make fails in turn. A shortage leaves rectangles out and never fails the call, the spans keep
// only rectangles of the region, and every block comes back when the spans go.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include <platform/testing.h>

#include "pcl/tests/drawing-fixture.h"
#include "pcl/vector-private.h"

using namespace drawing_tests;
using platform::testing::FaultSite;
using platform::testing::FaultSiteCalls;
using platform::testing::FaultSweep;
using platform::testing::SweepFaultSite;

namespace {

// Two columns of touching rectangles; the first outgrows a span's first capacity of 100.
std::vector<RECTL> TwoColumns() {
  std::vector<RECTL> rectangles;
  for (LONG y = 0; y < 120 * 10; y += 10) rectangles.push_back({0, y, 10, y + 10});
  for (LONG y = 0; y < 3 * 10; y += 10) rectangles.push_back({100, y, 110, y + 10});
  return rectangles;
}

// The rectangles the spans hold, each checked to be one of the region's.
LONG KeptRectangles(const ClipSpanBuilder& builder, const std::vector<RECTL>& region) {
  LONG kept = 0;
  for (LONG s = 0; s < builder.Count(); ++s) {
    const ClipSpan* span = builder.Spans()[s];
    for (LONG i = 0; i < span->Count(); ++i) {
      const RECTL& r = span->Rectangles()[i];
      bool inRegion = false;
      for (const RECTL& given : region)
        inRegion = inRegion || (given.left == r.left && given.top == r.top &&
                                given.right == r.right && given.bottom == r.bottom);
      EXPECT_TRUE(inRegion) << r.left << "," << r.top;
    }
    kept += span->Count();
  }
  return kept;
}

TEST(ClipSpanFaults, ARefusedAllocationLeavesRectanglesOutAndGivesEveryBlockBack) {
  DrawingDevice device;  // the core heap
  const std::vector<RECTL> region = TwoColumns();
  const LONG all = LONG(region.size());
  std::optional<ClipSpanBuilder> builder;
  LONG blocks = 0;
  FaultSweep sweep;
  sweep.setup = [&] { builder.emplace(450); };
  sweep.job = [&] { builder->AddRects(region.data(), all); };
  sweep.counted = [&](int) {
    ASSERT_EQ(KeptRectangles(*builder, region), all);
    ASSERT_EQ(builder->Count(), 2);
    builder.reset();
    blocks = pdlHeapBlocksInUse();
  };
  sweep.check = [&](int failing) {
    EXPECT_GE(FaultSiteCalls(FaultSite::CoreHeapAllocation), failing);
    EXPECT_LT(KeptRectangles(*builder, region), all);
    builder.reset();
    EXPECT_EQ(pdlHeapBlocksInUse(), blocks);
  };
  SweepFaultSite(FaultSite::CoreHeapAllocation, sweep);
}

}  // namespace
