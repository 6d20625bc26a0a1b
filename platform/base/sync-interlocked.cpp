// The interlocked operations: atomic, and full barriers, as on the platform.
#include <windows.h>

// Returns the value after the addition, unlike InterlockedExchangeAdd: a count of 5 gives 6 here.
// The builtin wraps on overflow, without undefined behavior.
extern "C" LONG WINAPI InterlockedIncrement(LONG volatile* lpAddend) {
  return __atomic_add_fetch(lpAddend, 1, __ATOMIC_SEQ_CST);
}

extern "C" LONG WINAPI InterlockedDecrement(LONG volatile* lpAddend) {
  return __atomic_sub_fetch(lpAddend, 1, __ATOMIC_SEQ_CST);
}

extern "C" LONG WINAPI InterlockedExchange(LONG volatile* Target, LONG Value) {
  return __atomic_exchange_n(Target, Value, __ATOMIC_SEQ_CST);
}

// Returns the value from before the addition: with 5 stored and Value 3, memory becomes 8 and the
// result is 5.
extern "C" LONG WINAPI InterlockedExchangeAdd(LONG volatile* Addend, LONG Value) {
  return __atomic_fetch_add(Addend, Value, __ATOMIC_SEQ_CST);
}

extern "C" LONG WINAPI InterlockedCompareExchange(LONG volatile* Destination, LONG Exchange,
                                                  LONG Comperand) {
  // The false asks for the strong form, which never fails spuriously, so a result equal to the
  // caller's Comperand means the exchange took place.
  __atomic_compare_exchange_n(Destination, &Comperand, Exchange, false, __ATOMIC_SEQ_CST,
                              __ATOMIC_SEQ_CST);
  return Comperand;  // the value found, which the failed exchange wrote back
}

extern "C" PVOID WINAPI InterlockedExchangePointer(PVOID volatile* Target, PVOID Value) {
  return __atomic_exchange_n(Target, Value, __ATOMIC_SEQ_CST);
}

extern "C" PVOID WINAPI InterlockedCompareExchangePointer(PVOID volatile* Destination,
                                                          PVOID Exchange, PVOID Comperand) {
  __atomic_compare_exchange_n(Destination, &Comperand, Exchange, false, __ATOMIC_SEQ_CST,
                              __ATOMIC_SEQ_CST);
  // After a successful exchange Comperand is unchanged and already equals the old pointer, so both
  // outcomes return what was found.
  return Comperand;
}
