// Pens: cosmetic pens of CreatePen, and ExtCreatePen's cosmetic and geometric pens with their
// brush, end cap, join and user style, checked as the platform checks them.
#include <windows.h>

#include <algorithm>
#include <cstdlib>

#include "gdi/gdi-private.h"

namespace platform::gdi {
namespace {

// The most entries a user style may have.
constexpr DWORD kMaxStyleEntries = 16;

HPEN Refuse() {
  SetLastError(ERROR_INVALID_PARAMETER);
  return nullptr;
}

}  // namespace
}  // namespace platform::gdi

using namespace platform::gdi;

extern "C" HPEN WINAPI CreatePen(int iStyle, int cWidth, COLORREF color) {
  if (iStyle < PS_SOLID || iStyle > PS_INSIDEFRAME) return Refuse();
  auto pen = std::make_shared<PenObject>(OBJ_PEN);
  pen->style = static_cast<DWORD>(iStyle);
  pen->width = static_cast<DWORD>(std::abs(cWidth));
  pen->brush = LOGBRUSH{BS_SOLID, color & 0x00FFFFFF, 0};
  return InsertGdiObject<HPEN>(pen);
}

extern "C" HPEN WINAPI CreatePenIndirect(const LOGPEN* plpen) {
  if (!plpen) return Refuse();
  return CreatePen(static_cast<int>(plpen->lopnStyle), plpen->lopnWidth.x, plpen->lopnColor);
}

extern "C" HPEN WINAPI ExtCreatePen(DWORD iPenStyle, DWORD cWidth, const LOGBRUSH* plbrush,
                                    DWORD cStyle, const DWORD* pstyle) {
  DWORD type = iPenStyle & PS_TYPE_MASK;
  DWORD kind = iPenStyle & PS_STYLE_MASK;
  DWORD cap = iPenStyle & PS_ENDCAP_MASK;
  DWORD join = iPenStyle & PS_JOIN_MASK;
  if (!plbrush || (iPenStyle & ~(PS_TYPE_MASK | PS_STYLE_MASK | PS_ENDCAP_MASK | PS_JOIN_MASK)) ||
      (type != PS_COSMETIC && type != PS_GEOMETRIC) || kind > PS_ALTERNATE ||
      cap > PS_ENDCAP_FLAT || join > PS_JOIN_MITER)
    return Refuse();
  if (type == PS_COSMETIC) {
    // A cosmetic pen is one pixel wide, solid-coloured, and never inside a frame.
    if (cWidth > 1 || plbrush->lbStyle != BS_SOLID || kind == PS_INSIDEFRAME) return Refuse();
  } else if (kind == PS_ALTERNATE) {
    return Refuse();
  }
  // A user style has 1 to 16 entries, not all zero; other styles have none.
  if (kind == PS_USERSTYLE) {
    if (!cStyle || cStyle > kMaxStyleEntries || !pstyle ||
        std::all_of(pstyle, pstyle + cStyle, [](DWORD entry) { return entry == 0; }))
      return Refuse();
  } else if (cStyle || pstyle) {
    return Refuse();
  }
  auto pen = std::make_shared<PenObject>(OBJ_EXTPEN);
  pen->style = iPenStyle;
  pen->width = type == PS_COSMETIC ? 1 : cWidth;
  pen->brush = *plbrush;
  pen->brush.lbColor &= 0x00FFFFFF;
  if (kind == PS_USERSTYLE) pen->styleEntries.assign(pstyle, pstyle + cStyle);
  if (type == PS_GEOMETRIC && plbrush->lbStyle != BS_SOLID && plbrush->lbStyle != BS_NULL) {
    pen->brushObject = MakeBrush(*plbrush, nullptr);
    if (!pen->brushObject) return nullptr;
  }
  return InsertGdiObject<HPEN>(pen);
}
