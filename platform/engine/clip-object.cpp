// Clip objects: the region of a drawing call as bounds, a complexity and rectangles that the
// driver enumerates in batches in the direction it asks for.
#include <winddi.h>

#include <algorithm>
#include <atomic>
#include <map>

#include "engine/bitmap-private.h"

namespace platform::engine {

struct ClipObject::State {
  CLIPOBJ object{};               // first, so that a CLIPOBJ* leads back to its state
  std::vector<RECTL> rectangles;  // the region, top to bottom and left to right
  std::vector<RECTL> order;       // the rectangles in the order of the running enumeration
  size_t next = 0;
};

namespace {

// The state behind a clip object a builder made; null for any other.
ClipObject::State* StateOf(CLIPOBJ* clip) { return LiveStates<ClipObject::State>::Find(clip); }

bool RightDown(const RECTL& a, const RECTL& b) {
  return a.top != b.top ? a.top < b.top : a.left < b.left;
}

std::atomic<ULONG> nextClipUniqueness{1};

}  // namespace

ClipObject::ClipObject(const RECTL& bounds, std::vector<RECTL> rectangles)
    : state_(std::make_unique<State>()) {
  CLIPOBJ& clip = state_->object;
  clip.iUniq = nextClipUniqueness++;
  clip.iMode = TC_RECTANGLES;
  if (rectangles.empty()) {
    clip.iDComplexity = DC_TRIVIAL;
    clip.iFComplexity = FC_RECT;
    clip.rclBounds = bounds;
    if (!IsEmptyRect(bounds)) state_->rectangles.push_back(bounds);
  } else {
    RECTL box{0, 0, 0, 0};
    for (const RECTL& given : rectangles) {
      RECTL r = IntersectRect(given, bounds);
      if (IsEmptyRect(r)) continue;
      if (state_->rectangles.empty()) {
        box = r;
      } else {
        box.left = std::min(box.left, r.left);
        box.top = std::min(box.top, r.top);
        box.right = std::max(box.right, r.right);
        box.bottom = std::max(box.bottom, r.bottom);
      }
      state_->rectangles.push_back(r);
    }
    std::sort(state_->rectangles.begin(), state_->rectangles.end(), RightDown);
    size_t count = state_->rectangles.size();
    bool several = count > 1;
    clip.rclBounds = box;
    clip.iDComplexity = several ? DC_COMPLEX : DC_RECTANGLE;
    // The whole region's complexity: one rectangle, at most four, or more.
    clip.iFComplexity = !several ? FC_RECT : count <= 4 ? FC_RECT4 : FC_COMPLEX;
  }
  state_->order = state_->rectangles;  // an enumeration without a start runs right and down
  LiveStates<ClipObject::State>::Add(state_.get());
}

ClipObject::~ClipObject() { LiveStates<ClipObject::State>::Remove(state_.get()); }

CLIPOBJ* ClipObject::Get() { return &state_->object; }

std::vector<RECTL> VisibleRectangles(CLIPOBJ* clip, const RECTL& area) {
  std::vector<RECTL> visible;
  auto keep = [&](const RECTL& r) {
    RECTL part = IntersectRect(r, area);
    if (!IsEmptyRect(part)) visible.push_back(part);
  };
  if (!clip || clip->iDComplexity == DC_TRIVIAL) {
    keep(area);
  } else if (ClipObject::State* state = StateOf(clip)) {
    for (const RECTL& r : state->rectangles) keep(r);
  } else {
    keep(clip->rclBounds);  // a clip object the engine did not make: its bounds
  }
  return visible;
}

namespace {

struct GivenPaths {
  std::mutex lock;
  std::map<const PATHOBJ*, std::unique_ptr<PathObject>> paths;
};

GivenPaths& Given() {
  static GivenPaths* given = new GivenPaths;
  return *given;
}

}  // namespace

PATHOBJ* GiveOutPath(std::unique_ptr<PathObject> path) {
  PATHOBJ* object = path->Get();
  GivenPaths& given = Given();
  std::lock_guard<std::mutex> guard(given.lock);
  given.paths.emplace(object, std::move(path));
  return object;
}

bool TakeBackPath(PATHOBJ* path) {
  std::unique_ptr<PathObject> taken;  // freed after the lock is let go
  GivenPaths& given = Given();
  std::lock_guard<std::mutex> guard(given.lock);
  auto entry = given.paths.find(path);
  if (entry == given.paths.end()) return false;
  taken = std::move(entry->second);
  given.paths.erase(entry);
  return true;
}

}  // namespace platform::engine

using namespace platform::engine;

extern "C" ULONG APIENTRY CLIPOBJ_cEnumStart(CLIPOBJ* pco, BOOL bAll, ULONG iType, ULONG iDirection,
                                             ULONG cLimit) {
  (void)bAll;  // every rectangle lies within the bounds the drawing call reaches
  ClipObject::State* state = StateOf(pco);
  if (!state || iType != CT_RECTANGLES) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return DDI_ERROR;
  }
  std::vector<RECTL>& order = state->order;
  order = state->rectangles;
  bool leftwards = iDirection == CD_LEFTDOWN || iDirection == CD_LEFTUP;
  bool upwards = iDirection == CD_RIGHTUP || iDirection == CD_LEFTUP;
  if (upwards || leftwards)
    std::sort(order.begin(), order.end(), [&](const RECTL& a, const RECTL& b) {
      if (a.top != b.top) return upwards ? a.top > b.top : a.top < b.top;
      return leftwards ? a.left > b.left : a.left < b.left;
    });
  state->next = 0;
  ULONG count = static_cast<ULONG>(order.size());
  return cLimit == 0 || count > cLimit ? DDI_ERROR : count;
}

extern "C" BOOL APIENTRY CLIPOBJ_bEnum(CLIPOBJ* pco, ULONG cj, ULONG* pul) {
  ClipObject::State* state = StateOf(pco);
  // Room for the count and at least one rectangle, or the caller would never get to the end.
  if (!state || !pul || cj < sizeof(ULONG) + sizeof(RECTL)) {
    if (pul && cj >= sizeof(ULONG)) *pul = 0;
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto* batch = reinterpret_cast<ENUMRECTS*>(pul);
  size_t room = (cj - sizeof(ULONG)) / sizeof(RECTL);
  size_t count = std::min(room, state->order.size() - state->next);
  RECTL* out = &batch->arcl[0];  // the buffer holds `room` rectangles
  for (size_t i = 0; i < count; ++i) out[i] = state->order[state->next + i];
  batch->c = static_cast<ULONG>(count);
  state->next += count;
  return state->next < state->order.size();
}

extern "C" PATHOBJ* APIENTRY CLIPOBJ_ppoGetPath(CLIPOBJ* pco) {
  ClipObject::State* state = StateOf(pco);
  if (!state) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // Each rectangle a closed figure, clockwise from its top left corner, in 28.4.
  std::vector<POINTFIX> points;
  std::vector<BYTE> types;
  for (const RECTL& r : state->rectangles) {
    const POINTFIX corners[4] = {{r.left << 4, r.top << 4},
                                 {r.right << 4, r.top << 4},
                                 {r.right << 4, r.bottom << 4},
                                 {r.left << 4, r.bottom << 4}};
    for (int i = 0; i < 4; ++i) {
      points.push_back(corners[i]);
      types.push_back(i == 0 ? PT_MOVETO : i == 3 ? (PT_LINETO | PT_CLOSEFIGURE) : PT_LINETO);
    }
  }
  return GiveOutPath(std::make_unique<PathObject>(std::move(points), std::move(types)));
}
