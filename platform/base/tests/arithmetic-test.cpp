#include <gtest/gtest.h>
#include <windows.h>
#include <winddi.h>

#include <cstdint>

namespace {

TEST(Arithmetic, MulDivRoundsHalfAwayFromZeroAndRefusesWhatDoesNotFit) {
  struct Case {
    int a, b, c, result;
  } cases[] = {
      {75, 50, 40, 94},  // 93.75
      {42, 6, 4, 63},    // dialog units to pixels
      {5, 1, 2, 3},      // 2.5: away from zero
      {-5, 1, 2, -3},
      {5, 1, -2, -3},
      {-5, -1, 2, 3},
      {3, 1, 4, 1},  // 0.75
      {1, 1, 3, 0},
      {-8, 96, 72, -11},               // a font height: -10.67
      {0x40000000, 4, 8, 0x20000000},  // the product needs 64 bits
      {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX},
      {INT32_MAX, 2, 1, -1},   // too large
      {INT32_MIN, -1, 1, -1},  // 2^31 does not fit
      {INT32_MIN, 1, 1, INT32_MIN},
      {1, 2, 0, -1},  // no divisor
  };
  for (const Case& test : cases) {
    EXPECT_EQ(MulDiv(test.a, test.b, test.c), test.result)
        << test.a << "*" << test.b << "/" << test.c;
    EXPECT_EQ(EngMulDiv(test.a, test.b, test.c), test.result)
        << "EngMulDiv " << test.a << "*" << test.b << "/" << test.c;
  }
}

}  // namespace
