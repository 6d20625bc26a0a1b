// The shell and component-object stand-ins' own declarations, shared by their aspects (the
// request journal, the task allocator, the thread's initialisation, the special folders).
#ifndef VELMAR_PLATFORM_SHELL_PRIVATE_H
#define VELMAR_PLATFORM_SHELL_PRIVATE_H

#include <windows.h>
#include <objbase.h>

#include <string>

namespace platform::shell {

// The process's task allocator: one object, never destroyed, whose reference count only counts.
IMalloc* TaskAllocator();

// How often the calling thread has initialised the component object model and not yet
// uninitialised it.
int ThreadComInitializations();

}  // namespace platform::shell

#endif
