// The print command's image reader on any file: an image it accepts also converts to a DIB, and
// is read again reduced to bounds made from its own size (as a page smaller than it would), which
// must accept it alike and keep it within them.
#include <cstddef>
#include <cstdint>
#include <string>

#include "tools/pnm-image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  tools::PnmImage image;
  std::string error;
  if (!tools::ReadPnmImage(bytes, &image, &error)) return 0;
  tools::ToDib(image);
  int maxWidth = image.width / 2 + 1, maxHeight = image.height / 3 + 1;
  tools::PnmImage reduced;
  if (!tools::ReadPnmImage(bytes, &reduced, &error, maxWidth, maxHeight) ||
      reduced.width > maxWidth || reduced.height > maxHeight || reduced.width < 1 ||
      reduced.height < 1 ||
      reduced.samples.size() != size_t(reduced.width) * reduced.height * reduced.Channels())
    __builtin_trap();
  tools::ToDib(reduced);
  return 0;
}
