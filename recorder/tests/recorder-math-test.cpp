// The recorder's integer arithmetic at its edges.
#include <gtest/gtest.h>

#include <platform/engine-objects.h>

#include "recorder/recorder-private.h"

namespace {

// Holds the recorder's integer helpers to values worked out by hand: a 64-bit square root, the
// length of a vector and the moving of a point by a transform. The root and the length return a
// ULONG rounded to the nearest, so their tables sit on both sides of a half. The transform writes
// into the POINTL it is given, so its tests read back the same point.
TEST(RecorderMath, IntegerSquareRootRoundsToTheNearest) {
  struct Case {
    ULONGLONG n;
    ULONG root;
  };
  const Case kCases[] = {
      {0, 0},
      {1, 1},
      {2, 1},                                // 1.41
      {3, 2},                                // 1.73
      {6, 2},                                // 2.45
      {7, 3},                                // 2.65
      {12, 3},                               // 3.46: 12 = 3 * 3 + 3, just below (3.5)^2 = 12.25
      {13, 4},                               // 3.61
      {0xFFFFFFFE00000001ull, 0xFFFFFFFFu},  // (2^32 - 1)^2
      {0xFFFFFFFF00000000ull, 0xFFFFFFFFu},  // 4294967295.4999...
      // Roots that round to 2^32 keep the largest value a ULONG holds.
      {0xFFFFFFFF80000000ull, 0xFFFFFFFFu},
      {0xFFFFFFFFFFFFFFFFull, 0xFFFFFFFFu},
  };
  for (const Case& test : kCases) EXPECT_EQ(jfIntSqrt(test.n), test.root) << test.n;
}

TEST(RecorderMath, VectorLengthOfEveryQuadrantAndTheExtremes) {
  struct Case {
    LONG x;
    LONG y;
    ULONG length;
  };
  // The lowest LONG is spelled as a subtraction because the literal 2147483648 does not fit a LONG
  // before its sign is applied. Its length already exceeds the largest LONG, which is why the
  // result is unsigned.
  const Case kCases[] = {
      {0, 0, 0},
      {3, 4, 5},
      {-3, 4, 5},
      {-3, -4, 5},
      {1, 1, 1},                                        // 1.41
      {1, 2, 2},                                        // 2.24
      {-2147483647 - 1, 0, 2147483648u},                // the most negative LONG
      {-2147483647 - 1, -2147483647 - 1, 3037000500u},  // 2^31 * 1.414...
  };
  for (const Case& test : kCases)
    EXPECT_EQ(jfVectorLength(test.x, test.y), test.length) << test.x << ", " << test.y;
}

TEST(RecorderMath, NoTransformLeavesThePoint) {
  POINTL point = {-7, 12};
  jfApplyXform(nullptr, &point);
  EXPECT_EQ(point.x, -7);
  EXPECT_EQ(point.y, 12);
  // With no transform the point is not touched either, so a null point has to come back without a
  // fault.
  jfApplyXform(nullptr, nullptr);
}

TEST(RecorderMath, ATransformMovesThePointInPlace) {
  // Scaled by 2 and 3, then moved by (10, -5).
  platform::engine::TransformObject transform(XFORML{2.0f, 0.0f, 0.0f, 3.0f, 10.0f, -5.0f});
  POINTL point = {-7, 12};
  jfApplyXform(transform.Get(), &point);
  // Scaling comes before the move: -7 * 2 + 10 = -4 and 12 * 3 - 5 = 31.
  EXPECT_EQ(point.x, -4);
  EXPECT_EQ(point.y, 31);
}

}  // namespace
