// Thread-local storage slots. Each slot has a generation that TlsAlloc and TlsFree advance, and
// each thread keeps its values with the generation they were set in, so that a slot freed and
// handed out again reads as 0 in every thread, as the platform clears it.
#include <windows.h>

#include <cstdint>
#include <mutex>
#include <vector>

namespace {

constexpr DWORD kSlotCount = 1088;  // the platform's 64 slots and its 1024 expansion slots

struct Slots {
  std::mutex lock;
  bool used[kSlotCount] = {};
  uint32_t generation[kSlotCount] = {};
};

Slots& AllSlots() {
  static auto* slots = new Slots;
  return *slots;
}

struct SlotValue {
  uint32_t generation = 0;
  LPVOID value = nullptr;
};

thread_local std::vector<SlotValue> threadValues;

// The slot's generation while it is allocated; false for an index that is no allocated slot.
bool CurrentGeneration(DWORD index, uint32_t* generation) {
  Slots& slots = AllSlots();
  std::lock_guard<std::mutex> guard(slots.lock);
  if (index >= kSlotCount || !slots.used[index]) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  *generation = slots.generation[index];
  return true;
}

}  // namespace

extern "C" DWORD WINAPI TlsAlloc(void) {
  Slots& slots = AllSlots();
  std::lock_guard<std::mutex> guard(slots.lock);
  for (DWORD index = 0; index < kSlotCount; ++index) {
    if (slots.used[index]) continue;
    slots.used[index] = true;
    ++slots.generation[index];
    return index;
  }
  SetLastError(ERROR_NO_MORE_ITEMS);
  return TLS_OUT_OF_INDEXES;
}

extern "C" BOOL WINAPI TlsFree(DWORD dwTlsIndex) {
  Slots& slots = AllSlots();
  std::lock_guard<std::mutex> guard(slots.lock);
  if (dwTlsIndex >= kSlotCount || !slots.used[dwTlsIndex]) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  slots.used[dwTlsIndex] = false;
  ++slots.generation[dwTlsIndex];
  return TRUE;
}

extern "C" LPVOID WINAPI TlsGetValue(DWORD dwTlsIndex) {
  uint32_t generation;
  if (!CurrentGeneration(dwTlsIndex, &generation)) return nullptr;
  // Success is told by the last error, as a slot's value may be 0.
  SetLastError(ERROR_SUCCESS);
  if (dwTlsIndex >= threadValues.size()) return nullptr;
  const SlotValue& slot = threadValues[dwTlsIndex];
  return slot.generation == generation ? slot.value : nullptr;
}

extern "C" BOOL WINAPI TlsSetValue(DWORD dwTlsIndex, LPVOID lpTlsValue) {
  uint32_t generation;
  if (!CurrentGeneration(dwTlsIndex, &generation)) return FALSE;
  if (dwTlsIndex >= threadValues.size()) threadValues.resize(dwTlsIndex + 1);
  threadValues[dwTlsIndex] = {generation, lpTlsValue};
  return TRUE;
}
