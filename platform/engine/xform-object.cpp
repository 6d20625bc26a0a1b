// Transform objects: a world-to-device transform as drivers read and apply it.
#include <winddi.h>

#include <platform/engine-objects.h>

namespace platform::engine {

struct TransformObject::State {
  XFORMOBJ object{};  // first, so that an XFORMOBJ* leads back to its state
  XFORML transform{};
};

TransformObject::TransformObject(const XFORML& transform) : state_(std::make_unique<State>()) {
  state_->transform = transform;
}

TransformObject::~TransformObject() = default;

XFORMOBJ* TransformObject::Get() { return &state_->object; }

}  // namespace platform::engine

extern "C" ULONG APIENTRY XFORMOBJ_iGetXform(XFORMOBJ* pxo, XFORML* pxform) {
  // placeholder: the transform and its kind
  (void)pxo, (void)pxform;
  return DDI_ERROR;
}

extern "C" ULONG APIENTRY XFORMOBJ_iGetFloatObjXform(XFORMOBJ* pxo, FLOATOBJ_XFORM* pfxo) {
  // placeholder: the transform as FLOATOBJs and its kind
  (void)pxo, (void)pfxo;
  return DDI_ERROR;
}

extern "C" BOOL APIENTRY XFORMOBJ_bApplyXform(XFORMOBJ* pxo, ULONG iMode, ULONG cPoints,
                                              PVOID pvIn, PVOID pvOut) {
  // placeholder: points through the transform or its inverse
  (void)pxo, (void)iMode, (void)cPoints, (void)pvIn, (void)pvOut;
  return FALSE;
}
