// The UI core's private heap: boundary-tagged blocks on reserved and page-wise committed virtual
// memory, one circular free list searched from a roving start for a near fit, splitting, merging
// with both neighbours when freed, and one growth per allocation that finds nothing.
#include <windows.h>

#include <algorithm>

#include "uiengine/core/core-heap-internal.h"

CoreHeap uiCoreHeap;

namespace {

constexpr size_t kInUse = 1;
constexpr size_t kMarker = kInUse;  // size 0, in use: merging stops here

size_t RoundUp(size_t value, size_t unit) { return (value + unit - 1) / unit * unit; }

size_t& WordAt(BYTE* address) { return *reinterpret_cast<size_t*>(address); }
size_t SizeOfWord(size_t word) { return word & ~kInUse; }
BYTE* EndWordOf(BYTE* block, size_t size) { return block + size - kCoreHeapTagSize; }
CoreHeapFreeLinks* LinksOf(BYTE* block) {
  return reinterpret_cast<CoreHeapFreeLinks*>(block + kCoreHeapTagSize);
}
BYTE* BlockOf(CoreHeapFreeLinks* links) {
  return reinterpret_cast<BYTE*>(links) - kCoreHeapTagSize;
}

void MarkBlock(BYTE* block, size_t size, bool inUse) {
  size_t word = size | (inUse ? kInUse : 0);
  WordAt(block) = word;
  WordAt(EndWordOf(block, size)) = word;
}

void Unlink(CoreHeap* heap, CoreHeapFreeLinks* links) {
  if (heap->rover == links) heap->rover = links->next;
  links->prev->next = links->next;
  links->next->prev = links->prev;
}

void LinkAfterHead(CoreHeap* heap, CoreHeapFreeLinks* links) {
  links->next = heap->freeList.next;
  links->prev = &heap->freeList;
  heap->freeList.next->prev = links;
  heap->freeList.next = links;
}

// One walk round the list from the rover: a block less than the margin larger than the need ends
// the walk at once, otherwise the smallest block that is large enough.
CoreHeapFreeLinks* FindFreeBlock(CoreHeap* heap, size_t need) {
  CoreHeapFreeLinks* head = &heap->freeList;
  CoreHeapFreeLinks* start = heap->rover == head ? head->next : heap->rover;
  CoreHeapFreeLinks* best = nullptr;
  size_t bestSize = 0;
  CoreHeapFreeLinks* links = start;
  do {
    if (links != head) {
      size_t size = SizeOfWord(WordAt(BlockOf(links)));
      if (size >= need && size < need + kCoreHeapFitMargin) return links;
      if (size >= need && (!best || size < bestSize)) {
        best = links;
        bestSize = size;
      }
    }
    links = links->next;
  } while (links != start);
  return best;
}

// Hands out the front of the chosen block; a remainder of a whole minimum block or more stays on
// the list in the block's place.
void* TakeBlock(CoreHeap* heap, CoreHeapFreeLinks* links, size_t need) {
  BYTE* block = BlockOf(links);
  size_t size = SizeOfWord(WordAt(block));
  if (size - need >= kCoreHeapFitMargin) {
    BYTE* rest = block + need;
    CoreHeapFreeLinks* restLinks = LinksOf(rest);
    CoreHeapFreeLinks* next = links->next;
    CoreHeapFreeLinks* prev = links->prev;
    MarkBlock(rest, size - need, false);
    restLinks->next = next;
    restLinks->prev = prev;
    prev->next = restLinks;
    next->prev = restLinks;
    heap->rover = restLinks;
    size = need;
  } else {
    Unlink(heap, links);
    heap->rover = links->next;
  }
  MarkBlock(block, size, true);
  return block + kCoreHeapTagSize;
}

// Frees a block marked in use into the list, merged with free neighbours; the size of the free
// block it ends in. Called with the lock.
size_t FreeBlock(CoreHeap* heap, BYTE* block) {
  size_t size = SizeOfWord(WordAt(block));
  WordAt(block) = size;  // a second free of the same block is ignored
  bool onList = false;
  size_t beforeWord = WordAt(block - kCoreHeapTagSize);
  if (!(beforeWord & kInUse)) {
    block -= beforeWord;
    size += beforeWord;
    onList = true;
  }
  BYTE* after = block + size;
  size_t afterWord = WordAt(after);
  if (!(afterWord & kInUse)) {
    Unlink(heap, LinksOf(after));
    size += afterWord;
  }
  MarkBlock(block, size, false);
  if (!onList) LinkAfterHead(heap, LinksOf(block));
  return size;
}

// Commits [start, start + bytes) page by page; a failure decommits what this call committed.
bool CommitPages(BYTE* start, size_t bytes) {
  for (size_t done = 0; done < bytes; done += kCoreHeapPageSize) {
    if (!VirtualAlloc(start + done, kCoreHeapPageSize, MEM_COMMIT, PAGE_READWRITE)) {
      if (done) VirtualFree(start, done, MEM_DECOMMIT);
      return false;
    }
  }
  return true;
}

// A newly committed stretch at `block` (where the old end marker or the region's first block
// stands) becomes one block in use, ended by a new marker, and is freed into the heap.
size_t AddStretch(CoreHeap* heap, BYTE* block, size_t size) {
  MarkBlock(block, size, true);
  WordAt(block + size) = kMarker;
  return FreeBlock(heap, block);
}

bool GrowHeap(CoreHeap* heap, size_t need) {
  size_t rounded = RoundUp(need, kCoreHeapGrowthStep);
  size_t gained = 0;
  CoreHeapRegion* last = heap->regionCount ? &heap->regions[heap->regionCount - 1] : nullptr;
  if (last && last->committed < last->reserved) {
    size_t amount = std::min(rounded, last->reserved - last->committed);
    BYTE* end = last->base + last->committed;
    if (!CommitPages(end, amount)) return false;
    last->committed += amount;
    gained = amount;
    if (AddStretch(heap, end - kCoreHeapTagSize, amount) >= need) return true;
  }
  if (heap->regionCount >= heap->limits.maxRegions) return false;
  size_t reserve = RoundUp(rounded + 2 * kCoreHeapTagSize, heap->limits.regionGranularity);
  BYTE* wanted = last ? last->base + last->reserved
                      : static_cast<BYTE*>(heap->limits.firstRegionAddress);
  auto* base = static_cast<BYTE*>(wanted ? VirtualAlloc(wanted, reserve, MEM_RESERVE, PAGE_NOACCESS)
                                         : nullptr);
  if (!base) base = static_cast<BYTE*>(VirtualAlloc(nullptr, reserve, MEM_RESERVE, PAGE_NOACCESS));
  if (!base) return false;
  bool adjacent = last && base == wanted && last->committed == last->reserved;
  size_t commit = adjacent ? RoundUp(rounded - gained, kCoreHeapPageSize)
                           : RoundUp(rounded + 2 * kCoreHeapTagSize, kCoreHeapPageSize);
  if (!CommitPages(base, commit)) {
    VirtualFree(base, 0, MEM_RELEASE);
    return false;
  }
  heap->regions[heap->regionCount++] = {base, reserve, commit, adjacent};
  if (adjacent) {
    AddStretch(heap, base - kCoreHeapTagSize, commit);
  } else {
    WordAt(base) = kMarker;
    AddStretch(heap, base + kCoreHeapTagSize, commit - 2 * kCoreHeapTagSize);
  }
  return true;
}

}  // namespace

