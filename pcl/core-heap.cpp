// The core heap: a best-fit allocator with boundary tags over large blocks of engine memory, from
// which every record of the PCL core comes.
//
// A block is a 4-byte header word, its payload and a 4-byte trailer word; both words hold the
// block's total size (a multiple of 16, at least 16) with bit 0 set while it is allocated. Blocks
// start 4 bytes before a 16-byte boundary, so every payload is 16-byte aligned.
//
// An arena is engine memory that blocks tile: its word at byte 8 and its last word hold 1 (marked
// allocated for good, size 0), so that coalescing never crosses its edges; the first block starts
// at byte 12. Memory that begins exactly where an arena ends extends it.
//
// Free blocks form a circular doubly linked list through the first two 32-bit words of their
// payload {previous, next}, with a sentinel of size 0. A link names a block by its arena (the high
// 10 bits) and its 16-byte granule in that arena (the low 22 bits), so that the smallest block (8
// bytes of payload) holds both links whatever the width of a pointer; an arena therefore spans at
// most 64 MB, which also keeps every size within its 4-byte words.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>

#include <winddi.h>

#include <platform/fault-injection.h>

#include "pcl/core-heap.h"

namespace {

constexpr ULONG kHeapPoolTag = 'D' | 'q' << 8 | 'v' << 16 | ULONG('h') << 24;  // "Dqvh" in memory
constexpr ULONG kGrowthGranule = 0x20000;
constexpr ULONG kGranule = 16;
constexpr ULONG kSmallestBlock = 16;
constexpr ULONG kSplitRemainder = 32;  // a smaller remainder goes with the block
constexpr ULONG kAllocated = 1;
constexpr ULONG kArenaEdge = 1;      // allocated, size 0
constexpr ULONG kBlockOverhead = 8;  // header and trailer

constexpr int kMaxArenas = 1024;
constexpr int kMaxExtensions = 1024;
constexpr size_t kFirstBlockOffset = 12;  // behind the leading edge word at byte 8
constexpr size_t kArenaOverhead = 16;     // 12 bytes in front of the first block, 4 behind the last
constexpr int kGranuleBits = 22;
constexpr ULONG kGranuleMask = (1u << kGranuleBits) - 1;
constexpr size_t kLargestArena = size_t(kGranule) << kGranuleBits;  // 64 MB
constexpr ULONG kLargestBlock = ULONG(kLargestArena - kArenaOverhead);

using Link = ULONG;
constexpr Link kSentinel = 0xFFFFFFFF;  // arena 1023's last granule, which no block can start at

struct Arena {
  BYTE* start;
  size_t size;
  bool engineBlock;  // its start is an engine block of its own, freed when the heap goes
};

struct HeapState {
  HSEMAPHORE semaphore;
  Arena arenas[kMaxArenas];
  int arenaCount;
  USHORT arenasByAddress[kMaxArenas];  // arena indices in the order of their start addresses
  void* extensions[kMaxExtensions];    // engine blocks appended to an arena
  int extensionCount;
  BYTE* reserveStart;  // the unused tail of the last engine block
  BYTE* reserveEnd;
  Link sentinelPrevious;
  Link sentinelNext;
  Link roving;  // where the next search begins
  LONG blocksInUse;
};

HeapState heap;

ULONG ReadWord(const BYTE* at) {
  ULONG word;
  memcpy(&word, at, sizeof word);
  return word;
}

void WriteWord(BYTE* at, ULONG word) { memcpy(at, &word, sizeof word); }

// Header and trailer of a block of `size` bytes at `block`.
void MarkBlock(BYTE* block, ULONG size, bool allocated) {
  ULONG word = size | (allocated ? kAllocated : 0);
  WriteWord(block, word);
  WriteWord(block + size - 4, word);
}

BYTE* BlockOf(Link link) {
  const Arena& arena = heap.arenas[link >> kGranuleBits];
  return arena.start + kFirstBlockOffset + size_t(link & kGranuleMask) * kGranule;
}

Link LinkOf(int arena, const BYTE* block) {
  size_t granule = size_t(block - heap.arenas[arena].start - kFirstBlockOffset) / kGranule;
  return Link(arena) << kGranuleBits | Link(granule);
}

ULONG SizeOf(Link link) { return link == kSentinel ? 0 : ReadWord(BlockOf(link)) & ~kAllocated; }

Link PreviousOf(Link link) {
  return link == kSentinel ? heap.sentinelPrevious : ReadWord(BlockOf(link) + 4);
}

Link NextOf(Link link) {
  return link == kSentinel ? heap.sentinelNext : ReadWord(BlockOf(link) + 8);
}

void SetPrevious(Link link, Link previous) {
  if (link == kSentinel)
    heap.sentinelPrevious = previous;
  else
    WriteWord(BlockOf(link) + 4, previous);
}

void SetNext(Link link, Link next) {
  if (link == kSentinel)
    heap.sentinelNext = next;
  else
    WriteWord(BlockOf(link) + 8, next);
}

void Unlink(Link link) {
  Link previous = PreviousOf(link);
  Link next = NextOf(link);
  SetNext(previous, next);
  SetPrevious(next, previous);
  if (heap.roving == link) heap.roving = next;
}

void InsertAfterSentinel(Link link) {
  Link next = heap.sentinelNext;
  SetPrevious(link, kSentinel);
  SetNext(link, next);
  SetPrevious(next, link);
  heap.sentinelNext = link;
}

// `replacement` takes `link`'s place in the list.
void ReplaceInList(Link link, Link replacement) {
  Link previous = PreviousOf(link);
  Link next = NextOf(link);
  SetPrevious(replacement, previous);
  SetNext(replacement, next);
  SetNext(previous, replacement);
  SetPrevious(next, replacement);
}

// Whether `address` lies before the start of `arena` (the order of arenasByAddress).
bool StartsAfter(const BYTE* address, USHORT arena) {
  return std::less<const BYTE*>()(address, heap.arenas[arena].start);
}

// The arena that holds `address`, or -1.
int ArenaContaining(const BYTE* address) {
  const USHORT* begin = heap.arenasByAddress;
  const USHORT* end = begin + heap.arenaCount;
  const USHORT* after = std::upper_bound(begin, end, address, StartsAfter);
  if (after == begin) return -1;
  const Arena& arena = heap.arenas[after[-1]];
  if (address >= arena.start + arena.size) return -1;
  return after[-1];
}

// The arena that ends exactly at `memory`, or -1.
int ArenaEndingAt(const BYTE* memory) {
  for (int arena = 0; arena < heap.arenaCount; ++arena)
    if (heap.arenas[arena].start + heap.arenas[arena].size == memory) return arena;
  return -1;
}

int OpenArena(BYTE* memory, size_t size, bool engineBlock) {
  int index = heap.arenaCount++;
  heap.arenas[index] = {memory, size, engineBlock};
  USHORT* begin = heap.arenasByAddress;
  USHORT* end = begin + index;
  USHORT* at = std::upper_bound(begin, end, memory, StartsAfter);
  std::copy_backward(at, end, end + 1);
  *at = USHORT(index);
  WriteWord(memory + kFirstBlockOffset - 4, kArenaEdge);
  return index;
}

// Frees the allocated block at `block` of `arena`, merging it with free neighbours. The caller
// holds the semaphore.
void ReleaseBlock(int arena, BYTE* block) {
  ULONG size = ReadWord(block) & ~kAllocated;
  WriteWord(block, 0);  // a merged-away header must never read as allocated again
  BYTE* start = block;
  ULONG total = size;
  bool mergedBefore = false;
  ULONG before = ReadWord(block - 4);
  if (!(before & kAllocated)) {
    start = block - before;
    total += before;
    mergedBefore = true;
  }
  BYTE* next = block + size;
  ULONG after = ReadWord(next);
  if (!(after & kAllocated)) {
    Unlink(LinkOf(arena, next));
    WriteWord(next, 0);
    total += after;
  }
  MarkBlock(start, total, false);
  if (!mergedBefore) InsertAfterSentinel(LinkOf(arena, start));
}

// The best-fitting free block for `size` bytes, allocated; null when none is large enough.
BYTE* TakeBlock(ULONG size) {
  Link best = kSentinel;
  ULONG bestSize = 0;
  Link link = heap.roving;
  do {
    ULONG candidate = SizeOf(link);
    if (candidate == size) {
      best = link;
      bestSize = candidate;
      break;
    }
    if (candidate > size && (best == kSentinel || candidate < bestSize)) {
      best = link;
      bestSize = candidate;
    }
    link = NextOf(link);
  } while (link != heap.roving);
  if (best == kSentinel) return nullptr;

  BYTE* block = BlockOf(best);
  if (bestSize - size >= kSplitRemainder) {
    Link rest = best + size / kGranule;  // the same arena, further on
    MarkBlock(block + size, bestSize - size, false);
    ReplaceInList(best, rest);
    heap.roving = rest;
    MarkBlock(block, size, true);
  } else {
    Unlink(best);
    MarkBlock(block, bestSize, true);
  }
  return block;
}

class HeapLock {
 public:
  HeapLock() { EngAcquireSemaphore(heap.semaphore); }
  ~HeapLock() { EngReleaseSemaphore(heap.semaphore); }
  HeapLock(const HeapLock&) = delete;
  HeapLock& operator=(const HeapLock&) = delete;
};

// A heap used before the module's first call (a service's own test, say) sets itself up.
bool HeapReady() {
  if (!heap.semaphore) pdlInitHeap();
  return heap.semaphore != nullptr;
}

void EmptyHeapState() {
  heap.arenaCount = 0;
  heap.extensionCount = 0;
  heap.reserveStart = heap.reserveEnd = nullptr;
  heap.sentinelPrevious = heap.sentinelNext = kSentinel;
  heap.roving = kSentinel;
  heap.blocksInUse = 0;
}

// The block size an allocation of `size` payload bytes takes: header and trailer, in granules.
ULONG AllocationSize(ULONG size) {
  return size < kBlockOverhead ? kSmallestBlock
                               : (size + kBlockOverhead + kGranule - 1) & ~(kGranule - 1);
}

}  // namespace

