// The task allocator: CoTaskMemAlloc's blocks are blocks of the process heap (so that the heap's
// fault injection reaches them), and IMalloc is one process-wide object over the same calls.
#include <windows.h>
#include <objbase.h>

#include "shell/shell-private.h"

extern "C" const IID IID_IUnknown = {
    0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
extern "C" const IID IID_IMalloc = {
    0x00000002, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

extern "C" LPVOID WINAPI CoTaskMemAlloc(SIZE_T cb) { return HeapAlloc(GetProcessHeap(), 0, cb); }

extern "C" LPVOID WINAPI CoTaskMemRealloc(LPVOID pv, SIZE_T cb) {
  if (!pv) return CoTaskMemAlloc(cb);
  if (cb == 0) {
    CoTaskMemFree(pv);
    return nullptr;
  }
  return HeapReAlloc(GetProcessHeap(), 0, pv, cb);
}

extern "C" void WINAPI CoTaskMemFree(LPVOID pv) {
  if (pv) HeapFree(GetProcessHeap(), 0, pv);
}

namespace platform::shell {
namespace {

class TaskMalloc final : public IMalloc {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override {
    if (!ppvObject) return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IMalloc)) {
      *ppvObject = static_cast<IMalloc*>(this);
      AddRef();
      return S_OK;
    }
    *ppvObject = nullptr;
    return E_NOINTERFACE;
  }
  // The object lives as long as the process: the count is kept only to answer it.
  ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&references_); }
  ULONG STDMETHODCALLTYPE Release() override {
    LONG count = InterlockedDecrement(&references_);
    if (count < 1) {  // a release too many: the count stays at the process's own reference
      InterlockedIncrement(&references_);
      count = 1;
    }
    return static_cast<ULONG>(count);
  }

  void* STDMETHODCALLTYPE Alloc(SIZE_T cb) override { return CoTaskMemAlloc(cb); }
  void* STDMETHODCALLTYPE Realloc(void* pv, SIZE_T cb) override { return CoTaskMemRealloc(pv, cb); }
  void STDMETHODCALLTYPE Free(void* pv) override { CoTaskMemFree(pv); }
  SIZE_T STDMETHODCALLTYPE GetSize(void* pv) override {
    if (!pv) return static_cast<SIZE_T>(-1);
    return HeapSize(GetProcessHeap(), 0, pv);
  }
  int STDMETHODCALLTYPE DidAlloc(void* pv) override { return pv ? -1 : 0; }
  void STDMETHODCALLTYPE HeapMinimize() override {}

 private:
  LONG references_ = 1;
};

}  // namespace

IMalloc* TaskAllocator() {
  static auto* allocator = new TaskMalloc;
  return allocator;
}

}  // namespace platform::shell
