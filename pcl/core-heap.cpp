// The core heap: every record of the PCL core.
#include "pcl/pcl-private.h"

namespace {
constexpr ULONG kHeapPoolTag = 'D' | 'q' << 8 | 'v' << 16 | ULONG('h') << 24;  // "Dqvh" in memory
}  // namespace

// placeholder: the boundary-tag heap over 128 KB arenas; until then each block is its own engine
// allocation.
void pdlInitHeap() {}
void pdlDestroyHeap() {}
void* pdlAlloc(ULONG size) { return size ? EngAllocMem(0, size, kHeapPoolTag) : nullptr; }
void pdlFree(void* block) {
  if (block) EngFreeMem(block);
}
LONG pdlAddHeapBlock(ULONG size, void* memory, BOOL counted) { return -1; }
LONG pdlGrowHeap(ULONG size) { return -1; }
LONG pdlHeapStub() { return 0; }
