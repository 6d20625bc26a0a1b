// Global and local memory blocks.
#include "base/memory-block.h"

#include <cstdlib>
#include <cstring>

#include <platform/fault-injection.h>

namespace platform {

// Implements the block store that both families share. Alloc enters each block in the handle
// table, and a block that has memory also in byAddress_; both hold a shared_ptr, so the memory is
// freed once Free has dropped both entries and its own reference goes. Every other method takes
// lock_ first, and all but HandleOf turn the handle into a block through Resolve. The handle
// table's own lock is taken inside lock_, so that order must be kept. Whatever changes `data` must
// update byAddress_ in the same locked section, or a stale address would still resolve.
struct MemoryBlock : HandleObject {
  explicit MemoryBlock(HandleKind kind) : HandleObject(kind) {}
  ~MemoryBlock() override { free(data); }

  void* data = nullptr;  // null while discarded
  size_t size = 0;       // the size asked for
  // Never less than `size`. Shrinking leaves it alone, so a block can grow back to it without
  // moving.
  size_t capacity = 0;   // the size of the memory behind `data`
  bool moveable = false;
  bool discardable = false;
  unsigned lockCount = 0;  // moveable blocks only
  DWORD value = 0;         // the block's handle value
};

namespace {

constexpr UINT kMoveable = GMEM_MOVEABLE;  // the same bit in both families
constexpr UINT kZeroInit = GMEM_ZEROINIT;
constexpr UINT kModify = GMEM_MODIFY;
constexpr UINT kLockCountMask = GMEM_LOCKCOUNT;
constexpr UINT kDiscarded = GMEM_DISCARDED;
constexpr UINT kInvalidHandle = GMEM_INVALID_HANDLE;

// True when a test made this allocation of the family `kind` fail.
bool InjectedAllocationFault(HandleKind kind) {
  return InjectedFault(kind == HandleKind::GlobalMemory ? FaultSite::GlobalAllocation
                                                        : FaultSite::LocalAllocation);
}

}  // namespace

// A moveable block's data address is refused as a handle, although byAddress_ holds it: only fixed
// blocks resolve that way. The kind passed to LookupHandle keeps one family from resolving the
// other's handle values.
std::shared_ptr<MemoryBlock> MemoryBlockStore::Resolve(HANDLE handle) {
  if (DWORD value = HandleValue(handle)) {
    if (auto object = LookupHandle(value, kind_))
      return std::static_pointer_cast<MemoryBlock>(object);
  }
  auto found = byAddress_.find(handle);
  if (found != byAddress_.end() && !found->second->moveable) return found->second;
  SetLastError(ERROR_INVALID_HANDLE);
  return nullptr;
}

HANDLE MemoryBlockStore::HandleToReturn(const MemoryBlock& block) const {
  return block.moveable ? HandleFromValue(block.value) : block.data;
}

HANDLE MemoryBlockStore::Alloc(UINT flags, SIZE_T bytes) {
  if (flags & ~validFlags_) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto block = std::make_shared<MemoryBlock>(kind_);
  block->moveable = (flags & kMoveable) != 0;
  block->discardable = block->moveable && (flags & discardableFlag_) != 0;
  // A moveable block of no bytes starts out discarded, as on the platform.
  if (!block->moveable || bytes != 0) {
    // A fixed block of no bytes still gets one byte, because its address serves as its handle and
    // must not be null; `size` stays 0.
    size_t capacity = bytes ? bytes : 1;
    if (!InjectedAllocationFault(kind_))
      block->data = (flags & kZeroInit) ? calloc(1, capacity) : malloc(capacity);
    if (!block->data) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
    block->size = bytes;
    block->capacity = capacity;
  }
  std::lock_guard<std::mutex> guard(lock_);
  // When the table is full, the local shared_ptr is the only owner, so returning frees the memory.
  block->value = InsertHandle(block);
  if (!block->value) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  if (block->data) byAddress_[block->data] = block;
  return HandleToReturn(*block);
}

// Tries four cases in order: change attributes, discard, resize in place, move. The caller must go
// on with the returned handle, since a fixed block that moves or becomes moveable gets a different
// one.
HANDLE MemoryBlockStore::ReAlloc(HANDLE handle, SIZE_T bytes, UINT flags) {
  std::lock_guard<std::mutex> guard(lock_);
  auto block = Resolve(handle);
  if (!block) return nullptr;
  if (flags & kModify) {
    // Only the attributes change: a fixed block may become moveable, a moveable one discardable.
    if (flags & kMoveable) block->moveable = true;
    // Runs after the moveable bit is applied, so one call can make a fixed block moveable and
    // discardable. Leaving out the discardable flag clears the attribute.
    if (block->moveable) block->discardable = (flags & discardableFlag_) != 0;
    return HandleToReturn(*block);
  }
  // Discarding frees the memory but keeps the handle value, so a later ReAlloc can give the block
  // memory again. A locked block falls through and merely gets size 0, which keeps the caller's
  // pointer valid.
  if (bytes == 0 && block->moveable && block->lockCount == 0) {
    if (block->data) byAddress_.erase(block->data);
    free(block->data);
    block->data = nullptr;
    block->size = block->capacity = 0;
    return HandleToReturn(*block);
  }
  // For example, a block of 100 bytes cut to 40 and then resized to 80 with the zero flag stays
  // where it is and has bytes 40 to 79 cleared.
  if (block->data && bytes <= block->capacity) {
    if ((flags & kZeroInit) && bytes > block->size)
      memset(static_cast<char*>(block->data) + block->size, 0, bytes - block->size);
    block->size = bytes;
    return HandleToReturn(*block);
  }
  // Growing needs new memory. A fixed block moves only when the caller allows it, a moveable one
  // when it is unlocked or the caller allows it.
  bool mayMove = (flags & kMoveable) || (block->moveable && block->lockCount == 0);
  if (!mayMove) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  // `bytes` is above 0 here, and a discarded block passes null, which makes realloc allocate
  // afresh. On failure the old memory and its map entry are untouched.
  void* grown = InjectedAllocationFault(kind_) ? nullptr : realloc(block->data, bytes);
  if (!grown) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  if (block->data) byAddress_.erase(block->data);
  // Clears from the old size, not the old capacity, as the bytes between them may hold data from
  // before a shrink.
  if (flags & kZeroInit) memset(static_cast<char*>(grown) + block->size, 0, bytes - block->size);
  block->data = grown;
  block->size = block->capacity = bytes;
  byAddress_[grown] = block;
  return HandleToReturn(*block);
}

// Returns null on success and the handle itself on failure. A nonzero lock count does not prevent
// freeing.
HANDLE MemoryBlockStore::Free(HANDLE handle) {
  if (!handle) return nullptr;
  std::lock_guard<std::mutex> guard(lock_);
  auto block = Resolve(handle);
  if (!block) return handle;
  if (block->data) byAddress_.erase(block->data);
  RemoveHandle(block->value, kind_);
  return nullptr;
}

void* MemoryBlockStore::Lock(HANDLE handle) {
  std::lock_guard<std::mutex> guard(lock_);
  auto block = Resolve(handle);
  if (!block) return nullptr;
  if (!block->data) {
    SetLastError(ERROR_DISCARDED);
    return nullptr;
  }
  if (block->moveable) ++block->lockCount;
  return block->data;
}

// FALSE has two meanings, told apart by the last error. After two locks, the first unlock gives
// TRUE, the second FALSE with NO_ERROR, and a third FALSE with ERROR_NOT_LOCKED.
BOOL MemoryBlockStore::Unlock(HANDLE handle) {
  std::lock_guard<std::mutex> guard(lock_);
  auto block = Resolve(handle);
  if (!block) return FALSE;
  if (!block->moveable) return TRUE;
  if (block->lockCount == 0) {
    SetLastError(ERROR_NOT_LOCKED);
    return FALSE;
  }
  if (--block->lockCount) return TRUE;
  SetLastError(NO_ERROR);
  return FALSE;
}

// A result of 0 is also right for a discarded or empty block; only an unknown handle sets the last
// error.
SIZE_T MemoryBlockStore::Size(HANDLE handle) {
  std::lock_guard<std::mutex> guard(lock_);
  auto block = Resolve(handle);
  if (!block) return 0;
  return block->size;
}

UINT MemoryBlockStore::Flags(HANDLE handle) {
  std::lock_guard<std::mutex> guard(lock_);
  auto block = Resolve(handle);
  if (!block) return kInvalidHandle;
  // The count is capped so that it cannot spill into the flag bits above the mask.
  UINT flags = block->lockCount < kLockCountMask ? block->lockCount : kLockCountMask;
  if (block->discardable) flags |= discardableFlag_;
  if (!block->data) flags |= kDiscarded;
  return flags;
}

// Matches only the exact start of a block's memory; a pointer into its middle is not found.
HANDLE MemoryBlockStore::HandleOf(const void* address) {
  std::lock_guard<std::mutex> guard(lock_);
  auto found = byAddress_.find(address);
  if (found == byAddress_.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return HandleFromValue(found->second->value);
}

}  // namespace platform
