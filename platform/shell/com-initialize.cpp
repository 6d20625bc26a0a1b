// CoInitialize and CoUninitialize: the thread's use of the component object model, counted. No
// object is ever created through it; the count is what the shell's allocator and the tests ask.
#include <windows.h>
#include <objbase.h>

#include <platform/root-settings.h>

#include "shell/shell-private.h"

namespace platform::shell {
namespace {

thread_local int threadInitializations = 0;

}  // namespace

int ThreadComInitializations() { return threadInitializations; }

}  // namespace platform::shell

extern "C" HRESULT WINAPI CoInitialize(LPVOID pvReserved) {
  if (pvReserved) return E_INVALIDARG;
  // A root can make it fail as a thread of another apartment kind would (RPC_E_CHANGED_MODE).
  auto failure = static_cast<HRESULT>(platform::GetRootSettingNumber("CoInitializeFailure", 0));
  if (FAILED(failure)) return failure;
  return platform::shell::threadInitializations++ == 0 ? S_OK : S_FALSE;
}

extern "C" void WINAPI CoUninitialize(void) {
  // One more than the thread's initialisations does nothing.
  if (platform::shell::threadInitializations > 0) --platform::shell::threadInitializations;
}
