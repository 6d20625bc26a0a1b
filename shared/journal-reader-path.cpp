// The journal reader's part for the drawing objects: PathData decoded into chunks of 28.4
// points, the path record sized by it, and the check that every drawing record's references name
// an earlier record of the right type and every object record stands at its own offset.
#include <cstring>
#include <map>

#include "shared/journal-reader.h"

namespace journal_reader {

namespace {

// Little-endian reads within a bound.
class Cursor {
 public:
  Cursor(const std::string& bytes, size_t at, size_t end) : bytes_(bytes), at_(at), end_(end) {}
  size_t at() const { return at_; }
  // Testing at_ <= end_ first keeps end_ - at_ from wrapping, and comparing the count with what is
  // left avoids an at_ + count that could overflow.
  bool Has(size_t count) const { return at_ <= end_ && count <= end_ - at_; }
  template <class T>
  bool Take(T* value) {
    // A failed Take changes neither the value nor the position, so a failure message that prints
    // at() gives the offset where the missing value would have begun.
    if (!Has(sizeof *value)) return false;
    memcpy(value, bytes_.data() + at_, sizeof *value);
    at_ += sizeof *value;
    return true;
  }

 private:
  const std::string& bytes_;
  size_t at_;
  size_t end_;
};

template <class T>
T At(const std::string& bytes, size_t at) {
  T value{};
  // A value that does not lie wholly within the bytes reads as 0, which ReferenceCheck::Names then
  // takes for no reference.
  if (at <= bytes.size() && sizeof value <= bytes.size() - at)
    memcpy(&value, bytes.data() + at, sizeof value);
  return value;
}

// The signed value of a nibble.
LONG Nibble(BYTE value) { return (value & 0x08) ? LONG(value & 0x0F) - 16 : LONG(value & 0x0F); }

// Reads one point's difference in the form named by the group's size code: a single byte with dx
// in its low nibble and dy in its high one, or a pair of signed bytes, words or longs. The nibble
// byte 0xF3 gives dx = 3 and dy = -1. When the value is cut short it returns false and leaves dx
// and dy unset.
bool ReadDelta(Cursor* cursor, BYTE size, LONG* dx, LONG* dy) {
  switch (size) {
    case kPathDeltaNibbles: {
      BYTE both;
      if (!cursor->Take(&both)) return false;
      *dx = Nibble(both & 0x0F);
      *dy = Nibble(BYTE(both >> 4));
      return true;
    }
    case kPathDeltaBytes: {
      signed char values[2];
      if (!cursor->Take(&values)) return false;
      *dx = values[0];
      *dy = values[1];
      return true;
    }
    case kPathDeltaWords: {
      SHORT values[2];
      if (!cursor->Take(&values)) return false;
      *dx = values[0];
      *dy = values[1];
      return true;
    }
    default: {
      LONG values[2];
      if (!cursor->Take(&values)) return false;
      *dx = values[0];
      *dy = values[1];
      return true;
    }
  }
}

// The points of one chunk: `count` deltas in groups.
ReadResult ReadPoints(Cursor* cursor, ULONGLONG count, POINTFIX* previous,
                      std::vector<POINTFIX>* points) {
  ULONGLONG read = 0;
  while (read < count) {
    BYTE group;
    if (!cursor->Take(&group))
      return ReadFailure() << "a point group's byte is missing at " << cursor->at();
    bool fixed = group & kPathGroupFixed;
    BYTE size = BYTE((group & kPathGroupClassMask) >> kPathGroupClassShift);
    // The group byte stores its count less one, so a group has at least one point and the loop
    // advances on each pass.
    ULONG inGroup = ULONG(group >> kPathGroupCountShift) + 1;
    // `read` never passes `count`, so the subtraction cannot wrap; a group must end within the
    // chunk it began in.
    if (inGroup > count - read)
      return ReadFailure() << "a group of " << inGroup << " points at " << cursor->at()
                           << " runs past its chunk's " << count;
    for (ULONG i = 0; i < inGroup; ++i) {
      LONG dx, dy;
      if (!ReadDelta(cursor, size, &dx, &dy))
        return ReadFailure() << "a point of a group is cut short at " << cursor->at();
      // Whole device units are 16 in 28.4; sums are taken modulo 2^32.
      ULONG scale = fixed ? 1 : ULONG(kPathFixedOne);
      // `previous` belongs to the caller, so the sum runs on through the groups and into the next
      // chunk. Unsigned arithmetic gives a defined wrap: dx = -1 in whole units becomes 0xFFFFFFFF
      // * 16 = 0xFFFFFFF0, and adding that takes 16 away.
      previous->x = LONG(ULONG(previous->x) + ULONG(dx) * scale);
      previous->y = LONG(ULONG(previous->y) + ULONG(dy) * scale);
      points->push_back(*previous);
    }
    read += inGroup;
  }
  return ReadSuccess();
}

bool IsObjectRecord(BYTE type) {
  return type == JR_FONT || type == JR_FONTFILE || type == JR_BRUSH || type == JR_PEN ||
         type == JR_PALETTE || type == JR_CLIP || type == JR_PENOLD;
}

// The own offset of an object record, which stands first in its body (a clip's after its kind).
ULONG OwnOffset(const std::string& bytes, const JournalRecord& record) {
  // A record's offset is that of its type byte, so its body begins one byte later.
  size_t body = record.offset + 1;
  return record.type == JR_CLIP ? At<DWORD>(bytes, body + 1) : At<DWORD>(bytes, body);
}

// Checks the references of one record against the records before it.
class ReferenceCheck {
 public:
  // The map is held by reference, not copied: CheckDrawingReferences adds each record to it after
  // that record has passed, and the next Check sees the addition. The map and the bytes must
  // outlive this object.
  ReferenceCheck(const std::string& bytes, const std::map<ULONG, BYTE>& earlier)
      : bytes_(bytes), earlier_(earlier) {}

