// ole32: the component object model's base as the driver set uses it: interface identifiers,
// IUnknown and the task allocator's IMalloc, CoInitialize/CoUninitialize, counted per thread,
// and the task allocator's CoTaskMemAlloc/CoTaskMemFree, over the process heap.
#ifndef VELMAR_OBJBASE_H
#define VELMAR_OBJBASE_H

#include <windows.h>

#define CO_E_NOTINITIALIZED ((HRESULT)0x800401F0)
#define RPC_E_CHANGED_MODE ((HRESULT)0x80010106)

#ifndef RC_INVOKED

typedef struct _GUID {
  DWORD Data1;
  WORD Data2;
  WORD Data3;
  BYTE Data4[8];
} GUID, IID, CLSID;
typedef GUID* LPGUID;
typedef IID* LPIID;
#ifdef __cplusplus
#define REFGUID const GUID&
#define REFIID const IID&
#define REFCLSID const CLSID&
inline bool IsEqualGUID(REFGUID a, REFGUID b) {
  if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
  for (int i = 0; i < 8; ++i)
    if (a.Data4[i] != b.Data4[i]) return false;
  return true;
}
#define IsEqualIID(a, b) IsEqualGUID(a, b)
#endif

#define STDMETHOD(method) virtual HRESULT STDMETHODCALLTYPE method
#define STDMETHOD_(type, method) virtual type STDMETHODCALLTYPE method

#ifdef __cplusplus
extern "C" {
#endif
extern const IID IID_IUnknown;  // {00000000-0000-0000-C000-000000000046}
extern const IID IID_IMalloc;   // {00000002-0000-0000-C000-000000000046}
#ifdef __cplusplus
}

struct IUnknown {
  STDMETHOD(QueryInterface)(REFIID riid, void** ppvObject) = 0;
  STDMETHOD_(ULONG, AddRef)() = 0;
  STDMETHOD_(ULONG, Release)() = 0;

 protected:
  ~IUnknown() = default;  // released, never deleted through the interface
};
typedef IUnknown* LPUNKNOWN;

// An allocator of memory blocks that cross interface boundaries; the task allocator's blocks are
// CoTaskMemAlloc's.
struct IMalloc : IUnknown {
  STDMETHOD_(void*, Alloc)(SIZE_T cb) = 0;
  STDMETHOD_(void*, Realloc)(void* pv, SIZE_T cb) = 0;
  STDMETHOD_(void, Free)(void* pv) = 0;
  STDMETHOD_(SIZE_T, GetSize)(void* pv) = 0;
  // 1 when the block is the allocator's, 0 when it is not, -1 when that cannot be told.
  STDMETHOD_(int, DidAlloc)(void* pv) = 0;
  STDMETHOD_(void, HeapMinimize)() = 0;

 protected:
  ~IMalloc() = default;
};
typedef IMalloc* LPMALLOC;

extern "C" {
#endif

// The thread's use of the component object model: the first call of a thread answers S_OK, each
// further one S_FALSE; every successful call wants its CoUninitialize. pvReserved must be null.
HRESULT WINAPI CoInitialize(LPVOID pvReserved);
void WINAPI CoUninitialize(void);

// The task allocator: blocks of the process heap (null when it has no room, or for 0 bytes as the
// heap gives them); CoTaskMemFree takes null.
LPVOID WINAPI CoTaskMemAlloc(SIZE_T cb);
LPVOID WINAPI CoTaskMemRealloc(LPVOID pv, SIZE_T cb);
void WINAPI CoTaskMemFree(LPVOID pv);

#ifdef __cplusplus
}
#endif

#endif  // RC_INVOKED

#endif
