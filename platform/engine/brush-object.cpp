// Brush objects: a solid colour in the target palette's form, or a hatch or pattern that the
// driver (or the engine, on its own bitmaps) realises when it is first asked for.
#include <winddi.h>

#include <platform/engine-objects.h>

namespace platform::engine {

struct BrushObject::State {
  BRUSHOBJ object{};  // first, so that a BRUSHOBJ* leads back to its state
  BrushDescription description;
  BrushTarget target;
};

BrushObject::BrushObject(const BrushDescription& description, const BrushTarget& target)
    : state_(std::make_unique<State>()) {
  state_->description = description;
  state_->target = target;
  // placeholder: the solid colour in the target palette's form
  state_->object.iSolidColor =
      description.style == BrushDescription::Style::Solid ? description.color : 0xFFFFFFFF;
}

BrushObject::~BrushObject() = default;

BRUSHOBJ* BrushObject::Get() { return &state_->object; }

}  // namespace platform::engine

extern "C" PVOID APIENTRY BRUSHOBJ_pvAllocRbrush(BRUSHOBJ* pbo, ULONG cj) {
  // placeholder: the realisation's memory, owned by the brush
  (void)pbo, (void)cj;
  return nullptr;
}

extern "C" PVOID APIENTRY BRUSHOBJ_pvGetRbrush(BRUSHOBJ* pbo) {
  // placeholder: DrvRealizeBrush when the brush is not yet realised
  return pbo ? pbo->pvRbrush : nullptr;
}

extern "C" ULONG APIENTRY BRUSHOBJ_ulGetBrushColor(BRUSHOBJ* pbo) {
  // placeholder: the brush's colour as the application gave it
  return pbo ? pbo->iSolidColor : 0xFFFFFFFF;
}
