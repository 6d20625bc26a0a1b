// Reads PBM, PGM and PPM images (P1-P6) and turns them into device-independent bitmaps.
#include "tools/pnm-image.h"

#include <cstring>
#include <functional>
#include <utility>

namespace tools {

namespace {

// The largest image the reader takes: a side of 2^20 pixels and 2^30 samples in all.
constexpr long long kMaxSide = 1 << 20;
constexpr long long kMaxSamples = 1LL << 30;

class Reader {
 public:
  explicit Reader(const std::string& bytes) : bytes_(bytes) {}

  size_t Left() const { return bytes_.size() - at_; }
  const uint8_t* Here() const { return reinterpret_cast<const uint8_t*>(bytes_.data()) + at_; }
  void Skip(size_t count) { at_ += count; }

  // Skips whitespace and comments ("#" to the end of the line) before a header field or a plain
  // sample.
  void SkipSeparators() {
    while (at_ < bytes_.size()) {
      char c = bytes_[at_];
      if (c == '#') {
        while (at_ < bytes_.size() && bytes_[at_] != '\n' && bytes_[at_] != '\r') ++at_;
      } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f') {
        ++at_;
      } else {
        return;
      }
    }
  }

  // A decimal number after separators; false when there is none. A number of more than
  // `maxDigits` digits reads as 10^maxDigits, larger than any the format allows.
  bool Number(long long* value, int maxDigits = 9) {
    SkipSeparators();
    int digits = 0;
    long long result = 0, cap = 1;
    for (int i = 0; i < maxDigits; ++i) cap *= 10;
    while (at_ < bytes_.size() && bytes_[at_] >= '0' && bytes_[at_] <= '9') {
      ++digits;
      result = result >= cap ? cap : result * 10 + (bytes_[at_] - '0');
      ++at_;
    }
    *value = result > cap ? cap : result;
    return digits > 0;
  }

  // A plain bitmap's sample: one '0' or '1', with or without separators between samples.
  bool Bit(uint8_t* bit) {
    SkipSeparators();
    if (at_ >= bytes_.size() || (bytes_[at_] != '0' && bytes_[at_] != '1')) return false;
    *bit = static_cast<uint8_t>(bytes_[at_++] - '0');
    return true;
  }

  // The single whitespace byte that ends a raw image's header.
  bool HeaderEnd() {
    if (at_ >= bytes_.size()) return false;
    char c = bytes_[at_++];
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
  }

 private:
  const std::string& bytes_;
  size_t at_ = 0;
};

bool Fail(std::string* error, const std::string& message) {
  *error = message;
  return false;
}

uint8_t Scale(long long sample, long long maximum) {
  return static_cast<uint8_t>((sample * 255 + maximum / 2) / maximum);
}

// Takes an image's samples in file order (rows top first, each pixel's channels together) and
// hands each kept row to `emit` as it is complete; for an image reduced while it is read, each
// box of pixels that lands on one kept pixel becomes that pixel as each row arrives (a bitmap's
// black where any of the box is black, other samples the box's mean), so that only one kept row
// and one row of sums are held.
class SampleSink {
 public:
  using Emit = std::function<void(long long row, const uint8_t* samples)>;

  SampleSink(PnmKind kind, int channels, long long width, long long height, long long keptWidth,
             long long keptHeight, Emit emit)
      : kind_(kind),
        width_(width),
        height_(height),
        keptHeight_(keptHeight),
        channels_(channels),
        reduced_(keptWidth != width || keptHeight != height),
        emit_(std::move(emit)) {
    row_.resize(static_cast<size_t>(keptWidth * channels_));
    if (!reduced_) return;
    columnOf_.resize(static_cast<size_t>(width));
    columnsOf_.assign(static_cast<size_t>(keptWidth), 0);
    for (long long x = 0; x < width; ++x) {
      columnOf_[static_cast<size_t>(x)] = static_cast<uint32_t>(x * keptWidth / width);
      ++columnsOf_[columnOf_[static_cast<size_t>(x)]];
    }
    sums_.assign(static_cast<size_t>(keptWidth * channels_), 0);
  }