size_t CoreHeapBlockSize(size_t byteCount) {
  return std::max(kCoreHeapMinimumBlock,
                  RoundUp(byteCount, kCoreHeapAlignment) + 2 * kCoreHeapTagSize);
}

void InitCoreHeap(CoreHeap* heap, const CoreHeapLimits& limits) {
  heap->limits = limits;
  heap->limits.maxRegions = std::clamp(limits.maxRegions, 0, kCoreHeapMaxRegions);
  InitializeCriticalSection(&heap->lock);
  heap->freeList.next = heap->freeList.prev = &heap->freeList;
  heap->rover = &heap->freeList;
  heap->regionCount = 0;
}

void EndCoreHeap(CoreHeap* heap) {
  for (int i = heap->regionCount - 1; i >= 0; --i) {
    CoreHeapRegion& region = heap->regions[i];
    for (size_t page = 0; page < region.committed; page += kCoreHeapPageSize)
      VirtualFree(region.base + page, kCoreHeapPageSize, MEM_DECOMMIT);
    VirtualFree(region.base, 0, MEM_RELEASE);
  }
  heap->regionCount = 0;
  heap->freeList.next = heap->freeList.prev = &heap->freeList;
  heap->rover = &heap->freeList;
  DeleteCriticalSection(&heap->lock);
}

void* CoreHeapAlloc(CoreHeap* heap, size_t byteCount) {
  if (byteCount == 0 || byteCount > (SIZE_MAX >> 2)) return nullptr;
  size_t need = CoreHeapBlockSize(byteCount);
  EnterCriticalSection(&heap->lock);
  CoreHeapFreeLinks* found = FindFreeBlock(heap, need);
  if (!found && GrowHeap(heap, need)) found = FindFreeBlock(heap, need);
  void* block = found ? TakeBlock(heap, found, need) : nullptr;
  LeaveCriticalSection(&heap->lock);
  return block;
}

void CoreHeapFree(CoreHeap* heap, void* data) {
  if (!data) return;
  BYTE* block = static_cast<BYTE*>(data) - kCoreHeapTagSize;
  EnterCriticalSection(&heap->lock);
  if (WordAt(block) & kInUse) FreeBlock(heap, block);
  LeaveCriticalSection(&heap->lock);
}

void* CoreAlloc(size_t byteCount) { return CoreHeapAlloc(&uiCoreHeap, byteCount); }
void CoreFree(void* block) { CoreHeapFree(&uiCoreHeap, block); }
