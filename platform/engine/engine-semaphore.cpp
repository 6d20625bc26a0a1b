// The engine's semaphores: mutual exclusion that the owning thread may enter again, each acquire
// balanced by a release. A release by a thread that does not own the semaphore changes nothing.
#include <winddi.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "engine/engine-private.h"

namespace platform::engine {
namespace {

class SemaphoreRecord final : public EngineObject {
 public:
  static constexpr EngineObjectType kType = EngineObjectType::Semaphore;
  SemaphoreRecord() : EngineObject(kType) {}

  void Acquire() {
    std::unique_lock<std::mutex> guard(lock_);
    std::thread::id self = std::this_thread::get_id();
    if (depth_ && owner_ == self) {
      ++depth_;
      return;
    }
    released_.wait(guard, [&] { return depth_ == 0; });
    owner_ = self;
    depth_ = 1;
  }

  void Release() {
    {
      std::lock_guard<std::mutex> guard(lock_);
      if (!depth_ || owner_ != std::this_thread::get_id()) return;
      if (--depth_) return;
      owner_ = std::thread::id();
    }
    released_.notify_one();
  }

  bool Owned() {
    std::lock_guard<std::mutex> guard(lock_);
    return depth_ != 0;
  }

  bool OwnedByCurrentThread() {
    std::lock_guard<std::mutex> guard(lock_);
    return depth_ != 0 && owner_ == std::this_thread::get_id();
  }

 private:
  std::mutex lock_;
  std::condition_variable released_;
  std::thread::id owner_;
  unsigned depth_ = 0;
};

}  // namespace
}  // namespace platform::engine

using namespace platform::engine;

extern "C" HSEMAPHORE APIENTRY EngCreateSemaphore(VOID) {
  HSEMAPHORE semaphore = InsertEngineObject<HSEMAPHORE>(std::make_shared<SemaphoreRecord>());
  if (!semaphore) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return semaphore;
}

extern "C" VOID APIENTRY EngAcquireSemaphore(HSEMAPHORE hsem) {
  // The record stays alive while this thread waits, even if the handle is deleted meanwhile.
  if (auto semaphore = LookupEngineObject<SemaphoreRecord>(hsem)) semaphore->Acquire();
}

extern "C" VOID APIENTRY EngReleaseSemaphore(HSEMAPHORE hsem) {
  if (auto semaphore = LookupEngineObject<SemaphoreRecord>(hsem)) semaphore->Release();
}

extern "C" VOID APIENTRY EngDeleteSemaphore(HSEMAPHORE hsem) {
  RemoveEngineObject<SemaphoreRecord>(hsem);
}

extern "C" BOOL APIENTRY EngIsSemaphoreOwned(HSEMAPHORE hsem) {
  auto semaphore = LookupEngineObject<SemaphoreRecord>(hsem);
  return semaphore && semaphore->Owned();
}

extern "C" BOOL APIENTRY EngIsSemaphoreOwnedByCurrentThread(HSEMAPHORE hsem) {
  auto semaphore = LookupEngineObject<SemaphoreRecord>(hsem);
  return semaphore && semaphore->OwnedByCurrentThread();
}
