// What the window system's painting aspects share: the display's settings (desktop size and
// colours as the root holds them), icons and cursors as handles, and the PNG writer behind
// screenshots.
#ifndef VELMAR_PLATFORM_USER_PAINT_PRIVATE_H
#define VELMAR_PLATFORM_USER_PAINT_PRIVATE_H

#include <windows.h>

#include <memory>
#include <string>

#include <platform/handle-table.h>

namespace platform::gdi {
class BitmapObject;
}

namespace platform::user {

// ---- The display's settings (paint-metrics.cpp) ----

// The root settings a test changes: "DesktopWidth", "DesktopHeight" (pixels) and "SysColor<n>"
// (a COLORREF of GetSysColor's index n, decimal or 0x hexadecimal).
inline constexpr int kDefaultDesktopWidth = 1024;
inline constexpr int kDefaultDesktopHeight = 768;
inline constexpr int kSysColorCount = 31;  // COLOR_SCROLLBAR ... COLOR_MENUBAR
SIZE DesktopSize();
// The non-client metrics and fonts of SPI_GETNONCLIENTMETRICS.
const NONCLIENTMETRICSW& NonClientMetrics();

// ---- Icons and cursors (paint-image.cpp) ----

// An icon or cursor: a colour bitmap (null for a monochrome one) and an AND mask (for a
// monochrome one twice as high: AND mask above, XOR image below).
class IconObject final : public HandleObject {
 public:
  IconObject();
  ~IconObject() override;
  bool isIcon = true;
  POINT hotSpot{0, 0};
  HBITMAP color = nullptr;
  HBITMAP mask = nullptr;
  SIZE size{0, 0};
  bool shared = false;  // a system image or LR_SHARED: DestroyIcon leaves it alone
};
std::shared_ptr<IconObject> LookupIcon(HICON icon);

// ---- Drawing (paint-draw.cpp) ----

// A brush of the 50% dither: a one-bit checkerboard that draws in the DC's text and background
// colours, as the grey caret and the classic scroll-bar track use it. The caller deletes it.
HBRUSH CreateDitherBrush();

// ---- The caret (paint-caret.cpp) ----

// Shows or hides the calling thread's caret as its blink on the virtual clock says; called when
// the thread looks at its queue.
void CaretFollowClock();
// BeginPaint of a window takes the caret off it when the caret is in it or in one of its
// children; its EndPaint puts the caret back.
void CaretHoldForPaint(HWND window);
void CaretReleaseAfterPaint(HWND window);

// ---- PNG files (paint-png.cpp) ----

// Writes the pixels of a 32-bit (B, G, R, x) bitmap's rectangle as an 8-bit RGB PNG file; false
// with the last error set when the file cannot be written.
bool WriteBitmapPng(HBITMAP bitmap, const RECT& area, const std::string& path);
bool WriteBitmapPng(const std::shared_ptr<gdi::BitmapObject>& bitmap, const RECT& area,
                    const std::string& path);

}  // namespace platform::user

#endif
