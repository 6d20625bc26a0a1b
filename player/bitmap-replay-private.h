// Bitmap replay: the palettes of a journal, its surfaces laid into device-independent bitmaps,
// the bit-block records, and the turning of bitmaps, rectangles and points for quarter-turned
// cells.
#ifndef VELMAR_PLAYER_BITMAP_REPLAY_PRIVATE_H
#define VELMAR_PLAYER_BITMAP_REPLAY_PRIVATE_H

#include <windows.h>

#include <vector>

#include "shared/journal-format.h"

namespace player {

struct PlayerContext;

// One palette record read, newest first in the context's list.
struct PlayerPalette {
  DWORD key = 0;
  bool bitFields = false;
  std::vector<DWORD> colours;
};

// A surface as a device-independent bitmap: the BITMAPINFO with its colours, and the pixel rows
// (or the run-length bytes as recorded).
struct PlayerSurface {
  std::vector<BYTE> info;
  std::vector<BYTE> bits;
  RECT bounds{};
  BITMAPINFO* Info() { return reinterpret_cast<BITMAPINFO*>(info.data()); }
  const BITMAPINFO* Info() const { return reinterpret_cast<const BITMAPINFO*>(info.data()); }
};

struct BitmapReplay {
  std::vector<PlayerPalette> palettes;  // newest first
};

void ReadPaletteRecord(PlayerContext* context);
void PlayBitBltRecord(PlayerContext* context);
// Reads the surface (header and data) at the journal position; false with error 1.
bool ReadSurface(PlayerContext* context, PlayerSurface* surface);
// The bitmap turned by `angle` (90, 180 or 270); false when it cannot be.
bool TurnDib(const BITMAPINFO* info, const BYTE* bits, int angle, PlayerSurface* turned);

// Coordinates in the current quarter-turned cell.
POINT TurnPoint(const PlayerContext* context, POINT point);
RECT TurnRect(const PlayerContext* context, const RECT& rect);
JournalRectSize TurnTargetRect(const PlayerContext* context, const JournalRectSize& rect);
bool IsMonochromeDc(HDC dc);

}  // namespace player

#endif
