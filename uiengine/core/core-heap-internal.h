// The UI core's private heap: its small objects (sheet blocks, copies, text buffers, the string
// caches) come from regions of reserved virtual memory that are committed as the heap grows.
//
// Blocks carry their size in a word at both ends (boundary tags); bit 0 of the word marks a block
// in use. Block sizes are multiples of 16 and at least 32, so that every block's data is 16-byte
// aligned and a free block has room for the two links of the free list. A marker word 1 (size 0,
// in use) stands before the first block of a region and after the last block of a committed
// stretch, so that merging never runs past either end.
#ifndef VELMAR_UIENGINE_CORE_CORE_HEAP_INTERNAL_H
#define VELMAR_UIENGINE_CORE_CORE_HEAP_INTERNAL_H

#include <windows.h>

#include <cstddef>
#include <string>

constexpr size_t kCoreHeapAlignment = 16;
constexpr size_t kCoreHeapTagSize = sizeof(size_t);
constexpr size_t kCoreHeapMinimumBlock = 32;
// A free block this much larger than a request is split; one less than this larger is taken
// whole at once.
constexpr size_t kCoreHeapFitMargin = 32;
constexpr size_t kCoreHeapGrowthStep = 0x10000;
constexpr size_t kCoreHeapPageSize = 4096;
constexpr size_t kCoreHeapRegionGranularity = 0x400000;
constexpr int kCoreHeapMaxRegions = 64;

struct CoreHeapLimits {
  size_t regionGranularity = kCoreHeapRegionGranularity;  // a multiple of 64 KB
  int maxRegions = kCoreHeapMaxRegions;
  void* firstRegionAddress = nullptr;  // where the first region is reserved; null anywhere
};

struct CoreHeapFreeLinks {
  CoreHeapFreeLinks* next;
  CoreHeapFreeLinks* prev;
};

struct CoreHeapRegion {
  BYTE* base;
  size_t reserved;
  size_t committed;
  bool continuesPrevious;  // reserved directly after the region before: one committed stretch
};

struct CoreHeap {
  CoreHeapLimits limits;
  CRITICAL_SECTION lock;
  CoreHeapFreeLinks freeList;  // the list head
  CoreHeapFreeLinks* rover;    // where the last search ended
  int regionCount;
  CoreHeapRegion regions[kCoreHeapMaxRegions];
};

void InitCoreHeap(CoreHeap* heap, const CoreHeapLimits& limits = {});
// Decommits and releases every region, last first, and deletes the lock.
void EndCoreHeap(CoreHeap* heap);
// A block of at least `byteCount` bytes, null for 0 bytes or when even one growth cannot meet it.
void* CoreHeapAlloc(CoreHeap* heap, size_t byteCount);
// A block not marked in use (null, or one freed already) is ignored.
void CoreHeapFree(CoreHeap* heap, void* block);
// The size of the block a request of `byteCount` bytes takes.
size_t CoreHeapBlockSize(size_t byteCount);

// Walks every region's blocks by their boundary tags and the free list both ways; false with
// what is wrong in *problem when they disagree.
bool CheckCoreHeap(CoreHeap* heap, std::string* problem);
struct CoreHeapCounts {
  int freeBlocks;
  int usedBlocks;
  size_t freeBytes;
  size_t committedBytes;
};
CoreHeapCounts CountCoreHeap(CoreHeap* heap);

// The process's heap, made at attach and ended at detach.
extern CoreHeap uiCoreHeap;
void* CoreAlloc(size_t byteCount);
void CoreFree(void* block);

#endif