  // `reference` is 0 or an earlier record of one of `types`.
  ReadResult Names(const JournalRecord& record, const char* what, ULONG reference,
                   std::initializer_list<BYTE> types) const {
    if (reference == 0) return ReadSuccess();
    // The keys are the exact offsets of records, so a reference into the middle of a record fails
    // just like one to a later record.
    auto found = earlier_.find(reference);
    if (found == earlier_.end() || reference >= record.offset)
      return ReadFailure() << "the " << what << " reference " << reference << " of record "
                           << int(record.type) << " at " << record.offset
                           << " names no earlier record";
    for (BYTE type : types)
      if (found->second == type) return ReadSuccess();
    return ReadFailure() << "the " << what << " reference " << reference << " of record "
                         << int(record.type) << " at " << record.offset
                         << " names a record of type " << int(found->second);
  }
  // A brush reference may be a solid colour instead.
  ReadResult NamesBrush(const JournalRecord& record, ULONG reference) const {
    // The bit decides how the rest is read: with it set the value is a colour of 24 bits and no
    // record is looked up, without it the value is an offset, where 0 means no brush.
    if (reference & kJournalSolidBrushBit) {
      if (reference & 0x7F000000)
        return ReadFailure() << "the solid colour " << reference << " of record at "
                             << record.offset << " has bits above 24";
      return ReadSuccess();
    }
    return Names(record, "brush", reference, {JR_BRUSH});
  }