void pdlInitHeap() {
  if (heap.semaphore) return;  // a live heap keeps its arenas
  heap.semaphore = EngCreateSemaphore();
  if (!heap.semaphore) return;
  HeapLock lock;
  EmptyHeapState();
}

void pdlDestroyHeap() {
  HSEMAPHORE semaphore = heap.semaphore;
  if (!semaphore) return;
  EngAcquireSemaphore(semaphore);
  for (int arena = heap.arenaCount - 1; arena >= 0; --arena)
    if (heap.arenas[arena].engineBlock) EngFreeMem(heap.arenas[arena].start);
  for (int extension = 0; extension < heap.extensionCount; ++extension)
    EngFreeMem(heap.extensions[extension]);
  EmptyHeapState();
  heap.semaphore = nullptr;
  EngReleaseSemaphore(semaphore);
  EngDeleteSemaphore(semaphore);
}

void* pdlAlloc(ULONG size) {
  if (size == 0 || size > kLargestBlock - kBlockOverhead) return nullptr;
  if (platform::InjectedFault(platform::FaultSite::CoreHeapAllocation)) return nullptr;
  ULONG blockSize = AllocationSize(size);
  if (!HeapReady()) return nullptr;
  HeapLock lock;
  BYTE* block = TakeBlock(blockSize);
  if (!block && pdlGrowHeap(blockSize) == 0) block = TakeBlock(blockSize);
  if (!block) return nullptr;
  ++heap.blocksInUse;
  return block + 4;
}

