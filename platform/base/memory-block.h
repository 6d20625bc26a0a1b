// Global and local memory blocks: one implementation, each family with its own handle kind.
//
// A block is fixed or moveable. A fixed block's HGLOBAL/HLOCAL is its address, as on the
// platform; a moveable block's is a 32-bit value from the handle table. Every block, fixed ones
// included, has such a value, so that a stored 32-bit handle field can hold any block:
// GlobalHandle/LocalHandle give it, and every function takes it in place of the address.
//
// Telling the two apart: a handle that fits in 31 bits is looked up as a handle value first; any
// other handle, or a value the table does not know, is looked up as the address of a fixed block.
// The platform runs as a position-independent x86_64 process, whose heap lies far above 2^31, so
// a block's address never fits in 31 bits and the two kinds of handle cannot meet.
#ifndef VELMAR_PLATFORM_MEMORY_BLOCK_H
#define VELMAR_PLATFORM_MEMORY_BLOCK_H

#include <platform/handle-table.h>

#include <memory>
#include <mutex>
#include <unordered_map>

namespace platform {

struct MemoryBlock;

class MemoryBlockStore {
 public:
  // `discardableFlag` is the family's flag for a discardable block (GMEM_ or LMEM_DISCARDABLE),
  // `validFlags` every flag the family accepts.
  MemoryBlockStore(HandleKind kind, UINT discardableFlag, UINT validFlags)
      : kind_(kind), discardableFlag_(discardableFlag), validFlags_(validFlags) {}

  HANDLE Alloc(UINT flags, SIZE_T bytes);
  HANDLE ReAlloc(HANDLE handle, SIZE_T bytes, UINT flags);
  HANDLE Free(HANDLE handle);
  void* Lock(HANDLE handle);
  BOOL Unlock(HANDLE handle);
  SIZE_T Size(HANDLE handle);
  UINT Flags(HANDLE handle);
  HANDLE HandleOf(const void* address);

 private:
  // The block a handle stands for, else null with ERROR_INVALID_HANDLE; called with lock_ held.
  std::shared_ptr<MemoryBlock> Resolve(HANDLE handle);
  HANDLE HandleToReturn(const MemoryBlock& block) const;

  HandleKind kind_;
  UINT discardableFlag_;
  UINT validFlags_;
  std::mutex lock_;
  // Every block's memory by its address; fixed blocks are found through it.
  std::unordered_map<const void*, std::shared_ptr<MemoryBlock>> byAddress_;
};

}  // namespace platform

#endif
