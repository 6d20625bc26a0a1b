// The drawing state of every DC: memory DCs over bitmaps, the default objects, SaveDC and
// RestoreDC, and the colours and modes the drawing calls read.
#include <windows.h>

#include <algorithm>

#include "gdi/gdi-private.h"
#include "gdi/metafile-private.h"

namespace platform::gdi {

// Each setter and getter goes through WithDC, which hands over the DeviceContext or yields the
// caller's failure value, and then works on dc.state. Setters that record on a recording DC do so
// before they change the state, so a failed record leaves the DC as it was. Device facts come from
// the attached device where there is one and otherwise from memoryCapabilities, which
// CreateCompatibleDC fills from its base DC or, without one, from the fixed display described
// here. SaveDC and RestoreDC copy and move the whole state through the savedStates stack.
GDIINFO DisplayCapabilities() {
  GDIINFO info{};
  info.ulVersion = 0x500;
  info.ulTechnology = DT_RASDISPLAY;
  info.ulHorzRes = 1024;
  info.ulVertRes = 768;
  // 1024 / 96 * 25.4 gives 270.9, rounded to 271, and 768 / 96 * 25.4 gives 203.2, rounded to 203.
  // Resolution, dots per inch and size have to change together, since the metric mapping modes
  // work from the size.
  info.ulHorzSize = 271;  // millimetres of 1024 pixels at 96 dpi
  info.ulVertSize = 203;
  info.cBitsPixel = 32;
  info.cPlanes = 1;
  info.ulNumColors = ULONG(-1);
  info.flRaster = 0;
  info.ulLogPixelsX = 96;
  info.ulLogPixelsY = 96;
  // The pixel is square, so x and y are equal and the diagonal is 36 * sqrt(2) = 50.9, rounded to
  // 51.
  info.ulAspectX = 36;
  info.ulAspectY = 36;
  info.ulAspectXY = 51;
  info.szlPhysSize = {1024, 768};
  info.ulDevicePelsDPI = 96;
  return info;
}

namespace {

// Sets a field of the DC's state, recorded as `recordType` on a recording DC (0: not recorded).
template <class Value, class Field>
Value Exchange(HDC hdc, Value failed, Field field, Value value, DWORD recordType) {
  // `failed` doubles as the lambda's result when recording fails, so the caller cannot tell that
  // from a handle WithDC rejects.
  return WithDC(hdc, failed, [&](DeviceContext& dc) {
    if (recordType && IsRecording(dc) && !RecordValue(dc, recordType, DWORD(value))) return failed;
    Value previous = dc.state.*field;
    dc.state.*field = value;
    return previous;
  });
}

// The cast to Value gives the lambda the same type as `failed`, even where the field's own type
// differs.
template <class Value, class Field>
Value Read(HDC hdc, Value failed, Field field) {
  return WithDC(hdc, failed, [&](DeviceContext& dc) { return Value(dc.state.*field); });
}

// A mode setter: the previous mode, or 0 with ERROR_INVALID_PARAMETER for a mode out of range.
int SetMode(HDC hdc, int DcState::*field, int mode, int first, int last, DWORD recordType) {
  // The range is checked before the handle is looked at, so a bad mode is reported even for a bad
  // DC. The check relies on the valid modes being contiguous from first to last.
  if (mode < first || mode > last) {
    SetLastError(ERROR_INVALID_PARAMETER);
    // 0 can stand for failure because the ranges passed in start at 1, so no previous mode set
    // through here is 0.
    return 0;
  }
  return Exchange(hdc, 0, field, mode, recordType);
}

}  // namespace

// The base class must receive the type first, because ResetState asks IsMemory to decide whether a
// bitmap is needed.
DeviceContext::DeviceContext(DWORD type) : GdiObject(type) { ResetState(*this); }

const GDIINFO& DeviceContext::Capabilities() const {
  return device ? device->Capabilities() : memoryCapabilities;
}

// Null when a bitmap DC has no bitmap selected or a DC has no device, so callers must check the
// result.
SURFOBJ* DeviceContext::Surface() const {
  if (DrawsOnBitmap()) return state.bitmap ? state.bitmap->surface : nullptr;
  return device ? device->Surface() : nullptr;
}

// Follows the same choice as Surface, so that palette and surface belong to the same target.
HPALETTE DeviceContext::SurfacePalette() const {
  if (DrawsOnBitmap()) return state.bitmap ? state.bitmap->palette : nullptr;
  return device ? device->Information().hpalDefault : nullptr;
}

// A printer's page may be larger than its surface, which a banding driver draws band by band.
SIZEL DeviceContext::SurfaceSize() const {
  // A bitmap DC is as large as its selected bitmap, whatever resolution its capabilities report.
  if (DrawsOnBitmap()) return state.bitmap->surface->sizlBitmap;
  const GDIINFO& info = Capabilities();
  return SIZEL{static_cast<LONG>(info.ulHorzRes), static_cast<LONG>(info.ulVertRes)};
}

// Puts every state field back to its default except the selected bitmap. savedStates is left
// alone, so levels saved earlier can still be restored.
void ResetState(DeviceContext& dc) {
  // Held in a local because the assignment below drops the state's own reference.
  std::shared_ptr<BitmapObject> bitmap = dc.state.bitmap;
  dc.state = DcState{};
  dc.state.brush = std::static_pointer_cast<BrushObject>(StockObject(WHITE_BRUSH));
  dc.state.pen = std::static_pointer_cast<PenObject>(StockObject(BLACK_PEN));
  dc.state.font = std::static_pointer_cast<FontObject>(StockObject(SYSTEM_FONT));
  // On first construction there is no bitmap to keep: a memory DC gets the default one, any other
  // DC none.
  dc.state.bitmap = bitmap ? bitmap : (dc.IsMemory() ? DefaultBitmap() : nullptr);
}

}  // namespace platform::gdi

