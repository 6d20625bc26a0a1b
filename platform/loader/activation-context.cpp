// Activation contexts: the manifests a module or file names, made current per thread.
#include <windows.h>

// placeholder: activation contexts (manifests from RT_MANIFEST or a file, counted references,
// the per-thread cookie stack); until then none can be made.
HANDLE WINAPI CreateActCtxW(PCACTCTXW) {
  SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
  return INVALID_HANDLE_VALUE;
}
void WINAPI AddRefActCtx(HANDLE) {}
void WINAPI ReleaseActCtx(HANDLE) {}
BOOL WINAPI ActivateActCtx(HANDLE, ULONG_PTR* cookie) {
  if (cookie) *cookie = 0;
  SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
  return FALSE;
}
BOOL WINAPI DeactivateActCtx(DWORD, ULONG_PTR) {
  SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
  return FALSE;
}
BOOL WINAPI GetCurrentActCtx(HANDLE* context) {
  if (context) *context = nullptr;
  return TRUE;
}
