// The rounded multiply-divide that dialog units, font heights and page scaling go through; the
// engine's EngMulDiv is the same function.
#include <windows.h>

#include <cstdint>

extern "C" int WINAPI MulDiv(int nNumber, int nNumerator, int nDenominator) {
  if (nDenominator == 0) return -1;
  int64_t product = int64_t{nNumber} * nNumerator;
  bool negative = (product < 0) != (nDenominator < 0);
  uint64_t magnitude = product < 0 ? uint64_t(-product) : uint64_t(product);
  uint64_t divisor = nDenominator < 0 ? uint64_t(-int64_t{nDenominator}) : uint64_t(nDenominator);
  uint64_t rounded = (magnitude + divisor / 2) / divisor;  // half away from zero
  if (rounded > (negative ? uint64_t{1} << 31 : uint64_t{INT32_MAX})) return -1;
  return static_cast<int>(negative ? -int64_t(rounded) : int64_t(rounded));
}
