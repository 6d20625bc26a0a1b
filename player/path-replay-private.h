// Path, clip, text and escape replay: recorded paths rebuilt in the cell's mapping, clip regions
// and clip paths selected per drawing record, text drawn with the recorded fonts, and escapes
// passed through to the driver.
#ifndef VELMAR_PLAYER_PATH_REPLAY_PRIVATE_H
#define VELMAR_PLAYER_PATH_REPLAY_PRIVATE_H

#include <windows.h>

#include <string>

#include "shared/journal-format.h"

namespace player {

struct PlayerContext;
struct FontEntry;

void PlayPathRecord(PlayerContext* context);
void PlayClipRecord(PlayerContext* context);
void PlayTextRecord(PlayerContext* context);
// An escape record at the journal position; also each pre-document escape.
void PlayEscapeRecord(PlayerContext* context);
// Selects the clip of a drawing record (0: the cell's own region); false with error 1.
bool SelectClip(PlayerContext* context, DWORD key);
// The world transform `transform`, or none (back to the compatible mode).
void SetPlayerWorldTransform(PlayerContext* context, const XFORM* transform);

// The path of `pathData` (a PathData: its u32 length, then its chunks) between BeginPath and
// EndPath, in the window scaled by 16 so that 28.4 points keep their sixteenths. With
// `shortcut`, a lone axis-parallel rectangle is painted with PatBlt instead and no path is left:
// `painted` tells which. False with error 1 when the data does not decode.
bool BuildPath(PlayerContext* context, const std::string& pathData, bool shortcut, bool* painted);
// Reads a PathData at the journal position and builds it; with `head` strokes or fills it with
// the record's pen, else leaves it for a clip path.
bool DrawPathOrClip(PlayerContext* context, const PathRecordHead* head, bool shortcut);

// The glyphs of a text record from `origin`, split into runs where the driver wants other fonts
// for some of them; false when a run failed.
bool DrawGlyphRuns(PlayerContext* context, FontEntry* font, POINT origin, UINT options, WORD* codes,
                   UINT count, const INT* advances);
// One run of glyphs at `origin` in `font` (whose handle is selected); `advanceSum` grows by the
// run's advances.
bool DrawRun(PlayerContext* context, const FontEntry* font, POINT origin, UINT options,
             const WORD* codes, UINT count, const INT* advances, LONG* advanceSum);

// Reads `count` bytes of the record being played; false with error 1.
bool ReadRecordField(PlayerContext* context, void* field, DWORD count);
// Reads `count` bytes that the journal must still hold behind the position (a count read from
// the journal never allocates more than the file has); false with error 1.
bool ReadRecordBlock(PlayerContext* context, DWORD count, std::string* block);
// The bytes of `count` items of `size` bytes, at most 0xFFFFFFFF (which no journal holds).
inline DWORD ByteCount(DWORD count, size_t size) {
  unsigned long long bytes = static_cast<unsigned long long>(count) * size;
  return bytes > 0xFFFFFFFFull ? 0xFFFFFFFFu : DWORD(bytes);
}

}  // namespace player

#endif
