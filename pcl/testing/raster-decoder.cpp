#include "pcl/testing/raster-decoder.h"

#include <cstdlib>
#include <cstring>

namespace raster_tests {

namespace {

constexpr uint8_t kEscape = 0x1B;

// One parameter of a parameterised escape sequence: its value and its letter (lower case).
struct Parameter {
  bool hasValue = false;
  bool relative = false;  // the value carried a sign
  double value = 0;
  char letter = 0;
};

size_t RowBytes(int width) { return width > 0 ? (static_cast<size_t>(width) + 7) / 8 : 0; }

}  // namespace

RasterPage::RasterPage(int width, int height)
    : width_(width), height_(height), pixels_(static_cast<size_t>(width) * height, 0) {}

bool RasterPage::Fail(const std::string& why) {
  if (error_.empty()) error_ = why;
  return false;
}

bool RasterPage::Black(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return false;
  return pixels_[static_cast<size_t>(y) * width_ + x] != 0;
}

std::string RasterPage::Row(int y) const {
  std::string row;
  for (int x = 0; x < width_; ++x) row += Black(x, y) ? '#' : '.';
  return row;
}

int RasterPage::BlackCount() const {
  int count = 0;
  for (uint8_t pixel : pixels_) count += pixel;
  return count;
}

void RasterPage::PaintSeedRow() {
  DecodedGraphic& graphic = graphics.back();
  ++graphic.rows;
  int y = rowY_++;
  if (y < 0 || y >= height_) return;
  for (int column = 0; column < rasterWidth_; ++column) {
    if (!(seed_[column / 8] & (0x80 >> (column % 8)))) continue;
    int x = graphic.x + column;
    if (x >= 0 && x < width_) pixels_[static_cast<size_t>(y) * width_ + x] = 1;
  }
}

void RasterPage::DecodeRow(int method, const uint8_t* data, size_t length) {
  size_t n = seed_.size();
  switch (method) {
    case 0:
      std::fill(seed_.begin(), seed_.end(), 0);
      memcpy(seed_.data(), data, length < n ? length : n);
      break;
    case 2: {
      std::fill(seed_.begin(), seed_.end(), 0);
      size_t out = 0;
      for (size_t at = 0; at < length;) {
        int control = static_cast<int8_t>(data[at++]);
        if (control >= 0) {
          for (int i = 0; i <= control && at < length; ++i, ++at)
            if (out < n) seed_[out++] = data[at];
        } else if (control != -128 && at < length) {
          for (int i = 0; i < 1 - control; ++i)
            if (out < n) seed_[out++] = data[at];
          ++at;
        }
      }
      break;
    }
    case 3: {
      size_t position = 0;
      for (size_t at = 0; at < length;) {
        uint8_t command = data[at++];
        size_t count = (command >> 5) + 1;
        size_t offset = command & 31;
        if (offset == 31) {
          uint8_t more;
          do {
            more = at < length ? data[at++] : 0;
            offset += more;
          } while (more == 255);
        }
        position += offset;
        for (size_t i = 0; i < count && at < length; ++i, ++at, ++position)
          if (position < n) seed_[position] = data[at];
      }
      break;
    }
    default:
      Fail("row method " + std::to_string(method) + " is not read");
      return;
  }
  PaintSeedRow();
}

bool RasterPage::AdaptiveRecords(const uint8_t* data, size_t length) {
  for (size_t at = 0; at < length;) {
    if (length - at < 3) return Fail("a row record header runs past its transfer");
    int command = data[at];
    size_t count = (static_cast<size_t>(data[at + 1]) << 8) | data[at + 2];
    at += 3;
    DecodedGraphic& graphic = graphics.back();
    graphic.methods.push_back(command);
    switch (command) {
      case 4:
        for (size_t i = 0; i < count; ++i) {
          std::fill(seed_.begin(), seed_.end(), 0);
          PaintSeedRow();
        }
        break;
      case 5:
        for (size_t i = 0; i < count; ++i) PaintSeedRow();
        break;
      case 0:
      case 2:
      case 3:
        if (length - at < count) return Fail("a row record runs past its transfer");
        DecodeRow(command, data + at, count);
        at += count;
        break;
      default:
        return Fail("adaptive row command " + std::to_string(command) + " is not defined");
    }
  }
  return error_.empty();
}

bool RasterPage::Transfer(const uint8_t* data, size_t length) {
  if (!inGraphic_) return Fail("a raster transfer outside a raster graphic");
  DecodedGraphic& graphic = graphics.back();
  ++graphic.transfers;
  if (static_cast<int>(length) > graphic.largestTransfer)
    graphic.largestTransfer = static_cast<int>(length);
  if (method_ == 5) return AdaptiveRecords(data, length);
  graphic.methods.push_back(method_);
  DecodeRow(method_, data, length);
  return error_.empty();
}

bool RasterPage::Decode(const std::string& stream) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(stream.data());
  size_t size = stream.size();
  size_t at = 0;
  while (at < size) {
    if (bytes[at] != kEscape) {
      ++at;
      continue;
    }
    ++at;
    if (at >= size) break;
    uint8_t parameterised = bytes[at];
    if (parameterised < 0x21 || parameterised > 0x2F) {
      ++at;  // a two-character escape
      continue;
    }
    ++at;
    char group = 0;
    if (at < size && bytes[at] >= 0x60 && bytes[at] <= 0x7E) group = static_cast<char>(bytes[at++]);
    // The parameters, each a value and a letter; an upper-case letter ends the sequence.
    bool last = false;
    while (!last && at < size) {
      Parameter parameter;
      size_t start = at;
      if (bytes[at] == '+' || bytes[at] == '-') parameter.relative = true;
      while (at < size && (bytes[at] == '+' || bytes[at] == '-' || bytes[at] == '.' ||
                           (bytes[at] >= '0' && bytes[at] <= '9')))
        ++at;
      if (at > start) {
        parameter.hasValue = true;
        parameter.value = strtod(std::string(stream, start, at - start).c_str(), nullptr);
      }
      if (at >= size) return Fail("an escape sequence ends the stream");
      uint8_t letter = bytes[at++];
      if (letter >= 0x40 && letter <= 0x5E) {
        last = true;
        letter = static_cast<uint8_t>(letter + 0x20);
      } else if (letter < 0x60 || letter > 0x7E) {
        return Fail("a malformed escape sequence");
      }
      parameter.letter = static_cast<char>(letter);
      int value = static_cast<int>(parameter.value);
      // Data that follows the sequence.
      if (parameter.letter == 'w' || (parameterised == '&' && group == 'p' && letter == 'x')) {
        if (value < 0 || size - at < static_cast<size_t>(value))
          return Fail("data runs past the stream");
        if (parameterised == '*' && group == 'b' && parameter.letter == 'w') {
          if (!Transfer(bytes + at, static_cast<size_t>(value))) return false;
        }
        at += static_cast<size_t>(value);
        continue;
      }
      if (parameterised == '*' && group == 'p') {
        if (parameter.letter == 'x') cursorX_ = parameter.relative ? cursorX_ + value : value;
        if (parameter.letter == 'y') cursorY_ = parameter.relative ? cursorY_ + value : value;
      } else if (parameterised == '*' && group == 'r') {
        if (parameter.letter == 's') {
          if (inGraphic_) return Fail("the raster width changes inside a graphic");
          rasterWidth_ = value;
        } else if (parameter.letter == 'a') {
          if (inGraphic_) return Fail("a raster graphic starts inside another");
          inGraphic_ = true;
          DecodedGraphic graphic;
          graphic.x = value == 1 ? cursorX_ : 0;
          graphic.y = cursorY_;
          graphic.width = rasterWidth_;
          graphic.pattern = pattern_;
          graphics.push_back(graphic);
          rowY_ = cursorY_;
          seed_.assign(RowBytes(rasterWidth_), 0);
          method_ = 0;
        } else if (parameter.letter == 'b' || parameter.letter == 'c') {
          if (!inGraphic_) return Fail("a raster end outside a raster graphic");
          inGraphic_ = false;
          graphics.back().ended = true;
          cursorY_ = rowY_;
        }
      } else if (parameterised == '*' && group == 'b' && parameter.letter == 'm') {
        method_ = value;
      } else if (parameterised == '*' && group == 'v' && parameter.letter == 't') {
        pattern_ = value == 0 ? kPatternBlack : value == 1 ? kPatternWhite : patternId_;
      } else if (parameterised == '*' && group == 'c' && parameter.letter == 'g') {
        patternId_ = value;
      }
    }
  }
  if (inGraphic_) return Fail("a raster graphic is left open");
  return error_.empty();
}

}  // namespace raster_tests
