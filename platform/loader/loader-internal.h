// What the loader offers the platform's other components.
#ifndef VELMAR_PLATFORM_LOADER_INTERNAL_H
#define VELMAR_PLATFORM_LOADER_INTERNAL_H

#include <windows.h>

namespace platform {

// Has `listener` called with a module's handle as its last reference goes, after its detach and
// before the handle is released, with the loader's lock held: what is kept by module handle
// (the window system's shared images) goes with the module, and a later module can never be
// taken for it. A system module (COMCTL32.DLL, ...) is no module file: its resources are the
// platform library's, valid for the whole process, and its unloads are not told. A listener
// must not load or free modules; listeners are never removed.
void AddModuleUnloadListener(void (*listener)(HMODULE module));

}  // namespace platform

#endif
