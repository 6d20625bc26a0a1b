// World transforms: the affine transform from logical (world) space to page space that
// GM_ADVANCED allows, its changes, and CombineTransform.
#include <windows.h>

#include <cmath>

#include "gdi/gdi-private.h"
#include "gdi/metafile-private.h"

namespace platform::gdi {

// Composes, inverts and applies affine transforms on row vectors, so x becomes x * m11 + y * m21 +
// dx, and keeps one per DC as its world transform. Then makes this transform act first and next
// second: doubling and then moving by 10 takes x = 3 to 16, the other order takes it to 26. The
// calls that change the world transform check mode and invertibility, then write the metafile
// record on a recording DC, and store into dc.state.world last, so a refused call leaves the state
// untouched.
Transform Transform::Then(const Transform& next) const {
  Transform out;
  out.m11 = m11 * next.m11 + m12 * next.m21;
  out.m12 = m11 * next.m12 + m12 * next.m22;
  out.m21 = m21 * next.m11 + m22 * next.m21;
  out.m22 = m21 * next.m12 + m22 * next.m22;
  out.dx = dx * next.m11 + dy * next.m21 + next.dx;
  out.dy = dx * next.m12 + dy * next.m22 + next.dy;
  return out;
}

bool Transform::Invert(Transform* inverse) const {
  double determinant = m11 * m22 - m12 * m21;
  // The finiteness test is needed beside the zero test because a NaN determinant compares unequal
  // to 0, and an infinite one would give an inverse of zeros or NaNs.
  if (determinant == 0 || !std::isfinite(determinant)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  Transform out;
  out.m11 = m22 / determinant;
  out.m12 = -m12 / determinant;
  out.m21 = -m21 / determinant;
  out.m22 = m11 / determinant;
  // The inverse offset is the old offset sent through the inverted matrix and negated. With m11 =
  // 2, m12 = m21 = 0 and dx = 10, out.m11 is 0.5 and out.dx is -5, so 3 goes to 16 and 16 * 0.5 -
  // 5 comes back to 3.
  out.dx = -(dx * out.m11 + dy * out.m21);
  out.dy = -(dx * out.m12 + dy * out.m22);
  *inverse = out;
  return true;
}

bool Transform::IsIdentity() const {
  // The comparison is exact, so rounding left over from a rotation and its reverse does not count
  // as identity; MWT_IDENTITY gets there without arithmetic.
  return m11 == 1 && m12 == 0 && m21 == 0 && m22 == 1 && dx == 0 && dy == 0;
}

void Transform::Apply(double x, double y, double* outX, double* outY) const {
  *outX = x * m11 + y * m21 + dx;
  *outY = x * m12 + y * m22 + dy;
}

Transform Transform::FromXform(const XFORM& xform) {
  return Transform{xform.eM11, xform.eM12, xform.eM21, xform.eM22, xform.eDx, xform.eDy};
}

XFORM Transform::ToXform() const {
  // XFORM holds FLOATs, so precision beyond that is lost on the way out to the caller.
  return XFORM{FLOAT(m11), FLOAT(m12), FLOAT(m21), FLOAT(m22), FLOAT(dx), FLOAT(dy)};
}

namespace {

// A world transform must be invertible: drawing and DPtoLP need its inverse.
bool Invertible(const Transform& transform) {
  Transform inverse;
  return transform.Invert(&inverse);
}

}  // namespace
}  // namespace platform::gdi

using namespace platform::gdi;

// Leaving GM_ADVANCED needs the identity world transform back first.
extern "C" int WINAPI SetGraphicsMode(HDC hdc, int iMode) {
  if (iMode != GM_COMPATIBLE && iMode != GM_ADVANCED) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return WithDC(hdc, 0, [&](DeviceContext& dc) {
    // The refusal changes nothing and sets no error code here; 0 tells it apart from the previous
    // mode returned on success.
    if (iMode == GM_COMPATIBLE && !dc.state.world.IsIdentity()) return 0;
    int previous = dc.state.graphicsMode;
    dc.state.graphicsMode = iMode;
    return previous;
  });
}

extern "C" int WINAPI GetGraphicsMode(HDC hdc) {
  return WithDC(hdc, 0, [&](DeviceContext& dc) { return dc.state.graphicsMode; });
}

extern "C" BOOL WINAPI SetWorldTransform(HDC hdc, const XFORM* lpxf) {
  if (!lpxf) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return WithDC(hdc, FALSE, [&](DeviceContext& dc) -> BOOL {
    Transform world = Transform::FromXform(*lpxf);
    if (dc.state.graphicsMode != GM_ADVANCED || !Invertible(world)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    if (IsRecording(dc) && !Record(dc, EMR_SETWORLDTRANSFORM, EMRSETWORLDTRANSFORM{{}, *lpxf}))
      return FALSE;
    dc.state.world = world;
    return TRUE;
  });
}

extern "C" BOOL WINAPI GetWorldTransform(HDC hdc, LPXFORM lpxf) {
  if (!lpxf) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return WithDC(hdc, FALSE, [&](DeviceContext& dc) {
    *lpxf = dc.state.world.ToXform();
    return TRUE;
  });
}

// MWT_LEFTMULTIPLY applies the given transform before the current one, MWT_RIGHTMULTIPLY after.
extern "C" BOOL WINAPI ModifyWorldTransform(HDC hdc, const XFORM* lpxf, DWORD mode) {
  return WithDC(hdc, FALSE, [&](DeviceContext& dc) -> BOOL {
    if (dc.state.graphicsMode != GM_ADVANCED || (mode != MWT_IDENTITY && !lpxf)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    // MWT_IDENTITY stores this value as it is, so that mode depends on a default Transform being
    // the identity.
    Transform world;
    switch (mode) {
      case MWT_IDENTITY:
        break;
      case MWT_LEFTMULTIPLY:
        world = Transform::FromXform(*lpxf).Then(dc.state.world);
        break;
      case MWT_RIGHTMULTIPLY:
        world = dc.state.world.Then(Transform::FromXform(*lpxf));
        break;
      default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Invert has already set the error code. The product is tested, not just the given matrix,
    // since multiplying can overflow or underflow the determinant.
    if (!Invertible(world)) return FALSE;
    if (IsRecording(dc) &&
        !Record(dc, EMR_MODIFYWORLDTRANSFORM,
                EMRMODIFYWORLDTRANSFORM{{}, lpxf ? *lpxf : XFORM{1, 0, 0, 1, 0, 0}, mode}))
      return FALSE;
    dc.state.world = world;
    return TRUE;
  });
}

// The transform that applies the first, then the second.
extern "C" BOOL WINAPI CombineTransform(LPXFORM lpxfOut, const XFORM* lpxf1, const XFORM* lpxf2) {
  // No inverse is needed here, so singular matrices are accepted. The result is complete before it
  // is stored, so lpxfOut may be the same XFORM as either input.
  if (!lpxfOut || !lpxf1 || !lpxf2) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *lpxfOut = Transform::FromXform(*lpxf1).Then(Transform::FromXform(*lpxf2)).ToXform();
  return TRUE;
}
