// The recorder's integer arithmetic.
#include "recorder/recorder-private.h"

// placeholder: the integer square root
ULONG jfIntSqrt(ULONGLONG n) { return 0; }

// placeholder: the vector length
ULONG jfVectorLength(LONG x, LONG y) { return 0; }

// placeholder: the point transform
void jfApplyXform(XFORMOBJ* transform, POINTL* point) {}
