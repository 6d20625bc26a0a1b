// The FreeType library the engine's path drawing uses on the calling thread.
#ifndef VELMAR_PLATFORM_ENGINE_PATH_FREETYPE_H
#define VELMAR_PLATFORM_ENGINE_PATH_FREETYPE_H

#include <ft2build.h>
#include FT_FREETYPE_H

namespace platform::engine {

// Null when FreeType cannot start.
FT_Library FreeTypeLibrary();

}  // namespace platform::engine

#endif
