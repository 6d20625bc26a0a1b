// The graphics engine's services for kernel-mode drivers. This part declares the image and module
// loading that the graphics DLL and its cores use; the rest of the engine's interface comes with
// the graphics engine.
#ifndef VELMAR_WINDDI_H
#define VELMAR_WINDDI_H

#include <windef.h>

#ifndef ENGAPI
#define ENGAPI
#endif

#ifndef RC_INVOKED

#ifdef __cplusplus
extern "C" {
#endif

// Images (code): loaded and attached like a DLL, looked up by export name.
ENGAPI HANDLE APIENTRY EngLoadImage(LPWSTR pwszDriver);
ENGAPI PVOID APIENTRY EngFindImageProcAddress(HANDLE hModule, LPSTR lpProcName);
ENGAPI VOID APIENTRY EngUnloadImage(HANDLE hModule);

// Modules (data): any readable file mapped for reading; no code runs.
ENGAPI HANDLE APIENTRY EngLoadModule(LPWSTR pwsz);
ENGAPI VOID APIENTRY EngFreeModule(HANDLE h);
ENGAPI PVOID APIENTRY EngFindResource(HANDLE h, int iName, int iType, PULONG pulSize);

#ifdef __cplusplus
}
#endif

#endif  // RC_INVOKED

#endif
