// The recorder's integer arithmetic: the lengths of the text record's advances between glyphs
// that differ in both x and y, and the point transform of pens and fonts.
#include "recorder/recorder-private.h"

ULONG jfIntSqrt(ULONGLONG n) {
  // The floor of the root, bit by bit from the highest even bit down.
  ULONGLONG root = 0;
  ULONGLONG rest = n;
  ULONGLONG bit = 1ull << 62;
  while (bit > rest) bit >>= 2;
  while (bit) {
    if (rest >= root + bit) {
      rest -= root + bit;
      root = (root >> 1) + bit;
    } else {
      root >>= 1;
    }
    bit >>= 2;
  }
  // Rounded to the nearest: n lies beyond (root + 1/2)^2 = root^2 + root + 1/4 when the rest
  // (n - root^2) exceeds root. The largest roots round to 2^32, which a ULONG cannot hold.
  if (rest > root) ++root;
  return root > 0xFFFFFFFFull ? 0xFFFFFFFFu : ULONG(root);
}

ULONG jfVectorLength(LONG x, LONG y) {
  // Both squares together stay below 2^63.
  ULONGLONG squares = ULONGLONG(LONGLONG(x) * x) + ULONGLONG(LONGLONG(y) * y);
  return jfIntSqrt(squares);
}

void jfApplyXform(XFORMOBJ* transform, POINTL* point) {
  if (!transform || !point) return;
  // World to device, one point; a transform the engine cannot apply leaves the point as it is.
  POINTL mapped = *point;
  if (XFORMOBJ_bApplyXform(transform, XF_LTOL, 1, point, &mapped)) *point = mapped;
}
