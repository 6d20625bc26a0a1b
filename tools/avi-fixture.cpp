// Writes a small uncompressed AVI clip for the multimedia device's tests and the animation
// control's fixtures: one 24-bit video stream, each frame a solid colour that tells it apart.
//   velmar-avi-fixture OUTPUT.avi [--frames N] [--width W] [--height H] [--frame-us MICROSECONDS]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <platform/testing-avi.h>

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: velmar-avi-fixture OUTPUT.avi [--frames N] [--width W] [--height H] "
               "[--frame-us MICROSECONDS]\n");
  return 2;
}

// A whole decimal number in 1..limit, else false.
bool ReadCount(const char* text, long limit, long* value) {
  char* end = nullptr;
  *value = std::strtol(text, &end, 10);
  return end != text && *end == '\0' && *value >= 1 && *value <= limit;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argv[1][0] == '-') return Usage();
  long frames = 10, width = 16, height = 12, microseconds = 66667;
  for (int i = 2; i < argc; i += 2) {
    if (i + 1 >= argc) return Usage();
    std::string option = argv[i];
    long* value = option == "--frames"     ? &frames
                  : option == "--width"    ? &width
                  : option == "--height"   ? &height
                  : option == "--frame-us" ? &microseconds
                                           : nullptr;
    long limit = option == "--frame-us" ? 10000000 : option == "--frames" ? 10000 : 4096;
    if (!value || !ReadCount(argv[i + 1], limit, value)) return Usage();
  }
  platform::testing::AviClip clip = platform::testing::AviClipOfFrames(
      static_cast<int>(frames), static_cast<int>(width), static_cast<int>(height));
  clip.microsecondsPerFrame = static_cast<DWORD>(microseconds);
  if (!platform::testing::WriteAviFile(argv[1], clip)) {
    std::fprintf(stderr, "velmar-avi-fixture: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
