// The drawing-object cache: its tables, the lists of realized objects, the objects read again
// by their key, and the end of the document's objects.
#include <algorithm>

#include "player/player-private.h"

namespace player {

namespace {

// Any kind other than brush or pen lands in the font list, so a further cached kind would need its
// own case here.
MruList& ListOf(DrawingObjects& objects, ObjectKind kind) {
  switch (kind) {
    case kObjectBrush:
      return objects.brushes;
    case kObjectPen:
      return objects.pens;
    default:
      return objects.fonts;
  }
}

// The realized object of `key` deleted; a pattern brush goes with its entry, being read again
// from its record when next used.
void EvictObject(PlayerContext* context, ObjectKind kind, LONG key) {
  DrawingObjects& objects = context->objects;
  switch (kind) {
    case kObjectBrush:
      if (BrushEntry* brush = CacheFind<BrushEntry>(objects, DWORD(key))) {
        DeleteBrushHandle(brush);
        if (brush->kind == kPlayerBrushPattern) {
          FreePatternDib(brush);
          CacheRemove<BrushEntry>(objects, DWORD(key));
        }
      }
      break;
    case kObjectPen:
      if (PenEntry* pen = CacheFind<PenEntry>(objects, DWORD(key))) {
        if (pen->handle) DeleteObject(pen->handle);
        // The entry stays with its recorded values; the null handle makes the next selection
        // create the pen again without reading the journal.
        pen->handle = nullptr;
      }
      break;
    case kObjectFont:
      if (FontEntry* font = CacheFind<FontEntry>(objects, DWORD(key))) {
        if (font->handle) DeleteObject(font->handle);
        font->handle = nullptr;
      }
      break;
    default:
      break;
  }
}

void DeleteFontHandles(FontEntry& font) {
  if (font.handle) DeleteObject(font.handle);
  font.handle = nullptr;
}

}  // namespace

bool ReadObjectBytes(PlayerContext* context, void* buffer, DWORD count) {
  // A count of zero succeeds without touching the journal, so callers may pass the data pointer of
  // an empty vector.
  if (count && !ReadJournal(context->journalFile, buffer, count)) {
    context->error = kPlayFailed;
    return false;
  }
  return true;
}

DWORD RemainingJournalBytes(PlayerContext* context) {
  HANDLE file = context->journalFile;
  DWORD here = SetFilePointer(file, 0, nullptr, FILE_CURRENT);
  if (here == INVALID_SET_FILE_POINTER) return 0;
  DWORD end = SetFilePointer(file, 0, nullptr, FILE_END);
  // The position goes back before `end` is judged, so reading goes on from the old place even when
  // the size could not be had. At offset 300 of 1000 bytes the answer is 700.
  SetFilePointer(file, LONG(here), nullptr, FILE_BEGIN);
  return end == INVALID_SET_FILE_POINTER || end < here ? 0 : end - here;
}

bool SkipObjectBytes(PlayerContext* context, DWORD count) {
  if (count && !SeekJournal(context->journalFile, nullptr, LONG(count), FILE_CURRENT)) {
    context->error = kPlayFailed;
    return false;
  }
  return true;
}

void DeleteBrushHandle(BrushEntry* entry) {
  // The null brush is a stock object got in CreateBrushOf, so its handle is dropped without being
  // deleted.
  if (entry->handle && entry->kind != kPlayerBrushNull) DeleteObject(entry->handle);
  entry->handle = nullptr;
}

void FreePatternDib(BrushEntry* entry) {
  if (entry->packedDib) GlobalFree(entry->packedDib);
  entry->packedDib = nullptr;
  entry->headerLength = 0;
}

void PushMru(PlayerContext* context, ObjectKind kind, LONG key) {
  MruList& list = ListOf(context->objects, kind);
  // The count goes down before the shift below, which then overwrites the oldest key: with A, B, C
  // in a full list of three, pushing D leaves D, A, B. The new key is not looked for among the old
  // ones, so callers try TouchMru first, or the list would hold it twice.
  if (list.count == kMruCapacity) {
    LONG oldest = list.keys[kMruCapacity - 1];
    --list.count;
    EvictObject(context, kind, oldest);
  }
  std::move_backward(list.keys, list.keys + list.count, list.keys + list.count + 1);
  list.keys[0] = key;
  ++list.count;
}

bool TouchMru(PlayerContext* context, ObjectKind kind, LONG key) {
  MruList& list = ListOf(context->objects, kind);
  LONG* end = list.keys + list.count;
  LONG* found = std::find(list.keys, end, key);
  if (found == end) return false;
  // Only the keys in front of the found one move: touching C in A, B, C, D gives C, A, B, D.
  std::rotate(list.keys, found, found + 1);
  return true;
}

void DeleteRealizedObjects(PlayerContext* context) {
  DrawingObjects& objects = context->objects;
  for (ObjectKind kind : {kObjectBrush, kObjectFont, kObjectPen}) {
    MruList& list = ListOf(objects, kind);
    for (int at = 0; at < list.count; ++at) {
      DWORD key = DWORD(list.keys[at]);
      // EvictObject leaves the list alone, so the loop can walk it while entries go. A pattern
      // brush is already out of its table after this call, which is why the brush is looked up
      // afresh below.
      EvictObject(context, kind, list.keys[at]);
      if (kind == kObjectBrush) {
        if (BrushEntry* brush = CacheFind<BrushEntry>(objects, key)) FreePatternDib(brush);
        CacheRemove<BrushEntry>(objects, key);
      } else if (kind == kObjectPen) {
        CacheRemove<PenEntry>(objects, key);
      } else {
        CacheRemove<FontEntry>(objects, key);
      }
    }
    list = MruList{};
  }
}

void FreeObjectCaches(PlayerContext* context) {
  DrawingObjects& objects = context->objects;
  // Objects no list holds any more have no GDI object; whatever still has one is deleted too.
  CacheEnumerate<BrushEntry>(objects, [](BrushEntry& brush) {
    DeleteBrushHandle(&brush);
    FreePatternDib(&brush);
    return true;
  });
  CacheEnumerate<PenEntry>(objects, [](PenEntry& pen) {
    if (pen.handle) DeleteObject(pen.handle);
    pen.handle = nullptr;
    return true;
  });
  CacheEnumerate<FontEntry>(objects, [](FontEntry& font) {
    DeleteFontHandles(font);
    return true;
  });
  objects.brushTable.reset();
  objects.penTable.reset();
  objects.fontTable.reset();
  objects.fontFileTable.reset();
  objects.brushes = objects.fonts = objects.pens = MruList{};
  objects.glyphBuffer.clear();
  objects.glyphBuffer.shrink_to_fit();
  ForgetFontAnswers(context);
}

void ResetDrawingObjects(PlayerContext* context) {
  // Objects a previous document left realized go first, so that no GDI object is lost.
  DeleteRealizedObjects(context);
  // Entries whose keys were in no list stay in the tables; FreeObjectCaches is what empties those.
  // The cleared buffer makes GrowGlyphBuffer start again from its minimum of three.
  context->objects.glyphBuffer.clear();
}

bool GrowGlyphBuffer(PlayerContext* context, DWORD count) {
  std::vector<WORD>& buffer = context->objects.glyphBuffer;
  // The buffer grows and never shrinks here: a first count of 2 gives 3 elements, a later 10 gives
  // 10, and a 4 after that leaves 10.
  if (count > 255) {
    context->error = kPlayFailed;
    return false;
  }
  if (buffer.empty())
    buffer.resize(std::max<DWORD>(count, 3));
  else if (count > buffer.size())
    buffer.resize(count);
  return true;
}

bool LoadObjectAt(PlayerContext* context, DWORD key, ObjectKind kind) {
  HANDLE file = context->journalFile;
  // The key is the byte offset of the record, whose first byte is its type. The current place is
  // kept, since a load can be called for while another record is being played.
  LONG here = TellJournal(file, context);
  BYTE type = 0;
  if (here < 0 || !SeekJournal(file, context, LONG(key), FILE_BEGIN) ||
      !ReadJournal(file, &type, 1)) {
    if (here >= 0) SeekJournal(file, context, here, FILE_BEGIN);
    context->error = kPlayFailed;
    return false;
  }
  bool fits = false;
  switch (kind) {
    case kObjectClip:
      fits = type == JR_CLIP;
      if (fits) PlayClipRecord(context);
      break;
    case kObjectBrush:
      fits = type == JR_BRUSH;
      if (fits) PlayBrushRecord(context);
      break;
    case kObjectPen:
      fits = type == JR_PENOLD || type == JR_PEN;
      if (fits) PlayPenRecord(context, type);
      break;
    case kObjectFont:
      fits = type == JR_FONTOLD || type == JR_FONT;
      if (fits) PlayFontRecord(context, type);
      break;
    default:
      break;
  }
  // The saved place is restored whether or not the record fitted. An error set before the call
  // also makes the result false. Success does not prove that `key` is now cached, for a record
  // enters itself under the key written in it; callers look it up again.
  if (!SeekJournal(file, context, here, FILE_BEGIN) || !fits) context->error = kPlayFailed;
  return !context->error;
}

}  // namespace player
