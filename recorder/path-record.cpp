// Path records: stroke, fill and stroke-and-fill become one JR_PATH record each, after the pen,
// brush and clip records they refer to; the path itself follows as PathData, the engine's chunks
// of points coded as differences in groups of the narrowest size that holds them.
#include <cstring>

#include "recorder/recorder-private.h"

namespace {

constexpr LONG kErrorOutOfMemory = 14;
constexpr ULONG kPathGrowthBytes = 8192;
constexpr ULONG kPathDataFlags = PD_BEGINSUBPATH | PD_ENDSUBPATH | PD_RESETSTYLE | PD_CLOSEFIGURE |
                                 PD_BEZIERS;

// The largest magnitude each size class of a point group holds: a nibble each, i8, i16, i32.
constexpr int kClassCount = 4;

// The PathData being built: in the state's scratch area first, then in the module heap, grown in
// 8 KB steps.
class PathBuffer {
 public:
  explicit PathBuffer(JobFinishingState* state) : data_(state->scratch), capacity_(kScratchBytes) {}
  ~PathBuffer() {
    if (owned_) pdlFree(data_);
  }
  PathBuffer(const PathBuffer&) = delete;
  PathBuffer& operator=(const PathBuffer&) = delete;

  bool failed() const { return failed_; }
  ULONG length() const { return length_; }
  const BYTE* data() const { return data_; }
  BYTE* at(ULONG position) { return data_ + position; }

  // Room for `count` more bytes at the end; the position of the first, or false.
  bool Reserve(ULONG count, ULONG* position) {
    if (failed_) return false;
    ULONG needed = length_ + count;
    if (needed < count) return Fail();
    if (needed > capacity_) {
      ULONG capacity = (needed / kPathGrowthBytes + 1) * kPathGrowthBytes;
      if (capacity < needed) return Fail();
      auto* grown = static_cast<BYTE*>(pdlAlloc(capacity));
      if (!grown) return Fail();
      memcpy(grown, data_, length_);
      if (owned_) pdlFree(data_);
      data_ = grown;
      capacity_ = capacity;
      owned_ = true;
    }
    *position = length_;
    length_ = needed;
    return true;
  }
  void Append(const void* bytes, ULONG count) {
    ULONG position;
    if (Reserve(count, &position)) memcpy(data_ + position, bytes, count);
  }
  void AppendByte(BYTE value) { Append(&value, 1); }

 private:
  bool Fail() {
    failed_ = true;
    return false;
  }
  BYTE* data_;
  ULONG capacity_;
  ULONG length_ = 0;
  bool owned_ = false;
  bool failed_ = false;
};

LONGLONG Magnitude(LONGLONG dx, LONGLONG dy) {
  LONGLONG x = dx < 0 ? -dx : dx;
  LONGLONG y = dy < 0 ? -dy : dy;
  return x > y ? x : y;
}

int SmallestClass(LONGLONG magnitude) {
  int size = 0;
  while (size < kClassCount - 1 && magnitude > kPathDeltaClassLimit[size]) ++size;
  return size;
}

// The points of one chunk as groups: each group holds up to 32 points of one size class, in
// whole device units (every delta a multiple of 16) or in 28.4 as they are.
class GroupWriter {
 public:
  explicit GroupWriter(PathBuffer* buffer) : buffer_(buffer) {}

  void Add(LONGLONG dx, LONGLONG dy) {
    bool precise = (dx % kPathFixedOne) != 0 || (dy % kPathFixedOne) != 0;
    // A precise group stores every delta in 28.4, so an integral point joins it by the size of
    // its 28.4 delta; an integral group stores deltas in whole units.
    bool groupPrecise = open_ && precise_;
    LONGLONG magnitude = Magnitude(dx, dy);
    bool fits = open_ && count_ < kPathGroupMaxPoints && (precise_ || !precise);
    if (fits) {
      LONGLONG judged = groupPrecise ? magnitude : magnitude / kPathFixedOne;
      fits = judged <= kPathDeltaClassLimit[size_] &&
             (size_ == 0 || judged > kPathDeltaClassLimit[size_ - 1]);
    }
    if (!fits) {
      Close();
      if (!buffer_->Reserve(1, &groupByte_)) return;
      open_ = true;
      precise_ = precise;
      count_ = 0;
      size_ = SmallestClass(precise ? magnitude : magnitude / kPathFixedOne);
    }
    LONGLONG x = precise_ ? dx : dx / kPathFixedOne;
    LONGLONG y = precise_ ? dy : dy / kPathFixedOne;
    switch (size_) {
      case 0:
        buffer_->AppendByte(BYTE((x & 0x0F) | ((y & 0x0F) << 4)));
        break;
      case 1: {
        signed char values[2] = {static_cast<signed char>(x), static_cast<signed char>(y)};
        buffer_->Append(values, sizeof values);
        break;
      }
      case 2: {
        SHORT values[2] = {SHORT(x), SHORT(y)};
        buffer_->Append(values, sizeof values);
        break;
      }
      default: {
        // Differences of two 28.4 values may exceed 32 bits; they are kept modulo 2^32, which
        // gives the point back as the sum modulo 2^32.
        ULONG values[2] = {ULONG(ULONGLONG(x)), ULONG(ULONGLONG(y))};
        buffer_->Append(values, sizeof values);
        break;
      }
    }
    ++count_;
  }

  // Writes the open group's byte into the place reserved for it.
  void Close() {
    if (!open_ || buffer_->failed()) {
      open_ = false;
      return;
    }
    *buffer_->at(groupByte_) = BYTE((precise_ ? kPathGroupFixed : 0) |
                                    (size_ << kPathGroupClassShift) |
                                    ((count_ - 1) << kPathGroupCountShift));
    open_ = false;
  }