// The arena of the allocated block whose payload is `payload`, or -1 when `payload` is not the
// start of a block allocated now (both words agree and the block fits). The caller holds the
// semaphore.
int ArenaOfAllocated(void* payload) {
  BYTE* block = static_cast<BYTE*>(payload) - 4;
  int arena = ArenaContaining(block);
  if (arena < 0) return -1;  // not the heap's
  const Arena& owner = heap.arenas[arena];
  if (block < owner.start + kFirstBlockOffset ||
      size_t(block - owner.start - kFirstBlockOffset) % kGranule != 0)
    return -1;
  ULONG header = ReadWord(block);
  ULONG size = header & ~kAllocated;
  if (!(header & kAllocated) || size < kSmallestBlock || size % kGranule != 0 ||
      size > size_t(owner.start + owner.size - 4 - block) || ReadWord(block + size - 4) != header)
    return -1;
  return arena;
}

void pdlFree(void* payload) {
  if (!payload || !heap.semaphore) return;
  HeapLock lock;
  int arena = ArenaOfAllocated(payload);
  if (arena < 0) return;
  --heap.blocksInUse;
  ReleaseBlock(arena, static_cast<BYTE*>(payload) - 4);
}

ULONG pdlBlockPayloadSize(void* payload) {
  if (!payload || !heap.semaphore) return 0;
  HeapLock lock;
  if (ArenaOfAllocated(payload) < 0) return 0;
  return (ReadWord(static_cast<BYTE*>(payload) - 4) & ~kAllocated) - kBlockOverhead;
}

