// Paths, clips, text and escapes.
#include "player/player-private.h"

namespace player {

// placeholder: paths, clips, text and escapes are skipped unplayed
void PlayPathRecord(PlayerContext* context) { SkipRecordBody(context, JR_PATH); }
void PlayClipRecord(PlayerContext* context) { SkipRecordBody(context, JR_CLIP); }
void PlayTextRecord(PlayerContext* context) { SkipRecordBody(context, JR_TEXT); }
void PlayEscapeRecord(PlayerContext* context) { SkipRecordBody(context, JR_ESCAPE); }
bool SelectClip(PlayerContext* context, DWORD) {
  context->error = kPlayFailed;
  return false;
}
void SetPlayerWorldTransform(PlayerContext*, const XFORM*) {}

}  // namespace player