 private:
  PathBuffer* buffer_;
  bool open_ = false;
  bool precise_ = false;
  int size_ = 0;
  ULONG count_ = 0;
  ULONG groupByte_ = 0;
};

// One chunk of the path: its chunk byte, flags, segment count and points.
void AddChunk(PathBuffer* buffer, const PATHDATA& chunk, POINTFIX* previous) {
  FLONG flags = chunk.flags & kPathDataFlags;
  bool begins = flags & PD_BEGINSUBPATH;
  // A figure's start without a point has nothing to carry.
  if (begins && chunk.count == 0) return;
  ULONG segments = begins ? chunk.count - 1 : chunk.count;
  bool beziers = flags & PD_BEZIERS;
  if (beziers) segments /= 3;
  ULONG points = (beziers ? segments * 3 : segments) + (begins ? 1 : 0);
  // The stored value is the segment count - 1, modulo 2^32: a lone starting point stores
  // 0xFFFFFFFF.
  ULONG stored = segments - 1;
  BYTE width = stored < kPathChunkInlineCountMax ? kPathCountInline
               : stored <= 0xFF                  ? kPathCountByte
               : stored <= 0xFFFF                ? kPathCountWord
                                                 : kPathCountDword;
  BYTE chunkByte = BYTE((flags ? kPathChunkHasFlags : 0) | (width << kPathChunkWidthShift));
  if (width == kPathCountInline) chunkByte |= BYTE(stored << kPathChunkCountShift);
  buffer->AppendByte(chunkByte);
  if (flags) buffer->AppendByte(BYTE(flags));
  if (width == kPathCountByte) {
    buffer->AppendByte(BYTE(stored));
  } else if (width == kPathCountWord) {
    WORD value = WORD(stored);
    buffer->Append(&value, sizeof value);
  } else if (width == kPathCountDword) {
    buffer->Append(&stored, sizeof stored);
  }
  if (begins) *previous = {0, 0};
  GroupWriter groups(buffer);
  for (ULONG i = 0; i < points && i < chunk.count; ++i) {
    const POINTFIX& point = chunk.pptfx[i];
    groups.Add(LONGLONG(point.x) - previous->x, LONGLONG(point.y) - previous->y);
    *previous = point;
  }
  groups.Close();
}

}  // namespace

BOOL jfWritePathPoints(CorePdev* device, PATHOBJ* path, PathRecordWriter writeHead, void* context) {
  JobFinishingState* state = jfStateOf(device);
  if (!state || state->stickyError) return FALSE;
  PathBuffer buffer(state);
  if (path) {
    POINTFIX previous = {0, 0};
    PATHOBJ_vEnumStart(path);
    BOOL more;
    do {
      PATHDATA chunk = {};
      more = PATHOBJ_bEnum(path, &chunk);
      if (chunk.count || chunk.flags) AddChunk(&buffer, chunk, &previous);
    } while (more && !buffer.failed());
  }
  if (buffer.failed()) {
    EngSetLastError(kErrorOutOfMemory);
    return FALSE;
  }
  // The record's head goes out only with its data complete.
  if (writeHead && writeHead(device, context)) return FALSE;
  ULONG length = buffer.length();
  jfWriteBytes(device, &length, sizeof length);
  jfWriteBytes(device, buffer.data(), length);
  return state->stickyError == 0;
}

namespace {

LONG WritePathHead(CorePdev* device, void* context) {
  if (LONG error = jfWriteRecordType(device, JR_PATH)) return error;
  return jfWriteBytes(device, context, sizeof(PathRecordHead));
}

}  // namespace

BOOL jfWritePath(CorePdev* device, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* transform,
                 BRUSHOBJ* stroke, LINEATTRS* lineAttributes, BRUSHOBJ* fill, MIX mix,
                 FLONG options) {
  if (!jfBeginDrawing(device)) return FALSE;
  PathRecordHead head = {};
  head.bParts = BYTE((stroke ? kPathStroke : 0) | (fill ? kPathFill : 0));
  head.wMix = WORD(mix);
  ULONG pen = 0, brush = 0, clipReference = 0;
  if (head.wMix != kPathMixNoObjects) {
    if (stroke && !jfWritePen(device, stroke, lineAttributes, transform, &pen)) return FALSE;
    if (fill && !jfWriteBrush(device, fill, &brush)) return FALSE;
  }
  head.dwPen = pen;
  head.dwBrush = brush;
  head.wFillMode = (options & FP_WINDINGMODE)     ? kPathFillWinding
                   : (options & FP_ALTERNATEMODE) ? kPathFillAlternate
                                                  : kPathFillNone;
  if (!jfGetClipRef(device, clip, &clipReference)) return FALSE;
  head.dwClip = clipReference;
  return jfWritePathPoints(device, path, WritePathHead, &head);
}

BOOL jfStrokePath(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* transform,
                  BRUSHOBJ* brush, POINTL*, LINEATTRS* lineAttributes, MIX mix) {
  return jfWritePath(jfDeviceOf(surface), path, clip, transform, brush, lineAttributes, nullptr,
                     mix, 0);
}

BOOL jfFillPath(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL*, MIX mix,
                FLONG options) {
  return jfWritePath(jfDeviceOf(surface), path, clip, nullptr, nullptr, nullptr, brush, mix,
                     options);
}

BOOL jfStrokeAndFillPath(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* transform,
                         BRUSHOBJ* stroke, LINEATTRS* lineAttributes, BRUSHOBJ* fill, POINTL*,
                         MIX fillMix, FLONG options) {
  return jfWritePath(jfDeviceOf(surface), path, clip, transform, stroke, lineAttributes, fill,
                     fillMix, options);
}
