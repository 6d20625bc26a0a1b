// Critical sections: recursive locks of one process, kept in the CRITICAL_SECTION record itself.
// LockCount is a futex word: 0 free, 1 held, 2 held with threads waiting. OwningThread holds the
// owner's thread id and RecursionCount its depth; only the owner writes them.
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <windows.h>

#include <atomic>
#include <cstdint>

namespace {

constexpr LONG kFree = 0;
constexpr LONG kHeld = 1;
constexpr LONG kContended = 2;
constexpr DWORD kDefaultSpinCount = 0;

std::atomic_ref<LONG> LockWord(LPCRITICAL_SECTION section) {
  return std::atomic_ref<LONG>(section->LockCount);
}

std::atomic_ref<HANDLE> Owner(LPCRITICAL_SECTION section) {
  return std::atomic_ref<HANDLE>(section->OwningThread);
}

HANDLE CurrentOwnerValue() {
  return reinterpret_cast<HANDLE>(static_cast<uintptr_t>(GetCurrentThreadId()));
}

void FutexWait(LONG* word, LONG expected) {
  syscall(SYS_futex, word, FUTEX_WAIT_PRIVATE, expected, nullptr, nullptr, 0);
}

void FutexWakeOne(LONG* word) {
  syscall(SYS_futex, word, FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}

bool TryLockWord(LPCRITICAL_SECTION section) {
  LONG expected = kFree;
  return LockWord(section).compare_exchange_strong(expected, kHeld, std::memory_order_acquire);
}

void LockWordSlow(LPCRITICAL_SECTION section) {
  for (ULONG_PTR spin = 0; spin < section->SpinCount; ++spin)
    if (TryLockWord(section)) return;
  auto word = LockWord(section);
  LONG state = kFree;
  if (word.compare_exchange_strong(state, kHeld, std::memory_order_acquire)) return;
  if (state != kContended) state = word.exchange(kContended, std::memory_order_acquire);
  while (state != kFree) {
    FutexWait(&section->LockCount, kContended);
    state = word.exchange(kContended, std::memory_order_acquire);
  }
}

void BecomeOwner(LPCRITICAL_SECTION section) {
  Owner(section).store(CurrentOwnerValue(), std::memory_order_relaxed);
  section->RecursionCount = 1;
}

}  // namespace

extern "C" void WINAPI InitializeCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
  InitializeCriticalSectionAndSpinCount(lpCriticalSection, kDefaultSpinCount);
}

extern "C" BOOL WINAPI InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION lpCriticalSection,
                                                             DWORD dwSpinCount) {
  *lpCriticalSection = {};
  // The top bit asks the platform to allocate the event ahead of time; there is none to allocate.
  lpCriticalSection->SpinCount = dwSpinCount & 0x00FFFFFF;
  return TRUE;
}

extern "C" void WINAPI EnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
  if (Owner(lpCriticalSection).load(std::memory_order_relaxed) == CurrentOwnerValue()) {
    ++lpCriticalSection->RecursionCount;
    return;
  }
  if (!TryLockWord(lpCriticalSection)) LockWordSlow(lpCriticalSection);
  BecomeOwner(lpCriticalSection);
}

extern "C" BOOL WINAPI TryEnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
  if (Owner(lpCriticalSection).load(std::memory_order_relaxed) == CurrentOwnerValue()) {
    ++lpCriticalSection->RecursionCount;
    return TRUE;
  }
  if (!TryLockWord(lpCriticalSection)) return FALSE;
  BecomeOwner(lpCriticalSection);
  return TRUE;
}

extern "C" void WINAPI LeaveCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
  // Leaving a critical section that the thread does not own is ignored rather than letting the
  // lock of another thread go.
  if (Owner(lpCriticalSection).load(std::memory_order_relaxed) != CurrentOwnerValue()) return;
  if (--lpCriticalSection->RecursionCount > 0) return;
  Owner(lpCriticalSection).store(nullptr, std::memory_order_relaxed);
  if (LockWord(lpCriticalSection).exchange(kFree, std::memory_order_release) == kContended)
    FutexWakeOne(&lpCriticalSection->LockCount);
}

extern "C" void WINAPI DeleteCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
  *lpCriticalSection = {};
}
