/*
 * Interprets raster escape sequences and turns them into black pixels on an in-memory page. Decode
 * walks the parsed parameters in stream order, updating cursor, width, method and pattern, and
 * hands row data to Transfer. Transfer sends the data to DecodeRow, or first to AdaptiveRecords
 * when method 5 is in force. Both build the row in seed_, and PaintSeedRow copies it to the page
 * at rowY_. The seed row outlives each transfer, because delta rows and repeats build on it, and a
 * graphic must be started before rows are accepted.
 */
#include "pcl/testing/raster-decoder.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "pcl/testing/command-decoder.h"

namespace raster_tests {

namespace {

// Rounds up to whole bytes, so a width of 10 takes 2 bytes; a width of zero or less gives an empty
// row.
size_t RowBytes(int width) { return width > 0 ? (static_cast<size_t>(width) + 7) / 8 : 0; }

}  // namespace

RasterPage::RasterPage(int width, int height)
    : width_(width), height_(height), pixels_(static_cast<size_t>(width) * height, 0) {}

bool RasterPage::Fail(const std::string& why) {
  // The first error is kept, since later ones may only follow from it; returning false lets
  // callers write return Fail(...).
  if (error_.empty()) error_ = why;
  return false;
}

bool RasterPage::Black(int x, int y) const {
  // Points off the page read as white, so callers need no bounds checks of their own.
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
  // The row is counted and rowY_ moves on before the bounds check, so rows above the page still
  // push later rows down to their right place.
  int y = rowY_++;
  if (y < 0 || y >= height_) return;
  for (int column = 0; column < rasterWidth_; ++column) {
    // The high bit is the leftmost pixel: column 10 is bit 0x20 of byte 1. White bits leave
    // earlier marks alone, so overlapping graphics add up.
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
        // As a signed byte, 0 to 127 copies that many bytes plus one, and -1 to -127 repeats the
        // next byte: 0x02 copies three, 0xFE (-2) repeats one three times. -128 does nothing.
        // Bytes beyond the row width are consumed but not stored.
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
      // Unlike the other methods, this one does not clear seed_: bytes the deltas skip keep the
      // previous row's values.
      size_t position = 0;
      for (size_t at = 0; at < length;) {
        uint8_t command = data[at++];
        // The top three bits hold the count less one and the low five the offset: 0x41 skips one
        // byte and replaces three.
        size_t count = (command >> 5) + 1;
        size_t offset = command & 31;
        // An offset of 31 continues in further bytes until one is below 255: 31, 255, 4 gives 290.
        // At the end of the data a zero stands in, which ends the loop.
        if (offset == 31) {
          uint8_t more;
          do {
            more = at < length ? data[at++] : 0;
            offset += more;
          } while (more == 255);
        }
        // Offsets count from the byte after the last one replaced, not from the start of the row.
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
    // The big-endian count means rows for commands 4 and 5 but data bytes for 0, 2 and 3: 04 00 03
    // prints three blank rows and has no data after it.
    size_t count = (static_cast<size_t>(data[at + 1]) << 8) | data[at + 2];
    at += 3;
    DecodedGraphic& graphic = graphics.back();
    graphic.methods.push_back(command);
    switch (command) {
      case 4:
        for (size_t i = 0; i < count; ++i) {
          // Clearing the seed makes a delta row after blank rows build on white.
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
  // DecodeRow returns nothing, so its failure shows only in error_.
  return error_.empty();
}

bool RasterPage::Transfer(const uint8_t* data, size_t length) {
  if (!inGraphic_) return Fail("a raster transfer outside a raster graphic");
  DecodedGraphic& graphic = graphics.back();
  ++graphic.transfers;
  if (static_cast<int>(length) > graphic.largestTransfer)
    graphic.largestTransfer = static_cast<int>(length);
  if (method_ == 5) return AdaptiveRecords(data, length);
  // Under method 5 the record commands are listed instead of the 5 itself.
  graphic.methods.push_back(method_);
  DecodeRow(method_, data, length);
  return error_.empty();
}

bool RasterPage::Decode(const std::string& stream) {
  // The command reader splits the stream; each parameter of an escape sequence acts in turn.
  command_tests::CommandStream commands;
  if (!commands.Decode(stream)) return Fail(commands.error());
  const auto* bytes = reinterpret_cast<const uint8_t*>(stream.data());
  for (const command_tests::Command& command : commands.commands) {
    if (command.kind != command_tests::Command::kEscape) continue;
    const char parameterised = command.parameterised;
    const char group = command.group;
    for (const command_tests::Parameter& parameter : command.parameters) {
      const char letter =
          static_cast<char>(std::tolower(static_cast<unsigned char>(parameter.letter)));
      // A sign makes a move relative: +10 from 300 gives 310. A missing value parses as 0, so
      // "\e*pxY" goes to the origin.
      const bool relative = !parameter.value.empty() &&
                            (parameter.value[0] == '+' || parameter.value[0] == '-');
      const int value = static_cast<int>(strtod(parameter.value.c_str(), nullptr));
      if (parameterised == '*' && group == 'b' && letter == 'w') {
        if (!Transfer(bytes + parameter.dataOffset, parameter.dataSize)) return false;
      } else if (parameterised == '*' && group == 'p') {
        if (letter == 'x') cursorX_ = relative ? cursorX_ + value : value;
        if (letter == 'y') cursorY_ = relative ? cursorY_ + value : value;
      } else if (parameterised == '*' && group == 'r') {
        if (letter == 's') {
          if (inGraphic_) return Fail("the raster width changes inside a graphic");
          rasterWidth_ = value;
        } else if (letter == 'a') {
          if (inGraphic_) return Fail("a raster graphic starts inside another");
          inGraphic_ = true;
          DecodedGraphic graphic;
          // Only start value 1 begins at the cursor's column; other values begin at the left edge.
          graphic.x = value == 1 ? cursorX_ : 0;
          graphic.y = cursorY_;
          graphic.width = rasterWidth_;
          graphic.pattern = pattern_;
          graphics.push_back(graphic);
          rowY_ = cursorY_;
          // A blank seed gives a first delta row a defined base. The method also falls back to 0,
          // so a method chosen before the start has no effect on this graphic.
          seed_.assign(RowBytes(rasterWidth_), 0);
          method_ = 0;
        } else if (letter == 'b' || letter == 'c') {
          if (!inGraphic_) return Fail("a raster end outside a raster graphic");
          inGraphic_ = false;
          graphics.back().ended = true;
          // The cursor ends below the last row: eight rows from y 100 leave it at 108.
          cursorY_ = rowY_;
        }
      } else if (parameterised == '*' && group == 'b' && letter == 'm') {
        method_ = value;
      } else if (parameterised == '*' && group == 'v' && letter == 't') {
        // A user pattern takes the ID in force now; a later ID change does not affect it until a
        // pattern is selected again.
        pattern_ = value == 0 ? kPatternBlack : value == 1 ? kPatternWhite : patternId_;
      } else if (parameterised == '*' && group == 'c' && letter == 'g') {
        patternId_ = value;
      }
    }
  }
  if (inGraphic_) return Fail("a raster graphic is left open");
  return error_.empty();
}

}  // namespace raster_tests
