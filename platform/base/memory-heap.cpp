// Heaps: each heap keeps its own blocks, so that a block is checked against the heap it is given
// with, HeapSize knows its size and HeapDestroy frees every block at once.
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include <platform/fault-injection.h>
#include <platform/handle-table.h>

namespace {

using platform::HandleKind;

// Implements heaps as handle objects that each keep a map from block address to size, over malloc
// and free. Calls on a heap find it by handle, take its lock and then consult the map, so a
// pointer the heap does not own is refused before it reaches free or realloc. The shared_ptr from
// FindHeap keeps the heap alive during a call even if another thread destroys it meanwhile; that
// call then finds an empty map or the `destroyed` flag. `used` and the map must change together
// under the lock.
struct HeapBlock {
  size_t size;
  size_t capacity;
};

struct Heap : platform::HandleObject {
  Heap() : HandleObject(HandleKind::Heap) {}
  ~Heap() override {
    for (auto& entry : blocks) free(entry.first);
  }

  std::mutex lock;
  std::unordered_map<void*, HeapBlock> blocks;
  size_t maximum = 0;  // 0: the heap grows as needed
  // The sum of the sizes asked for, not of the capacities; this is what `maximum` limits.
  size_t used = 0;
  bool destroyed = false;
  bool processHeap = false;
};

// Options outside this set make HeapCreate fail. Those in it change nothing: a heap made with
// HEAP_NO_SERIALIZE still locks.
constexpr DWORD kCreateOptions = HEAP_NO_SERIALIZE | HEAP_GENERATE_EXCEPTIONS |
                                 HEAP_CREATE_ENABLE_EXECUTE | HEAP_GROWABLE;

std::shared_ptr<Heap> FindHeap(HANDLE handle) {
  auto heap = platform::LookupHandleAs<Heap>(handle, HandleKind::Heap);
  if (!heap) SetLastError(ERROR_INVALID_HANDLE);
  return heap;
}

HANDLE InsertHeap(std::shared_ptr<Heap> heap) {
  DWORD value = platform::InsertHandle(std::move(heap));
  if (!value) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return platform::HandleFromValue(value);
}

// True when the heap may take `more` bytes; a heap created with a maximum size never grows past it.
bool HasRoom(const Heap& heap, size_t more) {
  // Subtracts instead of adding so that a huge request cannot overflow; the first test keeps the
  // subtraction from wrapping. With a maximum of 100 and 60 used, 40 more fits (60 <= 60) and 41
  // does not (60 <= 59).
  return heap.maximum == 0 || (more <= heap.maximum && heap.used <= heap.maximum - more);
}

}  // namespace

