// Clip records: the clip a drawing call passes, written once per document and found again by its
// unique id, complexity and bounds. A missing or trivial clip, or one rectangle over the whole
// device surface, needs no record; a rectangle is written as one; a complex region as its
// rectangles when the engine gives them and the region is of rectangles, else as its path.
#include <cstring>

#include "recorder/recorder-private.h"

namespace {

constexpr LONG kErrorOutOfMemory = 14;
constexpr ULONG kRectangleStep = 16;

// One batch of enumerated rectangles.
struct RectangleBatch {
  ULONG count;
  RECTL rectangles[kRectangleStep];
};

// The complex clip's rectangles, enumerated right-down and collected in steps of 16.
class RectangleList {
 public:
  ~RectangleList() { pdlFree(rectangles_); }
  bool Collect(CLIPOBJ* clip) {
    CLIPOBJ_cEnumStart(clip, FALSE, CT_RECTANGLES, CD_RIGHTDOWN, 0);
    BOOL more;
    do {
      RectangleBatch batch = {};
      more = CLIPOBJ_bEnum(clip, sizeof batch, reinterpret_cast<ULONG*>(&batch));
      if (batch.count > kRectangleStep) batch.count = kRectangleStep;
      if (batch.count && !Add(batch.rectangles, batch.count)) return false;
    } while (more);
    return true;
  }
  ULONG count() const { return count_; }
  const RECTL* rectangles() const { return rectangles_; }
  RECTL Bounds() const {
    RECTL bounds = {0, 0, 0, 0};
    for (ULONG i = 0; i < count_; ++i) {
      const RECTL& r = rectangles_[i];
      if (i == 0) {
        bounds = r;
        continue;
      }
      if (r.left < bounds.left) bounds.left = r.left;
      if (r.top < bounds.top) bounds.top = r.top;
      if (r.right > bounds.right) bounds.right = r.right;
      if (r.bottom > bounds.bottom) bounds.bottom = r.bottom;
    }
    return bounds;
  }

 private:
  bool Add(const RECTL* batch, ULONG count) {
    if (count_ + count > capacity_) {
      ULONG capacity = capacity_ + kRectangleStep;
      if (capacity < capacity_ || capacity > 0x7FFFFFF) return false;
      auto* grown = static_cast<RECTL*>(pdlAlloc(capacity * ULONG(sizeof(RECTL))));
      if (!grown) return false;
      if (count_) memcpy(grown, rectangles_, count_ * sizeof(RECTL));
      pdlFree(rectangles_);
      rectangles_ = grown;
      capacity_ = capacity;
    }
    memcpy(rectangles_ + count_, batch, count * sizeof(RECTL));
    count_ += count;
    return true;
  }
  RECTL* rectangles_ = nullptr;
  ULONG count_ = 0;
  ULONG capacity_ = 0;
};

bool CoversDevice(CorePdev* device, const RECTL& bounds) {
  return bounds.left == 0 && bounds.top == 0 &&
         bounds.right == device->pageGeometry.printableWidth &&
         bounds.bottom == device->pageGeometry.printableHeight;
}

// The type byte and the head, with the record's own offset.
LONG WriteClipHead(CorePdev* device, void* context) {
  auto* head = static_cast<ClipRecordHead*>(context);
  if (LONG error = jfWriteRecordType(device, JR_CLIP)) return error;
  head->dwOwnOffset = jfStateOf(device)->runningByteCount - 1;
  return jfWriteBytes(device, head, sizeof *head);
}

}  // namespace

BOOL jfGetClipRef(CorePdev* device, CLIPOBJ* clip, ULONG* reference) {
  JobFinishingState* state = jfStateOf(device);
  *reference = 0;
  if (!state || state->stickyError) return FALSE;
  if (!clip || clip->iDComplexity == DC_TRIVIAL) return TRUE;
  bool rectangular = clip->iDComplexity == DC_RECTANGLE;
  if (rectangular && CoversDevice(device, clip->rclBounds)) return TRUE;

  RectangleList list;
  ObjectClipPayload key = {clip->iDComplexity, clip->rclBounds};
  if (!rectangular) {
    if (!list.Collect(clip)) {
      EngSetLastError(kErrorOutOfMemory);
      return FALSE;
    }
    key.bounds = list.Bounds();
  }
  if (clip->iUniq) {
    if (ULONG found = jfHashFindOffset(state, clip->iUniq, &key, kObjectClip)) {
      *reference = found;
      return TRUE;
    }
  }

  bool asRectangles = !rectangular && clip->iMode == TC_RECTANGLES &&
                      (clip->iFComplexity == FC_RECT || clip->iFComplexity == FC_RECT4);
  PATHOBJ* path = nullptr;
  if (!rectangular && !asRectangles) {
    path = CLIPOBJ_ppoGetPath(clip);
    if (!path) {
      EngSetLastError(kErrorOutOfMemory);
      return FALSE;
    }
  }
  ClipRecordHead head = {};
  head.bKind = rectangular ? kClipKindRect : asRectangles ? kClipKindRects : kClipKindPath;
  if (path) {
    BOOL written = jfWritePathPoints(device, path, WriteClipHead, &head);
    EngDeletePath(path);
    if (!written) return FALSE;
  } else {
    if (WriteClipHead(device, &head)) return FALSE;
    if (rectangular) {
      jfWriteBytes(device, &key.bounds, sizeof key.bounds);
    } else {
      ULONG count = list.count();
      jfWriteBytes(device, &count, sizeof count);
      jfWriteBytes(device, list.rectangles(), count * ULONG(sizeof(RECTL)));
    }
  }
  if (state->stickyError) return FALSE;
  // A clip without a unique id cannot be found again; one that cannot be entered is written again
  // next time.
  if (clip->iUniq)
    jfHashInsert(state, clip->iUniq, head.dwOwnOffset, kObjectClip, &key, sizeof key);
  *reference = head.dwOwnOffset;
  return TRUE;
}
