// The video windows of the "avivideo" device: each paints its device's current frame, the clip's
// size, from its top left corner.
#include <windows.h>

#include "winmm/winmm-private.h"

namespace platform::winmm {
namespace {

constexpr int kDeviceSlot = 0;  // the window's extra bytes hold its device id

// Painting pulls rather than stores: the window keeps just a device id and asks DeviceFrame for
// the picture at each WM_PAINT. A null clip or a frame index past the end draws nothing.
LRESULT CALLBACK VideoWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Claiming the erase as done keeps the black class brush from flashing between frames.
  if (message == WM_ERASEBKGND) return 1;
  if (message != WM_PAINT) return DefWindowProcW(window, message, wParam, lParam);
  PAINTSTRUCT paint;
  // BeginPaint validates the update region, so it runs even with nothing to draw; otherwise
  // WM_PAINT would keep coming.
  HDC dc = BeginPaint(window, &paint);
  auto device = static_cast<MCIDEVICEID>(GetWindowLongPtrW(window, kDeviceSlot));
  ShownFrame shown = DeviceFrame(device);
  if (shown.clip && shown.frame < shown.clip->frames.size()) {
    // BITMAPINFO declares a single colour entry; this gives room for the 256 of an 8-bit clip,
    // directly behind the header.
    struct {
      BITMAPINFOHEADER header;
      RGBQUAD colors[256];
    } info{};
    info.header = shown.clip->format;
    // GDI finds the colour table biSize bytes in, so the size must match this struct.
    info.header.biSize = sizeof(BITMAPINFOHEADER);
    std::copy(shown.clip->colors.begin(), shown.clip->colors.end(), info.colors);
    info.header.biClrUsed = static_cast<DWORD>(shown.clip->colors.size());
    const BITMAPINFOHEADER& format = info.header;
    SetDIBitsToDevice(dc, 0, 0, format.biWidth, format.biHeight, 0, 0, 0, format.biHeight,
                      shown.clip->frames[shown.frame].data(),
                      reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS);
  }
  EndPaint(window, &paint);
  return 0;
}

void RegisterVideoWindowClass() {
  WNDCLASSW existing;
  if (GetClassInfoW(nullptr, kVideoWindowClass, &existing)) return;
  WNDCLASSW windowClass{};
  windowClass.style = CS_GLOBALCLASS;
  windowClass.lpfnWndProc = VideoWindowProc;
  // The extra bytes start as zero, so messages during creation see device id 0.
  windowClass.cbWndExtra = sizeof(LONG_PTR);
  windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  windowClass.lpszClassName = kVideoWindowClass;
  RegisterClassW(&windowClass);
}

}  // namespace

HWND CreateVideoWindow(MCIDEVICEID device, DWORD style, HWND parent, int width, int height) {
  RegisterVideoWindowClass();
  // WS_VISIBLE is masked out so that the window cannot show before its id is stored.
  HWND window = CreateWindowExW(0, kVideoWindowClass, u"", style & ~WS_VISIBLE, 0, 0, width, height,
                                parent, nullptr, nullptr, nullptr);
  if (window) SetWindowLongPtrW(window, kDeviceSlot, static_cast<LONG_PTR>(device));
  return window;
}

}  // namespace platform::winmm
