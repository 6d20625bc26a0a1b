// The display: device contexts drawing on a part of a 32-bit bitmap (a top-level window's own
// bitmap, or the desktop's), with device (0, 0) at the part's top left and drawing limited to a
// visible region; the desktop's bitmap; CreateDCW of "DISPLAY"; and the DCs' layout.
#include <windows.h>

#include <cstring>
#include <mutex>

#include "gdi/gdi-private.h"

namespace platform::gdi {

std::shared_ptr<BitmapObject> BitmapView(const std::shared_ptr<BitmapObject>& whole,
                                         const RECT& part) {
  if (!whole || whole->bitCount != 32 || whole->surface->lDelta <= 0 || part.left < 0 ||
      part.top < 0 || part.right > whole->Width() || part.bottom > whole->Height() ||
      part.right <= part.left || part.bottom <= part.top) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto view = std::make_shared<BitmapObject>();
  view->bitCount = 32;
  memcpy(view->masks, whole->masks, sizeof view->masks);
  BYTE* bits = whole->Row(part.top) + size_t(part.left) * 4;
  HBITMAP surface = EngCreateBitmap(SIZEL{part.right - part.left, part.bottom - part.top},
                                    whole->surface->lDelta, BMF_32BPP, BMF_TOPDOWN, bits);
  if (!surface) return nullptr;
  view->surfaceHandle = reinterpret_cast<HSURF>(surface);
  view->surface = EngLockSurface(view->surfaceHandle);
  view->palette = EngCreatePalette(PAL_BGR, 0, nullptr, 0, 0, 0);
  view->dibSection = true;  // its bits are another's
  view->viewed = whole;
  if (!view->surface || !view->palette) return nullptr;
  return view;
}

HDC CreateDisplayDC(const std::shared_ptr<BitmapObject>& view,
                    const std::optional<Region>& visible) {
  if (!view) return nullptr;
  auto dc = std::make_shared<DeviceContext>(OBJ_DC);
  dc->display = true;
  dc->memoryCapabilities = DisplayCapabilities();
  dc->state.bitmap = view;
  dc->visible = visible;
  HDC handle = InsertGdiObject<HDC>(dc);
  if (handle) MarkBitmapSelection(*dc, view);
  return handle;
}

std::shared_ptr<BitmapObject> DesktopBitmap() {
  static std::mutex lock;
  static std::shared_ptr<BitmapObject>* desktop = new std::shared_ptr<BitmapObject>;
  std::lock_guard<std::mutex> guard(lock);
  GDIINFO info = DisplayCapabilities();
  LONG width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  if (width <= 0 || height <= 0) {
    width = static_cast<LONG>(info.ulHorzRes);
    height = static_cast<LONG>(info.ulVertRes);
  }
  // A test may change the desktop's size; the bitmap follows at the next use.
  if (!*desktop || (*desktop)->Width() != width || (*desktop)->Height() != height)
    *desktop = BitmapObject::Create(width, height, 32, {}, nullptr, true, nullptr);
  return *desktop;
}

// The display's DC: a DC on the whole desktop, for CreateDCW(u"DISPLAY", null, null, null).
HDC CreateDesktopContext() {
  std::shared_ptr<BitmapObject> desktop = DesktopBitmap();
  if (!desktop) return nullptr;
  return CreateDisplayDC(BitmapView(desktop, RECT{0, 0, desktop->Width(), desktop->Height()}),
                         std::nullopt);
}

}  // namespace platform::gdi

using namespace platform::gdi;

extern "C" DWORD WINAPI SetLayout(HDC hdc, DWORD l) {
  return WithDC(hdc, DWORD(GDI_ERROR), [&](DeviceContext& dc) {
    DWORD previous = dc.state.layout;
    dc.state.layout = l;
    dc.state.layoutWidth = dc.SurfaceSize().cx;
    return previous;
  });
}

extern "C" DWORD WINAPI GetLayout(HDC hdc) {
  return WithDC(hdc, DWORD(GDI_ERROR), [&](DeviceContext& dc) { return dc.state.layout; });
}
