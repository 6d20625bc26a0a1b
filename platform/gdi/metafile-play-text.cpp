// Playback of a metafile's text records.
#include <windows.h>

#include "gdi/metafile-private.h"

namespace platform::gdi {

std::span<const RecordPlayer> TextRecordPlayers() {
  // placeholder: the text records' players.
  return {};
}

}  // namespace platform::gdi
