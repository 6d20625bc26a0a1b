// Playback of a metafile's bitmaps records.
#include <windows.h>

#include "gdi/metafile-private.h"

namespace platform::gdi {

std::span<const RecordPlayer> BitmapRecordPlayers() {
  // placeholder: the bitmaps records' players.
  return {};
}

}  // namespace platform::gdi

namespace platform::gdi {

bool ReadRecordDib(const MetafileRecord& record, DWORD offBmi, DWORD cbBmi, DWORD offBits,
                   DWORD cbBits, UINT usage, RecordDib* out, LONG rows) {
  // placeholder: bitmaps inside records are read with the bitmap records.
  return false;
}

}  // namespace platform::gdi
