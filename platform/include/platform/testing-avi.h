// Support for the tests and the fixture tool: small uncompressed AVI clips (RIFF "AVI ", one
// 24-bit video stream, each frame one solid colour), written byte for byte as the format lays them
// out, so that the multimedia stand-in reads the files a real clip would have.
#ifndef VELMAR_PLATFORM_TESTING_AVI_H
#define VELMAR_PLATFORM_TESTING_AVI_H

#include <windows.h>

#ifndef RC_INVOKED
#include <string>
#include <vector>

namespace platform::testing {

struct AviClip {
  int width = 16;
  int height = 12;
  DWORD microsecondsPerFrame = 66667;  // 15 frames a second
  std::vector<COLORREF> frames;        // each frame's colour
};

// A clip of `count` frames whose colours tell them apart (AviFrameColor).
AviClip AviClipOfFrames(int count, int width = 16, int height = 12);
// Frame n's colour in AviClipOfFrames: red n * 10 (mod 256), green 255 - n, blue 128.
COLORREF AviFrameColor(int frame);

// The clip's file: RIFF "AVI " with the main header, one "vids" stream ("strh", "strf" with a
// BITMAPINFOHEADER, BI_RGB, 24 bits, bottom-up), the "movi" list of "00db" frames and "idx1".
std::string AviFileBytes(const AviClip& clip);
// Writes it to a host file; false when it cannot.
bool WriteAviFile(const std::string& path, const AviClip& clip);

}  // namespace platform::testing
#endif  // RC_INVOKED

#endif
