// Palettes, surfaces and bit-block records.
#include "player/player-private.h"

namespace player {

// placeholder: palettes and bit-block records are skipped; nothing is decoded or turned
void ReadPaletteRecord(PlayerContext* context) { SkipRecordBody(context, JR_PALETTE); }
void PlayBitBltRecord(PlayerContext* context) { SkipRecordBody(context, JR_BITBLT); }
bool ReadSurface(PlayerContext* context, PlayerSurface*) {
  context->error = kPlayFailed;
  return false;
}
bool TurnDib(const BITMAPINFO*, const BYTE*, int, PlayerSurface*) { return false; }
POINT TurnPoint(const PlayerContext*, POINT point) { return point; }
RECT TurnRect(const PlayerContext*, const RECT& rect) { return rect; }
JournalRectSize TurnTargetRect(const PlayerContext*, const JournalRectSize& rect) { return rect; }
bool IsMonochromeDc(HDC) { return false; }

}  // namespace player
