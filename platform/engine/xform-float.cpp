// The engine's floating point: a FLOATOBJ holds a double in its eight bytes.
#include <winddi.h>

#include <cmath>
#include <cstring>

namespace {

// Every entry point here works on the caller's FLOATOBJ alone: it unpacks the double with Value,
// computes or compares in double precision, and puts a changed result back through Store. Operands
// are read before the result is stored, so an object may be combined with itself. The getters and
// comparisons leave the object as it was.
double Value(const FLOATOBJ* f) {
  double value;
  static_assert(sizeof(FLOATOBJ) == sizeof(double));
  // Copying the bytes avoids reading a FLOATOBJ through a double pointer, which the aliasing rules
  // forbid; the size check above keeps the copy within the object.
  memcpy(&value, f, sizeof value);
  return value;
}

void Store(FLOATOBJ* f, double value) { memcpy(f, &value, sizeof value); }

}  // namespace

extern "C" {

VOID APIENTRY FLOATOBJ_SetFloat(PFLOATOBJ pf, FLOATL f) { Store(pf, f); }
VOID APIENTRY FLOATOBJ_SetLong(PFLOATOBJ pf, LONG l) { Store(pf, l); }

// Returns the bit pattern of the single-precision value, not a converted integer: 1.0 comes back
// as 0x3F800000.
LONG APIENTRY FLOATOBJ_GetFloat(PFLOATOBJ pf) {
  FLOATL single = static_cast<FLOATL>(Value(pf));
  LONG bits;
  memcpy(&bits, &single, sizeof bits);
  return bits;
}

LONG APIENTRY FLOATOBJ_GetLong(PFLOATOBJ pf) {
  // To the nearest integer, halves to the even one, as the x86 engine's conversion rounds;
  // beyond the range of a LONG, its nearest end (NaN gives 0).
  double value = Value(pf);
  // NaN is the one value unequal to itself. It would pass both range tests below and reach a cast
  // whose result is undefined.
  if (!(value == value)) return 0;
  if (value >= 2147483647.0) return 0x7FFFFFFF;
  if (value <= -2147483648.0) return LONG(0x80000000);
  // In the default rounding mode 2.5 gives 2 and 3.5 gives 4.
  return static_cast<LONG>(std::nearbyint(value));
}

VOID APIENTRY FLOATOBJ_AddFloat(PFLOATOBJ pf, FLOATL f) { Store(pf, Value(pf) + f); }
VOID APIENTRY FLOATOBJ_AddLong(PFLOATOBJ pf, LONG l) { Store(pf, Value(pf) + l); }
VOID APIENTRY FLOATOBJ_Add(PFLOATOBJ pf, PFLOATOBJ pf1) { Store(pf, Value(pf) + Value(pf1)); }
VOID APIENTRY FLOATOBJ_SubFloat(PFLOATOBJ pf, FLOATL f) { Store(pf, Value(pf) - f); }
VOID APIENTRY FLOATOBJ_SubLong(PFLOATOBJ pf, LONG l) { Store(pf, Value(pf) - l); }
VOID APIENTRY FLOATOBJ_Sub(PFLOATOBJ pf, PFLOATOBJ pf1) { Store(pf, Value(pf) - Value(pf1)); }
VOID APIENTRY FLOATOBJ_MulFloat(PFLOATOBJ pf, FLOATL f) { Store(pf, Value(pf) * f); }
VOID APIENTRY FLOATOBJ_MulLong(PFLOATOBJ pf, LONG l) { Store(pf, Value(pf) * l); }
VOID APIENTRY FLOATOBJ_Mul(PFLOATOBJ pf, PFLOATOBJ pf1) { Store(pf, Value(pf) * Value(pf1)); }
VOID APIENTRY FLOATOBJ_DivFloat(PFLOATOBJ pf, FLOATL f) { Store(pf, Value(pf) / f); }
// The LONG becomes a double first, so a zero divisor gives an infinity or NaN, not an integer
// division fault.
VOID APIENTRY FLOATOBJ_DivLong(PFLOATOBJ pf, LONG l) { Store(pf, Value(pf) / l); }
VOID APIENTRY FLOATOBJ_Div(PFLOATOBJ pf, PFLOATOBJ pf1) { Store(pf, Value(pf) / Value(pf1)); }
VOID APIENTRY FLOATOBJ_Neg(PFLOATOBJ pf) { Store(pf, -Value(pf)); }
BOOL APIENTRY FLOATOBJ_EqualLong(PFLOATOBJ pf, LONG l) { return Value(pf) == l; }
BOOL APIENTRY FLOATOBJ_GreaterThanLong(PFLOATOBJ pf, LONG l) { return Value(pf) > l; }
BOOL APIENTRY FLOATOBJ_LessThanLong(PFLOATOBJ pf, LONG l) { return Value(pf) < l; }
BOOL APIENTRY FLOATOBJ_Equal(PFLOATOBJ pf, PFLOATOBJ pf1) { return Value(pf) == Value(pf1); }
BOOL APIENTRY FLOATOBJ_GreaterThan(PFLOATOBJ pf, PFLOATOBJ pf1) { return Value(pf) > Value(pf1); }
BOOL APIENTRY FLOATOBJ_LessThan(PFLOATOBJ pf, PFLOATOBJ pf1) { return Value(pf) < Value(pf1); }

}  // extern "C"
