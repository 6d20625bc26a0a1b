// Portable anymap images (PBM, PGM and PPM, in their plain and raw forms) read into memory, and
// the device-independent bitmap that hands one to GDI, made from an image read or read into
// directly.
#ifndef VELMAR_TOOLS_PNM_IMAGE_H
#define VELMAR_TOOLS_PNM_IMAGE_H

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

enum class PnmKind { Bitmap, Greymap, Pixmap };

// An image's samples, top row first: a bitmap holds one byte per pixel, 1 for black and 0 for
// white as PBM has it; a greymap one byte per pixel, 0 black to 255 white; a pixmap three bytes
// per pixel, red, green, blue, each 0 to 255. Samples of a larger maximum are scaled to 255.
struct PnmImage {
  PnmKind kind = PnmKind::Bitmap;
  int width = 0;
  int height = 0;
  std::vector<uint8_t> samples;

  int Channels() const { return kind == PnmKind::Pixmap ? 3 : 1; }
};

// Reads an image from the bytes of a file. False with a message in *error for anything that is
// not a whole PNM image: an unknown magic number, a missing or bad field, a size of 0 or one too
// large to hold, a maximum outside 1-65535, a sample above the maximum, or too few samples.
// With bounds (both above 0), an image larger than them is reduced as it is read to the size
// FitPnmImage gives: each box of pixels that lands on one kept pixel becomes that pixel, black
// for a bitmap where any pixel of the box is black, the box's mean for other images; only the
// kept samples are held, never the image at its own size.
bool ReadPnmImage(const std::string& bytes, PnmImage* image, std::string* error, int maxWidth = 0,
                  int maxHeight = 0);

// The largest size within maxWidth x maxHeight that keeps the image's aspect (the larger of the
// two ratios decides, each side at least 1); the image's own size when it fits or a bound is 0.
void FitPnmImage(long long width, long long height, long long maxWidth, long long maxHeight,
                 long long* fittedWidth, long long* fittedHeight);

// The image as a bottom-up device-independent bitmap: the BITMAPINFO bytes (header and colour
// table) and the pixel rows, each padded to 4 bytes. A bitmap becomes 1 bit per pixel with the
// table {white, black}, so that its bits stay PBM's; a greymap 8 bits with a grey table; a pixmap
// 24 bits in blue, green, red order.
struct DibImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> info;
  std::vector<uint8_t> bits;
};
DibImage ToDib(const PnmImage& image);

// Reads an image as ReadPnmImage does (the same checks, messages and reduction to the bounds)
// straight into the bitmap ToDib makes of it: each kept row goes into the bitmap as it is made,
// so that the image is held once, at the bitmap's depth (a bit a pixel for a bitmap).
bool ReadPnmDib(const std::string& bytes, DibImage* dib, std::string* error, int maxWidth = 0,
                int maxHeight = 0);

}  // namespace tools

#endif