  void Put(uint8_t sample) {
    if (!reduced_) {
      row_[at_++] = sample;
      if (at_ < row_.size()) return;
      at_ = 0;
      emit_(y_++, row_.data());
      return;
    }
    uint64_t& sum = sums_[size_t(columnOf_[static_cast<size_t>(x_)]) * channels_ + channel_];
    if (kind_ == PnmKind::Bitmap)
      sum |= sample;
    else
      sum += sample;
    if (++channel_ < channels_) return;
    channel_ = 0;
    if (++x_ < width_) return;
    x_ = 0;
    ++rowsInBox_;
    long long row = y_ * keptHeight_ / height_;
    ++y_;
    if (y_ < height_ && y_ * keptHeight_ / height_ == row) return;
    for (size_t cell = 0; cell < sums_.size(); ++cell) {
      uint64_t pixels = uint64_t(columnsOf_[cell / size_t(channels_)]) * rowsInBox_;
      row_[cell] = static_cast<uint8_t>(
          kind_ == PnmKind::Bitmap ? (sums_[cell] ? 1 : 0) : (sums_[cell] + pixels / 2) / pixels);
      sums_[cell] = 0;
    }
    rowsInBox_ = 0;
    emit_(row, row_.data());
  }

 private:
  PnmKind kind_;
  long long width_, height_, keptHeight_;
  int channels_;
  bool reduced_;
  Emit emit_;
  std::vector<uint8_t> row_;  // the kept row being made
  size_t at_ = 0;
  std::vector<uint32_t> columnOf_;   // each column's kept column
  std::vector<uint32_t> columnsOf_;  // each kept column's count of columns
  std::vector<uint64_t> sums_;       // the kept row's sums
  long long x_ = 0, y_ = 0;
  int channel_ = 0;
  uint64_t rowsInBox_ = 0;
};

// Reads and checks an image's header, calls `begin` with its kind and kept size (reduced to the
// bounds as FitPnmImage gives it), then hands every kept row to `emit`, top first. False with a
// message in *error for anything that is not a whole PNM image, also after some rows went out.
bool DecodePnm(const std::string& bytes, std::string* error, int maxWidth, int maxHeight,
               const std::function<void(PnmKind kind, int width, int height)>& begin,
               const SampleSink::Emit& emit) {
  if (bytes.size() < 2 || bytes[0] != 'P' || bytes[1] < '1' || bytes[1] > '6')
    return Fail(error, "not a PNM image (no P1-P6 magic number)");
  int format = bytes[1] - '0';
  bool raw = format >= 4;
  PnmKind kind = format % 3 == 1   ? PnmKind::Bitmap
                 : format % 3 == 2 ? PnmKind::Greymap
                                   : PnmKind::Pixmap;
  int channels = kind == PnmKind::Pixmap ? 3 : 1;
  Reader reader(bytes);
  reader.Skip(2);

  long long width = 0, height = 0, maximum = 1;
  if (!reader.Number(&width) || !reader.Number(&height))
    return Fail(error, "the image's width or height is missing");
  if (width <= 0 || height <= 0) return Fail(error, "the image has no pixels");
  if (width > kMaxSide || height > kMaxSide || width * height * channels > kMaxSamples)
    return Fail(error, "the image is too large: at most " + std::to_string(kMaxSide) +
                           " pixels a side and " + std::to_string(kMaxSamples) + " samples");
  if (kind != PnmKind::Bitmap) {
    if (!reader.Number(&maximum)) return Fail(error, "the image's maximum sample is missing");
    if (maximum < 1 || maximum > 65535)
      return Fail(error, "the image's maximum sample is outside 1-65535");
  }
  if (raw && !reader.HeaderEnd()) return Fail(error, "the image's header does not end");

  long long keptWidth, keptHeight;
  FitPnmImage(width, height, maxWidth, maxHeight, &keptWidth, &keptHeight);
  size_t count = static_cast<size_t>(width * height * channels);
  // Every sample takes at least a byte of the file (a raw bitmap a bit), so a file too short for
  // the size it claims is refused before its samples are allocated: a few bytes must not cost a
  // gigabyte.
  size_t rowBytes = static_cast<size_t>((width + 7) / 8);
  size_t sampleBytes = maximum > 255 ? 2 : 1;
  bool tooShort = kind == PnmKind::Bitmap && raw
                      ? reader.Left() / rowBytes < static_cast<size_t>(height)
                      : reader.Left() / (raw ? sampleBytes : 1) < count;
  if (tooShort) return Fail(error, "the image ends before its last pixel");
  begin(kind, static_cast<int>(keptWidth), static_cast<int>(keptHeight));
  SampleSink sink(kind, channels, width, height, keptWidth, keptHeight, emit);

  if (kind == PnmKind::Bitmap && raw) {
    for (long long y = 0; y < height; ++y) {
      const uint8_t* row = reader.Here() + y * rowBytes;
      for (long long x = 0; x < width; ++x) sink.Put((row[x / 8] >> (7 - x % 8)) & 1);
    }
  } else if (kind == PnmKind::Bitmap) {
    for (size_t i = 0; i < count; ++i) {
      uint8_t bit;
      if (!reader.Bit(&bit))
        return Fail(error, "the image ends before its last pixel or holds a sample not 0 or 1");
      sink.Put(bit);
    }
  } else if (raw) {
    const uint8_t* data = reader.Here();
    for (size_t i = 0; i < count; ++i) {
      long long sample = sampleBytes == 2 ? (data[2 * i] << 8) | data[2 * i + 1]
                                          : static_cast<long long>(data[i]);
      if (sample > maximum) return Fail(error, "a sample is above the image's maximum");
      sink.Put(Scale(sample, maximum));
    }
  } else {
    for (size_t i = 0; i < count; ++i) {
      long long sample = 0;
      if (!reader.Number(&sample, 5))
        return Fail(error, "the image ends before its last pixel or holds a bad sample");
      if (sample > maximum) return Fail(error, "a sample is above the image's maximum");
      sink.Put(Scale(sample, maximum));
    }
  }
  return true;
}

}  // namespace