using namespace platform::gdi;

extern "C" HDC WINAPI CreateCompatibleDC(HDC hdc) {
  auto memory = std::make_shared<DeviceContext>(OBJ_MEMDC);
  if (hdc) {
    auto base = ResolveDC(hdc);
    if (!base) return nullptr;
    // The lock covers only the copy of the capabilities and is released before the new DC is
    // inserted.
    std::lock_guard<std::recursive_mutex> guard(base->lock);
    // Copied by value, so the memory DC keeps its figures after the base DC is gone. A base that
    // is itself a memory DC passes on the figures it was given.
    memory->memoryCapabilities = base->Capabilities();
  } else {
    memory->memoryCapabilities = DisplayCapabilities();
  }
  memory->state.bitmap = DefaultBitmap();
  // The handle is made last, once the DC is completely set up.
  return InsertGdiObject<HDC>(memory);
}

extern "C" int WINAPI SaveDC(HDC hdc) {
  return WithDC(hdc, 0, [&](DeviceContext& dc) {
    if (IsRecording(dc) && !Record(dc, EMR_SAVEDC, EMRSAVEDC{})) return 0;
    // Copies the state and leaves the current one in force. The copy shares ownership of the
    // selected objects, which keeps them alive while the level exists.
    dc.savedStates.push_back(dc.state);
    // Levels count from 1, which leaves 0 free to mean failure.
    return static_cast<int>(dc.savedStates.size());
  });
}

// A positive level names a state SaveDC returned, a negative one counts back from the last saved.
extern "C" BOOL WINAPI RestoreDC(HDC hdc, int nSavedDC) {
  return WithDC(hdc, FALSE, [&](DeviceContext& dc) -> BOOL {
    int count = static_cast<int>(dc.savedStates.size());
    // With three saved states, -1 gives 3 + 1 - 1 = 3, the latest, and -3 gives 1. -4 gives 0 and
    // is refused below. Restoring level 2 of 3 is recorded as 2 - 3 - 1 = -2.
    int level = nSavedDC < 0 ? count + 1 + nSavedDC : nSavedDC;
    if (nSavedDC == 0 || level < 1 || level > count) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    // A metafile restores relative to its last saved state.
    if (IsRecording(dc) && !RecordValue(dc, EMR_RESTOREDC, DWORD(level - count - 1))) return FALSE;
    // Keeps the outgoing bitmap alive past the assignment, so that its selection mark can still be
    // updated.
    std::shared_ptr<BitmapObject> before = dc.state.bitmap;
    dc.state = std::move(dc.savedStates[static_cast<size_t>(level - 1)]);
    // Drops the restored level, now moved from, and every level above it. After restoring level 2
    // of 3 only level 1 remains, and the next SaveDC returns 2 again.
    dc.savedStates.resize(static_cast<size_t>(level - 1));
    // Both marks are updated only after the state and the stack have their final contents, first
    // for the bitmap that was selected before and then for the one now selected.
    MarkBitmapSelection(dc, before);
    MarkBitmapSelection(dc, dc.state.bitmap);
    return TRUE;
  });
}

