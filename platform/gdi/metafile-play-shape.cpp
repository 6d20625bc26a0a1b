// Playback of a metafile's paths, lines, polygons, Bezier curves and shapes records.
#include <windows.h>

#include "gdi/metafile-private.h"

namespace platform::gdi {

std::span<const RecordPlayer> ShapeRecordPlayers() {
  // placeholder: the paths, lines, polygons, Bezier curves and shapes records' players.
  return {};
}

}  // namespace platform::gdi
