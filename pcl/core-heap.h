// The core heap: a best-fit allocator over engine memory that every record of the PCL core comes
// from. A module that links it (VelmarP, VelmarJ) has its own heap.
#ifndef VELMAR_PCL_CORE_HEAP_H
#define VELMAR_PCL_CORE_HEAP_H

#include <windows.h>

// pdlAlloc gives null for 0, an overflow or a heap that
// cannot grow; pdlFree ignores null and blocks not allocated.
void pdlInitHeap();
void pdlDestroyHeap();
void* pdlAlloc(ULONG size);
void pdlFree(void* block);
// The payload bytes an allocated block holds (its request rounded up), 0 for anything else.
ULONG pdlBlockPayloadSize(void* block);
// Resizes an allocated block where it stands: shrinking, or growing into the free block behind
// it. FALSE (the block unchanged) when that is not possible.
BOOL pdlResizeInPlace(void* block, ULONG size);
LONG pdlAddHeapBlock(ULONG size, void* memory, BOOL counted);
LONG pdlGrowHeap(ULONG size);
LONG pdlHeapStub();
// The number of blocks allocated and not yet freed (what a leak check compares).
LONG pdlHeapBlocksInUse();

#endif