BOOL pdlResizeInPlace(void* payload, ULONG size) {
  if (!payload || size == 0 || size > kLargestBlock - kBlockOverhead || !heap.semaphore)
    return FALSE;
  ULONG wanted = AllocationSize(size);
  HeapLock lock;
  int arena = ArenaOfAllocated(payload);
  if (arena < 0) return FALSE;
  BYTE* block = static_cast<BYTE*>(payload) - 4;
  ULONG current = ReadWord(block) & ~kAllocated;
  ULONG available = current;
  ULONG following = ReadWord(block + current);
  bool followingFree = !(following & kAllocated);
  if (wanted > current) {
    // Growth takes the free block behind this one.
    if (!followingFree || current + following < wanted) return FALSE;
    Unlink(LinkOf(arena, block + current));
    WriteWord(block + current, 0);
    available = current + following;
  }
  if (available - wanted >= kSplitRemainder) {
    // The rest becomes free again, merged with a free block behind it.
    MarkBlock(block, wanted, true);
    BYTE* rest = block + wanted;
    MarkBlock(rest, available - wanted, true);
    ReleaseBlock(arena, rest);
  } else {
    MarkBlock(block, available, true);
  }
  return TRUE;
}

LONG pdlAddHeapBlock(ULONG size, void* memory, BOOL counted) {
  if (size < kSmallestBlock || !memory || reinterpret_cast<uintptr_t>(memory) % kGranule != 0)
    return -1;
  size &= ~(kGranule - 1);
  if (!HeapReady()) return -1;
  HeapLock lock;
  BYTE* start = static_cast<BYTE*>(memory);
  int arena = ArenaEndingAt(start);
  bool extend = arena >= 0 && !(counted && heap.extensionCount == kMaxExtensions) &&
                heap.arenas[arena].size + size <= kLargestArena;
  BYTE* block;
  ULONG blockSize;
  if (extend) {
    // The new block's header takes the place of the arena's closing edge word.
    block = start - 4;
    blockSize = size;
    heap.arenas[arena].size += size;
    if (counted) heap.extensions[heap.extensionCount++] = memory;
  } else {
    if (heap.arenaCount == kMaxArenas || size < kArenaOverhead + kSmallestBlock ||
        size > kLargestArena)
      return -1;
    arena = OpenArena(start, size, counted);
    block = start + kFirstBlockOffset;
    blockSize = ULONG(size - kArenaOverhead);
  }
  MarkBlock(block, blockSize, true);
  WriteWord(block + blockSize, kArenaEdge);
  ReleaseBlock(arena, block);
  return 0;
}

LONG pdlGrowHeap(ULONG size) {
  // Room for a block of `size` in an arena of its own, in whole granules.
  size_t wanted = (size_t(size) + kArenaOverhead + kGrowthGranule - 1) &
                  ~size_t(kGrowthGranule - 1);
  if (wanted > kLargestArena || !HeapReady()) return -1;
  HeapLock lock;
  BYTE* oldReserveEnd = heap.reserveEnd;
  size_t taken = 0;
  if (heap.reserveStart < heap.reserveEnd) {
    taken = std::min(wanted, size_t(heap.reserveEnd - heap.reserveStart));
    if (pdlAddHeapBlock(ULONG(taken), heap.reserveStart, FALSE) == 0) {
      heap.reserveStart += taken;
      if (taken >= wanted) return 0;
    } else {
      taken = 0;
      heap.reserveStart = heap.reserveEnd = nullptr;
    }
  }
  auto* memory = static_cast<BYTE*>(EngAllocMem(0, ULONG(wanted), kHeapPoolTag));
  if (!memory) return -1;
  size_t added = (memory == oldReserveEnd) ? wanted - taken : wanted;
  if (pdlAddHeapBlock(ULONG(added), memory, TRUE) != 0) {
    EngFreeMem(memory);
    return -1;
  }
  heap.reserveStart = memory + added;
  heap.reserveEnd = memory + wanted;
  return 0;
}

LONG pdlHeapStub() { return 0; }

LONG pdlHeapBlocksInUse() {
  if (!heap.semaphore) return 0;
  HeapLock lock;
  return heap.blocksInUse;
}