extern "C" COLORREF WINAPI SetBkColor(HDC hdc, COLORREF color) {
  return Exchange(hdc, CLR_INVALID, &DcState::backgroundColor, color, EMR_SETBKCOLOR);
}
extern "C" COLORREF WINAPI GetBkColor(HDC hdc) {
  return Read(hdc, CLR_INVALID, &DcState::backgroundColor);
}
extern "C" COLORREF WINAPI SetTextColor(HDC hdc, COLORREF color) {
  return Exchange(hdc, CLR_INVALID, &DcState::textColor, color, EMR_SETTEXTCOLOR);
}
extern "C" COLORREF WINAPI GetTextColor(HDC hdc) {
  return Read(hdc, CLR_INVALID, &DcState::textColor);
}
extern "C" COLORREF WINAPI SetDCBrushColor(HDC hdc, COLORREF color) {
  // The 0 keeps this colour out of a metafile, and the same holds for the DC pen colour.
  return Exchange(hdc, CLR_INVALID, &DcState::dcBrushColor, color, 0);
}
extern "C" COLORREF WINAPI SetDCPenColor(HDC hdc, COLORREF color) {
  return Exchange(hdc, CLR_INVALID, &DcState::dcPenColor, color, 0);
}
extern "C" int WINAPI SetBkMode(HDC hdc, int mode) {
  return SetMode(hdc, &DcState::backgroundMode, mode, TRANSPARENT, BKMODE_LAST, EMR_SETBKMODE);
}
extern "C" int WINAPI GetBkMode(HDC hdc) { return Read(hdc, 0, &DcState::backgroundMode); }
extern "C" int WINAPI SetROP2(HDC hdc, int rop2) {
  return SetMode(hdc, &DcState::rop2, rop2, R2_BLACK, R2_LAST, EMR_SETROP2);
}
extern "C" int WINAPI GetROP2(HDC hdc) { return Read(hdc, 0, &DcState::rop2); }
extern "C" int WINAPI SetPolyFillMode(HDC hdc, int mode) {
  return SetMode(hdc, &DcState::polyFillMode, mode, ALTERNATE, POLYFILL_LAST, EMR_SETPOLYFILLMODE);
}
extern "C" int WINAPI GetPolyFillMode(HDC hdc) { return Read(hdc, 0, &DcState::polyFillMode); }
extern "C" int WINAPI SetStretchBltMode(HDC hdc, int mode) {
  return SetMode(hdc, &DcState::stretchBltMode, mode, BLACKONWHITE, MAXSTRETCHBLTMODE,
                 EMR_SETSTRETCHBLTMODE);
}
extern "C" int WINAPI GetStretchBltMode(HDC hdc) { return Read(hdc, 0, &DcState::stretchBltMode); }
extern "C" int WINAPI SetArcDirection(HDC hdc, int dir) {
  return SetMode(hdc, &DcState::arcDirection, dir, AD_COUNTERCLOCKWISE, AD_CLOCKWISE,
                 EMR_SETARCDIRECTION);
}
extern "C" int WINAPI GetArcDirection(HDC hdc) { return Read(hdc, 0, &DcState::arcDirection); }

