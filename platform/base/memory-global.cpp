// Global memory blocks.
#include <windows.h>

#include "base/memory-block.h"

namespace {

// Forwards the Global functions to a single block store, built on first use with the global handle
// kind and flags. The store is never deleted, so calls made during process exit still find it.
platform::MemoryBlockStore& GlobalBlocks() {
  static auto* store = new platform::MemoryBlockStore(platform::HandleKind::GlobalMemory,
                                                      GMEM_DISCARDABLE, GMEM_VALID_FLAGS);
  return *store;
}

}  // namespace

extern "C" HGLOBAL WINAPI GlobalAlloc(UINT uFlags, SIZE_T dwBytes) {
  return GlobalBlocks().Alloc(uFlags, dwBytes);
}

extern "C" HGLOBAL WINAPI GlobalReAlloc(HGLOBAL hMem, SIZE_T dwBytes, UINT uFlags) {
  return GlobalBlocks().ReAlloc(hMem, dwBytes, uFlags);
}

extern "C" HGLOBAL WINAPI GlobalFree(HGLOBAL hMem) { return GlobalBlocks().Free(hMem); }

extern "C" LPVOID WINAPI GlobalLock(HGLOBAL hMem) { return GlobalBlocks().Lock(hMem); }

extern "C" BOOL WINAPI GlobalUnlock(HGLOBAL hMem) { return GlobalBlocks().Unlock(hMem); }

extern "C" SIZE_T WINAPI GlobalSize(HGLOBAL hMem) { return GlobalBlocks().Size(hMem); }

extern "C" UINT WINAPI GlobalFlags(HGLOBAL hMem) { return GlobalBlocks().Flags(hMem); }

// Yields the table value even for a fixed block, so the result can differ from the address
// GlobalAlloc returned for it.
extern "C" HGLOBAL WINAPI GlobalHandle(LPCVOID pMem) { return GlobalBlocks().HandleOf(pMem); }
