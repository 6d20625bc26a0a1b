// A clip file that any program may name to the multimedia device: read as the device reads it,
// and every byte of each frame it keeps touched, as painting the frame would.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "winmm/winmm-private.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::winmm::AviClip clip;
  if (!platform::winmm::ParseAviFile(std::string_view(reinterpret_cast<const char*>(data), size),
                                     &clip))
    return 0;
  const BITMAPINFOHEADER& format = clip.format;
  size_t stride = (static_cast<size_t>(format.biWidth) * format.biBitCount + 31) / 32 * 4;
  BYTE sum = 0;
  for (const std::vector<BYTE>& frame : clip.frames)
    for (size_t i = 0; i < stride * static_cast<size_t>(format.biHeight); ++i) sum += frame.at(i);
  (void)sum;
  return 0;
}
