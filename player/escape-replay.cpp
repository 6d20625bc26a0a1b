// Escape records: recorded escapes passed on to the driver, the open path escapes counted, and
// the font download escape played with its font, which may be defined inline behind it.
#include <cstring>

#include "player/player-private.h"

namespace player {

void PlayEscapeRecord(PlayerContext* context) {
  EscapeRecordHead head{};
  if (!ReadRecordField(context, &head, sizeof head)) return;
  // The whole 32-bit size counts: a pass-through of 65,536 bytes or more is read in full, so
  // that the next record is read where it stands.
  std::string data;
  if (!ReadRecordBlock(context, head.cbData, &data)) return;
  HDC dc = context->printerDC;
  if (head.wEscape == kEscapeDownloadFace) {
    if (data.size() < sizeof(DownloadFaceEscapeData)) {
      context->error = kPlayFailed;
      return;
    }
    DownloadFaceEscapeData face{};
    memcpy(&face, data.data(), sizeof face);
    // A font key of 0: the font record follows this escape, and its key is its position.
    bool inlineFont = face.dwFontReference == 0;
    LONG base = 0;
    if (inlineFont) {
      base = TellJournal(context->journalFile, context);
      context->inlineFontBase = DWORD(base);
    }
    if (SelectPlayerFont(context, face.dwFontReference)) {
      WORD value = WORD(face.dwOne);
      ExtEscape(dc, kEscapeDownloadFace, 0, nullptr, sizeof value, reinterpret_cast<LPSTR>(&value));
      ReleasePlayerFont(context, face.dwFontReference);
    } else {
      context->error = kPlayFailed;
    }
    if (inlineFont) {
      context->inlineFontBase = 0;
      if (!SeekJournal(context->journalFile, context, base + LONG(face.cbInlineFont), FILE_BEGIN))
        context->error = kPlayFailed;
    }
    return;
  }
  if (head.wEscape == BEGIN_PATH) ++context->pathDepth;
  if (head.wEscape == END_PATH && context->pathDepth > 0) --context->pathDepth;
  ExtEscape(dc, head.wEscape, int(data.size()), data.data(), 0, nullptr);
}

}  // namespace player
