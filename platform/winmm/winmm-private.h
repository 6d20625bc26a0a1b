// WINMM.DLL's own declarations: the AVI files its "avivideo" device reads, the open devices and
// their video windows, shared by its aspects and its tests.
#ifndef VELMAR_PLATFORM_WINMM_PRIVATE_H
#define VELMAR_PLATFORM_WINMM_PRIVATE_H

#include <windows.h>
#include <mmsystem.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform::winmm {

// ---- AVI files (avi-file.cpp) ----

// The largest clip frame the device takes, in pixels a side.
inline constexpr LONG kMaxFrameSide = 4096;

// An uncompressed clip as the device plays it: its frames as bottom-up DIB bits of one format.
struct AviClip {
  DWORD microsecondsPerFrame = 0;
  BITMAPINFOHEADER format{};    // biHeight positive (bottom-up)
  std::vector<RGBQUAD> colors;  // the colour table of an 8-bit clip
  std::vector<std::vector<BYTE>> frames;
};

// Reads a clip from a file's bytes: RIFF "AVI " with a main header and a "vids" stream of BI_RGB
// frames (8, 24 or 32 bits) in its "movi" list; false for anything else or a clip without frames.
bool ParseAviFile(std::string_view bytes, AviClip* clip);

// ---- The devices (mci-device.cpp) and their video windows (video-window.cpp) ----

// The class of the video windows.
inline constexpr char16_t kVideoWindowClass[] = u"AVIWnd32";

// The video window of a device opened on a clip: hidden until shown, the clip's size, at (0, 0)
// of its parent; it paints the device's current frame. Null when it cannot be made.
HWND CreateVideoWindow(MCIDEVICEID device, DWORD style, HWND parent, int width, int height);

// What the video window paints: the clip and the frame the device is at (null clip when the
// device is gone).
struct ShownFrame {
  std::shared_ptr<const AviClip> clip;
  DWORD frame = 0;
};
ShownFrame DeviceFrame(MCIDEVICEID device);

}  // namespace platform::winmm

#endif