extern "C" BOOL WINAPI SetMiterLimit(HDC hdc, FLOAT limit, PFLOAT old) {
  // A miter limit below 1 would cut into the line itself.
  if (!(limit >= 1.0f)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return WithDC(hdc, FALSE, [&](DeviceContext& dc) {
    if (IsRecording(dc) && !Record(dc, EMR_SETMITERLIMIT, EMRSETMITERLIMIT{{}, limit}))
      return FALSE;
    // Reached only after recording succeeded, so on failure the caller's variable stays untouched.
    if (old) *old = dc.state.miterLimit;
    dc.state.miterLimit = limit;
    return TRUE;
  });
}

extern "C" BOOL WINAPI GetMiterLimit(HDC hdc, PFLOAT plimit) {
  if (!plimit) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return WithDC(hdc, FALSE, [&](DeviceContext& dc) {
    *plimit = dc.state.miterLimit;
    return TRUE;
  });
}

// A colour adjustment is taken only within the ranges the halftoning accepts.
extern "C" BOOL WINAPI SetColorAdjustment(HDC hdc, const COLORADJUSTMENT* lpca) {
  // Taking int lets the unsigned gamma and reference values and the signed adjustments, whose
  // lower limit is negative, go through one test without loss.
  auto within = [](int value, int low, int high) { return value >= low && value <= high; };
  // The null test must come first, as the rest read through the pointer. One field out of range
  // refuses the whole structure, so the stored adjustment is never partly updated.
  if (!lpca || lpca->caSize != sizeof(COLORADJUSTMENT) ||
      (lpca->caFlags & ~(CA_NEGATIVE | CA_LOG_FILTER)) ||
      lpca->caIlluminantIndex > ILLUMINANT_MAX_INDEX ||
      !within(lpca->caRedGamma, RGB_GAMMA_MIN, RGB_GAMMA_MAX) ||
      !within(lpca->caGreenGamma, RGB_GAMMA_MIN, RGB_GAMMA_MAX) ||
      !within(lpca->caBlueGamma, RGB_GAMMA_MIN, RGB_GAMMA_MAX) ||
      !within(lpca->caReferenceBlack, REFERENCE_BLACK_MIN, REFERENCE_BLACK_MAX) ||
      !within(lpca->caReferenceWhite, REFERENCE_WHITE_MIN, REFERENCE_WHITE_MAX) ||
      !within(lpca->caContrast, COLOR_ADJ_MIN, COLOR_ADJ_MAX) ||
      !within(lpca->caBrightness, COLOR_ADJ_MIN, COLOR_ADJ_MAX) ||
      !within(lpca->caColorfulness, COLOR_ADJ_MIN, COLOR_ADJ_MAX) ||
      !within(lpca->caRedGreenTint, COLOR_ADJ_MIN, COLOR_ADJ_MAX)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return WithDC(hdc, FALSE, [&](DeviceContext& dc) {
    if (IsRecording(dc) && !Record(dc, EMR_SETCOLORADJUSTMENT, EMRSETCOLORADJUSTMENT{{}, *lpca}))
      return FALSE;
    dc.state.colorAdjustment = *lpca;
    return TRUE;
  });
}

extern "C" BOOL WINAPI GetColorAdjustment(HDC hdc, LPCOLORADJUSTMENT lpca) {
  if (!lpca) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return WithDC(hdc, FALSE, [&](DeviceContext& dc) {
    *lpca = dc.state.colorAdjustment;
    return TRUE;
  });
}

extern "C" BOOL WINAPI SetBrushOrgEx(HDC hdc, int x, int y, LPPOINT lppt) {
  return WithDC(hdc, FALSE, [&](DeviceContext& dc) {
    if (IsRecording(dc) && !Record(dc, EMR_SETBRUSHORGEX, EMRSETBRUSHORGEX{{}, POINTL{x, y}}))
      return FALSE;
    // The old origin is handed out before it is overwritten; a null lppt means the caller does not
    // want it.
    if (lppt) *lppt = dc.state.brushOrigin;
    dc.state.brushOrigin = POINT{x, y};
    return TRUE;
  });
}

extern "C" BOOL WINAPI GetBrushOrgEx(HDC hdc, LPPOINT lppt) {
  if (!lppt) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return WithDC(hdc, FALSE, [&](DeviceContext& dc) {
    *lppt = dc.state.brushOrigin;
    return TRUE;
  });
}
