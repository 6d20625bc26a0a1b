// The heap's self-check: every committed stretch walked block by block through the boundary
// tags, and the free list walked both ways against what the stretches hold.
#include <windows.h>

#include <set>
#include <string>

#include "uiengine/core/core-heap-internal.h"

namespace {

// Verifies the heap in two passes that share a Walk. The first goes through each stretch of
// adjoining regions from start marker to end marker, checks the blocks' size words and collects
// the free ones. The second follows the free list and compares it with that collection. The first
// problem found ends the walk with a text describing it. Both entry points hold the heap's lock
// throughout, because the tags and links must not change during a walk.
size_t WordAt(const BYTE* address) { return *reinterpret_cast<const size_t*>(address); }

std::string Hex(const void* address) {
  char text[32];
  snprintf(text, sizeof text, "%p", address);
  return text;
}

struct Walk {
  std::set<const BYTE*> freeBlocks;
  CoreHeapCounts counts{};
};

// Walks the stretch that begins at region `first` and takes in the regions that continue it;
// the index of the stretch's last region in *last.
bool WalkStretch(CoreHeap* heap, int first, int* last, Walk* walk, std::string* problem) {
  int end = first;
  while (end + 1 < heap->regionCount && heap->regions[end + 1].continuesPrevious) ++end;
  *last = end;
  const CoreHeapRegion& start = heap->regions[first];
  // The last word of the stretch is its end marker, so blocks must fill the space exactly up to
  // here.
  const BYTE* stop = heap->regions[end].base + heap->regions[end].committed - kCoreHeapTagSize;
  if (WordAt(start.base) != 1) return *problem = "no start marker at " + Hex(start.base), false;
  for (int i = first; i <= end; ++i) walk->counts.committedBytes += heap->regions[i].committed;
  bool previousFree = false;
  const BYTE* block = start.base + kCoreHeapTagSize;
  while (block < stop) {
    size_t word = WordAt(block);
    // The low bit marks a block in use and the rest is its size, tags included: 0x31 is a used
    // block of 0x30 bytes.
    size_t size = word & ~size_t{1};
    // Checked before the end word is read and the walk moves on: a size of 0 would never advance,
    // and one too large would lead past the stretch.
    if (size < kCoreHeapMinimumBlock || size % kCoreHeapAlignment || block + size > stop)
      return *problem = "bad size " + std::to_string(word) + " at " + Hex(block), false;
    if (WordAt(block + size - kCoreHeapTagSize) != word)
      return *problem = "end word differs at " + Hex(block), false;
    bool isFree = !(word & 1);
    // Free neighbours must have been merged into one block. The flag starts false for each
    // stretch, as blocks of different stretches never adjoin.
    if (isFree && previousFree)
      return *problem = "two free blocks side by side at " + Hex(block), false;
    if (isFree) {
      walk->freeBlocks.insert(block);
      ++walk->counts.freeBlocks;
      walk->counts.freeBytes += size;
    } else {
      ++walk->counts.usedBlocks;
    }
    previousFree = isFree;
    block += size;
  }
  if (block != stop || WordAt(stop) != 1) return *problem = "no end marker at " + Hex(stop), false;
  return true;
}

bool WalkHeap(CoreHeap* heap, Walk* walk, std::string* problem) {
  for (int first = 0, last = 0; first < heap->regionCount; first = last + 1) {
    if (!WalkStretch(heap, first, &last, walk, problem)) return false;
  }
  const CoreHeapFreeLinks* head = &heap->freeList;
  // The rover may rest on the list head, which the loop below does not visit.
  bool roverSeen = heap->rover == head;
  size_t listed = 0;
  for (const CoreHeapFreeLinks* links = head->next; links != head; links = links->next) {
    if (links->next->prev != links) return *problem = "broken back link", false;
    const BYTE* block = reinterpret_cast<const BYTE*>(links) - kCoreHeapTagSize;
    if (!walk->freeBlocks.count(block))
      return *problem = "listed block is not a free block: " + Hex(block), false;
    if (links == heap->rover) roverSeen = true;
    // Bounds the walk, so a list that loops without returning to its head still ends.
    if (++listed > walk->freeBlocks.size())
      return *problem = "free list longer than its blocks", false;
  }
  // Each listed block was found free in the first pass, so a lower count means that a free block
  // is not linked.
  if (listed != walk->freeBlocks.size())
    return *problem = "free blocks missing from the list", false;
  if (!roverSeen) return *problem = "rover off the list", false;
  return true;
}

}  // namespace

bool CheckCoreHeap(CoreHeap* heap, std::string* problem) {
  Walk walk;
  EnterCriticalSection(&heap->lock);
  bool sound = WalkHeap(heap, &walk, problem);
  LeaveCriticalSection(&heap->lock);
  return sound;
}

CoreHeapCounts CountCoreHeap(CoreHeap* heap) {
  Walk walk;
  std::string problem;
  EnterCriticalSection(&heap->lock);
  // The result is ignored: damage in a stretch leaves the counts gathered up to that point, while
  // a fault in the free list does not affect them, as counting is finished by then.
  WalkHeap(heap, &walk, &problem);
  LeaveCriticalSection(&heap->lock);
  return walk.counts;
}
