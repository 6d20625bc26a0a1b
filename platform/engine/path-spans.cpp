// Spans of pixels painted through a clip: the spans are cut by the clip's rectangles, runs of
// equal spans on consecutive rows become one rectangle, and the rectangles are painted as one
// clip region by EngPaint with the call's brush and mix.
#include <windows.h>
#include <winddi.h>

#include <algorithm>

#include <platform/engine-objects.h>

#include "engine/path-private.h"

namespace platform::engine {
namespace {

RECTL Intersect(const RECTL& a, const RECTL& b) {
  RECTL r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
          std::min(a.bottom, b.bottom)};
  if (r.left >= r.right || r.top >= r.bottom) r = {r.left, r.top, r.left, r.top};
  return r;
}

bool IsEmpty(const RECTL& r) { return r.left >= r.right || r.top >= r.bottom; }

// Sorts the spans by row and left edge, drops what lies outside `area` and merges spans that
// overlap or touch, so that each pixel is in at most one span.
void Normalize(std::vector<Span>* spans, const RECTL& area) {
  std::vector<Span> kept;
  kept.reserve(spans->size());
  for (Span span : *spans) {
    if (span.y < area.top || span.y >= area.bottom) continue;
    span.left = std::max(span.left, area.left);
    span.right = std::min(span.right, area.right);
    if (span.left < span.right) kept.push_back(span);
  }
  std::sort(kept.begin(), kept.end(),
            [](const Span& a, const Span& b) { return a.y != b.y ? a.y < b.y : a.left < b.left; });
  spans->clear();
  for (const Span& span : kept) {
    if (!spans->empty() && spans->back().y == span.y && spans->back().right >= span.left)
      spans->back().right = std::max(spans->back().right, span.right);
    else
      spans->push_back(span);
  }
}

// The spans' pixels inside one clip rectangle, as rectangles: pieces with the same left and
// right on consecutive rows grow one rectangle.
void CutSpans(const std::vector<Span>& spans, const RECTL& clip, std::vector<RECTL>* out) {
  auto first = std::lower_bound(spans.begin(), spans.end(), clip.top,
                                [](const Span& span, LONG y) { return span.y < y; });
  std::vector<size_t> open, next;  // rectangles of the previous and of this row
  LONG row = clip.top - 2;
  for (auto span = first; span != spans.end() && span->y < clip.bottom;) {
    LONG y = span->y;
    if (y != row + 1) open.clear();
    next.clear();
    size_t match = 0;
    for (; span != spans.end() && span->y == y; ++span) {
      LONG left = std::max(span->left, clip.left);
      LONG right = std::min(span->right, clip.right);
      if (left >= right) continue;
      while (match < open.size() && (*out)[open[match]].left < left) ++match;
      if (match < open.size() && (*out)[open[match]].left == left &&
          (*out)[open[match]].right == right) {
        (*out)[open[match]].bottom = y + 1;
        next.push_back(open[match++]);
      } else {
        out->push_back({left, y, right, y + 1});
        next.push_back(out->size() - 1);
      }
    }
    open.swap(next);
    row = y;
  }
}

}  // namespace

std::vector<RECTL> ClipRectangles(CLIPOBJ* clip, const RECTL& area) {
  std::vector<RECTL> rectangles;
  if (IsEmpty(area)) return rectangles;
  if (!clip || clip->iDComplexity != DC_COMPLEX) {
    rectangles.push_back(area);
    return rectangles;
  }
  struct {
    ULONG c;
    RECTL arcl[64];
  } batch;
  CLIPOBJ_cEnumStart(clip, FALSE, CT_RECTANGLES, CD_RIGHTDOWN, 0);
  BOOL more;
  do {
    batch.c = 0;
    more = CLIPOBJ_bEnum(clip, sizeof batch, reinterpret_cast<ULONG*>(&batch));
    for (ULONG at = 0; at < std::min<ULONG>(batch.c, 64); ++at) {
      RECTL piece = Intersect(batch.arcl[at], area);
      if (!IsEmpty(piece)) rectangles.push_back(piece);
    }
  } while (more);
  return rectangles;
}

RECTL DrawableArea(SURFOBJ* surface, CLIPOBJ* clip) {
  RECTL area{0, 0, surface->sizlBitmap.cx, surface->sizlBitmap.cy};
  if (clip && clip->iDComplexity != DC_TRIVIAL) area = Intersect(area, clip->rclBounds);
  return Intersect(area, area);
}

std::vector<RECTL> SpanRegion(SURFOBJ* surface, std::vector<Span> spans, CLIPOBJ* clip) {
  RECTL area = DrawableArea(surface, clip);
  Normalize(&spans, area);
  std::vector<RECTL> pieces;
  if (spans.empty()) return pieces;
  for (const RECTL& rectangle : ClipRectangles(clip, area)) CutSpans(spans, rectangle, &pieces);
  return pieces;
}

RECTL RegionBounds(const std::vector<RECTL>& rectangles) {
  RECTL bounds = rectangles.front();
  for (const RECTL& piece : rectangles) {
    bounds.left = std::min(bounds.left, piece.left);
    bounds.top = std::min(bounds.top, piece.top);
    bounds.right = std::max(bounds.right, piece.right);
    bounds.bottom = std::max(bounds.bottom, piece.bottom);
  }
  return bounds;
}

BOOL PaintSpans(SURFOBJ* surface, std::vector<Span> spans, CLIPOBJ* clip, BRUSHOBJ* brush,
                POINTL* brushOrigin, MIX mix) {
  std::vector<RECTL> pieces = SpanRegion(surface, std::move(spans), clip);
  if (pieces.empty()) return TRUE;
  RECTL bounds = RegionBounds(pieces);
  ClipObject region(bounds, std::move(pieces));
  return EngPaint(surface, region.Get(), brush, brushOrigin, mix);
}

}  // namespace platform::engine