void FitPnmImage(long long width, long long height, long long maxWidth, long long maxHeight,
                 long long* fittedWidth, long long* fittedHeight) {
  *fittedWidth = width;
  *fittedHeight = height;
  if (maxWidth <= 0 || maxHeight <= 0 || (width <= maxWidth && height <= maxHeight)) return;
  // The larger of the two ratios decides: width / maxWidth against height / maxHeight.
  if (width * maxHeight >= height * maxWidth) {
    *fittedHeight = height * maxWidth / width;
    *fittedWidth = maxWidth;
  } else {
    *fittedWidth = width * maxHeight / height;
    *fittedHeight = maxHeight;
  }
  if (*fittedWidth < 1) *fittedWidth = 1;
  if (*fittedHeight < 1) *fittedHeight = 1;
}

bool ReadPnmImage(const std::string& bytes, PnmImage* image, std::string* error, int maxWidth,
                  int maxHeight) {
  PnmImage result;
  size_t rowSize = 0;
  auto begin = [&](PnmKind kind, int width, int height) {
    result.kind = kind;
    result.width = width;
    result.height = height;
    rowSize = static_cast<size_t>(width) * result.Channels();
    result.samples.resize(rowSize * static_cast<size_t>(height));
  };
  auto emit = [&](long long row, const uint8_t* samples) {
    memcpy(&result.samples[static_cast<size_t>(row) * rowSize], samples, rowSize);
  };
  if (!DecodePnm(bytes, error, maxWidth, maxHeight, begin, emit)) return false;
  *image = std::move(result);
  return true;
}

