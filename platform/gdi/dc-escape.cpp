// Escapes on a printer DC: GDI answers the document escapes and the page-geometry escapes
// (GETPHYSPAGESIZE, GETPRINTINGOFFSET) itself, the font-management escapes
// (0x100 to 0x3FE) go to the driver's DrvFontManagement with the DC's font realised for the
// device, and every other escape (the pass-through of raw printer data and the driver's private
// escapes) goes to the driver's DrvEscape, each after the printer interface DLL heard of it
// (EPSPRINTING, which the interface DLL passes on itself, excepted). A driver without the
// function answers 0.
#include <windows.h>
#include <winddiui.h>

#include "gdi/gdi-private.h"
#include "gdi/text-private.h"

namespace platform::gdi {
namespace {

// The escapes GDI carries out itself through Escape.
bool IsGdiEscape(int escape) {
  switch (escape) {
    case QUERYESCSUPPORT:
    case SETABORTPROC:
    case ENDDOC:
    case ABORTDOC:
    case GETPHYSPAGESIZE:
    case GETPRINTINGOFFSET:
      return true;
    default:
      return false;
  }
}

// The escapes of the driver's font management.
constexpr int kFirstFontEscape = 0x100;
constexpr int kLastFontEscape = 0x3FE;

bool IsFontManagementEscape(int escape) {
  return escape >= kFirstFontEscape && escape <= kLastFontEscape;
}

// GETPHYSPAGESIZE and GETPRINTINGOFFSET: the printer's physical page and the printable area's
// offset on it, in device pixels, as a POINT. Only a printer DC has them; `outSize` 0 stands for
// Escape's buffer of unknown size.
int PageGeometryEscape(HDC hdc, int escape, int outSize, LPVOID out) {
  auto dc = ResolveDC(hdc);
  if (!dc) return SP_ERROR;
  if (!out || (outSize && outSize < static_cast<int>(sizeof(POINT)))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return SP_ERROR;
  }
  std::lock_guard<std::recursive_mutex> guard(dc->lock);
  if (!dc->device) return 0;
  const GDIINFO& info = dc->Capabilities();
  POINT answer = escape == GETPHYSPAGESIZE ? POINT{info.szlPhysSize.cx, info.szlPhysSize.cy}
                                           : POINT{info.ptlPhysOffset.x, info.ptlPhysOffset.y};
  memcpy(out, &answer, sizeof answer);
  return 1;
}

int DriverEscape(HDC hdc, int escape, int inSize, LPCSTR in, int outSize, LPSTR out) {
  auto dc = ResolveDC(hdc);
  if (!dc) return SP_ERROR;
  if (inSize < 0 || outSize < 0 || (inSize && !in)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return SP_ERROR;
  }
  std::lock_guard<std::recursive_mutex> guard(dc->lock);
  if (!dc->device) return 0;  // a memory DC has no driver to ask
  // Whether the driver's font management is asked: a font escape, or whether it supports one.
  bool fontQuery = false;
  if (escape == QUERYESCSUPPORT && inSize >= static_cast<int>(sizeof(DWORD))) {
    DWORD asked;
    memcpy(&asked, in, sizeof asked);
    if (IsGdiEscape(static_cast<int>(asked))) return TRUE;
    fontQuery = IsFontManagementEscape(static_cast<int>(asked));
  }
  DOCEVENT_ESCAPE event{escape, inSize, const_cast<LPSTR>(in)};
  int heard = dc->DocumentEvent(hdc, DOCUMENTEVENT_ESCAPE, sizeof event, &event,
                                static_cast<ULONG>(outSize), out);
  // EPSPRINTING is the interface DLL's to pass on, in the form its driver takes; only a DC
  // without document events hands it to the driver itself.
  if (escape == EPSPRINTING && dc->documentEvent) return heard;
  bool answered = false;
  ULONG result = 0;
  if (fontQuery || IsFontManagementEscape(escape)) {
    // The font the DC would draw text with, realised for the device.
    std::shared_ptr<RealizedFont> font;
    if (!fontQuery && !(font = RealizeFont(*dc))) return 0;
    result = dc->device->FontManagement(font ? font->Object() : nullptr, static_cast<ULONG>(escape),
                                        static_cast<ULONG>(inSize), const_cast<LPSTR>(in),
                                        static_cast<ULONG>(outSize), out, &answered);
  } else {
    result = dc->device->Escape(static_cast<ULONG>(escape), static_cast<ULONG>(inSize),
                                const_cast<LPSTR>(in), static_cast<ULONG>(outSize), out, &answered);
  }
  return answered ? static_cast<int>(result) : 0;
}

}  // namespace
}  // namespace platform::gdi

using namespace platform::gdi;

extern "C" int WINAPI ExtEscape(HDC hdc, int iEscape, int cjInput, LPCSTR lpInData, int cjOutput,
                                LPSTR lpOutData) {
  if (iEscape == GETPHYSPAGESIZE || iEscape == GETPRINTINGOFFSET) {
    if (cjOutput <= 0) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return SP_ERROR;
    }
    return PageGeometryEscape(hdc, iEscape, cjOutput, lpOutData);
  }
  return DriverEscape(hdc, iEscape, cjInput, lpInData, cjOutput, lpOutData);
}

extern "C" int WINAPI Escape(HDC hdc, int iEscape, int cjIn, LPCSTR pvIn, LPVOID pvOut) {
  switch (iEscape) {
    case ABORTDOC:
      return AbortDoc(hdc);
    case ENDDOC:
      return EndDoc(hdc);
    case SETABORTPROC:
      return SetAbortProc(hdc, reinterpret_cast<ABORTPROC>(const_cast<LPSTR>(pvIn)));
    case GETPHYSPAGESIZE:
    case GETPRINTINGOFFSET:
      return PageGeometryEscape(hdc, iEscape, 0, pvOut);
    default:
      // Escape gives no output size: the driver learns only the buffer.
      return DriverEscape(hdc, iEscape, cjIn, pvIn, 0, static_cast<LPSTR>(pvOut));
  }
}
