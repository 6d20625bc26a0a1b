// A small PCL raster reader for tests: it follows a printer stream's cursor moves, raster
// graphics (raster width, start, compression methods 0, 2, 3 and 5, transfers, end) and pattern
// selections, and paints every raster graphic's black pixels onto a page, so that a test can
// compare what a driver sent with the source bits at their place on the page. Other PCL
// commands, PJL and HP-GL/2 are skipped.
#ifndef VELMAR_PCL_TESTING_RASTER_DECODER_H
#define VELMAR_PCL_TESTING_RASTER_DECODER_H

#include <cstdint>
#include <string>
#include <vector>

namespace raster_tests {

// The pattern a graphic's black pixels print with: "\e*v0T", "\e*v1T" or a user pattern.
constexpr int kPatternBlack = 0;
constexpr int kPatternWhite = -1;

// One raster graphic as the stream gave it.
struct DecodedGraphic {
  int x = 0;  // the first row's left edge
  int y = 0;
  int width = 0;             // the raster width in force ("\e*r#S")
  int rows = 0;              // rows transferred, empty and duplicate rows included
  int transfers = 0;         // "\e*b#W" transfers
  int largestTransfer = 0;   // the most bytes one transfer carried
  std::vector<int> methods;  // the compression methods the graphic used, in order
  int pattern = kPatternBlack;
  bool ended = false;  // "\e*rB" or "\e*rC" closed it
};

class RasterPage {
 public:
  RasterPage(int width, int height);

  // Reads `stream`; false with a description in error() when it is not well-formed raster
  // (a transfer outside a graphic, a row record running past its transfer, a graphic left open).
  bool Decode(const std::string& stream);
  const std::string& error() const { return error_; }

  int width() const { return width_; }
  int height() const { return height_; }
  bool Black(int x, int y) const;
  // The black pixels of one page row as '#' and white as '.'.
  std::string Row(int y) const;
  // The number of black pixels on the page.
  int BlackCount() const;

  std::vector<DecodedGraphic> graphics;

 private:
  bool Fail(const std::string& why);
  bool Transfer(const uint8_t* data, size_t length);
  bool AdaptiveRecords(const uint8_t* data, size_t length);
  void DecodeRow(int method, const uint8_t* data, size_t length);
  void PaintSeedRow();

  int width_;
  int height_;
  std::vector<uint8_t> pixels_;  // one byte per pixel, 1 = black
  std::string error_;
  // Printer state.
  int cursorX_ = 0;
  int cursorY_ = 0;
  int rasterWidth_ = 0;
  int method_ = 0;
  int pattern_ = kPatternBlack;
  int patternId_ = 0;
  bool inGraphic_ = false;
  int rowY_ = 0;               // the page row the next raster row prints on
  std::vector<uint8_t> seed_;  // the last row, what delta rows and duplicates refer to
};

}  // namespace raster_tests

#endif
