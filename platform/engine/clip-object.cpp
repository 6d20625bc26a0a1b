// Clip objects: the region of a drawing call as bounds, a complexity and rectangles that the
// driver enumerates in batches in the direction it asks for.
#include <winddi.h>

#include <platform/engine-objects.h>

namespace platform::engine {

struct ClipObject::State {
  CLIPOBJ object{};  // first, so that a CLIPOBJ* leads back to its state
  std::vector<RECTL> rectangles;
};

namespace {

bool IsEmpty(const RECTL& r) { return r.left >= r.right || r.top >= r.bottom; }

RECTL Intersect(const RECTL& a, const RECTL& b) {
  RECTL r{a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top,
          a.right < b.right ? a.right : b.right, a.bottom < b.bottom ? a.bottom : b.bottom};
  if (IsEmpty(r)) r = RECTL{0, 0, 0, 0};
  return r;
}

}  // namespace

ClipObject::ClipObject(const RECTL& bounds, std::vector<RECTL> rectangles)
    : state_(std::make_unique<State>()) {
  CLIPOBJ& clip = state_->object;
  clip.iMode = TC_RECTANGLES;
  if (rectangles.empty()) {
    clip.iDComplexity = DC_TRIVIAL;
    clip.iFComplexity = FC_RECT;
    clip.rclBounds = bounds;
    state_->rectangles.push_back(bounds);
    return;
  }
  RECTL box{0, 0, 0, 0};
  for (const RECTL& given : rectangles) {
    RECTL r = Intersect(given, bounds);
    if (IsEmpty(r)) continue;
    if (state_->rectangles.empty()) {
      box = r;
    } else {
      if (r.left < box.left) box.left = r.left;
      if (r.top < box.top) box.top = r.top;
      if (r.right > box.right) box.right = r.right;
      if (r.bottom > box.bottom) box.bottom = r.bottom;
    }
    state_->rectangles.push_back(r);
  }
  clip.rclBounds = box;
  clip.iDComplexity = state_->rectangles.size() > 1 ? DC_COMPLEX : DC_RECTANGLE;
  clip.iFComplexity = state_->rectangles.size() > 1 ? FC_COMPLEX : FC_RECT;
}

ClipObject::~ClipObject() = default;

CLIPOBJ* ClipObject::Get() { return &state_->object; }

}  // namespace platform::engine

extern "C" ULONG APIENTRY CLIPOBJ_cEnumStart(CLIPOBJ* pco, BOOL bAll, ULONG iType,
                                             ULONG iDirection, ULONG cLimit) {
  // placeholder: rectangle enumeration in the directions asked
  (void)pco, (void)bAll, (void)iType, (void)iDirection, (void)cLimit;
  return 0;
}

extern "C" BOOL APIENTRY CLIPOBJ_bEnum(CLIPOBJ* pco, ULONG cj, ULONG* pul) {
  // placeholder: rectangle enumeration in the directions asked
  (void)pco;
  if (pul && cj >= sizeof(ULONG)) *pul = 0;
  return FALSE;
}

extern "C" PATHOBJ* APIENTRY CLIPOBJ_ppoGetPath(CLIPOBJ* pco) {
  // placeholder: the region as a path, through the path builder
  (void)pco;
  return nullptr;
}
