// Local memory blocks.
#include <windows.h>

#include "base/memory-block.h"

namespace {

// One store backs every function here, because a handle from LocalAlloc has to be looked up in the
// store that issued it. It is created at the first call and never deleted, so it still exists when
// code running at process exit frees or locks a block.
platform::MemoryBlockStore& LocalBlocks() {
  // The handle kind and the two flag constants are what ties this store to local memory.
  static auto* store = new platform::MemoryBlockStore(platform::HandleKind::LocalMemory,
                                                      LMEM_DISCARDABLE, LMEM_VALID_FLAGS);
  return *store;
}

}  // namespace

extern "C" HLOCAL WINAPI LocalAlloc(UINT uFlags, SIZE_T uBytes) {
  return LocalBlocks().Alloc(uFlags, uBytes);
}

extern "C" HLOCAL WINAPI LocalReAlloc(HLOCAL hMem, SIZE_T uBytes, UINT uFlags) {
  return LocalBlocks().ReAlloc(hMem, uBytes, uFlags);
}

extern "C" HLOCAL WINAPI LocalFree(HLOCAL hMem) { return LocalBlocks().Free(hMem); }

extern "C" LPVOID WINAPI LocalLock(HLOCAL hMem) { return LocalBlocks().Lock(hMem); }

extern "C" BOOL WINAPI LocalUnlock(HLOCAL hMem) { return LocalBlocks().Unlock(hMem); }

extern "C" SIZE_T WINAPI LocalSize(HLOCAL hMem) { return LocalBlocks().Size(hMem); }

extern "C" UINT WINAPI LocalFlags(HLOCAL hMem) { return LocalBlocks().Flags(hMem); }

extern "C" HLOCAL WINAPI LocalHandle(LPCVOID pMem) { return LocalBlocks().HandleOf(pMem); }
