// Path, clip, text and escape replay: recorded paths rebuilt in the cell's mapping, clip regions
// and clip paths selected per drawing record, text drawn with the recorded fonts, and escapes
// passed through to the driver.
#ifndef VELMAR_PLAYER_PATH_REPLAY_PRIVATE_H
#define VELMAR_PLAYER_PATH_REPLAY_PRIVATE_H

#include <windows.h>

namespace player {

struct PlayerContext;

void PlayPathRecord(PlayerContext* context);
void PlayClipRecord(PlayerContext* context);
void PlayTextRecord(PlayerContext* context);
// An escape record at the journal position; also each pre-document escape.
void PlayEscapeRecord(PlayerContext* context);
// Selects the clip of a drawing record (0: the cell's own region); false with error 1.
bool SelectClip(PlayerContext* context, DWORD key);
// The world transform `transform`, or none (back to the compatible mode).
void SetPlayerWorldTransform(PlayerContext* context, const XFORM* transform);

}  // namespace player

#endif
