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

// The largest bitmap the player builds from a surface (1 GiB), or a tighter bound a caller sets,
// as the fuzz target does; the journal's own check of its surfaces uses it too.
void LimitSurfaceBytes(size_t bytes);
size_t SurfaceByteLimit();

void ReadPaletteRecord(PlayerContext* context);
// The palette of `key`: from the list, or read from its record at that journal position (the
// position is restored); null with error 1.
const PlayerPalette* LoadPaletteAt(PlayerContext* context, DWORD key);
void PlayBitBltRecord(PlayerContext* context);
// Reads the surface (header and data) at the journal position; false with error 1. In a
// quarter-turned cell a top-down surface comes back bottom-up.
bool ReadSurface(PlayerContext* context, PlayerSurface* surface);
// The bitmap turned by `angle` (90, 180 or 270) as a bottom-up bitmap; false when it cannot be.
// Run-length bits are expanded first.
bool TurnDib(const BITMAPINFO* info, const BYTE* bits, int angle, PlayerSurface* turned);
// BI_RLE8 or BI_RLE4 bits (biSizeImage bytes) as plain bottom-up rows of `stride` bytes; pixels
// the data skips are 0xFF bytes. False when the data leaves the bitmap or ends early.
bool ExpandRle(const BYTE* bits, const BITMAPINFO* info, size_t stride, std::vector<BYTE>* rows);
// The bytes of one row of a plain bitmap of that width and depth: whole 32-bit words.
size_t DibStride(LONG width, WORD bitCount);

// Coordinates in the current quarter-turned cell (W the rotation extent): at 90 degrees (x, y)
// becomes (y, W - x), at 270 degrees (W - y, x); other cells keep them.
POINT TurnPoint(const PlayerContext* context, POINT point);
RECT TurnRect(const PlayerContext* context, const RECT& rect);
JournalRectSize TurnTargetRect(const PlayerContext* context, const JournalRectSize& rect);
// A rectangle of a source bitmap `width` x `height` (top line first) where TurnDib puts it.
JournalRectSize TurnSourceRect(const PlayerContext* context, const JournalRectSize& rect,
                               LONG width, LONG height);
bool IsMonochromeDc(HDC dc);

// The ternary raster operation code whose Boolean function is `index` (bits 16-23 = index).
DWORD RasterOperation(BYTE index);

}  // namespace player

#endif