  // Reads each reference from its place in the body and returns the first failure. Record types
  // without a case here pass unchecked, so a new type that holds references needs its own case.
  ReadResult Check(const JournalRecord& record) const {
    size_t body = record.offset + 1;
    switch (record.type) {
      case JR_FONT:
        return Names(record, "font file", At<DWORD>(bytes_, body + 4), {JR_FONTFILE});
      case JR_PEN:
        return NamesBrush(record, At<DWORD>(bytes_, body + 4));
      case JR_TEXT: {
        ReadResult font = Names(record, "font", At<DWORD>(bytes_, body), {JR_FONT, JR_FONTOLD});
        if (!font) return font;
        return Names(record, "clip", At<DWORD>(bytes_, body + 16), {JR_CLIP});
      }
      case JR_PATH: {
        auto head = At<PathRecordHead>(bytes_, body);
        ReadResult pen = Names(record, "pen", head.dwPen, {JR_PEN, JR_PENOLD});
        if (!pen) return pen;
        ReadResult brush = NamesBrush(record, head.dwBrush);
        if (!brush) return brush;
        // The individual references have been checked by now; this rule concerns the mix, which
        // allows neither a pen nor a brush, not even a solid colour.
        if (head.wMix == kPathMixNoObjects && (head.dwPen || head.dwBrush))
          return ReadFailure() << "a path at " << record.offset
                               << " with mix 0x0B0B names a pen or brush";
        return Names(record, "clip", head.dwClip, {JR_CLIP});
      }
      case JR_BITBLT: {
        auto head = At<BitBltRecordHead>(bytes_, body);
        ReadResult brush = NamesBrush(record, head.dwBrush);
        if (!brush) return brush;
        return Names(record, "clip", head.dwClip, {JR_CLIP});
      }
      case JR_ESCAPE: {
        auto head = At<EscapeRecordHead>(bytes_, body);
        // Only an escape with both this code and this data size is read as a
        // DownloadFaceEscapeData; the data of other escapes is not looked at.
        if (head.wEscape != kEscapeDownloadFace || head.cbData != sizeof(DownloadFaceEscapeData))
          return ReadSuccess();
        auto face = At<DownloadFaceEscapeData>(bytes_, body + sizeof head);
        if (face.cbInlineFont != 0)
          return ReadFailure() << "a DOWNLOADFACE record at " << record.offset
                               << " announces an inline font";
        return Names(record, "font", face.dwFontReference, {JR_FONT});
      }
      default:
        return ReadSuccess();
    }
  }

