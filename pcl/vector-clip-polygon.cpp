// Complex clip regions as polygons: the clip rectangles within a rectangle fill are merged into
// vertical runs (spans) of touching rectangles, and each span is walked as one rectilinear
// polygon, which the HP-GL/2 sink writes into the polygon buffer and fills. The spans live in the
// core heap for one call; a shortage of memory leaves rectangles out and never fails the call.
#include <cstring>
#include <new>

#include "pcl/drawing-private.h"
#include "pcl/pcl-private.h"
#include "pcl/vector-private.h"

namespace {

constexpr LONG kFirstSpanCapacity = 100;
constexpr LONG kSpanLimit = 450;
constexpr LONG kLargestSpanCapacity = LONG(0x7FFFFFFF / sizeof(RECTL));

// A span made in the core heap; null without memory.
ClipSpan* NewSpan(const RECTL* first, LONG limit) {
  void* memory = pdlAlloc(sizeof(ClipSpan));
  return memory ? new (memory) ClipSpan(first, limit) : nullptr;
}

void DeleteSpan(ClipSpan* span) {
  span->~ClipSpan();
  pdlFree(span);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Spans

ClipSpan::ClipSpan(const RECTL* first, LONG limit)
    : bottom_(first->bottom),
      currentLeft_(first->left),
      currentRight_(first->right),
      rectangles_(static_cast<RECTL*>(pdlAlloc(kFirstSpanCapacity * sizeof(RECTL)))),
      capacity_(kFirstSpanCapacity),
      count_(0),
      limit_(limit) {
  if (rectangles_) rectangles_[count_++] = *first;
}

ClipSpan::~ClipSpan() { pdlFree(rectangles_); }

BOOL ClipSpan::TryAppend(const RECTL* rectangle) {
  if (limit_ > 0 && count_ > limit_) return FALSE;
  if (rectangle->top != bottom_) return FALSE;
  if (rectangle->left > currentRight_ || rectangle->right < currentLeft_) return FALSE;
  // The rectangle belongs here; without room for it, it is dropped and the span stays as it was.
  if (!rectangles_) return TRUE;
  if (count_ == capacity_) {
    if (capacity_ > kLargestSpanCapacity / 2) return TRUE;
    LONG larger = capacity_ * 2;
    auto* grown = static_cast<RECTL*>(pdlAlloc(ULONG(larger) * sizeof(RECTL)));
    if (!grown) return TRUE;
    memcpy(grown, rectangles_, size_t(count_) * sizeof(RECTL));
    pdlFree(rectangles_);
    rectangles_ = grown;
    capacity_ = larger;
  }
  bottom_ = rectangle->bottom;
  currentLeft_ = rectangle->left;
  currentRight_ = rectangle->right;
  rectangles_[count_++] = *rectangle;
  return TRUE;
}

ClipSpanBuilder::ClipSpanBuilder(LONG limit) : limit_(limit) {}

ClipSpanBuilder::~ClipSpanBuilder() { Clear(); }

void ClipSpanBuilder::AddRects(const RECTL* rectangles, LONG count) {
  for (LONG i = 0; i < count; ++i) {
    const RECTL* rectangle = &rectangles[i];
    bool taken = false;
    for (LONG s = 0; s < count_ && !taken; ++s) taken = spans_[s]->TryAppend(rectangle);
    if (taken) continue;
    // A new span; the pointer array grows by one. Without memory the rectangle is dropped.
    ClipSpan* span = NewSpan(rectangle, limit_);
    if (!span) continue;
    auto** grown = static_cast<ClipSpan**>(pdlAlloc(ULONG(count_ + 1) * sizeof(ClipSpan*)));
    if (!grown) {
      DeleteSpan(span);
      continue;
    }
    if (count_) memcpy(grown, spans_, size_t(count_) * sizeof(ClipSpan*));
    grown[count_++] = span;
    pdlFree(spans_);
    spans_ = grown;
    capacity_ = count_;
  }
}

void ClipSpanBuilder::Clear() {
  for (LONG s = 0; s < count_; ++s) DeleteSpan(spans_[s]);
  pdlFree(spans_);
  spans_ = nullptr;
  capacity_ = 0;
  count_ = 0;
}

// ---------------------------------------------------------------------------------------------
// Polygons

BOOL PolygonSink::WriteClipRegion(const RECTL* bounds, CLIPOBJ* clip) {
  ClipSpanBuilder builder(kSpanLimit);
  Begin();
  pdlForEachJoinedClipRect(clip, [&](const RECTL& area) -> BOOL {
    RECTL cut;
    if (pdlIntersectRect(&area, bounds, &cut)) builder.AddRects(&cut, 1);
    return TRUE;
  });
  for (LONG s = 0; s < builder.Count(); ++s) {
    const ClipSpan* span = builder.Spans()[s];
    LONG last = span->Count() - 1;
    if (last < 0) continue;
    const RECTL* r = span->Rectangles();
    POINTL point = {r[0].right, r[0].top};
    MoveTo(&point);
    // Down the left side, then up the right side back to the start.
    for (LONG i = 0; i <= last; ++i) {
      point = {r[i].left, r[i].top};
      LineTo(&point);
      point = {r[i].left, r[i].bottom};
      LineTo(&point);
    }
    for (LONG i = last; i >= 0; --i) {
      point = {r[i].right, r[i].bottom};
      LineTo(&point);
      point = {r[i].right, r[i].top};
      LineTo(&point);
    }
    End();
  }
  builder.Clear();
  return TRUE;
}

void HpglPolygonSink::Begin() { pdlSetInputWindow(device_, nullptr); }

void HpglPolygonSink::MoveTo(const POINTL* point) {
  current_ = *point;
  pdlMovePen(device_, kMoveAbsolute, point);
  pdlWriteString(device_, LANG_HPGL2, "PMPE");
}

void HpglPolygonSink::LineTo(const POINTL* point) {
  POINTL step = {point->x - current_.x, point->y - current_.y};
  if (step.x != 0 || step.y != 0) pdlEncodePE(device_, &step);
  current_ = *point;
}

void HpglPolygonSink::End() { pdlWriteString(device_, LANG_HPGL2, ";PM2FP"); }

BOOL pdlFillRectComplexClip(PclPdev* device, const RECTL* rectangle, BRUSHOBJ* brush, BYTE code,
                            CLIPOBJ* clip, ULONG value) {
  HpglPolygonSink sink(device);
  return sink.WriteClipRegion(rectangle, clip);
}
