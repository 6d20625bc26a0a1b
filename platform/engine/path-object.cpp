// Path objects: figures of lines and Bezier curves in 28.4 device coordinates, enumerated in
// runs of points.
#include <winddi.h>

#include <platform/engine-objects.h>

#include "engine/bitmap-private.h"

namespace platform::engine {

struct PathObject::State {
  PATHOBJ object{};  // first, so that a PATHOBJ* leads back to its state
  std::vector<POINTFIX> points;
  std::vector<BYTE> types;
};

PathObject::PathObject(std::vector<POINTFIX> points, std::vector<BYTE> types)
    : state_(std::make_unique<State>()) {
  state_->points = std::move(points);
  state_->types = std::move(types);
  // placeholder: the path's flags and curve count
}

PathObject::~PathObject() = default;

PATHOBJ* PathObject::Get() { return &state_->object; }

}  // namespace platform::engine

extern "C" VOID APIENTRY PATHOBJ_vEnumStart(PATHOBJ* ppo) {
  // placeholder: enumeration of the path's runs
  (void)ppo;
}

extern "C" BOOL APIENTRY PATHOBJ_bEnum(PATHOBJ* ppo, PATHDATA* ppd) {
  // placeholder: enumeration of the path's runs
  (void)ppo;
  if (ppd) *ppd = PATHDATA{};
  return FALSE;
}

extern "C" VOID APIENTRY PATHOBJ_vGetBounds(PATHOBJ* ppo, PRECTFX prectfx) {
  // placeholder: the bounds of the path's points
  (void)ppo;
  if (prectfx) *prectfx = RECTFX{};
}

extern "C" VOID APIENTRY EngDeletePath(PATHOBJ* ppo) {
  platform::engine::TakeBackPath(ppo);  // a path the engine gave out (CLIPOBJ_ppoGetPath)
}