 private:
  const std::string& bytes_;
  const std::map<ULONG, BYTE>& earlier_;
};

}  // namespace

// Decodes a 32-bit length and the chunks that fill exactly that many bytes behind it. On success
// `end` is the offset after the last chunk; on failure `end` is not set and `chunks` keeps those
// decoded before the fault.
ReadResult ParsePathData(const std::string& bytes, size_t at, std::vector<PathChunk>* chunks,
                         size_t* end) {
  chunks->clear();
  DWORD length = At<DWORD>(bytes, at);
  // The first test comes before the subtraction, which would wrap if the length itself did not
  // fit.
  if (at + 4 > bytes.size() || length > bytes.size() - at - 4)
    return ReadFailure() << "the path data at " << at << " runs past the end";
  Cursor cursor(bytes, at + 4, at + 4 + length);
  POINTFIX previous = {0, 0};
  // A new chunk starts as long as one byte is left, so a stray byte at the end is read as a chunk
  // rather than ignored.
  while (cursor.Has(1)) {
    PathChunk chunk;
    BYTE chunkByte;
    cursor.Take(&chunkByte);
    BYTE width = BYTE((chunkByte & kPathChunkWidthMask) >> kPathChunkWidthShift);
    if (chunkByte & kPathChunkHasFlags) {
      BYTE flags;
      if (!cursor.Take(&flags)) return ReadFailure() << "a chunk's flags are missing";
      if (flags == 0) return ReadFailure() << "a chunk stores flags 0 at " << cursor.at();
      chunk.flags = flags;
    }
    // The upper bits of the chunk byte hold the count only in the inline form; with a separate
    // count they must be 0.
    if (width != kPathCountInline && (chunkByte >> kPathChunkCountShift) != 0)
      return ReadFailure() << "a chunk with width code " << int(width) << " has count bits at "
                           << cursor.at();
    ULONG stored = 0;
    if (width == kPathCountInline) {
      stored = chunkByte >> kPathChunkCountShift;
    } else if (width == kPathCountByte) {
      BYTE value;
      if (!cursor.Take(&value)) return ReadFailure() << "a chunk's count is cut short";
      stored = value;
    } else if (width == kPathCountWord) {
      WORD value;
      if (!cursor.Take(&value)) return ReadFailure() << "a chunk's count is cut short";
      stored = value;
    } else if (!cursor.Take(&stored)) {
      return ReadFailure() << "a chunk's count is cut short";
    }
    chunk.segments = stored + 1;  // modulo 2^32: a lone point stores 0xFFFFFFFF
    bool begins = chunk.flags & PD_BEGINSUBPATH;
    // Each segment is one point for lines and three for Beziers, and a chunk that begins a subpath
    // has its start point besides. A stored count of 1 gives 2 segments: with both flags that is 2
    // * 3 + 1 = 7 points. The 64-bit product cannot overflow.
    ULONGLONG points = ULONGLONG(chunk.segments) * ((chunk.flags & PD_BEZIERS) ? 3 : 1) +
                       (begins ? 1 : 0);
    // Even the smallest delta takes one byte per point, so a chunk with more points than the data
    // has bytes cannot be valid and is refused before any point is stored.
    if (points > length)
      return ReadFailure() << "a chunk of " << points << " points in " << length << " bytes";
    // The first delta of a subpath thus counts from the origin and is its start point. A chunk
    // that continues a subpath goes on from the last point of the chunk before.
    if (begins) previous = {0, 0};
    ReadResult read = ReadPoints(&cursor, points, &previous, &chunk.points);
    if (!read) return read;
    chunks->push_back(chunk);
  }
  *end = at + 4 + length;
  return ReadSuccess();
}

// Sizes the record at `at` from its length field alone: type byte, head, the 4-byte length and the
// data. The chunks are not decoded here. A size of 0 means failure, with the reason in `why`.
ULONG PathRecordSize(const std::string& bytes, size_t at, std::string* why) {
  size_t data = at + 1 + sizeof(PathRecordHead);
  if (data + 4 > bytes.size()) {
    *why = "path record at " + std::to_string(at) + " is cut short";
    return 0;
  }
  DWORD length = At<DWORD>(bytes, data);
  // The test above ensured that the length field fits, so this subtraction cannot wrap.
  if (length > bytes.size() - data - 4) {
    *why = "path record at " + std::to_string(at) + " runs past the end";
    return 0;
  }
  return ULONG(1 + sizeof(PathRecordHead) + 4 + length);
}

// Checks the records in the order given and stops at the first failure. Path data of paths and of
// path clips is decoded only to prove that it is well formed; the chunks are dropped.
ReadResult CheckDrawingReferences(const std::string& bytes,
                                  const std::vector<JournalRecord>& records) {
  std::map<ULONG, BYTE> earlier;
  ReferenceCheck check(bytes, earlier);
  for (const JournalRecord& record : records) {
    if (IsObjectRecord(record.type) && OwnOffset(bytes, record) != record.offset)
      return ReadFailure() << "record " << int(record.type) << " at " << record.offset
                           << " gives its own offset as " << OwnOffset(bytes, record);
    ReadResult references = check.Check(record);
    if (!references) return references;
    size_t end = 0;
    std::vector<PathChunk> chunks;
    if (record.type == JR_PATH) {
      ReadResult path =
          ParsePathData(bytes, record.offset + 1 + sizeof(PathRecordHead), &chunks, &end);
      if (!path) return path;
    } else if (record.type == JR_CLIP && At<BYTE>(bytes, record.offset + 1) == kClipKindPath) {
      ReadResult path =
          ParsePathData(bytes, record.offset + 1 + sizeof(ClipRecordHead), &chunks, &end);
      if (!path) return path;
    }
    // Entered only after its own check, so a record cannot name itself.
    earlier[record.offset] = record.type;
  }
  return ReadSuccess();
}

}  // namespace journal_reader
