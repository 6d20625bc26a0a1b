// The graphics engine's image and module services for kernel-mode drivers, on the same loader as
// LoadLibrary: an image is a module loaded as code, a module a file mapped as data (any readable
// file). One file may be loaded both ways at once.
#include <winddi.h>

#include "loader/loader-private.h"

using namespace platform;

extern "C" HANDLE APIENTRY EngLoadImage(LPWSTR pwszDriver) {
  return HandleFromValue(LoadModule(pwszDriver, false, false, __builtin_return_address(0)));
}

extern "C" PVOID APIENTRY EngFindImageProcAddress(HANDLE hModule, LPSTR lpProcName) {
  if (!hModule || !lpProcName) return nullptr;
  return reinterpret_cast<PVOID>(FindExport(static_cast<HMODULE>(hModule), lpProcName));
}

extern "C" VOID APIENTRY EngUnloadImage(HANDLE hModule) {
  if (hModule) ReleaseModule(static_cast<HMODULE>(hModule));
}

extern "C" HANDLE APIENTRY EngLoadModule(LPWSTR pwsz) {
  return HandleFromValue(LoadModule(pwsz, true, true, __builtin_return_address(0)));
}

extern "C" VOID APIENTRY EngFreeModule(HANDLE h) {
  if (h) ReleaseModule(static_cast<HMODULE>(h));
}