extern "C" HANDLE WINAPI HeapCreate(DWORD flOptions, SIZE_T dwInitialSize, SIZE_T dwMaximumSize) {
  // The initial size is only compared with the maximum; nothing is reserved for it. A maximum of 0
  // means no limit, so the comparison is skipped.
  if ((flOptions & ~kCreateOptions) || (dwMaximumSize && dwInitialSize > dwMaximumSize)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto heap = std::make_shared<Heap>();
  heap->maximum = dwMaximumSize;
  return InsertHeap(std::move(heap));
}

extern "C" HANDLE WINAPI GetProcessHeap(void) {
  // A static initializer runs once even when several threads make the first call, so they all
  // share one heap.
  static HANDLE processHeap = [] {
    auto heap = std::make_shared<Heap>();
    heap->processHeap = true;
    return InsertHeap(std::move(heap));
  }();
  return processHeap;
}

extern "C" BOOL WINAPI HeapDestroy(HANDLE hHeap) {
  auto heap = FindHeap(hHeap);
  if (!heap) return FALSE;
  if (heap->processHeap) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard<std::mutex> guard(heap->lock);
  // Removing the handle drops the table's reference while the heap's mutex is held. `heap` was
  // declared before `guard`, so the mutex is unlocked before the heap can go.
  if (heap->destroyed || !platform::RemoveHandle(platform::HandleValue(hHeap), HandleKind::Heap)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  heap->destroyed = true;
  for (auto& entry : heap->blocks) free(entry.first);
  // Emptied so that the destructor does not free the same blocks again.
  heap->blocks.clear();
  heap->used = 0;
  return TRUE;
}

extern "C" LPVOID WINAPI HeapAlloc(HANDLE hHeap, DWORD dwFlags, SIZE_T dwBytes) {
  auto heap = FindHeap(hHeap);
  if (!heap) return nullptr;
  std::lock_guard<std::mutex> guard(heap->lock);
  if (heap->destroyed || !HasRoom(*heap, dwBytes) ||
      platform::InjectedFault(platform::FaultSite::HeapAllocation)) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  // malloc(0) may return null, which would look like a failure; one byte gives an empty block an
  // address of its own.
  size_t capacity = dwBytes ? dwBytes : 1;
  void* block = (dwFlags & HEAP_ZERO_MEMORY) ? calloc(1, capacity) : malloc(capacity);
  if (!block) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  heap->blocks[block] = {dwBytes, capacity};
  heap->used += dwBytes;
  return block;
}

extern "C" LPVOID WINAPI HeapReAlloc(HANDLE hHeap, DWORD dwFlags, LPVOID lpMem, SIZE_T dwBytes) {
  auto heap = FindHeap(hHeap);
  if (!heap) return nullptr;
  std::lock_guard<std::mutex> guard(heap->lock);
  auto found = heap->blocks.find(lpMem);
  if (found == heap->blocks.end()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  HeapBlock block = found->second;
  // Only growth is checked against the limit, and only by the difference: going from 30 to 50
  // bytes needs room for 20.
  if (dwBytes > block.size && (!HasRoom(*heap, dwBytes - block.size) ||
                               platform::InjectedFault(platform::FaultSite::HeapAllocation))) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  void* memory = lpMem;
  // A block shrunk earlier keeps its capacity, so growing within it succeeds even with
  // HEAP_REALLOC_IN_PLACE_ONLY.
  if (dwBytes > block.capacity) {
    if (dwFlags & HEAP_REALLOC_IN_PLACE_ONLY) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
    memory = realloc(lpMem, dwBytes);
    if (!memory) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
    // Dropped only after realloc succeeds, since a failed one leaves the old block valid and still
    // owned by the heap.
    heap->blocks.erase(found);
    block.capacity = dwBytes;
  }
  // Must come before `block.size` is updated, as the old size marks where the new bytes begin.
  if ((dwFlags & HEAP_ZERO_MEMORY) && dwBytes > block.size)
    memset(static_cast<char*>(memory) + block.size, 0, dwBytes - block.size);
  heap->used = heap->used - block.size + dwBytes;
  block.size = dwBytes;
  heap->blocks[memory] = block;
  return memory;
}

extern "C" BOOL WINAPI HeapFree(HANDLE hHeap, DWORD dwFlags, LPVOID lpMem) {
  auto heap = FindHeap(hHeap);
  if (!heap) return FALSE;
  // Freeing null succeeds, but only on a valid heap.
  if (!lpMem) return TRUE;
  std::lock_guard<std::mutex> guard(heap->lock);
  auto found = heap->blocks.find(lpMem);
  if (found == heap->blocks.end()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  heap->used -= found->second.size;
  heap->blocks.erase(found);
  free(lpMem);
  return TRUE;
}

extern "C" SIZE_T WINAPI HeapSize(HANDLE hHeap, DWORD dwFlags, LPCVOID lpMem) {
  auto heap = FindHeap(hHeap);
  // Failure is the largest SIZE_T value, because 0 is the true size of an empty block.
  if (!heap) return static_cast<SIZE_T>(-1);
  std::lock_guard<std::mutex> guard(heap->lock);
  auto found = heap->blocks.find(const_cast<LPVOID>(lpMem));
  if (found == heap->blocks.end()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return static_cast<SIZE_T>(-1);
  }
  return found->second.size;
}