namespace {

void PutWord(std::vector<uint8_t>& out, size_t at, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

int BitsPerPixel(PnmKind kind) {
  return kind == PnmKind::Bitmap ? 1 : kind == PnmKind::Greymap ? 8 : 24;
}

size_t DibStride(PnmKind kind, int width) {
  return ((static_cast<size_t>(width) * BitsPerPixel(kind) + 31) / 32) * 4;
}

// A bottom-up DIB of the kind and size with its header and colour table, its rows zero.
DibImage EmptyDib(PnmKind kind, int width, int height) {
  int bitsPerPixel = BitsPerPixel(kind);
  int colours = kind == PnmKind::Bitmap ? 2 : kind == PnmKind::Greymap ? 256 : 0;
  size_t stride = DibStride(kind, width);

  DibImage dib;
  dib.width = width;
  dib.height = height;
  constexpr size_t kHeaderSize = 40;
  dib.info.assign(kHeaderSize + 4 * static_cast<size_t>(colours), 0);
  PutWord(dib.info, 0, kHeaderSize, 4);                   // biSize
  PutWord(dib.info, 4, static_cast<uint32_t>(width), 4);  // biWidth
  PutWord(dib.info, 8, static_cast<uint32_t>(height),
          4);                                                     // biHeight: bottom-up
  PutWord(dib.info, 12, 1, 2);                                    // biPlanes
  PutWord(dib.info, 14, static_cast<uint32_t>(bitsPerPixel), 2);  // biBitCount
  PutWord(dib.info, 20, static_cast<uint32_t>(stride * height),
          4);                                                // biSizeImage
  PutWord(dib.info, 32, static_cast<uint32_t>(colours), 4);  // biClrUsed
  for (int i = 0; i < colours; ++i) {
    // Entry 0 of a bitmap's table is white and entry 1 black; a greymap's entries are its levels.
    uint8_t level = kind == PnmKind::Bitmap ? (i == 0 ? 255 : 0) : static_cast<uint8_t>(i);
    std::memset(&dib.info[kHeaderSize + 4 * i], level, 3);
  }
  dib.bits.assign(stride * height, 0);
  return dib;
}

// Image row `y` (its samples as PnmImage holds them) put into the DIB's rows.
void PutDibRow(PnmKind kind, DibImage* dib, int y, const uint8_t* source) {
  uint8_t* row = &dib->bits[DibStride(kind, dib->width) * (dib->height - 1 - y)];
  for (int x = 0; x < dib->width; ++x) {
    switch (kind) {
      case PnmKind::Bitmap:
        if (source[x]) row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
        break;
      case PnmKind::Greymap:
        row[x] = source[x];
        break;
      case PnmKind::Pixmap:
        row[3 * x] = source[3 * x + 2];
        row[3 * x + 1] = source[3 * x + 1];
        row[3 * x + 2] = source[3 * x];
        break;
    }
  }
}

}  // namespace

DibImage ToDib(const PnmImage& image) {
  DibImage dib = EmptyDib(image.kind, image.width, image.height);
  for (int y = 0; y < image.height; ++y)
    PutDibRow(image.kind, &dib, y,
              &image.samples[static_cast<size_t>(y) * image.width * image.Channels()]);
  return dib;
}

bool ReadPnmDib(const std::string& bytes, DibImage* dib, std::string* error, int maxWidth,
                int maxHeight) {
  DibImage result;
  PnmKind kind = PnmKind::Bitmap;
  auto begin = [&](PnmKind imageKind, int width, int height) {
    kind = imageKind;
    result = EmptyDib(kind, width, height);
  };
  auto emit = [&](long long row, const uint8_t* samples) {
    PutDibRow(kind, &result, static_cast<int>(row), samples);
  };
  if (!DecodePnm(bytes, error, maxWidth, maxHeight, begin, emit)) return false;
  *dib = std::move(result);
  return true;
}

}  // namespace tools
