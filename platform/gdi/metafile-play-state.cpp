// Playback of a metafile's state records: mapping modes, window and viewport, world
// transforms, objects, colours and modes, saved states and clipping; and the DC's state set up
// for a playback and put back after it.
#include <windows.h>

#include "gdi/metafile-private.h"

namespace platform::gdi {

bool StartPlaybackState(MetafilePlayback& playback) {
  // placeholder: the meta region, the records' default state and the start's world transform
  // come with the state work; the DC is only saved here.
  playback.startSaveLevel = SaveDC(playback.dc);
  if (!playback.startSaveLevel) return false;
  SetGraphicsMode(playback.dc, GM_ADVANCED);
  ApplyPlaybackTransform(playback);
  return true;
}

void EndPlaybackState(MetafilePlayback& playback) {
  if (playback.startSaveLevel) RestoreDC(playback.dc, playback.startSaveLevel);
}

void ApplyPlaybackTransform(MetafilePlayback& playback) {
  Transform world =
      LogicalToDevice(playback.recorded).Then(playback.referenceToStart).Then(playback.startWorld);
  XFORM xform = world.ToXform();
  SetWorldTransform(playback.dc, &xform);
}

std::span<const RecordPlayer> StateRecordPlayers() {
  // placeholder: the state records' players.
  return {};
}

}  // namespace platform::gdi
