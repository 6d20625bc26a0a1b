// The print command's image reader on any file: an image it accepts also converts to a DIB, and
// is read again reduced to bounds made from its own size (as a page smaller than it would), which
// must accept it alike and keep it within them; read straight into a DIB, reduced or not, it
// gives the DIB of the image read, and a file refused is refused alike.
#include <cstddef>
#include <cstdint>
#include <string>

#include "tools/pnm-image.h"

namespace {

// ReadPnmDib agrees with ToDib of ReadPnmImage.
void CheckDib(const std::string& bytes, bool read, const tools::PnmImage& image, int maxWidth,
              int maxHeight) {
  tools::DibImage dib;
  std::string error;
  if (tools::ReadPnmDib(bytes, &dib, &error, maxWidth, maxHeight) != read) __builtin_trap();
  if (!read) return;
  tools::DibImage expected = tools::ToDib(image);
  if (dib.width != image.width || dib.height != image.height || dib.info != expected.info ||
      dib.bits != expected.bits)
    __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  tools::PnmImage image;
  std::string error;
  bool read = tools::ReadPnmImage(bytes, &image, &error);
  CheckDib(bytes, read, image, 0, 0);
  if (!read) return 0;
  int maxWidth = image.width / 2 + 1, maxHeight = image.height / 3 + 1;
  tools::PnmImage reduced;
  if (!tools::ReadPnmImage(bytes, &reduced, &error, maxWidth, maxHeight) ||
      reduced.width > maxWidth || reduced.height > maxHeight || reduced.width < 1 ||
      reduced.height < 1 ||
      reduced.samples.size() != size_t(reduced.width) * reduced.height * reduced.Channels())
    __builtin_trap();
  CheckDib(bytes, true, reduced, maxWidth, maxHeight);
  return 0;
}
