// Brushes: solid, hatched, pattern (a copy of a bitmap) and DIB pattern (a packed DIB decoded
// into a bitmap of its own), and CreateBrushIndirect over all of them.
#include <windows.h>

#include "gdi/gdi-private.h"

namespace platform::gdi {
namespace {

HBRUSH InsertBrush(std::shared_ptr<BrushObject> brush) { return InsertGdiObject<HBRUSH>(brush); }

// A copy of a bitmap's pixels and colours, so that the brush outlives changes to the bitmap.
std::shared_ptr<BitmapObject> CopyBitmap(const BitmapObject& source) {
  std::shared_ptr<BitmapObject> copy = BitmapObject::Create(source.Width(), source.Height(),
                                                            source.bitCount, source.colors,
                                                            source.masks, false, nullptr);
  if (!copy) return nullptr;
  copy->monochromeDevice = source.monochromeDevice;
  size_t rowBytes = (size_t(source.Width()) * source.bitCount + 7) / 8;
  for (LONG y = 0; y < source.Height(); ++y) memcpy(copy->Row(y), source.Row(y), rowBytes);
  return copy;
}

}  // namespace

std::shared_ptr<BrushObject> MakeBrush(const LOGBRUSH& logical, const void* packedDib) {
  auto brush = std::make_shared<BrushObject>();
  brush->style = logical.lbStyle;
  brush->color = logical.lbColor & 0x00FFFFFF;
  switch (logical.lbStyle) {
    case BS_SOLID:
    case BS_NULL:
      return brush;
    case BS_HATCHED:
      if (logical.lbHatch > HS_DIAGCROSS) break;
      brush->hatch = logical.lbHatch;
      return brush;
    case BS_PATTERN:
    case BS_PATTERN8X8: {
      auto bitmap = LookupGdiObject<BitmapObject>(reinterpret_cast<HGDIOBJ>(logical.lbHatch));
      if (!bitmap) break;
      brush->style = BS_PATTERN;
      brush->pattern = CopyBitmap(*bitmap);
      return brush->pattern ? brush : nullptr;
    }
    case BS_DIBPATTERNPT:
    case BS_DIBPATTERN:
    case BS_DIBPATTERN8X8: {
      // lbColor says whether the colour table holds RGB quads or palette indices.
      const void* dib = packedDib ? packedDib : reinterpret_cast<const void*>(logical.lbHatch);
      brush->style = BS_DIBPATTERN;
      brush->color = 0;
      brush->pattern = DecodePackedDib(dib, logical.lbColor & 0xFFFF);
      return brush->pattern ? brush : nullptr;
    }
    default:
      break;
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return nullptr;
}

}  // namespace platform::gdi

using namespace platform::gdi;

extern "C" HBRUSH WINAPI CreateSolidBrush(COLORREF color) {
  return InsertBrush(MakeBrush(LOGBRUSH{BS_SOLID, color, 0}, nullptr));
}

extern "C" HBRUSH WINAPI CreateHatchBrush(int iHatch, COLORREF color) {
  auto brush = MakeBrush(LOGBRUSH{BS_HATCHED, color, static_cast<ULONG_PTR>(iHatch)}, nullptr);
  return brush ? InsertBrush(brush) : nullptr;
}

extern "C" HBRUSH WINAPI CreatePatternBrush(HBITMAP hbm) {
  auto brush = MakeBrush(LOGBRUSH{BS_PATTERN, 0, reinterpret_cast<ULONG_PTR>(hbm)}, nullptr);
  return brush ? InsertBrush(brush) : nullptr;
}

extern "C" HBRUSH WINAPI CreateDIBPatternBrushPt(const VOID* lpPackedDIB, UINT iUsage) {
  if (!lpPackedDIB || iUsage > DIB_PAL_COLORS) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto brush = MakeBrush(LOGBRUSH{BS_DIBPATTERNPT, iUsage, 0}, lpPackedDIB);
  return brush ? InsertBrush(brush) : nullptr;
}

extern "C" HBRUSH WINAPI CreateBrushIndirect(const LOGBRUSH* plbrush) {
  if (!plbrush) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // A BS_DIBPATTERN brush's lbHatch is a global memory handle holding the packed DIB.
  if (plbrush->lbStyle == BS_DIBPATTERN) {
    HGLOBAL memory = reinterpret_cast<HGLOBAL>(plbrush->lbHatch);
    const void* dib = GlobalLock(memory);
    if (!dib) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    auto brush = MakeBrush(*plbrush, dib);
    GlobalUnlock(memory);
    return brush ? InsertBrush(brush) : nullptr;
  }
  auto brush = MakeBrush(*plbrush, nullptr);
  return brush ? InsertBrush(brush) : nullptr;
}
