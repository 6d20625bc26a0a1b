// The drawing-object cache, the realized-object lists and the object records.
#include "player/player-private.h"

namespace player {

// placeholder: the object records are skipped and no object is cached, realized or installed
void PlayBrushRecord(PlayerContext* context) { SkipRecordBody(context, JR_BRUSH); }
void PlayPenRecord(PlayerContext* context, BYTE type) { SkipRecordBody(context, type); }
void PlayFontRecord(PlayerContext* context, BYTE type) { SkipRecordBody(context, type); }
// Failure is reported both by the result and in context->error, whatever the position or kind
// asked for.
bool LoadObjectAt(PlayerContext* context, DWORD, ObjectKind) {
  context->error = kPlayFailed;
  return false;
}
BrushEntry* SelectPlayerBrush(PlayerContext* context, LONG) {
  context->error = kPlayFailed;
  return nullptr;
}
void ReleasePlayerBrush(PlayerContext*, LONG) {}
PenEntry* SelectPlayerPen(PlayerContext* context, DWORD) {
  context->error = kPlayFailed;
  return nullptr;
}
void ReleasePlayerPen(PlayerContext*, DWORD) {}
// False leaves the FLOAT unwritten and context->error unchanged, so the caller must have a limit
// of its own to fall back on.
bool GetPenMiterLimit(PlayerContext*, DWORD, FLOAT*) { return false; }
// On null, PlayEscapeRecord sends no escape and calls no release, but still seeks past an inline
// font: from base 200 with cbInlineFont 50 it goes on at 250.
FontEntry* SelectPlayerFont(PlayerContext* context, DWORD) {
  context->error = kPlayFailed;
  return nullptr;
}
void ReleasePlayerFont(PlayerContext*, DWORD) {}
// The caller owns the font handle and must delete it, as neither the context nor the entry records
// it. Null from GDI is passed on without setting context->error.
HFONT CreatePlayerFont(PlayerContext*, const LOGFONTW& logFont, FontEntry*) {
  return CreateFontIndirectW(&logFont);
}
bool LoadGlyphTable(PlayerContext*, FontEntry*) { return false; }
int VectorAngle(LONG, LONG) { return 0; }
void DeleteRealizedObjects(PlayerContext*) {}
void FreeObjectCaches(PlayerContext*) {}
void RemoveInstalledFonts(PlayerContext*) {}

}  // namespace player
