// Transform objects: a world-to-device transform as drivers read and apply it. Points go
// through it (or its inverse) in floating point and are rounded to the nearest integer, halves
// away from zero; a result that does not fit fails the call.
#include <windows.h>
#include <winddi.h>

#include <cmath>
#include <cstring>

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

namespace {

// The transform behind an object; the identity for none.
XFORML TransformOf(XFORMOBJ* transform) {
  if (!transform) return XFORML{1, 0, 0, 1, 0, 0};
  return reinterpret_cast<TransformObject::State*>(transform)->transform;
}

ULONG KindOf(const XFORML& form) {
  bool offset = form.eDx != 0 || form.eDy != 0;
  if (form.eM12 != 0 || form.eM21 != 0) return GX_GENERAL;
  if (form.eM11 != 1 || form.eM22 != 1) return GX_SCALE;
  return offset ? GX_OFFSET : GX_IDENTITY;
}

bool Fits(double value) { return std::isfinite(value) && std::fabs(value) < 2147483647.0; }

void SetFloat(FLOATOBJ* object, double value) {
  static_assert(sizeof(FLOATOBJ) == sizeof(double));
  memcpy(object, &value, sizeof value);
}

}  // namespace

}  // namespace platform::engine

using namespace platform::engine;

extern "C" ULONG APIENTRY XFORMOBJ_iGetXform(XFORMOBJ* pxo, XFORML* pxform) {
  XFORML form = TransformOf(pxo);
  if (pxform) *pxform = form;
  return KindOf(form);
}

extern "C" ULONG APIENTRY XFORMOBJ_iGetFloatObjXform(XFORMOBJ* pxo, FLOATOBJ_XFORM* pfxo) {
  XFORML form = TransformOf(pxo);
  if (pfxo) {
    SetFloat(&pfxo->eM11, form.eM11);
    SetFloat(&pfxo->eM12, form.eM12);
    SetFloat(&pfxo->eM21, form.eM21);
    SetFloat(&pfxo->eM22, form.eM22);
    SetFloat(&pfxo->eDx, form.eDx);
    SetFloat(&pfxo->eDy, form.eDy);
  }
  return KindOf(form);
}

extern "C" BOOL APIENTRY XFORMOBJ_bApplyXform(XFORMOBJ* pxo, ULONG iMode, ULONG cPoints, PVOID pvIn,
                                              PVOID pvOut) {
  if ((cPoints && (!pvIn || !pvOut)) || iMode > XF_INV_FXTOL) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  XFORML form = TransformOf(pxo);
  double m11 = form.eM11, m12 = form.eM12, m21 = form.eM21, m22 = form.eM22;
  double dx = form.eDx, dy = form.eDy;
  bool inverse = iMode == XF_INV_LTOL || iMode == XF_INV_FXTOL;
  if (inverse) {
    double determinant = m11 * m22 - m12 * m21;
    if (determinant == 0 || !std::isfinite(determinant)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    // x = (m22 (x' - dx) - m21 (y' - dy)) / det, y = (m11 (y' - dy) - m12 (x' - dx)) / det
    double i11 = m22 / determinant, i21 = -m21 / determinant;
    double i12 = -m12 / determinant, i22 = m11 / determinant;
    double idx = -(dx * i11 + dy * i21), idy = -(dx * i12 + dy * i22);
    m11 = i11, m12 = i12, m21 = i21, m22 = i22, dx = idx, dy = idy;
  }
  double inScale = iMode == XF_INV_FXTOL ? 1.0 / 16 : 1.0;
  double outScale = iMode == XF_LTOFX ? 16.0 : 1.0;
  // Both sides are arrays of two LONGs per point (POINTL and POINTFIX alike); they may be the
  // same array.
  const LONG* in = static_cast<const LONG*>(pvIn);
  LONG* out = static_cast<LONG*>(pvOut);
  for (ULONG at = 0; at < cPoints; ++at) {
    double x = in[2 * at] * inScale, y = in[2 * at + 1] * inScale;
    double tx = (m11 * x + m21 * y + dx) * outScale;
    double ty = (m12 * x + m22 * y + dy) * outScale;
    if (!Fits(tx) || !Fits(ty)) {
      SetLastError(ERROR_ARITHMETIC_OVERFLOW);
      return FALSE;
    }
    out[2 * at] = static_cast<LONG>(std::lround(tx));
    out[2 * at + 1] = static_cast<LONG>(std::lround(ty));
  }
  return TRUE;
}
