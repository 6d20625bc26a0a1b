// The print command's image reader on any file: an image it accepts also converts to a DIB.
#include <cstddef>
#include <cstdint>
#include <string>

#include "tools/pnm-image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  tools::PnmImage image;
  std::string error;
  if (tools::ReadPnmImage(bytes, &image, &error)) tools::ToDib(image);
  return 0;
}
