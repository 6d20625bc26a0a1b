// The record dispatcher: one record of the journal read and handed to the handler of its type.
#include <algorithm>

#include "player/player-private.h"

namespace player {

namespace {

// DispatchRecord plays one record per call: it opens the plan's next cell if none is open, reads
// the type byte, and lets HandlingOf choose who consumes the body. Each handler has to leave the
// file at the next type byte, since nothing here realigns it. Failures travel in context->error,
// which is also the return value that ends the worker's loop.
enum class Handling {
  kNothing,       // consumes nothing (2, 3, 39, 42 and the types without a meaning)
  kDocHeader,     // 1
  kEndPage,       // 5
  kSkipWord,      // 12-14: four bytes
  kFontFile,      // 31
  kSkipByReader,  // 0
  kDrawing,       // the drawing and object records
  kRefused,       // 4 among the pages: never in a journal the reader accepted
};

Handling HandlingOf(BYTE type) {
  switch (type) {
    case JR_DOCHEADER:
      return Handling::kDocHeader;
    case JR_ENDPAGE:
      return Handling::kEndPage;
    case JR_SKIP4:
    case JR_SKIP4 + 1:
    case kJournalSkip4Last:
      return Handling::kSkipWord;
    case JR_FONTFILE:
      return Handling::kFontFile;
    case JR_SKIP:
      return Handling::kSkipByReader;
    case JR_FONTOLD:
    case JR_FONT:
    case JR_BRUSH:
    case JR_PENOLD:
    case JR_PEN:
    case JR_TEXT:
    case JR_BITBLT:
    case JR_PALETTE:
    case JR_PATH:
    case JR_ESCAPE:
    case JR_CLIP:
      return Handling::kDrawing;
    case JR_FINISHING:
      return Handling::kRefused;
    default:
      return Handling::kNothing;
  }
}

bool SkipBytes(PlayerContext* context, DWORD count) {
  if (count && !SeekJournal(context->journalFile, nullptr, LONG(count), FILE_CURRENT)) {
    context->error = kPlayFailed;
    return false;
  }
  return true;
}

// The second DWORD counts the bytes behind the two-DWORD head: with head[1] = 1000 the file moves
// 1,008 bytes past the type byte.
bool SkipFontFileRecord(PlayerContext* context) {
  DWORD head[2];
  if (!ReadJournal(context->journalFile, head, sizeof head)) {
    context->error = kPlayFailed;
    return false;
  }
  return SkipBytes(context, head[1]);
}

}  // namespace

bool SkipRecordBody(PlayerContext* context, BYTE type) {
  const journal_reader::JournalPage* page = context->cellPage;
  // The type byte is already read, so the record began one byte back.
  LONG at = TellJournal(context->journalFile, context) - 1;
  if (!page || at < 0) {
    context->error = kPlayFailed;
    return false;
  }
  // The binary search relies on records sorted by offset. It finds the first one not before this
  // position, so the exact offset and type still have to be compared.
  auto record = std::lower_bound(page->records.begin(), page->records.end(), ULONG(at),
                                 [](const journal_reader::JournalRecord& r, ULONG offset) {
                                   return r.offset < offset;
                                 });
  if (record == page->records.end() || record->offset != ULONG(at) || record->type != type) {
    context->error = kPlayFailed;
    return false;
  }
  // The indexed size includes the type byte: a record of 21 bytes leaves 20 to skip.
  return SkipBytes(context, record->size - 1);
}

namespace {

void PlayDrawingRecord(PlayerContext* context, BYTE type) {
  switch (type) {
    case JR_FONTOLD:
    case JR_FONT:
      PlayFontRecord(context, type);
      break;
    case JR_BRUSH:
      PlayBrushRecord(context);
      break;
    case JR_PENOLD:
    case JR_PEN:
      PlayPenRecord(context, type);
      break;
    case JR_TEXT:
      PlayTextRecord(context);
      break;
    case JR_BITBLT:
      PlayBitBltRecord(context);
      break;
    case JR_PALETTE:
      ReadPaletteRecord(context);
      break;
    case JR_PATH:
      PlayPathRecord(context);
      break;
    case JR_ESCAPE:
      PlayEscapeRecord(context);
      break;
    case JR_CLIP:
      PlayClipRecord(context);
      break;
    default:
      // Reached only if HandlingOf calls a type drawing that has no case here, so the two switches
      // must be extended together.
      context->error = kPlayFailed;
      break;
  }
}

}  // namespace

int DispatchRecord(PlayerContext* context) {
  // Before the document header there is no DC and so no cell to open. Afterwards this must precede
  // the read, because opening a cell moves the file to that cell's first record.
  if (context->printerDC && !context->cellOpen) {
    if (!AdvanceToNextCell(context)) {
      // Covers both the end of the plan, where error is 0, and a failure; done stops the worker
      // either way.
      context->done = 1;
      return context->error;
    }
  }
  BYTE type = 0;
  if (!ReadJournal(context->journalFile, &type, 1)) {
    context->error = kPlayFailed;
    return 1;
  }
  // Until the document header is played nothing else may come: a journal begins with it.
  if (!context->printerDC && type != JR_DOCHEADER) {
    context->error = kPlayFailed;
    return context->error;
  }
  switch (HandlingOf(type)) {
    case Handling::kNothing:
      break;
    case Handling::kDocHeader:
      // An existing DC means the header was played before, and a second one fails the play.
      if (context->printerDC)
        context->error = kPlayFailed;
      else
        PlayDocHeader(context);
      break;
    case Handling::kEndPage:
      PlayEndOfPage(context);
      break;
    case Handling::kSkipWord:
      SkipBytes(context, 4);
      break;
    case Handling::kFontFile:
      SkipFontFileRecord(context);
      break;
    case Handling::kSkipByReader:
      SkipRecordBody(context, type);
      break;
    case Handling::kDrawing:
      PlayDrawingRecord(context, type);
      break;
    case Handling::kRefused:
      context->error = kPlayFailed;
      break;
  }
  return context->error;
}

}  // namespace player
