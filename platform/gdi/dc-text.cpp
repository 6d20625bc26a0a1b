// The text state of a DC: alignment, character extra and justification.
#include <windows.h>

#include "gdi/gdi-private.h"
#include "gdi/metafile-private.h"

using namespace platform::gdi;

// Bits outside TA_MASK are kept as given, as the platform keeps them.
extern "C" UINT WINAPI SetTextAlign(HDC hdc, UINT align) {
  return WithDC(hdc, UINT(GDI_ERROR), [&](DeviceContext& dc) {
    if (IsRecording(dc) && !RecordValue(dc, EMR_SETTEXTALIGN, align)) return UINT(GDI_ERROR);
    UINT previous = dc.state.text.align;
    dc.state.text.align = align;
    return previous;
  });
}

extern "C" UINT WINAPI GetTextAlign(HDC hdc) {
  return WithDC(hdc, UINT(GDI_ERROR), [&](DeviceContext& dc) { return dc.state.text.align; });
}

// A count of zero (or no extra) ends the justification.
extern "C" BOOL WINAPI SetTextJustification(HDC hdc, int extra, int count) {
  if (count < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return WithDC(hdc, FALSE, [&](DeviceContext& dc) {
    dc.state.text.breakExtra = count == 0 ? 0 : extra;
    dc.state.text.breakCount = extra == 0 ? 0 : count;
    return TRUE;
  });
}

// 0x80000000 is the platform's failure result.
extern "C" int WINAPI SetTextCharacterExtra(HDC hdc, int extra) {
  return WithDC(hdc, int(0x80000000), [&](DeviceContext& dc) {
    int previous = dc.state.text.characterExtra;
    dc.state.text.characterExtra = extra;
    return previous;
  });
}

extern "C" int WINAPI GetTextCharacterExtra(HDC hdc) {
  return WithDC(hdc, int(0x80000000),
                [&](DeviceContext& dc) { return dc.state.text.characterExtra; });
}
