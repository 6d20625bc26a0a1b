// The UI core's handle cache: global memory and libraries that must be freed at the latest when
// VelmarC leaves the process. A hash table of 17 buckets keyed by the handle's 32-bit value,
// its nodes taken ten at a time from the private heap.
#ifndef VELMAR_UIENGINE_CORE_HANDLE_CACHE_INTERNAL_H
#define VELMAR_UIENGINE_CORE_HANDLE_CACHE_INTERNAL_H

#include <windows.h>

// What a caller registers: global memory, or (any other type) a library.
constexpr int kHandleTypeGlobalMemory = 1;
constexpr int kHandleTypeLibrary = 2;

// Registers a handle; 0 when it is registered already.
int RegisterHandle(int type, HANDLE handle);
// Removes a registered handle, freeing it by the kind it was registered as when `freeNow`; 0 when
// it was not registered.
int UnregisterHandle(int type, HANDLE handle, BOOL freeNow);
// Frees every registered handle by its kind and empties the cache (process detach).
void FreeAllHandles();
// The number of handles registered, for the tests.
int RegisteredHandleCount();

#endif
